// LibRaw as a codec of the seam (picture_codecs.h), for every camera RAW kind. A camera writes a JPEG preview of
// the photo into its RAW file; LibRaw finds it (the largest one the file holds) and the JPEG decoder reads it
// straight out of the file in memory, reduced in the IDCT for a cell as any JPEG is. A file with no JPEG
// preview, or one that does not decode, gets LibRaw's own half-size decode of the sensor data (one pixel for
// each 2 x 2 block of photosites: no demosaicing). Either way the picture is known by the sensor's size
// (DecodedBuffer::shownWidth), which is what the status bar shows.
//
// Orientation: the kinds whose orientation tag the probe reads (the TIFF-structured ones) are turned by the
// caller as any picture is; for the others (CR3, CRW, RAF, MRW, X3F, IIQ) this codec turns the pixels itself by
// the orientation LibRaw read, so that what it hands back is upright.
//
// Hostile files: the file is held in memory and LibRaw reads it through its buffer stream, which checks every
// read against the buffer's end; LibRaw's own memory limit is set; the preview's offset and length are checked
// against the file before the JPEG decoder sees them, and its size against the store before any room is asked
// for; every error LibRaw reports is a refusal. LibRaw throws C++ exceptions inside itself and catches them at
// each call of its interface, which is why this one file is compiled with exceptions on (its headers hold
// throw expressions); nothing here throws or catches.
#include <libraw/libraw.h>

#include <cstring>
#include <new>

#include "shell/pictures/decode_memory.h"
#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/header_readers.h"
#include "shell/pictures/jpeg_turbo_decoder.h"
#include "shell/pictures/picture_codecs.h"
#include "shell/pictures/picture_orientation.h"
#include "shell/pictures/picture_store_limit.h"

namespace {

// Medium-format backs write files of up to about 200 MB; a RAW file larger than this is not read.
constexpr int64_t RawFileBytes = 256LL << 20;
// What LibRaw may allocate for the sensor data of a half-size decode (a 100-megapixel sensor's 16-bit samples
// fit); a file that needs more is refused by LibRaw before it allocates.
constexpr unsigned RawLibraryMegabytes = 256;

// The bytes of a preview, for the JPEG header reader.
class BytesInMemory : public ByteSource {
 public:
  BytesInMemory(const uint8_t* bytes, int64_t size) : bytes_(bytes), size_(size) {}
  int ReadAt(int64_t offset, uint8_t* out, int count) override {
    if (offset < 0 || count < 0) return -1;
    if (offset >= size_) return 0;
    const int64_t left = size_ - offset;
    const int n = left < count ? static_cast<int>(left) : count;
    std::memcpy(out, bytes_ + offset, static_cast<size_t>(n));
    return n;
  }

 private:
  const uint8_t* bytes_;
  int64_t size_;
};

// LibRaw's flip (dcraw's numbering: bit 0 mirrors left-right, bit 1 top-bottom, bit 2 transposes) as the EXIF
// orientation that turns the stored picture upright.
int32_t OrientationOfFlip(int flip) {
  static const int32_t Table[8] = {OrientationAsStored,   OrientationMirrorLeftRight,   OrientationMirrorTopBottom,
                                   OrientationTurn180,    OrientationTranspose,         OrientationTurnAnticlockwise,
                                   OrientationTurnClockwise, OrientationTransverse};
  return Table[flip & 7];
}

uint8_t* ReserveInto(void* owner, int32_t width, int32_t height) {
  return ReservePixels(width, height, static_cast<DecodedBuffer*>(owner));
}

// The JPEG preview at [offset, offset + length) of the file, decoded reduced for needed_longer pixels.
CodecOutcome DecodePreview(const uint8_t* file, int64_t file_size, int64_t offset, int64_t length,
                           int32_t needed_longer, DecodedBuffer* out) {
  if (offset <= 0 || length <= 0 || offset > file_size || length > file_size - offset) return CodecPassed;
  const uint8_t* jpeg = file + offset;
  if (!LooksLikeJpeg(jpeg, static_cast<size_t>(length))) return CodecPassed;
  BytesInMemory bytes(jpeg, length);
  WindowedReader head(bytes);
  const ClaimedSize claim = JpegClaimedSize(head);
  if (!claim.known || !PictureFitsStore(claim.width, claim.height)) return CodecPassed;
  const int32_t scale = needed_longer > 0 ? JpegScaleForLongerSide(static_cast<int32_t>(claim.width),
                                                                    static_cast<int32_t>(claim.height), needed_longer)
                                          : JpegFullScale;
  const JpegTarget target = {ReserveInto, out, 0};  // a preview is RGB: no inks to keep
  const JpegLimits limits = {PictureStorePixels, JpegLibraryBytes, false};
  JpegPicture picture;
  if (DecodeJpeg(jpeg, static_cast<size_t>(length), scale, limits, target, &picture) != JpegDecoded) {
    ReleaseDecodedBuffer(out);
    return CodecPassed;
  }
  out->width = picture.width;
  out->height = picture.height;
  out->measured = 1;
  return CodecDecoded;
}

// LibRaw's half-size decode of the sensor data, as B, G, R, x bottom row first.
CodecOutcome DecodeHalfSize(LibRaw* raw, DecodedBuffer* out) {
  libraw_output_params_t& params = raw->imgdata.params;
  params.half_size = 1;
  params.use_camera_wb = 1;
  params.output_bps = 8;
  params.user_flip = 0;  // turned by the caller or below, as a preview is
  if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS) return CodecPassed;
  int error = 0;
  libraw_processed_image_t* image = raw->dcraw_make_mem_image(&error);
  if (!image) return CodecPassed;
  CodecOutcome outcome = CodecPassed;
  const int32_t width = image->width, height = image->height;
  const int colours = image->colors;
  if (image->type == LIBRAW_IMAGE_BITMAP && image->bits == 8 && (colours == 3 || colours == 1) &&
      PictureFitsStore(width, height) &&
      image->data_size >= static_cast<unsigned>(width) * static_cast<unsigned>(height) * colours) {
    uint8_t* pixels = ReservePixels(width, height, out);
    if (pixels) {
      // LibRaw's rows run top row first, R, G, B (or one grey value) a pixel.
      for (int32_t row = 0; row < height; row++) {
        const uint8_t* from = image->data + static_cast<size_t>(row) * width * colours;
        uint8_t* to = pixels + static_cast<size_t>(height - 1 - row) * width * 4;
        for (int32_t x = 0; x < width; x++, from += colours, to += 4) {
          to[0] = from[colours == 3 ? 2 : 0];
          to[1] = from[colours == 3 ? 1 : 0];
          to[2] = from[0];
          to[3] = 255;
        }
      }
      out->width = width;
      out->height = height;
      out->measured = 1;
      outcome = CodecDecoded;
    }
  }
  LibRaw::dcraw_clear_mem(image);
  return outcome;
}

