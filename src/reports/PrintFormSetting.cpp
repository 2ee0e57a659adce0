#include "reports/PrintFormSetting.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TreeView.h"
#include "reports/PreviewListReport.h"
#include "trade/core/Shop.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/csInsertRecord.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using namespace qx::ui;

namespace {

constexpr int kAllFormsNode = -100;
constexpr int kMaxTreeDepth = 50;

std::string textOf(const qx::db::DataSet& ds, const char* name) {
    const qx::db::Field* f = ds.findField(name);
    return f && !f->isNull() ? f->asString() : std::string();
}

int nodeValue(const TreeNode* node) { return node && !node->data().isEmpty() ? int(node->data().asInt64()) : 0; }

// A node of an entry (a row with a template file) rather than a section.
bool isEntryNode(const TreeNode* node) { return node && node->imageIndex() == 3; }

// The ids of a comma list (items split at commas and blanks).
std::vector<int> idsOfList(const std::string& List) {
    std::vector<int> out;
    std::string item;
    auto flush = [&] {
        const std::string t = Trim(item);
        item.clear();
        if (t.empty()) return;
        char* end = nullptr;
        const long v = std::strtol(t.c_str(), &end, 10);
        if (end && *end == 0 && v > 0) out.push_back(int(v));
    };
    for (char c : List) {
        if (c == ',' || c == ' ') flush();
        else item += c;
    }
    flush();
    return out;
}

bool isTemplateFile(const fs::path& p) {
    const std::string ext = UpperCaseRus(p.extension().string());
    return ext == ".FRF" || ext == ".FR3" || ext == ".FR4";
}

} // namespace

