// Handlers of the R x C, paired 2x2 and R x R pages and of Cochran's Q: they
// read the grids, boxes and ticked columns, run the computation and show its
// report or message; the page handlers re-dimension and clear the grids.
#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>
#include <functional>

#include "analyses/counts/cochran.h"
#include "analyses/counts/count_grid.h"
#include "analyses/counts/paired.h"
#include "analyses/counts/rxc.h"
#include "analyses/counts/rxr.h"
#include "app/core/sheet_numtest.h"
#include "app/core/sheet_clip.h"
#include "app/ui/msgbox.h"
#include "app/ui/nav_build.h"
#include "app/ui/tform1.h"
#include "numeric/colarr.h"

namespace {

// Row and column counts typed beside the grids stay within the up-downs' range.
constexpr int kMaxTableSize = 1000;
const QColor kCaptionBackground(240, 240, 240);
// Set on the caption cell of a totals line a computation added: the grid
// tells its totals from its data by this mark, not by the caption, which the
// user may type over on the R x C page.
constexpr int kTotalsRole = Qt::UserRole + 1;

// ---- grid cells (column, row) ---------------------------------------------

QTableWidgetItem* cellItem(QTableWidget* g, int c, int r) {
  auto* it = g->item(r, c);
  if (!it) {
    it = new QTableWidgetItem;
    if (r == 0 || c == 0) it->setBackground(kCaptionBackground);
    g->setItem(r, c, it);
  }
  return it;
}

QString cellText(QTableWidget* g, int c, int r) {
  auto* it = g->item(r, c);
  return it ? it->text() : QString();
}

void setCell(QTableWidget* g, int c, int r, const QString& t) {
  if (c < g->columnCount() && r < g->rowCount()) cellItem(g, c, r)->setText(t);
}

bool totalsMark(QTableWidget* g, int c, int r) {
  auto* it = g->item(r, c);
  return it && it->data(kTotalsRole).toBool();
}

void unmark(QTableWidgetItem* it) {
  if (it) it->setData(kTotalsRole, QVariant());
}

// Whether the last column (row) is the totals line of a computation.
bool totalsColumn(QTableWidget* g) {
  return g->columnCount() > 1 && totalsMark(g, g->columnCount() - 1, 0);
}
bool totalsRow(QTableWidget* g) { return g->rowCount() > 1 && totalsMark(g, 0, g->rowCount() - 1); }

// A new column (row) count takes the mark off the old last line: it is gone,
// or no longer the last and so a line of data.
void setCols(QTableWidget* g, int n) {
  if (std::max(n, 1) != g->columnCount()) unmark(g->item(0, g->columnCount() - 1));
  g->setColumnCount(std::max(n, 1));
  for (int r = 0; r < g->rowCount(); ++r) cellItem(g, 0, r);
  for (int c = 0; c < g->columnCount(); ++c) cellItem(g, c, 0);
}

void setRows(QTableWidget* g, int n) {
  if (std::max(n, 1) != g->rowCount()) unmark(g->item(g->rowCount() - 1, 0));
  g->setRowCount(std::max(n, 1));
  for (int r = 0; r < g->rowCount(); ++r) cellItem(g, 0, r);
  for (int c = 0; c < g->columnCount(); ++c) cellItem(g, c, 0);
}

// Emptying a line empties its caption too, which makes it no totals line.
void clearRow(QTableWidget* g, int r) {
  for (int c = 0; c < g->columnCount(); ++c)
    if (auto* it = g->item(r, c)) {
      it->setText(QString());
      unmark(it);
    }
}

void clearColumn(QTableWidget* g, int c) {
  for (int r = 0; r < g->rowCount(); ++r)
    if (auto* it = g->item(r, c)) {
      it->setText(QString());
      unmark(it);
    }
}

CountGrid readGrid(QTableWidget* g) {
  CountGrid cg(g->columnCount(), g->rowCount());
  for (int r = 0; r < cg.rows(); ++r)
    for (int c = 0; c < cg.cols(); ++c) cg.at(c, r) = cellText(g, c, r).toStdString();
  cg.setTotalsColumn(totalsColumn(g));
  cg.setTotalsRow(totalsRow(g));
  return cg;
}

void writeGrid(QTableWidget* g, const CountGrid& cg) {
  g->setColumnCount(std::max(cg.cols(), 1));
  g->setRowCount(std::max(cg.rows(), 1));
  for (int r = 0; r < cg.rows(); ++r)
    for (int c = 0; c < cg.cols(); ++c) {
      const QString t = QString::fromStdString(cg.at(c, r));
      if (t != cellText(g, c, r) || ((r == 0 || c == 0) && !g->item(r, c)))
        cellItem(g, c, r)->setText(t);
    }
  // the marks follow the grid's totals lines: on the last line when it is
  // one, nowhere else
  for (int c = 1; c < g->columnCount(); ++c) {
    if (cg.totalsColumn() && c == g->columnCount() - 1) cellItem(g, c, 0)->setData(kTotalsRole, true);
    else if (totalsMark(g, c, 0)) unmark(g->item(0, c));
  }
  for (int r = 1; r < g->rowCount(); ++r) {
    if (cg.totalsRow() && r == g->rowCount() - 1) cellItem(g, 0, r)->setData(kTotalsRole, true);
    else if (totalsMark(g, 0, r)) unmark(g->item(r, 0));
  }
}

// Drops the totals lines of the last computation, whatever their captions
// now say.
void removeTotals(QTableWidget* g) {
  if (totalsColumn(g)) g->setColumnCount(g->columnCount() - 1);
  if (totalsRow(g)) g->setRowCount(g->rowCount() - 1);
}

void cursorHome(QTableWidget* g) {
  if (g->rowCount() > 1 && g->columnCount() > 1) g->setCurrentCell(1, 1);
}

// A count typed beside a grid; false (after the message) when it is no
// whole number.
bool readCount(TForm1* f, const char* box, int& n) {
  auto* e = f->w<QLineEdit>(box);
  if (!e || !readInteger(e->text().toStdString(), n)) {
    zmsg::show(f, "请输入有效整数", zmsg::Kind::Warning);
    return false;
  }
  n = std::min(n, kMaxTableSize);
  return true;
}

int layoutOf(TForm1* f) {
  if (auto* b = f->w<QRadioButton>("hclRadioButton2"); b && b->isChecked()) return kRxcEvents;
  if (auto* b = f->w<QRadioButton>("hclRadioButton3"); b && b->isChecked()) return kRxcRates;
  return kRxcCounts;
}

// Column captions of the R x C grid for its layout.
void rxcCaptions(QTableWidget* g, int layout) {
  if (layout == kRxcCounts) {
    for (int j = 1; j < g->columnCount(); ++j) setCell(g, j, 0, QString("变量%1").arg(j));
  } else {
    setCell(g, 1, 0, "样本数");
    setCell(g, 2, 0, layout == kRxcEvents ? "发生数" : "%");
  }
}

void showOutcome(TForm1* f, const AnalysisResult& r) {
  if (!r.message.empty()) zmsg::show(f, QString::fromStdString(r.message), zmsg::Kind::Warning);
  else if (r.ok) f->setjg(r.html);
}

// ---- painting and keys of the table grids ---------------------------------

// Captions centred, data right-aligned, negative numbers in red.  Enter in an
// open cell editor commits the cell and then acts as Enter on the grid.
class TableCellDelegate : public navb::FixedCellDelegate {
 public:
  // captionsTyped: the row and column captions are the user's to overtype
  // (the corner cell still takes no text); otherwise they are fixed cells
  // that only the page writes.
  TableCellDelegate(QObject* parent, std::function<void(bool)> enter, bool captionsTyped)
      : FixedCellDelegate(parent), enter_(std::move(enter)), captionsTyped_(captionsTyped) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    if (!captionsTyped_) return FixedCellDelegate::createEditor(parent, option, index);
    if (index.row() == 0 && index.column() == 0) return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
    FixedCellDelegate::initStyleOption(o, index);
    if (index.row() == 0 || index.column() == 0) {
      o->displayAlignment = Qt::AlignCenter;
      return;
    }
    o->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    long double x = 0;
    if (readNumber(o->text.toStdString(), x) && x < 0) {
      o->palette.setColor(QPalette::Text, Qt::red);
      o->palette.setColor(QPalette::HighlightedText, Qt::red);
    }
  }

  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        auto* editor = qobject_cast<QWidget*>(obj);
        if (editor) {
          const bool ctrl = k->modifiers() & Qt::ControlModifier;
          emit commitData(editor);
          emit closeEditor(editor, QAbstractItemDelegate::NoHint);
          enter_(ctrl);
          return true;
        }
      }
    }
    return FixedCellDelegate::eventFilter(obj, e);
  }

 private:
  std::function<void(bool)> enter_;
  bool captionsTyped_;
};

