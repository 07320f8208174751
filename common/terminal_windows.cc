// The clerk's console on Windows. A Windows console edits a typed line itself, by whole
// characters of its code page, before the program sees any of it: there is no terminal for
// the program to edit lines on. What the session does is make the console speak the
// dialogue's code page, and put back the one it found.
#include <io.h>
#include <windows.h>

#include "signals.h"
#include "terminal.h"

namespace {

// The code page the dialogue is written in.
constexpr UINT gbk_code_page = 936;

// The runtime keeps a handle as an integer, so that cast is the only way back to it.
HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));  // NOLINT(performance-no-int-to-ptr)
}

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return ::GetConsoleMode(h, &mode) != 0;
}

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

std::size_t terminal_session::width() const { return 0; }

// Never called, as the session edits no lines; should it be, what the console hands over
// stands for the keys.
terminal_session::keys_read terminal_session::read_keys(std::span<char> into, int) {
  const std::ptrdiff_t n = platform::read_some(in_fd_, into);
  if (n == platform::read_interrupted) return {.interrupted = true};
  return {.count = n > 0 ? static_cast<std::size_t>(n) : 0, .ended = n == 0, .failed = n < 0};
}
