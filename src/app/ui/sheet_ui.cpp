// The data sheet on the main window: widgets, commands, column reading and
// files.
#include <QAction>
#include <QBoxLayout>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTimer>

#include "app/core/files/csv.h"
#include "app/core/files/xlsx.h"
#include "app/core/files/xml.h"
#include "app/core/sheet_read.h"
#include "app/ui/grid_clip.h"
#include "app/ui/msgbox.h"
#include "app/ui/sheet_model.h"
#include "app/ui/sheet_view.h"
#include "app/ui/tform1.h"
#include "app/ui/xzjsl_form.h"
#include "numeric/colarr.h"

namespace {

// The form is both parent and connection context, so the action and its connection end with it.
// The lambda drops the checked flag that triggered carries, which lets slots without parameters be
// used. The object name matters: mainNotebook1Enter looks actions up by it.
QAction* makeAction(TForm1* f, const char* name, const QString& text, void (TForm1::*slot)()) {
  auto* a = new QAction(text, f);
  a->setObjectName(name);
  QObject::connect(a, &QAction::triggered, f, [f, slot] { (f->*slot)(); });
  return a;
}

}  // namespace

// The order of the steps counts: the chooser must exist before the store is given it, the model
// before the view, and the view before sheetBuildActions, which hangs the context menu on it.
void TForm1::sheetInit() {
  auto* page = w<QWidget>("mainNotebook1Page0");
  auto* pageLay = qobject_cast<QBoxLayout*>(page->layout());

  // Title strip: chooser, "选择", "还原"; the module option pages follow.
  gridtitlePanel1 = new QWidget(page);
  gridtitlePanel1->setObjectName("gridtitlePanel1");
  gridtitlePanel1->setFixedHeight(65);
  auto* tl = new QHBoxLayout(gridtitlePanel1);
  tl->setContentsMargins(2, 0, 2, 0);
  tl->setSpacing(4);
  xzjslCheck1 = new ColumnCheckGroup(gridtitlePanel1);
  xzjslCheck1->setObjectName("xzjslCheck1");
  xzjslCheck1->setFixedWidth(200);
  xzjslCheck1->setFixedHeight(65);
  // This one chooser object is shared by the tick list, the store and the reading methods, so a
  // tick made through one is seen by the others.
  xzjslChooser = xzjslCheck1->chooser();
  tl->addWidget(xzjslCheck1);
  auto* btnBox = new QVBoxLayout;
  btnBox->setSpacing(2);
  auto* axzjsl = makeAction(this, "axzjsl", "选择列", &TForm1::axzjslExecute);
  auto* ahyjsl = makeAction(this, "ahyjsl", "还原", &TForm1::ahyjslExecute);
  auto* selBtn = new QPushButton("选择", gridtitlePanel1);
  selBtn->setObjectName("xzjslButton1");
  connect(selBtn, &QPushButton::clicked, axzjsl, &QAction::trigger);
  auto* hyBtn = new QPushButton("还原", gridtitlePanel1);
  hyBtn->setObjectName("hyButton1");
  connect(hyBtn, &QPushButton::clicked, ahyjsl, &QAction::trigger);
  selBtn->setFixedWidth(48);
  hyBtn->setFixedWidth(48);
  btnBox->addWidget(selBtn);
  btnBox->addWidget(hyBtn);
  tl->addLayout(btnBox);
  pageLay->addWidget(gridtitlePanel1);

  // The sheet.
  SGrid3Model = new StringGridModel(101, 152, StringGridModel::Kind::DataSheet, this);
  SGrid3Model->setObjectName("SGrid3Model");
  SGrid3Model->store().chooser = xzjslChooser;
  SGrid3 = new SheetView(page);
  SGrid3->setObjectName("SGrid3");
  SGrid3->setModel(SGrid3Model);
  // Copying through this hook goes to sheetCopyWithHtml, while the menu's copy and cut go through
  // StringGridCopyToClipboard.
  SGrid3->onCopy = [this] { sheetCopyWithHtml(); };
  SGrid3->onCut = [this] { acut_grid3Execute(); };
  SGrid3->onDelete = [this] { aclean_grid3Execute(); };
  SGrid3->onPasteCtrlV = [this] {
    // The int variable selects the overload that takes a key by reference. That overload sets it
    // to 0 once the paste is handled, and the result is not needed here.
    int key = Qt::Key_V;
    StringGridPasteFromClipboard(SGrid3, key);
  };
  pageLay->addWidget(SGrid3, 1);

  sheetBuildActions();

  // Hooks of the settings code.
  setSheetRowCount = [this](int n) { setSheetRowCountKeepingData(n); };
  sheetRowsWithData = [this] { return sheetRowsHoldingData(); };

  // Column 1, row 2 is the first cell below the names row.
  SGrid3->setCursorCell(1, 2);

  // Any change of a cell (typing, paste, delete, an import) marks the sheet
  // as changed; opening, saving and emptying it mark it unchanged again.
  connect(SGrid3Model, &QAbstractItemModel::dataChanged, this, [this] { sheet_modified_ = true; });
}

