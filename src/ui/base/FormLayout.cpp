/*
 * Keeps a form's geometry, window state, inner control bounds and named values in a per-user INI
 * file. A layout component wraps its form's create and destroy handlers: creation runs the form's
 * handler and then applies the stored place, destruction saves the place and then runs the form's
 * handler. Reads go through one lookup that can remember the file's name and existence for a
 * while, and writes reset that memory. A process-wide set of live components lets a departing user
 * object be cleared from each of them.
 */
#include "ui/base/FormLayout.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/os/Folders.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <set>
#include <optional>

using namespace qx::ui;

TLayoutUser* FormLayoutDefaultUser = nullptr;

namespace {

constexpr const char* kForms = "FORMS";
constexpr const char* kFormsControl = "FORMS_CONTROL";

// The text without the characters below 33 at its ends.
std::string trimControls(std::string_view s) {
    // The cast matters: where char is signed, bytes of non-ASCII text are negative and would be
    // trimmed as if they were below 33.
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) < 33) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) < 33) --e;
    return std::string(s.substr(b, e - b));
}

size_t countSeparators(std::string_view s) { return static_cast<size_t>(std::count(s.begin(), s.end(), ';')); }

// The first four ";"-separated integers of a stored value (Left, Top,
// Height, Width) and the text after them up to the next ";"; nothing when a
// part is not a number.
struct Stored {
    std::array<int, 4> numbers{};
    std::string state;
};
// "10;20;300;400;wsMaximized;" gives the numbers 10, 20, 300, 400 and the state "wsMaximized".
// Each number needs a ";" after it; the state may end with the text.
std::optional<Stored> parseStored(std::string_view value) {
    Stored out;
    size_t pos = 0;
    for (int& n : out.numbers) {
        const size_t end = value.find(';', pos);
        if (end == std::string_view::npos) return std::nullopt;
        const std::string part = trimControls(value.substr(pos, end - pos));
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
        // The whole part must be consumed, so "12px" or an empty part rejects the entire value
        // instead of giving a half-read geometry.
        if (ec != std::errc() || ptr != part.data() + part.size()) return std::nullopt;
        pos = end + 1;
    }
    const size_t end = value.find(';', pos);
    out.state = std::string(value.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    return out;
}

// Height comes before width here, while setBounds takes width first; readers of the stored value
// must swap them.
std::string geometry(const Control& c) {
    return std::to_string(c.left()) + ";" + std::to_string(c.top()) + ";" + std::to_string(c.height()) + ";" +
           std::to_string(c.width()) + ";";
}

const char* stateText(WindowState s) {
    switch (s) {
    case WindowState::Minimized: return "wsMinimized";
    case WindowState::Maximized: return "wsMaximized";
    case WindowState::Normal: break;
    }
    return "wsNormal";
}

// The live layout components, so that a user object that goes away is never
// read through one of them afterwards (a window may outlive a login).
std::set<TFormLayout*>& liveLayouts() {
    static std::set<TFormLayout*> live;
    return live;
}

} // namespace

// Must run while the user object is still alive or being torn down, before anything asks a layout
// for its file name, since GetProfilePath and GetFileName call through the pointer.
void ForgetLayoutUser(TLayoutUser* User) {
    if (!User) return;
    for (TFormLayout* l : liveLayouts())
        if (l->User == User) l->User = nullptr;
    if (FormLayoutDefaultUser == User) FormLayoutDefaultUser = nullptr;
}

TFormLayout::~TFormLayout() { liveLayouts().erase(this); }

TFormLayout::TFormLayout(Component* owner, bool setLayout) : Component(owner), setLayout_(setLayout) {
    // Throws for an owner that is not a form before the component is registered, so a failed
    // construction leaves no dangling pointer in the live set.
    Form& f = form();
    liveLayouts().insert(this);
    if (f.position() != FormPosition::ScreenCenter) f.setPosition(FormPosition::Designed);
    User = FormLayoutDefaultUser;
    // Assigned directly, not through SetLayoutName, which would load the position at once; here
    // loading waits for OwnerCreate.
    if (setLayout_) layoutName_ = f.name();
    ownerCreate_ = std::move(f.OnCreate);
    ownerDestroy_ = std::move(f.OnDestroy);
    f.OnCreate = [this](Component* sender) { OwnerCreate(sender); };
    f.OnDestroy = [this](Component* sender) { OwnerDestroy(sender); };
}

