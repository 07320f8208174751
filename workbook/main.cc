// staff_workbook, the program of the export shortcut (导出到电子表格): in the folder it is
// started in, the register's, staff_export writes tarvik.txt as the workbook 职工.xlsx, which
// then opens in the program the clerk has for workbooks. When staff_export had something to
// say, or nothing could open the workbook, the window stays until the clerk has read it.
#include <cstdint>
#include <optional>

#include "desktop.h"
#include "program.h"
#include "program_texts.h"
#include "terminal.h"
#include "workbook_texts.h"

namespace staff_workbook {
namespace {

// The workbook is whatever staff_export leaves under that name: it replaces the file only
// when the new one is whole, so a file written since we looked is this export's, also when
// staff_export ended with 1 for a line it could not take as written. What staff_export
// says goes straight to the window, and may come with a status of 0 (the earlier workbook
// kept under another name): the window stays whenever something was written in it.
int export_and_open() {
  if (!platform::start_up()) return 1;
  // The window speaks GBK, staff_export's messages included, whatever its code page was.
  const platform::terminal_session window(0, 1);
  const std::optional<std::uint64_t> before = platform::desktop::last_written(workbook_file);
  const std::optional<std::int64_t> cursor = platform::desktop::console_cursor();
  const std::optional<int> status =
      platform::desktop::run_beside("staff_export", {"-o", workbook_file});
  const bool said = platform::desktop::console_cursor() != cursor;
  if (!status) io::say_on_stderr(msg_export_not_started);
  const std::optional<std::uint64_t> after = platform::desktop::last_written(workbook_file);
  const bool written = status == 0 || (after && after != before);
  const bool opened = written && platform::desktop::open_with_users_program(workbook_file);
  if (written && !opened) io::say_on_stderr(msg_workbook_not_opened);
  if (status == 0 && opened && !said) return 0;
  platform::hold_own_window(io::msg_press_any_key);
  if (status && *status != 0) return *status;
  return opened ? 0 : 1;
}

}  // namespace
}  // namespace staff_workbook

int main() { return staff_workbook::export_and_open(); }
