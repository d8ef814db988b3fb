#include "app/core/sheet_store.h"

#include <algorithm>

#include "app/core/sheet_numtest.h"

// ---------------------------------------------------------------- chooser

void ColumnChooser::reset() {
  items_ = {{1, true}, {2, true}, {3, false}, {4, false}};
  reindex();
  changed();
}

void ColumnChooser::reindex() {
  where_.clear();
  maxCol_ = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    const int col = items_[i].col;
    if (static_cast<int>(where_.size()) <= col) where_.resize(static_cast<size_t>(col) + 1, -1);
    where_[static_cast<size_t>(col)] = static_cast<int>(i);
    maxCol_ = std::max(maxCol_, col);
  }
}

int ColumnChooser::indexOf(int col) const {
  return col >= 0 && col < static_cast<int>(where_.size()) ? where_[static_cast<size_t>(col)] : -1;
}

bool ColumnChooser::isTicked(int col) const {
  const int i = indexOf(col);
  return i >= 0 && items_[i].ticked;
}

void ColumnChooser::tick(int col) {
  if (col < 1) return;
  const int i = indexOf(col);
  if (i >= 0) {
    if (!items_[i].ticked) {
      items_[i].ticked = true;
      changed();
    }
    return;
  }
  if (col > maxCol_) {
    // Appending keeps every other item where it is.
    if (static_cast<int>(where_.size()) <= col) where_.resize(static_cast<size_t>(col) + 1, -1);
    for (int c = maxCol_ + 1; c <= col; ++c) {
      where_[static_cast<size_t>(c)] = static_cast<int>(items_.size());
      items_.push_back({c, c == col});
    }
    maxCol_ = col;
  } else {
    auto pos = std::find_if(items_.begin(), items_.end(),
                            [col](const Item& it) { return it.col > col; });
    items_.insert(pos, {col, true});
    reindex();
  }
  changed();
}

void ColumnChooser::untick(int col) {
  const int i = indexOf(col);
  if (i >= 0 && items_[i].ticked) {
    items_[i].ticked = false;
    changed();
  }
}

void ColumnChooser::setTickedAt(int index, bool ticked) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  if (items_[index].ticked == ticked) return;
  items_[index].ticked = ticked;
  changed();
}

void ColumnChooser::setItems(const std::vector<Item>& items) {
  items_.clear();
  where_.clear();
  for (const auto& it : items)
    if (it.col >= 1 && indexOf(it.col) < 0) {
      items_.push_back(it);
      if (static_cast<int>(where_.size()) <= it.col) where_.resize(static_cast<size_t>(it.col) + 1, -1);
      where_[static_cast<size_t>(it.col)] = static_cast<int>(items_.size()) - 1;
    }
  reindex();
  changed();
}

std::vector<int> ColumnChooser::tickedColumns() const {
  // Items are unique by column, so every ticked item is listed once.
  std::vector<int> out;
  for (const auto& it : items_)
    if (it.ticked) out.push_back(it.col);
  return out;
}

// ---------------------------------------------------------------- store

namespace {
const std::string kEmpty;
const std::string kStar = "*";
}  // namespace

SheetStore::SheetStore(int cols, int rows, bool sheetRules)
    : colCount_(std::max(cols, 0)), rowCount_(std::max(rows, 0)), sheetRules_(sheetRules) {
  cols_.resize(colCount_);
}

const std::string& SheetStore::cell(int c, int r) const {
  if (c < 0 || c >= colCount_ || r < 0 || r >= rowCount_) return kEmpty;
  const auto& v = cols_[c];
  return r < static_cast<int>(v.size()) ? v[r] : kEmpty;
}

void SheetStore::touch(int c, int r) {
  if (dirty_.empty()) {
    dirty_ = {c, r, c, r};
    return;
  }
  dirty_.left = std::min(dirty_.left, c);
  dirty_.right = std::max(dirty_.right, c);
  dirty_.top = std::min(dirty_.top, r);
  dirty_.bottom = std::max(dirty_.bottom, r);
}

