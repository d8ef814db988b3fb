/*
 * Runs a window with two grids: 2x2 tables are typed or pasted on the left, and results appear on
 * the right. A compute button triggers an action of the main window after registering this window
 * there; compute then reads the input cells through a callback, runs the batch and writes texts,
 * titles and status back. The grid actions share a few free helpers that work on the selection or
 * the cursor cell. Those helpers write into existing items, so prepareGrid has to fill a grid
 * before anything else touches its cells.
 */
#include "analyses/counts/ui/tform6.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/core/sheet_clip.h"
#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"

// ------------------------------------------------------------- TBatchGrid

void TBatchGrid::keyPressEvent(QKeyEvent* e) {
  // The view keeps some standard keys (Ctrl+C) for itself: the grid's own
  // actions come first.
  const QKeySequence pressed(e->keyCombination());
  // A disabled action is passed over, so its key falls through to the handling below. The first
  // enabled match ends the search and the view never sees the key.
  for (QAction* a : actions()) {
    if (a->isEnabled() && a->shortcut() == pressed) {
      a->trigger();
      return;
    }
  }
  // Return and the keypad's Enter are separate key codes in Qt. While a cell is being edited the
  // key is left to the editor, where the delegate below deals with it.
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  if (enterMoves_ && enter && state() != QAbstractItemView::EditingState) {
    moveNext();
    return;
  }
  QTableWidget::keyPressEvent(e);
}

namespace {

// Enter in a cell editor: the text is taken and the cursor moves on.
class EnterDelegate : public QStyledItemDelegate {
 public:
  explicit EnterDelegate(TBatchGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
  // The view installs its delegate as event filter on each editor it opens, so keys typed in a
  // cell arrive here first.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (auto* editor = qobject_cast<QWidget*>(o); editor && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // The text has to be committed before the editor is closed, or the typed value would be
        // lost. NoHint keeps the view from choosing a next cell itself, since moveNext does that.
        // Returning true stops the key, so the cursor moves once.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        grid_->moveNext();
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(o, e);
  }

 private:
  TBatchGrid* grid_;
};

}  // namespace

void TBatchGrid::setEnterMoves() {
  enterMoves_ = true;
  // setItemDelegate does not take ownership; the delegate is freed with the grid because the grid
  // is its parent.
  setItemDelegate(new EnterDelegate(this));
}

// In the four-column input grid the cursor goes (0,2), (0,3), (1,2) and so on, skipping the two
// label columns on the wrap. With no current cell both indexes are -1 and nothing happens.
void TBatchGrid::moveNext() {
  const int r = currentRow(), c = currentColumn();
  if (r < 0 || c < 0) return;
  if (c < columnCount() - 1) setCurrentCell(r, c + 1);
  else if (r < rowCount() - 1) setCurrentCell(r + 1, 2);
}

// ------------------------------------------------------------- TForm6

namespace {

// Columns 0 and 1 carry the labels, 2 and 3 the typed values. The titles and widths given for the
// input grid must have this many entries.
constexpr int kInputCols = 4;

// The label belongs to the parent passed in, so the caller only has to place it in a layout.
QLabel* caption(QWidget* parent, const char* name, const QString& text, bool big = false) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setAlignment(Qt::AlignCenter);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Raised);
  l->setMinimumHeight(big ? 36 : 26);
  QFont f = l->font();
  f.setBold(true);
  if (big) f.setPointSizeF(f.pointSizeF() * 1.3);
  l->setFont(f);
  return l;
}

