// The typed boxes of every page read numbers one way, whatever the system
// locale: the whole test runs with the C library set to a comma-decimal
// locale (de_DE.UTF-8), as if the program had not set its numeric locale
// back to "C" at start.  On each page, after its example:
//   - the example's values typed with a point give the reference figures;
//   - every box wrapped in blanks and control characters gives the same
//     result (the reader trims them);
//   - a decimal typed with a comma ("3,3") or beyond the double range
//     ("1e400") in any decimal box is refused with the page's message (the
//     frequency table's start value is read as 0 instead, as its page says).
//
// Reference figures from R 4.x on the same values:
//   t.test(x, mu = 3.3): t = 1.7730, p = 0.0852; (3.42-3.3)/(0.4/sqrt(35)) = 1.7748,
//   2*pt(-1.7748, 34) = 0.0849, 2*pnorm(-1.7748) = 0.0759; 2*pt(-1.7730, 34) = 0.0852;
//   (2.37-1.53)/sqrt(.78^2/106+.45^2/102) = 9.5572;
//   wilcox.test(round(x - 45.3, 2), exact = FALSE, correct = FALSE): z = 2.8021, p = 0.0051;
//   table(cut(rbc, seq(3.8, 6, 0.2), right = FALSE)): 2 in 3.8-, 32 in 4.6-;
//   dbinom(6, 10, .8) = 0.0881, pbinom 0.1209, 1 - pbinom(5) = 0.9672;
//   0.45 + c(-1, 1) * round(qnorm(.975), 4) * round(sqrt(.45 * .55 / 100), 4) -> (35.26%, 54.74%);
//   (117/180-.45)/sqrt(.45*.55/180) = 5.3936; pooled two-rate z = 1.7445, p = 0.0811;
//   dpois(0:1, 1) = 0.367879441171; poisson.test(21)$conf.int lower 12.9993;
//   (123-75)/sqrt(75) = 5.5426; (8-4)/sqrt(32/16+12/9) = 2.1909, p = 0.0285;
//   chisq.test(matrix(c(25,24,3,6),2)): 0.9526, corrected 0.3759, fisher.test p = 0.4731;
//   event counts 35/55 and 28/60: 3.3359, corrected 2.686, fisher 0.0914;
//   rates 50% of 100 and 60% of 150: 2.4351, corrected 2.0461, fisher 0.1215;
//   chisq.test(3x2) = 22.808; mcnemar.test 0.3636, corrected 0.2045, kappa 0.5141;
//   mcnemar.test(3x3) (Bowker) 21.0151, kappa 0.0238; fisher.test 0.0567, "greater" 0.0445;
//   pchisq(0.9526, 1, lower.tail = FALSE) = 0.3291;
//   sample sizes 63, 189, 81+54, 167+167 (formulas written out);
//   median(c(40.03, ..., 44.56)) = 42.295 and median(c(88.57, ..., 89.76)) = 89.165
//     (42.3 and 89.17 at two decimals); the four means of the glycated-haemoglobin
//     set 8.11, 7.89125, 7.45625, 6.865 (8.11, 7.89, 7.46, 6.87);
//   qtukey(0.95, 2, 21) = 2.941 > q 2.1228 and 2.5474: "P>0.05".
#include <QAbstractButton>
#include <QComboBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <clocale>

#include "support/window_fixture.h"

