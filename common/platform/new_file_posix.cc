// New files put in place by renaming, on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "new_file.h"
#include "platform.h"
#include "posix_common.h"
#include "signals.h"

namespace platform {
namespace {

constexpr const char* folder_prefix = ".staff_export-";
constexpr const char* name_in_folder = "export";

using posix::folder_of;
using posix::synced;

// A name that nobody can make ahead of us.
std::string random_part() {
  static std::random_device random;
  constexpr std::string_view letters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  std::string part;
  for (int k = 0; k < 12; ++k) part += letters[pick(random)];
  return part;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Unlinks every name in the folder. Only this program writes there: its own file, and the
// temporary files of a library it gave the folder to.
void empty_folder(int folder) {
  const int listed = ::fcntl(folder, F_DUPFD_CLOEXEC, 3);
  if (listed < 0) return;
  DIR* const d = ::fdopendir(listed);
  if (d == nullptr) {
    ::close(listed);
    return;
  }
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      ::unlinkat(folder, e->d_name, 0);
  }
  ::closedir(d);
}

}  // namespace

struct new_file::held {
  int parent = -1;  // the folder that the private one is in
  int folder = -1;
  int file = -1;
  std::string folder_name;  // the private folder's name in its parent
  std::string target;       // the name in the parent that the file is for (create_beside)
  std::string library_folder, library_name;

  held() = default;
  held(const held&) = delete;
  held& operator=(const held&) = delete;
  // The folder is removed by its name only while that name is still the folder: another user
  // may have put something else under it, which is theirs to keep.
  ~held() {
    if (file >= 0) ::close(file);
    if (folder >= 0) {
      empty_folder(folder);
      struct stat named, open;
      if (::fstatat(parent, folder_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          ::fstat(folder, &open) == 0 && same_file(named, open))
        ::unlinkat(parent, folder_name.c_str(), AT_REMOVEDIR);
      ::close(folder);
    }
    if (parent >= 0) ::close(parent);
  }

  // The folder is made new, then opened without following a link and checked to be the one
  // made: in between, another user who may write to the parent could have renamed it away
  // and put a link, or a folder of theirs, under its name. Then another is made, and what has
  // that name is removed only if it is an empty folder (one the file system gave another
  // owner, as an NFS server does to root's).
  bool make_folder() {
    for (int tries = 0; tries < 100; ++tries) {
      std::string name = folder_prefix + random_part();
      if (::mkdirat(parent, name.c_str(), 0700) != 0) {
        if (errno == EEXIST) continue;
        return false;
      }
      const int fd =
          ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      struct stat st;
      if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
          ::fchmod(fd, 0700) == 0) {
        folder = fd;
        folder_name = std::move(name);
        return true;
      }
      if (fd >= 0) ::close(fd);
      ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    }
    return false;
  }

  // The library is given the folder by way of /proc/self/fd, which leads to the folder held
  // open whatever became of its name. Its own path would not do: another user who may write
  // beside it could have renamed it away and put a link to a folder of theirs in its place.
  // Where the system has no such names (no /proc), the library gets none.
  void name_for_library() {
    const std::string by_descriptor = "/proc/self/fd/" + std::to_string(folder);
    struct stat named, open;
    if (::stat(by_descriptor.c_str(), &named) != 0 || ::fstat(folder, &open) != 0 ||
        !same_file(named, open))
      return;
    library_folder = by_descriptor;
    library_name = library_folder + "/" + name_in_folder;
  }

  // The mode and the owner of the file it replaces, as far as the program may give them: an
  // owner it may not give stays the program's user, and a group it may not give gets no
  // more than everybody else. A new name gets the mode the umask leaves a new file.
  void take_mode_of_target() {
    struct stat old;
    if (::fstatat(parent, target.c_str(), &old, 0) != 0 || !S_ISREG(old.st_mode)) {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(file, 0666 & ~mask);
      return;
    }
    if (::fchown(file, old.st_uid, old.st_gid) != 0)
      ::fchown(file, static_cast<uid_t>(-1), old.st_gid);
    mode_t mode = old.st_mode & 07777;
    struct stat now;
    if (::fstat(file, &now) == 0 && now.st_gid != old.st_gid)
      mode = (mode & ~mode_t{070}) | ((mode & 07) << 3);
    ::fchmod(file, mode);
  }
};

new_file::new_file(std::unique_ptr<held> h) : held_(std::move(h)) {}
new_file::new_file(new_file&& other) noexcept = default;
new_file::~new_file() = default;

name_kind kind_of(const char* name) {
  struct stat st;
  if (::stat(name, &st) != 0) return name_kind::none;
  return S_ISREG(st.st_mode) ? name_kind::regular_file : name_kind::other;
}

std::size_t own_name_start(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string file_name_text(std::string_view gbk) {
  const char* const codeset = ::nl_langinfo(CODESET);
  for (const char* same : {"GBK", "GB18030", "GB2312"})
    if (std::strcmp(codeset, same) == 0) return std::string(gbk);
  std::string utf8;
  gbk_to_utf8(gbk, utf8);
  return utf8;
}

temporary_place system_temporary_place() {
  const char* const named = std::getenv("TMPDIR");
  return {named != nullptr && *named != '\0' ? named : "/tmp", "TMPDIR"};
}

// The file is made readable by its owner alone whatever the umask, and writable, for the
// library that opens it by its name again.
std::optional<new_file> new_file::create_in(const char* folder, refusal& why) {
  why = refusal::folder;
  auto h = std::make_unique<held>();
  h->parent = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (h->parent < 0 || !h->make_folder()) return std::nullopt;
  why = refusal::file;
  h->file =
      ::openat(h->folder, name_in_folder, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (h->file < 0 || ::fchmod(h->file, 0600) != 0) return std::nullopt;
  h->name_for_library();
  return new_file(std::move(h));
}

std::optional<new_file> new_file::create_beside(const char* name, refusal& why) {
  const std::string path = name;
  std::optional<new_file> made = create_in(folder_of(path).c_str(), why);
  if (made) made->held_->target = path.substr(own_name_start(path));
  return made;
}

int new_file::fd() const { return held_->file; }
const std::string& new_file::library_name() const { return held_->library_name; }
const std::string& new_file::library_folder() const { return held_->library_folder; }

// The renames are one step to the signals: none ends the program between them.
new_file::placing new_file::put_in_place(const char* backup) {
  held& h = *held_;
  h.take_mode_of_target();
  int result;
  do {
    result = ::fsync(h.file);
  } while (result != 0 && errno == EINTR);
  if (!synced(result)) return placing::unwritten;
  const signals::hold held_signals;
  const std::string kept =
      backup != nullptr ? std::string(backup).substr(own_name_start(backup)) : "";
  bool earlier_kept = false;
  if (backup != nullptr) {
    earlier_kept = ::renameat(h.parent, h.target.c_str(), h.parent, kept.c_str()) == 0;
    if (!earlier_kept && errno != ENOENT) return placing::earlier_not_kept;  // ENOENT: none now
  }
  if (::renameat(h.folder, name_in_folder, h.parent, h.target.c_str()) != 0) {
    if (earlier_kept) ::renameat(h.parent, kept.c_str(), h.parent, h.target.c_str());
    return placing::refused;
  }
  ::fsync(h.parent);  // the new name may be lost in a crash, never both files
  return earlier_kept ? placing::earlier_kept : placing::done;
}

}  // namespace platform
