/*
 * Checks that a report's picture object shows pictures taken from a blob field and from files. The
 * field test stores one row for each kind of content, builds a report with the picture on a data
 * band, renders the page and compares the pixel in the middle of each picture with the row's
 * expected colour. The file test loads pictures through the object's method, called directly and
 * from the report's script, with paths relative to the saved report.
 */
#include "reports/objects/frcsPictureView.h"

#include "core/data/Module.h"
#include "core/report/Report.h"
#include "core/report/ReportRender.h"
#include "core/script/Registry.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/LocalDatabase.h"
#include "platform/image/Picture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace rp = qx::report;

// Named: the test programs of this folder compile in batches.
namespace picture_view_test {

using qx::image::ImageFormat;
using qx::reports::TfrcsPictureView;

// One solid colour fills the picture, so any pixel away from the edges identifies it. The colour
// has red in its highest byte and alpha in its lowest: 0xFF0000FF is opaque red.
std::string pictureFile(std::uint32_t rgba, ImageFormat format) {
    return qx::image::encodePicture(qx::image::Picture::filled(16, 16, rgba), format);
}

// The old engine's layout: a kind byte, a 32-bit length counting the five
// bytes before the picture, the picture.
std::string kindByteLayout(char kind, const std::string& bytes) {
    const std::uint32_t n = static_cast<std::uint32_t>(bytes.size() + 5);
    std::string s(1, kind);
    // Writes the length with the lowest byte first. A picture of 300 bytes gives n = 305, or
    // 0x131, stored as 31 01 00 00.
    for (int i = 0; i < 4; ++i) s += static_cast<char>((n >> (8 * i)) & 0xFF);
    return s + bytes;
}

class PictureViewTest : public ::testing::Test {
protected:
    // Service hooks are installed before the script classes, and the script's global unit is reset
    // after both. The assertion stops the set-up before a module that was not found is
    // dereferenced.
    static void SetUpTestSuite() {
        const qx::modules::Module* m = qx::modules::FindModule("reports_objects");
        ASSERT_NE(m, nullptr);
        for (const auto& h : m->ServiceHooks) h.Install();
        for (const auto& c : m->ScriptClasses) c.Install();
        qx::script::resetGlobalUnit();
    }

