#pragma once
// How a report reaches the result viewer.
//
// The main window hands every report here (show, makeAside, clear) and reads
// it back from here (report, plainText, selectionCopyText).  A short report
// is set at once.  A long one is set so that the window keeps answering
// while it arrives; it goes through these stages:
//
//   Making       a procedure writes the report on a thread of its own
//                (makeAside); the first rows it hands over are shown meanwhile.
//   Preparing    the report is read for the viewer on a thread of its own (its
//                viewer text, its plan, the measuring of its blocks of rows);
//                its first rows or leading tables are shown meanwhile.
//   AddingRest   its leading tables are on show; the tables and text after
//                them are added at the document's end, a part a turn of the
//                event loop (finish() adds them all at once).
//   AddingParts  a long table is added in parts, a few milliseconds a turn:
//                after its first rows, or after the blocks of rows
//                (ReportSteps::startWhole) that stand for the rows of alike
//                tables.
//   Shown        the whole report is in.
//
// show(): a short report is Shown at once.  In a viewer on screen a report
// of many tables goes AddingRest -> Shown, and one with a long table
// Preparing -> Shown, or Preparing -> AddingParts -> Shown when a long table
// whose rows are not alike is added in parts.  makeAside(): Making, then the
// report made goes on as show() sets it (a long one is prepared on the
// making thread already).
//
// Every report handed over starts a new generation; a step scheduled for a
// later turn of the event loop belongs to the generation that scheduled it
// and does nothing once a newer report has come.
//
// Apart from these stages, a change of the viewer's width far down a long
// report lays the report out again in steps from its top (Relayout), and a
// report taller than the viewer's text layout can place is given a page of
// its own height once it is in (tallPage_).
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QTextBrowser;
class QThread;
class QTextDocument;
class ReportSteps;
class ReportRowsHandler;

class ReportDelivery : public QObject {
  Q_OBJECT

 public:
  enum class Stage { Shown, Making, Preparing, AddingRest, AddingParts };

  // What a procedure made on a thread of its own hands over: its report (""
  // for none) and what the window does before showing it (draws its chart,
  // shows its messages), run on the window's thread.
  struct MadeReport {
    std::string report;
    std::function<void()> before;
  };
  // Hands over the beginning of the report while the rest is being made
  // (called on the making thread; the text is copied during the call).
  using ReportLead = std::function<void(std::string_view beginning)>;
  using Make = std::function<MadeReport(const ReportLead& lead)>;

  // What the window does for a report made aside.  `setOnPage(page, set)`:
  // brings tab `page` to the front, calls `set` (which sets the report), marks
  // the tabs and draws what came with the report.  `guard(step, failed)`:
  // runs a step on the window's thread as a computation runs (the compute
  // guard): an exception it throws, after `failed` has run, is shown as the
  // computation's failure.
  struct Window {
    std::function<void(int page, const std::function<void()>& set)> setOnPage;
    std::function<void(const std::function<void()>& step, const std::function<void()>& failed)> guard;
  };

  // The viewer's font size in points (the reports are read for it so).
  static constexpr double kPointSize = 12.0;

  // (`parent`: the window, whose children its threads are then too)
  ReportDelivery(QTextBrowser* viewer, Window window, QObject* parent = nullptr);
  ~ReportDelivery() override;

