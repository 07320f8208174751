#include "data_file.h"

#include <cstdlib>

#include "shared_texts.h"

std::optional<data_file> data_file::open_for_update() {
  std::optional<platform::file> f = platform::file::open_for_update(data_file_name);
  if (!f) return std::nullopt;
  return data_file(std::move(*f));
}

std::optional<data_file> data_file::open_for_reading() {
  std::optional<platform::file> f = platform::file::open_for_reading(data_file_name);
  if (!f) return std::nullopt;
  return data_file(std::move(*f));
}

bool data_file::sync() {
  bool done = true;
  if (unsynced_) done = file_.sync();
  if (name_unsynced_) done = platform::file::sync_directory_of(data_file_name) && done;
  // A failed sync is told once; trying again would only hear success for pages the system
  // has already given up on.
  unsynced_ = false;
  name_unsynced_ = false;
  return done;
}

void cannot_open_file(console& con, int status) {
  try {
    con.put(msg_cannot_open);
    con.flush();
  } catch (const output_failed&) {
  }
  std::exit(status);
}
