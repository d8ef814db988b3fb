#include "app/ui/report_grid.h"

#include <QBrush>
#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFormat>
#include <QTextTable>
#include <QString>
#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "app/core/htmlcopy.h"
#include "app/core/report.h"

namespace {

// The properties that give a cell a border or a background of its own.
constexpr int kCellBorderWidths[] = {QTextFormat::TableCellTopBorder, QTextFormat::TableCellBottomBorder,
                                     QTextFormat::TableCellLeftBorder, QTextFormat::TableCellRightBorder};
constexpr int kCellBorderStyles[] = {QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellBottomBorderStyle,
                                     QTextFormat::TableCellLeftBorderStyle, QTextFormat::TableCellRightBorderStyle};
constexpr int kCellBorderBrushes[] = {QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellBottomBorderBrush,
                                      QTextFormat::TableCellLeftBorderBrush, QTextFormat::TableCellRightBorderBrush};

// The collapsed grid counts half of each line in the cell before it and half
// in the cell after it: a cell's text stands half a pixel further right and
// down, and its right and bottom padding ends half a pixel earlier, than in a
// cell bordered by its own line.
constexpr qreal kHalfLine = 0.5;

qreal padding(const QTextTableCellFormat& f, int property, qreal tablePadding) {
  return f.hasProperty(property) ? f.doubleProperty(property) : tablePadding;
}

bool hasOneLineGrid(const QTextTableFormat& tf) {
  return tf.borderCollapse() && tf.border() == 1.0 && tf.cellSpacing() == 0.0 &&
         tf.borderStyle() == QTextFrameFormat::BorderStyle_Solid &&
         tf.borderBrush().style() == Qt::SolidPattern && tf.background().style() == Qt::NoBrush;
}

// A cell that shows only the table's grid: no border or background of its
// own, and room in its padding for the half line.
bool plainCell(const QTextTableCellFormat& f, const QColor& grid, qreal tablePadding) {
  for (int p : kCellBorderWidths)
    if (f.hasProperty(p)) return false;
  for (int p : kCellBorderStyles)
    if (f.hasProperty(p)) return false;
  for (int p : kCellBorderBrushes)
    if (f.hasProperty(p) && f.brushProperty(p) != QBrush(grid)) return false;
  if (f.hasProperty(QTextFormat::BackgroundBrush)) return false;
  return padding(f, QTextFormat::TableCellRightPadding, tablePadding) >= kHalfLine &&
         padding(f, QTextFormat::TableCellBottomPadding, tablePadding) >= kHalfLine;
}

// Every cell of the table once (a cell spanning rows or columns once).
std::vector<QTextTableCell> cellsOf(QTextTable* t) {
  std::vector<QTextTableCell> cells;
  for (int r = 0; r < t->rows(); ++r)
    for (int c = 0; c < t->columns(); ++c) {
      const QTextTableCell cell = t->cellAt(r, c);
      if (cell.isValid() && cell.row() == r && cell.column() == c) cells.push_back(cell);
    }
  return cells;
}

void respace(QTextTable* t) {
  QTextTableFormat tf = t->format();
  if (!hasOneLineGrid(tf)) return;
  const QColor grid = tf.borderBrush().color();
  const qreal pad = tf.cellPadding();
  std::vector<QTextTableCell> cells = cellsOf(t);
  std::vector<QTextTableCellFormat> formats;
  formats.reserve(cells.size());
  for (const QTextTableCell& cell : cells) {
    formats.push_back(cell.format().toTableCellFormat());
    if (!plainCell(formats.back(), grid, pad)) return;
  }

  for (size_t i = 0; i < cells.size(); ++i) {
    QTextTableCell& cell = cells[i];
    QTextTableCellFormat& f = formats[i];
    for (int p : kCellBorderBrushes) f.clearProperty(p);
    // The viewer shares a cell's width (text and padding) out among the
    // columns it spans.  With separate borders every column comes out one
    // pixel narrower than with the collapsed grid, the line standing between
    // the cells instead of in them, as it should, if a cell spanning k
    // columns asks for k pixels less: its padding is k - 1 pixels narrower
    // than a single cell's, half on each side so that its centred text keeps
    // its place.
    const qreal spanned = (cell.columnSpan() - 1) / 2.0;
    f.setLeftPadding(padding(f, QTextFormat::TableCellLeftPadding, pad) + kHalfLine - spanned);
    f.setRightPadding(padding(f, QTextFormat::TableCellRightPadding, pad) - kHalfLine - spanned);
    f.setTopPadding(padding(f, QTextFormat::TableCellTopPadding, pad) + kHalfLine);
    f.setBottomPadding(padding(f, QTextFormat::TableCellBottomPadding, pad) - kHalfLine);
    cell.setFormat(f);
  }
  // Separate one-pixel borders, the cells one pixel closer together so that
  // the borders of neighbouring cells and the table's own border fall on the
  // same pixels.  The collapsed grid stands one pixel inside the table's top
  // and left edge and two inside its right and bottom edge: the margins move
  // the borders there.
  tf.setBorderCollapse(false);
  tf.setCellSpacing(-1);
  tf.setLeftMargin(tf.leftMargin() + 1);
  tf.setTopMargin(tf.topMargin() + 1);
  tf.setRightMargin(tf.rightMargin() + 2);
  tf.setBottomMargin(tf.bottomMargin() + 2);
  t->setFormat(tf);
}

// The tables of the document.  They are found through the formats of their
// cells: inside an edit block the document's frame tree is not built yet.
std::vector<QTextTable*> tablesOf(QTextDocument* doc) {
  std::vector<QTextTable*> tables;
  for (const QTextFormat& f : doc->allFormats()) {
    if (!f.isCharFormat() || f.objectType() != QTextFormat::TableCellObject || f.objectIndex() < 0) continue;
    auto* t = qobject_cast<QTextTable*>(doc->objectForFormat(f));
    if (t && std::find(tables.begin(), tables.end(), t) == tables.end()) tables.push_back(t);
  }
  return tables;
}

// The head style sheet of every report, exactly as the reports write it.
constexpr std::string_view kReportSheet = kReportStyleSheet;
constexpr std::string_view kReportClass = "table_style";
// A report table's tag as viewerHtml gives it: the class's border, colour
// and collapsing in the tag, with a width of its own.
constexpr std::string_view kReportTableBorder = " border=\"1\"";
constexpr std::string_view kReportTableStyle =
    "style=\"border-collapse:collapse;border-color:#C0C0C0;border-style:solid;white-space:nowrap;width:";

// What a cell's style may say for the shortcut: its text to the left (the
// members of a cluster), and the wrapping viewerHtml gives a cell holding a
// list of numbers, which lets its lines wrap in a table whose cells otherwise
// do not.  A cell's own style outweighs the style sheet's, so a cell aligned
// by its style is given no alignment of the sheet's.
constexpr std::string_view kCellDeclarations[] = {"text-align:left", "white-space:normal"};

// Whether a style attribute's value is made of those declarations only
// (each at most once, ";" between them and after the last one or not), and
// whether it aligns the cell's text.
bool plainCellStyle(std::string_view value, bool* aligns) {
  bool seen[std::size(kCellDeclarations)] = {};
  *aligns = false;
  while (!value.empty()) {
    size_t which = std::size(kCellDeclarations);
    for (size_t d = 0; d < std::size(kCellDeclarations); ++d)
      if (value.substr(0, kCellDeclarations[d].size()) == kCellDeclarations[d]) which = d;
    if (which == std::size(kCellDeclarations) || seen[which]) return false;
    seen[which] = true;
    value.remove_prefix(kCellDeclarations[which].size());
    if (!value.empty()) {
      if (value[0] != ';') return false;
      value.remove_prefix(1);
    }
  }
  *aligns = seen[0];
  return seen[0] || seen[1];
}

// Whether a cell's tag has no attributes but how many columns or rows it
// covers and a style of those declarations: "<td>", "<td colspan=2>",
// "<td colspan=\"4\" rowspan=\"2\">", "<td style=\"white-space:normal\">",
// "<td style=\"text-align:left;white-space:normal;\">"; and whether its style
// aligns its text.
bool plainCellTag(std::string_view tag, bool* aligned) {
  *aligned = false;
  size_t k = 3;  // past "<td"
  bool styled = false;
  while (k < tag.size() && tag[k] == ' ') {
    ++k;
    std::string_view rest = tag.substr(k);
    if (rest.substr(0, 7) == "style=\"" && !styled) {
      const size_t close = rest.find('"', 7);
      if (close == std::string_view::npos || !plainCellStyle(rest.substr(7, close - 7), aligned)) return false;
      styled = true;
      k += close + 1;
      continue;
    }
    if (rest.substr(0, 8) == "colspan=" || rest.substr(0, 8) == "rowspan=") k += 8;
    else return false;
    const bool quoted = k < tag.size() && tag[k] == '"';
    if (quoted) ++k;
    const size_t digits = k;
    while (k < tag.size() && tag[k] >= '0' && tag[k] <= '9') ++k;
    if (k == digits) return false;
    if (quoted) {
      if (k >= tag.size() || tag[k] != '"') return false;
      ++k;
    }
  }
  return k + 1 == tag.size() && tag[k] == '>';
}

size_t count(const std::string& s, std::string_view what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
  return n;
}

// Whether a table of the document still draws its collapsed grid.
bool keepsACollapsedGrid(QTextDocument* doc) {
  for (QTextTable* t : tablesOf(doc))
    if (t->format().borderCollapse()) return true;
  return false;
}

}  // namespace

