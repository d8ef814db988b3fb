/*
 * Builds named controls for the pages and supplies the behaviour that plain Qt widgets lack for
 * them. TUpDown steps a number held in an edit box. For table grids, grid() makes the caption
 * cells, installs a FixedCellDelegate that keeps the user from editing them and, when asked, a
 * GridSizer that filters the viewport's mouse events to resize rows and columns. Objects are
 * handed to a Qt parent, which deletes them, so callers keep plain pointers.
 */
#include "app/ui/nav_build.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>

#include "app/ui/tform1.h"

// The starting position is stored as given: it is neither clamped nor written to the edit box
// until setPosition runs. The edit box is only referenced, not owned.
TUpDown::TUpDown(QWidget* parent, const QString& name, QLineEdit* buddy, int lo, int hi,
                 int position)
    : QWidget(parent), buddy_(buddy), lo_(lo), hi_(hi), position_(position) {
  setObjectName(name);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  auto mk = [this, lay](Qt::ArrowType t, bool up) {
    auto* b = new QToolButton(this);
    b->setArrowType(t);
    b->setFixedSize(16, 11);
    b->setAutoRepeat(true);
    lay->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, up] {
      bool ok = false;
      // A number typed into the box takes precedence over the stored position; unreadable text, or
      // having no box, falls back on position_. With a range of 1 to 10, a typed 50 becomes 10 on
      // either arrow, while "abc" with position 4 becomes 5 on the upper one.
      int v = buddy_ ? buddy_->text().toInt(&ok) : position_;
      if (!ok) v = position_;
      setPosition(v + (up ? 1 : -1));
      // Emitted after the step, so a slot reads the new value; it is also emitted when the limit
      // left the value unchanged.
      emit clicked(up);
    });
  };
  mk(Qt::UpArrow, true);
  mk(Qt::DownArrow, false);
}

// Clamps before storing and rewrites the box, so both agree afterwards. It does not emit clicked,
// so code may call it from a slot of that signal.
void TUpDown::setPosition(int p) {
  position_ = std::clamp(p, lo_, hi_);
  if (buddy_) buddy_->setText(QString::number(position_));
}

namespace navb {

namespace {
constexpr int kBorderGrip = 3;     // pixels either side of a border that grip it
constexpr int kLeastSection = 8;   // a row or column never gets narrower
}  // namespace

GridSizer::GridSizer(QTableView* view) : QObject(view), view_(view) {
  // Without tracking, moves arrive only while a button is held, and the pointer could not change
  // shape on hovering over a border.
  view->viewport()->setMouseTracking(true);
  view->viewport()->installEventFilter(this);
}

// Sets `o` only on a hit. Columns are tried first, so where both borders meet in the corner cell
// the column wins. The bands follow the scrolled position of row 0 and column 0, and vanish from
// reach when those scroll out of view.
int GridSizer::borderAt(const QPoint& pos, Qt::Orientation& o) const {
  // Which cell band the point is in: the caption row grips column borders,
  // the caption column row borders.
  const int top = view_->rowViewportPosition(0), left = view_->columnViewportPosition(0);
  const bool inCaptionRow = view_->model() && view_->model()->rowCount() > 0 && pos.y() >= top && pos.y() < top + view_->rowHeight(0);
  const bool inCaptionCol =
      view_->model() && view_->model()->columnCount() > 0 && pos.x() >= left && pos.x() < left + view_->columnWidth(0);
  // Takes a section's far border as its own and its near border as that of the section before. For
  // section 1 starting at 80 with size 80, positions 157 to 159 give 1, 80 to 83 give 0, and those
  // between give -1. Section 0 has no predecessor, so its near edge grips nothing.
  auto near = [](int at, int start, int size, int index) {
    if (index < 0) return -1;
    if (start + size - at <= kBorderGrip) return index;
    if (at - start <= kBorderGrip && index > 0) return index - 1;
    return -1;
  };
  if (inCaptionRow) {
    const int c = view_->columnAt(pos.x());
    const int hit = c < 0 ? -1 : near(pos.x(), view_->columnViewportPosition(c), view_->columnWidth(c), c);
    if (hit >= 0) {
      o = Qt::Horizontal;
      return hit;
    }
  }
  if (inCaptionCol) {
    const int r = view_->rowAt(pos.y());
    const int hit = r < 0 ? -1 : near(pos.y(), view_->rowViewportPosition(r), view_->rowHeight(r), r);
    if (hit >= 0) {
      o = Qt::Vertical;
      return hit;
    }
  }
  return -1;
}

// A press on a border starts a drag by setting section_, moves resize from the values saved then,
// and the left button's release ends it. Returning true keeps an event from the view, which would
// otherwise select or edit cells; events not used here go on to it.
bool GridSizer::eventFilter(QObject* obj, QEvent* e) {
  if (obj != view_->viewport()) return QObject::eventFilter(obj, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() != Qt::LeftButton) break;
      Qt::Orientation o = Qt::Horizontal;
      const int s = borderAt(m->position().toPoint(), o);
      if (s < 0) break;
      if (e->type() == QEvent::MouseButtonDblClick) {
        // The first click of the pair may have begun a drag; clearing it keeps later moves from
        // undoing the fit.
        section_ = -1;
        if (o == Qt::Horizontal) view_->resizeColumnToContents(s);
        else view_->resizeRowToContents(s);
        return true;
      }
      section_ = s;
      orient_ = o;
      startPos_ = o == Qt::Horizontal ? m->position().toPoint().x() : m->position().toPoint().y();
      startSize_ = o == Qt::Horizontal ? view_->columnWidth(s) : view_->rowHeight(s);
      return true;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      const QPoint p = m->position().toPoint();
      if (section_ >= 0) {
        // Measured from the press, not from the previous move, so the border stays with the
        // pointer even after hitting the minimum. A column 80 wide gripped at x = 158 becomes 92
        // at x = 170, and 8 at x = 60, where the sum is -18.
        const int size = std::max(kLeastSection, startSize_ + (orient_ == Qt::Horizontal ? p.x() : p.y()) - startPos_);
        if (orient_ == Qt::Horizontal) view_->setColumnWidth(section_, size);
        else view_->setRowHeight(section_, size);
        return true;
      }
      Qt::Orientation o = Qt::Horizontal;
      if (borderAt(p, o) >= 0)
        view_->viewport()->setCursor(o == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
      else
        view_->viewport()->unsetCursor();
      break;
    }
    case QEvent::MouseButtonRelease:
      if (section_ >= 0 && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        section_ = -1;
        return true;
      }
      break;
    case QEvent::Leave:
      // During a drag the splitter shape stays, even when the pointer leaves the viewport.
      if (section_ < 0) view_->viewport()->unsetCursor();
      break;
    default:
      break;
  }
  return QObject::eventFilter(obj, e);
}

