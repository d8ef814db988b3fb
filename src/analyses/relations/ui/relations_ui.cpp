#include <QAction>
#include <QCheckBox>
#include <QString>

#include "analyses/relations/correlation.h"
#include "analyses/relations/regression.h"
#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"

namespace {

bool ticked(TForm1* f, const char* name) {
  auto* c = f->w<QCheckBox>(name);
  return c && c->isChecked();
}

void showResult(TForm1* f, const AnalysisResult& r) {
  if (r.ok)
    f->setjg(r.html);
  else if (!r.message.empty())
    zmsg::show(f, QString::fromStdString(r.message), zmsg::Kind::Warning);
}

}  // namespace

void TForm1::jsxgfxExecute() {
  clearjg();
  CorrMethod m;
  switch (xgfx_mode) {
    case 1: m = CorrMethod::Pearson; break;
    case 2: m = CorrMethod::Spearman; break;
    case 3: m = CorrMethod::Kendall; break;
    default: return;
  }
  const Tcolarr arr = grid3toarr(1);
  const ColumnTitleFn title = [this](int col) { return sheetCell(col, 1).toStdString(); };
  showResult(this, correlation(arr, title, m, ticked(this, "xgfxCheckBox1"), env));
}

void TForm1::jshgfxExecute() {
  clearjg();
  if (hgfx_mode != 1 && hgfx_mode != 2) return;
  const Tcolarr arr = grid3toarr(1);
  const ColumnTitleFn title = [this](int col) { return sheetCell(col, 1).toStdString(); };
  if (hgfx_mode == 2)
    showResult(this, multipleRegression(arr, title, env));
  else
    showResult(this, simpleRegression(arr, title, ticked(this, "hgfxCheckBox1"), env));
}

void TForm1::relationsInit() {
  if (auto* a = w<QAction>("jsxgfx")) connect(a, &QAction::triggered, this, &TForm1::jsxgfxExecute);
  if (auto* a = w<QAction>("jshgfx")) connect(a, &QAction::triggered, this, &TForm1::jshgfxExecute);
}
