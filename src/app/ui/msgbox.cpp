/*
 * Sends each show and showPlain call through showBox, which settles the buttons and title and then
 * either asks the installed interceptor or runs a real QMessageBox. Two function-local statics
 * carry the shared state: the interceptor and the caption of the box in progress. The caption is
 * stored before the interceptor is called, so currentCaption already answers for that box from
 * inside it.
 */
#include "app/ui/msgbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace zmsg {

void captionButtons(QMessageBox& box) {
  // The toolkit's own captions are English; the program speaks Chinese.
  static const struct {
    QMessageBox::StandardButton button;
    const char* caption;
  } captions[] = {{QMessageBox::Ok, "确定"},     {QMessageBox::Cancel, "取消"},
                  {QMessageBox::Yes, "是"},      {QMessageBox::No, "否"},
                  {QMessageBox::Abort, "中止"},  {QMessageBox::Retry, "重试"},
                  {QMessageBox::Ignore, "忽略"}, {QMessageBox::Close, "关闭"},
                  {QMessageBox::Save, "保存"},   {QMessageBox::Discard, "不保存"}};
  // button() returns null for a standard button the box does not offer, so the whole table can be
  // tried on any box; the buttons must have been added before this runs.
  for (const auto& c : captions)
    if (QAbstractButton* b = box.button(c.button)) b->setText(QString::fromUtf8(c.caption));
}

void fitCaption(QMessageBox& box) {
  // The title bar holds the icon, the caption and the close button; a box
  // sized for a short text alone cuts the caption ("Zo....7").
  const QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
  // The title bar may use another font than the box itself, so the wider of the two measurements
  // counts.
  const int caption = std::max(QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()),
                               box.fontMetrics().horizontalAdvance(box.windowTitle()));
  const int bar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
  // Bars lower than 24 pixels count as 24: a 100-pixel caption under a 20-pixel bar needs 100 + 72
  // + 40 = 212.
  const int need = caption + 3 * std::max(bar, 24) + 40;
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) {
    box.setMinimumWidth(need);
    return;
  }
  // QMessageBox sets its own size from its layout: a spacer as wide as the
  // caption needs keeps it from coming out narrower.
  grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                0, 1, grid->columnCount());
}

namespace {
Interceptor& interceptor() {
  static Interceptor f;
  return f;
}
QString& captionShown() {
  static QString c;
  return c;
}
}  // namespace

QString currentCaption() { return captionShown(); }

namespace {
QMessageBox::StandardButton showBox(QWidget* parent, const QString& text, Kind kind,
                                    QMessageBox::StandardButtons buttons, bool plain,
                                    const QString& caption) {
  if (buttons == QMessageBox::NoButton)
    buttons = kind == Kind::Question ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok;
  const QString title = caption.isEmpty() ? QApplication::applicationName() : caption;
  // Box A opening box B saves "A" here and restores it when B ends; once the outermost box ends
  // the caption is empty again.
  const QString outer = captionShown();   // a box shown from inside another
  captionShown() = title;
  QMessageBox::StandardButton answer;
  if (interceptor()) {
    answer = interceptor()(text, kind, buttons);
  } else {
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == Kind::Warning) icon = QMessageBox::Warning;
    if (kind == Kind::Error) icon = QMessageBox::Critical;
    if (kind == Kind::Question) icon = QMessageBox::Question;
    QMessageBox box(icon, title, text, buttons, parent);
    // Qt's default format guesses whether a text is rich text, so the plain format has to be set
    // before the box is run.
    if (plain) box.setTextFormat(Qt::PlainText);
    captionButtons(box);
    fitCaption(box);
    answer = static_cast<QMessageBox::StandardButton>(box.exec());
  }
  captionShown() = outer;
  return answer;
}
}  // namespace

QMessageBox::StandardButton show(QWidget* parent, const QString& text, Kind kind,
                                 QMessageBox::StandardButtons buttons, const QString& caption) {
  return showBox(parent, text, kind, buttons, false, caption);
}

QMessageBox::StandardButton showPlain(QWidget* parent, const QString& text, Kind kind,
                                      QMessageBox::StandardButtons buttons, const QString& caption) {
  return showBox(parent, text, kind, buttons, true, caption);
}

void setInterceptor(Interceptor f) { interceptor() = std::move(f); }

Recorder::Recorder(QMessageBox::StandardButton a) : answer(a) {
  // The lambda holds a raw pointer to this recorder, which must therefore stay at its address
  // while installed. It reads `answer` at each call, so a test can change the reply between two
  // boxes.
  setInterceptor([this](const QString& t, Kind, QMessageBox::StandardButtons) {
    texts << t;
    captions << currentCaption();
    return answer;
  });
}
// Goes back to the real boxes, not to an interceptor installed earlier.
Recorder::~Recorder() { setInterceptor({}); }

}  // namespace zmsg
