#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "platform/wine/prefix_file_system.h"
#include "support/memory_file_system.h"
#include "support/prefix_builder.h"
#include "testrun/folder_walks.h"
#include "testrun/run_driver.h"

namespace kestrel {
namespace {

using Lines = std::vector<std::u16string>;
using testing::MemoryFileSystem;
using testing::PrefixBuilder;

struct Walked {
  Lines lines;
  uint64_t files = 0, folders = 0, bytes = 0;
};

Walked Collect(const std::function<void(CTestResults&)>& walk) {
  CTestResults results;
  results.Reset(nullptr);
  walk(results);
  EXPECT_EQ(results.registry_values_deleted + results.registry_keys_deleted, 0);
  return {results.Lines(), results.files_deleted, results.folders_deleted, uint64_t(results.total_bytes)};
}

// C:\Temp on a fixture prefix. Listed (upper-cased ordinal order) as
// a.tmp, b.log, e\, f\, keep1.log, mykeep.log, s\, x.DLL, y.exe.
class FolderWalks : public ::testing::Test {
 protected:
  FolderWalks() : files_(prefix_.Root()) {
    prefix_.AddFile("Temp/a.tmp", std::string(10, 'a'));
    prefix_.AddFile("Temp/b.log", std::string(20, 'b'));
    prefix_.AddFile("Temp/keep1.log", "k");
    prefix_.AddFile("Temp/mykeep.log", "m");
    prefix_.AddFile("Temp/x.DLL", "x");
    prefix_.AddFile("Temp/y.exe", "y");
    prefix_.AddFile("Temp/s/c.tmp", std::string(30, 'c'));
    prefix_.AddFolder("Temp/s/Low/inner");
    prefix_.AddFolder("Temp/e");
    prefix_.AddFile("Temp/f/g/h.txt", "h");
  }

  Walked Files(std::u16string_view folder, bool subfolders, Lines patterns, Lines exclusions = {}) {
    return Collect(
        [&](CTestResults& r) { EvaluateFiles(r, files_, folder, subfolders, patterns, exclusions, {}, options_); });
  }
  Walked EmptyPath(std::u16string_view folder) {
    return Collect([&](CTestResults& r) { EvaluateEmptyPath(r, files_, folder, {}, options_); });
  }
  Walked EmptySubfolders(std::u16string_view folder, bool is_top = true) {
    return Collect([&](CTestResults& r) { EvaluateEmptySubfolders(r, files_, folder, is_top, {}, options_); });
  }

