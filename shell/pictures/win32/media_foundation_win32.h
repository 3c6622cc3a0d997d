#pragma once
// Media Foundation, loaded on first use rather than linked: mfplat.dll and mfreadwrite.dll are missing from
// the "N" editions of Windows (without the Media Feature Pack), where a linked program would not even start.
// Loaded from the system folder only, started once for the process and never shut down (a read left behind
// may still be inside it when the shell exits).
#include <windows.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>

struct MediaFoundation {
  HRESULT(WINAPI* CreateAttributes)(IMFAttributes** attributes, UINT32 initial_size);
  HRESULT(WINAPI* CreateMediaType)(IMFMediaType** type);
  HRESULT(WINAPI* CreateSourceReaderFromURL)(LPCWSTR url, IMFAttributes* attributes, IMFSourceReader** reader);
};

// The loaded and started functions; null when this Windows has no Media Foundation or it would not start.
// Any thread; the first call loads, the others wait for it and share its answer.
const MediaFoundation* LoadMediaFoundation();
