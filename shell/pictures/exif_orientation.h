#pragma once
// The orientation a photo's file records: cameras and phones store the sensor's rows as they come and say in
// the EXIF orientation tag (0x0112) how to turn them. Read with the same bounded reading as the size check.
#include <cstdint>

// The values of the tag, named by what must be done to the stored picture (top row first, as the file
// stores it) to show it upright.
enum PictureOrientation : int32_t {
  OrientationAsStored = 1,
  OrientationMirrorLeftRight = 2,
  OrientationTurn180 = 3,
  OrientationMirrorTopBottom = 4,
  OrientationTranspose = 5,           // mirror left-right, then turn a quarter anticlockwise
  OrientationTurnClockwise = 6,       // a quarter turn clockwise
  OrientationTransverse = 7,          // mirror left-right, then turn a quarter clockwise
  OrientationTurnAnticlockwise = 8,   // a quarter turn anticlockwise
};
//
// The probe of a file's head (ProbePicture, picture_kinds.h) answers which of them a file records: a JPEG's
// from the TIFF block of its APP1 "Exif" segment before the first frame header, a TIFF's from its first
// directory (header_readers.h). OrientationAsStored for any other content, for a missing tag, a value outside
// 1-8, and for a block that is cut short or whose offsets point outside it.
