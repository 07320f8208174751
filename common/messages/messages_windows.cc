// The messages on Windows, which has no gettext: the catalogue of each language is the .mo
// file that msgfmt made from po/ at build time, carried in the program, so that the folder of
// programs is all a clerk unpacks. The language is chosen as gettext chooses it, from the same
// variables (a clerk's script may set LANG); where none is set, by the language Windows
// shows its user.
#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalogue.h"
#include "messages.h"

namespace messages {

// Made by the build from po/zh_CN.po (cmake/embed_catalogue.cmake).
extern const unsigned char zh_cn_catalogue[];
extern const std::size_t zh_cn_catalogue_size;

namespace {

// The catalogue chosen; empty for English.
std::string_view chosen_catalogue;

std::string_view variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

// The user's language of Windows as a locale name in gettext's form ("zh_CN").
std::string system_locale() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH];
  const LCID id = MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT);
  const int size = ::LCIDToLocaleName(id, name, LOCALE_NAME_MAX_LENGTH, 0);
  std::string locale;
  for (int i = 0; i + 1 < size; ++i) {  // the size counts the terminating zero
    const wchar_t c = name[i];
    locale += c == L'-' ? '_' : c < 0x80 ? static_cast<char>(c) : '?';
  }
  return locale;
}

}  // namespace

void start() {
  const catalogue::locale_variables v{variable("LANGUAGE"), variable("LC_ALL"),
                                      variable("LC_MESSAGES"), variable("LANG")};
  if (catalogue::takes("zh_CN", v, system_locale())) {
    chosen_catalogue =
        std::string_view(reinterpret_cast<const char*>(zh_cn_catalogue), zh_cn_catalogue_size);
  }
}

std::string_view translation_utf8(const char* english) {
  return catalogue::find(chosen_catalogue, english);
}

}  // namespace messages
