#pragma once
// Report building shared by every analysis: number rounding and text, the
// HTML template pieces and the row conventions of a report table.
#include <string>
#include <string_view>
#include <vector>

// Decimals of test statistics, P values and descriptive values.
struct Decimals {
  int test_dec = 4;
  int p_dec = 4;
  int proc_dec = 2;
};

// Rounds x to `digits` decimals, halves away from zero.  For digits >= 1 the
// value is first written with 15 significant digits and that decimal text is
// rounded (so 1.005 gives 1.01); for digits <= 0 the nearest integer of x.
// Never returns negative zero.
long double RoundFloat(int digits, long double x);

// The general number-to-text conversion: shortest text of at most 15
// significant digits, no trailing zeros or point, "0" for zero (also -0),
// exponent form ("1.5E-7", "1E+20") where fixed notation cannot show it.
// NaN and infinities print as "-".
std::string numtext(long double x);

// numtext(RoundFloat(digits, x)).
std::string fmtr(int digits, long double x);

// The three above take a direct route for the usual magnitudes (values away
// from a rounding half, plain notation) and the decimal-text route for the
// rest.  The text routes on their own, which the direct ones must always
// agree with:
long double RoundFloatByText(int digits, long double x);
std::string numtextByText(long double x);

// Chi-square upper-tail P of `chi2` with `df` degrees of freedom, rounded to
// p_dec decimals.
long double kf2p(int df, long double chi2, int p_dec);

// HTML escaping of texts that come from the user (column names and such).
std::string htmlEscape(const std::string& s);

// The style sheet in the head of every report: report tables (class
// table_style) get a collapsed one-pixel grey grid and centred cells.
inline constexpr std::string_view kReportStyleSheet =
    "<style> .table_style{border-collapse:collapse;border:#C0C0C0 1px solid;width:100%;height:auto;} "
    ".table_style tr td{border:#C0C0C0 1px solid;text-align: center;}</style>";

// The template pieces and the state a report needs.
struct ReportEnv {
  Decimals dec;
  std::string font_name = "宋体";
  int font_size_jg = 85;
  std::string example_note;   // appended to the next report that takes notes

  std::string html_body_open() const;
  std::string html_head() const;
  static std::string table_open_99();
};

// Row builders.  `span` is the number of value columns a spanning cell covers.
namespace rep {
std::string colspan(int n);                                    // <td colspan="n">
std::string title(const std::string& text, int span);          // spanning title row
std::string heading(const std::vector<std::string>& heads);    // &nbsp; then heads
std::string row(const std::string& label, const std::vector<std::string>& cells);
std::string row(const std::string& label, const std::string& value);  // one cell
std::string spanrow(const std::string& label, const std::string& value, int span);
// "P>0.05" / "P=0.05" / "P<0.05" comparing the already rounded p with the level.
std::string decision(long double p_rounded, long double level);
std::string levelText(long double level);   // "0.05", "0.01", "0.1"
// P row ("P(双侧)" or "P(单侧)") with the rounded P value.
std::string prow(long double p_rounded, bool two_sided, int span = 1);
// Decision rows for the levels (default 0.05 then 0.01); `verdicts` (optional,
// one per level) is appended in parentheses after each decision.
std::string decisionRows(long double p_rounded, int span = 1,
                         const std::vector<long double>& levels = {0.05L, 0.01L});
// "</table><br><br>" + example note + "</table></body></html>"; empties the note.
std::string tail(ReportEnv& env, bool extraBr = false);
}  // namespace rep
