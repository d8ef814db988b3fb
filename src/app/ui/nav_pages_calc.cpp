// Calculator pages for typed values: chi-square tables, sample size, t and Z
// summaries, binomial and Poisson distributions.
#include <QSlider>
#include <QStackedWidget>

#include "app/ui/nav_build.h"
#include "app/ui/nav_pages.h"
#include "app/ui/tform1.h"

namespace nav {

namespace {

using namespace navb;

// Style of the small cell letters that boxTable puts left of a box; the QLabel selector keeps it
// to labels.
const char* kLetterStyle = "QLabel{color:#008080;font-weight:bold;}";
const char* kFooterStyle = "QLabel{color:#555;padding:4px;}";

// A page body: content at the top left, the rest empty.
QVBoxLayout* body(QWidget* w, int margin = 12) {
  // The constructor installs the layout on w, and a Qt widget can hold just one, so call this once
  // per page. The empty space below the content comes from the callers, which end with
  // addStretch(1).
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(margin, margin, margin, margin);
  v->setSpacing(8);
  return v;
}

// The row joins v before it has any content, so widgets added later are taken over by the widget
// that v lays out.
QHBoxLayout* buttonRow(QVBoxLayout* v) {
  auto* h = new QHBoxLayout;
  h->setSpacing(8);
  v->addLayout(h);
  return h;
}

// One position of a boxTable row. With a null name, nothing is placed there and the other two
// fields are ignored; a null letter leaves just the letter out. The input flag chooses between an
// edit box and a result box.
struct Cell {
  const char* name;  // nullptr: empty cell
  bool input;
  const char* letter;
};

// A table of boxes with column heads and row heads (the 2x2 layouts).
QWidget* boxTable(QWidget* parent, const QStringList& heads, const QStringList& rows,
                  const std::vector<std::vector<Cell>>& cells, int boxWidth = 90,
                  const QString& headHint = QString(), int hintCols = 0) {
  // Grid row 0 holds the heads and column 0 the row heads. Each data column c takes two grid
  // columns, 2c+1 for the letter and 2c+2 for the box, so c = 1 uses columns 3 and 4. Cells must
  // have at least as many rows as the row heads, since cells[r] is read without a check.
  auto* w = new QWidget(parent);
  auto* g = new QGridLayout(w);
  g->setContentsMargins(0, 0, 0, 0);
  g->setHorizontalSpacing(6);
  g->setVerticalSpacing(6);
  for (int c = 0; c < heads.size(); ++c) {
    auto* h = new QLabel(heads[c], w);
    h->setAlignment(Qt::AlignCenter);
    h->setStyleSheet("QLabel{font-weight:bold;}");
    // The tool tip goes to the first hintCols heads. With a value of 2 and three heads, the last
    // one gets none; the default of 0 gives none at all.
    if (c < hintCols) h->setToolTip(headHint);
    g->addWidget(h, 0, 2 * c + 2);
  }
  for (int r = 0; r < rows.size(); ++r) {
    auto* h = new QLabel(rows[r], w);
    h->setStyleSheet("QLabel{font-weight:bold;}");
    g->addWidget(h, r + 1, 0);
    for (int c = 0; c < static_cast<int>(cells[r].size()); ++c) {
      const Cell& cell = cells[r][c];
      // Skipping leaves the position blank without shifting the row: in the totals row of the rate
      // table, c = 1 is empty and c = 2 still lands in grid column 6, under its own head.
      if (!cell.name) continue;
      if (cell.letter) {
        auto* l = new QLabel(cell.letter, w);
        l->setStyleSheet(kLetterStyle);
        g->addWidget(l, r + 1, 2 * c + 1, Qt::AlignRight);
      }
      g->addWidget(cell.input ? edit(w, cell.name, "", boxWidth) : result(w, cell.name, boxWidth),
                   r + 1, 2 * c + 2);
    }
  }
  // An unused column beyond the last box takes up spare width, so the boxes stay together. With
  // three heads the last box is in column 6 and the stretch in column 8.
  g->setColumnStretch(2 * static_cast<int>(heads.size()) + 2, 1);
  return w;
}

// Label / box rows in a grid.
struct Row {
  // Null gives the label an empty object name, so it can't be looked up by name afterwards.
  const char* labelName;  // may be nullptr
  const char* label;
  // Becomes the object name of the box. NavKeyFilter steps through the boxes by these names.
  const char* box;
  bool input;
  const char* unit;       // text right of the box, may be nullptr
};

// The widgets get parent as their owner, but the returned grid belongs to nobody until the caller
// adds it to a layout. A labelWidth of 0 leaves the labels at their natural width.
QGridLayout* formRows(QWidget* parent, const std::vector<Row>& rows, int boxWidth = 110,
                      int labelWidth = 0) {
  auto* g = new QGridLayout;
  g->setHorizontalSpacing(8);
  g->setVerticalSpacing(6);
  int r = 0;
  for (const auto& row : rows) {
    auto* l = label(parent, row.labelName ? row.labelName : "", row.label);
    if (labelWidth > 0) l->setMinimumWidth(labelWidth);
    g->addWidget(l, r, 0);
    g->addWidget(row.input ? edit(parent, row.box, "", boxWidth) : result(parent, row.box, boxWidth),
                 r, 1);
    if (row.unit) g->addWidget(new QLabel(row.unit, parent), r, 2);
    ++r;
  }
  // Column 2 is for the unit text, so the stretch sits in column 3 and keeps the unit close to its
  // box.
  g->setColumnStretch(3, 1);
  return g;
}

// Only the compute button is bound to an action here. The clear button is given a name and a
// caption, so code that needs it has to find it by that exact name.
void twoButtons(TForm1* f, QVBoxLayout* v, QWidget* parent, const char* compute, QAction* a,
                const char* clearName) {
  auto* h = buttonRow(v);
  h->addWidget(actButton(parent, compute, a));
  h->addWidget(button(parent, clearName, "清除"));
  h->addStretch(1);
  (void)f;
}

// A calculator's input panel, centred across its page: the panel keeps the
// width its content asks for and the page's spare width goes in equal parts
// to its left and right, at any window size.
struct Panel {
  // Controls are created with w as parent and added to v. Both pointers are owned through Qt's
  // parent chain, so the struct can be copied and dropped freely.
  QWidget* w;
  QVBoxLayout* v;
};
Panel centredPanel(QWidget* page, QVBoxLayout* pageLayout, const char* name) {
  auto* panel = new QWidget(page);
  panel->setObjectName(name);
  // Maximum makes the size hint the upper limit of the width, so the panel can't grow into the two
  // equal stretches beside it. A 300 pixel panel in an 800 pixel row leaves about 250 on either
  // side.
  panel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  row->addWidget(panel);
  row->addStretch(1);
  // The panel takes the next place down the page, so the order of calls decides the order of
  // panels. The caller adds the closing stretch after the last one.
  pageLayout->addLayout(row);
  auto* v = new QVBoxLayout(panel);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(8);
  return {panel, v};
}

// ---- chi-square calculators -------------------------------------------

void build2x2(TForm1* f, QWidget* page) {
  auto* v = body(page, 6);
  auto* tabs = new QTabWidget(page);
  tabs->setObjectName("kfPageControl1");
  v->addWidget(tabs);
  v->addStretch(1);
  const QString hint = "不同行业名词表述略有差异，本软件使用发生数未发生数表示样本的二分类形式。";

  // One tab of the fourfold-table page. All three tabs are built by the same loop from these
  // records, so a new input format needs a new record and no new layout code.
  struct T {
    const char* sheet;
    const char* caption;
    const char* title;
    QStringList heads;
    std::vector<std::vector<Cell>> cells;
    const char* action;
    const char* hint;
    const char* button;
    const char* clear;
    // Number of leading heads that show the shared hint; just the first tab uses it.
    int hintCols;
    const char* panel;
  };
  // The letters a to d mark the four cells of the table on each tab, whether the cell is typed or
  // a result: b is an input on the first tab and a result on the other two. The key chains in
  // chains() name the same input boxes and compute buttons, for example fslgsEdit1, 2, 5, 6 and
  // jsfslgsbutton1. Both lookups are by string, so a name changed here but not there ends the
  // Enter chain without any message.
  const std::vector<T> tabsDef = {
      {"kfTabSheet1", "四格表格式", "四格表格式卡方检验", {"发生数", "未发生数", "样本数"},
       {{{"sgbgsEdit1", true, "a"}, {"sgbgsEdit2", true, "b"}, {"sgbgsEdit3", false, nullptr}},
        {{"sgbgsEdit4", true, "c"}, {"sgbgsEdit5", true, "d"}, {"sgbgsEdit6", false, nullptr}},
        {{"sgbgsEdit7", false, nullptr}, {"sgbgsEdit8", false, nullptr}, {"sgbgsEdit9", false, nullptr}}},
       "jssgbgs", "计算四格表格式", "jssgbgsbutton1", "qcsgbgsbutton1", 2, "sgbpanel1"},
      {"kfTabSheet2", "发生数格式", "发生数格式卡方检验", {"样本数", "发生数", "未发生数"},
       {{{"fssgsEdit1", true, nullptr}, {"fssgsEdit2", true, "a"}, {"fssgsEdit3", false, "b"}},
        {{"fssgsEdit4", true, nullptr}, {"fssgsEdit5", true, "c"}, {"fssgsEdit6", false, "d"}},
        {{"fssgsEdit7", false, nullptr}, {"fssgsEdit8", false, nullptr}, {"fssgsEdit9", false, nullptr}}},
       "jsfssgs", "计算发生数格式", "jsfssgsbutton1", "qcfssgsbutton1", 0, "sgbpanel2"},
      {"kfTabSheet3", "发生率格式", "发生率格式卡方检验", {"样本数", "发生率(%)", "发生数", "未发生数"},
       {{{"fslgsEdit1", true, nullptr}, {"fslgsEdit2", true, nullptr}, {"fslgsEdit3", false, "a"},
         {"fslgsEdit4", false, "b"}},
        {{"fslgsEdit5", true, nullptr}, {"fslgsEdit6", true, nullptr}, {"fslgsEdit7", false, "c"},
         {"fslgsEdit8", false, "d"}},
        {{"fslgsEdit9", false, nullptr}, {nullptr, false, nullptr}, {"fslgsEdit10", false, nullptr},
         {"fslgsEdit11", false, nullptr}}},
       "jsfslgs", "计算发生率格式", "jsfslgsbutton1", "qcfslgsbutton1", 0, "sgbpanel3"},
  };
  for (const auto& t : tabsDef) {
    auto* p = tab(tabs, t.sheet, t.caption);
    auto* outer = body(p);
    const Panel panel = centredPanel(p, outer, t.panel);
    // The title's object name is derived from the sheet, giving kfTabSheet1Title for the first
    // tab.
    panel.v->addWidget(titleBar(panel.w, QString(t.sheet) + "Title", t.title));
    panel.v->addWidget(
        boxTable(panel.w, t.heads, {"一", "二", "合计"}, t.cells, 90, hint, t.hintCols));
    twoButtons(f, panel.v, panel.w, t.button, action(f, t.action, "计算", t.hint), t.clear);
    // The stretch follows the panel inside the tab, so the panel stays at the top when the tab is
    // taller than its content.
    outer->addStretch(1);
  }
}

void buildRxC(TForm1* f, QWidget* page) {
  auto* v = body(page, 6);
  v->addWidget(titleBar(page, "hclPanel2", "独立样本行乘列资料卡方检验"));
  auto* opts = new QHBoxLayout;
  opts->setSpacing(10);
  // Radio buttons with the same parent exclude each other in Qt, so these three form one choice. A
  // further, unrelated pair placed directly on this page would join the same group.
  opts->addWidget(radio(page, "hclRadioButton1", "行列表格式", true));
  opts->addWidget(radio(page, "hclRadioButton2", "使用样本数、发生数格式", false));
  opts->addWidget(radio(page, "hclRadioButton3", "使用样本数、发生率格式", false));
  opts->addStretch(1);
  v->addLayout(opts);
  auto* dims = new QHBoxLayout;
  dims->setSpacing(4);
  // The start value 3 appears twice, as the text of the box and as the last argument of its
  // TUpDown; change both together. The same goes for the column box.
  auto* rows = edit(page, "hclEdit1", "3", 40);
  auto* cols = edit(page, "hclEdit2", "3", 40);
  dims->addWidget(label(page, "Label28", "行"));
  dims->addWidget(rows);
  dims->addWidget(new TUpDown(page, "UpDown1", rows, 0, 1000, 3));
  dims->addSpacing(10);
  dims->addWidget(label(page, "Label29", "列"));
  dims->addWidget(cols);
  dims->addWidget(new TUpDown(page, "UpDown2", cols, 0, 1000, 3));
  dims->addSpacing(16);
  // The button row is part of the size row here, so the buttons are added one by one instead of
  // through twoButtons.
  dims->addWidget(actButton(page, "jshclbutton1", action(f, "jshcl", "计算", "计算行×列")));
  dims->addWidget(button(page, "qchclbutton1", "清除"));
  dims->addStretch(1);
  v->addLayout(dims);
  auto* g = grid(page, "SGrid1", 4, 4, true);
  // The grid has the only stretch factor on the page and takes all spare height, so no closing
  // stretch is added as on the panel pages.
  v->addWidget(g, 1);
  auto* foot = label(page, "hclPanel7", "非输入状态支持右键菜单及Ctrl+c与Ctrl+v复制粘贴快捷键");
  foot->setStyleSheet(kFooterStyle);
  v->addWidget(foot);
}

void buildPaired(TForm1* f, QWidget* page) {
  auto* v = body(page);
  const Panel centred = centredPanel(page, v, "pdzlpanel1");
  auto* panel = centred.w;
  auto* pv = centred.v;
  // Replaces the spacing of 8 that centredPanel has set.
  pv->setSpacing(6);
  pv->addWidget(titleBar(panel, "pdzlPanel2", "配对资料卡方检验"));
  auto* sub = label(panel, "pdzlPanel3", "McNemar’s Test");
  sub->setAlignment(Qt::AlignCenter);
  pv->addWidget(sub);
  auto* var2 = new QLabel("变量2", panel);
  var2->setAlignment(Qt::AlignCenter);
  pv->addWidget(var2);
  // The column heads belong to variable 2, named in the label above, and the row heads to variable
  // 1. So b is positive on variable 1 and negative on variable 2, and c the reverse; swapping
  // heads without the cells would change what b and c mean.
  pv->addWidget(boxTable(panel, {"阳性", "阴性", "合计"}, {"变量1 阳性", "变量1 阴性", "合计"},
                         {{{"pdzlEdit1", true, "a"}, {"pdzlEdit2", true, "b"}, {"pdzlEdit3", false, nullptr}},
                          {{"pdzlEdit4", true, "c"}, {"pdzlEdit5", true, "d"}, {"pdzlEdit6", false, nullptr}},
                          {{"pdzlEdit7", false, nullptr}, {"pdzlEdit8", false, nullptr},
                           {"pdzlEdit9", false, nullptr}}}));
  twoButtons(f, pv, panel, "jspdzlbutton1", action(f, "jspdzl", "计算", "计算配对样本"),
             "qcpdzlbutton1");
  v->addStretch(1);
}

void buildRxR(TForm1* f, QWidget* page) {
  auto* v = body(page, 6);
  v->addWidget(titleBar(page, "dflPanel5", "多分类配对资料卡方检验"));
  auto* sub = label(page, "Label49", "McNemar-Bowker Test");
  sub->setAlignment(Qt::AlignCenter);
  v->addWidget(sub);
  auto* h = new QHBoxLayout;
  h->setSpacing(4);
  // A single number sets the size, because paired categories give a square table. Its TUpDown is
  // given 2 where the row and column boxes have 0.
  auto* k = edit(page, "rrEdit1", "3", 40);
  h->addWidget(label(page, "Label50", "分类数"));
  h->addWidget(k);
  h->addWidget(new TUpDown(page, "rrUpDown1", k, 2, 1000, 3));
  h->addSpacing(16);
  h->addWidget(actButton(page, "jsrrButton1", action(f, "jsrrpdzl", "计算")));
  h->addWidget(button(page, "qcrrButton1", "清除"));
  h->addStretch(1);
  v->addLayout(h);
  v->addWidget(grid(page, "SGrid2", 4, 4, false), 1);
  auto* foot = label(page, "dflPanel6", "非输入状态支持右键菜单及Ctrl+c与Ctrl+v复制粘贴快捷键");
  foot->setStyleSheet(kFooterStyle);
  v->addWidget(foot);
}

void buildFisher(TForm1* f, QWidget* page) {
  auto* v = body(page);
  // The panel and its title bar have names that differ only in the case of one letter,
  // fisherpanel1 and fisherPanel1. Qt object names are case-sensitive, so a lookup must use the
  // exact spelling.
  const Panel panel = centredPanel(page, v, "fisherpanel1");
  panel.v->addWidget(titleBar(panel.w, "fisherPanel1", "Fisher精确检验"));
  panel.v->addWidget(boxTable(panel.w, {"发生数", "未发生数", "样本数"}, {"一", "二", "合计"},
                        {{{"fisherEdit1", true, "a"}, {"fisherEdit2", true, "b"}, {"fisherEdit3", false, nullptr}},
                         {{"fisherEdit4", true, "c"}, {"fisherEdit5", true, "d"}, {"fisherEdit6", false, nullptr}},
                         {{"fisherEdit7", false, nullptr}, {"fisherEdit8", false, nullptr},
                          {"fisherEdit9", false, nullptr}}}));
  // The action is called jszjgl while the button uses the fisher stem; neither name can be worked
  // out from the other. Enter in the last box clicks the button, which is bound to the action.
  twoButtons(f, panel.v, panel.w, "jsfisherbutton1", action(f, "jszjgl", "计算", "计算直接概率"),
             "qcfisherbutton1");
  v->addStretch(1);
}

void buildChiP(TForm1* f, QWidget* page) {
  auto* v = body(page);
  const Panel panel = centredPanel(page, v, "kfpzPanel1");
  panel.v->addWidget(titleBar(panel.w, "kfpzTitle", "计算卡方P值"));
  // The third row is the result box of the key chain. Enter in kfpzEdit2 first moves the focus to
  // kfpzEdit3 and then clicks kfpzButton1; Up in kfpzEdit3 goes back to kfpzEdit2.
  panel.v->addLayout(formRows(panel.w, {{"kfpzLabel1", "卡方值：", "kfpzEdit1", true, nullptr},
                                        {"kfpzLabel2", "自由度：", "kfpzEdit2", true, nullptr},
                                        {"kfpzLabel3", "P值：", "kfpzEdit3", false, nullptr}}));
  twoButtons(f, panel.v, panel.w, "kfpzButton1", action(f, "jskfpz", "计算"), "kfpzButton2");
  v->addStretch(1);
}

void buildChi(TForm1* f, QWidget* page) {
  // Built without body(), since the inner notebook should fill the page with no margin; the inner
  // pages set their own.
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(0, 0, 0, 0);
  auto* nb = notebook(page, "kfNotebook1");
  v->addWidget(nb);
  // The qualifier is needed because the parameter named page hides the function of that name.
  // Pages are created in the order of the digits that end their names, 0 to 5, so keep both in
  // step when adding one.
  build2x2(f, navb::page(nb, "kfsgbPage0"));
  buildRxC(f, navb::page(nb, "kfhclPage1"));
  buildPaired(f, navb::page(nb, "kfpdzlPage2"));
  buildRxR(f, navb::page(nb, "kfrrPage3"));
  buildFisher(f, navb::page(nb, "fisherPage4"));
  buildChiP(f, navb::page(nb, "kfpzPage5"));
}

// ---- sample size --------------------------------------------------------

constexpr int kSizeLabelWidth = 220;
// Offered for both error probabilities. The defaults are passed as text, so "0.05" and "0.20" have
// to stay in the list with exactly this spelling.
const QStringList kAlpha = {"0.20", "0.10", "0.05", "0.025", "0.01", "0.005", "0.001", "0.0005", "0.0001"};

// Builds the three choices that all four sample-size pages share. The stem keeps their names
// apart: "ybldybjs" gives ybldybjsComboBox1 for α, 2 for β and 3 for two-sided or one-sided. The
// caller must add the returned grid to a layout.
QGridLayout* errorLists(QWidget* p, const QString& stem) {
  auto* g = new QGridLayout;
  g->setHorizontalSpacing(8);
  g->setVerticalSpacing(6);
  auto* first = new QLabel("Ⅰ类错误概率(α，显著性水平)", p);
  // Setting one label is enough, as a grid column is as wide as its widest cell. The pages pass
  // the same width to formRows, which makes the boxes of the two separate grids line up.
  first->setMinimumWidth(kSizeLabelWidth);
  g->addWidget(first, 0, 0);
  g->addWidget(combo(p, stem + "ComboBox1", kAlpha, "0.05", true, 110), 0, 1);
  g->addWidget(new QLabel("Ⅱ类错误概率(β，1-power)", p), 1, 0);
  g->addWidget(combo(p, stem + "ComboBox2", kAlpha, "0.20", true, 110), 1, 1);
  g->addWidget(new QLabel("双侧/单侧", p), 2, 0);
  g->addWidget(combo(p, stem + "ComboBox3", {"双侧", "单侧"}, "双侧", true, 110), 2, 1);
  g->setColumnStretch(2, 1);
  return g;
}

// Builds four pages in an inner notebook and one help panel below it that stays in place for all
// of them. The mode switches are connected after the pages, because they look the radio buttons up
// by name.
void buildSampleSize(TForm1* f, QWidget* page) {
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  auto* nb = notebook(page, "yblNotebook1");
  v->addWidget(nb, 1);

  {  // one mean
    auto* p = navb::page(nb, "dybjsPage0");
    auto* outer = body(p);
    // Only the layout of the panel is kept. The controls below are created with p as parent, and
    // adding them to this layout moves them into the panel.
    auto* pv = centredPanel(p, outer, "dybjzPanel1").v;
    pv->addWidget(titleBar(p, "dybjzTitle", "单样本均数样本量估算"));
    pv->addLayout(errorLists(p, "ybldybjs"));
    auto* r = new QHBoxLayout;
    // NavKeyFilter also reads this button: Up in the sigma box goes to ybldybjsEdit2 while it is
    // checked and to ybldybjsEdit3 otherwise.
    r->addWidget(radio(p, "ybldybjsRadioButton1", "已知均数", true));
    r->addWidget(radio(p, "ybldybjsRadioButton2", "已知均数误差", false));
    r->addStretch(1);
    pv->addLayout(r);
    pv->addLayout(formRows(p, {{"ybldybjsLabel1", "总体均数μ0", "ybldybjsEdit1", true, nullptr},
                               {"ybldybjsLabel2", "样本均数μ1", "ybldybjsEdit2", true, nullptr},
                               {"ybldybjsLabel3", "均数误差(δ=μ1-μ0)", "ybldybjsEdit3", true, nullptr},
                               {"ybldybjsLabel4", "总体标准差σ", "ybldybjsEdit4", true, nullptr},
                               {"ybldybjsLabel5", "样本量n", "ybldybjsEdit5", false, nullptr}}, 110, kSizeLabelWidth));
    twoButtons(f, pv, p, "ybldybjsButton1", action(f, "jsybldybjs", "计算"), "ybldybjsButton2");
    outer->addStretch(1);
    // The first radio button starts checked, so the row for the difference starts hidden. It must
    // be done by hand, since toggled is emitted only on a change, and after formRows, which
    // creates the two widgets.
    for (auto n : {"ybldybjsLabel3", "ybldybjsEdit3"}) f->w<QWidget>(n)->setVisible(false);
  }
  {  // one rate
    auto* p = navb::page(nb, "dyblPage1");
    auto* outer = body(p);
    auto* pv = centredPanel(p, outer, "dyblPanel1").v;
    pv->addWidget(titleBar(p, "dyblTitle", "单样本率样本量估算"));
    pv->addLayout(errorLists(p, "ybldybl"));
    // The percent sign is just a label beside the box and isn't part of its text. The result is
    // number 5, with no 3 or 4 on this page, and the key chain refers to it as ybldyblEdit5.
    pv->addLayout(formRows(p, {{"ybldyblLabel1", "总体率π0", "ybldyblEdit1", true, "%"},
                               {"ybldyblLabel2", "样本率π1", "ybldyblEdit2", true, "%"},
                               {"ybldyblLabel5", "样本量n", "ybldyblEdit5", false, nullptr}}, 110, kSizeLabelWidth));
    twoButtons(f, pv, p, "ybldyblButton1", action(f, "jsybldybl", "计算"), "ybldyblButton2");
    outer->addStretch(1);
  }
  {  // two means
    auto* p = navb::page(nb, "lybjsPage2");
    auto* outer = body(p);
    auto* pv = centredPanel(p, outer, "lybjzPanel1").v;
    pv->addWidget(titleBar(p, "lybjzTitle", "两样本均数样本量估算"));
    pv->addLayout(errorLists(p, "ybllybjs"));
    auto* r = new QHBoxLayout;
    r->addWidget(radio(p, "ybllybjsRadioButton1", "已知均数", true));
    r->addWidget(radio(p, "ybllybjsRadioButton2", "已知两样本均数差", false));
    r->addStretch(1);
    pv->addLayout(r);
    // The rows are in reading order, not in number order: the ratio box, number 7, comes before
    // sigma, number 4. The key handling follows the screen, from 2 or 3 to 7 and then to 4.
    pv->addLayout(formRows(p, {{"ybllybjsLabel1", "样本1均数μ1", "ybllybjsEdit1", true, nullptr},
                               {"ybllybjsLabel2", "样本2均数μ2", "ybllybjsEdit2", true, nullptr},
                               {"ybllybjsLabel3", "两样本均数差(δ=μ1-μ2)", "ybllybjsEdit3", true, nullptr},
                               {"ybllybjsLabel7", "两样本量比率(k=n1/n2)", "ybllybjsEdit7", true, nullptr},
                               {"ybllybjsLabel4", "总体标准差σ(假设标准差相同)", "ybllybjsEdit4", true, nullptr},
                               {"ybllybjsLabel5", "样本量n1", "ybllybjsEdit5", false, nullptr},
                               {"ybllybjsLabel6", "样本量n2", "ybllybjsEdit6", false, nullptr}}, 110, kSizeLabelWidth));
    // formRows creates its boxes empty, so the default ratio is filled in afterwards; k = 1 stands
    // for equal groups, n1 = n2.
    f->w<QLineEdit>("ybllybjsEdit7")->setText("1");
    twoButtons(f, pv, p, "yblldybjsButton1", action(f, "jsybllybjs", "计算"), "ybllybjsButton2");
    outer->addStretch(1);
    // Same starting state as on the one-mean page: means shown, difference hidden, in line with
    // the checked radio button.
    for (auto n : {"ybllybjsLabel3", "ybllybjsEdit3"}) f->w<QWidget>(n)->setVisible(false);
  }
  {  // two rates
    auto* p = navb::page(nb, "lyblPage3");
    auto* outer = body(p);
    auto* pv = centredPanel(p, outer, "lyblPanel1").v;
    pv->addWidget(titleBar(p, "lyblTitle", "两样本率样本量估算"));
    pv->addLayout(errorLists(p, "ybllybl"));
    // There is no sigma row here, so the ratio is the last input, and Enter in ybllyblEdit7
    // triggers the computation.
    pv->addLayout(formRows(p, {{"ybllyblLabel1", "样本1比例p1", "ybllyblEdit1", true, "%"},
                               {"ybllyblLabel2", "样本2比例p2", "ybllyblEdit2", true, "%"},
                               {"ybllyblLabel7", "两样本量比率(k=n1/n2)", "ybllyblEdit7", true, nullptr},
                               {"ybllyblLabel5", "样本量n1", "ybllyblEdit5", false, nullptr},
                               {"ybllyblLabel6", "样本量n2", "ybllyblEdit6", false, nullptr}}, 110, kSizeLabelWidth));
    f->w<QLineEdit>("ybllyblEdit7")->setText("1");
    twoButtons(f, pv, p, "yblldyblButton1", action(f, "jsybllybl", "计算"), "ybllyblButton2");
    outer->addStretch(1);
  }

  // Known means or a known difference: the boxes that apply are shown.
  auto modeSwitch = [f](const char* radio1, std::vector<const char*> meanBoxes,
                        std::vector<const char*> diffBoxes) {
    // One connection covers both directions, because checking the second radio button unchecks
    // this one and emits toggled(false). The lambda copies the two lists, as the parameters are
    // gone once modeSwitch returns; the names in them are string literals and stay valid.
    QObject::connect(f->w<QRadioButton>(radio1), &QRadioButton::toggled, f,
                     [f, meanBoxes, diffBoxes](bool known) {
                       for (auto n : meanBoxes) f->w<QWidget>(n)->setVisible(known);
                       for (auto n : diffBoxes) f->w<QWidget>(n)->setVisible(!known);
                     });
  };
  // Labels are listed along with their boxes so that a whole row disappears. The sigma and result
  // rows are in neither list and stay visible in both modes.
  modeSwitch("ybldybjsRadioButton1",
             {"ybldybjsLabel1", "ybldybjsEdit1", "ybldybjsLabel2", "ybldybjsEdit2"},
             {"ybldybjsLabel3", "ybldybjsEdit3"});
  modeSwitch("ybllybjsRadioButton1",
             {"ybllybjsLabel1", "ybllybjsEdit1", "ybllybjsLabel2", "ybllybjsEdit2"},
             {"ybllybjsLabel3", "ybllybjsEdit3"});

  // Help panel: one line shown, the toggle opens the four conditions.
  auto* help = new QFrame(page);
  help->setObjectName("yblsmPanel1");
  help->setFrameShape(QFrame::StyledPanel);
  auto* hv = new QVBoxLayout(help);
  hv->setContentsMargins(8, 4, 8, 4);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("样本含量的估计取决于4个条件", help));
  top->addStretch(1);
  auto* toggle = button(help, "yblsmButton1", ">>");
  toggle->setFixedWidth(40);
  top->addWidget(toggle);
  hv->addLayout(top);
  auto* text = new QLabel(
      "1、假设检验的Ⅰ类错误概率α,α越小所需样本量越多，对于相同α，双侧检验比单侧检验所需样本含量多。\n"
      "2、假设检验的Ⅱ类错误概率β，或检验效能(1-β)，β越小或检验效能越大，所需样本含量越多，"
      "一般要求检验效能在0.80     及以上。\n"
      "3、处理因素的效应δ，δ越大，所需样本含量越小。\n"
      "4、总体的相关信息，例如均数比较时，总体标准差σ越大，所需样本含量越多，率的比较时，"
      "总体率π越接近于0.50，所     需样本含量越多。",
      help);
  text->setObjectName("yblsmLabel1");
  text->setWordWrap(true);
  // Has to agree with the ">>" on the button, which stands for the closed state.
  text->setVisible(false);
  hv->addWidget(text);
  // The second isVisible() reads the state just set, so the first click opens the text and changes
  // the button to "<<". isVisible() is also false while a parent is hidden, so this works for
  // clicks made while the panel is on screen.
  QObject::connect(toggle, &QPushButton::clicked, help, [text, toggle] {
    text->setVisible(!text->isVisible());
    toggle->setText(text->isVisible() ? "<<" : ">>");
  });
  // Added without a stretch factor: the notebook above takes the spare height and gives it up when
  // the help text opens.
  v->addWidget(help);
}

// ---- t and Z summaries ----------------------------------------------------

void buildT(TForm1* f, QWidget* page) {
  auto* v = body(page);
  // Two panels share this page, each with its own boxes, compute action and clear button. The
  // binding unpacks the Panel into its widget and its layout.
  const auto [one, ov] = centredPanel(page, v, "dybtjyPanel1");
  ov->addWidget(titleBar(one, "dybtjyLabel0", "单样本t检验"));
  ov->addLayout(formRows(one, {{"dybtjyLabel1", "总体均数", "tjydybEdit1", true, nullptr},
                               {"dybtjyLabel2", "样本量", "tjydybEdit2", true, nullptr},
                               {"dybtjyLabel3", "样本均数", "tjydybEdit3", true, nullptr},
                               {"dybtjyLabel4", "样本标准差", "tjydybEdit4", true, nullptr}}));
  // The key chain for these boxes triggers the action jsdybtjy directly, not the button, so it is
  // the action name that has to match there.
  twoButtons(f, ov, one, "dybtjyButton1", action(f, "jsdybtjy", "计算"), "dybtjyButton2");

  const auto [pz, pv] = centredPanel(page, v, "tjypzPanel1");
  pv->addWidget(titleBar(pz, "tjypzLabel0", "t检验P值"));
  // In this chain Down in the second box computes just as Enter does, and the focus goes to
  // tjypzEdit3.
  pv->addLayout(formRows(pz, {{"tjypzLabel1", "t值", "tjypzEdit1", true, nullptr},
                              {"tjypzLabel2", "自由度", "tjypzEdit2", true, nullptr},
                              {"tjypzLabel3", "P值", "tjypzEdit3", false, nullptr}}));
  twoButtons(f, pv, pz, "tjypzjsButton1", action(f, "jstjypz", "计算"), "dybtjyButton4");
  // A hidden widget takes no room in a layout, so whichever panel is shown alone stands at the top
  // of the page.
  pz->setVisible(false);
  v->addStretch(1);
}

void buildZ(TForm1* f, QWidget* page) {
  auto* v = body(page);
  const auto [one, ov] = centredPanel(page, v, "dybzjyPanel1");
  ov->addWidget(titleBar(one, "dybzjyLabel0", "单样本Z检验"));
  // The order differs from the t page: the standard deviation is box 2 and the sample size box 3,
  // where the t page has the size in 2 and the deviation in 4. Code that reads boxes by number
  // can't be shared between the two.
  ov->addLayout(formRows(one, {{"dybzjyLabel1", "总体均数", "zjydybEdit1", true, nullptr},
                               {"dybzjyLabel2", "总体标准差", "zjydybEdit2", true, nullptr},
                               {"dybzjyLabel3", "样本量", "zjydybEdit3", true, nullptr},
                               {"dybzjyLabel4", "样本均数", "zjydybEdit4", true, nullptr}}));
  twoButtons(f, ov, one, "dybzjyButton1", action(f, "jsdybzjy", "计算"), "dybzjyButton2");

  const auto [two, tv] = centredPanel(page, v, "dlybzjyPanel1");
  tv->addWidget(titleBar(two, "dlybzjyLabel0", "独立样本Z检验"));
  auto* groups = new QHBoxLayout;
  for (int s = 0; s < 2; ++s) {
    auto* gb = new QGroupBox(s == 0 ? "样本1" : "样本2", two);
    gb->setObjectName(QString("dlybzjyGroupBox%1").arg(s + 1));
    auto* g = new QGridLayout(gb);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    const char* caps[3] = {"样本量", "均数", "标准差"};
    for (int i = 0; i < 3; ++i) {
      g->addWidget(new QLabel(caps[i], gb), i, 0);
      // Numbers run on across the groups: sample 1 has boxes 1 to 3 and sample 2 has 4 to 6, so s
      // = 1, i = 0 gives zjydlybEdit4. The key chain goes through all six in this order.
      g->addWidget(edit(gb, QString("zjydlybEdit%1").arg(3 * s + i + 1), "", 100), i, 1);
    }
    groups->addWidget(gb);
  }
  groups->addStretch(1);
  tv->addLayout(groups);
  twoButtons(f, tv, two, "dlybzjyButton1", action(f, "jsdlybzjy", "计算"), "dlybzjyButton2");
  // As on the t page, the first panel is the one shown at the start.
  two->setVisible(false);
  v->addStretch(1);
}

// ---- binomial and Poisson ---------------------------------------------------

void buildBinomial(TForm1* f, QWidget* page) {
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(6, 6, 6, 6);
  auto* tabs = new QTabWidget(page);
  tabs->setObjectName("exfbPageControl1");
  v->addWidget(tabs);
  // Created once and bound to the compute button of all four tabs. Triggering it doesn't tell
  // which tab was used, so a handler has to find that out from the state of the page.
  auto* jsexfb = action(f, "jsexfb", "计算");
  const QStringList levels = {"0.80", "0.90", "0.95", "0.99"};

  {
    auto* p = tab(tabs, "exfbTabSheet1", "二项分布概率计算");
    auto* outer = body(p);
    auto* pv = centredPanel(p, outer, "lsfbexfbPanel1").v;
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    g->addWidget(new QLabel("总体阳性概率", p), 0, 0);
    g->addWidget(edit(p, "exfbEdit1", "", 110), 0, 1);
    g->addWidget(new QLabel("样本数", p), 1, 0);
    g->addWidget(edit(p, "exfbEdit2", "", 110), 1, 1);
    // The radio buttons stand where the other rows have labels. The second choice, to show
    // everything, needs no number and so has no box beside it.
    g->addWidget(radio(p, "exfbglRadioButton1", "样本阳性数", true), 2, 0);
    g->addWidget(edit(p, "exfbEdit3", "", 110), 2, 1);
    g->addWidget(radio(p, "exfbglRadioButton2", "全部显示", false), 3, 0);
    g->setColumnStretch(2, 1);
    pv->addLayout(g);
    twoButtons(f, pv, p, "exfbjsButton1", jsexfb, "exfbqcButton1");
    outer->addStretch(1);
  }
  {
    auto* p = tab(tabs, "exfbTabSheet2", "总体率的区间估计");
    auto* outer = body(p);
    auto* pv = centredPanel(p, outer, "lsfbexfbPanel2").v;
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    g->addWidget(new QLabel("可信度", p), 0, 0);
    g->addWidget(combo(p, "exfbComboBox1", levels, "0.95", true, 110), 0, 1);
    g->addWidget(new QLabel("样本数", p), 1, 0);
    g->addWidget(edit(p, "exfbEdit4", "", 110), 1, 1);
    g->addWidget(new QLabel("样本阳性数", p), 2, 0);
    g->addWidget(edit(p, "exfbEdit5", "", 110), 2, 1);
    g->addWidget(new QLabel("置信区间", p), 3, 0);
    // Wider than the other boxes because it shows an interval, with two limits, rather than a
    // single number.
    g->addWidget(result(p, "exfbEdit6", 200), 3, 1);
    g->setColumnStretch(2, 1);
    pv->addLayout(g);
    twoButtons(f, pv, p, "exfbjsButton2", jsexfb, "exfbqcButton2");
    outer->addStretch(1);
  }
  {
    auto* p = tab(tabs, "exfbTabSheet3", "样本率与总体率比较");
    auto* outer = body(p);
    auto* pv = centredPanel(p, outer, "lsfbexfbPanel3").v;
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    g->addWidget(new QLabel("总体阳性概率", p), 0, 0);
    g->addWidget(edit(p, "exfbEdit7", "", 110), 0, 1);
    auto* rb = new QHBoxLayout;
    rb->addWidget(radio(p, "exfbyblRadioButton1", "样本阳性数", true));
    rb->addWidget(radio(p, "exfbyblRadioButton2", "样本阳性率", false));
    rb->addStretch(1);
    // Spans all three columns, so the pair of radio buttons doesn't widen the label column and
    // push the boxes to the right.
    g->addLayout(rb, 1, 0, 1, 3);
    g->addWidget(label(p, "exfbyblLabel2", "样本数"), 2, 0);
    g->addWidget(edit(p, "exfbEdit8", "", 110), 2, 1);
    // The caption fits the radio button that is checked at the start, the number of positives.
    // This label has an object name, unlike the plain QLabel of the first row, so it can be found
    // later.
    g->addWidget(label(p, "exfbyblLabel3", "样本阳性数"), 3, 0);
    g->addWidget(edit(p, "exfbEdit9", "", 110), 3, 1);
    g->setColumnStretch(2, 1);
    pv->addLayout(g);
    twoButtons(f, pv, p, "exfbjsButton3", jsexfb, "exfbqcButton3");
    outer->addStretch(1);
  }
  {
    auto* p = tab(tabs, "exfbTabSheet4", "两样本率比较");
    auto* outer = body(p);
    auto* pv = centredPanel(p, outer, "lsfbexfbPanel4").v;
    auto* h = new QHBoxLayout;
    const char* caps[2][2] = {{"样本数1", "阳性数1"}, {"样本数2", "阳性数2"}};
    for (int s = 0; s < 2; ++s) {
      auto* gb = new QGroupBox(s == 0 ? "样本1" : "样本2", p);
      auto* g = new QGridLayout(gb);
      for (int i = 0; i < 2; ++i) {
        g->addWidget(new QLabel(caps[s][i], gb), i, 0);
        // Continues after box 9 of the previous tab: sample 1 gets exfbEdit10 and 11, sample 2
        // gets 12 and 13.
        g->addWidget(edit(gb, QString("exfbEdit%1").arg(10 + 2 * s + i), "", 100), i, 1);
      }
      h->addWidget(gb);
    }
    h->addStretch(1);
    pv->addLayout(h);
    twoButtons(f, pv, p, "exfbjsButton4", jsexfb, "exfbqcButton4");
    outer->addStretch(1);
  }
}

void buildPoisson(TForm1* f, QWidget* page) {
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(6, 6, 6, 6);
  auto* tabs = new QTabWidget(page);
  tabs->setObjectName("bsfbPageControl1");
  v->addWidget(tabs);
  // Shared by the four Poisson tabs in the same way as the binomial action.
  auto* jsbsfb = action(f, "jsbsfb", "计算");
  const QStringList levels = {"0.80", "0.90", "0.95", "0.99"};
  {
    auto* p = tab(tabs, "bsfbTabSheet1", "Poisson分布概率计算");
    auto* outer = body(p);
    auto* pv = centredPanel(p, outer, "lsfbbsfbPanel1").v;
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    g->addWidget(radio(p, "bsfbglRadioButton1", "总体均数λ", true), 0, 0);
    g->addWidget(edit(p, "bsfbEdit1", "", 110), 0, 1);
    g->addWidget(radio(p, "bsfbglRadioButton2", "总体率π", false), 1, 0);
    auto* pi = edit(p, "bsfbEdit2", "", 110);
    // The rate and the sample size belong to the second radio button, so both start disabled while
    // the mean λ is checked. If the default choice changes, these two settings must change with
    // it.
    pi->setEnabled(false);
    g->addWidget(pi, 1, 1);
    g->addWidget(new QLabel("样本数n", p), 2, 0, Qt::AlignRight);
    auto* n = edit(p, "bsfbEdit3", "", 110);
    n->setEnabled(false);
    g->addWidget(n, 2, 1);
    g->setColumnStretch(2, 1);
    pv->addLayout(g);
    // The clear buttons are numbered on from the binomial page's 1 to 4. Those on the first three
    // tabs here keep the exfb prefix and the fourth has bsfb, so search for the exact name.
    twoButtons(f, pv, p, "bsfbjsButton1", jsbsfb, "exfbqcButton5");
    outer->addStretch(1);
  }
  {
    auto* p = tab(tabs, "bsfbTabSheet2", "总体均数的区间估计");
    auto* outer = body(p);
    auto* pv = centredPanel(p, outer, "lsfbbsfbPanel2").v;
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    g->addWidget(new QLabel("可信度", p), 0, 0);
    g->addWidget(combo(p, "bsfbComboBox1", levels, "0.95", true, 110), 0, 1);
    g->addWidget(new QLabel("总体均数", p), 1, 0);
    g->addWidget(edit(p, "bsfbEdit4", "", 110), 1, 1);
    g->addWidget(new QLabel("置信区间", p), 2, 0);
    g->addWidget(result(p, "bsfbEdit5", 200), 2, 1);
    // Starts with blanks only; its name makes it possible to set a text beside the interval later.
    // It takes column 2, which is why the stretch on this tab is in column 3.
    g->addWidget(label(p, "bssmLabel1", "    "), 2, 2);
    g->setColumnStretch(3, 1);
    pv->addLayout(g);
    twoButtons(f, pv, p, "bsfbjsButton2", jsbsfb, "exfbqcButton6");
    outer->addStretch(1);
  }
  {
    auto* p = tab(tabs, "bsfbTabSheet3", "样本均数与总体均数比较");
    auto* outer = body(p);
    auto* pv = centredPanel(p, outer, "lsfbbsfbPanel3").v;
    // Null label names are allowed by formRows; these three captions are fixed text.
    pv->addLayout(formRows(p, {{nullptr, "总体阳性概率", "bsfbEdit6", true, nullptr},
                               {nullptr, "样本数", "bsfbEdit7", true, nullptr},
                               {nullptr, "样本阳性数", "bsfbEdit8", true, nullptr}}));
    twoButtons(f, pv, p, "bsfbjsButton3", jsbsfb, "exfbqcButton7");
    outer->addStretch(1);
  }
  {
    auto* p = tab(tabs, "bsfbTabSheet4", "两样本均数比较");
    auto* outer = body(p);
    auto* pv = centredPanel(p, outer, "lsfbbsfbPanel4").v;
    auto* h = new QHBoxLayout;
    for (int s = 0; s < 2; ++s) {
      auto* gb = new QGroupBox(s == 0 ? "样本1" : "样本2", p);
      auto* g = new QGridLayout(gb);
      g->addWidget(new QLabel("观察单位数", gb), 0, 0);
      // Odd and even numbers alternate within a group: sample 1 has bsfbEdit9 for the units and 10
      // for the count, sample 2 has 11 and 12.
      g->addWidget(edit(gb, QString("bsfbEdit%1").arg(9 + 2 * s), "", 100), 0, 1);
      g->addWidget(new QLabel("样本计数", gb), 1, 0);
      g->addWidget(edit(gb, QString("bsfbEdit%1").arg(10 + 2 * s), "", 100), 1, 1);
      h->addWidget(gb);
    }
    h->addStretch(1);
    pv->addLayout(h);
    twoButtons(f, pv, p, "bsfbjsButton4", jsbsfb, "bsfbqcButton8");
    outer->addStretch(1);
  }
}

// Nests three levels: this notebook has one page per distribution, and each of those holds its own
// tab control with four tabs.
void buildDistributions(TForm1* f, QWidget* page) {
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(0, 0, 0, 0);
  auto* nb = notebook(page, "lsfbNotebook1");
  v->addWidget(nb);
  buildBinomial(f, navb::page(nb, "exfbPage0"));
  buildPoisson(f, navb::page(nb, "bsfbPage1"));
}

}  // namespace

// The only function here that is visible outside. The unqualified page() works because no
// parameter hides it. The calls follow the digits at the end of the page names, 0 to 4, which is
// the range the header gives for this notebook, so a new page belongs at the end.
void buildCalcPages(TForm1* f, QStackedWidget* nb) {
  buildChi(f, page(nb, "kfPage0"));
  buildSampleSize(f, page(nb, "yblPage1"));
  buildT(f, page(nb, "tjyPage2"));
  buildZ(f, page(nb, "zjyPage3"));
  buildDistributions(f, page(nb, "lsfbPage4"));
}

}  // namespace nav
