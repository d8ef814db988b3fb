#pragma once
// Where a top-level window goes so that all of it, the frame the window
// manager draws around it included, lies on the screen's available area.
// Plain arithmetic on rectangles: the windows apply the result.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

struct WindowPlace {
  QPoint frameTopLeft;   // where the frame's top-left corner goes (QWidget::move)
  QSize size;            // the window's own size, frame excluded (QWidget::resize)
  // The rectangle the frame covers with frame margins `m`.
  QRect frame(const QMargins& m) const {
    return QRect(frameTopLeft, size.grownBy(m));
  }
};

// The window wanted with its frame's top-left corner at `frameTopLeft` and its
// own size `size`, brought wholly inside `available`, `frame` being the
// margins the frame adds around the window.  The size is first made at least
// `minimum` (the window cannot be smaller); a width or height that then fits
// stays; one too large for the area less the frame is cut to what fits, but
// not below `minimum`.  The frame is then moved the least that puts it
// inside the area; a frame larger than the area even at the minimum size
// keeps its top-left corner on the area, so that its title bar can be
// reached.
WindowPlace placeInside(const QRect& available, const QMargins& frame, QPoint frameTopLeft,
                        QSize size, QSize minimum = QSize(0, 0));
