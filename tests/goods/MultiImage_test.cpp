// Media files of a record: scaled copies and the save of a record's
// pictures into the media folder and the media tables.

#include "goods/MultiImage.h"

#include "GoodsFixture.h"
#include "core/data/SelectRows.h"
#include "core/data/csDialog.h"
#include "platform/image/Picture.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "support/TempDir.h"
#include "userfields/csControlsFromBase.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using qx::test::TempDir;

namespace {

std::string png(int w, int h, std::uint32_t colour) {
    return qx::image::encodePicture(qx::image::Picture::filled(w, h, colour), qx::image::ImageFormat::Png);
}

TEST(MediaPictures, ScaledSizesAndNames) {
    struct Case {
        int w, h, width, height;
        TPictureSize size;
    } cases[] = {
        {4000, 3000, 163, 163, {163, 122}}, {4000, 3000, 800, 800, {800, 600}}, {100, 50, 163, 163, {100, 50}},
        {100, 50, 800, 800, {100, 50}},     {400, 100, 200, 0, {200, 50}},      {400, 100, 0, 0, {400, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResizedPictureSize(c.w, c.h, c.width, c.height), c.size) << c.w << "x" << c.h << " " << c.width;
    EXPECT_EQ(ResizedTargetName("/m/SmallSize/A.jpg", 163, 163, true, true), "/m/SmallSize/A_163x163.jpg");
    EXPECT_EQ(ResizedTargetName("/m/NormalSize/A.jpg", 800, 800, false, true), "/m/NormalSize/A.jpg");
    EXPECT_EQ(ResizedTargetName("/m/SmallSize/A.jpg", 163, 163, true, false), "/m/SmallSize/A.jpg");
    EXPECT_TRUE(IsMediaPictureExtension(".JPG"));
    EXPECT_FALSE(IsMediaPictureExtension(".wmf"));
    EXPECT_FALSE(IsMediaPictureExtension(".emf"));

    TempDir dir;
    const std::string target = (dir / "small.png").string();
    ASSERT_TRUE(ResizeImageStream(png(400, 100, 0xff0000ffu), "src.png", target, 163, 163, true, false));
    const qx::image::Picture p = qx::image::decodePicture(qx::image::readFileBytes(target));
    EXPECT_EQ(p.width, 163);
    EXPECT_EQ(p.height, 41);
}

class MultiImageTest : public GoodsFixture {
protected:
    TMultiImageData media() {
        TMultiImageData m;
        m.TableName = "LABEL";
        m.IdRecord = "77";
        m.MediaFolder = dir.path() / "media";
        return m;
    }
    fs::path picture(const std::string& name, std::uint32_t colour) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << png(60, 40, colour);
        return p;
    }
    std::vector<std::pair<std::string, int64_t>> relations(const std::string& IdRecord = "77") {
        std::vector<std::pair<std::string, int64_t>> out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT f.Name, r.NOrder FROM MediaFileRelations r JOIN MediaFiles f ON "
                                        "f.Id = r.IdMediaFile WHERE r.IdRecord = :IdRecord ORDER BY r.NOrder",
                                        {{"IdRecord", qx::db::Value(IdRecord)}})
                                 .Rows)
            out.push_back({r[0].asString(), r[1].asInt64()});
        return out;
    }
    int64_t count(const char* sql) { return value(sql).asInt64(); }
    TempDir dir;
};

