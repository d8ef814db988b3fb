#pragma once
// The batch window "四格表形式数据批量计算": up to 100 two-by-two tables typed
// or pasted two rows each into the input grid, computed at once into the
// result grid.
#include <QTableWidget>
#include <QWidget>

#include "analyses/counts/batch.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class TForm1;

// A grid of the batch window: its own actions take their shortcuts first; the
// input grid's Enter moves the cursor (also when it ends the editing of a
// cell).
class TBatchGrid : public QTableWidget {
  Q_OBJECT
 public:
  TBatchGrid(int rows, int cols, QWidget* parent) : QTableWidget(rows, cols, parent) {}
  void setEnterMoves();
  // Enter's move: one column to the right, from the last column to column 2
  // of the next row; nothing in the last cell.
  void moveNext();

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool enterMoves_ = false;
};

class TForm6 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm6(TForm1* owner);

  TBatchGrid* StringGrid1 = nullptr;   // input: 200 rows (100 tables), columns 0..3
  TBatchGrid* StringGrid2 = nullptr;   // results: 300 rows, columns 0..8
  QPushButton *pljsButton1 = nullptr, *pljsButton2 = nullptr, *pljsButton3 = nullptr,
              *Button5 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QMenu *PopupMenu1 = nullptr, *PopupMenu2 = nullptr;

  // One press of a compute button on this window's grids.
  void compute(batch::Method m);
  QString statusText() const;

  // Cell texts by grid column and data row (from 1).
  QString inputCell(int col, int row) const;
  void setInputCell(int col, int row, const QString& text);
  QString resultCell(int col, int row) const;

  void FormShow();
  void Button5Click();

  // Grid actions (input grid 1, result grid 2).
  void aselall1Execute();
  void acut1Execute();
  void acopy1Execute();
  void apaste1Execute();
  void aclean1Execute();
  void aclear1Execute();
  void aselall2Execute();
  void acut2Execute();
  void acopy2Execute();
  void apaste2Execute();
  void aclean2Execute();
  void aclear2Execute();

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  TForm1* main_;
  QLabel* statusPanel_ = nullptr;
  bool shown_ = false;
  QAction* gridAction(QTableWidget* grid, const char* name, const char* caption, QChar key,
                      void (TForm6::*fn)());
};
