// The main chart's preparation and rebuild, shared by every drawing
// procedure, and the chart module: its compute action, the option controls
// of its page and of the chart tab, copy and save.
#include <QAbstractButton>
#include <QAction>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/ui/msgbox.h"
#include "app/ui/tform1.h"
#include "charts/chart_builder.h"
#include "charts/ui/chart_dialogs.h"
#include "charts/ui/chart_export.h"
#include "charts/ui/chart_render.h"
#include "numeric/colarr.h"

namespace {

chart::Rgb rgbOf(const QColor& c) { return chart::Rgb{c.red(), c.green(), c.blue()}; }

chart::Rgb buttonColour(const TForm1* f, const char* name, chart::Rgb dflt) {
  auto* b = f->w<QPushButton>(name);
  const QVariant v = b ? b->property("color") : QVariant();
  return v.isValid() ? rgbOf(v.value<QColor>()) : dflt;
}

bool ticked(const TForm1* f, const char* name) {
  auto* b = f->w<QAbstractButton>(name);
  return b && b->isChecked();
}

std::string comboText(const TForm1* f, const char* name, const char* dflt) {
  auto* c = f->w<QComboBox>(name);
  return c ? c->currentText().toStdString() : std::string(dflt);
}

std::string editText(const TForm1* f, const char* name) {
  auto* e = f->w<QLineEdit>(name);
  return e ? e->text().toStdString() : std::string();
}

// A colour button shows its colour as a small swatch before its caption.
void paintColourButton(QPushButton* b, const QColor& c) {
  b->setProperty("color", c);
  QPixmap swatch(14, 14);
  swatch.fill(c);
  {
    QPainter p(&swatch);
    p.setPen(QColor(90, 90, 90));
    p.drawRect(0, 0, 13, 13);
  }
  b->setIcon(QIcon(swatch));
  b->setIconSize(QSize(14, 14));
  b->setStyleSheet("QPushButton{padding:3px 4px;}");
}

}  // namespace

void TForm1::chartPrepare() {
  chart::PageOptions page;
  page.colour = buttonColour(this, "chart1ColorButton1", chart::kWhite);
  page.backColour = buttonColour(this, "chart1ColorButton2", chart::kWhite);
  page.gridX = ticked(this, "tjtwgxCheckBox1");
  page.gridY = ticked(this, "tjtwgyCheckBox1");
  chart::prepareChart(jgChart1Model, page);
  chartFitTab();
}

void TForm1::chartFitTab() {
  // back to the size of the chart tab (a dendrogram may have widened it)
  if (jgChart1) {
    jgChart1->setMinimumSize(0, 0);
    if (QWidget* viewport = jgChart1->parentWidget()) jgChart1->resize(viewport->size());
  }
}

void TForm1::chartRender() {
  ++chart_renders_;
  chart_next_names_ = -1;
  if (jgChart1Renderer) jgChart1Renderer->render(jgChart1Model);
}

namespace {
constexpr int kChartLaterMs = 5;
}  // namespace

void TForm1::chartRenderNext(bool namesAlongBottom) {
  const unsigned long long renders = ++chart_renders_;
  chart_next_names_ = namesAlongBottom ? 1 : 0;
  // Each on a timer's turn of its own, after the events already waiting: the
  // chart drawn and laid out as always; then the room its names need
  // measured on that layout (the chart not laid out again meanwhile), and the
  // chart given that room and laid out at its size.  (The chart library asks
  // for a second layout after the first: it waits for the chart's size,
  // instead of following the first in the same turn.  Measuring a thousand
  // names on the turn that drew them held the window as long again.)
  // (each through the compute guard, as the computation that made the chart)
  QTimer::singleShot(kChartLaterMs, this, [this, renders, namesAlongBottom] {
    if (renders != chart_renders_ || !jgChart1) return;
    chart_next_names_ = -1;
    zguard::run(this, [&] {
      chartRender();
      QCoreApplication::removePostedEvents(jgChart1->chart(), QEvent::LayoutRequest);
    });
    const unsigned long long drawn = chart_renders_;
    QTimer::singleShot(kChartLaterMs, this, [this, drawn, namesAlongBottom] {
      if (drawn != chart_renders_ || !jgChart1) return;
      zguard::run(this, [&] {
        chartGiveRoom(namesAlongBottom, chartNamesNeed(namesAlongBottom));
        jgChart1->chart()->layout()->invalidate();
      });
    });
  });
}

