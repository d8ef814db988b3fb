// What a user sees of the charts in the real window offscreen, at the
// window's default size: the chart page's option strip whole in every kind
// and mode, the width boxes, the bubble chart's size column, the dendrogram
// fitting its tab or scrolling, and a saved SVG that other programs draw as
// the program does.
#include <QAbstractButton>
#include <QCategoryAxis>
#include <QClipboard>
#include <QGuiApplication>
#include <QValueAxis>
#include <QAbstractItemView>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QScatterSeries>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QFile>
#include <QFontDatabase>
#include <QXmlStreamReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <cmath>
#include <ctime>

#include "charts/ui/chart_dialogs.h"
#include "charts/ui/chart_texts.h"
#include "charts/ui/chart_render.h"
#include "app/ui/sheet_model.h"
#include "support/window_fixture.h"

class ChartViewTest : public WindowFixture {
  Q_OBJECT

  const chart::ChartModel& model() { return form().jgChart1Model; }
  QChart* qchart() { return form().jgChart1->chart(); }

  // Saves a picture of the window when Z_CHART_SHOTS names a folder.
  void shot(const QString& name, QWidget* w = nullptr) {
    const QString dir = qEnvironmentVariable("Z_CHART_SHOTS");
    if (dir.isEmpty()) return;
    QCoreApplication::processEvents();
    (w ? w : static_cast<QWidget*>(&form()))->grab().save(dir + "/" + name + ".png");
  }
  void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }
  void chooseKind(const char* action) {
    form().dkwz(31);
    trigger(action);
    settle();
  }

  // Dark pixels (text, lines) of a picture within a rectangle, column by
  // column and row by row, and the ink laid there: the sum of every pixel's
  // darkness, which smoothing spreads over more pixels but does not change.
  struct Ink {
    std::vector<bool> cols, rows;
    int count = 0;
    double amount = 0;
  };
  static Ink inkOf(const QImage& img, const QRect& r) {
    Ink ink{std::vector<bool>(r.width()), std::vector<bool>(r.height()), 0, 0};
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const int g = qGray(img.pixel(x, y));
        ink.amount += (255 - g) / 255.0;
        if (g < 140) {
          ink.cols[x - r.left()] = ink.rows[y - r.top()] = true;
          ++ink.count;
        }
      }
    return ink;
  }
  // The share of the marked places of `a` that `b` marks too, within `slack`.
  static double covered(const std::vector<bool>& a, const std::vector<bool>& b, int slack) {
    int marked = 0, hit = 0;
    for (int i = 0; i < static_cast<int>(a.size()); ++i) {
      if (!a[i]) continue;
      ++marked;
      for (int j = std::max(0, i - slack); j <= std::min(static_cast<int>(b.size()) - 1, i + slack); ++j)
        if (b[j]) {
          ++hit;
          break;
        }
    }
    return marked ? static_cast<double>(hit) / marked : 1.0;
  }

  // A sample clustering of n named samples of two values each, drawn as the
  // vertical or horizontal dendrogram with the chart tab (or, `behind`, the
  // report's tab) in front.
  void cluster(int n, bool vertical, bool behind = false) {
    form().SGrid3Model->edit([](SheetStore& st) { st.clearCells(); });
    QStringList names, a, b;
    for (int i = 1; i <= n; ++i) {
      names << QString("样品%1").arg(i);
      a << QString::number((i * 37) % 101);
      b << QString::number((i * 53) % 97);
    }
    fillColumn(1, names);
    fillColumn(2, a);
    fillColumn(3, b);
    form().dkwz(13);
    trigger("ypjlfx");
    check("jlfxCheckBox1", vertical);
    form().jgPageControl1->setCurrentIndex(behind ? 0 : 1);
    trigger("jsjlfx");
    settle();
    if (behind) {
      form().jgPageControl1->setCurrentIndex(1);
      settle();
    }
  }

 private slots:
  void init() {
    openWindow();
    form().resize(1280, 755);   // the window's default size
    settle();
  }
  void cleanup() {
    chartdlg::hooks() = chartdlg::Hooks{};
    closeWindow();
  }

  // Every chart kind and bar or scatter variant shows its whole option row at
  // the default size: no scroll bar under it, the compute button inside it.
  void optionStripWholeInEveryKindAndMode() {
    struct Case {
      const char* kind;
      const char* variant;   // radio button of the variant, or none
    };
    const Case cases[] = {
        {"tjttxt", "tjttxtRadioButton1"}, {"tjttxt", "tjttxtRadioButton2"},
        {"tjttxt", "tjttxtRadioButton3"}, {"tjtzxt", nullptr},
        {"tjtxst", nullptr},              {"tjtsdt", "tjtsdtRadioButton1"},
        {"tjtsdt", "tjtsdtRadioButton2"}, {"tjtsdt", "tjtsdtRadioButton3"},
        {"tjtbt", nullptr}};
    auto* strip = form().w<QScrollArea>("gridtitleScrollBox1");
    QVERIFY(strip);
    for (const Case& c : cases) {
      const QString what = QString(c.kind) + "/" + (c.variant ? c.variant : "");
      chooseKind(c.kind);
      if (c.variant) check(c.variant, true);
      settle();
      QVERIFY2(!strip->horizontalScrollBar()->isVisible(), qPrintable(what + ": scroll bar"));
      auto* button = form().w<QWidget>("jstjtButton1");
      QVERIFY(button && button->isVisible());
      const QRect inStrip(button->mapTo(strip->viewport(), QPoint(0, 0)), button->size());
      QVERIFY2(strip->viewport()->rect().contains(inStrip), qPrintable(what + ": button cut off"));
      QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(what + ": button squeezed"));
      shot("strip_" + QString(c.kind) + "_" + (c.variant ? c.variant : "page"), strip);
    }
    // The extra control of a bar variant stands where the X-label controls
    // were, which that variant hides.
    chooseKind("tjttxt");
    check("tjttxtRadioButton1", true);
    settle();
    auto* labelText = form().w<QWidget>("tjttxtLabel1");
    auto* labelCombo = form().w<QWidget>("tjttxtComboBox1");
    const QRect labels = labelText->geometry().united(labelCombo->geometry());
    for (const char* variant : {"tjttxtRadioButton2", "tjttxtRadioButton3"}) {
      check(variant, true);
      settle();
      QVERIFY(!labelText->isVisible() && !labelCombo->isVisible());
      auto* extra = form().w<QWidget>(variant == QString("tjttxtRadioButton2") ? "tjttxtCheckBox1"
                                                                               : "tjttxtComboBox2");
      QVERIFY(extra->isVisible());
      QCOMPARE(extra->x(), labels.x());
      QVERIFY2(labels.contains(extra->geometry().center()), variant);
    }
  }

  // A width box takes the number typed once it is complete (Enter, or leaving
  // the box); a refused number puts the width in use back in the box.  The
  // track bar and the up-down buttons apply at once.
  void widthBoxesApplyCompleteNumbers() {
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    struct Case {
      const char* kind;
      const char* box;
      const char* tooBig;   // typed digit by digit: its first digits are in range
      const char* good;
      int (*inUse)(const chart::ChartModel&);
    };
    const Case cases[] = {
        {"tjttxt", "tjttxtEdit1", "150", "45",
         [](const chart::ChartModel& m) { return m[chart::kBar1].style.barWidth; }},
        {"tjtzxt", "tjtzxtEdit1", "15", "3",
         [](const chart::ChartModel& m) { return m[chart::kLine1].style.penWidth; }}};
    fillColumn(1, {"12", "15", "11", "18"}, "男");
    onlyTicked({1});
    for (const Case& c : cases) {
      chooseKind(c.kind);
      trigger("jstjt");
      rec_->clear();
      QLineEdit* e = box(c.box);
      const int before = c.inUse(model());
      const QString shown = e->text();
      e->setFocus();
      e->selectAll();
      QTest::keyClicks(e, c.tooBig);
      QCOMPARE(rec_->count(), 0);             // nothing said while typing
      QCOMPARE(c.inUse(model()), before);     // nor applied
      QTest::keyClick(e, Qt::Key_Return);
      QCOMPARE(rec_->texts, QStringList{"超出范围"});
      QCOMPARE(e->text(), shown);             // back to the width in use
      QCOMPARE(c.inUse(model()), before);
      rec_->clear();
      e->selectAll();
      QTest::keyClicks(e, c.good);
      QCOMPARE(c.inUse(model()), before);
      form().w<QWidget>("jstjtButton1")->setFocus();   // leaving the box
      QCOMPARE(c.inUse(model()), QString(c.good).toInt());
      QCOMPARE(rec_->count(), 0);
    }
    // The track bar applies as it moves.
    chooseKind("tjttxt");
    form().findChild<QSlider*>("tjttxtTrackBar1")->setValue(33);
    QCOMPARE(editText("tjttxtEdit1"), QString("33"));
    QCOMPARE(model()[chart::kBar1].style.barWidth, 33);
    QCOMPARE(rec_->count(), 0);
  }

  // A saved SVG drawn by another program (librsvg's rsvg-convert) at the
  // chart's size shows the texts of the PNG export in the same places:
  // Chinese next to digits in one piece, titles at their full width.
  void savedSvgDrawsLikeThePicture() {
    const QString rsvg = QStandardPaths::findExecutable("rsvg-convert");
    QVERIFY2(!rsvg.isEmpty(), "rsvg-convert (librsvg2-bin) is needed");
    fillColumn(1, {"112", "118", "121", "125", "131", "128", "135", "140"}, "治疗组");
    QStringList weeks;
    for (int i = 1; i <= 8; ++i) weeks << QString("第%1周").arg(i);
    fillColumn(3, weeks, "周次");
    onlyTicked({1});
    chooseKind("tjtzxt");
    setCombo("tjtzxtComboBox1", "C3");
    chartdlg::hooks().askText = [](QWidget*, const QString& caption, const QString&) {
      return caption == "图形标题" ? QString("两组患者8周血红蛋白变化比较")
             : caption == "X轴标题" ? QString("时间(周)") : QString("血红蛋白(g/L)");
    };
    trigger("jstjt");
    for (const char* b : {"tjttitleButton1", "tjtbottomtitleButton1", "tjtlefttitleButton1"})
      form().w<QAbstractButton>(b)->click();
    form().jgPageControl1->setCurrentIndex(1);
    settle();
    QString next;
    chartdlg::hooks().saveName = [&next](QWidget*, const QString&, QString*) { return next; };
    next = dir_.filePath("c.png");
    trigger("save_tjtjg");
    next = dir_.filePath("c.svg");
    trigger("save_tjtjg");
    const QImage png(dir_.filePath("c.png"));
    QVERIFY(!png.isNull());
    QProcess p;
    p.start(rsvg, {"-w", QString::number(png.width()), "-h", QString::number(png.height()), "-b", "white",
                   dir_.filePath("c.svg"), "-o", dir_.filePath("svg.png")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QImage svg = QImage(dir_.filePath("svg.png")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(svg.size(), png.size());
    shot("svg_export_png");
    if (!qEnvironmentVariable("Z_CHART_SHOTS").isEmpty()) {
      png.save(qEnvironmentVariable("Z_CHART_SHOTS") + "/svg_saved_png.png");
      svg.save(qEnvironmentVariable("Z_CHART_SHOTS") + "/svg_rsvg.png");
      QFile::copy(dir_.filePath("c.svg"), qEnvironmentVariable("Z_CHART_SHOTS") + "/c.svg");
    }
    // Where the texts stand: the title band above the plot, the marks and
    // title under it and the marks and title left of it.
    const QRectF plot = qchart()->plotArea();
    const QRect bands[] = {
        QRect(0, 0, png.width(), static_cast<int>(plot.top()) - 4),
        QRect(0, static_cast<int>(plot.bottom()) + 4, png.width(), png.height() - static_cast<int>(plot.bottom()) - 4),
        QRect(0, static_cast<int>(plot.top()), static_cast<int>(plot.left()) - 4, static_cast<int>(plot.height()))};
    const char* names[] = {"title", "bottom axis", "left axis"};
    for (int i = 0; i < 3; ++i) {
      const Ink a = inkOf(png, bands[i]), b = inkOf(svg, bands[i]);
      QVERIFY2(a.count > 50, names[i]);
      const double cols = std::min(covered(a.cols, b.cols, 2), covered(b.cols, a.cols, 2));
      const double rows = std::min(covered(a.rows, b.rows, 2), covered(b.rows, a.rows, 2));
      QVERIFY2(cols > 0.95 && rows > 0.95,
               qPrintable(QString("%1: columns %2, rows %3").arg(names[i]).arg(cols).arg(rows)));
      // About the same ink.  Counting dark pixels is not enough: librsvg
      // draws the grey title's strokes unhinted, paler and over more pixels
      // than the raster engine (a third fewer dark pixels, a fifth less ink).
      QVERIFY2(std::abs(a.amount - b.amount) < a.amount / 3,
               qPrintable(QString("%1: ink %2 and %3").arg(names[i]).arg(a.amount).arg(b.amount)));
    }
    // Each text is one element holding the whole string, in fonts that exist.
    {
      QFile f(dir_.filePath("c.svg"));
      QVERIFY(f.open(QIODevice::ReadOnly));
      QXmlStreamReader xml(&f);
      QStringList texts;
      while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("text")) continue;
        const QString families = xml.attributes().value("font-family").toString();
        for (QString fam : families.split(',')) {
          fam = fam.trimmed().remove('\'');
          QVERIFY2(fam == "sans-serif" || QFontDatabase::hasFamily(fam), qPrintable(fam));
        }
        texts << xml.readElementText();
      }
      QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
      for (const QString& t : {QString("两组患者8周血红蛋白变化比较"), QString("第1周"), QString("第8周"),
                               QString("时间(周)"), QString("血红蛋白(g/L)")})
        QVERIFY2(texts.contains(t), qPrintable(t + " in " + texts.join('|')));
    }
    // Its declared size is that of the chart on this screen.
    {
      QFile f(dir_.filePath("c.svg"));
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QString head = QString::fromUtf8(f.read(600));
      const double mmPerPx = 25.4 / form().jgChart1->logicalDpiX();
      const QRegularExpression w("width=\"([0-9.]+)mm\"");
      const QRegularExpressionMatch m = w.match(head);
      QVERIFY2(m.hasMatch(), qPrintable(head));
      QVERIFY(std::fabs(m.captured(1).toDouble() - png.width() * mmPerPx) < 0.5);
    }
  }

  // Bubble chart: the size column chosen as "气泡半径" is not one of the two
  // plotted columns though typing into it ticked it; a size column without
  // numbers is named in a message; a click on the small column chooser's
  // tick box unticks the column once.
  void bubbleChartTakesItsSizeColumnFromItsList() {
    fillColumn(1, {"1", "2", "3", "4"}, "身高");
    fillColumn(2, {"5", "7", "6", "8"}, "体重");
    fillColumn(3, {"0.5", "1", "", "2"}, "人数");
    fillColumn(4, {"甲", "乙", "丙", "丁"}, "组别");
    QCOMPARE(form().tickedColumns(), (std::vector<int>{1, 2, 3, 4}));
    form().tickColumn(4, false);
    chooseKind("tjtsdt");
    rec_->clear();
    check("tjtsdtRadioButton3", true);   // builds at once
    QCOMPARE(rec_->count(), 0);
    const chart::Series& s = model()[chart::kBubble1];
    QCOMPARE(s.points.size(), size_t(3));
    QCOMPARE(s.points[1].size, 1.0);
    QCOMPARE(s.points[2].x, 4.0);
    QCOMPARE(s.points[2].y, 8.0);
    QCOMPARE(form().jgChart1BubbleSeries1->isVisible(), true);
    shot("bubble_default", form().jgChart1);
    // The small chooser: a click on C3's tick box unticks it, once.
    auto* chooser = form().w<QAbstractItemView>("xzjslCheck1");
    QVERIFY(chooser);
    chooser->scrollToTop();
    settle();
    const QRect item = chooser->visualRect(chooser->model()->index(2, 0));
    QVERIFY(item.isValid());
    QTest::mouseClick(chooser->viewport(), Qt::LeftButton, {}, QPoint(item.left() + 8, item.center().y()));
    settle();
    QCOMPARE(form().tickedColumns(), (std::vector<int>{1, 2}));
    // A text column as the size: a message, no chart.
    rec_->clear();
    setCombo("tjtsdtComboBox1", "C4");
    QCOMPARE(rec_->texts, QStringList{"气泡半径列C4没有数值"});
    QVERIFY(model()[chart::kBubble1].points.empty());
    QTest::mouseClick(chooser->viewport(), Qt::LeftButton, {}, QPoint(item.right() - 4, item.center().y()));
    settle();
    QCOMPARE(form().tickedColumns(), (std::vector<int>{1, 2, 3}));
  }

  // Every leaf name of a dendrogram is drawn whole, apart from every other
  // name and from the title, and inside the chart (which grows and scrolls
  // where its tab cannot hold the names a line apart): at the window's
  // default size and maximised, laid upright and sideways.
  void dendrogramShowsEveryLeafName() {
    struct Case {
      QSize window;
      int leaves;
      bool vertical;
      bool behind = false;   // drawn while the report is in front
    };
    const Case cases[] = {{{1280, 755}, 30, false},         {{1280, 755}, 30, true},
                          {{1280, 755}, 200, false},        {{1920, 1080}, 30, false},
                          {{1920, 1080}, 50, true},         {{1920, 1080}, 60, false},
                          {{1920, 1080}, 200, false},       {{1920, 1080}, 200, true},
                          {{1920, 1080}, 120, true, true}, {{1920, 1080}, 80, false, true},
                          {{1280, 755}, 450, false},       {{1920, 1080}, 250, true},
                          {{1920, 1080}, 1000, true}};
    for (const Case& c : cases) {
      const QString what = QString("%1x%2, %3 leaves %4")
                               .arg(c.window.width()).arg(c.window.height()).arg(c.leaves)
                               .arg(c.vertical ? "upright" : "sideways") + (c.behind ? ", drawn behind" : "");
      form().resize(c.window);
      settle();
      cluster(c.leaves, c.vertical, c.behind);
      settle();
      QChartView* view = form().jgChart1;
      const QImage pic = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const QRect whole(QPoint(0, 0), view->size());
      const QList<ShownText> title = textsEqual(view, "聚类分析");
      QCOMPARE(title.size(), 1);
      QList<QRectF> boxes;
      for (int i = 1; i <= c.leaves; ++i) {
        const QString name = QString("样品%1").arg(i);
        const QList<ShownText> found = textsEqual(view, name);
        QVERIFY2(found.size() == 1, qPrintable(what + ": " + name + " not shown whole"));
        // (the text item's box less its margin of half a pixel and rounding)
        const QRectF box = found[0].rect.adjusted(1, 1, -1, -1);
        QVERIFY2(whole.contains(box.toAlignedRect()), qPrintable(what + ": " + name + " outside the chart"));
        QVERIFY2(!box.intersects(title[0].rect), qPrintable(what + ": " + name + " on the title"));
        QVERIFY2(inkOf(pic, box.toAlignedRect() & whole).count > 10, qPrintable(what + ": " + name + " not drawn"));
        for (qsizetype j = 0; j < boxes.size(); ++j)
          QVERIFY2(!box.intersects(boxes[j]),
                   qPrintable(what + QString(": %1 over 样品%2").arg(name).arg(j + 1)));
        boxes << box;
      }
      shot(QString("dendrogram_names_%1_%2_%3").arg(c.window.width()).arg(c.leaves).arg(c.vertical ? "v" : "h"),
           view);
    }
  }

  // A dendrogram of a thousand leaves is drawn (the chart rebuilt and laid
  // out, every name placed) in a small part of the time the window may go
  // without answering: a rich text item of the chart library per name took
  // 130-250 ms of the window's time.  (The least of three, as the window's
  // own time: another program's load only lengthens some of them.)
  void dendrogramOfAThousandLeavesIsDrawnQuickly() {
    form().resize(1920, 1080);
    settle();
    cluster(1000, true);
    settle();
    auto cpuMs = [] {
      timespec t{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    double least = 1e9;
    for (int i = 0; i < 3; ++i) {
      const double t0 = cpuMs();
      form().chartRender();
      least = std::min(least, cpuMs() - t0);
      settle();
    }
    qInfo("a dendrogram of 1,000 leaves drawn in %.1f ms", least);
    QVERIFY2(least < 80, qPrintable(QString::number(least)));
    // every name still shown once
    for (const int i : {1, 500, 1000})
      QCOMPARE(textsEqual(form().jgChart1, QString("样品%1").arg(i)).size(), 1);
  }

  // The dendrogram fits its tab while the names stand there a line apart
  // each (some 30 on a maximised window); beyond, it grows to keep the names
  // apart and the tab scrolls; copied, it
  // is the whole tree at a size a document holds, title and names included.
  // Laid sideways, the top leaf keeps clear of the plot's top edge.
  void dendrogramFitsItsTabOrScrolls() {
    form().resize(1920, 1080);   // maximised
    settle();
    QWidget* chart = form().jgChart1;
    QWidget* tab = chart->parentWidget();
    cluster(30, true);
    QTRY_COMPARE(chart->size(), tab->size());
    shot("dendrogram_30_vertical", chart);
    // 50 upright names a line apart each are wider than the tab
    cluster(50, true);
    QVERIFY(chart->width() > tab->width());
    QCOMPARE(chart->height(), tab->height());
    shot("dendrogram_50_vertical", chart);
    shot("window_dendrogram_50");
    cluster(200, true);
    QVERIFY(chart->width() > tab->width());
    // the names keep a character's height apart
    const double spacing = form().jgChart1->chart()->plotArea().width() / 200;
    QVERIFY2(spacing >= QFontMetrics(form().jgChart1Renderer->bottomAxis()->labelsFont()).ascent(),
             qPrintable(QString::number(spacing)));
    QGuiApplication::clipboard()->clear();
    trigger("copy_tjtjg");
    const QImage pic = QGuiApplication::clipboard()->image();
    QVERIFY2(pic.width() <= 2400 && pic.height() <= 2400, qPrintable(QString("%1x%2").arg(pic.width()).arg(pic.height())));
    QVERIFY2(pic.height() * 2 >= pic.width(), qPrintable(QString("%1x%2").arg(pic.width()).arg(pic.height())));
    if (!qEnvironmentVariable("Z_CHART_SHOTS").isEmpty())
      pic.save(qEnvironmentVariable("Z_CHART_SHOTS") + "/dendrogram_200_copied.png");
    // the title stands at the top of the picture, centred (the band left of
    // it holds the value axis's top mark)
    const int from = pic.width() / 10;
    const Ink top = inkOf(pic.convertToFormat(QImage::Format_RGB32), QRect(from, 0, pic.width() - 2 * from, pic.height() / 12));
    int first = -1, last = -1;
    for (int x = 0; x < static_cast<int>(top.cols.size()); ++x)
      if (top.cols[x]) {
        if (first < 0) first = x;
        last = x;
      }
    QVERIFY(first >= 0);
    QVERIFY2(std::abs(from + (first + last) / 2 - pic.width() / 2) < pic.width() / 20, "title off centre");
    // the chart's own size comes back after copying
    QVERIFY(chart->width() > tab->width());
    // sideways: the first and last leaves stand half a slot inside the plot
    // (30 names a line apart each are a little taller than the tab: it
    // scrolls down, not sideways)
    cluster(30, false);
    QTRY_COMPARE(chart->width(), tab->width());
    auto* names = qobject_cast<QValueAxis*>(form().jgChart1Renderer->leftAxis());
    auto* cat = qobject_cast<QCategoryAxis*>(form().jgChart1Renderer->leftAxis());
    const double lo = names ? names->min() : cat->min(), hi = names ? names->max() : cat->max();
    QVERIFY2(lo <= 0.5 && hi >= 30.5, qPrintable(QString("%1..%2").arg(lo).arg(hi)));
    shot("dendrogram_30_horizontal", chart);
    cluster(200, false);
    QVERIFY(chart->height() > tab->height());
    shot("dendrogram_200_horizontal", chart);
  }
};

QTEST_MAIN(ChartViewTest)
#include "chart_view_test.moc"
