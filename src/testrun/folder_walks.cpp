#include "testrun/folder_walks.h"

#include <memory>
#include <utility>

#include "platform/folder_walking.h"
#include "platform/text.h"
#include "testrun/listing_lookahead.h"
#include "testrun/log_text.h"

namespace kestrel {

namespace {

class Everything final : public EntryFilter {
 public:
  bool WantsFolders() const override { return true; }
  bool WantsFile(std::string_view) const override { return true; }
};
const Everything kEverything;

// The folders being walked, from the walk's own folder down to the one being
// listed, with one shared path text and one shared location: a folder's path
// is a prefix of its subfolder's, so a deep tree costs one path, not one per
// level. The path is what the log shows; the location is where the file
// system finds the folder, built from the names as the listings read them,
// so the folder walked is always the entry listed. Frames stay allocated when
// the walk climbs back up, and the next folder at that depth reuses their
// listing vectors.
//
// Where the file system allows it and the run's options want it, a walk that
// goes on past a few dozen folders has the rest listed ahead on a second
// thread (ListingLookahead), in the order it enters them; the walk then takes
// each listing in turn, and lists the next itself when the thread has fallen
// behind.
class WalkStack {
 public:
  struct Frame {
    size_t path_size = 0;
    size_t location_size = 0;
    SharedListing listing;
    size_t next = 0;
    bool empty = true;  // for the empty-subfolder walk: no file seen yet

    bool AtEnd() const { return next == listing->size(); }
    const FolderEntry& TakeEntry() { return (*listing)[next++]; }
  };

  // With a filter, listings may leave out what it does not want. A walk that
  // stays in its own folder says so with `descends` false.
  WalkStack(const FileSystem& files, const RunOptions& options, const EntryFilter& filter = kEverything,
            bool descends = true)
      : plain_(files),
        walking_(WalkingOf(files, plain_)),
        options_(options),
        descends_(descends),
        listings_(walking_.StartWalk(filter)) {}

  // Lists the walk's own folder; false when the listing cannot start.
  bool Start(std::u16string_view folder) {
    path_.assign(folder);
    location_ = walking_.Locate(folder);
    return PushPath();
  }

  // Makes Path() the path of an entry of the top folder.
  void Enter(const FolderEntry& entry) {
    path_.resize(Top().path_size);
    path_ += u'\\';
    path_.append(entry.name);
    entered_ = &entry;
  }
  // Lists the entered folder as the new top folder; false when the listing
  // cannot start (Path() is still the entered path then). The walk enters
  // just the entries WalkEntersFolder accepts, in listing order.
  bool PushPath() {
    // The second thread pays where the walk has files to look at, not where
    // listings are mostly folders and names a pattern passes over.
    if (depth_ > 0 && !lookahead_ && descends_ && ++listed_below_ > options_.own_listings_before_ahead &&
        files_seen_ >= listed_below_ && options_.list_ahead && walking_.MaxListingsAhead() > 0)
      StartLookahead();
    if (depth_ == frames_.size()) frames_.emplace_back();
    Frame& f = frames_[depth_];
    if (lookahead_) {
      SharedListing spent = f.listing.use_count() == 1 ? std::move(f.listing) : nullptr;
      f.listing = lookahead_->Next(std::move(spent));
      if (!f.listing) return false;
    } else {
      if (depth_ > 0) {
        location_.resize(Top().location_size);
        walking_.AppendChild(location_, *entered_);
      }
      if (!f.listing || f.listing.use_count() > 1) f.listing = std::make_shared<std::vector<FolderEntry>>();
      if (!listings_->List(location_, *f.listing)) return false;
      if (descends_)
        for (const FolderEntry& entry : *f.listing) files_seen_ += !entry.is_folder;
    }
    f.path_size = path_.size();
    f.location_size = location_.size();
    f.next = 0;
    f.empty = true;
    ++depth_;
    return true;
  }
  void Pop() {
    --depth_;
    if (depth_ > 0) path_.resize(Top().path_size);
  }

  bool Done() const { return depth_ == 0; }
  size_t Depth() const { return depth_; }
  Frame& Top() { return frames_[depth_ - 1]; }
  // The top folder's path, or the entry entered last.
  const std::u16string& Path() const { return path_; }
  void ToTop() { path_.resize(Top().path_size); }

