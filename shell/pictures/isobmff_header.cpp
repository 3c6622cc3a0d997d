#include "shell/pictures/isobmff_header.h"

#include <cstring>

#include "shell/pictures/picture_store_limit.h"

namespace {

// More boxes than the header of any real picture holds; a walk this long is not a picture.
constexpr int MaxBoxes = 4096;

struct Box {
  char type[4];
  int64_t payload;  // file offset of what follows the header
  int64_t end;      // file offset just past the box
};

// The box at *at inside [*, limit), and *at moved past it. False when the header cannot be read or the box
// does not fit its parent.
bool NextBox(WindowedReader& head, int64_t* at, int64_t limit, Box* box) {
  uint8_t header[16];
  if (*at + 8 > limit || !head.Read(*at, header, 8)) return false;
  uint64_t size = BigEndian32(header);
  int64_t payload = *at + 8;
  if (size == 1) {
    if (!head.Read(*at + 8, header + 8, 8)) return false;
    size = (static_cast<uint64_t>(BigEndian32(header + 8)) << 32) | BigEndian32(header + 12);
    payload += 8;
  } else if (size == 0) {
    size = static_cast<uint64_t>(limit - *at);  // to the end of the parent
  }
  if (size < static_cast<uint64_t>(payload - *at) || size > static_cast<uint64_t>(limit - *at)) return false;
  std::memcpy(box->type, header + 4, 4);
  box->payload = payload;
  box->end = *at + static_cast<int64_t>(size);
  *at = box->end;
  return true;
}

bool Is(const Box& box, const char* type) { return std::memcmp(box.type, type, 4) == 0; }

// The first child of type inside [from, limit).
bool FindChild(WindowedReader& head, int64_t from, int64_t limit, const char* type, Box* found, int* budget) {
  int64_t at = from;
  while (at < limit && (*budget)-- > 0) {
    if (!NextBox(head, &at, limit, found)) return false;
    if (Is(*found, type)) return true;
  }
  return false;
}

// The properties whose places the walk remembers (an ispe beyond them counts as none).
constexpr uint32_t MaxProperties = 512;

// The item ID field of a box whose version says 16 or 32 bits; *at moves past it.
bool ReadItemId(WindowedReader& head, int64_t* at, bool wide, uint32_t* id) {
  uint8_t field[4];
  if (!head.Read(*at, field, wide ? 4 : 2)) return false;
  *id = wide ? BigEndian32(field) : BigEndian16(field);
  *at += wide ? 4 : 2;
  return true;
}

// The item type (infe, version 2 or 3) of item inside iinf; false when it is not listed that way.
bool ItemType(WindowedReader& head, const Box& iinf, uint32_t item, char type[4], int* budget) {
  uint8_t version = 0;
  if (!head.Read(iinf.payload, &version, 1)) return false;
  int64_t at = iinf.payload + 4 + (version == 0 ? 2 : 4);  // version and flags, then the entry count
  Box infe;
  while (at < iinf.end && (*budget)-- > 0) {
    if (!NextBox(head, &at, iinf.end, &infe)) return false;
    if (!Is(infe, "infe")) continue;
    uint8_t infe_version = 0;
    if (!head.Read(infe.payload, &infe_version, 1) || infe_version < 2) continue;
    int64_t field_at = infe.payload + 4;
    uint32_t id = 0;
    if (!ReadItemId(head, &field_at, infe_version >= 3, &id)) return false;
    if (id != item) continue;
    return head.Read(field_at + 2, reinterpret_cast<uint8_t*>(type), 4);  // after the protection index
  }
  return false;
}

// The items that item references as its derivation's inputs (iref dimg), in order; false when iref cannot be
// read or lists more than the room.
bool DerivedFrom(WindowedReader& head, const Box& iref, uint32_t item, uint32_t* ids, uint32_t room,
                 uint32_t* count, int* budget) {
  *count = 0;
  uint8_t version = 0;
  if (!head.Read(iref.payload, &version, 1)) return false;
  const bool wide = version >= 1;
  int64_t at = iref.payload + 4;
  Box reference;
  while (at < iref.end && (*budget)-- > 0) {
    if (!NextBox(head, &at, iref.end, &reference)) return false;
    int64_t field_at = reference.payload;
    uint32_t from = 0;
    if (!ReadItemId(head, &field_at, wide, &from)) return false;
    if (!Is(reference, "dimg") || from != item) continue;
    uint8_t field[2];
    if (!head.Read(field_at, field, 2)) return false;
    field_at += 2;
    const uint32_t references = BigEndian16(field);
    for (uint32_t i = 0; i < references; i++) {
      if (*count >= room) return false;
      if (!ReadItemId(head, &field_at, wide, &ids[(*count)++])) return false;
    }
    if (field_at > reference.end) return false;
  }
  return true;
}

// The thumbnails of item (the items whose iref thmb points at it), at most room of them.
bool ThumbnailsOf(WindowedReader& head, const Box& iref, uint32_t item, uint32_t* ids, uint32_t room,
                  uint32_t* count, int* budget) {
  *count = 0;
  uint8_t version = 0;
  if (!head.Read(iref.payload, &version, 1)) return false;
  const bool wide = version >= 1;
  int64_t at = iref.payload + 4;
  Box reference;
  while (at < iref.end && (*budget)-- > 0) {
    if (!NextBox(head, &at, iref.end, &reference)) return false;
    if (!Is(reference, "thmb")) continue;
    int64_t field_at = reference.payload;
    uint32_t from = 0;
    if (!ReadItemId(head, &field_at, wide, &from)) return false;
    uint8_t field[2];
    if (!head.Read(field_at, field, 2)) return false;
    field_at += 2;
    const uint32_t references = BigEndian16(field);
    for (uint32_t i = 0; i < references && i < 64; i++) {
      uint32_t to = 0;
      if (!ReadItemId(head, &field_at, wide, &to)) return false;
      if (to == item && *count < room) ids[(*count)++] = from;
    }
  }
  return true;
}

struct Extent {
  bool known;
  uint32_t width, height;
};

}  // namespace


