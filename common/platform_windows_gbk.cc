// The platform layer's GBK conversion on Windows: the system's code page 936 through
// MultiByteToWideChar and WideCharToMultiByte. Its place is platform_windows.cc, with the rest
// of the Windows source; until that file is in the tree nothing builds this one.
#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform.h"

namespace platform {

std::size_t gbk_to_utf8(std::string_view gbk, std::string& utf8) {
  constexpr UINT gbk_code_page = 936;
  constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD
  std::size_t bad = 0;
  for (std::size_t at = 0; at < gbk.size();) {
    // One character at a time, so that a bad byte costs only itself: a lead byte takes its
    // trail along, anything else stands alone.
    const bool lead = ::IsDBCSLeadByteEx(gbk_code_page, static_cast<BYTE>(gbk[at])) != 0;
    const std::size_t size = lead && at + 1 < gbk.size() ? 2 : 1;
    // A GBK character is one UTF-16 unit: two units mean the system split the pair.
    wchar_t wide[2];
    const int wide_size = ::MultiByteToWideChar(gbk_code_page, MB_ERR_INVALID_CHARS,
                                                gbk.data() + at, static_cast<int>(size), wide, 2);
    char bytes[4];
    const int bytes_size = wide_size == 1 ? ::WideCharToMultiByte(CP_UTF8, 0, wide, 1, bytes,
                                                                  sizeof bytes, nullptr, nullptr)
                                          : 0;
    if (bytes_size > 0 && !(lead && size == 1)) {
      utf8.append(bytes, static_cast<std::size_t>(bytes_size));
      at += size;
    } else {
      utf8 += replacement;  // a byte no character begins with, or a lead without its trail
      ++bad;
      ++at;
    }
  }
  return bad;
}

}  // namespace platform