void TForm1::chartRenderNextAgain() {
  if (chart_next_names_ >= 0) chartRenderNext(chart_next_names_ == 1);
}

int TForm1::chartNamesNeed(bool alongBottom) const {
  if (!jgChart1 || !jgChart1Renderer) return 0;
  auto* names = qobject_cast<QCategoryAxis*>(alongBottom ? jgChart1Renderer->bottomAxis()
                                                         : jgChart1Renderer->leftAxis());
  if (!names || !(names->max() > names->min())) return 0;
  // The height of a name's line as the chart library lays it out (Chinese
  // drawn in a fallback font makes it taller than the font's own line), and
  // a pixel for rounding: the library hides a name that would touch its
  // neighbour.
  const double line = std::max(QFontMetricsF(names->labelsFont()).lineSpacing(),
                                jgChart1Renderer->namesLineHeight(names, 500, 0.5));
  const double apart = std::ceil(line) + 1;
  // What the chart keeps beside its plot area along that axis (axes, title,
  // margins), as laid out at its present size.
  const QChart* c = jgChart1->chart();
  const QRectF plot = c->plotArea();
  double beside = alongBottom ? c->size().width() - plot.width() : c->size().height() - plot.height();
  if (!plot.isValid() || !(beside > 0)) beside = 120;
  // (an axis of very many positions names every k-th: room for those)
  const double span = names->max() - names->min();
  const double named =
      std::min(span, static_cast<double>(std::max<qsizetype>(1, jgChart1Renderer->axisNames(names).size())));
  return static_cast<int>(std::ceil(beside + apart * named));
}

void TForm1::chartGiveRoom(bool alongBottom, int need) {
  if (!jgChart1 || need <= 0) return;
  QWidget* viewport = jgChart1->parentWidget();
  const QSize tab = viewport ? viewport->size() : jgChart1->size();
  if (alongBottom && need > tab.width()) jgChart1->setMinimumWidth(need);
  if (!alongBottom && need > tab.height()) jgChart1->setMinimumHeight(need);
  jgChart1->resize(jgChart1->minimumSize().expandedTo(tab));
}

void TForm1::chartRoomForNames(bool alongBottom) { chartGiveRoom(alongBottom, chartNamesNeed(alongBottom)); }

// ---- the compute action ------------------------------------------------------

