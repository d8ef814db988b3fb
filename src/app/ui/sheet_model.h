#pragma once
// StringGridModel: the table model behind the data sheet and the program's
// other string grids.  The cells live column by column in a SheetStore; row 0
// and column 0 of the store are the fixed header cells and are shown in the
// view's headers, so model cell (row i, column j) is store cell (j + 1, i + 1).
//
// Use for any string grid:
//   auto* m = new StringGridModel(cols, rows, StringGridModel::Kind::Plain, parent);
//   view->setModel(m);                  // a QTableView
//   m->setCellText(c, r, "text");       // store coordinates, header cells included
// and the grid routines of grid_clip.h (copy, paste, delete) work on the view.
#include <QAbstractTableModel>
#include <QString>

#include "app/core/sheet_store.h"

// A cell's text as a QString (an empty cell gives an empty, not a null,
// string, as QString::fromStdString does).
inline QString cellQString(std::string_view t) {
  return QString::fromUtf8(t.empty() ? "" : t.data(), static_cast<qsizetype>(t.size()));
}

class StringGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum class Kind {
    DataSheet,   // captions "C1".., "变量" and row numbers, red negatives, "*" gaps
    Plain        // headers show the stored texts of row 0 and column 0
  };

  StringGridModel(int colCount, int rowCount, Kind kind, QObject* parent = nullptr);

  Kind kind() const { return kind_; }
  SheetStore& store() { return store_; }
  const SheetStore& store() const { return store_; }

  // Cell access in store coordinates (column, row), header cells included.
  QString cellText(int col, int row) const;
  void setCellText(int col, int row, const QString& text);
  int colCountAll() const { return store_.colCount(); }
  int rowCountAll() const { return store_.rowCount(); }
  void setColCountAll(int n);
  void setRowCountAll(int n);

  // Runs `f` on the store, then brings the views up to date (size changes,
  // repaint of the changed cells).
  template <class F>
  void edit(F&& f) {
    f(store_);
    sync();
  }
  void sync();
  // Whether the data sheet is still working out the numbers of a long column
  // between the window's events (numbersAhead).
  bool numbersAheadPending() const { return ahead_armed_; }

  // The cursor cell (store coordinates) whose caption and row number are
  // highlighted.
  void setCursorCell(int col, int row);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Rows and columns can be appended (inserting inside the grid shifts the
  // cells below or to the right).
  bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
  bool insertColumns(int col, int count, const QModelIndex& parent = QModelIndex()) override;

 private:
  Kind kind_;
  SheetStore store_;
  int shownCols_;   // store sizes the views know about
  int shownRows_;
  int curCol_ = -1, curRow_ = -1;
  // After a change the data sheet works out the numbers of its long columns
  // a slice a turn, on a timer, the window answering its events in between.
  void armNumbersAhead();
  void numbersAhead();
  bool ahead_armed_ = false;
};