namespace {

struct Page {
  const char* name;
  int module;
  const char* sub;
  int tab;               // tab of the page's tab control (-1: none)
  const char* example;   // the module's example button
  const char* compute;   // the page's compute action
  QStringList figures;   // report cells "|a|b|", or "box=text", or "box^=prefix"
};

const char* kT = "tjysltoolbarButton1";
const char* kZ = "zjysltoolButton1";
const char* kR = "zhjysltoolButton1";
const char* kB = "jbtjslButton1";
const char* kC = "kfsltoolButton1";
const char* kS = "yblgssltoolButton1";

std::vector<Page> pages() {
  return {
      {"t summary", 3, "dybtjy", -1, kT, "jsdybtjy", {"|t|1.7748|", "|0.0849|"}},
      {"t raw", 3, "dybtjyyszl", -1, kT, "jstjy", {"|1.773|", "|0.0852|"}},
      {"t to P", 3, "tjypz", -1, kT, "jstjypz", {"tjypzEdit3=0.0852"}},
      {"Z summary", 4, "dybzjy", -1, kZ, "jsdybzjy", {"|1.7748|", "|0.0759|"}},
      {"Z raw", 4, "dybyszlzjy", -1, kZ, "jszjy", {"|1.7748|", "|0.0759|"}},
      {"Z two summaries", 4, "dlybzjy", -1, kZ, "jsdlybzjy", {"|9.5572|"}},
      {"signed rank one sample", 5, "dybzhjy", -1, kR, "jszhjy", {"|2.8021|", "|0.0051|"}},
      {"frequency", 1, "psfbjbtj", -1, kB, "jspsfb", {"|3.8～|3.9|2|", "|4.6～|4.7|32|"}},
      {"binomial probability", 1, "exfb", 0, kB, "jsexfb", {"|6|0.0881|0.1209|0.9672|"}},
      {"binomial interval", 1, "exfb", 1, kB, "jsexfb", {"exfbEdit6=(35.26%,54.74%)"}},
      {"binomial one rate", 1, "exfb", 2, kB, "jsexfb", {"|5.3936|"}},
      {"binomial two rates", 1, "exfb", 3, kB, "jsexfb", {"|1.7445|", "|0.0811|"}},
      {"Poisson probability", 1, "bsfb", 0, kB, "jsbsfb", {"|0|0.367879441171|", "|1|0.367879441171|"}},
      {"Poisson interval", 1, "bsfb", 1, kB, "jsbsfb", {"bsfbEdit5^=(13.0,"}},
      {"Poisson against a rate", 1, "bsfb", 2, kB, "jsbsfb", {"|5.5426|"}},
      {"Poisson two counts", 1, "bsfb", 3, kB, "jsbsfb", {"|2.1909|", "|0.0285|"}},
      {"2x2 cells", 2, "sgb", 0, kC, "jssgbgs", {"|0.9526|", "|0.3759|", "|0.4731|"}},
      {"2x2 event counts", 2, "sgb", 1, kC, "jsfssgs", {"|3.3359|", "|2.686|", "|0.0914|"}},
      {"2x2 rates", 2, "sgb", 2, kC, "jsfslgs", {"|2.4351|", "|2.0461|", "|0.1215|"}},
      {"R x C", 2, "hcl", -1, kC, "jshcl", {"|22.808|"}},
      {"paired 2x2", 2, "pdzl", -1, kC, "jspdzl", {"|0.3636|", "|0.2045|", "|0.5141|"}},
      {"R x R", 2, "rrpdzl", -1, kC, "jsrrpdzl", {"|21.0151|", "|0.0238|"}},
      {"Fisher", 2, "qqgl", -1, kC, "jszjgl", {"|0.0567|", "|0.0445|"}},
      {"chi-square to P", 2, "pzjsq", -1, kC, "jskfpz", {"kfpzEdit3=0.3291"}},
      {"sample size, one mean", 22, "dybjs", -1, kS, "jsybldybjs", {"ybldybjsEdit5=63"}},
      {"sample size, one rate", 22, "dybl", -1, kS, "jsybldybl", {"ybldyblEdit5=189"}},
      {"sample size, two means", 22, "lybjs", -1, kS, "jsybllybjs",
       {"ybllybjsEdit5=81", "ybllybjsEdit6=54"}},
      {"sample size, two rates", 22, "lybl", -1, kS, "jsybllybl",
       {"ybllyblEdit5=167", "ybllyblEdit6=167"}},
      {"random numbers", 23, "jyfbsjs", -1, "sjssltoolbarButton1", "jssjyb", {}},
  };
}

// A typed place of a page: a plain box, an editable list box or a grid cell.
struct Place {
  QLineEdit* edit = nullptr;
  QComboBox* combo = nullptr;
  QTableWidgetItem* cell = nullptr;
  QString text() const { return edit ? edit->text() : combo ? combo->currentText() : cell->text(); }
  void set(const QString& t) const {
    if (edit) edit->setText(t);
    else if (combo) combo->setEditText(t);
    else cell->setText(t);
  }
  QString name() const {
    if (edit) return edit->objectName();
    if (combo) return combo->objectName();
    return QString("%1(%2,%3)").arg(cell->tableWidget()->objectName()).arg(cell->row()).arg(cell->column());
  }
};

}  // namespace

class TypedBoxesTest : public WindowFixture {
  Q_OBJECT

