// Descriptors whose reads and writes the fuzz targets script, so that the console and the
// record reader meet input in chunks of any size (a pipe or a terminal hands over what has
// arrived, not whole lines) and output that takes bytes a few at a time or fails.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Input: the bytes, handed out one chunk per read in the sizes given (repeated, each at
// least 1), then end of input.
int fake_input(std::string_view bytes, std::vector<std::size_t> chunk_sizes);
// Output: accepts at most `per_write` bytes per write and `budget` bytes in all; a write
// past the budget fails as a broken pipe would. What was accepted is kept.
int fake_output(std::size_t per_write, std::size_t budget);
const std::string& fake_output_bytes();
// Forgets both, so that every fuzz input starts afresh.
void fake_reset();
