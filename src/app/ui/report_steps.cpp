#include "app/ui/report_steps.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <QThread>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "app/core/htmlcopy.h"
#include "app/core/stop.h"
#include "app/ui/report_grid.h"

namespace {

// A document of its own laid out as `like` is: its font, text options,
// margin and text width.
void pageLike(QTextDocument* d, const QTextDocument* like) {
  d->setDefaultFont(like->defaultFont());
  d->setDefaultTextOption(like->defaultTextOption());
  d->setDocumentMargin(like->documentMargin());
  d->setTextWidth(like->textWidth());
}

constexpr std::string_view kEmptyElements[] = {"br",  "hr",  "img",  "meta", "link",
                                               "input", "col", "area", "base", "wbr"};

// The widest cells of each column are kept (by a rough width of their text)
// for measuring the whole table's column widths on a few rows.
constexpr size_t kSamplesPerColumn = 3;
// More rows than this holding the widest cells are replaced by rows made of
// those cells.
constexpr size_t kMaxSampleRows = 24;
// The leading rows measured with them: the titles and headings.
constexpr size_t kProbeRows = 8;

// A rough width of a cell's text: digits and other narrow signs as one, a
// character outside ASCII as two, tags left out, an entity as one.
double roughWidth(std::string_view s) {
  double w = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '<') {
      const size_t gt = s.find('>', i);
      if (gt == std::string_view::npos) break;
      i = gt;
    } else if (c == '&') {
      const size_t semi = s.find(';', i);
      if (semi != std::string_view::npos && semi - i < 10) i = semi;
      w += 1;
    } else if (c >= 0xC0) {
      w += 2;
    } else if (c < 0x80) {
      w += (c == '.' || c == ',' || c == ':') ? 0.5 : 1;
    }
  }
  return w;
}

struct TagInfo {
  bool closing = false;
  bool empty = false;     // an element without content (<br>, <img/>)
  std::string_view name;  // lower case not guaranteed: compared without case
};

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

TagInfo readTag(const std::string& s, size_t lt, size_t end) {
  TagInfo t;
  size_t k = lt + 1;
  if (k < end && s[k] == '/') {
    t.closing = true;
    ++k;
  }
  const size_t from = k;
  while (k < end && ((s[k] >= 'a' && s[k] <= 'z') || (s[k] >= 'A' && s[k] <= 'Z') || (s[k] >= '0' && s[k] <= '9')))
    ++k;
  t.name = std::string_view(s.data() + from, k - from);
  t.empty = s[end - 2] == '/';
  for (std::string_view e : kEmptyElements)
    if (sameName(t.name, e)) t.empty = true;
  return t;
}

std::vector<QTextTable*> tablesIn(QTextDocument* doc) { return reportTables(doc); }

// Whether the rows in s[from, to) are plain and alike: cells of one line of
// text (every one as high as the others), no tag but the rows' and cells'
// own, no cell across rows or columns.  The text is ASCII, but for Chinese
// characters (a sample's or a group's name): those are drawn in a font of
// their own, whose line is higher, so they must stand in the same cells of
// every row.  `cells` gives those cells ('1' for a cell holding Chinese), or
// takes them from the first row when it is empty.
bool isHan(char32_t c) { return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF); }

bool rowsAlike(const std::string& s, size_t from, size_t to, std::string* cells) {
  std::string own, row;
  std::string& like = cells ? *cells : own;
  bool inRow = false;
  unsigned tags = 0;
  for (size_t i = from; i < to; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      // a character of three bytes (U+0800 to U+FFFF)
      if ((c & 0xF0) != 0xE0 || i + 2 >= to || row.empty()) return false;
      const char32_t u = (static_cast<char32_t>(c & 0x0F) << 12) | (static_cast<char32_t>(s[i + 1] & 0x3F) << 6) |
                         static_cast<char32_t>(s[i + 2] & 0x3F);
      if (!isHan(u)) return false;
      row.back() = '1';
      i += 2;
      continue;
    }
    if (c != '<') continue;
    // (a table of millions of cells takes seconds: a report read aside that
    // is told to stop stops here too)
    if ((++tags & 0xFFFF) == 0) zstop::check();
    const size_t end = htmlTagEnd(s, i);
    if (end == std::string::npos || end > to) return false;
    const std::string_view tag(s.data() + i, end - i);
    const bool closing = tag.size() > 1 && tag[1] == '/';
    const size_t k = closing ? 2 : 1;
    const std::string_view name = tag.substr(k, 2);
    const bool td = sameName(name, "td"), tr = sameName(name, "tr");
    if (!td && !tr) return false;
    if (tag.size() > k + 2 && tag[k + 2] != '>' && tag[k + 2] != ' ') return false;
    if (tag.find("span") != std::string_view::npos) return false;
    if (tr && !closing) {
      inRow = true;
      row.clear();
    } else if (td && !closing) {
      row += '0';
    } else if (tr && closing && inRow) {
      if (like.empty()) like = row.empty() ? std::string(1, '0') : row;
      // (an all-ASCII row is like any other all-ASCII row)
      const bool ascii = row.find('1') == std::string::npos;
      const bool likeAscii = like.find('1') == std::string::npos;
      if (ascii != likeAscii || (!ascii && row != like)) return false;
      inRow = false;
    }
    i = end - 1;
  }
  return true;
}

qreal cellLeftPadding(const QTextTableCell& cell, qreal tablePadding) {
  const QTextTableCellFormat f = cell.format().toTableCellFormat();
  return f.hasProperty(QTextFormat::TableCellLeftPadding) ? f.leftPadding() : tablePadding;
}

// Where each column of a laid-out table starts (its left padding taken off
// the text's place) and where the table ends; empty when a column has no
// cell of its own.
struct Columns {
  std::vector<qreal> start;
  qreal right = 0;
};
Columns columnsOf(QTextDocument* doc, QTextTable* t) {
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  doc->size();   // lays it out
  Columns c;
  const int n = t->columns();
  c.start.assign(static_cast<size_t>(n), std::nan(""));
  int found = 0;
  const qreal pad = t->format().cellPadding();
  for (int r = 0; r < t->rows() && found < n; ++r)
    for (int col = 0; col < n; ++col) {
      if (!std::isnan(c.start[static_cast<size_t>(col)])) continue;
      const QTextTableCell cell = t->cellAt(r, col);
      if (!cell.isValid() || cell.row() != r || cell.column() != col || cell.columnSpan() != 1) continue;
      const QRectF b = layout->blockBoundingRect(cell.firstCursorPosition().block());
      c.start[static_cast<size_t>(col)] = b.x() - cellLeftPadding(cell, pad);
      ++found;
    }
  if (found < n) return {};
  const QRectF f = layout->frameBoundingRect(t);
  c.right = f.x() + f.width();
  return c;
}

void setWidths(QTextTable* t, const std::vector<double>& widths) {
  QTextTableFormat f = t->format();
  QList<QTextLength> w;
  for (double x : widths) w << QTextLength(QTextLength::FixedLength, x);
  f.setColumnWidthConstraints(w);
  t->setFormat(f);
}

// Where two parts of a table meet, the lower one is drawn this much higher
// up, so that the upper part's bottom line and the lower part's top line fall
// on the line between the rows of the whole table.
constexpr qreal kJoinOverlap = 4;
// How far below a block's bottom line its drawing goes on (the next row's
// grid, clear of its text).
constexpr qreal kGridBelow = 2;

}  // namespace

