// The staff record and the register that the second and full editions keep in memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "field.h"

namespace records {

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

// One search mode's keys of the held records, so that a search looks up its key instead of
// comparing every record. Each entry is a key (a staff number, or a hash of a text) in the
// high 32 bits and a slot in the low 32, so that plain integer order keeps a key's slots
// together and in ascending order. entries[0 .. sorted - 1] are in that order; the records
// entered since follow unsorted in entries[sorted .. size - 1], their slots above every
// sorted one. Flat arrays and no allocation: deletion, which moves every later slot down,
// is one pass over them.
struct key_index {
  std::array<std::uint64_t, max_staffs> entries;
  std::int32_t sorted;
  std::int32_t size;
};

// The keys of every search mode (education, staff number, name), kept in step with the
// register by search_index.h's functions, and room to merge one mode's keys.
struct search_index {
  std::array<key_index, 3> modes;
  std::array<std::uint64_t, max_staffs> merge_room;
};

// The one register of a run: records are held in staffs[0] .. staffs[count - 1], in the
// order they were entered, without gaps. Slots from count up hold no record, whatever
// bytes earlier operations left there. Whatever changes a held record or count tells the
// index (search_index.h); zero-filled, the index is that of the empty register.
struct staff_register {
  std::array<staff_info, max_staffs> staffs;
  std::int32_t count;
  search_index index;
};

}  // namespace records
