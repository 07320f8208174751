#include "catalogue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace messages::catalogue {
namespace {

// The .mo file: a head of 32-bit words (a magic number that also tells the byte order, a
// revision, the count of texts, and where the tables of the English and the translations
// start), each table a length and an offset for every text, the English sorted.
constexpr std::uint32_t mo_magic = 0x950412de;

struct mo_reader {
  std::string_view bytes;
  bool swapped = false;

  bool word(std::size_t at, std::uint32_t& w) const {
    if (at > bytes.size() || bytes.size() - at < 4) return false;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto b = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]));
      v |= swapped ? b << (8 * (3 - i)) : b << (8 * i);
    }
    w = v;
    return true;
  }

  // The text that entry k of the table at table_at describes; false when it lies outside.
  bool text(std::uint32_t table_at, std::uint32_t k, std::string_view& t) const {
    std::uint32_t length = 0, offset = 0;
    const std::size_t entry = std::size_t{table_at} + std::size_t{k} * 8;
    if (!word(entry, length) || !word(entry + 4, offset)) return false;
    if (offset > bytes.size() || bytes.size() - offset < length) return false;
    t = bytes.substr(offset, length);
    return true;
  }
};

// The entry of the list without its character set and modifier: "zh_CN.UTF-8@x" is "zh_CN".
std::string_view language_of(std::string_view entry) {
  return entry.substr(0, entry.find_first_of(".@"));
}

bool is_c_locale(std::string_view locale) { return locale == "C" || locale == "POSIX"; }

}  // namespace

std::string_view find(std::string_view mo, std::string_view english) {
  mo_reader r{mo};
  std::uint32_t magic = 0, count = 0, originals = 0, translations = 0;
  if (!r.word(0, magic)) return {};
  if (magic != mo_magic) {
    r.swapped = true;
    if (!r.word(0, magic) || magic != mo_magic) return {};
  }
  if (!r.word(8, count) || !r.word(12, originals) || !r.word(16, translations)) return {};
  // The English is sorted as strcmp sorts it, bytes unsigned: halve the range.
  std::uint32_t low = 0, high = count;
  while (low < high) {
    const std::uint32_t mid = low + (high - low) / 2;
    std::string_view t;
    if (!r.text(originals, mid, t)) return {};
    if (t == english) {
      std::string_view translated;
      return r.text(translations, mid, translated) ? translated : std::string_view();
    }
    if (t < english) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return {};
}

bool takes(std::string_view language, const locale_variables& v, std::string_view system_locale) {
  std::string_view locale = !v.lc_all.empty()        ? v.lc_all
                            : !v.lc_messages.empty() ? v.lc_messages
                            : !v.lang.empty()        ? v.lang
                                                     : system_locale;
  if (is_c_locale(locale)) return false;
  std::string_view list = v.language.empty() ? locale : v.language;
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    if (is_c_locale(entry)) return false;  // the English, before any later entry
    if (language_of(entry) == language) return true;
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  return false;
}

}  // namespace messages::catalogue