// Looks at store rows from 1 on, so a typed variable name counts as data even with no values under
// it. Each column is scanned to its own last row, and the search ends at the first cell that is
// neither empty nor "*".
bool TForm1::sheetHoldsData() const {
  // The "*" the sheet writes into the gaps of a column is no data of its own.
  const SheetStore& st = SGrid3Model->store();
  const int lastCol = st.lastUsedCol();
  for (int c = 1; c <= lastCol; ++c)
    for (int r = 1; r <= st.lastRowOf(c); ++r) {
      const std::string_view t = st.cell(c, r);
      if (!t.empty() && t != "*") return true;
    }
  return false;
}

// Both parts are needed: the flag stays set when the user deletes by hand all that was typed, and
// an emptied sheet then raises no question.
bool TForm1::sheetUnsaved() const { return sheet_modified_ && sheetHoldsData(); }

void TForm1::sheetBuildActions() {
  auto* imp = makeAction(this, "import", "导入", &TForm1::importExecute);
  auto* sav = makeAction(this, "saveas", "另存为...", &TForm1::saveasExecute);
  // Taken before anything is inserted, so both new items land above the old first entry in the
  // order import, save as, with a separator after them. In an empty menu it is null, insertAction
  // then appends, and no separator is added.
  QAction* first = fileMenu->actions().isEmpty() ? nullptr : fileMenu->actions().first();
  fileMenu->insertAction(first, imp);
  fileMenu->insertAction(first, sav);
  if (first) fileMenu->insertSeparator(first);

  auto* selall = makeAction(this, "aselall_grid3", "全选", &TForm1::aselall_grid3Execute);
  auto* cut = makeAction(this, "acut_grid3", "剪切", &TForm1::acut_grid3Execute);
  auto* copy = makeAction(this, "acopy_grid3", "复制", &TForm1::acopy_grid3Execute);
  auto* paste = makeAction(this, "apaste_grid3", "粘贴", &TForm1::apaste_grid3Execute);
  auto* clean = makeAction(this, "aclean_grid3", "删除", &TForm1::aclean_grid3Execute);
  auto* clear = makeAction(this, "aclear_grid3", "清空", &TForm1::aclear_grid3Execute);
  auto* font = makeAction(this, "afont_grid3", "表格字体", &TForm1::afont_grid3Execute);
  auto* inc = makeAction(this, "aincfont_grid3", "增大字号", &TForm1::aincfont_grid3Execute);
  auto* dec = makeAction(this, "adecfont_grid3", "减小字号", &TForm1::adecfont_grid3Execute);
  auto* qc = new QAction("清除", this);   // bound to nothing
  qc->setObjectName("qcgrid3");

  // The edit menu and the sheet's context menu share the same QAction objects, so enabling or
  // disabling one takes effect in both.
  auto fillEdit = [&](QMenu* m) {
    m->addAction(selall);
    m->addSeparator();
    m->addAction(cut);
    m->addAction(copy);
    m->addAction(paste);
    m->addSeparator();
    m->addAction(clean);
    m->addAction(clear);
  };
  fillEdit(editMenu);
  formatMenu->addAction(font);
  formatMenu->addAction(inc);
  formatMenu->addAction(dec);

  grid3Pop1 = new QMenu(this);
  grid3Pop1->setObjectName("grid3Pop1");
  fillEdit(grid3Pop1);
  SGrid3->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area Qt gives the requested point in viewport coordinates, so the viewport has to
  // do the mapping; mapping from the view itself would shift the menu by the size of the headers.
  connect(SGrid3, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { grid3Pop1->popup(SGrid3->viewport()->mapToGlobal(p)); });

  connect(mainNotebook1, &QStackedWidget::currentChanged, this, [this] { mainNotebook1Enter(); });
}

