#pragma once
// The native stand-in for the platform's video reader (fake_video.cpp) and its test controls.
//
// A fake clip is a file of the fake file system whose bytes from FakeClipFrameAt hold "NV12", the frame's
// width and height (32-bit little-endian) and then the frame, an NV12 plane pair of exactly that size
// (BT.601, studio range); what comes before it is the container's head that the kind's signature tests. The
// fake converts it through the same portable conversion as the Windows reader.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

constexpr int FakeClipFrameAt = 64;

// A fake clip: head (padded with zeros to FakeClipFrameAt), then the frame's NV12 bytes.
std::vector<uint8_t> FakeClip(const std::vector<uint8_t>& head, int32_t width, int32_t height,
                              const std::vector<uint8_t>& nv12);

// Runs at the start of every read with its path, on the decoding thread; set only while no decode runs.
extern std::function<void(const char* path)> FakeVideoHook;
// Reads asked for so far.
extern std::atomic<int> FakeVideoReads;
