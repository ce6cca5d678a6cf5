#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lint/lint_report.h"
#include "lint/plugin_lint.h"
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

std::string Plugin(const Parts& p) {
  return "[Settings]\n" + p.settings + "[REG_OPTION]\n" + p.reg_groups + "[REGISTRY]\n" + p.registry +
         "[DISK_OPTION]\n" + p.disk_groups + "[DISK]\n" + p.disk + p.tail;
}

template <typename Change>
std::string With(Change change) {
  Parts parts;
  change(parts);
  return Plugin(parts);
}

struct Case {
  const char* check;
  std::string bad;  // has the problem on `line`
  int line;
  Severity severity;
  std::string good;  // the same plug-in without it
};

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
      {"unreadable", With([](Parts& p) { p.settings = "Description=d\nProvider=p\n"; }), 0, Severity::kError, sound},
  };
}

std::string Gcc(const LintProblems& problems) {
  std::ostringstream out;
  WriteGccProblems(out, "p.cln", problems);
  return out.str();
}

class PluginLint : public ::testing::Test {
 protected:
  LintProblems Lint(const std::string& text) { return LintFile(dir.Write("p.cln", text)).problems; }
  testing::TempDir dir;
};

TEST_F(PluginLint, EachCheckFindsItsProblemAndOnlyThere) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(std::string(c.check) + " on line " + std::to_string(c.line));
    const LintProblems bad = Lint(c.bad);
    const std::string expected =
        "p.cln:" + std::to_string(c.line) + ": " + std::string(SeverityName(c.severity)) + ": ";
    bool found = false;
    for (const LintProblem& p : bad) {
      if (p.check != c.check) continue;
      const std::string line = Gcc({p});
      found = found ||
              (line.rfind(expected, 0) == 0 && line.find(" [" + std::string(c.check) + "]\n") != std::string::npos);
    }
    EXPECT_TRUE(found) << Gcc(bad);
    for (const LintProblem& p : Lint(c.good)) EXPECT_NE(p.check, c.check) << Gcc({p});
  }
}

TEST_F(PluginLint, SoundPluginsHaveNoProblem) {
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
  EXPECT_EQ(problems[1].replacement, u"DELKEY=HKEY_CURRENT_USER\\Software\\A");
  EXPECT_EQ(problems[2].check, "user-specific-path");
  EXPECT_EQ(problems[2].section, u"DISK");
  EXPECT_EQ(problems[2].replacement, u"%APPDATA%\\Example\\*.log /S");
}

TEST_F(PluginLint, JsonHoldsEveryField) {
  const LintProblems problems = Lint(With([](Parts& p) {
    p.registry.replace(p.registry.find("HKEY_CURRENT_USER"), 17, "HKCU");
    p.reg_groups = "0=R<1>0,1,\"7\"\n";
  }));
  std::ostringstream out;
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
  EXPECT_EQ(none.str(), "[]\n");
}

// Lines are those of the file whatever its encoding and line ends.
TEST_F(PluginLint, CountsLinesInEveryEncoding) {
  std::string text = With([](Parts& p) { p.reg_groups = "0=R<1>0,01\n"; });
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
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
