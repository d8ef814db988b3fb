// The renderer turns the chart model into the on-screen chart: the named
// series it fills, the pieces it adds where the chart library falls short
// (line gaps, median lines, bubble sizes, legend placement) and the axes.
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxPlotSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QGraphicsScene>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QScatterSeries>
#include <QTest>
#include <QValueAxis>
#include <charconv>
#include <cmath>
#include <string>

#include "charts/chart_model.h"
#include "charts/ui/chart_export.h"
#include "charts/ui/chart_render.h"
#include "charts/ui/chart_texts.h"

using namespace chart;

namespace {

QColor qc(const Rgb& c) { return QColor(c.r, c.g, c.b); }

// A value in nine significant digits, as printf's "%.9g" writes it.
std::string nineDigits(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 9);
  return std::string(buf, r.ptr);
}

}  // namespace

class ChartRenderTest : public QObject {
  Q_OBJECT

  QChartView* view_ = nullptr;
  ChartRenderer* r_ = nullptr;
  std::array<QAbstractSeries*, kSeriesCount> named_{};

  QChart* chart() { return view_->chart(); }
  template <class T>
  T* named(SeriesId id) {
    return qobject_cast<T*>(named_[id]);
  }
  QList<QAbstractSeries*> shownSeries() {
    QList<QAbstractSeries*> out;
    for (QAbstractSeries* q : chart()->series())
      if (q->isVisible()) out << q;
    return out;
  }
  void show(const ChartModel& m) {
    r_->render(m);
    QCoreApplication::processEvents();
  }
  // Saves a picture of the chart when Z_CHART_SHOTS names a folder.
  void shot(const char* name) {
    const QString dir = qEnvironmentVariable("Z_CHART_SHOTS");
    if (!dir.isEmpty()) view_->grab().save(dir + "/" + name + ".png");
  }

  // Where a bar stands, from the axes and the plot area: bar i of series k
  // of `sets` side by side in a group `width` of its slot wide, of `n`
  // slots: its sides, its end and 0 in scene coordinates.
  struct BarPlace {
    double left, right, end, zero;
    double middle() const { return (left + right) / 2; }
  };
  BarPlace barPlace(size_t n, int k, int sets, double width, size_t i, double v) {
    const QRectF a = chart()->mapRectToScene(chart()->plotArea());
    auto* ay = qobject_cast<QValueAxis*>(r_->leftAxis());
    auto y = [&](double u) { return a.bottom() - (u - ay->min()) / (ay->max() - ay->min()) * a.height(); };
    const double slot = a.width() / static_cast<double>(n);
    const double from = static_cast<double>(i) + 0.5 - width / 2 + k * width / sets;
    return {a.left() + from * slot, a.left() + (from + width / sets) * slot, y(v), y(0)};
  }

