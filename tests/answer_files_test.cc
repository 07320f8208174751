// An answer file saved in UTF-8, as most editors save one, where the dialogue reads GBK: the
// clerk is told once, on standard error, how to convert it; the records are filed as read,
// and the screen is what it always was.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "editions.h"
#include "harness.h"

namespace {

// Where the system has iconv, and where Notepad converts (Windows).
const std::string told_iconv =
    "注意：回答文件像是 UTF-8 编码的，而程序按 GBK 读回答，所以这些记录中的汉字会保存成乱码。请先"
    "把回答文件转换成 GBK 再用：iconv -f UTF-8 -t GBK 回答.txt > 回答-gbk.txt\n";
const std::string told_notepad =
    "注意：回答文件像是 UTF-8 编码的，而程序按 GBK 读回答，所以这些记录中的汉字会保存成乱码。请先"
    "把回答文件转换成 GBK 再用：用记事本打开它，“另存为”时编码选 ANSI。\n";

// Two records; the answers in the encoding given (the UTF-8 ones are the bytes as they are).
std::string answers(const edition_row& e, bool utf8) {
  const auto text = [utf8](const std::string& s) { return utf8 ? s : gbk(s); };
  std::string in = "1\n2\n";
  for (const char* number : {"1001", "1002"}) {
    in += std::string(number) + "\n" + text("张三") + "\n" + text("男") + "\n30\n" + text("本科") +
          "\n3000\n" + text("北京") + "\n12345678\n";
  }
  return in + e.stop + "\n0\n";
}

class AnswerFile : public testing::TestWithParam<std::tuple<edition_row, input_kind>> {};

TEST_P(AnswerFile, InUtf8IsToldOnceAndFiledAsRead) {
  const auto& [e, kind] = GetParam();
  const run_result utf8 = run(e.program, answers(e, true), {.input = kind});
  EXPECT_EQ(utf8.status, 0);
  EXPECT_TRUE(same_bytes(utf8.errors, gbk(windows_programs ? told_notepad : told_iconv)));
  if (e.lines) {
    ASSERT_TRUE(utf8.file);
    EXPECT_NE(utf8.file->find("张三"), std::string::npos) << "not filed as read";
  }

  // The same answers in GBK: nothing on standard error, and the screen differs only where it
  // shows the texts typed.
  const run_result in_gbk = run(e.program, answers(e, false), {.input = kind});
  EXPECT_EQ(in_gbk.errors, "");
  std::string expected = utf8.screen;
  for (const char* t : {"张三", "男", "本科", "北京"}) {
    for (std::size_t at = 0; (at = expected.find(t, at)) != std::string::npos;)
      expected.replace(at, std::string(t).size(), gbk(t));
  }
  EXPECT_TRUE(same_bytes(in_gbk.screen, expected));
}

// Answers in GBK whose every line happens to hold only ASCII, or GBK that reads as UTF-8 by
// chance in a character or two (陆 is C2 BD, a UTF-8 ½), are no reason to speak.
TEST_P(AnswerFile, InGbkIsNotTold) {
  const auto& [e, kind] = GetParam();
  std::string in =
      "1\n1\n1001\n" + gbk("陆") + "\nm\n30\nBA\n3000\nRoad1\n12345678\n" + e.stop + "\n0\n";
  const run_result r = run(e.program, in, {.input = kind});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Editions, AnswerFile,
                         testing::Combine(testing::ValuesIn(all_editions()),
                                          testing::ValuesIn(input_kinds)),
                         [](const auto& p) {
                           return std::get<0>(p.param).name +
                                  (std::get<1>(p.param) == input_kind::file ? "FromAFile"
                                                                            : "ThroughAPipe");
                         });

}  // namespace
