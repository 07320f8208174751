// The staff record and the register that the second and full editions keep in memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "field.h"

// Capacities count the terminating zero byte, so a name holds at most 15 bytes of text
// (seven Chinese characters and one more single-byte character).
inline constexpr std::size_t name_capacity = 16;
inline constexpr std::size_t sex_capacity = 4;
inline constexpr std::size_t education_capacity = 30;
inline constexpr std::size_t address_capacity = 30;

inline constexpr std::int32_t max_staffs = 9000;

// A plain value: moving a record on deletion is one assignment.
struct staff_info {
  std::int32_t number;
  std::array<char, name_capacity> name;
  std::array<char, sex_capacity> sex;
  std::int32_t age;
  std::array<char, education_capacity> education;
  double wage;
  std::array<char, address_capacity> address;
  std::int32_t phone;
};

// The one register of a run: records are held in staffs[0] .. staffs[count - 1], in the
// order they were entered, without gaps. Slots from count up hold no record, whatever
// bytes earlier operations left there.
struct staff_register {
  std::array<staff_info, max_staffs> staffs;
  std::int32_t count;
};
