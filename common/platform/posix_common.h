// What the POSIX sources of the platform layer share: the folder a path names its file in,
// and what counts as a sync done.
#pragma once

#include <cerrno>
#include <string>

namespace platform::posix {

// The folder of the file a path names: "." for a bare name, "/" for one at the root.
inline std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A device behind the name (a link to /dev/full, say) has no disk to sync to.
inline bool synced(int result) { return result == 0 || errno == EINVAL; }

}  // namespace platform::posix
