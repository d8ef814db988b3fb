#include "app/ui/process_locale.h"

#include <QLocale>
#include <clocale>

void useProgramLocale() {
  // Dates as yyyy-mm-dd and times as hh:mm:ss wherever the program prints them.
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  std::setlocale(LC_NUMERIC, "C");
}
