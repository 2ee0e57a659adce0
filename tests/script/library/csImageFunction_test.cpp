// Pictures in scripts: the picture control scaled to fit and the picture
// viewer frame, driven from scripts on the headless form model.

#include "script/library/csImageFunction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "platform/image/Picture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "script/library/csFunctions.h"
#include "ui/base/ScriptComponents.h"
#include "ui/base/UnitFrameViewer.h"

using namespace qx::script;
namespace fs = std::filesystem;

namespace {

class ImageFunction : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFunctionLibrary();
        RegisterImageScriptFunctions();
        // Both registrations come before the reset, so the unit the scripts compile against is
        // made with the picture classes in it.
        resetGlobalUnit();
        qx::ui::app().reset();
        // The process id keeps test processes running side by side out of each other's folder;
        // remove_all clears what an earlier run may have left.
        dir = fs::temp_directory_path() / ("qx_imagefunction_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        png = (dir / "p.png").string();
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a test reads it.
        std::ofstream(png, std::ios::binary)
            << qx::image::encodePicture(qx::image::Picture::filled(30, 10, 0x00ff00ff), qx::image::ImageFormat::Png);
        std::ofstream(dir / "bad.png", std::ios::binary) << "not a picture";
        form = qx::ui::app().createForm<qx::ui::Form>("frmPicture");
    }
    void TearDown() override {
        qx::ui::app().reset();
        resetGlobalUnit();
        fs::remove_all(dir);
    }
    // Scripts see the form as F and the folder as Dir, and leave their answer in r. A text that
    // does not compile gives an empty string.
    std::string run(const std::string& text) {
        Script s;
        s.addObject("F", componentRef(form));
        s.addObject("Dir", Variant(dir.string()));
        s.setText(text);
        EXPECT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
        if (!s.compiled()) return {};
        s.execute();
        return s.variable("r").toString();
    }
    fs::path dir;
    std::string png;
    qx::ui::Form* form = nullptr;
};

TEST_F(ImageFunction, ThePictureControlLoadsFilesAndStreamsAndSaysWhenItHoldsNone) {
    // The digits are 0 for success and 1 for failure. The good file gives 0, the missing and the
    // broken one 1 each. The stream loads although its position is 5, so reading does not start
    // from there. Loading nil also gives 0 and empties the control, which is why HasPicture is
    // false below.
    EXPECT_EQ(run("var r: String; I: TcsImageCtrl; S: TMemoryStream; begin I := TcsImageCtrl.Create(F); I.Parent := F;\n"
                  "  r := IntToStr(I.LoadFromFile(Dir + '/p.png'));\n"
                  "  r := r + IntToStr(I.LoadFromFile(Dir + '/missing.png'));\n"
                  "  r := r + IntToStr(I.LoadFromFile(Dir + '/bad.png'));\n"
                  "  S := TMemoryStream.Create; S.LoadFromFile(Dir + '/p.png'); S.Position := 5;\n"
                  "  r := r + IntToStr(I.LoadFromStream(S));\n"
                  "  r := r + IntToStr(I.LoadFromStream(nil)); S.Free; end."),
              "01100");
    auto* ctrl = dynamic_cast<TcsImageCtrl*>(form->components().back());
    ASSERT_NE(ctrl, nullptr);
    EXPECT_FALSE(ctrl->HasPicture());
    EXPECT_TRUE(ctrl->stretch());
    EXPECT_TRUE(ctrl->proportional());
}

TEST_F(ImageFunction, AMissingFileLeavesThePictureControlEmpty) {
    TcsImageCtrl ctrl;
    EXPECT_EQ(ctrl.LoadFromFile(png), 0);
    EXPECT_TRUE(ctrl.HasPicture());
    // A failed load does not keep the earlier picture: the control loaded just above ends up
    // empty.
    EXPECT_EQ(ctrl.LoadFromFile((dir / "missing.png").string()), 1);
    EXPECT_FALSE(ctrl.HasPicture());
    EXPECT_TRUE(ctrl.pictureData().empty());
}