bool HasIsoBmffBrand(WindowedReader& head, const char* const* brands, int count) {
  int64_t at = 0;
  Box ftyp;
  if (!NextBox(head, &at, INT64_MAX, &ftyp) || !Is(ftyp, "ftyp")) return false;
  // The major brand, the minor version, then the compatible brands to the end of the box.
  for (int64_t brand_at = ftyp.payload; brand_at + 4 <= ftyp.end && brand_at - ftyp.payload < 1024; brand_at += 4) {
    if (brand_at == ftyp.payload + 4) continue;  // the minor version
    uint8_t brand[4];
    if (!head.Read(brand_at, brand, 4)) return false;
    for (int i = 0; i < count; i++)
      if (std::memcmp(brand, brands[i], 4) == 0) return true;
  }
  return false;
}

bool ReadIsoBmffPicture(WindowedReader& head, IsoBmffPicture* out) {
  *out = IsoBmffPicture{false, 0, 0, false, 0, false, 0};
  int budget = MaxBoxes;
  Box meta;
  if (!FindChild(head, 0, INT64_MAX, "meta", &meta, &budget)) return false;
  const int64_t children = meta.payload + 4;  // a full box: version and flags first
  // The primary item.
  Box pitm;
  if (!FindChild(head, children, meta.end, "pitm", &pitm, &budget)) return false;
  uint8_t field[4];
  if (!head.Read(pitm.payload, field, 1)) return false;
  uint32_t primary = 0;
  int64_t pitm_at = pitm.payload + 4;
  if (!ReadItemId(head, &pitm_at, field[0] != 0, &primary)) return false;
  // A grid's tiles, by reference (one tile referenced twice is decoded twice).
  uint32_t tiles[IsoBmffMaxTiles];
  Box iinf, iref;
  char type[4] = {0, 0, 0, 0};
  const bool referenced = FindChild(head, children, meta.end, "iref", &iref, &budget);
  // The item list walks on a count of its own (a grid lists an entry for every tile); one that runs past it
  // hides what the primary item is, and is taken for a grid whose tiles cannot be read.
  int item_budget = static_cast<int>(IsoBmffMaxTiles) + 64;
  const bool listed = FindChild(head, children, meta.end, "iinf", &iinf, &budget);
  const bool typed = listed && ItemType(head, iinf, primary, type, &item_budget);
  if ((typed && std::memcmp(type, "grid", 4) == 0) || (listed && item_budget <= 0)) {
    out->grid = true;
    uint32_t count = 0;
    if (referenced && DerivedFrom(head, iref, primary, tiles, IsoBmffMaxTiles, &count, &budget)) out->tiles = count;
  }
  uint32_t thumbnails[8];
  uint32_t thumbnail_count = 0;
  if (referenced && !ThumbnailsOf(head, iref, primary, thumbnails, 8, &thumbnail_count, &budget)) thumbnail_count = 0;
  // The properties: the place (from 1) and size of every spatial extent.
  Box iprp, ipco, ipma;
  if (!FindChild(head, children, meta.end, "iprp", &iprp, &budget)) return false;
  if (!FindChild(head, iprp.payload, iprp.end, "ipco", &ipco, &budget)) return false;
  if (!FindChild(head, iprp.payload, iprp.end, "ipma", &ipma, &budget)) return false;
  Extent extents[MaxProperties + 1];
  std::memset(extents, 0, sizeof extents);
  int64_t property_at = ipco.payload;
  Box property;
  for (uint32_t index = 1; property_at < ipco.end && index <= MaxProperties && budget-- > 0; index++) {
    if (!NextBox(head, &property_at, ipco.end, &property)) return false;
    uint8_t value[12];
    if (Is(property, "ispe") && head.Read(property.payload, value, 12))
      extents[index] = {true, BigEndian32(value + 4), BigEndian32(value + 8)};
  }
  // The associations of every item: the primary's extent, and each tile's.
  uint8_t version_flags[4];
  if (!head.Read(ipma.payload, version_flags, 4)) return false;
  const bool wide_ids = version_flags[0] >= 1, wide_indices = (version_flags[3] & 1) != 0;
  if (!head.Read(ipma.payload + 4, field, 4)) return false;
  const uint32_t entries = BigEndian32(field);
  int64_t at = ipma.payload + 8;
  bool found = false;
  int64_t tile_pixels = 0;
  uint32_t sized_tiles = 0;
  for (uint32_t entry = 0; entry < entries && entry < 2 * IsoBmffMaxTiles + MaxBoxes; entry++) {
    uint32_t item = 0;
    if (!ReadItemId(head, &at, wide_ids, &item)) return false;
    uint8_t count = 0;
    if (!head.Read(at, &count, 1)) return false;
    at += 1;
    Extent extent = {false, 0, 0};
    for (int i = 0; i < count; i++) {
      if (!head.Read(at, field, wide_indices ? 2 : 1)) return false;
      at += wide_indices ? 2 : 1;
      const uint32_t index = wide_indices ? (BigEndian16(field) & 0x7FFF) : (field[0] & 0x7F);
      if (index >= 1 && index <= MaxProperties && extents[index].known) extent = extents[index];
    }
    if (at > ipma.end) return false;
    if (item == primary) {
      found = true;
      out->sized = extent.known;
      out->width = extent.width;
      out->height = extent.height;
    }
    if (!extent.known) continue;
    for (uint32_t t = 0; t < thumbnail_count; t++) {
      const uint32_t longer = extent.width > extent.height ? extent.width : extent.height;
      if (thumbnails[t] == item && longer > out->thumbnailLonger) out->thumbnailLonger = longer;
    }
    for (uint32_t t = 0; t < out->tiles; t++) {
      if (tiles[t] != item) continue;
      sized_tiles++;
      if (tile_pixels <= PictureStorePixels) tile_pixels += PixelsUpToStore(extent.width, extent.height);
    }
  }
  if (!found) return false;
  out->tilesFit = out->grid && out->tiles > 0 && sized_tiles == out->tiles && tile_pixels <= PictureStorePixels;
  return true;
}
