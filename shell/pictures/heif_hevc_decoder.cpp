#include "shell/pictures/heif_hevc_decoder.h"

#include <libde265/de265.h>
#include <libheif/heif_plugin.h>

#include <cstring>
#include <new>
#include <thread>

#include "shell/pictures/heif_tile_file.h"

namespace {

const heif_error Fine = {heif_error_Ok, heif_suberror_Unspecified, ""};

heif_error Failed(heif_suberror_code why, const char* message) {
  return {heif_error_Decoder_plugin_error, why, message};
}

// The decoded picture as the library's image: its planes copied row by row at its own depth.
heif_error ImageOf(const de265_image* picture, heif_image** out) {
  *out = nullptr;
  const de265_chroma chroma = de265_get_chroma_format(picture);
  const bool mono = chroma == de265_chroma_mono;
  heif_image* image = nullptr;
  // libde265's chroma values are the library's (monochrome 0, 4:2:0 1, 4:2:2 2, 4:4:4 3).
  heif_error error = heif_image_create(de265_get_image_width(picture, 0), de265_get_image_height(picture, 0),
                                       mono ? heif_colorspace_monochrome : heif_colorspace_YCbCr,
                                       static_cast<heif_chroma>(chroma), &image);
  if (error.code != heif_error_Ok) return error;
  const heif_channel planes[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
  const int depth = de265_get_bits_per_pixel(picture, 0);
  for (int c = 0; c < (mono ? 1 : 3); c++) {
    const int width = de265_get_image_width(picture, c), height = de265_get_image_height(picture, c);
    int from_stride = 0;
    const uint8_t* from = de265_get_image_plane(picture, c, &from_stride);
    // Planes of different depths the library cannot convert; a plane of no size is a broken stream.
    if (de265_get_bits_per_pixel(picture, c) != depth || width <= 0 || height <= 0 || !from) {
      heif_image_release(image);
      return Failed(heif_suberror_Invalid_image_size, "unusable plane");
    }
    error = heif_image_add_plane(image, planes[c], width, height, depth);
    if (error.code != heif_error_Ok) {
      heif_image_release(image);
      return error;
    }
    int to_stride = 0;
    uint8_t* to = heif_image_get_plane(image, planes[c], &to_stride);
    const size_t row_bytes = static_cast<size_t>(width) * ((depth + 7) / 8);
    if (!to || static_cast<size_t>(to_stride) < row_bytes || static_cast<size_t>(from_stride) < row_bytes) {
      heif_image_release(image);
      return Failed(heif_suberror_Invalid_image_size, "unusable plane");
    }
    for (int y = 0; y < height; y++)
      std::memcpy(to + static_cast<size_t>(y) * to_stride, from + static_cast<size_t>(y) * from_stride, row_bytes);
  }
  // The stream's own colour description, as the library's decoder attaches it; a value the library does not
  // know is a warning on the image unless the decode is strict.
  heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
  if (nclx) {
    const heif_error set[3] = {
        heif_nclx_color_profile_set_color_primaries(nclx, static_cast<uint16_t>(de265_get_image_colour_primaries(picture))),
        heif_nclx_color_profile_set_transfer_characteristics(
            nclx, static_cast<uint16_t>(de265_get_image_transfer_characteristics(picture))),
        heif_nclx_color_profile_set_matrix_coefficients(
            nclx, static_cast<uint16_t>(de265_get_image_matrix_coefficients(picture)))};
    for (const heif_error& e : set)
      if (e.code != heif_error_Ok) heif_image_add_decoding_warning(image, e);
    nclx->full_range_flag = static_cast<uint8_t>(de265_get_image_full_range_flag(picture) != 0);
    heif_image_set_nclx_color_profile(image, nclx);
    heif_nclx_color_profile_free(nclx);
  }
  *out = image;
  return Fine;
}

// The scope standing on this thread, if any (PreparedTilesScope).
thread_local PreparedTilesScope* StandingScope = nullptr;

// One image's decode, for the library: the bytes it pushes, kept until it asks for the image.
struct Decoder {
  std::vector<uint8_t> bytes;
  bool strict = false;
};

const char* Name() { return "libde265 on the calling thread"; }
// Above the built-in decoder's 100.
int Supports(heif_compression_format format) { return format == heif_compression_HEVC ? 200 : 0; }

heif_error NewDecoder(void** out) {
  Decoder* decoder = new (std::nothrow) Decoder;
  *out = decoder;
  return decoder ? Fine : heif_error{heif_error_Memory_allocation_error, heif_suberror_Unspecified, ""};
}

void FreeDecoder(void* decoder) { delete static_cast<Decoder*>(decoder); }

heif_error PushData(void* raw, const void* data, size_t size) {
  Decoder* decoder = static_cast<Decoder*>(raw);
  // The library pushes a whole item at once; more than a file may hold is not an item.
  constexpr size_t MostBytes = 192u << 20;
  if (size > MostBytes - decoder->bytes.size()) return Failed(heif_suberror_End_of_data, "too much data");
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  decoder->bytes.insert(decoder->bytes.end(), bytes, bytes + size);
  return Fine;
}

heif_error DecodeImage(void* raw, heif_image** out) {
  Decoder* decoder = static_cast<Decoder*>(raw);
  if (!decoder->strict) {
    *out = TakePreparedTile(decoder->bytes.data(), decoder->bytes.size());
    if (*out) return Fine;
  }
  return DecodeHevcStream(decoder->bytes.data(), decoder->bytes.size(), out,
                          StandingScope ? StandingScope->loneWorkers() : 0);
}

void SetStrict(void* raw, int flag) { static_cast<Decoder*>(raw)->strict = flag != 0; }

const heif_decoder_plugin OwnHevcDecoder = {
    3, Name, nullptr, nullptr, Supports, NewDecoder, FreeDecoder, PushData, DecodeImage, SetStrict, "varnholt-hevc"};

constexpr int MostThreads = 8;

// The tile decoded into decoded, turned by the library into the colours it pastes a grid's tiles in (RGB planes
// at the tile's depth): the library decodes the tile as a file of its own, on this thread, taking decoded as
// its picture, so the colours are turned by its own code with the tile's own description, as they would be
// inside the grid. The grid's decode then only pastes it. decoded itself where that cannot be done.
heif_image* InGridColours(const HevcStream& stream, heif_image* decoded) {
  std::vector<uint8_t> file;
  if (!TileAsFile(stream, &file)) return decoded;
  heif_context* context = heif_context_alloc();
  if (!context) return decoded;
  heif_context_set_max_decoding_threads(context, 0);
  heif_image_handle* handle = nullptr;
  heif_image* turned = nullptr;
  std::vector<PreparedTile> own = {PreparedTile{&stream, decoded}};
  if (UseOwnHevcDecoder(context) &&
      heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr).code == heif_error_Ok &&
      heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
    PreparedTilesScope serve(&own);
    if (heif_decode_image(handle, &turned, heif_colorspace_RGB, heif_chroma_444, nullptr).code != heif_error_Ok)
      turned = nullptr;
  }
  if (handle) heif_image_handle_release(handle);
  heif_context_free(context);
  // Not taken by the library (it decoded the stream itself, or failed first): still this thread's.
  if (own[0].image && turned) heif_image_release(own[0].image);
  return turned ? turned : own[0].image;
}

void DecodeShare(const std::vector<HevcStream>* streams, int first, int step, std::vector<PreparedTile>* tiles) {
  for (size_t i = static_cast<size_t>(first); i < streams->size(); i += static_cast<size_t>(step)) {
    PreparedTile& tile = (*tiles)[i];
    tile.stream = &(*streams)[i];
    if (DecodeHevcStream(tile.stream->bytes.data(), tile.stream->bytes.size(), &tile.image).code != heif_error_Ok)
      tile.image = nullptr;
    else
      tile.image = InGridColours(*tile.stream, tile.image);
  }
}

}  // namespace

