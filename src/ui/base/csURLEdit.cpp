/*
 * Lets the user pick a file path or open the link typed in the field. Buttons and keys both go
 * through the replaceable OnChoose and OnView, which start as ChooseFile and ViewLink. ViewLink
 * trims the text, passes it through IsViewableLink, asks the user and only then hands it to the
 * desktop.
 */
#include "ui/base/csURLEdit.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/os/Paths.h"
#include "ui/base/csFileDialog.h"

#include <array>
#include <cctype>
#include <filesystem>

using namespace qx::ui;

namespace {

// The chooser offers documents, pictures and archives; programs are not
// among its kinds, for a chosen path is later opened by the desktop.
constexpr const char* kChooseFilter =
    "Все файлы|*.*|Архивы|*.rar;*.zip;*.cab;*.arj;*.lzh;*.tar;*.gz;*.ace;*.uue;*.bz2;*.jar;*.iso|Изображения|*.ico;"
    "*.cur;*.any;*.bmp;*.dib;*.rle;*.gif;*.jpeg;*.jpg;*.jpe;*.pcd;*.pcx;*.dcx;*.png;*.ppm;*.pbm;*.pgm;*.tga;*.tif;"
    "*.tiff;*.wbmp;*.wbm;*.wmf;*.apm;*.emf;*.psd;*.img;*.iff;*.ras;*.sgi;*.xbm;*.xpm;*.wpg;*.dxf;*.rle;*.pict;*.pic;"
    "*.pct;*.psp;*.jng;*.mng;*.clp;*.cut;*.fpx;*.jp2;*.jpc;*.j2k;*.jpx;*.j2c;*.raw|Документы|*.txt;*.rtf;*.doc;*.xls;"
    "*.ppt";

// Kinds of file that run something when the desktop opens them.
constexpr std::array<std::string_view, 30> kProgramKinds = {
    ".EXE", ".COM", ".BAT", ".CMD", ".PIF", ".SCR", ".MSI", ".MSP", ".VBS", ".VBE", ".JS", ".JSE", ".WSF", ".WSH",
    ".PS1", ".HTA", ".CPL", ".LNK", ".REG", ".JAR", ".SH", ".BASH", ".CSH", ".PY", ".PL", ".RB", ".RUN", ".BIN",
    ".APPIMAGE", ".DESKTOP"};

std::string lowerScheme(std::string_view link) {
    auto colon = link.find(':');
    if (colon == std::string_view::npos || colon < 2) return {};
    std::string scheme(link.substr(0, colon));
    for (char c : scheme)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return {};
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

} // namespace

bool IsViewableLink(std::string_view Link, std::string& Reason) {
    std::string link(Trim(Link));
    std::string scheme = lowerScheme(link);
    if (!scheme.empty()) {
        // Any other scheme is refused, "file:" included; local files have to be given as plain
        // paths.
        if (scheme == "http" || scheme == "https" || scheme == "mailto") return true;
        Reason = "Открываются только ссылки http, https, mailto и файлы документов";
        return false;
    }
    std::filesystem::path path(qx::os::toNativePath(link));
    // Only the last extension counts, so "a.txt.exe" gives ".EXE"; upper case matches the spelling
    // of the table.
    std::string ext = UpperCaseRus(path.extension().string());
    for (std::string_view kind : kProgramKinds)
        if (ext == kind) {
            Reason = "Программы по ссылкам не запускаются: " + link;
            return false;
        }
    // With an error code the query does not throw for a path that cannot be read. A missing file
    // or a folder skips the permission test and is let through to the opener.
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (!ec && std::filesystem::is_regular_file(status)) {
        using std::filesystem::perms;
        // One execute bit, whether of owner, group or others, is enough to refuse the file.
        if ((status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none) {
            Reason = "Программы по ссылкам не запускаются: " + link;
            return false;
        }
    }
    return true;
}

TcsURLEdit::TcsURLEdit(Component* owner) : ButtonEdit(owner) {
    setHint("Редактор ссылок URL");
    setButtons({EditButton{"", "DBT_OPEN", -1, "Выбрать файл"}, EditButton{"", "DBT_PREVIEW", -1, "Просмотр"}});
    OnChoose = [this](Component* s) { ChooseFile(s); };
    OnView = [this](Component* s) { ViewLink(s); };
    OnButtonClick = [this](Component*, int index) {
        // The handlers are looked up at the click, so a host may replace them later or set them to
        // null to switch a button off.
        if (index == 0 && OnChoose) OnChoose(this);
        else if (index == 1 && OnView) OnView(this);
    };
}

TcsURLEdit::~TcsURLEdit() = default;

void TcsURLEdit::keyUp(KeyCode& key, ShiftState shift) {
    ButtonEdit::keyUp(key, shift);
    if (shift::keys(shift) != shift::None) return;
    if (key == vk::F2 && OnChoose) OnChoose(this);
    else if (key == vk::F4 && OnView) OnView(this);
}

void TcsURLEdit::ChooseFile(Component*) {
    if (!dialog_) dialog_ = make<TcsOpenDialog>("OpenDialog");
    dialog_->Filter = kChooseFilter;
    if (dialog_->Execute()) setText(dialog_->FileName);
    // Chosen or not, the host stores the value as after leaving the field.
    if (OnExit) OnExit(this);
}

void TcsURLEdit::ViewLink(Component*) {
    std::string link(Trim(text()));
    if (link.empty()) return;
    std::string reason;
    // The check comes before the question, so the user is not asked about a link that would be
    // refused.
    if (!IsViewableLink(link, reason)) {
        ShowError(reason);
        return;
    }
    if (ShowQuest("Открыть \"" + link + "\"?") != 1) return;
    std::string error;
    if (!qx::os::openWithDesktop(link, error, OpenOptions)) ShowMessage(error);
}
