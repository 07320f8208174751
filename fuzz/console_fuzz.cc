// Fuzzes the console reader and writer: a script of reads and writes, taken from the end of
// the fuzz input, runs over the rest of it as standard input, handed over in chunks of
// scripted sizes. Every read is checked against a plain model of the input rules (what value
// it gives, and what stays pending), numbers against the C library (as a clerk types them at
// a terminal too: one number a line, full-width digits), and every byte put must
// come out in order, through writes that take a few bytes at a time or fail.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console.h"
#include "fake_fd.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "console fuzz: %s\n", what);
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

bool beyond_a_double(const std::string& numeral);

// The input rules, written for clarity over the whole input at once.
class model {
 public:
  explicit model(std::string_view in) : in_(in) {}

  bool at_end() const { return pos_ >= in_.size(); }
  int peek() const { return at_end() ? -1 : static_cast<unsigned char>(in_[pos_]); }
  std::size_t pos() const { return pos_; }

  static bool space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  static bool digit(int c) { return c >= '0' && c <= '9'; }

  // nullopt: end of input.
  std::optional<io::read_status> read_int(std::int32_t& value) {
    while (space(peek())) ++pos_;
    if (at_end()) return std::nullopt;
    const std::size_t start = pos_;
    if (peek() == '+' || peek() == '-') ++pos_;
    if (!digit(peek()))
      return at_end() ? std::nullopt : std::optional(io::read_status::not_a_number);
    while (digit(peek())) ++pos_;
    const std::string numeral(in_.substr(start, pos_ - start));
    errno = 0;
    const long long v = std::strtoll(numeral.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return io::read_status::out_of_range;
    value = static_cast<std::int32_t>(v);
    return io::read_status::ok;
  }

  // The numeral as the grammar takes it; nullopt: end of input.
  std::optional<io::read_status> read_wage(std::string& numeral) {
    while (space(peek())) ++pos_;
    if (at_end()) return std::nullopt;
    const std::size_t start = pos_;
    if (peek() == '+' || peek() == '-') ++pos_;
    std::size_t digits = 0;
    for (; digit(peek()); ++digits) ++pos_;
    if (peek() == '.') {
      ++pos_;
      for (; digit(peek()); ++digits) ++pos_;
    }
    if (digits == 0) return at_end() ? std::nullopt : std::optional(io::read_status::not_a_number);
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!digit(peek()))
        return at_end() ? std::nullopt : std::optional(io::read_status::not_a_number);
      while (digit(peek())) ++pos_;
    }
    numeral = in_.substr(start, pos_ - start);
    if (numeral[0] == '+') numeral.erase(0, 1);
    return numeral.size() > 200 ? io::read_status::too_long : io::read_status::ok;
  }

  // Typed at a terminal: the rest of the line (to its LF, which stays) as one number, its
  // full-width forms and the spaces around it taken as the console takes them.
  std::optional<io::read_status> read_typed_int(std::int32_t& value) {
    bool whole = true;
    const std::optional<std::string> t = typed_numeral(whole);
    if (!t) return std::nullopt;
    model n(*t);
    const auto got = n.read_int(value);
    if (!got) return io::read_status::not_a_number;  // an empty numeral
    return alone(*got, n, whole);
  }
  std::optional<io::read_status> read_typed_wage(std::string& numeral) {
    bool whole = true;
    const std::optional<std::string> t = typed_numeral(whole);
    if (!t) return std::nullopt;
    model n(*t);
    auto got = n.read_wage(numeral);
    if (!got) return io::read_status::not_a_number;
    if (*got == io::read_status::ok && beyond_a_double(numeral))
      got = io::read_status::out_of_range;
    return alone(*got, n, whole);
  }

  std::optional<io::read_status> read_line(std::size_t capacity, std::string& kept) {
    if (at_end()) return std::nullopt;
    const std::size_t eol = in_.find('\n', pos_);
    std::string_view line =
        in_.substr(pos_, eol == std::string_view::npos ? std::string_view::npos : eol - pos_);
    pos_ = eol == std::string_view::npos ? in_.size() : eol + 1;
    if (eol != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);  // CR LF
    kept = line.substr(0, capacity - 1);
    if (line.find('\0') != std::string_view::npos) return io::read_status::has_nul;
    return line.size() > capacity - 1 ? io::read_status::too_long : io::read_status::ok;
  }

  bool next(char& c) {
    if (at_end()) return false;
    c = in_[pos_++];
    return true;
  }

  // One character: a CR LF is one.
  bool drop() {
    char c;
    if (!next(c)) return false;
    if (c == '\r' && peek() == '\n') ++pos_;
    return true;
  }

  void discard_line() {
    const std::size_t eol = in_.find('\n', pos_);
    pos_ = eol == std::string_view::npos ? in_.size() : eol + 1;
  }

 private:
  static io::read_status alone(io::read_status got, const model& n, bool whole) {
    return got == io::read_status::ok && (!n.at_end() || !whole) ? io::read_status::not_alone : got;
  }

  // The line's characters (a GBK lead byte and its trail byte are one) as a numeral: ０ to ９,
  // ＋, － and ． as ASCII, tabs, CRs and ideographic spaces as spaces, trimmed; every other
  // double-byte character a '#'. Only its first 400 characters are looked at (whole is then
  // false), cut where a character that is no space ends.
  std::optional<std::string> typed_numeral(bool& whole) {
    while (space(peek())) ++pos_;
    if (at_end()) return std::nullopt;
    const std::size_t eol = std::min(in_.find('\n', pos_), in_.size());
    const std::string_view line = in_.substr(pos_, eol - pos_);
    pos_ = eol;
    std::string t;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto b = static_cast<unsigned char>(line[i]);
      const auto next = i + 1 < line.size() ? static_cast<unsigned char>(line[i + 1]) : 0;
      if (b >= 0x81 && b <= 0xFE && next >= 0x40 && next <= 0xFE && next != 0x7F) {
        ++i;
        if (b == 0xA1 && next == 0xA1)
          t += ' ';
        else if (b == 0xA3 && next >= 0xB0 && next <= 0xB9)
          t += static_cast<char>('0' + next - 0xB0);
        else if (b == 0xA3 && next == 0xAB)
          t += '+';
        else if (b == 0xA3 && next == 0xAD)
          t += '-';
        else if (b == 0xA3 && next == 0xAE)
          t += '.';
        else
          t += '#';
      } else if (b >= 0x81 && b <= 0xFE) {
        t += '#';
      } else if (b == '\t' || b == '\r') {
        t += ' ';
      } else {
        // Any other white space stops a number as any other byte does: the numeral's own
        // reading here must not skip it.
        t += b != ' ' && space(b) ? '#' : static_cast<char>(b);
      }
    }
    const std::size_t first = t.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    t = t.substr(first, t.find_last_not_of(' ') + 1 - first);
    if (t.size() > 400) {
      std::size_t end = 400;
      while (t[end - 1] == ' ') --end;
      t.resize(end);
      whole = false;
    }
    return t;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
};

