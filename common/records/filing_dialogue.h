// The dialogue's side of the filing of records: what the clerk is told of the data file, and
// when. The filing owner (filing.h) never speaks; this shows what each of its steps returned,
// once the step is over. It is also the console's watcher (console.h): it owns the moment
// before each wait for input, as an event loop owns the moment before it sleeps: it asks
// filing for the wait's bound, lets it try the records that wait again, and shows what that
// returned, and only then does the console wait. And it has the program's last word on the
// records: the end's wait for them, the Windows console's question whether to go on waiting,
// and on standard error the staff numbers of those that never reached the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console.h"
#include "filing.h"

namespace records {

// Tells the clerk the data file cannot be opened, and ends the dialogue with status 1: the
// program then ends as it always does (program.h), filing what waits.
[[noreturn]] void cannot_open_file(io::console& con);

class filing_dialogue final : public io::wait_watcher {
 public:
  // Asks the clerk at the end whether to wait on: the question, then the first byte of the
  // answer that is not a space, or nothing when nobody can answer (platform::answer_on_console).
  using asker = std::optional<char> (*)(std::string_view question);

  explicit filing_dialogue(filing& f, asker ask = platform::answer_on_console)
      : filing_(f), ask_(ask) {}
  filing_dialogue(const filing_dialogue&) = delete;
  filing_dialogue& operator=(const filing_dialogue&) = delete;

  // Record entry begins on this console, which tells this watcher of its moments from now on;
  // when the data file can be neither opened nor created, says so and ends the dialogue.
  void begin_entry(io::console& con);
  void end_entry();
  // Files a record just entered (filing::file), and shows what the clerk is to be told.
  void file(std::string bytes, std::int32_t number);

  // The program ends: waits for the records that still wait, saying so on standard error,
  // until they are filed (and says that too), the clerk interrupts or, the wait's bound
  // passed, nobody asks for more; then names on standard error, by staff number, those that
  // never reached the file. Returns the exit status this calls for: 0 when nothing was left
  // unfiled, else 1.
  int end();

  void before_waiting() override;
  void before_reading() override { filing_.end_turn_if_long(); }
  void before_writing() override { filing_.let_go(); }
  int wait_bound_ms() override { return filing_.idle_bound_ms(); }
  // Once an ending signal was noted (records waited when it came), the input is over: the
  // program goes on to its end and files what waits, then ends as the signal would have.
  bool input_ended() override;

 private:
  void show(const filing::told& t);
  bool keep_waiting();

  filing& filing_;
  asker ask_;
  io::console* con_ = nullptr;
};

}  // namespace records
