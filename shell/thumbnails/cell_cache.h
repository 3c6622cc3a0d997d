#pragma once
// Finished thumbnail cells, kept so that a page shown before appears without opening a file. A cell is
// known by the picture's full path, the file's size and last-write time, and the cell size: a file
// written since gets a new key and is decoded anew, and its old cell ages out. Bounded in bytes; the
// least recently used cells leave first. Cells that could not be read are kept too (they cost only their
// key), so a broken file is not opened again on every page turn until it changes.
//
// Used by the main thread only.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "shell/thumbnails/cell_decode.h"

struct CellKey {
  std::string path;
  int64_t size = 0;
  int64_t writeTime = 0;
  int32_t cellSize = 0;
};

// One string that holds every part of a key; two keys are equal exactly when their strings are.
std::string CellKeyText(const CellKey& key);

class CellCache {
 public:
  explicit CellCache(int64_t byte_limit);

  // The cell, marked as used just now; null when it is not kept.
  std::shared_ptr<const CellPixels> Find(const std::string& key);
  // Keeps the cell (replacing one of the same key), then lets the least recently used cells go until the
  // total fits the limit again. A cell larger than the whole limit is not kept.
  void Insert(const std::string& key, std::shared_ptr<const CellPixels> cell);
  void Clear();

  int64_t Bytes() const { return bytes_; }
  int64_t Limit() const { return limit_; }
  size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<const CellPixels> cell;
    int64_t bytes;
  };
  static int64_t CostOf(const std::string& key, const CellPixels& cell);

  int64_t limit_;
  int64_t bytes_ = 0;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};
