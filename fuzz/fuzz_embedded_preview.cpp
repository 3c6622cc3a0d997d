// A cell drawn from the previews a file embeds, with any file contents (as a JPEG or, by the first byte, a
// TIFF): it must read nothing outside what the file gives, and either refuse (an empty cell) or give a cell from
// a preview whose samples match its size and are no more than the cell draws.
#include <cstdint>
#include <vector>

#include "fuzz/fuzzed_file.h"
#include "shell/library/fake/fake_files.h"
#include "shell/pictures/decode_picture_file.h"
#include "shell/thumbnails/preview_cell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = size > 0 && (data[0] & 1) && data[0] != 0xFF ? "D:\\fuzz\\scan.tif" : "D:\\fuzz\\photo.jpg";
  ResetFakeFiles();
  FakeAddFile(path, std::vector<uint8_t>(data, data + size));
  // The last byte picks the cell: 20 to 400 pixels.
  const int32_t cell_size = size > 0 ? 20 + (data[size - 1] % 39) * 10 : 140;
  CellPixels cell;
  const int used = DecodePreviewCell(path, ProbePictureFile(path), cell_size, &cell);
  if (used) {
    Require(used == 1 && cell.loaded == 1 && cell.fromPreview == 1, "a cell from a preview says so");
    Require(cell.columns > 0 && cell.rows > 0 &&
                cell.rgb.size() == static_cast<size_t>(cell.columns) * cell.rows * 3,
            "the samples are the cell's size");
    Require(cell.columns <= cell_size / 2 + 1 && cell.rows <= cell_size / 2 + 1, "no more samples than the cell draws");
  } else {
    Require(cell.loaded == 0 && cell.rgb.empty() && cell.fromPreview == 0, "a refusal leaves the cell empty");
  }
  return 0;
}
