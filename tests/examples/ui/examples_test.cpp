// The example buttons pressed through the real main window offscreen: the data
// each one loads, the key figures of the report it runs and the life of the
// note below the report.
//
// Reference figures from R 4.x on the same data sets, computed as the reports
// define them (statistic rounded to 4 decimals before its P value):
//   t.test(x, mu = 3.3) -> t = 1.7730, 2*pt(-1.7730, 34) = 0.0852;
//   2*pt(-1.7748, 34) = 0.0849 (summary t); 2*pnorm(-1.7748) = 0.0759;
//   t.test(before, after, paired = TRUE) -> t = 3.7399, p = 0.0033;
//   t.test(high, low, var.equal = TRUE) -> 7.2221, Welch t = 7.0175;
//   (2.37-1.53)/sqrt(.78^2/106+.45^2/102) = 9.5572;
//   (mean(c1)-mean(c2))/sqrt(var(c1)/55+var(c2)/55) = 1.1128, p = 0.2658;
//   wilcox.test(..., exact = FALSE, correct = FALSE): paired V = 2, p = 0.0251;
//     one sample on round(x - 45.3, 2): z = 2.8021, p = 0.0051; two samples
//     z = 2.1722, p = 0.0298; graded (rep of the frequencies) z = 0.5426, p = 0.5874;
//   kruskal.test: H = 9.74, p = 0.0077; graded three groups H = 20.4576;
//   friedman.test: 15.1519, p = 0.0017; Cochran's Q from its formula 8, pchisq -> 0.0183;
//   runs: z = (R - mu)/sd -> 1.2191 (p 0.2228) and 0.1041 (p 0.9171);
//   var.test: F = 5.4016, p = 0.0071; bartlett.test 1.893, p = 0.3881;
//   anova(lm(abs(x - group mean) ~ group)) (Levene) F = 1.8474, p = 0.177;
//   anova(lm(x ~ group)) F = 6.5244, p = 0.0049; blocks: F = 341.9186 and 2.9332;
//   aov(y ~ g*time + Error(subj/time)): time F = 344.2985, g:time 18.1055, g 5.5268;
//     mauchly.test W = 0.5115; second set: time F = 32.1394, W = 0.038;
//   lm(lsm ~ bmi): a = -1.0159, b = 0.2922, F = 31.5854, t = 5.6201, R2 = 0.637;
//   lm(Y ~ X1+X2+X3+X4): 5.9433, 0.1424, 0.3515, -0.2706, 0.6382, F = 8.2778, R2 = 0.6008;
//   cor.test: r = 0.8009, p = 0.0031; cor(method = "spearman") 0.8995, "kendall" 0.7353;
//   mean/sd: 4.3176/1.2868 and 5.144/0.6876; table(cut(rbc, seq(3.8, 6, 0.2), right = FALSE));
//   skewness and kurtosis z 0.9856 and 0.6363;
//   dbinom(6, 10, .8) = 0.0881, pbinom 0.1209, 1 - pbinom(5) = 0.9672;
//   binom.test(45, 100)$conf.int = (0.3503, 0.5527); (117/180-.45)/sqrt(.45*.55/180) = 5.3936;
//   pooled two-rate z = 1.7445, p = 0.0811; dpois(0:1, 1) = 0.367879441171;
//   poisson.test(21)$conf.int = (12.9993, 32.1007); (123-75)/sqrt(75) = 5.5426;
//   (8-4)/sqrt(32/16+12/9) = 2.1909, p = 0.0285;
//   chisq.test(2x2): 0.9526, corrected 0.3759, fisher.test p = 0.4731;
//   chisq.test(3x2) = 22.808; mcnemar.test 0.3636, corrected 0.2045, kappa 0.5141;
//   mcnemar.test(3x3) (Bowker) 21.0151, df 3, kappa 0.0238; fisher.test p = 0.0567,
//   alternative = "greater" 0.0445; pchisq(0.9526, 1, lower.tail = FALSE) = 0.3291;
//   event counts 35/55 and 28/60: chisq.test 3.3359, corrected 2.686, fisher 0.0914;
//   rates 50% of 100 and 60% of 150: 2.4351, corrected 2.0461, fisher 0.1215;
//   sample sizes ceiling(((qnorm(.975)+qnorm(.9))*12/5)^2 + qnorm(.975)^2/2) = 63 and
//   the two-means, one-rate and two-rates formulas -> 81+54, 189, 167+167;
//   survfit(Surv(t, e) ~ 1): S = 0.4304 (se 0.1041) at 17, 0.1614 (0.1293) at 44;
//   actuarial life table S = 0.8114 (se 0.008) and 0.1405 (0.0137) at the ends;
//   survdiff(Surv(t, e) ~ g) log-rank 8.7539, p = 0.0031; Breslow (weights n_i,
//   its U^2/V written out) 5.0956, p = 0.024;
//   hclust(dist(X), "average")$height 1.5786 (15 with 25) ... 11.9296;
//   hclust(as.dist(1 - cor(X)), "average")$height 0.2501 (X1 with X7) ... 0.9522.
#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>
#include <QRegularExpression>
#include <QTest>

