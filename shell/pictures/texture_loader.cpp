// The portable half of the picture loader: classification by extension (the kind table), building the path,
// the colour conversion and the copy into the picture store. Decoding itself is the codecs' (decode_picture_file.h).
#include "shell/pictures/texture_loader.h"

#include <cstring>

#include "shell/library/files_platform.h"
#include "shell/library/paths.h"
#include "shell/pictures/colour_transform.h"
#include "shell/pictures/decode_picture_file.h"
#include "shell/pictures/page_touch.h"
#include "shell/pictures/picture_decoder.h"
#include "shell/pictures/picture_kinds.h"
#include "shell/pictures/picture_orientation.h"

namespace {

// How far into the picture store its pages are known to be in memory: the store is kept for the run, so its
// pages are brought in (TouchPages) once, and only as far as the largest picture loaded so far reaches. An idle
// shell holds no more than before. Only the main thread loads into the store.
const uint8_t* resident_store = nullptr;
int64_t resident_bytes = 0;

void BringStoreIn(uint8_t* store, int64_t bytes) {
  if (store != resident_store) {
    resident_store = store;
    resident_bytes = 0;
  }
  if (bytes <= resident_bytes) return;
  TouchPages(store + resident_bytes, bytes - resident_bytes);
  resident_bytes = bytes;
}

// TurnBgrxColoursSplit's step after each slice: the loader's conversion (it reads only the colour key).
void ConvertSlice(const void* loader, uint8_t* bgrx, int64_t count) {
  static_cast<const TextureLoader*>(loader)->ConvertDecodedPixels(bgrx, count);
}

}  // namespace

TextureLoader::TextureLoader()
    : accepted(0), pixels(nullptr), width(0), height(0), previewStep(0), previewFollow(0), overlayVisible(0),
      colorKeyEnabled(0), colorKey{0, 0, 0} {
  SetColorKey(1, 0, 0, 0);
}

// The picture store belongs to the shell, which keeps it for the life of the process.
TextureLoader::~TextureLoader() {}

int32_t PictureTypeOfName(const char* name, int32_t* loaded) {
  const PictureKind* kind = KindOfName(name);
  *loaded = IsDecodedKind(kind) ? 1 : 0;
  return TypeOfKind(kind);
}

int TextureLoader::ClassifyPicture(const char* name, PictureInfo* info) {
  info->type = PictureTypeOfName(name, &accepted);
  return 1;
}

int TextureLoader::LoadPicture(const char* name, PictureInfo* info) {
  if (!name) return 0;
  // 1. The full path: an address as it stands, otherwise the current directory, '\' and the name. A path
  //    the ANSI calls cannot take (over 259 characters) is refused rather than cut to another file's name.
  char path[PathLimit];
  size_t name_length = std::strlen(name);
  bool path_fits = false;
  if (IsPictureAddress(name)) {
    if (name_length < sizeof path) {
      std::memcpy(path, name, name_length + 1);
      path_fits = true;
    }
  } else {
    char folder[PathLimit];
    path_fits = GetCurrentFolder(folder, sizeof folder) > 0 && JoinPath(folder, name, path, sizeof path) >= 0;
  }
  // 2. Classify as ClassifyPicture does.
  ClassifyPicture(name, info);
  // 3. Decode only a loadable type, and never a file whose own header claims more pixels than the store
  //    holds: a decoder would allocate for the claim before it read a row. The head is read once, here; an
  //    address is not read ahead, and the decoder still measures what it fetches.
  if (!accepted || !path_fits) return 0;
  const PictureProbe probe = ProbePictureFile(path);
  if (ClaimsMoreThanStore(probe)) return 0;
  return DecodePicture(path, probe, info);
}

int TextureLoader::DecodeInto(const char* path, uint8_t* target, int64_t capacity, DecodedSize* size) const {
  return DecodeInto(path, ProbePictureFile(path), target, capacity, size);
}

