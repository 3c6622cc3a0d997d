// One frame of a video through Media Foundation's source reader, on a thread of its own that the decoding
// worker waits for at most a time limit. A source can take as long as it likes to open or to yield a frame (a
// network file, a broken index, a decoder that spins); the worker then gives up, gets on with the next file
// and lets the read finish by itself: whichever of the two lets go of the read last frees it.
//
// The read's thread is a multithreaded COM apartment, as the media stack prefers; the worker's own
// single-threaded apartment (the imaging component's) never holds a media object, so nothing is marshalled
// to a thread that blocks in a wait without pumping messages.
#include <windows.h>
#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <new>

#include "shell/library/paths.h"
#include "shell/pictures/picture_store_limit.h"
#include "shell/pictures/video_codec.h"
#include "shell/pictures/video_frame.h"
#include "shell/pictures/win32/media_foundation_win32.h"
#include "shell/pictures/win32/released_win32.h"

namespace {

const DWORD VideoStream = static_cast<DWORD>(MF_SOURCE_READER_FIRST_VIDEO_STREAM);

LONG abandoned_reads = 0;

// One read, shared by the worker that asked for it and the thread that does it.
struct FrameRead {
  LONG holders = 2;
  LONG abandoned = 0;
  HANDLE done = nullptr;
  wchar_t path[PathLimit] = {};
  // What the read found.
  CodecOutcome outcome = CodecPassed;
  uint8_t* pixels = nullptr;  // width x height x 4, from the process heap
  int32_t width = 0;
  int32_t height = 0;
  int32_t measured = 0;
};

void LetGo(FrameRead* read) {
  if (InterlockedDecrement(&read->holders) != 0) return;
  if (read->abandoned) InterlockedDecrement(&abandoned_reads);
  if (read->pixels) HeapFree(GetProcessHeap(), 0, read->pixels);
  if (read->done) CloseHandle(read->done);
  delete read;
}

// The output layouts asked of the reader, in order: the decoders' own (no conversion by the media stack,
// and the colours come out of the one portable conversion), then what a video processor can make.
struct OutputFormat {
  const GUID* subtype;
  VideoPixelFormat format;
};
const OutputFormat OutputFormats[] = {
    {&MFVideoFormat_NV12, VideoPixelsNv12}, {&MFVideoFormat_I420, VideoPixelsI420},
    {&MFVideoFormat_YV12, VideoPixelsYv12}, {&MFVideoFormat_YUY2, VideoPixelsYuy2},
    {&MFVideoFormat_RGB32, VideoPixelsRgb32},
};

bool ChooseOutput(const MediaFoundation& mf, IMFSourceReader* reader, VideoPixelFormat* format) {
  for (const OutputFormat& output : OutputFormats) {
    Released<IMFMediaType> type;
    if (FAILED(mf.CreateMediaType(type.Out())) || !type.pointer) return false;
    type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
    type->SetGUID(MF_MT_SUBTYPE, *output.subtype);
    if (SUCCEEDED(reader->SetCurrentMediaType(VideoStream, nullptr, type.pointer))) {
      *format = output.format;
      return true;
    }
  }
  return false;
}

// A 64-bit attribute of the media source as a whole (its duration); 0 when it has none.
int64_t SourceValue(IMFSourceReader* reader, REFGUID key) {
  PROPVARIANT value;
  PropVariantInit(&value);
  int64_t result = 0;
  if (SUCCEEDED(reader->GetPresentationAttribute(static_cast<DWORD>(MF_SOURCE_READER_MEDIASOURCE), key, &value))) {
    if (value.vt == VT_UI8) result = static_cast<int64_t>(value.uhVal.QuadPart);
    if (value.vt == VT_UI4) result = value.ulVal;
  }
  PropVariantClear(&value);
  return result;
}

// Seeks to position (unless it is 0 and seek is false: a reader starts there) and reads frames until
// FrameReachedPosition or the end; the frame kept, null when there was none.
IMFSample* ReadFrameNear(IMFSourceReader* reader, int64_t position, bool seek, DWORD deadline) {
  if (position > 0 || seek) {
    PROPVARIANT at;
    PropVariantInit(&at);
    at.vt = VT_I8;
    at.hVal.QuadPart = position;
    if (FAILED(reader->SetCurrentPosition(GUID_NULL, at))) position = 0;
  }
  IMFSample* kept = nullptr;
  int frames = 0;
  // Stream ticks and type changes come without a sample; they count too, so the loop ends.
  for (int reads = 0; reads < MaxFramesTowardsPosition + 16; reads++) {
    DWORD stream = 0, flags = 0;
    LONGLONG time = 0;
    IMFSample* sample = nullptr;
    if (FAILED(reader->ReadSample(VideoStream, 0, &stream, &flags, &time, &sample))) break;
    if (flags & (MF_SOURCE_READERF_ERROR | MF_SOURCE_READERF_ENDOFSTREAM)) {
      if (sample) sample->Release();
      break;
    }
    if (!sample) continue;
    if (kept) kept->Release();
    kept = sample;
    frames++;
    // Decoding on towards the moment stops short of the time limit with the frame it has.
    if (FrameReachedPosition(time, position, frames) || static_cast<LONG>(GetTickCount() - deadline) >= 0) break;
  }
  return kept;
}

// The sample's frame described for ConvertVideoFrame, with the buffer locked until unlock is called.
struct LockedFrame {
  Released<IMFMediaBuffer> buffer;
  Released<IMF2DBuffer> buffer2d;
  bool locked = false;
  ~LockedFrame() {
    if (!locked) return;
    if (buffer2d.pointer) {
      buffer2d->Unlock2D();
    } else {
      buffer->Unlock();
    }
  }
};

bool LockFrame(IMFSample* sample, IMFMediaType* type, LockedFrame* locked, VideoFrame* frame) {
  if (FAILED(sample->ConvertToContiguousBuffer(locked->buffer.Out())) || !locked->buffer.pointer) return false;
  INT32 stride = 0;
  if (FAILED(type->GetUINT32(MF_MT_DEFAULT_STRIDE, reinterpret_cast<UINT32*>(&stride)))) stride = 0;
  BYTE* bytes = nullptr;
  LONG pitch = 0;
  DWORD length = 0;
  // The 2D buffer knows its own pitch; a plain one has the media type's stride, or none (rows unpadded).
  if (SUCCEEDED(locked->buffer->QueryInterface(IID_IMF2DBuffer, reinterpret_cast<void**>(locked->buffer2d.Out()))) &&
      locked->buffer2d.pointer && SUCCEEDED(locked->buffer2d->GetContiguousLength(&length)) &&
      SUCCEEDED(locked->buffer2d->Lock2D(&bytes, &pitch))) {
    locked->locked = true;
  } else {
    if (locked->buffer2d.pointer) {
      locked->buffer2d.pointer->Release();
      locked->buffer2d.pointer = nullptr;
    }
    DWORD capacity = 0;
    if (FAILED(locked->buffer->Lock(&bytes, &capacity, &length))) return false;
    locked->locked = true;
    pitch = stride;
  }
  frame->length = length;
  if (pitch < 0) {
    // Rows stored bottom-up: only 32-bit RGB is, and the first byte is then the bottom row's. A 2D buffer
    // hands out the top row with a negative pitch.
    if (frame->format != VideoPixelsRgb32) return false;
    if (locked->buffer2d.pointer) bytes += static_cast<int64_t>(pitch) * (frame->height - 1);
    pitch = -pitch;
    frame->bottomRowFirst = 1;
  }
  frame->bytes = bytes;
  frame->pitch = pitch;
  return true;
}

void ReadFrame(FrameRead* read, DWORD deadline) {
  // 1. The media stack, and a reader of the file's first video stream alone.
  const MediaFoundation* mf = LoadMediaFoundation();
  if (!mf) return;
  Released<IMFAttributes> attributes;
  if (FAILED(mf->CreateAttributes(attributes.Out(), 1)) || !attributes.pointer) return;
  // Lets the reader offer RGB32 where a decoder gives none of the YUV layouts.
  attributes->SetUINT32(MF_SOURCE_READER_ENABLE_VIDEO_PROCESSING, TRUE);
  Released<IMFSourceReader> reader;
  if (FAILED(mf->CreateSourceReaderFromURL(read->path, attributes.pointer, reader.Out())) || !reader.pointer) return;
  reader->SetStreamSelection(static_cast<DWORD>(MF_SOURCE_READER_ALL_STREAMS), FALSE);
  if (FAILED(reader->SetStreamSelection(VideoStream, TRUE))) return;
  VideoPixelFormat format = VideoPixelsNv12;
  if (!ChooseOutput(*mf, reader.pointer, &format)) return;

  // 2. The frame at about a tenth of the clip (the first one where that cannot be had).
  const int can_seek = (SourceValue(reader.pointer, MF_SOURCE_READER_MEDIASOURCE_CHARACTERISTICS) &
                        MFMEDIASOURCE_CAN_SEEK) != 0;
  const int64_t position = ChooseFramePosition(SourceValue(reader.pointer, MF_PD_DURATION), can_seek);
  Released<IMFSample> sample;
  sample.pointer = ReadFrameNear(reader.pointer, position, false, deadline);
  // A length that runs past the frames (a cut file): its first frame rather than none.
  if (!sample.pointer && position > 0) sample.pointer = ReadFrameNear(reader.pointer, 0, true, deadline);
  if (!sample.pointer) return;

  // 3. Its size, as the type now current says (a type change comes before the first sample of a new one),
  //    checked against the store before anything is allocated.
  Released<IMFMediaType> type;
  if (FAILED(reader->GetCurrentMediaType(VideoStream, type.Out())) || !type.pointer) return;
  UINT64 frame_size = 0;
  if (FAILED(type->GetUINT64(MF_MT_FRAME_SIZE, &frame_size))) return;
  const UINT32 width = static_cast<UINT32>(frame_size >> 32), height = static_cast<UINT32>(frame_size);
  if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return;
  read->width = static_cast<int32_t>(width);
  read->height = static_cast<int32_t>(height);
  read->measured = 1;
  if (!PictureFitsStore(read->width, read->height)) {
    read->outcome = CodecRefused;
    return;
  }

  // 4. Converted to the store's pixels.
  VideoFrame frame = {};
  frame.format = format;
  frame.width = read->width;
  frame.height = read->height;
  UINT32 matrix = 0, range = 0;
  frame.matrix = SUCCEEDED(type->GetUINT32(MF_MT_YUV_MATRIX, &matrix)) && matrix != MFVideoTransferMatrix_Unknown
                     ? (matrix == MFVideoTransferMatrix_BT709 ? YuvMatrixBt709 : YuvMatrixBt601)
                     : DefaultYuvMatrix(frame.height);
  frame.fullRange = SUCCEEDED(type->GetUINT32(MF_MT_VIDEO_NOMINAL_RANGE, &range)) && range == MFNominalRange_0_255;
  LockedFrame locked;
  if (!LockFrame(sample.pointer, type.pointer, &locked, &frame)) return;
  const SIZE_T bytes = static_cast<SIZE_T>(frame.width) * static_cast<SIZE_T>(frame.height) * 4;
  read->pixels = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, bytes));
  if (!read->pixels) return;
  if (!ConvertVideoFrame(frame, read->pixels)) return;
  read->outcome = CodecDecoded;
}

