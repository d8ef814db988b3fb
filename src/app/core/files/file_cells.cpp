// The cells a data-sheet file brings into the sheet: the file kinds, the
// forms the readers give (columns, a list of cells, a dense table) and the
// conversions between them, how a cell is named in messages, and loading a
// file's cells into the sheet.  Nothing here reads or writes a file.
#include "app/core/files/file_cells.h"

#include <algorithm>
#include <filesystem>

namespace {

std::string lowerAscii(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

using Numbers = SheetStore::ColumnNumbers;

FileColumns columnsOfCells(const FileCells& fc) {
  FileColumns out;
  for (const auto& c : fc.cells) {
    if (c.text.empty() || c.row < 0 || c.col < 1) continue;
    if (out.columns.size() <= static_cast<size_t>(c.col)) out.columns.resize(static_cast<size_t>(c.col) + 1);
    out.columns[static_cast<size_t>(c.col)].set(static_cast<size_t>(c.row), c.text);
    ++out.cells;
    out.textBytes += static_cast<long long>(c.text.size());
  }
  out.rows = fc.rows;
  out.cols = fc.cols;
  return out;
}
}  // namespace

SheetFileKind sheetFileKindOf(const std::string& path) {
  const std::string name = lowerAscii(std::filesystem::path(path).filename().string());
  auto ends = [&](const char* e) {
    const size_t k = std::char_traits<char>::length(e);
    return name.size() > k && name.compare(name.size() - k, k, e) == 0;
  };
  if (ends(".xlsx")) return SheetFileKind::Xlsx;
  if (ends(".csv")) return SheetFileKind::Csv;
  if (ends(".xml")) return SheetFileKind::Xml;
  return SheetFileKind::None;
}

void FileCells::add(int row, int col, std::string text) {
  rows = std::max(rows, row);
  cols = std::max(cols, col);
  cells.push_back({row, col, std::move(text)});
}

TextTable denseTable(const FileCells& fc) {
  TextTable t(static_cast<size_t>(fc.rows));
  for (const auto& c : fc.cells) {
    auto& line = t[static_cast<size_t>(c.row - 1)];
    if (static_cast<int>(line.size()) < c.col) line.resize(static_cast<size_t>(c.col));
    line[static_cast<size_t>(c.col - 1)] = c.text;
  }
  return t;
}

std::string cellPlace(int col, int row) {
  const std::string c = "C" + std::to_string(col) + "列";
  return row <= 1 ? c + "的变量名" : c + "第" + std::to_string(row - 1) + "行";
}

FileCells fileCellsOf(const FileColumns& fc) {
  FileCells out;
  out.cells.reserve(static_cast<size_t>(std::max(fc.cells, 0LL)));
  for (size_t c = 1; c < fc.columns.size(); ++c) {
    const TextColumn& col = fc.columns[c];
    for (size_t r = 0; r < col.size(); ++r)
      if (!col.emptyAt(r)) out.cells.push_back({static_cast<int>(r), static_cast<int>(c), std::string(col.at(r))});
  }
  out.rows = fc.rows;
  out.cols = fc.cols;
  return out;
}

void loadCellsIntoSheet(SheetStore& s, FileColumns&& fc) {
  // Columns that hold data now: those the file leaves empty are unticked
  // afterwards (from C3 on, as a deletion does), so a stale tick cannot make
  // every row incomplete for the row-wise reading.
  std::vector<int> hadData;
  for (int c = 1; c < s.colCount(); ++c)
    if (s.lastRowOf(c) >= 2) hadData.push_back(c);
  s.clearCells();
  s.ensureSize(fc.cols + 1, fc.rows + 2);
  const bool rules = s.sheetRules();
  std::vector<int> dataCols;
  const size_t last = std::min(fc.columns.size(), static_cast<size_t>(std::max(fc.cols, 0)) + 1);
  for (size_t c = 1; c < last; ++c) {
    TextColumn& col = fc.columns[c];
    col.trimTrailingEmpty();
    if (col.size() == 0) continue;
    Numbers* nums = c < fc.numbers.size() && fc.numbers[c].kind.size() == col.size() &&
                            fc.numbers[c].value.size() == col.size()
                        ? &fc.numbers[c]
                        : nullptr;
    const size_t lastRow = col.size() - 1;
    if (rules && lastRow >= 2) {
      // The sheet rules: "*" in every gap above the column's last value, and
      // the column is ticked (below, once every column is in place).
      for (size_t r = 2; r < lastRow; ++r)
        if (col.emptyAt(r)) {
          col.set(r, "*");
          if (nums) {
            nums->kind[r] = SheetStore::kCellText;
            nums->value[r] = 0.0;
          }
        }
      dataCols.push_back(static_cast<int>(c));
    }
    if (nums)
      s.replaceColumn(static_cast<int>(c), std::move(col), std::move(*nums));
    else
      s.replaceColumn(static_cast<int>(c), std::move(col));
  }
  fc = FileColumns{};
  if (s.chooser) {
    for (int c : dataCols) s.chooser->tick(c);
    for (int c : hadData)
      if (c >= 3 && s.lastRowOf(c) < 2) s.chooser->untick(c);
  }
}

void loadCellsIntoSheet(SheetStore& s, const FileCells& fc) { loadCellsIntoSheet(s, columnsOfCells(fc)); }

// The dense table of a file's columns.
TextTable denseTable(const FileColumns& fc) {
  TextTable t(static_cast<size_t>(std::max(fc.rows, 0)));
  for (size_t c = 1; c < fc.columns.size(); ++c) {
    const TextColumn& col = fc.columns[c];
    for (size_t r = 1; r < col.size() && r <= t.size(); ++r) {
      if (col.emptyAt(r)) continue;
      auto& line = t[r - 1];
      if (line.size() < c) line.resize(c);
      line[c - 1] = std::string(col.at(r));
    }
  }
  return t;
}

void loadTableIntoSheet(SheetStore& s, const TextTable& t) {
  FileColumns fc;
  size_t w = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    w = std::max(w, t[i].size());
    for (size_t j = 0; j < t[i].size(); ++j) {
      if (t[i][j].empty()) continue;
      if (fc.columns.size() <= j + 1) fc.columns.resize(j + 2);
      fc.columns[j + 1].set(i + 1, t[i][j]);
      ++fc.cells;
    }
  }
  fc.rows = static_cast<int>(t.size());
  fc.cols = static_cast<int>(w);
  loadCellsIntoSheet(s, std::move(fc));
}

bool tableHasCells(const TextTable& t) {
  for (const auto& row : t)
    for (const auto& cell : row)
      if (!cell.empty()) return true;
  return false;
}

const char* const kNoDataInFile = "文件中没有数据，表格保持不变。";

TextTable sheetUsedTable(const SheetStore& s) {
  TextTable t;
  const int lastR = s.lastUsedRow(), lastC = s.lastUsedCol();
  if (lastR < 1 || lastC < 1) return t;
  t.resize(lastR);
  for (int r = 1; r <= lastR; ++r) {
    auto& row = t[r - 1];
    row.resize(lastC);
    for (int c = 1; c <= lastC; ++c) row[c - 1] = s.cell(c, r);
  }
  return t;
}
