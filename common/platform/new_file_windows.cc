// New files put in place by renaming, on Windows. Names are GBK, as everywhere in the
// programs, and go to the system in their wide form.
#include <fcntl.h>
#include <io.h>
// aclapi.h and sddl.h use the types of windows.h, which must come first.
// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// clang-format on

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "gbk.h"
#include "new_file.h"
#include "signals.h"
#include "windows_common.h"

namespace platform {
namespace {

using windows::handle_of;
using windows::narrow_name;
using windows::wide_text;

constexpr const wchar_t* folder_prefix = L".staff_export-";
constexpr const wchar_t* name_in_folder = L"\\export";

// A name that nobody can make ahead of us.
std::wstring random_part() {
  static std::random_device random;
  constexpr std::wstring_view letters =
      L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  std::wstring part;
  for (int k = 0; k < 12; ++k) part += letters[pick(random)];
  return part;
}

// The name in the ANSI code page, as the C runtime's narrow file functions take it; none when
// a character of it has no place there.
std::optional<std::string> ansi_name(const std::wstring& wide) {
  const int size = static_cast<int>(wide.size());
  BOOL lost = FALSE;
  const int narrow_size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size,
                                                nullptr, 0, nullptr, &lost);
  if (narrow_size <= 0 || lost) return std::nullopt;
  std::string narrow(static_cast<std::size_t>(narrow_size), '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, narrow.data(), narrow_size,
                        nullptr, &lost);
  return narrow;
}

// The folder's name as the C runtime's narrow functions take it: a name that the ANSI code page
// cannot spell (a Chinese folder where that code page is not GBK) may still be reached through
// its short name, which is made to be spelt in any code page. Empty when neither will do.
std::string ansi_folder_name(const std::wstring& folder) {
  if (std::optional<std::string> ansi = ansi_name(folder)) return *ansi;
  const DWORD size = ::GetShortPathNameW(folder.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring short_name(size, L'\0');
  const DWORD got = ::GetShortPathNameW(folder.c_str(), short_name.data(), size);
  if (got == 0 || got >= size) return {};
  short_name.resize(got);
  return ansi_name(short_name).value_or(std::string());
}

// Full control for the folder's owner and the system alone, handed down to what is made in it.
struct private_permissions {
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  private_permissions() {
    ::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:P(A;OICI;FA;;;OW)(A;OICI;FA;;;SY)", SDDL_REVISION_1, &attributes.lpSecurityDescriptor,
        nullptr);
  }
  private_permissions(const private_permissions&) = delete;
  private_permissions& operator=(const private_permissions&) = delete;
  ~private_permissions() {
    if (attributes.lpSecurityDescriptor != nullptr) ::LocalFree(attributes.lpSecurityDescriptor);
  }
  bool made() const { return attributes.lpSecurityDescriptor != nullptr; }
};

// A file made in the private folder has its permissions, which a rename keeps: in its place
// it takes those its new folder hands down, as a file made there would.
void take_permissions_of_folder(const std::wstring& name) {
  ACL none{};
  if (!::InitializeAcl(&none, sizeof none, ACL_REVISION)) return;
  std::wstring path = name;
  ::SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT,
                          DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
                          nullptr, nullptr, &none, nullptr);
}

bool is_folder_itself(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileInformationByHandle(h, &info) != 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

}  // namespace

struct new_file::held {
  std::wstring folder;  // the private folder's path
  HANDLE folder_handle = INVALID_HANDLE_VALUE;
  int file = -1;
  std::wstring target;  // the name the file is for (create_beside)
  std::string library_folder, library_name;

  held() = default;
  held(const held&) = delete;
  held& operator=(const held&) = delete;
  // Whatever the library left in the folder goes with it: files of its own that it did not
  // remove.
  ~held() {
    if (file >= 0) ::_close(file);
    if (folder_handle == INVALID_HANDLE_VALUE) return;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
          ::DeleteFileW((folder + L"\\" + found.cFileName).c_str());
      } while (::FindNextFileW(search, &found));
      ::FindClose(search);
    }
    ::CloseHandle(folder_handle);
    ::RemoveDirectoryW(folder.c_str());
  }

  // The folder is made new, private, and held open by a handle that lets nobody rename or
  // remove it until the program lets go.
  bool make_folder(const std::wstring& parent) {
    private_permissions permissions;
    if (!permissions.made()) return false;
    for (int tries = 0; tries < 100; ++tries) {
      std::wstring name = parent + folder_prefix + random_part();
      if (!::CreateDirectoryW(name.c_str(), &permissions.attributes)) {
        if (::GetLastError() == ERROR_ALREADY_EXISTS) continue;
        return false;
      }
      HANDLE h = ::CreateFileW(name.c_str(), FILE_LIST_DIRECTORY,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (h != INVALID_HANDLE_VALUE && is_folder_itself(h)) {
        folder_handle = h;
        folder = std::move(name);
        ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_HIDDEN);
        return true;
      }
      if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
      ::RemoveDirectoryW(name.c_str());  // only an empty folder goes
    }
    return false;
  }
};

