// The header and the sections and keys given twice.

#include "format/readings.h"
#include "lint/lint_checks.h"
#include "platform/text.h"

namespace kestrel {

// Wraps the text in double quotes without escaping, so a quote inside the text shows as it stands.
std::u16string Quoted(std::u16string_view text) { return u"\"" + std::u16string(text) + u"\""; }

// Takes the sign off first so that commas are placed by counting digits only, then puts the sign
// back in front.
std::u16string Grouped(long long n) {
  std::u16string digits = FormatDecimal(n < 0 ? -n : n);
  // Inserts from the right every three digits. For "1234567" (size 7), at=4 gives "1234,567", at=1
  // gives "1,234,567", and at=-2 stops. Three digits or fewer never enter the loop.
  for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), u",");
  return n < 0 ? u"-" + digits : digits;
}

// The check name is kept as a string_view in the problem, so it must outlive the problem; every
// caller here passes a string literal.
LintProblem MakeProblem(int line, Severity severity, const char* check, std::u16string message) {
  LintProblem p;
  p.line = line;
  p.severity = severity;
  p.check = check;
  p.message = std::move(message);
  // Built by appending, a message holds up to twice the room it needs; a file
  // with a problem on every line keeps a million of them.
  p.message.shrink_to_fit();
  return p;
}

namespace {

// The settings section name in brackets, as it stands in the file, for messages.
std::u16string SettingsName() { return u"[" + std::u16string(kSettingsSection) + u"]"; }

// Gives at most one problem, chosen in this order. A missing key goes on the section's line, since
// the key has no line of its own. An empty value goes on the key's line. A value too long for the
// editor's header buffer reports both lengths with grouped digits. A value that passes all three
// adds nothing.
void CheckRequired(const IniFile& ini, std::u16string_view key, const FormatLimits& limits, LintProblems& out) {
  const std::optional<std::u16string> value = ini.Value(kSettingsSection, key);
  // LintFile looks for the reader's message, in quotes, among header errors and adds no separate
  // refusal when it finds it. The quoted words here let it find this problem when they agree.
  const std::u16string refused = u": the editor refuses the file (\"Error reading file\")";
  if (!value) {
    out.push_back(MakeProblem(ini.SectionLine(kSettingsSection), Severity::kError, "header",
                              u"no " + std::u16string(key) + refused));
  } else if (value->empty()) {
    out.push_back(MakeProblem(ini.KeyLine(kSettingsSection, key), Severity::kError, "header",
                              std::u16string(key) + u" is empty" + refused));
  } else if (!limits.EditorTakesHeader(value->size())) {
    out.push_back(MakeProblem(ini.KeyLine(kSettingsSection, key), Severity::kError, "header",
                              std::u16string(key) + u" of " + Grouped(long(value->size())) +
                                  u" characters: the editor reads at most " + Grouped(long(limits.LongestHeader())) +
                                  refused));
  }
}

}  // namespace

