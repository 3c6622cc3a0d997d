#pragma once
// The header readers of the camera RAW kinds (picture_kinds.cpp): the test of the first bytes of each maker's
// format and, where the format keeps it in a TIFF directory the shell can read, the orientation the camera
// recorded. No size is read here: what a RAW file's header describes is the sensor, while what decodes is its
// embedded preview (or a half-size decode), whose size the codec measures before it allocates anything.
//
// Most formats are a TIFF structure (CR2, NEF, NRW, ARW, SRF, SR2, DNG, PEF, SRW, ERF, KDC, 3FR, and IIQ in
// its later form). Their test is the TIFF header alone; the kind of such a file is the one its name gives,
// because the probe tries the named row first (ProbePicture), and a .tif of those bytes stays a TIFF.
#include <cstdint>

#include "shell/pictures/byte_window.h"

bool TiffRawSignature(WindowedReader& head);
bool Cr2Signature(WindowedReader& head);
bool Cr3Signature(WindowedReader& head);
bool CrwSignature(WindowedReader& head);
bool OrfSignature(WindowedReader& head);
bool Rw2Signature(WindowedReader& head);
bool RafSignature(WindowedReader& head);
bool IiqSignature(WindowedReader& head);
bool MrwSignature(WindowedReader& head);
bool X3fSignature(WindowedReader& head);

// IFD0's orientation tag of an ORF ("IIRO", "IIRS", "MMOR") or RW2 ("IIU\0") file, whose directories are
// TIFF's under another magic number; OrientationAsStored when there is none.
int32_t RawTiffOrientation(WindowedReader& head);
