/*
 * Passes an address that isWebLink accepts to the installed opener, or to the desktop when none is
 * set, and warns if it is refused or fails.
 */
#include "app/ui/openurl.h"

#include <QDesktopServices>
#include <QUrl>

#include "app/ui/msgbox.h"
#include "online/version.h"

namespace {
UrlOpener& opener() {
  static UrlOpener f;
  return f;
}
}  // namespace

void setUrlOpener(UrlOpener f) { opener() = std::move(f); }

void openurl(QWidget* parent, const QString& url) {
  const std::string text = url.toStdString();
  bool opened = false;
  if (isWebLink(text)) {
    // Strict parsing leaves a malformed address invalid, where Qt's default would repair it.
    const QUrl u(url, QUrl::StrictMode);
    opened = opener() ? opener()(u) : QDesktopServices::openUrl(u);
  }
  if (!opened)
    zmsg::showPlain(parent, "无法打开网页：" + QString::fromStdString(shortText(text, 120)),
                    zmsg::Kind::Warning);
}
