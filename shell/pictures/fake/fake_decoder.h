#pragma once
// Test controls of the native decoder double (fake_decoder.cpp).
#include <atomic>
#include <functional>

// Runs at the start of every DecodeToBuffer, on the decoding thread, with the path it was given: a test
// holds a worker inside a decode with it, or changes the file under it. Set it only while no decode runs.
extern std::function<void(const char* path)> FakeRasterHook;
// How many times DecodeToBuffer was called (a cached cell opens no file).
extern std::atomic<int> FakeRasterDecodes;
// Decode threads begun and not yet ended (BeginDecodeThread, EndDecodeThread): a test waits for the workers
// the shell let go at its exit before its process ends beside them.
extern std::atomic<int> FakeDecodeThreads;
