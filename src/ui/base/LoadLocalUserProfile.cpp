/*
 * Turns the stored profile into global look settings and hands them to the application.
 * ReadLocalUserProfile fills the globals from the INI file and the skins file, then
 * ApplyLookAndFeel copies them into one LookAndFeel record; SaveLocalUserProfile writes the
 * globals back. The globals and the single skin controller are the shared state, so code that
 * changes a setting must call ApplyLookAndFeel again to pass it on.
 */
#include "ui/base/LoadLocalUserProfile.h"

#include "platform/os/Folders.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/ui/Application.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

TRootLookAndFeel RootLookAndFeel;
const std::array<std::string, 5> StyleNames = {"системный", "плоский", "стандарт", "ультра плоский", "офисный"};
std::string MemoFontName = "Arial";
int MemoFontSize = 10;
std::string CurrentSkinName;
std::vector<std::string> SkinNames;

namespace {

constexpr const char* kSection = "MAIN";
constexpr const char* kDefaultSkin = "LondonLiquidSky";
constexpr const char* kUserSkin = "UserSkin";

bool fileExists(const std::string& path) { return !path.empty() && qx::os::findIgnoringCase(path).has_value(); }

} // namespace


bool TcsSkinController::SkinForm(const qx::ui::Form& Form) const {
    const std::string cls = Form.className();
    if ((cls == "TfrmSplash" || cls == "TJvControlForm") && Form.name() != "ShowAboutForm") return false;
    return true;
}

TcsSkinController& SkinController() {
    static TcsSkinController controller;
    return controller;
}

LocalProfilePaths DefaultLocalProfilePaths() {
    LocalProfilePaths p;
    p.ProfileFile = qx::os::joinPath(qx::os::appDataFolder(), "Quaxel/Setting.ini");
    const std::string exe = qx::os::executablePath();
    // With no known executable path SkinsFile stays empty, which fileExists treats as missing, so
    // skins are left alone.
    if (!exe.empty()) p.SkinsFile = qx::os::joinPath(qx::os::folderOf(exe), "Quaxel_Skins.skinres");
    return p;
}

std::vector<std::string> ReadSkinNames(const std::string& SkinsFile) {
    if (!fileExists(SkinsFile)) return {};
    return qx::os::IniFile(SkinsFile).ReadSections();
}

bool LoadUserSkin(const std::string& SkinsFile, const std::string& Name) {
    if (!fileExists(SkinsFile)) return false;
    qx::os::IniFile file(SkinsFile);
    // Every check comes before the clear, so a missing file or section leaves the skin loaded
    // earlier in place.
    if (!file.SectionExists(Name)) return false;
    auto& skin = SkinController().UserSkin;
    skin.clear();
    for (auto& [key, value] : file.ReadSectionValues(Name)) skin[key] = value;
    return true;
}

namespace {

void readProfile(const LocalProfilePaths& Paths) {
    const bool exists = fileExists(Paths.ProfileFile);
    qx::os::IniFile ini(Paths.ProfileFile);
    MemoFontName = ini.ReadString(kSection, "MemoFontName", "Arial");
    MemoFontSize = ini.ReadInteger(kSection, "MemoFontSize", 10);

    const std::string style = ini.ReadString(kSection, "cxStyle", StyleNames[4]);
    // The native style leaves Kind as it was; other text that matches no name, such as a misspelt
    // style, ends as Office11.
    if (style == StyleNames[0]) {
        RootLookAndFeel.NativeStyle = true;
    } else {
        RootLookAndFeel.NativeStyle = false;
        RootLookAndFeel.Kind = style == StyleNames[1]   ? TcxLookAndFeelKind::Flat
                               : style == StyleNames[2] ? TcxLookAndFeelKind::Standard
                               : style == StyleNames[3] ? TcxLookAndFeelKind::UltraFlat
                                                        : TcxLookAndFeelKind::Office11;
    }

    // Only a missing profile gets the default skin. An existing profile without a cxSkinName key
    // yields an empty name, which leads to the branch without a skin when the skins file is there.
    const std::string skin = exists ? ini.ReadString(kSection, "cxSkinName", "") : kDefaultSkin;
    if (!fileExists(Paths.SkinsFile)) return;  // skins stay as the program starts them
    SkinNames = ReadSkinNames(Paths.SkinsFile);
    TcsSkinController& controller = SkinController();
    const bool listed = std::find(SkinNames.begin(), SkinNames.end(), skin) != SkinNames.end();
    // LoadUserSkin runs last because it replaces the controller's keys; only a listed, non-empty
    // name gets that far.
    if (!skin.empty() && listed && LoadUserSkin(Paths.SkinsFile, skin)) {
        controller.UseSkins = true;
        controller.SkinName = kUserSkin;
        RootLookAndFeel.SkinName = kUserSkin;
        // A loaded skin wins over a stored "системный": the native style is switched off again.
        RootLookAndFeel.NativeStyle = false;
        CurrentSkinName = skin;
    } else {
        CurrentSkinName.clear();
        controller.UseSkins = false;
    }
}

} // namespace

void ApplyLookAndFeel() {
    qx::ui::LookAndFeel look;
    if (RootLookAndFeel.NativeStyle) {
        look.style = "native";
    } else {
        switch (RootLookAndFeel.Kind) {
        case TcxLookAndFeelKind::Flat: look.style = "flat"; break;
        case TcxLookAndFeelKind::Standard: look.style = "standard"; break;
        case TcxLookAndFeelKind::UltraFlat: look.style = "ultraflat"; break;
        case TcxLookAndFeelKind::Office11: look.style = "office"; break;
        }
    }
    const TcsSkinController& controller = SkinController();
    if (controller.UseSkins && !CurrentSkinName.empty()) {
        // The look carries the skin's own name from the file, not the fixed "UserSkin" held by the
        // controller.
        look.skinName = CurrentSkinName;
        look.skin = controller.UserSkin;
    }
    look.memoFontName = MemoFontName;
    look.memoFontSize = MemoFontSize;
    qx::ui::app().setLookAndFeel(look);
}

void ReadLocalUserProfile(const LocalProfilePaths& Paths) {
    readProfile(Paths);
    ApplyLookAndFeel();
}

void SaveLocalUserProfile(const LocalProfilePaths& Paths) {
    const fs::path file(Paths.ProfileFile);
    // The folder may not exist on a first run; create_directories does nothing when it is there.
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    qx::os::IniFile ini(file, {qx::os::IniEncoding::Utf8, false});
    // StyleNames has the native style at 0, so Kind is shifted by one: UltraFlat is 2 and is
    // stored as StyleNames[3], "ультра плоский".
    ini.WriteString(kSection, "cxStyle",
                    RootLookAndFeel.NativeStyle ? StyleNames[0] : StyleNames[int(RootLookAndFeel.Kind) + 1]);
    // A skin switched off (or a start without the skins file) keeps the last stored name.
    if (!CurrentSkinName.empty()) ini.WriteString(kSection, "cxSkinName", CurrentSkinName);
    ini.WriteString(kSection, "MemoFontName", MemoFontName);
    ini.WriteInteger(kSection, "MemoFontSize", MemoFontSize);
    ini.UpdateFile();
}
