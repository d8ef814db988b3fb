/*
 * Shows the sheet's columns as a tick list and passes the ticked ones to the chooser. Each show
 * rebuilds the list from the sheet and the chooser, so ticks left unconfirmed are gone the next
 * time. Only the confirm button writes to the chooser; both buttons hide the window, which can
 * then be shown again.
 */
#include "app/ui/xzjsl_form.h"

#include <QFont>
#include <QListWidget>
#include <QPushButton>

#include "app/ui/sheet_model.h"

Txzjslform1::Txzjslform1(const SheetStore* sheet, ColumnChooser* chooser, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), sheet_(sheet), chooser_(chooser) {
  setObjectName("xzjslform1");
  setWindowTitle("选择计算列");
  setModal(false);
  QFont f("宋体");
  f.setPixelSize(15);
  setFont(f);
  setFixedSize(268, 435);
  xzjslCheckListBox1 = new QListWidget(this);
  xzjslCheckListBox1->setObjectName("xzjslCheckListBox1");
  xzjslCheckListBox1->setGeometry(0, 0, 265, 368);
  xzjslCheckListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  xzjslButton1 = new QPushButton("确定", this);
  xzjslButton1->setObjectName("xzjslButton1");
  xzjslButton1->setFlat(true);
  xzjslButton1->setGeometry(40, 384, 80, 32);
  xzjslButton2 = new QPushButton("取消", this);
  xzjslButton2->setObjectName("xzjslButton2");
  xzjslButton2->setFlat(true);
  xzjslButton2->setGeometry(152, 384, 80, 32);
  connect(xzjslButton1, &QPushButton::clicked, this, &Txzjslform1::xzjslButton1Click);
  connect(xzjslButton2, &QPushButton::clicked, this, &Txzjslform1::xzjslButton2Click);
}

void Txzjslform1::showEvent(QShowEvent* e) {
  FormShow();
  QDialog::showEvent(e);
}

void Txzjslform1::FormShow() {
  xzjslCheckListBox1->clear();
  const int cols = sheet_->colCount();
  // Column 0 is left out and row 1 supplies the name, so column 3 becomes "C3" or "C3(name)" at
  // list row 2.
  for (int i = 1; i < cols; ++i) {
    const std::string_view name = sheet_->cell(i, 1);
    QString text = QString("C%1").arg(i);
    if (!name.empty()) text += "(" + cellQString(name) + ")";
    auto* it = new QListWidgetItem(text, xzjslCheckListBox1);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setData(Qt::UserRole, i);
    it->setCheckState(Qt::Unchecked);
  }
  // The list row is col - 1 because the loop above adds columns without gaps; ticked columns
  // beyond the present sheet are passed over.
  for (const auto& item : chooser_->items())
    if (item.ticked && item.col >= 1 && item.col < cols)
      xzjslCheckListBox1->item(item.col - 1)->setCheckState(Qt::Checked);
}

void Txzjslform1::xzjslButton1Click() {
  // Ticks decide, not the list selection, and an empty result is passed on too.
  std::vector<ColumnChooser::Item> items;
  for (int i = 0; i < xzjslCheckListBox1->count(); ++i) {
    auto* it = xzjslCheckListBox1->item(i);
    if (it->checkState() == Qt::Checked) items.push_back({it->data(Qt::UserRole).toInt(), true});
  }
  chooser_->setItems(items);
  hide();
}

void Txzjslform1::xzjslButton2Click() { hide(); }
