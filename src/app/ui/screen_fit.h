#pragma once
// Keeps a top-level window, the frame the window manager draws around it
// included, on the available area of a screen (the screen less panels and
// task bars).
#include <QMargins>
#include <QPoint>
#include <QSize>

class QScreen;
class QWidget;

// The margins the window manager's frame adds around window `w`: the real
// ones once `w` has been shown and framed; before that those of `framedLike`
// when that window has been framed (the same window manager frames both
// alike), else an estimate from the style (a title bar above, a thin border
// elsewhere).
QMargins frameMarginsOf(const QWidget* w, const QWidget* framedLike = nullptr);

// Places window `w` with its frame's top-left corner at `frameTopLeft` and
// its own size `size`, both brought inside the available area of `screen`
// (placeInside) with the frame margins known now.  When the window is first
// exposed, framed by then, the same wanted place is brought inside again
// with the real frame, unless the window has been moved, resized or
// maximised meanwhile.
void placeOnScreen(QWidget* w, QPoint frameTopLeft, QSize size, QScreen* screen,
                   const QWidget* framedLike = nullptr);