const SheetStore::ColumnNumbers& SheetStore::numbers(int c) const {
  static const ColumnNumbers kNone;
  if (c < 0 || c >= colCount_) return kNone;
  if (numBuilt_.size() != static_cast<size_t>(colCount_)) {
    numBuilt_.assign(static_cast<size_t>(colCount_), 0);
    numCache_.assign(static_cast<size_t>(colCount_), ColumnNumbers());
  }
  ColumnNumbers& n = numCache_[static_cast<size_t>(c)];
  if (numBuilt_[static_cast<size_t>(c)]) return n;
  const auto& v = cols_[static_cast<size_t>(c)];
  const size_t rows = std::min(v.size(), static_cast<size_t>(rowCount_));
  n.kind.assign(rows, kCellEmpty);
  n.value.assign(rows, 0.0);
  for (size_t r = 0; r < rows; ++r) {
    if (v[r].empty()) continue;
    n.kind[r] = isNumberText(v[r], &n.value[r]) ? kCellNumber : kCellText;
  }
  numBuilt_[static_cast<size_t>(c)] = 1;
  return n;
}

CellRect SheetStore::takeDirty() {
  CellRect d = dirty_;
  dirty_ = CellRect{};
  return d;
}

void SheetStore::ensureCol(int c) {
  if (c >= colCount_) setColCount(c + 1);
}

void SheetStore::setCellRaw(int c, int r, std::string text) {
  cellsChanged();
  if (c < 0 || r < 0) return;
  ensureSize(c + 1, r + 1);
  auto& v = cols_[c];
  if (text.empty()) {
    if (r < static_cast<int>(v.size())) {
      v[r].clear();
      while (!v.empty() && v.back().empty()) v.pop_back();
      touch(c, r);
    }
    return;
  }
  if (r >= static_cast<int>(v.size())) v.resize(r + 1);
  v[r] = std::move(text);
  touch(c, r);
}

void SheetStore::setCell(int c, int r, std::string text) {
  cellsChanged();
  if (c < 0 || r < 0) return;
  if (!sheetRules_ || c < 1 || r < 2) {
    setCellRaw(c, r, std::move(text));
    return;
  }
  ensureSize(c + 1, r + 1);
  auto& v = cols_[c];
  const int last = static_cast<int>(v.size()) - 1;   // last non-empty row, any row
  const int lastData = last >= 2 ? last : 1;
  if (!text.empty()) {
    if (r > lastData) {
      v.resize(r + 1);
      for (int rr = lastData + 1; rr < r; ++rr) v[rr] = kStar;
      if (lastData + 1 < r) touch(c, lastData + 1);
    }
    v[r] = std::move(text);
    touch(c, r);
    if (chooser) chooser->tick(c);
    return;
  }
  if (r < lastData) {
    v[r] = kStar;   // a gap above the column's lowest value
    touch(c, r);
  } else if (r == lastData) {
    setCellRaw(c, r, std::string());
  }
}

void SheetStore::tidyColumn(int c) {
  cellsChanged();
  if (!sheetRules_ || c < 1 || c >= colCount_) return;
  auto& v = cols_[c];
  const int last = static_cast<int>(v.size()) - 1;
  if (last < 2) return;
  for (int r = 2; r < last; ++r)
    if (v[r].empty()) {
      v[r] = kStar;
      touch(c, r);
    }
  if (chooser) chooser->tick(c);
}

void SheetStore::setColCount(int n) {
  cellsChanged();
  n = std::max(n, 0);
  if (n == colCount_) return;
  cols_.resize(n);
  colCount_ = n;
}

void SheetStore::setRowCount(int n) {
  cellsChanged();
  n = std::max(n, 0);
  if (n < rowCount_) {
    for (auto& v : cols_) {
      if (static_cast<int>(v.size()) > n) v.resize(n);
      while (!v.empty() && v.back().empty()) v.pop_back();
    }
  }
  rowCount_ = n;
}

void SheetStore::setDataRowCount(int rowNum) {
  setRowCount(std::max(std::max(rowNum, 0) + 2, lastUsedRow() + 1));
}

void SheetStore::replaceColumn(int c, std::vector<std::string>&& cells) {
  cellsChanged();
  if (c < 1) return;
  while (!cells.empty() && cells.back().empty()) cells.pop_back();
  ensureSize(c + 1, static_cast<int>(cells.size()));
  auto& v = cols_[c];
  const int rows = static_cast<int>(std::max(v.size(), cells.size()));
  v = std::move(cells);
  if (rows > 0) {
    touch(c, 0);
    touch(c, rows - 1);
  }
}

