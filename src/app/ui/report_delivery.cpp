// How a report reaches the result viewer: see report_delivery.h for the
// stages a long report goes through.
#include "app/ui/report_delivery.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextOption>
#include <QTextTable>
#include <QThread>
#include <QTimer>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "app/core/htmlcopy.h"
#include "app/core/stop.h"
#include "app/ui/report_grid.h"
#include "app/ui/report_steps.h"

namespace {

constexpr double kPointSize = ReportDelivery::kPointSize;

// A viewer text this long (most reports are far shorter) is shown in steps;
// the leading part starts with this much and doubles until it fills the
// viewer.  The rest follows a part of at least this much (whole tables and
// what stands between them) a turn: the viewer lays a part out as it comes
// in.
constexpr size_t kLongViewerText = 8192;
constexpr size_t kFirstPart = 2048;
constexpr size_t kRestPart = 2048;

// A report whose text set at once holds this many table cells or more (a
// table of descriptive statistics of ten columns), or whose setting took this
// long, is painted on the next turn of the event loop: setting it and
// painting it, scroll bars and all, on one turn would keep the window for
// both.
constexpr size_t kPaintNextCells = 100;
constexpr qint64 kSetPaintNextMs = 2;

// Whether the document is taller than `height`, laying out no more of it than
// it takes to tell: the document's items in order, each laid out when its
// bottom is asked for, until one ends below `height`.
bool tallerThan(QTextDocument* doc, qreal height) {
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  for (QTextFrame::iterator it = doc->rootFrame()->begin(); !it.atEnd(); ++it) {
    const QTextBlock last =
        it.currentFrame() ? it.currentFrame()->lastCursorPosition().block() : it.currentBlock();
    if (layout->blockBoundingRect(last).bottom() > height) return true;
  }
  return doc->size().height() > height;
}

size_t cellsIn(std::string_view text) {
  size_t n = 0;
  for (size_t at = text.find("<td"); at != std::string_view::npos; at = text.find("<td", at + 3)) ++n;
  return n;
}

// Whether `text` holds at least `n` table cells.
bool holdsCells(std::string_view text, size_t n) {
  for (size_t at = text.find("<td"); n > 0 && at != std::string_view::npos; at = text.find("<td", at + 3)) --n;
  return n == 0;
}

// A report with a long table is added in parts for at most about this long
// at a time, the next parts that many milliseconds later (on a timer), the
// window answering its events in between.
constexpr qint64 kStepMs = 10;
constexpr int kNextPartMs = 1;
// The turns (kStepMs apart) that the text cursor waits at the end of a report
// for the viewer to lay it out before it goes to the start anyway.
constexpr int kCursorWaits = 1000;

void setViewerText(QTextDocument* doc, const std::string& text) {
  QTextCursor batch(doc);
  batch.beginEditBlock();
  setReportHtml(doc, text);
  batch.endEditBlock();
}

// A report this long (a megabyte) is read for the viewer off the window's
// thread: the viewer's text of a long report takes a while to make and to
// plan, most of it spent on fresh memory.
constexpr size_t kPreparedAside = 1 << 20;

// The viewer's document as a report read aside will find it: its font, text
// options, margin and text width (the vertical scroll bar shown, as
// showPrepared shows it).
// Also the height of its view, and the window's thread, which lays out and
// draws what is prepared for it.
struct ViewerPage {
  QFont font;
  QTextOption option;
  qreal margin = 0, width = 0;
  double height = 0;
  QThread* window = nullptr;
};

ViewerPage viewerPage(QTextBrowser* viewer) {
  viewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  const QTextDocument* doc = viewer->document();
  return {doc->defaultFont(), doc->defaultTextOption(), doc->documentMargin(), doc->textWidth(),
          static_cast<double>(viewer->viewport()->height()), viewer->thread()};
}

// What setting the report's blocks of rows measures (ReportSteps::
// prepareWhole), done on the thread that read it, on a document like the
// viewer's: setting the report then keeps the window no longer than its text
// takes.  The texts of the blocks of rows its first screenful shows are set
// there too, for the window to lay them out.
void prepareBlocks(ReportSteps* steps, const ViewerPage& page) {
  if (!steps || page.width <= 0) return;
  QTextDocument like;
  like.setDefaultFont(page.font);
  like.setDefaultTextOption(page.option);
  like.setDocumentMargin(page.margin);
  like.setTextWidth(page.width);
  if (steps->prepareWhole(&like)) steps->makeRowsAhead(&like, page.height, page.window);
}

// A viewer text that a plan was made of is set from the plan's own copy:
// it is let go on the thread that read it, rather than by the window on the
// turn that sets the report (tens of megabytes handed back to the system).
void dropPlannedText(const ReportSteps* steps, std::string& text) {
  if (steps) std::string().swap(text);
}

// The leading elements of a report (those that fit in its first 64 kB), set
// while the rest is prepared: they look as they do in the whole report.
void showLeadingPart(QTextBrowser* viewer, const std::string& report) {
  const std::string text = viewerHtml(report.substr(0, 65536), kPointSize);
  const size_t body = text.find("<body");
  size_t end = std::string::npos;
  for (size_t want = kFirstPart; body != std::string::npos && body + want < text.size(); want *= 2) {
    const size_t e = ReportSteps::tableEnd(text, body + want);
    if (e == std::string::npos) break;
    end = e;
  }
  if (end == std::string::npos) {
    viewer->clear();
  } else {
    setViewerText(viewer->document(), text.substr(0, end));
  }
  viewer->horizontalScrollBar()->setValue(0);
  viewer->verticalScrollBar()->setValue(0);
  viewer->viewport()->repaint();
}

// A report's beginning up to the end of a row (`end`), its open tables
// closed.
std::string closedAt(const std::string& beginning, size_t end) {
  std::string part = beginning.substr(0, end);
  size_t open = 0;
  for (size_t at = part.find("<table"); at != std::string::npos; at = part.find("<table", at + 6)) ++open;
  for (size_t at = part.find("</table>"); at != std::string::npos; at = part.find("</table>", at + 8))
    open -= open > 0;
  for (; open > 0; --open) part += "</table>";
  return part + "</body></html>";
}

// Where the `n`-th row of a text ends (just past its </tr>); npos when it
// has fewer rows.
size_t rowEnd(std::string_view text, size_t n) {
  size_t at = 0;
  for (size_t k = 0; k < n; ++k) {
    at = text.find("</tr>", at);
    if (at == std::string_view::npos) return at;
    at += 5;
  }
  return at;
}

}  // namespace