// ------------------------------------------------------------ reading

Tcolarr TForm1::grid3toarr(int mode, int excluded1, int excluded2, int* n) {
  // The ticks in the chooser decide which columns are read, whatever is selected in the grid.
  return readTickedColumns(SGrid3Model->store(), xzjslChooser->tickedColumns(), mode, excluded1,
                           excluded2, n);
}

Tcolarrs TForm1::grid3toarrs(int mode, int excluded1, int excluded2, int* n) {
  return readTickedColumnTexts(SGrid3Model->store(), xzjslChooser->tickedColumns(), mode,
                               excluded1, excluded2, n);
}

// This is a notice and nothing more: it returns no result, so a caller carries on whether or not
// the message was shown.
void TForm1::checkcheck() {
  int ticked = 0;
  for (const auto& it : xzjslChooser->items())
    if (it.ticked) ++ticked;
  if (moreDataColumnsThanTicked(SGrid3Model->store(), ticked))
    zmsg::show(this, QString::fromUtf8(kMoreColumnsThanTicked), zmsg::Kind::Info,
               QMessageBox::Ok);
}

// ------------------------------------------------------------ chooser

void TForm1::checkjsl(int position) {
  // Positions count from 0 and the chooser from 1, so position 0 ticks 1. The chooser is changed
  // directly here, behind the widget, hence the refresh that follows.
  xzjslChooser->tick(position + 1);
  xzjslCheck1->refresh();
}

void TForm1::tickColumn(int col, bool ticked) { xzjslCheck1->setColumnTicked(col, ticked); }

std::vector<int> TForm1::tickedColumns() const { return xzjslChooser->tickedColumns(); }

void TForm1::ahyjslExecute() {
  xzjslChooser->reset();
  xzjslCheck1->refresh();
}

void TForm1::axzjslExecute() {
  // deleteLater leaves the old form alive until control returns to the event loop, so a form still
  // handling an event of its own is not destroyed in the middle of it.
  if (xzjslform1) xzjslform1->deleteLater();
  xzjslform1 = new Txzjslform1(&SGrid3Model->store(), xzjslChooser, this);
  // The offset from the main window grows with the display scale: at 1.5 it is 105 pixels right
  // and 150 down.
  xzjslform1->move(x() + static_cast<int>(70 * dpi_scale), y() + static_cast<int>(100 * dpi_scale));
  xzjslform1->show();
}

// ------------------------------------------------------------ contents

QString TForm1::sheetCell(int col, int row) const { return SGrid3Model->cellText(col, row); }

std::string TForm1::sheetText(int col, int row) const {
  // The view points into the store's own text, so both returns hand out a copy that stays valid
  // after later edits.
  const std::string_view t = SGrid3Model->store().cell(col, row);
  // Plain ASCII reads as it is; other text goes through QString as
  // sheetCell does, so a malformed byte becomes the same replacement mark.
  for (unsigned char ch : t)
    if (ch >= 0x80) return cellQString(t).toStdString();
  return std::string(t);
}

const SheetStore& TForm1::sheetStore() const { return SGrid3Model->store(); }

void TForm1::setSheetCell(int col, int row, const QString& text) {
  SGrid3Model->setCellText(col, row, text);
}

int TForm1::sheetRowCount() const { return SGrid3Model->rowCountAll(); }
int TForm1::sheetColCount() const { return SGrid3Model->colCountAll(); }

// n counts all store rows, including header row 0 and names row 1, which are taken off to get the
// data rows: 152 gives 150.
void TForm1::setSheetRowCountKeepingData(int n) {
  SGrid3Model->edit([n](SheetStore& s) { s.setDataRowCount(n - 2); });
}

int TForm1::sheetRowsHoldingData() const {
  // The last used row is an index counted from 0, so one is added to make a count that includes
  // the header row: last row 11 gives 12. A sheet with nothing below the header gives 0.
  const int last = SGrid3Model->store().lastUsedRow();
  return last >= 1 ? last + 1 : 0;
}

