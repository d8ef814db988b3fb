#pragma once
// Shared pieces of the measurement report tests: a column as grid3toarr
// returns it, the default report head and table tag, and row checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numeric/colarr.h"
#include "support/columns.h"

inline TColumn col(int c, std::vector<double> v) { return dataColumn(c, std::move(v)); }

// The report head and table tag with the default settings (font 宋体, size 85%).
inline const char* kHead =
    "<html><head><meta charset=\"UTF-8\"><style> .table_style{border-collapse:collapse;"
    "border:#C0C0C0 1px solid;width:100%;height:auto;} .table_style tr td{border:#C0C0C0 1px "
    "solid;text-align: center;}</style></head><body  style=\"font-family:宋体;color:black;"
    "font-size:85%;line-height:120%\">";
inline const char* kTable =
    "<table style=\"width:99%\" cellpadding=\"4\" cellspacing=\"0\" class=\"table_style\" "
    "align=\"center\">";

inline void expectRows(const std::string& html, const std::vector<std::string>& rows) {
  for (const auto& r : rows) EXPECT_NE(html.find(r), std::string::npos) << "missing " << r;
}
inline void expectNoRows(const std::string& html, const std::vector<std::string>& rows) {
  for (const auto& r : rows) EXPECT_EQ(html.find(r), std::string::npos) << "unexpected " << r;
}
