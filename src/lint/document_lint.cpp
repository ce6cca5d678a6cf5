#include "lint/document_lint.h"

#include <map>
#include <utility>

#include "document/plugin_writer.h"
#include "lint/plugin_lint.h"
#include "platform/ini_file.h"
#include "platform/text.h"

namespace kestrel {

std::vector<DocumentProblem> LintDocument(const PluginDocument& document, const CGroupedList& list) {
  std::vector<DocumentProblem> out;
  if (document.actions.empty() || list.RowCount() == 0) return out;

  const std::vector<SavedAction> saved = NumberActions(document.actions);
  IniFile written = IniFile::CreateNew("plug-in.cln");
  // A value the profile refuses is left out; saving would say so.
  (void)FillPluginProfile(document, list, saved, written);
  // Read back from its text, so that every key has its line.
  const IniFile file = IniFile::FromText(written.Path(), written.Text());

  std::map<std::pair<std::u16string, std::u16string>, int> index_of;
  for (size_t i = 0; i < saved.size(); ++i)
    index_of.emplace(std::pair{std::u16string(saved[i].section), FormatDecimal(saved[i].key)}, int(i));
  for (LintProblem& problem : LintProfile(file)) {
    DocumentProblem p;
    if (!problem.key.empty()) {
      auto it = index_of.find({std::u16string(problem.section), problem.key});
      if (it != index_of.end()) {
        p.action_index = it->second;
        p.action_text = document.actions[size_t(it->second)].text;
      }
    }
    p.problem = std::move(problem);
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace kestrel