// Gives each cell an item and each column a header item. Later code relies on both: setText skips
// a cell without an item, and compute changes header texts through the header items. `widths` is
// indexed without a check and needs an entry for each column.
void prepareGrid(QTableWidget* g, const QStringList& titles, const std::vector<int>& widths,
                 bool editable) {
  g->setHorizontalHeaderLabels(titles);
  g->verticalHeader()->setVisible(false);
  g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 8);
  g->setSelectionMode(QAbstractItemView::ContiguousSelection);
  g->setEditTriggers(editable ? QAbstractItemView::AnyKeyPressed |
                                    QAbstractItemView::DoubleClicked |
                                    QAbstractItemView::EditKeyPressed
                              : QAbstractItemView::NoEditTriggers);
  g->setContextMenuPolicy(Qt::CustomContextMenu);
  for (int c = 0; c < g->columnCount(); ++c) {
    g->setColumnWidth(c, widths[c]);
    for (int r = 0; r < g->rowCount(); ++r) {
      auto* it = new QTableWidgetItem;
      // the table number and row label columns: read-only, centred
      const bool label = c < 2;
      it->setTextAlignment(label ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter));
      // Clearing the flag blocks typing by the user but not writes from code, which is how labels
      // and results still get into read-only cells.
      if (!editable || label) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
      g->setItem(r, c, it);
    }
  }
}

// The selected range that holds the cursor (the cursor cell alone when
// nothing is selected).
QTableWidgetSelectionRange rangeOf(QTableWidget* g) {
  // Several ranges can be selected at once, and the actions work on a single rectangle; the one
  // under the cursor is preferred.
  const int r = g->currentRow(), c = g->currentColumn();
  const auto ranges = g->selectedRanges();
  for (const auto& x : ranges)
    if (r >= x.topRow() && r <= x.bottomRow() && c >= x.leftColumn() && c <= x.rightColumn())
      return x;
  // The cursor lies outside the selected ranges here, so the last of them is taken.
  if (!ranges.isEmpty()) return ranges.last();
  // A default range has a row count of 0, so copying returns early and the emptying loops do not
  // run.
  if (r < 0 || c < 0) return {};
  return QTableWidgetSelectionRange(r, c, r, c);
}

// Changes a cell that has an item and shows a different text; positions outside the grid have no
// item and are ignored.
void setText(QTableWidget* g, int r, int c, const QString& t) {
  if (auto* it = g->item(r, c); it && it->text() != t) it->setText(t);
}

// Cells are joined by tabs and each row, the last one too, ends in CR LF. A 2 by 2 block gives
// "1\t2\r\n3\t4\r\n", which spreadsheets read as cells.
void copySelection(QTableWidget* g) {
  const auto s = rangeOf(g);
  if (s.rowCount() <= 0) return;
  QString out;
  for (int r = s.topRow(); r <= s.bottomRow(); ++r) {
    for (int c = s.leftColumn(); c <= s.rightColumn(); ++c) {
      if (c > s.leftColumn()) out += '\t';
      if (auto* it = g->item(r, c)) out += it->text();
    }
    out += "\r\n";
  }
  QGuiApplication::clipboard()->setText(out);
}

// Pastes the clipboard's lines from the cursor on; what falls outside the
// grid is dropped.  Columns before `firstCol` hold labels and take nothing:
// a paste there starts at `firstCol`.
void pasteClipboard(QTableWidget* g, int firstCol) {
  // The cursor cell is the upper left corner of the paste, whatever the extent of the selection.
  // With firstCol 2 and the cursor in column 1, writing starts in column 2.
  int r0 = g->currentRow(), c0 = g->currentColumn();
  if (r0 < 0 || c0 < 0) return;
  c0 = std::max(c0, firstCol);
  const TextTable t = parseTabText(QGuiApplication::clipboard()->text().toStdString());
  for (size_t i = 0; i < t.size(); ++i) {
    // In a grid of 200 rows with the cursor on index 198, three pasted lines fill 198 and 199, and
    // the third ends the loop.
    const int r = r0 + static_cast<int>(i);
    if (r >= g->rowCount()) break;
    for (size_t j = 0; j < t[i].size(); ++j) {
      const int c = c0 + static_cast<int>(j);
      if (c >= g->columnCount()) break;
      setText(g, r, c, QString::fromStdString(t[i][j]));
    }
  }
}

// Empties the texts but keeps the items, so the cells can be written again. Columns left of
// firstCol are skipped even when they are selected.
void emptySelection(QTableWidget* g, int firstCol) {
  const auto s = rangeOf(g);
  for (int r = s.topRow(); r <= s.bottomRow(); ++r)
    for (int c = std::max(s.leftColumn(), firstCol); c <= s.rightColumn(); ++c)
      setText(g, r, c, QString());
}

