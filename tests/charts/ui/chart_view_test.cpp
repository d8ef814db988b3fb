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
#include <QLineSeries>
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

  // Raw bars whose marks are wider than their slots: every mark drawn
  // stands whole inside the plot area, the first and last bars' marks too
  // (the first ran over the Y axis and the last was cut at the plot's
  // edge), at the default size and maximised, of one column and of two.
  // (Past a hundred bars a mark without room is left out.)
  void barMarksStandInsideThePlot() {
    struct Case {
      QSize window;
      int n, columns;
    };
    const Case cases[] = {{{1280, 755}, 30, 1}, {{1280, 755}, 20, 2}, {{1920, 1080}, 40, 2},
                          {{1920, 1080}, 8, 1}, {{1280, 755}, 150, 1}};
    for (const Case& c : cases) {
      const QString what = QString("%1x%2, %3 bars x %4")
                               .arg(c.window.width()).arg(c.window.height()).arg(c.n).arg(c.columns);
      form().resize(c.window);
      form().SGrid3Model->edit([](SheetStore& st) { st.clearCells(); });
      QStringList marks;
      std::vector<QStringList> columns;
      for (int k = 0; k < c.columns; ++k) {
        QStringList col;
        for (int i = 0; i < c.n; ++i) {
          // nine significant digits each, the first and last the largest
          const int whole = i == 0 || i == c.n - 1 ? 99999 : 20000 + (i * 7919 + k * 104729) % 60000;
          col << QString("%1.%2").arg(whole).arg(1231 + i % 7 + k * 11);
        }
        marks << col;
        columns.push_back(col);
        fillColumn(k + 1, col, k ? "乙" : "甲");
      }
      onlyTicked(c.columns == 1 ? QList<int>{1} : QList<int>{1, 2});
      chooseKind("tjttxt");
      trigger("jstjt");
      settle();
      QChartView* view = form().jgChart1;
      const QImage pic = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
      shot(QString("bar_marks_%1_%2_%3").arg(c.window.width()).arg(c.n).arg(c.columns), view);
      const QRectF plot = view->mapFromScene(qchart()->mapRectToScene(qchart()->plotArea())).boundingRect();
      // every mark drawn, by the library or by the renderer, with its place
      QList<ShownText> shown;
      for (const ShownText& t : shownTexts(view))
        if (marks.contains(t.text)) shown << t;
      for (const auto& [t, r] : form().jgChart1Renderer->drawnMarks())
        shown.push_back({t, view->mapFromScene(r).boundingRect()});
      QVERIFY2(shown.size() >= std::min(c.n * c.columns, 3), qPrintable(what + QString(": %1 marks").arg(shown.size())));
      for (const ShownText& t : shown) {
        // (a text item's box less its margin and rounding)
        const QRect box = t.rect.adjusted(2, 2, -2, -2).toAlignedRect();
        QVERIFY2(plot.contains(QRectF(box)),
                 qPrintable(what + QString(": %1 at %2..%3, the plot %4..%5").arg(t.text)
                                       .arg(box.left()).arg(box.right()).arg(plot.left()).arg(plot.right())));
        QVERIFY2(inkOf(pic, box).count > 10, qPrintable(what + ": " + t.text + " not drawn"));
      }
      if (c.n > 100) continue;
      for (const QStringList& col : columns)
        for (const QString& mark : {col.front(), col.back()}) {
          bool found = false;
          for (const ShownText& t : shown) found = found || t.text == mark;
          QVERIFY2(found, qPrintable(what + ": " + mark + " not shown"));
        }
    }
  }

  // A line whose lowest value is a round number, which the value axis takes
  // for its minimum: that point's symbol shows whole above the X axis (half
  // of it was hidden under the axis), with and without the value marks, thin
  // and thick lines.
  void lowestPointShowsWholeAboveTheAxis() {
    const QStringList values = {"10", "14", "18", "20", "12", "16", "10", "15"};
    struct Case {
      bool marks;
      const char* width;
    };
    const Case cases[] = {{true, "1"}, {false, "1"}, {true, "5"}};
    fillColumn(1, values, "甲");
    onlyTicked({1});
    for (const Case& c : cases) {
      const QString what = QString("marks %1, width %2").arg(c.marks).arg(c.width);
      chooseKind("tjtzxt");
      check("tjtzxtCheckBox1", true);
      check("tjtzxtCheckBox2", c.marks);
      setEdit("tjtzxtEdit1", c.width);
      trigger("jstjt");
      settle();
      QChartView* view = form().jgChart1;
      const QImage pic = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
      shot(QString("line_lowest_%1_%2").arg(c.marks).arg(c.width), view);
      auto* line = form().jgChart1LineSeries1;
      const QRectF plot = view->mapFromScene(qchart()->mapRectToScene(qchart()->plotArea())).boundingRect();
      const QColor colour = line->pen().color();
      const double radius = line->markerSize() / 2;
      for (const int i : {1, 7}) {
        const QPointF at = view->mapFromScene(qchart()->mapToScene(qchart()->mapToPosition(QPointF(i, 10), line)));
        // the symbol's circle ends above the axis line
        QVERIFY2(at.y() + radius <= plot.bottom() - 1,
                 qPrintable(what + QString(": symbol down to %1, the axis at %2").arg(at.y() + radius).arg(plot.bottom())));
        // and the picture shows its lower half as well as its upper half
        auto coloured = [&](int fromDy, int toDy) {
          int n = 0;
          for (int dy = fromDy; dy <= toDy; ++dy)
            for (int dx = -static_cast<int>(radius); dx <= static_cast<int>(radius); ++dx) {
              const QColor px = pic.pixelColor(QPoint(static_cast<int>(std::lround(at.x())) + dx,
                                                      static_cast<int>(std::lround(at.y())) + dy));
              n += std::abs(px.red() - colour.red()) + std::abs(px.green() - colour.green()) +
                       std::abs(px.blue() - colour.blue()) < 60;
            }
          return n;
        };
        const int r = static_cast<int>(radius);
        const int upper = coloured(-r, -1), lower = coloured(1, r);
        QVERIFY2(upper > 0 && lower * 10 >= upper * 8,
                 qPrintable(what + QString(": %1 pixels above the middle, %2 under").arg(upper).arg(lower)));
      }
    }
  }

  // Large values: the axes name their marks in plain digits, as the value
  // marks show them ("4000000", not "4e+06"), a bar chart of millions and
  // a line of tens of billions; and distinct marks of a narrow range of
  // large values are named apart.
  void axisNamesInPlainDigits() {
    struct Case {
      const char* kind;
      QStringList values;
      const char* expected;   // one of the names along the value axis
    };
    const Case cases[] = {{"tjttxt", {"1000000", "2500000", "4000000", "3200000"}, "4000000"},
                          {"tjtzxt", {"15000000000", "9000000000", "12000000000"}, "12000000000"},
                          {"tjtzxt", {"1234560", "1234565", "1234575", "1234580"}, "1234570"}};
    for (const Case& c : cases) {
      form().SGrid3Model->edit([](SheetStore& st) { st.clearCells(); });
      fillColumn(1, c.values, "甲");
      onlyTicked({1});
      chooseKind(c.kind);
      // without value marks, whose nine digits print 1.5e+10 as such (a
      // bar chart is built with its marks: they are hidden afterwards)
      const char* marks = c.kind == QString("tjttxt") ? "tjttxtCheckBox2" : "tjtzxtCheckBox2";
      trigger("jstjt");
      check(marks, true);
      check(marks, false);
      settle();
      QChartView* view = form().jgChart1;
      shot(QString("axis_digits_%1_%2").arg(c.kind).arg(c.expected), view);
      QStringList names;
      for (const ShownText& t : shownTexts(view)) {
        QVERIFY2(!t.text.contains("e+") && !t.text.contains("e-"), qPrintable(QString(c.kind) + ": " + t.text));
        names << t.text.simplified();
      }
      QVERIFY2(names.contains(c.expected), qPrintable(names.join('|')));
      QVERIFY2(names.removeDuplicates() == 0, qPrintable(names.join(QChar(0x7c))));
    }
  }

  // A scatter of 100,000 points: the X axis spans about the data's range
  // (-50000..150000 for 1..100000 left half the plot empty), and the points
  // reach across the plot.
  void scatterAxisFitsItsData() {
    const int n = 100000;
    form().SGrid3Model->edit([n](SheetStore& st) {
      st.clearCells();
      std::vector<std::string> cells(static_cast<size_t>(n) + 2);
      cells[1] = "甲";
      for (int i = 0; i < n; ++i) cells[static_cast<size_t>(i) + 2] = std::to_string((i * 7919) % 1000);
      st.replaceColumn(1, std::move(cells));
      st.tidyColumn(1);
    });
    onlyTicked({1});
    chooseKind("tjtsdt");
    check("tjtsdtRadioButton1", true);
    trigger("jstjt");
    settle();
    QCOMPARE(model()[chart::kBubble1].points.size(), static_cast<size_t>(n));
    auto* ax = qobject_cast<QValueAxis*>(form().jgChart1Renderer->bottomAxis());
    QVERIFY(ax);
    QVERIFY2(ax->min() <= 1 && ax->max() >= n, qPrintable(QString("%1..%2").arg(ax->min()).arg(ax->max())));
    QVERIFY2(ax->max() - ax->min() <= 1.1 * (n - 1), qPrintable(QString("%1..%2").arg(ax->min()).arg(ax->max())));
    // the picture: the series' colour from near the plot's left edge to near
    // its right edge
    QChartView* view = form().jgChart1;
    const QImage pic = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot("scatter_100000", view);
    const QRect plot = view->mapFromScene(qchart()->mapRectToScene(qchart()->plotArea())).boundingRect();
    const QColor colour = form().jgChart1BubbleSeries1->color();
    int first = -1, last = -1;
    for (int x = plot.left(); x <= plot.right(); ++x)
      for (int y = plot.top(); y <= plot.bottom(); y += 2)
        if (pic.pixelColor(x, y) == colour) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    QVERIFY(first >= 0);
    QVERIFY2(last - first >= plot.width() * 0.9,
             qPrintable(QString("points from %1 to %2 of %3..%4").arg(first).arg(last).arg(plot.left()).arg(plot.right())));
  }

  // A copied or saved dendrogram of 200 leaves is the chart at its whole
  // scrolled size: the names in the picture (PNG, the clipboard's bitmap,
  // the SVG as librsvg draws it) are as tall and as long as on the screen
  // (a picture scaled to a page's size made them 5-7 pixels tall).
  void savedDendrogramKeepsTheNamesSize() {
    const QString rsvg = QStandardPaths::findExecutable("rsvg-convert");
    QVERIFY2(!rsvg.isEmpty(), "rsvg-convert (librsvg2-bin) is needed");
    struct Case {
      QSize window;
      bool vertical;
    };
    const Case cases[] = {{{1280, 755}, true}, {{1920, 1080}, true}, {{1280, 755}, false}};
    QString next;
    chartdlg::hooks().saveName = [&next](QWidget*, const QString&, QString*) { return next; };
    for (const Case& c : cases) {
      const QString what = QString("%1x%2 %3").arg(c.window.width()).arg(c.window.height())
                               .arg(c.vertical ? "upright" : "sideways");
      form().resize(c.window);
      settle();
      cluster(200, c.vertical);
      settle();
      QChartView* view = form().jgChart1;
      QVERIFY(c.vertical ? view->width() > view->parentWidget()->width()
                         : view->height() > view->parentWidget()->height());
      const QImage screen = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
      // the pictures
      next = dir_.filePath("d.png");
      trigger("save_tjtjg");
      next = dir_.filePath("d.svg");
      trigger("save_tjtjg");
      QProcess p;
      p.start(rsvg, {"-b", "white", dir_.filePath("d.svg"), "-o", dir_.filePath("d_svg.png")});
      QVERIFY(p.waitForFinished(60000));
      QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
      QGuiApplication::clipboard()->clear();
      trigger("copy_tjtjg");
      const struct {
        const char* name;
        QImage image;
        int slack;   // librsvg sets the glyphs unhinted and rounds the size in millimetres
      } pictures[] = {{"PNG", QImage(dir_.filePath("d.png")), 0},
                      {"copy", QGuiApplication::clipboard()->image(), 0},
                      {"SVG", QImage(dir_.filePath("d_svg.png")), 2}};
      for (const auto& pc : pictures) {
        const QImage img = pc.image.convertToFormat(QImage::Format_RGB32);
        if (!qEnvironmentVariable("Z_CHART_SHOTS").isEmpty())
          img.save(qEnvironmentVariable("Z_CHART_SHOTS") +
                   QString("/dendrogram_200_%1_%2_%3.png").arg(c.window.width()).arg(c.vertical).arg(pc.name));
        QVERIFY2(std::abs(img.width() - view->width()) <= pc.slack / 2 &&
                     std::abs(img.height() - view->height()) <= pc.slack / 2,
                 qPrintable(what + QString(", %1: %2x%3, the chart %4x%5").arg(pc.name).arg(img.width())
                                       .arg(img.height()).arg(view->width()).arg(view->height())));
        // a few names' ink, where the screen shows them
        for (const int i : {1, 57, 123, 200}) {
          const QList<ShownText> t = textsEqual(view, QString("样品%1").arg(i));
          QCOMPARE(t.size(), 1);
          const QRect box = t[0].rect.toAlignedRect() & QRect(QPoint(0, 0), view->size());
          auto extent = [&box](const QImage& im) {
            QRect r;
            for (int y = box.top(); y <= box.bottom(); ++y)
              for (int x = box.left(); x <= box.right(); ++x)
                if (qGray(im.pixel(x, y)) < 140) r |= QRect(x, y, 1, 1);
            return r;
          };
          const QRect want = extent(screen), got = extent(img);
          QVERIFY(want.width() > 4 && want.height() > 4);
          QVERIFY2(std::abs(got.width() - want.width()) <= 1 + pc.slack &&
                       std::abs(got.height() - want.height()) <= 1 + pc.slack,
                   qPrintable(what + QString(", %1: 样品%2 %3x%4 on the screen, %5x%6 in the picture")
                                         .arg(pc.name).arg(i).arg(want.width()).arg(want.height())
                                         .arg(got.width()).arg(got.height())));
        }
      }
    }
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
  // is the whole tree at its size on the screen, title and names included.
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
    QCOMPARE(pic.size(), chart->size());   // the whole tree, as large as the screen shows it
    if (!qEnvironmentVariable("Z_CHART_SHOTS").isEmpty())
      pic.save(qEnvironmentVariable("Z_CHART_SHOTS") + "/dendrogram_200_copied.png");
    // the title stands at the top of the picture, above the plot, centred
    // (the band left of it holds the value axis's top mark)
    const int from = pic.width() / 10;
    const int above = static_cast<int>(form().jgChart1->chart()->plotArea().top()) - 4;
    QVERIFY(above > 10);
    const Ink top = inkOf(pic.convertToFormat(QImage::Format_RGB32), QRect(from, 0, pic.width() - 2 * from, above));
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
