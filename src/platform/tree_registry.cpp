/*
 * Serves registry reads from an in-memory tree of RegNode: each root has a top node, and Mount
 * grafts other trees at paths below it. Opening a key walks the path one name at a time from the
 * parent's node, letting a graft stand in for the node it hangs on and following link nodes
 * through their SymbolicLinkValue, with one hop count per open. An opened key carries only a
 * pointer to its node, which the query and enumeration calls look up again and answer with
 * Windows-style codes such as kMoreData for a too-small buffer.
 */
#include "platform/tree_registry.h"

#include "platform/text.h"

namespace kestrel {

namespace {

// Open key state: the key's node.
struct TreeKeyState : RegKeyState {
  explicit TreeKeyState(const RegNode* n) : node(n) {}
  const RegNode* node;
};

bool ValidPath(std::u16string_view path) {
  // Doubled and trailing separators count once, as Wine's RegOpenKeyExW
  // takes them; a leading one is refused (but see OpenKey for the classes
  // root).
  return path.empty() || path.front() != u'\\';
}

}  // namespace

// Top nodes are marked not deletable, which makes OpenKey refuse writing rights on a root.
TreeRegistry::TreeRegistry() {
  for (auto& top : tops_) {
    top = std::make_unique<RegNode>();
    top->deletable = false;
  }
}

TreeRegistry::TreeRegistry(const std::vector<RegMount>& mounts) : TreeRegistry() {
  for (const auto& m : mounts) Mount(m);
}

void TreeRegistry::Mount(const RegMount& mount) {
  int i = RootIndex(mount.root);
  // An unknown root or a null node is skipped without a report.
  if (i < 0 || !mount.node) return;
  RegNode* at = tops_[i]->Descend(mount.path, true);
  at->SetGraft(mount.node);
  if (mount.owner) owners_.push_back(mount.owner);
}

const RegNode* TreeRegistry::RootNode(RegRoot root) const {
  int i = RootIndex(root);
  if (i < 0) return nullptr;
  const RegNode* node = tops_[i].get();
  const RegNode* graft = node->graft();
  return graft ? graft : node;
}

// A key whose state is not a TreeKeyState gets no node and so kInvalidHandle.
RegError TreeRegistry::NodeOf(const RegKey& key, const RegNode*& node) const {
  if (key.IsRoot()) {
    node = RootNode(key.RootValue());
  } else {
    auto* state = dynamic_cast<const TreeKeyState*>(key.State());
    node = state ? state->node : nullptr;
  }
  return node ? RegError::kSuccess : RegError::kInvalidHandle;
}

RegError TreeRegistry::Follow(const RegNode* node, int& hops, const RegNode*& out) const {
  if (const RegNode* graft = node->graft()) node = graft;
  if (!node->link) {
    out = node;
    return RegError::kSuccess;
  }
  // The count is shared by the whole open, so a link loop such as A to B and back to A ends with
  // kFileNotFound after kMaxLinkHops.
  if (++hops > kMaxLinkHops) return RegError::kFileNotFound;
  const RegStoredValue* target = node->FindValue(u"SymbolicLinkValue");
  if (!target || target->type != RegType::kLink) return RegError::kFileNotFound;
  std::u16string text = RegValueText(target->data.data(), target->data.size());
  std::u16string_view rest;
  const RegNode* root = nullptr;
  for (auto [prefix, hkey] : {std::pair{std::u16string_view(u"\\Registry\\Machine"), RegRoot::kLocalMachine},
                              std::pair{std::u16string_view(u"\\Registry\\User"), RegRoot::kUsers}}) {
    // The prefix must end at a separator or at the text's end: "\Registry\Machine\Software"
    // resolves to kLocalMachine with the rest "Software", while "\Registry\MachineX" matches
    // neither prefix and fails.
    if (StartsWithNoCase(text, prefix) &&
        (text.size() == prefix.size() || text[prefix.size()] == u'\\')) {
      root = RootNode(hkey);
      rest = std::u16string_view(text).substr(prefix.size());
      break;
    }
  }
  if (!root) return RegError::kFileNotFound;
  while (!rest.empty() && rest.front() == u'\\') rest.remove_prefix(1);
  return Walk(root, rest, hops, out);
}

RegError TreeRegistry::Walk(const RegNode* from, std::u16string_view path, int& hops, const RegNode*& out) const {
  const RegNode* node = from;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    std::u16string_view part = path.substr(start, end - start);
    start = end + 1;
    // Empty parts are skipped, so a doubled or trailing separator adds no step; an empty path
    // returns `from` itself.
    if (part.empty()) continue;
    const RegNode* child = node->FindChild(part);
    if (!child) return RegError::kFileNotFound;
    RegError rc = Follow(child, hops, node);
    if (rc != RegError::kSuccess) return rc;
  }
  out = node;
  return RegError::kSuccess;
}

