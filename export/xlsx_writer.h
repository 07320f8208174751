// The rows as an Office Open XML workbook (libxlsxwriter), written to a file by its name when
// the table is finished: one sheet, the header row bold and frozen, the numbers as numbers
// (the wage with six decimals as its format), every text as a text cell, which a spreadsheet
// never runs as a formula, and columns wide enough for what they hold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "table_writer.h"
#include "utf8_from_gbk.h"

// The library's own types, declared as it declares them (in the global namespace).
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace staff_export {

class xlsx_writer final : public table_writer {
 public:
  // The workbook goes to the file named path, as the C runtime takes names (empty: no file
  // can take it), and the library's own temporary files to the folder named tmpdir; the
  // sheet's name is GBK.
  xlsx_writer(const std::string& path, const std::string& tmpdir, std::string_view sheet_name);
  xlsx_writer(const xlsx_writer&) = delete;
  xlsx_writer& operator=(const xlsx_writer&) = delete;
  ~xlsx_writer() override;

  void put_header(std::string_view csv_line) override;
  void put(const records::staff_info& r) override;
  void flush() override {}  // nothing goes out before the end
  bool finish() override;
  std::uint64_t bad_bytes() const override { return bad_bytes_; }
  std::uint64_t rows_left_out() const override { return left_out_; }

  // The rows a sheet holds, the header's among them.
  static constexpr std::uint32_t max_rows = 1048576;

 private:
  static constexpr std::size_t columns = 8;
  static constexpr std::size_t max_text = 100;  // GBK bytes of the longest text
  // The UTF-8 of a GBK text, up to max_text bytes, ended by a zero byte; valid until the next
  // call.
  const char* utf8_from_gbk_text(std::string_view gbk);
  void put_text(std::size_t column, std::string_view gbk);
  void put_number(std::size_t column, double value, std::size_t width, lxw_format* format);
  void fit(std::size_t column, std::size_t width);
  bool rows_written();
  void close_rows_file();

  lxw_workbook* book_;
  lxw_worksheet* sheet_ = nullptr;
  lxw_format* bold_ = nullptr;
  lxw_format* wage_ = nullptr;
  bool failed_ = false;  // the library refused something: the workbook cannot be whole
  std::uint32_t row_ = 0;
  std::uint64_t left_out_ = 0;
  std::uint64_t bad_bytes_ = 0;
  std::array<std::size_t, columns> widths_{};
  utf8_from_gbk utf8_;
  std::array<char, max_text * utf8_from_gbk::max_growth + 1> text_{};
};

}  // namespace staff_export
