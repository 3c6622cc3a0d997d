// ExtensionOf, ClassifyPicture and LoadPicture with any name, of any length, from any current folder.
//
// The classification is checked against a reference written here: the type comes from the WHOLE text
// after the last '.', compared without regard to ASCII case, so an extension longer than 15 characters,
// even one that starts with "bmp", must match nothing. The reference lists every kind's extensions. LoadPicture runs in the in-memory file system with a
// current folder of fuzzed depth, so the joining of folder and name is exercised up to and past 259
// characters; it must never hand the decoder a path longer than 259 characters, and it must say "not
// loaded" for every name the classification refuses.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/library/fake/fake_files.h"
#include "shell/library/files_platform.h"
#include "shell/pictures/texture_loader.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

int32_t ExpectedType(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return PictureTypeNone;
  const std::string extension = Lower(name.substr(dot + 1));
  static const struct {
    const char* extension;
    int32_t type;
  } known[] = {
      {"bmp", PictureTypeBmp},   {"jpg", PictureTypeJpeg},  {"jpeg", PictureTypeJpeg}, {"gif", PictureTypeGif},
      {"ico", PictureTypeIcon},  {"emf", PictureTypeEmf},   {"wmf", PictureTypeWmf},   {"png", PictureTypePng},
      {"tif", PictureTypeTiff},  {"tiff", PictureTypeTiff}, {"webp", PictureTypeWebp}, {"avif", PictureTypeAvif},
      {"avifs", PictureTypeAvif}, {"heic", PictureTypeHeif}, {"heif", PictureTypeHeif}, {"jxr", PictureTypeJpegXr},
      {"wdp", PictureTypeJpegXr}, {"jxl", PictureTypeJpegXl}, {"cr2", PictureTypeCr2},  {"cr3", PictureTypeCr3},   {"crw", PictureTypeCrw},
      {"nef", PictureTypeNef},   {"nrw", PictureTypeNef},   {"arw", PictureTypeArw},   {"srf", PictureTypeArw},
      {"sr2", PictureTypeArw},   {"dng", PictureTypeDng},   {"orf", PictureTypeOrf},   {"rw2", PictureTypeRw2},
      {"rwl", PictureTypeRw2},   {"raf", PictureTypeRaf},   {"pef", PictureTypePef},   {"srw", PictureTypeSrw},
      {"erf", PictureTypeErf},   {"kdc", PictureTypeKdc},   {"3fr", PictureType3fr},   {"iiq", PictureTypeIiq},
      {"mrw", PictureTypeMrw},   {"x3f", PictureTypeX3f},   {"mp4", PictureTypeVideo}, {"m4v", PictureTypeVideo},
      {"mov", PictureTypeVideo}, {"mkv", PictureTypeVideo}, {"webm", PictureTypeVideo}, {"avi", PictureTypeVideo},
      {"wmv", PictureTypeVideo}, {"mpg", PictureTypeVideo}, {"mpeg", PictureTypeVideo}, {"ts", PictureTypeVideo},
      {"m2ts", PictureTypeVideo}, {"3gp", PictureTypeVideo},
  };
  for (const auto& k : known)
    if (extension == k.extension) return k.type;
  return PictureTypeNone;
}

// One decoding picture store for the whole run (the loader writes into it, never frees it).
uint8_t* PictureStore() {
  static uint8_t* store = static_cast<uint8_t*>(std::calloc(1u << 20, 1));
  return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // A current folder of 0 to 300 characters: "C:\" and then folders named with one repeated letter.
  const int folder_depth = input.ConsumeIntegralInRange<int>(0, 30);
  const int folder_name_length = input.ConsumeIntegralInRange<int>(1, 12);
  // The name: everything else, up to a NUL (a C string cannot hold one), of any length.
  const std::string name = input.ConsumeRemainingBytesAsString().c_str();

  // 1. ExtensionOf: terminated within its 16 bytes, the first 15 characters after the last '.'.
  char extension[16 + 16];
  std::memset(extension, 0x5A, sizeof extension);  // guard bytes after the 16 the function may use
  ExtensionOf(name.c_str(), extension);
  Require(std::memchr(extension, 0, 16) != nullptr, "extension terminated within 16 bytes");
  for (size_t i = 16; i < sizeof extension; ++i) Require(extension[i] == 0x5A, "nothing written past 16 bytes");
  const size_t dot = name.rfind('.');
  const std::string expected_extension = dot == std::string::npos ? "" : name.substr(dot + 1, 15);
  Require(expected_extension == extension, "extension is the text after the last dot, cut to 15");

  // 2. ClassifyPicture against the reference.
  TextureLoader loader;
  loader.pixels = PictureStore();
  PictureInfo info = {-1, -1, -1, -1, -1};
  Require(loader.ClassifyPicture(name.c_str(), &info) == 1, "classification always returns 1");
  const int32_t type = ExpectedType(name);
  Require(info.type == type, "type from the whole extension");
  // Icons and metafiles are named pictures that are never decoded.
  const bool loads = type != PictureTypeNone && type != PictureTypeIcon && type != PictureTypeEmf &&
                     type != PictureTypeWmf;
  Require(loader.accepted == (loads ? 1 : 0), "every kind loads but icons and metafiles");

  // 3. LoadPicture from a current folder of fuzzed depth in the in-memory file system. Nothing exists
  //    there but the folders, so every load fails; what matters is the path the decoder is asked for.
  ResetFakeFiles();
  std::string folder = "C:";
  for (int level = 0; level < folder_depth; ++level) folder += "\\" + std::string(folder_name_length, 'a' + level % 26);
  FakeAddFolder(folder.c_str());
  SetCurrentFolder(folder.c_str());  // refused (left unset) past 259 characters, as on Windows
  info = PictureInfo{};
  const int loaded = loader.LoadPicture(name.c_str(), &info);
  Require(loaded == 0, "nothing to load in an empty folder");
  Require(info.type == type, "LoadPicture classifies as ClassifyPicture does");
  // A loadable name whose full path is comfortably within the limit reaches the decoder exactly once,
  // as the current folder, one backslash and the name (or, for an address, as the name itself).
  const std::string current = FakeCurrentFolder();
  std::string expected_path = current + (!current.empty() && current.back() == '\\' ? "" : "\\") + name;
  if (name.find("http://") != std::string::npos) expected_path = name;
  const bool has_folder = !current.empty() || name.find("http://") != std::string::npos;
  // The codecs of the other kinds (WebP, the HEIF family, camera RAW, video) look at the file before they read it and read nothing
  // of a file that is not there, as none is here: for them, at most that one read.
  const bool read_at_once = type == PictureTypeBmp || type == PictureTypeJpeg || type == PictureTypeGif ||
                            type == PictureTypePng || type == PictureTypeTiff;
  if (loader.accepted == 1 && has_folder && expected_path.size() < 259) {
    if (read_at_once) Require(FakeFiles.filesRead.size() == 1, "the decoder gets the path once");
    Require(FakeFiles.filesRead.size() <= 1, "the decoder gets the path at most once");
    for (const std::string& path : FakeFiles.filesRead) Require(path == expected_path, "the decoder gets the joined path");
  }
  for (const std::string& path : FakeFiles.filesRead) {
    Require(loader.accepted == 1, "no file opened for a type that is not loaded");
    Require(path.size() <= 259, "the decoder never gets a path over 259 characters");
  }
  return 0;
}
