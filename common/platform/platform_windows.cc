// The platform layer on Windows. The descriptors are the C runtime's; every read and write
// goes straight to the handle behind one, so the runtime's text mode never sees our bytes.
#include <fcntl.h>
#include <io.h>
// shellapi.h uses the types of windows.h, which must come first.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "gbk.h"
#include "platform.h"
#include "signals.h"
#include "windows_common.h"

namespace platform {
namespace {

using windows::gbk_code_page;
using windows::handle_of;
using windows::is_console;
using windows::narrow_name;
using windows::wide_text;

// A console takes and gives at most this much in one call: older consoles refuse larger
// buffers outright.
constexpr std::size_t console_chunk = std::size_t{16} * 1024;
// ReadFile and WriteFile count in DWORDs.
constexpr std::size_t largest_io = 1U << 30;

// The runtime marks a standard descriptor that had no handle at start-up with -2.
bool has_handle(int fd) {
  const std::intptr_t h = ::_get_osfhandle(fd);
  return h != -1 && h != -2 && h != 0;
}

// A program started with a standard handle closed would hand its descriptor to the data file
// when it opens it, and then print the dialogue into the file. Fill the gaps with NUL: a
// closed input then reads as ended. Output is opened for reading only on purpose, so that a
// write to it fails as a write to the closed stream would, and the program ends instead of
// talking to nobody.
void keep_standard_streams_open() {
  constexpr DWORD std_handles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int fd = 0; fd <= 2; ++fd) {
    if (has_handle(fd)) continue;
    const DWORD access = fd == 2 ? GENERIC_WRITE : GENERIC_READ;
    HANDLE nul = ::CreateFileA("NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (nul == INVALID_HANDLE_VALUE) continue;
    const int opened = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(nul), _O_BINARY);
    if (opened < 0) {
      ::CloseHandle(nul);
      continue;
    }
    if (opened != fd) {
      ::_dup2(opened, fd);
      ::_close(opened);
    }
    ::SetStdHandle(std_handles[fd], handle_of(fd));
  }
  for (int fd = 0; fd <= 2; ++fd) ::_setmode(fd, _O_BINARY);
}

// A console hands over a typed line ending in CR LF; the CR must not reach a field. A line
// that starts with Ctrl-Z is how a console clerk ends the input. One byte of room is kept
// in case the line is longer than a read and its CR comes last.
std::ptrdiff_t read_typed(HANDLE h, std::span<char> into) {
  const std::size_t want = std::min(into.size() > 1 ? into.size() - 1 : into.size(), console_chunk);
  DWORD got = 0;
  // Ctrl-C aborts the read it interrupts. The console event that follows ends the process,
  // so the read goes on rather than report an input error meanwhile; unless the program
  // noted the event instead, which the caller is to look at.
  const int endings = signals::ending_caught();
  while (!::ReadFile(h, into.data(), static_cast<DWORD>(want), &got, nullptr)) {
    if (::GetLastError() != ERROR_OPERATION_ABORTED) return -1;
    if (signals::ending_caught() != endings) return read_interrupted;
  }
  if (got == 0 || into[0] == '\x1a') return 0;
  if (into[got - 1] == '\r' && got < into.size()) {
    DWORD more = 0;
    if (::ReadFile(h, into.data() + got, 1, &more, nullptr)) got += more;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < got; ++i) {
    if (into[i] == '\r' && i + 1 < got && into[i + 1] == '\n') continue;
    into[kept++] = into[i];
  }
  return static_cast<std::ptrdiff_t>(kept);
}

// A console hands over nothing before Enter: a line is there once an Enter is among the
// keys typed ahead. Only the first few keys are looked at; a longer queue counts as none,
// which costs at most one sync too many.
bool line_typed_ahead(HANDLE h) {
  std::array<INPUT_RECORD, 128> events{};
  DWORD seen = 0;
  if (!::PeekConsoleInputA(h, events.data(), static_cast<DWORD>(events.size()), &seen))
    return false;
  return std::any_of(events.begin(), events.begin() + seen, [](const INPUT_RECORD& e) {
    return e.EventType == KEY_EVENT && e.Event.KeyEvent.bKeyDown &&
           e.Event.KeyEvent.uChar.AsciiChar == '\r';
  });
}

// A read that succeeds with no bytes is the end of a file, but on a pipe it is either a
// writer's empty write (Windows hands that over as such) or, under Wine, the writer having
// gone. Only the pipe itself can tell them apart: asked, it fails once nobody writes to it.
bool writer_still_there(HANDLE h) {
  if (::GetFileType(h) != FILE_TYPE_PIPE) return false;
  DWORD available = 0;
  return ::PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr) != 0;
}

