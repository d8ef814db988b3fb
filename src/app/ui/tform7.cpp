/*
 * Builds the settings window, fills it from the "options" section of the ini file and writes it
 * back. The constructor only puts in design values; the first show event runs FormShow, which
 * loads the stored ones, and numbers that are missing or out of range fall back to those main_
 * holds. Edits stay in the controls until Button1Click, which puts them into the ini object,
 * applies them to main_ and saves the file once at the end. Cancelling just closes the window, so
 * main_ and the file stay as they were. Closing also deletes the object, so each opening needs a
 * new one.
 */
#include "app/ui/tform7.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/inifile.h"
#include "app/core/settings.h"
#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"

// ------------------------------------------------------------------ TForm7UpDown

TForm7UpDown::TForm7UpDown(QLineEdit* buddy, int min, int max, int position, QWidget* parent)
    : QWidget(parent), buddy_(buddy), min_(min), max_(max), pos_(position) {
  // The position passed in is not written to the box, so the caller must set matching text.
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  auto* u = new QToolButton(this);
  u->setArrowType(Qt::UpArrow);
  u->setFixedSize(18, 12);
  u->setAutoRepeat(true);
  auto* d = new QToolButton(this);
  d->setArrowType(Qt::DownArrow);
  d->setFixedSize(18, 12);
  d->setAutoRepeat(true);
  v->addWidget(u);
  v->addWidget(d);
  connect(u, &QToolButton::clicked, this, [this] { up(); });
  connect(d, &QToolButton::clicked, this, [this] { down(); });
}

// A change of exactly one counts as an arrow click and is applied to the typed number instead of
// the old position. With pos_ 150 and 20 typed, up() asks for 151, so p becomes 20 + 1 = 21. Other
// requests are taken as they are, and text that is no number leaves the step based on pos_. The
// result is clamped to min_..max_ in each case.
void TForm7UpDown::setPosition(int p) {
  // Starts from the box's text when it holds a number (it can be typed into).
  bool ok = false;
  const int typed = buddy_->text().trimmed().toInt(&ok);
  if (ok && typed != pos_ && p != pos_ && std::abs(p - pos_) == 1) p = typed + (p - pos_);
  pos_ = std::clamp(p, min_, max_);
  buddy_->setText(QString::number(pos_));
}

// ------------------------------------------------------------------- TForm7

namespace {
QLineEdit* numberBox(const char* name, QWidget* parent, bool readOnly) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setReadOnly(readOnly);
  e->setFixedWidth(60);
  e->setAlignment(Qt::AlignRight);
  return e;
}

QCheckBox* check(const char* name, const char* text, bool ticked, QWidget* parent) {
  auto* c = new QCheckBox(QString::fromUtf8(text), parent);
  c->setObjectName(name);
  c->setChecked(ticked);
  return c;
}
}  // namespace

