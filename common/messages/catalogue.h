// A message catalogue as a program can carry it in itself, for a system without gettext
// (Windows): the bytes of the .mo file that msgfmt makes from po/, and the choice of its
// language made as gettext makes it. Functions of their arguments alone, so that they are
// tested on every system.
#pragma once

#include <string_view>

namespace messages::catalogue {

// The translation of the English text in the .mo file's bytes; empty when the file has none,
// or the bytes are no .mo file.
std::string_view find(std::string_view mo, std::string_view english);

// The locale's variables as the environment has them, empty when unset.
struct locale_variables {
  std::string_view language = {};  // LANGUAGE: a list of languages, split by colons
  std::string_view lc_all = {};
  std::string_view lc_messages = {};
  std::string_view lang = {};
};

// Whether gettext would take the catalogue of the language (as "zh_CN") for the messages: the
// locale is the first of LC_ALL, LC_MESSAGES and LANG that is set, else the system's own
// language; in the C locale nothing is translated, otherwise the first entry of LANGUAGE (or
// the locale, without LANGUAGE) that names a language with a catalogue wins. An entry names
// the language whatever its character set and modifier ("zh_CN.UTF-8", "zh_CN@x").
bool takes(std::string_view language, const locale_variables& v, std::string_view system_locale);

}  // namespace messages::catalogue
