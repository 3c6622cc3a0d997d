// The picture loader and the folder browser need COM on the calling thread; the shell's entry point
// initialises it once before start-up, and so does this test program.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

namespace {

class ComEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }
};

::testing::Environment* const com_environment = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

}  // namespace
