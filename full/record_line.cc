#include "record_line.h"

#include "number_text.h"

namespace {

void put_right(std::string& line, std::size_t width, std::string_view bytes) {
  if (bytes.size() < width) line.append(width - bytes.size(), ' ');
  line.append(bytes);
}

}  // namespace

std::string record_line(const staff_info& r) {
  std::string line;
  line.reserve(160);
  put_right(line, 16, int_text(r.number).view());
  put_right(line, 16, field_text(r.name));
  put_right(line, 10, field_text(r.sex));
  put_right(line, 10, int_text(r.age).view());
  put_right(line, 30, field_text(r.education));
  put_right(line, 15, fixed6_text(r.wage).view());
  put_right(line, 30, field_text(r.address));
  put_right(line, 15, int_text(r.phone).view());
  line.push_back('\n');
  return line;
}
