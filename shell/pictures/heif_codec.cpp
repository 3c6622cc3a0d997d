// libheif as a codec of the seam (picture_codecs.h) for the whole HEIF family: HEIC through libde265, AVIF
// (and an AVIF sequence's first image, which writers also store as the primary item) through dav1d. What is
// decoded is the primary image, a grid of tiles put together by the library, with its alpha, at 8 or 10 bits,
// converted by the library to 8-bit samples (an opaque 8-bit picture as its RGB planes, heif_rgb_planes.h; any
// other interleaved) and laid onto black here. The library also applies the image's transformations (clean
// aperture, rotation, mirror) in the order the file lists them, so the kind table records no orientation for
// the family and the caller turns nothing again.
//
// A cell is decoded from the file's thumbnail item instead when that item, upright, is at least as large along
// its longer side as the cell samples; the store (the large preview, the status bar's size) always gets the
// primary image.
//
// HEVC is decoded by our own decoder of the library's plugin face (heif_hevc_decoder.h): libde265 on the
// calling thread with no worker threads. A primary image that is a grid of HEVC tiles (as phones store their
// photos) has its tiles decoded side by side first, each helper thread with its own decoder and its own share
// of the tiles, read from the file's boxes (heif_grid_streams.h), and turned there into the grid's colours by
// the library itself; the library then takes them, in place of decoding them, as it assembles the grid on this
// thread, so that colours, pasting and transformations are the library's own.
//
// Hostile files: the primary image's size and the grid's tiles (read from the file's own boxes) are checked
// against the picture store before the library decodes a sample, the library's own size limit is set, and every
// error of the library is a refusal.
#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "shell/pictures/byte_window.h"
#include "shell/pictures/colour_transform.h"
#include "shell/pictures/decode_memory.h"
#include "shell/pictures/heif_grid_streams.h"
#include "shell/pictures/heif_hevc_decoder.h"
#include "shell/pictures/heif_rgb_planes.h"
#include "shell/pictures/isobmff_header.h"
#include "shell/pictures/picture_codecs.h"
#include "shell/pictures/picture_orientation.h"
#include "shell/pictures/picture_profile.h"
#include "shell/pictures/picture_store_limit.h"

namespace {

constexpr int64_t HeifFileBytes = 192LL << 20;
// The longest side the library may take; its own default, named so that the limit is ours and not left to it.
constexpr int HeifSideLimit = 32768;

class MemoryBytes : public ByteSource {
 public:
  MemoryBytes(const uint8_t* data, int64_t size) : data_(data), size_(size) {}
  int ReadAt(int64_t offset, uint8_t* out, int count) override {
    if (offset < 0 || count < 0 || offset >= size_) return 0;
    const int64_t left = size_ - offset;
    const int n = left < count ? static_cast<int>(left) : count;
    std::memcpy(out, data_ + offset, static_cast<size_t>(n));
    return n;
  }

 private:
  const uint8_t* data_;
  int64_t size_;
};

// Each holder frees what the library gave, on every way out.
struct ContextHolder {
  heif_context* context = heif_context_alloc();
  ~ContextHolder() {
    if (context) heif_context_free(context);
  }
};
struct HandleHolder {
  heif_image_handle* handle = nullptr;
  ~HandleHolder() {
    if (handle) heif_image_handle_release(handle);
  }
};
struct ImageHolder {
  heif_image* image = nullptr;
  ~ImageHolder() {
    if (image) heif_image_release(image);
  }
};

bool Ok(const heif_error& error) { return error.code == heif_error_Ok; }

// The longest ICC profile taken from a file's colr property; the profile check refuses longer ones anyway.
constexpr size_t HeifProfileBytes = 4u << 20;

// What the image's colr property says of its colours: an ICC profile (copied into icc, which the caller
// keeps while the profile is used) or an nclx description; untagged when it says nothing usable.
PictureProfile ColourOf(heif_image_handle* handle, std::unique_ptr<uint8_t[]>* icc) {
  PictureProfile colour = {ColourUntagged, ColourModelRgb, nullptr, 0, 0, 0};
  const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
  if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
    const size_t length = heif_image_handle_get_raw_color_profile_size(handle);
    if (length == 0 || length > HeifProfileBytes) return colour;
    icc->reset(new (std::nothrow) uint8_t[length]);
    if (*icc && Ok(heif_image_handle_get_raw_color_profile(handle, icc->get()))) {
      colour.kind = ColourIcc;
      colour.icc = icc->get();
      colour.iccLength = length;
    }
  } else if (type == heif_color_profile_type_nclx) {
    heif_color_profile_nclx* nclx = nullptr;
    if (Ok(heif_image_handle_get_nclx_color_profile(handle, &nclx)) && nclx) {
      colour.kind = ColourNclx;
      colour.primaries = static_cast<uint16_t>(nclx->color_primaries);
      colour.transfer = static_cast<uint16_t>(nclx->transfer_characteristics);
    }
    // libheif 1.15 may hand the description back with an error too (a value it does not know): freed either way.
    heif_nclx_color_profile_free(nclx);
  }
  return colour;
}

