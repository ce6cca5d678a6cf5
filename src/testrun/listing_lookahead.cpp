#include "testrun/listing_lookahead.h"

#include <algorithm>
#include <utility>

namespace kestrel {

namespace {

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

bool WalkEntersFolder(const FolderEntry& entry) {
  return entry.is_folder && !entry.is_link && entry.name != u"." && entry.name != u"..";
}

ListingLookahead::ListingLookahead(const FolderWalking& walking, std::unique_ptr<WalkListings> listings,
                                   std::string location, std::vector<Frame> frames)
    : walking_(walking),
      listings_(std::move(listings)),
      max_listings_(std::clamp<size_t>(walking.MaxListingsAhead(), 1, kMaxListings)) {
  thread_ = std::thread(&ListingLookahead::Run, this, std::move(location), std::move(frames));
}

ListingLookahead::~ListingLookahead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  lister_wakes_.notify_one();
  thread_.join();
}

void ListingLookahead::Changed() { changes_.fetch_add(1, std::memory_order_release); }

template <typename Ready>
void ListingLookahead::Wait(std::unique_lock<std::mutex>& lock, bool& waits, std::condition_variable& changed,
                            Ready ready) {
  if (ready()) return;
  for (int round = 0; round < 4 && !ready(); ++round) {
    const unsigned seen = changes_.load(std::memory_order_acquire);
    lock.unlock();
    for (int i = 0; i < 4000 && changes_.load(std::memory_order_acquire) == seen; ++i) Pause();
    lock.lock();
  }
  if (ready()) return;
  waits = true;
  changed.wait(lock, ready);
  waits = false;
}

SharedListing ListingLookahead::Next(SharedListing spent) {
  std::unique_lock lock(mutex_);
  if (spent && spare_.size() < max_listings_) spare_.push_back(std::move(spent));
  Wait(lock, walk_waits_, walk_wakes_, [this] { return !queue_.empty() || finished_; });
  if (queue_.empty()) {
    if (failure_) std::rethrow_exception(failure_);
    return nullptr;  // the walk asked for more folders than it has: none can be listed
  }
  ItemPtr item = queue_.front();
  if (!item->claimed) {
    // The oldest listing is the walk's to finish; the thread takes the newest.
    item->claimed = true;
    lock.unlock();
    if (item->looks) item->looks->Finish(*item->listing);
    item->looks.reset();
    lock.lock();
    item->done = true;
  } else {
    Wait(lock, walk_waits_, walk_wakes_, [&] { return item->done || failure_; });
    if (!item->done) std::rethrow_exception(failure_);
  }
  queue_.pop_front();
  queued_entries_ -= item->entries;
  Changed();
  const bool wake = lister_waits_;
  lock.unlock();
  if (wake) lister_wakes_.notify_one();
  return std::move(item->listing);
}

ListingLookahead::Naming ListingLookahead::NameNext(std::vector<Frame>& frames, std::string& location,
                                                    SharedListing spare, bool may_wait, ItemPtr& item) {
  while (!frames.empty() && frames.back().next == frames.back().folders.size()) frames.pop_back();
  if (frames.empty()) return Naming::kNoneLeft;
  Frame& frame = frames.back();
  location.resize(frame.location_size);
  walking_.AppendChild(location, frame.folders[frame.next]);

  item = std::make_shared<Item>();
  SharedListing listing = spare ? std::move(spare) : std::make_shared<std::vector<FolderEntry>>();
  if (!listings_->ListNamesFirst(location, *listing, item->looks)) {
    if (may_wait && listings_->ShortOfDescriptors()) return Naming::kShortOfDescriptors;
    ++frame.next;
    item->claimed = item->done = true;
    return Naming::kNamed;
  }
  ++frame.next;
  Frame below;
  below.location_size = location.size();
  for (const FolderEntry& entry : *listing)
    if (WalkEntersFolder(entry)) below.folders.push_back(entry);
  item->entries = listing->size();
  item->listing = std::move(listing);
  if (!item->looks) item->claimed = item->done = true;
  if (!below.folders.empty()) frames.push_back(std::move(below));
  return Naming::kNamed;
}

void ListingLookahead::Run(std::string location, std::vector<Frame> frames) {
  try {
    bool named_all = false;
    // Short of descriptors: the next folder waits until the walk has taken
    // every listing queued, then is tried once more, and what fails then
    // fails as it would on the walk's own thread.
    bool starved = false;
    auto room = [&] {
      return starved ? queue_.empty() : queue_.size() < max_listings_ && queued_entries_ < kMaxEntries;
    };
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      // Name the next folder while there is room ahead of the walk.
      if (!named_all && (queue_.empty() || room())) {
        SharedListing spare;
        if (!spare_.empty()) {
          spare = std::move(spare_.back());
          spare_.pop_back();
        }
        const bool may_wait = !queue_.empty();
        lock.unlock();
        ItemPtr item;
        const Naming naming = NameNext(frames, location, std::move(spare), may_wait, item);
        lock.lock();
        named_all = naming == Naming::kNoneLeft;
        starved = naming == Naming::kShortOfDescriptors;
        if (naming != Naming::kNamed) continue;
        queued_entries_ += item->entries;
        queue_.push_back(std::move(item));
        Changed();
        if (walk_waits_) walk_wakes_.notify_one();
        continue;
      }
      // Else finish the newest listing nobody has taken on.
      ItemPtr job;
      for (auto it = queue_.rbegin(); it != queue_.rend(); ++it)
        if (!(*it)->claimed) {
          job = *it;
          break;
        }
      if (job) {
        job->claimed = true;
        lock.unlock();
        job->looks->Finish(*job->listing);
        job->looks.reset();
        lock.lock();
        job->done = true;
        Changed();
        if (walk_waits_) walk_wakes_.notify_one();
        continue;
      }
      if (named_all) break;  // what is left, the walk finishes
      Wait(lock, lister_waits_, lister_wakes_, [&] { return stopping_ || room(); });
    }
  } catch (...) {
    std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
  }
  std::lock_guard lock(mutex_);
  finished_ = true;
  Changed();
  walk_wakes_.notify_one();
}

}  // namespace kestrel
