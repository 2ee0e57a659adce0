#include "ui/base/LoadLocalUserProfile.h"

#include "platform/os/IniFile.h"
#include "platform/ui/Application.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class LocalUserProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        paths.ProfileFile = (dir / "Quaxel/Setting.ini").string();
        paths.SkinsFile = (dir / "Quaxel_Skins.skinres").string();
        std::ofstream(paths.SkinsFile) << "[LondonLiquidSky]\nWindow=#DDE8F4\n[Black]\nWindow=#202020\n";
        RootLookAndFeel = {};
        RootLookAndFeel.Kind = TcxLookAndFeelKind::Flat;
        MemoFontName = "x";
        MemoFontSize = 0;
        CurrentSkinName.clear();
        SkinController() = {};
    }
    std::string stored(const char* key) const {
        return qx::os::IniFile(paths.ProfileFile).ReadString("MAIN", key, "<none>");
    }
    void writeProfile(const std::string& text) {
        std::filesystem::create_directories(dir / "Quaxel");
        std::ofstream(paths.ProfileFile) << text;
    }
    void TearDown() override { qx::ui::app().reset(); }
    qx::test::TempDir dir;
    LocalProfilePaths paths;
};

TEST_F(LocalUserProfileTest, TheFirstRunGivesTheDefaultsAndTheDefaultSkin) {
    ReadLocalUserProfile(paths);
    EXPECT_EQ(MemoFontName, "Arial");
    EXPECT_EQ(MemoFontSize, 10);
    EXPECT_FALSE(RootLookAndFeel.NativeStyle);
    EXPECT_EQ(RootLookAndFeel.Kind, TcxLookAndFeelKind::Office11);
    EXPECT_EQ(CurrentSkinName, "LondonLiquidSky");
    EXPECT_TRUE(SkinController().UseSkins);
    EXPECT_EQ(RootLookAndFeel.SkinName, "UserSkin");
    EXPECT_EQ(SkinController().UserSkin.at("Window"), "#DDE8F4");
    // What was read reaches the form model, whose presenter shows it.
    const qx::ui::LookAndFeel& look = qx::ui::app().lookAndFeel();
    EXPECT_EQ(look.style, "office");
    EXPECT_EQ(look.skinName, "LondonLiquidSky");
    EXPECT_EQ(look.skin.at("Window"), "#DDE8F4");
    EXPECT_EQ(look.memoFontName, "Arial");
    EXPECT_EQ(look.memoFontSize, 10);

    SaveLocalUserProfile(paths);
    EXPECT_EQ(stored("cxStyle"), "офисный");
    EXPECT_EQ(stored("cxSkinName"), "LondonLiquidSky");
    EXPECT_EQ(stored("MemoFontName"), "Arial");
    EXPECT_EQ(stored("MemoFontSize"), "10");
}

TEST_F(LocalUserProfileTest, StylesAreWrittenBackAsTheyWereRead) {
    const std::pair<std::string, std::string> styles[] = {
        {"системный", "native"}, {"стандарт", "standard"}, {"ультра плоский", "ultraflat"}, {"плоский", "flat"}};
    for (const auto& [style, shown] : styles) {
        writeProfile("[MAIN]\ncxStyle=" + style + "\nMemoFontName=Courier New\nMemoFontSize=12\n");
        ReadLocalUserProfile(paths);
        EXPECT_EQ(RootLookAndFeel.NativeStyle, style == "системный") << style;
        EXPECT_EQ(qx::ui::app().lookAndFeel().style, shown);
        EXPECT_EQ(qx::ui::app().lookAndFeel().memoFontName, "Courier New");
        SaveLocalUserProfile(paths);
        EXPECT_EQ(stored("cxStyle"), style);
        EXPECT_EQ(stored("MemoFontName"), "Courier New");
        EXPECT_EQ(stored("MemoFontSize"), "12");
    }
    writeProfile("[MAIN]\ncxStyle=какой-то\n");
    ReadLocalUserProfile(paths);
    EXPECT_EQ(RootLookAndFeel.Kind, TcxLookAndFeelKind::Office11);
}

TEST_F(LocalUserProfileTest, AnUnknownSkinSwitchesSkinsOffAndKeepsTheStoredName) {
    writeProfile("[MAIN]\ncxSkinName=Summer\n");
    ReadLocalUserProfile(paths);
    EXPECT_EQ(CurrentSkinName, "");
    EXPECT_FALSE(SkinController().UseSkins);
    SaveLocalUserProfile(paths);
    EXPECT_EQ(stored("cxSkinName"), "Summer");
}

TEST_F(LocalUserProfileTest, WithoutTheSkinsFileNothingAboutSkinsChanges) {
    std::filesystem::remove(paths.SkinsFile);
    CurrentSkinName = "Black";
    ReadLocalUserProfile(paths);
    EXPECT_EQ(CurrentSkinName, "Black");
    EXPECT_FALSE(SkinController().UseSkins);
}

TEST_F(LocalUserProfileTest, TheSplashFormIsSkinnedOnlyAsTheAboutBox) {
    struct TfrmSplash : qx::ui::Form {
        std::string className() const override { return "TfrmSplash"; }
    };
    TfrmSplash splash;
    EXPECT_FALSE(SkinController().SkinForm(splash));
    splash.setName("ShowAboutForm");
    EXPECT_TRUE(SkinController().SkinForm(splash));
    qx::ui::Form other;
    EXPECT_TRUE(SkinController().SkinForm(other));
}

} // namespace
