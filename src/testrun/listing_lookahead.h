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

#include <atomic>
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
  // handed on, since the walk lists nothing itself from now on.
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

  void Run(std::string location, std::vector<Frame> frames);
  enum class Naming { kNamed, kNoneLeft, kShortOfDescriptors };
  // Names the next folder in walk order into a new item. With `may_wait`, a
  // folder that cannot be opened for want of descriptors is left for later
  // (kShortOfDescriptors): the listings queued hold some, and let them go as
  // the walk takes them.
  Naming NameNext(std::vector<Frame>& frames, std::string& location, SharedListing spare, bool may_wait,
                  ItemPtr& item);
  // Waits on `changed` until `ready` holds, spinning a little first: waking
  // a sleeping thread costs more than most listings take.
  template <typename Ready>
  void Wait(std::unique_lock<std::mutex>& lock, bool& waits, std::condition_variable& changed, Ready ready);
  void Changed();  // after a change under the lock another thread may wait for

  const FolderWalking& walking_;
  const std::unique_ptr<WalkListings> listings_;  // the thread's alone
  const size_t max_listings_;

  std::mutex mutex_;
  std::condition_variable walk_wakes_;    // a listing was named or finished, or the thread ended
  std::condition_variable lister_wakes_;  // the walk took a listing, or ended
  std::deque<ItemPtr> queue_;             // named, not taken yet, in walk order
  std::vector<SharedListing> spare_;      // listings the walk is done with
  size_t queued_entries_ = 0;
  bool walk_waits_ = false;
  bool lister_waits_ = false;
  bool stopping_ = false;
  bool finished_ = false;             // the thread names and finishes nothing more
  std::exception_ptr failure_;        // what ended the thread early (out of memory)
  std::atomic<unsigned> changes_{0};  // raised with every change, for spinning unlocked

  std::thread thread_;
};

}  // namespace kestrel
