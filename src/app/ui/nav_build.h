#pragma once
// Small factories for the controls of the module pages: every control gets
// its objectName, caption and default in one call, so the page builders read
// like the window description.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QWidget>
#include <QVBoxLayout>

class TForm1;

// An up-down pair of arrow buttons attached to an edit box: a click steps the
// integer in the box within [lo, hi] and then reports which arrow was used.
class TUpDown : public QWidget {
  Q_OBJECT
 public:
  TUpDown(QWidget* parent, const QString& name, QLineEdit* buddy, int lo, int hi, int position);
  int position() const { return position_; }
  void setPosition(int p);
  int minimum() const { return lo_; }
  int maximum() const { return hi_; }
 signals:
  // up: true for the upper arrow
  void clicked(bool up);

 private:
  QLineEdit* buddy_;
  int lo_, hi_, position_;
};

namespace navb {

QLabel* label(QWidget* parent, const QString& name, const QString& text);
// A right-aligned single-line edit box.
QLineEdit* edit(QWidget* parent, const QString& name, const QString& text = QString(),
                int width = 90);
// A read-only result box.
QLineEdit* result(QWidget* parent, const QString& name, int width = 90);
QCheckBox* check(QWidget* parent, const QString& name, const QString& text, bool ticked);
QRadioButton* radio(QWidget* parent, const QString& name, const QString& text, bool selected);
QComboBox* combo(QWidget* parent, const QString& name, const QStringList& items,
                 const QString& text, bool editable, int width = 0);
QSpinBox* spin(QWidget* parent, const QString& name, int lo, int hi, int value, int width = 60);
QPushButton* button(QWidget* parent, const QString& name, const QString& text);
// An action of the main window (found by objectName) with caption and hint.
QAction* action(TForm1* f, const QString& name, const QString& text,
                const QString& hint = QString());
// A push button bound to an action: shows its caption, hint and enabled state
// and triggers it when clicked.
QPushButton* actButton(QWidget* parent, const QString& name, QAction* a);
// A page of a notebook, with its objectName.
QWidget* page(QStackedWidget* nb, const QString& name);
QWidget* tab(QTabWidget* tabs, const QString& name, const QString& caption);
QStackedWidget* notebook(QWidget* parent, const QString& name);
// A title bar: bold label on a light panel.
QLabel* titleBar(QWidget* parent, const QString& name, const QString& text);
// A vertical separator line.
QFrame* vline(QWidget* parent, const QString& name = QString());
// Items "C1".."Cn" (with `first` in front when given).
QStringList columnItems(int n, const QString& first = QString());
// Resizing by hand the rows and columns of a table grid whose header bars are
// hidden (its captions are row 0 and column 0), as on a spreadsheet's fixed
// cells: dragging a column's right border within the caption row, or a row's
// lower border within the caption column, resizes that column or row, and a
// double-click on the border fits it to its contents.  The pointer shows the
// splitter shape over such a border.
class GridSizer : public QObject {
 public:
  explicit GridSizer(QTableView* view);

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override;

 private:
  // The column (horizontal) or row whose border lies under pos, or -1.
  int borderAt(const QPoint& pos, Qt::Orientation& o) const;

  QTableView* view_;
  int section_ = -1;   // the column or row being dragged
  Qt::Orientation orient_ = Qt::Horizontal;
  int startPos_ = 0, startSize_ = 0;
};

// Editor of a table grid's cells: none for the fixed caption row and column.
class FixedCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
};
// A string grid whose row 0 and column 0 are its fixed captions.  When
// sizable, its rows and columns are resized and fitted at the captions'
// borders (GridSizer); otherwise they keep their sizes and places.
QTableWidget* grid(QWidget* parent, const QString& name, int cols, int rows, bool sizable);

}  // namespace navb
