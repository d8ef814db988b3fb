// The example buttons.  Every loader follows one sequence: restore the column
// chooser, empty the data sheet when the data set goes into it, set the
// widths, ticks and page options, write the data, leave the description in
// env.example_note and run the compute action inside the same click.  The
// note is taken by the next report that takes notes; a refusal leaves it
// pending.
#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include "app/ui/sheet_model.h"
#include "app/ui/sheet_view.h"
#include "app/ui/tform1.h"
#include "examples/example_data.h"

using examples::Sheet;

namespace {

// ---- page controls ----------------------------------------------------------

void setBox(TForm1* f, const char* name, const QString& text) {
  // The named control is tried as one input type after another and the first match takes the text.
  // When none of the four types fits the name, the call does nothing, so a misspelt box name shows
  // up only as a box that kept its old value.
  if (auto* e = f->w<QLineEdit>(name)) {
    e->setText(text);
  } else if (auto* c = f->w<QComboBox>(name)) {
    // findText gives -1 when no entry equals the text exactly. An editable box then takes it as
    // typed text, while a list-only box keeps its present choice.
    const int i = c->findText(text);
    if (i >= 0) c->setCurrentIndex(i);
    else if (c->isEditable()) c->setEditText(text);
  } else if (auto* s = f->w<QSpinBox>(name)) {
    // Text that is not a whole number becomes 0, and the spin box limits the value to its own
    // range.
    s->setValue(text.toInt());
  } else if (auto* d = f->w<QDoubleSpinBox>(name)) {
    d->setValue(text.toDouble());
  }
}

// setChecked emits toggled but not clicked, so a page reaction connected only to clicked does not
// run from here. Among exclusive radio buttons, ticking one unticks its neighbours.
void tick(TForm1* f, const char* name, bool on = true) {
  if (auto* b = f->w<QAbstractButton>(name)) b->setChecked(on);
}

// Runs the compute action exactly as its button would.
void run(TForm1* f, const char* action) {
  // An action name that is not found leaves the boxes, data and note of the example in place but
  // computes nothing.
  if (auto* a = f->w<QAction>(action)) a->trigger();
}

// ---- data sheet ---------------------------------------------------------------

// A cell still being typed into takes its text now: left open, its editor
// would write the text into the example's data when it closes.
void finishTyping(TForm1* f) {
  auto* v = f->SGrid3;
  // indexWidget also returns the open editor of a cell, which is how typing in progress is
  // detected. Null means that the current cell is not being edited and there is nothing to finish.
  QWidget* ed = v->indexWidget(v->currentIndex());
  if (!ed) return;
  // Both are protected slots of the item view, so they are reached by name through the
  // meta-object. The commit must come first, because closing an editor does not write its text.
  // The direct connection completes both before the caller goes on.
  QMetaObject::invokeMethod(v, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, ed));
  QMetaObject::invokeMethod(v, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, ed),
                            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

// "清空" before a data set is written: the user is asked first when the sheet
// holds data he has not saved; false when he keeps it (the example stops).
bool clearSheet(TForm1* f) {
  // The order matters: once the editor is closed, the text being typed is part of the sheet when
  // the clearing runs and when the sheet is looked at afterwards.
  finishTyping(f);
  f->aclear_grid3Execute();
  // The user's answer is not passed back directly; it is read from the sheet. Data still there
  // means that it was not cleared, and callers must then return before writing anything.
  return !f->sheetHoldsData();
}

// Sheet columns count from 1 here because column 0 is the fixed one, while header sections count
// from 0, so column 3 is section 2. Callers pass 1 or more; a column beyond the header is skipped.
void setWidth(TForm1* f, int col, int width) {
  auto* hh = f->SGrid3->horizontalHeader();
  if (col - 1 < hh->count()) hh->resizeSection(col - 1, width > 0 ? width : hh->defaultSectionSize());
}

// Widens sheet column `col` (never narrows it) so that the data set's title
// and values show whole: an example's column names are part of its lesson.
void widenToShow(TForm1* f, int col, const examples::Column& c) {
  auto* view = f->SGrid3;
  auto* hh = view->horizontalHeader();
  if (col - 1 >= hh->count()) return;
  const QFontMetrics fm(view->font());
  // The title starts the maximum and each value can only raise it, so a column without values is
  // still measured by its title. Widths are in pixels of the view's own font.
  int text = fm.horizontalAdvance(QString::fromStdString(c.title));
  for (const auto& v : c.values) text = std::max(text, fm.horizontalAdvance(QString::fromStdString(v)));
  // the cell's text margins on both sides and its grid line
  const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
  // With a widest text of 60 pixels and a focus margin of 2, margin is 2 * (2 + 1) = 6 and need is
  // 70. A column of 64 then grows to 70 and one of 80 stays as it is.
  const int need = text + margin + 4;
  if (hh->sectionSize(col - 1) < need) hh->resizeSection(col - 1, need);
}

// Writes the columns from sheet column `first` on: titles into row 1, values
// from row 2 down.  The sheet grows to hold the whole set whatever row and
// column counts it was given, so no example is cut short.
void writeSheet(TForm1* f, const Sheet& set, int first = 1) {
  // Columns of a set may differ in length, so the longest decides the row count. Cells below the
  // end of a shorter column are not written, which is why callers clear the sheet first.
  std::size_t rows = 0;
  for (const auto& c : set) rows = std::max(rows, c.values.size());
  f->SGrid3Model->edit([&](SheetStore& s) {
    // The sizes count row 0 and column 0 too. Two columns with at most 13 values, written from
    // column 1, ask for 3 columns and 15 rows: the last value lands in column 2, row 14.
    s.ensureSize(first + static_cast<int>(set.size()), static_cast<int>(rows) + 2);
    for (std::size_t i = 0; i < set.size(); ++i) {
      const int col = first + static_cast<int>(i);
      s.setCell(col, 1, set[i].title);
      for (std::size_t r = 0; r < set[i].values.size(); ++r)
        s.setCell(col, static_cast<int>(r) + 2, set[i].values[r]);
    }
  });
  // Widths come after the edit because both helpers skip a column that the header does not have
  // yet.
  for (std::size_t i = 0; i < set.size(); ++i) {
    const int col = first + static_cast<int>(i);
    // The set's own or the default width goes first and the widening second; the other way round,
    // setWidth would undo what widenToShow had gained.
    setWidth(f, col, set[i].width);
    widenToShow(f, col, set[i]);
  }
  // The example's data are the program's own: replacing them later needs no question.
  f->setSheetUnchanged();
}

// Ticks columns 1 to lastTicked and unticks the rest up to 4, so 2 gives ticks on C1 and C2 and
// none on C3 and C4. Columns from 5 on are not touched; larger sets use rebuildChooser.
void tickOnly(TForm1* f, int lastTicked) {
  for (int c = 1; c <= 4; ++c) f->tickColumn(c, c <= lastTicked);
}

// The chooser rebuilt as C1..Cn, all ticked.
void rebuildChooser(TForm1* f, int n) { f->xzjslCheck1->resetItems(n, true); }

// A note still pending from an earlier example is replaced. It has to be set before run, since the
// report is made inside that call.
void note(TForm1* f, const std::string& text) { f->env.example_note = text; }

// Takes the column before the row, the reverse of QTableWidget's own calls. Cells outside the grid
// are dropped silently, so the grid must have its size first. A cell without an item gets a new
// one, which the table then owns.
void setGridCell(QTableWidget* g, int c, int r, const QString& text) {
  if (!g || c >= g->columnCount() || r >= g->rowCount()) return;
  if (auto* it = g->item(r, c)) it->setText(text);
  else g->setItem(r, c, new QTableWidgetItem(text));
}

}  // namespace

