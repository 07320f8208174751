#include "number_text.h"

#include <charconv>

number_text int_text(std::int64_t value) {
  number_text t;
  auto end = std::to_chars(t.chars.data(), t.chars.data() + t.chars.size(), value).ptr;
  t.size = static_cast<std::size_t>(end - t.chars.data());
  return t;
}

// to_chars rounds the exact binary value, as printf's "%f" does, so the six decimals match
// what the C library would print for every finite wage.
number_text fixed6_text(double value) {
  number_text t;
  auto end = std::to_chars(t.chars.data(), t.chars.data() + t.chars.size(), value,
                           std::chars_format::fixed, 6)
                 .ptr;
  t.size = static_cast<std::size_t>(end - t.chars.data());
  return t;
}
