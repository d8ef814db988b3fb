// Random samples: the compute action of the option strip writes g columns of
// n values into the data sheet.
#include <QAbstractSpinBox>
#include <QAction>
#include <QDateTime>
#include <QLineEdit>
#include <random>

#include "app/core/sheet_store.h"
#include "app/ui/msgbox.h"
#include "app/ui/sheet_model.h"
#include "app/ui/sheet_view.h"
#include "app/ui/tform1.h"
#include "design/random_sample.h"

namespace {

std::string stripText(TForm1* f, const char* name) {
  if (auto* e = f->w<QLineEdit>(name)) return e->text().toStdString();
  if (auto* s = f->w<QAbstractSpinBox>(name)) return s->text().toStdString();
  return {};
}

std::uint32_t clockSeed() {
  std::random_device rd;
  return rd() ^ static_cast<std::uint32_t>(QDateTime::currentMSecsSinceEpoch());
}

}  // namespace

// Every input is checked and every value drawn before the sheet is touched;
// a sheet that holds data is emptied only when the user agrees.
void TForm1::jssjybExecute() {
  RandomRequest req;
  req.code = sjyb_mode >= 1 && sjyb_mode <= 6 ? sjyb_mode : 1;
  req.count = stripText(this, "sjybEdit1");
  req.param1 = stripText(this, "sjybEdit2");
  req.param2 = stripText(this, "sjybEdit3");
  req.decimals = stripText(this, "sjybEdit4");
  req.groups = stripText(this, "sjybEdit5");
  const RandomPlan plan = checkRandomRequest(req);
  if (!plan.ok) {
    zmsg::show(this, QString::fromStdString(plan.message), zmsg::Kind::Warning);
    return;
  }
  std::vector<std::vector<std::string>> cols;
  const std::uint32_t seed = sjybSeed ? sjybSeed : clockSeed();
  sjybSeed = 0;
  if (!drawRandomColumns(plan, seed, cols, 2)) {
    zmsg::show(this, "生成的随机数超出数值范围，请修改参数。", zmsg::Kind::Warning);
    return;
  }
  if (sheetHoldsData() &&
      zmsg::show(this, "数据表中已有数据，生成随机数将清空数据表，是否继续？",
                 zmsg::Kind::Question) != QMessageBox::Yes)
    return;

  clearjg();
  SGrid3Model->edit([&](SheetStore& s) {
    s.clearCells();
    s.ensureSize(plan.g + 1, plan.n + 2);
    for (int i = 0; i < plan.g; ++i) s.replaceColumn(i + 1, std::move(cols[i]));
  });
  xzjslCheck1->resetItems(plan.g, true);
}

void TForm1::randomInit() {
  if (auto* a = w<QAction>("jssjyb")) connect(a, &QAction::triggered, this, guarded(&TForm1::jssjybExecute));
}