#include "app/ui/sheet_model.h"
#include "app/ui/sheet_view.h"
#include "support/window_fixture.h"

namespace {

struct Cell {
  int col, row;
  const char* text;
};

struct Case {
  const char* name;
  int module;
  const char* sub;          // the sub-procedure action
  const char* button;
  const char* tabs;         // tab control chosen first (or nullptr)
  int tab;
  std::vector<Cell> cells;  // sheet cells as loaded
  std::vector<int> ticked;  // ticked columns afterwards (empty: not checked)
  QStringList figures;      // report rows holding the key figures
  QString note;             // a fragment of the note (empty: none)
  const char* radio = nullptr;   // page choice ticked before the press
};

const char* kT = "tjysltoolbarButton1";
const char* kZ = "zjysltoolButton1";
const char* kR = "zhjysltoolButton1";

// Cases whose report takes a note: the rows below are the report's own cells.
std::vector<Case> cases() {
  return {
      {"t summary", 3, "dybtjy", kT, nullptr, 0, {}, {},
       {"|t|1.7748|", "|0.0849|"}, "平均出生体重为3.42kg，标准差为0.40kg"},
      {"t raw", 3, "dybtjyyszl", kT, nullptr, 0,
       {{1, 1, "难产新生儿体重"}, {1, 2, "3.90"}, {1, 36, "3.05"}}, {1, 2},
       {"|1.773|", "|0.0852|"}, "难产儿出生体重与一般新生儿体重有无差异"},
      {"t paired", 3, "pdybtjy", kT, nullptr, 0,
       {{1, 1, "饮用前"}, {2, 1, "饮用后"}, {2, 11, "3.2"}, {2, 13, "5.1"}}, {1, 2},
       {"|3.7399|", "|0.0033|"}, "心肌血流量"},
      {"t independent", 3, "dlybtjy", kT, nullptr, 0,
       {{1, 13, "43"}, {1, 14, ""}, {2, 14, "36"}}, {1, 2},
       {"|7.2221|", "|7.0175|"}, "方差不齐用t'检验"},
      {"Z summary", 4, "dybzjy", kZ, nullptr, 0, {}, {},
       {"|1.7748|", "|0.0759|"}, "标准差为0.40kg，从该地难产儿"},
      {"Z raw uses the known SD", 4, "dybyszlzjy", kZ, nullptr, 0, {{1, 36, "3.05"}}, {},
       {"|1.7748|", "|0.0759|"}, "难产儿出生体重与一般新生儿体重有无差异"},
      {"Z two summaries", 4, "dlybzjy", kZ, nullptr, 0, {}, {}, {"|9.5572|"},
       "两组数据如表(mmol/L)"},
      {"Z two raw", 4, "dlybyszlzjy", kZ, nullptr, 0, {{1, 56, "2.37"}, {2, 56, "2.72"}}, {1, 2},
       {"|1.1128|", "|0.2658|"}, "各选55例患者"},
      {"signed rank paired", 5, "pdybzhjy", kR, nullptr, 0, {{2, 7, "192.75"}}, {1, 2},
       {"|T|2|", "|0.0251|"}, "白癜风病人的IL-6指标"},
      {"signed rank one sample", 5, "dybzhjy", kR, nullptr, 0, {{1, 13, "87.37"}}, {},
       {"|2.8021|", "|0.0051|"}, "中位数为45.30μmol/L"},
      {"rank sum two samples", 5, "dlybzhjy", kR, nullptr, 0, {{1, 11, "96"}, {1, 12, ""}, {2, 15, "48"}},
       {1, 2}, {"|2.1722|", "|0.0298|"}, "有无淋巴细胞转移的胃癌患者"},
      {"graded two groups", 5, "djzlzhjy", kR, nullptr, 0, {{1, 2, "65"}, {2, 5, "11"}}, {1, 2},
       {"|0.5426|", "|0.5874|", "|控制|65|42|107|"},
       "两种不同类型小儿肺炎"},
      {"Kruskal-Wallis", 5, "hzhjy", kR, nullptr, 0, {{1, 5, "46.0"}, {2, 2, "16.0"}}, {1, 2, 3},
       {"|H|9.74|", "|0.0077|"}, "每批用200只活钉螺"},
      {"Friedman", 5, "mzhjy", kR, nullptr, 0, {{4, 9, "10.8"}}, {1, 2, 3, 4},
       {"|15.1519|", "|0.0017|"}, "4种不同频率声音刺激"},
      {"Cochran Q", 6, "eflkklqjy", "kklqjyslButton1", nullptr, 0,
       {{1, 1, "止痛药A"}, {3, 21, "1"}, {3, 22, ""}}, {1, 2, 3},
       {"|Cochran Q|8|", "|0.0183|"}, "并得出结论：至少有一种止痛药的疗效与其他止痛药不同。"},
      {"runs of categories", 7, "eflycjy", "ycjysltoolButton1", nullptr, 0, {{1, 2, "阴性"}, {1, 15, "阳性"}},
       {}, {"|1.2191|", "|0.2228|"}, "检验阴性和阳性出现是否有随机性。"},
      {"runs of numbers", 7, "szblycjy", "ycjysltoolButton1", nullptr, 0, {{1, 13, "18"}}, {},
       {"|0.1041|", "|0.9171|"}, "检验12个月某疾病发病人数"},
      {"F test of variances", 8, "fjy", "fcqxjysltoolButton1", nullptr, 0, {{2, 14, "36"}}, {1, 2},
       {"|5.4016|", "|0.0071|"}, "方差是否相等"},
      {"Bartlett", 8, "bartlett", "fcqxjysltoolButton1", nullptr, 0, {{3, 11, "35.6"}}, {1, 2, 3},
       {"|1.893|", "|0.3881|"}, "进行方差齐性检验"},
      {"Levene", 8, "Levene", "fcqxjysltoolButton1", nullptr, 0, {{3, 11, "35.6"}}, {1, 2, 3},
       {"|1.8474|", "|0.177|"}, "进行方差齐性检验"},
      {"one-way ANOVA", 9, "wqsjsj", "fcfxsltoolButton1", nullptr, 0, {{2, 2, "40.0"}, {3, 11, "35.6"}},
       {1, 2, 3}, {"|6.5244|", "|0.0049|", "SNK-q"}, "试问不同剂量组的部分凝血活酶时间有无不同？"},
      {"randomized blocks", 9, "sjqzsj", "fcfxsltoolButton1", nullptr, 0, {{3, 4, "149.0"}, {3, 11, "124.3"}},
       {1, 2, 3}, {"|341.9186|", "|2.9332|", "SNK-q"}, "按照窝别把大鼠分成10个区组"},
      {"repeated measures with groups", 9, "cfcl", "fcfxsltoolButton1", nullptr, 0,
       {{1, 16, "C"}, {2, 16, "15"}, {3, 6, "21.90"}, {7, 16, "25.31"}}, {1, 2, 3, 4, 5, 6, 7},
       {"|344.2985|", "|18.1055|", "|5.5268|", "|0.5115|"},
       "&nbsp;&nbsp;&nbsp;&nbsp;某研究者欲比较治疗厌食症"},
      {"repeated measures, second set", 9, "cfcl", "fcfxsltoolButton2", nullptr, 0,
       {{1, 1, "治疗前"}, {4, 9, "6.72"}}, {1, 2, 3, 4},
       {"|32.1394|", "|0.038|"}, "4个时间点糖尿病患者的糖化血红蛋白含量"},
      {"simple regression", 10, "yyxxhg", "hgfxsltoolButton1", nullptr, 0, {{1, 21, "19.68"}}, {1, 2},
       {"|Y=-1.0159+0.2922X|", "|31.5854|", "|5.6201|", "|0.637|"}, "肝脏硬度指数LSM"},
      {"multiple regression", 10, "dyxxhg", "hgfxsltoolButton1", nullptr, 0, {{5, 28, "10.4"}, {4, 9, "11.5"}},
       {1, 2, 3, 4, 5}, {"|Y=5.9433+0.1424X|1|+0.3515X|2|-0.2706X|3|+0.6382X|4|", "|4，22|", "|8.2778|",
                         "|0.6008|"}, "多元线性回归方程"},
      {"Pearson", 11, "perxxg", "xgfxsltoolButton1", nullptr, 0, {{1, 12, "166"}}, {1, 2},
       {"|0.8009|", "|0.0031|"}, "身高与前臂长之间的相关系数"},
      {"Spearman", 11, "spermxg", "xgfxsltoolButton1", nullptr, 0, {{1, 4, "0.20"}, {2, 16, "33.95"}}, {1, 2},
       {"|0.8995|"}, "作等级相关分析"},
      {"Kendall", 11, "kderxg", "xgfxsltoolButton1", nullptr, 0, {{1, 4, "0.20"}}, {1, 2},
       {"|0.7353|"}, "作等级相关分析"},
      {"normality", 1, "ztfbjbtj", "jbtjslButton1", nullptr, 0, {{1, 141, "4.22"}}, {1},
       {"|0.9856|", "|0.6363|"}, ""},
      {"binomial probability", 1, "exfb", "jbtjslButton1", "exfbPageControl1", 0, {}, {},
       {"|6|0.0881|0.1209|0.9672|"}, "有6人、7人和8人获得通过的概率"},
      {"binomial one rate", 1, "exfb", "jbtjslButton1", "exfbPageControl1", 2, {}, {},
       {"|5.3936|"}, "治愈117例"},
      {"binomial two rates", 1, "exfb", "jbtjslButton1", "exfbPageControl1", 3, {}, {},
       {"|1.7445|", "|0.0811|"}, "颈椎病发病的性别差异"},
      {"Poisson probability", 1, "bsfb", "jbtjslButton1", "bsfbPageControl1", 0, {}, {},
       {"|0|0.367879441171|", "|1|0.367879441171|"}, ""},
      {"Poisson against a rate", 1, "bsfb", "jbtjslButton1", "bsfbPageControl1", 2, {}, {},
       {"|5.5426|"}, "发生率为3‰"},
      {"Poisson two counts", 1, "bsfb", "jbtjslButton1", "bsfbPageControl1", 3, {}, {},
       {"|2.1909|", "|0.0285|"}, "对甲地区连续观察了4年"},
      {"2x2 cells", 2, "sgb", "kfsltoolButton1", nullptr, 0, {}, {},
       {"|0.9526|", "|0.3759|", "|0.4731|"},
       "<tr><td>胞磷胆碱组</td><td>25</td><td>3</td><td>28</td></tr>"},
      {"2x2 event counts", 2, "sgb", "kfsltoolButton1", "kfPageControl1", 1, {}, {},
       {"|3.3359|", "|2.686|", "|0.0914|"}, ""},
      {"2x2 rates", 2, "sgb", "kfsltoolButton1", "kfPageControl1", 2, {}, {},
       {"|2.4351|", "|2.0461|", "|0.1215|"}, ""},
      {"R x C", 2, "hcl", "kfsltoolButton1", nullptr, 0, {}, {}, {"|22.808|"},
       "<tr><td>中西医结合组</td><td>59</td><td>15</td><td>74</td></tr>"},
      {"paired 2x2", 2, "pdzl", "kfsltoolButton1", nullptr, 0, {}, {},
       {"|0.3636|", "|0.2045|", "|0.5141|"},
       "<tr><td colspan=\"2\" rowspan=\"2\">A培养基</td><td colspan=\"2\">B培养基</td><td rowspan=\"2\">合计</td></tr>"},
      {"R x R", 2, "rrpdzl", "kfsltoolButton1", nullptr, 0, {}, {}, {"|21.0151|", "|0.0238|"},
       "<tr><td colspan=\"2\">+++</td><td>35</td><td>17</td><td>25</td><td>77</td></tr>"},
      {"Fisher", 2, "qqgl", "kfsltoolButton1", nullptr, 0, {}, {}, {"|0.0567|", "|0.0445|"},
       "<tr><td>预防注射组</td><td>2</td><td>6</td><td>8</td></tr>"},
      {"Kaplan-Meier raw", 12, "kmscl", "scfxsltoolButton1", nullptr, 0,
       {{1, 1, "生存时间"}, {1, 24, "59"}, {2, 14, "0"}, {3, 2, ""}}, {1, 2},
       {"|17|0.1|0.9|0.4304|0.1041|", "|44|0.5|0.5|0.1614|0.1293|"}, "试计算甲组的生存率与标准误。", "scfxRadioButton1"},
      {"Kaplan-Meier summarised", 12, "kmscl", "scfxsltoolButton1", nullptr, 0,
       {{2, 1, "死亡数"}, {1, 18, "44"}, {3, 17, "1"}, {1, 20, ""}}, {1, 2, 3},
       {"|17|0.1|0.9|0.4304|0.1041|", "|44|0.5|0.5|0.1614|0.1293|"}, "试计算甲组的生存率与标准误。", "scfxRadioButton2"},
      {"life table", 12, "smbf", "scfxsltoolButton1", nullptr, 0, {{1, 17, "15~"}, {3, 17, "20"}}, {1, 2, 3},
       {"|0.8114|0.008|", "|0.1405|0.0137|"}, "男性心绞痛患者2418例"},
      {"survival comparison", 12, "sclbj", "scfxsltoolButton1", nullptr, 0,
       {{4, 1, "乙组生存时间"}, {4, 15, "18"}, {4, 16, ""}, {1, 19, "59"}}, {1, 2, 3, 4, 5, 6},
       {"|卡方值|8.7539|5.0956|", "|0.0031|0.024|"}, "试比较甲、乙两种手术方式的生存率有无差别。"},
      {"clustering samples", 13, "ypjlfx", "jlfxsltoolButton1", nullptr, 0,
       {{1, 1, ""}, {2, 1, "X1"}, {1, 32, "新疆"}, {8, 2, "15.10"}, {3, 4, "0.15"}}, {1, 2, 3, 4, 5, 6, 7, 8},
       {"|1|32|1.5786|15,25|", "|30|61|11.9296|"}, ""},
      {"clustering variables", 13, "bljlfx", "jlfxsltoolButton1", nullptr, 0, {{4, 10, "10.99"}},
       {1, 2, 3, 4, 5, 6, 7, 8}, {"|1|8|0.2501|1,7|", "|6|13|0.9522|"}, ""},
  };
}

}  // namespace

