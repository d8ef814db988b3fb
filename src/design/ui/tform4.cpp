/*
 * Builds the critical-value window: five stacked pages whose grids show cvt::Table data read-only.
 * makeGrid joins a table, its CriticalGridModel and a GridHelper that paints the corner and
 * catches the copy key. Pages are addressed by the order in which the constructor adds them, so
 * that order must match the indexes callers pass. The width methods measure real geometry, so the
 * wanted page has to be current and laid out before they are called. Copying goes from the key
 * press through GridHelper to copySelectedRows, which maps model rows back to table rows for the
 * clipboard.
 */
#include "design/ui/tform4.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/sheet_numtest.h"
#include "design/critical_value_tables.h"

namespace {

// Heading colour of the cursor's row and column.
const QColor kCursorHeading(191, 205, 219);

// One table as a read-only model: its heading rows become the column
// headings (one line each), its first column the row headings.
class CriticalGridModel : public QAbstractTableModel {
 public:
  // The table is kept by reference and must outlive the model.
  CriticalGridModel(const cvt::Table& t, bool whiteHeadings, bool centreCol1, QObject* parent)
      : QAbstractTableModel(parent), t_(t), white_(whiteHeadings), centreCol1_(centreCol1) {}

  const cvt::Table& table() const { return t_; }
  // Model rows start below the heading rows: with two of them, model row 0 is table row 2.
  // Whatever addresses the cvt table directly needs this shift.
  int gridRow(int modelRow) const { return modelRow + t_.fixedRows; }

  // A valid parent has no children in a flat table, hence 0 here and in columnCount.
  int rowCount(const QModelIndex& p = {}) const override {
    return p.isValid() ? 0 : t_.rows - t_.fixedRows;
  }
  int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : t_.cols - 1; }

  QVariant data(const QModelIndex& i, int role) const override {
    if (!i.isValid()) return {};
    // Column 0 of the table serves as row heading, so data columns are shifted by one.
    const char* text = t_.cell(i.column() + 1, gridRow(i.row()));
    switch (role) {
      case Qt::DisplayRole: return QString::fromUtf8(text);
      case Qt::TextAlignmentRole: {
        // the rank-sum grid's row-number column, and the first data row of
        // the grids with one heading row, are centred like headings
        const bool centre = (centreCol1_ && i.column() == 0) || (t_.fixedRows == 1 && i.row() == 0);
        return int(centre ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter));
      }
      case Qt::ForegroundRole:
        // An empty QVariant leaves the colour to the view's palette.
        if (isNegativeNumberText(text)) return QBrush(Qt::red);
        return {};
      default: return {};
    }
  }

  QVariant headerData(int s, Qt::Orientation o, int role) const override {
    const bool horiz = o == Qt::Horizontal;
    switch (role) {
      case Qt::DisplayRole:
        if (horiz) return heading(s + 1);
        return QString::fromUtf8(t_.cell(0, gridRow(s)));
      case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
      case Qt::BackgroundRole:
        // Tested before the white background, so the cursor highlight also shows on grids with
        // white headings.
        if ((horiz && s == curCol_) || (!horiz && s == curRow_)) return QBrush(kCursorHeading);
        if (white_) return QBrush(Qt::white);
        return {};
      default: return {};
    }
  }

  Qt::ItemFlags flags(const QModelIndex& i) const override {
    return i.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  // The heading lines of grid column c.
  QString heading(int c) const {
    QStringList lines;
    for (int r = 0; r < t_.fixedRows; ++r) lines << QString::fromUtf8(t_.cell(c, r));
    return lines.join('\n');
  }

  // The selection moved: the headings of the old and new row and column are
  // repainted so that their highlight follows it.
  void setCurrent(int row, int col) {
    // The new position is stored before the signals go out, because the view answers them by
    // asking headerData again. -1 stands for no current row or column.
    const int orow = curRow_, ocol = curCol_;
    curRow_ = row;
    curCol_ = col;
    // A move along one row changes only column headings, and the sign tests keep -1 from being
    // announced as a section.
    if (ocol != col) {
      if (ocol >= 0) emit headerDataChanged(Qt::Horizontal, ocol, ocol);
      if (col >= 0) emit headerDataChanged(Qt::Horizontal, col, col);
    }
    if (orow != row) {
      if (orow >= 0) emit headerDataChanged(Qt::Vertical, orow, orow);
      if (row >= 0) emit headerDataChanged(Qt::Vertical, row, row);
    }
  }
  int currentRow() const { return curRow_; }
  int currentColumn() const { return curCol_; }

 private:
  const cvt::Table& t_;
  bool white_;
  bool centreCol1_;
  int curRow_ = -1, curCol_ = -1;
};