// ---------------------------------------------------------------- t and Z

void TForm1::tjysltoolbarButton1Click() {
  ahyjslExecute();
  // Modes 1 and 5 work from figures in the page's boxes and leave the data sheet alone; modes 2, 3
  // and 4 compute from the sheet and therefore have to clear it.
  switch (tjy_mode) {
    case 1:
      setBox(this, "tjydybEdit1", "3.30");
      setBox(this, "tjydybEdit2", "35");
      setBox(this, "tjydybEdit3", "3.42");
      setBox(this, "tjydybEdit4", "0.40");
      note(this, examples::kNoteT1);
      run(this, "jsdybtjy");
      break;
    case 2:
      // If the user keeps his data the example ends here: the column chooser has already been
      // restored, but boxes, sheet and note are unchanged.
      if (!clearSheet(this)) return;
      setBox(this, "tjyEdit1", "3.30");
      writeSheet(this, examples::birthWeights());
      note(this, examples::kNoteT2);
      run(this, "jstjy");
      break;
    case 3:
    case 4:
      if (!clearSheet(this)) return;
      writeSheet(this, tjy_mode == 3 ? examples::coffeePairs() : examples::proteinDiets());
      note(this, tjy_mode == 3 ? examples::kNoteT3 : examples::kNoteT4);
      run(this, "jstjy");
      break;
    case 5:
      setBox(this, "tjypzEdit1", "1.7730");
      setBox(this, "tjypzEdit2", "34");
      run(this, "jstjypz");
      break;
    default: break;
  }
}

