#include "app/ui/report_steps.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/core/htmlcopy.h"
#include "app/ui/report_grid.h"

namespace {

constexpr std::string_view kEmptyElements[] = {"br",  "hr",  "img",  "meta", "link",
                                               "input", "col", "area", "base", "wbr"};

// The widest cells of each column are kept (by a rough width of their text)
// for measuring the whole table's column widths on a few rows.
constexpr size_t kSamplesPerColumn = 3;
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
  size_t cellIndex = 0, cellBegin = 0, cells = 0, widestRow = 0;
  // per column of the current table: its widest rows so far (rough width, row)
  std::vector<std::vector<std::pair<double, size_t>>> widest;
  int depth = 0;
  size_t i = bodyOpenEnd;
  while (i < bodyClose) {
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
        if (best.size() < kSamplesPerColumn || w > best.back().first) {
          if (best.size() == kSamplesPerColumn) best.pop_back();
          best.emplace_back(w, row);
          std::sort(best.begin(), best.end(), [](auto& a, auto& b) { return a.first > b.first; });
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
            for (const auto& [w, row] : col)
              if (std::find(cur.samples.begin(), cur.samples.end(), row) == cur.samples.end())
                cur.samples.push_back(row);
          std::sort(cur.samples.begin(), cur.samples.end());
          tables.push_back(std::move(cur));
        }
      }
      continue;
    }
    if (depth == 0 && sameName(tag.name, "table")) {
      inTable = true;
      splittable = true;
      cur = LongTable{};
      cur.open = lt;
      cur.openEnd = end;
      widest.clear();
      cells = widestRow = 0;
    } else if (inTable) {
      if (depth == 1 && !sameName(tag.name, "tr") && !cur.rowEnds.empty()) splittable = false;
      if (sameName(tag.name, "table")) splittable = false;
      if (depth == 1) {
        cellIndex = 0;
        rowHasSpan = false;
      }
      if (depth == 2) {
        if (!sameName(tag.name, "td")) splittable = false;
        ++cells;
        const std::string_view t(s.data() + lt, end - lt);
        if (t.find("span") != std::string_view::npos) rowHasSpan = true;
        cellBegin = end;
      }
    }
    ++depth;
  }
  if (tables.empty()) return nullptr;

  auto steps = std::unique_ptr<ReportSteps>(new ReportSteps);
  steps->bodyOpenEnd_ = bodyOpenEnd;
  size_t from = bodyOpenEnd;
  size_t cellsIn = 0;
  for (size_t t = 0; t < tables.size(); ++t) {
    const LongTable& lt = tables[t];
    const size_t rows = lt.rowEnds.size();
    size_t per = lt.rowsPerPart;
    Piece first;
    first.begin = from;
    first.end = lt.rowEnds[per - 1];
    first.chunk = static_cast<int>(t);
    first.firstChunk = true;
    steps->pieces_.push_back(first);
    cellsIn += per * lt.cellsPerRow;
    for (size_t k = per; k < rows; k += per) {
      per = std::max<size_t>(1, std::max(kCellsPerPart, cellsIn / kGrowth) / lt.cellsPerRow);
      cellsIn += per * lt.cellsPerRow;
      Piece p;
      p.begin = lt.rowEnds[k - 1];
      p.end = lt.rowEnds[std::min(k + per, rows) - 1];
      p.reopen = p.chunk = static_cast<int>(t);
      p.lastChunk = k + per >= rows;
      steps->pieces_.push_back(p);
    }
    from = lt.closeEnd;
  }
  if (from < bodyClose && s.find_first_not_of(" \t\r\n", from) < bodyClose) {
    Piece rest;
    rest.begin = from;
    rest.end = bodyClose;
    steps->pieces_.push_back(rest);
  }
  steps->tables_ = std::move(tables);
  steps->text_ = viewerText;
  return steps;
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
void ReportSteps::measureWidths(QTextDocument* like, LongTable& t) {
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
  h += "</table></body></html>";

  QTextDocument probe;
  probe.setDefaultFont(like->defaultFont());
  probe.setDefaultTextOption(like->defaultTextOption());
  probe.setDocumentMargin(like->documentMargin());
  probe.setTextWidth(like->textWidth());
  {
    QTextCursor batch(&probe);
    batch.beginEditBlock();
    setReportHtml(&probe, h);
    batch.endEditBlock();
  }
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
  for (int round = 0; round < 3; ++round) {
    setWidths(pt, w);
    const Columns fixed = columnsOf(&probe, pt);
    if (fixed.start.size() != n) return;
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

void ReportSteps::fixChunk(QTextTable* t, const Piece& p) {
  const LongTable& lt = tables_[static_cast<size_t>(p.chunk)];
  QTextTableFormat f = t->format();
  if (!lt.widths.empty() && static_cast<size_t>(t->columns()) == lt.widths.size()) {
    QList<QTextLength> w;
    for (double x : lt.widths) w << QTextLength(QTextLength::FixedLength, x);
    f.setColumnWidthConstraints(w);
  }
  if (!p.firstChunk) f.setTopMargin(f.topMargin() - kJoinOverlap);
  t->setFormat(f);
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

bool ReportSteps::step(QTextDocument* doc, qint64 budgetMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    const Piece& p = pieces_[next_];
    if (p.firstChunk) measureWidths(doc, tables_[static_cast<size_t>(p.chunk)]);
    QTextDocument part;
    part.setDefaultFont(doc->defaultFont());
    part.setDefaultTextOption(doc->defaultTextOption());
    {
      QTextCursor batch(&part);
      batch.beginEditBlock();
      setReportHtml(&part, pieceHtml(p));
      if (p.chunk >= 0) {
        const std::vector<QTextTable*> tables = tablesIn(&part);
        if (!tables.empty()) fixChunk(tables.back(), p);
      }
      batch.endEditBlock();
    }
    QTextCursor at(doc);
    at.movePosition(QTextCursor::End);
    at.insertFragment(QTextDocumentFragment(&part));
    ++next_;
    if (clock.elapsed() >= budgetMs) break;
  }
  return done();
}