// owner must not be null: FormShow and Button1Click use main_ without a test. It is also the Qt
// parent, so this window is destroyed with it at the latest.
TForm7::TForm7(TForm1* owner)
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      main_(owner) {
  setObjectName("TForm7");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("系统设置");
  resize(627, 406);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(14, 14, 14, 14);
  grid->setHorizontalSpacing(14);
  grid->setVerticalSpacing(10);

  auto* habits = new QGroupBox("使用习惯设置", this);
  habits->setObjectName("GroupBox1");
  auto* hv = new QVBoxLayout(habits);
  gnwzCheckBox1 = check("gnwzCheckBox1", "退出时保存正使用的功能位置", false, habits);
  xsgjlCheckBox1 = check("xsgjlCheckBox1", "显示工具栏", true, habits);
  cdwzCheckBox1 = check("cdwzCheckBox1", "记住二级工具栏使用位置", true, habits);
  zdhCheckBox1 = check("zdhCheckBox1", "窗口最大化显示", false, habits);
  ckwzCheckBox1 = check("ckwzCheckBox1", "保存窗体位置大小", true, habits);
  for (auto* c : {gnwzCheckBox1, xsgjlCheckBox1, cdwzCheckBox1, zdhCheckBox1, ckwzCheckBox1})
    hv->addWidget(c);
  hv->addStretch(1);
  grid->addWidget(habits, 0, 0, 2, 1);

  auto* table = new QGroupBox("表格", this);
  table->setObjectName("GroupBox2");
  auto* tl = new QHBoxLayout(table);
  tl->addWidget(new QLabel("表格默认行数", table));
  bgLabeledEdit1 = numberBox("bgLabeledEdit1", table, false);
  // Limits typing to seven digits, with an empty box allowed; the range 2 to 1000 is applied only
  // when the arrows step or Button1Click saves.
  bgLabeledEdit1->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]{0,7}"), bgLabeledEdit1));
  bgLabeledEdit1->setText("150");
  tl->addWidget(bgLabeledEdit1);
  bgUpDown1 = new TForm7UpDown(bgLabeledEdit1, 2, 1000, 150, table);
  bgUpDown1->setObjectName("bgUpDown1");
  tl->addWidget(bgUpDown1);
  tl->addWidget(new QLabel("(超过后自动增加行数)", table));
  tl->addStretch(1);
  grid->addWidget(table, 0, 1);

  auto* fontBox = new QGroupBox("软件界面字体", this);
  fontBox->setObjectName("GroupBox3");
  auto* fl = new QHBoxLayout(fontBox);
  szfontButton1 = new QPushButton("选择字体", fontBox);
  szfontButton1->setObjectName("szfontButton1");
  connect(szfontButton1, &QPushButton::clicked, this, [this] { szfontButton1Click(); });
  fl->addWidget(szfontButton1);
  fl->addWidget(new QLabel("建议字号9-11", fontBox));
  fl->addStretch(1);
  grid->addWidget(fontBox, 1, 1);

  auto* jgBox = new QGroupBox("结果字体大小", this);
  jgBox->setObjectName("GroupBox4");
  auto* jl = new QHBoxLayout(jgBox);
  jgztTrackBar1 = new QSlider(Qt::Horizontal, jgBox);
  jgztTrackBar1->setObjectName("jgztTrackBar1");
  jgztTrackBar1->setRange(50, 300);
  jgztTrackBar1->setValue(80);
  jl->addWidget(jgztTrackBar1, 1);
  jgztEdit1 = numberBox("jgztEdit1", jgBox, false);
  jgztEdit1->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]{0,6}"), jgztEdit1));
  jgztEdit1->setText("85");
  jl->addWidget(jgztEdit1);
  jl->addWidget(new QLabel("%", jgBox));
  // Connected only here because setRange and setValue above already emit valueChanged, and the
  // slot writes to jgztEdit1, which has no value until it is created.
  connect(jgztTrackBar1, &QSlider::valueChanged, this, [this](int v) { jgztTrackBar1Change(v); });
  // A size typed into the box moves the slider too, without the slider
  // rewriting what was typed (a size below the slider's range stays typed).
  connect(jgztEdit1, &QLineEdit::textEdited, this, [this](const QString& t) {
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok) return;
    const QSignalBlocker quiet(jgztTrackBar1);
    jgztTrackBar1->setValue(v);
  });
  grid->addWidget(jgBox, 2, 0);

  auto* decBox = new QGroupBox("小数位", this);
  decBox->setObjectName("GroupBox5");
  auto* dl = new QGridLayout(decBox);
  // Pointers to the members let one loop create all three rows. The numbering is crossed:
  // wsLabeledEdit1 belongs to wsUpDown3 and wsLabeledEdit3 to wsUpDown1, and FormShow relies on
  // these pairs.
  struct Dec {
    const char* label;
    QLineEdit** edit;
    TForm7UpDown** updown;
    const char* editName;
    const char* udName;
    int design;
  } decs[] = {
      {"检验统计量小数位数", &wsLabeledEdit1, &wsUpDown3, "wsLabeledEdit1", "wsUpDown3", 4},
      {"p值小数位数", &wsLabeledEdit2, &wsUpDown2, "wsLabeledEdit2", "wsUpDown2", 4},
      {"描述性统计量小数位数", &wsLabeledEdit3, &wsUpDown1, "wsLabeledEdit3", "wsUpDown1", 2},
  };
  int r = 0;
  for (const Dec& d : decs) {
    dl->addWidget(new QLabel(QString::fromUtf8(d.label), decBox), r, 0);
    *d.edit = numberBox(d.editName, decBox, true);
    (*d.edit)->setText(QString::number(d.design));
    dl->addWidget(*d.edit, r, 1);
    *d.updown = new TForm7UpDown(*d.edit, 0, 10, d.design, decBox);
    (*d.updown)->setObjectName(d.udName);
    dl->addWidget(*d.updown, r, 2);
    ++r;
  }
  dl->setColumnStretch(3, 1);
  grid->addWidget(decBox, 2, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  Button1 = new QPushButton("保存", this);
  Button1->setObjectName("Button1");
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  Button2 = new QPushButton("取消", this);
  Button2->setObjectName("Button2");
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  bottom->addWidget(Button1);
  bottom->addWidget(Button2);
  grid->addLayout(bottom, 3, 0, 1, 2);
  grid->setRowStretch(2, 1);
}

