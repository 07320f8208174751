// The desktop on Windows: programs started with CreateProcess, files opened through the
// shell, which knows the program the clerk has for each kind of file.
// shellapi.h and objbase.h use the types of windows.h, which must come first.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
// clang-format on

#include <array>
#include <string>

#include "desktop.h"
#include "windows_common.h"

namespace platform::desktop {
namespace {

// The names and arguments we are given are GBK, as everywhere in the programs.
using windows::wide_text;

// The folder this program's file is in, with its backslash; empty when the system cannot say.
std::wstring own_folder() {
  std::array<wchar_t, 32768> path{};
  const DWORD size = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (size == 0 || size >= path.size()) return {};
  const std::wstring file(path.data(), size);
  const std::size_t end = file.find_last_of(L'\\');
  return end == std::wstring::npos ? std::wstring() : file.substr(0, end + 1);
}

// One argument as the started program's runtime splits its command line again
// (CommandLineToArgvW's rules): in quotes, with a quote and the backslashes before one
// doubled.
void append_quoted(std::wstring& line, const std::wstring& arg) {
  line += L" \"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

// The started program writes where we do: our standard handles are handed on to it.
HANDLE inherited(DWORD which) {
  HANDLE h = ::GetStdHandle(which);
  if (h != nullptr && h != INVALID_HANDLE_VALUE)
    ::SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return h;
}

}  // namespace

// The program is named by its full path, never searched for: a program of the same name
// in the current folder (the register's) is not ours.
std::optional<int> run_beside(std::string_view name, const std::vector<std::string>& args) {
  const std::wstring folder = own_folder();
  if (folder.empty()) return std::nullopt;
  const std::wstring program = folder + wide_text(name) + L".exe";
  std::wstring line = L"\"" + program + L"\"";  // a path never holds a quote
  for (const std::string& arg : args) append_quoted(line, wide_text(arg));
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = inherited(STD_INPUT_HANDLE);
  start.hStdOutput = inherited(STD_OUTPUT_HANDLE);
  start.hStdError = inherited(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &start, &started))
    return std::nullopt;
  ::CloseHandle(started.hThread);
  DWORD status = 1;
  const bool ended = ::WaitForSingleObject(started.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                     ::GetExitCodeProcess(started.hProcess, &status);
  ::CloseHandle(started.hProcess);
  if (!ended) return std::nullopt;
  return static_cast<int>(status);
}

std::optional<std::int64_t> console_cursor() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info)) return std::nullopt;
  return std::int64_t{info.dwCursorPosition.Y} * info.dwSize.X + info.dwCursorPosition.X;
}

std::optional<std::uint64_t> last_written(const char* name) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(wide_text(name).c_str(), GetFileExInfoStandard, &data))
    return std::nullopt;
  return (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
         data.ftLastWriteTime.dwLowDateTime;
}

// The shell may hand the file to a handler of its own that COM starts, and wants COM set up
// for that; NOASYNC has it finish starting the program before it returns, as we end at
// once afterwards. The name is made whole first, so that the program opened gets the file
// wherever its own current folder is.
bool open_with_users_program(const char* name) {
  const std::wstring relative = wide_text(name);
  const DWORD size = ::GetFullPathNameW(relative.c_str(), 0, nullptr, nullptr);
  if (size == 0) return false;
  std::wstring full(size, L'\0');
  const DWORD got = ::GetFullPathNameW(relative.c_str(), size, full.data(), nullptr);
  if (got == 0 || got >= size) return false;
  full.resize(got);
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW open{};
  open.cbSize = sizeof open;
  open.fMask = SEE_MASK_NOASYNC;
  open.lpVerb = nullptr;  // the file kind's default action, open for a workbook
  open.lpFile = full.c_str();
  open.nShow = SW_SHOWNORMAL;
  const bool opened = ::ShellExecuteExW(&open) != 0;
  if (SUCCEEDED(com)) ::CoUninitialize();
  return opened;
}

}  // namespace platform::desktop
