#include "ui/base/csCommonBitmap.h"

#include "platform/image/Picture.h"

#include <gtest/gtest.h>
#include <set>

namespace {

TEST(csCommonBitmap, ListsKeepTheirFixedIndexes) {
    LoadCommonBitmaps();
    ASSERT_NE(CommonImages, nullptr);
    EXPECT_EQ(CommonImages->count(), 49);
    EXPECT_EQ(CommonImages->width(), 18);
    EXPECT_EQ(CommonImages->height(), 18);
    // The smart card has only its enabled picture.
    EXPECT_EQ(CommonImagesDisabled->count(), 48);
    EXPECT_EQ(CommonImagesHot->count(), 48);
    const std::pair<const char*, int> fixed[] = {
        {"DBT_FIRST", 0}, {"DBT_INSERT", 4}, {"DBT_FILTEROFF", 12}, {"DBT_EXIT", 16}, {"DBT_SAVE", 24},
        {"PP_FORMATTER", 32}, {"Scan", 35}, {"DBT_ZOOM", 39}, {"DBT_TEXT", 46}, {"SIZEBYIMAGE", 47},
        {"DBT_SMARTCARD", 48}};
    for (auto [name, index] : fixed) {
        EXPECT_EQ(CommonImageIndex::ByName(name), index) << name;
        EXPECT_EQ(CommonImages->indexOf(name), index) << name;
    }
    EXPECT_EQ(CommonImageIndex::DBT_PRINT, 13);
    EXPECT_EQ(CommonImagesDisabled->nameAt(CommonImageIndex::DBT_PRINT), "DBT_PRINT");
    EXPECT_EQ(SmallImages->count(), 2);
    EXPECT_EQ(SmallImages->width(), 16);
    EXPECT_EQ(SmallImages->height(), 14);
}

TEST(csCommonBitmap, SingleBitmapsArePngPictures) {
    LoadCommonBitmaps();
    for (const char* name : {"CSBBOK", "CSBBCANCEL", "CSBBALL", "CSBBCLOSE", "PP_LEFT", "DBT_PRINT", "DBT_SMARTCARD"}) {
        const std::string& png = CommonBitmap(name);
        ASSERT_GT(png.size(), 8u) << name;
        EXPECT_EQ(png.substr(1, 3), "PNG") << name;
    }
    EXPECT_TRUE(CommonBitmap("DBT_FIRST").empty());  // no single copy of the navigation arrows
    // The two-state button glyphs are 32 x 16: width and height stand in the header.
    const std::string& ok = CommonBitmap("CSBBOK");
    EXPECT_EQ(static_cast<unsigned char>(ok[19]), 32);
    EXPECT_EQ(static_cast<unsigned char>(ok[23]), 16);
    EXPECT_NE(qx::ui::findGlyph("CSBBOK"), nullptr);
}

} // namespace

// The message boxes' pictures: 32 x 32, transparent in the corners, opaque
// low in the middle (the plate under the sign), and all four different.
TEST(csCommonBitmap, BoxPicturesAreDrawnForEachKind) {
    std::set<std::string> distinct;
    for (BoxIcon kind : {BoxIcon::Information, BoxIcon::Warning, BoxIcon::Error, BoxIcon::Question}) {
        const std::string png = BoxIconPicture(kind);
        const qx::image::Picture p = qx::image::decodePicture(png);
        ASSERT_EQ(p.width, 32);
        ASSERT_EQ(p.height, 32);
        EXPECT_EQ(p.pixel(0, 0)[3], 0);
        EXPECT_EQ(p.pixel(31, 0)[3], 0);
        EXPECT_EQ(p.pixel(16, 28)[3], 255) << int(kind);
        distinct.insert(png);
    }
    EXPECT_EQ(distinct.size(), 4u);
}