std::unique_ptr<ReportSteps> ReportSteps::plan(const std::string& viewerText) {
  const std::string& s = viewerText;
  const size_t body = s.find("<body");
  if (body == std::string::npos) return nullptr;
  const size_t bodyOpenEnd = htmlTagEnd(s, body);
  if (bodyOpenEnd == std::string::npos) return nullptr;
  size_t bodyClose = s.rfind("</body>");
  if (bodyClose == std::string::npos || bodyClose < bodyOpenEnd) bodyClose = s.size();

  std::vector<LongTable> tables;
  LongTable cur;
  bool inTable = false, splittable = false;
  bool rowHasSpan = false;
  size_t cellIndex = 0, cellBegin = 0, cellOpen = 0, cells = 0, widestRow = 0;
  // per column of the current table: its widest cells so far (rough width,
  // row, where the cell's tag opens and where the cell ends)
  struct Widest {
    double w;
    size_t row, open, end;
  };
  std::vector<std::vector<Widest>> widest;
  int depth = 0;
  size_t tablesOpened = 0;
  size_t i = bodyOpenEnd;
  unsigned tags = 0;
  while (i < bodyClose) {
    if ((++tags & 0xFFFF) == 0) zstop::check();
    const size_t lt = s.find('<', i);
    if (lt == std::string::npos || lt >= bodyClose) break;
    const size_t end = htmlTagEnd(s, lt);
    if (end == std::string::npos || end - lt < 3) return nullptr;
    if (s[lt + 1] == '!' || s[lt + 1] == '?') return nullptr;
    const TagInfo tag = readTag(s, lt, end);
    i = end;
    if (tag.empty) {
      // before its first row a table may hold text of its own
      if (inTable && depth == 1 && !cur.rowEnds.empty()) splittable = false;
      continue;
    }
    if (tag.closing) {
      if (depth == 0) continue;   // a stray end tag closes nothing
      --depth;
      if (!inTable) continue;
      if (depth == 2 && sameName(tag.name, "td") && !rowHasSpan) {
        const double w = roughWidth(std::string_view(s.data() + cellBegin, lt - cellBegin));
        if (widest.size() <= cellIndex) widest.resize(cellIndex + 1);
        auto& best = widest[cellIndex];
        const size_t row = cur.rowEnds.size();
        if (best.size() < kSamplesPerColumn || w > best.back().w) {
          if (best.size() == kSamplesPerColumn) best.pop_back();
          best.push_back({w, row, cellOpen, end});
          std::sort(best.begin(), best.end(), [](auto& a, auto& b) { return a.w > b.w; });
        }
        ++cellIndex;
      } else if (depth == 1 && sameName(tag.name, "tr")) {
        cur.rowEnds.push_back(end);
        widestRow = std::max(widestRow, cellIndex);
      } else if (depth == 0) {
        inTable = false;
        cur.closeEnd = end;
        if (splittable && sameName(tag.name, "table") && cells >= kLongTable && cur.rowEnds.size() >= 3) {
          cur.cellsPerRow = std::max<size_t>(widestRow, 1);
          cur.rowsPerPart = std::clamp<size_t>(kCellsPerPart / cur.cellsPerRow, 1, kRowsPerPart);
          for (const auto& col : widest)
            for (const Widest& c : col)
              if (std::find(cur.samples.begin(), cur.samples.end(), c.row) == cur.samples.end())
                cur.samples.push_back(c.row);
          std::sort(cur.samples.begin(), cur.samples.end());
          // of a wide table whose widest cells lie in many rows, rows made of
          // those cells
          if (cur.samples.size() > kMaxSampleRows) {
            cur.samples.clear();
            for (size_t k = 0; k < kSamplesPerColumn; ++k) {
              std::string row = "<tr>";
              for (const auto& col : widest) {
                if (col.empty()) {
                  row += "<td></td>";
                  continue;
                }
                const Widest& c = col[std::min(k, col.size() - 1)];
                row.append(s, c.open, c.end - c.open);
              }
              cur.madeRows.push_back(row + "</tr>");
            }
          }
          cur.alike = rowsAlike(s, cur.rowEnds[cur.rowsPerPart - 1], cur.rowEnds.back(), &cur.hanCells);
          tables.push_back(std::move(cur));
        }
      }
      continue;
    }
    const bool opensTable = sameName(tag.name, "table");
    if (opensTable) ++tablesOpened;
    if (depth == 0 && opensTable) {
      inTable = true;
      splittable = true;
      cur = LongTable{};
      cur.open = lt;
      cur.openEnd = end;
      cur.ordinal = tablesOpened - 1;
      widest.clear();
      cells = widestRow = 0;
    } else if (inTable) {
      if (depth == 1 && !sameName(tag.name, "tr") && !cur.rowEnds.empty()) splittable = false;
      if (sameName(tag.name, "table")) splittable = false;
      if (depth == 1) {
        cellIndex = 0;
        rowHasSpan = false;
        if (cur.firstRow == 0 && cur.rowEnds.empty() && sameName(tag.name, "tr")) cur.firstRow = lt;
      }
      if (depth == 2) {
        if (!sameName(tag.name, "td")) splittable = false;
        ++cells;
        const std::string_view t(s.data() + lt, end - lt);
        if (t.find("span") != std::string_view::npos) rowHasSpan = true;
        cellBegin = end;
        cellOpen = lt;
      }
    }
    ++depth;
  }
  if (tables.empty()) return nullptr;

  auto steps = std::unique_ptr<ReportSteps>(new ReportSteps);
  steps->bodyOpenEnd_ = bodyOpenEnd;
  steps->bodyClose_ = bodyClose;
  for (LongTable& t : tables) t.plannedRows = t.rowsPerPart;
  steps->tables_ = std::move(tables);
  steps->text_ = viewerText;
  steps->cut(0, bodyOpenEnd, 0);
  return steps;
}

namespace {

// Whether what follows a table at `at` goes into the paragraph after it
// (text, a line break, an inline element, another table, the end of the
// body), which a document ending with the table holds empty: a part starting
// there is added at the end of such a document as it stands in the whole
// report.  A paragraph or heading after a table gets a paragraph of its own
// after an empty one.
bool fillsTheParagraphAfter(const std::string& html, size_t at) {
  static constexpr std::string_view kInline[] = {"br", "table", "font", "b", "i", "u", "span", "sub", "sup",
                                                 "strong", "em", "body"};
  const size_t next = html.find_first_not_of(" \t\r\n", at);
  if (next == std::string::npos) return false;
  if (html[next] != '<') return true;
  const size_t end = htmlTagEnd(html, next);
  if (end == std::string::npos || end - next < 3) return false;
  const TagInfo tag = readTag(html, next, end);
  if (tag.closing) return sameName(tag.name, "body");
  return std::any_of(std::begin(kInline), std::end(kInline), [&](std::string_view n) { return sameName(tag.name, n); });
}

// Calls `found` with the end of each table of the body after which a part
// may start, in order, until it returns false.  False when the text is not
// as expected (a comment, a declaration).
//
// Only there does a part start: the document ends after a table with an empty
// paragraph, which the first paragraph of a part added at its end becomes, as
// in the whole report (fillsTheParagraphAfter).  A document that ends in a
// paragraph or a heading would take the first text of the part into it (and
// an inline element of the body, <b> or <font> say, may end inside a
// paragraph).
template <class Found>
bool tableEnds(const std::string& html, Found found) {
  size_t i = html.find("<body");
  if (i == std::string::npos) return false;
  i = htmlTagEnd(html, i);
  int depth = 0;
  while (i != std::string::npos && i < html.size()) {
    const size_t lt = html.find('<', i);
    if (lt == std::string::npos) return false;
    const size_t end = htmlTagEnd(html, lt);
    if (end == std::string::npos || end - lt < 3) return false;
    if (html[lt + 1] == '!' || html[lt + 1] == '?') return false;
    const TagInfo tag = readTag(html, lt, end);
    if (sameName(tag.name, "body") || sameName(tag.name, "html")) return true;
    if (!tag.empty) {
      if (tag.closing) {
        if (depth == 0) {   // a stray end tag closes nothing
          i = end;
          continue;
        }
        if (--depth == 0 && sameName(tag.name, "table") && fillsTheParagraphAfter(html, end) && !found(end))
          return true;
      } else {
        ++depth;
      }
    }
    i = end;
  }
  return false;
}

}  // namespace

size_t ReportSteps::tableEnd(const std::string& html, size_t from) {
  size_t at = std::string::npos;
  const bool ok = tableEnds(html, [&](size_t end) {
    if (end < from) return true;
    at = end;
    return false;
  });
  return ok ? at : std::string::npos;
}

namespace {

// The columns of the table whose text is s[open, close): the most cells a
// row spans (the viewer gives every row a cell in each).
size_t gridColumns(const std::string& s, size_t open, size_t close) {
  size_t most = 0, row = 0;
  int depth = 0;
  for (size_t lt = s.find('<', open); lt < close; lt = s.find('<', lt + 1)) {
    const size_t end = htmlTagEnd(s, lt);
    if (end == std::string::npos || end > close || end - lt < 3) break;
    const TagInfo tag = readTag(s, lt, end);
    if (tag.empty) continue;
    if (tag.closing) {
      --depth;
      continue;
    }
    ++depth;
    if (depth == 2 && sameName(tag.name, "tr")) row = 0;
    if (depth == 3 && sameName(tag.name, "td")) {
      size_t span = 1;
      const std::string_view t(s.data() + lt, end - lt);
      const size_t at = t.find("colspan=\"");
      if (at != std::string_view::npos) std::from_chars(t.data() + at + 9, t.data() + t.size(), span);
      row += std::max<size_t>(span, 1);
      most = std::max(most, row);
    }
  }
  return most;
}

}  // namespace

size_t ReportSteps::gridCells(const std::string& s, size_t from, size_t to) {
  size_t n = 0;
  int depth = 0;
  size_t open = 0;
  for (size_t lt = s.find('<', from); lt < to; lt = s.find('<', lt + 1)) {
    const size_t end = htmlTagEnd(s, lt);
    if (end == std::string::npos || end - lt < 3) break;
    const TagInfo tag = readTag(s, lt, end);
    if (tag.empty || !sameName(tag.name, "table")) continue;
    if (!tag.closing) {
      if (depth++ == 0) open = lt;
    } else if (depth > 0 && --depth == 0) {
      size_t rows = 0;
      for (size_t at = s.find("</tr>", open); at < end; at = s.find("</tr>", at + 5)) ++rows;
      n += rows * gridColumns(s, open, end);
    }
  }
  return n;
}

