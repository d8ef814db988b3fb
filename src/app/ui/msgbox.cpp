#include "app/ui/msgbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

namespace zmsg {

void captionButtons(QMessageBox& box) {
  // The toolkit's own captions are English; the program speaks Chinese.
  static const struct {
    QMessageBox::StandardButton button;
    const char* caption;
  } captions[] = {{QMessageBox::Ok, "确定"},     {QMessageBox::Cancel, "取消"},
                  {QMessageBox::Yes, "是"},      {QMessageBox::No, "否"},
                  {QMessageBox::Abort, "中止"},  {QMessageBox::Retry, "重试"},
                  {QMessageBox::Ignore, "忽略"}, {QMessageBox::Close, "关闭"}};
  for (const auto& c : captions)
    if (QAbstractButton* b = box.button(c.button)) b->setText(QString::fromUtf8(c.caption));
}

namespace {
Interceptor& interceptor() {
  static Interceptor f;
  return f;
}
}  // namespace

namespace {
QMessageBox::StandardButton showBox(QWidget* parent, const QString& text, Kind kind,
                                    QMessageBox::StandardButtons buttons, bool plain,
                                    const QString& caption) {
  if (buttons == QMessageBox::NoButton)
    buttons = kind == Kind::Question ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok;
  if (interceptor()) return interceptor()(text, kind, buttons);
  QMessageBox::Icon icon = QMessageBox::Information;
  if (kind == Kind::Warning) icon = QMessageBox::Warning;
  if (kind == Kind::Error) icon = QMessageBox::Critical;
  if (kind == Kind::Question) icon = QMessageBox::Question;
  QMessageBox box(icon, caption.isEmpty() ? QApplication::applicationName() : caption, text,
                  buttons, parent);
  if (plain) box.setTextFormat(Qt::PlainText);
  captionButtons(box);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}
}  // namespace

QMessageBox::StandardButton show(QWidget* parent, const QString& text, Kind kind,
                                 QMessageBox::StandardButtons buttons) {
  return showBox(parent, text, kind, buttons, false, QString());
}

QMessageBox::StandardButton showPlain(QWidget* parent, const QString& text, Kind kind,
                                      QMessageBox::StandardButtons buttons, const QString& caption) {
  return showBox(parent, text, kind, buttons, true, caption);
}

void setInterceptor(Interceptor f) { interceptor() = std::move(f); }

Recorder::Recorder(QMessageBox::StandardButton a) : answer(a) {
  setInterceptor([this](const QString& t, Kind, QMessageBox::StandardButtons) {
    texts << t;
    return answer;
  });
}
Recorder::~Recorder() { setInterceptor({}); }

}  // namespace zmsg