 private:
  // Hands the listing of the entered folder, and of every folder after it,
  // to a second thread.
  void StartLookahead() {
    std::vector<ListingLookahead::Frame> frames(depth_);
    for (size_t i = 0; i < depth_; ++i) {
      // Below the top the walk is inside the entry before `next`; in the top
      // it enters `entered_` now.
      const std::vector<FolderEntry>& entries = *frames_[i].listing;
      const size_t from = i + 1 < depth_ ? frames_[i].next : size_t(entered_ - entries.data());
      for (size_t e = from; e < entries.size(); ++e)
        if (WalkEntersFolder(entries[e])) frames[i].folders.push_back(entries[e]);
      frames[i].location_size = frames_[i].location_size;
    }
    location_.resize(Top().location_size);
    // The walk's listings, with the folders they hold, go to the thread,
    // which opens the rest through them.
    lookahead_ = std::make_unique<ListingLookahead>(walking_, std::move(listings_), location_, std::move(frames));
  }

  const PlainFolderWalking plain_;  // where the file system offers no walking of its own
  const FolderWalking& walking_;
  const RunOptions& options_;
  const bool descends_;
  std::unique_ptr<WalkListings> listings_;  // the walk's, until a lookahead takes them
  std::vector<Frame> frames_;
  size_t depth_ = 0;
  std::u16string path_;
  std::string location_;
  const FolderEntry* entered_ = nullptr;  // in the top frame's listing
  size_t listed_below_ = 0;               // subfolders listed on this thread
  size_t files_seen_ = 0;                 // in the listings on this thread
  // Declared last: its thread uses the filter and the file system, and stops
  // before anything of the walk goes.
  std::unique_ptr<ListingLookahead> lookahead_;
};

void AddUnableToAccess(CTestResults& results, std::u16string_view folder) {
  std::u16string line;
  line.reserve(40 + folder.size());
  line.append(u"\tError: Unable to access ");
  AppendForLog(line, folder);
  line.append(u"\\*.*");
  results.AddLine(std::move(line));
}

// `line` is a buffer kept across calls, so a walk of many files builds its
// lines without allocating each.
void AddDeletedFile(CTestResults& results, std::u16string_view path, uint64_t size, std::u16string& line) {
  ++results.files_deleted;
  results.total_bytes += size;
  line.assign(u"\tDeleted File: ");
  AppendForLog(line, path);
  results.AddLine(std::u16string_view(line));
}

void AddDeletedFolder(CTestResults& results, std::u16string_view path) {
  ++results.folders_deleted;
  results.AddLine(LogLine(u"\tDeleted Folder: ", path));
}

// The files a pattern walk reports: names that match a pattern and no
// exclusion, never *.dll or *.exe. Names as the disk gives them are matched
// without decoding when they are ASCII, as most are.
class ReportedFiles final : public EntryFilter {
 public:
  ReportedFiles(bool subfolders, const std::vector<std::u16string>& patterns,
                const std::vector<std::u16string>& exclusions)
      : subfolders_(subfolders), patterns_(patterns), exclusions_(exclusions) {}

  template <typename Name>
  bool Reported(const Name& name) const {
    return !Matches(name, kProtected) && Matches(name, patterns_) && !Matches(name, exclusions_);
  }

  bool WantsFolders() const override { return subfolders_; }
  bool WantsFile(std::string_view raw_name) const override {
    if (IsAscii(raw_name)) return Reported(raw_name);
    // Listings may run on another thread than the walk: nothing is shared.
    std::u16string decoded;
    AppendFromUtf8(decoded, raw_name);
    return Reported(std::u16string_view(decoded));
  }

 private:
  static bool Match(std::string_view name, std::u16string_view pattern) { return WildcardMatchAscii(name, pattern); }
  static bool Match(std::u16string_view name, std::u16string_view pattern) { return WildcardMatch(name, pattern); }
  template <typename Name, typename List>
  static bool Matches(const Name& name, const List& list) {
    for (const auto& p : list)
      if (Match(name, p)) return true;
    return false;
  }