// The thumbnail item that a cell needing needed_longer pixels can be drawn from: the smallest one whose upright
// longer side reaches that; null when none does (or the caller wants the full size).
heif_image_handle* ThumbnailFor(heif_image_handle* primary, int32_t needed_longer) {
  if (needed_longer <= 0) return nullptr;
  heif_item_id ids[8];
  const int count = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids, 8);
  heif_image_handle* best = nullptr;
  int best_longer = 0;
  for (int i = 0; i < count; i++) {
    heif_image_handle* thumbnail = nullptr;
    if (!Ok(heif_image_handle_get_thumbnail(primary, ids[i], &thumbnail))) continue;
    const int w = heif_image_handle_get_width(thumbnail), h = heif_image_handle_get_height(thumbnail);
    const int longer = w > h ? w : h;
    if (longer >= needed_longer && PictureFitsStore(w, h) && (!best || longer < best_longer)) {
      if (best) heif_image_handle_release(best);
      best = thumbnail;
      best_longer = longer;
    } else {
      heif_image_handle_release(thumbnail);
    }
  }
  return best;
}

// The threads a picture's tiles are decoded on and its planes laid out by: the processors, at most 8 (beyond
// that a 12-megapixel photo's 48 tiles gain little and the 32-bit process's address space pays for every
// thread's stack).
int HeifTileThreads() {
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  return processors < 1 ? 1 : processors > 8 ? 8 : processors;
}

// The library's 8-bit RGB planes of an opaque picture as B, G, R, x, its colours left to the caller.
CodecOutcome FromPlanes(const heif_image* image, const PictureProfile& colour, DecodedBuffer* out) {
  const heif_channel channels[3] = {heif_channel_R, heif_channel_G, heif_channel_B};
  const uint8_t* planes[3];
  int strides[3];
  const int width = heif_image_get_width(image, heif_channel_R);
  const int height = heif_image_get_height(image, heif_channel_R);
  if (!PictureFitsStore(width, height)) return CodecPassed;
  for (int c = 0; c < 3; c++) {
    planes[c] = heif_image_get_plane_readonly(image, channels[c], &strides[c]);
    if (!planes[c] || heif_image_get_bits_per_pixel_range(image, channels[c]) != 8 || strides[c] < width ||
        heif_image_get_width(image, channels[c]) != width || heif_image_get_height(image, channels[c]) != height)
      return CodecPassed;
  }
  uint8_t* pixels = ReservePixels(width, height, out);
  if (!pixels) return CodecPassed;
  out->width = width;
  out->height = height;
  const RgbPlanes rgb = {planes[0], planes[1], planes[2], strides[0], strides[1], strides[2], width, height};
  PlanesToBgrx(rgb, HeifTileThreads(), pixels);
  AttachPictureProfile(colour, out);
  return CodecDecoded;
}

