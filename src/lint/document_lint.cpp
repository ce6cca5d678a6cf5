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

// The problems, each with the action it is about where it names one.
std::vector<DocumentProblem> WithActions(LintProblems& problems, const ActionsByKey& index_of,
                                         const PluginModel& model) {
  std::vector<DocumentProblem> out;
  for (LintProblem& problem : problems) {
    DocumentProblem p;
    if (!problem.key.empty()) {
      auto it = index_of.find({std::u16string(problem.section), problem.key});
      if (it != index_of.end()) {
        p.action_index = it->second;
        p.action_text = model.ActionAt(size_t(it->second)).text;
      }
    }
    p.problem = std::move(problem);
    out.push_back(std::move(p));
  }
  return out;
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
  return WithActions(problems, index_of, model);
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
    index_of.emplace(std::pair{std::u16string(action.kind == kRegistryKind ? u"REGISTRY" : u"DISK"),
                               FormatDecimal(action.number)},
                     int(i));
  }
  return WithActions(lint.problems, index_of, model);
}

}  // namespace kestrel