void TForm1::setSheetCursor(int col, int row) {
  SGrid3->setCursorCell(col, row);
  SGrid3->setFocus();
}

// ------------------------------------------------------------ grid routines

QString TForm1::StringGridSelectText(QTableView* grid) { return gridclip::selectText(grid); }

void TForm1::StringGridCopyToClipboard(QTableView* grid) { gridclip::copyToClipboard(grid); }

void TForm1::StringGridPasteFromClipboard(QTableView* grid) {
  if (!grid) return;
  auto* m = gridclip::modelOf(grid);
  // The last argument is true for a data sheet only; a plain grid, or one for which modelOf gives
  // null, passes false.
  gridclip::pasteText(grid, QGuiApplication::clipboard()->text(),
                      m && m->kind() == StringGridModel::Kind::DataSheet);
}

// key is cleared only when the grid has a model that modelOf accepts. Otherwise it keeps its
// value, which tells the caller that the key was not handled.
void TForm1::StringGridPasteFromClipboard(QTableView* grid, int& key) {
  if (!gridclip::modelOf(grid)) return;
  gridclip::pasteCtrlV(grid, QGuiApplication::clipboard()->text());
  key = 0;
}

void TForm1::StringGridDelSelectText(QTableView* grid) { gridclip::deleteSelection(grid); }

// ------------------------------------------------------------ table grids

namespace {
// Ctrl+C / Ctrl+V on a table grid run its menu's "复制" / "粘贴".
class TableGridKeys : public QObject {
 public:
  TableGridKeys(QAction* copy, QAction* paste, QObject* parent)
      : QObject(parent), copy_(copy), paste_(paste) {}

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride)
      return QObject::eventFilter(obj, e);
    auto* k = static_cast<QKeyEvent*>(e);
    QAction* a = k->matches(QKeySequence::Copy) ? copy_ : k->matches(QKeySequence::Paste) ? paste_ : nullptr;
    if (!a) return QObject::eventFilter(obj, e);
    // Accepting the ShortcutOverride makes Qt deliver the keys to the grid as a KeyPress instead
    // of firing a window shortcut bound to the same keys. The action is triggered on the KeyPress
    // alone, so one stroke runs it once.
    e->accept();
    if (e->type() == QEvent::KeyPress) a->trigger();
    return true;
  }

 private:
  QAction* copy_;
  QAction* paste_;
};
}  // namespace

// Context menus of the calculator pages' table grids SGrid1 (R x C table) and
// SGrid2 (R x R table), with Ctrl+C and Ctrl+V while no cell is being edited.
void TForm1::sheetTableGridMenus() {
  // firstItem starts the numbering of the object names. Six items follow and separators take no
  // number, so SGrid1 gets MenuItem21 to MenuItem26 and SGrid2 MenuItem27 to MenuItem32.
  const struct {
    const char* grid;
    const char* menu;
    int firstItem;
  } grids[] = {{"SGrid1", "hclPopupMenu1", 21}, {"SGrid2", "rrPopupMenu1", 27}};
  for (const auto& g : grids) {
    auto* view = w<QTableView>(g.grid);
    // The property marks a grid that already has its menu, so calling this method again skips it;
    // otherwise a second menu would be connected to the same request. A grid that is not found is
    // skipped too.
    if (!view || view->property("zGridMenu").toBool()) continue;
    view->setProperty("zGridMenu", true);
    auto* menu = new QMenu(view);
    menu->setObjectName(g.menu);
    int k = g.firstItem;
    auto item = [&](const QString& text) {
      auto* a = menu->addAction(text);
      a->setObjectName(QString("MenuItem%1").arg(k++));
      return a;
    };
    auto* selAll = item("全选");
    menu->addSeparator();
    auto* cut = item("剪切");
    auto* copy = item("复制");
    auto* paste = item("粘贴");
    menu->addSeparator();
    auto* clean = item("清除");
    auto* clear = item("清空");
    connect(selAll, &QAction::triggered, view, [view] { gridclip::selectAllTable(view); });
    connect(copy, &QAction::triggered, this, [this, view] { StringGridCopyToClipboard(view); });
    connect(paste, &QAction::triggered, this, [this, view] {
      tableGridFitPaste(view, QGuiApplication::clipboard()->text());
      StringGridPasteFromClipboard(view);
    });
    connect(clean, &QAction::triggered, this, [this, view] { StringGridDelSelectText(view); });
    // Copy has to run before clean, or the cells would already be empty when they reach the
    // clipboard.
    connect(cut, &QAction::triggered, this, [copy, clean] {
      copy->trigger();
      clean->trigger();
    });
    connect(clear, &QAction::triggered, view, [view] { gridclip::clearTable(view); });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, menu,
            [view, menu](const QPoint& p) { menu->popup(view->viewport()->mapToGlobal(p)); });
    // The keys act on the selection; inside an open cell editor (a child
    // widget with the focus) the editor's own copy and paste apply.
    view->installEventFilter(new TableGridKeys(copy, paste, view));
  }
}

