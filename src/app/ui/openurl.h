#pragma once
#include <QString>

class QWidget;

// Opens an address in the default browser; a message box when that fails.
void openurl(QWidget* parent, const QString& url);
