// Option pages above the data sheet (one per module, same index as the
// module's tool-bar page) with the data-sheet procedures' compute buttons.
#include <QSlider>
#include <QStackedWidget>

#include "app/ui/nav_build.h"
#include "app/ui/nav_pages.h"
#include "app/ui/tform1.h"

namespace nav {

namespace {

using namespace navb;

// Passing the widget to the constructor installs the layout on it, and a widget takes only one, so
// call this once per widget. The margins and spacing are defaults: several callers reset the
// margins straight afterwards, where a notebook has to reach the edge of the strip.
QHBoxLayout* hbox(QWidget* w) {
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(6, 2, 6, 2);
  l->setSpacing(8);
  return l;
}

// Two stacked labels (a short explanation beside the options).
QWidget* labelPair(QWidget* parent, QLabel* a, QLabel* b) {
  // The labels may come from another parent, as the callers build them on the page first. They are
  // moved under the box, which then owns them. Their object names and their own style sheets
  // survive the move.
  auto* box = new QWidget(parent);
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(2);
  a->setParent(box);
  b->setParent(box);
  v->addWidget(a);
  v->addWidget(b);
  return box;
}

// A notebook fills the whole strip here, and each of its three pages carries its own compute
// button bound to a different action. The parameter named page hides the helper of the same name,
// so the builders that need inner pages have to write navb::page in full.
void buildBasic(TForm1* f, QWidget* page) {
  auto* l = hbox(page);
  l->setContentsMargins(0, 0, 0, 0);
  auto* nb = notebook(page, "jbtjNotebook1");
  l->addWidget(nb);

  // Descriptive statistics: ten row groups.
  auto* p0 = navb::page(nb, "tjlPage0");
  auto* g0 = new QGridLayout(p0);
  g0->setContentsMargins(2, 2, 0, 2);
  g0->setHorizontalSpacing(1);
  g0->setVerticalSpacing(2);
  const char* boxes[10][2] = {{"msjbCheckBox1", "基本统计量"}, {"mszxqjCheckBox1", "置信区间"},
                              {"msjwjzCheckBox1", "截尾均值"}, {"msjcCheckBox1", "极差"},
                              {"msbzwCheckBox1", "标准误"},    {"msbyxsCheckBox1", "变异系数"},
                              {"mszwsCheckBox1", "中位数"},    {"mssfwCheckBox1", "四分位数"},
                              {"mszsCheckBox1", "众数"},       {"mszybCheckBox1", "总统计量"}};
  // The index is folded into two rows of five: i = 7 gives row 1, column 2. The table order is
  // therefore the reading order on screen, and an eleventh entry would start a third row.
  for (int i = 0; i < 10; ++i) g0->addWidget(check(p0, boxes[i][0], boxes[i][1], true), i / 5, i % 5);
  auto* jbtjCompute = actButton(p0, "jsjbtjButton1", action(f, "jsjbtjl", "计算"));
  jbtjCompute->setMinimumWidth(52);
  // The button spans both rows beside the five columns of boxes. Empty column 6 takes the stretch,
  // so spare width gathers on the right instead of spreading the boxes apart.
  g0->addWidget(jbtjCompute, 0, 5, 2, 1);
  g0->setColumnStretch(6, 1);

  // Frequency distribution.
  auto* p1 = navb::page(nb, "psfbPage1");
  auto* g1 = new QGridLayout(p1);
  g1->setContentsMargins(2, 2, 2, 2);
  g1->setHorizontalSpacing(4);
  g1->setVerticalSpacing(2);
  auto* ps1 = edit(p1, "psEdit1", "10", 50);
  auto* ps3 = edit(p1, "psEdit3", "2", 40);
  auto* ps4 = edit(p1, "psEdit4", "", 70);
  ps4->setToolTip("留空使用最小值");
  // The numbers in the control names do not pair up: psUpDown3 drives psEdit1 and psUpDown4 drives
  // psEdit3. The last argument repeats the starting text of the edit, 10 and 2 here, so change the
  // two together.
  auto* ud3 = new TUpDown(p1, "psUpDown3", ps1, 0, 1000000, 10);
  auto* ud4 = new TUpDown(p1, "psUpDown4", ps3, 0, 10, 2);
  g1->addWidget(radio(p1, "psRadioButton1", "组数", true), 0, 0);
  // This inner layout has no parent until addLayout hands it to the grid, which then owns it. Zero
  // spacing makes the edit and its arrows look like one control.
  auto* ps1box = new QHBoxLayout;
  ps1box->setSpacing(0);
  ps1box->addWidget(ps1);
  ps1box->addWidget(ud3);
  g1->addLayout(ps1box, 0, 1);
  g1->addWidget(radio(p1, "psRadioButton2", "组距", false), 1, 0);
  g1->addWidget(edit(p1, "psEdit2", "", 66), 1, 1);
  g1->addWidget(label(p1, "psLabel3", "小数位"), 0, 2);
  auto* ps3box = new QHBoxLayout;
  ps3box->setSpacing(0);
  ps3box->addWidget(ps3);
  ps3box->addWidget(ud4);
  g1->addLayout(ps3box, 0, 3);
  g1->addWidget(label(p1, "psLabel4", "起始值"), 1, 2);
  g1->addWidget(ps4, 1, 3);
  // The chart kind is a separate choice from the class mode.
  auto* kind = new QWidget(p1);
  // Qt makes radio buttons exclusive among those with the same parent. Without this separate
  // panel, choosing a chart kind would clear the choice between class count and class width, since
  // all four buttons would form one group.
  kind->setObjectName("psPanel1");
  auto* kv = new QVBoxLayout(kind);
  kv->setContentsMargins(0, 0, 0, 0);
  kv->setSpacing(2);
  kv->addWidget(radio(kind, "psRadioButton3", "频数图", true));
  kv->addWidget(radio(kind, "psRadioButton4", "频率图", false));
  g1->addWidget(kind, 0, 4, 2, 1);
  g1->addWidget(check(p1, "psCheckBox1", "标准差计算表", false), 0, 5, 2, 1);
  // Column 6 is left empty and takes the stretch, which pushes this button to the right end of the
  // strip, unlike the button on the first page, which stays next to its boxes.
  g1->addWidget(actButton(p1, "jspsButton1", action(f, "jspsfb", "计算")), 0, 7, 2, 1);
  g1->setColumnStretch(6, 1);

  // Normality check.
  auto* p2 = navb::page(nb, "ztfbPage2");
  auto* l2 = hbox(p2);
  l2->addWidget(check(p2, "ztpdCheckBox1", "偏度", true));
  l2->addWidget(check(p2, "ztfdCheckBox1", "峰度", true));
  l2->addWidget(check(p2, "ztjfCheckBox1", "矩法正态检验", true));
  // The stretch sits before the button, so the three boxes stay left and the button goes to the
  // right edge. In the other plain strips the stretch comes last and everything stays left.
  l2->addStretch(1);
  l2->addWidget(actButton(p2, "jsztButton1", action(f, "jsztfb", "计算")));
}

// The strip holds one input and one command. The population mean starts blank, so no value is
// suggested, and the compute code must be ready to find no number there.
void buildTtest(TForm1* f, QWidget* page) {
  auto* l = hbox(page);
  auto* lab = label(page, "tjyLabel1", "总体均数");
  auto* e = edit(page, "tjyEdit1", "", 90);
  auto* sep = new QFrame(page);
  sep->setObjectName("tjyPanel1");
  sep->setFrameShape(QFrame::VLine);
  sep->setFrameShadow(QFrame::Sunken);
  l->addWidget(lab);
  l->addWidget(e);
  l->addWidget(sep);
  l->addWidget(actButton(page, "jstjyButton1", action(f, "jstjy", "计算t检验")));
  l->addStretch(1);
}

void buildZtest(TForm1* f, QWidget* page) {
  auto* l = hbox(page);
  l->addWidget(label(page, "zjyLabel1", "总体均数"));
  l->addWidget(edit(page, "zjyEdit1", "", 90));
  l->addWidget(label(page, "zjyLabel2", "总体标准差"));
  auto* sd = edit(page, "zjyEdit2", "", 90);
  // An empty field is a valid entry here and means that the standard deviation is not known. It
  // must be kept apart from a typed 0.
  sd->setToolTip("未知时留空");
  l->addWidget(sd);
  auto* sep = new QFrame(page);
  sep->setObjectName("zjyPanel1");
  sep->setFrameShape(QFrame::VLine);
  sep->setFrameShadow(QFrame::Sunken);
  l->addWidget(sep);
  l->addWidget(actButton(page, "jszjyButton1", action(f, "jszjy", "计算z检验")));
  l->addStretch(1);
}

// One strip serves several rank tests. It starts in the paired Wilcoxon form, with just the two
// captions and the compute button visible, while the controls for the other forms are built at
// once and hidden at the end.
void buildRank(TForm1* f, QWidget* page) {
  auto* l = hbox(page);
  auto* s1 = label(page, "zhsmLabel1", "");
  auto* s2 = label(page, "zhsmLabel2", "配对样本Wilcoxon检验");
  s1->setStyleSheet("QLabel{color:#1a5fb4;}");
  s2->setStyleSheet("QLabel{color:#1a5fb4;}");
  auto* pair = labelPair(page, s1, s2);
  // The first caption starts empty, so the minimum width reserves room for the pair and keeps the
  // controls to its right from shifting when a short caption is replaced by a longer one, up to
  // 170 pixels.
  pair->setMinimumWidth(170);
  l->addWidget(pair);
  l->addWidget(label(page, "zhjyLabel1", "检验值"));
  l->addWidget(edit(page, "zhjyEdit1", "", 80));
  // The two graded-data kinds one above the other, at the same left edge.
  auto* kinds = new QVBoxLayout;
  kinds->setSpacing(2);
  kinds->addWidget(radio(page, "zhjyRadioButton1", "两样本Wilcoxon", true));
  kinds->addWidget(radio(page, "zhjyRadioButton2", "多样本Kruskal-Wallis H", false));
  l->addLayout(kinds);
  l->addWidget(check(page, "zhjyCheckBox1", "Nemenyi检验", true));
  l->addWidget(check(page, "zhjyCheckBox2", "q检验", true));
  l->addWidget(actButton(page, "jszhjyButton1", action(f, "jszhjy", "计算秩和检验")));
  l->addStretch(1);
  // Hiding has to wait until the controls exist, because they are found by object name and the
  // result is used without a check. A name changed above must be changed here too. An explicit
  // hide also lasts when the page itself is shown, so each control needs its own call to appear.
  for (auto n : {"zhjyLabel1", "zhjyEdit1", "zhjyRadioButton1", "zhjyRadioButton2",
                 "zhjyCheckBox1", "zhjyCheckBox2"})
    f->w<QWidget>(n)->setVisible(false);
}

void buildCochran(TForm1* f, QWidget* page) {
  auto* l = hbox(page);
  // The two captions are a single sentence broken over two lines, so they must be edited together.
  // They also state the input rule for this test: the data may hold only 1 and 0, for example 1
  // for success and 0 for failure.
  auto* a = label(page, "kklqLabel1", "用于三组及以上二分类相关样本总体差异性");
  auto* b = label(page, "kklqLabel12", "的检验,只能输入1和0,例如成功:1，失败:0");
  a->setStyleSheet("QLabel{color:#1a5fb4;}");
  b->setStyleSheet("QLabel{color:#1a5fb4;}");
  l->addWidget(labelPair(page, a, b));
  l->addWidget(actButton(page, "jskklqjyButton1", action(f, "jskklqjy", "计算Cochran Q检验")));
  auto* zz = label(page, "zzLabel1", "    ");
  zz->setStyleSheet("QLabel{color:rgb(250,250,250);}");
  l->addWidget(zz);
  l->addStretch(1);
}

// The captions describe data that already has two classes, while the radio buttons choose how
// numeric data is cut into two: at the mean, at the median or at a typed value. The cutting
// controls start hidden.
void buildRuns(TForm1* f, QWidget* page) {
  auto* l = hbox(page);
  auto* a = label(page, "ycLabel1", "二分类变量可用字符型变量如男/女，阴/阳");
  auto* b = label(page, "ycLabel2", "也可使用数值变量如0/1");
  a->setStyleSheet("QLabel{color:#1a5fb4;}");
  b->setStyleSheet("QLabel{color:#1a5fb4;}");
  l->addWidget(labelPair(page, a, b));
  auto* g = new QGridLayout;
  g->setHorizontalSpacing(8);
  g->setVerticalSpacing(2);
  g->addWidget(radio(page, "ycjyRadioButton1", "按平均数上下分类", true), 0, 0);
  g->addWidget(radio(page, "ycjyRadioButton2", "按中位数上下分类", false), 1, 0);
  g->addWidget(radio(page, "ycjyRadioButton3", "以此值为界上下分类", false), 0, 1);
  auto* cut = edit(page, "ycjyEdit1", "", 90);
  // The cut value belongs to the third radio button, and the first one starts checked, so the
  // field starts disabled. Being disabled is separate from being hidden below: making the field
  // visible does not make it editable.
  cut->setEnabled(false);
  g->addWidget(cut, 1, 1);
  l->addLayout(g);
  l->addWidget(actButton(page, "jsycjyButton1", action(f, "jsycjy", "计算游程检验")));
  l->addStretch(1);
  // The three radio buttons and the cut field are hidden as a set after they have been created and
  // placed. The names must match those given above, as the lookup result is used directly.
  for (auto n : {"ycjyRadioButton1", "ycjyRadioButton2", "ycjyRadioButton3", "ycjyEdit1"})
    f->w<QWidget>(n)->setVisible(false);
}

// There is nothing to set for this test: the groups come from the selected columns, one group per
// column, as the hint says. The strip is therefore just a command with its explanation.
void buildVariance(TForm1* f, QWidget* page) {
  auto* l = hbox(page);
  l->addWidget(actButton(page, "jsfcqxjyButton1", action(f, "jsfcqxjy", "计算F检验(方差比检验)")));
  auto* hint = label(page, "fcqxjyLabel1", "每个选择列为一组数据");
  hint->setStyleSheet("QLabel{color:#1a5fb4;}");
  l->addWidget(hint);
  l->addStretch(1);
}

void buildAnova(TForm1* f, QWidget* page) {
  auto* l = hbox(page);
  // The margins from hbox are cleared on the left, top and bottom so that the notebook fills the
  // strip, and 6 pixels stay on the right of the compute button. That button lies outside the
  // notebook, so one action serves both designs and has to find out which page is current.
  l->setContentsMargins(0, 0, 6, 0);
  auto* nb = notebook(page, "fcfxNotebook1");
  l->addWidget(nb);

  auto* p0 = navb::page(nb, "sjqzsjPage1");
  auto* h0 = hbox(p0);
  h0->setContentsMargins(2, 2, 2, 2);
  h0->setSpacing(6);
  auto* way = label(p0, "fcfxLabel2", "One-way");
  auto* anova = label(p0, "fcfxLabel4", "ANOVA");
  way->setStyleSheet("QLabel{color:#1a5fb4;font-weight:bold;}");
  anova->setStyleSheet("QLabel{color:#1a5fb4;font-weight:bold;}");
  h0->addWidget(labelPair(p0, way, anova));
  auto* post = new QGridLayout;
  post->setHorizontalSpacing(4);
  post->setVerticalSpacing(2);
  post->addWidget(label(p0, "fcfxLabel3", "事后比较:"), 0, 0);
  post->addWidget(check(p0, "lsdCheckBox1", "LSD-t", false), 0, 1);
  post->addWidget(check(p0, "snkCheckBox1", "SNK-q", false), 0, 2);
  post->addWidget(check(p0, "dunCheckBox1", "Dunnett-t", false), 1, 1);
  auto* ctl = label(p0, "fcfxLabel1", "对照组");
  // The control group matters only to Dunnett's test, which compares every other group with one
  // reference. Its check box starts cleared, so the label and the column list start disabled, and
  // all three states must be kept in step.
  ctl->setEnabled(false);
  auto* cg = combo(p0, "fcfxComboBox1", columnItems(10), "C1", true, 64);
  cg->setEnabled(false);
  auto* ctlBox = new QHBoxLayout;
  ctlBox->setSpacing(4);
  ctlBox->addWidget(ctl);
  ctlBox->addWidget(cg);
  post->addLayout(ctlBox, 1, 2);
  h0->addLayout(post);
  h0->addStretch(1);

  auto* p1 = navb::page(nb, "cfclPage1");
  auto* g1 = new QGridLayout(p1);
  g1->setContentsMargins(6, 2, 6, 2);
  g1->setHorizontalSpacing(6);
  g1->setVerticalSpacing(2);
  g1->addWidget(label(p1, "cfclLabel1", "分类"), 0, 0);
  g1->addWidget(combo(p1, "cfclComboBox1", columnItems(10, "无"), "无", false, 70), 0, 1);
  g1->addWidget(label(p1, "cfclLabel2", "编号"), 1, 0);
  g1->addWidget(combo(p1, "cfclComboBox2", columnItems(10, "无"), "无", false, 70), 1, 1);
  g1->addWidget(label(p1, "cfclLabel3", "组内变量名"), 0, 2);
  auto* factor = edit(p1, "cfclEdit1", "时间点", 90);
  factor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // This is a dynamic property, so it has an effect only where code or a style sheet asks for it
  // by this exact name. The field holds a word, not a number, hence the left alignment.
  factor->setProperty("zTextBox", true);
  g1->addWidget(factor, 0, 3);
  g1->addWidget(label(p1, "cfclLabel4", "多重比较"), 1, 2);
  g1->addWidget(check(p1, "cfcllsdCheckBox1", "LSD-t", false), 1, 3);
  g1->setColumnStretch(4, 1);

  l->addWidget(actButton(page, "jsfcfxButton1", action(f, "jsfcfx", "计算方差分析")));
  // The notebook was added without a stretch factor, and no stretch item follows the button. The
  // expanding policy is what makes the notebook take the spare width and keeps the button at the
  // right end.
  nb->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// X and Y are told apart by position alone: the left column is X and the right one is Y. The box
// reverses that without moving data in the sheet, and it starts cleared so that the caption holds
// as written.
void buildRegression(TForm1* f, QWidget* page) {
  auto* l = hbox(page);
  auto* lab = label(page, "hgfxLabel1", "左列为X，右列为Y");
  lab->setStyleSheet("QLabel{color:#1a5fb4;}");
  l->addWidget(lab);
  l->addWidget(check(page, "hgfxCheckBox1", "X和Y列交换", false));
  l->addWidget(actButton(page, "jshgfcButton1", action(f, "jshgfx", "计算一元线性回归")));
  l->addStretch(1);
}

// The layout and the column rule are those of the regression strip, but the controls have their
// own names, so the swap choice made here is independent of the one made there.
void buildCorrelation(TForm1* f, QWidget* page) {
  auto* l = hbox(page);
  auto* lab = label(page, "xgfxLabel1", "左列为X，右列为Y");
  lab->setStyleSheet("QLabel{color:#1a5fb4;}");
  l->addWidget(lab);
  l->addWidget(check(page, "xgfxCheckBox1", "X和Y列交换", false));
  l->addWidget(actButton(page, "jsxgfxButton1", action(f, "jsxgfx", "计算Pearson相关分析")));
  l->addStretch(1);
}

void buildSurvival(TForm1* f, QWidget* page) {
  auto* l = hbox(page);
  // The two data forms sit in a container of their own, which makes them an exclusive pair and
  // lets them be stacked beside the captions. The captions fix the coding of the outcome column: 1
  // is a death and 0 is a censored case.
  auto* rb = new QWidget(page);
  auto* rv = new QVBoxLayout(rb);
  rv->setContentsMargins(0, 0, 0, 0);
  rv->setSpacing(2);
  rv->addWidget(radio(rb, "scfxRadioButton1", "原始资料", true));
  rv->addWidget(radio(rb, "scfxRadioButton2", "汇总资料", false));
  l->addWidget(rb);
  auto* a = label(page, "scfxLabel1", "数据列：C1-生存时间，C2-生存结局");
  auto* b = label(page, "scfxLabel2", "生存结局：1-死亡，0-删失");
  a->setStyleSheet("QLabel{color:#1a5fb4;}");
  b->setStyleSheet("QLabel{color:#1a5fb4;}");
  l->addWidget(labelPair(page, a, b));
  // The curve switch above the compute button keeps the strip narrow.
  auto* run = new QVBoxLayout;
  run->setSpacing(2);
  run->addWidget(check(page, "scfxCheckBox1", "生存曲线", true));
  run->addWidget(actButton(page, "jsscfxButton1", action(f, "jsscfx", "计算生存分析")));
  l->addLayout(run);
  l->addStretch(1);
}

void buildCluster(TForm1* f, QWidget* page) {
  auto* l = hbox(page);
  l->setContentsMargins(0, 0, 6, 0);
  auto* nb = notebook(page, "jlfxNotebook1");
  l->addWidget(nb, 1);
  auto* p0 = navb::page(nb, "ypjlPage0");
  auto* h = hbox(p0);
  // The two captions are created directly on the panel, so no labelPair call is needed. The panel
  // has an object name, which allows both to be shown or hidden in one step.
  auto* panel = new QFrame(p0);
  panel->setObjectName("jlfxPanel1");
  auto* a = label(panel, "jlfxLabel1", "C1列：名称");
  auto* b = label(panel, "jlfxLabel2", "其他：数值");
  a->setStyleSheet("QLabel{color:#1a5fb4;}");
  b->setStyleSheet("QLabel{color:#1a5fb4;}");
  auto* pv = new QVBoxLayout(panel);
  pv->setContentsMargins(0, 0, 0, 0);
  pv->setSpacing(2);
  pv->addWidget(a);
  pv->addWidget(b);
  h->addWidget(panel);
  auto* g = new QGridLayout;
  g->setHorizontalSpacing(6);
  g->setVerticalSpacing(2);
  g->addWidget(label(p0, "jlfxLabel3", "标准化"), 0, 0);
  g->addWidget(combo(p0, "jlfxComboBox1",
                     {"无", "Z分数", "范围-1到1", "范围0到1", "最大值为1", "平均值为1", "标准差为1"},
                     "无", false, 96),
               0, 1);
  g->addWidget(label(p0, "jlfxLabel4", "类间距离"), 1, 0);
  g->addWidget(combo(p0, "jlfxComboBox2", {"欧氏距离", "平方欧氏距离", "曼哈顿距离", "切比雪夫距离"},
                     "欧氏距离", false, 104),
               1, 1);
  g->addWidget(label(p0, "jlfxLabel5", "聚类方法"), 0, 2);
  g->addWidget(combo(p0, "jlfxComboBox3", {"平均距离", "最短距离", "最长距离"}, "平均距离", false, 88),
               0, 3);
  auto* cks = new QHBoxLayout;
  cks->addWidget(check(p0, "jlfxCheckBox1", "纵向图", true));
  cks->addWidget(check(p0, "jlfxCheckBox2", "显示明细", false));
  // The two boxes share one cell area that spans columns 2 and 3, so their widths do not disturb
  // the columns formed by the label and the method list above them.
  g->addLayout(cks, 1, 2, 1, 2);
  h->addLayout(g);
  h->addStretch(1);
  // The button is a child of the outer page, beside the notebook. The notebook has stretch factor
  // 1 and takes all spare width, which leaves the button at the right edge.
  l->addWidget(actButton(page, "jsjlfxButton1", action(f, "jsjlfx", "计算")));
}

void buildRandom(TForm1* f, QWidget* page) {
  auto* l = hbox(page);
  auto* g = new QGridLayout;
  g->setHorizontalSpacing(4);
  g->setVerticalSpacing(2);
  g->addWidget(label(page, "sjybLabel1", "数量"), 0, 0);
  g->addWidget(edit(page, "sjybEdit1", "", 64), 0, 1);
  g->addWidget(label(page, "sjybLabel2", "最小值"), 0, 2);
  g->addWidget(edit(page, "sjybEdit2", "", 64), 0, 3);
  g->addWidget(label(page, "sjybLabel3", "最大值"), 0, 4);
  g->addWidget(edit(page, "sjybEdit3", "", 64), 0, 5);
  g->addWidget(label(page, "sjybLabel4", "小数位"), 1, 0);
  // The last two fields are made by spin and not by edit, although their names end like those of
  // the edits. A typed lookup must ask for the right class. They are limited to 0 to 10 decimals,
  // starting at 4, and 1 to 100 groups, starting at 2.
  g->addWidget(spin(page, "sjybEdit4", 0, 10, 4, 64), 1, 1);
  g->addWidget(label(page, "sjybLabel5", "组数"), 1, 2);
  g->addWidget(spin(page, "sjybEdit5", 1, 100, 2, 64), 1, 3);
  l->addLayout(g);
  auto* gen = action(f, "jssjyb", "生成随机样本");
  auto* b = actButton(page, "scsjybButton1", gen);
  // The action carries a general caption, while the button says that the numbers are uniformly
  // distributed. The text has to be set after actButton has been given the action, otherwise there
  // is no button to override.
  b->setText("生成均匀分布随机数");
  l->addWidget(b);
  l->addStretch(1);
}

// Chart kinds: one page of options per kind.
void buildCharts(TForm1* f, QWidget* page) {
  auto* l = hbox(page);
  l->setContentsMargins(0, 0, 6, 0);
  auto* nb = notebook(page, "txNotebook1");
  l->addWidget(nb, 1);
  const QColor c1(30, 144, 255), c2(255, 149, 149);
  // The chosen colour is kept in the "color" property, and the left border merely displays it.
  // Code that changes the colour must update both, or the button will show one colour and hold
  // another. For c1, (30, 144, 255), the name placed in the style sheet is #1e90ff.
  auto colourButton = [](QWidget* p, const QString& name, const QString& caption, const QColor& c) {
    auto* b = button(p, name, caption);
    b->setProperty("color", c);
    b->setStyleSheet(QString("QPushButton{border-left:14px solid %1;padding:3px 4px;}").arg(c.name()));
    return b;
  };
  QStringList labels = columnItems(50);
  // Prepending twice reverses the order of the calls: the serial number entry ends up at index 0,
  // the "none" entry at index 1, and the columns follow from index 2. Code that turns an index
  // into a column has to subtract 2.
  labels.prepend("无");
  labels.prepend("序号");

  auto* bar = navb::page(nb, "txtPage0");
  auto* g0 = new QGridLayout(bar);
  g0->setContentsMargins(2, 2, 2, 2);
  g0->setHorizontalSpacing(2);
  g0->setVerticalSpacing(2);
  g0->addWidget(radio(bar, "tjttxtRadioButton1", "原始数据", true), 0, 0);
  g0->addWidget(radio(bar, "tjttxtRadioButton2", "数值频数", false), 1, 0);
  g0->addWidget(radio(bar, "tjttxtRadioButton3", "统计量", false), 0, 1);
  g0->addWidget(label(bar, "tjttxtLabel1", "X轴标签"), 0, 2);
  g0->addWidget(combo(bar, "tjttxtComboBox1", labels, "序号", false, 54), 0, 3);
  // The frequency and statistic variants have no X labels: their own control
  // takes the place of the X-label controls, so the row keeps its width.
  auto* sort = check(bar, "tjttxtCheckBox1", "按数据排序", true);
  sort->setVisible(false);
  g0->addWidget(sort, 0, 2, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
  auto* stat = combo(bar, "tjttxtComboBox2", {"平均数", "中位数", "合计", "标准差", "最大值", "最小值"},
                     "平均数", false, 80);
  stat->setVisible(false);
  // A grid accepts several widgets in the same cells and does not keep them from overlapping. The
  // label with its list, the sort box and this list all use row 0, columns 2 and 3, so whoever
  // shows one of them must hide the others.
  g0->addWidget(stat, 0, 2, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
  g0->addWidget(label(bar, "tjttxtLabel2", "系列宽度"), 1, 2);
  auto* wbox = new QHBoxLayout;
  wbox->setSpacing(2);
  auto* track = new QSlider(Qt::Horizontal, bar);
  track->setObjectName("tjttxtTrackBar1");
  track->setRange(1, 100);
  track->setValue(70);
  track->setFixedWidth(32);
  auto* wEdit = edit(bar, "tjttxtEdit1", "70", 32);
  wbox->addWidget(track);
  wbox->addWidget(wEdit);
  wbox->addWidget(label(bar, "tjttxtLabel3", "%"));
  g0->addLayout(wbox, 1, 3);
  // The slider writes to the edit, so dragging it to 45 puts "45" there, but this connection does
  // not carry typed text back to the slider. Both start at 70 because the slider was set before
  // connecting. Using the edit as context ends the connection when the edit is destroyed, so the
  // captured pointer is not used afterwards.
  QObject::connect(track, &QSlider::valueChanged, wEdit,
                   [wEdit](int v) { wEdit->setText(QString::number(v)); });
  g0->addWidget(colourButton(bar, "tjttxtColorButton1", "系列1", c1), 0, 4);
  g0->addWidget(colourButton(bar, "tjttxtColorButton2", "系列2", c2), 1, 4);
  g0->addWidget(check(bar, "tjttxtCheckBox2", "标签", true), 0, 5);
  g0->addWidget(check(bar, "tjttxtCheckBox3", "条边框", true), 1, 5);
  g0->setColumnStretch(6, 1);

  auto* line = navb::page(nb, "zxtPage1");
  auto* g1 = new QGridLayout(line);
  g1->setContentsMargins(6, 2, 6, 2);
  g1->setHorizontalSpacing(6);
  g1->setVerticalSpacing(2);
  g1->addWidget(label(line, "tjtzxtLabel1", "X轴标签"), 0, 0);
  g1->addWidget(combo(line, "tjtzxtComboBox1", labels, "序号", false, 70), 0, 1);
  g1->addWidget(label(line, "tjtzxtLabel2", "线宽"), 1, 0);
  auto* lw = edit(line, "tjtzxtEdit1", "1", 36);
  auto* lwbox = new QHBoxLayout;
  lwbox->setSpacing(0);
  lwbox->addWidget(lw);
  // The arrows act on the edit passed in, so the edit must be created first. Here the range is 1
  // to 10, and the final 1 agrees with the edit's starting text.
  lwbox->addWidget(new TUpDown(line, "tjtzxtUpDown1", lw, 1, 10, 1));
  lwbox->addStretch(1);
  g1->addLayout(lwbox, 1, 1);
  g1->addWidget(colourButton(line, "tjtzxtColorButton1", "系列1", c1), 0, 2);
  g1->addWidget(colourButton(line, "tjtzxtColorButton2", "系列2", c2), 1, 2);
  g1->addWidget(check(line, "tjtzxtCheckBox1", "标记", true), 0, 3);
  g1->addWidget(check(line, "tjtzxtCheckBox2", "标签", true), 1, 3);
  g1->setColumnStretch(4, 1);

  auto* box = navb::page(nb, "xstPage2");
  auto* h2 = hbox(box);
  h2->addWidget(colourButton(box, "tjtboxColorButton1", "线条", Qt::black));
  h2->addWidget(colourButton(box, "tjtboxColorButton2", "中位数线", Qt::black));
  h2->addWidget(colourButton(box, "tjtboxColorButton3", "箱体", Qt::white));
  h2->addStretch(1);

  auto* sc = navb::page(nb, "sdtPage3");
  auto* g3 = new QGridLayout(sc);
  g3->setContentsMargins(6, 2, 6, 2);
  g3->setHorizontalSpacing(6);
  g3->setVerticalSpacing(2);
  g3->addWidget(radio(sc, "tjtsdtRadioButton1", "散点图", true), 0, 0);
  g3->addWidget(radio(sc, "tjtsdtRadioButton2", "XY散点图", false), 1, 0);
  g3->addWidget(radio(sc, "tjtsdtRadioButton3", "气泡图", false), 0, 1);
  g3->addWidget(check(sc, "tjtsdtCheckBox1", "系列互换", false), 1, 1);
  g3->addWidget(label(sc, "tjtsdtLabel1", "点大小"), 0, 2);
  auto* size = new QDoubleSpinBox(sc);
  size->setObjectName("tjtsdtFloatSpinEdit1");
  // The range is set before the value because a spin box clamps to its current range. The smallest
  // size is also the step and the starting value, so the box moves through 0.25, 0.5, 0.75 and so
  // on up to 10.
  size->setRange(0.25, 10);
  size->setSingleStep(0.25);
  size->setValue(0.25);
  size->setFixedWidth(70);
  g3->addWidget(size, 0, 3);
  g3->addWidget(label(sc, "tjtsdtLabel2", "气泡半径"), 1, 2);
  auto* bub = combo(sc, "tjtsdtComboBox1", columnItems(50), "C3", false, 70);
  // Only the bubble chart needs a third column for the radius, and the plain scatter chart starts
  // checked. The list is therefore disabled at first, with C3 already chosen for when it becomes
  // active.
  bub->setEnabled(false);
  g3->addWidget(bub, 1, 3);
  g3->addWidget(colourButton(sc, "tjtsdtColorButton1", "系列1", c1), 0, 4);
  g3->addWidget(colourButton(sc, "tjtsdtColorButton2", "系列2", c2), 1, 4);
  g3->setColumnStretch(5, 1);

  auto* pie = navb::page(nb, "btPage4");
  auto* g4 = new QGridLayout(pie);
  g4->setContentsMargins(6, 2, 6, 2);
  g4->setHorizontalSpacing(6);
  g4->setVerticalSpacing(2);
  g4->addWidget(check(pie, "tjtbtCheckBox1", "标签", true), 0, 0);
  g4->addWidget(label(pie, "tjtbtLabel1", "标签类型"), 0, 1);
  g4->addWidget(combo(pie, "tjtbtComboBox1", {"数值", "百分数", "名称", "名称和数值", "名称和百分数"},
                      "数值", false, 110),
                0, 2);
  g4->addWidget(label(pie, "tjtbtLabel2", "标签名称"), 1, 1);
  auto* names = combo(pie, "tjtbtComboBox2", labels, "序号", false, 110);
  // The starting label type shows values, which need no names, so the source of the names is
  // disabled until a type that includes names is chosen.
  names->setEnabled(false);
  g4->addWidget(names, 1, 2);
  g4->setColumnStretch(3, 1);

  l->addWidget(actButton(page, "jstjtButton1", action(f, "jstjt", "生成")));
}

}  // namespace

void buildOptionPages(TForm1* f, QStackedWidget* nb) {
  // Each row ties a fixed page index to an object name and a builder. The rows may stand in any
  // order, because the loop below searches by index, but an index of 22 or more would never be
  // built.
  struct P {
    int index;
    const char* name;
    void (*build)(TForm1*, QWidget*);
  };
  static const P pages[] = {
      {0, "jbtjtitlePage0", buildBasic},     {3, "tjytitlePage3", buildTtest},
      {4, "zjytitlePage4", buildZtest},      {5, "zhjytitlePage5", buildRank},
      {6, "kklqjytitlePage6", buildCochran}, {7, "ycjytitlePage7", buildRuns},
      {9, "fcqxjytitlePage9", buildVariance}, {10, "fcfxtitlePage10", buildAnova},
      {11, "hgfxtitlePage11", buildRegression}, {12, "xgfxtitlePage12", buildCorrelation},
      {13, "scfxtitlePage13", buildSurvival}, {14, "jlfxtitlePage14", buildCluster},
      {20, "sjybtitlePage20", buildRandom},  {21, "tjttitlePage21", buildCharts},
  };
  // A page is made for every index from 0 to 21, even without a table entry, so that page numbers
  // keep matching the tool bar. Index 3 gets tjytitlePage3 and its controls, while index 8 has no
  // entry and becomes an empty page named titlePage8. Skipping the gaps would shift all later
  // pages.
  for (int i = 0; i < 22; ++i) {
    const P* p = nullptr;
    // The loop variable must stay a reference, since p keeps its address after the search and has
    // to point into the static table. There is no early exit, so if two rows had the same index,
    // the later one would win.
    for (const auto& q : pages)
      if (q.index == i) p = &q;
    auto* w = page(nb, p ? QString(p->name) : QString("titlePage%1").arg(i));
    if (p) p->build(f, w);
  }
  // The height is fixed for all pages, whatever their contents ask for, so the sheet below does
  // not jump when the page changes. This is why the builders stack their options no more than two
  // high.
  nb->setFixedHeight(62);
}

}  // namespace nav
