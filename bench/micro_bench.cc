// Micro-benchmarks of the pieces every record passes through: number and line input, the
// record line written and read back, the listing's row, the display block. Each input
// benchmark reads a whole in-memory file through a fresh console, so the reader's buffering
// is measured as the programs use it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "console.h"
#include "display.h"
#include "entry.h"
#include "number_text.h"
#include "query.h"
#include "record_line.h"
#include "search_index.h"
#include "shared_texts.h"
#include "staff_info.h"

namespace {

// GBK bytes of "王芳", "女", "计算机本科" and "北京市海淀区中关村路12号", spelled out so that
// this file needs no code page of its own.
constexpr std::string_view name_gbk = "\xcd\xf5\xb7\xbc";
constexpr std::string_view sex_gbk = "\xc5\xae";
constexpr std::string_view education_gbk = "\xbc\xc6\xcb\xe3\xbb\xfa\xb1\xbe\xbf\xc6";
constexpr std::string_view address_gbk =
    "\xb1\xb1\xbe\xa9\xca\xd0\xba\xa3\xb5\xed\xc7\xf8\xd6\xd0\xb9\xd8\xb4\xe5\xc2\xb7"
    "12\xba\xc5";

records::staff_info sample_record(std::int32_t number) {
  records::staff_info r{};
  r.number = number;
  text::set_field(r.name, name_gbk);
  text::set_field(r.sex, sex_gbk);
  r.age = 30;
  text::set_field(r.education, education_gbk);
  r.wage = 12345.67;
  text::set_field(r.address, address_gbk);
  r.phone = 87654321;
  return r;
}

// An anonymous in-memory file holding the bytes, read from its start by every pass.
class memory_file {
 public:
  explicit memory_file(const std::string& bytes) : fd_(::memfd_create("bench", MFD_CLOEXEC)) {
    if (fd_ < 0 || ::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("cannot set up the in-memory input");
    }
  }
  ~memory_file() { ::close(fd_); }
  int rewound() {
    ::lseek(fd_, 0, SEEK_SET);
    return fd_;
  }