// The cursor is set first because setCurrentCell replaces the selection. It also places the cursor
// inside the full range, which is then the one rangeOf returns.
void selectRows(QTableWidget* g) {
  g->clearSelection();
  g->setCurrentCell(0, 0);
  g->setRangeSelected(QTableWidgetSelectionRange(0, 0, g->rowCount() - 1, g->columnCount() - 1),
                      true);
}

}  // namespace

// `owner` is used at once for its font and later for its actions and settings, so it must not be
// null and must outlive this window.
TForm6::TForm6(TForm1* owner) : QWidget(owner, Qt::Window), main_(owner) {
  setObjectName("TForm6");
  // Closing destroys the object, so a pointer to this window is invalid once the deletion has
  // taken place.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("ZorbeltaV11.7");
  setFont(owner->font());
  resize(1320, 800);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(4, 4, 4, 0);
  v->setSpacing(4);
  v->addWidget(caption(this, "Panel1", "四格表形式数据批量计算", true));

  auto* h = new QHBoxLayout;
  h->setSpacing(6);
  v->addLayout(h, 1);

  auto* left = new QVBoxLayout;
  left->addWidget(caption(this, "Panel2", "输入数据(可复制粘贴)"));
  StringGrid1 = new TBatchGrid(batch::kInputRows, kInputCols, this);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid1->setEnterMoves();
  const std::vector<int> w1 = {64, 40, 90, 90};
  prepareGrid(StringGrid1, {"组数", "", "变量1", "变量2"}, w1, true);
  // The input grid gets a fixed width from its columns (64 + 40 + 90 + 90 = 284) plus frame and
  // margin, so extra window width goes to the result grid.
  int width1 = 2 * StringGrid1->frameWidth() + 24;
  for (int x : w1) width1 += x;
  StringGrid1->setFixedWidth(width1);
  left->addWidget(StringGrid1, 1);
  h->addLayout(left);

  auto* mid = new QVBoxLayout;
  mid->addStretch(1);
  // Makes a button that mirrors a main-window action found by name. If the lookup gives nothing,
  // the button stays without caption and connections.
  auto makeButton = [this, mid](const char* name, const char* actionName) {
    QAction* a = main_->w<QAction>(actionName);
    auto* b = new QPushButton(a ? a->text() : QString(), this);
    b->setObjectName(name);
    b->setMinimumHeight(34);
    // a disabled action greys its button's caption
    QPalette pal = b->palette();
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xC0, 0xC0, 0xC0));
    b->setPalette(pal);
    if (a) {
      b->setEnabled(a->isEnabled());
      // The button is the context object, so the connection ends with it and the lambda cannot run
      // on a deleted button when the action outlives this window.
      connect(a, &QAction::changed, b, [a, b] {
        b->setText(a->text());
        b->setEnabled(a->isEnabled());
      });
      connect(b, &QPushButton::clicked, this, [this, a] {
        // The window is registered before the trigger, so the main window already knows which
        // batch window asked when the action's handler runs.
        main_->setBatchWindow(this);
        a->trigger();
      });
    }
    mid->addWidget(b);
    return b;
  };
  pljsButton1 = makeButton("pljsButton1", "jsplsgb");
  pljsButton2 = makeButton("pljsButton2", "jsplpdzl");
  pljsButton3 = makeButton("pljsButton3", "jsplqqgl");
  mid->addSpacing(24);
  Button5 = new QPushButton("关闭", this);
  Button5->setObjectName("Button5");
  Button5->setMinimumHeight(34);
  connect(Button5, &QPushButton::clicked, this, &TForm6::Button5Click);
  mid->addWidget(Button5);
  mid->addStretch(2);
  h->addLayout(mid);

  auto* right = new QVBoxLayout;
  right->addWidget(caption(this, "Panel3", "计算结果"));
  StringGrid2 = new TBatchGrid(batch::kResultRows, batch::kResultCols, this);
  StringGrid2->setObjectName("StringGrid2");
  prepareGrid(StringGrid2,
              {"组数", "", "变量1", "变量2", "合计", "卡方值", "p值", "p值范围", "Fisher"},
              {65, 55, 85, 85, 85, 100, 100, 100, 100}, false);
  right->addWidget(StringGrid2, 1);
  h->addLayout(right, 1);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  statusPanel_ = new QLabel(StatusBar1);
  statusPanel_->setObjectName("StatusBar1Panel0");
  StatusBar1->addWidget(statusPanel_, 1);
  v->addWidget(StatusBar1);

  // The grids' actions; each grid's shortcuts act on that grid only.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  auto* sel1 = gridAction(StringGrid1, "aselall1", "全选", 'A', &TForm6::aselall1Execute);
  auto* cut1 = gridAction(StringGrid1, "acut1", "剪切", 'X', &TForm6::acut1Execute);
  auto* copy1 = gridAction(StringGrid1, "acopy1", "复制", 'C', &TForm6::acopy1Execute);
  auto* paste1 = gridAction(StringGrid1, "apaste1", "粘贴", 'V', &TForm6::apaste1Execute);
  auto* clean1 = gridAction(StringGrid1, "aclean1", "清除", 'D', &TForm6::aclean1Execute);
  auto* clear1 = gridAction(StringGrid1, "aclear1", "清空", 'E', &TForm6::aclear1Execute);
  PopupMenu1->addAction(sel1);
  PopupMenu1->addSeparator();
  PopupMenu1->addActions({cut1, copy1, paste1});
  PopupMenu1->addSeparator();
  PopupMenu1->addActions({clean1, clear1});

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName("PopupMenu2");
  auto* sel2 = gridAction(StringGrid2, "aselall2", "全选", 'A', &TForm6::aselall2Execute);
  auto* copy2 = gridAction(StringGrid2, "acopy2", "复制", 'C', &TForm6::acopy2Execute);
  auto* clean2 = gridAction(StringGrid2, "aclean2", "清除", 'D', &TForm6::aclean2Execute);
  auto* clear2 = gridAction(StringGrid2, "aclear2", "清空", 'E', &TForm6::aclear2Execute);
  // Cut and paste on the result grid are reachable by shortcut; they are not put in its popup
  // menu, so the returned pointers are not kept.
  gridAction(StringGrid2, "acut2", "剪切", 'X', &TForm6::acut2Execute);
  gridAction(StringGrid2, "apaste2", "粘贴", 'V', &TForm6::apaste2Execute);
  PopupMenu2->addAction(sel2);
  PopupMenu2->addSeparator();
  PopupMenu2->addAction(copy2);
  PopupMenu2->addSeparator();
  PopupMenu2->addActions({clean2, clear2});

  // For a scroll area the requested position is in viewport coordinates, hence the mapping through
  // viewport() and not through the grid itself.
  connect(StringGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(p)); });
  connect(StringGrid2, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu2->popup(StringGrid2->viewport()->mapToGlobal(p)); });
}

