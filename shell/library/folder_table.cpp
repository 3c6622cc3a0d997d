// The growing storage of the folder listing: one block of names, and an offset and a flag per entry.
#include "shell/library/folder_table.h"

#include <cstdlib>
#include <cstring>

#include "common/utf8.h"

namespace {

constexpr int32_t FirstEntryRoom = 4096;       // entry numbers 0..4095 before the first growth
constexpr uint32_t FirstNameRoom = 64 * 1024;  // room for about 4,000 names of a camera's length

int64_t memory_cap = -1;

// Whether the storage may become `bytes` larger than it is.
bool MayGrowBy(const FolderTable& table, int64_t bytes) {
  return memory_cap < 0 || FolderTableBytes(table) + bytes <= memory_cap;
}

// Room for at least `entries` entry numbers (element 0 included); 1 on success, and nothing changes on
// failure. Grows by half again, never past the limit's entry numbers.
int GrowEntries(FolderTable* table, int32_t entries) {
  if (entries <= table->entryRoom) return 1;
  if (entries > FolderEntryLimit + 1) return 0;
  int64_t room = table->entryRoom > 0 ? table->entryRoom : FirstEntryRoom;
  while (room < entries) room += room / 2;
  if (room > FolderEntryLimit + 1) room = FolderEntryLimit + 1;
  if (!MayGrowBy(*table, (room - table->entryRoom) * static_cast<int64_t>(sizeof(uint32_t) + 1))) return 0;
  // Each array is kept as soon as it has grown: a failure of the second leaves the first larger than the
  // room, which is harmless; the room only counts what both hold.
  uint32_t* starts =
      static_cast<uint32_t*>(std::realloc(table->nameStart, static_cast<size_t>(room) * sizeof(uint32_t)));
  if (!starts) return 0;
  table->nameStart = starts;
  int8_t* flags = static_cast<int8_t*>(std::realloc(table->fileFlags, static_cast<size_t>(room)));
  if (!flags) return 0;
  table->fileFlags = flags;
  table->entryRoom = static_cast<int32_t>(room);
  return 1;
}

// Room for at least `bytes` bytes of names; 1 on success, and nothing changes on failure.
int GrowNames(FolderTable* table, uint64_t bytes) {
  if (bytes <= table->nameRoom) return 1;
  // The limit's entries with the longest names; an offset must also fit its 32 bits.
  constexpr uint64_t MostBytes = static_cast<uint64_t>(FolderEntryLimit) * FolderNameBytes;
  if (bytes > MostBytes) return 0;
  uint64_t room = table->nameRoom > 0 ? table->nameRoom : FirstNameRoom;
  while (room < bytes) room += room / 2;
  if (room > MostBytes) room = MostBytes;
  if (!MayGrowBy(*table, static_cast<int64_t>(room) - table->nameRoom)) return 0;
  char* block = static_cast<char*>(std::realloc(table->nameBlock, static_cast<size_t>(room)));
  if (!block) return 0;
  table->nameBlock = block;
  table->nameRoom = static_cast<uint32_t>(room);
  return 1;
}

static_assert(static_cast<uint64_t>(FolderEntryLimit) * FolderNameBytes < 0xFFFFFFFFull,
              "name offsets are 32 bits");

// Never reset: see FolderTableChanges.
uint32_t table_changes = 1;
}  // namespace

uint32_t FolderTableChanges() { return table_changes; }

int ReserveFolderTable(FolderTable* table, int32_t entries, uint32_t name_bytes) {
  table_changes++;
  if (!GrowEntries(table, FirstEntryRoom) || !GrowNames(table, FirstNameRoom)) {
    ReleaseFolderTable(table);
    return 0;
  }
  // The head start is only a wish: without it the table grows as it fills.
  GrowEntries(table, entries < FolderEntryLimit + 1 ? entries : FolderEntryLimit + 1);
  GrowNames(table, name_bytes);
  return 1;
}

void ReleaseFolderTable(FolderTable* table) {
  table_changes++;
  std::free(table->nameBlock);
  std::free(table->nameStart);
  std::free(table->fileFlags);
  *table = FolderTable{};
}

int FolderTableReady(const FolderTable& table) {
  return table.nameBlock && table.nameStart && table.fileFlags && table.entryRoom > 0 ? 1 : 0;
}

const char* EntryName(const FolderTable& table, int32_t entry) {
  if (entry < 1 || entry > table.held || !FolderTableReady(table)) return "";
  return table.nameBlock + table.nameStart[entry];
}

int32_t EntryIsFile(const FolderTable& table, int32_t entry) {
  if (entry < 1 || entry > table.held || !FolderTableReady(table)) return 0;
  return table.fileFlags[entry];
}

int AppendEntry(FolderTable* table, const char* name, int32_t is_file) {
  table_changes++;
  if (table->held >= FolderEntryLimit) return 0;
  // A name is at most 259 bytes as the platform returns it; a longer one is cut as the old fixed slots cut it,
  // but never inside a letter.
  const void* end = std::memchr(name, 0, FolderNameBytes - 1);
  const size_t length =
      end ? static_cast<size_t>(static_cast<const char*>(end) - name) : Utf8KeepWhole(name, FolderNameBytes - 1);
  const int32_t entry = table->held + 1;
  if (!GrowEntries(table, entry + 1)) return 0;
  if (!GrowNames(table, static_cast<uint64_t>(table->nameBytes) + length + 1)) return 0;
  char* place = table->nameBlock + table->nameBytes;
  std::memcpy(place, name, length);
  place[length] = 0;
  table->nameStart[entry] = table->nameBytes;
  table->fileFlags[entry] = static_cast<int8_t>(is_file ? 1 : 0);
  table->nameBytes += static_cast<uint32_t>(length + 1);
  table->held = entry;
  return 1;
}

int64_t FolderTableBytes(const FolderTable& table) {
  return static_cast<int64_t>(table.nameRoom) + static_cast<int64_t>(table.entryRoom) * (sizeof(uint32_t) + 1);
}

void CapFolderTableMemory(int64_t bytes) { memory_cap = bytes; }