// Draws the corner heading (the first column's heading lines) on the
// table's corner button and passes Ctrl+C of the grid to the row copy.
class GridHelper : public QObject {
 public:
  // Being a child of the grid, the helper is destroyed with it, so grid_ stays valid for as long
  // as events can arrive.
  GridHelper(QTableView* grid, QString corner, bool white)
      : QObject(grid), grid_(grid), corner_(std::move(corner)), white_(white) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    // The filter sits on both the grid and its corner button; a paint event from anything but the
    // grid is taken as the button's. Returning true replaces the button's own painting.
    if (e->type() == QEvent::Paint && o != grid_) {
      auto* w = static_cast<QWidget*>(o);
      QPainter p(w);
      const QRect r = w->rect();
      p.fillRect(r, white_ ? QBrush(Qt::white) : w->palette().button());
      // The Active colours are named explicitly because makeGrid disables the button, which would
      // otherwise give the disabled, greyed ones.
      p.setPen(w->palette().color(QPalette::Active, QPalette::Mid));
      p.drawLine(r.topRight(), r.bottomRight());
      p.drawLine(r.bottomLeft(), r.bottomRight());
      p.setPen(w->palette().color(QPalette::Active, QPalette::ButtonText));
      p.drawText(r, Qt::AlignCenter, corner_);
      return true;
    }
    // Consuming the key keeps the view's built-in copy, which takes the current cell alone, from
    // running.
    if (e->type() == QEvent::KeyPress && o == grid_) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->matches(QKeySequence::Copy)) {
        TForm4::copySelectedRows(grid_);
        return true;
      }
    }
    return false;
  }

 private:
  QTableView* grid_;
  QString corner_;
  bool white_;
};

// Filled by position in the constructor, so the order of the fields matters. The spec itself is
// needed only during makeGrid; the table it refers to is used by the model afterwards.
struct GridSpec {
  const char* name;
  const cvt::Table& table;
  int colWidth;     // 0: the default
  int firstWidth;   // width of the row headings
  bool white;       // white headings
  bool rowRanges;   // a range of rows may be selected
  bool centreCol1;
};

// The model and the helper are children of the grid and go with it.
QTableView* makeGrid(QWidget* parent, const GridSpec& s) {
  auto* g = new QTableView(parent);
  g->setObjectName(s.name);
  auto* m = new CriticalGridModel(s.table, s.white, s.centreCol1, g);
  g->setModel(m);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Whole rows are selected since copying works by rows; rowRanges decides between one row and
  // several.
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(s.rowRanges ? QAbstractItemView::ExtendedSelection
                                  : QAbstractItemView::SingleSelection);
  g->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  g->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  g->setWordWrap(false);
  auto* hh = g->horizontalHeader();
  auto* vh = g->verticalHeader();
  if (s.colWidth > 0) hh->setDefaultSectionSize(s.colWidth);
  hh->setSectionResizeMode(QHeaderView::Interactive);
  hh->setHighlightSections(false);
  vh->setHighlightSections(false);
  // A fixed width, which besideColumns later counts as part of the room beside the columns.
  vh->setFixedWidth(s.firstWidth);
  vh->setDefaultAlignment(Qt::AlignCenter);
  vh->setSectionResizeMode(QHeaderView::Fixed);
  // One line of text plus 8 pixels.
  vh->setDefaultSectionSize(g->fontMetrics().height() + 8);
  QStringList corner;
  // The heading lines of table column 0 appear in no column heading of the model, so they are
  // collected for the corner.
  for (int r = 0; r < s.table.fixedRows; ++r) corner << QString::fromUtf8(s.table.cell(0, r));
  auto* helper = new GridHelper(g, corner.join('\n'), s.white);
  g->installEventFilter(helper);
  // The corner button is an internal child of QTableView, reachable only by searching; without one
  // the grid still works, just without a corner text.
  if (auto* cb = g->findChild<QAbstractButton*>()) {
    cb->installEventFilter(helper);
    cb->setEnabled(false);   // no select-all from the corner
  }
  // Must follow setModel, which gives the view a new selection model; a connection made earlier
  // would listen to the old one.
  QObject::connect(g->selectionModel(), &QItemSelectionModel::currentChanged, g,
                   [m](const QModelIndex& cur, const QModelIndex&) {
                     m->setCurrent(cur.isValid() ? cur.row() : -1,
                                   cur.isValid() ? cur.column() : -1);
                   });
  return g;
}

