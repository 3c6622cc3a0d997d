// libjpeg-turbo through its libjpeg interface rather than TurboJPEG's: the error manager, the memory limit and
// the colour conversion of CMYK files stay in this file's hands.
//
// The library reports a fatal error by calling error_exit, which must not return. It longjmps back into
// RunDecode, the only frame between the setjmp and the library: a plain function over the plain DecodeState,
// holding nothing with a destructor, so the jump skips no clean-up. The C++ callers sit above it.
#include "shell/pictures/jpeg_turbo_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "shell/pictures/picture_profile.h"

namespace {

// A progressive file can hold any number of scans, each a pass over the whole picture; real ones hold about
// ten. A file of thousands of tiny scans would keep a decode thread busy for minutes.
constexpr int MaxScans = 500;
constexpr int RowsPerRead = 16;

struct ErrorTrap {
  jpeg_error_mgr manager;  // first, so the library's pointer to it is a pointer to the trap
  jmp_buf jump;
};

struct ScanLimit {
  jpeg_progress_mgr manager;  // first, as above
};

struct DecodeState {
  jpeg_decompress_struct info;
  ErrorTrap trap;
  ScanLimit scans;
  const uint8_t* data;
  size_t size;
  int32_t scale;
  JpegLimits limits;
  JpegTarget target;
  JpegPicture* out;
  bool cmyk;
  bool inverted;  // Adobe's CMYK: the file stores 255 minus each ink
  JSAMPROW rows[RowsPerRead];
};

void ExitToTrap(j_common_ptr common) {
  ErrorTrap* trap = reinterpret_cast<ErrorTrap*>(common->err);
  std::longjmp(trap->jump, 1);
}

// Warnings (corrupt data the library steps over, data that ends early) are counted, as the library's own
// handler does, and not printed: the shell writes no log.
void CountWarning(j_common_ptr common, int level) {
  if (level < 0) common->err->num_warnings++;
}

void LimitScans(j_common_ptr common) {
  if (!common->is_decompressor) return;
  j_decompress_ptr info = reinterpret_cast<j_decompress_ptr>(common);
  // The code only names a reason for the trap; no message is ever shown.
  if (info->input_scan_number > MaxScans) ERREXIT(common, JERR_BAD_PROGRESSION);
}

// The library's CMYK as B, G, R, x in place (both 4 bytes a pixel). Ink c of 0-255 leaves 255 - c of the
// light; black darkens all three. Adobe's files store each ink inverted, so there the stored value is the
// light itself.
void CmykRowToBgrx(uint8_t* row, int32_t width, bool inverted) {
  for (int32_t x = 0; x < width; x++, row += 4) {
    int c = row[0], m = row[1], y = row[2], k = row[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    row[0] = static_cast<uint8_t>((y * k + 127) / 255);
    row[1] = static_cast<uint8_t>((m * k + 127) / 255);
    row[2] = static_cast<uint8_t>((c * k + 127) / 255);
    row[3] = 255;
  }
}

// The inks as the colour transform takes them: 0 for none, whatever the file stored.
void CmykRowToInks(uint8_t* row, int32_t width, bool inverted) {
  if (!inverted) return;
  for (int32_t i = 0; i < width * 4; i++) row[i] = static_cast<uint8_t>(255 - row[i]);
}

// The decode between the setjmp and the library. Everything it changes lives in *state (memory the jump
// leaves alone), never in a local of its own.
JpegOutcome RunDecode(DecodeState* state) {
  jpeg_decompress_struct* info = &state->info;
  info->err = jpeg_std_error(&state->trap.manager);
  state->trap.manager.error_exit = ExitToTrap;
  state->trap.manager.emit_message = CountWarning;
  if (setjmp(state->trap.jump)) {
    jpeg_destroy_decompress(info);
    return JpegRefused;
  }
  jpeg_create_decompress(info);
  // The library's own work (in a progressive file the coefficients of the whole picture) stays within the
  // limit; past it the library asks for a backing store, which this build has none of: an error, so a refusal.
  info->mem->max_memory_to_use = static_cast<long>(state->limits.maxLibraryBytes);
  state->scans.manager.progress_monitor = LimitScans;
  info->progress = &state->scans.manager;
  jpeg_mem_src(info, state->data, static_cast<unsigned long>(state->size));

  // 1. The header: size, precision (12-bit and lossless files end in an error here) and colour space.
  jpeg_read_header(info, TRUE);
  JpegPicture* out = state->out;
  out->storedWidth = static_cast<int32_t>(info->image_width);
  out->storedHeight = static_cast<int32_t>(info->image_height);
  out->measured = 1;
  if (info->image_width == 0 || info->image_height == 0 ||
      static_cast<int64_t>(info->image_width) * info->image_height > state->limits.maxPixels) {
    jpeg_destroy_decompress(info);
    return JpegTooLarge;
  }
  out->model = info->jpeg_color_space == JCS_GRAYSCALE                                   ? ColourModelGrey
               : info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK ? ColourModelCmyk
                                                                                          : ColourModelRgb;
  switch (info->jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
      info->out_color_space = JCS_EXT_BGRX;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      // The library turns YCCK into CMYK; CMYK into RGB is left to us.
      info->out_color_space = JCS_CMYK;
      state->cmyk = true;
      state->inverted = info->saw_Adobe_marker != 0;
      break;
    default:
      jpeg_destroy_decompress(info);
      return JpegRefused;
  }

  // 2. The scale, and the size it gives.
  info->scale_num = static_cast<unsigned int>(state->scale);
  info->scale_denom = JpegFullScale;
  // A reduced picture is sampled down further for a cell: the smooth upsampling of the chroma is not seen
  // there, and the plain one is faster.
  if (state->scale < JpegFullScale) info->do_fancy_upsampling = FALSE;
  jpeg_calc_output_dimensions(info);
  out->width = static_cast<int32_t>(info->output_width);
  out->height = static_cast<int32_t>(info->output_height);
  out->pixels = state->target.reserve(state->target.owner, out->width, out->height);
  if (!out->pixels) {
    jpeg_destroy_decompress(info);
    return JpegTooLarge;
  }

  // 3. The rows, top row first from the library, into the buffer bottom row first.
  jpeg_start_decompress(info);
  const size_t stride = static_cast<size_t>(out->width) * 4;
  while (info->output_scanline < info->output_height) {
    const JDIMENSION first = info->output_scanline;
    JDIMENSION count = info->output_height - first;
    if (count > RowsPerRead) count = RowsPerRead;
    for (JDIMENSION i = 0; i < count; i++)
      state->rows[i] = out->pixels + static_cast<size_t>(info->output_height - 1 - (first + i)) * stride;
    const JDIMENSION read = jpeg_read_scanlines(info, state->rows, count);
    if (read == 0) {  // a memory source never suspends: rows that will not come are a refusal
      jpeg_destroy_decompress(info);
      return JpegRefused;
    }
    if (state->cmyk && state->target.keepInks)
      for (JDIMENSION i = 0; i < read; i++) CmykRowToInks(state->rows[i], out->width, state->inverted);
    else if (state->cmyk)
      for (JDIMENSION i = 0; i < read; i++) CmykRowToBgrx(state->rows[i], out->width, state->inverted);
  }
  // Whatever follows the last row (more markers, junk after the picture) is not read: the picture is complete.
  const bool damaged = info->err->num_warnings > 0;
  jpeg_destroy_decompress(info);
  return damaged && state->limits.refuseDamaged ? JpegRefused : JpegDecoded;
}

}  // namespace

void JpegInksToBgrx(uint8_t* pixels, int64_t count) {
  if (!pixels) return;
  constexpr int32_t Run = 1 << 20;
  for (int64_t done = 0; done < count; done += Run)
    CmykRowToBgrx(pixels + done * 4, count - done < Run ? static_cast<int32_t>(count - done) : Run, false);
}

int32_t JpegScaledSide(int32_t stored, int32_t scale_eighths) {
  if (stored <= 0) return 0;
  return static_cast<int32_t>((static_cast<int64_t>(stored) * scale_eighths + JpegFullScale - 1) / JpegFullScale);
}

int32_t JpegScaleForLongerSide(int32_t width, int32_t height, int32_t needed_longer) {
  const int32_t longer = width > height ? width : height;
  for (int32_t scale = 1; scale < JpegFullScale; scale *= 2)
    if (JpegScaledSide(longer, scale) >= needed_longer) return scale;
  return JpegFullScale;
}

int LooksLikeJpeg(const uint8_t* data, size_t size) {
  return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF ? 1 : 0;
}

JpegOutcome DecodeJpeg(const uint8_t* data, size_t size, int32_t scale_eighths, const JpegLimits& limits,
                       const JpegTarget& target, JpegPicture* out) {
  *out = JpegPicture{};
  if (!LooksLikeJpeg(data, size) || !target.reserve) return JpegRefused;
  // A memory source takes an unsigned long, 32 bits on Windows.
  if (size > 0xFFFFFFFFu) return JpegRefused;
  DecodeState state;
  std::memset(&state, 0, sizeof state);
  state.data = data;
  state.size = size;
  state.scale = scale_eighths == 1 || scale_eighths == 2 || scale_eighths == 4 ? scale_eighths : JpegFullScale;
  state.limits = limits;
  state.target = target;
  state.out = out;
  JpegOutcome outcome = RunDecode(&state);
  if (outcome != JpegDecoded) out->pixels = nullptr;
  return outcome;
}