// Keys on the grid itself (no cell editor open): Enter walks the table,
// Delete empties the selection, Ctrl+X cuts it.
class TableGridKeyFilter : public QObject {
 public:
  TableGridKeyFilter(QTableWidget* g, std::function<void(bool)> enter)
      : QObject(g), g_(g), enter_(std::move(enter)) {}

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (obj != g_ || (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride))
      return QObject::eventFilter(obj, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const char* item = nullptr;
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (k->key() == Qt::Key_Delete && !(k->modifiers() & Qt::ControlModifier)) item = "clean";
    else if (k->matches(QKeySequence::Cut)) item = "cut";
    if (!enter && !item) return QObject::eventFilter(obj, e);
    e->accept();
    if (e->type() == QEvent::ShortcutOverride) return true;
    if (enter) {
      enter_(k->modifiers() & Qt::ControlModifier);
    } else {
      // the grid's context-menu items: 剪切 is the second, 清除 the fifth
      const bool first = g_->objectName() == "SGrid1";
      const int base = first ? 21 : 27;
      const int n = QString(item) == "cut" ? base + 1 : base + 4;
      if (auto* a = g_->findChild<QAction*>(QString("MenuItem%1").arg(n))) a->trigger();
    }
    return true;
  }

 private:
  QTableWidget* g_;
  std::function<void(bool)> enter_;
};

}  // namespace

