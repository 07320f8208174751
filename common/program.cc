#include "program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

// A program started with a standard stream closed would hand that descriptor to the data
// file when it opens it, and then print the dialogue into the file. Fill the gaps first:
// a closed input reads as ended, a closed output stays unwritable so the program ends.
void keep_standard_streams_open() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int flags = fd == STDERR_FILENO ? O_WRONLY : O_RDONLY;
    const int opened = ::open("/dev/null", flags);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace

int run_dialogue(void (&dialogue)(console&)) {
  keep_standard_streams_open();
  // A reader that went away must not kill us mid-entry; the write reports it instead.
  std::signal(SIGPIPE, SIG_IGN);
  // Nor must a data file that reached the size limit: the record stays held and the clerk
  // is told, as for a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  static console con(STDIN_FILENO, STDOUT_FILENO);
  try {
    dialogue(con);
    con.flush();
  } catch (const end_of_input&) {
    try {
      con.flush();
    } catch (const output_failed&) {
      return 1;
    }
  } catch (const output_failed&) {
    return 1;
  }
  return 0;
}