TEST_F(ImageFunction, RestrictSaveHidesTheSaveButtonAndReadsBack) {
    // Text is added only when the property reads back as set, so "on off" needs both assignments
    // to work.
    EXPECT_EQ(run("var r: String; V: TcsFrameImageViewer; begin V := TcsFrameImageViewer.Create(F); V.Parent := F;\n"
                  "  V.RestrictSave := True; if V.RestrictSave then r := 'on';\n"
                  "  V.RestrictSave := False; if not V.RestrictSave then r := r + ' off'; end."),
              "on off");
}

TEST_F(ImageFunction, UpdateAllAfterALoadEnablesSaveCopyPrintAndZoom) {
    auto* viewer = new TcsFrameImageViewer(form);
    viewer->setParent(form);
    Script s;
    s.addObject("V", componentRef(viewer));
    s.addObject("Name", Variant(png));
    // Script names differ from the C++ members behind them: Modified sets Changed, and
    // IsZoomCursor sets Magnifier and presses the zoom mode button. r is filled only if ImageCtrl
    // is not nil.
    s.setText("var r: String; begin V.LoadFromFile(Name); V.UpdateAll(V); V.Zoom := 2; V.Modified := True;\n"
              "  if V.ImageCtrl <> nil then r := FloatToStr(V.Zoom); end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    EXPECT_EQ(s.variable("r").toString(), "2");
    for (auto* b : {viewer->ToolButtonSave, viewer->ToolButtonCopy, viewer->ToolButtonPrint, viewer->ToolButtonPlus,
                    viewer->ToolButtonMinus, viewer->ToolButtonZoomMode})
        EXPECT_TRUE(b->enabled()) << b->name();
    EXPECT_TRUE(viewer->Changed);
    s.runStatements("V.IsZoomCursor := True");
    EXPECT_TRUE(viewer->Magnifier);
    EXPECT_TRUE(viewer->ToolButtonZoomMode->down());
}

TEST_F(ImageFunction, TheViewersKeyAndPrintEventsReachTheScript) {
    auto* viewer = new TcsFrameImageViewer(form);
    Script s;
    s.addObject("V", componentRef(viewer));
    // PrintImage and FrameKeyDown in the script bind the C++ events OnPrintImage and OnKeyDown.
    s.setText("var Printed, Pressed: Integer;\n"
              "procedure Print(Sender: TObject); begin Inc(Printed); end;\n"
              "procedure Down(Sender: TObject; var Key: Word; Shift: Integer); begin Pressed := Key; Key := 0; end;\n"
              "begin V.PrintImage := 'Print'; V.FrameKeyDown := 'Down'; end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    ASSERT_TRUE(viewer->OnPrintImage);
    viewer->OnPrintImage(viewer);
    qx::ui::KeyCode key = 65;
    ASSERT_TRUE(viewer->OnKeyDown);
    // The key goes by reference: Down stores 65 in Pressed, then sets Key to 0, and that 0 must
    // arrive back in the variable here.
    viewer->OnKeyDown(viewer, key, 0);
    EXPECT_EQ(s.variable("Printed").toString(), "1");
    EXPECT_EQ(s.variable("Pressed").toString(), "65");
    EXPECT_EQ(key, 0);
    s.clear();
    EXPECT_FALSE(viewer->OnPrintImage);
    EXPECT_FALSE(viewer->OnKeyDown);
}

TEST_F(ImageFunction, ABitmapIsLoadedFromTheProgramsPicturesByName) {
    // An unknown picture name raises an exception that the script can catch. The first load is
    // proved by saving the bitmap and finding the stream not empty.
    EXPECT_EQ(run("var r: String; B: TBitmap; S: TMemoryStream; begin B := TBitmap.Create; B.LoadFromResourceName(0, 'DBT_PRINT');\n"
                  "  S := TMemoryStream.Create; B.SaveToStream(S); if S.Size > 0 then r := 'loaded';\n"
                  "  try B.LoadFromResourceName(0, 'NO_SUCH_PICTURE'); except r := r + ' missing'; end; S.Free; B.Free; end."),
              "loaded missing");
}

} // namespace
