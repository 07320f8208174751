// What the Windows sources of the platform layer share: the code page the programs speak,
// the handle behind a C runtime descriptor, whether a handle is the console, and the wide
// form of the texts and names that go to the system. The programs spell their texts, their
// command line (platform::arguments) and the names of files in GBK, on a system of any code
// page.
#pragma once

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace platform::windows {

// The code page of the dialogue, and of the names and arguments the programs spell: GBK.
inline constexpr UINT gbk_code_page = 936;

// The runtime keeps a handle as an integer, so that cast is the only way back to it.
inline HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));  // NOLINT(performance-no-int-to-ptr)
}

inline bool is_console(HANDLE h) {
  DWORD mode = 0;
  return ::GetConsoleMode(h, &mode) != 0;
}

// The UTF-16 form of a GBK text: a name, an argument, a prompt for the console.
inline std::wstring wide_text(std::string_view gbk) {
  const int size = static_cast<int>(gbk.size());
  const int wide_size = ::MultiByteToWideChar(gbk_code_page, 0, gbk.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(wide_size, 0)), L'\0');
  if (wide_size > 0)
    ::MultiByteToWideChar(gbk_code_page, 0, gbk.data(), size, wide.data(), wide_size);
  return wide;
}

// A name the system gives in UTF-16, in the code page given.
inline std::string narrow_name(const std::wstring& wide, UINT code_page) {
  const int size = static_cast<int>(wide.size());
  const int narrow_size =
      ::WideCharToMultiByte(code_page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(std::max(narrow_size, 0)), '\0');
  if (narrow_size > 0)
    ::WideCharToMultiByte(code_page, 0, wide.data(), size, narrow.data(), narrow_size, nullptr,
                          nullptr);
  return narrow;
}

}  // namespace platform::windows
