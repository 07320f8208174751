/* The floor for the export's workbook: the same cells written with libxlsxwriter in its
 * constant_memory mode, and nothing else. It takes staff_export's CSV of the same data file
 * (UTF-8, written with --no-formula-guard, CR LF line ends, no field in quotes), already made,
 * and writes its rows as staff_export writes them: one sheet, the header row bold and frozen,
 * the staff number, age and telephone as numbers, the wage as a number of format 0.000000,
 * the rest as texts, each column as wide as its widest text plus two (a character beyond
 * ASCII counting two). bench/measure.py checks that the sheet it writes is staff_export's,
 * byte for byte. Not part of the register.
 *   xlsx_floor CSV WORKBOOK
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xlsxwriter.h>

enum { columns = 8 };

/* The whole file, ended by a zero byte; NULL when it cannot be read. */
static char* read_file(const char* path, size_t* size) {
  FILE* f = fopen(path, "rb");
  char* bytes = NULL;
  long end = 0;
  if (f == NULL) return NULL;
  if (fseek(f, 0, SEEK_END) == 0 && (end = ftell(f)) >= 0 && fseek(f, 0, SEEK_SET) == 0) {
    bytes = malloc((size_t)end + 1);
  }
  if (bytes != NULL && fread(bytes, 1, (size_t)end, f) != (size_t)end) {
    free(bytes);
    bytes = NULL;
  }
  fclose(f);
  if (bytes != NULL) {
    bytes[end] = '\0';
    *size = (size_t)end;
  }
  return bytes;
}

/* Columns of the default font: one for an ASCII byte, two for any other character. */
static size_t width_of(const char* text) {
  size_t width = 0;
  for (const unsigned char* p = (const unsigned char*)text; *p != '\0'; ++p) {
    if (*p < 0x80) {
      width += 1;
    } else if (*p >= 0xc0) {
      width += 2;
    }
  }
  return width;
}

int main(int argc, char** argv) {
  size_t size = 0;
  char* csv = argc == 3 ? read_file(argv[1], &size) : NULL;
  if (csv == NULL || memchr(csv, '"', size) != NULL) {
    fputs("usage: xlsx_floor CSV WORKBOOK (a CSV without quoted fields)\n", stderr);
    return 2;
  }
  lxw_workbook_options options = {.constant_memory = LXW_TRUE};
  lxw_workbook* book = workbook_new_opt(argv[2], &options);
  lxw_worksheet* sheet = book != NULL ? workbook_add_worksheet(book, "职工") : NULL;
  if (sheet == NULL) return 1;
  lxw_format* bold = workbook_add_format(book);
  lxw_format* wage = workbook_add_format(book);
  format_set_bold(bold);
  format_set_num_format(wage, "0.000000");
  worksheet_freeze_panes(sheet, 1, 0);

  size_t widths[columns] = {0};
  lxw_row_t row = 0;
  int failed = 0;
  for (char* line = csv; *line != '\0'; ++row) {
    char* end = strstr(line, "\r\n");
    if (end == NULL) return 2;
    *end = '\0';
    for (lxw_col_t col = 0; col < (lxw_col_t)columns && line != NULL; ++col) {
      char* comma = strchr(line, ',');
      if (comma != NULL) *comma = '\0';
      const size_t width = width_of(line);
      if (width > widths[col]) widths[col] = width;
      if (row == 0) {
        failed |= worksheet_write_string(sheet, row, col, line, bold) != LXW_NO_ERROR;
      } else if (col == 0 || col == 3 || col == 7) {
        failed |= worksheet_write_number(sheet, row, col, (double)strtol(line, NULL, 10), NULL) !=
                  LXW_NO_ERROR;
      } else if (col == 5) {
        failed |= worksheet_write_number(sheet, row, col, strtod(line, NULL), wage) != LXW_NO_ERROR;
      } else {
        failed |= worksheet_write_string(sheet, row, col, line, NULL) != LXW_NO_ERROR;
      }
      line = comma != NULL ? comma + 1 : NULL;
    }
    line = end + 2;
  }
  for (lxw_col_t col = 0; col < (lxw_col_t)columns; ++col) {
    const double width = (double)widths[col] + 2 < 255 ? (double)widths[col] + 2 : 255;
    failed |= worksheet_set_column(sheet, col, col, width, NULL) != LXW_NO_ERROR;
  }
  free(csv);
  return workbook_close(book) == LXW_NO_ERROR && !failed ? 0 : 1;
}