struct ReportDelivery::Making {
  QThread* thread = nullptr;
  int page = 0;
  MadeReport made;
  std::exception_ptr failed;
  bool arrived = false;           // the thread has ended
  bool beforeDone = false;        // made.before has run
  bool prepared = false;          // the viewer text and plan made on the thread as well
  std::string text;
  std::unique_ptr<ReportSteps> steps;
};

template <class F>
void ReportDelivery::later(int ms, F f) {
  QTimer::singleShot(ms, this, std::move(f));
}

template <class F>
void ReportDelivery::laterForThis(int ms, F f) {
  QTimer::singleShot(ms, this, [this, generation = generation_, f = std::move(f)]() mutable {
    if (generation == generation_) f();
  });
}

ReportDelivery::ReportDelivery(QTextBrowser* viewer, Window window, QObject* parent)
    : QObject(parent), viewer_(viewer), window_(std::move(window)) {
  // the viewer drops the page height at each change of width; it is looked
  // at on a later turn than the one the layout told the new size in (the
  // viewer's own layout and a paged one would otherwise add up)
  connect(viewer_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
          [this](const QSizeF& size) { later(1, [this, height = size.height()] { keepTallReportPage(height); }); });
  viewer_->viewport()->installEventFilter(this);
}

ReportDelivery::~ReportDelivery() {
  // a report still being made or prepared stops within milliseconds
  stopAside();
  for (QThread* t : findChildren<QThread*>(Qt::FindDirectChildrenOnly)) t->wait();
  // the viewer outlives the report's blocks of rows
  dropRows();
}

bool ReportDelivery::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    auto* r = static_cast<QResizeEvent*>(event);
    if (r->oldSize().width() >= 0 && r->oldSize().width() != r->size().width()) beforeWidthChange();
  }
  return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- handing over

void ReportDelivery::show(std::string report) {
  source_ = std::make_shared<const std::string>(std::move(report));
  showSource();
}

void ReportDelivery::clear() {
  dropArriving();
  source_ = std::make_shared<const std::string>();
  viewer_->clear();
  dropRows();
}

void ReportDelivery::dropArriving() {
  // what was being made or prepared aside for the viewer is not wanted any
  // more: told to stop
  stopAside();
  ++generation_;
  stage_ = Stage::Shown;
  relayout_.active = false;
  viewer_->setUpdatesEnabled(true);
  viewer_->viewport()->setUpdatesEnabled(true);
  if (tallPage_) {
    // the next report is set into an unpaged document, laid out in steps
    QTextDocument* doc = viewer_->document();
    doc->setPageSize(QSizeF(doc->pageSize().width(), -1));
    tallPage_ = false;
  }
  wholeSelected_ = false;
  parts_.reset();
  making_.reset();
}

void ReportDelivery::dropRows() {
  if (rowsHandler_) rowsHandler_->steps = nullptr;
  rows_.reset();
}

