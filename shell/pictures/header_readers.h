#pragma once
// The per-format readers of a picture's header that the kind table (picture_kinds.cpp) points at: the test of
// the first bytes, the claimed size and the recorded orientation. Each reads only through the bounded window.
#include <cstdint>

#include "shell/pictures/byte_window.h"

bool BmpSignature(WindowedReader& head);
bool JpegSignature(WindowedReader& head);
bool GifSignature(WindowedReader& head);
bool PngSignature(WindowedReader& head);
bool TiffSignature(WindowedReader& head);
bool WebpSignature(WindowedReader& head);
bool AvifSignature(WindowedReader& head);
bool HeifSignature(WindowedReader& head);
bool JpegXrSignature(WindowedReader& head);
bool JpegXlSignature(WindowedReader& head);

ClaimedSize BmpClaimedSize(WindowedReader& head);
ClaimedSize JpegClaimedSize(WindowedReader& head);
ClaimedSize GifClaimedSize(WindowedReader& head);
ClaimedSize PngClaimedSize(WindowedReader& head);
ClaimedSize TiffClaimedSize(WindowedReader& head);
ClaimedSize WebpClaimedSize(WindowedReader& head);
ClaimedSize IsoBmffClaimedSize(WindowedReader& head);

int32_t JpegOrientation(WindowedReader& head);
int32_t TiffOrientation(WindowedReader& head);
