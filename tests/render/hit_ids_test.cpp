// The HitMap's identifier ranges: labels, thumbnails and rows never meet, whatever the entry count, and
// each identifier reads back as the kind and entry it was made from.
#include <gtest/gtest.h>

#include "shell/app/commands.h"
#include "shell/render/hit_ids.h"

namespace {

enum Kind { Nothing, Button, Thumbnail, Row };

Kind KindOf(int32_t id) {
  const int kinds = IsButtonId(id) + IsThumbnailId(id) + IsRowId(id);
  EXPECT_LE(kinds, 1) << id << " is of more than one kind";
  if (IsButtonId(id)) return Button;
  if (IsThumbnailId(id)) return Thumbnail;
  if (IsRowId(id)) return Row;
  return Nothing;
}

TEST(HitIdsTest, EveryBoundaryReadsAsItsKindAndEntry) {
  struct Case {
    int32_t id;
    Kind kind;
    int32_t entry;  // for thumbnails and rows
  } cases[] = {
      {0, Nothing, 0},
      {ButtonIdFirst - 1, Nothing, 0},
      {ButtonThumbnails, Button, 0},
      {ButtonEscape, Button, 0},
      {ButtonIdLast + 1, Nothing, 0},
      {ThumbnailIdBase - 1, Nothing, 0},
      {ThumbnailId(0), Thumbnail, 0},
      {ThumbnailId(1), Thumbnail, 1},
      {ThumbnailId(2999), Thumbnail, 2999},
      {ThumbnailId(3000), Thumbnail, 3000},
      {ThumbnailId(100000), Thumbnail, 100000},
      {ThumbnailId(FolderEntryLimit), Thumbnail, FolderEntryLimit},
      {ThumbnailIdBase + EntryIdSpan - 1, Thumbnail, EntryIdSpan - 1},
      {RowId(0), Row, 0},
      {RowId(1), Row, 1},
      {RowId(3000), Row, 3000},
      {RowId(FolderEntryLimit), Row, FolderEntryLimit},
      {RowIdBase + EntryIdSpan - 1, Row, EntryIdSpan - 1},
      {RowIdBase + EntryIdSpan, Nothing, 0},
      {-1, Nothing, 0},
      {INT32_MAX, Nothing, 0},
      {INT32_MIN, Nothing, 0},
      // The identifiers of the fixed ranges of old are no longer anything.
      {4001, Nothing, 0},
      {12001, Nothing, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindOf(c.id), c.kind) << c.id;
    if (c.kind == Thumbnail) {
      EXPECT_EQ(ThumbnailEntry(c.id), c.entry) << c.id;
    }
    if (c.kind == Row) {
      EXPECT_EQ(RowEntry(c.id), c.entry) << c.id;
    }
  }
}

TEST(HitIdsTest, TheLabelsLieInTheirRange) {
  const int32_t labels[] = {ButtonThumbnails, ButtonBracketLeft, ButtonBracketRight, ButtonCenterCenter,
                            ButtonThumbSize60, ButtonThumbSize400, ButtonF5,          ButtonF6,
                            ButtonF7,          ButtonF8,           ButtonListColumns, ButtonEscape};
  for (int32_t id : labels) EXPECT_EQ(KindOf(id), Button) << id;
}

}  // namespace