// The action is owned by the window and attached to the grid, where keyPressEvent finds it by its
// shortcut; key 'A' becomes Ctrl+A.
QAction* TForm6::gridAction(QTableWidget* grid, const char* name, const char* text, QChar key,
                            void (TForm6::*fn)()) {
  auto* a = new QAction(QString::fromUtf8(text), this);
  a->setObjectName(name);
  a->setShortcut(QKeySequence(QString("Ctrl+") + key));
  // Both grids use the same keys. Limiting the context to the focused grid and its children keeps
  // Ctrl+C from being ambiguous between them.
  a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  a->setShortcutVisibleInContextMenu(true);
  grid->addAction(a);
  connect(a, &QAction::triggered, this, fn);
  return a;
}

void TForm6::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Hiding and showing the window again must not recentre it or move the cursor, so FormShow runs
  // on the first show alone.
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TForm6::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // With several batch windows open, the one activated last is the main window's target.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) main_->setBatchWindow(this);
}

void TForm6::FormShow() {
  setFont(main_->font());
  setWindowTitle("ZorbeltaV11.7");
  if (auto* scr = screen()) {
    // move() places the outer frame, so the centring uses the geometry with the title bar, not the
    // client area.
    QRect r = frameGeometry();
    r.moveCenter(scr->availableGeometry().center());
    move(r.topLeft());
  }
  // Two rows make one table. Rows 1 and 2 get the labels "1" and "2" with table number 1 on the
  // first; row 3 gives (3 + 1) / 2 = 2, and row 199 gives 100.
  for (int i = 1; i <= batch::kInputRows; ++i) {
    if (i % 2 != 0) {
      setInputCell(0, i, QString::number((i + 1) / 2));
      setInputCell(1, i, "1");
    } else {
      setInputCell(1, i, "2");
    }
  }
  StringGrid1->setCurrentCell(0, 2);
  StringGrid1->setFocus();
}

