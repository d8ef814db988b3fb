#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

#include "app/ui/tform1.h"

class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void showsNamedParts() {
    TForm1 f(QString(Z_SOURCE_DIR) + "/src/app/quobel.ini");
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
