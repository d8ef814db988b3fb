/*
 * Turns a Qt table view into a spreadsheet editor and shows a column chooser as a wrapped list of
 * tick items. The sheet keeps no cell data: keys, header drags and finished edits become calls on
 * the StringGridModel, with Qt's 0-based indexes converted to 1-based store cells. Cursor changes
 * run through the selection model and come back in currentChanged, which passes them to the model.
 * The tick list reads its ColumnChooser directly; chooser changes queue one model reset, while the
 * widget's own setters reset at once.
 */
#include "app/ui/sheet_view.h"

#include <QAbstractListModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>

#include "app/ui/sheet_model.h"

SheetView::SheetView(QWidget* parent) : QTableView(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // AnyKeyPressed lets typing over a cell open its editor, so keyPressEvent must pick out its
  // command keys before the base class sees them.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setShowGrid(true);
  setWordWrap(false);
  auto* hh = horizontalHeader();
  hh->setDefaultSectionSize(70);
  hh->setSectionResizeMode(QHeaderView::Interactive);
  // Movable sections are what make sectionMoved fire on a drag; onSectionMoved then turns the drag
  // into a store edit.
  hh->setSectionsMovable(true);
  hh->setHighlightSections(false);
  auto* vh = verticalHeader();
  vh->setSectionResizeMode(QHeaderView::Interactive);
  vh->setDefaultSectionSize(fontMetrics().height() + 6);
  vh->setSectionsMovable(true);
  vh->setHighlightSections(false);
  connect(hh, &QHeaderView::sectionMoved, this, [this](int l, int o, int n) {
    onSectionMoved(Qt::Horizontal, l, o, n);
  });
  connect(vh, &QHeaderView::sectionMoved, this, [this](int l, int o, int n) {
    onSectionMoved(Qt::Vertical, l, o, n);
  });
}

// Null when no model is set or the model is of another type, so callers test the result before
// use.
StringGridModel* SheetView::gridModel() const { return qobject_cast<StringGridModel*>(model()); }

// Captions and row numbers follow positions: a dragged column or row takes
// its cells to the new position in the store, and the header goes back to
// its natural order.
void SheetView::onSectionMoved(Qt::Orientation o, int /*logical*/, int oldVisual, int newVisual) {
  // moveSection below emits sectionMoved again before it returns; without this flag the restoring
  // move would be taken for another drag.
  if (undoingMove_) return;
  auto* m = gridModel();
  if (!m) return;
  undoingMove_ = true;
  auto* h = o == Qt::Horizontal ? horizontalHeader() : verticalHeader();
  h->moveSection(newVisual, oldVisual);
  undoingMove_ = false;
  // With the header restored, visual positions match model sections again, and adding 1 gives
  // store numbers: dragging the section at position 2 to position 5 calls moveColumn(3, 6).
  m->edit([&](SheetStore& s) {
    if (o == Qt::Horizontal)
      s.moveColumn(oldVisual + 1, newVisual + 1);
    else
      s.moveRow(oldVisual + 1, newVisual + 1);
  });
}

void SheetView::setCursorCell(int col, int row) {
  auto* m = gridModel();
  if (!m) return;
  // Row comes first in a Qt index and both parts drop by 1: store cell (col 2, row 3) is index(2,
  // 1). An invalid index leaves cursor and selection alone.
  const QModelIndex i = m->index(row - 1, col - 1);
  if (!i.isValid()) return;
  selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
  if (isVisible()) scrollTo(i);
}

int SheetView::cursorCol() const {
  const auto i = currentIndex();
  return i.isValid() ? i.column() + 1 : -1;
}

int SheetView::cursorRow() const {
  const auto i = currentIndex();
  return i.isValid() ? i.row() + 1 : -1;
}

// Runs for mouse, keyboard and setCursorCell alike, so the model's cursor follows the view's
// whichever way it moved. A lost cursor is reported as -1, -1.
void SheetView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (auto* m = gridModel())
    m->setCursorCell(current.isValid() ? current.column() + 1 : -1,
                     current.isValid() ? current.row() + 1 : -1);
}

void SheetView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Qt's delegate sends this hint for Enter after committing the data. The base class gets NoHint
  // so that it only closes the editor, and the move down happens here.
  if (hint == QAbstractItemDelegate::SubmitModelCache) {
    // Enter confirms the edit and moves the cursor down.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const int c = cursorCol(), r = cursorRow();
    auto* m = gridModel();
    if (m && c >= 1) {
      // rowCountAll is one more than the last row number. With 10 the last row is 9; Enter there
      // raises the count to 11, so row 10 exists before the cursor moves to it.
      if (r + 1 >= m->rowCountAll()) m->setRowCountAll(r + 2);
      setCursorCell(c, r + 1);
    }
    return;
  }
  QTableView::closeEditor(editor, hint);
}

