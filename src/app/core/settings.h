#pragma once
// The program's settings as the start-up loader reads them from the settings
// file, and the window placement worked out when no rectangle is stored.
// Plain values: the main window applies them.
#include <optional>
#include <string>
#include <vector>

#include "app/core/inifile.h"
#include "app/core/report.h"

// The module numbers the program has (1..13, 22, 23, 31).
bool isModuleNumber(int n);

// Limits applied to values read from the file.
inline constexpr int kMaxDecimals = 20;        // more decimals than that print nothing new
inline constexpr int kMaxRowNum = 100000;      // default data rows of the sheet
inline constexpr int kSubmenuSize = 51;        // submenu_pos entries, modules 0 to 50
inline constexpr const char* kDefaultFontName = "微软雅黑";

struct StartupSettings {
  Decimals dec;                    // test_dec 4, p_dec 4, proc_dec 2
  int row_num = 150;
  std::string save_fun = "0";
  int fun_cur = 1;
  std::optional<bool> win_max;     // set when the key holds an integer
  std::optional<bool> toolbar;     // set when the key holds an integer
  std::string pos = "1";           // "1": the stored rectangle is used
  // The stored rectangle, each present when its key holds an integer.
  std::optional<int> top, left, width, height;
  int remember_flag = 0;
  std::vector<int> submenu_pos = std::vector<int>(kSubmenuSize, 1);
  std::string font_name = kDefaultFontName;
  std::optional<int> font_size;    // points
  std::optional<int> font_color;   // colour number (0x00BBGGRR)
  bool bold = false, italic = false, underline = false, strikeout = false;
  int font_size_jg = 80;           // percent
};

// Applies the start-up rules of every key, in the loader's order.
StartupSettings readStartupSettings(const IniFile& ini);

// A font name that can go into the report's style attribute unchanged.
bool safeFontName(const std::string& name);

// The value written for font_style: "fsBold," "fsItalic," "fsUnderline,"
// "fsStrikeOut" for the styles present, in that order.
std::string fontStyleText(bool bold, bool italic, bool underline, bool strikeout);

// Default placement of the main window.
struct PlacementInput {
  long double dpi_scale = 1.0L;
  int full_width = 0;     // full-screen client width
  int full_height = 0;    // full-screen client height
  int work_width = 0;     // width of the desktop work area
  int screen_width = 0;   // primary screen size in pixels
  int screen_height = 0;
  int width = 1280;       // the window's current width (kept when the scale is not 1)
};

struct Placement {
  bool warn = false;               // "分辨率较小，功能可能显示不完整"
  int width = 1280, height = 755, top = 0, left = 0;
  std::optional<int> left_panel;   // width of the left panel, when set
};

Placement defaultPlacement(const PlacementInput& in);
