#pragma once
// Reading the ticked data-sheet columns into arrays for the analyses.
#include <string>
#include <vector>

#include "app/core/sheet_store.h"
#include "numeric/colarr.h"

// Column-wise reading: every ticked column keeps its numbers, skipping the
// cells that are empty, "*" or text.
constexpr int kReadColumns = 1;
// Row-wise reading: only the sheet rows in which every ticked column holds a
// number are taken.
constexpr int kReadRows = 2;

// Reads the columns `ticked` (data-sheet column numbers in chooser order) of
// the sheet.  Columns equal to excluded1 or excluded2 are left out (0 leaves
// nothing out); a column listed twice is read once.
//  mode 1: a column enters when it holds at least two numbers; `n` (when
//          given) receives the largest count.
//  mode 2: every ticked column enters with the values of the complete rows;
//          `n` receives the number of complete rows (the data-row count when
//          no column is ticked); no complete row gives an empty result.
// Any other mode gives an empty result and n = 0.
Tcolarr readTickedColumns(const SheetStore& sheet, const std::vector<int>& ticked, int mode,
                          int excluded1 = 0, int excluded2 = 0, int* n = nullptr);

// The text twin: a value is a non-blank cell, trimmed ("*" is a value).  In
// mode 1 a column enters when it holds at least one value.
Tcolarrs readTickedColumnTexts(const SheetStore& sheet, const std::vector<int>& ticked, int mode,
                               int excluded1 = 0, int excluded2 = 0, int* n = nullptr);

// True when more sheet columns hold a number in their first data row (row 2)
// than columns are ticked (`tickedCount`): the caller then warns
// kMoreColumnsThanTicked and goes on.
bool moreDataColumnsThanTicked(const SheetStore& sheet, int tickedCount);
extern const char* const kMoreColumnsThanTicked;

// Distinct values of arr[row].v[first .. last] (0-based, inclusive) by exact
// equality, in order of first appearance with their frequencies, or ascending
// by value when `sorted`.  Returns the number of distinct values.
int jsps(const Tcolarr& arr, int row, int first, int last, std::vector<double>& values,
         std::vector<double>& freqs, bool sorted);
