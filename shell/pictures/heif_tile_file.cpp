#include "shell/pictures/heif_tile_file.h"

#include <cstddef>

namespace {

// Property indices of a version 0 association list are 7 bits wide.
constexpr size_t MostProperties = 127;

void Put32(std::vector<uint8_t>* out, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  out->insert(out->end(), bytes, bytes + 4);
}

void Put16(std::vector<uint8_t>* out, uint32_t value) {
  out->push_back(static_cast<uint8_t>(value >> 8));
  out->push_back(static_cast<uint8_t>(value));
}

void PutType(std::vector<uint8_t>* out, const char* type) { out->insert(out->end(), type, type + 4); }

// Starts a box (its size written by End); a full box has its version and flags behind the type.
size_t Begin(std::vector<uint8_t>* out, const char* type, int version = -1) {
  const size_t at = out->size();
  Put32(out, 0);
  PutType(out, type);
  if (version >= 0) Put32(out, static_cast<uint32_t>(version) << 24);
  return at;
}

void End(std::vector<uint8_t>* out, size_t at) {
  const uint32_t size = static_cast<uint32_t>(out->size() - at);
  for (int i = 0; i < 4; i++) (*out)[at + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
}

}  // namespace

bool TileAsFile(const HevcStream& tile, std::vector<uint8_t>* file) {
  file->clear();
  const size_t count = tile.essential.size();
  if (count == 0 || count > MostProperties || tile.properties.empty() || tile.dataAt > tile.bytes.size())
    return false;
  const size_t data_bytes = tile.bytes.size() - tile.dataAt;
  if (data_bytes > 0x7FFFFFFFu - (1u << 20) || tile.properties.size() > (1u << 20)) return false;
  std::vector<uint8_t>& out = *file;
  const size_t ftyp = Begin(&out, "ftyp");
  PutType(&out, "heic");
  Put32(&out, 0);
  PutType(&out, "mif1");
  PutType(&out, "heic");
  End(&out, ftyp);
  const size_t meta = Begin(&out, "meta", 0);
  const size_t hdlr = Begin(&out, "hdlr", 0);
  Put32(&out, 0);
  PutType(&out, "pict");
  for (int i = 0; i < 3; i++) Put32(&out, 0);
  out.push_back(0);
  End(&out, hdlr);
  const size_t pitm = Begin(&out, "pitm", 0);
  Put16(&out, 1);
  End(&out, pitm);
  const size_t iinf = Begin(&out, "iinf", 0);
  Put16(&out, 1);
  const size_t infe = Begin(&out, "infe", 2);
  Put16(&out, 1);  // the item
  Put16(&out, 0);  // no protection
  PutType(&out, "hvc1");
  out.push_back(0);
  End(&out, infe);
  End(&out, iinf);
  // The data's place in the file: one extent of 4-byte offset and length, the offset filled in below.
  const size_t iloc = Begin(&out, "iloc", 0);
  out.push_back(0x44);
  out.push_back(0x00);
  Put16(&out, 1);
  Put16(&out, 1);
  Put16(&out, 0);
  Put16(&out, 1);
  const size_t offset_at = out.size();
  Put32(&out, 0);
  Put32(&out, static_cast<uint32_t>(data_bytes));
  End(&out, iloc);
  const size_t iprp = Begin(&out, "iprp");
  const size_t ipco = Begin(&out, "ipco");
  out.insert(out.end(), tile.properties.begin(), tile.properties.end());
  End(&out, ipco);
  const size_t ipma = Begin(&out, "ipma", 0);
  Put32(&out, 1);
  Put16(&out, 1);
  out.push_back(static_cast<uint8_t>(count));
  for (size_t p = 0; p < count; p++)
    out.push_back(static_cast<uint8_t>((tile.essential[p] ? 0x80 : 0) | (p + 1)));
  End(&out, ipma);
  End(&out, iprp);
  End(&out, meta);
  const size_t mdat = Begin(&out, "mdat");
  const uint32_t data_offset = static_cast<uint32_t>(out.size());
  for (int i = 0; i < 4; i++) out[offset_at + i] = static_cast<uint8_t>(data_offset >> (24 - 8 * i));
  out.insert(out.end(), tile.bytes.begin() + static_cast<std::ptrdiff_t>(tile.dataAt), tile.bytes.end());
  End(&out, mdat);
  return true;
}
