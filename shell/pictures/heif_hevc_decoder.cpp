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
        heif_nclx_color_profile_set_color_primaries(
            nclx, static_cast<uint16_t>(de265_get_image_colour_primaries(picture))),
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

// Declared here, defined with the tiles' colours below.
heif_image* InGridColours(const HevcStream& stream, heif_image* decoded);
heif_image* InBandsOfGridColours(heif_image* decoded, const LoneImageColours& colours, int threads,
                                 PreparedTilesScope* scope);

// The rows [first, first + rows) of image (YCbCr at its depth, any chroma) as an image of their own, with the
// image's colour description; null where that cannot be made.
heif_image* Band(const heif_image* image, int first, int rows) {
  const heif_chroma chroma = heif_image_get_chroma_format(image);
  const int width = heif_image_get_width(image, heif_channel_Y);
  heif_image* band = nullptr;
  if (heif_image_create(width, rows, heif_colorspace_YCbCr, chroma, &band).code != heif_error_Ok) return nullptr;
  const heif_channel planes[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
  for (int c = 0; c < 3; c++) {
    const bool luma = c == 0;
    const int plane_width = heif_image_get_width(image, planes[c]);
    const int depth = heif_image_get_bits_per_pixel_range(image, planes[c]);
    const int down = !luma && chroma == heif_chroma_420 ? 1 : 0;  // chroma rows per luma row, as a shift
    int from_stride = 0, to_stride = 0;
    const uint8_t* from = heif_image_get_plane_readonly(image, planes[c], &from_stride);
    if (!from || plane_width <= 0 ||
        heif_image_add_plane(band, planes[c], plane_width, rows >> down, depth).code != heif_error_Ok) {
      heif_image_release(band);
      return nullptr;
    }
    uint8_t* to = heif_image_get_plane(band, planes[c], &to_stride);
    const size_t row_bytes = static_cast<size_t>(plane_width) * ((depth + 7) / 8);
    if (!to || static_cast<size_t>(to_stride) < row_bytes) {
      heif_image_release(band);
      return nullptr;
    }
    for (int y = 0; y < rows >> down; y++)
      std::memcpy(to + static_cast<size_t>(y) * to_stride,
                  from + static_cast<size_t>((first >> down) + y) * from_stride, row_bytes);
  }
  heif_color_profile_nclx* nclx = nullptr;
  if (heif_image_get_nclx_color_profile(image, &nclx).code == heif_error_Ok && nclx)
    heif_image_set_nclx_color_profile(band, nclx);
  heif_nclx_color_profile_free(nclx);
  return band;
}

void PutBox16(std::vector<uint8_t>* out, uint32_t value) {
  out->push_back(static_cast<uint8_t>(value >> 8));
  out->push_back(static_cast<uint8_t>(value));
}

// A band as a tile of no coded data of its own (a filler unit, which the decoder is never asked to decode: the
// band is handed over for it), with the properties the library needs to turn its colours as the lone image's:
// a decoder configuration of its chroma and depth, its size, and the item's nclx where it has one.
HevcStream BandStream(const heif_image* band, const LoneImageColours& colours) {
  HevcStream stream;
  stream.bytes = {0, 0, 0, 2, 38 << 1, 1};
  const int depth = heif_image_get_bits_per_pixel_range(band, heif_channel_Y);
  const int chroma_depth = heif_image_get_bits_per_pixel_range(band, heif_channel_Cb);
  const heif_chroma chroma = heif_image_get_chroma_format(band);
  const uint8_t chroma_idc = chroma == heif_chroma_420 ? 1 : chroma == heif_chroma_422 ? 2 : 3;
  const uint8_t hvcc[31] = {0, 0, 0, 31, 'h', 'v', 'c', 'C', 1, 1, 0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 90, 0xF0, 0,
                            0xFC, static_cast<uint8_t>(0xFC | chroma_idc), static_cast<uint8_t>(0xF8 | (depth - 8)),
                            static_cast<uint8_t>(0xF8 | (chroma_depth - 8)), 0, 0, 0x0F, 0};
  stream.properties.assign(hvcc, hvcc + sizeof hvcc);
  stream.essential.push_back(1);
  const uint32_t width = static_cast<uint32_t>(heif_image_get_width(band, heif_channel_Y));
  const uint32_t height = static_cast<uint32_t>(heif_image_get_height(band, heif_channel_Y));
  const uint8_t ispe[20] = {0, 0, 0, 20, 'i', 's', 'p', 'e', 0, 0, 0, 0,
                            static_cast<uint8_t>(width >> 24), static_cast<uint8_t>(width >> 16),
                            static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width),
                            static_cast<uint8_t>(height >> 24), static_cast<uint8_t>(height >> 16),
                            static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height)};
  stream.properties.insert(stream.properties.end(), ispe, ispe + sizeof ispe);
  stream.essential.push_back(0);
  if (colours.hasNclx) {
    const uint8_t head[12] = {0, 0, 0, 19, 'c', 'o', 'l', 'r', 'n', 'c', 'l', 'x'};
    stream.properties.insert(stream.properties.end(), head, head + sizeof head);
    PutBox16(&stream.properties, colours.primaries);
    PutBox16(&stream.properties, colours.transfer);
    PutBox16(&stream.properties, colours.matrix);
    stream.properties.push_back(colours.fullRange ? 0x80 : 0);
    stream.essential.push_back(0);
  }
  return stream;
}