void TForm1::zjysltoolButton1Click() {
  ahyjslExecute();
  switch (zjy_mode) {
    case 1:
      // The same four figures as in mode 1 of the t test, but in another box order: 35 goes into
      // the third box here and into the second there.
      setBox(this, "zjydybEdit1", "3.30");
      setBox(this, "zjydybEdit2", "0.40");
      setBox(this, "zjydybEdit3", "35");
      setBox(this, "zjydybEdit4", "3.42");
      note(this, examples::kNoteZ1);
      run(this, "jsdybzjy");
      break;
    case 2:
      if (!clearSheet(this)) return;
      setBox(this, "zjyEdit1", "3.30");
      setBox(this, "zjyEdit2", "0.40");
      writeSheet(this, examples::birthWeights());
      note(this, examples::kNoteZ2);
      run(this, "jszjy");
      break;
    case 3:
      setBox(this, "zjydlybEdit1", "106");
      setBox(this, "zjydlybEdit2", "2.37");
      setBox(this, "zjydlybEdit3", "0.78");
      setBox(this, "zjydlybEdit4", "102");
      setBox(this, "zjydlybEdit5", "1.53");
      setBox(this, "zjydlybEdit6", "0.45");
      note(this, examples::kNoteZ3);
      run(this, "jsdlybzjy");
      break;
    case 4:
      if (!clearSheet(this)) return;
      writeSheet(this, examples::triglycerides());
      note(this, examples::kNoteZ4);
      run(this, "jszjy");
      break;
    default: break;
  }
}

// ------------------------------------------- rank sum, runs, homogeneity

void TForm1::zhjysltoolButton1Click() {
  ahyjslExecute();
  // All six modes below put a data set into the sheet, so one clearing before the switch serves
  // them all, as one run after it does.
  if (!clearSheet(this)) return;
  switch (zhjy_mode) {
    case 1:
      writeSheet(this, examples::il6Pairs());
      note(this, examples::kNoteRank1);
      break;
    case 2:
      setBox(this, "zhjyEdit1", "45.30");
      writeSheet(this, examples::urineFluoride());
      note(this, examples::kNoteRank2);
      break;
    case 3:
      writeSheet(this, examples::survivalMonths());
      note(this, examples::kNoteRank3);
      break;
    case 4:
      // This mode has two data sets and the page's radio button picks one. Three groups need a
      // third ticked column; the two-group branch keeps the ticks that ahyjslExecute left. A
      // button that is not found counts as not ticked.
      if (auto* b = w<QAbstractButton>("zhjyRadioButton2"); b && b->isChecked()) {
        tickOnly(this, 3);
        writeSheet(this, examples::hepatitisGrades());
        note(this, examples::noteRankGradesThree());
      } else {
        writeSheet(this, examples::pneumoniaGrades());
        note(this, examples::noteRankGradesTwo());
      }
      break;
    case 5:
      // The number of ticks must match the set: three for the three drugs here, four for the four
      // frequencies in mode 6.
      tickOnly(this, 3);
      writeSheet(this, examples::snailKill());
      note(this, examples::kNoteRank5);
      break;
    case 6:
      tickOnly(this, 4);
      writeSheet(this, examples::soundFrequencies());
      note(this, examples::kNoteRank6);
      break;
    default: return;
  }
  run(this, "jszhjy");
}

void TForm1::ycjysltoolButton1Click() {
  ahyjslExecute();
  if (!clearSheet(this)) return;
  if (ycjy_mode != 1 && ycjy_mode != 2) return;
  // writeSheet sets widths only for the columns it writes, so these calls also bring a column that
  // the set does not reach back to the default width.
  setWidth(this, 1, 0);
  setWidth(this, 2, 0);
  writeSheet(this, ycjy_mode == 1 ? examples::runsSigns() : examples::runsCounts());
  note(this, ycjy_mode == 1 ? examples::kNoteRuns1 : examples::kNoteRuns2);
  run(this, "jsycjy");
}