// The image of handle as B, G, R, x into the room the caller keeps, bottom row first, alpha laid onto black.
// Its colours are turned into the display's as its colr property asks: a picture with alpha here, before the
// alpha is laid on; any other by the caller, after its own reduction. A thumbnail item that says nothing of
// its colours has the primary image's (colours_of).
CodecOutcome DecodeHandle(heif_image_handle* handle, heif_image_handle* colours_of, DecodedBuffer* out) {
  const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
  std::unique_ptr<uint8_t[]> icc;
  const bool own = heif_image_handle_get_color_profile_type(handle) != heif_color_profile_type_not_present;
  const PictureProfile colour = ColourOf(own ? handle : colours_of, &icc);
  const ColourHandle turn = alpha ? TransformForColour(colour) : nullptr;
  heif_decoding_options* options = heif_decoding_options_alloc();
  if (!options) return CodecPassed;
  options->convert_hdr_to_8bit = 1;  // 10- and 12-bit samples come out as 8 bits
  // An opaque 8-bit picture is taken as the library's RGB planes, which it would only interleave (the planes of
  // deeper samples it keeps as they are, whatever the option says).
  const bool planar = !alpha && heif_image_handle_get_luma_bits_per_pixel(handle) == 8;
  ImageHolder image;
  const heif_error decoded = heif_decode_image(
      handle, &image.image, heif_colorspace_RGB,
      planar ? heif_chroma_444 : alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options);
  heif_decoding_options_free(options);
  if (!Ok(decoded) || !image.image) return CodecPassed;
  if (planar) return FromPlanes(image.image, colour, out);
  const int width = heif_image_get_width(image.image, heif_channel_interleaved);
  const int height = heif_image_get_height(image.image, heif_channel_interleaved);
  int stride = 0;
  const uint8_t* samples = heif_image_get_plane_readonly(image.image, heif_channel_interleaved, &stride);
  const int channels = alpha ? 4 : 3;
  if (!samples || !PictureFitsStore(width, height) || stride < width * channels) return CodecPassed;
  uint8_t* pixels = ReservePixels(width, height, out);
  if (!pixels) return CodecPassed;
  out->width = width;
  out->height = height;
  for (int row = 0; row < height; row++) {
    // The library writes the top row first; the shell's buffers run bottom row first.
    const uint8_t* from = samples + static_cast<int64_t>(row) * stride;
    uint8_t* to = pixels + static_cast<int64_t>(height - 1 - row) * width * 4;
    uint8_t* const row_start = to;
    for (int x = 0; x < width; x++, from += channels, to += 4) {
      if (turn) {
        // Straight colours with the alpha beside them: turned, then laid onto black, below.
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        to[3] = from[3];
        continue;
      }
      if (alpha) {
        const unsigned a = from[3];
        to[0] = static_cast<uint8_t>((from[2] * a + 127) / 255);
        to[1] = static_cast<uint8_t>((from[1] * a + 127) / 255);
        to[2] = static_cast<uint8_t>((from[0] * a + 127) / 255);
      } else {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      }
      to[3] = 255;
    }
    if (turn) {
      TurnBgrxColours(*turn, row_start, width);
      for (uint8_t* pixel = row_start; pixel < row_start + static_cast<int64_t>(width) * 4; pixel += 4) {
        const unsigned a = pixel[3];
        for (int k = 0; k < 3; k++) pixel[k] = static_cast<uint8_t>((pixel[k] * a + 127) / 255);
        pixel[3] = 255;
      }
    }
  }
  if (!turn) AttachPictureProfile(colour, out);
  return CodecDecoded;
}