class ExamplesTest : public WindowFixture {
  Q_OBJECT

  void choose(const Case& c) {
    form().dkwz(c.module);
    trigger(c.sub);
    if (c.tabs) form().w<QTabWidget>(c.tabs)->setCurrentIndex(c.tab);
    if (c.radio) check(c.radio, true);
  }
  void press(const char* button) {
    auto* b = form().w<QAbstractButton>(button);
    QVERIFY2(b, button);
    b->click();
  }
  int occurrences(const QString& text) { return report().count(text); }
  // The report's cells as "|"-separated texts, whatever their spans.
  QString cells() {
    QString r = report();
    r.replace(QRegularExpression("<[^>]+>"), "|");
    r.replace(QRegularExpression("\\|+"), "|");
    return r;
  }

 private slots:
  void init() { openWindow(); }
  void cleanup() { closeWindow(); }

  // Every data set: the cells and ticks as loaded, the report's key figures
  // and the note once below it, and no note left pending.
  void everyExample() {
    for (const Case& c : cases()) {
      choose(c);
      rec_->clear();
      press(c.button);
      const QString where = QString(c.name) + ": ";
      QVERIFY2(rec_->count() == 0, qPrintable(where + rec_->last()));
      for (const Cell& cell : c.cells)
        QVERIFY2(form().sheetCell(cell.col, cell.row) == QString::fromUtf8(cell.text),
                 qPrintable(where + QString("C%1 row %2 = %3").arg(cell.col).arg(cell.row)
                                        .arg(form().sheetCell(cell.col, cell.row))));
      if (!c.ticked.empty()) {
        QVERIFY2(form().tickedColumns() == c.ticked, qPrintable(where + "ticked columns"));
      }
      for (const auto& f : c.figures) QVERIFY2(cells().contains(f), qPrintable(where + "missing " + f));
      // The data set's column names show whole in the sheet ("病毒性肺炎", not "病毒性…").
      for (int col = 1; col < form().sheetColCount(); ++col) {
        const QString name = form().sheetCell(col, 1);
        if (name.isEmpty()) continue;
        const int need = form().SGrid3->fontMetrics().horizontalAdvance(name) + 6;
        const int width = form().SGrid3->horizontalHeader()->sectionSize(col - 1);
        QVERIFY2(width >= need, qPrintable(where + QString("C%1 \"%2\" %3 pixels wide, needs %4")
                                                     .arg(col).arg(name).arg(width).arg(need)));
      }
      if (!c.note.isEmpty())
        QVERIFY2(occurrences(c.note) == 1, qPrintable(where + "note not once: " + c.note));
      QVERIFY2(form().env.example_note.empty(), qPrintable(where + "note left pending"));
    }
  }