// Ctrl+C on the data sheet: the selection as tab-separated lines and, for
// programs that take tables, the same cells as an HTML table.
void TForm1::sheetCopyWithHtml() {
  const CellRect sel = gridclip::selection(SGrid3);
  // With nothing selected the clipboard keeps what it held.
  if (sel.empty()) return;
  QString html = "<table>";
  for (int r = sel.top; r <= sel.bottom; ++r) {
    html += "<tr>";
    // Cell text is escaped so that a less-than sign or an ampersand in it is shown as text and
    // does not break the table. Both bounds are inclusive: a selection of 2 by 3 cells gives two
    // rows of three.
    for (int c = sel.left; c <= sel.right; ++c)
      html += "<td>" + SGrid3Model->cellText(c, r).toHtmlEscaped() + "</td>";
    html += "</tr>";
  }
  html += "</table>";
  auto* data = new QMimeData;
  data->setText(StringGridSelectText(SGrid3));
  data->setHtml(html);
  // The clipboard takes ownership of data, so it must not be deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

// ------------------------------------------------------------ commands

void TForm1::aselall_grid3Execute() { SGrid3->selectAll(); }

void TForm1::acut_grid3Execute() {
  acopy_grid3Execute();
  aclean_grid3Execute();
}

void TForm1::acopy_grid3Execute() { StringGridCopyToClipboard(SGrid3); }
void TForm1::apaste_grid3Execute() { StringGridPasteFromClipboard(SGrid3); }
void TForm1::aclean_grid3Execute() { StringGridDelSelectText(SGrid3); }

void TForm1::aclear_grid3Execute() {
  // Data typed or pasted since the sheet was last opened or saved is not
  // dropped without a word.
  if (sheetUnsaved()) {
    const auto answer = zmsg::show(this, "表格中的数据尚未保存，确定要清空吗？",
                                   zmsg::Kind::Question, QMessageBox::Yes | QMessageBox::No, "清空");
    // Closing the box without choosing counts as a refusal, the same as answering No.
    if (answer == QMessageBox::No || answer == QMessageBox::Cancel || answer == QMessageBox::NoButton)
      return;
  }
  SGrid3Model->edit([](SheetStore& s) { s.clearCells(); });
  // This must come after the edit: emptying cells sends dataChanged, whose handler sets the flag
  // to true again.
  sheet_modified_ = false;
  auto* hh = SGrid3->horizontalHeader();
  for (int i = 0; i < SGrid3Model->columnCount(); ++i) hh->resizeSection(i, 70);
  ahyjslExecute();
}

void TForm1::afont_grid3Execute() {
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, SGrid3->font(), this);
  if (!ok) return;
  SGrid3->setFont(f);
  // Row height follows the font, with 6 pixels to spare: a font 15 pixels high gives rows of 21.
  // stepFont uses the same rule, so the two should change together.
  SGrid3->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
}

namespace {
void stepFont(QTableView* v, int step) {
  QFont f = v->font();
  // A font sized in pixels reports a point size of -1; 9 then serves as the starting point, so one
  // step up gives 10. The result is held at 1 or more because Qt rejects a point size of 0 or
  // less.
  const int ps = f.pointSize() > 0 ? f.pointSize() : 9;
  f.setPointSize(std::max(1, ps + step));
  v->setFont(f);
  v->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
}
}  // namespace

void TForm1::aincfont_grid3Execute() { stepFont(SGrid3, 1); }
void TForm1::adecfont_grid3Execute() { stepFont(SGrid3, -1); }