DWORD WINAPI RunRead(void* parameter) {
  FrameRead* read = static_cast<FrameRead*>(parameter);
  const DWORD deadline = GetTickCount() + VideoFrameTimeLimitMs / 2;
  const bool com_started = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  ReadFrame(read, deadline);
  if (read->outcome != CodecDecoded && read->pixels) {
    HeapFree(GetProcessHeap(), 0, read->pixels);
    read->pixels = nullptr;
  }
  if (com_started) CoUninitialize();
  SetEvent(read->done);
  LetGo(read);
  return 0;
}

void FreeHeapPixels(DecodedBuffer* buffer) {
  if (buffer->platform) HeapFree(GetProcessHeap(), 0, buffer->platform);
}

}  // namespace

int AbandonedVideoReads() { return static_cast<int>(InterlockedCompareExchange(&abandoned_reads, 0, 0)); }

CodecOutcome DecodeVideoFrameWithin(const CodecRequest& request, uint32_t time_limit_ms, DecodedBuffer* out) {
  *out = DecodedBuffer{};
  if (!request.path || AbandonedVideoReads() >= MaxAbandonedVideoReads) return CodecPassed;
  FrameRead* read = new (std::nothrow) FrameRead;
  if (!read) return CodecPassed;
  // The path as UTF-16 in the ANSI code page, as the other platform decoders take it.
  read->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!read->done || MultiByteToWideChar(CP_ACP, 0, request.path, -1, read->path, PathLimit) == 0) {
    read->holders = 1;
    LetGo(read);
    return CodecPassed;
  }
  HANDLE thread = CreateThread(nullptr, 0, RunRead, read, CREATE_SUSPENDED, nullptr);
  if (!thread) {
    read->holders = 1;
    LetGo(read);
    return CodecPassed;
  }
  // At the worker's priority: a read for the page ahead stays below the page on the screen.
  SetThreadPriority(thread, GetThreadPriority(GetCurrentThread()));
  ResumeThread(thread);
  CloseHandle(thread);

  if (WaitForSingleObject(read->done, time_limit_ms) != WAIT_OBJECT_0) {
    // Given up: counted as left behind until the read lets go of it too.
    InterlockedIncrement(&abandoned_reads);
    InterlockedExchange(&read->abandoned, 1);
    LetGo(read);
    return CodecPassed;
  }
  const CodecOutcome outcome = read->outcome;
  out->width = read->width;
  out->height = read->height;
  out->measured = read->measured;
  if (outcome == CodecDecoded) {
    out->pixels = read->pixels;
    out->platform = read->pixels;
    out->release = FreeHeapPixels;
    read->pixels = nullptr;
  }
  LetGo(read);
  return outcome;
}
