/*
 * Opens the data file for update or reading, giving nullopt on failure, and ends the process when
 * a caller cannot go on.
 */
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

void cannot_open_file(console& con, int status) {
  try {
    con.put(msg_cannot_open);
    con.flush();
  } catch (const output_failed&) {
  }
  // Exiting destroys no caller's locals, hence the flush above; failed output still ends with the
  // given status.
  std::exit(status);
}