std::unique_ptr<ReportSteps> ReportSteps::after(const std::string& viewerText, size_t from, size_t partBytes) {
  const std::string& s = viewerText;
  const size_t body = s.find("<body");
  if (body == std::string::npos) return nullptr;
  const size_t bodyOpenEnd = htmlTagEnd(s, body);
  if (bodyOpenEnd == std::string::npos || from < bodyOpenEnd) return nullptr;
  size_t bodyClose = s.rfind("</body>");
  if (bodyClose == std::string::npos || bodyClose < bodyOpenEnd) bodyClose = s.size();
  if (from >= bodyClose || s.find_first_not_of(" \t\r\n", from) >= bodyClose) return nullptr;
  auto steps = std::unique_ptr<ReportSteps>(new ReportSteps);
  steps->bodyOpenEnd_ = bodyOpenEnd;
  steps->bodyClose_ = bodyClose;
  // where the parts may start: after a table, something following it
  std::vector<size_t> ends;
  const bool ok = tableEnds(s, [&](size_t end) {
    if (end >= bodyClose) return false;
    if (end > from && s.find_first_not_of(" \t\r\n", end) < bodyClose) ends.push_back(end);
    return true;
  });
  if (!ok) return nullptr;
  // parts of whole tables (and what stands between them) of at least
  // partBytes each, the last one taking what is left; a part ends before the
  // next table as well when that would take it past a part's cells (the
  // viewer lays every table out whole on the turn it comes in)
  size_t begin = from;
  for (size_t k = 0; k < ends.size(); ++k) {
    const size_t end = ends[k];
    bool cut = end >= begin + std::max<size_t>(partBytes, 1);
    if (!cut && k + 1 < ends.size()) cut = gridCells(s, begin, ends[k + 1]) > kCellsPerPart;
    if (!cut) continue;
    Piece p;
    p.begin = begin;
    p.end = end;
    steps->pieces_.push_back(p);
    begin = end;
  }
  Piece last;
  last.begin = begin;
  last.end = bodyClose;
  steps->pieces_.push_back(last);
  steps->text_ = viewerText;
  return steps;
}

// The parts from the long table `firstTable` on, which starts the part that
// begins at `from`, `cellsIn` cells of long tables being in the document
// before it.
void ReportSteps::cut(size_t firstTable, size_t from, size_t cellsIn, size_t maxBytes) {
  while (!pieces_.empty() && (pieces_.back().chunk < 0 || pieces_.back().chunk >= static_cast<int>(firstTable)))
    pieces_.pop_back();
  for (size_t t = firstTable; t < tables_.size(); ++t) {
    const LongTable& lt = tables_[t];
    const size_t rows = lt.rowEnds.size();
    size_t per = lt.rowsPerPart;
    Piece first;
    first.begin = from;
    first.end = lt.rowEnds[per - 1];
    first.chunk = static_cast<int>(t);
    first.firstChunk = true;
    pieces_.push_back(first);
    cellsIn += per * lt.cellsPerRow;
    for (size_t k = per; k < rows; k += per) {
      per = std::max<size_t>(1, std::max(kCellsPerPart, cellsIn / kGrowth) / lt.cellsPerRow);
      if (maxBytes > 0)
        while (per > 1 && lt.rowEnds[std::min(k + per, rows) - 1] - lt.rowEnds[k - 1] > maxBytes) per /= 2;
      cellsIn += per * lt.cellsPerRow;
      Piece p;
      p.begin = lt.rowEnds[k - 1];
      p.end = lt.rowEnds[std::min(k + per, rows) - 1];
      p.reopen = p.chunk = static_cast<int>(t);
      p.lastChunk = k + per >= rows;
      pieces_.push_back(p);
    }
    from = lt.closeEnd;
  }
  if (from < bodyClose_ && text_.find_first_not_of(" \t\r\n", from) < bodyClose_) {
    Piece rest;
    rest.begin = from;
    rest.end = bodyClose_;
    pieces_.push_back(rest);
  }
}

std::string ReportSteps::pieceHtml(const Piece& p) const {
  std::string h;
  h.reserve(bodyOpenEnd_ + (p.end - p.begin) + 256);
  h.append(text_, 0, bodyOpenEnd_);
  if (p.reopen >= 0) {
    const LongTable& t = tables_[static_cast<size_t>(p.reopen)];
    h.append(text_, t.open, t.openEnd - t.open);
  }
  h.append(text_, p.begin, p.end - p.begin);
  if (p.chunk >= 0) h += "</table>";
  h += "</body></html>";
  return h;
}

// The column widths of the whole table at the document's width: its leading
// rows (titles and headings) and its widest rows laid out as one table, whose
// columns then are those of the whole, the viewer sharing a table's width out
// by the widest cell of each column.  The widths are then set as fixed ones
// and put right by what the fixed table shows, so that the parts come out
// with exactly those columns.
void ReportSteps::measureWidths(const QTextDocument* like, LongTable& t) {
  t.widths.clear();
  if (like->textWidth() <= 0) return;
  std::string h;
  h.append(text_, 0, bodyOpenEnd_);
  const size_t lead = std::min<size_t>(t.rowsPerPart, kProbeRows);
  h.append(text_, t.open, t.rowEnds[lead - 1] - t.open);
  for (size_t row : t.samples) {
    if (row < lead) continue;
    h.append(text_, t.rowEnds[row - 1], t.rowEnds[row] - t.rowEnds[row - 1]);
  }
  for (const std::string& row : t.madeRows) h += row;
  h += "</table></body></html>";

  QTextDocument probe;
  pageLike(&probe, like);
  {
    QTextCursor batch(&probe);
    batch.beginEditBlock();
    setReportHtml(&probe, h);
    batch.endEditBlock();
  }
  // (a table of thousands of columns takes a while at each step: a report
  // measured aside that is told to stop stops between them)
  zstop::check();
  const std::vector<QTextTable*> tables = tablesIn(&probe);
  if (tables.empty()) return;
  QTextTable* pt = tables.back();
  const Columns natural = columnsOf(&probe, pt);
  const size_t n = natural.start.size();
  if (n == 0) return;
  std::vector<double> w(n);
  for (size_t c = 0; c + 1 < n; ++c) w[c] = natural.start[c + 1] - natural.start[c];
  w[n - 1] = natural.right - natural.start[n - 1];
  // set, then put right by how far each column's end lands from where it was
  t.starts.clear();
  for (int round = 0; round < 3; ++round) {
    zstop::check();
    setWidths(pt, w);
    const Columns fixed = columnsOf(&probe, pt);
    if (fixed.start.size() != n) return;
    t.starts = fixed.start;
    t.right = fixed.right;
    bool same = true;
    for (size_t c = 0; c < n; ++c) {
      const qreal endWas = c + 1 < n ? natural.start[c + 1] : natural.right;
      const qreal endIs = c + 1 < n ? fixed.start[c + 1] : fixed.right;
      const qreal startMoved = fixed.start[c] - natural.start[c];
      const double d = (endWas - endIs) + startMoved;
      if (d != 0) same = false;
      w[c] += d;
    }
    if (same) break;
  }
  t.widths = w;
}

namespace {

// A part's table given its long table's column widths, and moved up over the
// part before it when `join`.
void fixPartTable(QTextTable* t, const std::vector<double>& widths, bool join) {
  QTextTableFormat f = t->format();
  if (!widths.empty() && static_cast<size_t>(t->columns()) == widths.size()) {
    QList<QTextLength> w;
    for (double x : widths) w << QTextLength(QTextLength::FixedLength, x);
    f.setColumnWidthConstraints(w);
  }
  if (join) f.setTopMargin(f.topMargin() - kJoinOverlap);
  t->setFormat(f);
}

}  // namespace

void ReportSteps::fixChunk(QTextTable* t, const Piece& p) {
  fixPartTable(t, tables_[static_cast<size_t>(p.chunk)].widths, !p.firstChunk);
}

void ReportSteps::start(QTextDocument* doc) {
  next_ = 0;
  if (pieces_.empty()) return;
  const Piece& p = pieces_[0];
  if (p.chunk >= 0) measureWidths(doc, tables_[static_cast<size_t>(p.chunk)]);
  QTextCursor batch(doc);
  batch.beginEditBlock();
  setReportHtml(doc, pieceHtml(p));
  if (p.chunk >= 0) {
    const std::vector<QTextTable*> tables = tablesIn(doc);
    if (!tables.empty()) fixChunk(tables.back(), p);
  }
  batch.endEditBlock();
  next_ = 1;
}

ReportSteps::~ReportSteps() {
  if (aheadThread_.joinable()) {
    ahead_->stop = true;
    aheadThread_.join();
  }
}

namespace {

// A part's document, as step() adds it.
void setPart(QTextDocument* part, const QFont& font, const QTextOption& option, const std::string& html) {
  part->setDefaultFont(font);
  part->setDefaultTextOption(option);
  QTextCursor batch(part);
  batch.beginEditBlock();
  setReportHtml(part, html);
  batch.endEditBlock();
}

}  // namespace

void ReportSteps::makeAhead(const QTextDocument* like) {
  if (ahead_ || done()) return;
  auto a = std::make_unique<Ahead>();
  a->font = like->defaultFont();
  a->option = like->defaultTextOption();
  // (a part longer than this is left to the window: dropping the report
  // waits for the part being made)
  constexpr size_t kAheadBytes = 65536;
  // The parts of a long table get its column widths when added: those of a
  // table measured already are made here with them, up to the first part of
  // the next long table (measured when that part is added); the window makes
  // that one and those after it.
  bool stopped = false;
  for (size_t i = next_; i < pieces_.size(); ++i) {
    const Piece& p = pieces_[i];
    if (p.firstChunk || (p.chunk >= 0 && tables_[static_cast<size_t>(p.chunk)].widths.empty()) ||
        (p.reopen >= 0 && p.reopen != p.chunk))
      stopped = true;
    const bool ahead = !stopped && p.end - p.begin <= kAheadBytes;
    a->html.push_back(ahead ? pieceHtml(p) : std::string());
    a->widths.push_back(ahead && p.chunk >= 0 ? tables_[static_cast<size_t>(p.chunk)].widths : std::vector<double>());
    a->join.push_back(ahead && p.chunk >= 0 ? 1 : 0);
  }
  if (std::all_of(a->html.begin(), a->html.end(), [](const std::string& h) { return h.empty(); })) return;
  a->docs.resize(pieces_.size() - next_);
  a->made = std::make_unique<std::atomic<bool>[]>(a->docs.size());
  for (size_t i = 0; i < a->docs.size(); ++i) a->made[i] = false;
  ahead_ = std::move(a);
  Ahead* ahead = ahead_.get();
  QThread* window = QThread::currentThread();
  try {
    aheadThread_ = std::thread([ahead, window] {
      try {
        for (size_t i = 0; i < ahead->docs.size() && !ahead->stop; ++i) {
          if (ahead->html[i].empty()) continue;
          auto part = std::make_unique<QTextDocument>();
          setPart(part.get(), ahead->font, ahead->option, ahead->html[i]);
          if (ahead->join[i]) {
            const std::vector<QTextTable*> tables = tablesIn(part.get());
            if (!tables.empty()) fixPartTable(tables.back(), ahead->widths[i], true);
          }
          part->moveToThread(window);
          ahead->docs[i] = std::move(part);
          ahead->made[i].store(true, std::memory_order_release);
        }
      } catch (...) {
        // the window makes the parts left itself
      }
    });
  } catch (...) {
    ahead_.reset();   // no thread to be had: the window makes every part
  }
}

