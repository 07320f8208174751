// The messages on POSIX systems: GNU gettext, as the C library has it. gettext itself goes
// by the locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) and finds the catalogue of the
// language in the directory bound here.
#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "messages.h"
#include "messages_directory.h"

namespace messages {
namespace {

// share/locale of the tree the program was installed in, found from the program's own path.
std::string installed_catalogues() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return catalogues_installed;
  path.resize(static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + catalogues_from_program;
}

}  // namespace

void start() {
  // LC_MESSAGES alone, beside the character set that start_up took: the categories for
  // numbers and the rest would change the CSV.
  std::setlocale(LC_MESSAGES, "");
  const char* chosen = std::getenv(directory_variable);
  const std::string directory =
      chosen != nullptr && *chosen != '\0' ? chosen : installed_catalogues();
  ::bindtextdomain(domain, directory.c_str());
  ::bind_textdomain_codeset(domain, "UTF-8");
}

std::string_view translation_utf8(const char* english) {
  const char* translated = ::dgettext(domain, english);
  // gettext hands back the English itself when the language has no translation of it.
  return translated == english ? std::string_view() : std::string_view(translated);
}

}  // namespace messages