std::vector<QTextTable*> reportTables(QTextDocument* doc) { return tablesOf(doc); }

void drawGridsWithSeparateBorders(QTextDocument* doc) {
  for (QTextTable* t : tablesOf(doc)) respace(t);
}

bool applyReportStyleSheet(std::string& html) {
  const size_t sheet = html.find(kReportSheet);
  if (sheet == std::string::npos || html.find(kReportSheet, sheet + 1) != std::string::npos) return false;
  const size_t body = html.find("<body");
  if (body != std::string::npos && body < sheet) return false;
  struct OpenTable {
    bool report;
    bool inRow = false;
  };
  std::vector<OpenTable> tables;
  size_t reportTables = 0;
  std::string out;
  out.reserve(html.size() + html.size() / 8);
  out.append(html, 0, sheet);
  size_t i = sheet + kReportSheet.size();
  for (;;) {
    const size_t lt = html.find('<', i);
    if (lt == std::string::npos) {
      out.append(html, i, std::string::npos);
      break;
    }
    out.append(html, i, lt - i);
    const size_t end = htmlTagEnd(html, lt);
    if (end == std::string::npos) return false;
    const std::string_view tag(html.data() + lt, end - lt);
    i = end;
    if (tag.size() < 3 || tag[1] == '!' || tag[1] == '?') return false;
    const bool closing = tag[1] == '/';
    const std::string name = htmlTagName(tag);
    if (name == "style") return false;
    if (name == "table") {
      if (closing) {
        if (!tables.empty()) tables.pop_back();  // a stray end tag closes nothing
      } else {
        const bool report = tag.find(kReportClass) != std::string_view::npos;
        if (report && (tag.find("class=\"table_style\"") == std::string_view::npos ||
                       tag.find(kReportTableBorder) == std::string_view::npos ||
                       tag.find(kReportTableStyle) == std::string_view::npos))
          return false;
        // every table inside a report table has its cells styled too
        for (const OpenTable& t : tables)
          if (t.report) return false;
        tables.push_back({report});
        reportTables += report;
      }
    } else if (name == "tr" && !tables.empty()) {
      if (tables.back().report && !closing && tag != "<tr>") return false;
      tables.back().inRow = !closing;
    } else if (name == "td" && !closing && !tables.empty() && tables.back().report) {
      bool aligned = false;
      if (!tables.back().inRow || !plainCellTag(tag, &aligned)) return false;
      out += aligned ? "<td" : "<td align=\"center\"";
      out.append(tag.substr(3));
      continue;
    }
    out.append(tag);
  }
  if (count(out, kReportClass) != reportTables) return false;
  html = std::move(out);
  return true;
}

