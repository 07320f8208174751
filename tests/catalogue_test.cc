// The catalogue as the Windows build carries it: the .mo file read without gettext, and the
// language chosen as gettext chooses it. Both are held against gettext's own doing here, so
// that the Windows program speaks as the Linux one does.
#include "catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "harness.h"

namespace {

std::string built_catalogue() {
  return slurp(std::filesystem::path(STAFF_TEST_CATALOGUES) /
               "zh_CN/LC_MESSAGES/staff-register.mo");
}

TEST(CatalogueFile, FindsEachTranslationAndNothingElse) {
  if (std::string(STAFF_TEST_CATALOGUES).empty()) GTEST_SKIP() << "built without catalogues";
  const std::string mo = built_catalogue();
  ASSERT_FALSE(mo.empty());
  EXPECT_EQ(messages::catalogue::find(mo, "(standard input)"), "标准输入");
  EXPECT_EQ(messages::catalogue::find(mo, "staff_export: cannot write standard output\n"),
            "staff_export：无法写入标准输出\n");
  EXPECT_EQ(messages::catalogue::find(mo, "staff_export: cannot write standard output"), "");
  EXPECT_EQ(messages::catalogue::find(mo, "not in the catalogue"), "");
  // The head of every catalogue is the translation of the empty text: no message has it.
  EXPECT_NE(messages::catalogue::find(mo, ""), "");
}

// A catalogue cut anywhere, or bytes that are none, give no translation and read nothing
// outside the bytes (the sanitizer build sees to that).
TEST(CatalogueFile, CutOrForeignBytesGiveNothing) {
  if (std::string(STAFF_TEST_CATALOGUES).empty()) GTEST_SKIP() << "built without catalogues";
  const std::string mo = built_catalogue();
  ASSERT_GT(mo.size(), 28u);
  for (std::size_t size = 0; size < mo.size(); size += 7) {
    SCOPED_TRACE(size);
    const std::string cut = mo.substr(0, size);  // a copy: the sanitizer sees its end
    const std::string_view found = messages::catalogue::find(cut, "(standard input)");
    EXPECT_TRUE(found.empty() || found == "标准输入");
  }
  EXPECT_EQ(messages::catalogue::find("not a catalogue at all, just text", "(standard input)"), "");
  std::string wild = mo;
  for (std::size_t at = 12; at < 20; ++at) wild[at] = '\xFF';  // tables far past the end
  EXPECT_EQ(messages::catalogue::find(wild, "(standard input)"), "");
}

struct choice_case {
  std::string name;
  messages::catalogue::locale_variables v;
  std::string_view system;
  bool takes;
};

std::ostream& operator<<(std::ostream& os, const choice_case& c) { return os << c.name; }

class CatalogueChoice : public testing::TestWithParam<choice_case> {};

TEST_P(CatalogueChoice, AsGettextChooses) {
  const choice_case& c = GetParam();
  EXPECT_EQ(messages::catalogue::takes("zh_CN", c.v, c.system), c.takes);
}

const choice_case choice_cases[] = {
    {"SystemLanguage", {}, "zh_CN", true},
    {"OtherSystemLanguage", {}, "en_US", false},
    {"LangOverSystem", {.lang = "zh_CN.UTF-8"}, "en_US", true},
    {"LangToEnglish", {.lang = "en_US.UTF-8"}, "zh_CN", false},
    {"LcMessagesOverLang", {.lc_messages = "zh_CN.GBK", .lang = "en_US"}, "en_US", true},
    {"LcAllOverAll", {.lc_all = "en_US", .lc_messages = "zh_CN", .lang = "zh_CN"}, "zh_CN", false},
    {"Modifier", {.lang = "zh_CN@stroke"}, "", true},
    {"LanguageOnlyIsAnotherCatalogue", {.lang = "zh"}, "", false},
    {"TraditionalIsAnotherCatalogue", {.lang = "zh_TW.UTF-8"}, "", false},
    {"LanguageListBeforeLocale", {.language = "zh_CN", .lang = "en_US.UTF-8"}, "", true},
    {"LanguageListPassesOverOthers", {.language = "fr:de:zh_CN:en"}, "en_US", true},
    {"LanguageListEndsAtC", {.language = "fr:C:zh_CN"}, "en_US", false},
    {"LanguageListWithoutIt", {.language = "fr:en"}, "zh_CN", false},
    {"EmptyEntriesPassed", {.language = "::zh_CN"}, "en_US", true},
    {"CLocaleIgnoresLanguage", {.language = "zh_CN", .lc_all = "C"}, "zh_CN", false},
    {"PosixLocaleIgnoresLanguage", {.language = "zh_CN", .lang = "POSIX"}, "zh_CN", false},
    {"CUtf8IsNotC", {.language = "zh_CN", .lc_all = "C.UTF-8"}, "en_US", true},
    {"CUtf8AloneIsEnglish", {.lc_all = "C.UTF-8"}, "zh_CN", false},
};

INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueChoice, testing::ValuesIn(choice_cases),
                         [](const auto& p) { return p.param.name; });

}  // namespace
