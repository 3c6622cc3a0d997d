#include "shell/pictures/isobmff_header.h"

#include <cstring>

namespace {

// More boxes than the header of any real picture holds; a walk this long is not a picture.
constexpr int MaxBoxes = 4096;
// The property associations the walk keeps for the primary image.
constexpr int MaxAssociations = 32;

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

struct Association {
  uint32_t property;  // 1-based index into the property container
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

int32_t OrientationOfTurn(int32_t angle, int32_t mirror) {
  // Rows: quarter turns anticlockwise; columns: no mirror, top-bottom, left-right.
  static const int32_t Table[4][3] = {{1, 4, 2}, {8, 5, 7}, {3, 2, 4}, {6, 7, 5}};
  return Table[angle & 3][mirror < 0 ? 0 : 1 + (mirror & 1)];
}

bool ReadIsoBmffPicture(WindowedReader& head, IsoBmffPicture* out) {
  *out = IsoBmffPicture{false, 0, 0, 1};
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
  if (field[0] == 0) {
    if (!head.Read(pitm.payload + 4, field, 2)) return false;
    primary = BigEndian16(field);
  } else {
    if (!head.Read(pitm.payload + 4, field, 4)) return false;
    primary = BigEndian32(field);
  }
  // Its property associations, in the order listed (the order the transformations apply in).
  Box iprp, ipco, ipma;
  if (!FindChild(head, children, meta.end, "iprp", &iprp, &budget)) return false;
  if (!FindChild(head, iprp.payload, iprp.end, "ipco", &ipco, &budget)) return false;
  if (!FindChild(head, iprp.payload, iprp.end, "ipma", &ipma, &budget)) return false;
  uint8_t version_flags[4];
  if (!head.Read(ipma.payload, version_flags, 4)) return false;
  const bool wide_ids = version_flags[0] >= 1, wide_indices = (version_flags[3] & 1) != 0;
  if (!head.Read(ipma.payload + 4, field, 4)) return false;
  const uint32_t entries = BigEndian32(field);
  int64_t at = ipma.payload + 8;
  Association associations[MaxAssociations];
  int associated = 0;
  bool found = false;
  for (uint32_t entry = 0; entry < entries && !found && budget-- > 0; entry++) {
    uint32_t item = 0;
    if (!head.Read(at, field, wide_ids ? 4 : 2)) return false;
    item = wide_ids ? BigEndian32(field) : BigEndian16(field);
    at += wide_ids ? 4 : 2;
    uint8_t count = 0;
    if (!head.Read(at, &count, 1)) return false;
    at += 1;
    for (int i = 0; i < count; i++) {
      if (!head.Read(at, field, wide_indices ? 2 : 1)) return false;
      at += wide_indices ? 2 : 1;
      const uint32_t index = wide_indices ? (BigEndian16(field) & 0x7FFF) : (field[0] & 0x7F);
      if (item == primary && associated < MaxAssociations) associations[associated++] = {index};
    }
    if (at > ipma.end) return false;
    found = item == primary;
  }
  if (!found) return false;
  // The properties themselves, walked once; each association names one by its place (from 1).
  int32_t angle = 0, mirror = -1;
  bool turned = false;
  int64_t property_at = ipco.payload;
  Box property;
  for (uint32_t index = 1; property_at < ipco.end && budget-- > 0; index++) {
    if (!NextBox(head, &property_at, ipco.end, &property)) return false;
    for (int i = 0; i < associated; i++) {
      if (associations[i].property != index) continue;
      uint8_t value[12];
      if (Is(property, "ispe") && head.Read(property.payload, value, 12)) {
        out->sized = true;
        out->width = BigEndian32(value + 4);
        out->height = BigEndian32(value + 8);
      } else if (Is(property, "irot") && head.Read(property.payload, value, 1)) {
        // A mirror listed before the turn would apply first; writers list the turn first.
        if (mirror < 0) angle = value[0] & 3;
        turned = true;
      } else if (Is(property, "imir") && head.Read(property.payload, value, 1)) {
        mirror = value[0] & 1;
        turned = true;
      }
    }
  }
  if (turned) out->orientation = OrientationOfTurn(angle, mirror);
  return true;
}
