#include "shell/pictures/decode_picture_file.h"

#include <atomic>
#include <cstring>

#include "shell/library/files_platform.h"
#include "shell/pictures/picture_codecs.h"
#include "shell/pictures/picture_profile.h"
#include "shell/pictures/picture_store_limit.h"
#include "shell/pictures/video_codec.h"

namespace {

std::atomic<int> jpegs_to_platform{0};

CodecOutcome DecodeWithPlatform(PictureCodec codec, const CodecRequest& request, DecodedBuffer* out) {
  if (DecodeToBuffer(request.path, codec, out)) return CodecDecoded;
  // A size that was measured and does not fit the store ends the search; any other failure lets
  // the next codec try.
  return out->measured && !PictureFitsStore(out->width, out->height) ? CodecRefused : CodecPassed;
}

// The picture loader hands over no profile: its pictures are untagged (turned only for a monitor's profile).
CodecOutcome DecodeWithPictureLoader(const CodecRequest& request, DecodedBuffer* out) {
  const CodecOutcome outcome = DecodeWithPlatform(CodecPictureLoader, request, out);
  if (outcome == CodecDecoded)
    AttachPictureProfile(PictureProfile{ColourUntagged, ColourModelRgb, nullptr, 0, 0, 0}, out);
  return outcome;
}

CodecOutcome DecodeWithImagingComponent(const CodecRequest& request, DecodedBuffer* out) {
  return DecodeWithPlatform(CodecImagingComponent, request, out);
}

// The platform's loaders keep the whole decoded picture and render it into a 32-bit DIB of the same size.
int64_t PlatformWorkBytes(const ClaimedSize& claim, int32_t) { return claim.width * claim.height * 4 * 2; }

const CodecEntry Codecs[] = {
    {CodecPictureLoader, DecodeWithPictureLoader, PlatformWorkBytes},
    {CodecImagingComponent, DecodeWithImagingComponent, PlatformWorkBytes},
    {CodecJpegTurbo, DecodeWithJpegTurbo, JpegTurboWorkBytes},
    {CodecWebp, DecodeWithWebp, WebpWorkBytes},
    {CodecHeif, DecodeWithHeif, HeifWorkBytes},
    {CodecLibRaw, DecodeWithLibRaw, LibRawWorkBytes},
    {CodecVideoFrame, DecodeVideoFrame, VideoFrameWorkBytes},
};

}  // namespace

bool IsPictureAddress(const char* path) { return path && std::strstr(path, "http://") != nullptr; }

const CodecEntry* FindCodec(PictureCodec codec) {
  // With the switch on, callers see no entry and move on to the next codec in the kind's list.
  if (codec == CodecJpegTurbo && jpegs_to_platform.load()) return nullptr;
  for (const CodecEntry& entry : Codecs)
    if (entry.codec == codec) return &entry;
  return nullptr;
}

// Never enlarges. The longer side comes out as exactly needed_longer: 4000 x 3001 with 1000 needed
// gives 1000 x 751, where plain division would give 750.
void ReducedSize(int32_t width, int32_t height, int32_t needed_longer, int32_t* reduced_width,
                 int32_t* reduced_height) {
  *reduced_width = width;
  *reduced_height = height;
  const int32_t longer = width > height ? width : height;
  if (needed_longer <= 0 || needed_longer >= longer) return;
  // Rounded up, so that neither side falls below what the longer side's share asks.
  *reduced_width = static_cast<int32_t>((static_cast<int64_t>(width) * needed_longer + longer - 1) / longer);
  *reduced_height = static_cast<int32_t>((static_cast<int64_t>(height) * needed_longer + longer - 1) / longer);
}

KnownFile FileOfPath(const char* path) {
  return KnownFile{path, path ? KindOfName(path) : nullptr, UnknownFileBytes};
}

PictureProbe ProbePictureFile(const char* path) { return ProbePictureFile(FileOfPath(path)); }

PictureProbe ProbePictureFile(const KnownFile& file) {
  if (!file.path || IsPictureAddress(file.path)) return PictureProbe{PictureTypeNone, {false, 0, 0}, 1};
  PictureFileBytes bytes(file.path);
  return ProbePicture(bytes, file.kind);
}

int DecodePictureFile(const char* path, const PictureProbe& probe, int32_t needed_longer, DecodedBuffer* out) {
  return DecodePictureFile(FileOfPath(path), probe, needed_longer, out);
}

int DecodePictureFile(const KnownFile& file, const PictureProbe& probe, int32_t needed_longer, DecodedBuffer* out) {
  *out = DecodedBuffer{};
  const char* path = file.path;
  if (!path) return 0;
  if (IsPictureAddress(path)) return DecodeToBuffer(path, CodecPictureLoader, out);
  const PictureKind* kind = KindToDecode(file.kind, probe);
  if (!kind || ClaimsMoreThanStore(probe)) return 0;
  const CodecRequest request = {path, &probe, needed_longer, file.bytes};
  for (PictureCodec codec : kind->codecs) {
    if (codec == CodecNone) break;
    const CodecEntry* entry = FindCodec(codec);
    if (!entry) continue;
    const CodecOutcome outcome = entry->decode(request, out);
    if (outcome == CodecDecoded) return 1;
    if (outcome == CodecRefused) {
      // What was measured stays for the caller; the buffers go.
      const DecodedBuffer measured = *out;
      ReleaseDecodedBuffer(out);
      out->width = measured.width;
      out->height = measured.height;
      out->measured = measured.measured;
      return 0;
    }
    ReleaseDecodedBuffer(out);
  }
  return 0;
}

int64_t DecodeBytes(const char* path, const PictureProbe& probe, int32_t needed_longer) {
  return DecodeBytes(FileOfPath(path), probe, needed_longer);
}

int64_t DecodeBytes(const KnownFile& file, const PictureProbe& probe, int32_t needed_longer) {
  if (!probe.claim.known) return 0;
  if (!PictureFitsStore(probe.claim.width, probe.claim.height)) return -1;
  const PictureKind* kind = KindToDecode(file.kind, probe);
  if (!kind) return 0;
  const CodecEntry* entry = nullptr;
  for (PictureCodec codec : kind->codecs) {
    if (codec == CodecNone) break;
    if ((entry = FindCodec(codec)) != nullptr) break;
  }
  if (!entry) return 0;
  int64_t size = file.bytes, write_time = 0;
  if (size == UnknownFileBytes && !QueryFileStamp(file.path, &size, &write_time)) size = 0;
  return entry->workBytes(probe.claim, needed_longer) + size;
}

void SendJpegsToPlatform(int platform) { jpegs_to_platform.store(platform ? 1 : 0); }
