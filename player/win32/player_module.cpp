/*
 * Keeps one process-wide instance handle and library identifier; after term(), instance() falls
 * back to the executable's own handle again.
 */
#include "player/win32/player_module.h"

CPlayerModule PlayerModule;

HRESULT CPlayerModule::init(HINSTANCE instance, const GUID& library_id) {
  moduleInstance = instance;
  libraryIdentifier = library_id;
  return S_OK;
}

void CPlayerModule::term() {
  moduleInstance = nullptr;
  libraryIdentifier = GUID{};
}

HINSTANCE CPlayerModule::instance() const {
  return moduleInstance != nullptr ? moduleInstance : GetModuleHandleW(nullptr);
}