TEST_F(MultiImageTest, SavingInsertsEditsDeletesAndReorders) {
    TMultiImageData m = media();
    std::string error;
    ASSERT_TRUE(m.LoadFromFile(0, picture("a.png", 0xff0000ffu), error));
    ASSERT_TRUE(m.LoadFromFile(1, picture("b.png", 0x00ff00ffu), error));
    EXPECT_FALSE(m.LoadFromFile(2, dir / "c.wmf", error));
    EXPECT_EQ(error, "Формат файла .wmf не поддерживается");
    m.SaveData();
    using R = std::vector<std::pair<std::string, int64_t>>;
    EXPECT_EQ(relations(), (R{{"a.png", 1}, {"b.png", 2}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM MediaFileRelationLogs WHERE IdAction = 2"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MediaFileLogs WHERE IdAction = 2"), 2);
    const std::string stored = m.Rows[0].FileUrl;
    EXPECT_TRUE(fs::exists(stored));
    EXPECT_TRUE(fs::exists(m.MediaFolder / "SmallSize" / m.Rows[0].FileName));
    EXPECT_TRUE(fs::exists(m.MediaFolder / "NormalSize" / m.Rows[0].FileName));
    // A second save changes nothing.
    m.SaveData();
    EXPECT_EQ(count("SELECT COUNT(*) FROM MediaFileRelations"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MediaFileRelationLogs"), 2);

    // The strip shows the stored order; a picture added at position 2 moves the others.
    TMultiImageData n = media();
    n.LoadData();
    ASSERT_EQ(n.Rows.size(), 2u);
    EXPECT_EQ(n.Rows[0].Name, "a.png");
    EXPECT_FALSE(n.Rows[0].Image.empty());
    TMediaRow inserted;
    inserted.IsInserted = true;
    n.Rows.insert(n.Rows.begin() + 1, inserted);
    ASSERT_TRUE(n.LoadFromFile(1, picture("c.png", 0x0000ffffu), error));
    n.SaveData();
    EXPECT_EQ(relations(), (R{{"a.png", 1}, {"c.png", 2}, {"b.png", 3}}));

    // A changed picture is written as a new file; the old one stays for whoever uses it.
    n.LoadData();
    ASSERT_TRUE(n.LoadFromFile(0, picture("d.png", 0xffff00ffu), error));
    n.SaveData();
    EXPECT_NE(n.Rows[0].FileUrl, stored);
    EXPECT_TRUE(fs::exists(stored));
    EXPECT_EQ(count("SELECT COUNT(*) FROM MediaFileRelationLogs WHERE IdAction = 1"), 1);

    // Removing a picture keeps its file and its row and logs action 3.
    n.LoadData();
    const std::string removedUrl = n.Rows[2].FileUrl;
    n.DeleteRow(2);
    n.SaveData();
    EXPECT_EQ(relations(), (R{{"d.png", 1}, {"c.png", 2}}));
    EXPECT_TRUE(fs::exists(removedUrl));
    EXPECT_EQ(count("SELECT COUNT(*) FROM MediaFiles WHERE Name = 'b.png'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MediaFileRelationLogs WHERE IdAction = 3"), 1);

    // A new row naming a stored file binds to it.
    const int64_t files = count("SELECT COUNT(*) FROM MediaFiles");
    TMultiImageData other = media();
    other.IdRecord = "78";
    TMediaRow bound;
    bound.IsInserted = true;
    bound.FileUrl = removedUrl;
    other.Rows.push_back(bound);
    other.SaveData();
    EXPECT_EQ(count("SELECT COUNT(*) FROM MediaFiles"), files);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MediaFileRelations WHERE IdRecord = '78'"), 1);

    // A stored name leading outside the media folder is refused.
    EXPECT_FALSE(m.StoredFile("../x.jpg"));
    EXPECT_FALSE(m.StoredFile("/etc/passwd"));
    EXPECT_TRUE(m.StoredFile(stored));
}

// The card places the strip for a field of kind 20; pictures chosen in its
// dialog are saved with the card, in the order the strip shows them.
TEST_F(MultiImageTest, TheCardPlacesTheStripOfKindTwentyAndSavesIt) {
    using namespace qx::ui;
    RegisterMultiImageFrame();
    TUserFieldDefinition d;
    d.TableName = "LABEL";
    d.FieldName = "PHOTOS";
    d.FieldNote = "Фотографии";
    d.FieldType = 20;
    d.IsVisible = 1;
    d.PageNumber = 1;
    Form host;
    auto* panel = host.make<Panel>("sbFields");
    panel->setParent(&host);
    auto* controls = host.make<TcsControlsFromBase>("ControlsFromBase");
    controls->HostForm = &host;
    controls->DataTableName = "LABEL";
    int height = 0;
    Control* first = nullptr;
    controls->DrawForm({d}, panel, height, first);
    auto* f = dynamic_cast<TfrmMultiImage*>(panel->findComponent("P_PHOTOS"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Data.TableName, "LABEL");

    // A card script gives the media folder.
    controls->Interpreter.Variables.Set("PHOTOS.MEDIAFILESPATH", ::Variant((dir.path() / "media").string() + "/"));
    controls->ApplyScriptValues();
    EXPECT_EQ(f->Data.MediaFolder, dir.path() / "media" / "");
    // Scripts read it back under the name they have always read it by.
    ::Variant folder;
    controls->GetScriptValue("PHOTOS.MEDIAFILESPARH", folder);
    EXPECT_EQ(folder.toString(), (dir.path() / "media" / "").string());

    TcsViewQuery record;
    record.SetDatabaseName(MainConnectionName);
    record.SetSQL("SELECT 79 AS Id FROM rdb$database");
    record.open();
    controls->RecordId = 79;
    controls->ReadData({d}, &record, false, panel);
    EXPECT_TRUE(f->grdThumb->items().empty());

    std::vector<std::string> chosen = {picture("a.png", 0xff0000ffu).string(), picture("b.png", 0x00ff00ffu).string(),
                                       (dir / "c.emf").string(), picture("c.png", 0x0000ffffu).string()};
    std::ofstream(dir / "c.emf") << "x";
    const FileDialogRunner previousRunner = setFileDialogRunner([&](FileDialogRequest& r) {
        EXPECT_EQ(r.filter, kMediaPictureFilter);
        r.fileName = chosen.front();
        chosen.erase(chosen.begin());
        return true;
    });
    std::vector<std::string> messages;
    const MessageHandler previousHandler = SetMessageHandler([&](const MessageRequest& r) {
        messages.push_back(r.text);
        return DefaultAnswer(r);
    });
    f->miLoadFromFile->click();  // none yet: a new row
    f->nvInsert->click();        // before the current one
    f->nvLast->click();
    f->nvInsert->click();        // a metafile is refused
    f->nvInsert->click();
    setFileDialogRunner(previousRunner);
    SetMessageHandler(previousHandler);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Формат файла .emf не поддерживается");
    EXPECT_EQ(f->grdThumb->items(), (std::vector<std::string>{"1. b.png", "2. c.png", "3. a.png"}));
    EXPECT_EQ(f->grdThumb->itemIndex(), 1);
    EXPECT_FALSE(f->grdImage->pictureData().empty());
    // The small pictures stand in the same order; a click on one chooses its row.
    ASSERT_EQ(f->Thumbs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(f->Thumbs[i]->pictureData(), f->Data.Rows[i].Image) << i;
    EXPECT_EQ(f->Thumbs[0]->hint(), "b.png");
    EXPECT_EQ(f->Thumbs[1]->color(), qx::ui::color::Highlight);
    f->Thumbs[2]->click();
    EXPECT_EQ(f->Current(), 2);
    EXPECT_EQ(f->grdImage->pictureData(), f->Data.Rows[2].Image);
    EXPECT_EQ(f->Thumbs[2]->color(), qx::ui::color::Highlight);
    EXPECT_EQ(f->Thumbs[1]->color(), qx::ui::color::BtnFace);
    f->SetCurrent(1);
    // The popup menu carries the same commands, enabled like the bar.
    EXPECT_EQ(f->grdImage->popupMenu(), f->ppmImage);
    EXPECT_EQ(f->Thumbs[0]->popupMenu(), f->ppmImage);
    EXPECT_TRUE(f->itemDelete->enabled());
    EXPECT_TRUE(f->itemSaveToFile->enabled());

    TRecordStrings values;
    controls->WriteData({d}, panel, false, false, values);
    using R = std::vector<std::pair<std::string, int64_t>>;
    EXPECT_EQ(relations("79"), (R{{"b.png", 1}, {"c.png", 2}, {"a.png", 3}}));

    // Shown again, the strip keeps the stored order; a locked page locks the bar.
    controls->ReadData({d}, &record, false, panel);
    EXPECT_EQ(f->grdThumb->items(), (std::vector<std::string>{"1. b.png", "2. c.png", "3. a.png"}));
    f->nvNext->click();
    EXPECT_EQ(f->Current(), 1);
    controls->SetPageEditable(1, false);
    EXPECT_FALSE(f->nvDelete->enabled());
    EXPECT_FALSE(f->miLoadFromFile->enabled());
    EXPECT_FALSE(f->itemDelete->enabled());
    EXPECT_FALSE(f->itemLoadFromFile->enabled());
    f->DeleteCurrent();
    EXPECT_EQ(f->Data.Rows.size(), 3u);
}

} // namespace
