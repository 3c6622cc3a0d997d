#pragma once
// The portable half of a video's thumbnail: which moment of the clip its frame is taken from, and the
// conversion of a decoded frame, in the layout a platform's video decoder hands it out (NV12 and the other
// YUV layouts, or 32-bit RGB), into the B, G, R, x pixels, bottom row first, that every codec of the
// picture store gives (picture_decoder.h). The platform's reader (video_codec.h) only fetches the frame.
#include <cstdint>

// Times are in units of 100 ns, as the platform's media stack counts them.
constexpr int64_t VideoTicksPerSecond = 10000000;
// A clip shorter than this shows its first frame: a tenth of it is a few frames in, where a seek costs more
// than it could show.
constexpr int64_t ShortClipTicks = VideoTicksPerSecond;
// After a seek a decoder may start at the key frame before the moment asked for; this many frames are
// decoded on towards it at most, and the last one is taken.
constexpr int MaxFramesTowardsPosition = 150;

// Where the frame is read from: a tenth of the length in (a first frame is often black, a fade-in or a
// clapperboard), or the start of a short clip, of one whose length is unknown and of one that cannot seek.
int64_t ChooseFramePosition(int64_t duration, int can_seek);

// Whether a frame read after seeking towards position, at time frame_time and as the frames_read'th frame
// since the seek, is the one to keep: it has reached the position, or enough frames were decoded on.
int FrameReachedPosition(int64_t frame_time, int64_t position, int frames_read);

enum VideoPixelFormat : int32_t {
  VideoPixelsNv12 = 1,   // the Y plane, then one plane of interleaved U, V pairs for each 2 x 2 block
  VideoPixelsI420 = 2,   // the Y plane, then a U plane and a V plane for each 2 x 2 block
  VideoPixelsYv12 = 3,   // the same with V before U
  VideoPixelsYuy2 = 4,   // packed 4:2:2: Y0 U Y1 V for each pair of pixels
  VideoPixelsRgb32 = 5,  // B, G, R, x
};

enum YuvMatrix : int32_t {
  YuvMatrixBt601 = 0,  // standard definition
  YuvMatrixBt709 = 1,  // high definition
};

// One decoded frame as the decoder's buffer holds it. Rows run top row first unless bottomRowFirst (only a
// 32-bit RGB frame may be stored bottom-up).
struct VideoFrame {
  VideoPixelFormat format;
  const uint8_t* bytes;
  int64_t length;          // bytes the buffer holds
  int32_t width;
  int32_t height;
  int32_t pitch;           // bytes from one row of the first plane to the next; 0: the format's own width
  int32_t planeRows;       // rows the first plane holds before the next begins (decoders pad the height to a
                           // multiple of 16); 0: found from the buffer's length
  YuvMatrix matrix;
  int32_t fullRange;       // 1: Y and chroma use 0-255; 0: the studio range 16-235 (16-240 for chroma)
  int32_t bottomRowFirst;
};

// The matrix a frame of this height is taken to use when its media type does not say: BT.709 from 720
// rows up, BT.601 below.
YuvMatrix DefaultYuvMatrix(int32_t height);

// Converts frame into width x height pixels of 4 bytes (B, G, R, 0), bottom row first, in out. 0, with out
// untouched, when the sizes are not positive, the format is unknown, or the buffer is too short for the frame
// it claims to hold.
int ConvertVideoFrame(const VideoFrame& frame, uint8_t* out);
