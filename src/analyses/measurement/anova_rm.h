#pragma once
// Repeated-measures analysis of variance: every data-sheet row is a subject,
// every measurement column a level of the within-subject factor, optionally
// a grouping of the subjects (the between-subject factor).  Reports Mauchly's
// test of sphericity with the Greenhouse-Geisser, Huynh-Feldt and lower-bound
// epsilons, the within- and between-subject effects and the LSD comparison
// of the groups.
#include <functional>
#include <string>
#include <vector>

#include "app/core/analysis.h"
#include "app/core/report.h"
#include "app/core/sheet_store.h"
#include "numeric/calcarr.h"
#include "numeric/colarr.h"

namespace anova {

struct RepeatedInput {
  Tcolarr meas;                     // k measurement columns, n subjects each
  std::vector<std::string> groups;  // empty: no grouping; else the n subjects' labels
  std::string groupName;            // heading of the grouping column
  std::string factorName = "时间点";
  bool lsd = false;                 // LSD comparison of the groups
  ColumnTitleFn title_of;           // name cell of a data-sheet column
};

AnalysisResult repeatedMeasures(const RepeatedInput& in, ReportEnv& env);

// Reads the subjects from the sheet: the rows (from 2 to lastRow) in which
// every measurement column (the ticked columns other than groupCol and
// subjectCol) holds a number and, when groupCol is not 0, the grouping cell
// is not blank.  `cell(col, row)` gives a cell's text.  Fills in.meas and
// in.groups (trimmed labels).
void readSubjects(const std::function<std::string(int, int)>& cell, int lastRow,
                  const std::vector<int>& ticked, int groupCol, int subjectCol,
                  RepeatedInput& in);
// The same straight from the data sheet's cells (no copy of a cell's text).
void readSubjects(const SheetStore& sheet, int lastRow, const std::vector<int>& ticked,
                  int groupCol, int subjectCol, RepeatedInput& in);

// Column number named by a box text such as "C3" (the text from its second
// character on, at most ten characters, read as a whole number); 0 for "无"
// or anything that is not a whole number.
int boxColumn(const std::string& text);

// Five-way significance text of a rounded P: "P>0.05", "P=0.05", "P<0.05",
// "P=0.01" or "P<0.01".
std::string significance5(long double p);

}  // namespace anova
