#include "app/core/sheet_clip.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

std::string selectionText(const SheetStore& s, const CellRect& sel) {
  std::string out;
  if (sel.empty()) return out;
  for (int r = sel.top; r <= sel.bottom; ++r) {
    for (int c = sel.left; c <= sel.right; ++c) {
      if (c > sel.left) out += '\t';
      out += s.cell(c, r);
    }
    out += "\r\n";
  }
  return out;
}

TextTable parseTabText(std::string_view text) {
  TextTable t;
  const size_t len = text.size();
  size_t i = 0;
  if (len == 0) return t;
  std::vector<std::string> line;
  auto isEol = [&](size_t p) { return p >= len || text[p] == '\r' || text[p] == '\n'; };
  while (i <= len) {
    // one field starting at i
    std::string field;
    bool quotedOk = false;
    if (i < len && text[i] == '"') {
      // try a quoted field
      std::string q;
      size_t p = i + 1;
      bool closed = false;
      while (p < len) {
        if (text[p] == '"') {
          if (p + 1 < len && text[p + 1] == '"') {
            q += '"';
            p += 2;
            continue;
          }
          closed = true;
          ++p;
          break;
        }
        q += text[p++];
      }
      if (closed && (p >= len || text[p] == '\t' || isEol(p))) {
        field = std::move(q);
        i = p;
        quotedOk = true;
      }
    }
    if (!quotedOk) {
      size_t p = i;
      while (p < len && text[p] != '\t' && text[p] != '\r' && text[p] != '\n') ++p;
      field.assign(text.substr(i, p - i));
      i = p;
    }
    line.push_back(std::move(field));
    if (i >= len) {
      t.push_back(std::move(line));
      break;
    }
    if (text[i] == '\t') {
      ++i;
      if (i >= len) {   // a trailing TAB ends with an empty field
        line.emplace_back();
        t.push_back(std::move(line));
        break;
      }
      continue;
    }
    // line break
    if (text[i] == '\r' && i + 1 < len && text[i + 1] == '\n') ++i;
    ++i;
    const size_t width = line.size();
    t.push_back(std::move(line));
    line = std::vector<std::string>();
    line.reserve(width);
    if (i >= len) break;   // a final line break makes no extra line
  }
  return t;
}

namespace {
// pasteTable's work; with `kMove` the fields are moved into the sheet and
// each line of `t` is released once written.
template <bool kMove, class Table>
void pasteRows(SheetStore& s, int col, int row, Table& t, bool grow) {
  if (t.empty()) return;
  if (grow) {
    size_t w = 0;
    for (const auto& l : t) w = std::max(w, l.size());
    s.ensureSize(col + static_cast<int>(w), row + static_cast<int>(t.size()));
  }
  int maxC = -1;
  size_t w = 0;
  for (const auto& l : t) w = std::max(w, l.size());
  const int rowsNeeded = std::min(row + static_cast<int>(t.size()), s.rowCount());
  for (int c = col; c < col + static_cast<int>(w) && c < s.colCount(); ++c)
    if (s.lastRowOf(c) < rowsNeeded) s.reserveColumn(c, rowsNeeded);
  for (size_t i = 0; i < t.size(); ++i) {
    const int r = row + static_cast<int>(i);
    if (r >= s.rowCount()) break;
    for (size_t j = 0; j < t[i].size(); ++j) {
      const int c = col + static_cast<int>(j);
      if (c >= s.colCount()) break;
      if constexpr (kMove)
        s.setCellRaw(c, r, std::move(t[i][j]));
      else
        s.setCellRaw(c, r, t[i][j]);
      maxC = std::max(maxC, c);
    }
    if constexpr (kMove) std::vector<std::string>().swap(t[i]);
  }
  for (int c = col; c <= maxC; ++c) s.tidyColumn(c);
}

// Hands the memory freed by a large paste's text table back to the system:
// the table's many small blocks would otherwise stay resident beside the
// sheet that now holds the cells.
void releaseFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}
}  // namespace

void pasteTable(SheetStore& s, int col, int row, const TextTable& t, bool grow) {
  pasteRows<false>(s, col, row, t, grow);
}

void pasteTable(SheetStore& s, int col, int row, TextTable&& t, bool grow) {
  pasteRows<true>(s, col, row, t, grow);
  TextTable().swap(t);
  releaseFreedMemory();
}

void ctrlVPaste(SheetStore& s, const CellRect& sel, const TextTable& t) {
  if (t.empty() || sel.empty()) return;
  const int L = static_cast<int>(t.size());
  const int left = std::max(sel.left, 0), top = std::max(sel.top, 0);
  const int w = sel.right - sel.left, h = sel.bottom - sel.top;
  if (s.rowCount() < top + L) s.setRowCount(top + L);
  if (w == 0 && h > 0) {
    for (int i = 0; i <= h; ++i) {
      const int r = top + i;
      if (r >= s.rowCount()) break;
      const auto& line = t[i % L];
      s.setCellRaw(left, r, line.empty() ? std::string() : line[0]);
    }
    s.tidyColumn(left);
    return;
  }
  size_t fields = 0;
  for (const auto& l : t) fields += l.size();
  if (fields == 1) {
    const std::string& v = t[0][0];
    for (int c = left; c <= sel.right; ++c) {
      for (int r = top; r <= sel.bottom && r < s.rowCount(); ++r) s.setCellRaw(c, r, v);
      s.tidyColumn(c);
    }
    return;
  }
  pasteTable(s, left, top, t, true);
}

void ctrlVPaste(SheetStore& s, const CellRect& sel, TextTable&& t) {
  size_t fields = 0;
  for (const auto& l : t) fields += l.size();
  const bool oneColumn = sel.right == sel.left && sel.bottom > sel.top;
  if (t.empty() || sel.empty() || oneColumn || fields == 1) {
    ctrlVPaste(s, sel, static_cast<const TextTable&>(t));
    return;
  }
  const int L = static_cast<int>(t.size());
  const int top = std::max(sel.top, 0);
  if (s.rowCount() < top + L) s.setRowCount(top + L);
  pasteTable(s, std::max(sel.left, 0), top, std::move(t), true);
}

void deleteSelection(SheetStore& s, const CellRect& sel, ColumnChooser* chooser) {
  if (sel.empty()) return;
  for (int c = sel.left; c <= sel.right; ++c)
    for (int r = sel.top; r <= sel.bottom; ++r) s.setCellRaw(c, r, std::string());
  if (!s.sheetRules()) return;
  for (int c = std::max(sel.left, 1); c <= sel.right && c < s.colCount(); ++c) {
    s.tidyColumn(c);   // gaps left above remaining values become "*"
    int k = 0, l = 0;
    const int last = std::min(s.lastRowOf(c), s.rowCount() - 1);
    for (int r = 2; r <= last; ++r) {
      const std::string_view t = s.cell(c, r);
      if (t.empty()) continue;
      ++k;
      if (t != "*") ++l;
    }
    if (l == 0) s.clearColumn(c, 2);   // drops the "*" marks of a column without data
    if ((k == 0 || l == 0) && c >= 3 && chooser) chooser->untick(c);
  }
}
