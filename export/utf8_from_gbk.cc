#include "utf8_from_gbk.h"

#include <cstring>

#include "platform.h"

namespace staff_export {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

utf8_from_gbk::utf8_from_gbk(std::string_view marked) {
  for (std::size_t b = 0; b < alone_.size(); ++b) {
    const char one = static_cast<char>(b);
    alone_[b] = ask({&one, 1});
  }
  for (const char c : marked) {
    char& code = alone_[static_cast<unsigned char>(c)][3];
    code = static_cast<char>(code | marked_bit);
  }
}

utf8_from_gbk::step utf8_from_gbk::character(std::string_view utf8) {
  step s{};
  std::memcpy(s.data(), utf8.data(), utf8.size());
  s[3] = static_cast<char>(utf8.size());
  return s;
}

// The bytes as one character, or no character: the platform found a bad byte, or gave an
// answer that is empty or longer than any GBK character's.
utf8_from_gbk::step utf8_from_gbk::ask(std::string_view gbk) const {
  answer_.clear();
  if (platform::gbk_to_utf8(gbk, answer_) == 0 && !answer_.empty() &&
      answer_.size() <= max_growth) {
    return character(answer_);
  }
  step s = character(replacement);
  s[3] = static_cast<char>(s[3] | bad_bit);
  return s;
}

// A byte that is a character alone is taken alone; otherwise with the next one, as a lead
// byte and its trail.
void utf8_from_gbk::learn(step& s, const unsigned char* p) {
  s = alone_[p[0]];
  if ((s[3] & bad_bit) == 0) return;
  const step pair = ask({reinterpret_cast<const char*>(p), 2});
  if ((pair[3] & bad_bit) == 0) {
    s = pair;
    s[3] = static_cast<char>(s[3] | two_bit);
  }
}

}  // namespace staff_export
