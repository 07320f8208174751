#include "xlsx_writer.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "number_text.h"
#include "platform.h"

namespace staff_export {

namespace {

// Column widths count characters of the default font, where a digit or a Latin letter takes
// one and a Chinese character about two: the bytes of its GBK text. A little more leaves
// room beside the text, and a sheet takes no column wider than 255.
constexpr double width_margin = 2;
constexpr double widest = 255;

// The library tells what went wrong on standard error, in its own words and naming the
// temporary file; the program says it in its own, naming the file asked for.
//
// In constant memory each row goes to the sheet's temporary file as soon as the next one
// starts, so memory stays flat whatever the data file holds: the rows must come in order (they
// do, one per line), and texts are written into their cells (inline strings) instead of into a
// table of shared strings that would grow with the file. The sheet's column widths are
// written at the close, ahead of its rows, so they are set once every row has gone out: the
// widest text of each column met on the way, and the data file (standard input too) is read
// once.
lxw_workbook* new_workbook(const std::string& path, const std::string& tmpdir) {
  const platform::standard_error_muted quiet;
  std::string folder = tmpdir;  // the library copies it
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = folder.data();
  return workbook_new_opt(path.c_str(), &options);
}

}  // namespace

// The wage format shows what the listing and the CSV show. The sheet's rows go to a temporary
// file as they come; the workbook is put together from it when it is closed.
xlsx_writer::xlsx_writer(const std::string& path, const std::string& tmpdir,
                         std::string_view sheet_name)
    : book_(path.empty() ? nullptr : new_workbook(path, tmpdir)) {
  if (book_ == nullptr) {
    failed_ = true;
    return;
  }
  const char* const name = utf8_from_gbk_text(sheet_name);
  {
    const platform::standard_error_muted quiet;  // it opens the sheet's temporary file
    sheet_ = workbook_add_worksheet(book_, name);
  }
  bold_ = workbook_add_format(book_);
  wage_ = workbook_add_format(book_);
  if (sheet_ == nullptr || bold_ == nullptr || wage_ == nullptr) {
    failed_ = true;
    return;
  }
  format_set_bold(bold_);
  format_set_num_format(wage_, "0.000000");
  worksheet_freeze_panes(sheet_, 1, 0);
}

xlsx_writer::~xlsx_writer() {
  if (book_ == nullptr) return;
  close_rows_file();
  lxw_workbook_free(book_);
}

// The library closes the rows' temporary file only when it puts the workbook together: a
// workbook freed without that would keep it open to the program's end, and on Windows the
// folder it is in could not be removed meanwhile.
void xlsx_writer::close_rows_file() {
  if (sheet_ == nullptr || sheet_->optimize_tmpfile == nullptr) return;
  std::fclose(sheet_->optimize_tmpfile);
  sheet_->optimize_tmpfile = nullptr;
  sheet_->file = nullptr;
}

const char* xlsx_writer::utf8_from_gbk_text(std::string_view gbk) {
  const utf8_from_gbk::converted c = utf8_.convert(gbk.substr(0, max_text), text_.data());
  bad_bytes_ += c.bad;
  *c.end = '\0';
  return text_.data();
}

void xlsx_writer::fit(std::size_t column, std::size_t width) {
  widths_[column] = std::max(widths_[column], width);
}

void xlsx_writer::put_header(std::string_view csv_line) {
  if (failed_) return;
  if (csv_line.ends_with("\r\n")) csv_line.remove_suffix(2);
  for (std::size_t column = 0; column < columns && !csv_line.empty(); ++column) {
    const std::size_t comma = std::min(csv_line.find(','), csv_line.size());
    const std::string_view name = csv_line.substr(0, comma);
    csv_line.remove_prefix(std::min(comma + 1, csv_line.size()));
    failed_ |= worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(column),
                                      utf8_from_gbk_text(name), bold_) != LXW_NO_ERROR;
    fit(column, name.size());
  }
  row_ = 1;
}

// An empty text leaves its cell empty: a text cell holds one character at least.
void xlsx_writer::put_text(std::size_t column, std::string_view gbk) {
  failed_ |= worksheet_write_string(sheet_, row_, static_cast<lxw_col_t>(column),
                                    utf8_from_gbk_text(gbk), nullptr) != LXW_NO_ERROR;
  fit(column, gbk.size());
}

void xlsx_writer::put_number(std::size_t column, double value, std::size_t width,
                             lxw_format* format) {
  failed_ |= worksheet_write_number(sheet_, row_, static_cast<lxw_col_t>(column), value, format) !=
             LXW_NO_ERROR;
  fit(column, width);
}

// The wage is the value of its six-decimal text, which the listing and the CSV show: the cell
// holds what they show, not digits past them.
void xlsx_writer::put(const records::staff_info& r) {
  if (failed_) return;
  if (row_ >= max_rows) {
    ++left_out_;
    return;
  }
  const text::number_text number = text::int_text(r.number), age = text::int_text(r.age),
                          phone = text::int_text(r.phone);
  const text::number_text wage = text::fixed6_text(r.wage);
  double shown = 0;
  std::from_chars(wage.chars.data(), wage.chars.data() + wage.size, shown);
  put_number(0, r.number, number.size, nullptr);
  put_text(1, text::field_text(r.name));
  put_text(2, text::field_text(r.sex));
  put_number(3, r.age, age.size, nullptr);
  put_text(4, text::field_text(r.education));
  put_number(5, shown, wage.size, wage_);
  put_text(6, text::field_text(r.address));
  put_number(7, r.phone, phone.size, nullptr);
  ++row_;
}

// The library writes the rows to the sheet's temporary file without looking whether the
// writes went through: with its folder full (or a file size limit reached) it would go on to
// close a workbook whose rows stop part way, and say it succeeded. So the last row is put
// there now and the file is flushed and asked whether any write failed.
bool xlsx_writer::rows_written() {
  lxw_worksheet_write_single_row(sheet_);
  FILE* const rows = sheet_->optimize_tmpfile;
  return rows != nullptr && std::fflush(rows) == 0 && std::ferror(rows) == 0;
}

bool xlsx_writer::finish() {
  if (book_ == nullptr) return false;
  if (!failed_) failed_ = !rows_written();
  if (!failed_) {
    for (std::size_t column = 0; column < columns; ++column) {
      const double width = std::min(static_cast<double>(widths_[column]) + width_margin, widest);
      failed_ |=
          worksheet_set_column(sheet_, static_cast<lxw_col_t>(column),
                               static_cast<lxw_col_t>(column), width, nullptr) != LXW_NO_ERROR;
    }
  }
  // Closing writes the file and frees the workbook, whether it succeeds or not.
  lxw_workbook* const book = book_;
  book_ = nullptr;
  if (failed_) {
    close_rows_file();
    lxw_workbook_free(book);
    return false;
  }
  const platform::standard_error_muted quiet;
  return workbook_close(book) == LXW_NO_ERROR;
}

}  // namespace staff_export