void TForm1::mainNotebook1Enter() {
  // Page 0 holds the data sheet. On the other pages its edit and font actions are switched off, so
  // they cannot change a sheet that is out of view.
  const bool on = mainNotebook1->currentIndex() == 0;
  for (const char* name : {"afont_grid3", "aincfont_grid3", "adecfont_grid3", "aselall_grid3",
                           "acut_grid3", "acopy_grid3", "apaste_grid3", "aclean_grid3",
                           "aclear_grid3"})
    if (auto* a = w<QAction>(name)) a->setEnabled(on);
}

// ------------------------------------------------------------ files

namespace {
const char* const kUnknownKind = "不支持的文件类型：请选择扩展名为 .xlsx、.csv 或 .xml 的文件。";

// An import replaces the sheet's cells: data typed or pasted since the sheet
// was last opened or saved is not dropped without a word (as with "清空").
bool mayReplaceSheet(TForm1* f) {
  // A sheet without unsaved data is replaced with no question asked.
  if (!f->sheetUnsaved()) return true;
  const auto answer = zmsg::show(f, "表格中的数据尚未保存，导入文件将替换这些数据，确定要导入吗？",
                                 zmsg::Kind::Question, QMessageBox::Yes | QMessageBox::No, "导入");
  return !(answer == QMessageBox::No || answer == QMessageBox::Cancel ||
           answer == QMessageBox::NoButton);
}
}  // namespace

// The file is read into a separate table before the user is asked and before the sheet is touched,
// so a file that cannot be read leaves the sheet and its changed flag as they were. True means the
// cells were replaced; a refusal gives false without a further message.
bool TForm1::importSheetFile(const QString& path) {
  const std::string p = path.toStdString();
  FileColumns table;
  std::string err;
  bool ok = false;
  switch (sheetFileKindOf(p)) {
    // OpenExcelFile does its own reading, asking, loading and error reporting, so nothing is left
    // to do here.
    case SheetFileKind::Xlsx: return OpenExcelFile(SGrid3, path);
    case SheetFileKind::Csv: ok = readCsvFile(p, table, err); break;
    case SheetFileKind::Xml: ok = readXmlFile(p, table, err); break;
    case SheetFileKind::None:
      zmsg::show(this, kUnknownKind, zmsg::Kind::Warning, QMessageBox::Ok);
      return false;
  }
  if (!ok) {
    zmsg::show(this, QString::fromStdString(err), zmsg::Kind::Error, QMessageBox::Ok);
    return false;
  }
  if (!mayReplaceSheet(this)) return false;
  SGrid3Model->edit([&](SheetStore& s) { loadCellsIntoSheet(s, std::move(table)); });
  // Loading the cells sends dataChanged and so sets the flag; clearing it before the edit would
  // leave a freshly opened file marked as unsaved.
  sheet_modified_ = false;
  xzjslCheck1->refresh();
  return true;
}

bool TForm1::OpenExcelFile(QTableView* grid, const QString& name) {
  auto* m = gridclip::modelOf(grid);
  if (!m) return false;
  FileColumns table;
  std::string err;
  if (!readXlsxFile(name.toStdString(), table, err)) {
    zmsg::show(this, QString::fromStdString(err), zmsg::Kind::Error, QMessageBox::Ok);
    return false;
  }
  // The grid may be another one than the data sheet. The question about unsaved data and the
  // changed flag concern the data sheet alone, so both are skipped for other grids.
  if (m == SGrid3Model && !mayReplaceSheet(this)) return false;
  m->edit([&](SheetStore& s) { loadCellsIntoSheet(s, std::move(table)); });
  if (m == SGrid3Model) sheet_modified_ = false;
  xzjslCheck1->refresh();
  return true;
}

// Shows a message on success as well as on failure, and returns 1 or 0 accordingly. A general text
// stands in when the failure comes without one, as when the grid has no model.
int TForm1::SaveAsExcelFile(QTableView* grid, const QString& name) {
  auto* m = gridclip::modelOf(grid);
  std::string err;
  if (!m || !writeXlsxFile(m->store(), name.toStdString(), err)) {
    zmsg::show(this, err.empty() ? QString("保存失败") : QString::fromStdString(err),
               zmsg::Kind::Error, QMessageBox::Ok);
    return 0;
  }
  zmsg::show(this, "保存成功", zmsg::Kind::Info, QMessageBox::Ok);
  return 1;
}

