#include "search_index.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "field.h"

namespace records {

namespace {

constexpr std::uint64_t slot_bits = 0xFFFFFFFF;

std::int32_t slot_of(std::uint64_t entry) { return static_cast<std::int32_t>(entry & slot_bits); }

std::uint64_t entry_of(std::uint32_t key, std::int32_t slot) {
  return std::uint64_t{key} << 32 | static_cast<std::uint32_t>(slot);
}

// The modes in the order of search_index::modes; none for a number that names no mode.
std::optional<std::size_t> mode_place(io::search_mode mode) {
  switch (mode) {
    case io::search_mode::education: return 0;
    case io::search_mode::number: return 1;
    case io::search_mode::name: return 2;
    default: return std::nullopt;
  }
}

constexpr io::search_mode every_mode[] = {io::search_mode::education, io::search_mode::number,
                                          io::search_mode::name};

// FNV-1a over the text's bytes, the two halves folded: equal texts, equal keys.
std::uint32_t text_key(std::string_view text) {
  std::uint64_t h = 0xcbf29ce484222325;
  for (const char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3;
  }
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::uint32_t record_key(io::search_mode mode, const staff_info& r) {
  switch (mode) {
    case io::search_mode::education: return text_key(text::field_text(r.education));
    case io::search_mode::number: return static_cast<std::uint32_t>(r.number);
    default: return text_key(text::field_text(r.name));
  }
}

std::span<std::uint64_t> held(key_index& ix) {
  return std::span(ix.entries).first(static_cast<std::size_t>(ix.size));
}

// Sorts the unsorted entries and merges them into the sorted ones, from the back, through
// the merge room: no allocation, and when the new keys all sort last (staff numbers entered
// in ascending order) only they are moved.
void settle(key_index& ix, std::span<std::uint64_t> room) {
  if (ix.sorted == ix.size) return;
  const std::span<std::uint64_t> e = held(ix);
  const auto sorted = static_cast<std::size_t>(ix.sorted);
  const std::span<std::uint64_t> fresh = room.first(e.size() - sorted);
  sort_by_keys(e.subspan(sorted), fresh);
  // i old entries and j new ones are left to place, the largest of them at i + j - 1.
  for (std::size_t i = sorted, j = fresh.size(); j > 0;) {
    const std::size_t out = i + j - 1;
    if (i > 0 && e[i - 1] > fresh[j - 1]) {
      e[out] = e[--i];
    } else {
      e[out] = fresh[--j];
    }
  }
  ix.sorted = ix.size;
}

void settle(staff_register& reg, std::size_t place) {
  settle(reg.index.modes[place], reg.index.merge_room);
}

// Slot k joins the keys of every mode, among the unsorted ones.
void file_slot(staff_register& reg, std::int32_t k) {
  const staff_info& r = reg.staffs[static_cast<std::size_t>(k)];
  for (const io::search_mode mode : every_mode) {
    key_index& ix = reg.index.modes[*mode_place(mode)];
    ix.entries[static_cast<std::size_t>(ix.size++)] = entry_of(record_key(mode, r), k);
  }
}

}  // namespace

// Least significant byte first, each pass a stable counting sort from one array into the
// other, the four bytes' counts taken in one pass before; the passes end in sorted, a last
// copy taking them there where they end in the entries' own room. A byte that every entry
// has alike (the high bytes of staff numbers entered in order) costs no pass.
void sort_by_keys(std::span<std::uint64_t> entries, std::span<std::uint64_t> sorted) {
  if (entries.empty()) return;
  constexpr std::size_t key_bytes = 4;
  std::array<std::array<std::uint32_t, 256>, key_bytes> counts{};
  for (const std::uint64_t entry : entries) {
    for (std::size_t b = 0; b < key_bytes; ++b) ++counts[b][(entry >> (32 + 8 * b)) & 0xFF];
  }
  std::span<std::uint64_t> from = entries;
  std::span<std::uint64_t> to = sorted.first(entries.size());
  for (std::size_t b = 0; b < key_bytes; ++b) {
    std::array<std::uint32_t, 256>& places = counts[b];
    const unsigned shift = 32 + 8 * static_cast<unsigned>(b);
    if (places[(from.front() >> shift) & 0xFF] == from.size()) continue;
    std::uint32_t place = 0;
    for (std::uint32_t& count : places) place += std::exchange(count, place);
    for (const std::uint64_t entry : from) to[places[(entry >> shift) & 0xFF]++] = entry;
    std::swap(from, to);
  }
  if (from.data() != sorted.data()) std::copy(from.begin(), from.end(), sorted.begin());
}

// The range to look in halves at each step, to its upper half where the comparison says so:
// a choice of one pointer or another, made without a branch.
const std::uint64_t* first_not_below(std::span<const std::uint64_t> sorted, std::uint64_t entry) {
  const std::uint64_t* base = sorted.data();
  std::size_t n = sorted.size();
  if (n == 0) return base;
  while (n > 1) {
    const std::size_t half = n / 2;
    base = base[half] < entry ? base + half : base;
    n -= half;
  }
  return base + (*base < entry);
}

slots_overwritten::keys slots_overwritten::keys_of(const staff_info& record) {
  keys k{};
  for (const io::search_mode mode : every_mode) k[*mode_place(mode)] = record_key(mode, record);
  return k;
}

void index_entered(staff_register& reg) { file_slot(reg, reg.count - 1); }

void index_settle(staff_register& reg) {
  for (std::size_t place = 0; place < reg.index.modes.size(); ++place) settle(reg, place);
}

void index_deleting(staff_register& reg, std::int32_t k) {
  index_settle(reg);
  const staff_info& r = reg.staffs[static_cast<std::size_t>(k)];
  for (const io::search_mode mode : every_mode) {
    key_index& ix = reg.index.modes[*mode_place(mode)];
    const std::uint64_t leaving = entry_of(record_key(mode, r), k);
    // One pass drops the entry and moves every later slot down; a key's slots keep their order.
    std::size_t out = 0;
    for (const std::uint64_t entry : held(ix)) {
      if (entry == leaving) continue;
      ix.entries[out++] = slot_of(entry) > k ? entry - 1 : entry;
    }
    ix.sorted = ix.size = static_cast<std::int32_t>(out);
  }
}

void index_rebuild(staff_register& reg) {
  for (key_index& ix : reg.index.modes) ix.sorted = ix.size = 0;
  for (std::int32_t k = 0; k < reg.count; ++k) file_slot(reg, k);
  index_settle(reg);
}

field_change::field_change(staff_register& reg, std::int32_t k, io::search_mode mode)
    : reg_(reg), k_(k), mode_(mode) {
  settle(reg_, *mode_place(mode_));
  before_ = record_key(mode_, reg_.staffs[static_cast<std::size_t>(k_)]);
}

field_change::~field_change() {
  const std::uint32_t after = record_key(mode_, reg_.staffs[static_cast<std::size_t>(k_)]);
  if (after == before_) return;
  key_index& ix = reg_.index.modes[*mode_place(mode_)];
  const std::span<std::uint64_t> entries = held(ix);
  // The slot's entry moves from where its old key sorts to where its new one does; the
  // entries between shift by one place.
  const auto old_place = std::lower_bound(entries.begin(), entries.end(), entry_of(before_, k_));
  const std::uint64_t moved = entry_of(after, k_);
  const auto new_place = std::lower_bound(entries.begin(), entries.end(), moved);
  if (new_place > old_place) {
    std::copy(old_place + 1, new_place, old_place);
    *(new_place - 1) = moved;
  } else {
    std::copy_backward(new_place, old_place, old_place + 1);
    *new_place = moved;
  }
}

std::optional<key_entries> entries_for(const staff_register& reg, const query& q) {
  const std::optional<std::size_t> place = mode_place(q.mode);
  if (!place) return std::nullopt;
  std::uint32_t key = static_cast<std::uint32_t>(q.number);
  if (q.mode != io::search_mode::number) {
    if (!q.text_fits) return std::nullopt;  // matches nothing
    key = text_key(std::string_view(q.text.data(), q.text_size));
  }
  const key_index& ix = reg.index.modes[*place];
  const auto sorted = std::span(ix.entries).first(static_cast<std::size_t>(ix.sorted));
  const std::uint64_t* const first = first_not_below(sorted, entry_of(key, 0));
  // The key's entries end where the search will have gone through them anyway.
  const std::uint64_t* end = first;
  while (end != sorted.data() + sorted.size() && (*end >> 32) == key) ++end;
  return key_entries{{first, end},
                     std::span(ix.entries)
                         .subspan(static_cast<std::size_t>(ix.sorted),
                                  static_cast<std::size_t>(ix.size - ix.sorted)),
                     key};
}

}  // namespace records
