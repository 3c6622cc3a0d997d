#include "shell/pictures/fake/fake_video.h"

#include <cstdlib>
#include <cstring>

#include "shell/library/fake/fake_files.h"
#include "shell/pictures/picture_store_limit.h"
#include "shell/pictures/video_codec.h"
#include "shell/pictures/video_frame.h"

std::function<void(const char* path)> FakeVideoHook;
std::atomic<int> FakeVideoReads{0};

namespace {

uint32_t ReadU32(const uint8_t* b) {
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

void PutU32(std::vector<uint8_t>* out, uint32_t value) {
  for (int k = 0; k < 4; k++) out->push_back(static_cast<uint8_t>(value >> (8 * k)));
}

void FreePixels(DecodedBuffer* buffer) { std::free(buffer->platform); }

}  // namespace

std::vector<uint8_t> FakeClip(const std::vector<uint8_t>& head, int32_t width, int32_t height,
                              const std::vector<uint8_t>& nv12) {
  std::vector<uint8_t> clip = head;
  clip.resize(FakeClipFrameAt, 0);
  clip.insert(clip.end(), {'N', 'V', '1', '2'});
  PutU32(&clip, static_cast<uint32_t>(width));
  PutU32(&clip, static_cast<uint32_t>(height));
  clip.insert(clip.end(), nv12.begin(), nv12.end());
  return clip;
}

int AbandonedVideoReads() { return 0; }

CodecOutcome DecodeVideoFrameWithin(const CodecRequest& request, uint32_t, DecodedBuffer* out) {
  *out = DecodedBuffer{};
  FakeVideoReads++;
  if (FakeVideoHook) FakeVideoHook(request.path);
  std::vector<uint8_t> file;
  if (!request.path || !FakeReadFile(request.path, &file)) return CodecPassed;
  const size_t header = FakeClipFrameAt + 12;
  if (file.size() < header || std::memcmp(file.data() + FakeClipFrameAt, "NV12", 4) != 0) return CodecPassed;
  const uint32_t width = ReadU32(file.data() + FakeClipFrameAt + 4);
  const uint32_t height = ReadU32(file.data() + FakeClipFrameAt + 8);
  if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return CodecPassed;
  out->width = static_cast<int32_t>(width);
  out->height = static_cast<int32_t>(height);
  out->measured = 1;
  if (!PictureFitsStore(out->width, out->height)) return CodecRefused;
  VideoFrame frame = {};
  frame.format = VideoPixelsNv12;
  frame.bytes = file.data() + header;
  frame.length = static_cast<int64_t>(file.size() - header);
  frame.width = out->width;
  frame.height = out->height;
  frame.matrix = YuvMatrixBt601;
  uint8_t* pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * height * 4));
  if (!pixels) return CodecPassed;
  if (!ConvertVideoFrame(frame, pixels)) {
    std::free(pixels);
    return CodecPassed;
  }
  out->pixels = pixels;
  out->platform = pixels;
  out->release = FreePixels;
  return CodecDecoded;
}