void TForm1::jstjtExecute() {
  chartFitTab();
  chart::BuildInput in;
  in.kind = tjt_mode >= chart::kBarChart && tjt_mode <= chart::kPieChart ? tjt_mode : chart::kBarChart;
  in.columns = grid3toarr(1);
  // A bubble chart's size column is the one chosen as "气泡半径": it is not one
  // of the two plotted columns even when it is ticked (typing into a column
  // ticks it).
  if (in.kind == chart::kScatterChart && ticked(this, "tjtsdtRadioButton3")) {
    const int sizeCol = chart::columnOfName(comboText(this, "tjtsdtComboBox1", "C3"));
    std::erase_if(in.columns, [sizeCol](const TColumn& c) { return c.col == sizeCol; });
  }
  for (const TColumn& c : in.columns) in.titles.push_back(sheetText(c.col, 1));
  in.cell = [this](int col, int row) { return sheetText(col, row); };
  in.procDec = env.dec.proc_dec;
  in.page.colour = buttonColour(this, "chart1ColorButton1", chart::kWhite);
  in.page.backColour = buttonColour(this, "chart1ColorButton2", chart::kWhite);
  in.page.gridX = ticked(this, "tjtwgxCheckBox1");
  in.page.gridY = ticked(this, "tjtwgyCheckBox1");

  chart::BarOptions& bar = in.bar;
  bar.variant = ticked(this, "tjttxtRadioButton2")   ? chart::BarVariant::Frequency
                : ticked(this, "tjttxtRadioButton3") ? chart::BarVariant::Statistic
                                                     : chart::BarVariant::Raw;
  bar.labels = comboText(this, "tjttxtComboBox1", "序号");
  bar.sortByValue = ticked(this, "tjttxtCheckBox1");
  bar.statistic = comboText(this, "tjttxtComboBox2", "平均数");
  bar.widthText = editText(this, "tjttxtEdit1");
  bar.colour1 = buttonColour(this, "tjttxtColorButton1", bar.colour1);
  bar.colour2 = buttonColour(this, "tjttxtColorButton2", bar.colour2);
  bar.outline = ticked(this, "tjttxtCheckBox3");

  chart::LineOptions& line = in.line;
  line.labels = comboText(this, "tjtzxtComboBox1", "序号");
  line.widthText = editText(this, "tjtzxtEdit1");
  line.colour1 = buttonColour(this, "tjtzxtColorButton1", line.colour1);
  line.colour2 = buttonColour(this, "tjtzxtColorButton2", line.colour2);
  line.pointers = ticked(this, "tjtzxtCheckBox1");
  line.marks = ticked(this, "tjtzxtCheckBox2");

  in.box.line = buttonColour(this, "tjtboxColorButton1", chart::kBlack);
  in.box.median = buttonColour(this, "tjtboxColorButton2", chart::kBlack);
  in.box.fill = buttonColour(this, "tjtboxColorButton3", chart::kWhite);

  chart::ScatterOptions& sc = in.scatter;
  sc.variant = ticked(this, "tjtsdtRadioButton2")   ? chart::ScatterVariant::XY
               : ticked(this, "tjtsdtRadioButton3") ? chart::ScatterVariant::Bubble
                                                    : chart::ScatterVariant::Plain;
  if (auto* s = w<QDoubleSpinBox>("tjtsdtFloatSpinEdit1")) sc.radius = s->value();
  sc.sizeColumn = comboText(this, "tjtsdtComboBox1", "C3");
  sc.swap = ticked(this, "tjtsdtCheckBox1");
  sc.colour1 = buttonColour(this, "tjtsdtColorButton1", sc.colour1);
  sc.colour2 = buttonColour(this, "tjtsdtColorButton2", sc.colour2);

  in.pie.marks = ticked(this, "tjtbtCheckBox1");
  in.pie.markKind = comboText(this, "tjtbtComboBox1", "数值");
  in.pie.labels = comboText(this, "tjtbtComboBox2", "序号");

  const std::string message = chart::buildChart(in, jgChart1Model);
  if (!in.columns.empty()) chartRender();
  // Two columns of raw bars share each slot at 40 percent each.
  if (message.empty() && in.kind == chart::kBarChart && bar.variant == chart::BarVariant::Raw &&
      in.columns.size() == 2)
    if (auto* e = w<QLineEdit>("tjttxtEdit1")) e->setText("40");
  if (!message.empty()) zmsg::show(this, QString::fromStdString(message), zmsg::Kind::Info);
}

// ---- option handlers ---------------------------------------------------------

