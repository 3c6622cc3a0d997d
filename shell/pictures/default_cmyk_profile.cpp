// The bytes of the default CMYK profile come from a header the build generates (from the profile the deps step
// made of Fogra's FOGRA39L measurements); this is the one file that includes it, so the programs hold them once.
#include "shell/pictures/colour_transform.h"

#include "cmyk_profile_bytes.h"

const uint8_t* DefaultCmykProfile(size_t* length) {
  *length = sizeof DefaultCmykProfileBytes;
  return DefaultCmykProfileBytes;
}