  // Shows `report` in the viewer, replacing what was there.
  void show(std::string report);
  // Empties the viewer.
  void clear();
  // `make` runs on a thread of its own, the window answering meanwhile; the
  // beginning it hands to its lead is shown at once (the first rows of its
  // table), the report with what comes with it when `make` ends, set on
  // `page` through Window::setOnPage.  "全选" meanwhile selects the whole
  // report when it comes; report() and the copies wait for it.  A newer
  // report or clear() drops it and tells it to stop (`make` looks at
  // zstop::check() in its long loops); one made aside before and told so has
  // ended, its memory given back, before `make` starts.  What runs on the
  // window's thread when it comes (its chart, its messages, setting it) goes
  // through Window::guard: a failure there drops the rest of it.  A
  // `beginning` known at once is shown from the next turn of the event loop.
  void makeAside(Make make, int page, std::string_view beginning = {});
  // A compute press: a computation still under way aside is dropped with
  // what it showed (the newest press wins), and it has ended, its memory
  // given back, when the press's own computation starts.
  void abandonComputation();
  // Drops whatever is on its way to the viewer (a report being made,
  // prepared or added), telling what works aside for it to stop; what is on
  // show stays.
  void drop();
  // The user is asked whether to leave: nothing of a report made aside shows
  // meanwhile (no message of it over the question), and a failure while
  // taking one gives no message either.  release() (he stays) takes what
  // came meanwhile.
  void hold();
  void release();
  // Waits for a report being made aside and shows it at once.
  void await();
  // The report on show (as built, not as prepared for the viewer); a report
  // being made aside is waited for.
  const std::string& report();

  Stage stage() const { return stage_; }
  // Whether a report is still on its way to the viewer (its copies take the
  // whole report all the same).
  bool isArriving() const { return stage_ != Stage::Shown; }
  // Adds at once what is still to come of a report shown from its leading
  // tables: whatever reads the viewer's document or selection calls it first.
  void finish();
  // "全选": the whole report, also while it is being made or prepared (the
  // selection then grows to the whole report when it is set).
  void selectAll();
  // A click in the viewer places the cursor: a "全选" made while the report
  // was on its way no longer stands.
  void dropSelectAll() { wholeSelected_ = false; }
  // The viewer's text as QTextEdit::toPlainText gives it, each block of rows
  // of a long table as the text of its rows.
  QString plainText() const;
  // The tab-separated text the viewer's selection copies as.
  QString selectionCopyText();
  // The blocks of rows of the report on show (nullptr when it has none).
  const ReportSteps* rows() const { return rows_.get(); }
  // Long reports are set in steps; the window benchmark turns it off to
  // compare with setting them whole.
  void setInSteps(bool inSteps) { inSteps_ = inSteps; }

 protected:
  // the viewer's width about to change (its viewport's resize event)
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Making;   // a report being made aside
  struct Relayout {
    bool active = false;
    bool atEnd = false;
    int position = 0;   // the paragraph the view started in
    int offset = 0;     // and how far into it
    int next = 0;       // the paragraph laid out down to
    int waits = 0;      // turns waited for the scroll bar's new range
  };

  // A thread working aside for the viewer: the flag that tells it to stop,
  // and what lets go of what it made (run once it has ended).
  struct Aside {
    QThread* thread = nullptr;
    std::shared_ptr<std::atomic<bool>> stop;
    std::function<void()> release;
  };
  // Makes (the caller starts it) a thread that runs `work` for a computation
  // of its own, which zstop tells to stop.
  QThread* startAside(std::function<void()> work, std::function<void()> release);
  // Tells every thread working aside to stop (what it works for has been
  // dropped).
  void stopAside();
  // Waits for those told to stop to end, and lets go of what they made.
  void settleAside();
  // Runs a step of taking what was made or prepared aside through
  // Window::guard: a failure drops what is still on its way, then shows the
  // guard's message (none while held).
  void takeGuarded(const std::function<void()>& step);

  // Runs `f` `ms` from now, on a turn of the event loop of its own.
  template <class F>
  void later(int ms, F f);
  // The same for a step of the report on show: skipped when a newer report
  // has come by then.
  template <class F>
  void laterForThis(int ms, F f);