RegError TreeRegistry::OpenKey(const RegKey& parent, std::u16string_view path, uint32_t access, RegKey& out) const {
  // Closing first leaves `out` closed on every error return below.
  out.Close();
  const RegNode* node = nullptr;
  if (RegError rc = NodeOf(parent, node); rc != RegError::kSuccess) return rc;
  // HKEY_CLASSES_ROOT itself (not a key opened below it) takes a path with
  // one leading separator, as RegOpenKeyExW does there.
  if (parent.IsRoot() && parent.RootValue() == RegRoot::kClassesRoot && !path.empty() && path.front() == u'\\')
    path.remove_prefix(1);
  if (!ValidPath(path)) return RegError::kBadPathname;
  int hops = 0;
  if (RegError rc = Walk(node, path, hops, node); rc != RegError::kSuccess) return rc;
  // Writing rights are checked only after the walk, against the node finally reached.
  if ((access & reg_access::kWritingRights) && !node->deletable) return RegError::kAccessDenied;
  // A path that leads back to the root's own node, such as an empty one, hands back the root key
  // rather than a new state.
  bool same_root = parent.IsRoot() && node == RootNode(parent.RootValue());
  out = same_root ? RegKey::Root(parent.RootValue()) : RegKey(std::make_unique<TreeKeyState>(node));
  return RegError::kSuccess;
}

RegError TreeRegistry::QueryValue(const RegKey& key, std::u16string_view name, RegValue* value,
                                  size_t max_bytes) const {
  const RegNode* node = nullptr;
  if (RegError rc = NodeOf(key, node); rc != RegError::kSuccess) return rc;
  const RegStoredValue* found = node->FindValue(name);
  if (!found) return RegError::kFileNotFound;
  // A null `value` makes this only a check that the value exists.
  if (!value) return RegError::kSuccess;
  value->name = found->name;
  value->type = found->type;
  // A too-small buffer still reports name and type, with the data left empty.
  if (found->data.size() > max_bytes) {
    value->data.clear();
    return RegError::kMoreData;
  }
  value->data.assign(found->data.begin(), found->data.end());
  return RegError::kSuccess;
}

RegError TreeRegistry::EnumValue(const RegKey& key, uint32_t index, size_t name_buffer_chars,
                                 std::u16string& name) const {
  name.clear();
  const RegNode* node = nullptr;
  if (RegError rc = NodeOf(key, node); rc != RegError::kSuccess) return rc;
  if (index >= node->values().size()) return RegError::kNoMoreItems;
  std::u16string_view found = node->values()[index].name;
  // The buffer count includes a terminator: "Path" needs 5, and with 4 the call returns kMoreData
  // and leaves `name` empty.
  if (found.size() + 1 > name_buffer_chars) return RegError::kMoreData;
  name = found;
  return RegError::kSuccess;
}

RegError TreeRegistry::EnumKey(const RegKey& key, uint32_t index, size_t name_buffer_chars,
                               std::u16string& name) const {
  name.clear();
  const RegNode* node = nullptr;
  if (RegError rc = NodeOf(key, node); rc != RegError::kSuccess) return rc;
  const auto children = node->children();
  if (index >= children.size()) return RegError::kNoMoreItems;
  const RegName found = children[index]->name();
  if (found.size() + 1 > name_buffer_chars) return RegError::kMoreData;
  if (found.ascii())
    name.assign(found.AsciiText().begin(), found.AsciiText().end());
  else
    name = found.WideText();
  return RegError::kSuccess;
}

}  // namespace kestrel