// A null editor tells the view not to start editing. Writes through the items or the model do not
// pass through here, so the pages can still fill the captions.
QWidget* FixedCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
  // Row 0 and column 0 are the grid's captions: the program writes them, the
  // user does not type into them.
  if (index.row() == 0 || index.column() == 0) return nullptr;
  return QStyledItemDelegate::createEditor(parent, option, index);
}

QLabel* label(QWidget* parent, const QString& name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

QLineEdit* edit(QWidget* parent, const QString& name, const QString& text, int width) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(name);
  e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // A width of 0 or less leaves the size to the layout.
  if (width > 0) e->setFixedWidth(width);
  return e;
}

QLineEdit* result(QWidget* parent, const QString& name, int width) {
  auto* e = edit(parent, name, QString(), width);
  // Read-only stops typing only; setText from code still works.
  e->setReadOnly(true);
  e->setStyleSheet("QLineEdit{background:#f3f3f3;}");
  return e;
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& text, bool ticked) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(name);
  c->setChecked(ticked);
  return c;
}

QRadioButton* radio(QWidget* parent, const QString& name, const QString& text, bool selected) {
  auto* r = new QRadioButton(text, parent);
  r->setObjectName(name);
  r->setChecked(selected);
  return r;
}

QComboBox* combo(QWidget* parent, const QString& name, const QStringList& items,
                 const QString& text, bool editable, int width) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->setEditable(editable);
  c->addItems(items);
  // A text among the items selects its entry. Otherwise an editable box shows it as free text
  // while its current index stays on the first item, and a fixed box simply keeps the first item.
  int i = items.indexOf(text);
  if (i >= 0)
    c->setCurrentIndex(i);
  else if (editable)
    c->setEditText(text);
  if (width > 0) {
    // The design width is the least width; a box whose entries are wider
    // (a larger interface font, or entries set later by a selector) grows
    // to show its longest entry whole.
    c->setMinimumWidth(width);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    c->setSizePolicy(QSizePolicy::Fixed, c->sizePolicy().verticalPolicy());
  }
  return c;
}

QSpinBox* spin(QWidget* parent, const QString& name, int lo, int hi, int value, int width) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  // The range must come before the value: a new spin box spans 0 to 99 and would cut a larger
  // value.
  s->setRange(lo, hi);
  s->setValue(value);
  if (width > 0) s->setFixedWidth(width);
  return s;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  // Inside a dialog, an auto-default button could be pressed by the Enter key.
  b->setAutoDefault(false);
  return b;
}

QAction* action(TForm1* f, const QString& name, const QString& text, const QString& hint) {
  auto* a = new QAction(text, f);
  a->setObjectName(name);
  if (!hint.isEmpty()) {
    a->setToolTip(hint);
    a->setStatusTip(hint);
  }
  return a;
}