 private:
  int fd_;
};

int dev_null() {
  static const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  return fd;
}

// Runs pass(con) once per iteration over a fresh console on the rewound file; the console's
// construction is not timed.
template <typename Pass>
void over_input(benchmark::State& state, const std::string& bytes, std::int64_t items, Pass pass) {
  memory_file file(bytes);
  for (auto _ : state) {
    state.PauseTiming();
    auto con = std::make_unique<io::console>(file.rewound(), dev_null());
    state.ResumeTiming();
    pass(*con);
    con->flush();
  }
  state.SetItemsProcessed(state.iterations() * items);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

constexpr int lines_per_pass = 10000;

void ReadInt(benchmark::State& state) {
  std::string bytes;
  for (int i = 0; i < lines_per_pass; ++i) bytes += std::to_string(10000000 + i * 7919) + "\n";
  over_input(state, bytes, lines_per_pass, [](io::console& con) {
    std::int32_t value = 0;
    for (int i = 0; i < lines_per_pass; ++i) {
      con.read_int(value);
      benchmark::DoNotOptimize(value);
    }
  });
}
BENCHMARK(ReadInt);

void ReadWage(benchmark::State& state) {
  std::string bytes;
  for (int i = 0; i < lines_per_pass; ++i) bytes += std::to_string(2000 + i) + ".75\n";
  over_input(state, bytes, lines_per_pass, [](io::console& con) {
    double value = 0;
    for (int i = 0; i < lines_per_pass; ++i) {
      con.read_wage(value);
      benchmark::DoNotOptimize(value);
    }
  });
}
BENCHMARK(ReadWage);

void ReadLine(benchmark::State& state) {
  std::string bytes;
  for (int i = 0; i < lines_per_pass; ++i) bytes += std::string(address_gbk) + "\n";
  over_input(state, bytes, lines_per_pass, [](io::console& con) {
    std::array<char, records::address_capacity> field;
    for (int i = 0; i < lines_per_pass; ++i) {
      con.read_line(field);
      benchmark::DoNotOptimize(field);
    }
  });
}
BENCHMARK(ReadLine);

// The eight answers of one record as record entry asks for them, prompts included.
void EnterFields(benchmark::State& state) {
  constexpr int records = 2000;
  std::string bytes;
  for (int i = 0; i < records; ++i) {
    bytes += std::to_string(100001 + i) + "\n" + std::string(name_gbk) + "\n" +
             std::string(sex_gbk) + "\n30\n" + std::string(education_gbk) + "\n12345.67\n" +
             std::string(address_gbk) + "\n87654321\n";
  }
  over_input(state, bytes, records, [](io::console& con) {
    records::staff_info slot{};
    for (int i = 0; i < records; ++i) {
      records::enter_fields(con, slot);
      benchmark::DoNotOptimize(slot);
    }
  });
}
BENCHMARK(EnterFields);

// Record lines read back from memory, as the listing reads the data file.
void RecordReader(benchmark::State& state) {
  std::string bytes;
  for (int i = 0; i < lines_per_pass; ++i) bytes += records::record_line(sample_record(100001 + i));
  for (auto _ : state) {
    records::record_reader reader(bytes);
    records::staff_info slot{};
    while (reader.read(slot) > 0) benchmark::DoNotOptimize(slot);
  }
  state.SetItemsProcessed(state.iterations() * lines_per_pass);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(RecordReader);

// A row of the listing, as the listing puts it together and hands it to the console.
void ListingRow(benchmark::State& state) {
  const records::staff_info r = sample_record(100001);
  io::console con(STDIN_FILENO, dev_null());
  for (auto _ : state) con.put(records::listing_row(r).view());
  con.flush();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ListingRow);

// The six-decimal text of wages as entry, display and the data file spell them.
void Fixed6Text(benchmark::State& state) {
  std::vector<double> wages;
  wages.reserve(1000);
  for (int i = 0; i < 1000; ++i) wages.push_back(2000 + i * 37.01);
  for (auto _ : state) {
    for (const double w : wages) benchmark::DoNotOptimize(text::fixed6_text(w));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(wages.size()));
}
BENCHMARK(Fixed6Text);

void RecordLine(benchmark::State& state) {
  const records::staff_info r = sample_record(100001);
  for (auto _ : state) benchmark::DoNotOptimize(records::record_line(r));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RecordLine);

// The display block of many records, written to /dev/null through the console's buffer.
void DisplayBlock(benchmark::State& state) {
  constexpr std::int32_t records = 1000;
  std::vector<records::staff_info> staffs;
  staffs.reserve(records);
  for (std::int32_t i = 0; i < records; ++i) staffs.push_back(sample_record(100001 + i));
  io::console con(STDIN_FILENO, dev_null());
  for (auto _ : state) {
    records::staff_look(con, staffs, /*end=*/records, /*start=*/0);
    con.flush();
  }
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(DisplayBlock);

// Each fast path of the programs against what it stands in for, as pairs that bench/gains.py
// turns into the table of bench/README.md: "gain/<path>/fast" is the programs' own code,
// "gain/<path>/plain" the obvious code it replaced, on the same input. A plain variant that
// gives other bytes than the fast one stops the benchmark before it is timed.

// What a pass writes through a console, read back from an in-memory file.
template <typename Pass>
std::string written_by(Pass pass) {
  const int fd = ::memfd_create("written", MFD_CLOEXEC);
  {
    io::console con(STDIN_FILENO, fd);
    pass(con);
    con.flush();
  }
  std::string bytes(static_cast<std::size_t>(::lseek(fd, 0, SEEK_CUR)), '\0');
  if (::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot read back what was written");
  }
  ::close(fd);
  return bytes;
}

void same_or_stop(benchmark::State& state, const std::string& fast, const std::string& plain) {
  if (fast != plain) state.SkipWithError("the plain variant gives other bytes than the fast one");
}

// Records as a register holds them: texts and numbers of the lengths clerks type, each record
// unlike the next, so that no length or digit count repeats from one record to the next.
std::vector<records::staff_info> varied_records(std::int32_t n) {
  static const std::string chinese =
      "\xcd\xf5\xc0\xee\xd5\xc5\xc1\xf5\xb3\xc2\xd1\xee\xbb\xc6\xd5\xd4\xce\xe2\xd6\xdc";
  std::mt19937 random(20240601);
  const auto text = [&](std::size_t least, std::size_t most) {
    std::string t;
    for (std::size_t k = least + random() % (most - least + 1); k > 0; --k) {
      t += chinese.substr(std::size_t{2} * (random() % (chinese.size() / 2)), 2);
    }
    return t;
  };
  std::vector<records::staff_info> staffs;
  for (std::int32_t i = 0; i < n; ++i) {
    records::staff_info r{};
    r.number = 100001 + i;
    text::set_field(r.name, text(1, 3));
    text::set_field(r.sex, text(1, 1));
    r.age = 18 + static_cast<std::int32_t>(random() % 48);
    text::set_field(r.education, text(3, 5));
    r.wage = static_cast<double>(200000 + random() % 2800000) / 100;
    text::set_field(r.address, text(8, 14));
    r.phone = 10000000 + static_cast<std::int32_t>(random() % 90000000);
    staffs.push_back(r);
  }
  return staffs;
}

// The display block as it was put before it was written in place: every piece through the
// console, each number from a text of its own.
void display_by_pieces(io::console& con, std::span<const records::staff_info> staffs) {
  for (const records::staff_info& r : staffs) {
    con.put(records::label_number);
    con.put(text::int_text(r.number).view());
    con.put(records::line_end);
    con.put(records::label_name);
    con.put(text::field_text(r.name));
    con.put(records::line_end);
    con.put(records::label_sex);
    con.put(text::field_text(r.sex));
    con.put(records::line_end);
    con.put(records::label_age);
    con.put(text::int_text(r.age).view());
    con.put(records::line_end);
    con.put(records::label_education);
    con.put(text::field_text(r.education));
    con.put(records::line_end);
    con.put(records::label_wage);
    con.put(text::fixed6_text(r.wage).view());
    con.put(records::line_end);
    con.put(records::label_address);
    con.put(text::field_text(r.address));
    con.put(records::line_end);
    con.put(records::label_phone);
    con.put(text::int_text(r.phone).view());
    con.put(records::line_end);
  }
}

template <bool fast>
void GainDisplayInPlace(benchmark::State& state) {
  const std::vector<records::staff_info> staffs = varied_records(1000);
  const auto fast_pass = [&](io::console& con) {
    records::staff_look(con, staffs, /*end=*/1000, /*start=*/0);
  };
  const auto plain_pass = [&](io::console& con) { display_by_pieces(con, staffs); };
  same_or_stop(state, written_by(fast_pass), written_by(plain_pass));
  io::console con(STDIN_FILENO, dev_null());
  for (auto _ : state) {
    if constexpr (fast) {
      fast_pass(con);
    } else {
      plain_pass(con);
    }
    con.flush();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(GainDisplayInPlace<true>)->Name("gain/display_in_place/fast");
BENCHMARK(GainDisplayInPlace<false>)->Name("gain/display_in_place/plain");

// Texts' lengths by words of eight bytes, or by the C library's strnlen.
template <std::size_t N>
std::size_t length_by_strnlen(const std::array<char, N>& field) {
  return strnlen(field.data(), N);
}

template <bool fast>
void GainTextSizeByWords(benchmark::State& state) {
  const std::vector<records::staff_info> staffs = varied_records(1000);
  const auto lengths = [&](auto length) {
    std::size_t sum = 0;
    for (const records::staff_info& r : staffs) {
      sum += length(r.name) + length(r.sex) + length(r.education) + length(r.address);
    }
    return sum;
  };
  const auto by_words = [](const auto& field) { return text::text_size_by_words(field); };
  const auto by_strnlen = [](const auto& field) { return length_by_strnlen(field); };
  if (lengths(by_words) != lengths(by_strnlen)) state.SkipWithError("the lengths differ");
  for (auto _ : state) {
    if constexpr (fast) {
      benchmark::DoNotOptimize(lengths(by_words));
    } else {
      benchmark::DoNotOptimize(lengths(by_strnlen));
    }
  }
  state.SetItemsProcessed(state.iterations() * 4000);
}
BENCHMARK(GainTextSizeByWords<true>)->Name("gain/text_size_by_words/fast");
BENCHMARK(GainTextSizeByWords<false>)->Name("gain/text_size_by_words/plain");

// The lines of a register as staff_v3 writes them, read back from memory by the listing's
// reader, which takes such a line by its columns, or every line a field at a time.
template <bool fast>
void GainExactLayout(benchmark::State& state) {
  std::string bytes;
  for (const records::staff_info& r : varied_records(10000)) bytes += records::record_line(r);
  const auto read_all = [&bytes](auto read) {
    records::record_reader reader{std::string_view(bytes)};
    records::staff_info slot{};
    std::uint64_t sum = 0;
    while (read(reader, slot) > 0) sum += static_cast<std::uint32_t>(slot.phone);
    return sum;
  };
  const auto by_columns = [](records::record_reader& reader, records::staff_info& slot) {
    return reader.read(slot);
  };
  const auto by_fields = [](records::record_reader& reader, records::staff_info& slot) {
    return reader.read_field_by_field(slot);
  };
  if (read_all(by_columns) != read_all(by_fields)) state.SkipWithError("the records differ");
  for (auto _ : state) {
    if constexpr (fast) {
      benchmark::DoNotOptimize(read_all(by_columns));
    } else {
      benchmark::DoNotOptimize(read_all(by_fields));
    }
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(GainExactLayout<true>)->Name("gain/exact_layout/fast");
BENCHMARK(GainExactLayout<false>)->Name("gain/exact_layout/plain");

// A line of padded columns the obvious way, into a buffer as wide as column_line's: each
// value as text, then as many spaces as its column still wants, before it or after it.
std::size_t padded_columns(const records::staff_info& r, bool right, std::array<char, 512>& out) {
  char* p = out.data();
  const auto put = [&](std::size_t width, std::string_view value) {
    const std::size_t pad = value.size() < width ? width - value.size() : 0;
    if (right) p = std::fill_n(p, pad, ' ');
    p = std::copy(value.begin(), value.end(), p);
    if (!right) p = std::fill_n(p, pad, ' ');
  };
  put(16, text::int_text(r.number).view());
  put(16, text::field_text(r.name));
  put(10, text::field_text(r.sex));
  put(10, text::int_text(r.age).view());
  put(30, text::field_text(r.education));
  put(15, text::fixed6_text(r.wage).view());
  put(30, text::field_text(r.address));
  put(15, text::int_text(r.phone).view());
  *p++ = '\n';
  return static_cast<std::size_t>(p - out.data());
}

std::string padded_columns(const records::staff_info& r, bool right) {
  std::array<char, 512> out;
  return {out.data(), padded_columns(r, right, out)};
}

template <bool fast>
void GainColumnCopies(benchmark::State& state) {
  const records::staff_info r = sample_record(100001);
  same_or_stop(state, std::string(records::listing_row(r).view()), padded_columns(r, false));
  same_or_stop(state, records::record_line(r), padded_columns(r, true));
  for (auto _ : state) {
    if constexpr (fast) {
      benchmark::DoNotOptimize(records::listing_row(r));
    } else {
      std::array<char, 512> out;
      benchmark::DoNotOptimize(padded_columns(r, false, out));
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GainColumnCopies<true>)->Name("gain/column_copies/fast");
BENCHMARK(GainColumnCopies<false>)->Name("gain/column_copies/plain");

// Wages as the data file holds them, one numeral each.
std::vector<std::string> wage_numerals() {
  std::vector<std::string> numerals;
  for (int i = 0; i < 1000; ++i) numerals.emplace_back(text::fixed6_text(2000 + i * 37.01).view());
  return numerals;
}

template <bool fast>
void GainShortDecimal(benchmark::State& state) {
  const std::vector<std::string> numerals = wage_numerals();
  for (const std::string& n : numerals) {
    if (text::short_decimal_value(n) != std::strtod(n.c_str(), nullptr)) {
      state.SkipWithError("short_decimal_value differs from strtod");
    }
  }
  for (auto _ : state) {
    for (const std::string& n : numerals) {
      if constexpr (fast) {
        benchmark::DoNotOptimize(text::short_decimal_value(n));
      } else {
        benchmark::DoNotOptimize(std::strtod(n.c_str(), nullptr));
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numerals.size()));
}
BENCHMARK(GainShortDecimal<true>)->Name("gain/short_decimal/fast");
BENCHMARK(GainShortDecimal<false>)->Name("gain/short_decimal/plain");

// Wages as clerks type them, with two decimals or none, one numeral each, as the console's
// wage reading converts them: by short_decimal_value, or by from_chars as any numeral is.
template <bool fast>
void GainTypedWage(benchmark::State& state) {
  std::vector<std::string> numerals;
  for (const records::staff_info& r : varied_records(1000)) {
    std::array<char, 32> text{};
    char* end = std::to_chars(text.data(), text.data() + text.size(), r.wage,
                              std::chars_format::fixed, r.age % 4 == 0 ? 0 : 2)
                    .ptr;
    numerals.emplace_back(text.data(), end);
  }
  const auto by_from_chars = [](const std::string& n) {
    double v = 0;
    std::from_chars(n.data(), n.data() + n.size(), v);
    return v;
  };
  for (const std::string& n : numerals) {
    if (text::short_decimal_value(n) != by_from_chars(n)) {
      state.SkipWithError("short_decimal_value differs from from_chars");
    }
  }
  for (auto _ : state) {
    for (const std::string& n : numerals) {
      if constexpr (fast) {
        benchmark::DoNotOptimize(text::short_decimal_value(n));
      } else {
        benchmark::DoNotOptimize(by_from_chars(n));
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numerals.size()));
}
BENCHMARK(GainTypedWage<true>)->Name("gain/typed_wage/fast");
BENCHMARK(GainTypedWage<false>)->Name("gain/typed_wage/plain");

text::number_text fixed6_by_to_chars(double value) {
  text::number_text t;
  auto end = std::to_chars(t.chars.data(), t.chars.data() + t.chars.size(), value,
                           std::chars_format::fixed, 6)
                 .ptr;
  t.size = static_cast<std::size_t>(end - t.chars.data());
  return t;
}

template <bool fast>
void GainFixed6Integers(benchmark::State& state) {
  std::vector<double> wages;
  for (const records::staff_info& r : varied_records(1000)) wages.push_back(r.wage);
  for (const double w : wages) {
    if (text::fixed6_text(w).view() != fixed6_by_to_chars(w).view()) {
      state.SkipWithError("fixed6_text differs from to_chars");
    }
  }
  for (auto _ : state) {
    for (const double w : wages) {
      if constexpr (fast) {
        benchmark::DoNotOptimize(text::fixed6_text(w));
      } else {
        benchmark::DoNotOptimize(fixed6_by_to_chars(w));
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(wages.size()));
}
BENCHMARK(GainFixed6Integers<true>)->Name("gain/fixed6_integers/fast");
BENCHMARK(GainFixed6Integers<false>)->Name("gain/fixed6_integers/plain");

// A full register named N0 .. N8999, every fifth name held twice (N0 in slots 0 and 1, N5 in
// slots 5 and 6, ...), filed in its index as record entry files them.
const records::staff_register& named_register() {
  static const std::unique_ptr<records::staff_register> reg = [] {
    auto r = std::make_unique<records::staff_register>();
    for (std::int32_t i = 0; i < records::max_staffs; ++i) {
      records::staff_info s = sample_record(100001 + i);
      std::array<char, 16> name{'N'};
      const std::int32_t n = i % 5 == 1 ? i - 1 : i;
      const char* end = std::to_chars(name.data() + 1, name.data() + name.size(), n).ptr;
      text::set_field(s.name, std::string_view(name.data(), end));
      r->staffs[static_cast<std::size_t>(r->count++)] = s;
      records::index_entered(*r);
    }
    records::index_settle(*r);
    return r;
  }();
  return *reg;
}

// The slots of every record that a search finds, with the index or by comparing every held
// record in slot order, as the search did before it had an index.
std::vector<std::int32_t> found_slots(const records::staff_register& reg, const records::query& q,
                                      bool indexed) {
  std::vector<std::int32_t> slots;
  if (indexed) {
    records::for_each_match(reg, q, [&](std::int32_t i) {
      slots.push_back(i);
      return true;
    });
  } else {
    for (std::int32_t i = 0; i < reg.count; ++i) {
      if (records::matches(q, reg.staffs[static_cast<std::size_t>(i)])) slots.push_back(i);
    }
  }
  return slots;
}

// A search by name for each of 100 names spread over the register, hits and misses.
template <bool fast>
void GainSearchIndex(benchmark::State& state) {
  const records::staff_register& reg = named_register();
  std::vector<records::query> queries;
  for (std::int32_t n = 0; n < 100; ++n) {
    records::query q{io::search_mode::name, 0, {}, true, 0};
    std::array<char, 16> name{'N'};
    const std::int32_t suffix = n * 97 + (n % 7 == 0 ? 9000 : 0);  // from N9000 up: no record
    const char* end = std::to_chars(name.data() + 1, name.data() + name.size(), suffix).ptr;
    const std::string_view text(name.data(), static_cast<std::size_t>(end - name.data()));
    text::set_field(q.text, text);
    q.text_size = text.size();
    queries.push_back(q);
  }
  for (const records::query& q : queries) {
    if (found_slots(reg, q, true) != found_slots(reg, q, false)) {
      state.SkipWithError("the index finds other records than the scan");
    }
  }
  for (auto _ : state) {
    for (const records::query& q : queries) {
      int found = 0;
      if constexpr (fast) {
        records::for_each_match(reg, q, [&](std::int32_t) { return ++found, true; });
      } else {
        for (std::int32_t i = 0; i < reg.count; ++i) {
          found += records::matches(q, reg.staffs[static_cast<std::size_t>(i)]);
        }
      }
      benchmark::DoNotOptimize(found);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(queries.size()));
}
BENCHMARK(GainSearchIndex<true>)->Name("gain/search_index/fast");
BENCHMARK(GainSearchIndex<false>)->Name("gain/search_index/plain");

// The line after each record a search finds, for 1000 records: its label, its slot and a line
// end, written in place or each put through the console as it comes.
template <bool fast>
void GainLabelledIntInPlace(benchmark::State& state) {
  const auto fast_pass = [](io::console& con) {
    for (std::int32_t i = 0; i < 9000; i += 9)
      records::put_labelled_int(con, records::label_number, i);
  };
  const auto plain_pass = [](io::console& con) {
    for (std::int32_t i = 0; i < 9000; i += 9) {
      con.put(records::label_number);
      con.put_int(i);
      con.put(records::line_end);
    }
  };
  same_or_stop(state, written_by(fast_pass), written_by(plain_pass));
  io::console con(STDIN_FILENO, dev_null());
  for (auto _ : state) {
    if constexpr (fast) {
      fast_pass(con);
    } else {
      plain_pass(con);
    }
    con.flush();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(GainLabelledIntInPlace<true>)->Name("gain/labelled_int_in_place/fast");
BENCHMARK(GainLabelledIntInPlace<false>)->Name("gain/labelled_int_in_place/plain");

// A full register's staff numbers as its index holds them, each looked up once, in random
// order, as the searches by staff number look them up.
template <bool fast>
void GainFirstNotBelow(benchmark::State& state) {
  std::vector<std::uint64_t> sorted;
  for (std::uint64_t slot = 0; slot < records::max_staffs; ++slot)
    sorted.push_back((100001 + slot) << 32 | slot);
  std::vector<std::uint64_t> looked_for;
  std::mt19937 random(20240601);
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    looked_for.push_back((100001 + random() % (records::max_staffs + 900)) << 32);
  }
  for (const std::uint64_t v : looked_for) {
    if (records::first_not_below(sorted, v) - sorted.data() !=
        std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin()) {
      state.SkipWithError("first_not_below differs from lower_bound");
    }
  }
  for (auto _ : state) {
    for (const std::uint64_t v : looked_for) {
      if constexpr (fast) {
        benchmark::DoNotOptimize(records::first_not_below(sorted, v));
      } else {
        benchmark::DoNotOptimize(std::lower_bound(sorted.begin(), sorted.end(), v));
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(looked_for.size()));
}
BENCHMARK(GainFirstNotBelow<true>)->Name("gain/first_not_below/fast");
BENCHMARK(GainFirstNotBelow<false>)->Name("gain/first_not_below/plain");

// The keys of a full register's records as entry files them, each mode's unsorted, put in
// order by their keys alone (the slots ascend already) or by sorting the whole entries.
template <bool fast>
void GainSortByKeys(benchmark::State& state) {
  auto reg = std::make_unique<records::staff_register>();
  for (const records::staff_info& r : varied_records(records::max_staffs)) {
    reg->staffs[static_cast<std::size_t>(reg->count++)] = r;
    records::index_entered(*reg);
  }
  std::vector<std::vector<std::uint64_t>> modes;
  for (const records::key_index& ix : reg->index.modes) {
    modes.emplace_back(ix.entries.begin(), ix.entries.begin() + ix.size);
  }
  std::vector<std::uint64_t> entries(records::max_staffs);
  std::vector<std::uint64_t> sorted(records::max_staffs);
  for (const std::vector<std::uint64_t>& keys : modes) {
    entries = keys;
    records::sort_by_keys(entries, sorted);
    entries = keys;
    std::sort(entries.begin(), entries.end());
    if (sorted != entries) state.SkipWithError("sort_by_keys gives another order than std::sort");
  }
  for (auto _ : state) {
    for (const std::vector<std::uint64_t>& keys : modes) {
      std::copy(keys.begin(), keys.end(), entries.begin());
      if constexpr (fast) {
        records::sort_by_keys(entries, sorted);
        benchmark::DoNotOptimize(sorted.data());
      } else {
        std::sort(entries.begin(), entries.end());
        benchmark::DoNotOptimize(entries.data());
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * 3 * records::max_staffs);
}
BENCHMARK(GainSortByKeys<true>)->Name("gain/sort_by_keys/fast");
BENCHMARK(GainSortByKeys<false>)->Name("gain/sort_by_keys/plain");

}  // namespace

BENCHMARK_MAIN();
