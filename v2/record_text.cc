/*
 * Turns one record into text by appending each field's own conversion to a single string.
 */
#include "record_text.h"

#include "number_text.h"

namespace staff_v2 {

std::string record_text(const records::staff_info& r) {
  std::string text;
  // Only a starting capacity: a longer text still fits, as the string grows.
  text.reserve(160);
  text += text::int_text(r.number).view();
  text += text::field_text(r.name);
  text += text::field_text(r.sex);
  text += text::int_text(r.age).view();
  text += text::field_text(r.education);
  text += text::fixed6_text(r.wage).view();
  text += text::field_text(r.address);
  text += text::int_text(r.phone).view();
  return text;
}

}  // namespace staff_v2
