/*
 * Connects the two-by-two table pages and the P-value page of the main form to their computations.
 * Each compute handler reads its input boxes as text, passes them with settings from env to a
 * calculation function, and writes the returned boxes, message or report back to the form. Widgets
 * are looked up by name, and the helpers skip a name that is not found. countsInit must run before
 * the actions and clear buttons have any effect.
 */
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include "analyses/counts/chisq_calc.h"
#include "analyses/counts/fisher.h"
#include "analyses/counts/twobytwo.h"
#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"

namespace {

// A missing box reads as an empty string, so the calculation cannot tell it from a box left blank.
std::string boxText(TForm1* f, const char* name) {
  auto* e = f->w<QLineEdit>(name);
  return e ? e->text().toStdString() : std::string();
}

// Boxes that the list does not name keep their text, so a result with an empty list changes
// nothing on the page.
void setBoxes(TForm1* f, const std::vector<std::pair<std::string, std::string>>& boxes) {
  for (const auto& [name, text] : boxes)
    if (auto* e = f->w<QLineEdit>(QString::fromStdString(name)))
      e->setText(QString::fromStdString(text));
}

void clearBoxes(TForm1* f, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (auto* e = f->w<QLineEdit>(n)) e->clear();
}

// The box's text is selected, as Tab does, so that the next table typed
// replaces the last one instead of being appended to it.
void focusBox(TForm1* f, const char* name) {
  if (auto* e = f->w<QLineEdit>(name)) e->setFocus(Qt::TabFocusReason);
}

// Shows an input format's outcome: the boxes, then the message or the report.
void showForm(TForm1* f, const TwoByTwoForm& r) {
  // The boxes are filled even when a message follows. A message suppresses the report although ok
  // may be set, and a result with neither shows only its boxes.
  setBoxes(f, r.boxes);
  if (!r.res.message.empty())
    zmsg::show(f, QString::fromStdString(r.res.message), zmsg::Kind::Warning);
  else if (r.res.ok)
    f->setjg(r.res.html);
}

}  // namespace

void TForm1::jssgbgsExecute() {
  const TwoByTwoForm r = sgbgsCompute(boxText(this, "sgbgsEdit1"), boxText(this, "sgbgsEdit2"),
                                      boxText(this, "sgbgsEdit4"), boxText(this, "sgbgsEdit5"), env);
  // A box that holds no number computes nothing and leaves the report as it
  // was; once the four cells are read (the margins filled) the viewer is
  // emptied for the outcome.
  if (!r.boxes.empty()) clearjg();
  showForm(this, r);
  // The focus returns to the first box whatever the outcome, unlike the two handlers below, which
  // move it only on success.
  focusBox(this, "sgbgsEdit1");
}

void TForm1::jsfssgsExecute() {
  // The old report goes before the computation, so a refused input leaves the viewer empty.
  clearjg();
  const TwoByTwoForm r = fssgsCompute(boxText(this, "fssgsEdit1"), boxText(this, "fssgsEdit2"),
                                      boxText(this, "fssgsEdit4"), boxText(this, "fssgsEdit5"), env);
  showForm(this, r);
  // After a refusal the focus stays where it was, so the typed entries can be corrected.
  if (r.res.ok) focusBox(this, "fssgsEdit1");
}

void TForm1::jsfslgsExecute() {
  clearjg();
  // The four inputs here are boxes 1, 2, 5 and 6, not 1, 2, 4 and 5 as on the other pages.
  const TwoByTwoForm r = fslgsCompute(boxText(this, "fslgsEdit1"), boxText(this, "fslgsEdit2"),
                                      boxText(this, "fslgsEdit5"), boxText(this, "fslgsEdit6"), env);
  showForm(this, r);
  if (r.res.ok) focusBox(this, "fslgsEdit1");
}