void TForm1::countTablesInit() {
  const std::pair<const char*, void (TForm1::*)()> actions[] = {
      {"jshcl", &TForm1::jshclExecute},
      {"jspdzl", &TForm1::jspdzlExecute},
      {"jsrrpdzl", &TForm1::jsrrpdzlExecute},
      {"jskklqjy", &TForm1::jskklqjyExecute}};
  for (const auto& [name, fn] : actions)
    if (auto* a = w<QAction>(name)) connect(a, &QAction::triggered, this, guarded(fn));
  const std::pair<const char*, void (TForm1::*)()> buttons[] = {
      {"qchclbutton1", &TForm1::qchclbutton1Click},
      {"qcpdzlbutton1", &TForm1::qcpdzlbutton1Click},
      {"qcrrButton1", &TForm1::qcrrButton1Click}};
  for (const auto& [name, fn] : buttons)
    if (auto* b = w<QPushButton>(name)) connect(b, &QPushButton::clicked, this, fn);
  const std::pair<const char*, void (TForm1::*)()> updowns[] = {
      {"UpDown1", &TForm1::UpDown1Click},
      {"UpDown2", &TForm1::UpDown2Click},
      {"rrUpDown1", &TForm1::rrUpDown1Click}};
  for (const auto& [name, fn] : updowns)
    if (auto* u = w<TUpDown>(name)) connect(u, &TUpDown::clicked, this, [this, fn] { (this->*fn)(); });
  const std::pair<const char*, void (TForm1::*)()> radios[] = {
      {"hclRadioButton1", &TForm1::hclRadioButton1Click},
      {"hclRadioButton2", &TForm1::hclRadioButton2Click},
      {"hclRadioButton3", &TForm1::hclRadioButton3Click}};
  for (const auto& [name, fn] : radios)
    if (auto* b = w<QRadioButton>(name))
      connect(b, &QRadioButton::toggled, this, [this, fn](bool on) {
        if (on) (this->*fn)();
      });
  for (const char* name : {"SGrid1", "SGrid2"}) {
    auto* g = w<QTableWidget>(name);
    if (!g) continue;
    auto enter = [this, g](bool ctrl) { tableGridEnter(g, ctrl); };
    // the R x C captions are typed over, the R x R captions are fixed
    g->setItemDelegate(new TableCellDelegate(g, enter, QString(name) == "SGrid1"));
    g->installEventFilter(new TableGridKeyFilter(g, enter));
  }
}

