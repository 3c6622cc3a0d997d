#include "shell/library/paths.h"

#include <cstring>

int JoinPath(const char* folder, const char* name, char* out, int capacity) {
  if (!out || capacity <= 0) return -1;
  out[0] = 0;
  if (!folder || !name || !folder[0] || !name[0]) return -1;
  const size_t folder_length = std::strlen(folder);
  const size_t name_length = std::strlen(name);
  const size_t separator = folder[folder_length - 1] == '\\' ? 0 : 1;
  const size_t length = folder_length + separator + name_length;
  // The length leaves out the terminator: "D:\" and "a.bmp" give 3 + 0 + 5 = 8, which needs a
  // capacity of at least 9.
  if (length > static_cast<size_t>(PathLimit - 1) || length >= static_cast<size_t>(capacity)) return -1;
  std::memcpy(out, folder, folder_length);
  if (separator) out[folder_length] = '\\';
  std::memcpy(out + folder_length + separator, name, name_length + 1);
  return static_cast<int>(length);
}

int IsSelfName(const char* name) { return std::strcmp(name, ".") == 0 ? 1 : 0; }

int IsParentName(const char* name) { return std::strcmp(name, "..") == 0 ? 1 : 0; }
