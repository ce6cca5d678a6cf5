/*
 * Checks RegNode's set of children: keys added in any order come back from children() in
 * CompareNames order, are found by FindChild under any case, and keep the spelling they were first
 * added with. The helpers make names of the form "Key<n>", uppercase them with UpcaseName, list a
 * node's children and sort a list into the expected enumeration. Further tests remove and re-add
 * keys between enumerations, and have four threads make the first read of an unsorted tree at
 * once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/name_case.h"
#include "platform/reg_tree.h"

namespace kestrel {
namespace {

// Only ASCII goes in, so widening each char to char16_t is the whole conversion: Name(12) is
// u"Key12".
std::u16string Name(int n) {
  std::string s = "Key" + std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

std::u16string Upper(std::u16string s) {
  for (char16_t& c : s) c = UpcaseName(c);
  return s;
}

std::vector<std::u16string> ChildNames(const RegNode& node) {
  std::vector<std::u16string> names;
  for (const RegNode* child : node.children()) names.push_back(child->name().Text());
  return names;
}

// Expected lists are sorted with CompareNames, the comparison the enumeration must follow, rather
// than with operator<.
std::vector<std::u16string> Sorted(std::vector<std::u16string> names) {
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return CompareNames(a, b) < 0; });
  return names;
}

// Subkeys arrive in file order, which a hostile or hand-edited file makes
// anything but sorted; small and large sibling sets take different paths.
TEST(RegNodeChildren, AnyArrivalOrderEnumeratesSortedAndFindsEachOnce) {
  struct Case {
    const char* what;
    int count;
    std::vector<int> (*order)(int);
  };
  const Case cases[] = {
      {"in order", 300,
       [](int n) {
         std::vector<int> v(n);
         for (int i = 0; i < n; ++i) v[i] = i;
         return v;
       }},
      {"reversed, few", 40,
       [](int n) {
         std::vector<int> v(n);
         for (int i = 0; i < n; ++i) v[i] = n - 1 - i;
         return v;
       }},
      {"reversed, many", 3000,
       [](int n) {
         std::vector<int> v(n);
         for (int i = 0; i < n; ++i) v[i] = n - 1 - i;
         return v;
       }},
      {"scattered", 1000,
       [](int n) {
         std::vector<int> v(n);
         // 389 shares no factor with 1000, so this visits every index once, out of order: i = 1,
         // 2, 3 give 389, 778, 167.
         for (int i = 0; i < n; ++i) v[i] = (i * 389) % n;
         return v;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegNode root;
    std::vector<std::u16string> added;
    // Indexed by key number rather than by arrival, so the lookups below can check each key by i.
    std::vector<RegNode*> nodes(size_t(c.count), nullptr);
    for (int i : c.order(c.count)) {
      nodes[size_t(i)] = &root.AddChild(Name(i));
      added.push_back(Name(i));
      // The same name in other case is the same key, and keeps its spelling.
      EXPECT_EQ(&root.AddChild(Upper(Name(i))), nodes[size_t(i)]);
    }
    // Enumeration must come out sorted even after a fully reversed arrival.
    EXPECT_EQ(ChildNames(root), Sorted(added));
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(root.FindChild(Upper(Name(i))), nodes[size_t(i)]);
      EXPECT_EQ(nodes[size_t(i)]->name().Text(), Name(i));
    }
    // "Key" begins every name but is none of them, so a prefix must not count as a match.
    EXPECT_EQ(root.FindChild(u"Key"), nullptr);
  }
}

TEST(RegNodeChildren, RemovedKeysLeaveAndMayComeBackUnderAnotherSpelling) {
  for (int count : {20, 500}) {
    SCOPED_TRACE(count);
    RegNode root;
    // 7 shares no factor with 20 or 500, so each name from 0 to count-1 is added once, out of
    // order: for 20 that is 0, 7, 14, 1, 8 and so on.
    for (int i = 0; i < count; ++i) root.AddChild(Name((i * 7) % count));
    std::vector<std::u16string> kept;
    for (int i = 0; i < count; ++i) {
      if (i % 3 == 0) {
        // The removal uses the uppercase spelling. The second call, with the original spelling,
        // must then find nothing left to remove.
        EXPECT_TRUE(root.RemoveChild(Upper(Name(i))));
        EXPECT_FALSE(root.RemoveChild(Name(i)));
        EXPECT_EQ(root.FindChild(Name(i)), nullptr);
      } else {
        kept.push_back(Name(i));
      }
    }
    EXPECT_EQ(ChildNames(root), Sorted(kept));
    // Enumerated between changes, then changed again.
    RegNode& back = root.AddChild(Upper(Name(3)));
    kept.push_back(Upper(Name(3)));
    EXPECT_TRUE(root.RemoveChild(Name(1)));
    kept.erase(std::find(kept.begin(), kept.end(), Name(1)));
    EXPECT_EQ(root.FindChild(Name(3)), &back);
    EXPECT_EQ(ChildNames(root), Sorted(kept));
  }
}

// A loaded tree is read from several threads (the test run's and the
// window's); the first read after out-of-order keys puts them in order.
TEST(RegNodeChildren, FirstReadsFromSeveralThreadsAgree) {
  RegNode root;
  std::vector<std::u16string> added;
  // Keys arrive in reverse, from 2000 down to 1, so the first read from any thread meets them out
  // of order.
  for (int i = 2000; i > 0; --i) {
    root.AddChild(Name(i));
    added.push_back(Name(i));
  }
  const std::vector<std::u16string> expected = Sorted(added);
  std::vector<std::vector<std::u16string>> seen(4);
  std::vector<std::thread> readers;
  // seen is sized before any thread starts, so each reader writes only its own element and nothing
  // reallocates under them.
  for (auto& names : seen) readers.emplace_back([&root, &names] { names = ChildNames(root); });
  for (auto& reader : readers) reader.join();
  for (const auto& names : seen) EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace kestrel
