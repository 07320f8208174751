#include "entry.h"

#include "ask.h"
#include "data_file.h"
#include "shared_texts.h"

void enter_fields(console& con, staff_info& slot) {
  // The byte dropped after each number is normally its line end, so the text that follows
  // starts on a fresh line; anything typed right after the number is dropped instead.
  slot.number = ask_int(con, prompt_number);
  con.drop_char();
  ask_text(con, prompt_name, slot.name);
  ask_text(con, prompt_sex, slot.sex);
  slot.age = ask_int(con, prompt_age);
  con.drop_char();
  ask_text(con, prompt_education, slot.education);
  slot.wage = ask_wage(con, prompt_wage);
  con.drop_char();
  ask_text(con, prompt_address, slot.address);
  slot.phone = ask_int(con, prompt_phone);  // its line end stays pending
}

namespace {

// Keeps entry's records on the disk: what was appended is synced each time the console is
// about to wait for the clerk, and once more when entry closes the file. Input that is
// already there (typed ahead, piped faster than it is read, a file) costs no sync, so a batch
// costs one, not one per record.
class sync_before_wait final : public before_wait {
 public:
  sync_before_wait(console& con, data_file& file) : con_(con), file_(file) {
    con_.set_before_wait(this);
  }
  ~sync_before_wait() override {
    con_.set_before_wait(nullptr);
    try {
      run();
    } catch (const output_failed&) {
    }
  }
  sync_before_wait(const sync_before_wait&) = delete;
  sync_before_wait& operator=(const sync_before_wait&) = delete;

  void run() override {
    if (!file_.sync()) con_.put(msg_sync_failed);
  }

 private:
  console& con_;
  data_file& file_;
};

void tell_if_not_written(console& con, data_file::append_result result) {
  if (result == data_file::append_result::failed) con.put(msg_write_failed);
  if (result == data_file::append_result::busy) con.put(msg_file_busy);
}

// One batch; false when the register filled up and entry must end at once.
bool enter_batch(console& con, staff_register& reg, std::int32_t n, data_file& ptr1,
                 record_form form) {
  for (std::int32_t i = 0; i < n; ++i) {
    if (reg.count == max_staffs) {
      con.put(msg_register_full);
      return false;
    }
    staff_info& slot = reg.staffs[static_cast<std::size_t>(reg.count)];
    enter_fields(con, slot);
    ++reg.count;  // held from here on, before it reaches the file
    tell_if_not_written(con, ptr1.append(form(slot)));
  }
  return true;
}

}  // namespace

void enter_batches(console& con, staff_register& reg, std::int32_t n,
                   std::string_view prompt_continue, record_form form) {
  {  // the data file is open for this block only
    std::optional<data_file> ptr1 = data_file::open_for_update();
    if (!ptr1) cannot_open_file(con, 0);
    sync_before_wait syncing(con, *ptr1);
    char go_on = 'e';
    while (go_on == 'e' && enter_batch(con, reg, n, *ptr1, form)) {
      con.put(prompt_continue);
      con.discard_line();  // the rest of the telephone number's line
      go_on = con.read_char();
    }
  }
  con.put_int(reg.staffs[0].number);  // no line end: the menu follows on the same line
}