void SheetView::keyPressEvent(QKeyEvent* e) {
  auto* m = gridModel();
  // While a cell is being edited, the shortcuts and the edge growth stay out of the way.
  if (!m || state() == QAbstractItemView::EditingState) {
    QTableView::keyPressEvent(e);
    return;
  }
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  const int key = e->key();
  // Without a cursor both calls give -1; clamping to 1 gives the Ctrl+arrow moves a valid row and
  // column to start from.
  const int c = std::max(cursorCol(), 1), r = std::max(cursorRow(), 1);
  const int lastCol = m->colCountAll() - 1, lastRow = m->rowCountAll() - 1;
  // The event is accepted even when no command is set, and the return keeps the key from reaching
  // the base class.
  auto run = [e](const std::function<void()>& f) {
    if (f) f();
    e->accept();
  };
  if (ctrl && key == Qt::Key_V) return run(onPasteCtrlV);
  if (ctrl && key == Qt::Key_X) return run(onCut);
  if (ctrl && key == Qt::Key_C) return run(onCopy);
  if (key == Qt::Key_Delete) return run(onDelete);
  if (ctrl) {
    switch (key) {
      case Qt::Key_Home: setCursorCell(1, 1); return e->accept();
      case Qt::Key_End: setCursorCell(lastCol, lastRow); return e->accept();
      case Qt::Key_Up: setCursorCell(c, 1); return e->accept();
      case Qt::Key_Down: setCursorCell(c, lastRow); return e->accept();
      case Qt::Key_Left: setCursorCell(1, r); return e->accept();
      case Qt::Key_Right: setCursorCell(lastCol, r); return e->accept();
      default: break;
    }
  }
  // Growth comes before the base class handles the arrow, so its ordinary move finds the new row
  // or column. The cursorRow() test is needed because r is clamped: in a one-row sheet without a
  // cursor, r would equal lastRow.
  if (key == Qt::Key_Down && r == lastRow && cursorRow() >= 1) m->setRowCountAll(lastRow + 2);
  if (key == Qt::Key_Right && c == lastCol && cursorCol() >= 1) m->setColCountAll(lastCol + 2);
  QTableView::keyPressEvent(e);
}

// ---------------------------------------------------------------- check group

// The chooser's items as a flat list model.  Every change of the chooser
// resets the model: a reset costs nothing per item, since the view lays out
// items of one uniform size.
class ColumnCheckModel : public QAbstractListModel {
 public:
  ColumnCheckModel(ColumnChooser* chooser, QObject* parent)
      : QAbstractListModel(parent), chooser_(chooser) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(chooser_->items().size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // Between a chooser change and the queued reset the view may still ask for rows that are gone;
    // those get an empty value.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto& it = chooser_->items()[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole) return QString("C%1").arg(it.col);
    if (role == Qt::CheckStateRole) return it.ticked ? Qt::Checked : Qt::Unchecked;
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Not user-checkable: the view toggles an item on any click on it (its
    // tick box included); the item's own box toggling it too undid the click.
    return Qt::ItemIsEnabled;
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::CheckStateRole) return false;
    // The chooser's change notice resets this model afterwards.
    chooser_->setTickedAt(index.row(), value.toInt() == Qt::Checked);
    return true;
  }
  // The model keeps no copy of the items, so nothing happens between the two calls; the pair makes
  // the view drop its indexes and read the chooser afresh.
  void reload() {
    beginResetModel();
    endResetModel();
  }

 private:
  ColumnChooser* chooser_;
};

ColumnCheckGroup::ColumnCheckGroup(QWidget* parent) : QListView(parent) {
  model_ = new ColumnCheckModel(chooser_, this);
  setModel(model_);
  // Items fill a column downwards and then wrap to the right, so a long list scrolls sideways: at
  // three rows, C4 starts the second column.
  setFlow(QListView::TopToBottom);
  setWrapping(true);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(true);
  setLayoutMode(QListView::Batched);
  // Batched layout returns to the event loop between portions: 10000 items are laid out as 4096,
  // 4096 and 1808.
  setBatchSize(4096);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  viewport()->setAutoFillBackground(false);
  // Three rows of items, as the tick buttons were laid out.
  const int rowH = 16;   // three rows above the scroll bar of a long list
  setGridSize(QSize(fontMetrics().horizontalAdvance("C00000") + 24, rowH));
  setSpacing(0);
  // A click anywhere on an item toggles its tick, as on a tick button.
  connect(this, &QListView::clicked, this, [this](const QModelIndex& i) {
    if (i.isValid()) setItemTicked(i.row(), !itemTicked(i.row()));
  });
  // onChanged holds a single handler; assigning another one would cut this view off from changes
  // made through chooser().
  chooser_->onChanged = [this] { schedule(); };
  refresh();
}

// Merges a burst of changes: ticking 500 columns in one go queues one reset. The timer is tied to
// this widget and is dropped if the widget is destroyed first.
void ColumnCheckGroup::schedule() {
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] { refresh(); });
}

void ColumnCheckGroup::refresh() {
  // Cleared so that the next change can queue again. A timer already queued when refresh() is
  // called directly still fires and resets once more.
  pending_ = false;
  model_->reload();
}

int ColumnCheckGroup::itemCount() const { return static_cast<int>(own_.items().size()); }

QString ColumnCheckGroup::itemText(int i) const {
  return model_->data(model_->index(i), Qt::DisplayRole).toString();
}

// A position outside the list counts as unticked.
bool ColumnCheckGroup::itemTicked(int i) const {
  return i >= 0 && i < itemCount() && own_.items()[static_cast<size_t>(i)].ticked;
}

void ColumnCheckGroup::setItemTicked(int i, bool ticked) {
  chooser_->setTickedAt(i, ticked);
  refresh();
}

// Takes a column number, not a list position: in a list of C3 and C7, column 7 sits at position 1.
void ColumnCheckGroup::setColumnTicked(int col, bool ticked) {
  if (ticked)
    chooser_->tick(col);
  else
    chooser_->untick(col);
  refresh();
}

void ColumnCheckGroup::resetItems(int n, bool ticked) {
  std::vector<ColumnChooser::Item> items;
  // Numbering starts at 1; n of 0 or less gives an empty list.
  for (int c = 1; c <= n; ++c) items.push_back({c, ticked});
  chooser_->setItems(items);
  refresh();
}