void TForm1::fcqxjysltoolButton1Click() {
  ahyjslExecute();
  if (!clearSheet(this)) return;
  if (fcqxjy_mode == 1) {
    writeSheet(this, examples::proteinDiets());
    note(this, examples::kNoteVarF);
  } else if (fcqxjy_mode == 2 || fcqxjy_mode == 3) {
    // Modes 2 and 3 share the three dose groups and their note; mode 1 compares two groups and
    // leaves the chooser as restored.
    tickOnly(this, 3);
    writeSheet(this, examples::thromboplastin());
    note(this, examples::kNoteVarGroups);
  } else {
    return;
  }
  run(this, "jsfcqxjy");
}

// ---------------------------------------------------- analysis of variance

void TForm1::fcfxsltoolButton1Click() {
  ahyjslExecute();
  // The mode is tested before the clearing, so a mode without an example leaves the user's sheet
  // alone.
  if (fcfx_mode == 1 || fcfx_mode == 2) {
    if (!clearSheet(this)) return;
    tick(this, "snkCheckBox1");
    tickOnly(this, 3);
    writeSheet(this, fcfx_mode == 1 ? examples::thromboplastin() : examples::ratMt());
    note(this, fcfx_mode == 1 ? examples::kNoteAnova1 : examples::kNoteAnova2);
  } else if (fcfx_mode == 3) {
    if (!clearSheet(this)) return;
    // The two boxes point at the columns that hold group and mouse in this set, which are its
    // first two.
    setBox(this, "cfclComboBox1", "C1");
    setBox(this, "cfclComboBox2", "C2");
    tick(this, "cfcllsdCheckBox1");
    setBox(this, "cfclEdit1", "治疗时间");
    // Seven columns are group, mouse and five weighings. tickOnly reaches no further than column
    // 4, so the chooser is rebuilt.
    rebuildChooser(this, 7);
    writeSheet(this, examples::mouseWeights());
    note(this, examples::kNoteAnova3);
  } else {
    return;
  }
  run(this, "jsfcfx");
}

void TForm1::fcfxsltoolButton2Click() {
  ahyjslExecute();
  if (fcfx_mode != 3) return;
  if (!clearSheet(this)) return;
  // The set has one column per time point and no group or subject column, so both choosers are put
  // to their "none" entry. Together with the unticked box this undoes what the first button's
  // example had set.
  setBox(this, "cfclComboBox1", "无");
  setBox(this, "cfclComboBox2", "无");
  tick(this, "cfcllsdCheckBox1", false);
  setBox(this, "cfclEdit1", "治疗时间");
  rebuildChooser(this, 4);
  // The first button's set fills seven columns and this one four. Without the loop, columns 5 to 7
  // would keep the widths of the earlier example.
  for (int c = 1; c <= 7; ++c) setWidth(this, c, 0);
  writeSheet(this, examples::glycatedHaemoglobin());
  note(this, examples::kNoteRepeated2);
  run(this, "jsfcfx");
}

// -------------------------------------------------------- basic statistics

void TForm1::jbtjslButton1Click() {
  switch (jbtj_mode) {
    case 1:
      if (!clearSheet(this)) return;
      // Unlike most loaders, this one clears the sheet first, so a user who keeps his data also
      // keeps his column chooser: neither clearjg nor ahyjslExecute has run by then.
      clearjg();
      ahyjslExecute();
      tickOnly(this, 2);
      writeSheet(this, examples::tcContent());
      run(this, "jsjbtjl");
      break;
    case 2:
    case 3:
      if (!clearSheet(this)) return;
      clearjg();
      // 142 rows are row 0, the title row and the 140 values, the same number that writeSheet asks
      // for.
      setSheetRowCountKeepingData(142);
      ahyjslExecute();
      tickOnly(this, 1);
      writeSheet(this, examples::redCellCounts());
      if (jbtj_mode == 2) {
        tick(this, "psRadioButton2");
        setBox(this, "psEdit2", "0.20");
        setBox(this, "psEdit4", "3.80");
        run(this, "jspsfb");
      } else {
        run(this, "jsztfb");
      }
      break;
    case 4:
    case 5: {
      auto* tabs = w<QTabWidget>(jbtj_mode == 4 ? "exfbPageControl1" : "bsfbPageControl1");
      // The open tab chooses the preset. A missing tab widget gives -1, as Qt does for one without
      // pages, and the range test then stops the example before the preset functions, which take
      // tabs 0 to 3.
      const int tab = tabs ? tabs->currentIndex() : -1;
      if (tab < 0 || tab > 3) return;
      const auto& p = jbtj_mode == 4 ? examples::binomialPreset(tab) : examples::poissonPreset(tab);
      // Either radio pointer may be null. The order of radio, boxes and second radio belongs to
      // the preset and has to be kept.
      if (p.radioFirst) tick(this, p.radioFirst);
      for (const auto& b : p.boxes) setBox(this, b.box, QString::fromUtf8(b.text));
      if (p.radio) tick(this, p.radio);
      note(this, p.note);
      run(this, jbtj_mode == 4 ? "jsexfb" : "jsbsfb");
      break;
    }
    default: break;
  }
}

