/*
 * Checks a rendered RGBA frame pixel by pixel against a stored binary PPM picture and reports the
 * outcome as a googletest assertion. The frame is first turned into the file's layout, top-down
 * RGB without alpha, so a difference in alpha alone goes unnoticed. Depending on an environment
 * variable, that image then either replaces the golden or is compared with it. When a comparison
 * fails, the drawn image goes to an output folder, joined by a diff image if both sizes agree.
 */
#include "tests/support/golden.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/app/app_state.h"

namespace {
constexpr size_t PathBytes = 1024;

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // top row first, as in the file
};

// Only the exact value "1" switches to rewriting; unset, empty or "true" leaves the comparison in
// force.
bool UpdateRequested() {
  const char* update = std::getenv("VARNHOLT_UPDATE_GOLDEN");
  return update != nullptr && std::strcmp(update, "1") == 0;
}

// The buffer behind out must hold PathBytes bytes. snprintf returns the length the whole path
// needs, so 1023 characters still fit with the terminator and 1024 are refused as cut.
bool BuildPath(char* out, const char* directory, const char* name, const char* suffix) {
  int written = std::snprintf(out, PathBytes, "%s/%s%s", directory, name, suffix);
  return written > 0 && static_cast<size_t>(written) < PathBytes;
}

const char* OutputDirectory() {
  const char* directory = std::getenv("VARNHOLT_GOLDEN_OUT");
  if (directory == nullptr || directory[0] == '\0') directory = "/tmp/varnholt-golden";
  // mkdir makes the last level only, so the parents of a nested output folder must already exist.
  mkdir(directory, 0777);  // an existing folder is fine
  return directory;
}

// The frame buffer's bottom-up RGBA rows as top-down RGB.
RgbImage FromFrame(const uint8_t* rgba, int width, int height) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.rgb.resize(static_cast<size_t>(width) * height * 3);
  for (int row = 0; row < height; row++) {
    // With height 540, row 0 reads buffer row 539 and row 539 reads buffer row 0.
    const uint8_t* source = rgba + static_cast<size_t>(height - 1 - row) * width * 4;
    uint8_t* target = image.rgb.data() + static_cast<size_t>(row) * width * 3;
    for (int x = 0; x < width; x++) {
      target[x * 3 + 0] = source[x * 4 + 0];
      target[x * 3 + 1] = source[x * 4 + 1];
      target[x * 3 + 2] = source[x * 4 + 2];
    }
  }
  return image;
}

bool WritePpm(const char* path, const RgbImage& image) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  bool ok = std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height) > 0 &&
            std::fwrite(image.rgb.data(), 1, image.rgb.size(), file) == image.rgb.size();
  // The file is closed even after a failed write, and the close result counts because buffered
  // bytes may be written only then.
  return std::fclose(file) == 0 && ok;
}

// Reads one header number, skipping whitespace and '#' comment lines.
bool ReadHeaderNumber(FILE* file, int* value) {
  int c = std::fgetc(file);
  while (c != EOF) {
    // The inner loop stops on the newline, which the next pass skips as whitespace.
    if (c == '#') {
      while (c != EOF && c != '\n') c = std::fgetc(file);
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      c = std::fgetc(file);
    } else {
      break;
    }
  }
  if (c < '0' || c > '9') return false;
  long number = 0;
  while (c >= '0' && c <= '9') {
    number = number * 10 + (c - '0');
    // Testing after each digit keeps the product small enough for a 32-bit long; 1000000 itself is
    // accepted.
    if (number > 1000000) return false;
    c = std::fgetc(file);
  }
  *value = static_cast<int>(number);
  return true;  // the one whitespace byte after the number has been consumed
}

bool ReadPpm(const char* path, RgbImage* image) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  int maxval = 0;
  // The && chain reads the fields in file order and stops at the first bad one. A maxval of 255
  // means one byte per sample.
  bool ok = std::fgetc(file) == 'P' && std::fgetc(file) == '6' && ReadHeaderNumber(file, &image->width) &&
            ReadHeaderNumber(file, &image->height) && ReadHeaderNumber(file, &maxval) && maxval == 255;
  if (ok) {
    image->rgb.resize(static_cast<size_t>(image->width) * image->height * 3);
    ok = std::fread(image->rgb.data(), 1, image->rgb.size(), file) == image->rgb.size();
  }
  std::fclose(file);
  return ok;
}
}  // namespace

::testing::AssertionResult MatchesGolden(const char* name, const uint8_t* rgba, int width, int height) {
  if (rgba == nullptr || width <= 0 || height <= 0) return ::testing::AssertionFailure() << "no buffer to compare";
  char golden_path[PathBytes];
  if (!BuildPath(golden_path, VARNHOLT_SOURCE_DIR "/tests/golden", name, ".ppm"))
    return ::testing::AssertionFailure() << "golden path too long";
  RgbImage actual = FromFrame(rgba, width, height);

  // Handled before the golden is read, so a golden that does not exist yet can be created.
  if (UpdateRequested()) {
    if (!WritePpm(golden_path, actual)) return ::testing::AssertionFailure() << "cannot write " << golden_path;
    return ::testing::AssertionSuccess() << "rewrote " << golden_path;
  }

  const char* directory = OutputDirectory();
  char actual_path[PathBytes], diff_path[PathBytes];
  if (!BuildPath(actual_path, directory, name, ".actual.ppm") || !BuildPath(diff_path, directory, name, ".diff.ppm"))
    return ::testing::AssertionFailure() << "output path too long";

  RgbImage golden;
  if (!ReadPpm(golden_path, &golden)) {
    WritePpm(actual_path, actual);
    return ::testing::AssertionFailure() << "cannot read golden " << golden_path << " (drawn image in " << actual_path
                                         << "; VARNHOLT_UPDATE_GOLDEN=1 writes it)";
  }
  // The loop below indexes both images with one offset, so unequal sizes must return here.
  if (golden.width != width || golden.height != height) {
    WritePpm(actual_path, actual);
    return ::testing::AssertionFailure() << "golden " << name << " is " << golden.width << "x" << golden.height
                                         << ", the buffer " << width << "x" << height;
  }

  // The diff image: differing pixels red, the rest a dimmed copy of the golden for orientation.
  RgbImage diff = golden;
  long differing = 0;
  for (size_t i = 0; i < golden.rgb.size(); i += 3) {
    bool same = std::memcmp(&golden.rgb[i], &actual.rgb[i], 3) == 0;
    if (same) {
      // Quartering caps matching pixels at 63 (200 becomes 50), so none can look like the full red
      // mark.
      for (int c = 0; c < 3; c++) diff.rgb[i + c] = static_cast<uint8_t>(golden.rgb[i + c] / 4);
    } else {
      differing++;
      diff.rgb[i] = 255;
      diff.rgb[i + 1] = 0;
      diff.rgb[i + 2] = 0;
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  WritePpm(actual_path, actual);
  WritePpm(diff_path, diff);
  return ::testing::AssertionFailure() << differing << " pixels differ from golden " << name << " (see " << actual_path
                                       << " and " << diff_path << ")";
}

::testing::AssertionResult ScreenMatchesGolden(const char* name) {
  return MatchesGolden(name, App.ScreenBuffer, App.LogicalWidth, App.LogicalHeight);
}
