#include "script/host/ScriptExport.h"

#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/csDialog.h"
#include "platform/ui/FileDialog.h"

#include <cstdlib>
#include <filesystem>
#include <map>

using namespace qx::ui;

TfrmScriptExport::TfrmScriptExport(Component* owner) : Form(owner) {
    setName("frmScriptExport");
    setCaption("Выгрузка скриптов");
    setClientSize(420, 470);
    setPosition(FormPosition::ScreenCenter);
    lblScripts = add<Label>("lblScripts");
    lblScripts->setCaption("Скрипты");
    lblScripts->setBounds(8, 6, 200, 18);
    tree = add<TreeView>("tree");
    tree->setBounds(8, 26, 404, 300);
    tree->setCheckBoxes(true);
    tree->OnCheck = [this](Component*, TreeNode* node) { checked(node); };
    rgFormat = add<RadioGroup>("rgFormat");
    rgFormat->setCaption("Формат");
    rgFormat->setBounds(8, 334, 200, 70);
    rgFormat->setItems({"XML формат", "TXT формат"});
    rgFormat->setItemIndex(0);
    rgFormat->setEnabled(false);
    Button1 = add<Button>("Button1");
    Button1->setCaption("Имя файла");
    Button1->setBounds(220, 340, 100, 26);
    Button1->OnClick = [this](Component*) { Button1Click(); };
    lblFileName = add<Label>("lblFileName");
    lblFileName->setCaption("<Файл>");
    lblFileName->setBounds(220, 372, 192, 18);
    BtnOk = add<Button>("BtnOk");
    BtnOk->setCaption("Экспорт");
    BtnOk->setBounds(220, 432, 92, 28);
    // The button checks first; the window closes only when the work is done.
    BtnOk->OnClick = [this](Component*) { BtnOkClick(); };
    BtnCancel = add<Button>("BtnCancel");
    BtnCancel->setCaption("Выход");
    BtnCancel->setBounds(320, 432, 92, 28);
    BtnCancel->setModalResult(mr::Cancel);
    BtnCancel->setCancel(true);
    OnShow = [this](Component*) {
        if (ImportRows) {
            setCaption("Загрузка скриптов");
            BtnOk->setCaption("Импорт");
            Button1->setVisible(false);
            lblFileName->setVisible(false);
        }
        LoadScriptList();
    };
}

void TfrmScriptExport::LoadScriptList() {
    struct Row {
        int id, parent;
        std::string caption;
    };
    std::vector<Row> rows;
    auto caption = [](const std::string& Description, const std::string& Name) {
        return Name.empty() ? Description : Description + " (" + Name + ")";
    };
    if (ImportRows) {
        for (const ScriptPacketRow& r : *ImportRows) rows.push_back({r.Id, r.IdParent, caption(r.Description, r.Name)});
    } else {
        const TSelectedRows r =
            SelectRows(DatabaseName, "select Id, IdParent, Name, Description from ListScripts order by IdParent, Description");
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            const qx::db::Value& parent = r.Field(i, "IdParent");
            rows.push_back({static_cast<int>(r.Field(i, "Id").asInt64()),
                            parent.isEmpty() ? 0 : static_cast<int>(parent.asInt64()),
                            caption(r.Field(i, "Description").asString(), r.Field(i, "Name").asString())});
        }
    }
    TreeView::UpdateScope updating(*tree);
    tree->clear();
    placed_.clear();
    // In parent order a row's folder comes first; a row whose folder comes
    // later (or not at all) is left out.
    std::map<int, TreeNode*> nodeOf;
    for (const Row& r : rows) {
        TreeNode* parent = nullptr;
        if (r.parent != 0) {
            const auto p = nodeOf.find(r.parent);
            if (p == nodeOf.end()) continue;
            parent = p->second;
        }
        TreeNode* node = tree->add(parent, r.caption, qx::ui::Variant(r.id));
        nodeOf[r.id] = node;
        placed_.emplace_back(r.id, node);
    }
    if (tree->rootCount() > 0) tree->setSelected(tree->root(0));
}

void TfrmScriptExport::checked(TreeNode* Node) {
    if (checking_ || !Node) return;
    checking_ = true;
    // The rows below follow their folder; the folders above show whether
    // all, some or none of their rows are ticked.
    const CheckState state = Node->checkState() == CheckState::Grayed ? CheckState::Checked : Node->checkState();
    std::vector<TreeNode*> pending{Node};
    while (!pending.empty()) {
        TreeNode* n = pending.back();
        pending.pop_back();
        n->setCheckState(state);
        for (int i = 0; i < n->count(); ++i) pending.push_back(n->child(i));
    }
    for (TreeNode* p = Node->parent(); p; p = p->parent()) {
        int ticked = 0, some = 0;
        for (int i = 0; i < p->count(); ++i) {
            const CheckState s = p->child(i)->checkState();
            ticked += s == CheckState::Checked;
            some += s != CheckState::Unchecked;
        }
        p->setCheckState(ticked == p->count() ? CheckState::Checked
                         : some > 0           ? CheckState::Grayed
                                              : CheckState::Unchecked);
    }
    checking_ = false;
}

std::vector<int> TfrmScriptExport::GetCheckedList() const {
    std::vector<int> ids;
    for (const auto& [id, node] : placed_)
        if (node->checkState() != CheckState::Unchecked) ids.push_back(id);
    return ids;
}

std::set<int> TfrmScriptExport::CheckedIds() const {
    const std::vector<int> ids = GetCheckedList();
    return {ids.begin(), ids.end()};
}

void TfrmScriptExport::Button1Click() {
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Save;
    r.defaultExt = "XML";
    r.filter = "XML|*.XML";
    if (const char* home = std::getenv("HOME")) r.initialDir = home;
    r.fileName = FileName;
    if (!runFileDialog(r)) return;
    FileName = r.fileName;
    lblFileName->setCaption(FileName);
}

void TfrmScriptExport::BtnOkClick() {
    namespace fs = std::filesystem;
    if (!ImportRows) {
        if (FileName.empty()) {
            ShowWarning("Не указано имя файла");
            return;
        }
        std::error_code ec;
        fs::remove(FileName, ec);
        if (fs::exists(FileName, ec)) {
            ShowWarning("Невозможно удалить файл " + FileName);
            return;
        }
    }
    const std::vector<int> ids = GetCheckedList();
    if (ids.empty()) {
        ShowWarning("Не найдено отмеченных скриптов для " + BtnOk->caption() + "а");
        return;
    }
    // The settings window imports what was ticked.
    if (ImportRows) {
        setModalResult(mr::Ok);
        return;
    }
    std::string error;
    std::error_code ec;
    if (!ExportScripts(DatabaseName, ids, FileName, error) || !fs::exists(FileName, ec)) {
        ShowWarning("Невозможно записать в файл " + FileName + (error.empty() ? "" : "\r" + error));
        return;
    }
    ShowInfo("Файл " + FileName + " сформирован");
    setModalResult(mr::Ok);
}
