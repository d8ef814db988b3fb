// The sixteen modules and their sub-procedures.
#include "app/ui/nav_pages.h"

namespace nav {

// Master table that the menus, tool bars and runModule are driven by. The number is an identifier
// and not an index, as it jumps from 13 to 22, so rows are reached through findModule. It also
// indexes submenu_pos, which navInit fills up to 50. A row without status texts leaves the status
// bar alone in runModule, and runSub sets the texts for those modules. A row without a menu
// caption, module 31, gets no submenu because its entries go straight into the chart menu. The
// last flag tells runModule whether to bring the first report tab forward.
const std::vector<Module>& modules() {
  // A new row also needs a case in moduleModeVar and a place in the button order of
  // navBuildModules, because both results are used without a null check.
  static const std::vector<Module> m = {
      {1, "jbtj", "基本统计", "jbtjButton1", "基本统计", 0, nullptr, nullptr, true},
      {2, "kfjy", "卡方检验", "kfjyButton1", "卡方检验", 2, nullptr, nullptr, true},
      {3, "tjy", "t检验", "tjyButton1", "t检验", 3, "t检验",
       "主要用于样本含量较小，总体标准差σ未知的正态分布。", true},
      {4, "zjy", "Z检验", "zjyButton1", "z检验", 4, "Z检验",
       "Z检验又叫u检验，一般用于大样本均数差异性检验。", true},
      {5, "zhjy", "秩和检验", "zhjyButton1", "秩和检验", 5, "秩和检验",
       "是一种非参数检验，不受总体分布限制。", true},
      {6, "kklqjy", "CochranQ检验", "kklqButton1", "Cochran Q检验", 6, "Cochran Q检验",
       "Cochran Q检验不是卡方检验，但是它是一种基于卡方分布的非参数检验方法", true},
      {7, "ycjy", "游程检验", "ycjyButton1", "游程检验", 7, "游程检验",
       "根据样本标志表现排列所形成的游程多少进行判断的检验方法。用于随机性的检验测试", true},
      {8, "fcqxjy", "方差齐性检验", "fcqxjyButton1", "方差齐性检验", 9, "方差齐性检验",
       "F检验适用于两样本，Bartlett适用于多样本，要求资料具有正态性,Levene检验适用于多样本，"
       "不要求资料具有正态性。",
       true},
      {9, "fcfx", "方差分析", "fcfxButton1", "方差分析", 10, "方差分析",
       "用于两个及两个以上样本均数差别的显著性检验。", true},
      {10, "hgfx", "回归分析", "hgfxButton1", "回归分析", 11, "回归分析",
       "确定两种或两种以上变量间相互依赖的定量关系的一种统计分析方法。", true},
      {11, "xgfx", "相关分析", "xgfxButton1", "相关分析", 12, "相关分析",
       "研究两个或两个以上处于同等地位的随机变量间的相关关系的统计分析方法。", true},
      {12, "scfx", "生存分析", "scfxButton1", "生存分析", 13, "生存分析",
       "常用Kaplan-Meier法估计生存率，对于频数表资料可采用寿命表法估计生存率。", false},
      {13, "jlfx", "聚类分析", "jlfxButton1", "聚类分析", 14, nullptr, nullptr, false},
      {22, "ybl", "样本量估算", "yblButton1", "样本量估算", 19, "样本量估算",
       "估算抽样最小样本量", true},
      {23, "sjyb", "随机数", "sjybButton1", "随机数", 20, "随机数", "生成各种分布的随机数。", true},
      {31, "tjt", "统计图", "tjtButton1", nullptr, 21, "统计图", "生成各种统计图形", false},
  };
  return m;
}

// One row per sub-procedure, keyed by module and code together. Codes may have gaps, as module 2
// goes from 1 to 4, but each module has a code 1, which runModule falls back on. Row order is the
// order of tool buttons and menu entries. The last flag governs the statistics menu alone: module
// 9, code 3 is left out there yet still has its tool button.
const std::vector<Sub>& subs() {
  // The codes index the fixed caption arrays in runSub, so a row with a higher code needs those
  // arrays extended as well.
  static const std::vector<Sub> s = {
      {1, 1, "tjljbtj", "描述性统计量", "tjljbtjtoolButton1", true},
      {1, 2, "psfbjbtj", "频数分布", "psfbjbtjtoolButton1", true},
      {1, 3, "ztfbjbtj", "正态分布", "ztfbjbtjtoolButton1", true},
      {1, 4, "exfb", "二项分布", "exfbtoolButton1", true},
      {1, 5, "bsfb", "Poisson分布", "bsfbtoolButton1", true},
      {2, 1, "sgb", "四格表", "sgbtoolButton1", true},
      {2, 4, "hcl", "R×C列联表", "hcltoolButton1", true},
      {2, 5, "pdzl", "配对资料", "pdzltoolButton1", true},
      {2, 6, "rrpdzl", "R×R列联表", "rrpdzltoolButton1", true},
      {2, 7, "qqgl", "Fisher检验", "qqgltoolButton1", true},
      {2, 8, "pzjsq", "卡方P值", "pzjsqtoolButton1", true},
      {2, 9, "pljs", "批量计算", "pljstoolButton1", true},
      {3, 1, "dybtjy", "单样本t检验", "dybtjytoolButton1", true},
      {3, 2, "dybtjyyszl", "单样本t检验(原始资料)", "dybtjyyszltoolButton1", true},
      {3, 3, "pdybtjy", "配对样本t检验", "pdybtjytoolButton1", true},
      {3, 4, "dlybtjy", "独立样本t检验", "dlybtjytoolButton1", true},
      {3, 5, "tjypz", "t检验P值", "tjypztoolButton1", true},
      {4, 1, "dybzjy", "单样本Z检验", "dybzjytoolButton1", true},
      {4, 2, "dybyszlzjy", "单样本Z检验(原始资料)", "dybyszlzjytoolButton1", true},
      {4, 3, "dlybzjy", "独立样本Z检验", "dlybzjytoolButton1", true},
      {4, 4, "dlybyszlzjy", "独立样本Z检验(原始资料)", "dlybyszlzjytoolButton1", true},
      {5, 1, "pdybzhjy", "配对样本", "pdybzhjytoolButton1", true},
      {5, 2, "dybzhjy", "单样本", "dybzhjytoolButton1", true},
      {5, 3, "dlybzhjy", "两独立样本", "dlybzhjytoolButton1", true},
      {5, 4, "djzlzhjy", "等级资料", "djzlzhjytoolButton1", true},
      {5, 5, "hzhjy", "Kruskal-Wallis H", "hzhjytoolButton1", true},
      {5, 6, "mzhjy", "Friedman M", "mzhjytoolButton1", true},
      {6, 1, "eflkklqjy", "二分类变量", "eflkklqjytoolButton1", true},
      {7, 1, "eflycjy", "二分类变量", "eflycjytoolButton1", true},
      {7, 2, "szblycjy", "数值型变量", "szblycjytoolButton1", true},
      {8, 1, "fjy", "F检验(方差比检验)", "fjytoolButton1", true},
      {8, 2, "bartlett", "Bartlett检验", "bartletttoolButton1", true},
      {8, 3, "Levene", "Levene检验", "LevenetoolButton1", true},
      {9, 1, "wqsjsj", "完全随机设计", "wqsjsjtoolButton1", true},
      {9, 2, "sjqzsj", "随机区组设计", "sjqzsjtoolButton1", true},
      {9, 3, "cfcl", "重复测量设计", "cfcltoolButton1", false},
      {10, 1, "yyxxhg", "一元线性回归", "yyxxhgtoolButton1", true},
      {10, 2, "dyxxhg", "多元线性回归", "dyxxhgtoolButton1", true},
      {11, 1, "perxxg", "Pearson直线相关", "xgfxtoolButton1", true},
      {11, 2, "spermxg", "Spearman秩相关", "xgfxtoolButton2", true},
      {11, 3, "kderxg", "Kendall秩相关", "xgfxtoolButton3", true},
      {12, 1, "kmscl", "Kaplan-Meier", "scfxkmtoolButton1", true},
      {12, 2, "smbf", "寿命表法", "smbftoolButton1", true},
      {12, 3, "sclbj", "生存率比较", "logtoolButton1", true},
      {13, 1, "ypjlfx", "样品聚类", "ypjlfxtoolButton1", true},
      {13, 2, "bljlfx", "变量聚类", "bljlfxtoolButton1", true},
      {22, 1, "dybjs", "单样本均数", "dybjstoolButton1", true},
      {22, 2, "dybl", "单样本率", "dybltoolButton1", true},
      {22, 3, "lybjs", "两样本均数", "lybjstoolButton1", true},
      {22, 4, "lybl", "两样本率", "lybltoolButton1", true},
      {23, 1, "jyfbsjs", "均匀分布", "jyfbsjsButton1", true},
      {23, 2, "ztfbsjs", "正态分布", "ztfbsjsButton1", true},
      {23, 3, "kffbsjs", "卡方分布", "kffbsjsButton1", true},
      {23, 4, "tfbsjs", "t分布", "tfbsjsButton1", true},
      {23, 5, "ffbsjs", "F分布", "ffbsjsButton1", true},
      {23, 6, "bsfbsjs", "Poisson分布", "bsfbsjsButton1", true},
      {31, 1, "tjttxt", "条形图", "tjttxttoolButton1", true},
      {31, 2, "tjtzxt", "折线图", "tjtzxttoolButton1", true},
      {31, 3, "tjtxst", "箱式图", "tjtxsttoolButton1", true},
      {31, 4, "tjtsdt", "散点图", "tjtsdttoolButton1", true},
      {31, 5, "tjtbt", "饼图", "tjtbttoolButton1", true},
  };
  return s;
}

// Gives null for an unknown number. The pointer refers to the static table and can be kept.
const Module* findModule(int num) {
  for (const auto& m : modules())
    if (m.num == num) return &m;
  return nullptr;
}

// Both numbers must match. findSub(2, 2) gives null although module 2 has a tab with mode 2,
// because that mode is set by kfPageControl1Change and has no row here.
const Sub* findSub(int module, int code) {
  for (const auto& s : subs())
    if (s.module == module && s.code == code) return &s;
  return nullptr;
}

// Collects pointers in table order. They point into the static table and not into the returned
// vector, so they outlive it. An unknown module gives an empty vector, and loops over it simply do
// nothing.
std::vector<const Sub*> subsOf(int module) {
  std::vector<const Sub*> r;
  for (const auto& s : subs())
    if (s.module == module) r.push_back(&s);
  return r;
}

}  // namespace nav
