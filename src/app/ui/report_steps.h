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
#include <QObject>
#include <QFont>
#include <QPalette>
#include <QTextOption>
#include <QSizeF>
#include <QTextFormat>
#include <QTextObjectInterface>
#include <QtGlobal>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QPainter;
class QThread;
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

  // The rest of a report whose leading elements (its viewer text up to
  // `from`, just after a table, as tableEnd gives it) are in the document
  // already: the elements after them, added at the end of the document by
  // step() in parts of at least `partBytes` of text each, every one starting
  // after a table.  nullptr when nothing follows.
  static std::unique_ptr<ReportSteps> after(const std::string& viewerText, size_t from, size_t partBytes);
  // Makes the documents of those parts ahead, in order, on a thread of their
  // own (for a document of the font and text options of `like`): step() then
  // only copies a part in when it is made, and makes it itself otherwise.
  // Setting a part's text is a third of what adding it costs the window.
  // (Parts of a long table whose column widths are measured already are made
  // so too, up to the first part of the next long table.)
  void makeAhead(const QTextDocument* like);
  ReportSteps() = default;
  ReportSteps(const ReportSteps&) = delete;
  ReportSteps& operator=(const ReportSteps&) = delete;
  ~ReportSteps();
  // Where the first table of the body that ends at or beyond `from` ends
  // (what comes before is whole elements, and the rest can be added at the
  // end of a document holding them); npos when none ends before the end of
  // the body.
  static size_t tableEnd(const std::string& html, size_t from);
  // The cells the viewer makes of the tables of html[from, to): each row of
  // a table as many as the table has columns.
  static size_t gridCells(const std::string& html, size_t from, size_t to);

  // Replaces the content of `doc` by the first part.  Column widths are those
  // of the whole tables at the document's text width.
  void start(QTextDocument* doc);
  // Adds parts at the end of `doc` while another part like the longest so
  // far fits in `budgetMs` (one part at least).  True when the whole report
  // is in.
  bool step(QTextDocument* doc, qint64 budgetMs);
  bool done() const { return next_ >= pieces_.size(); }

  // Long tables whose rows are all alike (plain text of one line in every
  // cell, no cell across rows or columns) are set whole at once: their
  // leading rows as a table with the whole table's column widths, the other
  // rows as blocks of rows, each one character of the document (an object
  // of type kRowsObject) that the viewer lays out as a single line of the
  // block's height and that draws its rows, when they come into view, as the
  // table part they are.  The document stays small however long the table:
  // the report is there at once for scrolling, selecting and copying, and
  // only the rows on screen are ever laid out.  False (the document left as
  // it was) when a long table is not of that kind.
  //
  // A long table of rows not alike that follows them is set from its first
  // part, the rest of it added by step() as for a report in parts.
  static constexpr int kRowsObject = 0x1000 + 26;   // QTextFormat::UserObject + 26
  bool startWhole(QTextDocument* doc);
  // What startWhole measures first (on small documents of its own), done
  // ahead on any thread for a document of the font, text options, margin and
  // text width of `like`: startWhole on such a document then only sets the
  // text.  False when the report cannot be set so.
  bool prepareWhole(const QTextDocument* like);
  // Lays out, for drawing, one more of the blocks of rows that the top
  // `height` pixels of a report starting with a long table show, once it is
  // prepared for a document like `like`: setting the report and painting it
  // then take the window no longer than its leading rows do.  Called on
  // turns of the event loop before the report is set, one block a turn (a
  // block takes about as long to lay out as setting the rest of the report).
  // False when no such block is left to lay out.
  bool layOutAhead(const QTextDocument* like, double height);
  // Lays out a block of rows for drawing in a document like `like`, unless
  // it is laid out already (false then).
  bool layOutRows(const QTextDocument* like, int table, int block) const;
  // Makes, on the thread that prepares the report, the documents of the
  // blocks that layOutAhead lays out, their text set but not laid out (text
  // is laid out by the thread that draws it), and hands them to `window`:
  // laying one out ahead then takes the window's turn some 40 % less.
  void makeRowsAhead(const QTextDocument* like, double height, QThread* window);
  // How many documents so made a block of rows has been laid out from.
  size_t rowsTakenReady() const { return rowsTakenReady_; }
  // The size of a block of rows, and its rows drawn at `rect` (the block's
  // place in `doc`, which must be the document startWhole filled).  Block -1
  // of a table stands for its leading rows when they are drawn so too.
  QSizeF rowsSize(int table, int block) const;
  void drawRows(QPainter* p, const QRectF& rect, const QTextDocument* doc, int table, int block,
                const QPalette& palette) const;
  // The viewer text of a block's rows as a table of their own (for copying).
  std::string rowsHtml(int table, int block) const;
  // The plain text of a block's rows as the document holds a table's text
  // (QTextDocument::toPlainText), laid out like `doc`.
  QString rowsPlainText(const QTextDocument* doc, int table, int block) const;
  // Whether a document character is a block of rows: its table and block.
  static bool rowsAt(const QTextDocument* doc, int position, int* table, int* block);
  // How many times a block of rows has been laid out (ahead or to be drawn).
  size_t rowsLaidOut() const { return rowsLaidOut_; }
  // About how many rows the blocks of rows drawn so far have drawn (each
  // draw the rows its clip covers; a document drawn unclipped, its blocks).
  size_t rowsDrawn() const { return rowsDrawn_; }
  // How many parts the report has, and how many are in.
  size_t parts() const { return pieces_.size(); }
  size_t partsIn() const { return next_; }
  // How many of those in were made ahead (makeAhead).
  size_t partsMadeAhead() const { return partsAhead_; }

 private:
  struct LongTable {
    size_t open = 0, openEnd = 0;   // the <table ...> tag
    size_t firstRow = 0;            // where its first row starts
    std::vector<size_t> rowEnds;    // just past each row's </tr>
    size_t rowsPerPart = 1;         // of its first part (its leading rows, once set whole)
    size_t plannedRows = 1;         // of its first part as planned
    size_t cellsPerRow = 1;
    size_t closeEnd = 0;            // just past its </table>
    std::vector<size_t> samples;    // rows whose cells are the widest of their columns
    std::vector<std::string> madeRows;   // or rows made of those cells, when they lie in many rows
    std::vector<double> widths;     // column widths, once the first part is set
    size_t ordinal = 0;             // tables opened before it in the text
    bool alike = false;             // its rows after the first part are plain and alike
    std::string hanCells;           // and these of their cells hold Chinese ('1')
    size_t rowsPerBlock = 1;        // rows of a block of rows
    double rowHeight = 0;           // the pitch of its rows (a block of k rows is k pitches high)
    double top = 0;                 // from its last leading row's text to the block below the table
    double width = 0;               // of a block of rows
    double lastAdjust = 0;          // the last block is this much higher (in whole pixels)
    double lastMargin = 0;          // and has this bottom margin
    QTextCharFormat afterFormat;    // of the paragraph after the table
    // A wide long table after the first has its leading rows drawn as a
    // block of rows as well (block -1): laid out in the document, the rows
    // of a table of a thousand columns would hold the window for tens of
    // milliseconds when the report is set.
    bool headAside = false;
    double headShift = 0;           // its table stands this far below the head's place
    double headHeight = 0;          // of the head
    // A table of many columns has its rows laid out and drawn only in the
    // columns in view (and the columns holding Chinese, which make a row
    // higher), those left of and right of them standing as one empty column
    // as wide as they are: where each column starts in a rows' document, and what
    // a table of k rows is higher than k pitches (and a head's table), to
    // check such a document against.
    std::vector<double> starts;
    double right = 0;               // where the table ends
    double rowsExtra = std::nan("");
    double headTableHeight = std::nan("");
    mutable bool windowFailed = false;   // such a document came out otherwise
    // What a rows' document's top margin is given more, so that its rows
    // fall on the fraction of a pixel they have in the viewer (found on the
    // first one drawn, for the blocks and for the head), at this text width.
    // (none when the viewer puts its tables on another fraction whatever
    // their margin)
    mutable double blockFix = 0, headFix = 0;
    mutable qreal blockFixWidth = -1, headFixWidth = -1;
    mutable bool blockFixFutile = false, headFixFutile = false;
  };
  // A laid-out document of the rows of the blocks [block0, block1) of a
  // table (block -1: its head) and the row after them, of the columns
  // [c0, c1) and those holding
  // Chinese (every column when c0 == 0 and c1 is the table's number of
  // columns).
  struct RowsDoc {
    int table = -1, block0 = -1, block1 = -1;
    size_t c0 = 0, c1 = 0;
    size_t firstRow = 0, cells = 0;
    bool rowAfter = false;          // it holds the row after them too
    double extraTop = 0;            // given to its root frame's top margin
    qreal textWidth = 0;
    std::unique_ptr<QTextDocument> doc;
  };
  struct Piece {
    size_t begin = 0, end = 0;      // a range of the text
    int reopen = -1;                // the range continues this table's rows
    int chunk = -1;                 // the range ends in rows of this long table (closed here)
    bool firstChunk = false, lastChunk = false;
  };

  // what prepareWhole found, and for which document
  enum class Prepared { No, Yes, Failed };
  Prepared prepared_ = Prepared::No;
  struct Page {
    QFont font;
    QTextOption option;
    qreal margin = 0, width = 0;
  };
  Page preparedFor_;
  size_t firstOther_ = 0;   // the first long table not alike, when the rest is added in parts
  bool stepRest_ = false;
  static Page pageOf(const QTextDocument* doc);
  static bool samePage(const Page& a, const Page& b);
  bool measureWhole(const QTextDocument* like);
  bool measureHead(const QTextDocument* like, size_t table);
  // The rows [first, last) a block stands for (block -1: the leading rows of
  // a table whose head is aside); false when it stands for none.
  bool blockRows(int table, int block, size_t* first, size_t* last) const;
  size_t rowBegin(const LongTable& t, size_t row) const { return row == 0 ? t.firstRow : t.rowEnds[row - 1]; }
  bool placeWhole(QTextDocument* doc);
  // The parts from the long table `firstTable` on (which starts at `from`,
  // after `cellsIn` cells of long tables), of at most `maxBytes` of text
  // each (but a row at least) unless 0.
  void cut(size_t firstTable, size_t from, size_t cellsIn, size_t maxBytes = 0);
  // Whether the rest is added in parts (the document not laid out whole
  // at once).
 public:
  bool partsFollow() const { return stepRest_ && !done(); }
 private:

  std::string text_;
  size_t bodyOpenEnd_ = 0, bodyClose_ = 0;
  std::vector<LongTable> tables_;
  std::vector<Piece> pieces_;
  size_t next_ = 0;

  // the parts made ahead (makeAhead)
  struct Ahead {
    std::vector<std::string> html;                   // each part's text
    // a part of a long table: its table's column widths, and whether it
    // overlaps the part before it (fixChunk)
    std::vector<std::vector<double>> widths;
    std::vector<char> join;
    std::vector<std::unique_ptr<QTextDocument>> docs;
    std::unique_ptr<std::atomic<bool>[]> made;       // docs[i] is made and left to the window
    std::atomic<bool> stop{false};
    QFont font;
    QTextOption option;
  };
  std::unique_ptr<Ahead> ahead_;
  std::thread aheadThread_;
  size_t partsAhead_ = 0;

  std::string pieceHtml(const Piece& p) const;
  void measureWidths(const QTextDocument* like, LongTable& t);
  void fixChunk(class QTextTable* t, const Piece& p);
  std::unique_ptr<QTextDocument> rowsDocument(const QTextDocument* like, int table, size_t from, size_t to,
                                              size_t c0 = 0, size_t c1 = SIZE_MAX, double extraTop = 0) const;
  // The rows [from, to) with only the columns [c0, c1) and those holding
  // Chinese, each run of the others as an empty column as wide as the run;
  // false when a row is not as plain as that.  `widths`: the columns' widths.
  bool windowRows(const LongTable& t, size_t from, size_t to, size_t c0, size_t c1, std::string* html,
                  std::vector<double>* widths) const;
  // The columns [c0, c1) of a table that the x range [x0, x1] of a rows'
  // document shows, and a column more on each side (all of them for a table
  // that is not drawn so).
  void columnsShown(const LongTable& t, double x0, double x1, size_t* c0, size_t* c1) const;
  // The kept document that draws a block in those columns, made and laid
  // out when none is (`made` then set) with the blocks after it up to
  // `lastShown` (when not -1) as far as it may hold them.
  // (`makeOnly`: only its text set, kept for later, and nullptr returned)
  RowsDoc* rowsDocFor(const QTextDocument* like, int table, int block, size_t c0, size_t c1, int lastShown,
                      bool* made, bool makeOnly = false) const;
  size_t blocks(const LongTable& t) const;
  static bool putRowBlocks(QTextDocument* doc, const std::vector<size_t>& counts, bool probe,
                           const std::vector<double>& lastMargins = {},
                           const std::vector<QTextCharFormat>& afterFormats = {},
                           const std::vector<int>& ids = {}, const std::vector<bool>& heads = {});
  double lineExtra_ = 0;   // what a line holding a block of rows adds to its height
  mutable std::list<RowsDoc> rowsDocs_;   // the blocks drawn last, laid out
  mutable std::list<RowsDoc> madeRows_;   // made ahead, not laid out
  mutable size_t rowsTakenReady_ = 0;
  mutable size_t rowsLaidOut_ = 0;
  mutable size_t rowsDrawn_ = 0;
};

// Lays out and draws the blocks of rows of the report in a viewer's document
// (ReportSteps::startWhole); registered with the document's layout.
class ReportRowsHandler : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)
 public:
  explicit ReportRowsHandler(QObject* parent = nullptr) : QObject(parent) {}
  // Registers the handler with the layout of `doc` (again when it changed).
  void serve(QTextDocument* doc);
  const ReportSteps* steps = nullptr;   // the report on show, if it has blocks of rows
  QPalette palette;
  QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                  const QTextFormat& format) override;
};