void TForm7::showEvent(QShowEvent* e) {
  // Only the first show fills the controls; a later one would overwrite edits not yet saved.
  if (!filled_) {
    filled_ = true;
    FormShow();
  }
  if (main_) {
    const QRect m = main_->frameGeometry();
    move(m.center() - QPoint(width() / 2, height() / 2));
  }
  QWidget::showEvent(e);
}

void TForm7::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The type test also guards the pointer: setPalette in the constructor can send a change event
  // before gnwzCheckBox1 is created.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) gnwzCheckBox1->setFocus();
}

void TForm7::FormShow() {
  setFont(main_->font());
  font_changed = false;
  QString path;
  // Without an ini path the close is queued, because this runs inside showEvent and the window
  // must finish showing first.
  if (!main_->getinifn(path)) {
    // Nothing to show: the window closes again.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    return;
  }
  IniFile ini;
  ini.load(path.toStdString());
  const std::string o = "options";
  // Gives the stored number only if it parses and lies within lo..hi; otherwise the fallback,
  // clamped to the same range. A test_dec of 12 is outside 0..10, so the value in main_ is used.
  auto intOr = [&](const char* key, int fallback, int lo, int hi) {
    const auto v = iniInt(ini.read(o, key));
    return v && *v >= lo && *v <= hi ? *v : std::clamp(fallback, lo, hi);
  };
  const int rows = intOr("row_num", main_->row_num, 0, kMaxRowNum);
  bgLabeledEdit1->setText(QString::number(rows));
  bgUpDown1->setPosition(std::clamp(rows, 2, 1000));
  // setPosition writes the clamped number into the box, so a stored 0 would show as 2; this second
  // write shows the stored number again.
  bgLabeledEdit1->setText(QString::number(rows));
  const int decs[3] = {intOr("test_dec", main_->env.dec.test_dec, 0, 10),
                       intOr("p_dec", main_->env.dec.p_dec, 0, 10),
                       intOr("proc_dec", main_->env.dec.proc_dec, 0, 10)};
  wsUpDown3->setPosition(decs[0]);
  wsUpDown2->setPosition(decs[1]);
  wsUpDown1->setPosition(decs[2]);
  // Any text but "0" ticks the box. That matters for menu_pos, where Button1Click stores a submenu
  // code and not just 1.
  auto ticked = [&](const char* key) { return ini.read(o, key) != "0"; };
  gnwzCheckBox1->setChecked(ticked("save_fun"));
  zdhCheckBox1->setChecked(ticked("win_max"));
  xsgjlCheckBox1->setChecked(ticked("toolbar"));
  ckwzCheckBox1->setChecked(ticked("pos"));
  cdwzCheckBox1->setChecked(ticked("menu_pos"));
  const std::string jg = ini.read(o, "font_size_jg", "85");
  const auto jgv = iniInt(jg);
  const int jgSize = jgv && *jgv >= 1 && *jgv <= 300 ? *jgv : main_->env.font_size_jg;
  jgztTrackBar1->setValue(jgSize);   // also writes the edit
  // Needed besides the slider: a size of 30 makes the slider stop at 50 and write 50, and a size
  // of 80 equals its starting value, so no signal comes and the box would keep 85.
  jgztEdit1->setText(QString::number(jgSize));
}

void TForm7::jgztTrackBar1Change(int value) { jgztEdit1->setText(QString::number(value)); }

// Only records the choice and previews it on the button; main_ and the file change in
// Button1Click, so cancelling drops it.
void TForm7::chooseFont(const QFont& f, const QColor& color) {
  chosen_ = f;
  chosen_color_ = color;
  szfontButton1->setFont(f);
  font_changed = true;
}

void TForm7::szfontButton1Click() {
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, main_->font(), this, "选择字体");
  if (ok) chooseFont(f, main_->palette().color(QPalette::WindowText));
}

