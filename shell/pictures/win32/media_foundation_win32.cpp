#include "shell/pictures/win32/media_foundation_win32.h"

namespace {

// The version Windows 7's Media Foundation answers to (MF_SDK_VERSION 2, MF_API_VERSION 0x70); later
// versions accept it.
constexpr ULONG MediaFoundationVersion = 0x00020070;

INIT_ONCE load_once = INIT_ONCE_STATIC_INIT;
MediaFoundation functions;
bool loaded = false;

// From the system folder only: a DLL of the same name in the browsed folder or beside the program is never
// the one taken.
HMODULE LoadSystemLibrary(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const UINT folder = GetSystemDirectoryW(path, MAX_PATH);
  const size_t name_length = lstrlenW(name);
  if (folder == 0 || folder + 1 + name_length >= MAX_PATH) return nullptr;
  path[folder] = L'\\';
  lstrcpyW(path + folder + 1, name);
  return LoadLibraryW(path);
}

template <class Function>
bool Find(HMODULE module, const char* name, Function* out) {
  *out = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return *out != nullptr;
}

BOOL CALLBACK Load(PINIT_ONCE, PVOID, PVOID*) {
  HMODULE platform = LoadSystemLibrary(L"mfplat.dll");
  HMODULE reader = platform ? LoadSystemLibrary(L"mfreadwrite.dll") : nullptr;
  HRESULT(WINAPI * startup)(ULONG, DWORD) = nullptr;
  if (!reader || !Find(platform, "MFStartup", &startup) ||
      !Find(platform, "MFCreateAttributes", &functions.CreateAttributes) ||
      !Find(platform, "MFCreateMediaType", &functions.CreateMediaType) ||
      !Find(reader, "MFCreateSourceReaderFromURL", &functions.CreateSourceReaderFromURL))
    return TRUE;
  // Local files only: no network sockets.
  loaded = SUCCEEDED(startup(MediaFoundationVersion, MFSTARTUP_NOSOCKET));
  return TRUE;
}

}  // namespace

const MediaFoundation* LoadMediaFoundation() {
  InitOnceExecuteOnce(&load_once, Load, nullptr, nullptr);
  return loaded ? &functions : nullptr;
}
