#pragma once
// A long report set into the result viewer in steps.
//
// The viewer lays a table out whole, so a report whose table has tens of
// thousands of rows would hold the window for a minute however it is handed
// over.  Such a table is shown as consecutive tables of a few dozen rows
// each, drawn as one: every part gets the column widths the whole table has
// at the viewer's width, and the parts overlap by their borders so that the
// grid runs on without a seam.  The first part (everything before the first
// long table and its leading rows) is set at once; the others are added at
// the end of the document one step at a time, between the window's events.
#include <QtGlobal>
#include <memory>
#include <string>
#include <vector>

class QTextDocument;

class ReportSteps {
 public:
  // Cells of a long table in one part (whole rows, one at least; the first
  // part at most kRowsPerPart of them), and the fewest cells that make a
  // table long.  Each table added to the document costs the viewer a look
  // over the whole document so far, so the parts grow with it: a part holds
  // at least 1/kGrowth of the cells already in.
  static constexpr size_t kCellsPerPart = 256;
  static constexpr size_t kRowsPerPart = 40;
  static constexpr size_t kLongTable = 1344;
  static constexpr size_t kGrowth = 256;

  // The parts of a viewer text (viewerHtml); nullptr when it has no long
  // table whose rows stand directly in it (the text is then set whole).
  static std::unique_ptr<ReportSteps> plan(const std::string& viewerText);

  // Replaces the content of `doc` by the first part.  Column widths are those
  // of the whole tables at the document's text width.
  void start(QTextDocument* doc);
  // Adds parts at the end of `doc` until about `budgetMs` have passed (one
  // part at least).  True when the whole report is in.
  bool step(QTextDocument* doc, qint64 budgetMs);
  bool done() const { return next_ >= pieces_.size(); }
  // How many parts the report has, and how many are in.
  size_t parts() const { return pieces_.size(); }
  size_t partsIn() const { return next_; }

 private:
  struct LongTable {
    size_t open = 0, openEnd = 0;   // the <table ...> tag
    std::vector<size_t> rowEnds;    // just past each row's </tr>
    size_t rowsPerPart = 1;         // of its first part
    size_t cellsPerRow = 1;
    size_t closeEnd = 0;            // just past its </table>
    std::vector<size_t> samples;    // rows whose cells are the widest of their columns
    std::vector<double> widths;     // column widths, once the first part is set
  };
  struct Piece {
    size_t begin = 0, end = 0;      // a range of the text
    int reopen = -1;                // the range continues this table's rows
    int chunk = -1;                 // the range ends in rows of this long table (closed here)
    bool firstChunk = false, lastChunk = false;
  };

  std::string text_;
  size_t bodyOpenEnd_ = 0;
  std::vector<LongTable> tables_;
  std::vector<Piece> pieces_;
  size_t next_ = 0;

  std::string pieceHtml(const Piece& p) const;
  void measureWidths(QTextDocument* like, LongTable& t);
  void fixChunk(class QTextTable* t, const Piece& p);
};