  // Pressing an example twice gives the same report with its note once, and
  // nothing of an earlier data set or of the user stays in the cells it reads.
  void pressingTwiceGivesTheSameReport() {
    const struct {
      int module;
      const char* sub;
      const char* button;
    } twice[] = {{3, "dlybtjy", kT},           {5, "djzlzhjy", kR},
                 {9, "cfcl", "fcfxsltoolButton1"}, {10, "dyxxhg", "hgfxsltoolButton1"},
                 {2, "hcl", "kfsltoolButton1"},  {2, "rrpdzl", "kfsltoolButton1"},
                 {1, "exfb", "jbtjslButton1"},     {12, "sclbj", "scfxsltoolButton1"},
                 {13, "ypjlfx", "jlfxsltoolButton1"}};
    for (const auto& t : twice) {
      form().dkwz(t.module);
      trigger(t.sub);
      press(t.button);
      const QString first = report();
      press(t.button);
      QVERIFY2(report() == first, t.sub);
    }
    // the repeated-measures data after a longer set: no cells of the first remain
    form().dkwz(9);
    trigger("cfcl");
    press("fcfxsltoolButton1");
    press("fcfxsltoolButton2");
    QCOMPARE(form().sheetCell(5, 2), QString());
    QCOMPARE(form().sheetCell(1, 10), QString());
    QCOMPARE(form().sheetRowsHoldingData(), 10);
  }

