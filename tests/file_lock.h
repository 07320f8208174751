// A lock on a data file held by another program, for the tests of a record that waits.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

// A whole-file lock on tarvik.txt, held by a process of its own until released: held from
// this test's process, it would be dropped as soon as the test opened and closed the file
// (to read it, say), since closing any descriptor of a file drops every lock the process
// holds on it.
class file_lock {
 public:
  explicit file_lock(const std::filesystem::path& file, short type = F_WRLCK) {
    int ready[2], go[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    if (::pipe2(go, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {  // only calls that are safe between fork and exit
      ::close(ready[0]);
      ::close(go[1]);  // so that the test's closing its end is seen here
      const int fd = ::open(file.c_str(), type == F_WRLCK ? O_RDWR : O_RDONLY);
      struct flock lock {};
      lock.l_type = type;
      lock.l_whence = SEEK_SET;
      const char held = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'L' : '-';
      if (::write(ready[1], &held, 1) != 1) _exit(1);
      char c;
      while (::read(go[0], &c, 1) < 0 && errno == EINTR) {
      }
      _exit(0);  // the lock goes with the process
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    char held = 0;
    held_ = pid_ > 0 && ::read(ready[0], &held, 1) == 1 && held == 'L';
    ::close(ready[0]);
  }
  ~file_lock() { release(); }
  file_lock(const file_lock&) = delete;
  file_lock& operator=(const file_lock&) = delete;
  bool held() const { return held_; }
  // Lets the lock go, and is back once it is gone.
  void release() {
    if (go_ >= 0) ::close(go_);
    go_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  bool held_ = false;
};
