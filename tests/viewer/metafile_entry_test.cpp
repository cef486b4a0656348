// A collection's metafile entries show their picture, drawn by the metafile player.

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/imageio/raster_image.h"
#include "tests/formats/metafile_fixtures.h"
#include "viewer/entry_decoders.h"

namespace {

TEST(ViewerPictureDecoder, MetafileEntriesArePlayed) {
  TWmfBuilder wmf(0, 0, 30, 20, 96);
  wmf.Brush(0, 0x0000FF).Select(0).Box(0x041B, 0, 0, 30, 20);
  const auto bytes = wmf.Finish();
  const ImageFrame frame = DecodeEntryPicture(bytes.data(), bytes.size(), ".WMF");
  ASSERT_EQ(frame.width, 30);
  ASSERT_EQ(frame.height, 20);
  EXPECT_EQ(frame.At(15, 10), 0xFFFF0000u);
  // Other bytes under the name stay refused.
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_THROW(DecodeEntryPicture(png.data(), png.size(), ".WMF"), EInvalidImage);
}

}  // namespace
