#include "lint/document_lint.h"

#include <map>
#include <utility>

#include "document/plugin_writer.h"
#include "lint/plugin_lint.h"
#include "platform/ini_file.h"
#include "platform/text.h"

namespace kestrel {

namespace {

// The action of each section and key, by its index in the document.
using ActionsByKey = std::map<std::pair<std::u16string, std::u16string>, int>;

// The action as the list shows it: its text and its group, and for a file as
// opened the line it stands on there.
std::u16string ActionPlace(const PluginModel& model, const PluginAction& action, int line) {
  std::u16string place = u"action \"" + action.text + u"\"";
  if (model.HasGroup(action.group)) place += u" in \"" + model.GroupTitle(action.group) + u"\"";
  if (line > 0) place += u" (line " + FormatDecimal(line) + u")";
  return place;
}

// The problems, each with the action it is about where it names one. The
// checker names an action by its section and key ("action 3 of [DISK]"),
// which for a plug-in not yet saved are those a save would give: the message
// names it as the author sees it instead. `opened` tells that the lines are
// those of the file the author opened.
std::vector<DocumentProblem> WithActions(LintProblems& problems, const ActionsByKey& index_of,
                                         const PluginModel& model, bool opened) {
  std::vector<DocumentProblem> out;
  for (LintProblem& problem : problems) {
    DocumentProblem p;
    if (!problem.key.empty()) {
      auto it = index_of.find({std::u16string(problem.section), problem.key});
      if (it != index_of.end()) {
        const PluginAction& action = model.ActionAt(size_t(it->second));
        p.action_index = it->second;
        p.action_text = action.text;
        const std::u16string by_key = u"action " + problem.key + u" of [" + std::u16string(problem.section) + u"]";
        if (problem.message.compare(0, by_key.size(), by_key) == 0)
          p.shown_message = ActionPlace(model, action, opened ? problem.line : 0) + problem.message.substr(by_key.size());
      }
    }
    if (p.shown_message.empty()) p.shown_message = problem.message;
    p.problem = std::move(problem);
    out.push_back(std::move(p));
  }
  return out;
}

// A group without actions is not written: the author hears of it before a save.
void AddGroupsNotSaved(const PluginModel& model, std::vector<DocumentProblem>& out) {
  for (const PluginGroup& group : model.EmptyGroups()) {
    DocumentProblem p;
    p.problem.severity = Severity::kWarning;
    p.problem.check = "group-not-saved";
    p.problem.message = u"Group \"" + group.name + u"\" holds no actions and will not be saved";
    p.shown_message = p.problem.message;
    out.push_back(std::move(p));
  }
}

}  // namespace

std::vector<DocumentProblem> LintDocument(const PluginModel& model) {
  if (model.ListedCount() == 0) return {};

  const std::vector<SavedAction> saved = NumberActions(model.Actions());
  IniFile written = IniFile::CreateNew("plug-in.cln");
  // A value the profile refuses is left out; saving would say so.
  (void)FillPluginProfile(model, saved, written);
  // Read back from its text, so that every key has its line.
  const IniFile file = IniFile::FromText(written.Path(), written.Text());

  ActionsByKey index_of;
  for (size_t i = 0; i < saved.size(); ++i)
    index_of.emplace(std::pair{std::u16string(saved[i].section), FormatDecimal(saved[i].key)}, int(i));
  LintProblems problems = LintProfile(file);
  std::vector<DocumentProblem> out = WithActions(problems, index_of, model, false);
  AddGroupsNotSaved(model, out);
  return out;
}

std::optional<std::vector<DocumentProblem>> LintOpenedFile(const std::filesystem::path& path,
                                                           const PluginModel& model) {
  FileLint lint = LintFile(path);
  if (lint.unreadable) return std::nullopt;
  // An action keeps the section and key it was read from; the first of a key
  // given twice is the one read.
  ActionsByKey index_of;
  for (size_t i = 0; i < model.ActionCount(); ++i) {
    const PluginAction& action = model.ActionAt(i);
    index_of.emplace(std::pair{std::u16string(SectionsOf(action.kind).actions), FormatDecimal(action.number)}, int(i));
  }
  std::vector<DocumentProblem> out = WithActions(lint.problems, index_of, model, true);
  AddGroupsNotSaved(model, out);
  return out;
}

}  // namespace kestrel