// The viewer lays a report out once: its vertical scroll bar is shown before
// the text is set, so that a report longer than the viewer does not narrow the
// page after the layout and have every table laid out a second time.  A report
// that fits is laid out again without the scroll bar, which is cheap for a
// short text, and looks as it always did.  Of a longer report only what is
// needed to tell is laid out at once; the viewer lays the rest out in steps
// after the report is shown, as it does for any long text.
//
// The text is set, with the report style sheet applied by hand, and the
// tables' grids redrawn the cheap way (setReportHtml) inside one edit block,
// which holds the layout back until both are done.  A new report starts at its
// top left corner.
//
// A long report in a viewer on screen is shown sooner: first only its leading
// tables, the rest added at the document's end on the next turns of the event
// loop (AddingRest).  A report with long tables shows a screenful of its first
// rows while it is prepared on a thread of its own (Preparing: read for the
// viewer when it is long, its blocks of rows measured), and is set when that
// is done.
void ReportDelivery::showSource() {
  dropArriving();
  const std::shared_ptr<const std::string> report = source_;
  const bool aside = report->size() >= kPreparedAside && inSteps_;
  struct Prepared {
    std::string text;
    std::unique_ptr<ReportSteps> steps;
  };
  auto prepared = std::make_shared<Prepared>();
  if (!aside) {
    prepared->text = viewerHtml(*report, kPointSize);
    if (prepared->text.size() >= kLongViewerText && inSteps_) prepared->steps = ReportSteps::plan(prepared->text);
    // A report with long tables in a viewer on show has its blocks of rows
    // measured aside (below), its first rows shown meanwhile: setting it
    // whole at once would keep the window for the measuring first.
    if (!prepared->steps || !viewer_->isVisible()) {
      showPrepared(std::move(prepared->text), std::move(prepared->steps));
      return;
    }
  }
  // A long report is read for the viewer off the window's thread, its
  // leading elements shown meanwhile: a screenful of its rows when its
  // beginning holds rows (a long table may start it).  (One read so before
  // and dropped gives its memory back first.)
  settleAside();
  stage_ = Stage::Preparing;
  const std::string_view beginning = std::string_view(*report).substr(0, 65536);
  if (beginning.find("</tr>") != std::string_view::npos)
    showBeginning(std::string(beginning));
  else
    showLeadingPart(viewer_, *report);
  QThread* worker = startAside(
      [report, prepared, aside, page = viewerPage(viewer_)] {
        if (aside) {
          prepared->text = viewerHtml(*report, kPointSize);
          zstop::check();
          prepared->steps = ReportSteps::plan(prepared->text);
          dropPlannedText(prepared->steps.get(), prepared->text);
        }
        zstop::check();
        prepareBlocks(prepared->steps.get(), page);
      },
      [prepared] {
        std::string().swap(prepared->text);
        prepared->steps.reset();
      });
  connect(worker, &QThread::finished, this, [this, prepared, generation = generation_] {
    if (generation != generation_) return;
    whenLaidOutAhead(prepared->steps.get(), [this, prepared] {
      takeGuarded([&] {
        stage_ = Stage::Shown;
        const bool all = wholeSelected_;
        wholeSelected_ = false;
        takePrepared(std::move(prepared->text), std::move(prepared->steps), all);
      });
    });
  });
  worker->start();
}

// ---------------------------------------------------------------- work made aside

QThread* ReportDelivery::startAside(std::function<void()> work, std::function<void()> release) {
  auto stop = std::make_shared<zstop::Flag>(false);
  QThread* thread = QThread::create([stop, work = std::move(work)] {
    const zstop::Scope scope(stop.get());
    try {
      work();
    } catch (const zstop::Stopped&) {
      // told to stop: what it made is not wanted
    }
  });
  thread->setParent(this);
  aside_.push_back({thread, std::move(stop), std::move(release)});
  connect(thread, &QThread::finished, this, [this, thread] {
    thread->deleteLater();
    std::erase_if(aside_, [thread](const Aside& a) { return a.thread == thread; });
  });
  return thread;
}

void ReportDelivery::stopAside() {
  for (Aside& a : aside_) a.stop->store(true, std::memory_order_relaxed);
}

void ReportDelivery::settleAside() {
  // (each stops within milliseconds: its long loops look at the flag)
  for (Aside& a : aside_) {
    if (!a.stop->load(std::memory_order_relaxed)) continue;
    a.thread->wait();
    if (std::function<void()> release = std::exchange(a.release, nullptr)) release();
  }
}

void ReportDelivery::takeGuarded(const std::function<void()>& step) {
  // a failure drops what is still on its way before the message shows (the
  // message box turns the event loop, whose turns would take more of it)
  const auto drop = [this] { this->drop(); };
  if (held_) {
    // (no message once the user has asked to leave)
    try {
      step();
    } catch (...) {
      drop();
    }
    return;
  }
  window_.guard(step, drop);
}

void ReportDelivery::abandonComputation() {
  if (making_) clear();
  settleAside();
}

void ReportDelivery::drop() {
  making_.reset();
  dropArriving();
}

void ReportDelivery::hold() { held_ = true; }

void ReportDelivery::release() {
  held_ = false;
  // a report made aside that came while held
  if (making_ && making_->arrived) later(0, [this, m = making_] { takeMade(m, false); });
}

void ReportDelivery::whenLaidOutAhead(ReportSteps* steps, std::function<void()> then) {
  if (steps && steps->layOutAhead(viewer_->document(), viewer_->viewport()->height())) {
    laterForThis(1, [this, steps, then = std::move(then)]() mutable { whenLaidOutAhead(steps, std::move(then)); });
    return;
  }
  then();
}

void ReportDelivery::takePrepared(std::string text, std::unique_ptr<ReportSteps> steps, bool selectAll,
                                  bool layoutLater) {
  // what the user may have done with the leading part in the meantime
  QTextCursor before = viewer_->textCursor();
  const bool all = selectAll || (before.hasSelection() && before.selectionStart() == 0 &&
                                 before.selectionEnd() >= viewer_->document()->characterCount() - 1);
  const int anchor = before.anchor(), position = before.position();
  // (a cursor at the end with nothing selected is where setting the text
  // left it, not the user: kept, it would lay the whole report out at once)
  const bool placed = before.hasSelection() || !before.atEnd();
  const int h = viewer_->horizontalScrollBar()->value();
  const int v = viewer_->verticalScrollBar()->value();
  showPrepared(std::move(text), std::move(steps), layoutLater);
  if (all) {
    viewer_->selectAll();
  } else if (placed && (anchor != 0 || position != 0)) {
    const int last = viewer_->document()->characterCount() - 1;
    QTextCursor after(viewer_->document());
    after.setPosition(std::min(anchor, last));
    after.setPosition(std::min(position, last), QTextCursor::KeepAnchor);
    viewer_->setTextCursor(after);
  }
  viewer_->horizontalScrollBar()->setValue(h);
  viewer_->verticalScrollBar()->setValue(v);
}

