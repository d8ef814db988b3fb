// The five openers of the critical-value tables window, in the menu "工具".
#include <QAction>
#include <algorithm>
#include <QLayout>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QStackedWidget>

#include "app/ui/screen_fit.h"
#include "app/ui/tform1.h"
#include "design/ui/tform4.h"

void TForm1::openTables(int page, int width) {
  auto* f = new TForm4(this);
  Form4 = f;
  connect(f, &QObject::destroyed, this, [this, f] {
    if (Form4 == f) Form4 = nullptr;
  });
  QScreen* s = screen() ? screen() : f->screen();
  const QPoint at((s ? s->geometry().x() : 0) + 281, y());
  f->resize(static_cast<int>(width * dpi_scale), height());
  f->jzbNotebook1->setCurrentIndex(page);
  // Wider where a table of the page needs it to show all its columns, as far
  // as the screen allows (on a screen narrower than a table its columns are
  // narrowed where that shows them all); then the window, frame included,
  // goes inside the screen's available area.  All before the window is
  // shown, so that it appears where it stays: laid out as shown (a hidden
  // widget is laid out to be rendered), in the font it takes when shown.
  f->setFont(font());
  QPixmap one(1, 1);
  f->render(&one, QPoint(), QRegion(0, 0, 1, 1));
  int w = f->width();
  if (s) {
    const QMargins frame = frameMarginsOf(f, this);
    w = std::max(w, f->fitTablesWithin(page, s->availableGeometry().width() - frame.left() - frame.right()));
  }
  placeOnScreen(f, at, QSize(w, height()), s, this);
  f->show();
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
