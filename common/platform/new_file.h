// A file written whole where nobody else can reach it, then put in place of the file it is
// for in one step, the file it replaces kept under another name when asked: the export's
// output. One source per system implements it (new_file_posix.cc, new_file_windows.cc).
//
// The file is made in a folder of its own, made new for it: beside the file it is for, so
// that putting it there is a rename within one file system, or in the system's folder for
// temporary files, for output that goes elsewhere in the end. Nobody else can reach it
// meanwhile. The folder is its user's alone (mode 0700; on Windows a list of permissions
// that names its owner alone), and after it was made it is never reached again by its name,
// which another user who may write beside it could have renamed away and replaced by a link,
// but through what the program holds open: a descriptor, or on Windows a handle that keeps
// it from being renamed or removed. The file is created new in it (O_EXCL and O_NOFOLLOW;
// CREATE_NEW), readable by its owner alone until it is complete, and written through the
// descriptor it was created with; a library that must open it by its name gets a name that
// leads into that folder whatever became of the folder's own name.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What a name stands for where a file is to be put: nothing (or a link to nothing), a
// regular file (through a link too), or what a file is never put in place of: a folder, a
// device, a named pipe, a socket.
enum class name_kind { none, regular_file, other };
name_kind kind_of(const char* name);

// Where the last part of a path, the file's own name, begins: after its last separator of
// folders ('/'; on Windows '\' and a drive's ':' too).
std::size_t own_name_start(std::string_view path);

// A text in GBK as this system spells the names of files: on Windows GBK itself, as the
// programs name files there; elsewhere in the locale's character set where that is GBK (or
// GB18030, or GB2312), and in UTF-8, as names are spelt on most systems, in every other.
std::string file_name_text(std::string_view gbk);

// The system's folder for temporary files, and the environment variable that names it
// (TMPDIR; on Windows TMP, TEMP or USERPROFILE), or where none does, the one that would.
struct temporary_place {
  std::string folder;
  std::string variable;
};
temporary_place system_temporary_place();

class new_file {
 public:
  enum class refusal { folder, file };  // what could not be made: the folder, or the file in it
  // Makes the folder and the empty file in it: beside the named file, to be put in its place;
  // or in the named folder, for output that goes elsewhere. Nothing when that cannot be done,
  // and why says what failed.
  static std::optional<new_file> create_beside(const char* name, refusal& why);
  static std::optional<new_file> create_in(const char* folder, refusal& why);

  new_file(new_file&& other) noexcept;
  new_file& operator=(new_file&&) = delete;
  new_file(const new_file&) = delete;
  // Removes the file, unless it took its place, and the folder with whatever else is in it.
  ~new_file();

  // The file's descriptor, open for reading and writing, at its start.
  int fd() const;
  // The file's name and its folder's, as a library takes them that opens files by their
  // names through the C runtime and keeps temporary files of its own in a folder it is given
  // (libxlsxwriter): empty where the system cannot spell them so.
  const std::string& library_name() const;
  const std::string& library_folder() const;

  enum class placing {
    done,              // the file is in place of the named one, or under its name
    earlier_kept,      // the same, and the file it replaced is kept under the backup's name
    unwritten,         // what was written could not be put on the disk
    earlier_not_kept,  // the file it was to replace could not be renamed to the backup's name
    refused,           // the file could not be put under the name (a folder has it, say)
  };
  // For a file made beside a name: puts what was written on the disk, then in place of the
  // file of that name, replacing it whole, with its mode, owner and group as far as the
  // program may give them (a new name: the mode a new file gets); when backup names a file
  // (in the same folder), the file replaced is first renamed to it, and what had that name
  // goes. Both names are as they were unless it returns done or earlier_kept.
  placing put_in_place(const char* backup);

 private:
  struct held;  // what each system holds open and names: its own source says
  explicit new_file(std::unique_ptr<held> h);
  std::unique_ptr<held> held_;
};

}  // namespace platform
