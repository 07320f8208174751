// The texts that a tool of ours shows at a shell (staff_export's help, warnings and errors),
// in the language its user chose, from the message catalogue (the domain staff-register,
// po/ in the sources). The English is the key and the fallback; a catalogue per language
// holds the translations. One source per system finds the catalogue and the language:
// messages_posix.cc asks gettext, which goes by the locale (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG); messages_windows.cc carries the catalogue in the program and goes by the same
// variables, then by the user's language of Windows. Everything above reads the same on
// every system. The editions' dialogue is no message: it is Chinese by design.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform.h"

namespace messages {

// A text of the catalogue: its English, whole as it is shown, its line end too. A
// placeholder is a name in braces ("{file}"), filled where the text is shown, so that a
// translation can put it where its own sentence wants it. The English is UTF-8 (a u8
// literal), whatever the source that holds it is compiled to, as the catalogue's keys are.
struct message {
  const char8_t* english;
};
// Marks an English text for the catalogue: xgettext finds the texts by this name.
constexpr message translatable(const char8_t* english) { return {english}; }

inline constexpr const char* domain = "staff-register";
// A directory to take the catalogues from instead of the one installed with the program
// (share/locale beside its bin/), as gettext lays them out: for a program run from its
// build tree.
inline constexpr const char* directory_variable = "STAFF_TEXTDOMAINDIR";

// Chooses the language and finds its catalogue; called once, after platform::start_up.
void start();

// What fills one placeholder: bytes as they are, a file name as it was typed.
struct value {
  std::string_view name;
  std::string_view bytes;
};

// The text in the chosen language, in the encoding given (platform::text_encoding says which
// a stream wants), its placeholders filled. The values go in unconverted, after the text is
// converted.
std::string text(message m, platform::encoding to, std::initializer_list<value> values = {});

// The translation in UTF-8 of an English text, empty when the chosen language has none (or
// is English). Each system's source has its own.
std::string_view translation_utf8(const char* english);

}  // namespace messages
