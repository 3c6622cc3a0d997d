// The in-memory file system and folder browser behind files_platform.h in the native build.
#include "shell/library/fake/fake_files.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "shell/library/files_platform.h"

FakeFileState FakeFiles;

namespace {

struct Node {
  std::string name;  // as created; a drive root is "D:"
  uint32_t attributes = 0;
  bool attributeQueryFails = false;
  std::vector<uint8_t> contents;
  int64_t writeTime = 0;  // a new value every time the file is written
  std::vector<std::unique_ptr<Node>> children;  // insertion order is enumeration order
  // The children by their name in lower case, so that folders of 100,000 entries are built and looked
  // up in linear time.
  std::unordered_map<std::string, Node*> byName;
  Node* parent = nullptr;
  bool isFolder() const { return (attributes & FakeAttributeDirectory) != 0; }
};

std::vector<std::unique_ptr<Node>> drives;
Node* current_folder = nullptr;
// Not reset with the tree: a file written again after a reset must still look changed to the cell cache.
int64_t last_write_time = 0;
// The decode workers read files while a test's main thread adds and removes them: every change of the
// tree and every read that a worker can make holds this lock. The rest runs on the main thread only.
std::mutex tree_lock;
// Counts every change of the tree, for the folder watches; not reset with it, so that a watch made before a
// reset sees the change.
int64_t tree_changes = 0;

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string Lowered(const std::string& name) {
  std::string lowered(name);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

Node* FindChild(Node* folder, const std::string& name) {
  auto found = folder->byName.find(Lowered(name));
  return found == folder->byName.end() ? nullptr : found->second;
}

Node* AddChild(Node* folder, const std::string& name) {
  folder->children.push_back(std::make_unique<Node>());
  Node* child = folder->children.back().get();
  child->name = name;
  child->parent = folder;
  folder->byName[Lowered(name)] = child;
  return child;
}

Node* FindDrive(const std::string& drive) {
  for (auto& root : drives)
    if (SameName(root->name, drive)) return root.get();
  return nullptr;
}

bool IsAbsolute(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }

// Splits a path into its names: "D:" first for an absolute path, then every non-empty component.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Resolves a path to a node, or null. "." and ".." are followed; ".." of a drive root is the root.
Node* Resolve(const char* path) {
  if (!path || !path[0]) return nullptr;
  std::string text(path);
  std::vector<std::string> parts = SplitPath(text);
  Node* node = nullptr;
  size_t first = 0;
  if (IsAbsolute(text)) {
    if (parts.empty()) return nullptr;
    node = FindDrive(parts[0]);
    first = 1;
  } else {
    node = current_folder;
  }
  for (size_t i = first; node && i < parts.size(); i++) {
    if (parts[i] == ".") continue;
    if (parts[i] == "..") {
      if (node->parent) node = node->parent;
      continue;
    }
    if (!node->isFolder()) return nullptr;
    node = FindChild(node, parts[i]);
  }
  return node;
}

// Creates the folders of an absolute path that are missing and returns the last one.
Node* CreateFolders(const std::vector<std::string>& parts, size_t count) {
  if (parts.empty() || count == 0) return nullptr;
  Node* node = FindDrive(parts[0]);
  if (!node) {
    drives.push_back(std::make_unique<Node>());
    node = drives.back().get();
    node->name = parts[0];
    node->attributes = FakeAttributeDirectory;
  }
  for (size_t i = 1; i < count; i++) {
    Node* child = FindChild(node, parts[i]);
    if (!child) {
      child = AddChild(node, parts[i]);
      child->attributes = FakeAttributeDirectory;
    }
    node = child;
  }
  return node;
}

std::string PathOf(const Node* node) {
  if (!node) return "";
  if (!node->parent) return node->name + "\\";
  std::string parent = PathOf(node->parent);
  if (parent.back() != '\\') parent += '\\';
  return parent + node->name;
}

// Copies text into a fixed buffer, cut to fit (the names given here never exceed 259 characters).
void CopyName(char* out, int capacity, const std::string& text) {
  if (capacity <= 0) return;
  size_t length = text.size() < static_cast<size_t>(capacity - 1) ? text.size() : static_cast<size_t>(capacity - 1);
  std::memcpy(out, text.data(), length);
  out[length] = 0;
}

}  // namespace

struct FolderSearch {
  std::vector<std::string> names;
  size_t next = 0;
};

void ResetFakeFiles() {
  std::lock_guard<std::mutex> hold(tree_lock);
  drives.clear();
  current_folder = nullptr;
  tree_changes++;
  FakeFiles = FakeFileState();
}

void FakeAddFolder(const char* path, uint32_t attributes) {
  std::lock_guard<std::mutex> hold(tree_lock);
  std::vector<std::string> parts = SplitPath(path);
  if (!IsAbsolute(path)) return;
  Node* folder = CreateFolders(parts, parts.size());
  if (folder) folder->attributes = FakeAttributeDirectory | attributes;
  tree_changes++;
}

void FakeAddFile(const char* path, const std::vector<uint8_t>& contents, uint32_t attributes) {
  std::lock_guard<std::mutex> hold(tree_lock);
  std::vector<std::string> parts = SplitPath(path);
  if (!IsAbsolute(path) || parts.size() < 2) return;
  Node* folder = CreateFolders(parts, parts.size() - 1);
  Node* file = FindChild(folder, parts.back());
  if (!file) file = AddChild(folder, parts.back());
  file->attributes = attributes & ~FakeAttributeDirectory;
  file->contents = contents;
  file->writeTime = ++last_write_time;
  file->children.clear();
  file->byName.clear();
  tree_changes++;
}

void FakeRemove(const char* path) {
  std::lock_guard<std::mutex> hold(tree_lock);
  Node* node = Resolve(path);
  if (!node) return;
  tree_changes++;
  // The current directory may be inside what goes; it then no longer exists, as on a real disk.
  for (Node* walk = current_folder; walk; walk = walk->parent)
    if (walk == node) current_folder = nullptr;
  if (node->parent) node->parent->byName.erase(Lowered(node->name));
  auto& siblings = node->parent ? node->parent->children : drives;
  for (size_t i = 0; i < siblings.size(); i++)
    if (siblings[i].get() == node) {
      siblings.erase(siblings.begin() + static_cast<long>(i));
      break;
    }
}

void FakeRename(const char* path, const char* new_name) {
  std::lock_guard<std::mutex> hold(tree_lock);
  Node* node = Resolve(path);
  if (!node || !node->parent || !new_name || FindChild(node->parent, new_name)) return;
  node->parent->byName.erase(Lowered(node->name));
  node->name = new_name;
  node->parent->byName[Lowered(node->name)] = node;
  tree_changes++;
}

void FakeFailAttributeQuery(const char* path) {
  std::lock_guard<std::mutex> hold(tree_lock);
  Node* node = Resolve(path);
  if (node) node->attributeQueryFails = true;
  tree_changes++;
}

std::string FakeCurrentFolder() { return PathOf(current_folder); }

bool FakeReadFile(const char* path, std::vector<uint8_t>* contents) {
  std::lock_guard<std::mutex> hold(tree_lock);
  FakeFiles.filesRead.push_back(path ? path : "");
  Node* node = Resolve(path);
  if (!node || node->isFolder()) return false;
  *contents = node->contents;
  return true;
}

// ---- files_platform.h ----

int SetCurrentFolder(const char* path) {
  FakeFiles.setCurrentCalls++;
  // The ANSI call takes at most 259 characters.
  if (!path || std::strlen(path) > 259) return 0;
  Node* node = Resolve(path);
  if (!node || !node->isFolder()) return 0;
  current_folder = node;
  return 1;
}

int GetCurrentFolder(char* out, int capacity) {
  FakeFiles.currentReads++;
  if (capacity > 0) out[0] = 0;
  std::string path = PathOf(current_folder);
  if (path.empty() || path.size() + 1 > static_cast<size_t>(capacity)) return 0;
  CopyName(out, capacity, path);
  return static_cast<int>(path.size());
}

FolderSearch* BeginFolderSearch(char name[PathLimit]) {
  FakeFiles.searchesBegun++;
  if (!current_folder) return nullptr;
  FolderSearch* search = new FolderSearch;
  if (FakeFiles.listDots && current_folder->parent) {
    search->names.push_back(".");
    search->names.push_back("..");
  }
  for (auto& child : current_folder->children) search->names.push_back(child->name);
  if (search->names.empty()) {
    delete search;
    return nullptr;
  }
  FakeFiles.searchesOpen++;
  CopyName(name, PathLimit, search->names[0]);
  search->next = 1;
  return search;
}

int NextFolderEntry(FolderSearch* search, char name[PathLimit]) {
  if (!search || search->next >= search->names.size()) return 0;
  CopyName(name, PathLimit, search->names[search->next++]);
  return 1;
}

void EndFolderSearch(FolderSearch* search) {
  if (!search) return;
  FakeFiles.searchesOpen--;
  delete search;
}

struct FolderWatch {
  int64_t changes;
  bool listDots;
};

FolderWatch* WatchFolder(const char* path) {
  std::lock_guard<std::mutex> hold(tree_lock);
  Node* node = Resolve(path);
  if (!node || !node->isFolder()) return nullptr;
  FakeFiles.watchesOpen++;
  return new FolderWatch{tree_changes, FakeFiles.listDots};
}

int FolderMayHaveChanged(FolderWatch* watch) {
  std::lock_guard<std::mutex> hold(tree_lock);
  return !watch || watch->changes != tree_changes || watch->listDots != FakeFiles.listDots ? 1 : 0;
}

void EndFolderWatch(FolderWatch* watch) {
  if (!watch) return;
  FakeFiles.watchesOpen--;
  delete watch;
}

int ReadFileBytes(const char* path, int64_t offset, uint8_t* out, int count) {
  std::lock_guard<std::mutex> hold(tree_lock);
  Node* node = Resolve(path);
  if (!node || node->isFolder() || offset < 0 || count < 0) return -1;
  FakeFiles.headerReads++;
  if (offset >= static_cast<int64_t>(node->contents.size())) return 0;
  size_t available = node->contents.size() - static_cast<size_t>(offset);
  size_t copied = available < static_cast<size_t>(count) ? available : static_cast<size_t>(count);
  std::memcpy(out, node->contents.data() + offset, copied);
  return static_cast<int>(copied);
}

int QueryFileStamp(const char* path, int64_t* size, int64_t* write_time) {
  std::lock_guard<std::mutex> hold(tree_lock);
  FakeFiles.stampQueries++;
  Node* node = Resolve(path);
  if (!node || node->isFolder()) return 0;
  *size = static_cast<int64_t>(node->contents.size());
  *write_time = node->writeTime;
  return 1;
}

int QueryIsFolder(const char* name) {
  Node* node = Resolve(name);
  if (!node || node->attributeQueryFails) return -1;
  return node->isFolder() ? 1 : 0;
}

int BrowseForFolder(char* path, int capacity) {
  FakeFiles.browsersShown++;
  if (FakeFiles.browseScript.empty()) return BrowseCancelled;
  FakeBrowseStep step = FakeFiles.browseScript.front();
  FakeFiles.browseScript.erase(FakeFiles.browseScript.begin());
  if (step.whileShown) step.whileShown();
  if (step.result == BrowseChosen) {
    if (step.path.empty() || step.path.size() + 1 > static_cast<size_t>(capacity)) {
      CopyName(path, capacity, "");
      return BrowseChosenWithoutPath;
    }
    CopyName(path, capacity, step.path);
    return BrowseChosen;
  }
  // Cancelled or chosen without a path: the buffer holds whatever the script says (junk on Wine).
  CopyName(path, capacity, step.path);
  return step.result == BrowseChosenWithoutPath ? BrowseChosenWithoutPath : BrowseCancelled;
}
