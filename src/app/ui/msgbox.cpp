#include "app/ui/msgbox.h"

#include <QApplication>
#include <QWidget>

namespace zmsg {
namespace {
Interceptor& interceptor() {
  static Interceptor f;
  return f;
}
}  // namespace

QMessageBox::StandardButton show(QWidget* parent, const QString& text, Kind kind,
                                 QMessageBox::StandardButtons buttons) {
  if (buttons == QMessageBox::NoButton)
    buttons = kind == Kind::Question ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok;
  if (interceptor()) return interceptor()(text, kind, buttons);
  QMessageBox::Icon icon = QMessageBox::Information;
  if (kind == Kind::Warning) icon = QMessageBox::Warning;
  if (kind == Kind::Error) icon = QMessageBox::Critical;
  if (kind == Kind::Question) icon = QMessageBox::Question;
  QMessageBox box(icon, QApplication::applicationName(), text, buttons, parent);
  return static_cast<QMessageBox::StandardButton>(box.exec());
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