void setReportHtml(QTextDocument* doc, const std::string& viewerText) {
  std::string quick = viewerText;
  if (applyReportStyleSheet(quick)) {
    doc->setHtml(QString::fromStdString(quick));
    drawGridsWithSeparateBorders(doc);
    if (!keepsACollapsedGrid(doc)) return;
  }
  doc->setHtml(QString::fromStdString(viewerText));
  drawGridsWithSeparateBorders(doc);
}

bool appendRowsLikeTheLast(QTextDocument* doc, std::string_view rows) {
  // the cells' texts, row by row
  std::vector<std::vector<QString>> cells;
  const auto skipSpace = [&](size_t i) {
    while (i < rows.size() && (rows[i] == ' ' || rows[i] == '\n' || rows[i] == '\r' || rows[i] == '\t')) ++i;
    return i;
  };
  const auto at = [&](size_t i, std::string_view tag) { return rows.substr(i, tag.size()) == tag; };
  for (size_t i = skipSpace(0); i < rows.size(); i = skipSpace(i)) {
    if (!at(i, "<tr>")) return false;
    i += 4;
    std::vector<QString> row;
    while (!at(i, "</tr>")) {
      if (!at(i, "<td>")) return false;
      i += 4;
      const size_t end = rows.find('<', i);
      if (end == std::string_view::npos || !at(end, "</td>")) return false;
      const std::string_view text = rows.substr(i, end - i);
      // plain text of one word or number: what the HTML reader would take as it is
      for (char c : text)
        if (c == '&' || c == '>' || static_cast<unsigned char>(c) <= ' ') return false;
      row.push_back(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
      i = end + 5;
    }
    i += 5;
    cells.push_back(std::move(row));
  }
  if (cells.empty()) return false;

  // the table ending the document, and its last row
  const QList<QTextFrame*> frames = doc->rootFrame()->childFrames();
  if (frames.isEmpty()) return false;
  auto* table = qobject_cast<QTextTable*>(frames.back());
  if (!table || table->rows() < 1) return false;
  const QTextBlock after = doc->findBlock(table->lastPosition() + 1);
  if (!after.isValid() || after.next().isValid() || after.length() > 1) return false;
  const int n = table->columns();
  const int last = table->rows() - 1;
  struct Like {
    QTextTableCellFormat cell;
    QTextBlockFormat block;
    QTextCharFormat blockChar, chars;
  };
  std::vector<Like> like(static_cast<size_t>(n));
  for (int c = 0; c < n; ++c) {
    const QTextTableCell cell = table->cellAt(last, c);
    if (!cell.isValid() || cell.rowSpan() != 1 || cell.columnSpan() != 1) return false;
    const QTextCursor first = cell.firstCursorPosition();
    const QTextBlock b = first.block();
    if (b != cell.lastCursorPosition().block()) return false;
    int formats = 0;
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) ++formats;
    if (formats > 1) return false;
    Like& l = like[static_cast<size_t>(c)];
    l.cell = cell.format().toTableCellFormat();
    l.block = b.blockFormat();
    l.blockChar = b.charFormat();
    l.chars = formats == 1 ? b.begin().fragment().charFormat() : b.charFormat();
  }
  for (const auto& row : cells)
    if (row.size() != static_cast<size_t>(n)) return false;

  QTextCursor batch(doc);
  batch.beginEditBlock();
  table->appendRows(static_cast<int>(cells.size()));
  for (size_t r = 0; r < cells.size(); ++r)
    for (int c = 0; c < n; ++c) {
      const Like& l = like[static_cast<size_t>(c)];
      QTextTableCell cell = table->cellAt(last + 1 + static_cast<int>(r), c);
      cell.setFormat(l.cell);
      QTextCursor put = cell.firstCursorPosition();
      put.setBlockFormat(l.block);
      put.setBlockCharFormat(l.blockChar);
      put.insertText(cells[r][static_cast<size_t>(c)], l.chars);
    }
  batch.endEditBlock();
  return true;
}

