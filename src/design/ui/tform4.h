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
  // without sideways scrolling (the window's layout must have placed the
  // grids: the window shown, or laid out as shown).
  int widthShowingWholeTables(int page) const;
  // The same width when it is at most `room`.  When a table needs more, its
  // data columns are first narrowed alike to fit `room`, provided that they
  // still hold the widest text of the grid; otherwise they keep their width.
  int fitTablesWithin(int page, int room);

 protected:
  void showEvent(QShowEvent* e) override;    // takes the main window's font
  void closeEvent(QCloseEvent* e) override;  // hides and frees the window
};
