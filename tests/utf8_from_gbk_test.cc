// The export's GBK to UTF-8 conversion, which remembers each character it has converted,
// against the C library's iconv converting the whole text at once and going on after each
// bad byte with U+FFFD.
#include "utf8_from_gbk.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

namespace {

std::string iconv_utf8(const std::string& gbk, std::size_t& bad) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  std::string out;
  char* in = const_cast<char*>(gbk.data());
  std::size_t left = gbk.size();
  bad = 0;
  while (left > 0) {
    char buf[64];
    char* dst = buf;
    std::size_t room = sizeof buf;
    const std::size_t r = iconv(cd, &in, &left, &dst, &room);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += "\uFFFD";
      ++bad, ++in, --left;
    }
  }
  iconv_close(cd);
  return out;
}

struct result {
  std::string utf8;
  bool marked;
  std::size_t bad;
};

result convert(staff_export::utf8_from_gbk& u, const std::string& gbk) {
  std::vector<char> out(gbk.size() * staff_export::utf8_from_gbk::max_growth + 1);
  const staff_export::utf8_from_gbk::converted c = u.convert(gbk, out.data());
  return {std::string(out.data(), c.end), c.marked, c.bad};
}

TEST(Utf8FromGbk, AgreesWithIconvOnRandomBytes) {
  static staff_export::utf8_from_gbk u(",\"");
  std::mt19937 random(20240601);
  // Mostly lead and trail bytes, so that pairs valid and invalid both come up often.
  std::uniform_int_distribution<int> kind(0, 9), any(1, 255), high(0x80, 0xFF);
  for (int i = 0; i < 20000; ++i) {
    std::string gbk;
    const int length = std::uniform_int_distribution<int>(0, 12)(random);
    for (int k = 0; k < length; ++k)
      gbk += static_cast<char>(kind(random) < 3 ? any(random) : high(random));
    std::size_t bad = 0;
    const std::string expected = iconv_utf8(gbk, bad);
    const result r = convert(u, gbk);
    SCOPED_TRACE(testing::PrintToString(gbk));
    ASSERT_EQ(r.utf8, expected);
    ASSERT_EQ(r.bad, bad);
    ASSERT_EQ(r.marked, gbk.find_first_of(",\"") != std::string::npos);
  }
}

// The zero byte ends a text given by its start: what follows it is not looked at.
TEST(Utf8FromGbk, TextEndsAtItsZeroByte) {
  static staff_export::utf8_from_gbk u;
  const char field[] = "\xD5\xC5\xC8\xFD\0,\xFF";  // 张三, then bytes past the end
  std::vector<char> out(32);
  const staff_export::utf8_from_gbk::converted c = u.convert(field, out.data());
  EXPECT_EQ(std::string(out.data(), c.end), "张三");
  EXPECT_FALSE(c.marked);
  EXPECT_EQ(c.bad, 0u);
}

}  // namespace