void SheetStore::replaceColumn(int c, TextColumn&& cells) {
  std::vector<std::string> v(cells.size());
  for (size_t r = 0; r < v.size(); ++r) v[r] = std::string(cells.at(r));
  cells.clear();
  replaceColumn(c, std::move(v));
}

void SheetStore::replaceColumn(int c, TextColumn&& cells, ColumnNumbers&& numbers) {
  replaceColumn(c, std::move(cells));
  (void)numbers;   // worked out again on demand
}

void SheetStore::reserveColumn(int c, int rows) {
  if (c >= 0 && c < colCount_ && rows > 0) cols_[c].reserve(static_cast<size_t>(rows));
}

void SheetStore::ensureSize(int cols, int rows) {
  if (cols > colCount_) setColCount(cols);
  if (rows > rowCount_) setRowCount(rows);
}

int SheetStore::lastUsedRow() const {
  int best = 0;
  for (int c = 1; c < colCount_; ++c) best = std::max(best, static_cast<int>(cols_[c].size()) - 1);
  return best >= 1 ? best : 0;
}

int SheetStore::lastUsedCol() const {
  for (int c = colCount_ - 1; c >= 1; --c)
    if (cols_[c].size() > 1) return c;   // some row >= 1 is non-empty
  return 0;
}

int SheetStore::lastRowOf(int c) const {
  if (c < 0 || c >= colCount_) return -1;
  return static_cast<int>(cols_[c].size()) - 1;
}

void SheetStore::clearCells() { clearFrom(1, 0); }

void SheetStore::clearFrom(int firstCol, int firstRow) {
  cellsChanged();
  for (int c = std::max(firstCol, 0); c < colCount_; ++c) {
    auto& v = cols_[c];
    if (static_cast<int>(v.size()) > firstRow) {
      touch(c, firstRow);
      touch(c, static_cast<int>(v.size()) - 1);
      v.resize(std::max(firstRow, 0));
      while (!v.empty() && v.back().empty()) v.pop_back();
    }
  }
}

void SheetStore::clearColumn(int c, int firstRow) {
  cellsChanged();
  if (c < 0 || c >= colCount_) return;
  auto& v = cols_[c];
  firstRow = std::max(firstRow, 0);
  if (static_cast<int>(v.size()) > firstRow) {
    touch(c, firstRow);
    touch(c, static_cast<int>(v.size()) - 1);
    v.resize(firstRow);
    while (!v.empty() && v.back().empty()) v.pop_back();
  }
}

void SheetStore::moveColumn(int from, int to) {
  cellsChanged();
  if (from < 0 || to < 0 || from >= colCount_ || to >= colCount_ || from == to) return;
  auto tmp = std::move(cols_[from]);
  cols_.erase(cols_.begin() + from);
  cols_.insert(cols_.begin() + to, std::move(tmp));
  touch(std::min(from, to), 0);
  touch(std::max(from, to), std::max(rowCount_ - 1, 0));
  if (sheetRules_)
    for (int c = std::min(from, to); c <= std::max(from, to); ++c) tidyColumn(c);
}

void SheetStore::moveRow(int from, int to) {
  cellsChanged();
  if (from < 0 || to < 0 || from >= rowCount_ || to >= rowCount_ || from == to) return;
  for (int c = 0; c < colCount_; ++c) {
    auto& v = cols_[c];
    const int need = std::max(from, to) + 1;
    if (static_cast<int>(v.size()) < need) {
      if (static_cast<int>(v.size()) <= std::min(from, to)) continue;   // both empty
      v.resize(need);
    }
    auto tmp = std::move(v[from]);
    v.erase(v.begin() + from);
    v.insert(v.begin() + to, std::move(tmp));
    while (!v.empty() && v.back().empty()) v.pop_back();
  }
  touch(1, std::min(from, to));
  touch(std::max(colCount_ - 1, 1), std::max(from, to));
  if (sheetRules_)
    for (int c = 1; c < colCount_; ++c) tidyColumn(c);
}