// Returns true only after the file is saved; a failure keeps the window open so the user can try
// again. The ini.write calls change the loaded object, and ini.save near the end writes them out
// together.
bool TForm7::Button1Click() {
  QString path;
  if (!main_->getinifn(path)) return false;
  IniFile ini;
  if (!ini.load(path.toStdString())) {
    // Writing over a file that could not be read would lose its other lines.
    zmsg::show(this, "保存失败", zmsg::Kind::Error);
    return false;
  }
  const std::string o = "options";

  if (gnwzCheckBox1->isChecked()) {
    main_->save_fun = "1";
    ini.write(o, "save_fun", "1");
  } else {
    main_->save_fun = "0";
    ini.write(o, "save_fun", "0");
    ini.write(o, "fun_num", "1");
  }
  if (zdhCheckBox1->isChecked()) {
    ini.write(o, "win_max", "1");
    main_->showMaximized();
  } else {
    ini.write(o, "win_max", "0");
    if (main_->isMaximized()) main_->showNormal();
  }
  ini.write(o, "toolbar", xsgjlCheckBox1->isChecked() ? "1" : "0");
  main_->topPanel1->setVisible(xsgjlCheckBox1->isChecked());
  if (ckwzCheckBox1->isChecked()) {
    main_->pos = "1";
    const QRect r = main_->formRect();
    ini.write(o, "pos", "1");
    ini.write(o, "pos_Top", std::to_string(r.top()));
    ini.write(o, "pos_Left", std::to_string(r.left()));
    ini.write(o, "pos_Width", std::to_string(r.width()));
    ini.write(o, "pos_Height", std::to_string(r.height()));
  } else {
    main_->pos = "0";
    ini.write(o, "pos", "0");
    for (const char* k : {"pos_Top", "pos_Left", "pos_Width", "pos_Height"}) ini.write(o, k, "");
  }
  if (cdwzCheckBox1->isChecked()) {
    const int f = main_->fun_cur;
    // An index outside 0..kSubmenuSize - 1 gives 1 instead of reading past submenu_pos. 0 is the
    // mark of the unticked box, which FormShow tests for.
    const int code = f >= 0 && f < kSubmenuSize ? main_->submenu_pos[f] : 1;
    ini.write(o, "menu_pos", std::to_string(code));
    main_->remember_flag = 1;
  } else {
    ini.write(o, "menu_pos", "0");
    main_->remember_flag = 0;
  }
  // Row count: an integer within 2..1000; the sheet never loses rows that hold data.
  if (const auto rows = iniInt(bgLabeledEdit1->text().toStdString())) {
    const int n = std::clamp(*rows, 2, 1000);
    bgLabeledEdit1->setText(QString::number(n));
    ini.write(o, "row_num", std::to_string(n));
    main_->row_num = n;
    // Two rows more than the setting: 5000 typed becomes n = 1000 and total = 1002, or 1500 if the
    // sheet reports 1500 rows with data. Both callbacks are optional and tested before the call.
    int total = n + 2;
    if (main_->sheetRowsWithData) total = std::max(total, main_->sheetRowsWithData());
    if (main_->setSheetRowCount) main_->setSheetRowCount(total);
  }
  // These boxes are read-only and filled by controls limited to 0..10, so toInt needs no check.
  ini.write(o, "test_dec", wsLabeledEdit1->text().toStdString());
  ini.write(o, "p_dec", wsLabeledEdit2->text().toStdString());
  ini.write(o, "proc_dec", wsLabeledEdit3->text().toStdString());
  main_->env.dec.test_dec = wsLabeledEdit1->text().toInt();
  main_->env.dec.p_dec = wsLabeledEdit2->text().toInt();
  main_->env.dec.proc_dec = wsLabeledEdit3->text().toInt();
  if (font_changed) {
    const std::string family = chosen_.family().toStdString();
    ini.write(o, "font_name", family);
    ini.write(o, "font_size", std::to_string(chosen_.pointSize()));
    // Packs red into the low byte, green into the next and blue above it: (16, 32, 48) gives 16 +
    // 8192 + 3145728 = 3153936.
    const int colour = chosen_color_.red() | (chosen_color_.green() << 8) | (chosen_color_.blue() << 16);
    ini.write(o, "font_color", std::to_string(colour));
    if (safeFontName(family)) main_->env.font_name = family;
    ini.write(o, "font_style", fontStyleText(chosen_.bold(), chosen_.italic(), chosen_.underline(),
                                             chosen_.strikeOut()));
    setFont(chosen_);
    main_->applyInterfaceFont(chosen_, chosen_color_);
  }
  if (const auto jg = iniInt(jgztEdit1->text().toStdString())) {
    // Only this setting is skipped when out of range: 301 brings a warning, the stored size stays
    // and the other settings are still saved. Text that is no integer is skipped without a
    // message.
    if (*jg < 1 || *jg > 300) {
      zmsg::show(this, "结果字体大小不在范围", zmsg::Kind::Warning);
    } else {
      ini.write(o, "font_size_jg", std::to_string(*jg));
      main_->env.font_size_jg = *jg;
    }
  }
  if (!ini.save()) {
    zmsg::show(this, "保存失败", zmsg::Kind::Error);
    return false;
  }
  zmsg::show(this, "保存成功");
  close();
  return true;
}

void TForm7::Button2Click() { close(); }

void TForm7::closeEvent(QCloseEvent* e) {
  hide();
  e->accept();
}