// ------------------------------------------------ chi-square and Cochran's Q

void TForm1::kfsltoolButton1Click() {
  // The cases here fill page boxes or the page's own grids and write nothing into the data sheet,
  // so no clearing and no question to the user come first.
  switch (kfjy_mode) {
    case 1:
      setBox(this, "sgbgsEdit1", "25");
      setBox(this, "sgbgsEdit2", "3");
      setBox(this, "sgbgsEdit4", "24");
      setBox(this, "sgbgsEdit5", "6");
      note(this, examples::noteTwoByTwo());
      run(this, "jssgbgs");
      break;
    case 2:
      setBox(this, "fssgsEdit1", "55");
      setBox(this, "fssgsEdit2", "35");
      setBox(this, "fssgsEdit4", "60");
      setBox(this, "fssgsEdit5", "28");
      run(this, "jsfssgs");
      break;
    case 3:
      setBox(this, "fslgsEdit1", "100");
      setBox(this, "fslgsEdit2", "50");
      setBox(this, "fslgsEdit5", "150");
      setBox(this, "fslgsEdit6", "60");
      run(this, "jsfslgs");
      break;
    case 4: {
      tick(this, "hclRadioButton1");
      setBox(this, "hclEdit1", "3");
      setBox(this, "hclEdit2", "2");
      // setBox changes only the text of the size boxes, so their handlers are called by hand. They
      // must run before the cells are filled, because setGridCell drops what lies outside the
      // grid.
      UpDown1Click();
      UpDown2Click();
      auto* g = w<QTableWidget>("SGrid1");
      // The array counts from 0 and the grid from 1, its row 0 and column 0 being left alone: "51"
      // goes to row 1, column 1, and "15" to row 3, column 2.
      const char* cells[3][2] = {{"51", "49"}, {"35", "45"}, {"59", "15"}};
      for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c) setGridCell(g, c, r, cells[r - 1][c - 1]);
      note(this, examples::noteRxC());
      run(this, "jshcl");
      break;
    }
    case 5:
      setBox(this, "pdzlEdit1", "48");
      setBox(this, "pdzlEdit2", "24");
      setBox(this, "pdzlEdit4", "20");
      setBox(this, "pdzlEdit5", "106");
      note(this, examples::notePaired());
      run(this, "jspdzl");
      break;
    case 6: {
      // The grid is given three categories as well, so a table the user had
      // made larger keeps no cells of its own around the example's.
      setBox(this, "rrEdit1", "3");
      rrUpDown1Click();
      auto* g = w<QTableWidget>("SGrid2");
      const char* cells[3][3] = {{"30", "28", "20"}, {"6", "18", "28"}, {"35", "17", "25"}};
      // The last cell is row 3, column 3, so the grid must have at least four rows and four
      // columns by now.
      for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) setGridCell(g, c, r, cells[r - 1][c - 1]);
      note(this, examples::noteRxR());
      run(this, "jsrrpdzl");
      break;
    }
    case 7:
      setBox(this, "fisherEdit1", "7");
      setBox(this, "fisherEdit2", "2");
      setBox(this, "fisherEdit4", "2");
      setBox(this, "fisherEdit5", "6");
      note(this, examples::noteFisher());
      run(this, "jszjgl");
      break;
    case 8:
      setBox(this, "kfpzEdit1", "0.9526");
      setBox(this, "kfpzEdit2", "1");
      run(this, "jskfpz");
      break;
    default: break;
  }
}