  // Every box the user types into on the page on show, with its text.
  std::vector<Place> places() {
    std::vector<Place> r;
    for (QLineEdit* e : form().findChildren<QLineEdit*>())
      if (e->isVisible() && e->isEnabled() && !e->isReadOnly() && !e->objectName().isEmpty() &&
          !qobject_cast<QComboBox*>(e->parent()) && !e->text().isEmpty())
        r.push_back({e, nullptr, nullptr});
    for (QComboBox* c : form().findChildren<QComboBox*>())
      if (c->isVisible() && c->isEditable() && !c->currentText().isEmpty()) r.push_back({nullptr, c, nullptr});
    for (QTableWidget* g : form().findChildren<QTableWidget*>())
      if (g->isVisible())
        for (int row = 1; row < g->rowCount(); ++row)
          for (int col = 1; col < g->columnCount(); ++col)
            if (auto* it = g->item(row, col); it && !it->text().isEmpty() && (it->flags() & Qt::ItemIsEditable))
              r.push_back({nullptr, nullptr, it});
    return r;
  }

  // What a computation shows: the report, the result boxes and the sheet's
  // first rows (the random numbers).
  QString result() {
    QString s = report();
    for (QLineEdit* e : form().findChildren<QLineEdit*>())
      if (e->isVisible() && e->isReadOnly()) s += "\n" + e->objectName() + "=" + e->text();
    for (int r = 1; r <= 12; ++r)
      for (int c = 1; c <= 3; ++c) s += "\t" + form().sheetCell(c, r);
    return s;
  }
  QString cells() {
    QString r = report();
    r.replace(QRegularExpression("<[^>]+>"), "|");
    r.replace(QRegularExpression("\\|+"), "|");
    return r;
  }
  void open(const Page& p) {
    form().dkwz(p.module);
    trigger(p.sub);
    if (p.tab >= 0) {
      const char* tabs = p.module == 1 ? (QByteArray(p.sub) == "exfb" ? "exfbPageControl1" : "bsfbPageControl1")
                                       : "kfPageControl1";
      form().w<QTabWidget>(tabs)->setCurrentIndex(p.tab);
    }
  }
  // Messages shown, leaving out the random-number page's question before it
  // replaces the sheet's data (answered yes).
  QStringList shown() {
    QStringList r;
    for (const QString& t : rec_->texts)
      if (!t.endsWith("是否继续？")) r << t;
    return r;
  }
  void compute(const Page& p) {
    form().sjybSeed = 7;   // the same random numbers each time
    form().clearjg();
    rec_->clear();
    trigger(p.compute);
  }

 private slots:
  void init() {
    openWindow();
    rec_->answer = QMessageBox::Yes;
    // The user's comma-decimal locale in the C library, see the top.
    QVERIFY2(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"),
             "the de_DE.UTF-8 locale is missing (scripts/test generates it)");
    QCOMPARE(std::string(std::localeconv()->decimal_point), std::string(","));
  }
  void cleanup() {
    std::setlocale(LC_NUMERIC, "C");
    closeWindow();
  }

  void everyPageReadsItsBoxesOneWay() {
    for (const Page& p : pages()) {
      const QByteArray where = QByteArray(p.name) + ": ";
      open(p);
      form().sjybSeed = 7;
      auto* b = form().w<QAbstractButton>(p.example);
      QVERIFY2(b, p.example);
      b->click();
      // valid input with a point is taken, and gives R's figures
      compute(p);
      QVERIFY2(shown().isEmpty(), where + shown().join(" / ").toUtf8());
      for (const QString& f : p.figures) {
        const int eq = f.indexOf('=');
        if (eq < 0) {
          QVERIFY2(cells().contains(f), where + "missing " + f.toUtf8());
        } else {
          const bool prefix = f[eq - 1] == '^';
          const QString box = f.left(prefix ? eq - 1 : eq), want = f.mid(eq + 1);
          const QString got = editText(box.toUtf8().constData());
          QVERIFY2(prefix ? got.startsWith(want) : got == want, where + box.toUtf8() + " = " + got.toUtf8());
        }
      }
      const QString expected = result();
      const std::vector<Place> typed = places();
      QVERIFY2(!typed.empty(), where + "no typed box");

      // blanks and control characters around every value change nothing
      std::vector<QString> texts;
      for (const Place& t : typed) texts.push_back(t.text());
      // (typing into some boxes selects an option, as the frequency table's
      // group count does: the options stay as the example set them)
      std::vector<QRadioButton*> chosen;
      for (QRadioButton* r : form().findChildren<QRadioButton*>())
        if (r->isChecked()) chosen.push_back(r);
      for (size_t i = 0; i < typed.size(); ++i) typed[i].set(QString("\x01 \t") + texts[i] + QString(" \r\n\x1f"));
      for (QRadioButton* r : chosen) r->setChecked(true);
      compute(p);
      QVERIFY2(shown().isEmpty(), where + "refused with blanks around: " + shown().join(" / ").toUtf8());
      // (the count tables' reports show the grid as typed: there the figures count)
      bool grid = false;
      for (const Place& t : typed) grid = grid || t.cell;
      QVERIFY2(grid || result() == expected, where + "a different result with blanks around the values");
      for (const QString& f : p.figures)
        QVERIFY2(!f.startsWith('|') || cells().contains(f), where + "with blanks around: missing " + f.toUtf8());
      for (size_t i = 0; i < typed.size(); ++i) typed[i].set(texts[i]);
      for (QRadioButton* r : chosen) r->setChecked(true);

      // a decimal comma, or a value beyond the double range, in any decimal box is refused
      int decimals = 0;
      for (size_t i = 0; i < typed.size(); ++i) {
        if (!texts[i].contains('.')) continue;
        ++decimals;
        for (const QString& bad : {QString(texts[i]).replace('.', ','), QString("1e400")}) {
          typed[i].set(bad);
          compute(p);
          // refused with the page's message; the frequency table's start
          // value alone falls back to 0 without one (its page says so)
          const bool silent = typed[i].name() == "psEdit4";
          QVERIFY2(silent ? shown().isEmpty() && result() != expected : !shown().isEmpty(),
                   where + typed[i].name().toUtf8() + " took " + bad.toUtf8());
        }
        typed[i].set(texts[i]);
        for (QRadioButton* r : chosen) r->setChecked(true);
      }
      compute(p);
      QVERIFY2(result() == expected, where + "the boxes put back give another result");
      if (QTest::currentTestFailed()) return;
    }
  }