// ---------------------------------------------------------------- reports made aside

void ReportDelivery::makeAside(Make make, int page, std::string_view beginning) {
  dropArriving();
  // a computation made aside before and dropped gives its memory back first:
  // two are never held at once
  settleAside();
  auto m = std::make_shared<Making>();
  m->page = page;
  const std::weak_ptr<Making> weak = m;
  ReportLead lead = [this, weak](std::string_view written) {
    if (zstop::requested()) return;
    auto text = std::make_shared<const std::string>(written);
    QMetaObject::invokeMethod(
        this,
        [this, weak, text] {
          const std::shared_ptr<Making> current = weak.lock();
          if (current && current == making_) takeGuarded([&] { showBeginning(*text); });
        },
        Qt::QueuedConnection);
  };
  if (!beginning.empty()) lead(beginning);
  const bool inSteps = inSteps_;
  Making* raw = m.get();
  QThread* worker = startAside(
      [raw, make = std::move(make), lead = std::move(lead), inSteps, page = viewerPage(viewer_)] {
        try {
          raw->made = make(lead);
          // a long report is read for the viewer here as well (as showSource
          // does it on a thread of its own)
          if (inSteps && raw->made.report.size() >= kPreparedAside) {
            zstop::check();
            raw->text = viewerHtml(raw->made.report, kPointSize);
            zstop::check();
            raw->steps = ReportSteps::plan(raw->text);
            dropPlannedText(raw->steps.get(), raw->text);
            zstop::check();
            prepareBlocks(raw->steps.get(), page);
            raw->prepared = true;
          }
        } catch (const zstop::Stopped&) {
          throw;
        } catch (...) {
          raw->failed = std::current_exception();
        }
      },
      [weak] {
        if (const std::shared_ptr<Making> m = weak.lock()) {
          m->made = MadeReport();
          std::string().swap(m->text);
          m->steps.reset();
        }
      });
  m->thread = worker;
  connect(worker, &QThread::finished, this, [this, m] {
    m->arrived = true;
    takeMade(m, false);
  });
  making_ = m;
  stage_ = Stage::Making;
  worker->start();
}

void ReportDelivery::await() {
  if (!making_) return;
  const std::shared_ptr<Making> m = making_;
  // (a thread that has ended is gone)
  if (!m->arrived) m->thread->wait();
  takeMade(m, true);
}

const std::string& ReportDelivery::report() {
  await();
  return *source_;
}

void ReportDelivery::takeMade(const std::shared_ptr<Making>& m, bool atOnce) {
  if (m != making_) return;
  // While the user is asked whether to leave, nothing of it shows (no
  // message of it over the question); it is taken if he stays (release), and
  // dropped if he goes.
  if (held_) return;
  // What runs here (its chart, its messages, setting its report) fails as a
  // computation does: with the guard's message, and the rest of it dropped.
  takeGuarded([&] { takeMadeStep(m, atOnce); });
}

void ReportDelivery::takeMadeStep(const std::shared_ptr<Making>& m, bool atOnce) {
  if (!m->beforeDone) {
    m->beforeDone = true;
    if (m->failed) {
      making_.reset();
      stage_ = Stage::Shown;
      window_.guard([&] { std::rethrow_exception(m->failed); }, {});
      return;
    }
    if (m->made.before) m->made.before();
    // what came before the report (a message box waits for the user) may
    // have been followed by a newer report
    if (m != making_) return;
    if (m->made.report.empty()) {
      making_.reset();
      stage_ = Stage::Shown;
      return;
    }
    if (!atOnce) {
      // the report on a later turn of the event loop (a timer, so that the
      // window answers in between): its chart and it are each a while
      later(1, [this, m] { takeMade(m, false); });
      return;
    }
  }
  // the blocks of rows of the first screenful laid out a turn each first
  if (!atOnce && m->prepared && m->steps &&
      m->steps->layOutAhead(viewer_->document(), viewer_->viewport()->height())) {
    later(1, [this, m] { takeMade(m, false); });
    return;
  }
  making_.reset();
  stage_ = Stage::Shown;
  const bool all = wholeSelected_;
  window_.setOnPage(m->page, [&] {
    if (!m->prepared) {
      show(std::move(m->made.report));
      if (all) selectAll();
    } else {
      source_ = std::make_shared<const std::string>(std::move(m->made.report));
      dropArriving();
      takePrepared(std::move(m->text), std::move(m->steps), all, true);
    }
  });
}

// ---------------------------------------------------------------- the first rows

namespace {

// The first rows of a report being made that are shown while it is made:
// a screenful of a long table, its rows taken at least this high.
constexpr int kLowestRow = 28;
// The cells of those rows from which they are painted on the turn after they
// are set, and the time setting them takes from which they are so as well:
// painting a screenful takes about as long as setting it, and the click's
// turn may have computed the report before.
constexpr size_t kPaintedLater = 100;
constexpr qint64 kSetLongMs = 2;
// A screenful of more cells than this comes in two steps, each on a turn of
// its own: its first rows up to about this many cells (set from their text),
// then the others added to their table (without reading them as HTML), so
// that neither turn sets and lays out a wide screenful whole.
constexpr size_t kFirstStepCells = 240;

}  // namespace