void TForm1::tableGridEnter(QTableWidget* g, bool ctrl) {
  const int lastR = g->rowCount() - 1, lastC = g->columnCount() - 1;
  int r = g->currentRow(), c = g->currentColumn();
  if (r < 0 || c < 0) return;
  const bool first = g->objectName() == "SGrid1";
  if (r == lastR && c == lastC) {
    if (auto* b = w<QAbstractButton>(first ? "jshclbutton1" : "jsrrButton1")) b->click();
    return;
  }
  if (c != lastC) {
    ++c;
  } else {
    c = 1;
    r = std::min(r + 1, lastR);
  }
  // Ctrl+Enter on the R x C grid starts the next row
  if (first && ctrl && c != lastC) {
    c = 1;
    r = std::min(r + 1, lastR);
  }
  g->setCurrentCell(r, c);
}

// ---- R x C page ------------------------------------------------------------

void TForm1::jshclExecute() {
  clearjg();
  auto* g = w<QTableWidget>("SGrid1");
  if (!g) return;
  CountGrid cg = readGrid(g);
  const AnalysisResult r = rxcCompute(cg, layoutOf(this), env);
  writeGrid(g, cg);
  showOutcome(this, r);
  if (r.ok) cursorHome(g);
}

void TForm1::UpDown1Click() {
  auto* g = w<QTableWidget>("SGrid1");
  int n = 0;
  if (!g || !readCount(this, "hclEdit1", n)) return;
  if (n < 2) {
    w<QLineEdit>("hclEdit1")->setText("2");
    n = 2;
  }
  // the typed counts stay where the new size still holds them; only the
  // totals of the last computation go
  removeTotals(g);
  setRows(g, n + 1);
  for (int i = 1; i <= n; ++i) setCell(g, 0, i, QString::number(i));
  cursorHome(g);
}

void TForm1::UpDown2Click() {
  auto* g = w<QTableWidget>("SGrid1");
  int m = 0;
  if (!g || !readCount(this, "hclEdit2", m)) return;
  if (m < 2) {
    w<QLineEdit>("hclEdit2")->setText("2");
    m = 2;
  }
  removeTotals(g);
  setCols(g, m + 1);
  rxcCaptions(g, m == 2 ? layoutOf(this) : kRxcCounts);
  cursorHome(g);
}

namespace {

// Layouts 2 and 3: two input columns, the column count locked.
void rxcTwoColumnLayout(TForm1* f, int layout) {
  auto* g = f->w<QTableWidget>("SGrid1");
  if (!g) return;
  if (auto* e = f->w<QLineEdit>("hclEdit2")) {
    e->setText("2");
    e->setEnabled(false);
  }
  if (auto* u = f->w<QWidget>("UpDown2")) u->setEnabled(false);
  int n = 0;
  if (readCount(f, "hclEdit1", n)) {
    const int oldRows = g->rowCount();
    setRows(g, n + 1);
    setCols(g, 3);
    removeTotals(g);
    for (int i = oldRows; i < g->rowCount(); ++i) setCell(g, 0, i, QString::number(i));
    rxcCaptions(g, layout);
  }
  g->setFocus();
}

}  // namespace