heif_error DecodeHevcStream(const uint8_t* bytes, size_t size, heif_image** out, int workers) {
  *out = nullptr;
  de265_decoder_context* context = de265_new_decoder();
  if (!context) return Failed(heif_suberror_Unspecified, "no decoder");
  // Without workers, no de265_start_worker_threads: every slice is decoded here, on this thread.
  // (If they cannot be started, the slices are decoded on this thread all the same.)
  if (workers > 0) de265_start_worker_threads(context, workers);
  heif_error result = Fine;
  for (size_t at = 0; at < size;) {
    if (size - at < 4) {
      result = Failed(heif_suberror_End_of_data, "cut NAL length");
      break;
    }
    const uint32_t length = (static_cast<uint32_t>(bytes[at]) << 24) | (static_cast<uint32_t>(bytes[at + 1]) << 16) |
                            (static_cast<uint32_t>(bytes[at + 2]) << 8) | bytes[at + 3];
    at += 4;
    if (length > size - at || length > 0x7FFFFFFFu) {
      result = Failed(heif_suberror_End_of_data, "NAL past the data");
      break;
    }
    de265_push_NAL(context, bytes + at, static_cast<int>(length), 0, nullptr);
    at += length;
  }
  if (result.code == heif_error_Ok) {
    de265_flush_data(context);
    // The last picture the stream gives is the image, as with the library's decoder.
    int more = 1;
    while (more) {
      more = 0;
      if (de265_decode(context, &more) != DE265_OK) break;
      const de265_image* picture = de265_get_next_picture(context);
      if (!picture) continue;
      if (*out) heif_image_release(*out);
      result = ImageOf(picture, out);
      de265_release_next_picture(context);
      if (result.code != heif_error_Ok) break;
    }
    if (result.code == heif_error_Ok && !*out) result = Failed(heif_suberror_Unspecified, "no picture decoded");
  }
  if (result.code != heif_error_Ok && *out) {
    heif_image_release(*out);
    *out = nullptr;
  }
  de265_free_decoder(context);
  return result;
}

