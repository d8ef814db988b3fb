#include "app/ui/nav_keys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <vector>

#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"

namespace {

// A chain of input boxes: Enter / Down to the next, Up to the previous;
// Enter in the last box runs the page's computation.
struct Chain {
  std::vector<const char*> boxes;
  const char* resultBox;  // read-only result box after the inputs, or nullptr
  const char* run;        // button clicked or action triggered
  bool runIsButton;
  enum Last { kStay, kFirst, kResult } lastFocus;
  bool downRunsToo;       // Down in the last box acts like Enter
};

const std::vector<Chain>& chains() {
  static const std::vector<Chain> c = {
      {{"sgbgsEdit1", "sgbgsEdit2", "sgbgsEdit4", "sgbgsEdit5"}, nullptr, "jssgbgsbutton1", true,
       Chain::kFirst, false},
      {{"fssgsEdit1", "fssgsEdit2", "fssgsEdit4", "fssgsEdit5"}, nullptr, "jsfssgsbutton1", true,
       Chain::kFirst, false},
      {{"fslgsEdit1", "fslgsEdit2", "fslgsEdit5", "fslgsEdit6"}, nullptr, "jsfslgsbutton1", true,
       Chain::kFirst, false},
      {{"pdzlEdit1", "pdzlEdit2", "pdzlEdit4", "pdzlEdit5"}, nullptr, "jspdzlbutton1", true,
       Chain::kStay, false},
      {{"fisherEdit1", "fisherEdit2", "fisherEdit4", "fisherEdit5"}, nullptr, "jsfisherbutton1",
       true, Chain::kStay, false},
      {{"kfpzEdit1", "kfpzEdit2"}, "kfpzEdit3", "kfpzButton1", true, Chain::kResult, false},
      {{"tjydybEdit1", "tjydybEdit2", "tjydybEdit3", "tjydybEdit4"}, nullptr, "jsdybtjy", false,
       Chain::kStay, false},
      {{"tjypzEdit1", "tjypzEdit2"}, "tjypzEdit3", "jstjypz", false, Chain::kResult, true},
      {{"zjydybEdit1", "zjydybEdit2", "zjydybEdit3", "zjydybEdit4"}, nullptr, "jsdybzjy", false,
       Chain::kStay, false},
      {{"zjydlybEdit1", "zjydlybEdit2", "zjydlybEdit3", "zjydlybEdit4", "zjydlybEdit5",
        "zjydlybEdit6"},
       nullptr, "jsdlybzjy", false, Chain::kStay, false},
      {{"ybldyblEdit1", "ybldyblEdit2"}, "ybldyblEdit5", "jsybldybl", false, Chain::kResult, false},
  };
  return c;
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

NavKeyFilter::NavKeyFilter(TForm1* form) : QObject(form), f_(form) {}

bool NavKeyFilter::isPlainEdit(QObject* o) {
  if (!o || o->metaObject() != &QLineEdit::staticMetaObject) return false;
  QObject* p = o->parent();
  if (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p)) return false;
  // Boxes that hold names rather than numbers.
  return !o->property("zTextBox").toBool();
}

bool NavKeyFilter::eventFilter(QObject* obj, QEvent* ev) {
  if (ev->type() != QEvent::KeyPress) return false;
  auto* w = qobject_cast<QWidget*>(obj);
  if (!w || w->window() != f_) return false;
  auto* ke = static_cast<QKeyEvent*>(ev);
  const int key = ke->key();

  // Letter guard: a letter typed into a number box is refused.  Shortcuts
  // with Ctrl or Alt (copy, paste, select all) pass.
  if (isPlainEdit(obj) && key >= Qt::Key_A && key <= Qt::Key_Z &&
      !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    auto* e = static_cast<QLineEdit*>(obj);
    zmsg::show(f_, "请输入数字。", zmsg::Kind::Warning);
    e->clear();
    return true;
  }

  if (!isEnter(key) && key != Qt::Key_Up && key != Qt::Key_Down) return false;
  // Spin boxes get the key on themselves or on their unnamed inner edit.
  QObject* box = obj;
  if (obj->objectName().isEmpty() && qobject_cast<QAbstractSpinBox*>(obj->parent()))
    box = obj->parent();
  return chainKey(box, key);
}

bool NavKeyFilter::chainKey(QObject* box, int key) {
  if (!box) return false;
  const QString name = box->objectName();
  if (name.isEmpty()) return false;
  // Moving on by key selects the next box's text, as Tab does: what the user
  // types then replaces an earlier value instead of joining it.
  auto focus = [this](const char* n) {
    if (auto* x = f_->w<QWidget>(n)) x->setFocus(Qt::TabFocusReason);
  };
  auto run = [this](const char* n, bool isButton) {
    if (isButton) {
      if (auto* b = f_->w<QAbstractButton>(n)) b->click();
    } else if (auto* a = f_->w<QAction>(n)) {
      a->trigger();
    }
  };
  const bool enter = isEnter(key), up = key == Qt::Key_Up, down = key == Qt::Key_Down;

  // Sample size, one mean: two entry routes into the sigma box.
  if (name.startsWith("ybldybjsEdit")) {
    const bool known = f_->w<QRadioButton>("ybldybjsRadioButton1")->isChecked();
    if (name == "ybldybjsEdit1" && (enter || down)) focus("ybldybjsEdit2");
    else if (name == "ybldybjsEdit2" && (enter || down)) focus("ybldybjsEdit4");
    else if (name == "ybldybjsEdit2" && up) focus("ybldybjsEdit1");
    else if (name == "ybldybjsEdit3" && (enter || down)) focus("ybldybjsEdit4");
    else if (name == "ybldybjsEdit4" && up) focus(known ? "ybldybjsEdit2" : "ybldybjsEdit3");
    else if (name == "ybldybjsEdit4" && enter) {
      focus("ybldybjsEdit5");
      run("jsybldybjs", false);
    } else if (name == "ybldybjsEdit5" && up) focus("ybldybjsEdit4");
    else return false;
    return true;
  }

  // Sample size, two means: known means or their difference, then k and sigma.
  if (name.startsWith("ybllybjsEdit")) {
    const bool known = f_->w<QRadioButton>("ybllybjsRadioButton1")->isChecked();
    if (name == "ybllybjsEdit1" && (enter || down)) focus("ybllybjsEdit2");
    else if (name == "ybllybjsEdit2" && (enter || down)) focus("ybllybjsEdit7");
    else if (name == "ybllybjsEdit2" && up) focus("ybllybjsEdit1");
    else if (name == "ybllybjsEdit3" && (enter || down)) focus("ybllybjsEdit7");
    else if (name == "ybllybjsEdit7" && (enter || down)) focus("ybllybjsEdit4");
    else if (name == "ybllybjsEdit7" && up) focus(known ? "ybllybjsEdit2" : "ybllybjsEdit3");
    else if (name == "ybllybjsEdit4" && up) focus("ybllybjsEdit7");
    else if (name == "ybllybjsEdit4" && enter) {
      focus("ybllybjsEdit5");
      run("jsybllybjs", false);
    } else return false;
    return true;
  }

  // Sample size, two rates: Enter in the ratio box computes.
  if (name.startsWith("ybllyblEdit")) {
    if (name == "ybllyblEdit1" && (enter || down)) focus("ybllyblEdit2");
    else if (name == "ybllyblEdit2" && (enter || down)) focus("ybllyblEdit7");
    else if (name == "ybllyblEdit2" && up) focus("ybllyblEdit1");
    else if (name == "ybllyblEdit7" && up) focus("ybllyblEdit2");
    else if (name == "ybllyblEdit7" && enter) run("jsybllybl", false);
    else return false;
    return true;
  }

  // Random numbers: the second parameter only for two-parameter laws.
  if (name.startsWith("sjybEdit")) {
    const bool two = f_->sjyb_mode == 1 || f_->sjyb_mode == 2 || f_->sjyb_mode == 5;
    if (name == "sjybEdit1" && (enter || down)) focus("sjybEdit2");
    else if (name == "sjybEdit2" && (enter || down)) focus(two ? "sjybEdit3" : "sjybEdit4");
    else if (name == "sjybEdit2" && up) focus("sjybEdit1");
    else if (name == "sjybEdit3" && (enter || down)) focus("sjybEdit4");
    else if (name == "sjybEdit3" && up) focus("sjybEdit2");
    else if (name == "sjybEdit4" && (enter || down)) focus("sjybEdit5");
    else if (name == "sjybEdit4" && up) focus(two ? "sjybEdit3" : "sjybEdit2");
    else if (name == "sjybEdit5" && up) focus("sjybEdit4");
    else if (name == "sjybEdit5" && enter) {
      focus("sjybEdit1");
      run("jssjyb", false);
    } else return false;
    return true;
  }

  for (const auto& c : chains()) {
    const int n = static_cast<int>(c.boxes.size());
    if (c.resultBox && name == c.resultBox) {
      if (!up) return false;
      focus(c.boxes[n - 1]);
      return true;
    }
    for (int i = 0; i < n; ++i) {
      if (name != c.boxes[i]) continue;
      if (up) {
        if (i == 0) return false;
        focus(c.boxes[i - 1]);
        return true;
      }
      if (i < n - 1) {
        focus(c.boxes[i + 1]);
        return true;
      }
      if (enter || (down && c.downRunsToo)) {
        if (c.lastFocus == Chain::kFirst) focus(c.boxes[0]);
        else if (c.lastFocus == Chain::kResult) focus(c.resultBox);
        run(c.run, c.runIsButton);
        return true;
      }
      return false;
    }
  }
  return false;
}