CodecOutcome Decode(const uint8_t* file, int64_t file_size, const CodecRequest& request, DecodedBuffer* out) {
  // 1. The file's metadata: the sensor, the orientation, the preview LibRaw chose. The object is large (its
  //    decoders' tables), so it lives on the heap.
  LibRaw* raw = new (std::nothrow) LibRaw(LIBRAW_OPIONS_NO_MEMERR_CALLBACK | LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
  if (!raw) return CodecPassed;
  raw->imgdata.params.max_raw_memory_mb = RawLibraryMegabytes;
  CodecOutcome outcome = CodecPassed;
  if (raw->open_buffer(const_cast<uint8_t*>(file), static_cast<size_t>(file_size)) == LIBRAW_SUCCESS) {
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    const int flip = sizes.flip;
    const int32_t sensor_width = sizes.width, sensor_height = sizes.height;
    // 2. The largest preview, read where the file keeps it, when it is a JPEG (LibRaw names the preview's
    //    format only once it unpacks it, which would copy it: the bytes say).
    outcome = DecodePreview(file, file_size, raw->get_internal_data_pointer()->internal_data.toffset,
                            raw->imgdata.thumbnail.tlength, request.neededLonger, out);
    // 3. Else the sensor data at half size.
    if (outcome != CodecDecoded) {
      ReleaseDecodedBuffer(out);
      outcome = DecodeHalfSize(raw, out);
    }
    // 4. Upright where the probe could not read the orientation, and known by the sensor's size.
    if (outcome == CodecDecoded) {
      const PictureKind* kind = KindOfName(request.path);
      int32_t orientation = OrientationAsStored;
      if (kind && !kind->orientation)
        orientation = OrientPixels(out->pixels, out->width, out->height, OrientationOfFlip(flip));
      UprightSize(orientation, out->width, out->height, &out->width, &out->height);
      if (sensor_width > 0 && sensor_height > 0)
        UprightSize(orientation, sensor_width, sensor_height, &out->shownWidth, &out->shownHeight);
    }
  }
  delete raw;
  return outcome;
}

}  // namespace

CodecOutcome DecodeWithLibRaw(const CodecRequest& request, DecodedBuffer* out) {
  FileInMemory file;
  bool changed = false;
  if (!ReadWholeFile(request.path, request.fileBytes, RawFileBytes, &file, &changed))
    return changed ? CodecRefused : CodecPassed;
  const CodecOutcome outcome = Decode(file.bytes, file.size, request, out);
  GiveBackFile(&file);
  return outcome;
}

// For a claim of the sensor's size: the preview decoded (about a quarter of the sensor's pixels, 4 bytes each,
// the JPEG codec's coefficients beside) or, without one, the half-size decode (LibRaw's 16-bit sensor samples,
// its image of 8 bytes a pixel at half size, and the picture). The RAW rows claim no size (raw_header.h), so
// the decode budget does not reach this today: it charges a decode of unknown size nothing.
int64_t LibRawWorkBytes(const ClaimedSize& claim, int32_t) {
  const int64_t photosites = claim.width * claim.height;
  return photosites * 2 + photosites / 4 * (8 + 3 + 4);
}
