#include "shell/thumbnails/cell_cache.h"

#include <cstdio>

std::string CellKeyText(const CellKey& key) {
  // The numbers come first and are fixed in form, so no path can make two different keys read alike.
  char numbers[80];
  std::snprintf(numbers, sizeof numbers, "%lld|%lld|%d|", static_cast<long long>(key.size),
                static_cast<long long>(key.writeTime), static_cast<int>(key.cellSize));
  return std::string(numbers) + key.path;
}

CellCache::CellCache(int64_t byte_limit) : limit_(byte_limit > 0 ? byte_limit : 0) {}

int64_t CellCache::CostOf(const std::string& key, const CellPixels& cell) {
  // The samples, the key twice (list and index) and a fixed allowance for the nodes and the record.
  return static_cast<int64_t>(cell.rgb.capacity()) + 2 * static_cast<int64_t>(key.size()) + 160;
}

std::shared_ptr<const CellPixels> CellCache::Find(const std::string& key) {
  auto found = index_.find(key);
  if (found == index_.end()) return nullptr;
  entries_.splice(entries_.begin(), entries_, found->second);
  return found->second->cell;
}

void CellCache::Insert(const std::string& key, std::shared_ptr<const CellPixels> cell) {
  if (!cell) return;
  auto found = index_.find(key);
  if (found != index_.end()) {
    bytes_ -= found->second->bytes;
    entries_.erase(found->second);
    index_.erase(found);
  }
  const int64_t cost = CostOf(key, *cell);
  if (cost > limit_) return;
  entries_.push_front(Entry{key, std::move(cell), cost});
  index_[key] = entries_.begin();
  bytes_ += cost;
  while (bytes_ > limit_ && !entries_.empty()) {
    bytes_ -= entries_.back().bytes;
    index_.erase(entries_.back().key);
    entries_.pop_back();
  }
}

void CellCache::Clear() {
  entries_.clear();
  index_.clear();
  bytes_ = 0;
}