  static constexpr std::u16string_view kProtected[] = {u"*.dll", u"*.exe"};
  const bool subfolders_;
  const std::vector<std::u16string>& patterns_;
  const std::vector<std::u16string>& exclusions_;
};

}  // namespace

bool IsProtectedFileName(std::u16string_view name) {
  return WildcardMatch(name, u"*.dll") || WildcardMatch(name, u"*.exe");
}

void EvaluateEmptyPath(CTestResults& results, const FileSystem& files, std::u16string_view folder,
                       RunStop stop, const RunOptions& options) {
  while (!folder.empty() && folder.back() == u'\\') folder.remove_suffix(1);
  WalkStack stack(files, options);
  std::u16string line;
  if (!stack.Start(folder)) {
    AddUnableToAccess(results, folder);
    return;
  }
  while (!stack.Done()) {
    if (stop.Requested()) return;
    WalkStack::Frame& top = stack.Top();
    if (top.AtEnd()) {
      // A subfolder is reported after everything in it; the walk's own folder is not.
      stack.ToTop();
      if (stack.Depth() > 1) AddDeletedFolder(results, stack.Path());
      stack.Pop();
      continue;
    }
    const FolderEntry& entry = top.TakeEntry();
    if (entry.name == u"." || entry.name == u"..") continue;
    stack.Enter(entry);
    if (!entry.is_folder) {
      AddDeletedFile(results, stack.Path(), entry.size, line);
      continue;
    }
    // A link is reported without looking into it. A subfolder that cannot be
    // listed gives its error line, then its own line, as if walked.
    if (!entry.is_link) {
      if (stack.PushPath()) continue;
      AddUnableToAccess(results, stack.Path());
    }
    AddDeletedFolder(results, stack.Path());
  }
}

void EvaluateFiles(CTestResults& results, const FileSystem& files, std::u16string_view folder,
                   bool subfolders, const std::vector<std::u16string>& patterns,
                   const std::vector<std::u16string>& exclusions, RunStop stop, const RunOptions& options) {
  const ReportedFiles reported(subfolders, patterns, exclusions);
  WalkStack stack(files, options, reported, subfolders);
  std::u16string line;
  if (!stack.Start(folder)) return;
  while (!stack.Done()) {
    if (stop.Requested()) return;
    WalkStack::Frame& top = stack.Top();
    if (top.AtEnd()) {
      stack.Pop();
      continue;
    }
    const FolderEntry& entry = top.TakeEntry();
    if (entry.is_folder) {
      // Walked right here, so its files come before those listed after it. A
      // subfolder that cannot be listed is passed over.
      if (subfolders && WalkEntersFolder(entry)) {
        stack.Enter(entry);
        stack.PushPath();
      }
      continue;
    }
    if (!reported.Reported(std::u16string_view(entry.name))) continue;
    stack.Enter(entry);
    AddDeletedFile(results, stack.Path(), entry.size, line);
  }
}

void EvaluateEmptySubfolders(CTestResults& results, const FileSystem& files,
                             std::u16string_view folder, bool is_top, RunStop stop, const RunOptions& options) {
  auto report = [&](std::u16string_view path) {
    if (WildcardMatch(path, u"*\\Low")) return;
    ++results.folders_deleted;
    results.AddLine(LogLine(u"\tDeleted Folder If Empty: ", path));
  };
  WalkStack stack(files, options);
  if (!stack.Start(folder)) {
    if (!is_top) report(folder);  // a folder that cannot be listed counts as empty
    return;
  }
  while (!stack.Done()) {
    if (stop.Requested()) return;
    WalkStack::Frame& top = stack.Top();
    if (top.AtEnd()) {
      stack.ToTop();
      if (top.empty && (stack.Depth() > 1 || !is_top)) report(stack.Path());
      stack.Pop();
      continue;
    }
    const FolderEntry& entry = top.TakeEntry();
    if (!entry.is_folder) {
      top.empty = false;
      continue;
    }
    if (entry.name == u"." || entry.name == u"..") continue;
    stack.Enter(entry);
    // Subfolders never make their parent non-empty. A link is not looked
    // into: like a folder that cannot be listed, it counts as empty.
    if (!entry.is_link && stack.PushPath()) continue;
    report(stack.Path());
  }
}

}  // namespace kestrel