// One band's colours turned by the library and its RGB rows put in their place in whole (RGB planes of the
// whole image). The band is taken.
bool TurnBand(heif_image* band, const LoneImageColours* colours, int first, heif_image* whole) {
  const HevcStream stream = BandStream(band, *colours);
  heif_image* turned = InGridColours(stream, band);
  if (!turned) return false;
  bool placed = heif_image_get_colorspace(turned) == heif_colorspace_RGB &&
                heif_image_get_chroma_format(turned) == heif_chroma_444;
  const heif_channel planes[3] = {heif_channel_R, heif_channel_G, heif_channel_B};
  for (int c = 0; c < 3 && placed; c++) {
    int from_stride = 0, to_stride = 0;
    const uint8_t* from = heif_image_get_plane_readonly(turned, planes[c], &from_stride);
    uint8_t* to = heif_image_get_plane(whole, planes[c], &to_stride);
    const int width = heif_image_get_width(whole, planes[c]);
    const int rows = heif_image_get_height(turned, planes[c]);
    const int depth = heif_image_get_bits_per_pixel_range(whole, planes[c]);
    const size_t row_bytes = static_cast<size_t>(width) * ((depth + 7) / 8);
    placed = from && to && heif_image_get_width(turned, planes[c]) == width &&
             heif_image_get_bits_per_pixel_range(turned, planes[c]) == depth &&
             first + rows <= heif_image_get_height(whole, planes[c]) && static_cast<size_t>(from_stride) >= row_bytes;
    for (int y = 0; placed && y < rows; y++)
      std::memcpy(to + static_cast<size_t>(first + y) * to_stride, from + static_cast<size_t>(y) * from_stride,
                  row_bytes);
  }
  heif_image_release(turned);
  return placed;
}

struct BandWork {
  const heif_image* image;
  heif_image* whole;
  const LoneImageColours* colours;
  int first, rows;
  bool done;
};

void TurnBandWork(BandWork* work) {
  heif_image* band = Band(work->image, work->first, work->rows);
  work->done = band && TurnBand(band, work->colours, work->first, work->whole);
}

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
  PreparedTilesScope* scope = StandingScope;
  const int workers = scope ? scope->loneWorkers() : 0;
  const heif_error decoded = DecodeHevcStream(decoder->bytes.data(), decoder->bytes.size(), out, workers);
  if (decoded.code == heif_error_Ok && scope && scope->loneColours() && workers > 1)
    *out = InBandsOfGridColours(*out, *scope->loneColours(), workers, scope);
  return decoded;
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

