/*
 * Keeps dead_, the count of block bytes no row refers to, in step with writes, cuts and joins of a
 * column, so that wasted space can be reclaimed. Longer texts pass through store, which appends
 * them and turns to compact when 32-bit offsets would run out; set and resize also compact once
 * the waste is large. Moving or inserting rows rearranges the refs alone. Since compact rewrites
 * offsets and replaces the block, a view taken before a call that may reach it is stale
 * afterwards.
 */
#include "app/core/text_column.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {
// Offsets and lengths in Ref are 32-bit, so the block may not outgrow what they can address.
constexpr size_t kMaxBlock = std::numeric_limits<uint32_t>::max();
}  // namespace

uint32_t TextColumn::store(std::string_view text) {
  if (text.empty()) return 0;
  // The text may lie in the block itself (a row copied to another row):
  // take it out before the block can move.
  const bool inside = !block_.empty() && text.data() >= block_.data() &&
                      text.data() < block_.data() + block_.size();
  if (inside) {
    const std::string copy(text);
    return store(copy);
  }
  if (block_.size() + text.size() > kMaxBlock) compact(text.size());
  if (block_.size() + text.size() > kMaxBlock)
    throw std::length_error("a column holds more than 4 GiB of text");
  const auto off = static_cast<uint32_t>(block_.size());
  block_.append(text);
  return off;
}

void TextColumn::set(size_t r, std::string_view text) {
  if (r >= refs_.size()) {
    if (text.empty()) return;
    refs_.resize(r + 1);
  }
  Ref& x = refs_[r];
  // A row of 5 bytes rewritten with 2 keeps its offset and adds 3 to dead_. This path does not
  // compact, so a text viewing this block stays readable.
  if (text.size() <= x.len) {
    // Reuse the row's own bytes (memmove: the text may overlap them).
    if (!text.empty()) std::char_traits<char>::move(block_.data() + x.off, text.data(), text.size());
    dead_ += x.len - text.size();
    x.len = static_cast<uint32_t>(text.size());
    if (x.len == 0) x.off = 0;
    return;
  }
  const size_t oldLen = x.len;
  const uint32_t off = store(text);   // may compact: refs_[r] is reread below
  Ref& y = refs_[r];
  // Counted only after store: a compaction in there resets dead_ to 0 but still carries the old
  // text along, as the row keeps its old ref until now.
  dead_ += oldLen;
  y.off = off;
  y.len = static_cast<uint32_t>(text.size());
  // With 5000 dead bytes a block of 9000 is compacted and one of 12000 is not; the 4096 floor
  // spares small columns frequent rebuilding.
  if (dead_ > 4096 && dead_ * 2 > block_.size()) compact(0);
}

void TextColumn::pushBackSlow(std::string_view text) {
  const uint32_t off = store(text);
  refs_.push_back({off, static_cast<uint32_t>(text.size())});
}

void TextColumn::appendRows(size_t at, TextColumn&& tail, size_t from) {
  resize(at);
  if (from >= tail.refs_.size()) {
    tail.clear();
    return;
  }
  if (&tail == this || block_.size() + tail.block_.size() > kMaxBlock) {
    // Row by row (the block compacts itself on the way if it must).
    const TextColumn t = std::move(tail);
    tail.clear();
    for (size_t r = from; r < t.size(); ++r) push_back(t.at(r));
    return;
  }
  const size_t base = block_.size();
  block_.append(tail.block_);
  // The tail's block came over whole, so its own dead bytes and the texts of the rows skipped
  // before `from` are waste here too.
  size_t dropped = tail.dead_;
  for (size_t r = 0; r < from; ++r) dropped += tail.refs_[r].len;
  dead_ += dropped;
  refs_.reserve(at + tail.refs_.size() - from);
  for (size_t r = from; r < tail.refs_.size(); ++r) {
    const Ref x = tail.refs_[r];
    // With base 100, a text at offset 7 in the tail is now at 107; empty rows keep offset 0.
    refs_.push_back({x.len ? static_cast<uint32_t>(x.off + base) : 0u, x.len});
  }
  tail.clear();
}

void TextColumn::resize(size_t rows) {
  if (rows < refs_.size()) {
    for (size_t r = rows; r < refs_.size(); ++r) dead_ += refs_[r].len;
    refs_.resize(rows);
    if (refs_.empty()) {
      clear();
      return;
    }
    if (dead_ > 4096 && dead_ * 2 > block_.size()) compact(0);
  } else {
    refs_.resize(rows);
  }
}

void TextColumn::trimTrailingEmpty() {
  size_t n = refs_.size();
  while (n > 0 && refs_[n - 1].len == 0) --n;
  if (n != refs_.size()) refs_.resize(n);
  if (refs_.empty()) clear();
}

void TextColumn::reserve(size_t rows, size_t bytes) {
  refs_.reserve(rows);
  block_.reserve(std::min(bytes, kMaxBlock));
}

void TextColumn::clear() {
  std::string().swap(block_);
  std::vector<Ref>().swap(refs_);
  dead_ = 0;
}

void TextColumn::moveRow(size_t from, size_t to) {
  const size_t need = std::max(from, to) + 1;
  if (refs_.size() < need) refs_.resize(need);
  // A rotation by one place: moving row 1 to 3 turns A B C D into A C D B.
  if (from < to)
    std::rotate(refs_.begin() + static_cast<std::ptrdiff_t>(from),
                refs_.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                refs_.begin() + static_cast<std::ptrdiff_t>(to) + 1);
  else if (to < from)
    std::rotate(refs_.begin() + static_cast<std::ptrdiff_t>(to),
                refs_.begin() + static_cast<std::ptrdiff_t>(from),
                refs_.begin() + static_cast<std::ptrdiff_t>(from) + 1);
}

void TextColumn::insertEmptyRows(size_t at, size_t count) {
  if (count == 0) return;
  at = std::min(at, refs_.size());
  if (refs_.capacity() < refs_.size() + count) {
    // grown to the exact size: a column of a pasted block is full already
    std::vector<Ref> grown;
    grown.reserve(refs_.size() + count);
    grown.insert(grown.end(), refs_.begin(), refs_.begin() + static_cast<std::ptrdiff_t>(at));
    grown.insert(grown.end(), count, Ref{});
    grown.insert(grown.end(), refs_.begin() + static_cast<std::ptrdiff_t>(at), refs_.end());
    refs_.swap(grown);
    return;
  }
  refs_.insert(refs_.begin() + static_cast<std::ptrdiff_t>(at), count, Ref{});
}

void TextColumn::compact(size_t extra) {
  std::string fresh;
  fresh.reserve(block_.size() - dead_ + extra);
  for (Ref& x : refs_) {
    if (x.len == 0) continue;
    const auto off = static_cast<uint32_t>(fresh.size());
    fresh.append(block_, x.off, x.len);
    x.off = off;
  }
  block_.swap(fresh);
  dead_ = 0;
}

bool TextColumn::operator==(const TextColumn& o) const {
  // Running to the longer size lets at() supply empty texts, so columns that differ only in
  // trailing empty rows are equal.
  const size_t n = std::max(size(), o.size());
  for (size_t r = 0; r < n; ++r)
    if (at(r) != o.at(r)) return false;
  return true;
}