std::string ReportNameOfFile(const std::string& FileName) {
    std::string name = FileName;
    std::replace(name.begin(), name.end(), '_', ' ');
    // The extension is four bytes (".frf"): the name keeps the rest whole.
    return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

// ------------------------------------------------------------------ set-up window

TfrmPrintFormSetting::TfrmPrintFormSetting(Component* owner) : Form(owner) {
    setCaption("Настройка печатных форм");
    setClientSize(860, 480);
    qListReport.SetDatabaseName(MainConnectionName);

    pnlButtons = add<Panel>("pnlButtons");
    pnlButtons->setAlign(Align::Bottom);
    pnlButtons->setHeight(36);
    pnlButtons->setCaption("");
    lblMarked = pnlButtons->add<Label>("lblMarked");
    lblMarked->setBounds(8, 10, 200, 16);
    lblMarked->setCaption("Отмечено: 0");
    BtnOk1 = pnlButtons->add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(660, 6, 90, 25);
    BtnOk1->setModalResult(mr::Ok);
    BtnCancel1 = pnlButtons->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(760, 6, 90, 25);
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setCancel(true);

    stbHints = add<StatusBar>("stbHints");
    stbHints->setAlign(Align::Bottom);
    for (auto [hint, width] : {std::pair{"Space: Отметить", 110}, std::pair{"Ins: Добавить из каталога", 170},
                               std::pair{"Del: Удалить", 90}, std::pair{"F5: Обновить", 90}})
        stbHints->addPanel(hint, width);

    TreeReports = add<TreeView>("TreeReports");
    TreeReports->setAlign(Align::Left);
    TreeReports->setWidth(220);
    TreeReports->OnSelect = [this](Component*, TreeNode* node) { SelectNode(node); };
    Splitter1 = add<Splitter>("Splitter1");
    Splitter1->setAlign(Align::Left);

    grdReports = add<TBDBGrid>("grdReports");
    grdReports->setAlign(Align::Client);
    grdReports->setReadOnly(true);
    grdReports->setRowSelect(true);
    grdReports->setDataSource(&dsListReport);
    grdReports->addColumn("SelRec", "Отм.", 34);
    grdReports->addColumn("Parent", "#", 40);
    grdReports->addColumn("Id", "Код", 50);
    grdReports->addColumn("Name", "Наименование", 230);
    grdReports->addColumn("FileName", "Файл отчета", 170);
    grdReports->addColumn("HotKey", "Клавиша вызова", 100);
    grdReports->addColumn("Status", "Статус", 100);
    grdReports->addColumn("IsNotVisible", "Скрывать", 64);
    grdReports->OnGetCellText = [this](const GridColumn& column, int, std::string& text) {
        if (&column == grdReports->column(0)) {
            text.clear();
        } else if (&column == grdReports->column(6)) {
            const std::string s = Trim(text);
            text = s.empty() ? "(...)" : s == "0" ? "Используется" : s == "-1" ? "Не Используется" : "(\?\?\?)";
        } else if (&column == grdReports->column(7)) {
            text = Trim(text) == "1" ? "Да" : "";
        }
    };
    grdReports->OnGetIconIndex = [this](Component*, GridColumn& Column, int& Index) {
        if (&Column != grdReports->column(0)) return;
        Index = csInsertRecord->IsMarked(CurrentId()) ? 8 : -1;
    };
    grdReports->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Key == vk::Return && Shift == shift::None) {
            Key = 0;
            setModalResult(mr::Ok);
            return;
        }
        if (Key == vk::Insert && Shift == shift::None) {
            Key = 0;
            AddFromFolder();
            return;
        }
        if (Key == vk::Delete && Shift == shift::None) {
            Key = 0;
            DeleteCurrent();
            return;
        }
        if (Key == vk::F5 && Shift == shift::None) {
            Key = 0;
            reopenOn(CurrentId());
            return;
        }
        csInsertRecord->GridKeyDown(Key, Shift);
        RefreshMarkCount();
    };

    csInsertRecord = make<TcsInsertRecord>("csInsertRecord");
    csInsertRecord->SetGrid(grdReports);
    csInsertRecord->SetFieldId("ID");
    csInsertRecord->SetFieldIns("SELREC");

    pmGrid = make<PopupMenu>("pmGrid");
    miAddFromFolder = pmGrid->add("Добавить отчеты из каталога", makeShortCut(vk::Insert, shift::None),
                                  [this](Component*) { AddFromFolder(); });
    miDelete = pmGrid->add("Удалить", makeShortCut(vk::Delete, shift::None), [this](Component*) { DeleteCurrent(); });
    pmGrid->add("-");
    miCheckFiles = pmGrid->add("Проверить наличие", 0, [this](Component*) { CheckFiles(); });
    miRefresh = pmGrid->add("Обновить", makeShortCut(vk::F5, shift::None), [this](Component*) { reopenOn(CurrentId()); });
    miRebuildTree = pmGrid->add("Переформировать дерево", 0, [this](Component*) { BuildTree(); });
    grdReports->setPopupMenu(pmGrid);

    SetChooseMode(false);
    BuildTree();
    OnShow = [this](Component*) {
        if (grdReports->canFocus()) grdReports->setFocus();
        RefreshMarkCount();
    };
    OnClose = [this](Component*, CloseAction&) {
        ResultId = CurrentId();
        ResultName = qListReport.active() && !qListReport.isEmpty() ? Trim(textOf(qListReport, "Name")) : std::string();
    };
}

TfrmPrintFormSetting::~TfrmPrintFormSetting() { dsListReport.setDataSet(nullptr); }

void TfrmPrintFormSetting::SetChooseMode(bool On) {
    choosing_ = On;
    BtnOk1->setVisible(On);
    BtnCancel1->setVisible(On);
}

int TfrmPrintFormSetting::CurrentId() const {
    return qListReport.active() && !qListReport.isEmpty() ? qx::db::intOf(qListReport, "Id") : 0;
}

void TfrmPrintFormSetting::InitQuery(bool All) {
    qListReport.close();
    std::string sql =
        "SELECT L1.Id as SelRec, L1.Id as Id, L1.Parent, L1.Name, L1.FileName,L1.ReportExpr,\n"
        "L1.TYPEREPORT,L1.HotKey,L1.IsNotVisible,L1.Status\n"
        "FROM listreports L1 \n";
    if (!All) sql += "WHERE L1.parent = :parent\n";
    sql += "ORDER BY Name";
    qListReport.SetSqlText(sql);
}