// A lone image's colours turned into the library's RGB planes by the library in bands of rows, one thread each;
// decoded itself (for the library to turn on one thread) where any band fails.
heif_image* InBandsOfGridColours(heif_image* decoded, const LoneImageColours& colours, int threads,
                                 PreparedTilesScope* scope) {
  const heif_chroma chroma = heif_image_get_chroma_format(decoded);
  if (heif_image_get_colorspace(decoded) != heif_colorspace_YCbCr ||
      (chroma != heif_chroma_420 && chroma != heif_chroma_422 && chroma != heif_chroma_444))
    return decoded;
  const int width = heif_image_get_width(decoded, heif_channel_Y);
  const int height = heif_image_get_height(decoded, heif_channel_Y);
  const int depth = heif_image_get_bits_per_pixel_range(decoded, heif_channel_Y);
  if (threads > MostThreads) threads = MostThreads;
  // Bands of an even number of rows, so that each starts on a row of its own chroma.
  const int band_rows = ((height + threads - 1) / threads + 1) & ~1;
  // 8-bit samples only: all bands at once hold a copy of the picture and its RGB planes beside the picture and
  // the whole RGB planes, which at 16 bits a sample would pass the decode's estimate (HeifWorkBytes).
  if (band_rows <= 0 || band_rows >= height || width <= 0 || depth != 8) return decoded;
  heif_image* whole = nullptr;
  if (heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_444, &whole).code != heif_error_Ok)
    return decoded;
  for (heif_channel c : {heif_channel_R, heif_channel_G, heif_channel_B})
    if (heif_image_add_plane(whole, c, width, height, depth).code != heif_error_Ok) {
      heif_image_release(whole);
      return decoded;
    }
  BandWork work[MostThreads];
  int bands = 0;
  for (int first = 0; first < height && bands < MostThreads; first += band_rows, bands++)
    work[bands] = {decoded, whole, &colours, first, first + band_rows <= height ? band_rows : height - first, false};
  std::thread helpers[MostThreads];
  for (int b = 1; b < bands; b++) helpers[b] = std::thread(TurnBandWork, &work[b]);
  TurnBandWork(&work[0]);
  bool all = true;
  for (int b = 0; b < bands; b++) {
    if (b > 0) helpers[b].join();
    all = all && work[b].done;
  }
  if (!all) {
    heif_image_release(whole);
    return decoded;
  }
  heif_color_profile_nclx* nclx = nullptr;
  if (heif_image_get_nclx_color_profile(decoded, &nclx).code == heif_error_Ok && nclx)
    heif_image_set_nclx_color_profile(whole, nclx);
  heif_nclx_color_profile_free(nclx);
  heif_image_release(decoded);
  scope->countBands(bands);
  return whole;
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

bool LoneImageColoursOf(heif_image_handle* handle, LoneImageColours* colours) {
  heif_color_profile_nclx* nclx = nullptr;
  const heif_error got = heif_image_handle_get_nclx_color_profile(handle, &nclx);
  if (got.code == heif_error_Color_profile_does_not_exist) {
    *colours = LoneImageColours{};
    return true;
  }
  const bool whole = got.code == heif_error_Ok && nclx;
  if (whole) {
    colours->hasNclx = true;
    colours->primaries = static_cast<uint16_t>(nclx->color_primaries);
    colours->transfer = static_cast<uint16_t>(nclx->transfer_characteristics);
    colours->matrix = static_cast<uint16_t>(nclx->matrix_coefficients);
    colours->fullRange = nclx->full_range_flag != 0;
  }
  heif_nclx_color_profile_free(nclx);
  return whole;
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

PreparedTilesScope::PreparedTilesScope(std::vector<PreparedTile>* tiles, int lone_workers,
                                       const LoneImageColours* colours)
    : tiles_(tiles), previous_(StandingScope), loneWorkers_(lone_workers), loneColours_(colours) {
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
