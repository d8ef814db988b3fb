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

namespace {
// Splits tab-separated text, handing each field to sink.field(text) (a view
// valid during the call) and each line's end to sink.endLine().
template <class Sink>
void splitTabText(std::string_view text, Sink& sink) {
  const size_t len = text.size();
  size_t i = 0;
  if (len == 0) return;
  auto isEol = [&](size_t p) { return p >= len || text[p] == '\r' || text[p] == '\n'; };
  std::string q;
  while (i <= len) {
    // one field starting at i
    bool quotedOk = false;
    if (i < len && text[i] == '"') {
      // try a quoted field
      q.clear();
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
        sink.field(std::string_view(q));
        i = p;
        quotedOk = true;
      }
    }
    if (!quotedOk) {
      size_t p = i;
      while (p < len && text[p] != '\t' && text[p] != '\r' && text[p] != '\n') ++p;
      sink.field(text.substr(i, p - i));
      i = p;
    }
    if (i >= len) {
      sink.endLine();
      break;
    }
    if (text[i] == '\t') {
      ++i;
      if (i >= len) {   // a trailing TAB ends with an empty field
        sink.field(std::string_view());
        sink.endLine();
        break;
      }
      continue;
    }
    // line break
    if (text[i] == '\r' && i + 1 < len && text[i + 1] == '\n') ++i;
    ++i;
    sink.endLine();
    if (i >= len) break;   // a final line break makes no extra line
  }
}

struct TableSink {
  TextTable t;
  std::vector<std::string> line;
  void field(std::string_view f) { line.emplace_back(f); }
  void endLine() {
    const size_t width = line.size();
    t.push_back(std::move(line));
    line = std::vector<std::string>();
    line.reserve(width);
  }
};

struct ColumnSink {
  TabColumns& t;
  size_t rowsHint = 0, bytesHint = 0;
  uint32_t j = 0;   // field of the current line
  void field(std::string_view f) {
    if (j >= t.cols.size()) {
      t.cols.emplace_back();
      t.cols.back().reserve(rowsHint, bytesHint);
    }
    if (!f.empty()) t.cols[j].set(t.width.size(), f);
    ++j;
  }
  void endLine() {
    t.width.push_back(j);
    t.fields += j;
    j = 0;
  }
};
}  // namespace

TextTable parseTabText(std::string_view text) {
  TableSink sink;
  splitTabText(text, sink);
  return std::move(sink.t);
}

TabColumns parseTabColumns(std::string_view text) {
  TabColumns t;
  ColumnSink sink{t};
  // Room for every line in each column, and each column's share of the
  // text, from the first line's width.
  size_t lines = 1, firstTabs = 0;
  const size_t firstEnd = std::min(text.find_first_of("\r\n"), text.size());
  for (size_t p = 0; p < firstEnd; ++p) firstTabs += text[p] == '\t';
  for (char ch : text) lines += ch == '\n';
  sink.rowsHint = lines;
  sink.bytesHint = text.size() / (firstTabs + 1);
  t.width.reserve(lines);
  splitTabText(text, sink);
  return t;
}

namespace {
// Hands the memory freed by a large paste's text table back to the system:
// the table's many small blocks would otherwise stay resident beside the
// sheet that now holds the cells.
void releaseFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}
}  // namespace

TabColumns tabColumnsOf(const TextTable& t) {
  TabColumns out;
  out.width.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    const auto& line = t[i];
    if (line.size() > out.cols.size()) out.cols.resize(line.size());
    for (size_t j = 0; j < line.size(); ++j)
      if (!line[j].empty()) out.cols[j].set(i, line[j]);
    out.width.push_back(static_cast<uint32_t>(line.size()));
    out.fields += line.size();
  }
  return out;
}

void pasteTable(SheetStore& s, int col, int row, const TextTable& t, bool grow) {
  pasteColumns(s, col, row, tabColumnsOf(t), grow);
}

void ctrlVPaste(SheetStore& s, const CellRect& sel, const TextTable& t) {
  ctrlVPaste(s, sel, tabColumnsOf(t));
}

void pasteColumns(SheetStore& s, int col, int row, TabColumns&& t, bool grow) {
  const size_t lines = t.lines();
  if (lines == 0 || col < 0 || row < 0) return;
  const size_t w = t.cols.size();
  if (grow) s.ensureSize(col + static_cast<int>(w), row + static_cast<int>(lines));
  // lines beyond the last row are dropped
  const size_t n = static_cast<size_t>(std::clamp(s.rowCount() - row, 0, static_cast<int>(lines)));
  int maxC = -1;
  for (size_t j = 0; j < w; ++j) {
    const int c = col + static_cast<int>(j);
    if (c >= s.colCount()) break;
    bool any = false, all = true;   // some / every landing line has field j
    for (size_t i = 0; i < n; ++i) {
      if (t.width[i] > j) any = true;
      else all = false;
    }
    if (!any) continue;
    maxC = c;
    if (c < 1) {
      // the fixed column is written cell by cell
      for (size_t i = 0; i < n; ++i)
        if (t.width[i] > j) s.setCellRaw(c, row + static_cast<int>(i), t.cols[j].at(i));
      continue;
    }
    // The new column: the pasted texts, moved below the rows kept above
    // them, with the old cells wherever no field lands.
    const TextColumn& old = s.column(c);
    TextColumn f = std::move(t.cols[j]);
    t.cols[j] = TextColumn();
    f.resize(n);
    f.insertEmptyRows(0, static_cast<size_t>(row));
    for (size_t r = 0; r < static_cast<size_t>(row) && r < old.size(); ++r)
      if (!old.emptyAt(r)) f.set(r, old.at(r));
    if (!all)
      for (size_t i = 0; i < n; ++i)
        if (t.width[i] <= j) f.set(row + i, old.at(row + i));
    for (size_t r = row + n; r < old.size(); ++r) f.set(r, old.at(r));
    s.replaceColumn(c, std::move(f));
  }
  for (int c = col; c <= maxC; ++c) s.tidyColumn(c);
}

void ctrlVPaste(SheetStore& s, const CellRect& sel, TabColumns&& t) {
  if (t.lines() == 0 || sel.empty()) return;
  const int L = static_cast<int>(t.lines());
  const int left = std::max(sel.left, 0), top = std::max(sel.top, 0);
  const int w = sel.right - sel.left, h = sel.bottom - sel.top;
  if (s.rowCount() < top + L) s.setRowCount(top + L);
  if (w == 0 && h > 0) {
    // the first fields of the lines, repeated down the selected column
    for (int i = 0; i <= h; ++i) {
      const int r = top + i;
      if (r >= s.rowCount()) break;
      s.setCellRaw(left, r, t.cols.empty() ? std::string_view() : t.cols[0].at(static_cast<size_t>(i % L)));
    }
    s.tidyColumn(left);
    return;
  }
  if (t.fields == 1) {
    // the one field, on whichever line holds it
    size_t at = 0;
    while (t.width[at] == 0) ++at;
    const std::string v(t.cols[0].at(at));
    for (int c = left; c <= sel.right; ++c) {
      for (int r = top; r <= sel.bottom && r < s.rowCount(); ++r) s.setCellRaw(c, r, v);
      s.tidyColumn(c);
    }
    return;
  }
  pasteColumns(s, left, top, std::move(t), true);
  t = TabColumns();
  releaseFreedMemory();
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