QPushButton* actButton(QWidget* parent, const QString& name, QAction* a) {
  auto* b = button(parent, name, a->text());
  // An action without a hint returns its caption as tooltip; repeating that over the button is
  // suppressed.
  b->setToolTip(a->toolTip() == a->text() ? QString() : a->toolTip());
  b->setEnabled(a->isEnabled());
  b->setStyleSheet("QPushButton{padding:4px 8px;}");
  // At least 72 pixels, and never narrower than its caption: a layout short
  // of room must not cut the label of a compute button.
  b->setProperty("zAction", QVariant::fromValue<QObject*>(a));
  auto fitWidth = [b] { b->setMinimumWidth(std::max(72, b->sizeHint().width())); };
  // Runs after the style sheet is set, because its padding counts in the size hint.
  fitWidth();
  // With `b` as context, the connection ends when the button is deleted, even if the action lives
  // on. The width is refitted after the new text is in place.
  QObject::connect(a, &QAction::changed, b, [a, b, fitWidth] {
    b->setText(a->text());
    b->setEnabled(a->isEnabled());
    fitWidth();
  });
  QObject::connect(b, &QPushButton::clicked, a, [a] { a->trigger(); });
  return b;
}

QWidget* page(QStackedWidget* nb, const QString& name) {
  auto* p = new QWidget(nb);
  p->setObjectName(name);
  nb->addWidget(p);
  return p;
}

QWidget* tab(QTabWidget* tabs, const QString& name, const QString& caption) {
  auto* p = new QWidget(tabs);
  p->setObjectName(name);
  tabs->addTab(p, caption);
  return p;
}

QStackedWidget* notebook(QWidget* parent, const QString& name) {
  auto* nb = new QStackedWidget(parent);
  nb->setObjectName(name);
  return nb;
}

QLabel* titleBar(QWidget* parent, const QString& name, const QString& text) {
  auto* l = label(parent, name, text);
  l->setAlignment(Qt::AlignCenter);
  l->setStyleSheet("QLabel{background:#e8eef7;border:1px solid #c8d2e0;padding:4px;font-weight:bold;}");
  return l;
}

QFrame* vline(QWidget* parent, const QString& name) {
  auto* f = new QFrame(parent);
  if (!name.isEmpty()) f->setObjectName(name);
  f->setFrameShape(QFrame::VLine);
  f->setFrameShadow(QFrame::Sunken);
  return f;
}

// With `first`, "Ck" stands at index k, without it at k - 1; so columnItems(2, "X") gives X, C1,
// C2. For n below 1 only `first` remains, if given.
QStringList columnItems(int n, const QString& first) {
  QStringList l;
  if (!first.isEmpty()) l << first;
  for (int i = 1; i <= n; ++i) l << QString("C%1").arg(i);
  return l;
}

// Takes columns before rows, the reverse of QTableWidget's constructor. Only caption cells get
// items here: 4 columns by 3 rows makes 4 + 2 = 6. For a data cell item() returns null until
// something is written there.
QTableWidget* grid(QWidget* parent, const QString& name, int cols, int rows, bool sizable) {
  // Cells (column, row) from 0: row 0 and column 0 are the fixed captions,
  // kept as ordinary cells so that the pages can read and write them.
  auto* g = new QTableWidget(rows, cols, parent);
  g->setObjectName(name);
  g->horizontalHeader()->hide();
  g->verticalHeader()->hide();
  g->horizontalHeader()->setDefaultSectionSize(80);
  g->verticalHeader()->setDefaultSectionSize(26);
  for (int c = 0; c < cols; ++c) {
    auto* it = new QTableWidgetItem;
    it->setBackground(QColor(240, 240, 240));
    g->setItem(0, c, it);
  }
  // Starts at 1 because the corner cell already got its item from the loop above.
  for (int r = 1; r < rows; ++r) {
    auto* it = new QTableWidgetItem;
    it->setBackground(QColor(240, 240, 240));
    g->setItem(r, 0, it);
  }
  // The view does not take ownership of a delegate, so the grid is also given as its parent.
  g->setItemDelegate(new FixedCellDelegate(g));
  if (sizable) {
    // rows and columns are resized and fitted at the captions' borders
    new GridSizer(g);
  } else {
    // Hidden headers still hold the section sizes, so the fixed mode is set on them.
    for (QHeaderView* h : {g->horizontalHeader(), g->verticalHeader()}) {
      h->setSectionResizeMode(QHeaderView::Fixed);
      h->setSectionsMovable(false);
    }
  }
  // The cursor starts on the first data cell, so that typing into a freshly
  // focused grid fills the table instead of a caption.
  if (rows > 1 && cols > 1) g->setCurrentCell(1, 1);
  return g;
}

}  // namespace navb
