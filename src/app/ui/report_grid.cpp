#include "app/ui/report_grid.h"

#include <QBrush>
#include <QColor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextTable>
#include <algorithm>
#include <vector>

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

}  // namespace

void drawGridsWithSeparateBorders(QTextDocument* doc) {
  // The tables are found through the formats of their cells: inside an edit
  // block the document's frame tree is not built yet.
  std::vector<QTextTable*> tables;
  for (const QTextFormat& f : doc->allFormats()) {
    if (!f.isCharFormat() || f.objectType() != QTextFormat::TableCellObject || f.objectIndex() < 0) continue;
    auto* t = qobject_cast<QTextTable*>(doc->objectForFormat(f));
    if (t && std::find(tables.begin(), tables.end(), t) == tables.end()) tables.push_back(t);
  }
  for (QTextTable* t : tables) respace(t);
}