 private slots:
  void init() {
    auto* c = new QChart;
    view_ = new QChartView(c);
    named_ = {new QBarSeries(c),  new QBarSeries(c),     new QLineSeries(c),
              new QLineSeries(c), new QBoxPlotSeries(c), new QScatterSeries(c),
              new QScatterSeries(c), new QPieSeries(c)};
    r_ = new ChartRenderer(view_, named_, view_);
    view_->resize(640, 480);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_));
  }
  void cleanup() {
    delete view_;
    view_ = nullptr;
  }

  // A gap point ends a piece of the line; the pieces keep the series' pen
  // and only the named series shows in the legend.
  void gapPointsBreakTheLine() {
    ChartModel m;
    m.clearSeries();
    Series& s = m[kLine1];
    s.active = true;
    s.title = "甲";
    s.style.colour = kRed;
    s.style.penWidth = 3;
    s.add(1, 0);
    s.add(1, 2);
    s.addGap();
    s.add(2, 0);
    s.add(2, 2);
    s.add(3, 2);
    s.addGap();
    s.addGap();
    m.legend.visible = true;
    m.legend.place = LegendPlace::Bottom;
    show(m);
    auto* primary = named<QLineSeries>(kLine1);
    QCOMPARE(primary->count(), 2);
    int lines = 0, points = 0;
    for (QAbstractSeries* q : shownSeries())
      if (auto* l = qobject_cast<QLineSeries*>(q)) {
        ++lines;
        points += l->count();
        QCOMPARE(l->pen().color(), QColor(Qt::red));
        QCOMPARE(l->pen().width(), 3);
      }
    QCOMPARE(lines, 2);
    QCOMPARE(points, 5);
    QCOMPARE(r_->legendTexts(), QStringList{"甲"});
  }

  // Two bar series side by side in one group; every slot keeps its label
  // even when labels repeat or are empty.
  void barsShareOneGroupAndKeepEveryLabel() {
    ChartModel m;
    m.clearSeries();
    m.bottom.labelsFromList = true;
    for (SeriesId id : {kBar1, kBar2}) {
      m[id].active = true;
      m[id].style.barWidth = 40;
    }
    const char* texts[] = {"甲", "甲", "", "乙"};
    for (int i = 1; i <= 4; ++i) {
      m[kBar1].add(i, i);
      m[kBar2].add(i, 10 - i);
      m.addLabel(i, texts[i - 1]);
    }
    show(m);
    auto* bars = named<QBarSeries>(kBar1);
    QCOMPARE(bars->count(), 2);
    QCOMPARE(bars->barSets().at(1)->at(0), 9.0);
    QCOMPARE(bars->barWidth(), 0.8);
    auto* ax = qobject_cast<QBarCategoryAxis*>(r_->bottomAxis());
    QVERIFY(ax);
    QCOMPARE(ax->count(), 4);
    QVERIFY(ax->at(1).startsWith("甲") && ax->at(1) != ax->at(0));
    auto* ay = qobject_cast<QValueAxis*>(r_->leftAxis());
    QVERIFY(ay && ay->min() <= 0 && ay->max() >= 9);
  }

  // Thousands of raw bars: every value is drawn, the slots' names stand on
  // an axis of positions (the library's category axis compares each new name
  // with all earlier ones and took 20 s for 100,000 bars), a readable number
  // of them, each at its own bar.
  void thousandsOfBarsKeepEveryValue() {
    ChartModel m;
    m.clearSeries();
    m.bottom.labelsFromList = true;
    m[kBar1].active = true;
    m[kBar1].style.marks = true;
    m[kBar1].style.outline = true;
    const int n = 5000;
    for (int i = 1; i <= n; ++i) {
      m[kBar1].add(i, i % 97);
      m.addLabel(i, "第" + std::to_string(i) + "例");
    }
    show(m);
    // every value is drawn by the chart's layer, none by an item per bar
    QVERIFY(!named<QBarSeries>(kBar1)->isVisible() || named<QBarSeries>(kBar1)->barSets().isEmpty());
    const DenseLayer& layer = r_->denseLayer();
    QCOMPARE(layer.bars().size(), size_t{1});
    QCOMPARE(layer.bars()[0].values.size(), static_cast<size_t>(n));
    QCOMPARE(layer.bars()[0].values[n - 1], static_cast<double>(n % 97));
    auto* ax = qobject_cast<QCategoryAxis*>(r_->bottomAxis());
    QVERIFY(ax);
    QVERIFY(ax->count() >= 10 && ax->count() <= 20);
    QCOMPARE(ax->categoriesLabels().at(0), QString("第1例"));
    QCOMPARE(ax->endValue(ax->categoriesLabels().at(0)), 0.0);   // the first bar stands at 0
    const QString second = ax->categoriesLabels().at(1);
    const int k = static_cast<int>(ax->endValue(second));
    QCOMPARE(second, QString("第%1例").arg(k + 1));
    QCOMPARE(ax->min(), -0.5);
    QCOMPARE(ax->max(), n - 0.5);
  }

  // A hundred bars and more are drawn as the library's bars are, without its
  // item and text item per bar (60-120 ms for 1,000 bars): few items in
  // the scene; each bar where its value puts it in its series' colour, two
  // series side by side in their shares of the slot; a black outline round
  // bars wide enough to show colour inside it, none round narrower ones
  // (1,000 outlined bars of a pixel were a black block); value marks of
  // nine significant digits over the middle of their own bars, above a
  // positive bar and under a negative one, inside the picture, over no bar,
  // those of the highest and the lowest bar among them; a saved SVG drawn
  // by librsvg shows the same bars, outlines and marks.
  void manyBarsDrawnAsBarsWithTheirMarks() {
    struct Case {
      int n, sets, width, viewWidth;
      bool outline, outlineShown;
      bool svg = false;   // saved as SVG and drawn by rsvg-convert too
    };
    const Case cases[] = {
        {300, 1, 100, 1800, true, true, true},   // bars of about 5.8 pixels
        {150, 2, 40, 1800, true, true, true},    // two of about 4.5 pixels in a slot
        {300, 1, 100, 1800, false, false},       // outline not asked for
        {1000, 1, 70, 640, true, false},         // bars narrower than a pixel
    };
    const Rgb colours[] = {{30, 144, 255}, {255, 150, 150}};
    for (const Case& c : cases) {
      const QString name = QString("%1 bars x %2, width %3").arg(c.n).arg(c.sets).arg(c.width);
      ChartModel m;
      m.clearSeries();
      m.bottom.labelsFromList = false;
      // distinct values of more than nine digits, every fifth below 0; the
      // highest and the lowest bar in the middle third
      auto value = [&c](int k, int i) {
        const bool highest = i == c.n / 3, lowest = i == 2 * c.n / 3;
        const double size =
            (highest || lowest ? 80 + k : 20 + (i * 37 + k * 11) % 50) + i * 0.001 + 0.000123456;
        return (i % 5 == 2 || lowest) && !highest ? -size : size;
      };
      for (int k = 0; k < c.sets; ++k) {
        Series& s = m[k == 0 ? kBar1 : kBar2];
        s.active = true;
        s.style.marks = true;
        s.style.outline = c.outline;
        s.style.barWidth = c.width;
        s.style.colour = colours[k];
        for (int i = 0; i < c.n; ++i) s.add(i + 1, value(k, i));
      }
      view_->resize(c.viewWidth, 600);
      show(m);
      QTest::qWait(20);
      const QString base = QString("many_bars_%1_%2_%3").arg(c.n).arg(c.sets).arg(c.outline);
      shot(qPrintable(base));
      // the picture: the view, or the saved SVG as librsvg draws it
      QImage img = view_->grab().toImage();
      QString svgText;
      if (c.svg) {
        QTemporaryDir dir;
        const QString svg = dir.filePath("c.svg"), drawn = dir.filePath("c.png");
        QVERIFY(chartio::writeChart(view_, svg, chartio::Format::Svg));
        const QString rsvg = QStandardPaths::findExecutable("rsvg-convert");
        QVERIFY2(!rsvg.isEmpty(), "rsvg-convert (librsvg2-bin) is needed");
        QProcess p;
        p.start(rsvg, {"-w", QString::number(img.width()), "-h", QString::number(img.height()), "-b", "white",
                       svg, "-o", drawn});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        img = QImage(drawn).convertToFormat(QImage::Format_RGB32);
        QFile f(svg);
        QVERIFY(f.open(QIODevice::ReadOnly));
        svgText = QString::fromUtf8(f.readAll());
        const QString shots = qEnvironmentVariable("Z_CHART_SHOTS");
        if (!shots.isEmpty()) img.save(shots + "/" + base + "_svg.png");
      }
      QVERIFY2(view_->scene()->items().size() < 200, qPrintable(name));
      // each series' width adds to the group's, which fills a slot at most
      const double width = std::min(1.0, c.sets * c.width / 100.0);
      auto pixel = [&](const QImage& im, double x, double y) {
        return im.pixelColor(view_->mapFromScene(QPointF(x, y)));
      };
      for (int k = 0; k < c.sets; ++k)
        for (int i : {c.n / 4, c.n / 2, 3 * c.n / 4 + 2, c.n - 1}) {
          const double v = value(k, i);
          const BarPlace b = barPlace(c.n, k, c.sets, width, i, v);
          const double mid = (b.end + b.zero) / 2;
          const QColor at = pixel(img, b.middle(), mid), want = qc(colours[k]);
          QVERIFY2(std::abs(at.red() - want.red()) + std::abs(at.green() - want.green()) +
                           std::abs(at.blue() - want.blue()) <= 6,
                   qPrintable(name + QString(" bar %1: ").arg(i) + at.name()));
          // the outline: dark pixels at the bar's left edge
          bool dark = false;
          for (double dx : {-1.0, -0.5, 0.0, 0.5})
            dark = dark || qGray(pixel(img, b.left + dx, mid).rgb()) < 60;
          QVERIFY2(dark == c.outlineShown, qPrintable(name + QString(" bar %1").arg(i)));
        }
      // the marks
      view_->grab();
      const auto marks = r_->drawnMarks();
      QVERIFY2(marks.size() >= 5, qPrintable(name));
      const QRectF picture = chart()->mapRectToScene(chart()->rect());
      double highest = 0, lowest = 0;
      for (int k = 0; k < c.sets; ++k)
        for (int i = 0; i < c.n; ++i) {
          highest = std::max(highest, value(k, i));
          lowest = std::min(lowest, value(k, i));
        }
      bool highestShown = false, lowestShown = false;
      for (const auto& [text, r] : marks) {
        bool own = false;
        for (int k = 0; k < c.sets && !own; ++k)
          for (int i = 0; i < c.n && !own; ++i) {
            const double v = value(k, i);
            if (text != QString::fromStdString(nineDigits(v))) continue;
            own = true;
            const BarPlace b = barPlace(c.n, k, c.sets, width, i, v);
            QVERIFY2(std::fabs(r.center().x() - b.middle()) < 1, qPrintable(text));
            QVERIFY2(v > 0 ? r.bottom() <= b.end : r.top() >= b.end, qPrintable(text));
            highestShown = highestShown || v == highest;
            lowestShown = lowestShown || v == lowest;
          }
        QVERIFY2(own, qPrintable(name + ": " + text));
        if (c.svg) QVERIFY2(svgText.contains(">" + text + "<"), qPrintable(text + " in the SVG"));
        QVERIFY2(picture.contains(r), qPrintable(text));
        // over no bar: no bar's colour along its top and bottom rows
        for (double x = r.left() + 1; x < r.right() - 1; x += 2)
          for (double y : {r.top() + 1, r.bottom() - 1})
            for (const Rgb& col : colours)
              QVERIFY2(pixel(img, x, y) != qc(col), qPrintable(text + " covers a bar"));
      }
      QVERIFY2(highestShown && lowestShown, qPrintable(name));
    }
  }

  // Bubble radii are in X-axis units: the marker is 2r times the pixels per
  // unit, before and after the view is resized, and the X range leaves room
  // for the largest bubble.
  void bubbleSizeFollowsThePlotArea() {
    ChartModel m;
    m.clearSeries();
    m.bottom.labelsFromList = false;
    Series& s = m[kBubble1];
    s.active = true;
    s.addBubble(0, 0, 1);
    s.addBubble(10, 5, 2);
    s.addBubble(5, 5, 1);
    show(m);
    auto* ax = qobject_cast<QValueAxis*>(r_->bottomAxis());
    QVERIFY(ax);
    QVERIFY(ax->min() <= -2 && ax->max() >= 12);
    auto check = [&] {
      const double perUnit = chart()->plotArea().width() / (ax->max() - ax->min());
      int groups = 0;
      for (QAbstractSeries* q : shownSeries())
        if (auto* sc = qobject_cast<QScatterSeries*>(q)) {
          ++groups;
          const double r = sc->count() == 2 ? 1 : 2;
          QVERIFY2(std::fabs(sc->markerSize() - 2 * r * perUnit) < 0.5,
                   qPrintable(QString::number(sc->markerSize())));
        }
      QCOMPARE(groups, 2);
    };
    check();
    view_->resize(900, 500);
    QTest::qWait(50);
    QCoreApplication::processEvents();
    check();
  }

  // A large scatter group is drawn without an item per point, every point
  // kept, and the named series still carries the legend entry.
  void largeScatterKeepsEveryPoint() {
    ChartModel m;
    m.clearSeries();
    m.bottom.labelsFromList = false;
    m.legend.visible = true;
    Series& s = m[kBubble1];
    s.active = true;
    s.title = "甲";
    const int n = kScatterItemLimit + 500;
    for (int i = 0; i < n; ++i) s.addBubble(i, i % 7, 0.25);
    show(m);
    int points = static_cast<int>(r_->denseLayer().count());
    for (QAbstractSeries* q : shownSeries())
      if (auto* x = qobject_cast<QXYSeries*>(q)) points += static_cast<int>(x->count());
    QCOMPARE(points, n);
    QVERIFY(named<QScatterSeries>(kBubble1)->isVisible());
    // the legend lists the points as far as the chart is high, then counts them
    const QStringList legend = r_->legendTexts();
    QVERIFY(legend.size() > 5);
    QCOMPARE(legend.first(), QString("(0, 0)"));
    QCOMPARE(legend.last(), QString("… 共%1项").arg(n));
    QVERIFY(r_->ownLegendRect().bottom() <= view_->height());
  }

  // The median line is drawn over each box in its own colour.
  void boxMedianLines() {
    ChartModel m;
    m.clearSeries();
    Series& s = m[kBox1];
    s.active = true;
    s.style.medianColour = kRed;
    s.addBox(1, {1, 2.5, 5, 7.5, 9});
    s.addBox(2, {1, 1.5, 3, 52, 100});
    m.addLabel(1, "A");
    m.addLabel(2, "B");
    show(m);
    QCOMPARE(named<QBoxPlotSeries>(kBox1)->count(), 2);
    QList<double> medians;
    for (QAbstractSeries* q : shownSeries())
      if (auto* l = qobject_cast<QLineSeries*>(q)) {
        QCOMPARE(l->pen().color(), QColor(Qt::red));
        medians << l->at(0).y();
      }
    QCOMPARE(medians, (QList<double>{5, 3}));
  }

  // "右上" and "内部": the legend lies against the plot area, inside it when
  // asked, one entry per shown series in one column; at the bottom the
  // entries stand side by side below the plot area.
  void legendPlacement() {
    ChartModel m;
    m.clearSeries();
    m.bottom.labelsFromList = false;
    const char* names[] = {"第一组", "第二组"};
    for (SeriesId id : {kLine1, kLine2}) {
      m[id].active = true;
      m[id].title = names[id - kLine1];
      m[id].add(0, id == kLine1 ? 1 : 0.5);
      m[id].add(5, id == kLine1 ? 0.5 : 1);
    }
    m.legend.visible = true;
    m.legend.place = LegendPlace::TopRight;
    m.legend.inside = true;
    show(m);
    QLegend* lg = chart()->legend();
    QVERIFY(!lg->isVisible());
    QRectF area = chart()->plotArea();
    QRectF box = r_->ownLegendRect();
    QVERIFY(area.contains(box));
    QVERIFY(box.right() > area.center().x());
    QVERIFY(box.top() < area.center().y());
    QVERIFY(box.height() > 2 * box.width() / 5);   // two rows, not side by side
    shot("legend_inside");
    m.legend.inside = false;
    show(m);
    area = chart()->plotArea();
    box = r_->ownLegendRect();
    QVERIFY(box.left() >= area.right());
    QVERIFY(box.right() <= view_->width());
    QVERIFY(std::fabs(box.top() - area.top()) < 1);
    shot("legend_topright");
    m.legend.place = LegendPlace::Bottom;
    show(m);
    area = chart()->plotArea();
    box = r_->ownLegendRect();
    QVERIFY(box.top() >= area.bottom());
    QVERIFY(box.bottom() <= view_->height());
    QVERIFY(box.width() > 2 * box.height());   // side by side
    QVERIFY(!lg->isVisible());
    m.legend.visible = false;
    show(m);
    QVERIFY(!lg->isVisible());
    QVERIFY(r_->ownLegendRect().isEmpty());
  }

  // Names under bars and along a line stand level when they fit and turn
  // upright only when neighbours would overlap; the axis title shows whole
  // either way (short upright names left the library too little room for
  // it, and it showed as "...").
  void axisNamesLevelUnlessTheyOverlapAndTheTitleShowsWhole() {
    struct Case {
      const char* what;
      bool bars;
      int n;
      const char* prefix;
      bool upright;
    };
    const Case cases[] = {
        {"8 bars by number", true, 8, "", false},
        {"8 bars by week", true, 8, "第", false},
        {"90 bars by number", true, 90, "", true},
        {"8 line points by number", false, 8, "", false},
        {"60 line points by week", false, 60, "第", true},
        {"99 line points by number", false, 99, "", true},
    };
    for (const Case& c : cases) {
      ChartModel m;
      m.clearSeries();
      m.bottom.labelsFromList = true;
      m.bottom.setTitle("时间(周)");
      m.left.setTitle("血红蛋白(g/L)");
      Series& s = m[c.bars ? kBar1 : kLine1];
      s.active = true;
      for (int i = 1; i <= c.n; ++i) {
        s.add(i, 100 + i % 7);
        m.addLabel(i, c.prefix + std::to_string(i) + (*c.prefix ? "周" : ""));
      }
      show(m);
      QCOMPARE(r_->bottomAxis()->labelsAngle() != 0, c.upright);
      const QRect inside = view_->rect();
      for (const char* title : {"时间(周)", "血红蛋白(g/L)"}) {
        const QList<ShownText> t = textsEqual(view_, title);
        QVERIFY2(t.size() == 1, qPrintable(QString(c.what) + ": " + title));
        QVERIFY2(inside.contains(t[0].rect.toAlignedRect()), c.what);
      }
      for (const ShownText& t : shownTexts(view_))
        QVERIFY2(!t.text.contains("...") && !t.text.contains(QChar(0x2026)), qPrintable(QString(c.what) + ": " + t.text));
      // level names do not overlap one another
      if (!c.upright) {
        QList<QRectF> names;
        for (int i = 1; i <= c.n; ++i)
          for (const ShownText& t : textsEqual(view_, QString::fromStdString(c.prefix + std::to_string(i) + (*c.prefix ? "周" : ""))))
            if (t.rect.top() > chart()->plotArea().bottom()) names << t.rect;
        QCOMPARE(names.size(), c.n);
        for (int i = 1; i < names.size(); ++i)
          for (int j = 0; j < i; ++j) QVERIFY2(!names[i].intersects(names[j]), c.what);
      }
    }
  }

  // Value marks: nine significant digits in the C locale's form, above their
  // point symbols (which grow with the line width), inside the plot area
  // (the value axis and the ends of the X axis leave room for them) and
  // never over one another; along thousands of points some are left out,
  // each one shown still the value of its own point.
  void valueMarksReadableAndClearOfTheSymbols() {
    for (int width : {1, 6}) {
      ChartModel m;
      m.clearSeries();
      m.bottom.labelsFromList = false;
      Series& s = m[kLine1];
      s.active = true;
      s.style.marks = true;
      s.style.pointers = true;
      s.style.penWidth = width;
      const double values[] = {1234567.89, 12.5, 1234567.89, 0.000123456789, 987654321};
      for (int i = 0; i < 5; ++i) s.add(i + 1, values[i]);
      show(m);
      view_->grab();   // paints the chart
      const auto marks = r_->drawnMarks();
      QStringList texts;
      for (const auto& [t, rect] : marks) texts << t;
      QCOMPARE(texts, (QStringList{"1234567.89", "12.5", "1234567.89", "0.000123456789", "987654321"}));
      auto* line = named<QLineSeries>(kLine1);
      const QRectF area = chart()->plotArea();
      for (int i = 0; i < 5; ++i) {
        const QPointF at = chart()->mapToPosition(QPointF(i + 1, values[i]), line);
        const QRectF r = marks[static_cast<size_t>(i)].second;
        QVERIFY2(r.bottom() <= at.y() - line->markerSize() / 2, qPrintable(texts[i]));
        QVERIFY2(std::fabs(r.center().x() - at.x()) < 1, qPrintable(texts[i]));
        QVERIFY2(area.adjusted(-1, -1, 1, 1).contains(r), qPrintable(texts[i]));
        for (int j = 0; j < i; ++j) QVERIFY(!r.intersects(marks[static_cast<size_t>(j)].second));
      }
    }
    // thousands of points: fewer marks, each its own point's value
    ChartModel m;
    m.clearSeries();
    m.bottom.labelsFromList = false;
    Series& s = m[kLine1];
    s.active = true;
    s.style.marks = true;
    for (int i = 1; i <= 5000; ++i) s.add(i, 1000 + i);
    show(m);
    view_->grab();
    const auto marks = r_->drawnMarks();
    QVERIFY(marks.size() > 5 && marks.size() < 200);
    auto* line = named<QLineSeries>(kLine1);
    for (size_t i = 0; i < marks.size(); ++i) {
      const double v = marks[i].first.toDouble();
      const QPointF at = chart()->mapToPosition(QPointF(v - 1000, v), line);
      QVERIFY(std::fabs(marks[i].second.center().x() - at.x()) < 1);
      if (i) QVERIFY(!marks[i].second.intersects(marks[i - 1].second));
    }
  }

  // Two lines whose neighbouring points are close: a mark that would cover
  // the other line's mark above its point stands under its point instead,
  // clear of its symbol; every point of a few keeps its mark.
  void closeLinesKeepEveryMark() {
    ChartModel m;
    m.clearSeries();
    m.bottom.labelsFromList = false;
    const double a[] = {112, 118, 121, 125, 131, 128, 135, 140};
    const double b[] = {110, 112, 115, 113, 118, 120, 119, 122};
    for (SeriesId id : {kLine1, kLine2}) {
      Series& s = m[id];
      s.active = true;
      s.style.marks = true;
      s.style.pointers = true;
      for (int i = 0; i < 8; ++i) s.add(i + 1, id == kLine1 ? a[i] : b[i]);
    }
    view_->resize(504, 344);   // the chart tab at the window's default size
    show(m);
    view_->grab();
    const auto marks = r_->drawnMarks();
    QCOMPARE(marks.size(), 16u);
    const QRectF area = chart()->plotArea();
    for (size_t i = 0; i < marks.size(); ++i) {
      QVERIFY2(area.adjusted(-1, -1, 1, 1).contains(marks[i].second), qPrintable(marks[i].first));
      for (size_t j = 0; j < i; ++j)
        QVERIFY2(!marks[i].second.intersects(marks[j].second),
                 qPrintable(marks[i].first + " over " + marks[j].first));
    }
    // each clear of its own point's symbol
    for (SeriesId id : {kLine1, kLine2}) {
      auto* line = named<QLineSeries>(id);
      for (int i = 0; i < 8; ++i) {
        const double v = id == kLine1 ? a[i] : b[i];
        const QPointF at = chart()->mapToPosition(QPointF(i + 1, v), line);
        bool found = false;
        for (const auto& [t, r] : marks)
          if (t == QString::number(v) && std::fabs(r.center().x() - at.x()) < 1 &&
              (r.bottom() <= at.y() - line->markerSize() / 2 || r.top() >= at.y() + line->markerSize() / 2))
            found = true;
        QVERIFY2(found, qPrintable(QString::number(v)));
      }
    }
  }

  // The box chart's legend has one entry per box, named as its column.
  void boxLegendListsEveryBox() {
    ChartModel m;
    m.clearSeries();
    m.legend.visible = true;
    m.legend.place = LegendPlace::Right;
    m.bottom.labelsFromList = true;
    Series& s = m[kBox1];
    s.active = true;
    s.title = "箱式图";
    const char* names[] = {"甲组", "乙组", "丙组"};
    for (int i = 1; i <= 3; ++i) {
      s.addBox(i, {1.0 * i, 2.0 * i, 3.0 * i, 4.0 * i, 5.0 * i});
      m.addLabel(i, names[i - 1]);
    }
    show(m);
    QCOMPARE(r_->legendTexts(), (QStringList{"甲组", "乙组", "丙组"}));
    for (const char* n : names) QCOMPARE(textsEqual(view_, n).size(), 2);   // axis and legend
  }

  // Labels of the list at their X on a value axis (a life-table curve).
  // Every text of the user's shows as typed: the chart library reads its
  // titles and axis names as rich text, so "<30岁" vanished and "A&amp;B"
  // showed as "A&B".
  void textsShowAsTyped() {
    const std::vector<std::string> names = {"<30岁", "A&amp;B", "<b>粗</b>", "x<y & y>z"};
    for (const bool bars : {true, false}) {
      ChartModel m;
      m.clearSeries();
      m.title = "<组别> & 年龄";
      m.bottom.labelsFromList = true;
      m.bottom.setTitle("年龄<岁>");
      m.left.setTitle("P&lt;0.05");
      Series& s = m[bars ? kBar1 : kLine1];
      s.active = true;
      for (size_t i = 0; i < names.size(); ++i) {
        s.add(static_cast<double>(i + 1), static_cast<double>(i + 2));
        m.addLabel(static_cast<double>(i + 1), names[i]);
      }
      show(m);
      shot(bars ? "typed_bars" : "typed_line");
      QStringList want;
      for (const std::string& n : names) want << QString::fromStdString(n);
      want << "<组别> & 年龄" << "年龄<岁>" << "P&lt;0.05";
      for (const QString& w : want)
        QVERIFY2(textsEqual(view_, w).size() == 1,
                 qPrintable(QString(bars ? "bars: " : "line: ") + w + " not shown as typed"));
      // saved as SVG, librsvg reads the file, whose texts and title are the
      // typed ones
      QTemporaryDir dir;
      const QString svg = dir.filePath("c.svg");
      QVERIFY(chartio::writeChart(view_, svg, chartio::Format::Svg));
      const QString rsvg = QStandardPaths::findExecutable("rsvg-convert");
      QVERIFY2(!rsvg.isEmpty(), "rsvg-convert (librsvg2-bin) is needed");
      QProcess p;
      p.start(rsvg, {svg, "-o", dir.filePath("c.png")});
      QVERIFY(p.waitForFinished(60000));
      QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
      QFile f(svg);
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QString text = QString::fromUtf8(f.readAll());
      QVERIFY2(text.contains("<title>&lt;组别&gt; &amp; 年龄</title>"), qPrintable(text.left(600)));
      for (const QString& w : want) QVERIFY2(text.contains(">" + w.toHtmlEscaped() + "<"), qPrintable(w + " in the SVG"));
    }
  }

  void endNamesStayInside() {
    for (const int n : {3, 6, 12}) {
      ChartModel m;
      m.clearSeries();
      m.bottom.labelsFromList = true;
      m[kLine1].active = true;
      for (int i = 1; i <= n; ++i) {
        m[kLine1].add(i, i % 3);
        m.addLabel(i, "第" + std::to_string(i) + "次随访(术后)");
      }
      show(m);
      shot(qPrintable(QString("end_names_%1").arg(n)));
      for (int i = 1; i <= n; ++i) {
        const QList<ShownText> t = textsEqual(view_, QString::fromStdString("第" + std::to_string(i) + "次随访(术后)"));
        QVERIFY2(t.size() == 1, qPrintable(QString::number(i)));
        QVERIFY2(view_->rect().contains(t[0].rect.toAlignedRect()), qPrintable(QString("%1 of %2").arg(i).arg(n)));
      }
    }
  }

  void labelledLineAxis() {
    ChartModel m;
    m.clearSeries();
    m.bottom.labelsFromList = true;
    m[kLine1].active = true;
    m[kLine1].add(0, 1);
    for (int i = 1; i <= 3; ++i) {
      m[kLine1].add(i, 1 - 0.2 * i);
      m.addLabel(i, i == 2 ? "0~" : "5~");
    }
    show(m);
    auto* ax = qobject_cast<QCategoryAxis*>(r_->bottomAxis());
    QVERIFY(ax);
    QCOMPARE(ax->count(), 3);
    QCOMPARE(ax->endValue(ax->categoriesLabels().at(1)), 2.0);
    // A long line keeps a readable number of labels, from the first one on.
    m.clearSeries();
    m[kLine1].active = true;
    for (int i = 1; i <= 1000; ++i) {
      m[kLine1].add(i, i % 10);
      m.addLabel(i, "第" + std::to_string(i) + "天");
    }
    show(m);
    ax = qobject_cast<QCategoryAxis*>(r_->bottomAxis());
    QVERIFY(ax);
    QVERIFY2(ax->count() >= 10 && ax->count() * 20 <= view_->width() + 20, qPrintable(QString::number(ax->count())));
    QCOMPARE(ax->categoriesLabels().at(0), QString("第1天"));
  }

  // Series of thousands of values, as the user sees them: every bar, line
  // point and scatter point stands in the picture in its colour where the
  // axes put it, nothing is drawn above the highest value, and so again
  // after the view is resized.  (Bars of a fraction of a pixel vanished.)
  void largeSeriesShowEveryValue() {
    struct Case {
      const char* name;
      SeriesId id;
      int n;
    };
    const Case cases[] = {{"bars", kBar1, 100000},
                          {"line", kLine1, 20000},
                          {"scatter", kBubble1, 20000},
                          {"small scatter", kBubble1, 150},
                          {"short line", kLine1, 150}};
    const QColor colour(200, 30, 30);
    for (const Case& c : cases) {
      view_->resize(640, 480);
      QCoreApplication::processEvents();
      ChartModel m;
      m.clearSeries();
      m.bottom.labelsFromList = false;
      Series& s = m[c.id];
      s.active = true;
      s.style.colour = {200, 30, 30};
      s.style.marks = false;
      s.style.pointers = false;
      s.style.outline = false;
      // values 10.5 .. 40.5 in a saw (clear of the axis at 10), one 60 in
      // the middle
      auto value = [&](int i) { return i == c.n / 2 ? 60.0 : 10.5 + (i * 7919 % 301) / 10.0; };
      for (int i = 0; i < c.n; ++i) {
        if (c.id == kBubble1) s.addBubble(i, value(i), 0);
        else s.add(i + 1, value(i));
      }
      show(m);
      for (int size : {0, 1}) {
        if (size == 1) {
          view_->resize(900, 560);
          QTest::qWait(20);
          QCoreApplication::processEvents();
        }
        const QImage img = view_->grab().toImage();
        auto* ax = qobject_cast<QValueAxis*>(r_->bottomAxis());
        auto* ay = qobject_cast<QValueAxis*>(r_->leftAxis());
        QVERIFY2(ay, c.name);
        const double x0 = ax ? ax->min() : -0.5, x1 = ax ? ax->max() : c.n - 0.5;
        const QRectF plot = chart()->plotArea();
        auto at = [&](double x, double y) {
          const QPointF chartPt(plot.left() + (x - x0) / (x1 - x0) * plot.width(),
                                plot.bottom() - (y - ay->min()) / (ay->max() - ay->min()) * plot.height());
          return view_->mapFromScene(chart()->mapToScene(chartPt));
        };
        auto coloured = [&](QPoint p, int reach) {
          for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
              if (img.rect().contains(p + QPoint(dx, dy)) && img.pixelColor(p + QPoint(dx, dy)) == colour) return true;
          return false;
        };
        int missing = 0;
        for (int i = 0; i < c.n; i += std::max(1, c.n / 2000 + i % 3)) {
          const double x = c.id == kBubble1 ? i : c.id == kLine1 ? i + 1 : i;
          // bars: halfway up; points: at the point
          const QPoint p = at(x, c.id == kBar1 ? value(i) / 2 : value(i));
          missing += !coloured(p, c.id == kBar1 ? 0 : 1);
        }
        QVERIFY2(missing == 0, qPrintable(QString("%1: %2 values not drawn").arg(c.name).arg(missing)));
        QVERIFY2(coloured(at(c.id == kLine1 ? c.n / 2 + 1 : c.n / 2, 60), 1), c.name);   // the single peak
        // nothing between the saw's top and the peak, but the peak's column
        const QPoint above = at(0, 50);
        const QPoint peak = at(c.id == kLine1 ? c.n / 2 + 1 : c.n / 2, 50);
        int stray = 0;
        for (int x = static_cast<int>(plot.left()) + 2; x < static_cast<int>(plot.right()) - 2; ++x)
          if (std::abs(x - peak.x()) > 4 && img.pixelColor(QPoint(x, above.y())) == colour) ++stray;
        QVERIFY2(stray == 0, qPrintable(QString("%1: %2 stray pixels").arg(c.name).arg(stray)));
      }
    }
  }

  // A pie of 1,000 slices shows its slices in their colours (not covered by
  // their white borders or by 1,000 marks and arms), keeps every slice and
  // legend entry, and draws only marks that do not cover each other.
  void largePieShowsItsSlices() {
    ChartModel m;
    m.clearSeries();
    m.legend.visible = true;
    Series& s = m[kPie1];
    s.active = true;
    s.style.marks = true;
    s.style.pieMark = PieMark::Value;
    const int n = 1000;
    for (int i = 0; i < n; ++i) s.add(i + 1, 1 + i % 5, "第" + std::to_string(i + 1) + "项");
    show(m);
    const DenseLayer& layer = r_->denseLayer();
    QCOMPARE(layer.pie().slices.size(), static_cast<size_t>(n));
    QCOMPARE(layer.pie().slices[3].mark, QString("4"));
    QCOMPARE(named<QPieSeries>(kPie1)->count(), 0);
    QCOMPARE(r_->legendTexts().first(), QString("1"));
    QCOMPARE(r_->legendTexts().last(), QString("… 共%1项").arg(n));
    const QImage img = view_->grab().toImage();
    QVERIFY(layer.pieMarksDrawn() > 10 && layer.pieMarksDrawn() < static_cast<size_t>(n));
    const QRectF plot = chart()->plotArea();
    const QPointF centre = plot.center();
    const double radius = std::min(plot.width(), plot.height()) / 2 * layer.pie().size;
    int white = 0;
    for (int k = 0; k < 72; ++k) {
      const double a = k * 5 * M_PI / 180;
      const QPointF at = centre + QPointF(std::sin(a), -std::cos(a)) * radius * 0.6;
      white += img.pixelColor(view_->mapFromScene(chart()->mapToScene(at))) == QColor(Qt::white);
    }
    QVERIFY2(white < 8, qPrintable(QString::number(white)));
  }
};

QTEST_MAIN(ChartRenderTest)
#include "chart_render_test.moc"
