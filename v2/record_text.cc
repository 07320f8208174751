/*
 * Appends the eight fields in a fixed order, so number 7 and name Li begin the text as 7Li.
 */
#include "record_text.h"

#include "number_text.h"

std::string record_text(const staff_info& r) {
  std::string text;
  // Only a size hint; a longer text still fits.
  text.reserve(160);
  text += int_text(r.number).view();
  text += field_text(r.name);
  text += field_text(r.sex);
  text += int_text(r.age).view();
  text += field_text(r.education);
  text += fixed6_text(r.wage).view();
  text += field_text(r.address);
  text += int_text(r.phone).view();
  return text;
}