CodecOutcome Decode(const uint8_t* data, int64_t size, int32_t needed_longer, DecodedBuffer* out) {
  // 1. The file's own boxes: a grid whose tiles hold more than the store is refused before the library
  //    reads a tile.
  MemoryBytes bytes(data, size);
  WindowedReader head(bytes);
  IsoBmffPicture boxes;
  if (ReadIsoBmffPicture(head, &boxes) && boxes.grid && !boxes.tilesFit) return CodecRefused;
  //    An HEVC grid's tile streams, read here to be decoded side by side; one whose references or data lie
  //    outside the file is refused now. Not for a cell that its thumbnail item will give (the boxes' own
  //    longer side of it reaches the cell's): the tiles are not decoded then.
  std::vector<HevcStream> streams;
  GridCanvas canvas;
  const bool from_thumbnail = needed_longer > 0 && boxes.thumbnailLonger >= static_cast<uint32_t>(needed_longer);
  const GridStreamsOutcome tiled =
      boxes.grid && !from_thumbnail ? ReadGridStreams(data, size, &streams, &canvas) : GridStreamsNone;
  if (tiled == GridStreamsHostile) return CodecRefused;
  // 2. The library parses the boxes (no sample is decoded) under its size limit.
  ContextHolder context;
  if (!context.context) return CodecPassed;
  heif_context_set_maximum_image_size_limit(context.context, HeifSideLimit);
  // The library's tile threads stay off (this version's tiles decoded side by side came out in each other's
  // places); tiles are decoded ahead by our own threads instead (below), and HEVC on the calling thread.
  heif_context_set_max_decoding_threads(context.context, 0);
  if (!UseOwnHevcDecoder(context.context)) return CodecPassed;
  if (!Ok(heif_context_read_from_memory_without_copy(context.context, data, static_cast<size_t>(size), nullptr)))
    return CodecPassed;
  HandleHolder primary;
  if (!Ok(heif_context_get_primary_image_handle(context.context, &primary.handle)) || !primary.handle)
    return CodecPassed;
  // 3. The primary image's size, upright, is what is measured, whichever item is then decoded.
  out->width = heif_image_handle_get_width(primary.handle);
  out->height = heif_image_handle_get_height(primary.handle);
  out->measured = 1;
  if (!PictureFitsStore(out->width, out->height) ||
      !PictureFitsStore(heif_image_handle_get_ispe_width(primary.handle),
                        heif_image_handle_get_ispe_height(primary.handle)))
    return CodecRefused;
  // The library pastes a grid onto a canvas of the grid's own size before it looks at a tile: one that is not
  // the size the properties record (which was measured and checked above) is refused before it is made.
  if (canvas.known && (static_cast<int64_t>(canvas.width) != heif_image_handle_get_ispe_width(primary.handle) ||
                       static_cast<int64_t>(canvas.height) != heif_image_handle_get_ispe_height(primary.handle)))
    return CodecRefused;
  // 4. A cell from the thumbnail where it is large enough, else the primary image.
  HandleHolder thumbnail;
  thumbnail.handle = ThumbnailFor(primary.handle, needed_longer);
  const int32_t primary_width = out->width, primary_height = out->height;
  // 5. The primary grid's tiles decoded side by side first, each thread its own share with its own decoder;
  //    the library then takes them as it pastes the grid, on this thread.
  std::vector<PreparedTile> prepared;
  if (!thumbnail.handle && tiled == GridStreamsRead) DecodeTilesAhead(streams, HeifTileThreads(), &prepared);
  CodecOutcome outcome;
  {
    // A lone image of a megapixel or more gets libde265's workers; a thumbnail or a small picture costs less
    // than starting them would.
    const bool lone = !thumbnail.handle && !(tiled == GridStreamsRead && streams.size() > 1) &&
                      static_cast<int64_t>(primary_width) * primary_height >= (1 << 20);
    // Its colours turned in bands on as many threads, when nothing but the image is decoded under the scope.
    LoneImageColours colours;
    const bool in_bands =
        lone && !heif_image_handle_has_alpha_channel(primary.handle) && LoneImageColoursOf(primary.handle, &colours);
    PreparedTilesScope serve(&prepared, lone ? HeifTileThreads() : 0, in_bands ? &colours : nullptr);
    outcome = DecodeHandle(thumbnail.handle ? thumbnail.handle : primary.handle, primary.handle, out);
  }
  ReleasePreparedTiles(&prepared);
  // The primary image must come out at the size it measured, which the caller's room was asked for.
  if (outcome == CodecDecoded && !thumbnail.handle && (out->width != primary_width || out->height != primary_height))
    return CodecPassed;
  return outcome;
}

}  // namespace

CodecOutcome DecodeWithHeif(const CodecRequest& request, DecodedBuffer* out) {
  FileInMemory file;
  bool changed = false;
  if (!ReadWholeFile(request.path, request.fileBytes, HeifFileBytes, &file, &changed))
    return changed ? CodecRefused : CodecPassed;
  const CodecOutcome outcome = Decode(file.bytes, file.size, request.neededLonger, out);
  GiveBackFile(&file);
  return outcome;
}

// The peak of a decode, per pixel: while the HEVC or AV1 decoder hands its picture over, its own planes and the
// library's copy (at worst three planes of 16-bit samples each: 6 + 6 bytes); later the library's planes and its
// interleaved 8-bit copy (up to 6 + 4), then that copy and the room the caller keeps (4 + 4; an opaque 8-bit
// picture skips the copy: its planes and the room, 3 + 4). A grid's tiles decoded ahead, in the library's RGB
// planes, hold at most 6 more while the library's 6 of planes fill (each is freed as it is pasted), and are gone
// before its copy is made, so the tile threads raise no peak: the page's budget still lets two photos of 12
// megapixels decode at once, each on all the processors. A lone 8-bit image whose colours are turned in bands
// holds, while they are, its planes, their copies in bands, the bands' RGB planes and the whole RGB planes
// (1.5 + 1.5 + 3 + 3 in 4:2:0). Of the thumbnail where a cell is decoded from it (an
// estimate; the decode itself measures the thumbnail again).
int64_t HeifWorkBytes(const ClaimedSize& claim, int32_t needed_longer) {
  constexpr int64_t BytesPerPixel = 12;
  if (needed_longer > 0 && claim.thumbnailLonger >= needed_longer)
    return claim.thumbnailLonger * claim.thumbnailLonger * BytesPerPixel;
  return claim.width * claim.height * BytesPerPixel;
}
