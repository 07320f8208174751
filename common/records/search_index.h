// The register's index for each search mode, and the search that uses it. A search looks up
// its key, a staff number or a hash of the searched text, and compares only the records filed
// under it, so its cost hardly grows with the register; each of those records is still
// compared as a whole, so two texts of one hash never give a false match.
//
// Every change of the register tells the index, in the same step: record entry
// (index_entered), deletion (index_deleting, before the records move), a changed field
// (field_change) and slots overwritten by reading into them, as the listing does
// (slots_overwritten).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "choices.h"
#include "query.h"
#include "staff_info.h"

namespace records {

// The record just held in slot count - 1 joins the keys of every mode, unsorted for now.
void index_entered(staff_register& reg);
// Puts the keys that joined since the last time into order, after a batch of entries: a
// search need not look through them one by one.
void index_settle(staff_register& reg);
// The record in slot k (0 <= k < count) is about to be deleted and every later record to move
// down one slot: the index drops its keys and moves the later slots down with them.
void index_deleting(staff_register& reg, std::int32_t k);
// The index made afresh from slots 0 .. count - 1, for when any of them may have changed.
void index_rebuild(staff_register& reg);

// Kept for the time one field of slot k may change: on every way out of the scope, the slot
// is filed under the key the record holds then.
class field_change {
 public:
  field_change(staff_register& reg, std::int32_t k, io::search_mode mode);
  ~field_change();
  field_change(const field_change&) = delete;
  field_change& operator=(const field_change&) = delete;

 private:
  staff_register& reg_;
  std::int32_t k_;
  io::search_mode mode_;
  std::uint32_t before_;
};

// For a run of reads into the register's slots, as the listing makes them. A held record
// replaced by one of other keys leaves the index out of step: it is made afresh when the
// scope ends, on every way out. Reads that only bring back what the slots hold cost nothing.
class slots_overwritten {
 public:
  explicit slots_overwritten(staff_register& reg) : reg_(reg) {}
  ~slots_overwritten() {
    if (changed_) index_rebuild(reg_);
  }
  slots_overwritten(const slots_overwritten&) = delete;
  slots_overwritten& operator=(const slots_overwritten&) = delete;

  // Returns fill(slot a), which may change the slot in any way.
  template <class Fill>
  auto overwrite(std::size_t a, Fill&& fill) {
    staff_info& slot = reg_.staffs[a];
    if (changed_ || a >= static_cast<std::size_t>(reg_.count)) return fill(slot);
    const keys before = keys_of(slot);
    auto result = fill(slot);
    changed_ = keys_of(slot) != before;
    return result;
  }

 private:
  using keys = std::array<std::uint32_t, 3>;
  static keys keys_of(const staff_info& record);

  staff_register& reg_;
  bool changed_ = false;
};

// Puts entries whose slots ascend (as entry and a rebuild file them) in order into sorted, as
// many entries, leaving entries in any order: stably by their keys alone, which is the order
// of the whole entries. Every settling sorts a batch, and every listing that replaced the
// register's records sorts all of them in every mode, where a sort of the whole entries cost
// several times more (bench/README.md has the measure).
void sort_by_keys(std::span<std::uint64_t> entries, std::span<std::uint64_t> sorted);

// The first of the sorted entries that is not below the entry (their end when there is none),
// as std::lower_bound finds it, but without a branch on each comparison, which a search for a
// key at random would have guessed wrong every other time (bench/README.md has the measure).
const std::uint64_t* first_not_below(std::span<const std::uint64_t> sorted, std::uint64_t entry);

// The entries of one key in a mode's sorted entries, and those among the entries not sorted
// yet, for the search below.
struct key_entries {
  std::span<const std::uint64_t> sorted;
  std::span<const std::uint64_t> unsorted;
  std::uint32_t key;
};
std::optional<key_entries> entries_for(const staff_register& reg, const query& q);

// Calls on_match(i) for each held slot i whose record matches the query, in ascending order
// of slots, as long as on_match returns true.
template <class F>
void for_each_match(const staff_register& reg, const query& q, F&& on_match) {
  const std::optional<key_entries> found = entries_for(reg, q);
  if (!found) return;
  const auto confirmed = [&](std::uint64_t entry) {
    const auto i = static_cast<std::int32_t>(entry & 0xFFFFFFFF);
    return i < reg.count && matches(q, reg.staffs[static_cast<std::size_t>(i)]);
  };
  for (const std::uint64_t entry : found->sorted) {
    if (confirmed(entry) && !on_match(static_cast<std::int32_t>(entry & 0xFFFFFFFF))) return;
  }
  for (const std::uint64_t entry : found->unsorted) {  // slots above every sorted one
    if ((entry >> 32) != found->key || !confirmed(entry)) continue;
    if (!on_match(static_cast<std::int32_t>(entry & 0xFFFFFFFF))) return;
  }
}

}  // namespace records
