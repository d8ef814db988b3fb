#pragma once
// Checks shared by the robustness tests of the analyses: whatever the data,
// a finished report holds no broken number ("nan", "inf", a negative zero,
// an exponent that only an overflow can give) and no verdict drawn from a P
// value that is not there, and a refusal carries a readable message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "app/core/analysis.h"

namespace robust {

// The pathological columns every robustness test runs over.
struct DataSet {
  std::string name;
  std::vector<double> v;
};

inline const std::vector<DataSet>& dataSets() {
  static const std::vector<DataSet> sets = [] {
    std::vector<DataSet> s = {
        {"empty", {}},
        {"one", {5}},
        {"two", {1, 2}},
        {"two_equal", {3, 3}},
        {"three", {1, 3, 2}},
        {"all_equal", {7, 7, 7, 7, 7, 7}},
        {"all_zero", {0, 0, 0, 0, 0}},
        {"huge", {1e300, 2e300, 3e300, 1.5e300, 2.5e300}},
        {"huge_negative", {-1e300, -2e300, -1.5e300, -3e300, -2.5e300}},
        {"double_max", {1.7e308, 1.7e308, 1.6e308, 1.7e308, 1.65e308}},
        {"double_max_both_signs", {1.7e308, -1.7e308, 1.7e308, -1.7e308, 1.6e308}},
        {"tiny", {1e-300, 2e-300, 3e-300, 4e-300, 2.5e-300}},
        {"subnormal", {5e-324, 1e-323, 5e-324, 1.5e-323, 2e-323}},
        {"huge_and_tiny", {1e300, 1e-300, 1, 1e-300, 1e300}},
        {"fifteenth_digit",
         {1.00000000000001, 1.00000000000002, 1.00000000000003, 1.00000000000001,
          1.00000000000002}},
        {"negative", {-1, -2, -3, -4, -5, -6}},
        {"signs_and_zero", {-2, 0, 2, -1, 1, 0}},
        {"ordinary", {1, 2, 3, 4, 5, 6, 7}},
    };
    s.push_back({"hundred_thousand_equal", std::vector<double>(100000, 3.3)});
    std::vector<double> line(100000);
    for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<double>(i);
    s.push_back({"hundred_thousand_line", line});
    return s;
  }();
  return sets;
}

// Data so large or so small that a huge printed figure can be right.
inline bool isExtreme(const std::vector<double>& v) {
  for (double x : v)
    if (std::fabs(x) >= 1e150 || (x != 0 && std::fabs(x) <= 1e-150)) return true;
  return false;
}


// A '<' that opens a tag (the reports write "P<0.05" unescaped).
inline bool opensTag(const std::string& s, size_t i) {
  if (s[i] != '<' || i + 1 >= s.size()) return false;
  const char n = s[i + 1];
  return n == '/' || n == '!' || (n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z');
}

// Text of the report without the style block and the tags, lower case.
inline std::string visibleText(const std::string& html) {
  std::string s;
  s.reserve(html.size());
  size_t i = 0;
  const size_t styleEnd = html.find("</style>");
  if (styleEnd != std::string::npos) i = styleEnd + 8;
  bool inTag = false;
  for (; i < html.size(); ++i) {
    const char c = html[i];
    if (!inTag && opensTag(html, i)) {
      inTag = true;
      s += ' ';
    } else if (inTag && c == '>') {
      inTag = false;
    } else if (!inTag) {
      s += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
  }
  return s;
}

// The rows of the report tables: each row its cell texts (tags inside a cell
// removed, &nbsp; kept as is), first cell the label.
inline std::vector<std::vector<std::string>> tableRows(const std::string& html) {
  std::vector<std::vector<std::string>> rows;
  size_t pos = 0;
  while ((pos = html.find("<tr", pos)) != std::string::npos) {
    const size_t end = html.find("</tr>", pos);
    if (end == std::string::npos) break;
    const std::string tr = html.substr(pos, end - pos);
    std::vector<std::string> cells;
    size_t c = 0;
    while ((c = tr.find("<td", c)) != std::string::npos) {
      const size_t open = tr.find('>', c);
      if (open == std::string::npos) break;
      size_t close = tr.find("</td>", open);
      if (close == std::string::npos) close = tr.size();
      std::string text;
      bool inTag = false;
      for (size_t i = open + 1; i < close; ++i) {
        if (!inTag && opensTag(tr, i)) inTag = true;
        else if (inTag && tr[i] == '>') inTag = false;
        else if (!inTag) text += tr[i];
      }
      cells.push_back(text);
      c = close;
    }
    rows.push_back(cells);
    pos = end + 5;
  }
  return rows;
}

// True when the cell text is a plain number; its value in `v`.
inline bool cellNumber(const std::string& s, long double& v) {
  static const std::regex num(R"(^-?[0-9]+(\.[0-9]+)?([Ee][+-]?[0-9]+)?$)");
  if (!std::regex_match(s, num)) return false;
  v = std::strtold(s.c_str(), nullptr);
  return true;
}

// Problems of one text (report or message); empty when sound.
// `extreme`: the inputs hold values beyond 1e150 or below 1e-150 in size, so
// exponents beyond 300 may be genuine (a variance of values near 1e300, a t
// of values near 1e-300 against 5).
// `sdJudged`: the verdicts rest on the means and standard deviations of the
// descriptive block (not so for the rank tests).
inline std::vector<std::string> problems(const std::string& html, bool extreme,
                                         bool sdJudged = true) {
  std::vector<std::string> out;
  const std::string text = visibleText(html);
  for (const char* bad : {"nan", "inf"})
    if (text.find(bad) != std::string::npos) out.push_back(std::string("text holds ") + bad);

  static const std::regex negZero(R"((^|[^0-9.E])-0(\.0+)?($|[^0-9.E]))");
  static const std::regex bigExp(R"([0-9]E\+([0-9]+))");
  const auto rows = tableRows(html);
  for (const auto& r : rows) {
    for (const auto& cell : r) {
      if (std::regex_search(cell, negZero)) out.push_back("negative zero in cell '" + cell + "'");
      for (std::sregex_iterator it(cell.begin(), cell.end(), bigExp), e; it != e; ++it)
        if (!extreme && std::stoi((*it)[1].str()) > 300)
          out.push_back("overflow-sized number in cell '" + cell + "'");
    }
  }

  // Degrees of freedom are never negative.
  for (const auto& r : rows) {
    if (r.empty() || r[0].find("自由度") == std::string::npos) continue;
    for (size_t i = 1; i < r.size(); ++i) {
      long double v = 0;
      if (cellNumber(r[i], v) && v < 0) out.push_back("negative degrees of freedom '" + r[i] + "'");
    }
  }

  // A mean, standard deviation or variance that cannot be shown ("-") leaves
  // nothing to judge: no verdict in its column, none in a row spanning all.
  std::vector<bool> dashed;
  bool anyDash = false;
  size_t sdCells = 0;
  for (const auto& r : rows) {
    if (!sdJudged || r.empty() || (r[0] != "标准差" && r[0] != "方差" && r[0] != "平均数"))
      continue;
    sdCells = r.size();
    dashed.resize(r.size(), false);
    for (size_t i = 1; i < r.size(); ++i)
      if (r[i] == "-") dashed[i] = anyDash = true;
  }
  if (anyDash) {
    for (const auto& r : rows) {
      if (r.empty() || r[0].rfind("α=", 0) != 0) continue;
      for (size_t i = 1; i < r.size(); ++i) {
        const bool verdict = r[i].rfind("P<", 0) == 0 || r[i].rfind("P>", 0) == 0 ||
                             r[i].rfind("P=", 0) == 0 || r[i].find("拒绝H0") != std::string::npos;
        if (verdict && (r.size() != sdCells || dashed[i]))
          out.push_back("verdict '" + r[i] + "' beside a standard deviation shown as '-'");
      }
    }
  }

  // Verdict rows ("α=0.05" ...) against the nearest P row above them: a P
  // shown as "-" (or missing) allows no verdict, a printed P must agree with
  // the verdict.
  const std::vector<std::string>* pRow = nullptr;
  for (const auto& r : rows) {
    if (r.empty()) continue;
    const std::string& label = r[0];
    if (label.rfind("P", 0) == 0 && label.find("α") == std::string::npos) {
      pRow = &r;
      continue;
    }
    if (label.rfind("α=", 0) != 0) continue;
    const long double level = std::strtold(label.c_str() + 3, nullptr);
    for (size_t i = 1; i < r.size(); ++i) {
      const std::string& verdict = r[i];
      if (verdict.rfind("P<", 0) != 0 && verdict.rfind("P>", 0) != 0 &&
          verdict.rfind("P=", 0) != 0)
        continue;
      if (!pRow || i >= pRow->size()) {
        out.push_back("verdict '" + verdict + "' without a P value above it");
        continue;
      }
      long double p = 0;
      const std::string& pc = (*pRow)[i];
      if (!cellNumber(pc, p)) {
        if (pc.find('<') == std::string::npos && pc.find('>') == std::string::npos)
          out.push_back("verdict '" + verdict + "' under P '" + pc + "'");
        continue;
      }
      const char want = p < level ? '<' : (p > level ? '>' : '=');
      if (verdict[1] != want)
        out.push_back("verdict '" + verdict + "' under P " + pc + " at " + label);
    }
  }
  return out;
}

// Asserts that `r` is a sound outcome of an analysis: a report without
// broken numbers, or a refusal (a silent stop when `silentOk`).
inline void expectSound(const AnalysisResult& r, const std::string& what, bool extreme,
                        bool silentOk = true, bool sdJudged = true) {
  if (const char* dump = std::getenv("ROBUST_DUMP"); dump && what.find(dump) != std::string::npos) {
    std::printf("== %s: ok=%d message='%s'\n", what.c_str(), r.ok, r.message.c_str());
    for (const auto& row : tableRows(r.html)) {
      for (const auto& c : row) std::printf("%s | ", c.c_str());
      std::printf("\n");
    }
  }
  if (r.ok) {
    EXPECT_FALSE(r.html.empty()) << what;
    for (const auto& p : problems(r.html, extreme, sdJudged)) ADD_FAILURE() << what << ": " << p;
  } else {
    if (!silentOk) EXPECT_FALSE(r.message.empty()) << what << ": silent refusal";
    const std::string m = visibleText(r.message);
    EXPECT_EQ(m.find("nan"), std::string::npos) << what << ": " << r.message;
    EXPECT_EQ(m.find("inf"), std::string::npos) << what << ": " << r.message;
  }
}

// True for typed texts whose size lies beyond 1e150 or below 1e-150: their
// statistics may rightly be that large.
inline bool extremeText(const std::string& t) {
  const long double x = std::strtold(t.c_str(), nullptr);
  return std::fabs(x) >= 1e150L || (x != 0 && std::fabs(x) <= 1e-150L);
}

// True when any of the typed texts is extreme (see extremeText).
inline bool extremeCells(const std::vector<std::string>& v) {
  for (const auto& t : v)
    if (extremeText(t)) return true;
  return false;
}

// The report settings of a case: every kind of decimals alike, and a pending
// example note that a report must take.
inline ReportEnv envWith(int decimals) {
  ReportEnv env;
  env.dec.test_dec = env.dec.p_dec = env.dec.proc_dec = decimals;
  env.example_note = "<p>note</p>";
  return env;
}

// The values used in the typed boxes.
inline const std::vector<std::string>& badTexts() {
  static const std::vector<std::string> v = {"",    "abc",  "1e999", "-1",
                                             "0",   "1e-320", "9223372036854775807",
                                             " 5 ", "1e300", "-1e300", "1.7e308",
                                             "2147483647", "1.00000000000001", "-0"};
  return v;
}

// Decimal settings tried on every case: none, the usual four and ten.
inline const std::vector<int>& decimalSettings() {
  static const std::vector<int> v = {0, 4, 10};
  return v;
}

}  // namespace robust
