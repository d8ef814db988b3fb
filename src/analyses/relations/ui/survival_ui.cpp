// Survival module: the compute action, the layout radio buttons and the
// survival curves on the chart tab.
#include <QAction>
#include <QBarSeries>
#include <QBoxPlotSeries>
#include <QPieSeries>
#include <QScatterSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QValueAxis>
#include <algorithm>

#include "analyses/relations/survival.h"
#include "app/core/sheet_numtest.h"
#include "app/ui/msgbox.h"
#include "app/ui/nav_chart.h"
#include "app/ui/tform1.h"

namespace {

bool isChecked(TForm1* f, const char* name) {
  auto* b = f->w<QAbstractButton>(name);
  return b && b->isChecked();
}

QColor rgb(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

QColor buttonColour(TForm1* f, const char* name) {
  auto* b = f->w<QPushButton>(name);
  const QVariant c = b ? b->property("color") : QVariant();
  return c.isValid() ? c.value<QColor>() : QColor(Qt::white);
}

// The data row (1 = sheet row 2) of the pos-th non-blank cell of a column.
int rowOfValue(TForm1* f, int col, int pos) {
  const int rows = f->sheetRowCount();
  int seen = 0;
  for (int r = 2; r < rows; ++r) {
    if (trim32(f->sheetCell(col, r).toStdString()).empty()) continue;
    if (++seen == pos) return r - 1;
  }
  return pos;
}

// Draws the curves on the main window's chart: every series emptied and
// switched off first, the line series used in the curve's colour without
// marks or point symbols, survival rate 0..1 on the left axis.
void drawSurvivalChart(TForm1* f, const survival::Chart& c) {
  if (!f->jgChart1 || !f->jgChart1->chart()) return;
  QChart* chart = f->jgChart1->chart();
  chart->setBackgroundBrush(buttonColour(f, "chart1ColorButton1"));
  chart->setPlotAreaBackgroundBrush(buttonColour(f, "chart1ColorButton2"));
  chart->setPlotAreaBackgroundVisible(true);
  for (QAbstractSeries* s : chart->series()) s->setVisible(false);
  if (f->jgChart1BarSeries1) f->jgChart1BarSeries1->clear();
  if (f->jgChart1BarSeries2) f->jgChart1BarSeries2->clear();
  if (f->jgChart1BoxAndWhiskerSeries1) f->jgChart1BoxAndWhiskerSeries1->clear();
  if (f->jgChart1PieSeries1) f->jgChart1PieSeries1->clear();
  if (f->jgChart1BubbleSeries1) f->jgChart1BubbleSeries1->clear();
  if (f->jgChart1BubbleSeries2) f->jgChart1BubbleSeries2->clear();
  if (f->tjtListChartSourcelabel1) f->tjtListChartSourcelabel1->clear();
  chart->setTitle(QString::fromStdString(c.title));

  QLineSeries* lines[2] = {f->jgChart1LineSeries1, f->jgChart1LineSeries2};
  for (QLineSeries* s : lines) {
    if (!s) continue;
    s->clear();
    s->setVisible(false);
  }

  // Axes of their own, made anew for each drawing.
  for (QAbstractAxis* a : chart->axes()) {
    chart->removeAxis(a);
    if (a->objectName().startsWith("scfxAxis")) a->deleteLater();
  }
  QAbstractAxis* ax = nullptr;
  double xmax = 1;
  for (const auto& k : c.curves)
    for (const auto& p : k.points) xmax = std::max(xmax, p.first);
  if (!c.axisLabels.empty()) {
    // Interval labels under their points 1, 2, ...
    auto* cat = new QCategoryAxis;
    cat->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    QStringList seen;
    for (size_t i = 0; i < c.axisLabels.size(); ++i) {
      QString t = QString::fromStdString(c.axisLabels[i]);
      if (f->tjtListChartSourcelabel1) f->tjtListChartSourcelabel1->add(double(i + 1), t);
      while (t.isEmpty() || seen.contains(t)) t += QChar(0x200B);
      seen << t;
      cat->append(t, double(i + 1));
    }
    cat->setRange(0, double(c.axisLabels.size()) + 0.5);
    if (c.axisLabels.size() > 8) cat->setLabelsAngle(-90);
    ax = cat;
  } else {
    auto* v = new QValueAxis;
    v->setRange(0, xmax);
    v->applyNiceNumbers();
    v->setLabelFormat("%g");
    ax = v;
  }
  ax->setObjectName("scfxAxisX");
  ax->setGridLineVisible(isChecked(f, "tjtwgxCheckBox1"));
  ax->setTitleText(QString::fromStdString(c.xTitle));
  auto* ay = new QValueAxis;
  ay->setObjectName("scfxAxisY");
  ay->setRange(0, 1.05);
  ay->setTickType(QValueAxis::TicksDynamic);
  ay->setTickAnchor(0);
  ay->setTickInterval(0.2);
  ay->setLabelFormat("%.1f");
  ay->setGridLineVisible(isChecked(f, "tjtwgyCheckBox1"));
  ay->setTitleText(QString::fromStdString(c.yTitle));
  chart->addAxis(ax, Qt::AlignBottom);
  chart->addAxis(ay, Qt::AlignLeft);

  for (size_t i = 0; i < c.curves.size() && i < 2; ++i) {
    QLineSeries* s = lines[i];
    if (!s) continue;
    const survival::Curve& k = c.curves[i];
    QList<QPointF> pts;
    pts.reserve(static_cast<qsizetype>(k.points.size()));
    for (const auto& p : k.points) pts.append(QPointF(p.first, p.second));
    s->replace(pts);
    s->setName(QString::fromStdString(k.title));
    QPen pen(rgb(k.colour));
    pen.setWidth(2);
    s->setPen(pen);
    s->setPointsVisible(false);
    s->setPointLabelsVisible(false);
    if (!chart->series().contains(s)) chart->addSeries(s);
    for (QAbstractAxis* a : s->attachedAxes()) s->detachAxis(a);
    s->attachAxis(ax);
    s->attachAxis(ay);
    s->setVisible(true);
  }

  // The legend names the groups, at the top right inside the plot.
  QLegend* legend = chart->legend();
  if (c.legend) {
    if (auto* r = f->w<QRadioButton>("tjttlRadioButton2")) r->setChecked(true);
    if (auto* b = f->w<QCheckBox>("tjtjgtlCheckBox1")) b->setChecked(true);
    for (QAbstractSeries* s : chart->series())
      for (QLegendMarker* m : legend->markers(s)) m->setVisible(s->isVisible());
    legend->setVisible(true);
    legend->detachFromChart();
    legend->setBackgroundVisible(true);
    legend->setBrush(QColor(255, 255, 255, 230));
    legend->setPen(QPen(QColor(160, 160, 160)));
    legend->setAlignment(Qt::AlignTop);
    const QRectF plot = chart->plotArea();
    const QSizeF size(170, 34);
    legend->setGeometry(QRectF(plot.right() - size.width() - 8, plot.top() + 8, size.width(),
                               size.height()));
    legend->update();
  } else {
    legend->setVisible(false);
  }
}

}  // namespace

void TForm1::jsscfxExecute() {
  const bool curve = isChecked(this, "scfxCheckBox1");
  survival::Result r;
  switch (scfx_mode) {
    case 1:
      r = survival::kaplanMeier(grid3toarr(1), isChecked(this, "scfxRadioButton2"), curve, env);
      break;
    case 2:
      r = survival::lifeTable(grid3toarrs(1), curve, env,
                              [this](int col, int pos) { return rowOfValue(this, col, pos); });
      break;
    case 3:
      r = survival::compareGroups(grid3toarr(1), curve, env);
      break;
    default:
      return;
  }
  if (!r.ok) {
    for (const auto& m : r.messages) zmsg::show(this, QString::fromStdString(m), zmsg::Kind::Warning);
    return;
  }
  if (curve) drawSurvivalChart(this, r.chart);
  setjg(r.html, jgPageControl1->currentIndex());
}

void TForm1::scfxRadioButton1Change() {
  if (!isChecked(this, "scfxRadioButton1")) return;
  ahyjslExecute();
  for (int c = 1; c <= 4; ++c) tickColumn(c, c <= 2);
  if (auto* l = w<QLabel>("scfxLabel1")) l->setText("数据列：C1-生存时间，C2-生存结局");
  if (auto* l = w<QLabel>("scfxLabel2")) {
    l->setText("生存结局：1-死亡，0-删失");
    l->setVisible(true);
  }
}

void TForm1::scfxRadioButton2Change() {
  if (!isChecked(this, "scfxRadioButton2")) return;
  ahyjslExecute();
  for (int c = 1; c <= 4; ++c) tickColumn(c, c <= 3);
  if (auto* l = w<QLabel>("scfxLabel1")) l->setText("C1-生存时间，C2-死亡数，C3-删失数");
  if (auto* l = w<QLabel>("scfxLabel2")) l->setVisible(false);
}

void TForm1::survivalInit() {
  if (auto* a = w<QAction>("jsscfx")) connect(a, &QAction::triggered, this, &TForm1::jsscfxExecute);
  if (auto* b = w<QRadioButton>("scfxRadioButton1"))
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) scfxRadioButton1Change();
    });
  if (auto* b = w<QRadioButton>("scfxRadioButton2"))
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) scfxRadioButton2Change();
    });
}