namespace {

// Adds a part's document at the end of `doc`.  The viewer's layout tells its
// view that the whole document has changed when a table goes in, and the view
// then paints all it shows again on every part (3-4 ms a turn for a report
// whose first screenful is blocks of rows), though only what lies below the
// document's old end has changed: the view is told that much instead, and the
// document's new size.
void appendPart(QTextDocument* doc, QTextDocument* part) {
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  // (the document is laid out to its end when a part goes in there)
  const qreal top = layout->blockBoundingRect(doc->lastBlock()).top();
  const QTextDocumentFragment fragment(part);
  const bool wasBlocked = layout->blockSignals(true);
  QTextCursor at(doc);
  at.movePosition(QTextCursor::End);
  at.insertFragment(fragment);
  layout->blockSignals(wasBlocked);
  if (wasBlocked) return;
  emit layout->documentSizeChanged(layout->documentSize());
  constexpr qreal kBelow = 1e9;
  emit layout->update(QRectF(0, top, kBelow, kBelow));
}

}  // namespace

bool ReportSteps::step(QTextDocument* doc, qint64 budgetMs) {
  QElapsedTimer clock;
  clock.start();
  qint64 longest = 0;   // the longest part so far, in nanoseconds
  while (!done()) {
    const qint64 partStart = clock.nsecsElapsed();
    const Piece& p = pieces_[next_];
    if (p.firstChunk) measureWidths(doc, tables_[static_cast<size_t>(p.chunk)]);
    // made ahead, or made here
    std::unique_ptr<QTextDocument> made;
    if (ahead_) {
      const size_t k = next_ - (pieces_.size() - ahead_->docs.size());
      if (k < ahead_->docs.size() && ahead_->made[k].load(std::memory_order_acquire)) made = std::move(ahead_->docs[k]);
      partsAhead_ += made != nullptr;
    }
    QTextDocument own;
    QTextDocument* part = made ? made.get() : &own;
    if (!made) {
      part->setDefaultFont(doc->defaultFont());
      part->setDefaultTextOption(doc->defaultTextOption());
      QTextCursor batch(part);
      batch.beginEditBlock();
      setReportHtml(part, pieceHtml(p));
      if (p.chunk >= 0) {
        const std::vector<QTextTable*> tables = tablesIn(part);
        if (!tables.empty()) fixChunk(tables.back(), p);
      }
      batch.endEditBlock();
    }
    appendPart(doc, part);
    ++next_;
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - partStart);
    if (static_cast<double>(now + longest) > static_cast<double>(budgetMs) * 1e6) break;
  }
  return done();
}

// ------------------------------------------------------------ blocks of rows

namespace {

constexpr int kRowsTable = QTextFormat::UserProperty + 261;
constexpr int kRowsBlock = QTextFormat::UserProperty + 262;
// The cells of a block of rows: what the viewer lays out when the block comes
// into view.
constexpr size_t kCellsPerBlock = 600;
// The laid-out blocks kept for drawing again: at most this many documents,
// of at most this many cells in all (but the last one drawn).
constexpr size_t kBlocksKept = 64;
constexpr size_t kCellsKept = 24 * kCellsPerBlock;
// A table of at least this many columns is laid out and drawn only in the
// columns in view; a document of its rows then holds the rows of the blocks
// in view, at most about kCellsPerDoc cells and kRowsPerDoc rows.
constexpr size_t kWindowColumns = 100;
constexpr size_t kCellsPerDoc = 2 * kCellsPerBlock;
constexpr size_t kRowsPerDoc = 96;
// The marker standing for a table's blocks of rows until they are put in.
constexpr char16_t kRowsMarker = 0xE000;
// A long table whose rows are not alike with blocks of rows after it is set
// whole among them up to this many cells.
constexpr size_t kWholeCells = 20000;
// A part of a table of rows not alike added after blocks of rows holds at
// most this much text (but one row at least): its rows may be long (a
// cluster's lists of members, wrapped over many lines), and the viewer lays
// a part out whole as it goes in (some 4 ms for this much), so that a turn
// of the event loop takes two of them at most.
constexpr size_t kPartBytes = 4096;
// Blocks of this many rows are taller than any screen.
constexpr size_t kRowsOutOfSight = 200;
// The size of the probe's block of rows (table -1).
constexpr double kProbeSize = 100;
// The blocks of rows laid out ahead (layOutAhead) are those of a long table
// that follows at most this much text at the start of the report.
constexpr size_t kAheadBefore = 4096;
// A long table after the first whose leading rows hold more cells than this
// has them drawn as a block of rows too.
constexpr size_t kHeadAside = kCellsPerBlock;

QRectF tableRect(QTextDocument* doc, QTextTable* t) {
  return doc->documentLayout()->frameBoundingRect(t);
}

}  // namespace

size_t ReportSteps::blocks(const LongTable& t) const {
  const size_t rows = t.rowEnds.size() - t.rowsPerPart;
  return (rows + t.rowsPerBlock - 1) / t.rowsPerBlock;
}

// The rows [from, to) of a long table as a table of their own, laid out as a
// part after the first at the width of `like`.
std::unique_ptr<QTextDocument> ReportSteps::rowsDocument(const QTextDocument* like, int table, size_t from,
                                                         size_t to, size_t c0, size_t c1, double extraTop) const {
  const LongTable& t = tables_[static_cast<size_t>(table)];
  std::string h;
  const size_t begin = rowBegin(t, from);
  const bool window = c0 > 0 || c1 < t.widths.size();
  h.reserve(bodyOpenEnd_ + (window ? 0 : t.rowEnds[to - 1] - begin) + 64);
  h.append(text_, 0, bodyOpenEnd_);
  h.append(text_, t.open, t.openEnd - t.open);
  std::vector<double> widths;
  if (!window || !windowRows(t, from, to, c0, c1, &h, &widths)) {
    if (window) return nullptr;
    h.append(text_, begin, t.rowEnds[to - 1] - begin);
  }
  h += "</table></body></html>";
  auto doc = std::make_unique<QTextDocument>();
  doc->setUndoRedoEnabled(false);
  pageLike(doc.get(), like);
  QTextCursor batch(doc.get());
  batch.beginEditBlock();
  setReportHtml(doc.get(), h);
  const std::vector<QTextTable*> tables = tablesIn(doc.get());
  if (!tables.empty()) {
    Piece p;
    p.chunk = table;
    p.firstChunk = from == 0;
    const_cast<ReportSteps*>(this)->fixChunk(tables.back(), p);
    if (window) {
      if (static_cast<size_t>(tables.back()->columns()) != widths.size()) return nullptr;
      setWidths(tables.back(), widths);
    }
  }
  if (extraTop != 0) {
    QTextFrameFormat f = doc->rootFrame()->frameFormat();
    f.setTopMargin(f.topMargin() + extraTop);
    doc->rootFrame()->setFrameFormat(f);
  }
  batch.endEditBlock();
  return doc;
}

