#pragma once
// The player's module object: the program's instance handle (for window classes and resources) and its
// type-library identifier, set once at start-up and cleared at the end.
#include <windows.h>

class CPlayerModule {
 public:
  // Records the instance and the library identifier. Returns S_OK.
  HRESULT init(HINSTANCE instance, const GUID& library_id);
  void term();

  // The instance given to init(), or the executable's own when init() has not run (as in the tests).
  HINSTANCE instance() const;
  const GUID& libraryId() const { return libraryIdentifier; }

 private:
  HINSTANCE moduleInstance = nullptr;
  GUID libraryIdentifier = {};
};

extern CPlayerModule PlayerModule;

// {44EC0535-400F-11D0-9DCD-00A0C90391D3}
constexpr GUID PlayerLibraryId = {0x44ec0535, 0x400f, 0x11d0, {0x9d, 0xcd, 0x00, 0xa0, 0xc9, 0x03, 0x91, 0xd3}};