void TForm1::hclRadioButton1Click() {
  auto* g = w<QTableWidget>("SGrid1");
  if (!g) return;
  if (auto* e = w<QLineEdit>("hclEdit2")) e->setEnabled(true);
  if (auto* u = w<QWidget>("UpDown2")) u->setEnabled(true);
  removeTotals(g);
  rxcCaptions(g, kRxcCounts);
  g->setFocus();
}

void TForm1::hclRadioButton2Click() { rxcTwoColumnLayout(this, kRxcEvents); }
void TForm1::hclRadioButton3Click() { rxcTwoColumnLayout(this, kRxcRates); }

void TForm1::qchclbutton1Click() {
  clearjg();
  auto* g = w<QTableWidget>("SGrid1");
  if (!g) return;
  for (int j = 0; j < g->columnCount(); ++j) clearColumn(g, j);
  for (int i = 1; i < g->rowCount(); ++i) setCell(g, 0, i, QString::number(i));
  int m = 0, n = 0;
  if (!readCount(this, "hclEdit2", m) || !readCount(this, "hclEdit1", n)) return;
  setCols(g, std::max(m, 0) + 1);
  setRows(g, std::max(n, 0) + 1);
  for (int i = 1; i < g->rowCount(); ++i) setCell(g, 0, i, QString::number(i));
  cursorHome(g);
  rxcCaptions(g, layoutOf(this));
  g->setFocus();
}

// ---- paired 2x2 page ---------------------------------------------------------

void TForm1::jspdzlExecute() {
  clearjg();
  auto text = [this](const char* n) {
    auto* e = w<QLineEdit>(n);
    return e ? e->text().toStdString() : std::string();
  };
  const PairedForm r = pdzlCompute(text("pdzlEdit1"), text("pdzlEdit2"), text("pdzlEdit4"),
                                   text("pdzlEdit5"), env);
  for (const auto& [name, t] : r.boxes)
    if (auto* e = w<QLineEdit>(QString::fromStdString(name))) e->setText(QString::fromStdString(t));
  if (!r.res.message.empty())
    zmsg::show(this, QString::fromStdString(r.res.message), zmsg::Kind::Warning);
  if (!r.res.html.empty()) setjg(r.res.html);
  // selected: the next table typed replaces this one
  if (auto* e = w<QLineEdit>("pdzlEdit1")) e->setFocus(Qt::TabFocusReason);
}

void TForm1::qcpdzlbutton1Click() {
  clearjg();
  for (const char* n : {"pdzlEdit1", "pdzlEdit2", "pdzlEdit4", "pdzlEdit5", "pdzlEdit3",
                        "pdzlEdit6", "pdzlEdit7", "pdzlEdit8", "pdzlEdit9"})
    if (auto* e = w<QLineEdit>(n)) e->clear();
  if (auto* e = w<QLineEdit>("pdzlEdit1")) e->setFocus();
}

// ---- R x R page ----------------------------------------------------------------

namespace {

// Square grid of k categories captioned "变量1".."变量k" both ways.
void rrCaptions(QTableWidget* g) {
  for (int i = 1; i < g->rowCount(); ++i) setCell(g, 0, i, QString("变量%1").arg(i));
  for (int j = 1; j < g->columnCount(); ++j) setCell(g, j, 0, QString("变量%1").arg(j));
}

}  // namespace

void TForm1::jsrrpdzlExecute() {
  clearjg();
  auto* g = w<QTableWidget>("SGrid2");
  if (!g) return;
  CountGrid cg = readGrid(g);
  const AnalysisResult r = rrCompute(cg, env);
  writeGrid(g, cg);
  showOutcome(this, r);
}