bool UseOwnHevcDecoder(heif_context* context) {
  return heif_register_decoder(context, &OwnHevcDecoder).code == heif_error_Ok;
}

void DecodeTilesAhead(const std::vector<HevcStream>& streams, int threads, std::vector<PreparedTile>* tiles) {
  tiles->assign(streams.size(), PreparedTile{});
  if (threads > MostThreads) threads = MostThreads;
  if (threads > static_cast<int>(streams.size())) threads = static_cast<int>(streams.size());
  if (threads < 1) threads = 1;
  // Tile i goes to thread i % threads: neighbours of equal cost spread evenly, and no place is written twice.
  std::thread helpers[MostThreads];
  for (int k = 1; k < threads; k++) helpers[k] = std::thread(DecodeShare, &streams, k, threads, tiles);
  DecodeShare(&streams, 0, threads, tiles);
  for (int k = 1; k < threads; k++) helpers[k].join();
}

void ReleasePreparedTiles(std::vector<PreparedTile>* tiles) {
  for (PreparedTile& tile : *tiles) {
    if (tile.image) heif_image_release(tile.image);
    tile.image = nullptr;
  }
}

PreparedTilesScope::PreparedTilesScope(std::vector<PreparedTile>* tiles, int lone_workers)
    : tiles_(tiles), previous_(StandingScope), loneWorkers_(lone_workers) {
  StandingScope = this;
}

PreparedTilesScope::~PreparedTilesScope() { StandingScope = previous_; }

heif_image* TakePreparedTile(const uint8_t* bytes, size_t size) {
  PreparedTilesScope* scope = StandingScope;
  if (!scope || !scope->tiles_) return nullptr;
  for (PreparedTile& tile : *scope->tiles_) {
    if (!tile.image || !tile.stream || tile.stream->bytes.size() != size) continue;
    if (size && std::memcmp(tile.stream->bytes.data(), bytes, size) != 0) continue;
    heif_image* image = tile.image;
    tile.image = nullptr;  // the library releases what it is given
    scope->handedOver_++;
    return image;
  }
  return nullptr;
}
