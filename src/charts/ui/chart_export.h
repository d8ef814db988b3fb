#pragma once
// Writing the chart as a picture: bitmap formats from a grab of the view at
// its current size, SVG by drawing the view into an SVG generator.
#include <QString>

class QChartView;

namespace chartio {

enum class Format { None, Bmp, Jpeg, Png, Svg };

// The format a file name asks for by its extension (any case): .bmp, .jpg or
// .jpeg, .png, .svg; anything else is None.
Format formatOf(const QString& path);

// The save dialog's filter, and the extension of each of its entries.
QString saveFilter();
QString extensionOfFilter(const QString& filter);

// Writes the view's chart; false when nothing could be written.
bool writeChart(QChartView* view, const QString& path, Format f);

// Puts the chart on the clipboard as a bitmap.
void copyChart(QChartView* view);

}  // namespace chartio
