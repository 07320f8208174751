// The numbers a clerk types to choose among what a menu offers, named. A menu's answer is
// read as whatever integer was typed, so a value of these types may be one the menu does
// not offer: it then chooses nothing, and every switch over one has a default for it.
#pragma once

#include <cstdint>

namespace io {

// The main menu: what each number chooses. The full edition offers them all; the first and
// second have no listing of the data file.
enum class main_choice : std::int32_t {
  quit = 0,
  enter = 1,
  display = 2,
  search = 3,
  edit = 4,
  list_file = 5,
};

// The search menu of option 3: which field a record must agree in.
enum class search_mode : std::int32_t { education = 1, number = 2, name = 3 };

// Option 4's first question: which search finds the record to work on (3 is "quit").
enum class query_choice : std::int32_t { by_number = 1, by_name = 2, quit = 3 };

// Option 4's menu: what is done to the record found.
enum class action : std::int32_t { remove = 1, modify = 2 };

// The field menu of a modification: the field to change next, or the end of it.
enum class field_choice : std::int32_t {
  number = 1,
  name = 2,
  sex = 3,
  age = 4,
  education = 5,
  wage = 6,
  address = 7,
  phone = 8,
  finish = 9,
};

}  // namespace io
