/*
 * Opens the data file for readers, and ends the dialogue by exception when a caller cannot.
 */
#include "data_file.h"

#include "program.h"
#include "shared_texts.h"

std::optional<platform::file> open_data_file_for_reading() {
  return platform::file::open_for_reading(data_file_name);
}

void cannot_open_file(console& con) {
  con.put(msg_cannot_open);
  con.flush();
  throw dialogue_ended{1};
}
