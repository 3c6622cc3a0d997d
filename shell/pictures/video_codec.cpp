#include "shell/pictures/video_codec.h"

CodecOutcome DecodeVideoFrame(const CodecRequest& request, DecodedBuffer* out) {
  *out = DecodedBuffer{};
  // Only bytes that show one of the kind's containers: the kind table lets a file of no known kind through
  // to a platform decoder, but starting the media stack for a text named .mp4 (or a file that cannot be
  // read) costs more than any picture loader's refusal.
  if (!request.probe || request.probe->type != PictureTypeVideo) return CodecPassed;
  return DecodeVideoFrameWithin(request, VideoFrameTimeLimitMs, out);
}

int64_t VideoFrameWorkBytes(const ClaimedSize& claim, int32_t) {
  // The decoder's frame and the converted one: 1.5 and 4 bytes a pixel.
  return claim.width * claim.height * 11 / 2;
}
