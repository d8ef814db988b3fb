#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"

class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void showsNamedParts() {
    // A copy of the default settings file: the window writes its exit keys.
    QTemporaryDir dir;
    QVERIFY(QFile::copy(QString(Z_SOURCE_DIR) + "/src/app/quobel.ini", dir.filePath("quobel.ini")));
    QFile::setPermissions(dir.filePath("quobel.ini"), QFile::ReadOwner | QFile::WriteOwner);
    zmsg::Recorder rec;   // no message box waits for a click
    TForm1 f(dir.filePath("quobel.ini"));
    QCOMPARE(f.objectName(), QString("TForm1"));
    QCOMPARE(f.windowTitle(), QString("ZorbeltaV11.7"));
    auto* tabs = f.findChild<QTabWidget*>("jgPageControl1");
    QVERIFY(tabs);
    QCOMPARE(tabs->tabText(0), QString("计算结果"));
    QCOMPARE(tabs->tabText(1), QString("统计图"));
    QVERIFY(f.findChild<QTextBrowser*>("jg1"));
  }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