Form& TFormLayout::form() const {
    auto* f = dynamic_cast<Form*>(owner());
    if (!f) throw UiError("TFormLayout: the owner is not a form");
    return *f;
}

void TFormLayout::SetSetLayout(bool on) {
    setLayout_ = on;
    if (on) SetLayoutName(form().name());
}

void TFormLayout::SetLayoutName(const std::string& name) {
    if (name == layoutName_) return;
    layoutName_ = name;
    LoadFormPosition();
}

std::string TFormLayout::GetProfilePath() const {
    std::string path = trimControls(ProfilePath);
    if (path.empty() && User) path = trimControls(User->LayoutProfilePath());
    if (path.empty()) path = qx::os::programHomeFolder();
    return qx::os::withTrailingSeparator(qx::os::toNativePath(path));
}

std::string TFormLayout::GetFileName() const {
    return qx::os::joinPath(GetProfilePath(), "User_" + std::to_string(User ? User->LayoutUserId() : 0) + ".prf");
}

void TFormLayout::OwnerCreate(Component* sender) {
    // The form's own handler goes first, so a ProfilePath, User or layout name it sets is already
    // in force for the load below.
    if (ownerCreate_) ownerCreate_(sender);
    if (!setLayout_) return;
    // A form made with a name gets it after its components.
    if (layoutName_.empty()) layoutName_ = form().name();
    LoadFormPosition();
}

void TFormLayout::OwnerDestroy(Component* sender) {
    try {
        // A layout name alone is enough to save, even with setLayout off. Saving comes before the
        // form's handler, so the geometry is recorded before that handler can change it.
        if (setLayout_ || !layoutName_.empty()) SaveLayout();
        if (ownerDestroy_) ownerDestroy_(sender);
    } catch (...) {
        // A form that is going away never stops on its layout.
    }
}

// Outside a Reading each call looks at the disk. Inside one, the first call stores the answer, and
// later calls reuse it until a write or the end of the outermost Reading sets readingExists_ back
// to -1.
bool TFormLayout::readableFile(std::string& file) const {
    if (readings_ == 0) {
        file = GetFileName();
        return std::filesystem::exists(file);
    }
    if (readingExists_ < 0) {
        readingFile_ = GetFileName();
        readingExists_ = std::filesystem::exists(readingFile_) ? 1 : 0;
    }
    file = readingFile_;
    return readingExists_ == 1;
}

void TFormLayout::LoadFormPosition() {
    std::string file;
    if (layoutName_.empty() || !readableFile(file)) return;
    const std::string value = qx::os::IniFile(file).ReadString(kForms, layoutName_, "");
    if (countSeparators(value) <= 3) return;
    const auto stored = parseStored(value);
    if (!stored) return;
    auto [left, top, height, width] = stored->numbers;
    // The window comes back on the screen as it is now, whole when it fits.
    const ScreenInfo& screen = app().screen();
    // Size is limited before position, so that the upper bounds below cannot be negative, which
    // std::clamp requires. On a screen 1920 wide, a stored left of 1800 with width 800 becomes
    // 1120.
    width = std::clamp(width, 0, screen.width);
    height = std::clamp(height, 0, screen.height);
    left = std::clamp(left, 0, screen.width - width);
    top = std::clamp(top, 0, screen.height - height);
    Form& f = form();
    // A size of its own (not the designed one) is shown whole on the screen.
    const bool ownSize = width != f.width() || height != f.height();
    f.setWindowState(WindowState::Normal);
    f.setBounds(left, top, width, height);
    f.setKeptPlace(ownSize);
    // Only the maximised state is restored; a window saved as minimised comes back normal.
    // Maximising follows setBounds, so the stored geometry is set on the window in its normal
    // state.
    if (stored->state == "wsMaximized") f.setWindowState(WindowState::Maximized);
}