new_file::new_file(std::unique_ptr<held> h) : held_(std::move(h)) {}
new_file::new_file(new_file&& other) noexcept = default;
new_file::~new_file() = default;

// Opened without asking for any access, which opens a device as well (NUL, a named pipe), so
// that its kind can be asked: a disk file that is no folder is a regular file. What is there
// but cannot be opened at all is none either.
name_kind kind_of(const char* name) {
  HANDLE h = ::CreateFileW(wide_text(name).c_str(), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? name_kind::none
                                                                          : name_kind::other;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool regular = ::GetFileType(h) == FILE_TYPE_DISK &&
                       ::GetFileInformationByHandle(h, &info) != 0 &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  ::CloseHandle(h);
  return regular ? name_kind::regular_file : name_kind::other;
}

// A backslash can be the trail byte of a GBK character: the name is read a character at a time.
std::size_t own_name_start(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t at = 0; at < path.size(); ++at) {
    const char c = path[at];
    if (text::gbk::is_lead(static_cast<unsigned char>(c)) && at + 1 < path.size()) {
      ++at;
    } else if (c == '/' || c == '\\' || c == ':') {
      start = at + 1;
    }
  }
  return start;
}

std::string file_name_text(std::string_view gbk) { return std::string(gbk); }

// GetTempPath takes the first of TMP, TEMP and USERPROFILE that is set.
temporary_place system_temporary_place() {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD size = ::GetTempPathW(MAX_PATH + 1, folder);
  temporary_place place{size > 0 && size <= MAX_PATH
                            ? narrow_name(std::wstring(folder, size), windows::gbk_code_page)
                            : "",
                        "TMP"};
  for (const char* variable : {"TMP", "TEMP", "USERPROFILE"}) {
    const char* const value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      place.variable = variable;
      break;
    }
  }
  return place;
}

// Every sharing but removal is allowed on the file: the library opens it again by its name to
// write it, and the program flushes it afterwards.
std::optional<new_file> new_file::create_in(const char* folder, refusal& why) {
  why = refusal::folder;
  auto h = std::make_unique<held>();
  std::wstring parent = wide_text(folder);
  if (parent.empty()) parent = L".";
  if (parent.back() != L'\\' && parent.back() != L'/' && parent.back() != L':') parent += L'\\';
  if (!h->make_folder(parent)) return std::nullopt;
  why = refusal::file;
  const std::wstring file = h->folder + name_in_folder;
  HANDLE written =
      ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (written == INVALID_HANDLE_VALUE) return std::nullopt;
  h->file = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(written), _O_BINARY);
  if (h->file < 0) {
    ::CloseHandle(written);
    return std::nullopt;
  }
  h->library_folder = ansi_folder_name(h->folder);
  if (!h->library_folder.empty())
    h->library_name = h->library_folder + narrow_name(name_in_folder, CP_ACP);
  return new_file(std::move(h));
}

std::optional<new_file> new_file::create_beside(const char* name, refusal& why) {
  const std::string path = name;
  const std::size_t start = own_name_start(path);
  std::optional<new_file> made = create_in(start == 0 ? "." : path.substr(0, start).c_str(), why);
  if (made) made->held_->target = wide_text(name);
  return made;
}

int new_file::fd() const { return held_->file; }
const std::string& new_file::library_name() const { return held_->library_name; }
const std::string& new_file::library_folder() const { return held_->library_folder; }

// A spreadsheet that has a file open shares it for reading only: renaming it fails then, and
// it stays as it was. The renames are one step to the console's events.
new_file::placing new_file::put_in_place(const char* backup) {
  held& h = *held_;
  const bool flushed = ::FlushFileBuffers(handle_of(h.file)) != 0;
  ::_close(h.file);
  h.file = -1;
  if (!flushed) return placing::unwritten;
  const signals::hold held_signals;
  constexpr DWORD how = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  const std::wstring kept = backup != nullptr ? wide_text(backup) : L"";
  bool earlier_kept = false;
  if (backup != nullptr) {
    earlier_kept = ::MoveFileExW(h.target.c_str(), kept.c_str(), how) != 0;
    const DWORD error = ::GetLastError();
    if (!earlier_kept && error != ERROR_FILE_NOT_FOUND) return placing::earlier_not_kept;
  }
  if (::MoveFileExW((h.folder + name_in_folder).c_str(), h.target.c_str(), how) == 0) {
    if (earlier_kept) ::MoveFileExW(kept.c_str(), h.target.c_str(), MOVEFILE_WRITE_THROUGH);
    return placing::refused;
  }
  take_permissions_of_folder(h.target);
  return earlier_kept ? placing::earlier_kept : placing::done;
}

}  // namespace platform
