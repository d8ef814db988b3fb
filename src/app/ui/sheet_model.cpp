/*
 * Presents a SheetStore through Qt's model interface, shifting indexes by one because store row 0
 * and column 0 appear as the views' headers. Cell and size changes made here pass through edit,
 * which alters the store first and then lets sync announce the difference. To find that
 * difference, shownCols_ and shownRows_ hold the sizes last announced, and rowCount and
 * columnCount answer from them, not from the store. On a data sheet, sync can also start a chain
 * of short timer turns that prepares numbers in slices.
 */
#include "app/ui/sheet_model.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QPalette>
#include <QTimer>

#include "app/core/sheet_numtest.h"

// The shown sizes start equal to the store's, so the first sync announces no inserted or removed
// lines unless the size has changed since.
StringGridModel::StringGridModel(int colCount, int rowCount, Kind kind, QObject* parent)
    : QAbstractTableModel(parent),
      kind_(kind),
      store_(colCount, rowCount, kind == Kind::DataSheet),
      shownCols_(store_.colCount()),
      shownRows_(store_.rowCount()) {}

QString StringGridModel::cellText(int col, int row) const {
  return cellQString(store_.cell(col, row));
}

void StringGridModel::setCellText(int col, int row, const QString& text) {
  edit([&](SheetStore& s) { s.setCell(col, row, text.toStdString()); });
}

void StringGridModel::setColCountAll(int n) {
  edit([&](SheetStore& s) { s.setColCount(n); });
}

void StringGridModel::setRowCountAll(int n) {
  edit([&](SheetStore& s) { s.setRowCount(n); });
}

namespace {
// The cells of numbers worked out ahead on one turn of the window's event
// loop (a few milliseconds), and the wait before the next slice.
constexpr size_t kAheadCells = 16384;
constexpr int kAheadNextMs = 1;
}  // namespace

// ahead_armed_ keeps one timer pending at a time, however many edits arrive before it fires. The
// model is the timer's context, so a pending turn is dropped if the model is destroyed.
void StringGridModel::armNumbersAhead() {
  if (ahead_armed_ || kind_ != Kind::DataSheet) return;
  ahead_armed_ = true;
  QTimer::singleShot(kAheadNextMs, this, [this] { numbersAhead(); });
}

void StringGridModel::numbersAhead() {
  // Cleared before the slice runs so that armNumbersAhead can set the next timer; left set, it
  // would return at once and the chain would stop after one slice.
  ahead_armed_ = false;
  if (store_.prepareNumbersAhead(kAheadCells)) armNumbersAhead();
}

void StringGridModel::sync() {
  if (kind_ == Kind::DataSheet && store_.prepareNumbersAhead(0)) armNumbersAhead();
  const int cols = store_.colCount(), rows = store_.rowCount();
  // Model sizes exclude the fixed row and column.
  auto mc = [](int n) { return std::max(n - 1, 0); };
  // Growing from 101 to 103 store columns inserts model columns 100 to 101. The shown size changes
  // between the begin and end calls, as Qt requires of the count that views read.
  if (cols > shownCols_) {
    beginInsertColumns(QModelIndex(), mc(shownCols_), mc(cols) - 1);
    shownCols_ = cols;
    endInsertColumns();
  } else if (cols < shownCols_) {
    beginRemoveColumns(QModelIndex(), mc(cols), mc(shownCols_) - 1);
    shownCols_ = cols;
    endRemoveColumns();
  }
  if (rows > shownRows_) {
    beginInsertRows(QModelIndex(), mc(shownRows_), mc(rows) - 1);
    shownRows_ = rows;
    endInsertRows();
  } else if (rows < shownRows_) {
    beginRemoveRows(QModelIndex(), mc(rows), mc(shownRows_) - 1);
    shownRows_ = rows;
    endRemoveRows();
  }
  const CellRect d = store_.takeDirty();
  if (d.empty()) return;
  if (d.top == 0 || d.left == 0) {
    // header cells of plain grids
    if (d.top == 0) emit headerDataChanged(Qt::Horizontal, 0, std::max(mc(cols) - 1, 0));
    if (d.left == 0) emit headerDataChanged(Qt::Vertical, 0, std::max(mc(rows) - 1, 0));
  }
  // The dirty rectangle is moved to model coordinates and clipped to the present size. Store
  // columns 0 to 3 and rows 0 to 5 become model columns 0 to 2 and rows 0 to 4; a change in row 0
  // alone gives b = -1 and sends no dataChanged.
  const int l = std::max(d.left - 1, 0), t = std::max(d.top - 1, 0);
  const int r = std::min(d.right - 1, mc(cols) - 1), b = std::min(d.bottom - 1, mc(rows) - 1);
  if (r >= l && b >= t) emit dataChanged(index(t, l), index(b, r));
}

