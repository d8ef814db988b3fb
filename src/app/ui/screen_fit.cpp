#include "app/ui/screen_fit.h"

#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "app/core/window_place.h"

namespace {

bool framed(const QWidget* w) {
  return w && w->isWindow() && w->windowHandle() && w->windowHandle()->isExposed();
}

QMargins realMargins(const QWidget* w) {
  const QRect f = w->frameGeometry(), g = w->geometry();
  return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                  f.bottom() - g.bottom());
}

// The smallest size the window's layout lets it take.
QSize minimumOf(QWidget* w) {
  if (QLayout* l = w->layout()) l->activate();
  return w->minimumSize().expandedTo(w->minimumSizeHint());
}

WindowPlace apply(QWidget* w, QPoint frameTopLeft, QSize size, QScreen* screen, const QMargins& m) {
  const WindowPlace p = placeInside(screen->availableGeometry(), m, frameTopLeft, size, minimumOf(w));
  w->resize(p.size);
  // The frame's corner goes to the point: QWidget::move does so for a
  // window not made yet (also where it already stands: a window never moved
  // goes where the window manager likes), QWindow::setFramePosition for one
  // made, whose frame may not be known yet.
  if (QWindow* win = w->windowHandle()) win->setFramePosition(p.frameTopLeft);
  else w->move(p.frameTopLeft);
  return p;
}

// Places the window once more when it is first exposed: the window manager
// has framed it by then, so its frame's real margins are known.
class PlaceWhenFramed : public QObject {
 public:
  static constexpr const char* kName = "placeWhenFramed";
  PlaceWhenFramed(QWidget* w, QPoint frameTopLeft, QSize size, QScreen* screen, const WindowPlace& placed)
      : QObject(w), w_(w), pos_(frameTopLeft), size_(size), screen_(screen),
        placedAt_(placed.frameTopLeft), placedSize_(placed.size) {
    setObjectName(kName);
    if (w->windowHandle()) watch();
    else w->installEventFilter(this);
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == w_ && e->type() == QEvent::Show && w_->windowHandle()) {
      w_->removeEventFilter(this);
      watch();
    } else if (o == window_ && e->type() == QEvent::Expose && window_->isExposed()) {
      window_->removeEventFilter(this);
      // after the exposure is handled, so that the move is not made inside it
      QMetaObject::invokeMethod(this, [this] { placeAgain(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void watch() {
    window_ = w_->windowHandle();
    window_->installEventFilter(this);
  }
  void placeAgain() {
    // A window moved or resized since it was placed (by the program, or
    // maximised) keeps the place it was given.
    const bool untouched = w_->pos() == placedAt_ && w_->size() == placedSize_ &&
                           !(w_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    if (screen_ && untouched) apply(w_, pos_, size_, screen_, realMargins(w_));
    deleteLater();
  }

  QWidget* w_;
  QPointer<QWindow> window_;
  QPoint pos_;
  QSize size_;
  QPointer<QScreen> screen_;
  QPoint placedAt_;
  QSize placedSize_;
};

}  // namespace

QMargins frameMarginsOf(const QWidget* w, const QWidget* framedLike) {
  if (framed(w)) return realMargins(w);
  if (framed(framedLike)) return realMargins(framedLike);
  const QStyle* s = w->style();
  const int border = std::max(1, s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w));
  const int title = s->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
  return QMargins(border, title + border, border, border);
}

void placeOnScreen(QWidget* w, QPoint frameTopLeft, QSize size, QScreen* screen,
                   const QWidget* framedLike) {
  if (!screen) {
    w->resize(size);
    w->move(frameTopLeft);
    return;
  }
  const WindowPlace placed = apply(w, frameTopLeft, size, screen, frameMarginsOf(w, framedLike));
  // a later placement replaces one still waiting for the frame
  delete w->findChild<QObject*>(PlaceWhenFramed::kName, Qt::FindDirectChildrenOnly);
  if (!framed(w)) new PlaceWhenFramed(w, frameTopLeft, size, screen, placed);
}
