// Fuzzes the data file's record lines. Half the inputs are a data file of any bytes, read
// record by record as the listing reads it, once from memory and once from a source that
// hands the bytes over in scripted chunks, and once field by field without the reading
// of exact-layout lines by their columns: all must agree, never overrun a field, and always
// make progress; and a line that the column reader takes must be exactly the line the
// writer gives its record. The other half build one record: its line must be what the C
// library prints with the writer's format, and a record that the format can carry must read
// back exactly, by the spaces and by the columns.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record_line.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "record line fuzz: %s\n", what);
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

template <std::size_t N>
bool terminated(const std::array<char, N>& field) {
  return std::memchr(field.data(), '\0', N) != nullptr;
}

bool same(const records::staff_info& a, const records::staff_info& b) {
  return a.number == b.number && a.name == b.name && a.sex == b.sex && a.age == b.age &&
         a.education == b.education &&
         std::bit_cast<std::uint64_t>(a.wage) == std::bit_cast<std::uint64_t>(b.wage) &&
         a.address == b.address && a.phone == b.phone;
}

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The bytes handed over one chunk per read in the sizes given (repeated), then the end: as a
// pipe hands over what has arrived.
struct chunked_source {
  std::string_view bytes;
  std::vector<std::size_t> sizes;
  std::size_t at = 0;
  std::size_t calls = 0;
  std::ptrdiff_t operator()(std::span<char> into) {
    const std::size_t n = std::min({sizes[calls++ % sizes.size()], into.size(), bytes.size() - at});
    std::memcpy(into.data(), bytes.data() + at, n);
    at += n;
    return static_cast<std::ptrdiff_t>(n);
  }
};

void read_file(FuzzedDataProvider& in) {
  std::vector<std::size_t> chunks(in.ConsumeIntegralInRange<std::size_t>(1, 6));
  for (auto& c : chunks) c = in.ConsumeIntegralInRange<std::size_t>(1, 200);
  const std::string bytes = in.ConsumeRemainingBytesAsString();
  const std::string_view first_line = std::string_view(bytes).substr(0, bytes.find('\n'));
  if (const std::optional<records::staff_info> r = records::read_columns(first_line)) {
    std::string written = records::record_line(*r);
    if (first_line.size() == written.size()) written.insert(written.size() - 1, "\r");
    check(std::string(first_line) + "\n" == written,
          "the columns took what the writer never writes");
  }
  records::record_reader from_memory(bytes);
  chunked_source source{bytes, chunks};
  records::record_reader in_chunks(std::ref(source));
  records::record_reader by_fields(bytes);
  // Slots start as the register's do, zero-filled, and keep what a short read leaves.
  records::staff_info a{}, b{}, c{};
  std::uint64_t before = 0;
  for (;;) {
    const int got = from_memory.read(a);
    check(got == in_chunks.read(b), "memory and chunks read differently");
    check(same(a, b), "memory and chunks stored differently");
    check(from_memory.offset() == in_chunks.offset(), "memory and chunks stopped apart");
    check(got == by_fields.read_field_by_field(c), "the exact layout read otherwise");
    check(same(a, c), "the exact layout stored otherwise than field by field");
    check(from_memory.offset() == by_fields.offset(), "the exact layout stopped elsewhere");
    check(got >= -1 && got <= 8, "field count out of range");
    check(
        terminated(a.name) && terminated(a.sex) && terminated(a.education) && terminated(a.address),
        "a text filled its whole field");
    const std::uint64_t after = from_memory.offset();
    check(after >= before && after <= bytes.size(), "offset out of the file");
    if (got == -1) {
      for (std::uint64_t i = before; i < bytes.size(); ++i)
        check(is_space(bytes[i]), "end of file reported before the end");
      check(after == bytes.size(), "end of file reported before the end");
    }
    if (got <= 0) return;  // the listing ends here too
    check(after > before, "a record read without consuming anything");
    before = after;
  }
}

// A text of at most room bytes; for a faithful one, no white space and no zero byte.
std::string text(FuzzedDataProvider& in, std::size_t room, bool faithful) {
  std::string t = in.ConsumeRandomLengthString(room);
  std::erase(t, '\0');
  if (faithful) std::erase_if(t, is_space);
  return t;
}

template <std::size_t N>
void put(std::array<char, N>& field, const std::string& t) {
  field.fill(0);
  std::memcpy(field.data(), t.data(), std::min(t.size(), N - 1));
}

std::string printf_line(const records::staff_info& r) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, "%16d%16s%10s%10d%30s%15f%30s%15d\n", r.number, r.name.data(),
                r.sex.data(), r.age, r.education.data(), r.wage, r.address.data(), r.phone);
  return buf;
}

void write_and_read_back(FuzzedDataProvider& in) {
  const bool faithful = in.ConsumeBool();
  records::staff_info r{};
  r.number = in.ConsumeIntegral<std::int32_t>();
  put(r.name, text(in, 15, faithful));
  put(r.sex, text(in, 3, faithful));
  r.age = in.ConsumeIntegral<std::int32_t>();
  put(r.education, text(in, 29, faithful));
  r.wage = in.ConsumeBool() ? in.ConsumeFloatingPointInRange(-1e7, 1e7)
                            : std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());
  if (!std::isfinite(r.wage)) r.wage = 0;  // entry takes finite wages only
  put(r.address, text(in, 29, faithful));
  r.phone = in.ConsumeIntegral<std::int32_t>();

  const std::string line = records::record_line(r);
  check(line == printf_line(r), "record line differs from printf");

  // What reads back faithfully: texts present and without white space, and the values
  // after a text shorter than their columns.
  char age[16], wage[400];
  std::snprintf(age, sizeof age, "%d", r.age);
  std::snprintf(wage, sizeof wage, "%f", r.wage);
  records::staff_info expected = r;
  expected.wage = std::strtod(wage, nullptr);  // the six-decimal value the line holds
  // By its columns, every record reads back, empty texts, texts with spaces and numbers
  // wider than their columns too; only the spaces a text begins with go with the fill.
  if (r.name[0] != ' ' && r.sex[0] != ' ' && r.education[0] != ' ' && r.address[0] != ' ') {
    const std::optional<records::staff_info> columns =
        records::read_columns(std::string_view(line).substr(0, line.size() - 1));
    check(columns && same(*columns, expected), "a line read back otherwise by its columns");
  }
  if (r.name[0] == 0 || r.sex[0] == 0 || r.education[0] == 0 || r.address[0] == 0) return;
  if (!faithful || std::strlen(age) > 9 || std::strlen(wage) > 14) return;
  check(line.size() == 143, "a record that fits took more than 143 bytes");
  records::staff_info back{};
  records::record_reader reader(line);
  check(reader.read(back) == 8, "a faithful line did not read back whole");
  check(same(back, expected), "a faithful line read back as another record");
  check(reader.read(back) == -1, "something after the only line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) {
    read_file(in);
  } else {
    write_and_read_back(in);
  }
  return 0;
}