QLabel* headingPanel(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setAlignment(Qt::AlignCenter);
  l->setStyleSheet("QLabel{font-weight:bold;font-size:15px;padding:6px;}");
  return l;
}

// Appends a page to the stack, so its index is the number of pages added before it. The layout
// comes back through lay, with the heading already in it and the caller's content to follow.
QWidget* page(QStackedWidget* nb, const char* name, const char* panel, const QString& heading,
              QVBoxLayout** lay) {
  auto* p = new QWidget(nb);
  p->setObjectName(name);
  auto* v = new QVBoxLayout(p);
  v->setContentsMargins(4, 4, 4, 4);
  v->setSpacing(4);
  v->addWidget(headingPanel(p, panel, heading));
  nb->addWidget(p);
  *lay = v;
  return p;
}

// Callers add their content through the layout of the returned widget.
QWidget* tab(QTabWidget* tabs, const QString& caption, const char* name) {
  auto* w = new QWidget(tabs);
  w->setObjectName(name);
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(2, 2, 2, 2);
  v->setSpacing(2);
  tabs->addTab(w, caption);
  return w;
}

}  // namespace

// Qt::Window makes this a window of its own although it has a parent, which still owns it and
// supplies its font.
TForm4::TForm4(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName("Form4");
  // Closing deletes the object, so it has to be created with new, and pointers to it must be
  // cleared when it is destroyed.
  setAttribute(Qt::WA_DeleteOnClose);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  resize(905, 600);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  jzbNotebook1 = new QStackedWidget(this);
  jzbNotebook1->setObjectName("jzbNotebook1");
  v->addWidget(jzbNotebook1, 1);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  v->addWidget(StatusBar1);

  // Each page call overwrites lay, so a page's content must be added before the next page call.
  QVBoxLayout* lay = nullptr;
  // 0: chi-square
  page(jzbNotebook1, "kfzbPage0", "kfzbPanel1", "卡方检验临界值表", &lay);
  // The grid starts as a child of the window; adding it to the layout moves it under the page,
  // where the width methods search for it. The stretch of 1 gives it the height the heading
  // leaves.
  lay->addWidget(makeGrid(this, {"kfzbStringGrid1", cvt::chiSquareTable(), 0, 64, true, true, false}), 1);
  // 1: t
  page(jzbNotebook1, "tzbPage1", "tzbPanel1", "t检验临界值表", &lay);
  lay->addWidget(makeGrid(this, {"tzbStringGrid1", cvt::studentTTable(), 75, 75, true, false, false}), 1);
  // 2: F
  page(jzbNotebook1, "fzbPage2", "fzbPanel1", "F检验临界值表", &lay);
  {
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("fzbPageControl1");
    auto* t1 = tab(tabs, "方差分析单尾(α=0.05)/方差齐性检验双尾(α/2=0.05)", "fzbTabSheet1");
    t1->layout()->addWidget(makeGrid(t1, {"fzbStringGrid1", cvt::f05Table(), 64, 78, true, false, false}));
    auto* t2 = tab(tabs, "方差分析单尾(α=0.01)", "fzbTabSheet2");
    t2->layout()->addWidget(makeGrid(t2, {"fzbStringGrid2", cvt::f01Table(), 64, 78, true, false, false}));
    lay->addWidget(tabs, 1);
  }
  // 3: rank-sum T
  page(jzbNotebook1, "zhzbPage3", "zhzbPanel1", "秩和检验T临界值表", &lay);
  {
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("zhzbPageControl1");
    auto* t1 = tab(tabs, "配对比较的符号秩和检验", "zhzbTabSheet1");
    t1->layout()->addWidget(
        makeGrid(t1, {"zhzbStringGrid1", cvt::signedRankTable(), 100, 100, false, true, false}));
    auto* t2 = tab(tabs, "两样本比较的秩和检验", "zhzbTabSheet2");
    auto* legend = new QWidget(t2);
    legend->setObjectName("zhzbPanel2");
    auto* lv = new QVBoxLayout(legend);
    lv->setContentsMargins(8, 4, 8, 4);
    auto* blocks = new QHBoxLayout;
    blocks->setSpacing(24);
    // The four lines explain the numbered lines of the rank-sum grid; pre-formatted plain text
    // keeps the runs of spaces that align the one-sided and two-sided columns.
    const char* lines[4] = {"1行    P=0.05      P=0.10", "2行    P=0.025     P=0.05",
                            "3行    P=0.01      P=0.02", "4行    P=0.005     P=0.01"};
    for (const char* line : lines) {
      auto* b = new QLabel(QString("      单侧        双侧\n") + line, legend);
      b->setStyleSheet("QLabel{white-space:pre;}");
      b->setTextFormat(Qt::PlainText);
      blocks->addWidget(b);
    }
    blocks->addStretch(1);
    lv->addLayout(blocks);
    lv->addWidget(new QLabel("n1为较小n", legend));
    t2->layout()->addWidget(legend);
    t2->layout()->addWidget(
        makeGrid(t2, {"zhzbStringGrid2", cvt::rankSumTable(), 70, 70, false, true, true}));
    lay->addWidget(tabs, 1);
  }
  // 4: r and rs
  page(jzbNotebook1, "rzbPage4", "rzbPanel1", "相关系数临界值表", &lay);
  {
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("rzbPageControl1");
    // Rich text is needed for the italic r and the subscript s.
    auto band = [](QWidget* parent, const char* name, const QString& html) {
      auto* l = new QLabel(html, parent);
      l->setObjectName(name);
      l->setTextFormat(Qt::RichText);
      l->setAlignment(Qt::AlignCenter);
      l->setStyleSheet("QLabel{font-weight:bold;padding:4px;}");
      return l;
    };
    auto* t1 = tab(tabs, "Pearson直线相关", "rzbTabSheet1");
    t1->layout()->addWidget(band(t1, "rzbPanel2", "<i>r</i> 界值表"));
    t1->layout()->addWidget(makeGrid(t1, {"rzbStringGrid1", cvt::pearsonTable(), 80, 80, false, true, false}));
    auto* t2 = tab(tabs, "Spearman秩相关", "rzbTabSheet2");
    t2->layout()->addWidget(band(t2, "rzbPanel3", "<i>r</i><sub>s</sub> 界值表"));
    t2->layout()->addWidget(makeGrid(t2, {"rzbStringGrid2", cvt::spearmanTable(), 80, 80, false, true, false}));
    lay->addWidget(tabs, 1);
  }
}

