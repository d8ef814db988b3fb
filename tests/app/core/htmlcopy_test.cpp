#include <gtest/gtest.h>

#include "app/core/htmlcopy.h"
#include "app/core/report.h"

namespace {

// A full report as the compute handlers build it.
std::string sampleReport(ReportEnv& env) {
  env.example_note = "例题来源";
  return env.html_head() + ReportEnv::table_open_99() + rep::title("两样本t检验", 2) +
         rep::heading({"组1", "组2"}) + rep::row("均数", std::vector<std::string>{"1.5", "2"}) +
         rep::row("r<sup>2</sup>", "0.81") + rep::row("t值", "&nbsp; 2.1") +
         rep::spanrow("P(双侧)", "0.0123", 2) + rep::decisionRows(0.0123L, 2) + rep::tail(env);
}

TEST(HtmlCopy, FullReportBecomesTabSeparatedLines) {
  ReportEnv env;
  const std::string r = sampleReport(env);
  // Worked by hand from the replacement table.
  EXPECT_EQ(htmlcopyText(reportBody(r)),
            "\t两样本t检验\r\n"
            "\t组1\t组2\r\n"
            "均数\t1.5\t2\r\n"
            "r^2\t0.81\r\n"
            "t值\t，2.1\r\n"
            "P(双侧)\t0.0123\r\n"
            "α=0.05\tP<0.05\r\n"
            "α=0.01\tP>0.01\r\n"
            "例题来源");
}

struct Conv {
  const char* name;
  const char* in;
  const char* out;
};
void PrintTo(const Conv& c, std::ostream* os) { *os << c.name; }
class CopyRule : public ::testing::TestWithParam<Conv> {};
TEST_P(CopyRule, Converts) { EXPECT_EQ(htmlcopyText(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(
    Table, CopyRule,
    ::testing::Values(
        Conv{"nbsp_blank_is_comma", "a&nbsp; b", "a，b"},
        Conv{"br_blank_is_comma", "a<br> b", "a，b"},
        Conv{"lone_nbsp_vanishes", "a&nbsp;b", "ab"},
        Conv{"entities_decoded", "P&lt;0.05 &gt; x &amp;lt;", "P<0.05 > x &lt;"},
        Conv{"old_table_tag", "<table cellpadding=\"4\" cellspacing=\"0\" class=\"table_style\">x", "x"},
        Conv{"width_cells", "<tr><td width=\"150\">a</td><td width=\"105\">b</td></tr>", "a\tb\r\n"},
        Conv{"rowspans", "<tr><td rowspan=\"4\">a</td><td rowspan=\"2\">b</td></tr>", "a\tb\r\n"},
        Conv{"span26", "<tr><td colspan=\"26\">t</td></tr>", "\tt\r\n"},
        Conv{"span27", "<tr><td colspan=\"27\">t</td></tr>", "\tt\r\n"},
        Conv{"inner_span", "<tr><td>a</td><td colspan=\"3\">b</td></tr>", "a\tb\r\n"},
        Conv{"fonts_and_bold", "<font color=\"red\"><b>x</b></font><font color=\"blue\">y</font>", "xy"},
        Conv{"sub_sup", "x<sub>1</sub>y<sup>2</sup>", "x1y^2"},
        Conv{"other_tags_dropped", "<i>x</i><span style=\"color:red\">y</span>", "xy"},
        // Attributes without quotes, a row end written apart, line breaks in the source.
        Conv{"unquoted_span", "<tr><td colspan=2>方差分析</td></tr>", "\t方差分析\r\n"},
        Conv{"row_end_apart", "<tr><td>a</td><td>b</td>\n</tr>\n<tr><td>c</td>  <td>d</td></tr></tr>",
             "a\tb\r\nc\td\r\n"},
        Conv{"header_cells", "<tr><th>x</th><th>y</th></tr>", "x\ty\r\n"},
        // A cell covering rows: the rows below keep their cells in their columns.
        Conv{"rowspan_keeps_columns",
             "<tr><td rowspan=\"3\">误差</td><td>a</td><td>1</td></tr><tr><td>b</td><td>2</td></tr>"
             "<tr><td>c</td><td>3</td></tr><tr><td>d</td><td>4</td></tr>",
             "误差\ta\t1\r\n\tb\t2\r\n\tc\t3\r\nd\t4\r\n"},
        // A corner covering two columns and two rows, then a heading over four columns.
        Conv{"corner_and_heading",
             "<tr><td colspan=\"2\" rowspan=\"2\">&nbsp;</td><td colspan=\"4\">α</td></tr>"
             "<tr><td>0.01</td><td>0.05</td></tr><tr><td>β</td><td>0.1</td><td>7</td></tr>",
             "\t\tα\r\n\t\t0.01\t0.05\r\nβ\t0.1\t7\r\n"},
        Conv{"entities", "<tr><td>&chi;<sup>2</sup> &plusmn; &#967;&#x3C7; &quot;a&quot;</td></tr>",
             "χ^2 ± χχ \"a\"\r\n"},
        Conv{"text_lines_outside_tables", "<p>第一行</p>第二行<br>第三行<table><tr><td>x</td></tr></table>"
             "<br><br>注", "第一行\r\n第二行\r\n第三行\r\nx\r\n注"},
        Conv{"style_content_hidden", "<style>.a{x}</style>t", "t"}));

TEST(ViewerHtml, EscapesStrayLessThanAndAppliesPercentSize) {
  ReportEnv env;
  env.font_size_jg = 120;
  env.font_name = "宋体";
  const std::string r = env.html_head() + ReportEnv::table_open_99() +
                        rep::decisionRows(0.01L) + "a <b>x</b> 1<2 <!-- c --> </table>";
  const std::string v = viewerHtml(r, 12.0);
  EXPECT_NE(v.find("font-size:14.4pt;line-height:120%"), std::string::npos);
  EXPECT_EQ(v.find("font-size:120%"), std::string::npos);
  EXPECT_NE(v.find("P&lt;0.05"), std::string::npos);
  EXPECT_NE(v.find("1&lt;2 <!-- c -->"), std::string::npos);
  EXPECT_NE(v.find("<b>x</b>"), std::string::npos);
  // The report table gets its width and borders in a form the viewer reads,
  // and cells that do not wrap their lines.
  EXPECT_NE(v.find("<table border=\"1\" width=\"99%\" style=\"border-collapse:collapse;"
                   "border-color:#C0C0C0;border-style:solid;white-space:nowrap;width:99%\""),
            std::string::npos);
  // The style sheet in the head is left alone.
  EXPECT_NE(v.find(".table_style{border-collapse:collapse;"), std::string::npos);
}

// A cell holding a list of numbers joined by commas (three or more items, the
// last may be a word) may wrap after its commas and nowhere else, a cell
// across several columns like any text; other cells do not wrap.  The list: a
// zero-width space after each comma, a word joiner after a decimal point and
// between the characters of the word.
TEST(ViewerHtml, OnlyListsOfNumbersAndCellsAcrossColumnsWrap) {
  const std::string zw = "\u200B", wj = "\u2060";
  struct Case {
    const char* cell;
    std::string shown;
  } cases[] = {
      {"<td style=\"text-align:left;\">12,3,140</td>",
       "<td style=\"text-align:left;white-space:normal;\">12," + zw + "3," + zw + "140</td>"},
      {"<td>1.5,-2.25,3</td>",
       "<td style=\"white-space:normal\">1." + wj + "5," + zw + "-2." + wj + "25," + zw + "3</td>"},
      {"<td>4.5,6.1,个数3</td>",
       "<td style=\"white-space:normal\">4." + wj + "5," + zw + "6." + wj + "1," + zw + "个" + wj + "数" +
           wj + "3</td>"},
      {"<td>201,150</td>", "<td>201,150</td>"},                 // two labels
      {"<td>(3.79,4.85)</td>", "<td>(3.79,4.85)</td>"},         // an interval
      {"<td>6.1,个数3</td>", "<td>6.1,个数3</td>"},
      {"<td>1,2,3<b>x</b></td>", "<td>1,2,3<b>x</b></td>"},
      {"<td>1,2,,3</td>", "<td>1,2,,3</td>"},
      // a title or note across columns wraps as the text around the tables
      {"<td colspan=\"2\">说明，较长的一句</td>", "<td colspan=\"2\" style=\"white-space:normal\">说明，较长的一句</td>"},
      {"<td colspan=\"12\">表</td>", "<td colspan=\"12\" style=\"white-space:normal\">表</td>"},
      {"<td colspan=\"1\">表</td>", "<td colspan=\"1\">表</td>"},
      {"<td colspan=\"2\">0.0123</td>", "<td colspan=\"2\">0.0123</td>"},   // a value across columns
  };
  for (const Case& c : cases) {
    const std::string v = viewerHtml(std::string("<table><tr>") + c.cell + "</tr></table>", 12.0);
    EXPECT_EQ(v, "<table><tr>" + c.shown + "</tr></table>") << c.cell;
  }
}

// A document text as the viewer lays the report out: boundaries between
// blocks, entities decoded, "<" shown as text.
TEST(SelectionMapping, PartialSelectionsMapBackToTheReport) {
  ReportEnv env;
  const std::string r = env.html_head() + ReportEnv::table_open_99() +
                        rep::row("均数", std::vector<std::string>{"1.5", "2"}) +
                        rep::row("P", "P<0.05") + rep::row("t", "3&nbsp;4") + rep::row("类", "7,8,9") +
                        rep::tail(env);
  const char32_t B = 0x2029;
  std::u32string doc;
  doc += 0xFDD0;   // table start
  doc += U"均数"; doc += B; doc += U"1.5"; doc += B; doc += U"2"; doc += B;
  doc += U"P"; doc += B; doc += U"P<0.05"; doc += B;
  doc += U"t"; doc += B; doc += U"3\u00A04"; doc += B;
  doc += U"类"; doc += B; doc += U"7,\u200B8,\u200B9"; doc += 0xFDD1;   // the list's wrap marks
  const DocMap m = mapDocumentToReport(r, doc);
  ASSERT_EQ(m.begin.size(), doc.size());
  auto sel = [&](size_t a, size_t b) { return htmlcopyText(selectionFragment(r, m.begin[a], m.end[b - 1])); };
  const size_t p15 = doc.find(U"1.5");
  const size_t pP = doc.find(U"P<0.05");
  // inside one cell: the selected text only
  EXPECT_EQ(sel(p15 + 1, p15 + 3), ".5");
  EXPECT_EQ(sel(pP, pP + 6), "P<0.05");
  // over cells: whole rows
  EXPECT_EQ(sel(p15 + 2, pP + 2), "均数\t1.5\t2\r\nP\tP<0.05\r\n");
  const size_t p3 = doc.find(U"3\u00A04");
  EXPECT_EQ(sel(p3, p3 + 3), "34");
  const size_t p7 = doc.find(U"7,");
  EXPECT_EQ(sel(p7, p7 + 7), "7,8,9");
  EXPECT_EQ(sel(p7 + 2, p7 + 5), "8,");
  EXPECT_EQ(sel(p3, p7 + 1), "t\t34\r\n类\t7,8,9\r\n");
}

}  // namespace
