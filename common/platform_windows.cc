// The platform layer on Windows. The descriptors are the C runtime's; every read and write
// goes straight to the handle behind one, so the runtime's text mode never sees our bytes.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "gbk.h"
#include "platform.h"

namespace platform {
namespace {

// The code page the dialogue is written in.
constexpr UINT gbk_code_page = 936;

// A console takes and gives at most this much in one call: older consoles refuse larger
// buffers outright.
constexpr std::size_t console_chunk = std::size_t{16} * 1024;
// ReadFile and WriteFile count in DWORDs.
constexpr std::size_t largest_io = 1U << 30;

// The runtime keeps a handle as an integer, so that cast is the only way back to it.
HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));  // NOLINT(performance-no-int-to-ptr)
}

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return ::GetConsoleMode(h, &mode) != 0;
}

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

// The console's code pages as we found them; 0 where we changed nothing.
UINT found_input_code_page = 0;
UINT found_output_code_page = 0;

void restore_code_pages() {
  if (found_input_code_page != 0) ::SetConsoleCP(found_input_code_page);
  if (found_output_code_page != 0) ::SetConsoleOutputCP(found_output_code_page);
}

// Held by an append run from its write to the end of the run, and taken for good by a
// console event (Ctrl-C, Ctrl-Break, a closed window) before it lets the process end: the
// end comes before or after an append, never inside it.
SRWLOCK append_guard = SRWLOCK_INIT;

// Console events that asked the program to end while a record waited for the data file
// (the program then ends by itself, after filing what it can), and whether one waits.
volatile LONG closing_caught = 0;
volatile LONG record_waits = 0;

// Ctrl-C, Ctrl-Break or a closed window end the process without running atexit; the console
// outlives us and must not be left speaking GBK to the next program. FALSE: the default
// handling (ending the process) goes on. While a record waits for the data file, Ctrl-C and
// Ctrl-Break are only noted: the read they abort reports the end of input.
BOOL WINAPI on_console_event(DWORD event) {
  if (record_waits != 0 && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)) {
    ::InterlockedIncrement(&closing_caught);
    return TRUE;
  }
  ::AcquireSRWLockExclusive(&append_guard);
  restore_code_pages();
  return FALSE;
}

// A console shows bytes in its own code page, which is rarely 936 outside China. The
// dialogue's bytes are GBK, and so are the messages on standard error, so the console is
// told so for as long as we run.
void speak_gbk_on_console() {
  if (is_console(handle_of(0)) && ::GetConsoleCP() != gbk_code_page) {
    found_input_code_page = ::GetConsoleCP();
    ::SetConsoleCP(gbk_code_page);
  }
  if ((is_console(handle_of(1)) || is_console(handle_of(2))) &&
      ::GetConsoleOutputCP() != gbk_code_page) {
    found_output_code_page = ::GetConsoleOutputCP();
    ::SetConsoleOutputCP(gbk_code_page);
  }
  if (found_input_code_page != 0 || found_output_code_page != 0) std::atexit(restore_code_pages);
}

