#pragma once
// The one picture decoder of the shell and the descriptor of the last decoded picture.
// Pixels are R, G, B, A bytes, the picture's bottom row first (the frame buffers' row order).
#include <cstdint>
#include <string>

#include "shell/pictures/picture_kinds.h"
#include "shell/pictures/picture_store_limit.h"

constexpr int32_t PictureFormatRgba = 6408;  // GL_RGBA, without pulling in OpenGL headers

struct PictureInfo {
  int32_t type;
  int32_t width;
  int32_t height;
  int32_t format;
  int32_t bitsPerPixel;
  // The size the picture is known by (the status bar's): width and height but for a camera RAW shown from its
  // preview, which is known by its sensor's size.
  int32_t shownWidth = 0;
  int32_t shownHeight = 0;
};

// What a decode measured: the picture's size as it is shown (turned upright), or as stored when the decode
// failed after measuring it; measured 0 when no decoder got as far as the size.
struct DecodedSize {
  int32_t width;
  int32_t height;
  int32_t measured;
  int32_t shownWidth = 0;   // the size it is known by, upright (DecodedBuffer::shownWidth); width and height when
  int32_t shownHeight = 0;  // the codec gave none
};

class TextureLoader {
 public:
  TextureLoader();
  virtual ~TextureLoader();

  int ClassifyPicture(const char* name, PictureInfo* info);
  int LoadPicture(const char* name, PictureInfo* info);
  // DecodeInto the picture store, then describes the picture in info; the members width and height follow
  // the measured size even on failure.
  int DecodePicture(const char* path, PictureInfo* info);
  // The same for a file whose head was already probed (ProbePictureFile), so that it is not read twice.
  int DecodePicture(const char* path, const PictureProbe& probe, PictureInfo* info);
  // Decodes the file at path at full size and writes it into target (room for capacity pixels) upright, as
  // R, G, B, A with this loader's colour key, bottom row first: the steps of picture_decoder.h. target is
  // written only once the whole picture has decoded and fits; 1 then, else 0 with target untouched. Reads
  // nothing of the loader but the colour key, so threads may decode into buffers of their own at once (each
  // with COM initialised, as the platform's decoders need).
  int DecodeInto(const char* path, uint8_t* target, int64_t capacity, DecodedSize* size) const;
  int DecodeInto(const char* path, const PictureProbe& probe, uint8_t* target, int64_t capacity,
                 DecodedSize* size) const;
  void StorePixels(const PictureInfo* info, const uint8_t* decoded);
  // The picture the store is owed: a grid page decodes its pictures elsewhere, so the store still holds an
  // older one than a page drawn picture by picture would have left. The owed picture is decoded only when a
  // screen that draws the store settles it (SettlePendingPicture); a successful decode into the store first
  // makes the debt void. Main thread only, as every load into the store.
  void SetPendingPicture(const std::string& path);
  void DropPendingPicture();
  // Decodes the owed picture, if any, into the store and describes it in info (the type and the accepted
  // flag stay as the page's classification left them: only the decode runs). Nothing is owed afterwards,
  // whether the decode succeeded or not.
  void SettlePendingPicture(PictureInfo* info);
  void SetColorKey(uint8_t enabled, uint8_t r, uint8_t g, uint8_t b);
  // Rewrites count decoded pixels in place from the platform's B, G, R, x order to R, G, B, A, with
  // A 0 where the colour equals the enabled colour key. DecodeInto converts every decoder's pixels with this.
  void ConvertDecodedPixels(uint8_t* pixels_bgrx, int64_t count) const;

  int32_t accepted;
  uint8_t* pixels;
  int32_t width;
  int32_t height;
  float previewStep;
  int32_t previewFollow;
  int32_t overlayVisible;
  uint8_t colorKeyEnabled;
  uint8_t colorKey[3];

 private:
  std::string pendingPath;
};

// The type code of a name's extension and, in *loaded, whether pictures of that type are decoded (the kind
// table of picture_kinds.h).
int32_t PictureTypeOfName(const char* name, int32_t* loaded);

