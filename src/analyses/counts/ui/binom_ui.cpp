// Handlers of the binomial and Poisson distribution pages.
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include "analyses/counts/binomial.h"
#include "analyses/counts/poisson.h"
#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"

namespace {

// Looks for a line edit first and then for a combo box, so callers need not know which kind a name
// is. A name that matches neither reads like an empty box.
std::string text(TForm1* f, const char* name) {
  if (auto* e = f->w<QLineEdit>(name)) return e->text().toStdString();
  if (auto* c = f->w<QComboBox>(name)) return c->currentText().toStdString();
  return {};
}

// A missing button counts as not chosen.
bool checked(TForm1* f, const char* name) {
  auto* r = f->w<QRadioButton>(name);
  return r && r->isChecked();
}

// Selects the box's text, as Tab does, so that typing replaces an earlier value.
void focus(TForm1* f, const char* name) {
  if (auto* x = f->w<QWidget>(name)) x->setFocus(Qt::TabFocusReason);
}

// Clears line edits only; a combo box named here would be skipped, which is why the interval tabs
// reset their level separately.
void empty(TForm1* f, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (auto* e = f->w<QLineEdit>(n)) e->clear();
}

// The -1 for a missing tab control matches no case in the compute handlers, so nothing is
// computed.
int tabIndex(TForm1* f, const char* name) {
  auto* t = f->w<QTabWidget>(name);
  return t ? t->currentIndex() : -1;
}

// A refusal in a message box (the report stays), or the report.
void showResult(TForm1* f, const AnalysisResult& r) {
  // A message takes precedence over the report, even if the result is also marked ok. A result
  // with neither leaves the screen as it is.
  if (!r.message.empty())
    zmsg::show(f, QString::fromStdString(r.message), zmsg::Kind::Warning);
  else if (r.ok)
    f->setjg(r.html);
}

// Enter, Down and Up in the boxes of the two pages.  A target "" does
// nothing (the key passes on); "run" executes the page's compute action.
struct KeyStep {
  // Object name of the line edit whose keys this row handles.
  const char* box;
  const char* enter;
  const char* down;
  const char* up;
};

// One row per input box; the interval output boxes exfbEdit6 and bsfbEdit5 have none. Enter in the
// last input of a tab computes, while Up leads back one box: from exfbEdit8, Enter and Down go to
// exfbEdit9 and Up goes to exfbEdit7. The key filters keep pointers into this array, so it has to
// outlive the form.
const KeyStep kSteps[] = {
    {"exfbEdit1", "exfbEdit2", "exfbEdit2", ""},
    {"exfbEdit2", "exfbEdit3", "exfbEdit3", ""},
    {"exfbEdit3", "run", "", "exfbEdit2"},
    {"exfbEdit4", "exfbEdit5", "exfbEdit5", ""},
    {"exfbEdit5", "run", "", "exfbEdit4"},
    {"exfbEdit7", "exfbEdit8", "exfbEdit8", ""},
    {"exfbEdit8", "exfbEdit9", "exfbEdit9", "exfbEdit7"},
    {"exfbEdit9", "run", "", "exfbEdit8"},
    {"exfbEdit10", "exfbEdit11", "exfbEdit11", ""},
    {"exfbEdit11", "exfbEdit12", "exfbEdit12", "exfbEdit10"},
    {"exfbEdit12", "exfbEdit13", "exfbEdit13", "exfbEdit11"},
    {"exfbEdit13", "run", "", "exfbEdit12"},
    {"bsfbEdit1", "run", "", ""},
    {"bsfbEdit2", "bsfbEdit3", "bsfbEdit3", ""},
    {"bsfbEdit3", "run", "", "bsfbEdit2"},
    {"bsfbEdit4", "run", "", ""},
    {"bsfbEdit6", "bsfbEdit7", "bsfbEdit7", ""},
    {"bsfbEdit7", "bsfbEdit8", "bsfbEdit8", "bsfbEdit6"},
    {"bsfbEdit8", "run", "", "bsfbEdit7"},
    {"bsfbEdit9", "bsfbEdit10", "bsfbEdit10", ""},
    {"bsfbEdit10", "bsfbEdit11", "bsfbEdit11", "bsfbEdit9"},
    {"bsfbEdit11", "bsfbEdit12", "bsfbEdit12", "bsfbEdit10"},
    {"bsfbEdit12", "run", "", "bsfbEdit11"},
};

// Key filter for a single box, holding its row of the step table. The form is its QObject parent
// and deletes it.
class DistribKeys : public QObject {
 public:
  DistribKeys(TForm1* f, const KeyStep* step) : QObject(f), f_(f), step_(step) {}

