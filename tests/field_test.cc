// A field's text, its length found eight bytes at a time, against strnlen: every length in
// every field size the record has, and bytes of every value around the terminating zero.
#include "field.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

#include "staff_info.h"

namespace {

template <std::size_t N>
void expect_like_strnlen(std::mt19937& random) {
  std::array<char, N> field;
  for (std::size_t length = 0; length <= N; ++length) {
    for (int round = 0; round < 200; ++round) {
      for (char& c : field) c = static_cast<char>(random() % 255 + 1);  // no zero byte
      if (length < N) field[length] = '\0';
      // Bytes that a borrow across the zero could mistake for zeros: 0x01 and 0x80 after it.
      if (round % 3 == 0 && length + 1 < N) field[length + 1] = round % 2 ? '\x01' : '\x80';
      ASSERT_EQ(text::text_size_by_words(field), strnlen(field.data(), N)) << N << " " << length;
      ASSERT_EQ(text::field_text(field).data(), field.data());
    }
  }
}

TEST(FieldText, LengthByWordsMatchesStrnlen) {
  std::mt19937 random(31);
  expect_like_strnlen<records::name_capacity>(random);
  expect_like_strnlen<records::sex_capacity>(random);
  expect_like_strnlen<records::education_capacity>(random);
  expect_like_strnlen<records::address_capacity>(random);
  expect_like_strnlen<5>(random);
  expect_like_strnlen<8>(random);
  expect_like_strnlen<9>(random);
}

}  // namespace