void TfrmPrintFormSetting::loadChildren(TreeNode* Node, int Parent, int Depth) {
    if (Depth > kMaxTreeDepth) return;
    const TSelectedRows rows = SelectRows(MainConnectionName,
                                          "SELECT Id, Name, FileName FROM ListReports WHERE Parent = :Parent ORDER BY Name",
                                          {{"Parent", qx::db::Value(Parent)}});
    for (const auto& row : rows.Rows) {
        const int id = int(row[0].asInt64());
        // A row pointing at itself would loop.
        if (id == Parent) continue;
        TreeNode* child = TreeReports->add(Node, Trim(row[1].isNull() ? std::string() : row[1].asString()),
                                           ::Variant(int64_t(id)));
        const bool entry = !row[2].isNull() && !Trim(row[2].asString()).empty();
        child->setImageIndex(entry ? 3 : 0);
        child->setSelectedIndex(child->imageIndex());
        if (!entry) loadChildren(child, id, Depth + 1);
    }
}

void TfrmPrintFormSetting::BuildTree() {
    TreeView::UpdateScope hold(*TreeReports);
    TreeReports->clear();
    TreeNode* all = TreeReports->add(nullptr, "Все печатные формы", ::Variant(int64_t(kAllFormsNode)));
    all->setImageIndex(4);
    TreeNode* sections = TreeReports->add(nullptr, "По разделам", ::Variant(int64_t(0)));
    sections->setImageIndex(2);
    loadChildren(sections, 0, 0);
    // Selecting lists the rows (OnSelect).
    TreeReports->setSelected(all);
    if (!qListReport.active()) SelectNode(all);
}

void TfrmPrintFormSetting::SelectNode(TreeNode* Node) {
    if (!Node) return;
    const int value = nodeValue(Node);
    if (value < 0) {
        InitQuery(true);
    } else {
        InitQuery(false);
        const int parent = isEntryNode(Node) && Node->parent() ? nodeValue(Node->parent()) : value;
        qListReport.ParamByName("parent")->set(qx::db::Value(parent));
    }
    qListReport.open();
    dsListReport.setDataSet(&qListReport);
    if (isEntryNode(Node)) qListReport.locate("Id", qx::db::Value(value));
}

int TfrmPrintFormSetting::ParentForNew() const {
    const TreeNode* node = TreeReports->visible() ? TreeReports->selected() : nullptr;
    if (!TreeReports->visible()) {
        const qx::db::Param* p = const_cast<TcsQuery&>(qListReport).ParamByName("parent");
        return p && !p->value.isNull() ? std::max(0, int(p->value.asInt64())) : 0;
    }
    if (isEntryNode(node)) node = node->parent();
    return std::max(0, nodeValue(node));
}

void TfrmPrintFormSetting::reopenOn(int Id) {
    qListReport.close();
    qListReport.open();
    if (Id > 0) qListReport.locate("Id", qx::db::Value(Id));
    RefreshMarkCount();
}

std::vector<int> TfrmPrintFormSetting::AddReportFiles(const std::vector<std::string>& Files, int Parent) {
    std::vector<int> added;
    TGenId own;
    own.DataBaseName = MainConnectionName;
    TGenId& gen = MainShop ? MainShop->idGenerator() : own;
    for (const std::string& file : Files) {
        const int id = gen.NextId("LISTREPORTS");
        if (id <= 0) break;
        if (id <= Parent &&
            !AskQuestion("Внимание!", "Id записи меньше Id раздела. Запись будет невидима при назначении прав доступа"))
            continue;
        std::string stored = file;
        if (stored.size() > 250) {
            ShowWarning("Длина значения поля ListReports.FileName больше допустимой. Значение будет обрезано");
            stored.resize(250);
        }
        if (!CommonQuery(MainConnectionName,
                         "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status, IsNotVisible) "
                         "VALUES (:Id, :Parent, :Name, :FileName, 0, 0, 0)",
                         {{"Id", qx::db::Value(id)},
                          {"Parent", qx::db::Value(Parent)},
                          {"Name", qx::db::Value(ReportNameOfFile(file))},
                          {"FileName", qx::db::Value(stored)}})) {
            ShowError("Возникла ошибка при сохранении данных");
            continue;
        }
        added.push_back(id);
    }
    return added;
}

