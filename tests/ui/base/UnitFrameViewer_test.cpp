/*
 * Drives the image viewer frame through loading, pasting, scanning, editing, zooming and saving,
 * and checks its free helper functions apart from any window. Loaded data is kept as the original
 * bytes in KeptBytes and saved unchanged; a pasted, scanned or edited picture has none and sets
 * EncodeForFile, so the next save encodes it. The fixture records message texts in shown and
 * replies with the numbers queued in answers, or with the default answer when that queue is empty.
 * QUAXEL_HOME points to a temporary folder, because the viewer keeps its settings in an ini file
 * there.
 */
#include "ui/base/UnitFrameViewer.h"

#include "core/data/csDialog.h"
#include "platform/image/Picture.h"
#include "platform/image/Scanner.h"
#include "platform/os/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/FileDialog.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace qx::ui;
namespace img = qx::image;

namespace {

std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the next line reads them.
    std::ofstream(p, std::ios::binary) << bytes;
}

// A picture with a gradient and a transparent corner.
img::Picture gradient(int w, int h) {
    img::Picture p = img::Picture::filled(w, h, 0xFFFFFFFF);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = p.pixel(x, y);
            // max keeps a picture one pixel wide or high from dividing by zero. For 40 x 30 the
            // ramps run from 0 to 255 along x and y, and the transparent corner is 10 x 7.
            px[0] = std::uint8_t(x * 255 / std::max(1, w - 1));
            px[1] = std::uint8_t(y * 255 / std::max(1, h - 1));
            px[2] = 0x40;
            px[3] = (x < w / 4 && y < h / 4) ? 0 : 255;
        }
    return p;
}

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        // Has to be set before the viewer is built, as the viewer takes its fit setting from the
        // ini file there.
        setenv("QUAXEL_HOME", home.path().c_str(), 1);
        previous = SetMessageHandler([this](const MessageRequest& r) {
            shown.push_back(r.text);
            if (!answers.empty()) {
                const int a = answers.front();
                answers.erase(answers.begin());
                return a;
            }
            return DefaultAnswer(r);
        });
        viewer = std::make_unique<TcsFrameImageViewer>();
        viewer->setBounds(0, 0, 400, 300);
        viewer->realign();
    }
    void TearDown() override {
        // The viewer writes its fit setting when destroyed, so it goes while QUAXEL_HOME still
        // points to the temporary folder and the message handler is still in place.
        viewer.reset();
        SetMessageHandler(previous);
        setFileDialogRunner({});
        unsetenv("QUAXEL_HOME");
        app().reset();
    }
    std::string file(const std::string& name) { return (dir / name).string(); }

    qx::test::TempDir home{"quaxel-viewer-home"};
    qx::test::TempDir dir{"quaxel-viewer"};
    MessageHandler previous;
    std::vector<std::string> shown;
    std::vector<int> answers;
    std::unique_ptr<TcsFrameImageViewer> viewer;
};

// A zoom between two steps counts as the lower one: from 1.2, lying between 1.0 and 1.5, in gives
// 1.5 but out gives 0.7, not 1.0. The ends hold: 0.01 does not go lower and 100.0 does not go
// higher, and a larger zoom such as 250.0 drops straight to 70.0.
TEST(ViewerLogic, ZoomStepTable) {
    struct Case {
        double from;
        bool in;
        double to;
    } cases[] = {
        {0.004, true, 0.01}, {0.004, false, 0.004}, // below 1 %
        {0.01, false, 0.01}, {0.01, true, 0.02},     // the first step stays on the way out
        {1.0, true, 1.5},    {1.0, false, 0.7},      {1.2, false, 0.7}, {1.2, true, 1.5},
        {0.37, true, 0.5},   {0.37, false, 0.2},     {69.0, true, 70.0},
        {100.0, true, 100.0}, {100.0, false, 70.0},  {250.0, false, 70.0}, // at or above 10000 %
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NextZoomStep(c.from, c.in), c.to) << c.from << (c.in ? " in" : " out");
}