// Beyond a double either way, the C library says so.
bool beyond_a_double(const std::string& numeral) {
  errno = 0;
  const double v = std::strtod(numeral.c_str(), nullptr);
  return std::isinf(v) || (v == 0 && errno == ERANGE);
}

std::string printed(const char* format, auto value) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// One scripted step. A read that the model says meets the end of input must throw
// end_of_input, and no other may; expect_end tells the caller which it was.
void step(FuzzedDataProvider& script, io::console& con, model& m, std::string& expected_out,
          bool& expect_end) {
  constexpr std::size_t capacities[] = {1, 2, 4, 16, 30, 32, 64};
  expect_end = false;
  switch (script.ConsumeIntegralInRange(0, 10)) {
    case 0: {
      std::int32_t got = 12345, model_value = 12345;
      const auto want = con.reads_typed() ? m.read_typed_int(model_value) : m.read_int(model_value);
      expect_end = !want;
      const io::read_status status = con.read_int(got);
      check(want == status, "read_int status");
      check(status != io::read_status::ok || got == model_value, "read_int value");
      check(status == io::read_status::ok || got == 12345, "read_int changed the value on failure");
      return;
    }
    case 1: {
      std::string numeral;
      double got = 0.25;
      auto want = con.reads_typed() ? m.read_typed_wage(numeral) : m.read_wage(numeral);
      expect_end = !want;
      const io::read_status status = con.read_wage(got);
      double libc = 0;
      if (want == io::read_status::ok) {
        // Beyond a double either way, the C library says so; anything else is the value.
        libc = std::strtod(numeral.c_str(), nullptr);
        if (beyond_a_double(numeral)) want = io::read_status::out_of_range;
      }
      check(want == status, "read_wage status");
      check(status != io::read_status::ok ||
                std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(libc),
            "read_wage value differs from strtod");
      check(status == io::read_status::ok || got == 0.25, "read_wage changed the value on failure");
      return;
    }
    case 2:
    case 3:
    case 4: {
      const std::size_t capacity =
          capacities[script.ConsumeIntegralInRange<std::size_t>(0, std::size(capacities) - 1)];
      std::vector<char> field(capacity + 8, '\x55');
      std::string kept;
      const auto want = m.read_line(capacity, kept);
      expect_end = !want;
      std::size_t stored = capacity + 1;
      const io::read_status status = con.read_line(std::span(field.data(), capacity), &stored);
      check(want == status, "read_line status");
      check(stored == kept.size(), "read_line told another size than it kept");
      check(std::memcmp(field.data(), kept.data(), kept.size()) == 0 && field[kept.size()] == 0,
            "read_line kept other bytes");
      for (std::size_t i = capacity; i < field.size(); ++i)
        check(field[i] == '\x55', "read_line wrote past the field");
      return;
    }
    case 5: {
      expect_end = !m.drop();
      con.drop_char();
      return;
    }
    case 6:
      m.discard_line();
      con.discard_line();  // never throws: the next read reports the end
      return;
    case 7: {
      char c = 0;
      expect_end = !m.next(c);
      check(con.read_char() == c, "read_char");
      return;
    }
    case 8: {
      const std::string bytes = script.ConsumeRandomLengthString(300);
      expected_out += bytes;
      con.put(bytes);
      return;
    }
    case 9: {
      const auto v = script.ConsumeIntegral<std::int64_t>();
      expected_out += printed("%lld", static_cast<long long>(v));
      con.put_int(v);
      return;
    }
    case 10: {
      const auto v = std::bit_cast<double>(script.ConsumeIntegral<std::uint64_t>());
      if (std::isnan(v)) return;  // no wage is ever NaN; infinities come from the data file
      expected_out += printed("%f", v);
      con.put_fixed6(v);
      return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider script(data, size);
  fake_reset();
  const int steps = script.ConsumeIntegralInRange(1, 64);
  std::vector<std::size_t> chunks(script.ConsumeIntegralInRange<std::size_t>(1, 8));
  for (auto& c : chunks) c = script.ConsumeIntegralInRange<std::size_t>(1, 300);
  const std::size_t per_write = script.ConsumeIntegralInRange<std::size_t>(1, 5000);
  const std::size_t budget =
      script.ConsumeBool() ? SIZE_MAX : script.ConsumeIntegral<std::uint16_t>();
  const bool typed = script.ConsumeBool();  // the numbers as typed at a terminal
  // The script takes its numbers from the end; the first bytes are the input.
  std::vector<std::uint8_t> program = script.ConsumeBytes<std::uint8_t>(size / 4);
  const std::string in = script.ConsumeRemainingBytesAsString();
  FuzzedDataProvider ops(program.data(), program.size());

  const int in_fd = fake_input(in, chunks);
  const int out_fd = fake_output(per_write, budget);
  model m(in);
  std::string expected_out;
  bool output_lost = false;
  {
    io::console con(in_fd, out_fd);
    if (typed) con.read_as_typed();
    bool expect_end = false;
    try {
      for (int i = 0; i < steps; ++i) {
        step(ops, con, m, expected_out, expect_end);
        check(!expect_end, "a read at end of input did not say so");
      }
    } catch (const io::end_of_input&) {
      check(expect_end, "end of input reported with input left");
    } catch (const io::output_failed&) {
      output_lost = true;
    }
    if (!output_lost) {
      try {
        con.flush();  // as each program does on its way out
      } catch (const io::output_failed&) {
        output_lost = true;
      }
    }
  }
  // Every byte put comes out, in order, until the output fails for good.
  const std::string& out = fake_output_bytes();
  if (output_lost) {
    check(out.size() == budget && out.size() < expected_out.size(), "output failed early");
    check(expected_out.compare(0, out.size(), out) == 0, "output out of order");
  } else {
    check(out == expected_out, "output lost or out of order");
  }
  return 0;
}