  PrefixBuilder prefix_;
  PrefixFileSystem files_;
  RunOptions options_;
};

TEST_F(FolderWalks, PatternWalks) {
  struct Case {
    const char* what;
    bool subfolders;
    Lines patterns, exclusions, lines;
    uint64_t bytes;
  };
  const Case cases[] = {
      {"two patterns through subfolders, each file once", true, {u"*.tmp", u"*.log", u"a*"}, {},
       {u"\tDeleted File: C:\\Temp\\a.tmp", u"\tDeleted File: C:\\Temp\\b.log",
        u"\tDeleted File: C:\\Temp\\keep1.log", u"\tDeleted File: C:\\Temp\\mykeep.log",
        u"\tDeleted File: C:\\Temp\\s\\c.tmp"},
       10 + 20 + 1 + 1 + 30},
      {"without subfolders", false, {u"*.TMP"}, {}, {u"\tDeleted File: C:\\Temp\\a.tmp"}, 10},
      {"a star never takes *.dll or *.exe, in any case; subfolders where listed", true, {u"*"}, {},
       {u"\tDeleted File: C:\\Temp\\a.tmp", u"\tDeleted File: C:\\Temp\\b.log",
        u"\tDeleted File: C:\\Temp\\f\\g\\h.txt", u"\tDeleted File: C:\\Temp\\keep1.log",
        u"\tDeleted File: C:\\Temp\\mykeep.log", u"\tDeleted File: C:\\Temp\\s\\c.tmp"},
       10 + 20 + 1 + 1 + 1 + 30},
      {"naming a protected file does not help", false, {u"x.dll", u"Y.EXE"}, {}, {}, 0},
      {"exclusions match whole names", false, {u"*.log"}, {u"keep*.log"},
       {u"\tDeleted File: C:\\Temp\\b.log", u"\tDeleted File: C:\\Temp\\mykeep.log"}, 21},
      {"patterns match names, not paths", true, {u"s\\*", u"*Temp*"}, {}, {}, 0},
      {"no pattern, no file", true, {}, {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Walked w = Files(u"C:\\Temp", c.subfolders, c.patterns, c.exclusions);
    EXPECT_EQ(w.lines, c.lines);
    EXPECT_EQ(w.files, c.lines.size());
    EXPECT_EQ(w.bytes, c.bytes);
    EXPECT_EQ(w.folders, 0u);
  }
  // A folder that cannot be listed gives nothing.
  EXPECT_TRUE(Files(u"C:\\Missing", true, {u"*"}).lines.empty());
}

TEST_F(FolderWalks, EmptyPathListsContentsBeforeTheirFolder) {
  prefix_.AddFile("Order/a", "1");
  prefix_.AddFile("Order/b", "22");
  prefix_.AddFile("Order/s/c", "333");
  Walked w = EmptyPath(u"C:\\Order");
  EXPECT_EQ(w.lines, (Lines{u"\tDeleted File: C:\\Order\\a", u"\tDeleted File: C:\\Order\\b",
                            u"\tDeleted File: C:\\Order\\s\\c", u"\tDeleted Folder: C:\\Order\\s"}));
  EXPECT_EQ(w.files, 3u);
  EXPECT_EQ(w.folders, 1u);
  EXPECT_EQ(w.bytes, 6u);

  // Every name, protected ones included; nested folders innermost first;
  // trailing backslashes of the folder do not show.
  w = EmptyPath(u"C:\\Temp\\s\\\\");
  EXPECT_EQ(w.lines, (Lines{u"\tDeleted File: C:\\Temp\\s\\c.tmp", u"\tDeleted Folder: C:\\Temp\\s\\Low\\inner",
                            u"\tDeleted Folder: C:\\Temp\\s\\Low"}));
  EXPECT_EQ(EmptyPath(u"C:\\Temp").files, 8u);

  for (const char16_t* missing : {u"C:\\Missing", u"C:\\Temp\\a.tmp", u"Q:\\x"}) {
    w = EmptyPath(missing);
    EXPECT_EQ(w.lines, Lines{u"\tError: Unable to access " + std::u16string(missing) + u"\\*.*"});
    EXPECT_EQ(w.files + w.folders, 0u);
  }
}

TEST_F(FolderWalks, EmptySubfoldersAfterTheirSubfoldersButNeverLow) {
  Walked w = EmptySubfolders(u"C:\\Temp");
  // f holds only a subfolder, so it counts as empty; g holds a file.
  EXPECT_EQ(w.lines, (Lines{u"\tDeleted Folder If Empty: C:\\Temp\\e", u"\tDeleted Folder If Empty: C:\\Temp\\f",
                            u"\tDeleted Folder If Empty: C:\\Temp\\s\\Low\\inner"}));
  EXPECT_EQ(w.folders, 3u);
  EXPECT_EQ(w.files, 0u);

  prefix_.AddFolder("Temp/e/low");  // "Low" in any case
  prefix_.AddFolder("Temp/e/Lower");
  w = EmptySubfolders(u"C:\\Temp\\e");
  EXPECT_EQ(w.lines, Lines{u"\tDeleted Folder If Empty: C:\\Temp\\e\\Lower"});
  // Not the top: the folder itself is a candidate too.
  w = EmptySubfolders(u"C:\\Temp\\e", false);
  EXPECT_EQ(w.lines,
            (Lines{u"\tDeleted Folder If Empty: C:\\Temp\\e\\Lower", u"\tDeleted Folder If Empty: C:\\Temp\\e"}));
  EXPECT_TRUE(EmptySubfolders(u"C:\\Missing").lines.empty());
  EXPECT_EQ(EmptySubfolders(u"C:\\Missing", false).lines, Lines{u"\tDeleted Folder If Empty: C:\\Missing"});
}

TEST_F(FolderWalks, LinksAreListedButNeverEntered) {
  prefix_.AddFile("L/a.txt", "aaaa");
  prefix_.AddLink("L/loop", "../L");            // a cycle back to the folder
  prefix_.AddLink("L/out", prefix_.DriveC() / "Temp");  // another tree
  prefix_.AddLink("L/tofile.txt", "a.txt");
  prefix_.AddLink("L/dangling", "nowhere");

  Walked w = EmptyPath(u"C:\\L");
  EXPECT_EQ(w.lines, (Lines{u"\tDeleted File: C:\\L\\a.txt", u"\tDeleted Folder: C:\\L\\loop",
                            u"\tDeleted Folder: C:\\L\\out", u"\tDeleted File: C:\\L\\tofile.txt"}));
  EXPECT_EQ(w.bytes, 8u);

  w = Files(u"C:\\L", true, {u"*"});
  EXPECT_EQ(w.lines, (Lines{u"\tDeleted File: C:\\L\\a.txt", u"\tDeleted File: C:\\L\\tofile.txt"}));

  w = EmptySubfolders(u"C:\\L");
  EXPECT_EQ(w.lines, (Lines{u"\tDeleted Folder If Empty: C:\\L\\loop", u"\tDeleted Folder If Empty: C:\\L\\out"}));
}

TEST_F(FolderWalks, AFolderThatVanishesMidWalkIsAnUnreadableFolder) {
  auto walk = [&](const std::function<void(CTestResults&, const FileSystem&)>& evaluate) {
    prefix_.AddFile("Temp/s/c.tmp", "c");
    // Lists through the prefix, and removes a folder from the disk right
    // after its parent has been listed: the walk meets a folder that has
    // vanished.
    const std::filesystem::path victim = prefix_.DriveC() / "Temp" / "s";
    MemoryFileSystem files;
    files.SetLister([&](std::u16string_view folder, std::vector<FolderEntry>& out) {
      const bool listed = files_.ListFolder(folder, out);
      if (folder == u"C:\\Temp") std::filesystem::remove_all(victim);
      return listed;
    });
    return Collect([&](CTestResults& r) { evaluate(r, files); });
  };
  Walked w = walk([](CTestResults& r, const FileSystem& fs) { EvaluateEmptyPath(r, fs, u"C:\\Temp"); });
  EXPECT_EQ(w.lines.size(), 12u);
  EXPECT_EQ(w.lines[8], u"\tError: Unable to access C:\\Temp\\s\\*.*");
  EXPECT_EQ(w.lines[9], u"\tDeleted Folder: C:\\Temp\\s");

  w = walk([](CTestResults& r, const FileSystem& fs) { EvaluateFiles(r, fs, u"C:\\Temp", true, {u"*.tmp"}, {}); });
  EXPECT_EQ(w.lines, Lines{u"\tDeleted File: C:\\Temp\\a.tmp"});

  w = walk([](CTestResults& r, const FileSystem& fs) { EvaluateEmptySubfolders(r, fs, u"C:\\Temp", true); });
  EXPECT_EQ(w.lines.back(), u"\tDeleted Folder If Empty: C:\\Temp\\s");
}

TEST_F(FolderWalks, EntriesRemovedWhileTheirFolderIsReadAreLeftOutOrUnreadable) {
  // When C:\Temp's listing reads its first entry, two files and a subfolder
  // go from the disk: the files, already named by the listing, are left out;
  // the subfolder is listed but cannot be walked.
  const std::filesystem::path temp = prefix_.DriveC() / "Temp";
  bool removed = false;
  files_.SetEntryHook([&](const std::string& folder, const char*) {
    if (removed || !std::filesystem::equivalent(folder, temp)) return;
    removed = true;
    std::filesystem::remove(temp / "a.tmp");
    std::filesystem::remove(temp / "keep1.log");
    std::filesystem::remove_all(temp / "s");
  });
  Walked w = EmptyPath(u"C:\\Temp");
  ASSERT_TRUE(removed);
  EXPECT_EQ(w.lines, (Lines{u"\tDeleted File: C:\\Temp\\b.log", u"\tDeleted Folder: C:\\Temp\\e",
                            u"\tDeleted File: C:\\Temp\\f\\g\\h.txt", u"\tDeleted Folder: C:\\Temp\\f\\g",
                            u"\tDeleted Folder: C:\\Temp\\f", u"\tDeleted File: C:\\Temp\\mykeep.log",
                            u"\tError: Unable to access C:\\Temp\\s\\*.*", u"\tDeleted Folder: C:\\Temp\\s",
                            u"\tDeleted File: C:\\Temp\\x.DLL", u"\tDeleted File: C:\\Temp\\y.exe"}));
  EXPECT_EQ(w.files, 5u);
  EXPECT_EQ(w.bytes, 24u);
}

// Options that list ahead from the first subfolder on, where the file
// system allows it at all.
RunOptions AheadAtOnce() {
  RunOptions options;
  options.own_listings_before_ahead = 0;
  return options;
}

// A chain of folders C:\deep\d\d\... `depth` levels below C:\deep, answered
// without storing it: each level holds a.txt and d, the last one z.log and an
// empty folder e.
class DeepChain {
 public:
  explicit DeepChain(size_t depth, bool ahead = false) : depth_(depth) {
    files_.SetLister([this](std::u16string_view folder, std::vector<FolderEntry>& out) { return List(folder, out); });
    if (ahead) files_.AllowListingAhead();
  }
  const FileSystem& files() const { return files_; }
  std::u16string Bottom() const {
    std::u16string path = u"C:\\deep";
    for (size_t i = 0; i < depth_; ++i) path += u"\\d";
    return path;
  }

 private:
  bool List(std::u16string_view folder, std::vector<FolderEntry>& out) const {
    if (folder.substr(0, 7) != u"C:\\deep") return false;
    std::u16string_view rest = folder.substr(7);
    size_t level = rest.size() / 2;
    if (level > depth_ + 1) return false;
    out.push_back({u".", true, false, 0});
    out.push_back({u"..", true, false, 0});
    if (level == depth_ + 1) return rest.substr(rest.size() - 2) == u"\\e";
    if (level == depth_) {
      out.push_back({u"e", true, false, 0});
      out.push_back({u"z.log", false, false, 5});
    } else {
      out.push_back({u"a.txt", false, false, 1});
      out.push_back({u"d", true, false, 0});
    }
    return true;
  }

  size_t depth_;
  MemoryFileSystem files_;
};

TEST(FolderWalksSizes, TheTotalOfSizesDoesNotWrap) {
  // Five sparse files of 4 EiB: 20 EiB, more than 64 bits hold.
  MemoryFileSystem tree;
  tree.AddFolder(u"C:\\big");
  for (char16_t c = u'a'; c < u'f'; ++c)
    tree.AddEntry(u"C:\\big", {std::u16string(1, c), false, false, uint64_t(1) << 62});
  CTestResults results;
  results.Reset(nullptr);
  EvaluateEmptyPath(results, tree, u"C:\\big");
  EXPECT_EQ(results.files_deleted, 5u);
  EXPECT_TRUE(results.total_bytes == ByteTotal(5) << 62);
  EXPECT_NE(TotalsText(results).find(u"Total Size in KB\t: 22,517,998,136,852,480 KB"), std::u16string::npos)
      << ToUtf8(TotalsText(results));
}

// Listed on the walk's thread and listed ahead: more folders than the
// lookahead may hold at once, so it waits for the walk again and again.
class FolderWalksDeep : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(ListedAhead, FolderWalksDeep, ::testing::Bool());

TEST_P(FolderWalksDeep, TenThousandLevelsWalkWithoutOverflow) {
  const DeepChain tree(10000, GetParam());
  const std::u16string bottom = tree.Bottom();
  const RunOptions options = AheadAtOnce();
  CTestResults results;
  results.Reset(nullptr);
  EvaluateFiles(results, tree.files(), u"C:\\deep", true, {u"*.log"}, {}, {}, options);
  EXPECT_EQ(results.Lines(), Lines{u"\tDeleted File: " + bottom + u"\\z.log"});
  results.Reset(nullptr);
  EvaluateEmptySubfolders(results, tree.files(), u"C:\\deep", true, {}, options);
  EXPECT_EQ(results.Lines(), Lines{u"\tDeleted Folder If Empty: " + bottom + u"\\e"});

  // Emptying reports every level, so its log grows with the square of the
  // depth: a shallower chain keeps the test light.
  constexpr size_t kDepth = 2000;
  const DeepChain shallower(kDepth, GetParam());
  const std::u16string low = shallower.Bottom();
  results.Reset(nullptr);
  EvaluateEmptyPath(results, shallower.files(), u"C:\\deep", {}, options);
  EXPECT_EQ(results.files_deleted, uint64_t(kDepth + 1));
  EXPECT_EQ(results.folders_deleted, uint64_t(kDepth + 1));
  // Each level's file, then (at the bottom) the empty folder and z.log, then
  // the folders from the bottom up.
  ASSERT_EQ(results.GetSize(), 2 * kDepth + 2);
  EXPECT_EQ(results[kDepth - 1], u"\tDeleted File: " + low.substr(0, low.size() - 2) + u"\\a.txt");
  EXPECT_EQ(results[kDepth], u"\tDeleted Folder: " + low + u"\\e");
  EXPECT_EQ(results[kDepth + 1], u"\tDeleted File: " + low + u"\\z.log");
  EXPECT_EQ(results[kDepth + 2], u"\tDeleted Folder: " + low);
  EXPECT_EQ(results[2 * kDepth + 1], u"\tDeleted Folder: C:\\deep\\d");
}

// The walks as plain recursions, the way they are usually described; the
// iterative walks must give the same lines in the same order.
struct Reference {
  const FileSystem& fs;
  Lines lines;
  uint64_t bytes = 0;

  static bool Dot(const FolderEntry& e) { return e.name == u"." || e.name == u".."; }
  void EmptyPath(const std::u16string& folder) {
    std::vector<FolderEntry> entries;
    if (!fs.ListFolder(folder, entries)) {
      lines.push_back(u"\tError: Unable to access " + folder + u"\\*.*");
      return;
    }
    for (const auto& e : entries) {
      if (Dot(e)) continue;
      std::u16string path = folder + u"\\" + e.name;
      if (!e.is_folder) {
        lines.push_back(u"\tDeleted File: " + path);
        bytes += e.size;
        continue;
      }
      if (!e.is_link) EmptyPath(path);
      lines.push_back(u"\tDeleted Folder: " + path);
    }
  }
  void Files(const std::u16string& folder, const Lines& patterns) {
    std::vector<FolderEntry> entries;
    if (!fs.ListFolder(folder, entries)) return;
    for (const auto& e : entries) {
      if (e.is_folder) {
        if (!Dot(e) && !e.is_link) Files(folder + u"\\" + e.name, patterns);
        continue;
      }
      if (IsProtectedFileName(e.name)) continue;
      for (const auto& p : patterns)
        if (WildcardMatch(e.name, p)) {
          lines.push_back(u"\tDeleted File: " + folder + u"\\" + e.name);
          bytes += e.size;
          break;
        }
    }
  }
  void EmptySubfolders(const std::u16string& folder, bool is_top) {
    std::vector<FolderEntry> entries;
    bool empty = true;
    if (fs.ListFolder(folder, entries)) {
      for (const auto& e : entries) {
        if (!e.is_folder) empty = false;
        else if (!Dot(e) && !e.is_link) EmptySubfolders(folder + u"\\" + e.name, false);
        else if (!Dot(e) && !WildcardMatch(folder + u"\\" + e.name, u"*\\Low"))
          lines.push_back(u"\tDeleted Folder If Empty: " + folder + u"\\" + e.name);
      }
    }
    if (!is_top && empty && !WildcardMatch(folder, u"*\\Low"))
      lines.push_back(u"\tDeleted Folder If Empty: " + folder);
  }
};

class FolderWalksRandom : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(ListedAhead, FolderWalksRandom, ::testing::Bool());

TEST_P(FolderWalksRandom, SameLinesAsTheRecursiveWalks) {
  std::mt19937 random(4);
  for (int round = 0; round < 300; ++round) {
    // Listed ahead from the first subfolder on, or from a later one.
    MemoryFileSystem tree;
    if (GetParam()) tree.AllowListingAhead();
    RunOptions options;
    options.own_listings_before_ahead = size_t(round % 4);
    std::vector<std::u16string> folders{u"C:\\r"};
    tree.AddFolder(folders[0]);
    int entries = int(random() % 60);
    for (int i = 0; i < entries; ++i) {
      const std::u16string parent = folders[random() % folders.size()];
      const char16_t* names[] = {u"a.txt", u"b.dll", u"Low", u"c", u"d.log", u"e"};
      std::u16string name = names[random() % 6] + FormatDecimal(i % 3 == 0 ? 0 : i);
      if (random() % 7 == 0) name = u"Low";
      switch (random() % 4) {
        case 0:
        case 1:
          tree.AddEntry(parent, {name, false, false, random() % 100});
          break;
        case 2:
          tree.AddEntry(parent, {name, true, false, 0});
          folders.push_back(parent + u"\\" + name);
          break;
        default:
          // A link, or a folder that cannot be listed.
          if (random() % 2) tree.AddEntry(parent, {name, true, true, 0});
          else tree.AddEntry(parent, {name, true, false, 0}, true);
          break;
      }
    }
    const Lines patterns{u"*.txt", u"?0"};
    for (bool top : {true, false}) {
      Reference ref{tree, {}};
      ref.EmptySubfolders(u"C:\\r", top);
      EXPECT_EQ(Collect([&](CTestResults& r) { EvaluateEmptySubfolders(r, tree, u"C:\\r", top, {}, options); }).lines,
                ref.lines);
    }
    Reference ref{tree, {}};
    ref.EmptyPath(u"C:\\r");
    Walked w = Collect([&](CTestResults& r) { EvaluateEmptyPath(r, tree, u"C:\\r", {}, options); });
    EXPECT_EQ(w.lines, ref.lines);
    EXPECT_EQ(w.bytes, ref.bytes);
    Reference files_ref{tree, {}};
    files_ref.Files(u"C:\\r", patterns);
    w = Collect([&](CTestResults& r) { EvaluateFiles(r, tree, u"C:\\r", true, patterns, {}, {}, options); });
    EXPECT_EQ(w.lines, files_ref.lines);
    EXPECT_EQ(w.bytes, files_ref.bytes);
    if (HasFailure()) break;
  }
}

// Listings for a pattern walk leave out, unread, the files no pattern takes;
// what they keep must be what a full listing shows and the patterns take,
// whatever bytes the names are made of.
TEST_F(FolderWalks, PatternWalksSeeNamesAsAFullListingShowsThem) {
  prefix_.AddFile("N/\xc3\x84rger.LOG", "12");         // Ärger.LOG
  prefix_.AddFile("N/bad\xff.log", "1");                // shown as bad\uFFFD.log
  prefix_.AddFile("N/\xc3\xa9t\xc3\xa9.tmp", "123");   // été.tmp: one unit per é
  prefix_.AddFile("N/s/plain.log", "1234");
  prefix_.AddFile("N/s/x.exe", "1");
  prefix_.AddLink("N/to-file.log", "s/plain.log");
  prefix_.AddLink("N/to-folder.log", "s");
  const Lines pattern_lists[] = {{u"*.log"},         {u"?t?.tmp"},       {u"bad?.log"}, {u"\u00c4*"},
                                 {u"\u00e4*", u"*a*"}, {u"*"},            {u"\u017f*"}, {u"*.lo?", u"\u00e9*"}};
  for (const Lines& patterns : pattern_lists) {
    SCOPED_TRACE(ToUtf8(patterns[0]));
    Reference ref{files_, {}};
    ref.Files(u"C:\\N", patterns);
    EXPECT_EQ(Files(u"C:\\N", true, patterns).lines, ref.lines);
  }
  EXPECT_EQ(Files(u"C:\\N", true, {u"*.log"}, {u"*r*"}).lines,
            (Lines{u"\tDeleted File: C:\\N\\bad\uFFFD.log", u"\tDeleted File: C:\\N\\s\\plain.log",
                   u"\tDeleted File: C:\\N\\to-file.log"}));
}

TEST_F(FolderWalks, WalksListedAheadGiveTheSameLines) {
  // More folders than a walk lists itself before a second thread lists the
  // rest (folders that cannot be listed are left to the in-memory trees),
  // and a link that leads back up.
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 8; ++j) {
      const std::string sub = "Wide/t" + std::to_string(i) + "/s" + std::to_string(j);
      prefix_.AddFile(sub + "/g.tmp", "g");
      if (j % 3)
        prefix_.AddFile(sub + "/f" + std::to_string(j) + ".log", std::string(size_t(j), 'f'));
      else
        prefix_.AddFolder(sub + "/Low");
    }
  prefix_.AddLink("Wide/t2/up", "..");
  auto walks = [&] {
    std::vector<Walked> walked;
    walked.push_back(EmptyPath(u"C:\\Wide"));
    walked.push_back(Files(u"C:\\Wide", true, {u"*.log"}));
    walked.push_back(EmptySubfolders(u"C:\\Wide", false));
    return walked;
  };
  options_.list_ahead = false;
  const std::vector<Walked> own = walks();
  options_.list_ahead = true;
  const std::vector<Walked> ahead = walks();
  for (size_t i = 0; i < own.size(); ++i) {
    EXPECT_EQ(ahead[i].lines, own[i].lines) << i;
    EXPECT_EQ(ahead[i].bytes, own[i].bytes) << i;
  }
  EXPECT_EQ(own[1].files, 30u);
}

TEST_F(FolderWalks, AStopRequestEndsAWalk) {
  std::atomic<bool> stop{true};
  Walked w = Collect([&](CTestResults& r) { EvaluateEmptyPath(r, files_, u"C:\\Temp", RunStop(&stop)); });
  EXPECT_TRUE(w.lines.empty());
  w = Collect([&](CTestResults& r) { EvaluateFiles(r, files_, u"C:\\Temp", true, {u"*"}, {}, RunStop(&stop)); });
  EXPECT_TRUE(w.lines.empty());
}

// 40 folders of 40 subfolders below C:\\w, with two files in each
// subfolder: more folders than a walk lists ahead at once, and enough files
// for a walk to list ahead at all.
void AddWideTree(MemoryFileSystem& tree) {
  tree.AddFolder(u"C:\\w");
  for (int i = 0; i < 40; ++i) {
    const std::u16string top = u"C:\\w\\t" + FormatDecimal(i);
    tree.AddEntry(u"C:\\w", {u"t" + FormatDecimal(i), true, false, 0});
    for (int j = 0; j < 40; ++j) {
      tree.AddEntry(top, {u"s" + FormatDecimal(j), true, false, 0});
      tree.AddEntry(top + u"\\s" + FormatDecimal(j), {u"f.txt", false, false, 1});
      tree.AddEntry(top + u"\\s" + FormatDecimal(j), {u"g.txt", false, false, 2});
    }
  }
}

// Ends the run after a number of lines, as the Stop button does mid-walk.
class StopAfter final : public TestLogSink {
 public:
  StopAfter(std::atomic<bool>& stop, size_t lines) : stop_(stop), lines_(lines) {}
  void Notify(TestLogEvent event, size_t index) override {
    if (event == TestLogEvent::kLine && index + 1 >= lines_) stop_ = true;
  }

 private:
  std::atomic<bool>& stop_;
  size_t lines_;
};

// Whether a second thread lists is the run's choice and the file system's
// leave together, and waits for the walk's own first listings.
TEST(FolderWalksAhead, TheRunsOptionsAndTheFileSystemDecideWhoLists) {
  struct Case {
    const char* what;
    bool allowed;  // by the file system
    bool list_ahead;
    size_t own_listings;
    bool second_thread;
  };
  const Case cases[] = {
      {"both say yes", true, true, 0, true},
      {"the run keeps to one thread", true, false, 0, false},
      {"the file system keeps to one thread", false, true, 0, false},
      {"the walk is over before it would list ahead", true, true, 5000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem tree;
    if (c.allowed) tree.AllowListingAhead();
    AddWideTree(tree);
    const std::thread::id walk_thread = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    tree.SetAfterListing([&](std::u16string_view) { elsewhere += std::this_thread::get_id() != walk_thread; });
    RunOptions options;
    options.list_ahead = c.list_ahead;
    options.own_listings_before_ahead = c.own_listings;
    // Part-way, the walk gives a second thread time to list: a fast walk
    // could otherwise list every folder itself before the thread runs.
    struct Pause final : TestLogSink {
      std::atomic<int>* listed_elsewhere;
      int waits;
      void Notify(TestLogEvent event, size_t index) override {
        if (event != TestLogEvent::kLine || index != 400) return;
        for (int i = 0; i < waits && *listed_elsewhere == 0; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    } pause;
    pause.listed_elsewhere = &elsewhere;
    pause.waits = c.second_thread ? 1000 : 20;
    CTestResults results;
    results.Reset(&pause);
    EvaluateEmptyPath(results, tree, u"C:\\w", {}, options);
    EXPECT_EQ(results.files_deleted, 40u * 40 * 2);
    EXPECT_EQ(elsewhere.load() > 0, c.second_thread);
  }
}

TEST(FolderWalksAhead, AStopMidWalkEndsTheListingAhead) {
  MemoryFileSystem tree;
  tree.AllowListingAhead();
  AddWideTree(tree);
  const RunOptions options = AheadAtOnce();
  for (int walk = 0; walk < 3; ++walk) {
    std::atomic<bool> stop{false};
    StopAfter sink(stop, 5);
    CTestResults results;
    results.Reset(&sink);
    if (walk == 0) EvaluateEmptyPath(results, tree, u"C:\\w", RunStop(&stop), options);
    if (walk == 1) EvaluateFiles(results, tree, u"C:\\w", true, {u"*"}, {}, RunStop(&stop), options);
    if (walk == 2) EvaluateEmptySubfolders(results, tree, u"C:\\w", false, RunStop(&stop), options);
    EXPECT_EQ(results.GetSize(), 5u) << walk;
  }
}

TEST(FolderWalksAhead, RunningOutOfMemoryAheadIsTheWalksFailure) {
  for (bool ahead : {false, true}) {
    MemoryFileSystem tree;
    if (ahead) tree.AllowListingAhead();
    AddWideTree(tree);
    // Runs out of memory listing one folder, on whichever thread lists it.
    tree.SetAfterListing([](std::u16string_view folder) {
      if (folder == u"C:\\w\\t30\\s7") throw std::bad_alloc();
    });
    CTestResults results;
    results.Reset(nullptr);
    EXPECT_THROW(EvaluateEmptyPath(results, tree, u"C:\\w", {}, AheadAtOnce()), std::bad_alloc) << ahead;
    // Everything before the failing folder was reported.
    EXPECT_EQ(results.GetSize(), 30u * 121 + 21) << ahead;
  }
}


// A second thread that falls behind (on a busy machine it may wait long for a
// core) holds the walk up as little as can be. One listing ahead at most:
// the walk takes each in turn, finishes it itself and lists the next itself
// while the thread is not listing it. The thread's first look at a listing's
// files does not return until the walk has reported every line, or for ten
// seconds; a thread that took on the listing the walk needs next would hold
// the walk up all that time.
class SlowAheadTree final : public FileSystem, public FolderWalking {
 public:
  SlowAheadTree(const MemoryFileSystem& inner, size_t lines) : inner_(inner), lines_(lines) {}

  std::optional<FileAttributes> Attributes(std::u16string_view path) const override { return inner_.Attributes(path); }
  bool ListFolder(std::u16string_view folder, std::vector<FolderEntry>& out) const override {
    return inner_.ListFolder(folder, out);
  }
  std::optional<std::filesystem::path> HostPath(std::u16string_view) const override { return std::nullopt; }
  const FolderWalking* Walking() const override { return this; }
  std::string Locate(std::u16string_view folder) const override { return inner_.Locate(folder); }
  void AppendChild(std::string& location, const FolderEntry& entry) const override {
    inner_.AppendChild(location, entry);
  }
  size_t MaxListingsAhead() const override { return 1; }
  std::unique_ptr<WalkListings> StartWalk(const EntryFilter& filter) const override {
    return std::make_unique<Listings>(*this, inner_.StartWalk(filter));
  }

  // The sink of the walk: its last line lets the thread go.
  struct Sink final : TestLogSink {
    const SlowAheadTree* tree;
    void Notify(TestLogEvent event, size_t index) override {
      if (event != TestLogEvent::kLine) return;
      // Part-way, the walk gives the thread time to list: on a fast walk it
      // could otherwise list every folder itself, and nothing would be tried.
      if (index == 400)
        for (int i = 0; i < 1000 && tree->listed_ahead_ == 0; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (index + 1 != tree->lines_) return;
      {
        std::lock_guard lock(tree->mutex_);
        tree->walk_done_ = true;
      }
      tree->released_.notify_all();
    }
  };

  size_t ListedAhead() const { return listed_ahead_; }
  size_t ListedByWalk() const { return listed_by_walk_; }
  bool WaitedOut() const {
    std::lock_guard lock(mutex_);
    return waited_out_;
  }

 private:
  // The walk's listings, counted by who lists, with the thread's looks gated.
  struct Listings final : WalkListings {
    Listings(const SlowAheadTree& tree, std::unique_ptr<WalkListings> inner) : tree(tree), inner(std::move(inner)) {}
    bool List(const std::string& location, std::vector<FolderEntry>& out) override {
      if (std::this_thread::get_id() == tree.walk_thread_) ++tree.listed_by_walk_;
      return inner->List(location, out);
    }
    bool ListNamesFirst(const std::string& location, std::vector<FolderEntry>& out,
                        std::unique_ptr<PendingLooks>& looks) override {
      ++tree.listed_ahead_;
      if (!inner->ListNamesFirst(location, out, looks)) return false;
      if (looks) looks = std::make_unique<Gated>(tree, std::move(looks));
      return true;
    }
    bool ShortOfDescriptors() const override { return inner->ShortOfDescriptors(); }
    const SlowAheadTree& tree;
    std::unique_ptr<WalkListings> inner;
  };

  struct Gated final : PendingLooks {
    Gated(const SlowAheadTree& tree, std::unique_ptr<PendingLooks> looks) : tree(tree), looks(std::move(looks)) {}
    void Finish(std::vector<FolderEntry>& entries) override {
      if (std::this_thread::get_id() != tree.walk_thread_ && !tree.held_once_.exchange(true)) {
        std::unique_lock lock(tree.mutex_);
        tree.waited_out_ =
            !tree.released_.wait_for(lock, std::chrono::seconds(10), [this] { return tree.walk_done_; });
      }
      looks->Finish(entries);
    }
    const SlowAheadTree& tree;
    std::unique_ptr<PendingLooks> looks;
  };

  const MemoryFileSystem& inner_;
  const size_t lines_;
  const std::thread::id walk_thread_ = std::this_thread::get_id();
  mutable std::atomic<size_t> listed_ahead_{0};
  mutable std::atomic<size_t> listed_by_walk_{0};
  mutable std::atomic<bool> held_once_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable released_;
  mutable bool walk_done_ = false;
  mutable bool waited_out_ = false;
};

TEST(FolderWalksAhead, AThreadThatFallsBehindDoesNotHoldTheWalkUp) {
  MemoryFileSystem own;
  AddWideTree(own);
  const Walked expected = Collect([&](CTestResults& r) { EvaluateFiles(r, own, u"C:\\w", true, {u"*"}, {}); });
  ASSERT_EQ(expected.lines.size(), 40u * 40 * 2);
  MemoryFileSystem ahead;
  AddWideTree(ahead);
  ahead.AllowListingAhead();
  SlowAheadTree tree(ahead, expected.lines.size());
  SlowAheadTree::Sink sink;
  sink.tree = &tree;
  const Walked walked = Collect([&](CTestResults& r) {
    r.Reset(&sink);
    EvaluateFiles(r, tree, u"C:\\w", true, {u"*"}, {});
  });
  EXPECT_FALSE(tree.WaitedOut());
  // Both threads listed folders: each once, in the walk's order.
  EXPECT_GT(tree.ListedAhead(), 0u);
  EXPECT_GT(tree.ListedByWalk(), 40u);
  EXPECT_EQ(walked.lines, expected.lines);
  EXPECT_EQ(walked.bytes, expected.bytes);
}

}  // namespace
}  // namespace kestrel
