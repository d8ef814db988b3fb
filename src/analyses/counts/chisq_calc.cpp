/*
 * Turns a chi-square value and degrees of freedom typed as text into the text of P; both are
 * parsed before any range check, so two unreadable boxes give both messages at once.
 */
#include "analyses/counts/chisq_calc.h"

#include "app/core/sheet_numtest.h"
#include "app/core/report.h"

ChisqPResult kfpzCompute(const std::string& chi2Text, const std::string& dfText, int p_dec) {
  ChisqPResult r;
  long double chi2 = 0;
  int df = 0;
  const bool haveChi = readNumber(chi2Text, chi2);
  if (!haveChi) r.messages.push_back("请输入卡方值");
  const bool haveDf = readInteger(dfText, df);
  if (!haveDf) r.messages.push_back("请输入自由度");
  if (!haveChi || !haveDf) return r;
  if (chi2 < 0) r.messages.push_back("卡方值不能为负数");
  if (df < 1) r.messages.push_back("自由度必须是大于0的整数");
  if (!r.messages.empty()) return r;
  r.ok = true;
  r.p = numtext(kf2p(df, chi2, p_dec));
  return r;
}
