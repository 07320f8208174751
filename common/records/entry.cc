#include "entry.h"

#include "ask.h"
#include "number_text.h"
#include "record_entry.h"
#include "search_index.h"
#include "shared_texts.h"

namespace records {

static_assert(text::says_number(msg_register_full, max_staffs),
              "the text tells the register's size");

void enter_fields(io::console& con, staff_info& slot) {
  constexpr io::entry_prompts prompts{prompt_number,    prompt_name, prompt_sex,     prompt_age,
                                      prompt_education, prompt_wage, prompt_address, prompt_phone};
  io::enter_fields(con, slot, prompts, io::ask_wage);
}

namespace {

// One batch; false when the register filled up and entry must end at once.
bool enter_batch(io::console& con, staff_register& reg, std::int32_t n, record_form form,
                 filing_dialogue& filer) {
  for (std::int32_t i = 0; i < n; ++i) {
    if (reg.count == max_staffs) {
      con.put(msg_register_full);
      return false;
    }
    staff_info& slot = reg.staffs[static_cast<std::size_t>(reg.count)];
    enter_fields(con, slot);
    ++reg.count;  // held from here on, before it reaches the file
    index_entered(reg);
    filer.file(form(slot), slot.number);
  }
  return true;
}

// The data file is open for record entry from here to the end of the scope (and after it
// only while records wait for it), on every way out.
class entry_filing {
 public:
  entry_filing(io::console& con, filing_dialogue& filer) : filer_(filer) { filer.begin_entry(con); }
  ~entry_filing() {
    try {
      filer_.end_entry();
    } catch (const io::output_failed&) {
    }
  }
  entry_filing(const entry_filing&) = delete;
  entry_filing& operator=(const entry_filing&) = delete;

 private:
  filing_dialogue& filer_;
};

}  // namespace

void enter_batches(io::console& con, staff_register& reg, std::int32_t n,
                   std::string_view prompt_continue, record_form form, filing_dialogue& filer) {
  {
    const entry_filing ptr1(con, filer);
    char go_on = 'e';
    while (go_on == 'e' && enter_batch(con, reg, n, form, filer)) {
      const io::asking asked(con, prompt_continue);
      con.put(prompt_continue);
      con.discard_line();  // the rest of the telephone number's line
      go_on = con.read_char();
    }
  }
  index_settle(reg);                  // the records entered are searched for by key from here on
  con.put_int(reg.staffs[0].number);  // no line end: the menu follows on the same line
}

}  // namespace records
