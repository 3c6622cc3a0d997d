#include "shell/pictures/video_frame.h"

namespace {

// Coefficients in 16.16 fixed point: luma scale, then the V term of R, the U and V terms of G and the U term
// of B, for each matrix in the studio range and the full range.
struct YuvCoefficients {
  int32_t luma;
  int32_t lumaOffset;
  int32_t vToR, uToG, vToG, uToB;
};

YuvCoefficients CoefficientsOf(YuvMatrix matrix, int32_t full_range) {
  if (full_range)
    return matrix == YuvMatrixBt709 ? YuvCoefficients{65536, 0, 103206, 12276, 30679, 121609}
                                    : YuvCoefficients{65536, 0, 91881, 22554, 46802, 116130};
  return matrix == YuvMatrixBt709 ? YuvCoefficients{76309, 16, 117489, 13975, 34925, 138438}
                                  : YuvCoefficients{76309, 16, 104597, 25675, 53279, 132201};
}

uint8_t Clamp(int32_t value) {
  value = (value + 32768) >> 16;
  return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

void PutYuv(const YuvCoefficients& c, int32_t y, int32_t u, int32_t v, uint8_t* pixel) {
  const int32_t luma = (y - c.lumaOffset) * c.luma;
  u -= 128;
  v -= 128;
  pixel[0] = Clamp(luma + c.uToB * u);
  pixel[1] = Clamp(luma - c.uToG * u - c.vToG * v);
  pixel[2] = Clamp(luma + c.vToR * v);
  pixel[3] = 0;
}

// Where a frame's planes lie in its buffer, once its layout has been checked against the buffer's length.
struct Planes {
  const uint8_t* luma;
  const uint8_t* u;
  const uint8_t* v;
  int64_t pitch;
  int64_t chromaPitch;
  int64_t chromaStep;  // bytes from one chroma sample to the next along a row
};

int64_t PackedBytesPerPixel(VideoPixelFormat format) {
  switch (format) {
    case VideoPixelsYuy2: return 2;
    case VideoPixelsRgb32: return 4;
    default: return 1;
  }
}

bool IsFourTwoZero(VideoPixelFormat format) {
  return format == VideoPixelsNv12 || format == VideoPixelsI420 || format == VideoPixelsYv12;
}

bool LayOut(const VideoFrame& frame, Planes* planes) {
  const int64_t width = frame.width, height = frame.height;
  // A row of interleaved chroma holds a pair for every two pixels, so an NV12 row of an odd width is a byte
  // longer than its luma; a YUY2 row likewise holds whole pairs of pixels.
  const int64_t row_bytes = frame.format == VideoPixelsNv12    ? (width + 1) / 2 * 2
                            : frame.format == VideoPixelsYuy2 ? (width + 1) / 2 * 4
                                                               : width * PackedBytesPerPixel(frame.format);
  const int64_t pitch = frame.pitch ? frame.pitch : row_bytes;
  if (pitch < row_bytes || frame.length <= 0) return false;
  planes->pitch = pitch;
  if (!IsFourTwoZero(frame.format)) {
    if (frame.format != VideoPixelsYuy2 && frame.format != VideoPixelsRgb32) return false;
    if (pitch * height > frame.length) return false;
    planes->luma = frame.bytes;
    return true;
  }
  // 4:2:0: half the rows of chroma, each row half as long for the two separate planes (I420, YV12) and as long
  // as a luma row for the interleaved one (NV12).
  const bool interleaved = frame.format == VideoPixelsNv12;
  const int64_t chroma_pitch = interleaved ? pitch : (pitch + 1) / 2;
  int64_t rows = frame.planeRows;
  if (rows == 0) {
    // The padded height the length allows (a decoder that pads says nothing else about it), never less than
    // the frame's own: rows * pitch of luma and about half as many of chroma, one or two planes of it.
    rows = frame.length * 2 / (pitch * 3);
    if (!interleaved) rows = frame.length / (pitch + chroma_pitch);
    if (rows < height) rows = height;
  }
  if (rows < height) return false;
  const int64_t chroma_rows = (height + 1) / 2;
  const int64_t chroma_plane = chroma_pitch * ((rows + 1) / 2);
  const int64_t needed = pitch * rows + (interleaved ? chroma_pitch * chroma_rows
                                                     : chroma_plane + chroma_pitch * chroma_rows);
  if (needed > frame.length) return false;
  planes->luma = frame.bytes;
  planes->chromaPitch = chroma_pitch;
  const uint8_t* chroma = frame.bytes + pitch * rows;
  if (interleaved) {
    planes->u = chroma;
    planes->v = chroma + 1;
    planes->chromaStep = 2;
  } else {
    const uint8_t* first = chroma;
    const uint8_t* second = chroma + chroma_plane;
    planes->u = frame.format == VideoPixelsI420 ? first : second;
    planes->v = frame.format == VideoPixelsI420 ? second : first;
    planes->chromaStep = 1;
  }
  return true;
}

}  // namespace

int64_t ChooseFramePosition(int64_t duration, int can_seek) {
  if (!can_seek || duration < ShortClipTicks) return 0;
  return duration / 10;
}

int FrameReachedPosition(int64_t frame_time, int64_t position, int frames_read) {
  return frame_time >= position || frames_read >= MaxFramesTowardsPosition ? 1 : 0;
}

YuvMatrix DefaultYuvMatrix(int32_t height) { return height >= 720 ? YuvMatrixBt709 : YuvMatrixBt601; }

int ConvertVideoFrame(const VideoFrame& frame, uint8_t* out) {
  if (!frame.bytes || !out || frame.width <= 0 || frame.height <= 0) return 0;
  Planes planes = {};
  if (!LayOut(frame, &planes)) return 0;
  const int32_t width = frame.width, height = frame.height;
  const YuvCoefficients c = CoefficientsOf(frame.matrix, frame.fullRange);
  for (int32_t row = 0; row < height; row++) {
    // The frame runs top row first (but a bottom-up RGB frame); the output bottom row first.
    const int32_t source_row = frame.bottomRowFirst ? row : height - 1 - row;
    const uint8_t* luma = planes.luma + planes.pitch * source_row;
    uint8_t* pixel = out + static_cast<int64_t>(row) * width * 4;
    switch (frame.format) {
      case VideoPixelsRgb32:
        for (int32_t x = 0; x < width; x++, pixel += 4) {
          pixel[0] = luma[x * 4];
          pixel[1] = luma[x * 4 + 1];
          pixel[2] = luma[x * 4 + 2];
          pixel[3] = 0;
        }
        break;
      case VideoPixelsYuy2:
        for (int32_t x = 0; x < width; x++, pixel += 4) {
          const uint8_t* pair = luma + (x / 2) * 4;
          PutYuv(c, pair[(x & 1) * 2], pair[1], pair[3], pixel);
        }
        break;
      default: {
        const int64_t chroma_row = planes.chromaPitch * (source_row / 2);
        const uint8_t* u = planes.u + chroma_row;
        const uint8_t* v = planes.v + chroma_row;
        for (int32_t x = 0; x < width; x++, pixel += 4) {
          const int64_t at = (x / 2) * planes.chromaStep;
          PutYuv(c, luma[x], u[at], v[at], pixel);
        }
      }
    }
  }
  return 1;
}
