// Tool-bar pages of the modules: one button per sub-procedure and the
// module's example button(s) at the right end.
#include <QFrame>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>

#include "app/ui/nav_build.h"
#include "app/ui/nav_pages.h"
#include "app/ui/tform1.h"

namespace nav {

namespace {

// Ties a position in the tool-bar notebook to the module whose sub-procedures fill it. The two
// numbers differ, as with page 9 for module 8, so neither can stand in for the other.
struct ToolbarPage {
  int page;
  int module;
  const char* name;
  const char* panel;  // an inner panel holding the buttons (bevel), or nullptr
  std::vector<std::pair<const char*, const char*>> examples;  // name, caption
};

// Built on the first call and kept until exit, so pointers to its rows stay valid after the call.
const std::vector<ToolbarPage>& toolbarPages() {
  static const std::vector<ToolbarPage> p = {
      {0, 1, "jbtjtoolbarPage0", nullptr, {{"jbtjslButton1", "示例"}}},
      {2, 2, "kftoolbarPage2", nullptr, {{"kfsltoolButton1", "示例"}}},
      {3, 3, "tjytoolbarPage3", "tjytoolbarPanel1", {{"tjysltoolbarButton1", "示例"}}},
      {4, 4, "zjytoolbarPage4", "zjytoolbarPanel1", {{"zjysltoolButton1", "示例"}}},
      {5, 5, "zhjytoolbarPage5", nullptr, {{"zhjysltoolButton1", "示例"}}},
      {6, 6, "kklqjytoolbarPage6", nullptr, {{"kklqjyslButton1", "示例"}}},
      {7, 7, "ycjytoolbarPage7", nullptr, {{"ycjysltoolButton1", "示例"}}},
      {9, 8, "fcqxjytoolbarPage9", nullptr, {{"fcqxjysltoolButton1", "示例"}}},
      {10, 9, "fcfxtoolbarPage10", nullptr,
       {{"fcfxsltoolButton1", "示例1"}, {"fcfxsltoolButton2", "示例2"}}},
      {11, 10, "hgfxtoolbarPage11", nullptr, {{"hgfxsltoolButton1", "示例"}}},
      {12, 11, "xgfxtoolbarPage12", nullptr, {{"xgfxsltoolButton1", "示例"}}},
      {13, 12, "scfxtoolbarPage13", nullptr, {{"scfxsltoolButton1", "示例"}}},
      {14, 13, "jlfxtoolbarPage14", nullptr, {{"jlfxsltoolButton1", "示例"}}},
      {19, 22, "ybltoolbarPage19", nullptr, {{"yblgssltoolButton1", "示例"}}},
      {20, 23, "sjybtoolbarPage20", nullptr, {{"sjssltoolbarButton1", "示例"}}},
      {21, 31, "tjttoolbarPage21", "tjtToolBar1", {}},
  };
  return p;
}

QToolButton* toolButton(QWidget* parent, const QString& name) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setAutoRaise(true);
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setIconSize(QSize(16, 16));
  return b;
}

}  // namespace

// Position in the notebook has to equal Module::page, because runSub selects the tool bar by that
// number. The sub-procedure actions must exist already, since the buttons look them up by name.
void buildToolbarPages(TForm1* f, QStackedWidget* nb) {
  for (int i = 0; i < 22; ++i) {
    const ToolbarPage* tp = nullptr;
    for (const auto& p : toolbarPages())
      if (p.page == i) tp = &p;
    auto* page = navb::page(nb, tp ? QString(tp->name) : QString("toolbarPage%1").arg(i));
    auto* lay = new QHBoxLayout(page);
    lay->setContentsMargins(2, 1, 2, 1);
    lay->setSpacing(2);
    // A number without a row, such as 1 or 8, still gets an empty page. Without it the later pages
    // would move down and module 8 would no longer find its bar at index 9.
    if (!tp) continue;
    QWidget* holder = page;
    QHBoxLayout* hl = lay;
    if (tp->panel) {
      auto* fr = new QFrame(page);
      fr->setObjectName(tp->panel);
      fr->setProperty("bevelOuter", "none");
      hl = new QHBoxLayout(fr);
      hl->setContentsMargins(2, 1, 2, 1);
      hl->setSpacing(2);
      lay->addWidget(fr);
      holder = fr;
    }
    // The default action gives the button its caption, mark and click, so markSub and runSub never
    // deal with the button itself. Buttons follow the row order of subs().
    for (const auto* s : subsOf(tp->module)) {
      auto* b = toolButton(holder, s->toolButton);
      b->setDefaultAction(f->w<QAction>(s->action));
      hl->addWidget(b);
    }
    // The stretch takes the spare width and so pushes the example buttons, which sit on the page
    // and not in the inner panel, to the right end.
    lay->addStretch(1);
    for (const auto& [name, caption] : tp->examples) {
      auto* b = toolButton(page, name);
      b->setText(caption);
      b->setToolButtonStyle(Qt::ToolButtonTextOnly);
      b->setStyleSheet("QToolButton{color:#1a5fb4;padding:2px 8px;}");
      lay->addWidget(b);
    }
  }
  // Stays hidden until runSub shows it for module 9, code 3.
  if (auto* b = f->w<QToolButton>("fcfxsltoolButton2")) b->setVisible(false);
  // Page 0 sets one height for the whole notebook, so the window below does not shift when the
  // module changes.
  nb->setFixedHeight(nb->widget(0)->sizeHint().height() + 2);
}

}  // namespace nav