bool ReportSteps::windowRows(const LongTable& t, size_t from, size_t to, size_t c0, size_t c1, std::string* html,
                             std::vector<double>* widths) const {
  const std::string& s = text_;
  const size_t n = t.widths.size();
  if (t.starts.size() != n || n < 2) return false;
  // The columns kept, and each run of columns left out as one empty column
  // that ends where the run ends: the next column starts where it starts in
  // the whole table (each column's start is the one before it, its width and
  // as much again as every column but the last takes beyond its width).
  std::vector<char> keep(n);
  for (size_t c = 0; c < n; ++c) keep[c] = (c >= c0 && c < c1) || (c < t.hanCells.size() && t.hanCells[c] == '1');
  widths->clear();
  for (size_t c = 0; c < n;) {
    if (keep[c]) {
      widths->push_back(t.widths[c]);
      ++c;
      continue;
    }
    size_t e = c;
    while (e < n && !keep[e]) ++e;
    // (the last column takes more beyond its width: the table's border)
    widths->push_back(e < n ? t.starts[e] - t.starts[c + 1] + t.widths[c] : t.starts[n - 1] + t.widths[n - 1] - t.starts[c]);
    c = e;
  }
  std::string& h = *html;
  for (size_t r = from; r < to; ++r) {
    const size_t end = t.rowEnds[r];
    size_t lt = s.find('<', rowBegin(t, r));
    size_t te = lt < end ? htmlTagEnd(s, lt) : std::string::npos;
    if (te == std::string::npos || te > end || !sameName(readTag(s, lt, te).name, "tr")) return false;
    h.append(s, lt, te - lt);
    size_t c = 0;
    for (size_t i = te;;) {
      lt = s.find('<', i);
      te = lt < end ? htmlTagEnd(s, lt) : std::string::npos;
      if (te == std::string::npos || te > end) return false;
      const TagInfo tag = readTag(s, lt, te);
      if (tag.closing && sameName(tag.name, "tr")) break;
      if (c >= n || tag.closing || !sameName(tag.name, "td") ||
          std::string_view(s.data() + lt, te - lt).find("span") != std::string_view::npos)
        return false;
      // the cell's end: no other cell, row or table within it
      size_t cellEnd = std::string::npos;
      for (size_t k = te; cellEnd == std::string::npos;) {
        const size_t a = s.find('<', k);
        const size_t b = a < end ? htmlTagEnd(s, a) : std::string::npos;
        if (b == std::string::npos || b > end) return false;
        const TagInfo inner = readTag(s, a, b);
        if (sameName(inner.name, "td") || sameName(inner.name, "tr") || sameName(inner.name, "table")) {
          if (!inner.closing || !sameName(inner.name, "td")) return false;
          cellEnd = b;
        }
        k = b;
      }
      if (keep[c])
        h.append(s, lt, cellEnd - lt);
      else if (c == 0 || keep[c - 1])
        h += "<td></td>";
      ++c;
      i = cellEnd;
    }
    if (c != n) return false;
    h += "</tr>";
  }
  return true;
}

void ReportSteps::columnsShown(const LongTable& t, double x0, double x1, size_t* c0, size_t* c1) const {
  const size_t n = t.widths.size();
  *c0 = 0;
  *c1 = n;
  if (n < kWindowColumns || t.starts.size() != n || t.windowFailed || !(x1 >= x0)) return;
  // the column holding x0, and the one before it
  size_t a = static_cast<size_t>(std::upper_bound(t.starts.begin(), t.starts.end(), x0) - t.starts.begin());
  a = a > 2 ? a - 2 : 0;
  // the columns starting before x1, and the one after them
  const size_t b = static_cast<size_t>(std::lower_bound(t.starts.begin(), t.starts.end(), x1) - t.starts.begin());
  *c0 = a;
  *c1 = std::clamp<size_t>(b + 1, a + 1, n);
}

// Puts in place of each marker (in the root frame, in order) its table's
// blocks of rows, `counts[i]` of them for table i (a probe's one block for
// table -1).
bool ReportSteps::putRowBlocks(QTextDocument* doc, const std::vector<size_t>& counts, bool probe,
                               const std::vector<double>& lastMargins,
                               const std::vector<QTextCharFormat>& afterFormats,
                               const std::vector<int>& ids, const std::vector<bool>& heads) {
  std::vector<int> markers;
  for (QTextFrame::iterator it = doc->rootFrame()->begin(); !it.atEnd(); ++it)
    if (!it.currentFrame()) {
      const QTextBlock b = it.currentBlock();
      if (b.length() == 2 && b.text().at(0) == QChar(kRowsMarker)) markers.push_back(b.position());
    }
  if (markers.size() != counts.size()) return false;
  QTextBlockFormat bf;
  bf.setTopMargin(0);
  bf.setBottomMargin(0);
  bf.setLeftMargin(0);
  bf.setRightMargin(0);
  bf.setTextIndent(0);
  bf.setAlignment(Qt::AlignLeft);
  for (size_t i = markers.size(); i-- > 0;) {
    QTextCursor c(doc);
    c.setPosition(markers[i]);
    c.setPosition(markers[i] + 1, QTextCursor::KeepAnchor);
    // (a table's leading rows drawn aside are its block -1)
    const size_t head = i < heads.size() && heads[i] ? 1 : 0;
    const size_t all = counts[i] + head;
    QTextBlockFormat only = bf;
    if (all == 1 && i < lastMargins.size()) only.setBottomMargin(lastMargins[i]);
    c.setBlockFormat(only);
    QTextCharFormat cf;
    cf.setObjectType(kRowsObject);
    cf.setProperty(kRowsTable, probe ? -1 : i < ids.size() ? ids[i] : static_cast<int>(i));
    for (size_t b = 0; b < all; ++b) {
      if (b > 0) {
        QTextBlockFormat f = bf;
        if (b + 1 == all && i < lastMargins.size()) f.setBottomMargin(lastMargins[i]);
        c.insertBlock(f, QTextCharFormat());
      }
      cf.setProperty(kRowsBlock, static_cast<int>(b) - static_cast<int>(head));
      c.insertText(QString(QChar::ObjectReplacementCharacter), cf);
    }
    // what follows the rows looks as it does after the table
    if (i < afterFormats.size() && c.movePosition(QTextCursor::NextBlock)) c.setBlockCharFormat(afterFormats[i]);
  }
  return true;
}

// Where the last line of a block starts (the viewer draws the first line of a
// block that follows a table a little lower than elsewhere).
static double lastLineY(QTextDocument* doc, const QTextBlock& b) {
  const QRectF r = doc->documentLayout()->blockBoundingRect(b);
  const QTextLayout* l = b.layout();
  return l && l->lineCount() > 0 ? r.y() + l->lineAt(l->lineCount() - 1).y() : r.y();
}

// What a document holding only a line with a block of rows is wider than the
// block (its margins).
static double objectExtraWidth(const QTextDocument* like, QObject* handler) {
  QTextDocument probe;
  pageLike(&probe, like);
  probe.documentLayout()->registerHandler(ReportSteps::kRowsObject, handler);
  QTextCursor c(&probe);
  QTextCharFormat cf;
  cf.setObjectType(ReportSteps::kRowsObject);
  cf.setProperty(kRowsTable, -1);
  c.insertText(QString(QChar::ObjectReplacementCharacter), cf);
  return probe.idealWidth() - kProbeSize;
}

ReportSteps::Page ReportSteps::pageOf(const QTextDocument* doc) {
  Page p;
  p.font = doc->defaultFont();
  p.option = doc->defaultTextOption();
  p.margin = doc->documentMargin();
  p.width = doc->textWidth();
  return p;
}

bool ReportSteps::samePage(const Page& a, const Page& b) {
  return a.font == b.font && a.margin == b.margin && a.width == b.width &&
         a.option.wrapMode() == b.option.wrapMode() && a.option.alignment() == b.option.alignment() &&
         a.option.flags() == b.option.flags() && a.option.textDirection() == b.option.textDirection() &&
         a.option.tabStopDistance() == b.option.tabStopDistance();
}

bool ReportSteps::startWhole(QTextDocument* doc) {
  next_ = 0;
  if (prepared_ == Prepared::No || !samePage(preparedFor_, pageOf(doc))) prepareWhole(doc);
  if (prepared_ != Prepared::Yes) return false;
  return placeWhole(doc);
}

bool ReportSteps::prepareWhole(const QTextDocument* like) {
  prepared_ = Prepared::Failed;
  madeRows_.clear();
  preparedFor_ = pageOf(like);
  if (!measureWhole(like)) return false;
  prepared_ = Prepared::Yes;
  return true;
}

