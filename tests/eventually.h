// The one bounded poll of the tests: a test waits for what it can observe (a process's state,
// a letter in the call log, a file's size), never for a stretch of the clock, and the bound
// only keeps a test that would hang from hanging the suite.
#pragma once

#include <chrono>
#include <thread>

// A generous bound: no state a test waits for takes anywhere near it, even under the
// sanitizers on a busy machine.
inline constexpr std::chrono::milliseconds poll_bound = std::chrono::seconds(30);

// Checks the condition until it holds (true) or the bound has passed (false). Between checks
// it runs step, which must itself wait a little (a millisecond, say) for what it looks at,
// or, by default, pauses a millisecond.
template <typename Condition, typename Step>
bool eventually(Condition holds, std::chrono::milliseconds bound, Step step) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    step();
  }
  return true;
}

template <typename Condition>
bool eventually(Condition holds, std::chrono::milliseconds bound = poll_bound) {
  return eventually(holds, bound,
                    [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
}