void ReportDelivery::showBeginning(const std::string& beginning) {
  // the rows of the table under way, up to about a screenful: the text up
  // to the end of such a row, its open tables closed
  const size_t screenful = static_cast<size_t>(viewer_->viewport()->height() / kLowestRow + 2);
  std::vector<size_t> ends;
  for (size_t at = beginning.find("</tr>"); at != std::string::npos && ends.size() < screenful;
       at = beginning.find("</tr>", at + 5))
    ends.push_back(at + 5);
  if (ends.empty()) return;
  const std::string part = closedAt(beginning, ends.back());
  // The rows are painted on the next turn of the event loop, so that no turn
  // both sets a screenful of them and paints it.  A few rows of a narrow
  // table set quickly are painted at once (sooner on screen).
  const size_t cells = cellsIn(part);
  // a screenful of many cells: its first rows first, the others on a later
  // turn, when they are rows like the last of those
  size_t first = ends.size();
  std::string rest;
  if (cells > kFirstStepCells) {
    size_t k = 1;
    while (k < ends.size() && cellsIn(std::string_view(beginning).substr(0, ends[k])) <= kFirstStepCells) ++k;
    if (k < ends.size()) {
      const std::string whole = viewerHtml(part, kPointSize);
      const size_t from = rowEnd(whole, k), to = rowEnd(whole, ends.size());
      if (from != std::string::npos && to != std::string::npos && from < to) {
        rest = whole.substr(from, to - from);
        first = k;
      }
    }
  }
  QElapsedTimer setting;
  setting.start();
  viewer_->viewport()->setUpdatesEnabled(false);
  QTextDocument* doc = viewer_->document();
  setViewerText(doc, viewerHtml(first < ends.size() ? closedAt(beginning, ends[first - 1]) : part, kPointSize));
  viewer_->horizontalScrollBar()->setValue(0);
  viewer_->verticalScrollBar()->setValue(0);
  if (!rest.empty()) {
    // painted on the next turn, the other rows added on the one after (and
    // painted on a later one); nothing of it once the report is on its way
    // to the viewer or anything else has been set
    later(1, [this, doc, rest = std::move(rest), part, generation = generation_, revision = doc->revision()] {
      paintViewerAgain();
      later(1, [this, doc, rest, part, generation, revision] {
        if (generation != generation_ || doc != viewer_->document() || doc->revision() != revision) return;
        viewer_->viewport()->setUpdatesEnabled(false);
        const int h = viewer_->horizontalScrollBar()->value();
        const int v = viewer_->verticalScrollBar()->value();
        // only the rows that the view shows below the first ones, and one
        // more, at the pitch those have
        std::string_view add = rest;
        const std::vector<QTextTable*> tables = reportTables(doc);
        if (!tables.empty() && tables.back()->rows() > 0) {
          const QRectF at = doc->documentLayout()->frameBoundingRect(tables.back());
          const double pitch = at.height() / tables.back()->rows();
          const double below = std::max(0.0, viewer_->viewport()->height() - at.bottom());
          if (pitch > 0) {
            const size_t end = rowEnd(add, static_cast<size_t>(std::ceil(below / pitch)) + 1);
            if (end != std::string::npos) add = add.substr(0, end);
          }
        }
        if (!appendRowsLikeTheLast(doc, add)) setViewerText(doc, viewerHtml(part, kPointSize));
        viewer_->horizontalScrollBar()->setValue(h);
        viewer_->verticalScrollBar()->setValue(v);
        later(1, [this] { paintViewerAgain(); });
      });
    });
  } else if (cells >= kPaintedLater || setting.elapsed() >= kSetLongMs) {
    later(1, [this] { paintViewerAgain(); });
  } else {
    paintViewerAgain();
  }
}

void ReportDelivery::paintViewerAgain() {
  QWidget* view = viewer_->viewport();
  if (view->updatesEnabled()) return;
  view->setUpdatesEnabled(true);
  view->repaint();
}

// ---------------------------------------------------------------- setting a prepared report

void ReportDelivery::showPrepared(std::string text, std::unique_ptr<ReportSteps> steps, bool layoutLater) {
  viewer_->viewport()->setUpdatesEnabled(true);
  QTextDocument* doc = viewer_->document();
  const qreal height = viewer_->viewport()->height();
  viewer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // the blocks of rows of the report that was on show, let go once the new
  // text is set and painted
  const std::unique_ptr<ReportSteps> before = std::move(rows_);
  if (!steps) {
    if (rowsHandler_) rowsHandler_->steps = nullptr;
    showInOneOrParts(std::move(text), height);
    return;
  }
  if (!rowsHandler_) rowsHandler_ = new ReportRowsHandler(viewer_);
  rowsHandler_->serve(doc);
  rowsHandler_->palette = viewer_->palette();
  rowsHandler_->steps = steps.get();
  if (steps->startWhole(doc)) {
    rows_ = std::move(steps);
    showWithRows(doc, layoutLater);
    return;
  }
  // its long tables from their first rows, the rest in parts
  rowsHandler_->steps = nullptr;
  steps->start(doc);
  viewer_->horizontalScrollBar()->setValue(0);
  viewer_->verticalScrollBar()->setValue(0);
  viewer_->viewport()->repaint();
  parts_ = std::move(steps);
  stage_ = Stage::AddingParts;
  laterForThis(0, [this] { addTableParts(); });
}