bool ReportSteps::measureWhole(const QTextDocument* doc) {
  if (tables_.empty() || doc->textWidth() <= 0) return false;
  // A long table whose rows are not alike stays as it is, if it is not too
  // long to be laid out at once, or when no table of alike rows follows it,
  // is added in parts after the rest.
  bool any = false;
  firstOther_ = tables_.size();
  bool alikeAfter = false;
  for (size_t i = 0; i < tables_.size(); ++i) {
    LongTable& t = tables_[i];
    t.rowsPerPart = t.plannedRows;
    t.headAside = false;
    if (t.alike && t.rowEnds.size() < t.rowsPerPart + 3) t.alike = false;
    if (!t.alike && firstOther_ == tables_.size()) firstOther_ = i;
    if (t.alike && firstOther_ < i) alikeAfter = true;
    any = any || t.alike;
  }
  stepRest_ = firstOther_ < tables_.size() && !alikeAfter;
  if (!any) return false;
  for (const LongTable& t : tables_)
    if (!stepRest_ && !t.alike && t.rowEnds.size() * t.cellsPerRow > kWholeCells) return false;
  if (stepRest_) {
    LongTable& other = tables_[firstOther_];
    measureWidths(doc, other);
    if (other.widths.empty()) return false;
    // Below blocks of rows taller than any screen it is out of sight when the
    // report is set: only its first row goes in with the report, the rest
    // in the parts that follow (setting its leading rows took a third of the
    // time setting a clustering's report held the window).
    size_t rowsAbove = 0;
    for (size_t i = 0; i < firstOther_; ++i) rowsAbove += tables_[i].alike ? tables_[i].rowEnds.size() : 0;
    if (rowsAbove >= kRowsOutOfSight) other.rowsPerPart = 1;
  }
  // Each long table: its column widths; its leading rows end with a row like
  // the others (a row of headings is taken with them), so that every block
  // of rows starts one row pitch below the row before it.
  for (size_t i = 0; i < tables_.size(); ++i) {
    LongTable& t = tables_[i];
    if (!t.alike) continue;
    zstop::check();
    // A long table after the first is out of sight when the report is set:
    // its leading rows are only its headings and a row like the others, the
    // rest blocks of rows (drawn when they come into view), so that setting
    // the report lays out no more rows than the first screenful needs.
    if (i > 0)
      while (t.rowsPerPart > 1 && rowsAlike(text_, t.rowEnds[t.rowsPerPart - 2], t.rowEnds[t.rowsPerPart - 1], &t.hanCells))
        --t.rowsPerPart;
    const size_t head = t.rowsPerPart;
    if (head < 2 || !rowsAlike(text_, t.rowEnds[head - 2], t.rowEnds[head - 1], &t.hanCells)) ++t.rowsPerPart;
    if (t.rowEnds.size() < t.rowsPerPart + 2) return false;
    measureWidths(doc, t);
    if (t.widths.empty()) return false;
    t.rowsPerBlock = std::max<size_t>(1, kCellsPerBlock / t.cellsPerRow);
    const size_t first = t.rowsPerPart;
    const size_t rows = t.rowEnds.size();

    // the pitch of the rows, the same from row to row, and a block's width
    const size_t k = std::min<size_t>(rows - first, 4);
    zstop::check();
    auto d = rowsDocument(doc, static_cast<int>(i), first, first + k);
    const std::vector<QTextTable*> ts = tablesIn(d.get());
    if (ts.empty() || ts.back()->rows() != static_cast<int>(k)) return false;
    QAbstractTextDocumentLayout* layout = d->documentLayout();
    std::vector<double> y;
    for (size_t r = 0; r < k; ++r)
      y.push_back(layout->blockBoundingRect(ts.back()->cellAt(static_cast<int>(r), 0).firstCursorPosition().block()).y());
    t.rowHeight = y[1] - y[0];
    for (size_t r = 2; r < k; ++r)
      if (std::abs(y[r] - y[r - 1] - t.rowHeight) > 1e-6) return false;
    t.rowsExtra = tableRect(d.get(), ts.back()).height() - static_cast<double>(k) * t.rowHeight;
    const double blockHeight = t.rowHeight * static_cast<double>(t.rowsPerBlock);
    if (t.rowHeight <= 0 || std::abs(blockHeight - std::round(blockHeight)) > 1e-6 ||
        std::abs(t.rowHeight - std::round(t.rowHeight)) > 1e-6)
      return false;   // lines are as high as a whole number of pixels

    // the table's last leading row and where the document goes on below it
    zstop::check();
    std::string h;
    h.append(text_, 0, bodyOpenEnd_);
    h.append(text_, t.open, t.openEnd - t.open);
    h.append(text_, t.rowEnds[first - 2], t.rowEnds[first - 1] - t.rowEnds[first - 2]);
    h += "</table><p>&#xE000;</p></body></html>";
    QTextDocument probe;
    pageLike(&probe, doc);
    ReportRowsHandler measure;
    probe.documentLayout()->registerHandler(kRowsObject, &measure);
    {
      QTextCursor batch(&probe);
      batch.beginEditBlock();
      setReportHtml(&probe, h);
      const std::vector<QTextTable*> pt = tablesIn(&probe);
      if (pt.size() != 1) return false;
      Piece p;
      p.chunk = static_cast<int>(i);
      p.firstChunk = true;
      fixChunk(pt.back(), p);
      if (!putRowBlocks(&probe, {1}, true)) return false;
      batch.endEditBlock();
    }
    QTextBlock object;
    for (QTextBlock b = probe.begin(); b.isValid(); b = b.next())
      if (b.text() == QString(QChar::ObjectReplacementCharacter)) object = b;
    if (!object.isValid()) return false;
    const QRectF o = probe.documentLayout()->blockBoundingRect(object);
    const double lastRow = tableRect(&probe, tablesIn(&probe).back()).y();
    t.top = o.y() - lastRow;
    lineExtra_ = o.height() - kProbeSize;
    // as wide as the rows' table, the object standing where the text starts
    t.width = std::max(1.0, d->idealWidth() - objectExtraWidth(doc, &measure));

    // Where what follows the table starts below its last row (the viewer
    // draws a line break that follows a table up into the table's bottom
    // margin), and where it starts below the last block of rows: the last
    // block is made higher or lower by the difference.
    size_t restEnd = text_.find("<table", t.closeEnd);
    if (restEnd == std::string::npos) restEnd = text_.size();
    restEnd = std::min(restEnd, t.closeEnd + 1024);
    const std::string rest = text_.substr(t.closeEnd, restEnd - t.closeEnd) + "</body></html>";
    double afterRow = 0, afterBlock = 0, nextTop = 0;
    zstop::check();
    {
      std::string a;
      a.append(text_, 0, bodyOpenEnd_);
      a.append(text_, t.open, t.openEnd - t.open);
      a.append(text_, t.rowEnds[rows - 2], t.rowEnds[rows - 1] - t.rowEnds[rows - 2]);
      a += "</table>" + rest;
      QTextDocument pa;
      pageLike(&pa, doc);
      {
        QTextCursor batch(&pa);
        batch.beginEditBlock();
        setReportHtml(&pa, a);
        const std::vector<QTextTable*> pt = tablesIn(&pa);
        if (pt.empty()) return false;
        Piece p;
        p.chunk = static_cast<int>(i);
        p.firstChunk = true;
        fixChunk(pt.front(), p);
        batch.endEditBlock();
      }
      QTextFrame::iterator it = pa.rootFrame()->begin();
      while (!it.atEnd() && !it.currentFrame()) ++it;
      if (it.atEnd()) return false;
      afterRow = -tableRect(&pa, tablesIn(&pa).front()).y();
      ++it;
      if (it.atEnd() || it.currentFrame()) return false;
      afterRow += lastLineY(&pa, it.currentBlock());
      t.afterFormat = it.currentBlock().charFormat();
    }
    zstop::check();
    {
      std::string b;
      b.append(text_, 0, bodyOpenEnd_);
      b += "<p>&#xE000;</p>" + rest;
      QTextDocument pb;
      pageLike(&pb, doc);
      pb.documentLayout()->registerHandler(kRowsObject, &measure);
      {
        QTextCursor batch(&pb);
        batch.beginEditBlock();
        setReportHtml(&pb, b);
        if (!putRowBlocks(&pb, {1}, true)) return false;
        batch.endEditBlock();
      }
      QTextBlock object;
      for (QTextBlock bl = pb.begin(); bl.isValid(); bl = bl.next())
        if (bl.text() == QString(QChar::ObjectReplacementCharacter)) object = bl;
      if (!object.isValid() || !object.next().isValid()) return false;
      afterBlock = lastLineY(&pb, object.next()) - pb.documentLayout()->blockBoundingRect(object).bottom();
      nextTop = object.next().blockFormat().topMargin();
    }
    // the last block of rows ends `top` below its last row's text
    t.lastAdjust = afterRow - afterBlock - t.top;
    t.lastMargin = t.lastAdjust - std::floor(t.lastAdjust);
    if (t.lastMargin > 1e-6 && nextTop > 0) return false;

    if (i > 0 && t.rowsPerPart * t.cellsPerRow > kHeadAside && t.firstRow >= t.openEnd) {
      zstop::check();
      t.headAside = measureHead(doc, i);
    }
  }
  return true;
}

// Where the leading rows of a long table drawn as a block of rows stand:
// the table's start as it is set whole (its own text, then its leading rows
// and a block of rows below), against its own text followed by the block of
// its leading rows.  The table then stands `headShift` below the head's
// place, and the head is as high as keeps the block below where it was.
bool ReportSteps::measureHead(const QTextDocument* doc, size_t i) {
  const LongTable& t = tables_[i];
  ReportRowsHandler measure;
  const auto probeDoc = [&](QTextDocument& d, const std::string& h, bool withTable) {
    pageLike(&d, doc);
    d.documentLayout()->registerHandler(kRowsObject, &measure);
    QTextCursor batch(&d);
    batch.beginEditBlock();
    setReportHtml(&d, h);
    const std::vector<QTextTable*> pt = tablesIn(&d);
    if (pt.size() != (withTable ? 1u : 0u)) return false;
    if (withTable) {
      Piece p;
      p.chunk = static_cast<int>(i);
      p.firstChunk = true;
      fixChunk(pt.back(), p);
    }
    if (!putRowBlocks(&d, {1}, true)) return false;
    batch.endEditBlock();
    return true;
  };
  const auto objectTop = [](QTextDocument& d) {
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
      if (b.text() == QString(QChar::ObjectReplacementCharacter)) return d.documentLayout()->blockBoundingRect(b).y();
    return std::nan("");
  };
  const std::string open = text_.substr(0, bodyOpenEnd_) + text_.substr(t.open, t.firstRow - t.open);
  QTextDocument whole, aside;
  if (!probeDoc(whole, open + text_.substr(t.firstRow, t.rowEnds[t.rowsPerPart - 1] - t.firstRow) +
                           "</table><p>&#xE000;</p></body></html>",
                true) ||
      !probeDoc(aside, open + "</table><p>&#xE000;</p></body></html>", false))
    return false;
  const double tableTop = tableRect(&whole, tablesIn(&whole).front()).y();
  const double below = objectTop(whole), head = objectTop(aside);
  if (!(below > head) || !(tableTop >= head)) return false;
  LongTable& w = tables_[i];
  w.headTableHeight = tableRect(&whole, tablesIn(&whole).front()).height();
  w.headShift = tableTop - head;
  w.headHeight = below - head - lineExtra_;
  return w.headHeight > 0;
}

