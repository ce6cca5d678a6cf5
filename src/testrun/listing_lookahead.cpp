#include "testrun/listing_lookahead.h"

#include <algorithm>
#include <utility>

namespace kestrel {

bool WalkEntersFolder(const FolderEntry& entry) {
  return entry.is_folder && !entry.is_link && entry.name != u"." && entry.name != u"..";
}

ListingLookahead::ListingLookahead(const FolderWalking& walking, std::unique_ptr<WalkListings> listings,
                                   std::string location, std::vector<Frame> frames)
    : walking_(walking),
      max_listings_(std::clamp<size_t>(walking.MaxListingsAhead(), 1, kMaxListings)),
      frames_(std::move(frames)),
      location_(std::move(location)),
      listings_(std::move(listings)) {
  thread_ = std::thread(&ListingLookahead::Run, this);
}

ListingLookahead::~ListingLookahead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  lister_wakes_.notify_one();
  thread_.join();
}

void ListingLookahead::WakeWalk() {
  if (walk_waits_) walk_wakes_.notify_one();
}

void ListingLookahead::WakeLister() {
  if (lister_waits_) lister_wakes_.notify_one();
}

bool ListingLookahead::LocateNext(std::string& where) {
  while (!frames_.empty() && frames_.back().next == frames_.back().folders.size()) frames_.pop_back();
  if (frames_.empty()) {
    named_all_ = true;
    return false;
  }
  const Frame& frame = frames_.back();
  location_.resize(frame.location_size);
  walking_.AppendChild(location_, frame.folders[frame.next]);
  where = location_;
  return true;
}

void ListingLookahead::Advance(const std::vector<FolderEntry>* listing) {
  ++frames_.back().next;
  if (!listing) return;
  Frame below;
  below.location_size = location_.size();
  for (const FolderEntry& entry : *listing)
    if (WalkEntersFolder(entry)) below.folders.push_back(entry);
  if (!below.folders.empty()) frames_.push_back(std::move(below));
}

SharedListing ListingLookahead::Next(SharedListing spent) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!queue_.empty()) break;
    if (failure_) std::rethrow_exception(failure_);
    if (named_all_) return nullptr;  // the walk asked for more folders than it has
    if (!thread_naming_) return ListOwn(lock, std::move(spent));
    // The thread is listing the folder the walk needs, through the folders
    // held open, which one thread at a time may use.
    walk_waits_ = true;
    walk_wakes_.wait(lock, [this] { return !thread_naming_ || failure_; });
    walk_waits_ = false;
  }
  if (spent && spare_.size() < max_listings_) spare_.push_back(std::move(spent));
  ItemPtr item = queue_.front();
  if (!item->claimed) {
    // The oldest listing is the walk's to finish; the thread takes the newest.
    item->claimed = true;
    lock.unlock();
    if (item->looks) item->looks->Finish(*item->listing);
    item->looks.reset();
    lock.lock();
    item->done = true;
  } else if (!item->done) {
    walk_waits_ = true;
    walk_wakes_.wait(lock, [&] { return item->done || failure_; });
    walk_waits_ = false;
    if (!item->done) std::rethrow_exception(failure_);
  }
  queue_.pop_front();
  queued_entries_ -= item->entries;
  WakeLister();
  return std::move(item->listing);
}

SharedListing ListingLookahead::ListOwn(std::unique_lock<std::mutex>& lock, SharedListing spare) {
  std::string where;
  if (!LocateNext(where)) return nullptr;
  walk_naming_ = true;
  lock.unlock();
  SharedListing listing = spare ? std::move(spare) : std::make_shared<std::vector<FolderEntry>>();
  bool listed = false;
  try {
    listed = listings_->List(where, *listing);
  } catch (...) {
    lock.lock();
    walk_naming_ = false;
    WakeLister();
    throw;
  }
  lock.lock();
  location_ = std::move(where);
  Advance(listed ? listing.get() : nullptr);
  walk_naming_ = false;
  WakeLister();
  if (!listed) return nullptr;
  return listing;
}

void ListingLookahead::NameNext(std::unique_lock<std::mutex>& lock, bool may_wait) {
  std::string where;
  if (!LocateNext(where)) return;
  thread_naming_ = true;
  SharedListing listing;
  if (!spare_.empty()) {
    listing = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  auto item = std::make_shared<Item>();
  bool listed = false;
  try {
    if (!listing) listing = std::make_shared<std::vector<FolderEntry>>();
    listed = listings_->ListNamesFirst(where, *listing, item->looks);
  } catch (...) {
    lock.lock();
    thread_naming_ = false;
    throw;
  }
  const bool short_of_descriptors = !listed && may_wait && listings_->ShortOfDescriptors();
  lock.lock();
  thread_naming_ = false;
  if (short_of_descriptors) {
    starved_ = true;
    WakeWalk();
    return;
  }
  starved_ = false;
  location_ = std::move(where);
  Advance(listed ? listing.get() : nullptr);
  if (listed) {
    item->entries = listing->size();
    item->listing = std::move(listing);
  }
  if (!item->looks) item->claimed = item->done = true;
  queued_entries_ += item->entries;
  queue_.push_back(std::move(item));
  WakeWalk();
}

void ListingLookahead::Run() {
  try {
    // Short of descriptors: the next folder waits until the walk has taken
    // every listing queued, then is tried once more, and what fails then
    // fails as it would on the walk's own thread.
    auto room = [&] {
      return starved_ ? queue_.empty() : queue_.size() < max_listings_ && queued_entries_ < kMaxEntries;
    };
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      // Name the next folder while there is room ahead of the walk.
      if (!named_all_ && !walk_naming_ && room()) {
        NameNext(lock, !queue_.empty());
        continue;
      }
      // Else finish the newest listing nobody has taken on; the oldest is
      // the one the walk takes next, and finishes itself.
      ItemPtr job;
      for (size_t i = queue_.size(); i-- > 1;)
        if (!queue_[i]->claimed) {
          job = queue_[i];
          break;
        }
      if (job) {
        job->claimed = true;
        lock.unlock();
        job->looks->Finish(*job->listing);
        job->looks.reset();
        lock.lock();
        job->done = true;
        WakeWalk();
        continue;
      }
      if (named_all_) break;  // what is left, the walk finishes
      lister_waits_ = true;
      lister_wakes_.wait(lock, [&] { return stopping_ || named_all_ || (!walk_naming_ && room()); });
      lister_waits_ = false;
    }
  } catch (...) {
    std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
  }
  // A walk waiting for a listing of this thread hears that none comes.
  walk_wakes_.notify_one();
}

}  // namespace kestrel