// What could never serve as the data file is refused: a directory, or a pipe or device
// (a console, NUL, a serial line), which would block the clerk or swallow the records.
int keep_if_usable(HANDLE h, int flags) {
  if (h == INVALID_HANDLE_VALUE) return -1;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool usable = ::GetFileType(h) == FILE_TYPE_DISK &&
                      ::GetFileInformationByHandle(h, &info) != 0 &&
                      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  const int fd = usable ? ::_open_osfhandle(reinterpret_cast<std::intptr_t>(h), flags) : -1;
  if (fd < 0) ::CloseHandle(h);
  return fd;
}

// Appends take turns on an exclusive lock of one byte far past any real end of the file.
// Windows' locks are mandatory, so a lock over the records themselves would make another
// clerk's listing fail to read them; this byte holds no data, and a lock over the whole
// file, as other systems take it, covers it too. The runtime's append mode is a seek and a
// write, and even append-only access is not atomic everywhere (Wine): the lock is what
// keeps records whole.
constexpr DWORD lock_offset_high = 0x40000000;  // 2^62 bytes in

OVERLAPPED lock_place() {
  OVERLAPPED at{};
  at.OffsetHigh = lock_offset_high;
  return at;
}

// Only these say the file system keeps no locks; any other error is a fault of its own.
bool no_locks_here(DWORD error) {
  return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
         error == ERROR_CALL_NOT_IMPLEMENTED;
}

// Other clerks keep reading and appending while we hold the file open. A reader lets the
// file be renamed or removed meanwhile; a writer does not, so that no other program can put
// another file in its place, or take its name away, while records are appended to it.
HANDLE open_handle(const char* name, DWORD access, DWORD disposition, DWORD share) {
  return ::CreateFileW(wide_text(name).c_str(), access, share, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}
constexpr DWORD reader_share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD writer_share = FILE_SHARE_READ | FILE_SHARE_WRITE;

}  // namespace

bool start_up() {
  const bool had_output = has_handle(1);
  keep_standard_streams_open();
  signals::start_up();
  return had_output;
}

std::int64_t milliseconds_now() { return static_cast<std::int64_t>(::GetTickCount64()); }