// The file type is checked before the overwrite question, so the user is not asked about a name
// that cannot be saved anyway. The changed flag is cleared only after a successful write, so a
// failed one still leaves the data marked as unsaved.
bool TForm1::saveSheetFile(const QString& path) {
  const std::string p = path.toStdString();
  const SheetFileKind kind = sheetFileKindOf(p);
  if (kind == SheetFileKind::None) {
    zmsg::show(this, kUnknownKind, zmsg::Kind::Warning, QMessageBox::Ok);
    return false;
  }
  if (QFileInfo::exists(path)) {
    const auto answer = zmsg::show(this, "文件已存在，是否覆盖？", zmsg::Kind::Question,
                                   QMessageBox::Ok | QMessageBox::Cancel, "文件已存在");
    if (answer != QMessageBox::Ok) return false;
  }
  std::string err;
  bool ok = false;
  switch (kind) {
    case SheetFileKind::Xlsx:
      // Returns from inside the switch because SaveAsExcelFile has already reported the outcome;
      // going on to the common end would show a second error box on failure.
      ok = SaveAsExcelFile(SGrid3, path) == 1;
      if (ok) sheet_modified_ = false;
      return ok;
    case SheetFileKind::Csv: ok = writeCsvFile(SGrid3Model->store(), p, err); break;
    case SheetFileKind::Xml: ok = writeXmlFile(SGrid3Model->store(), p, err); break;
    case SheetFileKind::None: break;
  }
  if (!ok) zmsg::show(this, QString::fromStdString(err), zmsg::Kind::Error, QMessageBox::Ok);
  if (ok) sheet_modified_ = false;
  return ok;
}

namespace {
// The toolkit's own file dialog speaks English; give its labels the program's words
// (a native dialog keeps its own).
void chineseLabels(QFileDialog& dlg, const char* accept) {
  dlg.setLabelText(QFileDialog::LookIn, "查找范围:");
  dlg.setLabelText(QFileDialog::FileName, "文件名:");
  dlg.setLabelText(QFileDialog::FileType, "文件类型:");
  dlg.setLabelText(QFileDialog::Accept, QString::fromUtf8(accept));
  dlg.setLabelText(QFileDialog::Reject, "取消");
  // The dialog relabels its cancel button when it is shown: set it again then.
  QTimer::singleShot(0, &dlg, [&dlg] {
    if (auto* box = dlg.findChild<QDialogButtonBox*>())
      if (QPushButton* b = box->button(QDialogButtonBox::Cancel)) b->setText("取消");
  });
}
}  // namespace

void TForm1::importExecute() {
  QFileDialog dlg(this, "导入");
  chineseLabels(dlg, "打开");
  dlg.setObjectName("OpenDialog1");
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setNameFilters({"Excel(*.xlsx)", "CSV文件(*.csv)", "XML文件(*.xml)"});
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  // The reader is picked by the file's extension, not by the filter chosen in the dialog. The
  // result can be ignored because importSheetFile shows its own error messages.
  importSheetFile(dlg.selectedFiles().first());
}

void TForm1::saveasExecute() { saveSheetAs(); }

// Returns true only when a file was written; cancelling the dialog, declining to overwrite and a
// failed write all give false.
bool TForm1::saveSheetAs() {
  QFileDialog dlg(this, "另存为");
  chineseLabels(dlg, "保存");
  dlg.setObjectName("SaveDialog1");
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  // The dialog could check only the name as typed, and an extension may still be added below.
  // saveSheetFile asks about the final name instead, which also avoids asking twice.
  dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  const QStringList filters = {"Excel文件(*.xlsx)", "CSV文件(*.csv)", "XML文件(*.xml)"};
  dlg.setNameFilters(filters);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  QString name = dlg.selectedFiles().first();
  if (QFileInfo(name).suffix().isEmpty()) {
    // filters and exts must keep the same order, since the position in one picks the entry in the
    // other: "data" with the CSV filter gives index 1 and becomes "data.csv". An unknown filter
    // gives -1 and falls back to .xlsx. A name that already has a suffix is left as typed.
    const int i = filters.indexOf(dlg.selectedNameFilter());
    static const char* const exts[] = {".xlsx", ".csv", ".xml"};
    name += exts[i < 0 ? 0 : i];
  }
  return saveSheetFile(name);
}
