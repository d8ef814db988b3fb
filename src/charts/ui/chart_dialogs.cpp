/*
 * Asks the user for a text, font, colour or file name through modal dialogs. Each function first
 * looks in the shared hooks() object and, if its hook is set, returns that answer without building
 * a dialog. Cancelling gives an empty string or an empty optional.
 */
#include "charts/ui/chart_dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>

namespace chartdlg {

// One object for the whole program, made on first use: a hook set through the reference stays in
// force until it is reset.
Hooks& hooks() {
  static Hooks h;
  return h;
}

QString askText(QWidget* parent, const QString& caption, const QString& prompt) {
  if (hooks().askText) return hooks().askText(parent, caption, prompt);
  QInputDialog dlg(parent);
  dlg.setWindowTitle(caption);
  dlg.setLabelText(prompt);
  dlg.setTextValue(QString());
  dlg.setOkButtonText("确定");
  dlg.setCancelButtonText("取消");
  // Cancelling and confirming an empty box both give an empty text, so callers cannot tell them
  // apart.
  return dlg.exec() == QDialog::Accepted ? dlg.textValue() : QString();
}

std::optional<QFont> pickFont(QWidget* parent, const QFont& current) {
  if (hooks().pickFont) return hooks().pickFont(parent, current);
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, current, parent, "字体");
  if (!ok) return std::nullopt;
  return f;
}

std::optional<QColor> pickColour(QWidget* parent, const QColor& current) {
  if (hooks().pickColour) return hooks().pickColour(parent, current);
  const QColor c = QColorDialog::getColor(current, parent, "颜色");
  // A cancelled colour dialog returns an invalid colour, which becomes nullopt here.
  if (!c.isValid()) return std::nullopt;
  return c;
}

QString saveName(QWidget* parent, const QString& filter, QString* chosenFilter) {
  if (hooks().saveName) return hooks().saveName(parent, filter, chosenFilter);
  QFileDialog dlg(parent, "保存");
  dlg.setObjectName("SaveDialog1");
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  // The command asks about an existing file itself, once.
  dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  dlg.setNameFilters(filter.split(";;"));
  dlg.setLabelText(QFileDialog::FileName, "文件名:");
  dlg.setLabelText(QFileDialog::FileType, "文件类型:");
  dlg.setLabelText(QFileDialog::Accept, "保存");
  dlg.setLabelText(QFileDialog::Reject, "取消");
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  // chosenFilter may be null, and a cancelled dialog leaves it untouched.
  if (chosenFilter) *chosenFilter = dlg.selectedNameFilter();
  return dlg.selectedFiles().first();
}

}  // namespace chartdlg
