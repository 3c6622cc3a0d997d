// One frame of a real clip through Media Foundation under Wine (the clips made by ffmpeg at configure time,
// tests/pictures/make_video_fixtures.sh): its pixels through the portable conversion, the refusals, and a read
// the caller gives up on, which ends by itself and leaves the next read working.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shell/pictures/decode_picture_file.h"
#include "shell/pictures/video_codec.h"
#include "tests/support/win32/win_library_fixture.h"

namespace {

// A clip of the build's generated/video folder, as the Windows side names it.
std::string Clip(const char* name) {
  const char* build = std::getenv("VARNHOLT_BUILD_DIR");
  std::string path = build ? build : "";
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  path += "/generated/video/";
  path += name;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

const PictureProbe VideoProbe = {PictureTypeVideo, {false, 0, 0}, 1};

CodecOutcome Read(const std::string& path, uint32_t limit, DecodedBuffer* out) {
  const CodecRequest request = {path.c_str(), &VideoProbe, 0};
  return DecodeVideoFrameWithin(request, limit, out);
}

// B, G, R of pixel (x, y), y counted from the top row, in a buffer stored bottom row first.
void ExpectColour(const DecodedBuffer& frame, int x, int y, int r, int g, int b) {
  const uint8_t* p = frame.pixels + (static_cast<size_t>(frame.height - 1 - y) * frame.width + x) * 4;
  EXPECT_NEAR(p[2], r, 30) << x << "," << y;
  EXPECT_NEAR(p[1], g, 30) << x << "," << y;
  EXPECT_NEAR(p[0], b, 30) << x << "," << y;
}

// Waits up to 60 s until at most count reads are left behind.
bool LeftBehindReadsFallTo(int count) {
  for (int k = 0; k < 600 && AbandonedVideoReads() > count; k++) Sleep(100);
  return AbandonedVideoReads() <= count;
}

class VideoFrameWin32 : public WinLibraryTest {};

TEST_F(VideoFrameWin32, AnMp4AndAnAviGiveTheirFrameUprightInTheStoresPixels) {
  for (const char* name : {"clip.mp4", "clip.avi"}) {
    SCOPED_TRACE(name);
    DecodedBuffer frame = {};
    ASSERT_EQ(Read(Clip(name), VideoFrameTimeLimitMs, &frame), CodecDecoded);
    ASSERT_NE(frame.pixels, nullptr);
    EXPECT_EQ(frame.width, 64);
    EXPECT_EQ(frame.height, 48);
    EXPECT_EQ(frame.measured, 1);
    ExpectColour(frame, 10, 5, 230, 20, 20);
    ExpectColour(frame, 54, 42, 20, 20, 230);
    ReleaseDecodedBuffer(&frame);
  }
  // Through the kind table into the picture store, as the large preview loads it (a name in the current
  // folder).
  std::string folder = Clip("");
  folder.pop_back();
  ASSERT_EQ(SetCurrentFolder(folder.c_str()), 1);
  ASSERT_EQ(App.Loader.LoadPicture("clip.mp4", &App.PictureInfo), 1);
  EXPECT_EQ(App.PictureInfo.width, 64);
  EXPECT_EQ(App.PictureInfo.height, 48);
}

TEST_F(VideoFrameWin32, WhatTheReaderCannotReadIsACleanRefusal) {
  const std::string cut = root + "\\cut.mp4";
  std::vector<uint8_t> head = ReadHostFile(Clip("clip.mp4"));
  ASSERT_GT(head.size(), 1024u);
  head.resize(1024);
  WriteFile(cut, head);
  const std::string text = root + "\\notes.avi";
  WriteFile(text, std::vector<uint8_t>(4096, 'x'));
  for (const std::string& path : {cut, text, root + "\\missing.mkv"}) {
    SCOPED_TRACE(path);
    DecodedBuffer frame = {};
    EXPECT_EQ(Read(path, VideoFrameTimeLimitMs, &frame), CodecPassed);
    EXPECT_EQ(frame.pixels, nullptr);
    ReleaseDecodedBuffer(&frame);
  }
  // Through the kind table the text is not even handed to the reader: its bytes are of no container.
  ASSERT_EQ(SetCurrentFolder(root.c_str()), 1);
  EXPECT_EQ(App.Loader.LoadPicture("notes.avi", &App.PictureInfo), 0);
}

TEST_F(VideoFrameWin32, AReadGivenUpOnEndsByItselfAndTheNextReadStillWorks) {
  // No time at all: the caller gives up at once, before the read's thread can have opened the file. Reads
  // of other tests may still be left behind (under load Wine's media stack has been seen to hang on a cut
  // file for good): this one must end, whatever they do.
  const int before = AbandonedVideoReads();
  ASSERT_LT(before, MaxAbandonedVideoReads);
  DecodedBuffer frame = {};
  EXPECT_EQ(Read(Clip("clip.mp4"), 0, &frame), CodecPassed);
  EXPECT_EQ(frame.pixels, nullptr);
  ReleaseDecodedBuffer(&frame);
  EXPECT_TRUE(LeftBehindReadsFallTo(before));
  ASSERT_EQ(Read(Clip("clip.mp4"), VideoFrameTimeLimitMs, &frame), CodecDecoded);
  ExpectColour(frame, 10, 5, 230, 20, 20);
  ReleaseDecodedBuffer(&frame);
}

}  // namespace
