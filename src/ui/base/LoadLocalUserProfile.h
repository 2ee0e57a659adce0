#pragma once

// The per-user look of the program: the font of memo fields, the style of
// the controls and the skin, kept in "Setting.ini" of the user's "Quaxel"
// application-data folder (section MAIN). Read once at start, before the
// main form exists; written at the end of the run and after the settings
// dialogs where the person changes the style or the skin.
//
// The skins come from "Quaxel_Skins.skinres" beside the program: an INI
// file (UTF-8) with one section per skin, whose keys the presenter applies
// (colours, a style sheet). The loaded skin is installed under the fixed
// name "UserSkin".

#include "platform/ui/Form.h"

#include <array>
#include <map>
#include <string>
#include <vector>

// The control styles, in the order of StyleNames from index 1.
enum class TcxLookAndFeelKind { Flat, Standard, UltraFlat, Office11 };

// The root look and feel every control follows.
struct TRootLookAndFeel {
    bool NativeStyle = false;
    TcxLookAndFeelKind Kind = TcxLookAndFeelKind::Office11;
    std::string SkinName;
};
extern TRootLookAndFeel RootLookAndFeel;

// "системный" (native), "плоский", "стандарт", "ультра плоский", "офисный".
extern const std::array<std::string, 5> StyleNames;

extern std::string MemoFontName;
extern int MemoFontSize;
// The skin in use; empty when none.
extern std::string CurrentSkinName;
// The skin names found in the skins file.
extern std::vector<std::string> SkinNames;

class TcsSkinController {
public:
    bool UseSkins = false;
    std::string SkinName;
    // The keys of the loaded skin ("UserSkin").
    std::map<std::string, std::string> UserSkin;
    // Whether a form is skinned: the splash form is not, unless it serves as
    // the About box (named "ShowAboutForm").
    bool SkinForm(const qx::ui::Form& Form) const;
};
TcsSkinController& SkinController();

struct LocalProfilePaths {
    std::string ProfileFile;  // .../Quaxel/Setting.ini
    std::string SkinsFile;    // the program's folder + Quaxel_Skins.skinres
};
LocalProfilePaths DefaultLocalProfilePaths();

// The skin names of a skins file; empty when it cannot be read.
std::vector<std::string> ReadSkinNames(const std::string& SkinsFile);
// Loads one named skin of a skins file as the user skin; false when it is missing.
bool LoadUserSkin(const std::string& SkinsFile, const std::string& Name);

// Reads the profile and applies it (ApplyLookAndFeel).
void ReadLocalUserProfile(const LocalProfilePaths& Paths = DefaultLocalProfilePaths());
// Hands the style, the skin in use and the memo font to the form model,
// whose presenter shows every window with them. The settings dialogs call
// it after the person changed the look.
void ApplyLookAndFeel();
// Raises std::runtime_error when the file cannot be written.
void SaveLocalUserProfile(const LocalProfilePaths& Paths = DefaultLocalProfilePaths());
