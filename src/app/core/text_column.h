#pragma once
// The texts of one column of cells, kept compactly: every text lies in one
// block of bytes, and each row holds only its place in the block (8 bytes),
// so a column of a million short numbers costs its characters and 8 MB, with
// no allocation per cell.
//
// Rows from 0; a row at or beyond size() reads as the empty text.  A text
// rewritten in place of a shorter or equal one reuses its bytes; a longer one
// goes to the end of the block, and the block is compacted once more than
// half of it is unused.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TextColumn {
 public:
  TextColumn() = default;

  // Rows held (the last may be empty unless the owner trims them).
  size_t size() const { return refs_.size(); }
  bool emptyAt(size_t r) const { return r >= refs_.size() || refs_[r].len == 0; }
  // The text of row r; valid until the column next changes.
  std::string_view at(size_t r) const {
    if (r >= refs_.size()) return {};
    const Ref& x = refs_[r];
    return {block_.data() + x.off, x.len};
  }

  // Writes row r, growing the column with empty rows when needed.
  void set(size_t r, std::string_view text);
  // Appends a row.  (The usual case, a text from outside the block with room
  // left for it, is handled here, inline, for the readers that fill a column
  // cell by cell.)
  void push_back(std::string_view text) {
    const size_t off = block_.size();
    if (text.size() <= block_.capacity() - off && off + text.size() <= UINT32_MAX &&
        (text.data() + text.size() <= block_.data() || text.data() >= block_.data() + block_.capacity()) &&
        refs_.size() < refs_.capacity()) {
      block_.append(text.data(), text.size());
      refs_.push_back({text.empty() ? 0u : static_cast<uint32_t>(off), static_cast<uint32_t>(text.size())});
      return;
    }
    pushBackSlow(text);
  }
  // Rows `from` .. of `tail` become rows `at` .. of this column (which is cut
  // or grown with empty rows to `at` rows first); `tail` is left empty.  Its
  // bytes are appended in one piece (the readers join the columns they read
  // in pieces with it).
  void appendRows(size_t at, TextColumn&& tail, size_t from);
  // Cuts or grows (with empty rows) to `rows` rows.
  void resize(size_t rows);
  // Drops the empty rows at the end.
  void trimTrailingEmpty();
  // Room for `rows` rows holding `bytes` of text in all.
  void reserve(size_t rows, size_t bytes);
  void clear();
  // Moves row `from` to `to`, the rows between shift by one.
  void moveRow(size_t from, size_t to);
  // Inserts `count` empty rows before row `at` (at most size()); the texts
  // stay where they are in the block.
  void insertEmptyRows(size_t at, size_t count);

  // Bytes of text held by the rows (not counting unused block bytes).
  size_t textBytes() const { return block_.size() - dead_; }
  // Memory held, for the memory figures.
  size_t capacityBytes() const { return block_.capacity() + refs_.capacity() * sizeof(Ref); }

  bool operator==(const TextColumn& o) const;

 private:
  struct Ref {
    uint32_t off = 0;
    uint32_t len = 0;
  };
  void pushBackSlow(std::string_view text);
  // Appends text to the block and returns its offset.
  uint32_t store(std::string_view text);
  void compact(size_t extra);
  std::string block_;
  std::vector<Ref> refs_;
  size_t dead_ = 0;   // block bytes no row uses any more
};