namespace {

// The width of a grid with all its columns showing: row headings, columns,
// frame and a vertical scroll bar, counted whether or not the window's
// height needs it, so that a taller window does not cut the last column.
int besideColumns(const QTableView* g) {
  return g->verticalHeader()->width() + 2 * g->frameWidth() +
         g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g);
}
int wholeWidth(const QTableView* g) { return besideColumns(g) + g->horizontalHeader()->length(); }

// The widest text of a grid's data columns (cells and headings) with the
// room a cell keeps on either side of it.
int widestText(const QTableView* g) {
  // A heading may hold several lines, so its longest line counts, not the whole string. Cells and
  // headings are measured in their own fonts. The walk covers the whole table, which
  // fitTablesWithin avoids when no narrowing is in question.
  const QAbstractItemModel* m = g->model();
  const QFontMetrics cell = g->fontMetrics();
  const QFontMetrics head = g->horizontalHeader()->fontMetrics();
  const int headMargin = 2 * g->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, g);
  int widest = 0;
  for (int c = 0; c < m->columnCount(); ++c) {
    for (const QString& line : m->headerData(c, Qt::Horizontal).toString().split('\n'))
      widest = std::max(widest, head.horizontalAdvance(line) + headMargin);
    for (int r = 0; r < m->rowCount(); ++r)
      widest = std::max(widest, cell.horizontalAdvance(m->index(r, c).data().toString()) + 8);
  }
  return widest;
}

}  // namespace