  // The user's own data in other cells: the example asks before it empties the
  // sheet; agreeing leaves nothing of the user's data, refusing keeps it all and
  // loads nothing.
  void userDataIsClearedOnlyWhenAgreed() {
    for (const bool agree : {false, true}) {
      closeWindow();
      openWindow();
      rec_->answer = agree ? QMessageBox::Yes : QMessageBox::No;
      fillColumn(2, {"99", "98", "97", "96", "95", "94", "93", "92", "91", "90", "89", "88", "87", "86"});
      form().SGrid3->model()->setData(form().SGrid3->model()->index(14, 3), "7");   // typed by the user
      form().dkwz(3);
      trigger("dybtjyyszl");
      rec_->clear();
      press(kT);
      QCOMPARE(rec_->count(), 1);
      if (!agree) {
        QCOMPARE(form().sheetCell(2, 2), QString("99"));
        QCOMPARE(form().sheetCell(1, 2), QString());
        QVERIFY(form().env.example_note.empty());
        continue;
      }
      QCOMPARE(form().sheetCell(1, 2), QString("3.90"));
      QCOMPARE(form().sheetCell(2, 2), QString());
      QCOMPARE(form().sheetCell(4, 15), QString());
      QVERIFY(cells().contains("|1.773|"));   // one column: C2 is empty
      // a second example needs no question: the sheet holds the program's data
      rec_->clear();
      press(kT);
      QCOMPARE(rec_->count(), 0);
    }
  }

