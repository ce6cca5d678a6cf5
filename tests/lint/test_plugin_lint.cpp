/*
 * Tests the plug-in linter by writing plug-in texts to a temporary p.cln, linting that file and
 * reading the problems back by check name, line, severity and fields. Plugin builds the texts from
 * the sections of Parts, so each case changes one section of a known sound file, and the numbered
 * layout below determines where each line lands. The table from Cases pairs each check with a text
 * that has the problem on a given line and one that must not raise that check. Further tests cover
 * ordering and suggested replacements, the readers' buffer limits, mistyped verbs, refusals, JSON
 * output and line counting across encodings.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "format/limits.h"
#include "lint/lint_report.h"
#include "lint/plugin_lint.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "support/example_plugin.h"
#include "support/temp_dir.h"

namespace kestrel {
namespace {

// A sound plug-in: every line is numbered below, and each case changes a few.
//  1 [Settings]                                 8 DELKEY=HKEY_CURRENT_USER\Software\A
//  2 Description=d                              9 DELVAL=HKEY_CURRENT_USER\Software\B,V
//  3 Provider=p                                10 [DISK_OPTION]
//  4 Version=1                                 11 0=F<1>0
//  5 [REG_OPTION]                              12 [DISK]
//  6 0=R<1>0,1                                 13 0=%APPDATA%\Example\*.log /S
//  7 [REGISTRY]
struct Parts {
  std::string settings = "Description=d\nProvider=p\nVersion=1\n";
  std::string reg_groups = "0=R<1>0,1\n";
  std::string registry = "0=DELKEY=HKEY_CURRENT_USER\\Software\\A\n1=DELVAL=HKEY_CURRENT_USER\\Software\\B,V\n";
  std::string disk_groups = "0=F<1>0\n";
  std::string disk = "0=%APPDATA%\\Example\\*.log /S\n";
  std::string tail;
};

// Headers come in a fixed order, each followed directly by its body, so an entry's line is its
// header's line plus its place in the body.
std::string Plugin(const Parts& p) {
  return "[Settings]\n" + p.settings + "[REG_OPTION]\n" + p.reg_groups + "[REGISTRY]\n" + p.registry +
         "[DISK_OPTION]\n" + p.disk_groups + "[DISK]\n" + p.disk + p.tail;
}

// Starts from the sound Parts, applies change and renders the result, so With with a change that
// does nothing gives the same text as Plugin({}).
template <typename Change>
std::string With(Change change) {
  Parts parts;
  change(parts);
  return Plugin(parts);
}

struct Case {
  // The name expected in brackets at the end of the report line.
  const char* check;
  std::string bad;  // has the problem on `line`
  // 1-based line of the expected problem, or 0 where the whole file is refused, as for unreadable.
  int line;
  Severity severity;
  std::string good;  // the same plug-in without it
};

// long_key is 1100 characters. many_members starts at 9 characters and grows by ",1" until it
// reaches 1101, so its group line raises group-line-too-long under the default limits.
std::vector<Case> Cases() {
  const std::string sound = Plugin({});
  const std::string long_key(1100, 'k');
  std::string many_members = "0=R<1>0,1";
  while (many_members.size() < 1100) many_members += ",1";
  return {
      {"key-gap", With([](Parts& p) { p.registry.replace(p.registry.find("1=DELVAL"), 1, "2"); }), 9, Severity::kError,
       sound},
      {"key-gap", With([](Parts& p) { p.reg_groups += "2=S<1>1\n"; }), 7, Severity::kError,
       With([](Parts& p) { p.reg_groups = "0=R<1>0\n1=S<1>1\n"; })},
      {"member-not-number", With([](Parts& p) { p.reg_groups = "0=R<1>0,01\n"; }), 6, Severity::kWarning, sound},
      {"member-not-number", With([](Parts& p) { p.reg_groups = "0=R<1>0,,1\n"; }), 6, Severity::kWarning, sound},
      {"missing-member", With([](Parts& p) { p.reg_groups = "0=R<1>0,1,5\n"; }), 6, Severity::kWarning, sound},
      {"ungrouped-action", With([](Parts& p) { p.reg_groups = "0=R<1>0\n"; }), 9, Severity::kWarning, sound},
      {"grouped-twice", With([](Parts& p) { p.reg_groups += "1=S<1>1\n"; }), 7, Severity::kWarning,
       With([](Parts& p) { p.reg_groups = "0=R<1>0\n1=S<1>1\n"; })},
      {"grouped-twice", With([](Parts& p) { p.reg_groups = "0=R<1>0,1,0\n"; }), 6, Severity::kWarning, sound},
      {"misfiled-action", With([](Parts& p) { p.disk = "0=DELKEY=HKEY_CURRENT_USER\\Software\\C\n"; }), 13,
       Severity::kWarning, sound},
      {"misfiled-action", With([](Parts& p) {
         p.registry += "2=C:\\Temp\\*.tmp\n";
         p.reg_groups = "0=R<1>0,1,2\n";
       }),
       10, Severity::kWarning, sound},
      {"unparsable-action", With([](Parts& p) { p.registry.replace(p.registry.find("1=") + 2, 39, "REMOVE=nothing"); }),
       9, Severity::kError, sound},
      {"unparsable-action", With([](Parts& p) { p.registry.replace(p.registry.find(",V"), 2, ""); }), 9,
       Severity::kError, sound},
      {"action-too-long", With([&](Parts& p) { p.registry.insert(p.registry.find(",V"), long_key); }), 9,
       Severity::kError, With([&](Parts& p) { p.registry.insert(p.registry.find(",V"), long_key.substr(0, 950)); })},
      {"group-line-too-long", With([&](Parts& p) { p.reg_groups = many_members + ",0\n"; }), 6, Severity::kWarning,
       sound},
      {"unknown-root", With([](Parts& p) { p.registry.replace(p.registry.find("HKEY_CURRENT_USER"), 17, "HKCU"); }), 8,
       Severity::kError, sound},
      {"unknown-variable", With([](Parts& p) { p.disk = "0=%APPDAT%\\Example\\*.log /S\n"; }), 13, Severity::kWarning,
       With([](Parts& p) { p.disk = "0=%LocalAppData%\\Example\\%USERNAME%\\*.log /S\n"; })},
      {"unknown-variable", With([](Parts& p) { p.disk = "0=%PATH%\\cache\\*.tmp\n"; }), 13, Severity::kWarning,
       With([](Parts& p) {
         // Declaring PATH as a [Settings] key makes %PATH% a known variable, so the same disk line
         // raises no unknown-variable.
         p.settings += "PATH=example.exe\n";
         p.disk = "0=%PATH%\\cache\\*.tmp\n";
       })},
      {"user-specific-path", With([](Parts& p) { p.disk = "0=C:\\Users\\bob\\AppData\\Local\\Example\\*.log\n"; }), 13,
       Severity::kWarning, With([](Parts& p) { p.disk = "0=C:\\Users\\Public\\Example\\*.log\n"; })},
      {"user-specific-path",
       With([](Parts& p) { p.registry.replace(p.registry.find("HKEY_CURRENT_USER"), 17, "HKEY_USERS\\S-1-5-21-7"); }),
       8, Severity::kWarning, sound},
      {"never-runs", With([](Parts& p) { p.disk = "0=c:\\windows /E\n"; }), 13, Severity::kWarning,
       With([](Parts& p) { p.disk = "0=C:\\Windows\\Temp /E\n"; })},
      {"never-runs", With([](Parts& p) { p.disk = "0=INIFILE=%APPDATA%\\Example\\app.ini|\n"; }), 13,
       Severity::kWarning, With([](Parts& p) { p.disk = "0=INIFILE=%APPDATA%\\Example\\app.ini|Recent\n"; })},
      {"never-runs", With([](Parts& p) { p.reg_groups = "0=R<1>0\n1=Off<0>1\n"; }), 7, Severity::kWarning,
       With([](Parts& p) { p.reg_groups = "0=R<1>0,1\n1=Off<0>1\n"; })},
      {"dangerous", With([](Parts& p) { p.disk = "0=%USERPROFILE%\\ /E\n"; }), 13, Severity::kWarning,
       With([](Parts& p) { p.disk = "0=%USERPROFILE%\\Example /E\n"; })},
      {"dangerous", With([](Parts& p) { p.disk = "0=C:\\Windows\\ /E\n"; }), 13, Severity::kWarning, sound},
      {"dangerous", With([](Parts& p) { p.disk = "0=%PROGRAMFILES%\\*.* /S\n"; }), 13, Severity::kWarning,
       With([](Parts& p) { p.disk = "0=%PROGRAMFILES%\\*.* \n"; })},
      {"dangerous",
       With([](Parts& p) { p.registry.replace(p.registry.find("Software\\A"), 10, "SOFTWARE\\Microsoft"); }), 8,
       Severity::kWarning, sound},
      {"dangerous", With([](Parts& p) {
         // "Software\\B,V" is 12 characters, so everything after the root of action 1 becomes
         // ",Soft".
         p.registry.replace(p.registry.find("DELVAL"), 6, "DELKLIST");
         p.registry.replace(p.registry.find("Software\\B,V"), 12, ",Soft");
       }),
       9, Severity::kWarning, sound},
      {"duplicate-action", With([](Parts& p) { p.registry += "2= delkey = HKEY_CURRENT_USER\\Software\\A\n"; }), 10,
       Severity::kWarning, sound},
      {"duplicate-key", With([](Parts& p) { p.registry += "1=DELKEY=HKEY_CURRENT_USER\\Software\\C\n"; }), 10,
       Severity::kWarning, sound},
      {"duplicate-section", With([](Parts& p) { p.tail = "[registry]\n2=DELKEY=HKEY_CURRENT_USER\\Software\\C\n"; }),
       14, Severity::kWarning, sound},
      {"header", With([](Parts& p) { p.settings = "Description=\nProvider=p\nVersion=1\n"; }), 2, Severity::kError,
       sound},
      {"header", With([](Parts& p) { p.settings += "Encrypted=1\n"; }), 5, Severity::kError,
       With([](Parts& p) { p.settings += "Encrypted=0\n"; })},
      // One pair of quotes is lost; the writer keeps quotes by adding a pair.
      {"header", With([](Parts& p) { p.settings = "Description=\"d\"\nProvider=p\nVersion=1\n"; }), 2, Severity::kError,
       With([](Parts& p) { p.settings = "Description=\"\"d\"\"\nProvider=p\nVersion=1\n"; })},
      {"broken-group-line", With([](Parts& p) { p.reg_groups = "0=R 1 0,1\n"; }), 6, Severity::kError, sound},
      {"empty-group", With([](Parts& p) { p.reg_groups += "1=E<1>\n"; }), 7, Severity::kNote,
       With([](Parts& p) { p.reg_groups += "1=E<0>\n"; })},
      {"unknown-verb", With([](Parts& p) { p.registry.replace(p.registry.find("DELVAL"), 6, "REMOVEKEY"); }), 9,
       Severity::kError, sound},
      {"unreadable", With([](Parts& p) { p.registry = p.disk = ""; }), 0, Severity::kError, sound},
  };
}

// Renders problems in the report's gcc-like form, "p.cln:LINE: SEVERITY: message [check]" with one
// problem per line. It is used both for comparisons and to print problems when an expectation
// fails.
std::string Gcc(const LintProblems& problems) {
  std::ostringstream out;
  WriteGccProblems(out, "p.cln", problems);
  return out.str();
}

class PluginLint : public ::testing::Test {
 protected:
  // gtest builds a fresh fixture for each test, so each test has its own temporary folder, and
  // every call rewrites p.cln there.
  LintProblems Lint(const std::string& text) { return LintFile(dir.Write("p.cln", text)).problems; }
  testing::TempDir dir;
};

// For each case, the bad text must hold one problem of the named check on the expected line with
// the expected severity; other checks may fire as well. The good text must raise no problem of
// that check at all.
TEST_F(PluginLint, EachCheckFindsItsProblemAndOnlyThere) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(std::string(c.check) + " on line " + std::to_string(c.line));
    const LintProblems bad = Lint(c.bad);
    const std::string expected =
        "p.cln:" + std::to_string(c.line) + ": " + std::string(SeverityName(c.severity)) + ": ";
    bool found = false;
    for (const LintProblem& p : bad) {
      if (p.check != c.check) continue;
      // The line is formatted one problem at a time, so the prefix test on line and severity
      // applies to that problem alone.
      const std::string line = Gcc({p});
      // rfind(expected, 0) == 0 tests whether the line starts with expected.
      found = found ||
              (line.rfind(expected, 0) == 0 && line.find(" [" + std::string(c.check) + "]\n") != std::string::npos);
    }
    EXPECT_TRUE(found) << Gcc(bad);
    for (const LintProblem& p : Lint(c.good)) EXPECT_NE(p.check, c.check) << Gcc({p});
  }
}

TEST_F(PluginLint, SoundPluginsHaveNoProblem) {
  // Both the numbered sound file and the shared example plug-in must give an empty report.
  EXPECT_EQ(Gcc(Lint(Plugin({}))), "");
  EXPECT_EQ(Gcc(Lint(testing::kExamplePlugin)), "");
}

// Problems come sorted by line; actions carry their key and, where there is
// one, the text that would do.
TEST_F(PluginLint, ProblemsNameTheirActionAndSuggestAReplacement) {
  const LintProblems problems = Lint(With([](Parts& p) {
    p.registry.replace(p.registry.find("HKEY_CURRENT_USER"), 17, "hkcu");
    p.disk = "0=C:\\Documents and Settings\\bob\\Application Data\\Example\\*.log /S\n";
    p.reg_groups = "0=R<1>0,1,7\n";
  }));
  ASSERT_EQ(problems.size(), 3u) << Gcc(problems);
  EXPECT_EQ(problems[0].line, 6);
  EXPECT_EQ(problems[1].check, "unknown-root");
  EXPECT_EQ(problems[1].section, u"REGISTRY");
  EXPECT_EQ(problems[1].key, u"0");
  // The replacement is the whole action with its root written out, not the root alone.
  EXPECT_EQ(problems[1].replacement, u"DELKEY=HKEY_CURRENT_USER\\Software\\A");
  EXPECT_EQ(problems[2].check, "user-specific-path");
  EXPECT_EQ(problems[2].section, u"DISK");
  EXPECT_EQ(problems[2].replacement, u"%APPDATA%\\Example\\*.log /S");
}

// Lint judges lengths by the readers' buffers: the same file checked against
// other buffers tells of the cuts those would make.
TEST_F(PluginLint, ProblemsFollowTheReadersLimits) {
  // "Removes logs" is 12 characters, which gives the editor buffer case below something to cut.
  // The default limits must report nothing.
  const IniFile ini = IniFile::FromText(
      "p.cln", FromUtf8(With([](Parts& p) { p.settings = "Description=Removes logs\nProvider=p\nVersion=1\n"; })));
  ASSERT_EQ(Gcc(LintProfile(ini)), "");
  struct LimitCase {
    FormatLimits limits;
    std::string problem;  // a line of the report
  };
  // Each designated initializer sets one buffer and leaves the other FormatLimits fields at their
  // defaults. With run_buffer 38, the longest action read is 35 characters, so action 1 of 37
  // fails. With 7, the group value "R<1>0,1" of 7 characters loses its last member. editor_buffer
  // 10 allows 8 of the 12 Description characters.
  const LimitCase cases[] = {
      {{.run_buffer = 38},
       "p.cln:9: error: action 1 of [REGISTRY]: an action of 37 characters: the test run reads only actions of 2 to "
       "35 characters and reports \"Error: Unable to read registry action #1\" [action-too-long]\n"},
      {{.run_buffer = 7},
       "p.cln:6: warning: group \"R\": a line of 7 characters, of which the test run reads the first 6; members cut: "
       "1 [group-line-too-long]\n"},
      {{.editor_buffer = 10},
       "p.cln:2: error: Description of 12 characters: the editor reads at most 8: the editor refuses the file "
       "(\"Error reading file\") [header]\n"},
  };
  for (const LimitCase& c : cases) {
    const std::string report = Gcc(LintProfile(ini, c.limits));
    EXPECT_NE(report.find(c.problem), std::string::npos) << report;
  }
  // Action 0 (35 characters) still fits the smallest buffer that takes it.
  EXPECT_EQ(Gcc(LintProfile(ini, {.run_buffer = 38})).find("action 0 of"), std::string::npos);
}

// A mistyped verb is told as such, not as the file/folder action the editor
// takes the line for; a verb near enough is suggested. (A word holding a verb,
// "DELKEYS", is that verb to both readers: no mistake to tell.)
TEST_F(PluginLint, AMistypedVerbIsNamedWithTheVerbsThereAre) {
  // message is the text expected between the prefix and the verb list. replacement is the whole
  // suggested action, and is left empty when no verb is near enough.
  struct VerbCase {
    const char* line;
    const char* check;
    const char16_t* message;  // after "action 1 of [REGISTRY]: "
    std::optional<std::u16string> replacement;
  };
  const std::u16string verbs = u"(DELVAL, DELKEY, DELLIST, DELKLIST, EMPTYKEY)";
  const VerbCase cases[] = {
      {"REMOVEKEY=HKEY_CURRENT_USER\\Software\\B", "unknown-verb", u"REMOVEKEY is not a registry verb ", {}},
      {"DELKY=HKCU\\Software\\B", "unknown-verb", u"DELKY is not a registry verb ", u"DELKEY=HKCU\\Software\\B"},
      {" DELLST = HKEY_LOCAL_MACHINE\\Software\\B,V", "unknown-verb", u"DELLST is not a registry verb ",
       u"DELLIST = HKEY_LOCAL_MACHINE\\Software\\B,V"},
      {"EMPTYKY=hkey_users\\S", "unknown-verb", u"EMPTYKY is not a registry verb ", u"EMPTYKEY=hkey_users\\S"},
      // Not what the check looks for: lower case, no root after "=".
      {"removekey=HKEY_CURRENT_USER\\Software\\B", "misfiled-action", nullptr, {}},
      {"REMOVEKEY=C:\\Temp\\*.tmp", "misfiled-action", nullptr, {}},
      {"REMOVEKEY=HKCU", "unknown-verb", u"REMOVEKEY is not a registry verb ", {}},
  };
  for (const VerbCase& c : cases) {
    SCOPED_TRACE(c.line);
    const LintProblems problems = Lint(With(
        [&](Parts& p) { p.registry = "0=DELKEY=HKEY_CURRENT_USER\\Software\\A\n1=" + std::string(c.line) + "\n"; }));
    ASSERT_EQ(problems.size(), 1u) << Gcc(problems);
    EXPECT_EQ(problems[0].check, c.check);
    EXPECT_EQ(problems[0].line, 9);
    EXPECT_EQ(problems[0].key, u"1");
    // Cases with no message check only the check, line and key.
    if (!c.message) continue;
    std::u16string message = u"action 1 of [REGISTRY]: " + std::u16string(c.message) + verbs;
    // The suggestion names only the verb: from the replacement's first non-space character up to
    // its first space or "=". "DELLIST = HKEY_LOCAL_MACHINE\\Software\\B,V" gives "DELLIST", and
    // "DELKEY=HKCU\\Software\\B" gives "DELKEY".
    if (c.replacement)
      message += u"; write " +
                 c.replacement->substr(c.replacement->find_first_not_of(u' '),
                                       c.replacement->find_first_of(u" =") - c.replacement->find_first_not_of(u' '));
    EXPECT_EQ(problems[0].message, message);
    EXPECT_EQ(problems[0].severity, Severity::kError);
    // The leading space of " DELLST" is dropped from the replacement, while the spaces around "="
    // are kept.
    EXPECT_EQ(problems[0].replacement, c.replacement);
  }
  // Under [DISK] a registry line is misfiled, whatever its verb.
  const LintProblems disk = Lint(With([](Parts& p) { p.disk = "0=REMOVEKEY=HKEY_CURRENT_USER\\Software\\B\n"; }));
  // No problem of any kind may be named unknown-verb here.
  for (const LintProblem& p : disk) EXPECT_NE(p.check, "unknown-verb") << Gcc({p});
}

// A file the editor refuses for its header is told so once, on the header's
// line; the line-0 "unreadable" stays for a file refused for having no action.
TEST_F(PluginLint, ARefusalIsToldOnceOnItsLine) {
  struct RefusalCase {
    std::string text;
    int line;
    const char* check;
  };
  const RefusalCase cases[] = {
      {With([](Parts& p) { p.settings = "Description=\nProvider=p\nVersion=1\n"; }), 2, "header"},
      {With([](Parts& p) { p.settings = "Description=d\nProvider=p\n"; }), 1, "header"},
      {With([](Parts& p) { p.settings += "Encrypted=2\n"; }), 5, "header"},
      {With([](Parts& p) { p.settings = "Description=" + std::string(600, 'd') + "\nProvider=p\nVersion=1\n"; }), 2,
       "header"},
      {"[REGISTRY]\n0=DELKEY=HKEY_CURRENT_USER\\Software\\A\n", 0, "header"},
      {With([](Parts& p) { p.registry = p.disk = ""; }), 0, "unreadable"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Only header and unreadable problems count. Whichever appears must be the expected check on
    // the expected line, and exactly one must appear.
    int refusals = 0;
    for (const LintProblem& p : Lint(c.text)) {
      if (p.check != "header" && p.check != "unreadable") continue;
      ++refusals;
      EXPECT_EQ(p.check, c.check) << Gcc({p});
      EXPECT_EQ(p.line, c.line) << Gcc({p});
    }
    EXPECT_EQ(refusals, 1);
  }
}

TEST_F(PluginLint, JsonHoldsEveryField) {
  // A quoted member "7" gives a group problem with no section, key or replacement. HKCU gives an
  // action problem that carries all three.
  const LintProblems problems = Lint(With([](Parts& p) {
    p.registry.replace(p.registry.find("HKEY_CURRENT_USER"), 17, "HKCU");
    p.reg_groups = "0=R<1>0,1,\"7\"\n";
  }));
  std::ostringstream out;
  // A file without problems adds no entry. Optional fields are left out of the group problem's
  // object, and the objects are separated by ",\n" between lines holding "[" and "]".
  WriteJsonProblems(out, {{"dir/p.cln", problems}, {"empty.cln", {}}});
  EXPECT_EQ(out.str(),
            "[\n"
            "  {\"file\": \"dir/p.cln\", \"line\": 6, \"severity\": \"warning\", \"check\": \"member-not-number\", "
            "\"message\": \"group \\\"R\\\" names \\\"\\\"7\\\"\\\": the editor takes it for action 0, the test run "
            "for the key \\\"\\\"7\\\"\\\", which [REGISTRY] does not have\"},\n"
            "  {\"file\": \"dir/p.cln\", \"line\": 8, \"severity\": \"error\", \"check\": \"unknown-root\", "
            "\"message\": \"action 0 of [REGISTRY]: \\\"HKCU\\\" is not a root the test run knows (HKEY_CLASSES_ROOT, "
            "HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS); write HKEY_CURRENT_USER\", \"section\": "
            "\"REGISTRY\", \"key\": \"0\", \"replacement\": \"DELKEY=HKEY_CURRENT_USER\\\\Software\\\\A\"}\n"
            "]\n");
  std::ostringstream none;
  WriteJsonProblems(none, {});
  // An empty list is written as "[]" on a single line.
  EXPECT_EQ(none.str(), "[]\n");
}

// Lines are those of the file whatever its encoding and line ends.
TEST_F(PluginLint, CountsLinesInEveryEncoding) {
  std::string text = With([](Parts& p) { p.reg_groups = "0=R<1>0,01\n"; });
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // UTF-16LE with its byte-order mark is built by following each byte with a zero byte, which is
  // correct only because the text is plain ASCII.
  std::string utf16 = "\xFF\xFE";
  for (char c : crlf) utf16 += std::string{c, '\0'};
  for (const std::string& form : {text, crlf, utf16, "\xEF\xBB\xBF" + crlf}) {
    const LintProblems problems = Lint(form);
    ASSERT_EQ(problems.size(), 1u) << Gcc(problems);
    EXPECT_EQ(problems[0].line, 6);
  }
}

}  // namespace
}  // namespace kestrel