void TForm1::rrUpDown1Click() {
  auto* g = w<QTableWidget>("SGrid2");
  int k = 0;
  if (!g || !readCount(this, "rrEdit1", k)) return;
  if (k < 2) {
    w<QLineEdit>("rrEdit1")->setText("2");
    k = 2;
  }
  removeTotals(g);
  setRows(g, k + 1);
  setCols(g, k + 1);
  rrCaptions(g);
  cursorHome(g);
}

void TForm1::tableGridFitPaste(QTableView* view, const QString& text) {
  auto* g = qobject_cast<QTableWidget*>(view);
  if (!g) return;
  const bool rxc = g->objectName() == "SGrid1";
  if (!rxc && g->objectName() != "SGrid2") return;
  const QModelIndex cur = g->currentIndex();
  if (!cur.isValid()) return;
  const TextTable t = parseTabText(text.toStdString());
  size_t width = 0;
  for (const auto& line : t) width = std::max(width, line.size());
  if (t.empty() || width == 0) return;
  // The last data row and column the pasted table reaches.
  const int curRow = cur.row(), curCol = cur.column();
  const int lastRow = static_cast<int>(
      std::min<long long>(curRow + static_cast<long long>(t.size()) - 1, kMaxTableSize));
  const int lastCol = static_cast<int>(
      std::min<long long>(curCol + static_cast<long long>(width) - 1, kMaxTableSize));
  // Totals would be taken for data, or stripped with pasted data in them.
  removeTotals(g);
  const int oldRows = g->rowCount() - 1, oldCols = g->columnCount() - 1;
  if (rxc) {
    const int layout = layoutOf(this);
    const int rows = std::max(oldRows, lastRow);
    setRows(g, rows + 1);
    for (int i = oldRows + 1; i <= rows; ++i) setCell(g, 0, i, QString::number(i));
    if (rows > oldRows) w<QLineEdit>("hclEdit1")->setText(QString::number(rows));
    // layouts 2 and 3 keep their two input columns
    if (layout == kRxcCounts && lastCol > oldCols) {
      setCols(g, lastCol + 1);
      for (int j = oldCols + 1; j <= lastCol; ++j) setCell(g, j, 0, QString("变量%1").arg(j));
      w<QLineEdit>("hclEdit2")->setText(QString::number(lastCol));
    }
  } else {
    const int k = std::max({oldRows, oldCols, lastRow, lastCol});
    if (k > oldRows || k > oldCols) {
      setRows(g, k + 1);
      setCols(g, k + 1);
      for (int i = oldRows + 1; i <= k; ++i) setCell(g, 0, i, QString("变量%1").arg(i));
      for (int j = oldCols + 1; j <= k; ++j) setCell(g, j, 0, QString("变量%1").arg(j));
      w<QLineEdit>("rrEdit1")->setText(QString::number(k));
    }
  }
  g->setCurrentCell(std::min(curRow, g->rowCount() - 1), std::min(curCol, g->columnCount() - 1));
}

void TForm1::qcrrButton1Click() {
  clearjg();
  auto* g = w<QTableWidget>("SGrid2");
  int k = 0;
  if (!g || !readCount(this, "rrEdit1", k)) return;
  // the grid is rebuilt without totals
  removeTotals(g);
  setCols(g, std::max(k, 0) + 1);
  setRows(g, std::max(k, 0) + 1);
  for (int i = 1; i < g->rowCount(); ++i) clearRow(g, i);
  rrCaptions(g);
  cursorHome(g);
  g->setFocus();
}

// ---- Cochran's Q -----------------------------------------------------------------

void TForm1::jskklqjyExecute() {
  if (kklqjy_mode != 1) return;
  const Tcolarr arr = grid3toarr(2);
  std::vector<std::string> names;
  names.reserve(arr.size());
  for (const auto& c : arr) names.push_back(sheetCell(c.col, 1).trimmed().toStdString());
  const AnalysisResult r = cochranQ(arr, names, env);
  if (!r.ok) {
    if (!r.message.empty()) zmsg::show(this, QString::fromStdString(r.message), zmsg::Kind::Warning);
    return;
  }
  setjg(r.html);
}
