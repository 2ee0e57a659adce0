/*
 * Lets a person browse folders and pick one text file, previewing its first lines. The folder tree
 * is the hub: the path box, the up button and the starting folder go through SetFolder, which
 * selects a tree node, and the tree's selection handler then sets folder_ and refills the file
 * list. files_ and the list's rows stay parallel, so a row index finds the name.
 * ChooseImportTextFile sets StartFolder before showing the window, reads the selection before
 * freeing it, and remembers a confirmed file.
 */
#include "exchange/SelectImportTextFile.h"

#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"
#include "trade/core/Shop.h"
#include "ui/base/FormLayout.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace qx::ui;

namespace {

// The last file taken with OK, for as long as the program runs.
std::string& lastImportFile() {
    static std::string name;
    return name;
}

const char* const kCannotShow = "Не удается отобразить содержимое файла";
const char* const kEnterChooses = "Enter - выбрать файл";

} // namespace

bool IsImportTextFileName(const std::string& Name) {
    // The length test comes first because size() - 4 would wrap around for a shorter name;
    // "PRICE.Txt" yields ".TXT" and passes.
    return Name.size() >= 4 && UpperCaseRus(Name.substr(Name.size() - 4)) == ".TXT";
}

std::vector<std::string> ListImportTextFiles(const std::string& Folder, bool Descending) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error_code forms nothing is thrown: a missing or unreadable folder gives an empty
    // list, and an error midway ends the walk with the names found so far.
    for (fs::directory_iterator it(Folder, ec), end; !ec && it != end; it.increment(ec)) {
        // An entry has its own error code, so one that cannot be examined does not end the walk;
        // it counts as no directory and is judged by its name.
        std::error_code fe;
        if (it->is_directory(fe)) continue;
        const std::string name = it->path().filename().string();
        if (IsImportTextFileName(name)) names.push_back(name);
    }
    // Names equal but for case are ordered by their raw bytes, which gives "a.txt" and "A.TXT" a
    // fixed order instead of leaving it to the sort.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = UpperCaseRus(a), ub = UpperCaseRus(b);
        return ua != ub ? ua < ub : a < b;
    });
    if (Descending) std::reverse(names.begin(), names.end());
    return names;
}

std::string ReadImportPreview(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    if (!in) return kCannotShow;
    // A hundred lines, but never more than a few megabytes of one long line.
    constexpr size_t kBudget = size_t(4) << 20;
    std::vector<std::string> lines;
    std::string line;
    // Counts bytes over the whole file, not per line; when the budget runs out inside a line, the
    // part read so far is still kept as the last line.
    size_t read = 0;
    while (lines.size() < 100 && read < kBudget) {
        line.clear();
        char c;
        // Tells an empty line from the end of the file: "a\n\nb" gives three lines, while a final
        // line break adds no empty one.
        bool any = false;
        while (read < kBudget && in.get(c)) {
            any = true;
            ++read;
            if (c == '\n') break;
            line += c;
        }
        if (!any) break;
        // The file is opened in binary mode, so the '\r' of a "\r\n" ending is still there and has
        // to be cut off.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // Running into the end of the file sets only the eof and fail bits; bad() means a real read
    // error, and then the lines already read are dropped for the message.
    if (in.bad()) return kCannotShow;
    bool dos = false;
    // A line holding just 866 or 866; among the first eleven switches the preview to code page
    // 866. Digits and the semicolon have the same bytes in both pages, so the search can run
    // before conversion.
    for (size_t i = 0; i < lines.size() && i < 11; ++i) {
        const std::string t = Trim(lines[i]);
        if (t == "866" || t == "866;") dos = true;
    }
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += "\n";
        // The first line is read as 1251 even in a file marked 866; the switch applies from the
        // second line on.
        text += dos && i > 0 ? qx::os::cp866ToUtf8(lines[i]) : qx::os::cp1251ToUtf8(lines[i]);
    }
    return Trim(text);
}