int TextureLoader::DecodeInto(const char* path, const PictureProbe& probe, uint8_t* target, int64_t capacity,
                              DecodedSize* size) const {
  *size = DecodedSize{};
  if (!path || !target) return 0;
  // 1. Decode at full size into the codec's own buffer; target keeps what it holds until step 4.
  DecodedBuffer decoded = {};
  int ok = DecodePictureFile(path, probe, 0, &decoded);
  size->width = decoded.width;
  size->height = decoded.height;
  size->measured = decoded.measured;
  const int64_t count = static_cast<int64_t>(decoded.width) * decoded.height;
  if (!ok || !decoded.pixels || !PictureFitsStore(decoded.width, decoded.height) || count > capacity) {
    ReleaseDecodedBuffer(&decoded);
    return 0;
  }
  // 2. The orientation the file records, as the probe read it.
  const int32_t orientation = probe.orientation;
  // 3. B, G, R, x to R, G, B, A with the colour key, in the decoder's buffer; a picture whose profile asks
  //    for a turn is turned into the display's colours first, slice by slice over helper threads, each
  //    slice converted by the thread that turned it (a photo is millions of pixels).
  if (decoded.colour)
    TurnBgrxColoursSplit(*decoded.colour, decoded.pixels, count, ConvertSlice, this);
  else
    ConvertDecodedPixels(decoded.pixels, count);
  // 4. Into target, turned upright on the way. The decoder's buffer is the only other copy of the picture,
  //    so a turn costs no memory beyond what the decode took anyway, even at the store's limit.
  int32_t applied = CopyOriented(decoded.pixels, decoded.width, decoded.height, orientation, target);
  UprightSize(applied, decoded.width, decoded.height, &size->width, &size->height);
  size->shownWidth = size->width;
  size->shownHeight = size->height;
  if (decoded.shownWidth > 0 && decoded.shownHeight > 0)
    UprightSize(applied, decoded.shownWidth, decoded.shownHeight, &size->shownWidth, &size->shownHeight);
  ReleaseDecodedBuffer(&decoded);
  return 1;
}

int TextureLoader::DecodePicture(const char* path, PictureInfo* info) {
  if (!path) return 0;
  return DecodePicture(path, ProbePictureFile(path), info);
}

int TextureLoader::DecodePicture(const char* path, const PictureProbe& probe, PictureInfo* info) {
  if (!pixels || !info || !path) return 0;
  if (probe.claim.known && PictureFitsStore(probe.claim.width, probe.claim.height))
    BringStoreIn(pixels, probe.claim.width * probe.claim.height * 4);
  DecodedSize size;
  int ok = DecodeInto(path, probe, pixels, PictureStorePixels, &size);
  if (size.measured) {
    width = size.width;
    height = size.height;
  }
  if (!ok) return 0;
  // The store now holds this picture, not the one a grid page left owing.
  pendingPath.clear();
  info->width = size.width;
  info->height = size.height;
  info->shownWidth = size.shownWidth;
  info->shownHeight = size.shownHeight;
  info->bitsPerPixel = 32;
  info->format = PictureFormatRgba;
  return 1;
}

void TextureLoader::StorePixels(const PictureInfo* info, const uint8_t* decoded) {
  // The decoders check the size before they get here; this keeps the store safe from any other caller.
  if (!pixels || !decoded || !PictureFitsStore(info->width, info->height)) return;
  int64_t bytes = static_cast<int64_t>(info->width) * info->height * (info->bitsPerPixel / 8);
  if (bytes <= 0 || bytes > PictureStoreBytes) return;
  std::memcpy(pixels, decoded, static_cast<size_t>(bytes));
}

void TextureLoader::SetPendingPicture(const std::string& path) { pendingPath = path; }

void TextureLoader::DropPendingPicture() { pendingPath.clear(); }

void TextureLoader::SettlePendingPicture(PictureInfo* info) {
  if (pendingPath.empty()) return;
  const std::string path = std::move(pendingPath);
  pendingPath.clear();
  DecodePicture(path.c_str(), info);
}

void TextureLoader::SetColorKey(uint8_t enabled, uint8_t r, uint8_t g, uint8_t b) {
  colorKeyEnabled = enabled;
  if (enabled == 1) {
    colorKey[0] = r;
    colorKey[1] = g;
    colorKey[2] = b;
  }
}

void TextureLoader::ConvertDecodedPixels(uint8_t* pixels_bgrx, int64_t count) const {
  uint8_t* pixel = pixels_bgrx;
  for (int64_t i = 0; i < count; i++, pixel += 4) {
    uint8_t blue = pixel[0], red = pixel[2];
    pixel[0] = red;
    pixel[2] = blue;
    // The fourth byte of the DIB is ignored; transparency stored in the file is not used.
    bool keyed = colorKeyEnabled == 1 && red == colorKey[0] && pixel[1] == colorKey[1] && blue == colorKey[2];
    pixel[3] = keyed ? 0 : 255;
  }
}
