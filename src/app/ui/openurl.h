#pragma once
#include <QString>
#include <functional>

class QUrl;
class QWidget;

// Opens a web page in the default browser through the desktop services
// (never a shell).  Only https addresses are opened; anything else (file:,
// javascript:, a local path, another scheme) and a browser that cannot be
// started give a message box.
void openurl(QWidget* parent, const QString& url);

// The call that hands an address to the desktop (tests install one that
// records it, so that no browser starts); an empty one restores the desktop.
using UrlOpener = std::function<bool(const QUrl&)>;
void setUrlOpener(UrlOpener f);