// A side given as 0 is worked out from the other: width 100 gives 100 × 300 / 400 = 75. With both
// given the picture is fitted inside them, so 300 x 400 in 100 x 100 becomes 75 x 100. No side
// given, or an empty source, gives no size.
TEST(ViewerLogic, ThumbnailSizesKeepProportions) {
    struct Case {
        int w, h, tw, th;
        std::optional<std::pair<int, int>> size;
    } cases[] = {
        {400, 300, 100, 0, std::pair{100, 75}},  {400, 300, 0, 150, std::pair{200, 150}},
        {400, 300, 100, 100, std::pair{100, 75}}, {300, 400, 100, 100, std::pair{75, 100}},
        {400, 300, 0, 0, std::nullopt},           {0, 300, 100, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto s = ThumbnailSize(c.w, c.h, c.tw, c.th);
        ASSERT_EQ(s.has_value(), c.size.has_value());
        if (s) {
            EXPECT_EQ(std::pair(s->width, s->height), *c.size);
        }
    }
}

TEST(ViewerLogic, StatusTexts) {
    EXPECT_EQ(ViewerSizeText(0), "? KB");
    // 12345 / 1024 is about 12.056, rounded to two places; trailing zeros are dropped, as in 1 KB
    // and 1.5 KB. A size of 0 counts as unknown.
    EXPECT_EQ(ViewerSizeText(12345), "12.06 KB");
    EXPECT_EQ(ViewerSizeText(1024), "1 KB");
    EXPECT_EQ(ViewerSizeText(1536), "1.5 KB");
    EXPECT_EQ(ViewerDimensionText(640, 480), "640 x 480 px");
    EXPECT_EQ(ViewerZoomText(1.5), "150 %");
    EXPECT_EQ(ViewerFormatName(ViewerFormatCode(img::ImageFormat::Jpeg)), "JPG");
    EXPECT_EQ(ViewerFormatName(22), "PCX");
    EXPECT_EQ(ViewerFormatName(23), "?");
}

TEST(ViewerLogic, SaveDialogFormatLines) {
    const std::vector<std::string> lines = {"JPG - JPEG (*.jpg)", "BMP - Windows Bitmap (*.bmp)",
                                            "PNG - Portable Network Graphics (*.png)"};
    EXPECT_EQ(FindFormatLine(lines, ".png"), 2);
    EXPECT_EQ(FindFormatLine(lines, ".bmp"), 1);
    EXPECT_EQ(FindFormatLine(lines, ".gif"), -1);
    EXPECT_EQ(SaveDialogTypeChange("/a/photo.jpg", lines, 2, "/b/x.jpg"), "/a/photo.png");
    EXPECT_EQ(SaveDialogTypeChange("", lines, 2, "/b/x.jpg"), "/b/x.jpg");
    EXPECT_EQ(SaveDialogTypeChange("/a/photo.jpg", lines, 5, "/b/x.jpg"), "/b/x.jpg");
}

TEST_F(ViewerTest, AnUnchangedPictureIsSavedByteForByte) {
    // A PNG with transparency and a JPEG at a quality the viewer would not
    // choose: encoding them again could not give these bytes.
    const std::string png = img::encodePicture(gradient(40, 30), img::ImageFormat::Png);
    const std::string jpeg = img::encodePicture(gradient(40, 30), img::ImageFormat::Jpeg, 37);
    for (const auto& [name, bytes] : {std::pair{"a.png", png}, std::pair{"a.jpg", jpeg}}) {
        SCOPED_TRACE(name);
        writeBytes(dir / name, bytes);
        viewer->LoadFromFile(file(name));
        ASSERT_TRUE(viewer->HasPicture());
        EXPECT_FALSE(viewer->Changed);
        std::string stream;
        viewer->SaveToStream(stream);
        EXPECT_EQ(stream, bytes);
        viewer->SaveToFile(file(std::string("copy-") + name), 0);
        EXPECT_EQ(fileBytes(dir / (std::string("copy-") + name)), bytes);

        viewer->LoadFromStream(bytes);
        viewer->SaveToStream(stream);
        EXPECT_EQ(stream, bytes);
        // Saving twice gives the same bytes: the first save does not use up what was kept.
        viewer->SaveToStream(stream);
        EXPECT_EQ(stream, bytes);
        // Loading from a stream leaves the file name of the earlier LoadFromFile in place.
        EXPECT_EQ(viewer->FileName(), file(name));
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(ViewerTest, TheContainerIsReadByItsKindAndRefusedWhenItsLengthIsWrong) {
    const img::Picture p = gradient(8, 6);
    const std::string bmp = img::encodePicture(p, img::ImageFormat::Bmp);
    const std::string jpeg = img::encodePicture(p, img::ImageFormat::Jpeg);
    struct Case {
        int kind;
        std::string payload;
        // Kind 4 takes a JPEG payload and refuses a BMP one, and kind 5 is refused here. Such a
        // refusal shows no message, it just leaves the viewer without a picture.
        bool loads;
    } cases[] = {{1, bmp, true}, {2, jpeg, true}, {4, jpeg, true}, {4, bmp, false}, {5, bmp, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The container starts with the kind byte, so it is no picture file by itself.
        viewer->LoadFromStream(MakePictureContainer(c.kind, c.payload));
        EXPECT_EQ(viewer->HasPicture(), c.loads);
        EXPECT_EQ(viewer->KeptBytes.has_value(), c.loads);
        if (c.loads) {
            EXPECT_EQ(*viewer->KeptBytes, c.payload);
            std::string out;
            viewer->SaveToStream(out);
            EXPECT_EQ(out, c.payload);
        }
    }
    EXPECT_TRUE(shown.empty());

    std::string shortOne = MakePictureContainer(4, jpeg);
    // The length lies in the four bytes after the kind byte. One more than the whole container
    // cannot be met by the payload, so this time the reader reports an error.
    const std::int32_t wrong = std::int32_t(shortOne.size() + 1);
    std::memcpy(&shortOne[1], &wrong, 4);
    viewer->LoadFromStream(shortOne);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Ошибка чтения изображения из потока.");
    EXPECT_FALSE(viewer->KeptBytes.has_value());
    EXPECT_FALSE(viewer->HasPicture());

    // An empty stream is no error: the message count stays at 1.
    viewer->LoadFromStream("");
    EXPECT_FALSE(viewer->HasPicture());
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(ViewerTest, APastedPictureIsEncodedAndReadOnlyRefusesThePasteKey) {
    setClipboardPicture(img::encodeDib(gradient(16, 12)));
    KeyCode v = 'V';
    // The same clipboard content is used before and after, so the refusal can come from the
    // read-only state alone.
    viewer->SetReadOnly(true);
    viewer->ViewerKeyDown(v, shift::Ctrl);
    EXPECT_FALSE(viewer->HasPicture());
    EXPECT_FALSE(viewer->ToolButtonPaste->enabled());
    EXPECT_FALSE(viewer->NOpen->enabled());

    viewer->SetReadOnly(false);
    viewer->ViewerKeyDown(v, shift::Ctrl);
    ASSERT_TRUE(viewer->HasPicture());
    EXPECT_TRUE(viewer->EncodeForFile);
    EXPECT_FALSE(viewer->KeptBytes.has_value());
    EXPECT_EQ(viewer->StatusBar1->panels()[0].text, "BMP");
    EXPECT_EQ(viewer->StatusBar1->panels()[1].text, "16 x 12 px");
    EXPECT_EQ(viewer->StatusBar1->panels()[2].text, "32 bit");
    // The size shown is that of the raw pixels: 16 × 12 × 4 = 768 bytes, or 0.75 of 1024.
    EXPECT_EQ(viewer->StatusBar1->panels()[3].text, "0.75 KB");

    viewer->SaveToFile(file("pasted.png"), 0);
    // PNG loses nothing, so the pixels must match exactly, alpha included.
    const img::Picture back = img::decodePicture(fileBytes(dir / "pasted.png"));
    EXPECT_EQ(back.rgba, viewer->Picture()->rgba);

    // Copy puts the same picture back on the clipboard.
    setClipboardPicture("");
    KeyCode c = 'C';
    viewer->ViewerKeyDown(c, shift::Ctrl);
    EXPECT_EQ(img::decodeDib(*clipboardPicture()).rgba, viewer->Picture()->rgba);
}

TEST_F(ViewerTest, SaveToFileMakesTheThumbnailFirst) {
    writeBytes(dir / "big.png", img::encodePicture(gradient(400, 300), img::ImageFormat::Png));
    viewer->LoadFromFile(file("big.png"));
    viewer->ThumbMake = true;
    viewer->ThumbFileName = file("thumbs/small.jpg");
    // Width alone is given, so the height follows from it: 100 × 300 / 400 = 75.
    viewer->ThumbWidth = 100;
    // The thumbnail's folder is made beforehand; the picture's own folder, out, is left to
    // SaveToFile.
    std::filesystem::create_directories(dir / "thumbs");
    viewer->SaveToFile(file("out/big.png"), 0);
    const img::Picture thumb = img::decodePicture(fileBytes(dir / "thumbs/small.jpg"));
    EXPECT_EQ(thumb.width, 100);
    EXPECT_EQ(thumb.height, 75);
    // The missing folder of the picture itself was made.
    EXPECT_TRUE(std::filesystem::exists(dir / "out/big.png"));

    viewer->ThumbMake = false;
    viewer->SaveToFile("", 0);
    EXPECT_EQ(shown.back(), "Невозможно сохранить файл. Не указано имя файла.");
    // Without this flag the kept PNG bytes could be written as they are. With it the save has to
    // encode, and for .gif that fails with code 1.
    viewer->EncodeForFile = true;
    viewer->SaveToFile(file("out/big.gif"), 0);
    EXPECT_EQ(shown.back(), "Ошибка записи изображения. Код ошибки: 1");

    // An empty viewer deletes the file it is asked to save.
    viewer->ToolButtonClearClick();
    // Saving an empty viewer under an existing file's name removes that file, so a caller must not
    // take it for a call without effect.
    viewer->SaveToFile(file("out/big.png"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "out/big.png"));
}

TEST_F(ViewerTest, KeysZoomAndScrollAndTheMagnifierZoomsAtTheClick) {
    viewer->LoadFromStream(img::encodePicture(gradient(800, 600), img::ImageFormat::Png));
    ASSERT_TRUE(viewer->ScaleToFit());
    const double fit = viewer->Zoom;
    const Rect box = viewer->ScrollBox1->clientRect();
    // Fit takes the smaller ratio so that both sides lie inside the box.
    EXPECT_DOUBLE_EQ(fit, std::min(box.width / 800.0, box.height / 600.0));

    // The keypad's "+" also types "+": one step, not two. The main keyboard's "+" is one more.
    KeyCode key = vk::Add;
    char32_t ch = '+';
    viewer->ViewerKeyDown(key, shift::None);
    // The character that follows the key code is swallowed once; the next one, without a key down
    // before it, counts.
    viewer->ViewerKeyPress(ch);
    EXPECT_FALSE(viewer->ScaleToFit());
    EXPECT_DOUBLE_EQ(viewer->Zoom, NextZoomStep(fit, true));
    viewer->ViewerKeyPress(ch);
    EXPECT_DOUBLE_EQ(viewer->Zoom, NextZoomStep(NextZoomStep(fit, true), true));
    // The handler goes by the sender, so passing the minus button zooms out.
    viewer->ToolButtonPlusClick(viewer->ToolButtonMinus);
    EXPECT_DOUBLE_EQ(viewer->Zoom, NextZoomStep(fit, true));

    // Fit off: the original size, larger than the box, centred by the scroll bars.
    key = vk::Divide;
    viewer->ViewerKeyDown(key, shift::None);
    EXPECT_DOUBLE_EQ(viewer->Zoom, 1.0);
    EXPECT_EQ(viewer->StatusBar1->panels()[4].text, "100 %");
    EXPECT_TRUE(viewer->WiderThanBox && viewer->TallerThanBox);
    EXPECT_EQ(viewer->ImageCursor, ViewerCursor::Hand1);
    const int x0 = int(std::lround((800 - box.width) * 0.5)), y0 = int(std::lround((600 - box.height) * 0.5));
    EXPECT_EQ(viewer->ScrollBox1->scrollX(), x0);
    EXPECT_EQ(viewer->ScrollBox1->scrollY(), y0);
    key = vk::Right;
    viewer->ViewerKeyDown(key, shift::None);
    key = 104;  // keypad 8: up
    viewer->ViewerKeyDown(key, shift::None);
    EXPECT_EQ(viewer->ScrollBox1->scrollX(), x0 + 10);
    EXPECT_EQ(viewer->ScrollBox1->scrollY(), y0 - 10);

    // Dragging with the hand moves the picture with the mouse.
    using B = TcsFrameImageViewer::MouseButton;
    viewer->mcmImageCtrlMouseDown(B::Left, shift::LeftButton, 100, 100);
    EXPECT_EQ(viewer->ImageCursor, ViewerCursor::Hand2);
    viewer->mcmImageCtrlMouseMove(shift::LeftButton, 80, 95);
    // The grab was at (100, 100) with the scroll at x0 + 10, y0 - 10. Moving to (80, 95) adds the
    // differences of 20 and 5, which gives x0 + 30, y0 - 5.
    EXPECT_EQ(viewer->ScrollBox1->scrollX(), x0 + 30);
    EXPECT_EQ(viewer->ScrollBox1->scrollY(), y0 - 5);
    viewer->mcmImageCtrlMouseUp(B::Left, shift::None, 80, 95);
    // The grab point is still (100, 100), so the release at x 80 adds its 20 once more and gives
    // x0 + 50.
    EXPECT_EQ(viewer->ScrollBox1->scrollX(), x0 + 50);
    EXPECT_EQ(viewer->ImageCursor, ViewerCursor::Hand1);
    viewer->mcmImageCtrlMouseMove(shift::None, 0, 0);
    EXPECT_EQ(viewer->ScrollBox1->scrollX(), x0 + 50);

    // The magnifier: a left click zooms in around the point, the right
    // button does nothing, anything else zooms out.
    viewer->ToolButtonZoomModeClick();
    EXPECT_TRUE(viewer->Magnifier);
    EXPECT_EQ(viewer->ImageCursor, ViewerCursor::ZoomPlus);
    key = vk::Shift;
    viewer->ViewerKeyDown(key, shift::Shift);
    EXPECT_EQ(viewer->ImageCursor, ViewerCursor::ZoomMinus);
    viewer->ViewerKeyUp(key, shift::None);
    EXPECT_EQ(viewer->ImageCursor, ViewerCursor::ZoomPlus);
    // Zooming at the top left corner keeps that corner in view, so both scroll positions go to 0.
    viewer->mcmImageCtrlMouseDown(B::Left, shift::LeftButton, 0, 0);
    EXPECT_DOUBLE_EQ(viewer->Zoom, 1.5);
    EXPECT_EQ(viewer->ScrollBox1->scrollX(), 0);
    EXPECT_EQ(viewer->ScrollBox1->scrollY(), 0);
    viewer->mcmImageCtrlMouseDown(B::Right, shift::RightButton, 10, 10);
    EXPECT_DOUBLE_EQ(viewer->Zoom, 1.5);
    viewer->mcmImageCtrlMouseDown(B::Left, shift::LeftButton | shift::Ctrl, 10, 10);
    EXPECT_DOUBLE_EQ(viewer->Zoom, 1.0);

    key = vk::Multiply;
    viewer->ViewerKeyDown(key, shift::None);
    EXPECT_TRUE(viewer->ScaleToFit());
    EXPECT_DOUBLE_EQ(viewer->Zoom, fit);
}

TEST_F(ViewerTest, TheEditorPlugInEditsACopyAndIsLoadedOnlyByAbsolutePath) {
    viewer->LoadFromStream(img::encodePicture(gradient(6, 4), img::ImageFormat::Png));
    const img::Picture before = *viewer->Picture();

    SetImageEditorLibraryPath("ImageEditor.dll");  // a bare name would make the loader search
    viewer->ToolButtonEditClick();
    EXPECT_EQ(shown.back(), "Не найдена DLL редактора \"ImageEditor.dll\".");
    // Now the path is absolute, but no file stands there yet; the message is the same as for the
    // bare name.
    SetImageEditorLibraryPath((dir / "ImageEditor.dll").string());
    viewer->ToolButtonEditClick();
    EXPECT_EQ(shown.back(), "Не найдена DLL редактора \"ImageEditor.dll\".");

    // A copy that others may write (or in a folder they may write) is not loaded.
    const auto copy = dir / "ImageEditor.so";
    std::filesystem::copy_file(qx::test::besideTestProgram(QX_TEST_EDITOR_PLUGIN), copy);
    std::filesystem::permissions(copy, std::filesystem::perms::group_write, std::filesystem::perm_options::add);
    SetImageEditorLibraryPath(copy.string());
    viewer->ToolButtonEditClick();
    EXPECT_EQ(shown.back(), "Не найдена DLL редактора \"ImageEditor.dll\".");

    SetImageEditorLibraryPath(qx::test::besideTestProgram(QX_TEST_EDITOR_PLUGIN));
    KeyCode f4 = vk::F4;
    viewer->ViewerKeyDown(f4, shift::None);
    // The three refusals above gave one message each, so this fourth try added none.
    ASSERT_EQ(shown.size(), 3u);
    ASSERT_TRUE(viewer->HasPicture());
    const img::Picture& after = *viewer->Picture();
    ASSERT_EQ(after.width, 6);
    // This plug-in inverts the colours and keeps alpha: at (5, 3) the red is 5 × 255 / 5 = 255 and
    // becomes 0.
    EXPECT_EQ(after.pixel(5, 3)[0], 255 - before.pixel(5, 3)[0]);
    EXPECT_EQ(after.pixel(5, 3)[3], before.pixel(5, 3)[3]);
    EXPECT_TRUE(viewer->EncodeForFile);
    EXPECT_FALSE(viewer->KeptBytes.has_value());
    EXPECT_TRUE(viewer->Changed);
    // The changed picture is encoded on the next save.
    std::string out;
    viewer->SaveToStream(out);
    // The source was PNG, yet the changed picture goes into the stream as JPEG.
    EXPECT_EQ(img::detectFormat(out), img::ImageFormat::Jpeg);
    // Destroying a viewer releases the editor and unloads the library.
    viewer.reset();
    // The path is global and would otherwise stay set for later tests.
    SetImageEditorLibraryPath({});
}

TEST_F(ViewerTest, ScansFromTheTestDevice) {
    qx::test::TempDir sane("quaxel-sane");
    // SANE reads the backends to load from dll.conf in SANE_CONFIG_DIR, so naming test alone keeps
    // real scanners out.
    std::ofstream(sane.path() / "dll.conf") << "test\n";
    setenv("SANE_CONFIG_DIR", sane.path().c_str(), 1);
    // Clears the variable on the ways out by ASSERT and GTEST_SKIP too, since both return from the
    // test.
    struct Unset {
        ~Unset() { unsetenv("SANE_CONFIG_DIR"); }
    } unset;
    bool found = false;
    {
        img::Scanner probe;
        for (const auto& s : probe.sources()) found = found || s.name.rfind("test", 0) == 0;
    }
    if (!found) GTEST_SKIP() << "SANE's test backend (libsane1) is not installed here";
    KeyCode t = 'T';
    viewer->ViewerKeyDown(t, shift::Ctrl);
    ASSERT_TRUE(viewer->HasPicture()) << (shown.empty() ? "" : shown.back());
    EXPECT_TRUE(viewer->EncodeForFile);
    EXPECT_FALSE(viewer->KeptBytes.has_value());
    EXPECT_EQ(viewer->StatusBar1->panels()[0].text, "BMP");
    viewer->SaveToFile(file("scan.png"), 0);
    EXPECT_EQ(img::decodePicture(fileBytes(dir / "scan.png")).width, viewer->Picture()->width);
}

TEST_F(ViewerTest, OpenAndSaveDialogsRememberTheirChoicesInTheIniFile) {
    const std::string bytes = img::encodePicture(gradient(10, 10), img::ImageFormat::Png);
    writeBytes(dir / "pic.png", bytes);
    std::vector<FileDialogRequest> asked;
    // Holds the file names for the dialog and hides the fixture's answers, which hold message box
    // results and are reached through this->answers.
    std::vector<std::string> answers;
    setFileDialogRunner([&](FileDialogRequest& r) {
        asked.push_back(r);
        if (answers.empty()) return false;
        r.fileName = answers.front();
        answers.erase(answers.begin());
        r.filterIndex = 5;
        return true;
    });
    answers = {file("pic.png")};
    KeyCode o = 'O';
    viewer->ViewerKeyDown(o, shift::Ctrl);
    ASSERT_TRUE(viewer->HasPicture());
    EXPECT_FALSE(viewer->Changed);
    EXPECT_EQ(viewer->FileName(), file("pic.png"));
    qx::os::IniFile ini(viewer->IniFileName());
    EXPECT_EQ(ini.ReadString("Main", "Dir", ""), dir.path().string() + "/");
    EXPECT_EQ(ini.ReadInteger("Main", "OpenFilterIndex", 0), 5);

    // Unchanged: only the picture's own format, written as it came.
    answers = {file("copy")};
    viewer->ToolButtonSaveClick();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].filter, "Родной формат (*.png)|*.png");
    EXPECT_EQ(fileBytes(dir / "copy.png"), bytes);

    // Changed (a paste): the formats the program writes; an existing file
    // needs the overwrite question, and No leaves it alone.
    setClipboardPicture(img::encodeDib(gradient(10, 10)));
    viewer->ToolButtonPasteClick();
    answers = {file("copy.png")};
    // 2 is the No of the overwrite question.
    this->answers = {2};
    viewer->ToolButtonSaveClick();
    EXPECT_EQ(shown.back(), "Файл \"" + file("copy.png") + "\" уже существует. Перезаписать?");
    EXPECT_EQ(fileBytes(dir / "copy.png"), bytes);
    EXPECT_NE(asked.back().filter.find("*.bmp"), std::string::npos);
    // "pic.png" preselects the PNG line.
    EXPECT_EQ(asked.back().filterIndex, 3);
    answers = {file("fresh.bmp")};
    viewer->ToolButtonSaveClick();
    EXPECT_EQ(img::detectFormat(fileBytes(dir / "fresh.bmp")), img::ImageFormat::Bmp);
    qx::os::IniFile after(viewer->IniFileName());
    EXPECT_EQ(after.ReadInteger("Main", "SaveFilterIndex", 0), 5);

    // The fit setting is written when the viewer goes and read by the next one.
    viewer->SetScaleToFit(false);
    viewer.reset();
    EXPECT_EQ(qx::os::IniFile(home / "ImageViewer.ini").ReadString("Main", "ScaleToFit", ""), "0");
    TcsFrameImageViewer next;
    EXPECT_FALSE(next.ScaleToFit());
}

}  // namespace
