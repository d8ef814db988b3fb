#pragma once
// The example data sets of the modules: columns for the data sheet (title in
// row 1, values from row 2 down, each written as the text given) and the
// notes shown below the example's report.
#include <string>
#include <vector>

namespace examples {

// One sheet column; width 0 means the sheet's default column width.
struct Column {
  std::string title;
  std::vector<std::string> values;
  int width = 0;
};
using Sheet = std::vector<Column>;

// A cell of a note's table: the opening tag (default "<td>") and the text.
struct NoteCell {
  std::string text;
  std::string open = "<td>";
  NoteCell(const char* t) : text(t) {}                       // NOLINT: plain cell
  NoteCell(std::string t, std::string o) : text(std::move(t)), open(std::move(o)) {}
};
// A note that shows the data as a small table, followed by `tail`.
std::string tableNote(const std::vector<std::vector<NoteCell>>& rows, const std::string& tail);

// ---- t and Z tests ----
Sheet birthWeights();         // one column of 35 weights
Sheet coffeePairs();          // two columns of 12 paired values
Sheet proteinDiets();         // 12 and 13 weight gains
Sheet triglycerides();        // two columns of 55 values
extern const char* const kNoteT1;
extern const char* const kNoteT2;
extern const char* const kNoteT3;
extern const char* const kNoteT4;
extern const char* const kNoteZ1;
extern const char* const kNoteZ2;
extern const char* const kNoteZ3;
extern const char* const kNoteZ4;

// ---- rank-sum, runs, variance homogeneity, repeated measures ----
Sheet il6Pairs();             // paired IL-6 values
Sheet urineFluoride();        // one sample of 12
Sheet survivalMonths();       // 10 and 14 survival times
Sheet pneumoniaGrades();      // graded frequencies, two groups
Sheet hepatitisGrades();      // graded frequencies, three groups
Sheet snailKill();            // three drugs, five batches
Sheet soundFrequencies();     // eight subjects, four frequencies
Sheet thromboplastin();       // three dose groups of ten
Sheet glycatedHaemoglobin();  // four time points, eight patients
Sheet runsSigns();            // 14 category texts
Sheet runsCounts();           // 12 monthly counts
std::string noteRankGradesTwo();
std::string noteRankGradesThree();
extern const char* const kNoteRank1;
extern const char* const kNoteRank2;
extern const char* const kNoteRank3;
extern const char* const kNoteRank5;
extern const char* const kNoteRank6;
extern const char* const kNoteRuns1;
extern const char* const kNoteRuns2;
extern const char* const kNoteVarF;
extern const char* const kNoteVarGroups;
extern const char* const kNoteRepeated2;

// ---- analysis of variance ----
Sheet ratMt();                // ten blocks, three treatments
Sheet mouseWeights();         // group, mouse, five weighings
extern const char* const kNoteAnova1;
extern const char* const kNoteAnova2;
extern const char* const kNoteAnova3;

// ---- basic statistics ----
Sheet tcContent();            // two groups of 25
Sheet redCellCounts();        // one column of 140 values
// Binomial and Poisson page presets: box name and text, in the order set.
struct BoxValue {
  const char* box;
  const char* text;
};
struct PagePreset {
  std::vector<BoxValue> boxes;
  const char* radio = nullptr;         // radio button ticked after the boxes
  const char* radioFirst = nullptr;    // radio button ticked before the boxes
  const char* note;
};
const PagePreset& binomialPreset(int tab);   // tabs 0..3
const PagePreset& poissonPreset(int tab);    // tabs 0..3

// ---- chi-square and Cochran's Q ----
std::string noteTwoByTwo();
std::string noteRxC();
std::string notePaired();
std::string noteRxR();
std::string noteFisher();
Sheet painRelief();           // three 0/1 columns of 20 patients
std::string noteCochran();

// ---- correlation and regression ----
Sheet heightForearm();
Sheet causesOfDeath();
Sheet bmiLiver();
Sheet diabetes();             // five columns, the last is Y
extern const char* const kNoteCorr1;
extern const char* const kNoteCorr2;
extern const char* const kNoteReg1;
extern const char* const kNoteReg2;

// ---- clustering ----
Sheet regions();              // C1 the 31 region names, C2..C8 X1..X7

// ---- survival ----
Sheet survivalRaw();          // 23 times with their outcome (1 death, 0 censored)
Sheet survivalSummary();      // the same patients: time, deaths, censored
Sheet lifeTable();            // 16 intervals: deaths and censored
Sheet survivalTwoGroups();    // two groups in the summarised layout
extern const char* const kNoteSurv1;
extern const char* const kNoteSurv2;
extern const char* const kNoteSurv3;

}  // namespace examples
