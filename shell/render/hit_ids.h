#pragma once
// The identifiers the HitMap holds, one per pixel: what clickable thing was drawn there. Every writer and
// reader of the HitMap takes its numbers from here.
//
//   0                          nothing clickable (ClearFrame)
//   1,200,000 .. 1,200,016     a status-bar label (ButtonId; each label's value in shell/app/commands.h)
//   2,000,000 + n              the thumbnail of entry n (ThumbnailId), n from 0 to 999,999
//   3,000,000 + n              the list row of entry n (RowId), n from 0 to 999,999
//
// Each kind of entry owns a whole range of a million identifiers, more than any listing's entry numbers
// (FolderEntryLimit), so no entry count can make a thumbnail's identifier reach a row's, or either reach a
// label's. Entry 0 is never drawn; its identifiers count as their kind, and the readers then find no
// listed entry there.
#include <cstdint>

#include "shell/library/folder_table.h"

constexpr int32_t ButtonIdFirst = 1200000;
constexpr int32_t ButtonIdLast = 1200016;
constexpr int32_t EntryIdSpan = 1000000;
constexpr int32_t ThumbnailIdBase = 2000000;
constexpr int32_t RowIdBase = 3000000;

static_assert(FolderEntryLimit < EntryIdSpan, "every entry number has a thumbnail and a row identifier");
static_assert(ButtonIdLast < ThumbnailIdBase, "labels lie below the thumbnails");
static_assert(ThumbnailIdBase + EntryIdSpan <= RowIdBase, "thumbnails lie below the rows");

constexpr int32_t ThumbnailId(int32_t entry) { return ThumbnailIdBase + entry; }
constexpr int32_t RowId(int32_t entry) { return RowIdBase + entry; }

constexpr bool IsButtonId(int32_t id) { return id >= ButtonIdFirst && id <= ButtonIdLast; }
constexpr bool IsThumbnailId(int32_t id) { return id >= ThumbnailIdBase && id < ThumbnailIdBase + EntryIdSpan; }
constexpr bool IsRowId(int32_t id) { return id >= RowIdBase && id < RowIdBase + EntryIdSpan; }

// The entry number an identifier of that kind stands for.
constexpr int32_t ThumbnailEntry(int32_t id) { return id - ThumbnailIdBase; }
constexpr int32_t RowEntry(int32_t id) { return id - RowIdBase; }