void TForm1::kklqjyslButton1Click() {
  ahyjslExecute();
  if (!clearSheet(this)) return;
  // Mode 1 is the one mode with an example; in another mode the loader ends without writing or
  // computing.
  if (kklqjy_mode != 1) return;
  tickOnly(this, 3);
  writeSheet(this, examples::painRelief());
  note(this, examples::noteCochran());
  run(this, "jskklqjy");
}

// ------------------------------------------------ correlation and regression

void TForm1::xgfxsltoolButton1Click() {
  ahyjslExecute();
  if (!clearSheet(this)) return;
  if (xgfx_mode == 1) {
    writeSheet(this, examples::heightForearm());
    // Modes 2 and 3 use the same data and note; the compute action is shared by all three modes.
    note(this, examples::kNoteCorr1);
  } else if (xgfx_mode == 2 || xgfx_mode == 3) {
    writeSheet(this, examples::causesOfDeath());
    note(this, examples::kNoteCorr2);
  } else {
    return;
  }
  run(this, "jsxgfx");
}

void TForm1::hgfxsltoolButton1Click() {
  ahyjslExecute();
  if (hgfx_mode == 1) {
    if (!clearSheet(this)) return;
    tickOnly(this, 2);
    writeSheet(this, examples::bmiLiver());
    note(this, examples::kNoteReg1);
  } else if (hgfx_mode == 2) {
    if (!clearSheet(this)) return;
    // Five columns are more than tickOnly can tick, hence the rebuilt chooser. The last of them is
    // Y.
    rebuildChooser(this, 5);
    writeSheet(this, examples::diabetes());
    note(this, examples::kNoteReg2);
  } else {
    return;
  }
  run(this, "jshgfx");
}

// ---------------------------------------------------------------- survival

// Kaplan-Meier takes the raw or the summarised layout as the page is set;
// the comparison is always in the summarised layout, three columns a group.
void TForm1::scfxsltoolButton1Click() {
  ahyjslExecute();
  if (!clearSheet(this)) return;
  switch (scfx_mode) {
    case 1:
      // The raw layout has two columns, time and outcome; the summary has three, time, deaths and
      // censored. Both describe the same patients, so one note serves either. A button that is not
      // found counts as the summary layout.
      if (auto* raw = w<QAbstractButton>("scfxRadioButton1"); raw && raw->isChecked()) {
        tickOnly(this, 2);
        writeSheet(this, examples::survivalRaw());
      } else {
        tickOnly(this, 3);
        writeSheet(this, examples::survivalSummary());
      }
      note(this, examples::kNoteSurv1);
      break;
    case 2:
      tickOnly(this, 3);
      writeSheet(this, examples::lifeTable());
      note(this, examples::kNoteSurv2);
      break;
    case 3:
      // Two groups of three columns each make six.
      rebuildChooser(this, 6);
      writeSheet(this, examples::survivalTwoGroups());
      note(this, examples::kNoteSurv3);
      break;
    default: return;
  }
  run(this, "jsscfx");
}

// ------------------------------------------------------------- clustering

// One data set serves the clustering of samples and of variables; the sheet
// is filled for any sub-procedure and computed for those two.
void TForm1::jlfxsltoolButton1Click() {
  ahyjslExecute();
  if (!clearSheet(this)) return;
  // C1 holds the region names and C2 to C8 the seven variables; all eight are ticked.
  rebuildChooser(this, 8);
  for (int c = 1; c <= 8; ++c) setWidth(this, c, 0);
  writeSheet(this, examples::regions());
  if (jlfx_mode == 1 || jlfx_mode == 2) run(this, "jsjlfx");
}

// ------------------------------------------------ sample size, random samples

