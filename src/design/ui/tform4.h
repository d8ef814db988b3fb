#pragma once
// The critical-value tables window: eight reference grids on five pages.
// Each opening makes a new window owned by the main window; it does not
// block the main window and frees itself when closed.
#include <QWidget>

class QStackedWidget;
class QStatusBar;
class QTableView;

class TForm4 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm4(QWidget* owner);

  QStackedWidget* jzbNotebook1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;

  // Ctrl+C of a grid: the selected rows, from the first column after the
  // fixed one to the last, as tab-separated text and as an HTML table.
  static void copySelectedRows(QTableView* grid);

  // The width at which every table of page `page` shows all its columns
  // without sideways scrolling (the window must have been shown once, so
  // that its layout has placed the grids).
  int widthShowingWholeTables(int page) const;

 protected:
  void showEvent(QShowEvent* e) override;    // takes the main window's font
  void closeEvent(QCloseEvent* e) override;  // hides and frees the window
};
