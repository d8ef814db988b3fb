#include "app/ui/openurl.h"

#include <QDesktopServices>
#include <QUrl>

#include "app/ui/msgbox.h"

void openurl(QWidget* parent, const QString& url) {
  const QUrl u = QUrl::fromUserInput(url);
  if (!u.isValid() || !QDesktopServices::openUrl(u))
    zmsg::show(parent, "无法打开网页：" + url, zmsg::Kind::Warning);
}