void ReportDelivery::showWithRows(QTextDocument* doc, bool layoutLater) {
  if (!rows_->done()) stage_ = Stage::AddingParts;
  // the texts of the parts that follow set aside meanwhile
  if (rows_->partsFollow()) rows_->makeAhead(doc);
  // laid out to its end at once (a block of rows is one line), so that the
  // scroll bar reaches the end of the report from the start; when parts
  // follow, or when its first rows are on show already (made aside), the
  // viewer lays it out in steps meanwhile and paints it on a later turn
  if (!rows_->partsFollow() && !layoutLater) doc->documentLayout()->documentSize();
  // the cursor at the start (putting the blocks in moved it along to the
  // end).  Moving it lays the document out as far as it was: when the
  // viewer lays it out later, in steps, the cursor goes there once the
  // viewer has laid it out to its end (cursorToStartLaidOut), unless the
  // user has placed it by then; the parts that follow come meanwhile, each
  // on a turn of its own (keeping the cursor at the end).
  if (layoutLater) {
    laterForThis(kStepMs, [this] {
      cursorToStartLaidOut(kCursorWaits);
      if (rows_ && !rows_->done()) laterForThis(kNextPartMs, [this] { addTableParts(); });
    });
  } else {
    viewer_->setTextCursor(QTextCursor(doc));
  }
  viewer_->horizontalScrollBar()->setValue(0);
  viewer_->verticalScrollBar()->setValue(0);
  // (its first rows on show meanwhile, it is painted, scroll bars and all,
  // on the next turn, so that no turn both sets it and paints it)
  if (layoutLater || viewer_->isVisible()) {
    viewer_->setUpdatesEnabled(false);
    later(1, [this] { paintReportHeld(); });
  } else {
    viewer_->viewport()->repaint();
  }
  // a long table of rows not alike after them comes in parts (when laid out
  // later, after the cursor has gone to the start)
  if (!rows_->done() && !layoutLater) laterForThis(0, [this] { addTableParts(); });
}

void ReportDelivery::showInOneOrParts(std::string text, qreal height) {
  QTextDocument* doc = viewer_->document();
  bool inPart = false;
  // (the viewer, its scroll bars with it, painted once the text is set: on
  // this turn or the next)
  const bool onShow = viewer_->isVisible();
  QElapsedTimer setting;
  setting.start();
  if (onShow) viewer_->setUpdatesEnabled(false);
  size_t setEnd = text.size();
  if (onShow && (text.size() >= kLongViewerText ||
                 ReportSteps::gridCells(text, 0, text.size()) > ReportSteps::kCellsPerPart)) {
    // the leading tables: as many as hold at most a part's cells (the first
    // one at least), the rest following in parts
    const size_t body = text.find("<body");
    size_t end = std::string::npos, cells = 0;
    for (size_t at = body; body != std::string::npos;) {
      const size_t e = ReportSteps::tableEnd(text, at);
      if (e == std::string::npos || text.size() - e < kFirstPart) break;
      cells += ReportSteps::gridCells(text, end == std::string::npos ? body : end, e);
      if (end != std::string::npos && cells > ReportSteps::kCellsPerPart) break;
      end = e;
      at = e + 1;
    }
    if (end != std::string::npos) {
      parts_ = ReportSteps::after(text, end, kRestPart);
      inPart = parts_ != nullptr;
    }
    if (inPart) {
      stage_ = Stage::AddingRest;
      setViewerText(doc, text.substr(0, end));
      setEnd = end;
      // (painted on the turn after, whether or not it fills the viewer: the
      // parts that follow come a turn each, the first text should not wait
      // for them)
      // the parts' texts are set aside while the window paints this one
      parts_->makeAhead(doc);
    }
  }
  if (!inPart) setViewerText(doc, text);
  viewer_->horizontalScrollBar()->setValue(0);
  viewer_->verticalScrollBar()->setValue(0);
  const bool paintNext =
      onShow && (holdsCells(std::string_view(text).substr(0, setEnd), kPaintNextCells) ||
                 setting.elapsed() >= kSetPaintNextMs);
  // the parts from a timer, not a posted event: the window's input and
  // timers come first (and after the paint, on a turn of their own)
  const auto partsNext = [this, inPart, generation = generation_] {
    if (inPart && generation == generation_) laterForThis(1, [this] { addRestParts(); });
  };
  if (paintNext) {
    // (a report that fits the viewer without its scroll bar is laid out
    // again at the wider page then, ahead of the paint)
    // (against the viewer's height before the report came, as when painted
    // at once: a horizontal scroll bar the report brings does not count)
    later(1, [this, generation = generation_, fitCheck = !inPart, height, partsNext] {
      if (generation == generation_ && fitCheck && !tallerThan(viewer_->document(), height))
        viewer_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      paintReportHeld();
      partsNext();
    });
  } else {
    if (!inPart && !tallerThan(doc, height)) viewer_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Shown at once: the window would otherwise paint at its next frame,
    // after the viewer has laid out the rest of a long report.
    paintReportHeld();
    partsNext();
  }
}

void ReportDelivery::paintReportHeld() {
  if (viewer_->updatesEnabled()) return;
  viewer_->setUpdatesEnabled(true);
  viewer_->viewport()->repaint();
}

