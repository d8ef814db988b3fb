// The compact column against a plain vector of strings: after any sequence of
// writes, cuts and row moves both must read the same texts.
#include "app/core/text_column.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

void expectSame(const TextColumn& col, const std::vector<std::string>& ref) {
  ASSERT_EQ(col.size(), ref.size());
  for (size_t r = 0; r < ref.size(); ++r) ASSERT_EQ(col.at(r), ref[r]) << "row " << r;
  EXPECT_EQ(col.at(ref.size() + 5), "");
}

TEST(TextColumn, RandomEditsReadLikeAVectorOfStrings) {
  std::mt19937 g(7);
  TextColumn col;
  std::vector<std::string> ref;
  const std::vector<std::string> texts = {"", "1", "12.5", "*", "中文变量", "a longer text of many bytes",
                                          std::string(300, 'x')};
  for (int step = 0; step < 20000; ++step) {
    const int op = static_cast<int>(g() % 10);
    const size_t r = g() % 200;
    if (op < 6) {
      const std::string& t = texts[g() % texts.size()];
      col.set(r, t);
      if (r >= ref.size() && !t.empty()) ref.resize(r + 1);
      if (r < ref.size()) ref[r] = t;
    } else if (op == 6) {
      col.resize(r);
      ref.resize(r);
    } else if (op == 7) {
      const size_t to = g() % 200;
      col.moveRow(r, to);
      if (ref.size() < std::max(r, to) + 1) ref.resize(std::max(r, to) + 1);
      auto tmp = ref[r];
      ref.erase(ref.begin() + static_cast<long>(r));
      ref.insert(ref.begin() + static_cast<long>(to), tmp);
    } else if (op == 8 && !ref.empty()) {
      // a row copied from another row of the same column
      const size_t from = g() % ref.size();
      const std::string_view src = col.at(from);
      const std::string copy(src);
      col.set(r, src);
      if (r >= ref.size() && !copy.empty()) ref.resize(r + 1);
      if (r < ref.size()) ref[r] = copy;
    } else {
      col.push_back(texts[g() % texts.size()]);
      ref.push_back(std::string(col.at(col.size() - 1)));
    }
    if (step % 97 == 0) {
      col.trimTrailingEmpty();
      while (!ref.empty() && ref.back().empty()) ref.pop_back();
    }
    size_t live = 0;
    for (const auto& s : ref) live += s.size();
    ASSERT_EQ(col.textBytes(), live) << "step " << step;
    if (step % 50 == 0) expectSame(col, ref);
  }
  expectSame(col, ref);
}

// Empty rows inserted in front of or between texts (what a paste below the
// names row does) shift the rows without touching their texts.
TEST(TextColumn, InsertedEmptyRowsShiftTheRowsBelow) {
  std::mt19937 g(11);
  TextColumn col;
  std::vector<std::string> ref;
  const std::vector<std::string> texts = {"", "7", "-0.5", "变量", "a longer text of many bytes"};
  for (int step = 0; step < 5000; ++step) {
    const size_t r = g() % 60;
    if (g() % 3 == 0) {
      const size_t at = g() % (ref.size() + 1), count = g() % 4;
      col.insertEmptyRows(at, count);
      ref.insert(ref.begin() + static_cast<long>(at), count, std::string());
    } else {
      const std::string& t = texts[g() % texts.size()];
      col.set(r, t);
      if (r >= ref.size() && !t.empty()) ref.resize(r + 1);
      if (r < ref.size()) ref[r] = t;
    }
    if (ref.size() > 200) {
      col.resize(50);
      ref.resize(50);
    }
    ASSERT_EQ(col.size(), ref.size()) << "step " << step;
  }
  expectSame(col, ref);
  col.insertEmptyRows(col.size() + 10, 2);   // beyond the end: appended
  EXPECT_EQ(col.size(), ref.size() + 2);
}

TEST(TextColumn, RewritingOneCellKeepsTheBlockSmall) {
  TextColumn col;
  for (int i = 0; i < 1000; ++i) col.push_back("100.25");
  // Typing into the same cell over and over: the block is compacted, never
  // grows without bound.
  for (int i = 0; i < 100000; ++i) col.set(500, i % 2 ? "a somewhat longer text" : "a still longer text, more bytes");
  EXPECT_LT(col.capacityBytes(), 64u * 1024);
  EXPECT_EQ(col.at(500), "a somewhat longer text");
  EXPECT_EQ(col.at(499), "100.25");
}

TEST(TextColumn, AppendedRowsFollowAtTheirPlace) {
  // A column with a rewritten (dead) text, and a tail whose first rows are
  // skipped: the rows land where asked, with empty rows between.
  TextColumn head, tail;
  head.push_back("");
  head.push_back("a");
  head.set(1, "a longer text");
  tail.push_back("skipped");
  tail.push_back("x");
  tail.push_back("");
  tail.push_back("yz");
  tail.set(3, "y");
  head.appendRows(4, std::move(tail), 1);
  EXPECT_EQ(tail.size(), 0u);
  const std::vector<std::string> want = {"", "a longer text", "", "", "x", "", "y"};
  ASSERT_EQ(head.size(), want.size());
  for (size_t r = 0; r < want.size(); ++r) EXPECT_EQ(head.at(r), want[r]) << r;
  EXPECT_EQ(head.textBytes(), std::string("a longer text").size() + 2);
  // Rewriting afterwards still works on the joined block.
  head.set(4, "changed");
  head.set(6, "");
  EXPECT_EQ(head.at(4), "changed");
  EXPECT_EQ(head.at(6), "");
  EXPECT_EQ(head.at(1), "a longer text");
}

}  // namespace