  bool eventFilter(QObject*, QEvent* ev) override {
    // This test must precede the cast below, which is valid only for key events. Returning false
    // lets the box handle the event itself.
    if (ev->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(ev)->key();
    // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter; both count.
    // Other keys get the empty target, so ordinary typing reaches the box.
    const char* target = key == Qt::Key_Return || key == Qt::Key_Enter ? step_->enter
                         : key == Qt::Key_Down                       ? step_->down
                         : key == Qt::Key_Up                         ? step_->up
                                                                     : "";
    if (!*target) return false;
    if (std::string_view(target) != "run") {
      focus(f_, target);
      return true;
    }
    // The name prefix decides the page: exfb boxes trigger jsexfb, the remaining rows jsbsfb. A
    // new row with another prefix would therefore compute the Poisson page.
    const bool binomial = std::string_view(step_->box).starts_with("exfb");
    // The mean box computes only while its radio button is chosen.
    if (std::string_view(step_->box) == "bsfbEdit1" && !checked(f_, "bsfbglRadioButton1"))
      return true;
    // Triggering the action, not calling the handler directly, takes the same guarded route that
    // distribInit connects.
    if (auto* a = f_->w<QAction>(binomial ? "jsexfb" : "jsbsfb")) a->trigger();
    return true;
  }

 private:
  TForm1* f_;
  const KeyStep* step_;
};

}  // namespace

// ---------------------------------------------------------------- binomial

void TForm1::jsexfbExecute() {
  // Only the visible tab is computed; the inputs of the other tabs are not read.
  switch (tabIndex(this, "exfbPageControl1")) {
    case 0:
      showResult(this, binomialProbabilities(text(this, "exfbEdit1"), text(this, "exfbEdit2"),
                                       text(this, "exfbEdit3"),
                                       checked(this, "exfbglRadioButton2"), env));
      break;
    case 1: {
      const RateInterval r = binomialInterval(text(this, "exfbComboBox1"), text(this, "exfbEdit4"),
                                              text(this, "exfbEdit5"), env);
      // the interval box never keeps the interval of other inputs
      if (auto* e = w<QLineEdit>("exfbEdit6"))
        e->setText(r.res.ok ? QString::fromStdString(r.box) : QString());
      // Shown last, so that on a refusal the old interval is already gone when the message
      // appears.
      showResult(this, r.res);
      break;
    }
    case 2:
      // exfbEdit9 holds either a number of positives or a probability, and the flag says which. It
      // is true unless the second radio button is chosen, so the count reading is the default.
      showResult(this, binomialOneSample(text(this, "exfbEdit7"), text(this, "exfbEdit8"),
                                   text(this, "exfbEdit9"), !checked(this, "exfbyblRadioButton2"),
                                   env));
      break;
    case 3:
      showResult(this, binomialTwoSamples(text(this, "exfbEdit10"), text(this, "exfbEdit11"),
                                    text(this, "exfbEdit12"), text(this, "exfbEdit13"), env));
      break;
    default:
      break;
  }
}

void TForm1::exfbPageControl1Change(int index) {
  static const char* first[4] = {"exfbEdit1", "exfbEdit4", "exfbEdit7", "exfbEdit10"};
  // Qt reports index -1 when no tab is current, hence the lower bound.
  if (index >= 0 && index < 4) focus(this, first[index]);
}

void TForm1::exfbqcButton1Click() {
  empty(this, {"exfbEdit1", "exfbEdit2", "exfbEdit3"});
  focus(this, "exfbEdit1");
  clearjg();
}

void TForm1::exfbqcButton2Click() {
  empty(this, {"exfbEdit4", "exfbEdit5", "exfbEdit6"});
  // The level goes back to 0.95 as well, since the next computation reads whatever text the combo
  // box holds.
  if (auto* c = w<QComboBox>("exfbComboBox1")) c->setEditText("0.95");
  focus(this, "exfbEdit4");
  clearjg();
}

void TForm1::exfbqcButton3Click() {
  empty(this, {"exfbEdit7", "exfbEdit8", "exfbEdit9"});
  focus(this, "exfbEdit7");
  clearjg();
}

void TForm1::exfbqcButton4Click() {
  empty(this, {"exfbEdit10", "exfbEdit11", "exfbEdit12", "exfbEdit13"});
  focus(this, "exfbEdit10");
  clearjg();
}

void TForm1::exfbyblRadioButton1Change() {
  // toggled fires for the button being switched off as well as for the one switched on. Only the
  // chosen button goes on, so the caption is not overwritten by the one just left.
  if (!checked(this, "exfbyblRadioButton1")) return;
  if (auto* l = w<QLabel>("exfbyblLabel3")) l->setText("样本阳性数");
  for (const char* n : {"exfbyblLabel2", "exfbEdit8", "exfbyblLabel3", "exfbEdit9"})
    if (auto* x = w<QWidget>(n)) x->setVisible(true);
}

void TForm1::exfbyblRadioButton2Change() {
  // Same rule as for the first button: the call made when this one is switched off does nothing.
  if (!checked(this, "exfbyblRadioButton2")) return;
  if (auto* l = w<QLabel>("exfbyblLabel3")) l->setText("样本阳性概率");
  for (const char* n : {"exfbyblLabel2", "exfbEdit8", "exfbyblLabel3", "exfbEdit9"})
    if (auto* x = w<QWidget>(n)) x->setVisible(true);
}

// ---------------------------------------------------------------- Poisson

void TForm1::jsbsfbExecute() {
  switch (tabIndex(this, "bsfbPageControl1")) {
    case 0:
      showResult(this, poissonProbabilities(checked(this, "bsfbglRadioButton1"),
                                      text(this, "bsfbEdit1"), text(this, "bsfbEdit2"),
                                      text(this, "bsfbEdit3"), env));
      break;
    case 1: {
      // Gives poissonInterval access to the hidden grid, with row k + 1 for the count k: the 95%
      // limits of count 7 are in row 8, columns 1 and 2. A missing grid or cell reads as empty
      // text.
      auto cell = [this](int row, int col) {
        const QTableWidgetItem* it = bsGrid1 ? bsGrid1->item(row, col) : nullptr;
        return it ? it->text().toStdString() : std::string();
      };
      const CountInterval r =
          poissonInterval(text(this, "bsfbComboBox1"), text(this, "bsfbEdit4"), cell, env);
      // the interval box and its method never keep those of other inputs
      if (auto* e = w<QLineEdit>("bsfbEdit5"))
        e->setText(r.res.ok ? QString::fromStdString(r.box) : QString());
      if (auto* l = w<QLabel>("bssmLabel1"))
        l->setText(r.res.ok ? QString::fromStdString(r.method) : QString());
      showResult(this, r.res);
      break;
    }
    case 2:
      showResult(this, poissonOneSample(text(this, "bsfbEdit6"), text(this, "bsfbEdit7"),
                                  text(this, "bsfbEdit8"), env));
      break;
    case 3:
      showResult(this, poissonTwoSamples(text(this, "bsfbEdit9"), text(this, "bsfbEdit10"),
                                   text(this, "bsfbEdit11"), text(this, "bsfbEdit12"), env));
      break;
    default:
      break;
  }
}

void TForm1::bsfbPageControl1Change(int index) {
  // Indexed by tab. bsfbEdit5 is absent because it shows the computed interval and is not an
  // input.
  static const char* first[4] = {"bsfbEdit1", "bsfbEdit4", "bsfbEdit6", "bsfbEdit9"};
  if (index >= 0 && index < 4) focus(this, first[index]);
}

// Despite its name this clears the first Poisson tab. Focus stays where it is; which of the boxes
// can take it depends on the radio buttons.
void TForm1::exfbqcButton5Click() {
  empty(this, {"bsfbEdit1", "bsfbEdit2", "bsfbEdit3"});
  clearjg();
}

// Also belongs to the Poisson page. The method label is cleared together with the interval, since
// it describes how that interval was obtained.
void TForm1::exfbqcButton6Click() {
  empty(this, {"bsfbEdit4", "bsfbEdit5"});
  if (auto* l = w<QLabel>("bssmLabel1")) l->clear();
  if (auto* c = w<QComboBox>("bsfbComboBox1")) c->setEditText("0.95");
  focus(this, "bsfbEdit4");
  clearjg();
}

void TForm1::exfbqcButton7Click() {
  empty(this, {"bsfbEdit6", "bsfbEdit7", "bsfbEdit8"});
  focus(this, "bsfbEdit6");
  clearjg();
}

void TForm1::bsfbqcButton8Click() {
  empty(this, {"bsfbEdit9", "bsfbEdit10", "bsfbEdit11", "bsfbEdit12"});
  focus(this, "bsfbEdit9");
  clearjg();
}

void TForm1::bsfbglRadioButton1Change() {
  // There is no early return here, unlike in the exfbybl handlers: the call on switching off is
  // what disables the box.
  if (auto* e = w<QLineEdit>("bsfbEdit1")) e->setEnabled(checked(this, "bsfbglRadioButton1"));
}

void TForm1::bsfbglRadioButton2Change() {
  // Counterpart of the first button: the boxes for pi and n are usable only while lambda is to be
  // derived from them.
  const bool on = checked(this, "bsfbglRadioButton2");
  for (const char* n : {"bsfbEdit2", "bsfbEdit3"})
    if (auto* e = w<QLineEdit>(n)) e->setEnabled(on);
}

// ---------------------------------------------------------------- set-up

void TForm1::distribInit() {
  // Has to be filled before the interval tab computes, because the limits are looked up in this
  // grid. It stays hidden, belongs to the form, and takes ownership of the items set below. Its 52
  // rows are the headings and the counts 0 to 50.
  bsGrid1 = new QTableWidget(kPoissonGridRows, kPoissonGridCols, this);
  bsGrid1->setObjectName("bsGrid1");
  bsGrid1->setVisible(false);
  for (int r = 0; r < kPoissonGridRows; ++r)
    for (int c = 0; c < kPoissonGridCols; ++c)
      bsGrid1->setItem(r, c, new QTableWidgetItem(QString::fromStdString(poissonLimitCell(r, c))));

  const std::pair<const char*, void (TForm1::*)()> actions[] = {
      {"jsexfb", &TForm1::jsexfbExecute}, {"jsbsfb", &TForm1::jsbsfbExecute}};
  // A page without one of these actions simply goes unconnected. Running the set-up twice would
  // connect the handlers twice and compute twice per trigger.
  for (const auto& [name, fn] : actions)
    if (auto* a = w<QAction>(name)) connect(a, &QAction::triggered, this, guarded(fn));

  const std::pair<const char*, void (TForm1::*)()> buttons[] = {
      {"exfbqcButton1", &TForm1::exfbqcButton1Click}, {"exfbqcButton2", &TForm1::exfbqcButton2Click},
      {"exfbqcButton3", &TForm1::exfbqcButton3Click}, {"exfbqcButton4", &TForm1::exfbqcButton4Click},
      {"exfbqcButton5", &TForm1::exfbqcButton5Click}, {"exfbqcButton6", &TForm1::exfbqcButton6Click},
      {"exfbqcButton7", &TForm1::exfbqcButton7Click}, {"bsfbqcButton8", &TForm1::bsfbqcButton8Click}};
  for (const auto& [name, fn] : buttons)
    if (auto* b = w<QPushButton>(name)) connect(b, &QPushButton::clicked, this, fn);

  const std::pair<const char*, void (TForm1::*)()> radios[] = {
      {"exfbyblRadioButton1", &TForm1::exfbyblRadioButton1Change},
      {"exfbyblRadioButton2", &TForm1::exfbyblRadioButton2Change},
      {"bsfbglRadioButton1", &TForm1::bsfbglRadioButton1Change},
      {"bsfbglRadioButton2", &TForm1::bsfbglRadioButton2Change}};
  for (const auto& [name, fn] : radios)
    if (auto* r = w<QRadioButton>(name)) connect(r, &QRadioButton::toggled, this, fn);

  // Connecting does not emit the signal, so the tab already showing gets no focus change from
  // this.
  if (auto* t = w<QTabWidget>("exfbPageControl1"))
    connect(t, &QTabWidget::currentChanged, this, &TForm1::exfbPageControl1Change);
  if (auto* t = w<QTabWidget>("bsfbPageControl1"))
    connect(t, &QTabWidget::currentChanged, this, &TForm1::bsfbPageControl1Change);

  // The loop variable must remain a reference: each filter stores its address, and the address of
  // a copy would dangle after the iteration.
  for (const KeyStep& s : kSteps)
    if (auto* e = w<QLineEdit>(s.box)) e->installEventFilter(new DistribKeys(this, &s));
}
