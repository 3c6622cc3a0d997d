// The file system and the shell's folder browser, through the ANSI Win32 calls.
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <new>

#include "shell/library/files_platform.h"

struct FolderSearch {
  HANDLE handle;
};

namespace {

// cFileName holds at most MAX_PATH (260) bytes including the terminator, so it always fits name[PathLimit].
void CopyFoundName(char name[PathLimit], const WIN32_FIND_DATAA& found) {
  std::memcpy(name, found.cFileName, sizeof found.cFileName);
  name[PathLimit - 1] = 0;
}

// With UTF-8 as the ANSI code page a name of up to 255 UTF-16 characters can need more than the 259 bytes
// of cFileName, and the enumeration then hands out a cut name, possibly ending inside a character. Such a
// name names nothing (or another file), so it is left out of the listing rather than shown or opened.
bool FoundNameWasCut(const WIN32_FIND_DATAA& found) {
  size_t length = strnlen(found.cFileName, sizeof found.cFileName);
  if (length < sizeof found.cFileName - 1) return false;
  return GetFileAttributesA(found.cFileName) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int SetCurrentFolder(const char* path) {
  if (!path || !path[0]) return 0;
  return SetCurrentDirectoryA(path) ? 1 : 0;
}

int GetCurrentFolder(char* out, int capacity) {
  if (capacity <= 0) return 0;
  out[0] = 0;
  // A result of capacity or more is the size needed, and nothing was copied.
  DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(capacity), out);
  if (length == 0 || length >= static_cast<DWORD>(capacity)) {
    out[0] = 0;
    return 0;
  }
  return static_cast<int>(length);
}

FolderSearch* BeginFolderSearch(char name[PathLimit]) {
  WIN32_FIND_DATAA found;
  HANDLE handle = FindFirstFileA("*.*", &found);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  while (FoundNameWasCut(found)) {
    if (!FindNextFileA(handle, &found)) {
      FindClose(handle);
      return nullptr;
    }
  }
  FolderSearch* search = new (std::nothrow) FolderSearch{handle};
  if (!search) {
    FindClose(handle);
    return nullptr;
  }
  CopyFoundName(name, found);
  return search;
}

int NextFolderEntry(FolderSearch* search, char name[PathLimit]) {
  if (!search) return 0;
  WIN32_FIND_DATAA found;
  do {
    if (!FindNextFileA(search->handle, &found)) return 0;
  } while (FoundNameWasCut(found));
  CopyFoundName(name, found);
  return 1;
}

void EndFolderSearch(FolderSearch* search) {
  if (!search) return;
  FindClose(search->handle);
  delete search;
}

int QueryIsFolder(const char* name) {
  DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return -1;
  // Read-only, hidden, system or archive folders are folders all the same.
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

int ReadFileBytes(const char* path, int64_t offset, uint8_t* out, int count) {
  if (!path || offset < 0 || count < 0) return -1;
  // Shared for reading, writing and deleting: a look at a header must never get in another program's way.
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  LARGE_INTEGER position;
  position.QuadPart = offset;
  DWORD read = 0;
  bool ok = SetFilePointerEx(file, position, nullptr, FILE_BEGIN) &&
            ReadFile(file, out, static_cast<DWORD>(count), &read, nullptr);
  CloseHandle(file);
  return ok ? static_cast<int>(read) : -1;
}

int QueryFileStamp(const char* path, int64_t* size, int64_t* write_time) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  *size = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  *write_time = (static_cast<int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  return 1;
}

int BrowseForFolder(char* path, int capacity) {
  if (capacity > 0) path[0] = 0;
  // 1. The browser: no owner, the desktop as root, file-system folders only, no "new folder" button.
  char display_name[MAX_PATH];  // filled by the browser, not used
  BROWSEINFOA info;
  std::memset(&info, 0, sizeof info);
  info.hwndOwner = nullptr;
  info.pidlRoot = nullptr;
  info.pszDisplayName = display_name;
  info.lpszTitle = "Select a directory";
  info.ulFlags = 0x209;  // BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS | BIF_NONEWFOLDERBUTTON
  info.lpfn = nullptr;
  PIDLIST_ABSOLUTE item = SHBrowseForFolderA(&info);
  if (!item) return BrowseCancelled;

  // 2. The item's file-system path, into a buffer of its own so a cut or failed answer reaches no one.
  char chosen[MAX_PATH] = {};
  int result = BrowseChosenWithoutPath;
  if (SHGetPathFromIDListA(item, chosen) && chosen[0]) {
    size_t length = strnlen(chosen, sizeof chosen);
    if (length < sizeof chosen && length + 1 <= static_cast<size_t>(capacity)) {
      std::memcpy(path, chosen, length + 1);
      result = BrowseChosen;
    }
  }

  // 3. The item list belongs to the shell's allocator.
  IMalloc* shell_malloc = nullptr;
  if (SUCCEEDED(SHGetMalloc(&shell_malloc)) && shell_malloc) {
    shell_malloc->Free(item);
    shell_malloc->Release();
  }
  return result;
}

// The folder watch is the system's change notification on the folder's names (files and folders added,
// removed or renamed), not on its subfolders. A handle that is signalled stays signalled, so one look
// between two rescans sees every change since the watch was made, however many there were and however
// close together; the folder's last-write time could not promise that on FAT, which keeps no such time
// for folders, nor within the time's own resolution.
struct FolderWatch {
  HANDLE handle;
};

FolderWatch* WatchFolder(const char* path) {
  if (!path || !path[0]) return nullptr;
  HANDLE handle =
      FindFirstChangeNotificationA(path, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  FolderWatch* watch = new (std::nothrow) FolderWatch{handle};
  if (!watch) FindCloseChangeNotification(handle);
  return watch;
}

int FolderMayHaveChanged(FolderWatch* watch) {
  if (!watch) return 1;
  // Signalled, or a handle that can no longer be asked (the folder's volume went away): changed.
  return WaitForSingleObject(watch->handle, 0) == WAIT_TIMEOUT ? 0 : 1;
}

void EndFolderWatch(FolderWatch* watch) {
  if (!watch) return;
  FindCloseChangeNotification(watch->handle);
  delete watch;
}