void ReportDelivery::cursorToStartLaidOut(int waits) {
  QTextDocument* doc = viewer_->document();
  // the viewer lays a document out from its start: its last block is laid
  // out last (a cursor moved away from the end before would have the viewer
  // lay out all that is left of the report at once)
  const QTextBlock last = doc->lastBlock();
  const bool laidOut = !last.isValid() || (last.layout() && last.layout()->lineCount() > 0);
  if ((!laidOut || (rows_ && !rows_->done())) && waits > 0) {
    laterForThis(kStepMs, [this, waits] { cursorToStartLaidOut(waits - 1); });
    return;
  }
  const QTextCursor now = viewer_->textCursor();
  if (!now.hasSelection() && now.atEnd()) {
    // where the user has scrolled meanwhile stays: the viewer would bring
    // the cursor into view, the report's top
    const int h = viewer_->horizontalScrollBar()->value();
    const int v = viewer_->verticalScrollBar()->value();
    viewer_->setTextCursor(QTextCursor(doc));
    viewer_->horizontalScrollBar()->setValue(h);
    viewer_->verticalScrollBar()->setValue(v);
  }
}

// ---------------------------------------------------------------- the parts that follow

void ReportDelivery::addRestParts() {
  if (stage_ == Stage::AddingRest) stepRest(0);   // a part
  // the whole report in (or added at once by anything reading the viewer
  // meanwhile) and shorter than the viewer: its scroll bar only as needed,
  // as a short report's
  if (stage_ != Stage::AddingRest && !tallerThan(viewer_->document(), viewer_->viewport()->height()))
    viewer_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  if (stage_ == Stage::AddingRest) laterForThis(1, [this] { addRestParts(); });
}

void ReportDelivery::stepRest(qint64 budgetMs) {
  // The parts go in at the document's end.  What the user did meanwhile
  // stays: the scrolling, and a cursor or selection he placed (which takes
  // the whole report first: finish); the cursor that setting the leading
  // part left at its end goes along to the end, where setting the whole
  // report leaves it.
  const int h = viewer_->horizontalScrollBar()->value();
  const int v = viewer_->verticalScrollBar()->value();
  if (parts_->step(viewer_->document(), budgetMs < 0 ? std::numeric_limits<qint64>::max() : budgetMs)) {
    parts_.reset();
    stage_ = Stage::Shown;
  }
  viewer_->horizontalScrollBar()->setValue(h);
  viewer_->verticalScrollBar()->setValue(v);
}

void ReportDelivery::addTableParts() {
  ReportSteps* steps = parts_ ? parts_.get() : rows_.get();
  if (!steps || steps->done()) return;
  if (steps->step(viewer_->document(), kStepMs)) {
    parts_.reset();
    stage_ = Stage::Shown;
    return;
  }
  // the next part on a timer's turn: a part posted at once would be taken
  // in the same pass of the event loop as this one and what came meanwhile
  laterForThis(kNextPartMs, [this] { addTableParts(); });
}

void ReportDelivery::finish() {
  if (stage_ == Stage::AddingRest) stepRest(-1);
}

// ---------------------------------------------------------------- a change of width

namespace {

// The viewer's text layout takes a document without a page height for one
// page 8,388,607 pixels high (the limit of its fixed-point numbers): a table
// that starts within some 65,000 pixels of that line is moved down to it,
// leaving a blank stretch of that much in a report that tall.
// Such a report is given a page far taller than it.  With a page height the
// layout lays the whole document out at every change instead of in steps, so
// the page is set only once the whole report is in.
constexpr qreal kTallReport = 8000000;
constexpr qreal kTallPage = 30000000;

// A view this far down a report is laid out again in steps when the
// viewer's width changes (beforeWidthChange): nearer the top, laying the
// report out down to the view at once is quick.
constexpr int kRelayoutFar = 500000;

}  // namespace

void ReportDelivery::beforeWidthChange() {
  QScrollBar* v = viewer_->verticalScrollBar();
  if (relayout_.active) {
    // changed again meanwhile: laid out from the top again
    relayout_.next = 0;
    relayout_.waits = 0;
    v->setValue(0);
    return;
  }
  if (v->value() < kRelayoutFar) return;
  // Where the view stands: the viewer would lay the document out down to it
  // at once, in one turn of the event loop.  It is laid out from the top in
  // steps instead, the view held back meanwhile, and put back there when
  // done.
  QTextDocument* doc = viewer_->document();
  const int at = viewer_->cursorForPosition(QPoint(0, 0)).position();
  const QTextBlock block = doc->findBlock(at);
  relayout_.active = true;
  relayout_.atEnd = v->value() >= v->maximum();
  relayout_.position = block.position();
  relayout_.offset = v->value() - qRound(doc->documentLayout()->blockBoundingRect(block).y());
  relayout_.next = 0;
  relayout_.waits = 0;
  viewer_->viewport()->setUpdatesEnabled(false);
  v->setValue(0);
  laterForThis(1, [this] { relayoutStep(); });
}

