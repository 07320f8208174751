// The first edition's own staff record and register. It keeps the wage as a whole number
// and has room for longer education and address texts than the later editions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace staff_v1 {

// Capacities count the terminating zero byte, so a name holds at most 15 bytes of text.
inline constexpr std::size_t name_capacity = 16;
inline constexpr std::size_t sex_capacity = 4;
inline constexpr std::size_t education_capacity = 32;
inline constexpr std::size_t address_capacity = 32;

inline constexpr std::int32_t max_staffs = 9000;

struct staff_info {
  std::int32_t number;
  std::array<char, name_capacity> name;
  std::array<char, sex_capacity> sex;
  std::int32_t age;
  std::array<char, education_capacity> education;
  std::int32_t wage;
  std::array<char, address_capacity> address;
  std::int32_t phone;
};

// No count: every batch is stored from slot 0 up, and only the size of the last batch tells
// how many slots hold the current records.
using staff_register = std::array<staff_info, max_staffs>;

}  // namespace staff_v1
