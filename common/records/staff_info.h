// The staff record and the register that the second and full editions keep in memory.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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

// The text a field holds, up to its terminating zero byte.
template <std::size_t N>
std::string_view field_text(const std::array<char, N>& field) {
  return {field.data(), strnlen(field.data(), N)};
}

// Stores text that the caller has already checked to fit (at most N - 1 bytes).
template <std::size_t N>
void set_field(std::array<char, N>& field, std::string_view text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field.data(), text.data(), n);
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(n), field.end(), '\0');
}
