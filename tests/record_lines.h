// A record line as staff_v3 writes it, spelled here again rather than by the programs' own
// writer, so that the tests of the readers do not take the writer's word for its columns.
#pragma once

#include <cstddef>
#include <string>

// The fields, raw bytes (GBK texts given in GBK), right-aligned in their columns; a value
// wider than its column is written whole.
inline std::string record_line(const std::string& number, const std::string& name,
                               const std::string& sex, const std::string& age,
                               const std::string& education, const std::string& wage,
                               const std::string& address, const std::string& phone) {
  std::string line;
  auto right = [&line](std::size_t width, const std::string& value) {
    if (value.size() < width) line.append(width - value.size(), ' ');
    line += value;
  };
  right(16, number), right(16, name), right(10, sex), right(10, age), right(30, education);
  right(15, wage), right(30, address), right(15, phone);
  return line + "\n";
}
