#include "shell/pictures/heif_grid_streams.h"

#include <cstring>

#include "shell/pictures/isobmff_header.h"

namespace {

// More boxes than any real picture's header holds.
constexpr int MostBoxes = 4 * static_cast<int>(IsoBmffMaxTiles) + 4096;
// The parameter sets of one tile: a few hundred bytes in practice; its properties' boxes take no more.
constexpr int64_t MostHeaderBytes = 64 << 10;
// A tile's properties: its decoder configuration, size, colours and perhaps a few more; all tiles' together
// a few kilobytes in practice.
constexpr size_t MostOwnProperties = 16;
constexpr int64_t MostPropertyBytes = 4 << 20;

struct Box {
  char type[4];
  int64_t payload;  // offset of what follows the header
  int64_t end;      // offset just past the box
};

// The whole file in memory, with reads that fail instead of passing its end.
struct Bytes {
  const uint8_t* data;
  int64_t size;
  bool Has(int64_t at, int64_t count) const { return at >= 0 && count >= 0 && at <= size && count <= size - at; }
  uint32_t U(int64_t at, int width) const {  // width 0, 1, 2, 4 or 8 (the low 32 bits kept; see Wide)
    uint32_t value = 0;
    for (int i = 0; i < width; i++) value = (value << 8) | data[at + i];
    return value;
  }
};

bool NextBox(const Bytes& bytes, int64_t* at, int64_t limit, Box* box) {
  if (limit > bytes.size || !bytes.Has(*at, 8) || *at + 8 > limit) return false;
  uint64_t length = bytes.U(*at, 4);
  int64_t payload = *at + 8;
  if (length == 1) {
    if (!bytes.Has(*at + 8, 8) || *at + 16 > limit) return false;
    length = (static_cast<uint64_t>(bytes.U(*at + 8, 4)) << 32) | bytes.U(*at + 12, 4);
    payload += 8;
  } else if (length == 0) {
    length = static_cast<uint64_t>(limit - *at);
  }
  if (length < static_cast<uint64_t>(payload - *at) || length > static_cast<uint64_t>(limit - *at)) return false;
  std::memcpy(box->type, bytes.data + *at + 4, 4);
  box->payload = payload;
  box->end = *at + static_cast<int64_t>(length);
  *at = box->end;
  return true;
}

bool Is(const Box& box, const char* type) { return std::memcmp(box.type, type, 4) == 0; }

bool Child(const Bytes& bytes, int64_t from, int64_t limit, const char* type, Box* found, int* budget) {
  for (int64_t at = from; at < limit && (*budget)-- > 0;) {
    if (!NextBox(bytes, &at, limit, found)) return false;
    if (Is(*found, type)) return true;
  }
  return false;
}

// A field read within a box's end; *at moves past it.
bool Field(const Bytes& bytes, int64_t* at, int64_t end, int width, uint64_t* value) {
  if (*at + width > end || !bytes.Has(*at, width)) return false;
  uint64_t v = 0;
  for (int i = 0; i < width; i++) v = (v << 8) | bytes.data[*at + i];
  *value = v;
  *at += width;
  return true;
}

struct Item {
  uint32_t id = 0;
  char type[4] = {0, 0, 0, 0};
  bool located = false;
  int method = 0;  // iloc construction method: 0 the file, 1 the idat box
  int64_t extentsAt = 0, extentCount = 0, baseOffset = 0;
  int offsetSize = 0, lengthSize = 0, indexSize = 0;
  int64_t hvcc = -1;  // the property's box offset, -1 for none
  std::vector<int64_t> properties;  // every associated property's box offset, in the association order
  std::vector<uint8_t> essential;
  bool manyProperties = false;
};

Item* Find(std::vector<Item>& items, uint32_t id) {
  for (Item& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

// The tile's property boxes copied whole into stream, with their essential flags; none at all when one cannot
// be read or they hold more than a tile's properties do.
void OwnProperties(const Bytes& bytes, int64_t ipco_end, const Item& tile, int64_t* room, HevcStream* stream) {
  stream->properties.clear();
  stream->essential.clear();
  for (size_t p = 0; p < tile.properties.size(); p++) {
    Box box;
    int64_t at = tile.properties[p];
    const int64_t held = static_cast<int64_t>(stream->properties.size());
    if (!NextBox(bytes, &at, ipco_end, &box) || box.end - tile.properties[p] > MostHeaderBytes - held ||
        box.end - tile.properties[p] > *room - held) {
      stream->properties.clear();
      stream->essential.clear();
      return;
    }
    stream->properties.insert(stream->properties.end(), bytes.data + tile.properties[p], bytes.data + box.end);
    stream->essential.push_back(tile.essential[p]);
  }
  *room -= static_cast<int64_t>(stream->properties.size());
}

// The grid item's description: version 0, flags (bit 0: 32-bit sizes), rows and columns less one, then the
// output width and height. Read from its first extent, in the file or in the idat box.
bool ReadCanvas(const Bytes& bytes, int64_t iloc_end, const Box* idat, const Item& grid, GridCanvas* canvas) {
  if (!grid.located || grid.baseOffset < 0 || grid.extentCount < 1 || (grid.method == 1 && !idat) ||
      (grid.method != 0 && grid.method != 1))
    return false;
  int64_t e_at = grid.extentsAt;
  uint64_t index = 0, offset = 0, length = 0;
  if (!Field(bytes, &e_at, iloc_end, grid.indexSize, &index) ||
      !Field(bytes, &e_at, iloc_end, grid.offsetSize, &offset) ||
      !Field(bytes, &e_at, iloc_end, grid.lengthSize, &length))
    return false;
  const int64_t origin = grid.method == 1 ? idat->payload : 0;
  const int64_t room = grid.method == 1 ? idat->end : bytes.size;
  if (offset > static_cast<uint64_t>(bytes.size)) return false;
  const uint64_t start = static_cast<uint64_t>(origin) + static_cast<uint64_t>(grid.baseOffset) + offset;
  if (start > static_cast<uint64_t>(room)) return false;
  const int64_t end = length == 0 || length > static_cast<uint64_t>(room) - start
                          ? room
                          : static_cast<int64_t>(start + length);
  int64_t at = static_cast<int64_t>(start);
  uint64_t version = 0, flags = 0, rows = 0, columns = 0, width = 0, height = 0;
  if (!Field(bytes, &at, end, 1, &version) || version != 0 || !Field(bytes, &at, end, 1, &flags) ||
      !Field(bytes, &at, end, 1, &rows) || !Field(bytes, &at, end, 1, &columns))
    return false;
  const int field = (flags & 1) ? 4 : 2;
  if (!Field(bytes, &at, end, field, &width) || !Field(bytes, &at, end, field, &height)) return false;
  canvas->known = true;
  canvas->width = static_cast<uint32_t>(width);
  canvas->height = static_cast<uint32_t>(height);
  return true;
}

}  // namespace

GridStreamsOutcome ReadGridStreams(const uint8_t* data, int64_t size, std::vector<HevcStream>* streams,
                                   GridCanvas* canvas) {
  streams->clear();
  if (canvas) *canvas = GridCanvas{};
  const Bytes bytes = {data, size};
  int budget = MostBoxes;
  // 1. The meta box and its children.
  Box meta, pitm, iinf, iref, iloc, iprp, ipco, ipma, idat;
  if (!Child(bytes, 0, size, "meta", &meta, &budget)) return GridStreamsNone;
  const int64_t children = meta.payload + 4;
  int b = budget;
  if (!Child(bytes, children, meta.end, "pitm", &pitm, &b)) return GridStreamsNone;
  b = budget;
  if (!Child(bytes, children, meta.end, "iinf", &iinf, &b)) return GridStreamsNone;
  b = budget;
  if (!Child(bytes, children, meta.end, "iref", &iref, &b)) return GridStreamsNone;
  b = budget;
  if (!Child(bytes, children, meta.end, "iloc", &iloc, &b)) return GridStreamsNone;
  b = budget;
  if (!Child(bytes, children, meta.end, "iprp", &iprp, &b)) return GridStreamsNone;
  b = budget;
  if (!Child(bytes, iprp.payload, iprp.end, "ipco", &ipco, &b)) return GridStreamsNone;
  b = budget;
  if (!Child(bytes, iprp.payload, iprp.end, "ipma", &ipma, &b)) return GridStreamsNone;
  b = budget;
  const bool has_idat = Child(bytes, children, meta.end, "idat", &idat, &b);
  uint64_t v = 0;
  int64_t at = pitm.payload;
  if (!Field(bytes, &at, pitm.end, 1, &v)) return GridStreamsNone;
  at = pitm.payload + 4;
  uint64_t primary = 0;
  if (!Field(bytes, &at, pitm.end, v == 0 ? 2 : 4, &primary)) return GridStreamsNone;
  // 2. The items and their types (infe of version 2 or 3).
  std::vector<Item> items;
  at = iinf.payload;
  if (!Field(bytes, &at, iinf.end, 1, &v)) return GridStreamsNone;
  at = iinf.payload + 4 + (v == 0 ? 2 : 4);
  for (Box infe; at < iinf.end && budget-- > 0;) {
    if (!NextBox(bytes, &at, iinf.end, &infe)) return GridStreamsNone;
    int64_t f = infe.payload;
    uint64_t version = 0, id = 0, protection = 0;
    if (!Is(infe, "infe") || !Field(bytes, &f, infe.end, 1, &version) || version < 2) continue;
    f = infe.payload + 4;
    if (!Field(bytes, &f, infe.end, version >= 3 ? 4 : 2, &id) || !Field(bytes, &f, infe.end, 2, &protection) ||
        f + 4 > infe.end)
      return GridStreamsNone;
    if (items.size() >= IsoBmffMaxTiles + 64) return GridStreamsHostile;
    Item item;
    item.id = static_cast<uint32_t>(id);
    std::memcpy(item.type, data + f, 4);
    items.push_back(item);
  }
  Item* grid = Find(items, static_cast<uint32_t>(primary));
  if (!grid || std::memcmp(grid->type, "grid", 4) != 0) return GridStreamsNone;
  // 3. The grid's tiles (iref dimg), each an HEVC item of the file.
  std::vector<uint32_t> tiles;
  at = iref.payload;
  if (!Field(bytes, &at, iref.end, 1, &v)) return GridStreamsNone;
  const int id_width = v >= 1 ? 4 : 2;
  at = iref.payload + 4;
  for (Box reference; at < iref.end && budget-- > 0;) {
    if (!NextBox(bytes, &at, iref.end, &reference)) return GridStreamsNone;
    int64_t f = reference.payload;
    uint64_t from = 0, count = 0, to = 0;
    if (!Field(bytes, &f, reference.end, id_width, &from)) return GridStreamsNone;
    if (!Is(reference, "dimg") || from != primary) continue;
    if (!Field(bytes, &f, reference.end, 2, &count)) return GridStreamsNone;
    if (tiles.size() + count > IsoBmffMaxTiles) return GridStreamsHostile;
    for (uint64_t i = 0; i < count; i++) {
      if (!Field(bytes, &f, reference.end, id_width, &to)) return GridStreamsHostile;
      tiles.push_back(static_cast<uint32_t>(to));
    }
  }
  if (tiles.empty()) return GridStreamsHostile;
  for (uint32_t id : tiles)
    if (!Find(items, id)) return GridStreamsHostile;  // a reference to no item
  // 4. Where each item's data lies (iloc).
  at = iloc.payload;
  uint64_t iloc_version = 0, sizes = 0, more_sizes = 0, count = 0;
  if (!Field(bytes, &at, iloc.end, 1, &iloc_version) || iloc_version > 2) return GridStreamsNone;
  at = iloc.payload + 4;
  if (!Field(bytes, &at, iloc.end, 1, &sizes) || !Field(bytes, &at, iloc.end, 1, &more_sizes) ||
      !Field(bytes, &at, iloc.end, iloc_version < 2 ? 2 : 4, &count))
    return GridStreamsNone;
  const int offset_size = static_cast<int>(sizes >> 4), length_size = static_cast<int>(sizes & 15);
  const int base_size = static_cast<int>(more_sizes >> 4);
  const int index_size = iloc_version >= 1 ? static_cast<int>(more_sizes & 15) : 0;
  for (int s : {offset_size, length_size, base_size, index_size})
    if (s != 0 && s != 4 && s != 8) return GridStreamsNone;
  for (uint64_t i = 0; i < count && budget-- > 0; i++) {
    uint64_t id = 0, method = 0, reference = 0, base = 0, extents = 0;
    if (!Field(bytes, &at, iloc.end, iloc_version < 2 ? 2 : 4, &id)) return GridStreamsHostile;
    if (iloc_version >= 1 && !Field(bytes, &at, iloc.end, 2, &method)) return GridStreamsHostile;
    if (!Field(bytes, &at, iloc.end, 2, &reference) || !Field(bytes, &at, iloc.end, base_size, &base) ||
        !Field(bytes, &at, iloc.end, 2, &extents))
      return GridStreamsHostile;
    const int64_t extent_bytes = static_cast<int64_t>(extents) * (index_size + offset_size + length_size);
    if (extent_bytes > iloc.end - at) return GridStreamsHostile;
    Item* item = Find(items, static_cast<uint32_t>(id));
    if (item) {
      item->located = true;
      item->method = static_cast<int>(method & 15);
      item->extentsAt = at;
      item->extentCount = static_cast<int64_t>(extents);
      item->baseOffset = base > static_cast<uint64_t>(size) ? -1 : static_cast<int64_t>(base);
      item->offsetSize = offset_size;
      item->lengthSize = length_size;
      item->indexSize = index_size;
      if (reference != 0) item->method = -1;  // data in another file
    }
    at += extent_bytes;
  }
  // The grid's own size, whatever its tiles are coded in; then only a grid of HEVC tiles is read on.
  if (canvas) ReadCanvas(bytes, iloc.end, has_idat ? &idat : nullptr, *grid, canvas);
  for (uint32_t id : tiles)
    if (std::memcmp(Find(items, id)->type, "hvc1", 4) != 0) return GridStreamsNone;
  // 5. Each tile's decoder configuration (its hvcC property).
  std::vector<int64_t> properties;  // offsets of ipco's boxes, from index 1
  std::vector<bool> hvcc_boxes;
  at = ipco.payload;
  for (Box property; at < ipco.end && budget-- > 0;) {
    const int64_t start = at;
    if (!NextBox(bytes, &at, ipco.end, &property)) return GridStreamsNone;
    properties.push_back(start);
    hvcc_boxes.push_back(Is(property, "hvcC"));
  }
  at = ipma.payload;
  uint64_t ipma_version = 0, ipma_flags = 0, entries = 0;
  if (!Field(bytes, &at, ipma.end, 1, &ipma_version) || !Field(bytes, &at, ipma.end, 3, &ipma_flags) ||
      !Field(bytes, &at, ipma.end, 4, &entries))
    return GridStreamsNone;
  for (uint64_t e = 0; e < entries && budget-- > 0; e++) {
    uint64_t id = 0, associations = 0, index = 0;
    if (!Field(bytes, &at, ipma.end, ipma_version >= 1 ? 4 : 2, &id) || !Field(bytes, &at, ipma.end, 1, &associations))
      return GridStreamsNone;
    Item* item = Find(items, static_cast<uint32_t>(id));
    for (uint64_t a = 0; a < associations; a++) {
      if (!Field(bytes, &at, ipma.end, (ipma_flags & 1) ? 2 : 1, &index)) return GridStreamsNone;
      const bool essential = (index & ((ipma_flags & 1) ? 0x8000 : 0x80)) != 0;
      index &= (ipma_flags & 1) ? 0x7FFF : 0x7F;
      if (!item || index < 1 || index > properties.size()) continue;
      if (hvcc_boxes[index - 1]) item->hvcc = properties[index - 1];
      // Kept for the tile's file of its own; an item of more properties than any tile holds gets none.
      if (item->properties.size() >= MostOwnProperties) item->manyProperties = true;
      if (item->manyProperties) continue;
      item->properties.push_back(properties[index - 1]);
      item->essential.push_back(essential ? 1 : 0);
    }
  }
  // 6. The streams: parameter sets, then the data, each NAL unit behind its 4-byte length as the data holds it.
  int64_t total = 0, property_room = MostPropertyBytes;
  const int64_t most_total = 2 * size + static_cast<int64_t>(tiles.size()) * MostHeaderBytes;
  streams->resize(tiles.size());
  for (size_t t = 0; t < tiles.size(); t++) {
    const Item& tile = *Find(items, tiles[t]);
    std::vector<uint8_t>& out = (*streams)[t].bytes;
    if (!tile.located || tile.baseOffset < 0) return GridStreamsHostile;
    if (tile.hvcc < 0 || (tile.method != 0 && tile.method != 1) || (tile.method == 1 && !has_idat))
      return GridStreamsNone;
    Box hvcc;
    int64_t h = tile.hvcc;
    if (!NextBox(bytes, &h, ipco.end, &hvcc)) return GridStreamsNone;
    int64_t f = hvcc.payload + 22;  // the fixed fields before the arrays
    uint64_t arrays = 0;
    if (!Field(bytes, &f, hvcc.end, 1, &arrays)) return GridStreamsNone;
    for (uint64_t a = 0; a < arrays; a++) {
      uint64_t kind = 0, units = 0;
      if (!Field(bytes, &f, hvcc.end, 1, &kind) || !Field(bytes, &f, hvcc.end, 2, &units)) return GridStreamsNone;
      for (uint64_t u = 0; u < units; u++) {
        uint64_t length = 0;
        if (!Field(bytes, &f, hvcc.end, 2, &length) || length > static_cast<uint64_t>(hvcc.end - f))
          return GridStreamsNone;
        if (out.size() + 4 + length > static_cast<uint64_t>(MostHeaderBytes)) return GridStreamsNone;
        const uint8_t prefix[4] = {0, 0, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
        out.insert(out.end(), prefix, prefix + 4);
        out.insert(out.end(), data + f, data + f + length);
        f += static_cast<int64_t>(length);
      }
    }
    (*streams)[t].dataAt = out.size();
    if (!tile.manyProperties) OwnProperties(bytes, ipco.end, tile, &property_room, &(*streams)[t]);
    const int64_t origin = tile.method == 1 ? idat.payload : 0;
    const int64_t room = tile.method == 1 ? idat.end : size;
    int64_t e_at = tile.extentsAt;
    for (int64_t e = 0; e < tile.extentCount; e++) {
      uint64_t index = 0, offset = 0, length = 0;
      Field(bytes, &e_at, iloc.end, tile.indexSize, &index);
      Field(bytes, &e_at, iloc.end, tile.offsetSize, &offset);
      Field(bytes, &e_at, iloc.end, tile.lengthSize, &length);
      if (length == 0) return GridStreamsNone;  // "to the end of the file": left to the library
      const uint64_t start = static_cast<uint64_t>(origin) + static_cast<uint64_t>(tile.baseOffset) + offset;
      if (offset > static_cast<uint64_t>(size) || start > static_cast<uint64_t>(room) ||
          length > static_cast<uint64_t>(room) - start)
        return GridStreamsHostile;  // data outside the file
      total += static_cast<int64_t>(length) + static_cast<int64_t>(out.size());
      if (total > most_total) return GridStreamsHostile;
      out.insert(out.end(), data + start, data + start + length);
    }
  }
  return GridStreamsRead;
}
