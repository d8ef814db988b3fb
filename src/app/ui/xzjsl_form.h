#pragma once
// The column-chooser window "选择计算列": lists every data column of the sheet
// with its name, ticked as in the chooser; "确定" makes the chooser hold
// exactly the ticked entries, "取消" leaves it unchanged.
#include <QDialog>

#include "app/core/sheet_store.h"

class QListWidget;
class QPushButton;

class Txzjslform1 : public QDialog {
  Q_OBJECT
 public:
  Txzjslform1(const SheetStore* sheet, ColumnChooser* chooser, QWidget* parent = nullptr);

  QListWidget* xzjslCheckListBox1 = nullptr;
  QPushButton* xzjslButton1 = nullptr;   // "确定"
  QPushButton* xzjslButton2 = nullptr;   // "取消"

  // Fills the list from the sheet and the chooser.
  void FormShow();
  void xzjslButton1Click();
  void xzjslButton2Click();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  const SheetStore* sheet_;
  ColumnChooser* chooser_;
};