  // A cell being typed into when the button is pressed: its text is taken
  // before the sheet is emptied (with the question), so it never lands in the
  // example's data afterwards.
  void openCellEditor() {
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f_.get()));
    form().dkwz(3);
    trigger("dybtjyyszl");
    auto* view = form().SGrid3;
    const QModelIndex idx = view->model()->index(4, 0);   // C1, data row 4
    view->setFocus();
    view->setCurrentIndex(idx);
    view->edit(idx);
    auto* ed = qobject_cast<QLineEdit*>(view->indexWidget(idx));
    QVERIFY(ed);
    ed->setText("777");
    rec_->answer = QMessageBox::Yes;
    rec_->clear();
    press(kT);
    QCOMPARE(rec_->count(), 1);   // the typed text made the sheet unsaved
    QVERIFY(!view->indexWidget(idx));   // the editor is closed
    view->setCurrentIndex(view->model()->index(10, 3));
    QCOMPARE(form().sheetCell(1, 6), QString("3.99"));
    QVERIFY(cells().contains("|1.773|"));
  }

  // A sheet set to fewer rows and columns than a data set needs grows to fit.
  void sheetGrowsToFit() {
    form().setSheetRowCountKeepingData(4);
    form().SGrid3Model->setColCountAll(3);
    form().dkwz(10);
    trigger("dyxxhg");
    press("hgfxsltoolButton1");
    QVERIFY(form().sheetRowCount() >= 29);
    QVERIFY(form().sheetColCount() >= 6);
    QCOMPARE(form().sheetCell(5, 28), QString("10.4"));
    QVERIFY(cells().contains("|8.2778|"));
    QCOMPARE(form().SGrid3->horizontalHeader()->sectionSize(2), 100);
    // the 55 rows of the Z-test set after a sheet of 4 rows
    form().setSheetRowCountKeepingData(4);
    form().dkwz(4);
    trigger("dlybyszlzjy");
    press(kZ);
    QCOMPARE(form().sheetCell(2, 56), QString("2.72"));
    QVERIFY(cells().contains("|1.1128|"));
  }

  // The R x C and R x R examples size their grids whatever the user had made
  // of them, so the table and the report are those of the data set.
  void tableExamplesSizeTheirGrids() {
    form().dkwz(2);
    trigger("rrpdzl");
    setEdit("rrEdit1", "5");
    form().rrUpDown1Click();
    auto* rr = form().w<QTableWidget>("SGrid2");
    rr->setItem(5, 5, new QTableWidgetItem("9"));
    press("kfsltoolButton1");
    // three categories, the totals row and column written back by the computation
    QCOMPARE(rr->rowCount(), 5);
    QCOMPARE(rr->columnCount(), 5);
    QCOMPARE(rr->item(3, 1)->text(), QString("35"));
    QCOMPARE(editText("rrEdit1"), QString("3"));
    QVERIFY(cells().contains("|21.0151|"));

    trigger("hcl");
    check("hclRadioButton2", true);
    setEdit("hclEdit1", "6");
    form().UpDown1Click();
    press("kfsltoolButton1");
    auto* rc = form().w<QTableWidget>("SGrid1");
    QVERIFY(form().w<QAbstractButton>("hclRadioButton1")->isChecked());
    QCOMPARE(rc->item(3, 1)->text(), QString("59"));
    QVERIFY(rc->rowCount() <= 5);   // three rows, the totals row added by the test
    QVERIFY(cells().contains("|22.808|"));
  }

  // The note of a refused computation stays pending and shows once below the
  // next report that takes notes, also in another module.
  void pendingNoteAfterRefusal() {
    form().dkwz(3);
    trigger("dybtjyyszl");
    press(kT);
    const QString note = "&nbsp;&nbsp;难产儿出生体重与一般新生儿体重有无差异";
    QVERIFY(report().contains(note));
    // the user edits the data and computes again: no note
    trigger("jstjy");
    QVERIFY(!report().contains(note));
    // an example whose computation refuses: the box it reads holds no number
    form().dkwz(3);
    trigger("dybtjyyszl");
    rec_->answer = QMessageBox::Yes;
    form().env.example_note = note.toStdString();
    setEdit("tjyEdit1", "");
    trigger("jstjy");
    QCOMPARE(rec_->count(), 1);
    QCOMPARE(QString::fromStdString(form().env.example_note), note);
    // reports that take no note leave it pending: t P calculator, sample size
    trigger("tjypz");
    press(kT);
    QCOMPARE(editText("tjypzEdit3"), QString("0.0852"));
    form().dkwz(22);
    trigger("dybjs");
    press("yblgssltoolButton1");
    QVERIFY(report().contains("<td>63</td>"));
    QCOMPARE(QString::fromStdString(form().env.example_note), note);
    // the chi-square code 2 example has no note of its own: the pending one shows once
    form().dkwz(2);
    trigger("sgb");
    form().w<QTabWidget>("kfPageControl1")->setCurrentIndex(1);
    QCOMPARE(form().kfjy_mode, 2);
    press("kfsltoolButton1");
    QCOMPARE(occurrences(note), 1);
    QVERIFY(form().env.example_note.empty());
    press("kfsltoolButton1");
    QCOMPARE(occurrences(note), 0);
  }

  // Examples that fill page boxes leave the sheet and the chooser alone, and
  // examples without a data set change nothing but what they restore.
  void pageExamplesAndCodesWithoutData() {
    fillColumn(1, {"1", "2", "3"}, "mine");
    form().setSheetUnchanged();
    const std::vector<int> ticks = form().tickedColumns();
    const struct {
      int module;
      const char* sub;
      const char* button;
      const char* box;
      const char* value;
    } pages[] = {{2, "pzjsq", "kfsltoolButton1", "kfpzEdit3", "0.3291"},
                 {2, "sgb", "kfsltoolButton1", "sgbgsEdit5", "6"},
                 {3, "dybtjy", kT, "tjydybEdit3", "3.42"},
                 {4, "dlybzjy", kZ, "zjydlybEdit6", "0.45"},
                 {1, "exfb", "jbtjslButton1", "exfbEdit3", "6"},
                 {22, "lybjs", "yblgssltoolButton1", "ybllybjsEdit7", "1.5"}};
    for (const auto& p : pages) {
      form().dkwz(p.module);
      trigger(p.sub);
      press(p.button);
      QVERIFY2(editText(p.box) == p.value, p.box);
      QCOMPARE(form().sheetCell(1, 1), QString("mine"));
      QCOMPARE(form().sheetCell(1, 4), QString("3"));
      QVERIFY2(form().tickedColumns() == ticks, p.sub);
    }
    QVERIFY(report().contains("<td>81+54</td>"));
    // binomial interval and Poisson interval go into their boxes
    form().dkwz(1);
    trigger("exfb");
    form().w<QTabWidget>("exfbPageControl1")->setCurrentIndex(1);
    press("jbtjslButton1");
    // normal approximation with the rounded standard error:
    // R 0.45 + c(-1, 1) * round(qnorm(.975), 4) * round(sqrt(.45 * .55 / 100), 4)
    QCOMPARE(editText("exfbEdit6"), QString("(35.26%,54.74%)"));
    trigger("bsfb");
    form().w<QTabWidget>("bsfbPageControl1")->setCurrentIndex(1);
    press("jbtjslButton1");
    // lower bound qchisq(0.025, 42) / 2 = 12.9993
    QVERIFY2(editText("bsfbEdit5").startsWith("(13.0,"), qPrintable(editText("bsfbEdit5")));

    // chi-square "批量计算" and "示例2" in a design without a data set: no note, no report
    form().clearjg();
    form().dkwz(2);
    trigger("pljs");
    press("kfsltoolButton1");
    form().dkwz(9);
    trigger("wqsjsj");
    form().tickColumn(3, true);
    press("fcfxsltoolButton2");
    QVERIFY(form().env.example_note.empty());
    QCOMPARE(report(), QString());
    QCOMPARE(form().tickedColumns(), (std::vector<int>{1, 2}));
    QCOMPARE(form().sheetCell(1, 1), QString("mine"));

    // the cluster data are loaded whatever the sub-procedure, computed only for
    // the two clusterings
    form().dkwz(13);
    form().jlfx_mode = 0;
    form().clearjg();
    press("jlfxsltoolButton1");
    QCOMPARE(form().sheetCell(1, 2), QString("北京"));
    QCOMPARE(report(), QString());
  }

  // The random-number example sets the page's parameters and runs the
  // generator (which asks before replacing data); it takes no note.
  void randomNumbers() {
    form().env.example_note = "pending";
    form().dkwz(23);
    trigger("tfbsjs");
    setEdit("sjybEdit3", "7");
    press("sjssltoolbarButton1");
    QCOMPARE(editText("sjybEdit1"), QString("50"));
    QCOMPARE(editText("sjybEdit3"), QString("7"));   // t has one parameter: left as it was
    QCOMPARE(form().sheetCell(2, 51).isEmpty(), false);
    QCOMPARE(form().sheetCell(1, 52), QString());
    QCOMPARE(form().sheetCell(3, 2), QString());
    int longest = 0;   // four decimals at most, trailing zeros dropped
    for (int r = 2; r <= 51; ++r) longest = std::max<int>(longest, form().sheetCell(1, r).section('.', 1).size());
    QCOMPARE(longest, 4);
    trigger("ztfbsjs");
    rec_->answer = QMessageBox::No;
    rec_->clear();
    press("sjssltoolbarButton1");
    QCOMPARE(rec_->count(), 1);              // the generator asks before replacing the data
    QCOMPARE(editText("sjybEdit3"), QString("5"));
    QCOMPARE(form().sheetCell(1, 52), QString());   // refused: the sheet keeps the t sample
    QCOMPARE(form().env.example_note, std::string("pending"));
  }

  // The comparison example gives its six columns the width 90.
  void survivalColumnWidths() {
    form().dkwz(12);
    trigger("sclbj");
    press("scfxsltoolButton1");
    for (int c = 0; c < 6; ++c) QCOMPARE(form().SGrid3->horizontalHeader()->sectionSize(c), 90);
  }

  // The basic-statistics examples: descriptive statistics on two columns of 25,
  // the frequency table of 140 values in classes 0.20 wide from 3.80.
  void basicStatistics() {
    form().setSheetRowCountKeepingData(300);
    form().dkwz(1);
    trigger("tjljbtj");
    press("jbtjslButton1");
    QCOMPARE(form().tickedColumns(), (std::vector<int>{1, 2}));
    QCOMPARE(form().sheetCell(1, 20), QString("4.90"));
    QCOMPARE(form().SGrid3->horizontalHeader()->sectionSize(0), 135);
    expectInReport({"<td>4.32</td><td>5.14</td>", "<td>1.29</td><td>0.69</td>", "<td>4.46</td><td>5</td>"});
    trigger("psfbjbtj");
    press("jbtjslButton1");
    QCOMPARE(form().sheetRowCount(), 142);
    QCOMPARE(form().tickedColumns(), (std::vector<int>{1}));
    QCOMPARE(form().sheetCell(1, 1), QString("红细胞数(×10^12/L)"));
    QCOMPARE(form().sheetCell(2, 2), QString());
    QCOMPARE(editText("psEdit2"), QString("0.20"));
    QCOMPARE(editText("psEdit4"), QString("3.80"));
    // class counts 2 6 11 25 32 27 17 13 4 2 1
    expectInReport({"<td>3.8～</td><td>3.9</td><td>2</td>", "<td>4.6～</td><td>4.7</td><td>32</td>",
                    "<td>1</td><td>140</td>"});
  }

  // Page options the repeated-measures examples set: "示例1" names the group
  // and subject columns and ticks LSD, "示例2" has neither; both name the factor.
  void repeatedMeasuresOptions() {
    form().dkwz(9);
    trigger("cfcl");
    check("cfcllsdCheckBox1", false);
    setEdit("cfclEdit1", "时间点");
    press("fcfxsltoolButton1");
    QCOMPARE(form().w<QComboBox>("cfclComboBox1")->currentText(), QString("C1"));
    QCOMPARE(form().w<QComboBox>("cfclComboBox2")->currentText(), QString("C2"));
    QVERIFY(form().w<QAbstractButton>("cfcllsdCheckBox1")->isChecked());
    QCOMPARE(editText("cfclEdit1"), QString("治疗时间"));
    // LSD: R mean(rowMeans(W)[1:5]) - mean(rowMeans(W)[11:15]) = -1.4104,
    // sqrt(2 * 2.259386 / (5 * 5)) = 0.4251
    QVERIFY(cells().contains("|A-C|-1.4104|0.4251|"));
    press("fcfxsltoolButton2");
    QCOMPARE(form().w<QComboBox>("cfclComboBox1")->currentText(), QString("无"));
    QCOMPARE(form().w<QComboBox>("cfclComboBox2")->currentText(), QString("无"));
    QVERIFY(!form().w<QAbstractButton>("cfcllsdCheckBox1")->isChecked());
    QCOMPARE(editText("cfclEdit1"), QString("治疗时间"));
  }

  // The binomial comparison with a rate reads 117 as a count even after the
  // user chose to type a rate.
  void binomialCountChoice() {
    form().dkwz(1);
    trigger("exfb");
    form().w<QTabWidget>("exfbPageControl1")->setCurrentIndex(2);
    check("exfbyblRadioButton2", true);
    press("jbtjslButton1");
    QVERIFY(form().w<QAbstractButton>("exfbyblRadioButton1")->isChecked());
    QVERIFY(cells().contains("|5.3936|"));
  }

  // The three-group graded set goes with the page's "多样本" choice.
  void gradedThreeGroups() {
    form().dkwz(5);
    trigger("djzlzhjy");
    check("zhjyRadioButton2", true);
    press(kR);
    QCOMPARE(form().tickedColumns(), (std::vector<int>{1, 2, 3}));
    QCOMPARE(form().sheetCell(3, 1), QString("中西医结合组"));
    QCOMPARE(form().SGrid3->horizontalHeader()->sectionSize(2), 100);
    QVERIFY2(report().contains("20.4576"), qPrintable(report()));
    QCOMPARE(occurrences("三种方案治疗急性无黄疸型病毒肝炎254例"), 1);
  }
};

QTEST_MAIN(ExamplesTest)
#include "examples_test.moc"