bool ReportSteps::placeWhole(QTextDocument* doc) {
  // the report with each long table's leading rows, and a marker for the
  // rest; when the rest is added in parts, up to the first part of the first
  // table not alike
  std::string h;
  h.append(text_, 0, bodyOpenEnd_);
  size_t from = bodyOpenEnd_;
  size_t cellsIn = 0;
  for (size_t i = 0; i < tables_.size(); ++i) {
    const LongTable& t = tables_[i];
    if (stepRest_ && i == firstOther_) {
      h.append(text_, from, t.rowEnds[t.rowsPerPart - 1] - from);
      h += "</table></body></html>";
      break;
    }
    if (!t.alike) continue;
    // (a table whose leading rows are drawn aside keeps only its own text,
    // which the viewer sets before the table, and leaves no table)
    h.append(text_, from, (t.headAside ? t.firstRow : t.rowEnds[t.rowsPerPart - 1]) - from);
    h += "</table><p>&#xE000;</p>";
    from = t.closeEnd;
    cellsIn += t.rowsPerPart * t.cellsPerRow;
  }
  if (!stepRest_) h.append(text_, from, std::string::npos);

  QTextCursor batch(doc);
  batch.beginEditBlock();
  setReportHtml(doc, h);
  const std::vector<QTextTable*> all = tablesIn(doc);
  std::vector<size_t> counts;
  std::vector<double> margins;
  std::vector<QTextCharFormat> after;
  std::vector<int> ids;
  std::vector<bool> heads;
  size_t aside = 0;   // tables before this one that left none in the document
  for (size_t i = 0; i < tables_.size(); ++i) {
    const LongTable& t = tables_[i];
    const bool firstPart = stepRest_ && i == firstOther_;
    if (!t.alike && !firstPart) continue;
    Piece p;
    p.chunk = static_cast<int>(i);
    p.firstChunk = true;
    if (!t.headAside && t.ordinal - aside < all.size()) fixChunk(all[t.ordinal - aside], p);
    if (firstPart) break;
    aside += t.headAside;
    counts.push_back(blocks(t));
    margins.push_back(t.lastMargin);
    after.push_back(t.afterFormat);
    ids.push_back(static_cast<int>(i));
    heads.push_back(t.headAside);
  }
  if (!putRowBlocks(doc, counts, false, margins, after, ids, heads)) {
    batch.endEditBlock();
    return false;   // cannot happen with a text plan() read; the caller sets it again
  }
  batch.endEditBlock();
  next_ = pieces_.size();
  if (stepRest_) {
    // the rest in parts as small as the document now is: its first part is in
    cut(firstOther_, from, cellsIn, kPartBytes);
    next_ = 0;
    while (next_ < pieces_.size() && pieces_[next_].chunk != static_cast<int>(firstOther_)) ++next_;
    ++next_;
  }
  return true;
}

bool ReportSteps::layOutAhead(const QTextDocument* like, double height) {
  if (prepared_ != Prepared::Yes || !samePage(preparedFor_, pageOf(like)) || tables_.empty()) return false;
  const LongTable& t = tables_[0];
  // only a table that starts the report: a screenful further down is not
  // on show when the report is set
  if (!t.alike || t.open - bodyOpenEnd_ > kAheadBefore) return false;
  // (the text above the table left out: a block more, rather than one less)
  double y = static_cast<double>(t.rowsPerPart) * t.rowHeight;
  for (size_t b = 0; b < blocks(t) && y < height; ++b) {
    y += static_cast<double>(t.rowsPerBlock) * t.rowHeight;
    if (layOutRows(like, 0, static_cast<int>(b))) return true;
  }
  return false;
}

void ReportSteps::makeRowsAhead(const QTextDocument* like, double height, QThread* window) {
  madeRows_.clear();
  if (prepared_ != Prepared::Yes || !samePage(preparedFor_, pageOf(like)) || tables_.empty()) return;
  const LongTable& t = tables_[0];
  if (!t.alike || t.open - bodyOpenEnd_ > kAheadBefore) return;
  // the blocks layOutAhead lays out, in the columns layOutRows takes
  size_t c0 = 0, c1 = 0;
  columnsShown(t, 0, like->textWidth() + like->documentMargin(), &c0, &c1);
  double y = static_cast<double>(t.rowsPerPart) * t.rowHeight;
  for (size_t b = 0; b < blocks(t) && y < height; ++b) {
    zstop::check();
    y += static_cast<double>(t.rowsPerBlock) * t.rowHeight;
    bool made = false;
    rowsDocFor(like, 0, static_cast<int>(b), c0, c1, -1, &made, true);
  }
  if (window)
    for (RowsDoc& r : madeRows_) r.doc->moveToThread(window);
}

bool ReportSteps::blockRows(int table, int block, size_t* first, size_t* last) const {
  if (table < 0 || static_cast<size_t>(table) >= tables_.size() || block < -1) return false;
  const LongTable& t = tables_[static_cast<size_t>(table)];
  if (block == -1) {
    if (!t.headAside) return false;
    *first = 0;
    *last = t.rowsPerPart;
    return true;
  }
  *first = t.rowsPerPart + static_cast<size_t>(block) * t.rowsPerBlock;
  if (*first >= t.rowEnds.size()) return false;
  *last = std::min(*first + t.rowsPerBlock, t.rowEnds.size());
  return true;
}

ReportSteps::RowsDoc* ReportSteps::rowsDocFor(const QTextDocument* like, int table, int block, size_t c0,
                                              size_t c1, int lastShown, bool* made, bool makeOnly) const {
  *made = false;
  const LongTable& t = tables_[static_cast<size_t>(table)];
  const size_t n = t.widths.size();
  const qreal width = like->textWidth();
  for (auto it = rowsDocs_.begin(); it != rowsDocs_.end(); ++it)
    if (it->table == table && it->textWidth == width && it->block0 <= block && block < it->block1 && it->c0 <= c0 &&
        it->c1 >= c1) {
      if (it != rowsDocs_.begin()) rowsDocs_.splice(rowsDocs_.begin(), rowsDocs_, it);
      return &rowsDocs_.front();
    }
  const bool window = c0 > 0 || c1 < n;
  RowsDoc r;
  r.table = table;
  r.textWidth = width;
  r.c0 = window ? c0 : 0;
  r.c1 = window ? c1 : std::max(n, c1);
  // (a document of few columns takes the rows of several blocks)
  size_t columns = c1 - c0 + 2;
  for (size_t c = 0; c < t.hanCells.size() && c < n; ++c) columns += t.hanCells[c] == '1' && (c < c0 || c >= c1);
  // (the view's blocks from this one down, the viewer drawing them from the
  // top, as far as the view goes)
  size_t per = 1;
  if (window && block >= 0)
    per = std::clamp<size_t>(kCellsPerDoc / std::max<size_t>(columns, 1) / t.rowsPerBlock, 1,
                             std::max<size_t>(kRowsPerDoc / t.rowsPerBlock, 1));
  if (lastShown >= block) per = std::min<size_t>(per, static_cast<size_t>(lastShown - block) + 1);
  r.block0 = block;
  r.block1 = block < 0 ? block + 1 : std::min(static_cast<int>(blocks(t)), block + static_cast<int>(per));
  size_t first = 0, last = 0, from = 0, to = 0;
  if (!blockRows(table, r.block0, &first, &last) || !blockRows(table, r.block1 - 1, &from, &to)) return nullptr;
  r.firstRow = first;
  // and the row after them: the rows below a block are drawn up into its
  // last row's bottom line, above where their own line starts, and a view
  // that ends there shows them only so
  r.rowAfter = to < t.rowEnds.size();
  to += r.rowAfter;
  r.cells = (to - first) * (window ? columns : n);
  // its rows on the fraction of a pixel the first one drawn found
  const bool head = block < 0;
  if ((head ? t.headFixWidth : t.blockFixWidth) == width) r.extraTop = head ? t.headFix : t.blockFix;
  if (makeOnly) {
    r.doc = rowsDocument(like, table, first, to, r.c0, r.c1, r.extraTop);
    if (r.doc) madeRows_.push_back(std::move(r));
    return nullptr;
  }
  // made ahead, or made here
  for (auto it = madeRows_.begin(); it != madeRows_.end(); ++it)
    if (it->table == r.table && it->textWidth == r.textWidth && it->block0 == r.block0 && it->block1 == r.block1 &&
        it->c0 == r.c0 && it->c1 == r.c1 && it->firstRow == r.firstRow && it->rowAfter == r.rowAfter &&
        it->extraTop == r.extraTop) {
      r.doc = std::move(it->doc);
      madeRows_.erase(it);
      ++rowsTakenReady_;
      break;
    }
  if (!r.doc) r.doc = rowsDocument(like, table, first, to, r.c0, r.c1, r.extraTop);
  if (r.doc) {
    // laid out; rows as high as those of the whole table, each column and
    // the table's end where the whole table has them
    const std::vector<QTextTable*> ts = tablesIn(r.doc.get());
    const double expected = head ? t.headTableHeight + (r.rowAfter ? t.rowHeight : 0)
                                 : static_cast<double>(to - first) * t.rowHeight + t.rowsExtra;
    bool same = !ts.empty() && std::abs(tableRect(r.doc.get(), ts.back()).height() - expected) < 1e-6;
    if (window && same) {
      const Columns at = columnsOf(r.doc.get(), ts.back());
      same = std::abs(at.right - t.right) < 1e-6;
      const auto kept = [&](size_t c) { return (c >= r.c0 && c < r.c1) || (c < t.hanCells.size() && t.hanCells[c] == '1'); };
      size_t k = 0;
      for (size_t c = 0; c < n && same; ++c) {
        if (!kept(c) && c > 0 && !kept(c - 1)) continue;   // (a run left out is one column)
        if (k >= at.start.size() || (kept(c) && std::abs(at.start[k] - t.starts[c]) > 1e-6)) same = false;
        ++k;
      }
      same = same && k == at.start.size();
    }
    if (window && !same) r.doc.reset();
  }
  if (!r.doc) {
    if (!window) return nullptr;
    t.windowFailed = true;
    return rowsDocFor(like, table, block, 0, n, lastShown, made);
  }
  r.doc->documentLayout()->documentSize();   // lays it out
  *made = true;
  ++rowsLaidOut_;
  rowsDocs_.push_front(std::move(r));
  size_t cells = 0;
  for (const RowsDoc& d : rowsDocs_) cells += d.cells;
  while (rowsDocs_.size() > 1 && (rowsDocs_.size() > kBlocksKept || cells > kCellsKept)) {
    cells -= rowsDocs_.back().cells;
    rowsDocs_.pop_back();
  }
  return &rowsDocs_.front();
}