  // Ends whatever of the report on show is still on its way to the viewer;
  // a new generation starts.
  void dropArriving();
  // Shows source_: set at once, or prepared on a thread of its own.
  void showSource();
  // Calls `then` once `steps` (prepared off the window's thread) has laid
  // out ahead the blocks of rows of the first screenful, one a turn of the
  // event loop; not at all when a newer report comes first.
  void whenLaidOutAhead(ReportSteps* steps, std::function<void()> then);
  // Sets a report prepared for the viewer that replaces its leading part,
  // keeping what the user did with that part (selection, scrolling).
  // `layoutLater`: a report with blocks of rows is laid out by the viewer in
  // steps after it is set (its scroll bar grows to the end over a few turns).
  void takePrepared(std::string text, std::unique_ptr<ReportSteps> steps, bool selectAll, bool layoutLater = false);
  // Sets a report prepared for the viewer (its viewer text, and its plan when
  // it has long tables).
  void showPrepared(std::string text, std::unique_ptr<ReportSteps> steps, bool layoutLater = false);
  // Sets a report whose long tables are all blocks of rows (startWhole did);
  // what follows them, if anything, comes in parts.
  void showWithRows(QTextDocument* doc, bool layoutLater);
  // Sets the leading tables of a long report whose rest follows in parts, or
  // the whole report (`height`: the viewer's before the report came).
  void showInOneOrParts(std::string text, qreal height);
  // Takes what was made: what comes before the report, then the report (on
  // the next turn of the event loop unless `atOnce`); nothing while held.
  void takeMade(const std::shared_ptr<Making>& m, bool atOnce);
  void takeMadeStep(const std::shared_ptr<Making>& m, bool atOnce);
  // The first rows of a report being made aside or prepared, set in the
  // viewer.
  void showBeginning(const std::string& beginning);
  // Paints the viewer whose painting showBeginning held back.
  void paintViewerAgain();
  // Paints the viewer, scroll bars and all, whose painting showPrepared held
  // back while it set a report.
  void paintReportHeld();
  // The text cursor that setting a report left at its end goes to the
  // report's start once the viewer has laid the report out to its end and
  // every part of it is in (checked again on up to `waits` later turns).
  void cursorToStartLaidOut(int waits);
  // AddingRest: adds the next part (one a turn).
  void addRestParts();
  // Adds parts of the rest until `budgetMs` have passed (-1: all of them),
  // keeping what the user did meanwhile (cursor, selection, scrolling).
  void stepRest(qint64 budgetMs);
  // AddingParts: adds parts for a few milliseconds a turn.
  void addTableParts();
  // Drops the blocks of rows of the report that was on show (after the
  // viewer's document no longer holds them).
  void dropRows();
  // Gives a report whose whole text is in, and `height` pixels high, a page
  // of its own height when it is too tall for the viewer's unpaged layout
  // (again after the viewer dropped it on a change of width).
  void keepTallReportPage(qreal height);
  // The viewer's width is about to change: a view far down a long report has
  // the document laid out again in steps, from its top, and then put back
  // where it was (at the end, when it was there).
  void beforeWidthChange();
  void relayoutStep();

  QTextBrowser* viewer_;
  Window window_;
  bool inSteps_ = true;
  Stage stage_ = Stage::Shown;
  unsigned long long generation_ = 0;   // counts the reports handed to the viewer
  // The report on show (shared with its preparation for the viewer, which a
  // long report gets off the window's thread).
  std::shared_ptr<const std::string> source_ = std::make_shared<const std::string>();
  std::shared_ptr<Making> making_;      // Making: the report being made
  // AddingRest: the rest after the leading tables; AddingParts: the parts of
  // a report set from its first rows (a report with blocks of rows steps
  // rows_ instead)
  std::unique_ptr<ReportSteps> parts_;
  std::unique_ptr<ReportSteps> rows_;   // the report on show, when it has blocks of rows
  ReportRowsHandler* rowsHandler_ = nullptr;   // draws them
  std::vector<Aside> aside_;            // the threads working aside for the viewer
  bool held_ = false;                   // hold(): what is made aside waits
  bool wholeSelected_ = false;          // "全选" while the report was made or prepared
  bool tallPage_ = false;               // the report on show has a page of its own height
  Relayout relayout_;
};