void CheckHeader(const IniFile& ini, const FormatLimits& limits, LintProblems& out) {
  if (!ini.HasSection(kSettingsSection)) {
    out.push_back(
        MakeProblem(0, Severity::kError, "header",
                    u"no " + SettingsName() + u" section: the editor refuses the file (\"Error reading file\")"));
    return;
  }
  for (std::u16string_view key : kRequiredHeaderKeys) CheckRequired(ini, key, limits, out);

  // Any nonzero value is reported. RunSkipsEncrypted then picks whether the message says the test
  // run evaluates nothing or still runs the file.
  const int encrypted = ReadEncrypted(ini);
  if (encrypted != 0) {
    out.push_back(MakeProblem(ini.KeyLine(kSettingsSection, kEncryptedKey), Severity::kError, "header",
                              std::u16string(kEncryptedKey) + u" reads as " + FormatDecimal(encrypted) +
                                  u": the editor refuses the file (\"Cannot edit encrypted plug-ins\")" +
                                  (RunSkipsEncrypted(encrypted) ? u" and the test run evaluates nothing"
                                                                : u", while the test run still runs it")));
  }

  // A missing path adds nothing here; only a value longer than the test run's buffer is reported.
  if (const std::optional<std::u16string> path = ini.Value(kSettingsSection, kPathKey);
      path && path->size() > limits.PathSettingChars()) {
    out.push_back(MakeProblem(ini.KeyLine(kSettingsSection, kPathKey), Severity::kError, "header",
                              std::u16string(kPathKey) + u" of " + Grouped(long(path->size())) +
                                  u" characters: the test run reads only the first " +
                                  Grouped(long(limits.PathSettingChars()))));
  }

  // Values that come back other than they stand in the file.
  ini.VisitOutline([&](const IniFile::OutlineLine& line) {
    // Looks only at the keys of the settings section (compared without case) that are the copy the
    // reader takes. Sections and unread copies of keys are left to CheckDuplicates.
    if (line.is_section || !line.read || !EqualsNoCase(line.section, kSettingsSection)) return;
    // Compares what Value returns with the raw text of the line. A key that Value cannot find
    // counts as empty.
    const std::u16string read = ini.Value(kSettingsSection, line.key).value_or(std::u16string());
    // The writer puts quotes around a value that holds quotes or has blanks
    // at its ends, and they come off as it meant; other quotes are lost.
    const bool quotes_meant = (read.size() >= 2 && (read.front() == u'"' || read.front() == u'\'') &&
                               read.back() == read.front()) ||
                              (!read.empty() && (IsBlank(read.front()) || IsBlank(read.back())));
    // A difference is not reported when the read value is one the writer would have quoted. For
    // example, raw "\" a\"" read as " a" has a blank at its start, so the quotes came off as
    // meant.
    if (read != line.value && !quotes_meant) {
      out.push_back(MakeProblem(line.line, Severity::kError, "header",
                                std::u16string(line.key) + u" is read without its quotes, as " + Quoted(read)));
    } else if ((EqualsNoCase(line.key, kEncryptedKey) || EqualsNoCase(line.key, kHideOptionKey)) &&
               !line.value.empty() && !IsPlainNumber(line.value)) {
      out.push_back(MakeProblem(line.line, Severity::kError, "header",
                                std::u16string(line.key) + u"=" + std::u16string(line.value) +
                                    u" is read as the number " +
                                    FormatDecimal(ini.ReadInt(kSettingsSection, line.key, 0))));
    }
  });
}

// Walks the file's lines in order. A section header that is not read opens one pending problem,
// and its keys are counted until the next header or the end. In a read section, each unread key is
// its own duplicate-key warning.
void CheckDuplicates(const IniFile& ini, LintProblems& out) {
  // A later copy of a section is one problem, told when its key count is known.
  std::optional<LintProblem> copy;
  int copy_keys = 0;
  // Finishes the message prefix that ends in ": ". Three keys give "3 keys are never read", one
  // gives "1 key is never read", and none gives "it holds no key".
  auto end_copy = [&] {
    if (!copy) return;
    copy->message += copy_keys == 0 ? u"it holds no key"
                                    : Grouped(copy_keys) + (copy_keys == 1 ? u" key is" : u" keys are") +
                                          u" never read";
    out.push_back(std::move(*copy));
    copy.reset();
  };
  ini.VisitOutline([&](const IniFile::OutlineLine& line) {
    if (line.is_section) {
      // One optional holds one pending copy, so the previous one must be pushed before a new
      // header can open another.
      end_copy();
      if (!line.read) {
        copy = MakeProblem(line.line, Severity::kWarning, "duplicate-section",
                           u"[" + std::u16string(line.section) + u"] again (first on line " +
                               FormatDecimal(ini.SectionLine(line.section)) + u"): ");
        copy_keys = 0;
      }
      return;
    }
    // Inside a copied section every key is counted, read or not, and none is reported on its own.
    if (copy) {
      ++copy_keys;
      return;
    }
    if (line.read) return;
    out.push_back(MakeProblem(line.line, Severity::kWarning, "duplicate-key",
                              u"key " + std::u16string(line.key) + u" of [" + std::u16string(line.section) +
                                  u"] again (first on line " + FormatDecimal(ini.KeyLine(line.section, line.key)) +
                                  u"): this copy is never read, and saving drops it"));
  });
  // A copy that is the last section has no later header to close it.
  end_copy();
}

}  // namespace kestrel
