// Unsaved sheet data is never dropped without a word: closing the window,
// "退出" and "清空" ask first when the sheet holds data changed since it was
// last opened, saved or emptied; an unchanged sheet goes without a question.
// Also the message boxes' captions.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/ui/sheet_model.h"
#include "support/window_fixture.h"

class UnsavedDataTest : public WindowFixture {
  Q_OBJECT

  // The answer to the next save dialog: a file name, or "" to cancel it.
  void answerSaveDialog(const QString& path) {
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [this, path, attempt] {
      auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dlg) {
        QTimer::singleShot(10, this, *attempt);
        return;
      }
      saveDialogs_++;
      if (path.isEmpty()) {
        dlg->reject();
      } else {
        dlg->selectFile(path);
        static_cast<QDialog*>(dlg)->accept();   // the dialog's own checks run
      }
    };
    QTimer::singleShot(0, this, *attempt);
  }
  int saveDialogs_ = 0;

  // Closes the window as the title bar's close button does; true when it closed.
  bool closeByTitleBar() {
    QCloseEvent e;
    QApplication::sendEvent(&form(), &e);
    return e.isAccepted();
  }

  void typeData() {
    // as the sheet's editor commits a typed value
    auto* m = form().SGrid3Model;
    m->setData(m->index(1, 0), "12.5", Qt::EditRole);
    m->setData(m->index(2, 0), "13", Qt::EditRole);
  }

  // Ways out of the program: the window's close, and "退出".
  enum class Exit { Close, Command };
  bool leave(Exit how, int& terminated) {
    if (how == Exit::Close) return closeByTitleBar();
    const int before = terminated;
    trigger("tch");
    return terminated > before;
  }

 private slots:
  void init() {
    openWindow();
    saveDialogs_ = 0;
  }
  void cleanup() { closeWindow(); }

  void exitPathsAskAboutUnsavedData_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("close") << static_cast<int>(Exit::Close);
    QTest::newRow("退出") << static_cast<int>(Exit::Command);
  }
  void exitPathsAskAboutUnsavedData() {
    QFETCH(int, how);
    const Exit exit = static_cast<Exit>(how);
    int terminated = 0;
    form().appTerminate = [&] { ++terminated; };
    const QString csv = dir_.filePath(QString("data_%1.csv").arg(how));

    struct Step {
      const char* name;
      QMessageBox::StandardButton answer;
      QString savePath;   // the save dialog's answer ("" cancels it)
      bool leaves;
    };
    const QString badPath = dir_.filePath("no_such_folder/data.csv");
    const Step steps[] = {
        {"cancel keeps the program running", QMessageBox::Cancel, "", false},
        {"save, dialog cancelled: stays", QMessageBox::Save, "", false},
        {"save fails: stays", QMessageBox::Save, badPath, false},
    };
    typeData();
    for (const Step& s : steps) {
      rec_->clear();
      rec_->answer = s.answer;
      if (s.answer == QMessageBox::Save) answerSaveDialog(s.savePath);
      QVERIFY2(leave(exit, terminated) == s.leaves, s.name);
      QVERIFY2(rec_->texts.contains("表格中的数据已修改，是否保存？"), s.name);
      QCOMPARE(form().sheetCell(1, 2), QString("12.5"));   // nothing lost
    }
    QCOMPARE(saveDialogs_, 2);
    QVERIFY(!QFile::exists(badPath));

    // save: the dialog writes the file and the program ends
    rec_->clear();
    rec_->answer = QMessageBox::Save;
    answerSaveDialog(csv);
    QVERIFY(leave(exit, terminated));
    QCOMPARE(saveDialogs_, 3);
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("12.5"));
    // once agreed, a later way out does not ask again
    rec_->clear();
    QVERIFY(closeByTitleBar());
    QCOMPARE(rec_->count(), 0);
  }

  void discardLeavesWithoutSaving() {
    typeData();
    rec_->answer = QMessageBox::Discard;
    QVERIFY(closeByTitleBar());
    QCOMPARE(rec_->texts, QStringList{"表格中的数据已修改，是否保存？"});
    QCOMPARE(saveDialogs_, 0);
  }

  // An untouched sheet, one just saved, one just opened from a file, and one
  // whose data was deleted again close without a question.
  void unchangedSheetClosesWithoutQuestion() {
    const QString csv = dir_.filePath("saved.csv");
    const std::function<void(UnsavedDataTest&)> states[] = {
        [](UnsavedDataTest&) {},
        [csv](UnsavedDataTest& t) {
          t.typeData();
          QVERIFY(t.form().saveSheetFile(csv));
        },
        [csv](UnsavedDataTest& t) {
          t.typeData();
          QVERIFY(t.form().saveSheetFile(csv));
          t.closeWindow();
          t.openWindow();
          QVERIFY(t.form().importSheetFile(csv));
          QCOMPARE(t.form().sheetCell(1, 2), QString("12.5"));
        },
        [](UnsavedDataTest& t) {
          t.typeData();
          auto* m = t.form().SGrid3Model;
          m->setData(m->index(1, 0), "", Qt::EditRole);
          m->setData(m->index(2, 0), "", Qt::EditRole);
        },
    };
    for (size_t i = 0; i < std::size(states); ++i) {
      const auto& state = states[i];
      closeWindow();
      openWindow();
      state(*this);
      rec_->clear();
      rec_->answer = QMessageBox::Cancel;
      QVERIFY2(closeByTitleBar(), qPrintable(QString("state %1").arg(i)));
      QCOMPARE(rec_->count(), 0);
    }
  }

  // "清空" asks before it empties a sheet with unsaved data; a saved sheet is
  // emptied at once.
  void clearAsksAboutUnsavedData() {
    typeData();
    rec_->answer = QMessageBox::No;
    trigger("aclear_grid3");
    QCOMPARE(rec_->texts, QStringList{"表格中的数据尚未保存，确定要清空吗？"});
    QCOMPARE(form().sheetCell(1, 2), QString("12.5"));
    rec_->answer = QMessageBox::Yes;
    trigger("aclear_grid3");
    QVERIFY(form().sheetCell(1, 2).isEmpty());
    // emptied: closing asks nothing
    rec_->clear();
    QVERIFY(closeByTitleBar());
    QCOMPARE(rec_->count(), 0);

    closeWindow();
    openWindow();
    typeData();
    QVERIFY(form().saveSheetFile(dir_.filePath("kept.csv")));
    rec_->clear();
    trigger("aclear_grid3");
    QCOMPARE(rec_->count(), 0);
    QVERIFY(form().sheetCell(1, 2).isEmpty());
  }

  // An import replaces the sheet: with unsaved data it asks first, in every
  // format; "否" keeps the typed data, "是" opens the file; a sheet just
  // opened or saved is replaced without a question.
  void importAsksAboutUnsavedData_data() {
    QTest::addColumn<QString>("ext");
    QTest::newRow("csv") << "csv";
    QTest::newRow("xml") << "xml";
    QTest::newRow("xlsx") << "xlsx";
  }
  void importAsksAboutUnsavedData() {
    QFETCH(QString, ext);
    const QString path = dir_.filePath("import." + ext);
    typeData();
    QVERIFY(form().saveSheetFile(path));
    auto* m = form().SGrid3Model;
    m->setData(m->index(1, 0), "99", Qt::EditRole);
    rec_->clear();
    rec_->answer = QMessageBox::No;
    QVERIFY(!form().importSheetFile(path));
    QCOMPARE(rec_->texts,
             QStringList{"表格中的数据尚未保存，导入文件将替换这些数据，确定要导入吗？"});
    QCOMPARE(rec_->captions, QStringList{"导入"});
    QCOMPARE(form().sheetCell(1, 2), QString("99"));
    rec_->clear();
    rec_->answer = QMessageBox::Yes;
    QVERIFY(form().importSheetFile(path));
    QCOMPARE(rec_->count(), 1);
    QCOMPARE(form().sheetCell(1, 2), QString("12.5"));
    rec_->clear();
    QVERIFY(form().importSheetFile(path));
    QCOMPARE(rec_->count(), 0);
  }

  // The overwrite question carries its own caption; other boxes the program's
  // name.
  void captions() {
    typeData();
    const QString csv = dir_.filePath("twice.csv");
    QVERIFY(form().saveSheetFile(csv));
    rec_->clear();
    rec_->answer = QMessageBox::Cancel;
    QVERIFY(!form().saveSheetFile(csv));
    QCOMPARE(rec_->texts, QStringList{"文件已存在，是否覆盖？"});
    QCOMPARE(rec_->captions, QStringList{"文件已存在"});
    rec_->clear();
    form().dkwz(3);
    trigger("tjypz");
    setEdit("tjypzEdit1", "");
    trigger("jstjypz");
    QCOMPARE(rec_->captions, QStringList{QApplication::applicationName()});
  }

  // A real box (no interceptor) is wide enough for its whole caption, short
  // as its text may be.
  void boxShowsItsWholeCaption_data() {
    QTest::addColumn<QString>("caption");
    QTest::newRow("program name") << QString();
    QTest::newRow("file exists") << QString("文件已存在");
    QTest::newRow("long") << QString("一个很长很长的标题，比它的文字宽得多的消息框标题");
  }
  void boxShowsItsWholeCaption() {
    QFETCH(QString, caption);
    rec_.reset();   // real boxes
    const QString title = caption.isEmpty() ? QApplication::applicationName() : caption;
    int width = 0, needed = 0;
    QString shownTitle;
    QTimer::singleShot(0, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      shownTitle = box->windowTitle();
      width = box->width();
      needed = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title) +
               box->style()->pixelMetric(QStyle::PM_TitleBarHeight) * 2;
      box->accept();
    });
    zmsg::show(&form(), "好", zmsg::Kind::Info, QMessageBox::NoButton, caption);
    QCOMPARE(shownTitle, title);
    QVERIFY2(width >= needed, qPrintable(QString("%1 < %2").arg(width).arg(needed)));
    rec_ = std::make_unique<zmsg::Recorder>();
  }
};

QTEST_MAIN(UnsavedDataTest)
#include "unsaved_data_test.moc"