// Returns the window width at which the page's grids show all their columns, never less than the
// present width. An unknown page, or one without a grid in front, gives the present width.
int TForm4::widthShowingWholeTables(int page) const {
  QWidget* p = jzbNotebook1->widget(page);
  if (!p) return width();
  const QList<QTableView*> grids = p->findChildren<QTableView*>();
  // Every grid of a page stands in the same frame (its page or a tab of one
  // tab control), so the room around the grid in front holds for them all.
  const QTableView* front = nullptr;
  // isVisibleTo asks whether the grid would show if the window did, so this works before the first
  // show. It finds the grid on the current tab, and nothing if the page is not the current one.
  for (const QTableView* g : grids)
    if (g->isVisibleTo(this)) front = g;
  if (!front) return width();
  // In a window 900 wide with a front grid of 880, around is 20; a grid needing 1000 then asks for
  // a window of 1020.
  const int around = width() - front->width();
  int need = width();
  // Grids on hidden tabs count as well, so that changing tabs does not cut off columns.
  for (const QTableView* g : grids) need = std::max(need, around + wholeWidth(g));
  return need;
}

// Narrows columns where that makes a grid fit into room, then returns the width needed. The result
// can still exceed room when a grid keeps its designed widths, so the caller has to limit it.
int TForm4::fitTablesWithin(int page, int room) {
  QWidget* p = jzbNotebook1->widget(page);
  const int need = widthShowingWholeTables(page);
  if (!p || need <= room) return need;
  const QTableView* front = nullptr;
  for (const QTableView* g : p->findChildren<QTableView*>())
    if (g->isVisibleTo(this)) front = g;
  if (!front) return need;
  const int around = width() - front->width();
  for (QTableView* g : p->findChildren<QTableView*>()) {
    // Decided grid by grid: one that fits keeps its widths even if its neighbour is narrowed.
    if (around + wholeWidth(g) <= room) continue;
    QHeaderView* h = g->horizontalHeader();
    const int columns = g->model()->columnCount();
    if (columns == 0) continue;
    // narrower columns only where they show the whole table; where even
    // columns as narrow as their widest text would not, the designed widths
    // stay and the table scrolls
    const int fit = (room - around - besideColumns(g)) / columns;
    // With room 900, around 20, 90 beside the columns and 12 columns, fit is 790 / 12 = 65.
    // Columns of 75 are narrowed to that if the widest text needs no more than 65, and the whole
    // then takes 890. The division rounds down, so the sum cannot exceed room.
    if (fit >= h->defaultSectionSize() || fit < std::max(widestText(g), h->minimumSectionSize())) continue;
    // The default is lowered along with the columns because the test above compares against it if
    // the page is fitted again.
    h->setDefaultSectionSize(fit);
    for (int c = 0; c < columns; ++c) h->resizeSection(c, fit);
  }
  // Measured afresh, since the header lengths may have changed.
  return widthShowingWholeTables(page);
}

// The font is taken over at show time, so it follows the owner's current one; anything measured
// before showing needs the same font set first.
void TForm4::showEvent(QShowEvent* e) {
  if (auto* owner = parentWidget()) setFont(owner->font());
  setWindowTitle("ZorbeltaV11.7");
  QWidget::showEvent(e);
}

void TForm4::closeEvent(QCloseEvent* e) {
  hide();
  e->accept();   // closing is always allowed; WA_DeleteOnClose frees the window
}

// Does nothing, and leaves the clipboard as it is, for a null grid, a grid with another kind of
// model, or when there is neither a selection nor a current cell.
void TForm4::copySelectedRows(QTableView* grid) {
  auto* m = dynamic_cast<CriticalGridModel*>(grid ? grid->model() : nullptr);
  if (!m) return;
  std::vector<int> rows;
  for (const QModelIndex& i : grid->selectionModel()->selectedRows()) rows.push_back(m->gridRow(i.row()));
  // With nothing selected, the cursor's row is copied.
  if (rows.empty() && grid->currentIndex().isValid()) rows.push_back(m->gridRow(grid->currentIndex().row()));
  if (rows.empty()) return;
  // The selection model does not promise any order, so rows are sorted to be copied as they stand
  // in the table.
  std::sort(rows.begin(), rows.end());
  // Both formats go into one object because setting the clipboard replaces its whole content; the
  // receiving program picks the one it prefers. The clipboard takes ownership of data.
  auto* data = new QMimeData;
  data->setText(QString::fromStdString(cvt::rowsText(m->table(), rows)));
  data->setHtml(QString::fromStdString(cvt::rowsHtml(m->table(), rows)));
  QApplication::clipboard()->setMimeData(data);
}