void TForm1::chartsInit() {
  using chart::SeriesId;
  chart::ChartModel& m = jgChart1Model;
  auto bindAction = [this](const char* name, void (TForm1::*h)()) {
    if (auto* a = w<QAction>(name)) connect(a, &QAction::triggered, this, guarded(h));
  };
  bindAction("jstjt", &TForm1::jstjtExecute);
  bindAction("copy_tjtjg", &TForm1::copy_tjtjgExecute);
  bindAction("save_tjtjg", &TForm1::save_tjtjgExecute);

  // An option that changes the drawn chart: change the model, draw again.
  auto redraw = [this](const std::function<void()>& change) {
    change();
    chartRender();
  };
  auto onToggle = [this](const char* name, std::function<void(bool)> f) {
    if (auto* b = w<QAbstractButton>(name)) connect(b, &QAbstractButton::toggled, this, std::move(f));
  };
  auto onCombo = [this](const char* name, std::function<void()> f) {
    if (auto* c = w<QComboBox>(name))
      connect(c, &QComboBox::currentTextChanged, this, [f = std::move(f)](const QString&) { f(); });
  };
  auto onClick = [this](const char* name, std::function<void()> f) {
    if (auto* b = w<QAbstractButton>(name)) connect(b, &QAbstractButton::clicked, this, std::move(f));
  };
  auto rebuild = [this] { jstjtExecute(); };

  // Colour buttons: the dialog, the button's stripe, then the button's effect.
  auto onColour = [this](const char* name, std::function<void(chart::Rgb)> f) {
    auto* b = w<QPushButton>(name);
    if (!b) return;
    connect(b, &QPushButton::clicked, this, [this, b, f = std::move(f)] {
      const QColor now = b->property("color").value<QColor>();
      const std::optional<QColor> c = chartdlg::pickColour(this, now.isValid() ? now : QColor(Qt::white));
      if (!c) return;
      paintColourButton(b, *c);
      f(rgbOf(*c));
    });
  };

  // Every colour button of the chart page and tab shows its colour.
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->property("color").isValid() &&
        (b->objectName().startsWith("tjt") || b->objectName().startsWith("chart1")))
      paintColourButton(b, b->property("color").value<QColor>());

  // A width box applies a number once it is complete: when Enter is pressed
  // or the box is left after typing, and at once when the track bar, the
  // up-down buttons or the builder set it.  A number out of range is refused
  // with a message and the box shows the width in use again.
  auto widthBox = [this](const char* name, int lo, int hi, std::function<int()> inUse,
                         std::function<void(int)> apply) {
    auto* e = w<QLineEdit>(name);
    if (!e) return;
    auto take = [this, e, lo, hi, inUse, apply] {
      const QString t = e->text();
      e->setModified(false);
      if (t.trimmed().isEmpty()) return;   // an emptied box changes nothing
      int v = 0;
      if (!chart::parseWidth(t.toStdString(), lo, hi, v)) {
        zmsg::show(this, "超出范围", zmsg::Kind::Info);
        e->setText(QString::number(inUse()));
        e->setModified(false);
        return;
      }
      if (v != inUse()) apply(v);
    };
    connect(e, &QLineEdit::textChanged, this, [e, take](const QString&) {
      if (!e->isModified()) take();   // set by the program, not being typed
    });
    connect(e, &QLineEdit::editingFinished, this, [e, take] {
      if (e->isModified()) take();
    });
  };

  // ---- chart area
  onColour("chart1ColorButton1", [&m, redraw](chart::Rgb c) { redraw([&] { m.colour = c; }); });
  onColour("chart1ColorButton2", [&m, redraw](chart::Rgb c) { redraw([&] { m.backColour = c; }); });
  onToggle("jgchart1CheckBox1", [&m, redraw](bool on) { redraw([&] { m.antialias = on; }); });
  onClick("tjttitleButton1", [this, &m, redraw] {
    const QString t = chartdlg::askText(this, "图形标题", "请输入图形标题");
    redraw([&] { m.title = t.toStdString(); });
  });
  onClick("tjtchartfontButton1", [this, &m, redraw] {
    if (auto f = chartdlg::pickFont(this, jgChart1->chart()->titleFont()))
      redraw([&] { m.titleFont = f->toString().toStdString(); });
  });

  // ---- axes
  onClick("tjtbottomtitleButton1", [this, &m, redraw] {
    const QString t = chartdlg::askText(this, "X轴标题", "请输入标题");
    redraw([&] { m.bottom.setTitle(t.toStdString()); });
  });
  onClick("tjtlefttitleButton1", [this, &m, redraw] {
    const QString t = chartdlg::askText(this, "Y轴标题", "请输入标题");
    redraw([&] { m.left.setTitle(t.toStdString()); });
  });
  onToggle("tjtwgxCheckBox1", [&m, redraw](bool on) { redraw([&] { m.bottom.grid = on; }); });
  onToggle("tjtwgyCheckBox1", [&m, redraw](bool on) { redraw([&] { m.left.grid = on; }); });
  onClick("tjtchartfontButton3", [this, &m, redraw] {
    if (auto f = chartdlg::pickFont(this, font()))
      redraw([&] { m.bottom.titleFont = m.left.titleFont = f->toString().toStdString(); });
  });
  onClick("tjtchartfontButton2", [this, &m, redraw] {
    if (auto f = chartdlg::pickFont(this, font()))
      redraw([&] { m.bottom.markFont = m.left.markFont = f->toString().toStdString(); });
  });

  // ---- legend
  onToggle("tjttlRadioButton1", [&m, redraw](bool on) { redraw([&] { m.legend.visible = !on; }); });
  const std::pair<const char*, chart::LegendPlace> places[] = {
      {"tjttlRadioButton2", chart::LegendPlace::TopRight},
      {"tjttlRadioButton3", chart::LegendPlace::Top},
      {"tjttlRadioButton4", chart::LegendPlace::Bottom},
      {"tjttlRadioButton5", chart::LegendPlace::Right}};
  for (const auto& [name, place] : places)
    onToggle(name, [&m, redraw, place = place](bool on) {
      if (on) redraw([&] { m.legend.place = place; });
    });
  onToggle("tjtjgtlCheckBox1", [&m, redraw](bool on) { redraw([&] { m.legend.inside = on; }); });
  // The model starts as the controls do.
  m.legend.visible = !ticked(this, "tjttlRadioButton1");
  m.legend.inside = ticked(this, "tjtjgtlCheckBox1");

  // ---- bar page
  onToggle("tjttxtRadioButton1", [this](bool on) {
    if (auto* l = w<QWidget>("tjttxtLabel1")) l->setVisible(on);
    if (auto* c = w<QWidget>("tjttxtComboBox1")) c->setVisible(on);
  });
  onToggle("tjttxtRadioButton2", [this](bool on) {
    if (auto* c = w<QWidget>("tjttxtCheckBox1")) c->setVisible(on);
  });
  onToggle("tjttxtRadioButton3", [this](bool on) {
    if (auto* c = w<QWidget>("tjttxtComboBox2")) c->setVisible(on);
  });
  onCombo("tjttxtComboBox1", rebuild);
  onCombo("tjttxtComboBox2", rebuild);
  onToggle("tjttxtCheckBox1", [rebuild](bool) { rebuild(); });
  widthBox("tjttxtEdit1", chart::kMinBarWidth, chart::kMaxBarWidth,
           [&m] { return m[chart::kBar1].style.barWidth; },
           [&m, redraw](int v) {
             redraw([&] { m[chart::kBar1].style.barWidth = m[chart::kBar2].style.barWidth = v; });
           });
  onColour("tjttxtColorButton1", [&m, redraw](chart::Rgb c) { redraw([&] { m[chart::kBar1].style.colour = c; }); });
  onColour("tjttxtColorButton2", [&m, redraw](chart::Rgb c) { redraw([&] { m[chart::kBar2].style.colour = c; }); });
  onToggle("tjttxtCheckBox2", [&m, redraw](bool on) {
    redraw([&] { m[chart::kBar1].style.marks = m[chart::kBar2].style.marks = on; });
  });
  onToggle("tjttxtCheckBox3", [&m, redraw](bool on) {
    redraw([&] { m[chart::kBar1].style.outline = m[chart::kBar2].style.outline = on; });
  });

  // ---- line page
  onCombo("tjtzxtComboBox1", rebuild);
  widthBox("tjtzxtEdit1", chart::kMinPenWidth, chart::kMaxPenWidth,
           [&m] { return m[chart::kLine1].style.penWidth; },
           [&m, redraw](int v) {
             redraw([&] { m[chart::kLine1].style.penWidth = m[chart::kLine2].style.penWidth = v; });
           });
  onColour("tjtzxtColorButton1", [&m, redraw](chart::Rgb c) { redraw([&] { m[chart::kLine1].style.colour = c; }); });
  onColour("tjtzxtColorButton2", [&m, redraw](chart::Rgb c) { redraw([&] { m[chart::kLine2].style.colour = c; }); });
  onToggle("tjtzxtCheckBox1", [&m, redraw](bool on) {
    redraw([&] { m[chart::kLine1].style.pointers = m[chart::kLine2].style.pointers = on; });
  });
  onToggle("tjtzxtCheckBox2", [&m, redraw](bool on) {
    redraw([&] { m[chart::kLine1].style.marks = m[chart::kLine2].style.marks = on; });
  });

  // ---- box page
  onColour("tjtboxColorButton1", [&m, redraw](chart::Rgb c) { redraw([&] { m[chart::kBox1].style.colour = c; }); });
  onColour("tjtboxColorButton2", [&m, redraw](chart::Rgb c) { redraw([&] { m[chart::kBox1].style.medianColour = c; }); });
  onColour("tjtboxColorButton3", [&m, redraw](chart::Rgb c) { redraw([&] { m[chart::kBox1].style.boxFill = c; }); });

  // ---- scatter page
  auto scatterControls = [this] {
    const bool bubble = ticked(this, "tjtsdtRadioButton3");
    if (auto* s = w<QWidget>("tjtsdtFloatSpinEdit1")) s->setEnabled(!bubble);
    if (auto* c = w<QWidget>("tjtsdtComboBox1")) c->setEnabled(bubble);
  };
  for (const char* name : {"tjtsdtRadioButton1", "tjtsdtRadioButton2", "tjtsdtRadioButton3"})
    onToggle(name, [scatterControls, rebuild](bool on) {
      scatterControls();
      if (on) rebuild();   // once per change, by the button that became checked
    });
  onToggle("tjtsdtCheckBox1", [rebuild](bool) { rebuild(); });
  onCombo("tjtsdtComboBox1", rebuild);
  onColour("tjtsdtColorButton1", [&m, redraw](chart::Rgb c) { redraw([&] { m[chart::kBubble1].style.colour = c; }); });
  onColour("tjtsdtColorButton2", [&m, redraw](chart::Rgb c) { redraw([&] { m[chart::kBubble2].style.colour = c; }); });

  // ---- pie page
  onToggle("tjtbtCheckBox1", [&m, redraw](bool on) { redraw([&] { m[chart::kPie1].style.marks = on; }); });
  onCombo("tjtbtComboBox1", [this, rebuild] {
    if (auto* c = w<QComboBox>("tjtbtComboBox2"))
      c->setEnabled(comboText(this, "tjtbtComboBox1", "").find("名称") != std::string::npos);
    rebuild();
  });
  onCombo("tjtbtComboBox2", rebuild);
}

// ---- copy and save -----------------------------------------------------------

void TForm1::copy_tjtjgExecute() { chartio::copyChart(jgChart1); }

void TForm1::save_tjtjgExecute() {
  QString filter;
  QString name = chartdlg::saveName(this, chartio::saveFilter(), &filter);
  if (name.isEmpty()) return;
  // A name typed without an extension takes the chosen file type's.
  if (QFileInfo(name).suffix().isEmpty() && !filter.isEmpty())
    name += chartio::extensionOfFilter(filter);
  const chartio::Format f = chartio::formatOf(name);
  if (f == chartio::Format::None) return;
  if (QFileInfo::exists(name) &&
      zmsg::show(this, "文件已存在，是否覆盖？", zmsg::Kind::Question,
                 QMessageBox::Ok | QMessageBox::Cancel, "文件已存在") != QMessageBox::Ok)
    return;
  if (!chartio::writeChart(jgChart1, name, f))
    zmsg::show(this, "文件保存失败：" + QDir::toNativeSeparators(name), zmsg::Kind::Warning);
}
