#pragma once
// Pairwise comparisons of group means after an analysis of variance: the LSD
// t test, Dunnett's t test against a control group and the SNK q test.
#include <string>
#include <vector>

#include "app/core/report.h"

namespace posthoc {

struct Group {
  std::string title;    // as printed (already HTML-safe)
  int col = 0;          // data-sheet column number
  int n = 0;
  long double mean = 0;
};

struct Options {
  bool lsd = false;
  bool dunnett = false;
  bool snk = false;
  std::string control = "C1";   // the control-group box text, e.g. "C2"
};

// Column number named by a control-group text ("C7" -> 7): the text after the
// first character read as a whole number; -1 when it is not one.
int controlColumn(const std::string& text);

// "LSD-t检验" table: every ordered pair of groups.
std::string lsdTable(const std::vector<Group>& g, long double mse, int dfE, const Decimals& d);

// "Dunnett-t检验" table against the group whose column is `controlCol`.
// False (html untouched) when no group has that column.
bool dunnettTable(const std::vector<Group>& g, long double mse, int dfE, int controlCol,
                  const Decimals& d, std::string& html);

// "SNK-q检验" table: the pairs of the groups ranked by mean.
std::string snkTable(const std::vector<Group>& g, long double mse, int dfE, const Decimals& d);

// The tables the options ask for, in the order LSD, Dunnett, SNK.  False with
// `message` set when the Dunnett control group is not among the groups.
bool tables(const std::vector<Group>& g, long double mse, int dfE, const Options& o,
            const Decimals& d, std::string& html, std::string& message);

}  // namespace posthoc