bool ReportSteps::layOutRows(const QTextDocument* like, int table, int block) const {
  size_t first = 0, last = 0;
  if (!blockRows(table, block, &first, &last)) return false;
  // the columns a view scrolled to the left shows
  size_t c0 = 0, c1 = 0;
  const double margin = like->documentMargin();
  columnsShown(tables_[static_cast<size_t>(table)], 0, like->textWidth() + margin, &c0, &c1);
  bool made = false;
  rowsDocFor(like, table, block, c0, c1, -1, &made);
  return made;
}

QSizeF ReportSteps::rowsSize(int table, int block) const {
  size_t first = 0, last = 0;
  if (!blockRows(table, block, &first, &last)) return {};
  const LongTable& t = tables_[static_cast<size_t>(table)];
  if (block == -1) return QSizeF(t.width, t.headHeight);
  double h = static_cast<double>(last - first) * t.rowHeight - lineExtra_;
  if (last == t.rowEnds.size()) h += std::floor(t.lastAdjust);
  return QSizeF(t.width, std::max(1.0, h));
}

std::string ReportSteps::rowsHtml(int table, int block) const {
  size_t first = 0, last = 0;
  if (!blockRows(table, block, &first, &last)) return {};
  const LongTable& t = tables_[static_cast<size_t>(table)];
  const size_t begin = rowBegin(t, first);
  return "<table>" + text_.substr(begin, t.rowEnds[last - 1] - begin) + "</table>";
}

QString ReportSteps::rowsPlainText(const QTextDocument* doc, int table, int block) const {
  size_t first = 0, last = 0;
  if (!blockRows(table, block, &first, &last)) return {};
  QString text = rowsDocument(doc, table, first, last)->toPlainText();
  while (text.endsWith('\n')) text.chop(1);
  // The leading rows follow the table's own text, whose paragraph end the
  // rows' document holds as a paragraph before its table: that line end
  // goes after them, where the table's end stands in the whole report.
  if (block == -1 && text.startsWith('\n')) {
    text.remove(0, 1);
    text += '\n';
  }
  return text;
}

void ReportSteps::drawRows(QPainter* p, const QRectF& rect, const QTextDocument* doc, int table, int block,
                           const QPalette& palette) const {
  size_t first = 0, last = 0;
  if (!blockRows(table, block, &first, &last)) return;
  // Nothing of it shows: the viewer draws a selected line a second time,
  // clipped to the selection, and for a block of rows that clip is empty.
  // (An empty clip would have the rows' document drawn whole, as if it were
  // not clipped: 15 ms for a block of 600 cells on every paint of a report
  // selected whole.)
  if (p->hasClipping() && p->clipBoundingRect().isEmpty()) return;
  const LongTable& t = tables_[static_cast<size_t>(table)];
  // the rows' document stands this far right of the viewer's
  const double shiftX = rect.x() - doc->documentMargin();
  size_t c0 = 0, c1 = t.widths.size();
  int lastShown = -1;   // the last block in view
  if (p->hasClipping()) {
    const QRectF clip = p->clipBoundingRect();
    columnsShown(t, clip.left() - shiftX, clip.right() - shiftX, &c0, &c1);
    const double pitch = static_cast<double>(t.rowsPerBlock) * t.rowHeight;
    if (block >= 0 && pitch > 0)
      lastShown = block + static_cast<int>(std::clamp(std::ceil((clip.bottom() - rect.bottom()) / pitch), 0.0, 1e6));
  }
  bool made = false;
  RowsDoc* r = rowsDocFor(doc, table, block, c0, c1, lastShown, &made);
  if (!r) return;
  QTextDocument* d = r->doc.get();
  const std::vector<QTextTable*> ts = tablesIn(d);
  if (ts.empty()) return;
  QRectF tr = tableRect(d, ts.back());
  // its first row one pitch below the row before it (the leading rows: the
  // table where the whole report has it), on the same fraction of a pixel
  // (the rows then fall on the pixels they have in the whole table); the
  // documents made after the first get that fraction before they are laid
  // out
  const double target = block == -1 ? rect.y() + t.headShift : rect.y() + (t.rowHeight - t.top);
  const auto fraction = [](double y) { return y - std::floor(y); };
  double delta = fraction(target) - fraction(tr.y());
  double& fix = block == -1 ? t.headFix : t.blockFix;
  qreal& fixWidth = block == -1 ? t.headFixWidth : t.blockFixWidth;
  bool& futile = block == -1 ? t.headFixFutile : t.blockFixFutile;
  if (fixWidth != r->textWidth) futile = false;
  if (std::abs(delta) > 1e-4 && !futile) {
    if (delta < 0) delta += 1;
    QTextFrameFormat f = d->rootFrame()->frameFormat();
    f.setTopMargin(f.topMargin() + delta);
    d->rootFrame()->setFrameFormat(f);
    tr = tableRect(d, ts.back());
    r->extraTop += delta;
    // (the viewer may put a table on the half pixel whatever its margin:
    // then no document is laid out again for it)
    delta = fraction(target) - fraction(tr.y());
    futile = std::abs(delta) > 1e-4 && std::abs(std::abs(delta) - 1) > 1e-4;
    fix = futile ? 0 : r->extraTop;
    fixWidth = r->textWidth;
  }
  // the block's rows in it: as high as a table of those rows alone
  const double above = static_cast<double>(first - r->firstRow) * t.rowHeight;
  const bool alone = r->block1 - r->block0 == 1 && !r->rowAfter;
  const double height = block == -1 ? tr.height() - (r->rowAfter ? t.rowHeight : 0)
                        : alone     ? tr.height()
                                    : static_cast<double>(last - first) * t.rowHeight + t.rowsExtra;
  p->save();
  const QPointF shift(shiftX, std::round(target - (tr.y() + above)));
  p->translate(shift);
  QAbstractTextDocumentLayout::PaintContext ctx;
  ctx.palette = palette;
  ctx.clip = QRectF(0, tr.y() + above, std::max(tr.right(), rect.width() + doc->documentMargin()) + 1, height);
  // (the rows of the blocks above and below are drawn by their own, text
  // drawn twice coming out darker; the rows overlap the line above them, as
  // a table of their own would, and the grid below their bottom line is
  // drawn down to where the next row's text may start)
  if (!alone)
    p->setClipRect(ctx.clip.adjusted(0, -kJoinOverlap, 0, kGridBelow).toAlignedRect(), Qt::IntersectClip);
  if (p->hasClipping()) ctx.clip &= p->clipBoundingRect();
  // (a clip that is not valid draws the whole document)
  rowsDrawn_ += ctx.clip.isValid() && t.rowHeight > 0
                    ? static_cast<size_t>(std::ceil(ctx.clip.height() / t.rowHeight))
                    : static_cast<size_t>(ts.back()->rows());
  d->documentLayout()->draw(p, ctx);
  p->restore();
}

bool ReportSteps::rowsAt(const QTextDocument* doc, int position, int* table, int* block) {
  if (doc->characterAt(position) != QChar::ObjectReplacementCharacter) return false;
  const QTextBlock b = doc->findBlock(position);
  if (!b.isValid()) return false;
  for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    if (f.position() > position || f.position() + f.length() <= position) continue;
    const QTextCharFormat cf = f.charFormat();
    if (cf.objectType() != kRowsObject) return false;
    *table = cf.intProperty(kRowsTable);
    *block = cf.intProperty(kRowsBlock);
    return true;
  }
  return false;
}

void ReportRowsHandler::serve(QTextDocument* doc) {
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  if (layout->handlerForObject(ReportSteps::kRowsObject) != this)
    layout->registerHandler(ReportSteps::kRowsObject, this);
}

QSizeF ReportRowsHandler::intrinsicSize(QTextDocument*, int, const QTextFormat& format) {
  const int table = format.intProperty(kRowsTable);
  if (table < 0) return QSizeF(kProbeSize, kProbeSize);   // the probe of startWhole
  if (!steps) return QSizeF(0, 0);
  return steps->rowsSize(table, format.intProperty(kRowsBlock));
}

void ReportRowsHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                                   const QTextFormat& format) {
  if (!steps) return;
  steps->drawRows(painter, rect, doc, format.intProperty(kRowsTable), format.intProperty(kRowsBlock), palette);
}
