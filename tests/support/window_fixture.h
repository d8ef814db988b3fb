#pragma once
// The main window opened offscreen on a copy of the default settings file,
// with every message box recorded, and the few moves a user makes in tests:
// trigger an action, type into a box, tick a box, fill and tick a sheet column,
// read the report.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <memory>

#include "app/ui/msgbox.h"
#include "app/ui/process_locale.h"
#include "app/ui/tform1.h"

class WindowFixture : public QObject {
 protected:
  QTemporaryDir dir_;
  std::unique_ptr<zmsg::Recorder> rec_;
  std::unique_ptr<TForm1> f_;

  TForm1& form() { return *f_; }

  // Opens a fresh window; `activate` waits until it is the active window
  // (needed where keys are typed into it).
  void openWindow(const Decimals& dec = Decimals{}, bool activate = false) {
    QVERIFY(dir_.isValid());
    useProgramLocale();   // as the program does after making its QApplication
    const QString ini = dir_.filePath("quobel.ini");
    QFile::remove(ini);
    QVERIFY(QFile::copy(QString(Z_SOURCE_DIR) + "/src/app/quobel.ini", ini));
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
    rec_ = std::make_unique<zmsg::Recorder>();
    f_ = std::make_unique<TForm1>(ini);
    form().env.dec = dec;
    form().show();
    if (activate) {
      form().activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(f_.get()));
    }
    rec_->clear();
  }
  void closeWindow() {
    f_.reset();
    rec_.reset();
  }

  void trigger(const char* name) {
    auto* a = form().w<QAction>(name);
    QVERIFY2(a, name);
    a->trigger();
  }
  QLineEdit* box(const char* name) { return form().w<QLineEdit>(name); }
  void setEdit(const char* name, const QString& text) {
    auto* e = box(name);
    QVERIFY2(e, name);
    e->setText(text);
  }
  QString editText(const char* name) {
    auto* e = box(name);
    return e ? e->text() : QString("<missing>");
  }
  void check(const char* name, bool on) {
    auto* b = form().w<QAbstractButton>(name);
    QVERIFY2(b, name);
    b->setChecked(on);
  }
  void setCombo(const char* name, const QString& text) {
    auto* c = form().w<QComboBox>(name);
    QVERIFY2(c, name);
    if (c->isEditable()) {
      c->setEditText(text);
    } else {
      const int i = c->findText(text);
      QVERIFY2(i >= 0, qPrintable(text));
      c->setCurrentIndex(i);
    }
  }
  void fillColumn(int col, const QStringList& values, const QString& name = QString()) {
    if (!name.isEmpty()) form().setSheetCell(col, 1, name);
    for (int i = 0; i < values.size(); ++i) form().setSheetCell(col, i + 2, values[i]);
    form().tickColumn(col, true);
  }
  void onlyTicked(const QList<int>& cols) {
    for (int c : form().tickedColumns()) form().tickColumn(c, false);
    for (int c : cols) form().tickColumn(c, true);
  }

  // The report's HTML source, and the text the viewer shows.
  QString report() { return QString::fromStdString(form().currentReport()); }
  QString viewerText() { return form().jg1->toPlainText(); }
  void expectInReport(const QStringList& rows) {
    const QString r = report();
    for (const auto& row : rows) QVERIFY2(r.contains(row), qPrintable("missing " + row));
  }
};
