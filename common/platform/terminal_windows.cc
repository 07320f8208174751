// The clerk's console on Windows. A Windows console edits a typed line itself, by whole
// characters of its code page, before the program sees any of it: there is no terminal for
// the program to edit lines on. What the session does is make the console speak the
// dialogue's code page, and put back the one it found.
#include <io.h>
#include <windows.h>

#include <string>

#include "signals.h"
#include "terminal.h"
#include "windows_common.h"

namespace platform {

namespace {

using windows::gbk_code_page;
using windows::handle_of;
using windows::is_console;

// The console's code pages as the session found them; 0 where it changed nothing.
UINT found_input_code_page = 0;
UINT found_output_code_page = 0;

// The console outlives us and must not be left speaking GBK to the next program, also when
// Ctrl-C, Ctrl-Break or a closed window ends the process.
void restore_code_pages() {
  if (found_input_code_page != 0) ::SetConsoleCP(found_input_code_page);
  if (found_output_code_page != 0) ::SetConsoleOutputCP(found_output_code_page);
}

constexpr signals::terminal_slot slot{restore_code_pages, nullptr, nullptr};

// A console that no other process has attached was made for this program (a double-click or
// a shortcut opened it), and goes when the program ends. A shell or a script that started
// us shares it, and keeps it open.
bool console_is_own() {
  DWORD ids[2];
  return ::GetConsoleProcessList(ids, 2) == 1;
}

// Keys that change what the next key types, which a clerk presses without meaning "go on".
bool is_modifier(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU: return true;
    default: return false;
  }
}

// The prompt in UTF-16, so that it reads right in whatever code page the console is in (936
// while a session lasts, the console's own in a program that has none); on a line of its own
// when the last words did not end theirs ("Cannot open file" has no line end).
std::wstring prompt_text(HANDLE out, std::string_view gbk) {
  std::wstring text = windows::wide_text(gbk);
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (::GetConsoleScreenBufferInfo(out, &screen) && screen.dwCursorPosition.X != 0)
    text.insert(0, L"\r\n");
  return text;
}

bool put_on_console(HANDLE out, const std::wstring& text) {
  DWORD written = 0;
  return ::WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0;
}

// The console is watched rather than read blindly, so that a Ctrl-C noted meanwhile (while
// records still wait, the ending signals are deferred) ends the wait too.
void wait_for_key(HANDLE in) {
  const int caught = signals::ending_caught();
  for (;;) {
    if (::WaitForSingleObject(in, 100) == WAIT_FAILED) return;
    if (signals::ending_caught() != caught) return;
    INPUT_RECORD event{};
    DWORD count = 0;
    if (!::PeekConsoleInputW(in, &event, 1, &count)) return;
    if (count == 0) continue;
    if (!::ReadConsoleInputW(in, &event, 1, &count)) return;
    if (count == 1 && event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown &&
        !is_modifier(event.Event.KeyEvent.wVirtualKeyCode))
      return;
  }
}

}  // namespace

// A console shows bytes in its own code page, which is rarely 936 outside China. The
// dialogue's bytes are GBK, so the console is told so for as long as the session lasts, and
// draws GBK itself.
terminal_session::terminal_session(int in_fd, int out_fd)
    : in_fd_(in_fd), in_encoding_(platform::encoding::gbk), out_encoding_(platform::encoding::gbk) {
  if (is_console(handle_of(in_fd)) && ::GetConsoleCP() != gbk_code_page) {
    found_input_code_page = ::GetConsoleCP();
    ::SetConsoleCP(gbk_code_page);
  }
  if (is_console(handle_of(out_fd)) && ::GetConsoleOutputCP() != gbk_code_page) {
    found_output_code_page = ::GetConsoleOutputCP();
    ::SetConsoleOutputCP(gbk_code_page);
  }
  signals::watch_terminal(&slot);
}

terminal_session::~terminal_session() {
  signals::watch_terminal(nullptr);
  restore_code_pages();
  found_input_code_page = 0;
  found_output_code_page = 0;
}

// The console wraps lines itself and edits them too: nothing here needs its width. A member
// all the same, as the POSIX session asks its terminal.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
std::size_t terminal_session::width() const { return 0; }

// Never called, as the session edits no lines; should it be, what the console hands over
// stands for the keys.
terminal_session::keys_read terminal_session::read_keys(std::span<char> into, int) {
  const std::ptrdiff_t n = platform::read_some(in_fd_, into);
  if (n == platform::read_interrupted) return {.interrupted = true};
  return {.count = n > 0 ? static_cast<std::size_t>(n) : 0, .ended = n == 0, .failed = n < 0};
}

void hold_own_window(std::string_view prompt) {
  HANDLE in = handle_of(0);
  HANDLE out = handle_of(1);
  if (!is_console(in) || !is_console(out) || !console_is_own()) return;
  ::FlushConsoleInputBuffer(in);  // what was typed ahead was meant for the dialogue
  if (!put_on_console(out, prompt_text(out, prompt))) return;
  wait_for_key(in);
  put_on_console(out, L"\r\n");
}

}  // namespace platform
