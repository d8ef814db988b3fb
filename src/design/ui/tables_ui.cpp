// The five openers of the critical-value tables window, in the menu "工具".
#include <QAction>
#include <algorithm>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QStackedWidget>

#include "app/ui/tform1.h"
#include "design/ui/tform4.h"

void TForm1::openTables(int page, int width) {
  auto* f = new TForm4(this);
  Form4 = f;
  connect(f, &QObject::destroyed, this, [this, f] {
    if (Form4 == f) Form4 = nullptr;
  });
  f->resize(static_cast<int>(width * dpi_scale), height());
  f->move(281, y());
  f->jzbNotebook1->setCurrentIndex(page);
  f->show();
  // Wider where a table of the page needs it to show all its columns, as far
  // as the screen allows; then moved left as far as needed to stay on it.
  if (auto* lay = f->layout()) lay->activate();
  int w = std::max(f->width(), f->widthShowingWholeTables(page));
  if (QScreen* s = f->screen() ? f->screen() : screen()) {
    const QRect avail = s->availableGeometry();
    const int frame = f->frameGeometry().width() - f->width();
    w = std::min(w, avail.width() - std::max(frame, 0));
    if (w > f->width()) {
      f->resize(w, f->height());
      const int right = avail.x() + avail.width() - std::max(frame, 0);
      if (f->x() + w > right) f->move(std::max(avail.x(), right - w), f->y());
    }
  }
}

void TForm1::kfzbExecute() { openTables(0, 930); }
void TForm1::tzbExecute() { openTables(1, 710); }
void TForm1::fzbExecute() { openTables(2, 900); }
void TForm1::zhzbExecute() { openTables(3, 900); }
void TForm1::rzbExecute() { openTables(4, 810); }

void TForm1::tablesInit() {
  const std::tuple<const char*, const char*, void (TForm1::*)()> openers[] = {
      {"kfzb", "卡方值表", &TForm1::kfzbExecute},
      {"tzb", "t值表", &TForm1::tzbExecute},
      {"fzb", "F值表", &TForm1::fzbExecute},
      {"zhzb", "T值表", &TForm1::zhzbExecute},
      {"rzb", "r值表", &TForm1::rzbExecute}};
  for (const auto& [name, caption, fn] : openers) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, guarded(fn));
    toolMenu->addAction(a);
  }
  toolMenu->addSeparator();
}
