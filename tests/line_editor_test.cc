// The line editor in process: keys in, the finished line, the cursor and the row drawn out.
// Keys are spelled in UTF-8 and converted to the GBK bytes a terminal under luit sends.
#include "line_editor.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "harness.h"
#include "platform.h"

namespace {

// A UTF-8 terminal, as the platform describes one, its widths those of the C.UTF-8 locale.
io::terminal_text utf8_terminal() {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  return {platform::utf8_char_to_gbk,
          [](std::string_view ch) { return platform::char_columns(ch, platform::encoding::utf8); }};
}

// A GBK terminal, as the platform describes one.
const io::terminal_text gbk_terminal{nullptr, [](std::string_view ch) {
                                       return platform::char_columns(ch, platform::encoding::gbk);
                                     }};

// Everything the editor finishes from the keys, in order; "<end>" stands for the end of
// input. Keys left after that are not fed.
std::vector<std::string> lines_from(std::string_view keys, io::editing_keys settings = {},
                                    io::terminal_text text = gbk_terminal) {
  io::line_editor e(settings, text);
  std::vector<std::string> lines;
  std::string screen;
  e.begin("", 80, screen);
  while (!keys.empty()) {
    std::size_t used = 0;
    const io::edit_state s = e.feed(keys, used);
    keys.remove_prefix(used);
    if (s == io::edit_state::input_ended) {
      lines.push_back("<end>");
      break;
    }
    if (s == io::edit_state::line_done) {
      lines.push_back(readable(e.line()));
      e.begin("", 80, screen);
    }
  }
  return lines;
}

struct key_case {
  const char* name;
  std::string keys;  // GBK bytes
  std::vector<std::string> lines;
};
void PrintTo(const key_case& c, std::ostream* os) { *os << c.name; }

const std::string left = "\x1b[D", right = "\x1b[C", home = "\x1b[H", end = "\x1b[F";
const std::string del = "\x1b[3~", up = "\x1b[A", down = "\x1b[B";

const key_case key_cases[] = {
    {"EraseTakesTheWholeChineseCharacter", gbk("张王\x7f三\n"), {"张三"}},
    {"CtrlHErasesToo", gbk("张王\b三\n"), {"张三"}},
    {"EraseOverAsciiAfterChinese", gbk("张a\x7f\n"), {"张"}},
    {"EraseOnAnEmptyLineDoesNothing", gbk("\x7f\x7f李\n"), {"李"}},
    {"KillClearsTheWholeLine", gbk("张三 abc") + left + gbk("\x15李\n"), {"李"}},
    {"WordEraseTakesSpacesThenTheWord", gbk("北京 东路  \x17西\n"), {"北京 西"}},
    {"WordEraseLeavesTheSpacesBeforeTheWord", gbk("  张三\x17李\n"), {"  李"}},
    {"WordEraseOfSpacesOnly", gbk("   \x17李\n"), {"李"}},
    {"WordEraseBeforeTheCursorOnly", gbk("ab cd") + left + gbk("\x17x\n"), {"ab xd"}},
    {"LeftTwiceThenInsertInChinese", gbk("张三李") + left + left + gbk("王\n"), {"张王三李"}},
    {"HomeAndEnd", gbk("三") + home + gbk("张") + end + gbk("李\n"), {"张三李"}},
    {"HomeAndEndAsOtherTerminalsSendThem",
     gbk("三\x1b[1~张\x1b[4~李\x1bOH1\x1bOF2\x1b[7~3\x1b[8~4\n"),
     {"31张三李24"}},
    {"DeleteTakesTheCharacterUnderTheCursor",
     gbk("张王三") + home + right + del + gbk("\n"),
     {"张三"}},
    {"DeleteAtTheEndDoesNothing", gbk("张") + del + gbk("\n"), {"张"}},
    {"LeftAtTheStartAndRightAtTheEndStay",
     left + gbk("张") + right + right + gbk("三\n"),
     {"张三"}},
    {"ArrowsWithAModifierAreIgnored",
     gbk("张三\x1b[1;5D\x1b[1;5A\x1b[1;2C\x1b[3;5~\x1bO5D李\n"),
     {"张三李"}},
    {"ArrowsOfTheApplicationKeypad", gbk("张三\x1bOD李\x1bOC王\n"), {"张李三王"}},
    {"OtherEscapeSequencesNeverEnterTheLine",
     gbk("a\x1b[1;5P\x1b[15~\x1bOQ\x1b[200~b\x1b[201~\x1b[2~\x1b[6~c\n"),
     {"abc"}},
    {"AltWithAKeyIsTakenWhole", gbk("a\x1bxb\n"), {"ab"}},
    {"StringsEndAtBelOrSt",
     gbk("a\x1b]0;t\x07"
         "b\x1bPx\x1b\\c\x1b_y\x18"
         "d\n"),
     {"abcd"}},
    {"AnEscapeInAStringEndsItAndBeginsASequence", gbk("张三\x1b]t\x1b[D李\n"), {"张李三"}},
    {"MouseReportsAreTakenWhole",
     gbk("a\x1b[M\r\n\x7f"
         "b\x1b[<0;1;1Mc\n"),
     {"abc"}},
    {"EscapeCutShortByEnter", gbk("ab\x1b[\ncd\x1b\n"), {"ab", "cd"}},
    {"ControlBytesAreIgnored",
     gbk("a\tb\x01\x07\x0c\x1a") + std::string(1, '\0') + gbk("c\n"),
     {"abc"}},
    {"LeadByteWithoutTrailIsDropped", "\xd5 \xd5\n", {" "}},
    {"BytesNoCharacterStartsWithAreDropped",
     "a\x80\xff\xd5\x7f"
     "b\n",
     {"b"}},
    {"EndOfInputOnAnEmptyLine", gbk("\x04"), {"<end>"}},
    {"EndOfInputOnceTheLineIsErased", gbk("ab\x7f\x7f\x04"), {"<end>"}},
    {"EndOfInputInALineDoesNothing",
     gbk("ab\x04"
         "c\n"),
     {"abc"}},
    {"PastedLinesComeOutInTurn",
     gbk("1\n1\n1001\n张三\n\n\x04"),
     {"1", "1", "1001", "张三", "", "<end>"}},
    {"CrOrLfEndsALineAndCrLfIsOneEnd", gbk("a\rb\nc\r\nd\r\re\n"), {"a", "b", "c", "d", "", "e"}},
    {"UpRecallsAnEarlierLine",
     gbk("张三\n李四\n") + up + up + gbk("!\n"),
     {"张三", "李四", "张三!"}},
    {"UpStopsAtTheOldestAndDownComesBackToTheDraft",
     gbk("a\nb\n草") + up + up + up + down + down + down + gbk("稿\n"),
     {"a", "b", "草稿"}},
    {"EditsOfARecalledLineDoNotChangeHistory",
     gbk("a\n") + up + gbk("x") + down + up + gbk("\n") + up + up + gbk("\n"),
     {"a", "ax", "a"}},
    {"EmptyAndRepeatedLinesAreNotRecalled",
     gbk("a\n\na\n") + up + up + gbk("\n"),
     {"a", "", "a", "a"}},
    {"NoHistoryUpDoesNothing", up + down + gbk("a\n"), {"a"}},
};

class LineEditorKeys : public testing::TestWithParam<key_case> {};

// At a UTF-8 terminal the keys are UTF-8; the lines come out in GBK.
const key_case utf8_key_cases[] = {
    {"EraseTakesTheWholeChineseCharacter", "张王\x7f三\n", {"张三"}},
    {"AMiddleDotIsOneCharacter", "阿·王\x7f李\n", {"阿·李"}},
    {"PinyinWithToneMarks", "lǜ lüè\n", {"lǜ lüè"}},
    {"ACharacterGbkLacksIsRefused", "张😀三\n", {"张三"}},
    {"ACharacterBeyondGbkIsRefused", "张\xf0\xa0\x80\x80三\n", {"张三"}},  // U+20000
    {"AC1ControlIsRefused",
     "a\xc2\x9b"
     "b\n",
     {"ab"}},
    {"BytesNoCharacterStartsWithAreDropped",
     "a\x80\xff\xc0\xaf"
     "b\n",
     {"ab"}},
    {"ACharacterCutShortIsDropped",
     "a\xe5\xbc\nb\xe5"
     "c\n",
     {"a", "bc"}},
    {"EscapeSequencesPassUnconverted", "张三\x1b[D李\x1b]0;标题\x07\n", {"张李三"}},
};

class LineEditorUtf8Keys : public testing::TestWithParam<key_case> {};

TEST_P(LineEditorUtf8Keys, FinishedLinesInGbk) {
  EXPECT_EQ(lines_from(GetParam().keys, {}, utf8_terminal()), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(LineEditor, LineEditorUtf8Keys, testing::ValuesIn(utf8_key_cases),
                         [](const auto& p) { return std::string(p.param.name); });

// A character's bytes may come in two reads.
TEST(LineEditorUtf8, ACharacterSplitAcrossReadsIsWhole) {
  io::line_editor e({}, utf8_terminal());
  std::string screen;
  e.begin("", 80, screen);
  std::size_t used = 0;
  EXPECT_EQ(e.feed("\xe5\xbc", used), io::edit_state::editing);
  EXPECT_EQ(e.feed("\xa0\n", used), io::edit_state::line_done);
  EXPECT_EQ(readable(e.line()), "张");
}

// The bell for a refused character, and the row counted in the terminal's columns: the
// middle dot takes one, 李 two.
TEST(LineEditorUtf8, RingsForARefusedCharacterAndCountsColumns) {
  io::line_editor e({}, utf8_terminal());
  std::string screen;
  e.begin("", 80, screen);
  std::size_t used = 0;
  e.feed("阿·李😀" + left, used);
  e.draw(screen);
  EXPECT_EQ(readable(screen), "\a\r阿·李\x1b[K\x1b[2D");
}

TEST(LineEditorUtf8, AWideLineScrollsByColumnsNotBytes) {
  io::line_editor e({}, utf8_terminal());
  std::string screen;
  e.begin("", 12, screen);
  std::size_t used = 0;
  e.feed("··········", used);  // ten columns, twenty GBK bytes: all fit in eleven
  e.draw(screen);
  EXPECT_EQ(readable(screen), "\r··········\x1b[K");
  screen.clear();
  e.feed("张", used);  // twelve columns: the first dot leaves the window
  e.draw(screen);
  EXPECT_EQ(readable(screen), "\r·········张\x1b[K");
}

TEST_P(LineEditorKeys, FinishedLines) { EXPECT_EQ(lines_from(GetParam().keys), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(LineEditor, LineEditorKeys, testing::ValuesIn(key_cases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(LineEditor, TheTerminalsOwnEditingKeys) {
  const io::editing_keys settings{'#', '@', '\x12', '\x1a'};
  EXPECT_EQ(lines_from(gbk("张王#三\n"), settings), std::vector<std::string>{"张三"});
  EXPECT_EQ(lines_from(gbk("张王@三\n"), settings), std::vector<std::string>{"三"});
  EXPECT_EQ(lines_from(gbk("a b\x12"
                           "c\n"),
                       settings),
            std::vector<std::string>{"a c"});
  EXPECT_EQ(lines_from(gbk("\x1a"), settings), std::vector<std::string>{"<end>"});
  // The usual characters are ordinary control bytes then, save DEL and Ctrl-H.
  EXPECT_EQ(lines_from(gbk("ab\x15\x17\x04\x7f\n"), settings), std::vector<std::string>{"a"});
  // A key switched off (a zero byte) is no key at all.
  const io::editing_keys off{'\0', '\0', '\0', '\0'};
  EXPECT_EQ(lines_from(std::string("ab\0c\n", 5), off), std::vector<std::string>{"abc"});
}

TEST(LineEditor, ALineStopsGrowingAtItsLimit) {
  const std::string many(5000, 'x');
  EXPECT_EQ(lines_from(many + "\n"), std::vector<std::string>{std::string(4095, 'x')});
  // the last character that would not fit whole is dropped whole
  EXPECT_EQ(lines_from(std::string(4094, 'x') + gbk("张\n")),
            std::vector<std::string>{std::string(4094, 'x')});
}

// Lines begun each at its question: the keys typed there (GBK) and the line finished.
struct asked_line {
  std::string question;
  std::string keys;
  std::string line;
};
struct questions_case {
  const char* name;
  std::vector<asked_line> asked;
};
void PrintTo(const questions_case& c, std::ostream* os) { *os << c.name; }

const questions_case questions_cases[] = {
    {"TheNameBeforeNotTheMenuChoice",
     {{"menu", "1\n", "1"},
      {"name", gbk("张三\n"), "张三"},
      {"menu", "2\n", "2"},
      {"number", "1002\n", "1002"},
      {"name", up + "\n", "张三"},
      {"menu", up + up + "\n", "1"}}},
    {"AQuestionAskedForTheFirstTimeRecallsNothing",
     {{"menu", "1\n", "1"}, {"name", up + gbk("李四\n"), "李四"}}},
    {"DownComesBackToTheLineBegun",
     {{"address", gbk("北京\n"), "北京"},
      {"menu", "3\n", "3"},
      {"address", gbk("上海\n"), "上海"},
      {"name", gbk("张三\n"), "张三"},
      {"address", gbk("广") + up + up + down + down + gbk("州\n"), "广州"},
      {"address", up + up + up + "\n", "北京"}}},
    {"LinesReadAtNoQuestionAreAQuestionOfTheirOwn",
     {{"", "o\n", "o"}, {"name", up + "\n", ""}, {"", up + "\n", "o"}}},
};

class LineEditorQuestions : public testing::TestWithParam<questions_case> {};

TEST_P(LineEditorQuestions, UpRecallsTheLinesOfTheSameQuestionOnly) {
  io::line_editor e({}, gbk_terminal);
  std::string screen;
  for (const asked_line& asked : GetParam().asked) {
    e.begin("", 80, screen, asked.question);
    std::size_t used = 0;
    EXPECT_EQ(e.feed(asked.keys, used), io::edit_state::line_done) << asked.question;
    EXPECT_EQ(readable(e.line()), asked.line) << asked.question;
  }
}

INSTANTIATE_TEST_SUITE_P(LineEditor, LineEditorQuestions, testing::ValuesIn(questions_cases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(LineEditor, HistoryIsBounded) {
  std::string keys;
  for (int i = 0; i < 150; ++i) keys += std::to_string(i) + "\n";
  for (int i = 0; i < 150; ++i) keys += up;
  const auto lines = lines_from(keys + "\n");
  EXPECT_EQ(lines.back(), "50");  // the oldest of the last hundred
}

// One row of a terminal, enough to see what the editor draws: the cells and the cursor.
struct row {
  std::string cells;
  std::size_t column = 0;
  int rows_ended = 0;

  void apply(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '\r') {
        column = 0;
      } else if (c == '\n') {
        ++rows_ended, cells.clear();
      } else if (c == '\x1b') {
        std::size_t n = 0;
        for (i += 2; bytes[i] >= '0' && bytes[i] <= '9'; ++i)
          n = n * 10 + static_cast<std::size_t>(bytes[i] - '0');
        if (bytes[i] == 'K') cells.resize(std::min(cells.size(), column));
        if (bytes[i] == 'D') column -= std::min(column, std::max<std::size_t>(n, 1));
      } else {
        if (cells.size() <= column) cells.resize(column + 1, ' ');
        cells[column++] = c;
      }
    }
  }
};

struct drawn {
  std::string shown;   // UTF-8
  std::string before;  // what the row shows left of the cursor, UTF-8
};

// Types each key group in turn into a window of the given width and says what the row
// shows after the last.
drawn draw_in(std::size_t width, std::string_view prompt, const std::vector<std::string>& keys) {
  io::line_editor e({}, gbk_terminal);
  std::string screen;
  row r;
  r.apply(gbk(prompt));
  e.begin(gbk(prompt), width, screen);
  for (const auto& k : keys) {
    std::size_t used = 0;
    e.feed(k, used);
    e.draw(screen);
  }
  r.apply(screen);
  EXPECT_LT(r.column, width);
  EXPECT_LT(r.cells.size(), width);
  return {readable(r.cells), readable(r.cells.substr(0, r.column))};
}

TEST(LineEditorScreen, RedrawsTheRowFromTheLine) {
  io::line_editor e({}, gbk_terminal);
  std::string screen;
  e.begin("", 80, screen);
  std::size_t used = 0;
  e.feed(gbk("张王\x7f三") + left, used);
  e.draw(screen);
  EXPECT_EQ(readable(screen), "\r张三\x1b[K\x1b[2D");
  screen.clear();
  e.feed(gbk("\n"), used);
  e.draw(screen);
  EXPECT_EQ(readable(screen), "\r张三\x1b[K\x1b[2D\r\n");
}

TEST(LineEditorScreen, ThePromptOnTheRowStays) {
  const drawn d = draw_in(80, "姓名：", {gbk("张王\x7f三")});
  EXPECT_EQ(d.shown, "姓名：张三");
  EXPECT_EQ(d.before, "姓名：张三");
}

TEST(LineEditorScreen, AWideLineScrollsAndTheCursorStaysInTheWindow) {
  const std::string line = gbk("一二三四五六七八");  // 16 columns in a window of 10
  EXPECT_EQ(draw_in(10, "", {line}).shown, "五六七八");
  // no half character at the left edge: the window starts after it
  EXPECT_EQ(draw_in(10, "", {gbk("一二三四五")}).shown, "二三四五");
  const drawn at_home = draw_in(10, "", {line, home});
  EXPECT_EQ(at_home.shown, "一二三四");
  EXPECT_EQ(at_home.before, "");
  // moving left inside the window does not scroll; leaving it does
  EXPECT_EQ(draw_in(10, "", {line, left}).shown, "五六七八");
  const drawn far_left = draw_in(10, "", {line, left + left + left + left + left});
  EXPECT_EQ(far_left.shown, "四五六七");
  EXPECT_EQ(far_left.before, "");
  // erasing at the end of a scrolled line brings back what fits
  EXPECT_EQ(draw_in(10, "", {line, gbk("\x7f\x7f")}).shown, "三四五六");
  EXPECT_EQ(draw_in(10, "", {line, gbk("\x7f\x7f\x7f\x7f\x7f")}).shown, "一二三");
  const drawn prompted = draw_in(20, "请输入：", {gbk("abcdefghijklmnop")});
  EXPECT_EQ(prompted.shown, "请输入：fghijklmnop");
  EXPECT_EQ(prompted.before, prompted.shown);
}

TEST(LineEditorScreen, APromptThatLeavesNoRoomGivesTheLineARowOfItsOwn) {
  io::line_editor e({}, gbk_terminal);
  std::string screen;
  e.begin(gbk("请输入职工号："), 20, screen);
  EXPECT_EQ(screen, "\r\n");
  screen.clear();
  std::size_t used = 0;
  e.feed("1001", used);
  e.draw(screen);
  EXPECT_EQ(screen, "\r1001\x1b[K");
}

TEST(LineEditorScreen, AResizedWindowKeepsTheCursorInIt) {
  io::line_editor e({}, gbk_terminal);
  std::string screen;
  e.begin("", 80, screen);
  std::size_t used = 0;
  e.feed(std::string(60, 'x') + "y", used);
  e.resize(20, screen);
  screen.clear();
  e.draw(screen);
  EXPECT_EQ(screen, "\r" + std::string(18, 'x') + "y\x1b[K");
}

}  // namespace