void ReportDelivery::relayoutStep() {
  if (!relayout_.active) return;
  QTextDocument* doc = viewer_->document();
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  // a report that has a page of its own gets it back first (the viewer
  // dropped it with the width), so that it is laid out once
  if (tallPage_ && doc->pageSize().height() <= 0) doc->setPageSize(QSizeF(doc->pageSize().width(), kTallPage));
  QElapsedTimer clock;
  clock.start();
  const int blocks = doc->blockCount();
  // a few hundred paragraphs (blocks of rows) at a time, each call laying
  // the document out down to the one it names
  while (relayout_.next < blocks - 1 && clock.elapsed() < kStepMs) {
    relayout_.next = std::min(blocks - 1, relayout_.next + 256);
    layout->blockBoundingRect(doc->findBlockByNumber(relayout_.next));
  }
  if (relayout_.next < blocks - 1) {
    laterForThis(1, [this] { relayoutStep(); });
    return;
  }
  // where the view goes back to, once the scroll bar has its new range (the
  // viewer learns the document's new height on a later turn)
  QScrollBar* v = viewer_->verticalScrollBar();
  const int height = viewer_->viewport()->height();
  const int bottom = std::max(0, qCeil(layout->documentSize().height()) - height);
  int y = bottom;
  if (!relayout_.atEnd) {
    const QTextBlock block = doc->findBlock(std::min(relayout_.position, doc->characterCount() - 1));
    y = std::min(bottom, qRound(layout->blockBoundingRect(block).y()) + relayout_.offset);
  }
  if (v->maximum() + 2 < y && ++relayout_.waits < 100) {
    laterForThis(1, [this] { relayoutStep(); });
    return;
  }
  // the blocks of rows on view there laid out for drawing, one a turn
  if (rows_) {
    const QTextBlock top = doc->findBlock(layout->hitTest(QPointF(0, y), Qt::FuzzyHit));
    for (QTextBlock b = top; b.isValid() && layout->blockBoundingRect(b).y() < y + height; b = b.next()) {
      int table = -1, rows = -1;
      if (ReportSteps::rowsAt(doc, b.position(), &table, &rows) && rows_->layOutRows(doc, table, rows)) {
        laterForThis(1, [this] { relayoutStep(); });
        return;
      }
    }
  }
  relayout_.active = false;
  v->setValue(relayout_.atEnd ? v->maximum() : y);
  viewer_->viewport()->setUpdatesEnabled(true);
  keepTallReportPage(layout->documentSize().height());
}

void ReportDelivery::keepTallReportPage(qreal height) {
  QTextDocument* doc = viewer_->document();
  // (not while the viewer is laid out again in steps: with a page height the
  // rest would be laid out at once)
  if (relayout_.active) return;
  if (doc->pageSize().height() > 0 || (!tallPage_ && height < kTallReport)) return;
  if (isArriving()) return;
  tallPage_ = true;
  doc->setPageSize(QSizeF(doc->pageSize().width(), kTallPage));
}

// ---------------------------------------------------------------- reading the viewer

QString ReportDelivery::plainText() const {
  const QTextDocument* doc = viewer_->document();
  const QString plain = doc->toPlainText();
  if (!rows_) return plain;
  QString out;
  out.reserve(plain.size());
  // toPlainText gives one character for each document position but the last
  for (int i = 0; i < plain.size(); ++i) {
    int table = -1, block = -1;
    if (plain.at(i) == QChar::ObjectReplacementCharacter && ReportSteps::rowsAt(doc, i, &table, &block))
      out += rows_->rowsPlainText(doc, table, block);
    else
      out += plain.at(i);
  }
  return out;
}

void ReportDelivery::selectAll() {
  finish();
  viewer_->selectAll();
  wholeSelected_ = stage_ == Stage::Preparing || stage_ == Stage::Making;
}

QString ReportDelivery::selectionCopyText() {
  await();
  if (wholeSelected_ && stage_ == Stage::Preparing) return QString::fromStdString(htmlcopyText(reportBody(*source_)));
  const QTextCursor cur = viewer_->textCursor();
  if (!cur.hasSelection() || source_->empty()) return QString();
  const QTextDocument* doc = viewer_->document();
  const int a = cur.selectionStart();
  const int b = cur.selectionEnd();
  const int last = doc->characterCount() - 1;   // the final paragraph end is not selectable
  std::string fragment;
  if (a <= 0 && b >= last) {
    fragment = reportBody(*source_);
  } else {
    // A block of rows stands for its rows' text: their cells' characters,
    // each cell and row after a boundary, as the table would hold them.
    std::u32string chars;
    chars.reserve(static_cast<size_t>(doc->characterCount()));
    std::vector<size_t> at(static_cast<size_t>(doc->characterCount()) + 1);
    for (int i = 0; i < doc->characterCount(); ++i) {
      at[static_cast<size_t>(i)] = chars.size();
      int table = -1, block = -1;
      if (rows_ && ReportSteps::rowsAt(doc, i, &table, &block)) {
        const QString rows = QString::fromStdString(htmlcopyText(rows_->rowsHtml(table, block)));
        chars.push_back(QChar::ParagraphSeparator);
        for (const QChar c : rows)
          chars.push_back(c == '\t' || c == '\r' || c == '\n' ? QChar::ParagraphSeparator : c.unicode());
        continue;
      }
      chars.push_back(doc->characterAt(i).unicode());
    }
    at.back() = chars.size();
    if (b <= a || b >= static_cast<int>(at.size())) return QString();
    const DocMap m = mapDocumentToReport(*source_, chars);
    const size_t from = at[static_cast<size_t>(a)], to = at[static_cast<size_t>(b)];
    if (to <= from) return QString();
    fragment = selectionFragment(*source_, m.begin[from], m.end[to - 1]);
  }
  return QString::fromStdString(htmlcopyText(fragment));
}