// A console hands over a typed line ending in CR LF; the CR must not reach a field. A line
// that starts with Ctrl-Z is how a console clerk ends the input. One byte of room is kept
// in case the line is longer than a read and its CR comes last.
std::ptrdiff_t read_typed(HANDLE h, std::span<char> into) {
  const std::size_t want = std::min(into.size() > 1 ? into.size() - 1 : into.size(), console_chunk);
  DWORD got = 0;
  // Ctrl-C aborts the read it interrupts; the console event that follows ends the process,
  // so the read goes on rather than report an input error meanwhile.
  while (!::ReadFile(h, into.data(), static_cast<DWORD>(want), &got, nullptr)) {
    if (::GetLastError() != ERROR_OPERATION_ABORTED) return -1;
    if (closing_caught != 0) return 0;  // the program ends, filing what waits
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

enum class lock_state { held, unsupported, busy, failed };

// Only these say the file system keeps no locks; any other error is a fault of its own.
bool no_locks_here(DWORD error) {
  return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
         error == ERROR_CALL_NOT_IMPLEMENTED;
}

// The wait stays ours to bound: tries without blocking, the pause between them growing from
// a millisecond, so a lock taken for one run costs its waiter little. Exclusive for appends,
// shared for readers, who then never see an append half done.
lock_state take_lock(HANDLE h, DWORD flags, int wait_ms) {
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(wait_ms);
  const LONG caught_before = closing_caught;
  DWORD pause_ms = 1;
  for (;;) {
    OVERLAPPED at = lock_place();
    if (::LockFileEx(h, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return lock_state::held;
    const DWORD error = ::GetLastError();
    if (no_locks_here(error)) return lock_state::unsupported;
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return lock_state::failed;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline || closing_caught != caught_before) return lock_state::busy;
    ::InterlockedExchange(&record_waits, 1);  // from the first wait on, a Ctrl-C is noted
    ::Sleep(static_cast<DWORD>(std::min<ULONGLONG>(pause_ms, deadline - now)));
    pause_ms = std::min<DWORD>(pause_ms * 2, flags == 0 ? 1 : 50);  // readers keep trying
  }
}

void unlock(HANDLE h) {
  OVERLAPPED at = lock_place();
  ::UnlockFileEx(h, 0, 1, 0, &at);
}

std::optional<LONGLONG> size_of(HANDLE h) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(h, &size)) return std::nullopt;
  return size.QuadPart;
}

bool cut_to(HANDLE h, LONGLONG size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  return ::SetFileInformationByHandle(h, FileEndOfFileInfo, &end, sizeof end) != 0;
}

// One write at the end of the file (an offset of all ones means the end, wherever it is
// now); a short or failed one is cut back to the size noted before it. Under the lock
// nobody else can have appended since; without it, the cut is made only when the file
// still ends where our part ends, so it never takes another program's bytes. A cut that
// fails leaves the part behind: broken, and where it is.
file::append_result write_or_cut_back(HANDLE h, std::string_view bytes, bool locked,
                                      LONGLONG& whole, LONGLONG& part) {
  const std::optional<LONGLONG> before = size_of(h);
  if (!before) return file::append_result::failed;
  OVERLAPPED at_end{};
  at_end.Offset = 0xFFFFFFFF;
  at_end.OffsetHigh = 0xFFFFFFFF;
  DWORD wrote = 0;
  if (::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, &at_end) &&
      wrote == bytes.size())
    return file::append_result::written;
  const std::optional<LONGLONG> after = size_of(h);
  if (after && *after == *before) return file::append_result::failed;
  if (after && !locked && *after != *before + wrote) return file::append_result::failed;
  if (after && cut_to(h, *before)) return file::append_result::failed;
  whole = *before;
  part = after ? *after - *before : wrote;
  return file::append_result::broken;
}

