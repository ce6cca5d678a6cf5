#include "platform/wine_hive.h"

#include <bit>
#include <cstring>
#include <span>

#include "platform/bulk_memory.h"
#include "platform/reg_hex.h"
#include "platform/reg_value_line.h"
#include "platform/text.h"

namespace kestrel {

namespace {

constexpr size_t kMaxReportedProblems = 20;
// Far beyond any real hive; keeps a stray huge file from exhausting memory.
constexpr uint64_t kMaxHiveBytes = uint64_t(1) << 30;
constexpr std::string_view kHeader = "WINE REGISTRY Version 2";
// Hives from this size on have their tree's memory reserved in one block.
constexpr size_t kReserveFrom = size_t(1) << 20;

// Decodes one UTF-8 sequence starting at s[i] to `p`; a byte that does not
// start a well-formed sequence becomes U+FFFD on its own.
size_t DecodeUtf8(std::string_view s, size_t i, char16_t*& p) {
  unsigned char b0 = static_cast<unsigned char>(s[i]);
  size_t len = 0;
  uint32_t cp = 0, min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; cp = b0 & 0x1F; min = 0x80; }
  else if (b0 >= 0xE0 && b0 <= 0xEF) { len = 3; cp = b0 & 0x0F; min = 0x800; }
  else if (b0 >= 0xF0 && b0 <= 0xF4) { len = 4; cp = b0 & 0x07; min = 0x10000; }
  if (len == 0 || i + len > s.size()) {
    *p++ = u'\uFFFD';
    return i + 1;
  }
  for (size_t k = 1; k < len; ++k) {
    unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      *p++ = u'\uFFFD';
      return i + 1;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    *p++ = u'\uFFFD';
    return i + 1;
  }
  if (cp >= 0x10000) {
    cp -= 0x10000;
    *p++ = char16_t(0xD800 + (cp >> 10));
    *p++ = char16_t(0xDC00 + (cp & 0x3FF));
  } else {
    *p++ = char16_t(cp);
  }
  return i + len;
}

// Reads escaped text from s[i] up to the first unescaped `end` character to
// `p`, which has room for s.size() - i units (never more are written), and
// returns the position of `end`, or npos when the line ends first. `p` ends
// past the last unit written.
size_t UnescapeTo(std::string_view s, size_t i, char end, char16_t*& p) {
  const size_t n = s.size();
  size_t result = std::string_view::npos;
  // Plain ASCII, the bulk of any name or string, is widened eight bytes at a
  // time while no byte of the eight is `end`, a backslash or non-ASCII.
  const uint64_t ends = 0x0101010101010101ull * static_cast<unsigned char>(end);
  const uint64_t backslashes = 0x0101010101010101ull * '\\';
  auto has_zero_byte = [](uint64_t v) { return (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull; };
  while (i < n) {
    for (uint64_t w; i + 8 <= n; i += 8, p += 8) {
      std::memcpy(&w, s.data() + i, 8);
      if ((w & 0x8080808080808080ull) | has_zero_byte(w ^ ends) | has_zero_byte(w ^ backslashes)) break;
      if constexpr (std::endian::native == std::endian::little) {
        // Each half spread to four 16-bit units.
        auto widen = [](uint64_t x) {
          x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
          return (x | (x << 8)) & 0x00FF00FF00FF00FFull;
        };
        const uint64_t lo = widen(w & 0xFFFFFFFFull), hi = widen(w >> 32);
        std::memcpy(p, &lo, 8);
        std::memcpy(p + 4, &hi, 8);
      } else {
        for (int k = 0; k < 8; ++k) p[k] = char16_t(static_cast<unsigned char>(s[i + size_t(k)]));
      }
    }
    for (char c; i < n && (c = s[i]) != end && c != '\\' && static_cast<unsigned char>(c) < 0x80; ++i)
      *p++ = char16_t(c);
    if (i == n) break;
    char c = s[i];
    if (c == end) {
      result = i;
      break;
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
      i = DecodeUtf8(s, i, p);
      continue;
    }
    ++i;
    if (c != '\\') {
      *p++ = char16_t(c);
      continue;
    }
    if (i == n) break;
    c = s[i++];
    switch (c) {
      case 'a': *p++ = u'\a'; break;
      case 'b': *p++ = u'\b'; break;
      case 'e': *p++ = char16_t(0x1B); break;
      case 'f': *p++ = u'\f'; break;
      case 'n': *p++ = u'\n'; break;
      case 'r': *p++ = u'\r'; break;
      case 't': *p++ = u'\t'; break;
      case 'v': *p++ = u'\v'; break;
      case 'x': {
        uint32_t value = 0;
        size_t digits = 0;
        for (int d; digits < 4 && i < n && (d = HexDigitValue(s[i])) >= 0; ++digits, ++i)
          value = value * 16 + uint32_t(d);
        *p++ = digits ? char16_t(value) : u'x';
        break;
      }
      case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
        uint32_t value = uint32_t(c - '0');
        for (size_t digits = 1; digits < 3 && i < n && s[i] >= '0' && s[i] <= '7'; ++digits, ++i)
          value = value * 8 + uint32_t(s[i] - '0');
        *p++ = char16_t(value);
        break;
      }
      default:
        // Any other escaped character stands for itself ("\\", "\"", "\[").
        if (static_cast<unsigned char>(c) >= 0x80)
          i = DecodeUtf8(s, i - 1, p);
        else
          *p++ = char16_t(c);
    }
  }
  return result;
}

// The same into `out`, for escaped text that holds no unescaped `end`.
void Unescape(std::string_view s, char end, std::u16string& out) {
  out.resize(s.size());
  char16_t* p = out.data();
  UnescapeTo(s, 0, end, p);
  out.resize(size_t(p - out.data()));
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

constexpr RegLineSyntax kHiveSyntax{.typed_strings = true, .delete_mark = false, .any_case = false};

// The lines of hive text. A continuation line (of a hex list) is indented.
// How many bytes `a` and `b` share from their start.
size_t CommonPrefix(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (uint64_t x, y; i + 8 <= n; i += 8) {
      std::memcpy(&x, a.data() + i, 8);
      std::memcpy(&y, b.data() + i, 8);
      if (x != y) return i + size_t(std::countr_zero(x ^ y)) / 8;
    }
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

class HiveLines {
 public:
  // The lines of `text`, or of a file being read into `text` by `reading`:
  // only what has been read is looked at, and more is waited for as needed.
  explicit HiveLines(std::string_view text, const BulkFileReader* reading = nullptr)
      : text_(text), have_(reading ? 0 : text.size()), reading_(reading) {}

  bool Next(std::string_view& line) {
    if (pos_ >= have_ && !More()) return false;
    line_start_ = pos_;
    size_t end = FindChar(text(), pos_, '\n');
    while (end == std::string_view::npos) {
      const size_t searched = have_;
      if (!More()) {
        end = have_;
        break;
      }
      end = FindChar(text(), searched, '\n');
    }
    line = text().substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end + 1;
    ++line_no_;
    return true;
  }

  // The next line when it continues the item being read; anything else
  // starts a new item and leaves the list cut short, and that line is read
  // again on its own.
  bool NextContinuation(std::string_view& line) {
    size_t saved_pos = pos_, saved_start = line_start_, saved_line = line_no_;
    if (Next(line) && !line.empty() && IsRegBlank(line[0])) return true;
    pos_ = saved_pos;
    line_start_ = saved_start;
    line_no_ = saved_line;
    return false;
  }

  void SkipContinuations(std::string_view line) {
    SkipContinuationLines(line, [this](std::string_view& next) { return NextContinuation(next); });
  }

  // Whether the text begins with `prefix`; waits for no more than that.
  bool BeginsWith(std::string_view prefix) {
    while (have_ < prefix.size() && More()) {
    }
    return StartsWith(text(), prefix);
  }

  size_t line_no() const { return line_no_; }
  size_t line_start() const { return line_start_; }  // where the last line read begins
  size_t pos() const { return pos_; }                // where the next line begins
  std::string_view text() const { return text_.substr(0, have_); }  // as far as it has been read

 private:
  // Waits for more of the file being read; false once it has all been.
  bool More() {
    if (!reading_) return false;
    const size_t now = reading_->WaitBeyond(have_);
    if (now <= have_) {
      reading_ = nullptr;
      return false;
    }
    have_ = now;
    return true;
  }

  std::string_view text_;
  size_t have_;
  const BulkFileReader* reading_;
  size_t pos_ = 0;
  size_t line_start_ = 0;
  size_t line_no_ = 0;
};

// Reads a key's value lines: checks them all when the hive loads, and
// decodes and stores them the first time the key's values are asked for.
class HiveValueReader : public RegValueReader {
 public:
  // Reads the value line `line` (and the continuation lines of a hex list
  // from `lines`). With `key` the value is stored there; without it the line
  // is only checked. Null, or what makes the line unreadable.
  static const char* ReadLine(std::string_view line, HiveLines& lines, RegNode* key, std::u16string& name,
                              std::vector<uint8_t>& bytes) {
    RegValueLine<char> value;
    if (RegLineProblem problem = SplitRegValueLine(line, kHiveSyntax, value); problem != RegLineProblem::kNone) {
      if (problem == RegLineProblem::kUnknownType) lines.SkipContinuations(line);
      return RegLineProblemText(problem);
    }
    if (value.data == RegLineData::kHex) {
      auto next = [&lines](std::string_view& line) { return lines.NextContinuation(line); };
      bool ok;
      if (key) {
        bytes.clear();
        ok = ParseHexLines(value.text, bytes, next);
      } else {
        HexCheckOnly check;  // the hive is loading: the bytes are read when asked for
        ok = ParseHexLines(value.text, check, next);
      }
      if (!ok || !value.hex_type_ok) return kRegHexProblem;
    }
    if (!key) return nullptr;
    Unescape(value.name, '"', name);
    switch (value.data) {
      case RegLineData::kString: {
        // Decoded straight into the tree's memory, sized for the escaped
        // text, so that a value of hundreds of megabytes is held once.
        const size_t room = value.text.size() + 1;  // the terminator
        auto* units = reinterpret_cast<char16_t*>(AllocateValueData(*key, room * sizeof(char16_t)));
        char16_t* p = units;
        UnescapeTo(value.text, 0, '"', p);
        *p++ = 0;
        if constexpr (std::endian::native == std::endian::big)
          for (char16_t* q = units; q != p; ++q) *q = char16_t((*q >> 8) | (*q << 8));
        StoreValue(*key, name, value.type,
                   {reinterpret_cast<const uint8_t*>(units), size_t(p - units) * sizeof(char16_t)}, true);
        break;
      }
      case RegLineData::kDword: {
        const uint32_t n = value.dword;
        const uint8_t data[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        StoreValue(*key, name, value.type, data, false);
        break;
      }
      case RegLineData::kHex: StoreValue(*key, name, value.type, bytes, false); break;
      case RegLineData::kDelete: break;
    }
    return nullptr;
  }

 protected:
  // Everything but value lines was taken in when the hive loaded, and the
  // problems of value lines reported then.
  void ReadValues(std::string_view text, RegNode& key) const override {
    HiveLines lines(text);
    std::u16string name;
    std::vector<uint8_t> bytes;
    std::string_view line;
    while (lines.Next(line))
      if (!line.empty() && (line[0] == '"' || line[0] == '@')) ReadLine(line, lines, &key, name, bytes);
  }
};

class HiveParser {
 public:
  HiveParser(std::string_view text, const BulkFileReader* reading, RegNode& root, const RegValueReader& reader,
             HiveLoadReport& report)
      : lines_(text, reading), root_(root), reader_(reader), report_(report) {}

  // Parses the text; the tree's memory, `reserve` bytes, is taken once it
  // is known to be a hive.
  bool Run(size_t reserve) {
    // Decided on the first bytes: a large file that is no hive is not read
    // any further, nor memory taken for its tree.
    if (!lines_.BeginsWith(kHeader)) {
      report_.problems.push_back("not a Wine registry file (no \"WINE REGISTRY Version 2\" header)");
      return false;
    }
    std::string_view line;
    lines_.Next(line);
    if (reserve) root_.ReserveTreeMemory(reserve);
    while (lines_.Next(line)) {
      item_line_ = lines_.line_no();
      if (line.empty()) continue;
      switch (line[0]) {
        case ';': break;
        case '#': OptionLine(line); break;
        case '[': KeyLine(line); break;
        case '@': case '"': ValueLine(line); break;
        default: Problem("unreadable line");
      }
    }
    EndKey(lines_.text().size());
    return true;
  }

 private:
  void Problem(const char* what) {
    ++report_.skipped_lines;
    if (report_.problems.size() < kMaxReportedProblems)
      report_.problems.push_back("line " + std::to_string(item_line_) + ": " + what);
  }

  void OptionLine(std::string_view line) {
    // "#time=", "#class=" and "#arch=" carry nothing a reader needs.
    if (line == "#link" && current_) current_->link = true;
  }

  // The lines of the current key up to `end` hold its values.
  void EndKey(size_t end) {
    if (current_ && key_has_values_)
      current_->SetPendingValues(reader_, lines_.text().substr(key_values_, end - key_values_));
    current_ = nullptr;
    key_has_values_ = false;
  }

  void KeyLine(std::string_view line) {
    EndKey(lines_.line_start());
    size_t close = QuotedEnd(line, 1, ']');
    if (close == std::string_view::npos) {
      Problem("unterminated key line");
      return;
    }
    ++report_.keys;
    current_ = KeyNode(line.substr(1, close - 1));
    key_values_ = lines_.pos();
  }

  // The key the escaped path `raw` names, made where missing. Keys come in
  // tree order: the components this path shares, as written, with the
  // previous one are the same keys and are not looked up again; only what
  // follows is split, and only names beyond ASCII are decoded.
  RegNode* KeyNode(std::string_view raw) {
    const size_t common = CommonPrefix(raw, previous_);
    size_t depth = 0;
    while (depth < chain_.size()) {
      const size_t end = chain_[depth].end;
      if (end > common || !(end == raw.size() || raw.substr(end, 2) == "\\\\")) break;
      ++depth;
    }
    chain_.resize(depth);
    RegNode* node = depth ? chain_.back().node : &root_;
    size_t start = depth ? chain_.back().end + 2 : 0;
    for (; start <= raw.size();) {
      const void* found = std::memchr(raw.data() + start, '\\', raw.size() - start);
      const size_t at = found ? size_t(static_cast<const char*>(found) - raw.data()) : raw.size();
      // Any escape but "\\" (the separator) goes the long way.
      if (found && (at + 1 == raw.size() || raw[at + 1] != '\\')) return KeyNodeDecoded(raw);
      if (at > start) {
        const std::string_view part = raw.substr(start, at - start);
        if (IsAscii(part)) {
          // Nothing to decode: the key refers to its name in the kept text.
          node = &node->AddKeptAsciiChild(part);
        } else {
          Unescape(part, ']', name_);
          node = &node->AddChild(name_);
        }
        chain_.push_back({at, node});
      }
      start = at + 2;
    }
    previous_ = raw;
    return node;
  }

  RegNode* KeyNodeDecoded(std::string_view raw) {
    chain_.clear();
    previous_ = {};
    Unescape(raw, ']', path_);
    return root_.Descend(path_, true);
  }

  void ValueLine(std::string_view line) {
    if (!current_) {
      Problem("value outside a key");
      lines_.SkipContinuations(line);
      return;
    }
    if (const char* problem = HiveValueReader::ReadLine(line, lines_, nullptr, name_, bytes_)) return Problem(problem);
    key_has_values_ = true;
    ++report_.values;
  }

  HiveLines lines_;
  size_t item_line_ = 0;  // where the item being read began
  RegNode& root_;
  const RegValueReader& reader_;
  HiveLoadReport& report_;
  RegNode* current_ = nullptr;
  size_t key_values_ = 0;  // where the current key's value lines begin
  bool key_has_values_ = false;
  std::u16string path_;
  std::u16string name_;
  std::vector<uint8_t> bytes_;
  // The last path read as written, and its keys with where each one's name
  // ends in it.
  std::string_view previous_;
  struct ChainKey {
    size_t end;
    RegNode* node;
  };
  std::vector<ChainKey> chain_;
};

// Parses `text`, which lives as long as the tree of `root`: the file being
// read into it by `reading`, when given.
bool ParseKeptHive(std::string_view text, const BulkFileReader* reading, RegNode& root, HiveLoadReport& report) {
  // The keys of a hive take about half the bytes of its text (a key some
  // eighty bytes, the lines of a key about two hundred): reserved in one
  // block, so that little more memory is faulted in than is used.
  const size_t reserve = text.size() >= kReserveFrom ? text.size() / 16 * 9 : 0;
  auto reader = std::make_shared<HiveValueReader>();
  root.KeepWithTree(reader);
  return HiveParser(text, reading, root, *reader, report).Run(reserve);
}

}  // namespace

bool ParseWineHive(std::string_view text, RegNode& root, HiveLoadReport* report) {
  auto copy = std::make_shared<const std::string>(text);
  root.KeepWithTree(copy);
  HiveLoadReport local;
  return ParseKeptHive(*copy, nullptr, root, report ? *report : local);
}

bool LoadWineHiveFile(const std::filesystem::path& file, RegNode& root, HiveLoadReport* report) {
  HiveLoadReport local;
  HiveLoadReport& out = report ? *report : local;
  // The beginning is parsed while the rest is still being read.
  BulkFileReader reading;
  if (const Result<void> started = reading.Start(file, kMaxHiveBytes); !started) {
    out.problems.push_back(started.Why().empty() ? "cannot read " + file.string() : started.Why());
    return false;
  }
  root.KeepWithTree(reading.file());
  if (!ParseKeptHive(reading.Room(), &reading, root, out)) return false;  // not a hive: the reading stops
  if (const Result<void> finished = reading.Finish(); !finished) {
    // What was parsed of a file that could not be read whole says nothing.
    out = HiveLoadReport();
    out.problems.push_back(finished.Why());
    return false;
  }
  return true;
}

}  // namespace kestrel
