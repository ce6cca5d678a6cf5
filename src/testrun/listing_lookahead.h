#pragma once
// Lists the folders of a walk ahead of it, with a second thread.
//
// A walk enters folders in one order only: depth first, each folder's
// subfolders in listing order. The lookahead's thread follows that order,
// naming the entries of each folder (which gives its subfolders) and leaving
// the looks at its files (sizes, links) to be shared: the walk finishes the
// oldest listings itself, the thread the newest, so both threads look at
// files while the walk's lines come out as they would on one. The thread
// stays a bounded number of listings ahead, so memory does not grow with the
// tree.
//
// On a busy machine the thread may wait long for a core, so the walk never
// waits for it when it need not: a walk that finds nothing listed ahead
// lists the next folder itself unless the thread is listing it right then
// (the folders held open serve one listing at a time), and the thread goes
// on from where the walk got to; the thread finishes the newest listings,
// never the one the walk takes next. Nobody spins: a thread that waits
// sleeps, leaving the core to whatever else runs.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/folder_walking.h"

namespace kestrel {

// A folder listing shared between the lookahead and the walk.
using SharedListing = std::shared_ptr<std::vector<FolderEntry>>;

// Whether a walk goes into an entry of a listing: a folder that is no link
// and not "." or "..".
bool WalkEntersFolder(const FolderEntry& entry);

class ListingLookahead {
 public:
  // A folder the walk is inside: the subfolders it goes into from here on,
  // in order, and the size of its location.
  struct Frame {
    std::vector<FolderEntry> folders;
    size_t next = 0;  // in folders
    size_t location_size = 0;
  };

  // Starts listing, through `walking` (which must allow listings ahead), the
  // folders a walk enters from where it stands: inside the folders of
  // `frames`, outermost first, the last of them at `location`. `listings`
  // are the walk's own, with what they kept (the folders it is inside),
  // through which the thread and the walk list from now on, one at a time.
  ListingLookahead(const FolderWalking& walking, std::unique_ptr<WalkListings> listings, std::string location,
                   std::vector<Frame> frames);
  // Stops the thread; listings not taken are dropped.
  ~ListingLookahead();
  ListingLookahead(const ListingLookahead&) = delete;
  ListingLookahead& operator=(const ListingLookahead&) = delete;

  // The listing of the next folder the walk enters, finished; null when that
  // folder cannot be listed. Waits when it is not named yet. `spent`, when
  // given, is a listing the walk is done with: a later listing is read into
  // it, reusing its memory.
  SharedListing Next(SharedListing spent = nullptr);

  // How far ahead the thread may name folders: this many listings (fewer
  // where the file system says so), or this many entries in them, whichever
  // comes first (a folder larger than that is still listed whole).
  static constexpr size_t kMaxListings = 64;
  static constexpr size_t kMaxEntries = 1 << 16;

 private:
  struct Item {
    SharedListing listing;                // null: the folder could not be listed
    std::unique_ptr<PendingLooks> looks;  // what is left to finish it
    size_t entries = 0;                   // counted against kMaxEntries
    bool claimed = false;                 // someone finishes it (or nothing is left)
    bool done = false;                    // finished
  };
  using ItemPtr = std::shared_ptr<Item>;

  void Run();
  // Under the lock: the location of the next folder in walk order, in
  // location_ and `where`; false when no folder is left.
  bool LocateNext(std::string& where);
  // Under the lock: the walk has listed (or failed to list, null) the folder
  // LocateNext named; its subfolders come next.
  void Advance(const std::vector<FolderEntry>* listing);
  // The thread names the next folder into the queue, with the lock released
  // meanwhile. With `may_wait`, a folder that cannot be opened for want of
  // descriptors is left for later (starved_): the listings queued hold some,
  // and let them go as the walk takes them.
  void NameNext(std::unique_lock<std::mutex>& lock, bool may_wait);
  // The walk lists the next folder itself, as it would on one thread.
  SharedListing ListOwn(std::unique_lock<std::mutex>& lock, SharedListing spare);
  void WakeWalk();
  void WakeLister();

  const FolderWalking& walking_;
  const size_t max_listings_;

  std::mutex mutex_;
  std::condition_variable walk_wakes_;    // a listing was named or finished, or the thread ended
  std::condition_variable lister_wakes_;  // the walk took a listing, or ended, or listed one itself
  std::deque<ItemPtr> queue_;             // named, not taken yet, in walk order
  std::vector<SharedListing> spare_;      // listings the walk is done with
  size_t queued_entries_ = 0;
  bool walk_waits_ = false;
  bool lister_waits_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;  // what ended the thread early (out of memory)

  // Where the walk is: the folders it will still enter, whoever lists them.
  std::vector<Frame> frames_;
  std::string location_;
  bool named_all_ = false;
  bool starved_ = false;  // the thread waits for the queue to empty
  bool thread_naming_ = false;  // the thread lists the next folder
  bool walk_naming_ = false;    // the walk lists the next folder itself
  // The walk's listings, with the folders it is inside held open; used by
  // whoever lists.
  const std::unique_ptr<WalkListings> listings_;

  std::thread thread_;
};

}  // namespace kestrel
