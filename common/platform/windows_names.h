// The names of files on Windows, for the Windows sources of the platform layer: the programs
// spell them in GBK, as their texts and their command line (platform::arguments) are, on a
// system of any code page, and they go to the system in their wide form.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace platform::windows {

inline constexpr UINT name_code_page = 936;  // GBK

inline std::wstring wide_name(const char* gbk) {
  const int size = static_cast<int>(std::strlen(gbk));
  const int wide_size = ::MultiByteToWideChar(name_code_page, 0, gbk, size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(wide_size, 0)), L'\0');
  if (wide_size > 0) ::MultiByteToWideChar(name_code_page, 0, gbk, size, wide.data(), wide_size);
  return wide;
}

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