void TForm1::jszjglExecute() {
  clearjg();
  const FisherPageResult r = fisherPage(boxText(this, "fisherEdit1"), boxText(this, "fisherEdit2"),
                                        boxText(this, "fisherEdit4"), boxText(this, "fisherEdit5"),
                                        env);
  if (!r.res.message.empty())
    zmsg::show(this, QString::fromStdString(r.res.message), zmsg::Kind::Warning);
  setBoxes(this, r.boxes);
  // Tested apart from the message, so one run can give both a warning and a report; showForm would
  // show only the warning.
  if (!r.res.html.empty()) setjg(r.res.html);
  focusBox(this, "fisherEdit1");
}

// Leaves the report viewer alone: the result goes to the P box, and each message is shown in turn
// after that box is updated.
void TForm1::jskfpzExecute() {
  const ChisqPResult r = kfpzCompute(boxText(this, "kfpzEdit1"), boxText(this, "kfpzEdit2"),
                                     env.dec.p_dec);
  // The P box never keeps a value of other inputs: a refusal empties it.
  if (auto* e = w<QLineEdit>("kfpzEdit3")) e->setText(r.ok ? QString::fromStdString(r.p) : QString());
  for (const auto& m : r.messages) zmsg::show(this, QString::fromStdString(m), zmsg::Kind::Warning);
}

void TForm1::qcsgbgsbutton1Click() {
  clearBoxes(this, {"sgbgsEdit1", "sgbgsEdit2", "sgbgsEdit4", "sgbgsEdit5", "sgbgsEdit3",
                    "sgbgsEdit6", "sgbgsEdit7", "sgbgsEdit8", "sgbgsEdit9"});
  focusBox(this, "sgbgsEdit1");
  clearjg();
}

void TForm1::qcfssgsbutton1Click() {
  clearBoxes(this, {"fssgsEdit1", "fssgsEdit2", "fssgsEdit4", "fssgsEdit5", "fssgsEdit3",
                    "fssgsEdit6", "fssgsEdit7", "fssgsEdit8", "fssgsEdit9"});
  focusBox(this, "fssgsEdit1");
  clearjg();
}

void TForm1::qcfslgsbutton1Click() {
  clearBoxes(this, {"fslgsEdit1", "fslgsEdit2", "fslgsEdit5", "fslgsEdit6", "fslgsEdit3",
                    "fslgsEdit7", "fslgsEdit4", "fslgsEdit8", "fslgsEdit9", "fslgsEdit10",
                    "fslgsEdit11"});
  focusBox(this, "fslgsEdit1");
  clearjg();
}

void TForm1::qcfisherbutton1Click() {
  clearBoxes(this, {"fisherEdit1", "fisherEdit2", "fisherEdit4", "fisherEdit5"});
  focusBox(this, "fisherEdit1");
  // These five are boxes that jszjglExecute does not read; the four it reads were emptied above.
  clearBoxes(this, {"fisherEdit3", "fisherEdit6", "fisherEdit7", "fisherEdit8", "fisherEdit9"});
  clearjg();
}

// Call this once per form: a second call would add second connections, and one click would then
// run its handler twice.
void TForm1::countsInit() {
  const std::pair<const char*, void (TForm1::*)()> actions[] = {
      {"jssgbgs", &TForm1::jssgbgsExecute}, {"jsfssgs", &TForm1::jsfssgsExecute},
      {"jsfslgs", &TForm1::jsfslgsExecute}, {"jszjgl", &TForm1::jszjglExecute},
      {"jskfpz", &TForm1::jskfpzExecute}};
  // Compute actions go through guarded, while the clear buttons below are connected directly.
  for (const auto& [name, fn] : actions)
    if (auto* a = w<QAction>(name)) connect(a, &QAction::triggered, this, guarded(fn));
  const std::pair<const char*, void (TForm1::*)()> buttons[] = {
      {"qcsgbgsbutton1", &TForm1::qcsgbgsbutton1Click},
      {"qcfssgsbutton1", &TForm1::qcfssgsbutton1Click},
      {"qcfslgsbutton1", &TForm1::qcfslgsbutton1Click},
      {"qcfisherbutton1", &TForm1::qcfisherbutton1Click}};
  for (const auto& [name, fn] : buttons)
    if (auto* b = w<QPushButton>(name)) connect(b, &QPushButton::clicked, this, fn);
}