bool TfrmPrintFormSetting::AddFromFolder() {
    auto* picker = app().createForm<TfrmReportsSelect>("frmReportsSelect");
    picker->MultiSelect = true;
    const bool ok = picker->showModal() == mr::Ok;
    const std::vector<std::string> files = picker->Files;
    picker->free();
    if (!ok || files.empty()) return false;
    const int parent = ParentForNew();
    const std::vector<int> added = AddReportFiles(files, parent);
    if (added.empty()) return false;
    // The new rows in the tree under their section.
    const int selected = nodeValue(TreeReports->selected());
    BuildTree();
    if (TreeNode* back = selected == kAllFormsNode ? nullptr : TreeReports->findByData(::Variant(int64_t(selected))))
        TreeReports->setSelected(back);
    reopenOn(added.back());
    return true;
}

void TfrmPrintFormSetting::DeleteCurrent() {
    const int id = CurrentId();
    if (id <= 0) return;
    const std::string name = Trim(textOf(qListReport, "Name"));
    if (!AskQuestion(caption(), "Удалить из списка печатную форму: \"" + name + "\" ?")) return;
    if (!CommonQuery(MainConnectionName, "DELETE FROM ListReports WHERE Id = :Id", {{"Id", qx::db::Value(id)}})) {
        ShowError("Ошибка при записи данных: <" + name + ">");
        return;
    }
    if (TreeNode* node = TreeReports->findByData(::Variant(int64_t(id)))) TreeReports->remove(node);
    reopenOn(0);
}

void TfrmPrintFormSetting::CheckFiles() {
    if (!qListReport.active()) return;
    const std::string folder = ReportVariables().Get("ReportPath").asString();
    const int keep = CurrentId();
    for (qListReport.first(); !qListReport.eof(); qListReport.next()) {
        const std::string file = Trim(textOf(qListReport, "FileName"));
        if (file.empty()) continue;
        const std::string path = ListReportFile(folder, file);
        std::error_code ec;
        if (path.empty() || !fs::exists(path, ec)) csInsertRecord->MarkRecord(qx::db::intOf(qListReport, "Id"));
    }
    if (keep > 0) qListReport.locate("Id", qx::db::Value(keep));
    RefreshMarkCount();
}

void TfrmPrintFormSetting::MarkList(const std::string& IdList) {
    for (const int id : idsOfList(IdList)) csInsertRecord->MarkRecord(id);
    RefreshMarkCount();
}

std::string TfrmPrintFormSetting::MarkedList() const {
    std::vector<int> ids;
    for (const std::string& mark : csInsertRecord->Marks()) ids.push_back(StrToIntSafe(mark));
    std::sort(ids.begin(), ids.end());
    std::string out;
    for (const int id : ids)
        if (id > 0) out += std::to_string(id) + ",";
    return out;
}

void TfrmPrintFormSetting::RefreshMarkCount() {
    lblMarked->setCaption("Отмечено: " + std::to_string(csInsertRecord->MarkedCount()));
}

// ------------------------------------------------------------------ file picker