// The wait stays the caller's to bound: LOCKFILE_FAIL_IMMEDIATELY.
lock_result try_lock(int fd, lock_kind kind) {
  OVERLAPPED at = lock_place();
  const DWORD flags = kind == lock_kind::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
  if (::LockFileEx(handle_of(fd), flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
    return lock_result::held;
  const DWORD error = ::GetLastError();
  if (no_locks_here(error)) return lock_result::unsupported;
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return lock_result::busy;
  return lock_result::failed;
}

void unlock(int fd) {
  OVERLAPPED at = lock_place();
  ::UnlockFileEx(handle_of(fd), 0, 1, 0, &at);
}

std::ptrdiff_t read_some(int fd, std::span<char> into) {
  HANDLE h = handle_of(fd);
  if (is_console(h)) return read_typed(h, into);
  const auto want = static_cast<DWORD>(std::min(into.size(), largest_io));
  DWORD pause_ms = 1;
  for (;;) {
    DWORD got = 0;
    if (::ReadFile(h, into.data(), want, &got, nullptr)) {
      if (got > 0 || !writer_still_there(h)) return got;
      continue;  // a writer's empty write: the next read waits for real bytes
    }
    // The writer of a pipe went away: that is the end of the input, not an error.
    const DWORD error = ::GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    if (error != ERROR_NO_DATA) return -1;
    // A pipe left in no-wait mode by whoever started us reads as empty at once: wait as a
    // blocking read would, the pause between tries growing so that an idle clerk costs
    // nothing.
    ::Sleep(pause_ms);
    pause_ms = std::min<DWORD>(pause_ms * 2, 50);
  }
}

// A console is signalled by every event (a key going up, the mouse, the focus), and only a
// line typed ahead is input: between those, the check is made again after a pause. A pipe
// has no handle to wait on that says "bytes are here", so it is asked, the pause between
// questions growing to 50 ms. A file never waits. A console event the program noted
// (Ctrl-C while records wait) is seen at the next look, as a signal interrupts a wait on
// other systems.
bool wait_for_input(int fd, int ms) {
  HANDLE h = handle_of(fd);
  const bool console = is_console(h);
  if (!console && ::GetFileType(h) != FILE_TYPE_PIPE) return true;
  const std::int64_t deadline = milliseconds_now() + ms;
  const int endings = signals::ending_caught();
  DWORD pause = 1;
  for (;;) {
    if (signals::ending_caught() != endings) return false;
    if (!would_wait(fd)) return true;
    const std::int64_t left = deadline - milliseconds_now();
    if (left <= 0) return false;
    const auto step = static_cast<DWORD>(std::min<std::int64_t>(left, pause));
    if (console) {
      if (::WaitForSingleObject(h, static_cast<DWORD>(left)) == WAIT_OBJECT_0 && !would_wait(fd))
        return true;
      ::Sleep(step);  // an event that is no line: look again shortly
    } else {
      ::Sleep(step);
    }
    pause = std::min<DWORD>(pause * 2, 50);
  }
}

bool is_terminal(int fd) { return is_console(handle_of(fd)); }

converter text_converter() { return converter::notepad; }

// The console hands over whole lines; a line that starts with Ctrl-Z ends its input, and
// Ctrl-C noted meanwhile cuts the question short.
std::optional<char> answer_on_console(std::string_view question) {
  HANDLE in = handle_of(0);
  if (!is_console(in) || !is_console(handle_of(1)) || !write_all(1, question)) return std::nullopt;
  std::array<char, 256> line{};
  const std::ptrdiff_t n = read_typed(in, line);
  if (n <= 0) return std::nullopt;
  for (std::ptrdiff_t i = 0; i < n; ++i)
    if (line[static_cast<std::size_t>(i)] != ' ' && line[static_cast<std::size_t>(i)] != '\t')
      return line[static_cast<std::size_t>(i)];
  return '\n';
}

bool would_wait(int fd) {
  HANDLE h = handle_of(fd);
  if (is_console(h)) return !line_typed_ahead(h);
  if (::GetFileType(h) != FILE_TYPE_PIPE) return false;
  // An empty pipe whose writer is still there; a gone writer reads as the end at once.
  DWORD available = 0;
  return ::PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr) && available == 0;
}

bool write_all(int fd, std::string_view bytes) {
  HANDLE h = handle_of(fd);
  const bool console = is_console(h);
  while (!bytes.empty()) {
    const std::size_t piece =
        console ? text::gbk::size_cut_to(bytes, console_chunk) : std::min(bytes.size(), largest_io);
    DWORD wrote = 0;
    if (!::WriteFile(h, bytes.data(), static_cast<DWORD>(piece), &wrote, nullptr)) return false;
    if (wrote == 0) {
      // A pipe left in no-wait mode by whoever started us, and full: wait for room as a
      // blocking write would.
      if (::GetFileType(h) != FILE_TYPE_PIPE) return false;
      ::Sleep(1);
      continue;
    }
    bytes.remove_prefix(wrote);
  }
  return true;
}

std::size_t gbk_to_utf8(std::string_view gbk, std::string& utf8) {
  constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD
  std::size_t bad = 0;
  for (std::size_t at = 0; at < gbk.size();) {
    // One character at a time, so that a bad byte costs only itself: a lead byte takes its
    // trail along, anything else stands alone.
    const bool lead = text::gbk::is_lead(static_cast<unsigned char>(gbk[at]));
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

std::optional<file> file::open_for_update(const char* name, refusal* why) {
  constexpr DWORD access = GENERIC_READ | GENERIC_WRITE;
  HANDLE h = open_handle(name, access, OPEN_EXISTING, writer_share);
  // A program that opened the file sharing it for reading only (a spreadsheet does) keeps
  // every writer out until it closes it: that passes, as a lock does.
  if (why)
    *why = h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION
               ? refusal::in_use
               : refusal::cannot;
  bool created = false;
  if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
    // CREATE_NEW: if the file appeared meanwhile (or the name is a dangling link) we must
    // not create or empty anything; try the existing file once more instead.
    h = open_handle(name, access, CREATE_NEW, writer_share);
    created = h != INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS)
      h = open_handle(name, access, OPEN_EXISTING, writer_share);
  }
  const int fd = keep_if_usable(h, _O_BINARY);
  if (fd < 0) return std::nullopt;
  return file(fd, created);
}

std::optional<file> file::open_for_reading(const char* name) {
  const int fd = keep_if_usable(open_handle(name, GENERIC_READ, OPEN_EXISTING, reader_share),
                                _O_RDONLY | _O_BINARY);
  if (fd < 0) return std::nullopt;
  return file(fd, false);
}

// Only a disk file is opened at all (keep_if_usable); asked again all the same, so that the
// answer never rests on that.
bool file::regular() const { return ::GetFileType(handle_of(fd_)) == FILE_TYPE_DISK; }

file::~file() {
  if (fd_ >= 0) ::_close(fd_);
}

// An offset of all ones means the end, wherever it is now. A write that fails part way may
// still have written some: their count is what it wrote.
std::ptrdiff_t file::write_at_end(std::string_view bytes) {
  if (bytes.size() > largest_io) return -1;
  OVERLAPPED at_end{};
  at_end.Offset = 0xFFFFFFFF;
  at_end.OffsetHigh = 0xFFFFFFFF;
  DWORD wrote = 0;
  const bool done = ::WriteFile(handle_of(fd_), bytes.data(), static_cast<DWORD>(bytes.size()),
                                &wrote, &at_end) != 0;
  return done || wrote > 0 ? static_cast<std::ptrdiff_t>(wrote) : -1;
}

std::ptrdiff_t file::read_at(std::int64_t offset, std::span<char> into) const {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const auto want = static_cast<DWORD>(std::min(into.size(), largest_io));
  if (::ReadFile(handle_of(fd_), into.data(), want, &got, &at)) return got;
  return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

std::optional<std::int64_t> file::size() const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handle_of(fd_), &size)) return std::nullopt;
  return std::int64_t{size.QuadPart};
}

