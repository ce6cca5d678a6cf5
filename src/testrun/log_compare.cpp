/*
 * Reads a saved test log into views over its text and compares two such logs. ParseTestLog skips a
 * UTF-8 byte order mark and leading empty lines, checks the "Testing: " line and a 32-wide ruler,
 * and files each body line under the latest heading until a 64-wide ruler. It then reads
 * "[Results]" and the five totals in kTotalFields order. CompareTestLogs puts both logs' headings
 * into one id table and counts each heading-and-text pair up for the later log and down for the
 * earlier. It then walks both entry lists, turning those balances into removed and added rows,
 * which ComparisonText renders with TotalChangeLine.
 */
#include "testrun/log_compare.h"

#include <functional>
#include <unordered_map>
#include <utility>

namespace kestrel {

namespace {

constexpr std::string_view kTesting = "Testing: ";
constexpr std::string_view kResults = "[Results]";
constexpr std::string_view kParseError = "Error: Unable to parse ";

// Only an exact length counts, which is how the 32-wide opening ruler is told apart from the
// 64-wide closing one.
bool IsRuler(std::string_view line, size_t width) {
  return line.size() == width && line.find_first_not_of('=') == std::string_view::npos;
}

// Cuts `text` into lines at LF, each without a CR before its LF.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  // A last line without LF is still returned, but a text ending in LF gives no empty line after
  // it, because at_ then equals the size.
  bool Next(std::string_view& line) {
    if (at_ >= text_.size()) return false;
    size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(at_, end - at_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at_ = end + 1;
    return true;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// "1,234 KB" or "17": the digits, thousands separators passed over. False for
// anything else, and for a number too large for 64 bits.
bool ParseCount(std::string_view text, std::string_view unit, uint64_t& value) {
  // Commas are skipped wherever they stand, so "1,234 KB" with unit " KB" gives 1234; an empty
  // number after removing the unit fails.
  if (!unit.empty()) {
    if (text.size() < unit.size() || text.substr(text.size() - unit.size()) != unit) return false;
    text.remove_suffix(unit.size());
  }
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    if (c == ',') continue;
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // value * 10 + digit fits in 64 bits exactly when value is at most (UINT64_MAX - digit) / 10,
    // so this test rejects overflow before it happens.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

// Gives each distinct name the next index of `names` on first sight; the map keys are views, so
// the named texts must outlive it.
struct HeadingIds {
  std::unordered_map<std::string_view, size_t> ids;
  std::vector<std::string_view>& names;
  size_t Of(std::string_view name) {
    auto [it, added] = ids.try_emplace(name, names.size());
    if (added) names.push_back(name);
    return it->second;
  }
};

}  // namespace

Result<ParsedLog> ParseTestLog(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  ParsedLog log;
  Lines lines(text);
  std::string_view line;
  // A copy of the dialog's view begins with an empty line.
  bool more;
  // `more` tells the end of the text apart from a non-empty line once the empty ones are passed.
  while ((more = lines.Next(line)) && line.empty()) {
  }
  if (!more || line.substr(0, kTesting.size()) != kTesting)
    return Problem{"is not a test log (it does not begin with \"Testing: \")"};
  log.tested = line.substr(kTesting.size());
  if (!lines.Next(line) || !IsRuler(line, 32))
    return Problem{"is not a test log (no ruler after the \"Testing: \" line)"};

  log.headings.push_back({});
  HeadingIds ids{{}, log.headings};
  // Heading 0 is pushed directly rather than through Of, so "" is entered in the map by hand to
  // keep later look-ups of "" at index 0.
  ids.ids.emplace(std::string_view{}, 0);
  size_t current = 0;
  bool body_ended = false;
  while (lines.Next(line)) {
    if (IsRuler(line, 64)) {
      body_ended = true;
      break;
    }
    if (line.empty()) continue;
    // Tab lines belong to the current heading; other plain lines go to heading 0 without changing
    // `current`.
    if (line.front() == '\t') {
      log.entries.push_back({current, line.substr(1)});
    } else if ((line.front() == '[' && line.back() == ']') || line.substr(0, kParseError.size()) == kParseError) {
      // A parse error stands where the action's heading would; what the action
      // finds follows it.
      current = ids.Of(line);
    } else {
      log.entries.push_back({0, line});
    }
  }
  if (!body_ended) return Problem{"is not a complete test log (it ends before its closing ruler)"};

  // If the text ends here, `line` still holds the closing ruler, so the "[Results]" check below
  // fails as it should.
  while (lines.Next(line) && line.empty()) {
  }
  if (line != kResults) return Problem{"is not a complete test log (no \"[Results]\" after the closing ruler)"};
  for (const TotalField& field : kTotalFields) {
    // At the end of the text `line` keeps the previous line, which carries another label, so the
    // prefix test fails.
    while (lines.Next(line) && line.empty()) {
    }
    const std::string prefix = std::string(field.label) + "\t: ";
    if (line.substr(0, prefix.size()) != prefix ||
        !ParseCount(line.substr(prefix.size()), field.unit, log.totals.*field.value))
      return Problem{std::string("is not a complete test log (no \"") + field.label + "\" total)"};
  }
  return log;
}

namespace {

struct EntryKey {
  size_t heading;
  std::string_view text;
};

// Later count minus earlier count of each entry of a heading, in one flat
// open-addressing table: no allocation per entry, one probe run per look-up.
class EntryBalance {
 public:
  // Capacity is the smallest power of two from 16 up that keeps the load at 70% or below: 100
  // expected entries give 256 slots.
  explicit EntryBalance(size_t expected) { Rehash(Capacity(expected)); }

  int64_t& operator[](const EntryKey& key) {
    // Growing before each insert keeps the table under 70% full, so Probe always meets an empty
    // slot and terminates.
    if ((used_ + 1) * 10 > slots_.size() * 7) Rehash(slots_.size() * 2);
    const uint64_t hash = Hash(key);
    Slot& slot = Probe(hash, key);
    if (!slot.used) {
      // The slot keeps a pointer into the log's text, not a copy, so both logs must outlive the
      // table.
      slot = {hash, key.text.data(), key.text.size(), key.heading, 0, true};
      ++used_;
    }
    return slot.balance;
  }
  // Only for keys that were counted.
  int64_t& At(const EntryKey& key) { return Probe(Hash(key), key).balance; }

 private:
  struct Slot {
    uint64_t hash = 0;
    const char* data = nullptr;
    size_t size = 0;
    size_t heading = 0;
    int64_t balance = 0;
    bool used = false;
  };

  static size_t Capacity(size_t expected) {
    size_t capacity = 16;
    while (capacity * 7 < expected * 10) capacity *= 2;
    return capacity;
  }
  static uint64_t Hash(const EntryKey& key) {
    return std::hash<std::string_view>{}(key.text) ^ (key.heading * 0x9E3779B97F4A7C15ull);
  }
  Slot& Probe(uint64_t hash, const EntryKey& key) {
    const size_t mask = slots_.size() - 1;
    // Linear probing: the first empty slot means the key is absent, which operator[] then fills.
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (!slot.used) return slot;
      if (slot.hash == hash && slot.heading == key.heading && slot.size == key.text.size() &&
          std::string_view(slot.data, slot.size) == key.text)
        return slot;
    }
  }
  // Entries are moved by their stored hash without rehashing the text; nothing is ever removed, so
  // no tombstones are needed.
  void Rehash(size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    const size_t mask = capacity - 1;
    for (const Slot& slot : old) {
      if (!slot.used) continue;
      size_t at = slot.hash & mask;
      while (slots_[at].used) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace

LogComparison CompareTestLogs(const ParsedLog& earlier, const ParsedLog& later, bool keep_same) {
  LogComparison result;
  result.earlier_totals = earlier.totals;
  result.later_totals = later.totals;

  // One heading table for both logs: the later's headings first, in its order.
  std::vector<std::string_view> names;
  HeadingIds ids{{}, names};
  std::vector<size_t> later_ids, earlier_ids;
  for (std::string_view heading : later.headings) later_ids.push_back(ids.Of(heading));
  for (std::string_view heading : earlier.headings) earlier_ids.push_back(ids.Of(heading));

  // Later count minus earlier count, per entry of a heading.
  EntryBalance balance(later.entries.size() + earlier.entries.size() / 8);
  // For example "x" twice in the later log and once in the earlier under one heading leaves a
  // balance of 1.
  for (const ParsedLog::Entry& entry : later.entries) ++balance[{later_ids[entry.heading], entry.text}];
  for (const ParsedLog::Entry& entry : earlier.entries) --balance[{earlier_ids[entry.heading], entry.text}];

  std::vector<HeadingChanges> rows(names.size());
  for (size_t i = 0; i < names.size(); ++i) rows[i].heading = names[i];
  // The first occurrences of an entry are taken as the ones that went or came.
  for (const ParsedLog::Entry& entry : earlier.entries) {
    const size_t heading = earlier_ids[entry.heading];
    int64_t& left = balance.At({heading, entry.text});
    if (left >= 0) continue;
    ++left;
    rows[heading].rows.push_back({ChangeMark::kRemoved, entry.text});
    ++rows[heading].removed;
  }
  // After the removed pass no balance is negative, so only surplus later occurrences become added
  // rows; the rest are kSame, listed only with keep_same.
  for (const ParsedLog::Entry& entry : later.entries) {
    const size_t heading = later_ids[entry.heading];
    int64_t& left = balance.At({heading, entry.text});
    if (left > 0) {
      --left;
      rows[heading].rows.push_back({ChangeMark::kAdded, entry.text});
      ++rows[heading].added;
    } else if (keep_same) {
      rows[heading].rows.push_back({ChangeMark::kSame, entry.text});
    }
  }
  for (HeadingChanges& heading : rows) {
    result.added += heading.added;
    result.removed += heading.removed;
    // Counts are summed before the empty headings are dropped; a heading without rows has added
    // and removed of 0 anyway.
    if (!heading.rows.empty()) result.headings.push_back(std::move(heading));
  }
  return result;
}

std::string TotalChangeLine(std::string_view label, uint64_t earlier, uint64_t later, std::string_view unit) {
  std::string line(label);
  line += "\t: ";
  line += std::to_string(earlier);
  line += unit;
  line += " -> ";
  line += std::to_string(later);
  line += unit;
  // The difference is the larger minus the smaller, so unsigned values never wrap: 3 and 4 give "3
  // -> 4 (+1)".
  if (earlier != later) {
    line += later > earlier ? " (+" : " (-";
    line += std::to_string(later > earlier ? later - earlier : earlier - later);
    line += unit;
    line += ')';
  }
  return line;
}

std::string ComparisonText(const LogComparison& comparison) {
  std::string text;
  for (const HeadingChanges& heading : comparison.headings) {
    // Run-level entries print no heading line; a heading kept only for kSame rows still prints its
    // name and a blank line.
    if (!heading.heading.empty()) {
      text += heading.heading;
      text += '\n';
    }
    for (const ChangeRow& row : heading.rows) {
      if (row.mark == ChangeMark::kSame) continue;
      // The enum's character value is the mark printed, '+' or '-'.
      text += static_cast<char>(row.mark);
      text += ' ';
      text += row.text;
      text += '\n';
    }
    text += '\n';
  }
  text += kResults;
  text += '\n';
  for (const TotalField& field : kTotalFields) {
    text += TotalChangeLine(field.label, comparison.earlier_totals.*field.value, comparison.later_totals.*field.value,
                            field.unit);
    text += '\n';
  }
  return text;
}

}  // namespace kestrel