TfrmSelectImportTextFile::TfrmSelectImportTextFile(Component* owner) : Form(owner) {
    setName("frmSelectImportTextFile");
    setCaption("Импорт из текстового файла");
    setPosition(FormPosition::ScreenCenter);
    setKeyPreview(true);
    // Whole on the smallest screen (800 pixels with the frame).
    setClientSize(780, 520);
    setHelpContext(*this, 23);

    StatusBar1 = add<StatusBar>("StatusBar1");
    StatusBar1->setAlign(Align::Bottom);
    StatusBar1->addPanel("", 150);
    StatusBar1->addPanel("", 150);
    StatusBar1->addPanel("Esc - отмена", 150);
    StatusBar1->addPanel("", 50);

    pnlLeft = add<Panel>("pnlLeft");
    pnlLeft->setAlign(Align::Left);
    pnlLeft->setBounds(0, 0, 280, 480);
    DirectoryListBox1 = pnlLeft->add<TreeView>("DirectoryListBox1");
    DirectoryListBox1->setAlign(Align::Top);
    DirectoryListBox1->setBounds(0, 0, 280, 220);
    Splitter1 = pnlLeft->add<Splitter>("Splitter1");
    Splitter1->setAlign(Align::Top);
    Splitter1->setBounds(0, 220, 280, 4);
    btnSortByName = pnlLeft->add<Button>("btnSortByName");
    btnSortByName->setCaption("Имя");
    btnSortByName->setAlign(Align::Top);
    btnSortByName->setBounds(0, 224, 280, 20);
    btnSortByName->setTabStop(false);
    FileList = pnlLeft->add<ListBox>("FileList");
    FileList->setAlign(Align::Client);

    cxSplitter1 = add<Splitter>("cxSplitter1");
    cxSplitter1->setAlign(Align::Left);
    cxSplitter1->setBounds(280, 0, 4, 480);

    Panel1 = add<Panel>("Panel1");
    Panel1->setAlign(Align::Top);
    Panel1->setBounds(284, 0, 496, 28);
    btnBack = Panel1->add<ToolButton>("btnBack");
    btnBack->setBounds(2, 2, 24, 24);
    btnBack->setHint("Переход на один уровень вверх");
    btnBack->setShowHint(true);
    btnWordWrap = Panel1->add<ToolButton>("btnWordWrap");
    btnWordWrap->setStyle(ToolButton::Style::Check);
    btnWordWrap->setBounds(28, 2, 24, 24);
    btnWordWrap->setHint("Перенос слов");
    btnWordWrap->setShowHint(true);
    cxShellComboBox1 = Panel1->add<Edit>("cxShellComboBox1");
    cxShellComboBox1->setBounds(56, 3, 436, 22);

    memFile = add<Memo>("memFile");
    memFile->setAlign(Align::Client);
    memFile->setReadOnly(true);
    memFile->setWordWrap(false);

    // The window's place and the two panes' sizes are kept per user.
    FormLayout1 = keepPlace(*this);

    OnShow = [this](Component*) { FormShow(); };
    OnClose = [this](Component*, CloseAction&) { FormClose(); };
    OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) { FormKeyDown(key, shift); };
    FileList->OnClick = [this](Component*) { FileListClick(); };
    FileList->OnDblClick = [this](Component*) {
        if (!SelectedFile().empty()) setModalResult(mr::Ok);
    };
    FileList->OnEnter = [this](Component*) { FocusEnter(true); };
    FileList->OnExit = [this](Component*) { FocusEnter(false); };
    memFile->OnEnter = [this](Component*) { FocusEnter(true); };
    memFile->OnExit = [this](Component*) { FocusEnter(false); };
    btnSortByName->OnClick = [this](Component*) { ListViewColumnClick(); };
    btnBack->OnClick = [this](Component*) { btnBackClick(); };
    btnWordWrap->OnClick = [this](Component*) { btnWordWrapClick(); };
    cxShellComboBox1->OnChange = [this](Component*) { PathChanged(); };
    // The one place where folder_ changes. A node's data is its full path, and selecting the
    // folder already shown returns before the refill, so the file list keeps its state.
    DirectoryListBox1->OnSelect = [this](Component*, TreeNode* node) {
        if (!node) return;
        loadChildren(node);
        memFile->setLines({});
        const std::string folder = node->data().asString();
        if (folder == folder_) return;
        folder_ = folder;
        // While settingPath_ is set the change came from the path box, whose text must stay as
        // typed. Otherwise the flag is raised around setText, so that PathChanged ignores the text
        // written here.
        if (!settingPath_) {
            settingPath_ = true;
            cxShellComboBox1->setText(folder_);
            settingPath_ = false;
        }
        fillFiles();
    };
    DirectoryListBox1->OnExpanding = [this](Component*, TreeNode* node, bool&) { loadChildren(node); };
}