void TForm6::Button5Click() { close(); }

QString TForm6::statusText() const { return statusPanel_->text(); }

// Rows count from 1 here and from 0 in the widget. A position without an item reads as an empty
// text.
QString TForm6::inputCell(int col, int row) const {
  const auto* it = StringGrid1->item(row - 1, col);
  return it ? it->text() : QString();
}

void TForm6::setInputCell(int col, int row, const QString& text) {
  setText(StringGrid1, row - 1, col, text);
}

QString TForm6::resultCell(int col, int row) const {
  const auto* it = StringGrid2->item(row - 1, col);
  return it ? it->text() : QString();
}

void TForm6::compute(batch::Method m) {
  statusPanel_->setText("正在计算，请稍后...");
  // The batch code sees the grid through this callback alone, so it needs no knowledge of the
  // widgets.
  const batch::Run run = batch::run(
      m, [this](int col, int row) { return inputCell(col, row).toStdString(); }, main_->env.dec);
  // Columns 5 to 8 change their meaning with the method, so their titles come from the run.
  for (int k = 0; k < 4; ++k)
    StringGrid2->horizontalHeaderItem(5 + k)->setText(QString::fromStdString(run.titles[k]));
  // Old results are wiped first; otherwise a run with fewer rows would leave the tail of the
  // previous one below the new figures.
  aclear2Execute();
  // The run can hand back texts for input cells, which replace what was typed there.
  for (const auto& c : run.input) setInputCell(c.col, c.row, QString::fromStdString(c.text));
  for (size_t r = 0; r < run.rows.size(); ++r)
    for (int c = 0; c < batch::kResultCols; ++c)
      setText(StringGrid2, static_cast<int>(r), c, QString::fromStdString(run.rows[r][c]));
  statusPanel_->setText(QString::fromStdString(run.status));
  // The message comes last, when the grid and the status line already show the outcome.
  if (!run.message.empty())
    zmsg::show(this, QString::fromStdString(run.message), zmsg::Kind::Warning);
}

// ---- grid actions

void TForm6::aselall1Execute() { selectRows(StringGrid1); }
// Copying comes first, since cleaning empties the same cells.
void TForm6::acut1Execute() {
  acopy1Execute();
  aclean1Execute();
}
void TForm6::acopy1Execute() { copySelection(StringGrid1); }
void TForm6::apaste1Execute() { pasteClipboard(StringGrid1, 2); }
// The table numbers and row labels stay: only the typed columns are emptied.
void TForm6::aclean1Execute() { emptySelection(StringGrid1, 2); }
// Ignores the selection and starts at column 2, because the labels written by FormShow are not
// written again.
void TForm6::aclear1Execute() {
  for (int r = 0; r < StringGrid1->rowCount(); ++r)
    for (int c = 2; c < kInputCols; ++c) setText(StringGrid1, r, c, QString());
}

void TForm6::aselall2Execute() { selectRows(StringGrid2); }
void TForm6::acut2Execute() {
  acopy2Execute();
  aclean2Execute();
}
void TForm6::acopy2Execute() { copySelection(StringGrid2); }
void TForm6::apaste2Execute() { pasteClipboard(StringGrid2, 0); }
void TForm6::aclean2Execute() { emptySelection(StringGrid2, 0); }
// The result grid has no fixed labels: a run supplies columns 0 and 1 too, so whole rows are
// emptied.
void TForm6::aclear2Execute() {
  for (int r = 0; r < StringGrid2->rowCount(); ++r)
    for (int c = 0; c < batch::kResultCols; ++c) setText(StringGrid2, r, c, QString());
}
