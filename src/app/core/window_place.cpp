#include "app/core/window_place.h"

#include <algorithm>

namespace {

// One axis: the window's own length and the frame's start.
void fitAxis(int areaStart, int areaLength, int before, int after, int minimum, int& start,
             int& length) {
  const int room = areaLength - before - after;
  length = std::max(length, minimum);   // the window cannot be smaller
  if (length > room) length = std::max(room, minimum);
  const int outer = length + before + after;
  const int last = areaStart + areaLength - outer;   // furthest start that still fits
  start = std::max(areaStart, std::min(start, last));
}

}  // namespace

WindowPlace placeInside(const QRect& available, const QMargins& frame, QPoint frameTopLeft,
                        QSize size, QSize minimum) {
  int x = frameTopLeft.x(), y = frameTopLeft.y();
  int w = std::max(size.width(), 0), h = std::max(size.height(), 0);
  fitAxis(available.x(), available.width(), frame.left(), frame.right(),
          std::max(minimum.width(), 0), x, w);
  fitAxis(available.y(), available.height(), frame.top(), frame.bottom(),
          std::max(minimum.height(), 0), y, h);
  return WindowPlace{QPoint(x, y), QSize(w, h)};
}