// Other clerks keep reading and appending while we hold the file open.
HANDLE open_handle(const char* name, DWORD access, DWORD disposition) {
  return ::CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

bool start_up() {
  const bool had_output = has_handle(1);
  keep_standard_streams_open();
  speak_gbk_on_console();
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
  return had_output;
}

int ending_signals_caught() { return static_cast<int>(closing_caught); }

// A Ctrl-C noted while records waited ends the program as Ctrl-C would have.
void end_by_caught_signal() {
  if (closing_caught == 0) return;
  restore_code_pages();
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

std::int64_t milliseconds_now() { return static_cast<std::int64_t>(::GetTickCount64()); }

void pause_ms(int ms) { ::Sleep(static_cast<DWORD>(ms)); }

std::ptrdiff_t read_some(int fd, std::span<char> into) {
  if (closing_caught != 0) return 0;  // the program ends, filing what waits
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
        console ? gbk::whole_prefix(bytes, console_chunk) : std::min(bytes.size(), largest_io);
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
    const bool lead = gbk::is_lead(static_cast<unsigned char>(gbk[at]));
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

std::optional<file> file::open_for_update(const char* name) {
  constexpr DWORD access = GENERIC_READ | GENERIC_WRITE;
  HANDLE h = open_handle(name, access, OPEN_EXISTING);
  bool created = false;
  if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
    // CREATE_NEW: if the file appeared meanwhile (or the name is a dangling link) we must
    // not create or empty anything; try the existing file once more instead.
    h = open_handle(name, access, CREATE_NEW);
    created = h != INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS)
      h = open_handle(name, access, OPEN_EXISTING);
  }
  const int fd = keep_if_usable(h, _O_BINARY);
  if (fd < 0) return std::nullopt;
  return file(fd, created);
}

std::optional<file> file::open_for_reading(const char* name) {
  const int fd =
      keep_if_usable(open_handle(name, GENERIC_READ, OPEN_EXISTING), _O_RDONLY | _O_BINARY);
  if (fd < 0) return std::nullopt;
  return file(fd, false);
}

file::~file() {
  end_run();
  if (fd_ >= 0) ::_close(fd_);
}

file::append_result file::append(std::string_view bytes, int wait_ms) {
  HANDLE h = handle_of(fd_);
  if (bytes.size() > largest_io) return append_result::failed;
  if (broken() && !mend()) return append_result::broken;
  if (!in_run_) {
    const lock_state lock = take_lock(h, LOCKFILE_EXCLUSIVE_LOCK, wait_ms);
    if (lock == lock_state::busy) return append_result::busy;
    if (lock == lock_state::failed) return append_result::failed;
    ::AcquireSRWLockExclusive(&append_guard);
    in_run_ = true;
    run_locked_ = lock == lock_state::held;
    run_appends_ = 0;
    run_began_ = milliseconds_now();
  }
  const append_result result =
      write_or_cut_back(h, bytes, run_locked_, whole_size_, fragment_size_);
  if (result == append_result::broken) ::InterlockedExchange(&record_waits, 1);
  if (++run_appends_ >= run_records || result != append_result::written ||
      milliseconds_now() - run_began_ >= run_ms)
    end_run();
  return result;
}

void file::end_run() {
  if (!in_run_) return;
  in_run_ = false;
  ::ReleaseSRWLockExclusive(&append_guard);
  if (run_locked_) unlock(handle_of(fd_));
}

void file::end_run_if_long() {
  if (in_run_ && milliseconds_now() - run_began_ >= run_ms) end_run();
}

bool file::mend() {
  if (!broken()) return true;
  end_run();
  HANDLE h = handle_of(fd_);
  const lock_state lock = take_lock(h, LOCKFILE_EXCLUSIVE_LOCK, 0);
  if (lock == lock_state::busy || lock == lock_state::failed) return false;
  const std::optional<LONGLONG> size = size_of(h);
  const bool mended = size && (*size != whole_size_ + fragment_size_ || cut_to(h, whole_size_));
  if (lock == lock_state::held) unlock(h);
  if (mended) fragment_size_ = 0;
  return mended;
}

std::ptrdiff_t read_whole(int fd, std::span<char> into, bool& raced) {
  HANDLE h = handle_of(fd);
  const lock_state lock = take_lock(h, 0, raced ? 0 : file::append_wait_ms);
  if (lock == lock_state::busy || lock == lock_state::failed) raced = true;
  const std::ptrdiff_t n = read_some(fd, into);
  if (lock == lock_state::held) unlock(h);
  return n;
}

bool file::sync() { return ::FlushFileBuffers(handle_of(fd_)) != 0; }

// NTFS journals a new name with the file's own metadata, and the file's flush commits the
// journal: nothing is left to flush for the folder.
bool file::sync_directory_of(const char*) { return true; }

// A Windows console edits a typed line itself, by whole characters of its code page, before
// the program sees any of it: there is no terminal for the program to edit lines on, and
// the rest of the terminal section is never called.
std::optional<editing_chars> editing_terminal(int) { return std::nullopt; }

std::size_t terminal_width(int) { return 0; }

// The console is set to code page 936 for as long as we run and draws GBK itself.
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
  if (size != 2 || approximated || !gbk::is_lead(static_cast<unsigned char>(bytes[0])) ||
      !gbk::is_trail(static_cast<unsigned char>(bytes[1])))
    return false;
  gbk.append(bytes, 2);
  return true;
}

// The console gives a double-byte character two cells, ASCII one.
std::size_t char_columns(std::string_view gbk_char, encoding) { return gbk_char.size(); }

raw_terminal::raw_terminal(int fd, int) : fd_(fd), echo_fd_(fd) {}

raw_terminal::~raw_terminal() {}  // nothing to put back: the console was never changed

// Never called; should it be, what the console hands over stands for the keys.
raw_terminal::keys raw_terminal::read_keys(std::span<char> into) {
  const std::ptrdiff_t n = read_some(fd_, into);
  return {.count = n > 0 ? static_cast<std::size_t>(n) : 0, .ended = n == 0, .failed = n < 0};
}

}  // namespace platform