    // A fixture member outlives the locals of the test body, so the database and the files in it
    // are done with before the directory object goes.
    qx::test::TempDir dir;
};

TEST_F(PictureViewTest, APictureFieldShowsWhateverFormatItHolds) {
    qx::db::LocalDatabase local(dir / "local");
    local.execSql("CREATE TABLE Goods (Id INTEGER, Picture BLOB)");
    struct Row {
        int id;
        Variant picture;
        std::uint8_t r, g, b;  // what the picture's middle shows
    };
    // Rows 1 and 6 carry the kind byte and length before the picture, rows 2 and 3 hold the bare
    // file. The null and the unreadable blob must leave the white page showing.
    const Row rows[] = {
        {1, Variant::blob(kindByteLayout(1, pictureFile(0xFF0000FF, ImageFormat::Bmp))), 255, 0, 0},
        {2, Variant::blob(pictureFile(0x00FF00FF, ImageFormat::Jpeg)), 0, 255, 0},
        {3, Variant::blob(pictureFile(0x0000FFFF, ImageFormat::Png)), 0, 0, 255},
        {4, Variant::null(), 255, 255, 255},
        {5, Variant::blob("not a picture at all"), 255, 255, 255},
        {6, Variant::blob(kindByteLayout(4, pictureFile(0xFFFF00FF, ImageFormat::Jpeg))), 255, 255, 0},
    };
    for (const Row& row : rows) {
        qx::db::Params p;
        p.set("Id", Variant(static_cast<std::int64_t>(row.id)));
        p.set("Picture", row.picture);
        local.execSql("INSERT INTO Goods (Id, Picture) VALUES (:Id, :Picture)", p);
    }
    qx::db::ClientDataSet q(&local);
    q.setSql("select Id, Picture from Goods order by Id");
    q.open();
    // The data set is declared after the query it wraps and before the report that uses it, so
    // destruction runs in the opposite, valid order.
    rp::TfrDBDataSet ds("Goods", &q);

    rp::TfrReport r;
    r.AddDataset(&ds);
    rp::TfrPage& page = r.AddPage();
    auto* band = page.Add<rp::TfrBandView>("Data");
    band->Type = rp::BandType::MasterData;
    band->DataSetName = "Goods";
    band->SetBounds(0, 40, 700, 40);
    auto made = rp::ObjectRegistry::Instance().Create("TfrcsPictureView");
    ASSERT_NE(dynamic_cast<TfrcsPictureView*>(made.get()), nullptr);
    // The page takes ownership here; view stays a plain pointer to the object it now holds.
    rp::TfrView* view = page.Add(std::move(made));
    view->Name = "Picture1";
    view->SetBounds(20, 40, 32, 32);
    view->Memo = {"[Goods.Picture]"};
    ASSERT_TRUE(r.PrepareReport());

    // At scale 1.0 an object's coordinates serve directly as pixel coordinates below.
    const qx::image::Picture shown = rp::RenderPageToPicture(r.Prepared, 0, 1.0);
    std::vector<const rp::PreparedObject*> pictures;
    for (const auto& o : r.Prepared.Pages.at(0).objects)
        if (o.name == "Picture1") pictures.push_back(&o);
    // One object per row is expected. The query sorts by Id as the rows array does, so index i
    // means the same row in both.
    ASSERT_EQ(pictures.size(), std::size(rows));
    for (size_t i = 0; i < pictures.size(); ++i) {
        const rp::PreparedObject& o = *pictures[i];
        // The memo's field expression must end as a picture and leave no text behind, even for the
        // rows without a usable picture.
        EXPECT_TRUE(o.text.empty());
        const std::uint8_t* px = shown.pixel(int(o.x + o.w / 2), int(o.y + o.h / 2));
        // The tolerance of 12 allows for the colour shift of lossy Jpeg.
        EXPECT_NEAR(px[0], rows[i].r, 12) << "row " << rows[i].id;
        EXPECT_NEAR(px[1], rows[i].g, 12) << "row " << rows[i].id;
        EXPECT_NEAR(px[2], rows[i].b, 12) << "row " << rows[i].id;
    }
    // Indexes 3 and 4 are the rows with Id 4 and 5; -1 stands for no picture.
    EXPECT_EQ(pictures[3]->picture, -1);
    EXPECT_EQ(pictures[4]->picture, -1);
}

TEST_F(PictureViewTest, LoadFromFileTakesAPictureBesideTheReport) {
    const std::string png = pictureFile(0x0000FFFF, ImageFormat::Png);
    std::filesystem::create_directories(dir / "pics");
    std::ofstream(dir / "pics" / "logo.png", std::ios::binary) << png;

    rp::TfrReport r;
    rp::TfrPage& page = r.AddPage();
    auto* band = page.Add<rp::TfrBandView>("Title");
    band->Type = rp::BandType::ReportTitle;
    band->SetBounds(0, 0, 700, 40);
    auto* view = page.Add<TfrcsPictureView>("Picture1");
    view->SetBounds(20, 0, 32, 32);
    view->Picture = pictureFile(0xFF0000FF, ImageFormat::Png);
    r.SaveToFile((dir / "report.frf").string());
    // Relative names given to LoadFromFile are resolved against the folder of this name.
    r.FileName = (dir / "report.frf").string();

    // A missing file keeps the picture and gives no result.
    std::vector<Variant> args{Variant(std::string("pics\\missing.png"))};
    Variant result;
    // True means only that the method exists; whether the file was loaded is told by result.
    ASSERT_TRUE(view->CallMethod("LoadFromFile", args, result));
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(view->Picture, pictureFile(0xFF0000FF, ImageFormat::Png));

    // From the report's script, relative to the report's folder, "\" a separator.
    view->Script = {"Picture1.LoadFromFile('pics\\logo.png');"};
    ASSERT_TRUE(r.PrepareReport());
    const auto& o = r.Prepared.Pages.at(0).objects.at(0);
    ASSERT_GE(o.picture, 0);
    // The prepared picture equals the file byte for byte, so it was taken over without being
    // encoded again.
    EXPECT_EQ(r.Prepared.Pictures.at(o.picture), png);

    args = {Variant(std::string("pics/logo.png"))};
    // The same file with a forward slash and the method's name in capitals; a successful load
    // gives 1.
    ASSERT_TRUE(view->CallMethod("LOADFROMFILE", args, result));
    EXPECT_EQ(result.toInt(), 1);
}

} // namespace picture_view_test
