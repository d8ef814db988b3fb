// The chi-square module's batch window: opening it and its compute actions.
#include <QAction>

#include "analyses/counts/ui/tform6.h"
#include "app/ui/nav_build.h"
#include "app/ui/tform1.h"

void TForm1::pljsExecute() {
  // A new window at each opening, beside the main window (not modal).
  auto* w = new TForm6(this);
  // Makes the new window the target of the three compute actions; an earlier window that is still
  // open no longer receives them.
  setBatchWindow(w);
  w->showMaximized();
}

void TForm1::setBatchWindow(TForm6* w) {
  // Returning early for the same window avoids connecting to its destroyed signal a second time.
  if (batchCurrent_ == w) return;
  batchCurrent_ = w;
  if (w)
    connect(w, &QObject::destroyed, this, [this, w] {
      // The comparison matters when an older window is destroyed after a newer one was opened: the
      // pointer then belongs to the newer window and must stay.
      if (batchCurrent_ == w) batchCurrent_ = nullptr;
    });
}

void TForm1::jsplsgbExecute() {
  if (batchCurrent_) batchCurrent_->compute(batch::Method::Independent);
}

void TForm1::jsplpdzlExecute() {
  if (batchCurrent_) batchCurrent_->compute(batch::Method::Paired);
}

void TForm1::jsplqqglExecute() {
  if (batchCurrent_) batchCurrent_->compute(batch::Method::Fisher);
}

// Meant to run once per form, because a second run would connect the handlers again and compute
// twice per trigger.
void TForm1::batchInit() {
  const struct {
    const char* name;
    const char* text;
    void (TForm1::*fn)();
  } actions[] = {{"jsplsgb", "计算四格表卡方", &TForm1::jsplsgbExecute},
                 {"jsplpdzl", "计算配对资料卡方", &TForm1::jsplpdzlExecute},
                 {"jsplqqgl", "Fisher精确检验", &TForm1::jsplqqglExecute}};
  for (const auto& a : actions)
    connect(navb::action(this, a.name, a.text), &QAction::triggered, this, guarded(a.fn));
  if (auto* a = w<QAction>("pljs")) connect(a, &QAction::triggered, this, guarded(&TForm1::pljsExecute));
}
