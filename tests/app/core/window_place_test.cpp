#include <gtest/gtest.h>

#include "app/core/window_place.h"

namespace {

struct FitCase {
  const char* name;
  QRect available;
  QMargins frame;   // left, top, right, bottom
  QPoint wantedAt;  // the frame's top-left corner
  QSize wanted;     // the window's own size
  QSize minimum;
  QPoint at;        // expected
  QSize size;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class PlaceInside : public ::testing::TestWithParam<FitCase> {};

TEST_P(PlaceInside, FrameLiesInsideAndSizeIsKeptWhereItFits) {
  const FitCase& c = GetParam();
  const WindowPlace p = placeInside(c.available, c.frame, c.wantedAt, c.wanted, c.minimum);
  EXPECT_EQ(p.frameTopLeft, c.at);
  EXPECT_EQ(p.size, c.size);
  const bool minimumFits = c.minimum.width() + c.frame.left() + c.frame.right() <= c.available.width() &&
                           c.minimum.height() + c.frame.top() + c.frame.bottom() <= c.available.height();
  if (minimumFits) EXPECT_TRUE(c.available.contains(p.frame(c.frame)));
}

// An openbox frame: 1 pixel at the sides, a title bar of 20 and a handle of 5
// (frame 2 wider and 25 higher than the window).
const QMargins kOpenbox(1, 20, 1, 5);

// Expected places worked by hand.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceInside,
    ::testing::Values(
        // 1920x1080: the main window 1280x755 with its frame at 312,143 fits
        // and stays.
        FitCase{"fits", {0, 0, 1920, 1080}, kOpenbox, {312, 143}, {1280, 755}, {}, {312, 143}, {1280, 755}},
        // 1280x800: a window 1280 wide with its frame 8 left of the screen;
        // the frame is 1282 wide, so the window is cut to 1278 and the frame
        // goes to 0; the height fits (6 + 780 <= 800) and stays.
        FitCase{"w1280", {0, 0, 1280, 800}, kOpenbox, {-8, 6}, {1280, 755}, {}, {0, 6}, {1278, 755}},
        // 1366x768: the tables window at 281 with the main window's top 0 and
        // height 740 (frame 765 high) fits in height; 1100 + 2 wide from 281
        // ends at 1383 > 1366: moved left to 1366 - 1102 = 264.
        FitCase{"right", {0, 0, 1366, 768}, kOpenbox, {281, 0}, {1100, 740}, {}, {264, 0}, {1100, 740}},
        // title bar above the screen: the frame comes down to the top.
        FitCase{"above", {0, 0, 1366, 768}, kOpenbox, {281, -30}, {930, 700}, {}, {281, 0}, {930, 700}},
        // too high: 768 - 25 = 743 high at the top.
        FitCase{"high", {0, 0, 1366, 768}, kOpenbox, {100, 50}, {900, 900}, {}, {100, 0}, {900, 743}},
        // below the screen: the frame (725 high) ends at the bottom, 768 - 725 = 43.
        FitCase{"below", {0, 0, 1366, 768}, kOpenbox, {100, 600}, {900, 700}, {}, {100, 43}, {900, 700}},
        // a work area less a panel of 30 at the top and one of 40 on the left.
        FitCase{"panels", {40, 30, 1240, 770}, kOpenbox, {-8, 0}, {1280, 755}, {}, {40, 30}, {1238, 745}},
        // a second screen right of a first one of 1920.
        FitCase{"second", {1920, 0, 1366, 768}, kOpenbox, {1900, 10}, {800, 600}, {}, {1920, 10}, {800, 600}},
        // far off every screen: brought to the nearest corner.
        FitCase{"far", {0, 0, 800, 600}, QMargins(), {90000, -90000}, {700, 500}, {}, {100, 0}, {700, 500}},
        // no frame: the whole area may be used.
        FitCase{"bare", {0, 0, 1280, 800}, QMargins(), {-8, 6}, {1280, 800}, {}, {0, 0}, {1280, 800}},
        // the window cannot be smaller than 1300 x 300: it keeps that width with
        // its frame's left edge, and so its title bar, on the screen.
        FitCase{"minimum", {0, 0, 1280, 800}, kOpenbox, {-8, -40}, {1400, 500}, {1300, 300}, {0, 0}, {1300, 500}},
        // cut no lower than the minimum that still fits: 1000 high at the
        // most 775, not below the minimum 600.
        FitCase{"cutToRoom", {0, 0, 1280, 800}, kOpenbox, {0, 0}, {800, 1000}, {400, 600}, {0, 0}, {800, 775}},
        // smaller than the minimum: grown to it, and moved left so that the
        // frame, now 698 wide, still ends on the screen (1280 - 698 = 582).
        FitCase{"grown", {0, 0, 1280, 800}, kOpenbox, {900, 6}, {400, 300}, {696, 242}, {582, 6}, {696, 300}}));

}  // namespace