void TForm1::yblgssltoolButton1Click() {
  // Control names are built from the prefix and a suffix: "ybldybjs" and "Edit1" give
  // "ybldybjsEdit1". A new entry must therefore use a prefix that its page's controls really
  // carry.
  struct Preset {
    const char* prefix;
    const char* beta;
    const char* radio;
    std::vector<std::pair<const char*, const char*>> edits;
    const char* action;
  };
  static const Preset presets[4] = {
      {"ybldybjs", "0.10", "ybldybjsRadioButton1",
       {{"Edit1", "10"}, {"Edit2", "15"}, {"Edit4", "12"}}, "jsybldybjs"},
      {"ybldybl", "0.20", nullptr, {{"Edit1", "60"}, {"Edit2", "70"}}, "jsybldybl"},
      {"ybllybjs", "0.20", "ybllybjsRadioButton1",
       {{"Edit1", "50"}, {"Edit2", "55"}, {"Edit7", "1.5"}, {"Edit4", "10"}}, "jsybllybjs"},
      {"ybllybl", "0.20", nullptr, {{"Edit1", "35"}, {"Edit2", "50"}, {"Edit7", "1"}}, "jsybllybl"}};
  // The modes count from 1 and the table from 0, so this test has to stay ahead of the lookup.
  if (ybl_mode < 1 || ybl_mode > 4) return;
  const Preset& p = presets[ybl_mode - 1];
  const QString pre = p.prefix;
  // The byte array made by toUtf8 lives until the end of the statement, long enough for setBox.
  // Storing its constData pointer in a variable for later would leave it dangling.
  setBox(this, (pre + "ComboBox1").toUtf8().constData(), "0.05");
  setBox(this, (pre + "ComboBox2").toUtf8().constData(), p.beta);
  setBox(this, (pre + "ComboBox3").toUtf8().constData(), "双侧");
  // The second and fourth presets have no radio button; their null pointer skips the tick.
  if (p.radio) tick(this, p.radio);
  for (const auto& [box, text] : p.edits) setBox(this, (pre + box).toUtf8().constData(), text);
  run(this, p.action);
}

void TForm1::sjssltoolbarButton1Click() {
  struct Preset {
    const char* n;
    const char* p1;
    const char* p2;   // nullptr: the box is left as it is
    const char* dec;
  };
  static const Preset presets[6] = {{"30", "10", "30", "2"}, {"50", "30", "5", "2"},
                                    {"40", "1", nullptr, "4"}, {"50", "2", nullptr, "4"},
                                    {"40", "2", "3", "4"},     {"30", "15", nullptr, "4"}};
  // A mode outside 1 to 6 skips the presets but still runs the action below, with the boxes as
  // they stand.
  if (sjyb_mode >= 1 && sjyb_mode <= 6) {
    const Preset& p = presets[sjyb_mode - 1];
    setBox(this, "sjybEdit1", p.n);
    setBox(this, "sjybEdit2", p.p1);
    if (p.p2) setBox(this, "sjybEdit3", p.p2);
    setBox(this, "sjybEdit4", p.dec);
    // This box gets the same value in all six modes, so it is not part of the table.
    setBox(this, "sjybEdit5", "2");
  }
  run(this, "jssjyb");
}

// ---------------------------------------------------------------- wiring

void TForm1::examplesInit() {
  // Each button name is paired with the member function that its click runs. Buttons are looked up
  // by name, so the page controls must exist before this is called.
  const std::pair<const char*, void (TForm1::*)()> buttons[] = {
      {"jbtjslButton1", &TForm1::jbtjslButton1Click},
      {"kfsltoolButton1", &TForm1::kfsltoolButton1Click},
      {"tjysltoolbarButton1", &TForm1::tjysltoolbarButton1Click},
      {"zjysltoolButton1", &TForm1::zjysltoolButton1Click},
      {"zhjysltoolButton1", &TForm1::zhjysltoolButton1Click},
      {"kklqjyslButton1", &TForm1::kklqjyslButton1Click},
      {"ycjysltoolButton1", &TForm1::ycjysltoolButton1Click},
      {"fcqxjysltoolButton1", &TForm1::fcqxjysltoolButton1Click},
      {"fcfxsltoolButton1", &TForm1::fcfxsltoolButton1Click},
      {"fcfxsltoolButton2", &TForm1::fcfxsltoolButton2Click},
      {"hgfxsltoolButton1", &TForm1::hgfxsltoolButton1Click},
      {"xgfxsltoolButton1", &TForm1::xgfxsltoolButton1Click},
      {"scfxsltoolButton1", &TForm1::scfxsltoolButton1Click},
      {"jlfxsltoolButton1", &TForm1::jlfxsltoolButton1Click},
      {"yblgssltoolButton1", &TForm1::yblgssltoolButton1Click},
      {"sjssltoolbarButton1", &TForm1::sjssltoolbarButton1Click}};
  // A name without a button is passed over. connect adds a connection at each call, so running
  // this twice would make one click load and compute the example twice.
  for (const auto& [name, fn] : buttons)
    if (auto* b = w<QAbstractButton>(name))
      connect(b, &QAbstractButton::clicked, this, guarded(fn));
}