  // Integer boxes take whole numbers only, with the page's message.
  void integerBoxesTakeWholeNumbers() {
    const struct {
      int module;
      const char* sub;
      const char* example;
      const char* compute;
      const char* box;
      const char* message;
    } cases[] = {
        {3, "tjypz", kT, "jstjypz", "tjypzEdit2", "请输入自由度"},
        {3, "dybtjy", kT, "jsdybtjy", "tjydybEdit2", "请输入有效样本量"},
        {4, "dybzjy", kZ, "jsdybzjy", "zjydybEdit3", "请输入有效样本量"},
        {2, "pzjsq", kC, "jskfpz", "kfpzEdit2", "请输入自由度"},
        {2, "qqgl", kC, "jszjgl", "fisherEdit1", "请输入有效整数"},
    };
    for (const auto& c : cases) {
      form().dkwz(c.module);
      trigger(c.sub);
      form().w<QAbstractButton>(c.example)->click();
      const QString whole = editText(c.box);
      for (const QString& bad : {whole + ".0", whole + "e0", QString("1,0")}) {
        setEdit(c.box, bad);
        rec_->clear();
        trigger(c.compute);
        QVERIFY2(rec_->texts.contains(QString::fromUtf8(c.message)),
                 qPrintable(QString(c.box) + " " + bad + ": " + rec_->texts.join(" / ")));
      }
      setEdit(c.box, " +" + whole + "\t");
      rec_->clear();
      trigger(c.compute);
      QVERIFY2(rec_->count() == 0, qPrintable(QString(c.box) + ": " + rec_->last()));
    }
  }

  // Report numbers made through text come out right: the paired rank test's
  // medians, the repeated-measures means, the Friedman q verdicts and the
  // Poisson table.
  void reportNumbersMadeThroughText() {
    form().dkwz(5);
    trigger("pdybzhjy");
    form().w<QAbstractButton>(kR)->click();
    QVERIFY2(cells().contains("|中位数|42.3|89.17|"), qPrintable(cells()));
    trigger("mzhjy");
    form().w<QAbstractButton>(kR)->click();
    QVERIFY2(cells().contains("|频率A-频率B|2|2.1228|P>0.05|"), qPrintable(cells()));
    QVERIFY2(cells().contains("|频率C-频率D|2|2.5474|P>0.05|"), qPrintable(cells()));
    form().dkwz(9);
    trigger("cfcl");
    form().w<QAbstractButton>("fcfxsltoolButton2")->click();
    QVERIFY2(cells().contains("|平均数|8.11|7.89|7.46|6.87|"), qPrintable(cells()));
    form().dkwz(1);
    trigger("bsfb");
    form().w<QTabWidget>("bsfbPageControl1")->setCurrentIndex(0);
    form().w<QAbstractButton>(kB)->click();
    QVERIFY2(cells().contains("|0|0.367879441171|"), qPrintable(cells()));
    QVERIFY(!cells().contains("0,000"));
  }
};

QTEST_MAIN(TypedBoxesTest)
#include "typed_boxes_test.moc"
