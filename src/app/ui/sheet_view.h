#pragma once
// The data sheet's view (SGrid3) and the column chooser's check group
// (xzjslCheck1).
#include <QTableView>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/core/sheet_store.h"

class QCheckBox;
class QGridLayout;
class StringGridModel;

// A QTableView with the data sheet's keys: Ctrl+V/X/C, Delete, the Ctrl+
// moves, growth by one row or column at the edges, Enter moving down.
class SheetView : public QTableView {
  Q_OBJECT
 public:
  explicit SheetView(QWidget* parent = nullptr);
  StringGridModel* gridModel() const;
  // Moves the cursor to store cell (col, row) and selects it.
  void setCursorCell(int col, int row);
  int cursorCol() const;   // store coordinates; -1 without a cursor
  int cursorRow() const;

  // Commands the keys run (set by the main window).
  std::function<void()> onCopy, onCut, onDelete, onPasteCtrlV;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void onSectionMoved(Qt::Orientation o, int logical, int oldVisual, int newVisual);
  bool undoingMove_ = false;
};

// The chooser's tick buttons, laid out in three rows; follows a
// ColumnChooser and writes the user's ticks back into it.
class ColumnCheckGroup : public QWidget {
  Q_OBJECT
 public:
  explicit ColumnCheckGroup(QWidget* parent = nullptr);
  ColumnChooser* chooser() { return &own_; }
  // Brings the buttons up to date with the chooser at once (changes are
  // otherwise taken over when the event loop next runs).
  void refresh();
  // The button of list position i (for tests and the window).
  QCheckBox* button(int i) const;
  int buttonCount() const { return static_cast<int>(boxes_.size()); }

 public slots:
  // Ticks or unticks column `col` (adding its item when ticking).
  void setColumnTicked(int col, bool ticked);
  // Makes the list C1..Cn, all ticked or all unticked.
  void resetItems(int n, bool ticked);

 private:
  void schedule();
  ColumnChooser own_;
  ColumnChooser* chooser_ = &own_;
  QGridLayout* grid_;
  std::vector<QCheckBox*> boxes_;
  bool pending_ = false;
};