// Reads one level of subfolders the first time a node is needed. A set hasChildren flag on a node
// without children means "not read yet"; any other node is left alone.
void TfrmSelectImportTextFile::loadChildren(TreeNode* Node) {
    if (!Node || Node->data().asString().empty() || Node->count() > 0 || !Node->hasChildren()) return;
    // Cleared before reading, so a folder that proves empty or unreadable becomes a plain leaf and
    // is not read again.
    Node->setHasChildren(false);
    std::vector<std::string> folders;
    std::error_code ec;
    for (fs::directory_iterator it(Node->data().asString(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fe;
        if (it->is_directory(fe)) folders.push_back(it->path().filename().string());
    }
    std::sort(folders.begin(), folders.end(),
              [](const std::string& a, const std::string& b) { return UpperCaseRus(a) < UpperCaseRus(b); });
    for (const std::string& f : folders) {
        TreeNode* child = DirectoryListBox1->add(Node, f, Variant((fs::path(Node->data().asString()) / f).string()));
        // Assumed without looking into the subfolder; its own first load corrects it.
        child->setHasChildren(true);
    }
}

TreeNode* TfrmSelectImportTextFile::nodeOf(const std::string& Folder) {
    // Normalising makes the text comparable with the paths kept in the nodes: "/data/./in/../out/"
    // becomes "/data/out/". Its trailing separator yields an empty last part, which the loop
    // skips.
    const fs::path path = fs::absolute(Folder).lexically_normal();
    fs::path at = path.root_path();
    TreeNode* node = nullptr;
    for (int i = 0; i < DirectoryListBox1->rootCount(); ++i)
        if (DirectoryListBox1->root(i)->data().asString() == at.string()) node = DirectoryListBox1->root(i);
    // Roots appear on demand, so going to another drive adds a second root beside the first.
    if (!node) {
        node = DirectoryListBox1->add(nullptr, at.string(), Variant(at.string()));
        node->setHasChildren(true);
    }
    for (const fs::path& part : path.relative_path()) {
        if (part.empty()) continue;
        // Must precede the search and any add below: a child added by hand first would make
        // count() positive, and loadChildren would then never bring its siblings.
        loadChildren(node);
        at /= part;
        TreeNode* next = nullptr;
        for (int i = 0; i < node->count(); ++i)
            if (node->child(i)->data().asString() == at.string()) next = node->child(i);
        // A folder that the listing did not bring, for example under a parent that cannot be
        // listed, still gets a node, so the path can always be followed to its end.
        if (!next) {
            next = DirectoryListBox1->add(node, part.string(), Variant(at.string()));
            next->setHasChildren(true);
        }
        node->expand();
        node = next;
    }
    return node;
}

void TfrmSelectImportTextFile::SetFolder(const std::string& Folder) {
    std::error_code ec;
    // An empty or nonexistent folder is ignored and the window stays where it was.
    if (Folder.empty() || !fs::is_directory(Folder, ec)) return;
    TreeNode* node = nodeOf(Folder);
    loadChildren(node);
    node->expand();
    // Selecting the node is what updates folder_ and the list, through the tree's OnSelect; a node
    // already selected needs neither.
    if (DirectoryListBox1->selected() == node) return;
    DirectoryListBox1->setSelected(node);
}

std::string TfrmSelectImportTextFile::SelectedFile() const {
    const int i = FileList->itemIndex();
    if (i < 0 || i >= int(files_.size())) return {};
    return (fs::path(folder_) / files_[size_t(i)]).string();
}

void TfrmSelectImportTextFile::fillFiles() {
    // files_ and the list items are replaced together, because the list's index is used directly
    // as an index into files_.
    files_ = ListImportTextFiles(folder_, descending_);
    FileList->setItems(files_);
}

void TfrmSelectImportTextFile::FormShow() {
    std::string start = StartFolder;
    std::error_code ec;
    if (!start.empty() && !fs::is_directory(start, ec)) start.clear();
    // A start folder with this name anywhere after its first character is passed over for the
    // working directory. On an empty string the search from position 1 simply finds nothing.
    if (start.find("Рабочий стол", 1) != std::string::npos) start.clear();
    if (start.empty()) start = fs::current_path(ec).string();
    SetFolder(start);
    // Only these two controls carry the saved sizes; the file list and the preview fill what is
    // left. FormClose saves the same pair.
    if (FormLayout1) {
        FormLayout1->LoadControlBounds(pnlLeft);
        FormLayout1->LoadControlBounds(DirectoryListBox1);
    }
}

void TfrmSelectImportTextFile::FormClose() {
    // Only the preview is emptied; the list and its selection stay, since SelectedFile is still
    // asked after the window has closed.
    memFile->setLines({});
    if (FormLayout1) {
        FormLayout1->SaveControlBounds(pnlLeft);
        FormLayout1->SaveControlBounds(DirectoryListBox1);
    }
}

// Enter is taken only from the file list and the preview; in the tree or the path box it is left
// to the control, as are key presses with a modifier.
void TfrmSelectImportTextFile::FormKeyDown(KeyCode& Key, ShiftState Shift) {
    if (shift::keys(Shift) != shift::None) return;
    if (Key == vk::Escape) {
        Key = 0;
        setModalResult(mr::Cancel);
    } else if (Key == vk::Return && (activeControl() == FileList || activeControl() == memFile)) {
        Key = 0;
        if (!SelectedFile().empty()) setModalResult(mr::Ok);
    }
}

void TfrmSelectImportTextFile::FileListClick() {
    memFile->setLines({});
    const std::string file = SelectedFile();
    if (file.empty()) return;
    memFile->setText(ReadImportPreview(file));
}

void TfrmSelectImportTextFile::ListViewColumnClick() {
    // The name is kept rather than the index, because reversing moves it: in a list of three, row
    // 0 becomes row 2.
    const std::string chosen = FileList->itemIndex() >= 0 ? files_[size_t(FileList->itemIndex())] : std::string();
    descending_ = !descending_;
    fillFiles();
    const auto it = std::find(files_.begin(), files_.end(), chosen);
    if (!chosen.empty() && it != files_.end()) FileList->setItemIndex(int(it - files_.begin()));
}

void TfrmSelectImportTextFile::btnBackClick() {
    // The parent of a root is the root itself, and the parent of an empty path is empty; in both
    // cases the button does nothing.
    const fs::path up = fs::path(folder_).parent_path();
    if (!up.empty() && up != fs::path(folder_)) SetFolder(up.string());
}

void TfrmSelectImportTextFile::btnWordWrapClick() { memFile->setWordWrap(btnWordWrap->down()); }

void TfrmSelectImportTextFile::PathChanged() {
    if (settingPath_) return;
    memFile->setLines({});
    const std::string typed = Trim(cxShellComboBox1->text());
    std::error_code ec;
    if (!typed.empty() && fs::is_directory(typed, ec)) {
        // Runs on each edit, so an unfinished path only clears the preview. Once the text names a
        // folder, the flag keeps the tree from rewriting it: a typed "/data/" would otherwise turn
        // into "/data" under the cursor.
        settingPath_ = true;
        SetFolder(typed);
        settingPath_ = false;
    }
}

// The hint follows focus in the same two controls from which FormKeyDown accepts Enter.
void TfrmSelectImportTextFile::FocusEnter(bool Entered) { StatusBar1->setPanelText(1, Entered ? kEnterChooses : ""); }

std::string ChooseImportTextFile(TShop& Shop) {
    std::string start;
    std::error_code ec;
    if (!lastImportFile().empty()) start = fs::path(lastImportFile()).parent_path().string();
    // A folder gone since then leaves the configured one.
    if ((start.empty() || !fs::is_directory(start, ec)) && Shop.csCommonSetting)
        Shop.csCommonSetting->ReadString("ИМПОРТ", "DEFAULT_DIRECTORY", start, "", "Каталог по умолчанию");
    auto* form = Application::instance().createForm<TfrmSelectImportTextFile>("frmSelectImportTextFile");
    form->StartFolder = start;
    const bool ok = form->showModal() == mr::Ok;
    std::string chosen = ok ? form->SelectedFile() : std::string();
    form->free();
    // Cancel leaves the remembered file as it was, so the next call still starts in its folder.
    if (!chosen.empty()) lastImportFile() = chosen;
    return chosen;
}

std::string SelectImportFileName(TShop& Shop) { return ChooseImportTextFile(Shop); }