// Announces the section losing the highlight and the one gaining it on each axis that moved.
// Positions below 1 have no section and are skipped, which covers the initial -1.
void StringGridModel::setCursorCell(int col, int row) {
  const int oc = curCol_, orow = curRow_;
  curCol_ = col;
  curRow_ = row;
  if (oc != col) {
    if (oc >= 1) emit headerDataChanged(Qt::Horizontal, oc - 1, oc - 1);
    if (col >= 1) emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
  }
  if (orow != row) {
    if (orow >= 1) emit headerDataChanged(Qt::Vertical, orow - 1, orow - 1);
    if (row >= 1) emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
  }
}

int StringGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(shownRows_ - 1, 0);
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(shownCols_ - 1, 0);
}

namespace {
const QColor kNamesBlue(222, 238, 252);
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int c = index.column() + 1, r = index.row() + 1;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return cellText(c, r);
    case Qt::ForegroundRole:
      if (kind_ == Kind::DataSheet && r >= 2 && isNegativeNumberText(store_.cell(c, r)))
        return QBrush(Qt::red);
      return {};
    case Qt::BackgroundRole:
      if (kind_ == Kind::DataSheet && r == 1) return QBrush(kNamesBlue);
      return {};
    case Qt::TextAlignmentRole:
      if (kind_ == Kind::DataSheet)
        return int(r == 1 ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter));
      return {};
    default:
      return {};
  }
}

bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  setCellText(index.column() + 1, index.row() + 1, value.toString());
  return true;
}

QVariant StringGridModel::headerData(int section, Qt::Orientation o, int role) const {
  const bool horiz = o == Qt::Horizontal;
  const int pos = section + 1;   // store column (horizontal) or row (vertical)
  switch (role) {
    case Qt::DisplayRole:
      if (kind_ == Kind::DataSheet) {
        if (horiz) return QString("C%1").arg(pos);
        // Numbering starts below the names in store row 1, so store row 2 shows 1.
        return pos == 1 ? QString("变量") : QString::number(pos - 1);
      }
      return horiz ? cellText(pos, 0) : cellText(0, pos);
    case Qt::BackgroundRole:
      if (kind_ == Kind::DataSheet && !horiz && pos == 1) return QBrush(kNamesBlue);
      if ((horiz && pos == curCol_) || (!horiz && pos == curRow_))
        return QApplication::palette().brush(QPalette::Button);
      return QBrush(Qt::white);
    case Qt::TextAlignmentRole:
      return int(Qt::AlignCenter);
    default:
      return {};
  }
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// Appending at row == rowCount() skips the move loop, since row + 1 then equals oldRows. With 5
// store rows, inserting 2 at model row 1 grows the store to 7 and twice moves row 6 to row 2.
bool StringGridModel::insertRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || count <= 0 || row < 0 || row > rowCount()) return false;
  edit([&](SheetStore& s) {
    const int oldRows = s.rowCount();
    s.setRowCount(oldRows + count);
    // move the new (empty) rows from the end to the insertion point
    for (int k = 0; k < count && row + 1 < oldRows; ++k) s.moveRow(s.rowCount() - 1, row + 1);
  });
  return true;
}

bool StringGridModel::insertColumns(int col, int count, const QModelIndex& parent) {
  if (parent.isValid() || count <= 0 || col < 0 || col > columnCount()) return false;
  edit([&](SheetStore& s) {
    const int oldCols = s.colCount();
    s.setColCount(oldCols + count);
    for (int k = 0; k < count && col + 1 < oldCols; ++k) s.moveColumn(s.colCount() - 1, col + 1);
  });
  return true;
}