TfrmReportsSelect::TfrmReportsSelect(Component* owner) : Form(owner) {
    setCaption("Выбор отчета");
    setClientSize(560, 420);

    auto* top = add<Panel>("pnlFolder");
    top->setAlign(Align::Top);
    top->setHeight(34);
    top->setCaption("");
    auto* label = top->add<Label>("lblFolder");
    label->setCaption("Каталог:");
    label->setBounds(8, 10, 60, 16);
    edtFolder = top->add<Edit>("edtFolder");
    edtFolder->setBounds(72, 6, 476, 22);
    edtFolder->setHint("Каталог с файлами отчетов");
    edtFolder->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Key == vk::Return && Shift == shift::None) {
            Key = 0;
            SetFolder(edtFolder->text());
            if (lstFiles->canFocus()) lstFiles->setFocus();
        }
    };

    auto* bottom = add<Panel>("pnlButtons");
    bottom->setAlign(Align::Bottom);
    bottom->setHeight(36);
    bottom->setCaption("");
    BtnOk1 = bottom->add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(360, 6, 90, 25);
    BtnOk1->OnClick = [this](Component*) {
        if (TakeChoice()) setModalResult(mr::Ok);
    };
    BtnCancel1 = bottom->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(460, 6, 90, 25);
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setCancel(true);

    stbHints = add<StatusBar>("stbHints");
    stbHints->setAlign(Align::Bottom);
    for (auto [hint, width] : {std::pair{"Enter: Выбор", 100}, std::pair{"Space: Отметить", 110}, std::pair{"Esc: Выход", 90}})
        stbHints->addPanel(hint, width);

    lstFiles = add<ListBox>("lstFiles");
    lstFiles->setAlign(Align::Client);
    lstFiles->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Shift != shift::None) return;
        if (Key == vk::Return) {
            Key = 0;
            BtnOk1->click();
        } else if (Key == vk::Space && MultiSelect && lstFiles->itemIndex() >= 0) {
            Key = 0;
            lstFiles->setSelected(lstFiles->itemIndex(), !lstFiles->selected(lstFiles->itemIndex()));
        }
    };
    lstFiles->OnDblClick = [this](Component*) { BtnOk1->click(); };

    OnShow = [this](Component*) {
        lstFiles->setMultiSelect(MultiSelect);
        if (edtFolder->text().empty()) SetFolder(ReportVariables().Get("ReportPath").asString());
        if (lstFiles->canFocus()) lstFiles->setFocus();
    };
}

std::vector<std::string> TfrmReportsSelect::ReportFilesOf(const std::string& Folder) {
    std::vector<std::string> out;
    std::error_code ec;
    if (Folder.empty() || !fs::is_directory(Folder, ec)) return out;
    for (const fs::directory_entry& e : fs::directory_iterator(Folder, ec))
        if (e.is_regular_file(ec) && isTemplateFile(e.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return UpperCaseRus(a) < UpperCaseRus(b);
    });
    return out;
}

void TfrmReportsSelect::SetFolder(const std::string& Folder) {
    edtFolder->setText(Folder);
    lstFiles->setItems(ReportFilesOf(Folder));
    if (!lstFiles->items().empty()) lstFiles->setItemIndex(0);
}

std::string TfrmReportsSelect::Folder() const { return edtFolder->text(); }

bool TfrmReportsSelect::TakeChoice() {
    Files.clear();
    const std::vector<std::string>& items = lstFiles->items();
    if (MultiSelect)
        for (size_t i = 0; i < items.size(); ++i)
            if (lstFiles->selected(int(i))) Files.push_back(items[i]);
    if (Files.empty() && lstFiles->itemIndex() >= 0 && lstFiles->itemIndex() < int(items.size()))
        Files.push_back(items[size_t(lstFiles->itemIndex())]);
    return !Files.empty();
}

// ------------------------------------------------------------------ entry points

void ShowPrintFormSetting() {
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    f->OnClose = [previous = f->OnClose](Component* sender, CloseAction& action) {
        if (previous) previous(sender, action);
        action = CloseAction::Free;
    };
    f->show();
}

bool ChoosePrintForms(std::string& IdList) {
    auto* f = app().createForm<TfrmPrintFormSetting>("frmPrintFormSetting");
    f->SetChooseMode(true);
    f->MarkList(IdList);
    const bool ok = f->showModal() == mr::Ok;
    if (ok) IdList = f->MarkedList();
    f->free();
    return ok;
}
