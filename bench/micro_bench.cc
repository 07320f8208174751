// Micro-benchmarks of the pieces every record passes through: number and line input, the
// record line written and read back, the listing's row, the display block. Each input
// benchmark reads a whole in-memory file through a fresh console, so the reader's buffering
// is measured as the programs use it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "console.h"
#include "display.h"
#include "entry.h"
#include "number_text.h"
#include "query.h"
#include "record_line.h"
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

staff_info sample_record(std::int32_t number) {
  staff_info r{};
  r.number = number;
  set_field(r.name, name_gbk);
  set_field(r.sex, sex_gbk);
  r.age = 30;
  set_field(r.education, education_gbk);
  r.wage = 12345.67;
  set_field(r.address, address_gbk);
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
    auto con = std::make_unique<console>(file.rewound(), dev_null());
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
  over_input(state, bytes, lines_per_pass, [](console& con) {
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
  over_input(state, bytes, lines_per_pass, [](console& con) {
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
  over_input(state, bytes, lines_per_pass, [](console& con) {
    std::array<char, address_capacity> field;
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
  over_input(state, bytes, records, [](console& con) {
    staff_info slot{};
    for (int i = 0; i < records; ++i) {
      enter_fields(con, slot);
      benchmark::DoNotOptimize(slot);
    }
  });
}
BENCHMARK(EnterFields);

// Record lines read back from memory, as the listing reads the data file.
void RecordReader(benchmark::State& state) {
  std::string bytes;
  for (int i = 0; i < lines_per_pass; ++i) bytes += record_line(sample_record(100001 + i));
  for (auto _ : state) {
    record_reader reader(bytes);
    staff_info slot{};
    while (reader.read(slot) > 0) benchmark::DoNotOptimize(slot);
  }
  state.SetItemsProcessed(state.iterations() * lines_per_pass);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(RecordReader);

// A row of the listing, as the listing puts it together and hands it to the console.
void ListingRow(benchmark::State& state) {
  const staff_info r = sample_record(100001);
  console con(STDIN_FILENO, dev_null());
  for (auto _ : state) con.put(listing_row(r).view());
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
    for (const double w : wages) benchmark::DoNotOptimize(fixed6_text(w));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(wages.size()));
}
BENCHMARK(Fixed6Text);

// A search by name over a full register, as option 3 runs it: the name of the last record.
void SearchByName(benchmark::State& state) {
  static staff_register reg;
  for (std::int32_t i = 0; i < max_staffs; ++i) {
    staff_info r = sample_record(100001 + i);
    std::array<char, 16> name{'N'};
    const char* end = std::to_chars(name.data() + 1, name.data() + name.size(), i).ptr;
    set_field(r.name, std::string_view(name.data(), end));
    reg.staffs[static_cast<std::size_t>(i)] = r;
  }
  reg.count = max_staffs;
  query q{search_mode::name, 0, {}, true, 0};
  set_field(q.text, "N8999");
  q.text_size = 5;
  for (auto _ : state) {
    int found = 0;
    for (std::int32_t i = 0; i < reg.count; ++i)
      found += matches(q, reg.staffs[static_cast<std::size_t>(i)]);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * max_staffs);
}
BENCHMARK(SearchByName);

void RecordLine(benchmark::State& state) {
  const staff_info r = sample_record(100001);
  for (auto _ : state) benchmark::DoNotOptimize(record_line(r));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RecordLine);

// The display block of many records, written to /dev/null through the console's buffer.
void DisplayBlock(benchmark::State& state) {
  constexpr std::int32_t records = 1000;
  std::vector<staff_info> staffs;
  staffs.reserve(records);
  for (std::int32_t i = 0; i < records; ++i) staffs.push_back(sample_record(100001 + i));
  console con(STDIN_FILENO, dev_null());
  for (auto _ : state) {
    staff_look(con, staffs, /*end=*/records, /*start=*/0);
    con.flush();
  }
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(DisplayBlock);

}  // namespace

BENCHMARK_MAIN();