void TFormLayout::SaveLayout() {
    if (layoutName_.empty()) return;
    const std::string file = GetFileName();
    fileWritten();
    try {
        qx::os::IniFile ini(file);
        const Form& f = form();
        const std::string state = stateText(f.windowState());
        std::string value = geometry(f) + state + ";";
        if (f.windowState() != WindowState::Normal) {
            // A minimised or maximised window keeps the normal geometry it
            // had: only the state changes.
            const std::string stored = ini.ReadString(kForms, layoutName_, "");
            // With nothing stored yet, the current geometry is written even for a minimised or
            // maximised window.
            if (!stored.empty()) {
                size_t fourth = 0, found = 0;
                for (size_t i = 1; i < stored.size() && found < 4; ++i)
                    if (stored[i] == ';') {
                        ++found;
                        fourth = i;
                    }
                // Maximising over "10;20;300;400;wsNormal;" writes "10;20;300;400;wsMaximized;". A
                // stored text with fewer than four separators is written back unchanged.
                value = found == 4 ? stored.substr(0, fourth + 1) + state + ";" : stored;
            }
        }
        ini.WriteString(kForms, layoutName_, value);
    } catch (const std::exception&) {
        ShowError("Произошла ошибка при сохранении параметров формы в файле " + file);
    }
}

void TFormLayout::LoadControlBounds(Control* control) {
    if (!control) return;
    try {
        std::string file;
        if (!readableFile(file)) return;
        const std::string value = qx::os::IniFile(file).ReadString(kForms, layoutName_ + "_" + control->name(), "");
        // Three separators are enough, because the ";" added below closes a fourth number that
        // lacks one. Unlike the form's position, these bounds are not limited to the screen.
        if (countSeparators(value) <= 2) return;
        const auto stored = parseStored(value + ";");
        if (!stored) return;
        const auto [left, top, height, width] = stored->numbers;
        control->setBounds(left, top, width, height);
    } catch (...) {
        // A control that cannot take its stored bounds keeps its own.
    }
}

void TFormLayout::SaveControlBounds(Control* control) {
    if (!control) return;
    try {
        fileWritten();
        qx::os::IniFile(GetFileName()).WriteString(kForms, layoutName_ + "_" + control->name(), geometry(*control));
    } catch (const std::exception&) {
        ShowError("Произошла ошибка при сохранении параметров формы");
    }
}

std::string TFormLayout::controlValueKey(const std::string& name) const {
    // The fallback to the form's name lets values be kept without a layout name. Naming the layout
    // differently later changes the key, so values written before are no longer found.
    return (layoutName_.empty() ? form().name() : layoutName_) + "." + name;
}

void TFormLayout::WriteControlValue(const std::string& name, const std::string& value) {
    try {
        fileWritten();
        qx::os::IniFile(GetFileName()).WriteString(kFormsControl, controlValueKey(name), value);
    } catch (const std::exception&) {
        ShowError("Произошла ошибка при сохранении параметров формы");
    }
}

// A missing file, a missing key and a failed read all give an empty string, so a caller cannot
// tell them from a stored empty value.
std::string TFormLayout::ReadControlValue(const std::string& name) const {
    try {
        std::string file;
        if (!readableFile(file)) return {};
        return qx::os::IniFile(file).ReadString(kFormsControl, controlValueKey(name), "");
    } catch (...) {
        return {};
    }
}

// Call it before the window's OnCreate fires: the constructor only hooks that event, and the
// stored place is applied from there. The result is null without a default user, so callers that
// use it must check.
TFormLayout* keepPlace(Form& Window) {
    if (!FormLayoutDefaultUser) return nullptr;
    return Window.make<TFormLayout>("FormLayout1", true);
}
