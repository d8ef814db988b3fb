// The four sample-size pages: compute actions, clear buttons, the focus of
// the known-means / difference radio buttons.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"
#include "design/sample_size.h"

namespace {

std::string boxText(TForm1* f, const QString& name) {
  auto* e = f->w<QLineEdit>(name);
  return e ? e->text().toStdString() : std::string();
}

std::string comboText(TForm1* f, const QString& name) {
  auto* c = f->w<QComboBox>(name);
  return c ? c->currentText().toStdString() : std::string();
}

void setBox(TForm1* f, const QString& name, const QString& text) {
  if (auto* e = f->w<QLineEdit>(name)) e->setText(text);
}

bool checked(TForm1* f, const char* name) {
  auto* r = f->w<QRadioButton>(name);
  return r && r->isChecked();
}

// The page with the boxes of `stem` ("ybldybjs", ...): reads it, computes,
// fills the result boxes and shows the report; a refusal empties the result
// boxes (they never show sizes of other inputs) and leaves the report, which
// names its own inputs.
void runPage(TForm1* f, SizeDesign d, const QString& stem) {
  SizeInput in;
  in.design = d;
  in.alpha = comboText(f, stem + "ComboBox1");
  in.beta = comboText(f, stem + "ComboBox2");
  in.sides = comboText(f, stem + "ComboBox3");
  in.first = boxText(f, stem + "Edit1");
  in.second = boxText(f, stem + "Edit2");
  in.delta = boxText(f, stem + "Edit3");
  in.sigma = boxText(f, stem + "Edit4");
  in.ratio = boxText(f, stem + "Edit7");
  if (d == SizeDesign::OneMean) in.knownMeans = checked(f, "ybldybjsRadioButton1");
  if (d == SizeDesign::TwoMeans) in.knownMeans = checked(f, "ybllybjsRadioButton1");
  const SizeResult r = sampleSize(in, f->env);
  if (!r.res.ok) {
    setBox(f, stem + "Edit5", QString());
    if (d == SizeDesign::TwoMeans || d == SizeDesign::TwoRates) setBox(f, stem + "Edit6", QString());
    zmsg::show(f, QString::fromStdString(r.res.message), zmsg::Kind::Warning);
    return;
  }
  setBox(f, stem + "Edit5", QString::number(r.n1));
  if (d == SizeDesign::TwoMeans || d == SizeDesign::TwoRates)
    setBox(f, stem + "Edit6", QString::number(r.n2));
  f->setjg(r.res.html);
}

// The clear buttons: lists back to 0.05 / 0.20 / 双侧, boxes emptied, the
// ratio back to 1; focus and radio buttons stay.
void clearPage(TForm1* f, const QString& stem, std::initializer_list<int> boxes, bool ratio) {
  if (auto* c = f->w<QComboBox>(stem + "ComboBox1")) c->setCurrentText("0.05");
  if (auto* c = f->w<QComboBox>(stem + "ComboBox2")) c->setCurrentText("0.20");
  if (auto* c = f->w<QComboBox>(stem + "ComboBox3")) c->setCurrentText("双侧");
  for (int i : boxes)
    if (auto* e = f->w<QLineEdit>(stem + "Edit" + QString::number(i))) e->clear();
  if (ratio) setBox(f, stem + "Edit7", "1");
  f->clearjg();
}

}  // namespace

void TForm1::jsybldybjsExecute() { runPage(this, SizeDesign::OneMean, "ybldybjs"); }
void TForm1::jsybldyblExecute() { runPage(this, SizeDesign::OneRate, "ybldybl"); }
void TForm1::jsybllybjsExecute() { runPage(this, SizeDesign::TwoMeans, "ybllybjs"); }
void TForm1::jsybllyblExecute() { runPage(this, SizeDesign::TwoRates, "ybllybl"); }

void TForm1::ybldybjsButton2Click() { clearPage(this, "ybldybjs", {1, 2, 3, 4, 5}, false); }
void TForm1::ybldyblButton2Click() { clearPage(this, "ybldybl", {1, 2, 5}, false); }
void TForm1::ybllybjsButton2Click() { clearPage(this, "ybllybjs", {1, 2, 3, 4, 5, 6}, true); }
void TForm1::ybllyblButton2Click() { clearPage(this, "ybllybl", {1, 2, 5, 6}, true); }

void TForm1::designInit() {
  const std::pair<const char*, void (TForm1::*)()> actions[] = {
      {"jsybldybjs", &TForm1::jsybldybjsExecute},
      {"jsybldybl", &TForm1::jsybldyblExecute},
      {"jsybllybjs", &TForm1::jsybllybjsExecute},
      {"jsybllybl", &TForm1::jsybllyblExecute}};
  for (const auto& [name, fn] : actions)
    if (auto* a = w<QAction>(name)) connect(a, &QAction::triggered, this, guarded(fn));
  const std::pair<const char*, void (TForm1::*)()> buttons[] = {
      {"ybldybjsButton2", &TForm1::ybldybjsButton2Click},
      {"ybldyblButton2", &TForm1::ybldyblButton2Click},
      {"ybllybjsButton2", &TForm1::ybllybjsButton2Click},
      {"ybllyblButton2", &TForm1::ybllyblButton2Click}};
  for (const auto& [name, fn] : buttons)
    if (auto* b = w<QPushButton>(name)) connect(b, &QPushButton::clicked, this, guarded(fn));

  // A radio button that becomes checked puts the focus on its first box.
  const std::pair<const char*, const char*> radios[] = {
      {"ybldybjsRadioButton1", "ybldybjsEdit1"}, {"ybldybjsRadioButton2", "ybldybjsEdit3"},
      {"ybllybjsRadioButton1", "ybllybjsEdit1"}, {"ybllybjsRadioButton2", "ybllybjsEdit3"}};
  for (const auto& [radio, box] : radios)
    if (auto* r = w<QRadioButton>(radio)) {
      const QString target = box;
      connect(r, &QRadioButton::toggled, this, [this, target](bool on) {
        if (!on) return;
        if (auto* e = w<QLineEdit>(target)) {
          e->setVisible(true);   // the mode switch may not have shown it yet
          e->setFocus();
        }
      });
    }

  randomInit();
  tablesInit();
}