bool file::cut_to(std::int64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  return ::SetFileInformationByHandle(handle_of(fd_), FileEndOfFileInfo, &end, sizeof end) != 0;
}

bool file::sync() { return ::FlushFileBuffers(handle_of(fd_)) != 0; }

// NTFS journals a new name with the file's own metadata, and the file's flush commits the
// journal: nothing is left to flush for the folder.
bool file::sync_directory_of(const char*) { return true; }

bool names_open_file(const char* name, int fd) {
  HANDLE named = ::CreateFileW(wide_text(name).c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  const bool same = ::GetFileInformationByHandle(named, &a) != 0 &&
                    ::GetFileInformationByHandle(handle_of(fd), &b) != 0 &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  ::CloseHandle(named);
  return same;
}

// The command line as the system keeps it, in UTF-16: the runtime's narrow argv has it in the
// ANSI code page, which loses every Chinese character where that is not GBK.
std::vector<std::string> arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* const wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
  std::vector<std::string> args;
  for (int k = 1; k < count; ++k) args.push_back(narrow_name(wide[k], gbk_code_page));
  ::LocalFree(static_cast<HLOCAL>(wide));
  return args;
}

// The library writes through the C runtime's stderr, which is descriptor 2.
standard_error_muted::standard_error_muted() : saved_(::_dup(2)) {
  const int null = ::_open("NUL", _O_WRONLY | _O_BINARY);
  if (saved_ >= 0 && null >= 0) ::_dup2(null, 2);
  if (null >= 0) ::_close(null);
}

standard_error_muted::~standard_error_muted() {
  if (saved_ < 0) return;
  ::_dup2(saved_, 2);
  ::_close(saved_);
}

// The console is set to code page 936 by the terminal session and draws GBK itself.
encoding stream_encoding(int) { return encoding::gbk; }
encoding text_encoding(int) { return encoding::gbk; }

bool utf8_char_to_gbk(std::string_view utf8, std::string& gbk) {
  wchar_t wide[2];
  const int wide_size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                              static_cast<int>(utf8.size()), wide, 2);
  if (wide_size != 1) return false;  // not one character, or one beyond the BMP GBK lacks
  char bytes[4];
  BOOL approximated = FALSE;
  const int size = ::WideCharToMultiByte(gbk_code_page, WC_NO_BEST_FIT_CHARS, wide, 1, bytes,
                                         sizeof bytes, nullptr, &approximated);
  if (size != 2 || approximated || !text::gbk::is_lead(static_cast<unsigned char>(bytes[0])) ||
      !text::gbk::is_trail(static_cast<unsigned char>(bytes[1])))
    return false;
  gbk.append(bytes, 2);
  return true;
}

// The console gives a double-byte character two cells, ASCII one.
std::size_t char_columns(std::string_view gbk_char, encoding) { return gbk_char.size(); }

}  // namespace platform
