#include "reports/PrintFormSetting.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/IdList.h"
#include "core/data/LockedState.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/ReportRender.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TreeView.h"
#include "reports/PreviewListReport.h"
#include "reports/PrintFormEdit.h"
#include "reports/PrintFormIds.h"
#include "reports/ReportUsersRight.h"
#include "reports/csReport.h"
#include "trade/core/Shop.h"
#include "users/User.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/WaitMessage.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/csInsertRecord.h"

#include <algorithm>
#include <map>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using namespace qx::ui;

namespace {

constexpr int kAllFormsNode = -100;
constexpr int kMaxTreeDepth = 50;

int nodeValue(const TreeNode* node) { return node && !node->data().isEmpty() ? int(node->data().asInt64()) : 0; }

// A node of an entry (a row with a template file) rather than a section.
bool isEntryNode(const TreeNode* node) { return node && node->imageIndex() == 3; }

const std::map<int, const char*>& systemSectionScreens();

// The icon of a node written from the card: open system section (the
// print-form list of a built-in screen), entry or open section.
int iconOfSaved(int id, TReportKind kind) {
    return systemSectionScreens().contains(id) ? 4 : kind != TReportKind::Section ? 3 : 1;
}

// FileName as stored: cut to its column with a warning.
std::string fileNameToStore(std::string file) {
    if (file.size() > 250) {
        ShowWarning("Длина значения поля ListReports.FileName больше допустимой. Значение будет обрезано");
        file.resize(250);
    }
    return file;
}

// The shop's id generator; without a shop, Own set to the main database.
TGenId& idGeneratorOr(TGenId& Own) {
    if (MainShop) return MainShop->idGenerator();
    Own.DataBaseName = MainConnectionName;
    return Own;
}

// A row whose id is not above its section's is left out of the rights
// tree: it is written only when the user agrees.
bool idVisibleOrAccepted(int Id, int Parent) {
    return Id > Parent ||
           AskQuestion("Внимание!", "Id записи меньше Id раздела. Запись будет невидима при назначении прав доступа");
}

constexpr const char* kNoDescription = "Описания отчета нет";

// The panel takes the description in File (the placeholder for an empty
// one); without a file it is emptied, unless it shows the placeholder.
void loadDescription(Memo* memo, const std::string& File) {
    const std::vector<std::string> lines = memo->lines();
    if (lines.empty() || lines.front() != kNoDescription) memo->setText("");
    std::error_code ec;
    if (!File.empty() && fs::is_regular_file(File, ec)) {
        const std::string text = qx::report::ReadWholeFile(File).value_or("");
        memo->setText(text.empty() ? std::string(kNoDescription) : text);
    }
    memo->setModified(false);
}

// The columns of a print form's row that its card shows and writes.
constexpr const char* kCardColumns = "Parent, Name, FileName, ReportExpr, TypeReport, HotKey, IsNotVisible, Status";
constexpr const char* kCardColumnNames[] = {"Parent",     "Name",   "FileName",     "ReportExpr",
                                            "TypeReport", "HotKey", "IsNotVisible", "Status"};
constexpr const char* kFormChangedElsewhere =
    "Печатная форма изменена или удалена на другом рабочем месте, пока ее карточка была открыта. Откройте ее снова";
constexpr const char* kSectionGone = "Раздел печатных форм удален на другом рабочем месте. Переформируйте дерево";

// The card's columns of the list's current row, as text.
std::vector<std::string> cardValuesOf(const qx::db::DataSet& Row) {
    std::vector<std::string> out;
    for (const char* c : kCardColumnNames) out.push_back(Trim(qx::db::textOf(Row, c)));
    return out;
}

// In the connection's writing transaction: the section a row is written
// into is held, so that its deletion on another workstation waits for the
// row (and then keeps the section) or has deleted it already. The top level
// (0) is no row. False when the section is gone.
bool holdSection(int Parent) {
    return Parent <= 0 || !LockRowById(ConnectionByName(MainConnectionName), "ListReports", Parent, "Id").Empty();
}

// What a write's checks under its locks refuse it with, none when they let
// it go: their own text, or the busy text of a row another workstation
// still holds. Shown by the caller once the transaction is rolled back.
std::string refusalOf(const std::function<const char*()>& Checks) {
    try {
        const char* refusal = Checks();
        return refusal ? refusal : "";
    } catch (const TStateRefused& e) {
        return e.what();
    }
}

bool saveDescription(const std::string& File, const std::string& Text) {
    if (File.empty()) return false;
    std::ofstream out(File, std::ios::binary | std::ios::trunc);
    out << Text;
    return bool(out);
}

bool isTemplateFile(const fs::path& p) { return IsReportTemplateName(p.extension().string()); }

} // namespace

std::string ReportDescriptionFile(const std::string& Folder, const std::string& FileName) {
    const std::string name = Trim(FileName);
    const size_t dot = name.find('.');
    // A name without "." (a section) has no name part: ".txt" itself.
    return ListReportFile(Folder, (dot == std::string::npos ? std::string() : name.substr(0, dot)) + ".txt");
}

std::string ReportNameOfFile(const std::string& FileName) {
    std::string name = FileName;
    std::replace(name.begin(), name.end(), '_', ' ');
    // The extension is four bytes (".frf"): the name keeps the rest whole.
    return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

// The opener of user-defined tables' list windows, when the module that
// shows them is part of the program.
static TSectionOpener commonVariablesOpener() {
    for (const auto& [module, section] : qx::modules::ModuleSections())
        if (section->Opener == "ShowAnyTableSprList" && section->Open) return section->Open;
    return {};
}

// ------------------------------------------------------------------ set-up window

TfrmPrintFormSetting::TfrmPrintFormSetting(Component* owner) : Form(owner) {
    setCaption("Настройка печатных форм");
    setClientSize(860, 480);
    setHelpContext(*this, 380);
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

    tbSetting = add<ToolBar>("tbSetting");
    tbSetting->setAlign(Align::Top);
    tbSetting->setShowCaptions(true);
    tbSetting->setButtonSize(96, 26);
    btnGlobalVariables = tbSetting->addButton("btnGlobalVariables", "Переменные");
    btnGlobalVariables->setHint("Cистемные переменные");
    btnGlobalVariables->setShowHint(true);
    btnGlobalVariables->OnClick = [this](Component*) { ShowGlobalVariables(); };
    btnGlobalVariables->setVisible(bool(commonVariablesOpener()));
    // The designer of the current row, for holders of the design right.
    btnDesigner = tbSetting->addButton("btnDesigner", "Дизайнер");
    btnDesigner->setHint("Вызов дизайнера отчета");
    btnDesigner->setShowHint(true);
    btnDesigner->OnClick = [this](Component*) { DesignCurrent(); };
    btnDesigner->setVisible(MainShop && MainShop->User && MainShop->User->HasRight(3, 380));
    btnCheckFiles = tbSetting->addButton("btnCheckFiles", "Проверить");
    btnCheckFiles->setHint("Проверка наличия файлов с отчетами");
    btnCheckFiles->setShowHint(true);
    btnCheckFiles->OnClick = [this](Component*) { CheckFiles(); };
    btnCopyToFolder = tbSetting->addButton("btnCopyToFolder", "Копировать");
    btnCopyToFolder->setHint("Копировать отчеты в каталог");
    btnCopyToFolder->setShowHint(true);
    btnCopyToFolder->OnClick = [this](Component*) { CopyToFolder(); };
    btnShowUsers = tbSetting->addButton("btnShowUsers", "Права пользователей");
    btnShowUsers->setHint("Показать права пользователей");
    btnShowUsers->setShowHint(true);
    btnShowUsers->OnClick = [this](Component*) { SetShowUsers(!showUsers_); };

    stbHints = add<StatusBar>("stbHints");
    stbHints->setAlign(Align::Bottom);
    for (auto [hint, width] : {std::pair{"Space: Отметить", 110}, std::pair{"Ins: Добавить", 100}, std::pair{"F4: Изменить", 100},
                               std::pair{"Del: Удалить", 90}, std::pair{"F5: Обновить", 90}})
        stbHints->addPanel(hint, width);

    memDescription = add<Memo>("memDescription");
    memDescription->setAlign(Align::Bottom);
    memDescription->setHeight(0);
    memDescription->setVisible(false);
    memDescription->setHint("Коментарий к отчету");

    TreeReports = add<TreeView>("TreeReports");
    TreeReports->setAlign(Align::Left);
    TreeReports->setWidth(220);
    TreeReports->OnSelect = [this](Component*, TreeNode* node) {
        if (!following_) SelectNode(node);
    };
    TreeReports->setDragMode(DragMode::Automatic);
    TreeReports->OnDragOver = [this](Component*, DragObject&, int X, int Y, DragState, bool& Accept) {
        const TreeNode* under = TreeReports->nodeAt(X, Y);
        Accept = !under || under->expanded() || !under->hasChildren();
    };
    TreeReports->OnDragDrop = [this](Component*, DragObject&, int X, int Y) { DropSelectedAt(X, Y); };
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
    grdReports->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Key == vk::Return && Shift == shift::None) {
            Key = 0;
            setModalResult(mr::Ok);
            return;
        }
        if (Key == vk::Insert && Shift == shift::None) {
            Key = 0;
            InsertNew();
            return;
        }
        if (Key == vk::Insert && Shift == shift::Ctrl) {
            Key = 0;
            AddFromFolder();
            return;
        }
        if (Key == vk::F4 && Shift == shift::None) {
            Key = 0;
            EditCurrent();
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
    miInsert = pmGrid->add("Добавить", makeShortCut(vk::Insert, shift::None), [this](Component*) { InsertNew(); });
    miEdit = pmGrid->add("Изменить", makeShortCut(vk::F4, shift::None), [this](Component*) { EditCurrent(); });
    miAddFromFolder = pmGrid->add("Добавить отчеты из каталога", makeShortCut(vk::Insert, shift::Ctrl),
                                  [this](Component*) { AddFromFolder(); });
    miDelete = pmGrid->add("Удалить", makeShortCut(vk::Delete, shift::None), [this](Component*) { DeleteCurrent(); });
    miDeleteMarked = pmGrid->add("Групповое удаление", 0, [this](Component*) { DeleteMarked(); });
    miCopyToFolder = pmGrid->add("Копировать в каталог", 0, [this](Component*) { CopyToFolder(); });
    miWhereUsed = pmGrid->add("Где используется", 0, [this](Component*) { ShowWhereFormUses(CurrentId()); });
    miSystemSections = pmGrid->add("Сформировать системные разделы", 0, [this](Component*) { CreateSystemSections(); });
    pmGrid->add("-");
    miCheckFiles = pmGrid->add("Проверить наличие", 0, [this](Component*) { CheckFiles(); });
    miRefresh = pmGrid->add("Обновить", makeShortCut(vk::F5, shift::None), [this](Component*) { reopenOn(CurrentId()); });
    miRebuildTree = pmGrid->add("Переформировать дерево", 0, [this](Component*) { BuildTree(); });
    miGlobalVariables = pmGrid->add("Глобальные переменные", 0, [this](Component*) { ShowGlobalVariables(); });
    miGlobalVariables->setVisible(bool(commonVariablesOpener()));
    pmGrid->add("-");
    miShowDescription =
        pmGrid->add("Показывать описание", 0, [this](Component*) { SetShowDescription(!showDescription_); });
    miShowUsers = pmGrid->add("Показать права пользователей", 0, [this](Component*) { SetShowUsers(!showUsers_); });
    miShowUsers->setEnabled(MainShop && MainShop->User && MainShop->User->HasRight(3, 379));
    btnShowUsers->setEnabled(miShowUsers->enabled());
    qListReport.afterScroll = [this](qx::db::DataSet&) { FollowRow(); };
    grdReports->setPopupMenu(pmGrid);

    SetChooseMode(false);
    BuildTree();
    OnShow = [this](Component*) {
        if (grdReports->canFocus()) grdReports->setFocus();
        RefreshMarkCount();
        treeFollow_ = true;
    };
    OnClose = [this](Component*, CloseAction&) {
        if (showDescription_ && memDescription->modified() && AskQuestion(caption(), "Сохранить изменения?"))
            saveDescription(descriptionFile_, memDescription->text());
        ResultId = CurrentId();
        ResultName = qListReport.active() && !qListReport.isEmpty() ? Trim(qx::db::textOf(qListReport, "Name")) : std::string();
    };
}

TfrmPrintFormSetting::~TfrmPrintFormSetting() {
    qListReport.afterScroll = nullptr;
    dsListReport.setDataSet(nullptr);
}

void TfrmPrintFormSetting::SetShowDescription(bool On) {
    showDescription_ = On;
    memDescription->setVisible(On);
    memDescription->setHeight(On ? 100 : 0);
    miShowDescription->setChecked(On);
    if (On) FollowRow();
}

void TfrmPrintFormSetting::SetShowUsers(bool On) {
    if (On && !miShowUsers->enabled()) return;
    showUsers_ = On;
    miShowUsers->setChecked(On);
    btnShowUsers->setDown(On);
    btnShowUsers->setHint(On ? "Скрыть права пользователей" : "Показать права пользователей");
    if (On) {
        FollowRow();
    } else if (users_ && users_->visible()) {
        users_->close();
    }
}

bool TfrmPrintFormSetting::DesignCurrent() {
    if (!btnDesigner->visible() || !btnDesigner->enabled() || !qListReport.active() || qListReport.isEmpty()) return false;
    const int id = CurrentId();
    if (id < 1) return false;
    TcsReport* manager = MainReport();
    if (!manager) return false;
    // The designer opens modally; its preview is modal too.
    const bool modal = manager->ModalPreview;
    manager->ModalPreview = false;
    bool done = false;
    try {
        done = manager->DesignReport(id);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    manager->ModalPreview = modal;
    return done;
}

void TfrmPrintFormSetting::FollowRow() {
    if (!qListReport.active()) return;
    if (btnDesigner && !qListReport.isEmpty()) {
        const int kind = qx::db::intOf(qListReport, "TypeReport");
        btnDesigner->setEnabled(kind != 4 && kind != 5);
    }
    if (showUsers_) {
        if (!users_) {
            users_ = make<TfrmUsersRight>("frmUsersRight");
            users_->User = MainShop ? MainShop->User : nullptr;
            users_->OnClose = [this](Component*, CloseAction&) {
                showUsers_ = false;
                miShowUsers->setChecked(false);
                btnShowUsers->setDown(false);
                btnShowUsers->setHint("Показать права пользователей");
            };
        }
        if (!users_->visible()) users_->show();
        users_->ShowId(CurrentId());
    }
    if (treeFollow_ && TreeReports->visible() && !qListReport.isEmpty()) {
        TreeNode* selected = TreeReports->selected();
        const int parent = qx::db::intOf(qListReport, "Parent"), id = CurrentId();
        TreeNode* section = nullptr;
        if (selected && nodeValue(selected) == parent) section = selected;
        else if (selected && selected->parent() && nodeValue(selected->parent()) == parent) section = selected->parent();
        for (int i = 0; section && i < section->count(); ++i)
            if (nodeValue(section->child(i)) == id && section->child(i) != selected) {
                // Selected without listing its rows anew.
                following_ = true;
                TreeReports->setSelected(section->child(i));
                following_ = false;
                break;
            }
    }
    if (!showDescription_) return;
    if (memDescription->modified() && AskQuestion(caption(), "Сохранить изменения?"))
        saveDescription(descriptionFile_, memDescription->text());
    descriptionFile_ = qListReport.isEmpty() ? std::string()
                                             : ReportDescriptionFile(ReportVariables().Get("ReportPath").asString(),
                                                                     qx::db::textOf(qListReport, "FileName"));
    loadDescription(memDescription, descriptionFile_);
}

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
    const bool follow = treeFollow_;
    treeFollow_ = false;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{treeFollow_, follow};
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
    TGenId& gen = idGeneratorOr(own);
    for (const std::string& file : Files) {
        const int id = gen.NextId("LISTREPORTS");
        if (id <= 0) break;
        if (!idVisibleOrAccepted(id, Parent)) continue;
        const std::string stored = fileNameToStore(file);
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
        GrantNewReport(MainShop ? MainShop->User : nullptr, id);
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

TfrmPrintFormEdit* TfrmPrintFormSetting::Card() {
    if (!card_) card_ = make<TfrmPrintFormEdit>("frmPrintFormEdit");
    return card_;
}

bool TfrmPrintFormSetting::writeFromCard(int OldId, int Parent) {
    TfrmPrintFormEdit* card = Card();
    const int id = card->Id();
    const int type = card->TypeReportForRow();
    const std::string hotKey = card->HotKeyForRow();
    TSqlParamValues params{{"Id", qx::db::Value(id)},
                           {"Parent", qx::db::Value(Parent)},
                           {"Name", qx::db::Value(card->edtName->text())},
                           {"FileName", qx::db::Value(fileNameToStore(ReportFileNameToPost(card->FileNameForRow(), type)))},
                           {"ReportExpr", qx::db::Value(card->ReportExprForRow())},
                           {"TypeReport", qx::db::Value(type)},
                           {"HotKey", hotKey.empty() ? qx::db::Value() : qx::db::Value(hotKey)},
                           {"IsNotVisible", qx::db::Value(card->IsNotVisibleForRow())},
                           {"Status", qx::db::Value(card->StatusForRow())}};
    if (OldId > 0) {
        params.push_back({"OldId", qx::db::Value(OldId)});
        return CommonQuery(MainConnectionName,
                           "UPDATE ListReports SET Id = :Id, Parent = :Parent, Name = :Name, FileName = :FileName, "
                           "ReportExpr = :ReportExpr, TypeReport = :TypeReport, HotKey = :HotKey, "
                           "IsNotVisible = :IsNotVisible, Status = :Status WHERE Id = :OldId",
                           params);
    }
    return CommonQuery(MainConnectionName,
                       "INSERT INTO ListReports (Id, Parent, Name, FileName, ReportExpr, TypeReport, HotKey, IsNotVisible, "
                       "Status) VALUES (:Id, :Parent, :Name, :FileName, :ReportExpr, :TypeReport, :HotKey, :IsNotVisible, "
                       ":Status)",
                       params);
}

void TfrmPrintFormSetting::sortTree(TreeNode* Parent) {
    std::vector<TreeNode*> nodes;
    if (Parent)
        for (int i = 0; i < Parent->count(); ++i) nodes.push_back(Parent->child(i));
    std::stable_sort(nodes.begin(), nodes.end(), [](const TreeNode* a, const TreeNode* b) {
        return UpperCaseRus(a->text()) < UpperCaseRus(b->text());
    });
    for (size_t i = 0; i < nodes.size(); ++i) {
        TreeReports->move(nodes[i], int(i));
        sortTree(nodes[i]);
    }
}

bool TfrmPrintFormSetting::EditCurrent() {
    const int oldId = CurrentId();
    if (oldId <= 0) return false;
    if (TreeReports->visible() && nodeValue(TreeReports->selected()) != oldId) FollowRow();
    TfrmPrintFormEdit* card = Card();
    card->FillFromRow(qListReport);
    const std::vector<std::string> asRead = cardValuesOf(qListReport);
    if (card->showModal() != mr::Ok) return false;
    const int parent = qx::db::intOf(qListReport, "Parent");
    const int newId = card->Id();
    // Asked before any row is held.
    if (!idVisibleOrAccepted(newId, parent)) return false;
    {
        // The row, the rows below it and every list that names it change
        // together or not at all: a half-done change of id would leave
        // bindings and rights pointing at nothing or at another report.
        TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
        OwnGlobalTransaction tx(conn);
        // The card writes every column it shows: only over the row it was
        // filled from, not over one another workstation moved, changed or
        // deleted meanwhile. The section is held first, as a row dragged
        // into it is written.
        const std::string refusal = refusalOf([&]() -> const char* {
            if (!holdSection(parent)) return kSectionGone;
            const TSelectedRows held = LockRowById(conn, "ListReports", oldId, kCardColumns);
            std::vector<std::string> stored;
            for (const char* c : kCardColumnNames)
                if (!held.Empty()) stored.push_back(Trim(held.First(c).isNull() ? std::string() : held.First(c).asString()));
            return stored == asRead ? nullptr : kFormChangedElsewhere;
        });
        if (!refusal.empty()) {
            tx.rollback();
            ShowError(refusal);
            return false;
        }
        if (!writeFromCard(oldId, parent)) return false;
        if (newId != oldId) {
            try {
                ExecStatement(MainConnectionName, "Update ListReports set Parent = :NewId where parent = :OldId",
                              {{"NewId", qx::db::Value(newId)}, {"OldId", qx::db::Value(oldId)}});
                RewritePrintFormIdLists(oldId, newId);
            } catch (const std::exception& e) {
                tx.rollback();
                ShowError("Ошибка при записи данных: <" + std::string(e.what()) + ">");
                reopenOn(oldId);
                return false;
            }
        }
        tx.commit();
    }
    if (newId != oldId && MainShop && MainShop->User) {
        TRights& rights = MainShop->User->ReportRights;
        rights.SetText(ReplaceIdInList(rights.Text(), oldId, newId));
    }
    try {
        if (TreeReports->visible())
            if (TreeNode* node = TreeReports->findByData(::Variant(int64_t(oldId)))) {
                node->setData(::Variant(int64_t(newId)));
                node->setText(Trim(card->edtName->text()));
                node->setImageIndex(iconOfSaved(newId, card->Kind()));
                node->setSelectedIndex(node->imageIndex());
            }
        for (int i = 0; i < TreeReports->rootCount(); ++i) sortTree(TreeReports->root(i));
    } catch (...) {
        LogSwallowedError(card->className() + ".DBNavBtnEdit");
    }
    reopenOn(newId);
    return true;
}

bool TfrmPrintFormSetting::InsertNew() {
    const int parent = ParentForNew();
    TreeNode* parentNode = nullptr;
    if (TreeReports->visible()) {
        parentNode = parent > 0 ? TreeReports->findByData(::Variant(int64_t(parent))) : nullptr;
        if (!parentNode) parentNode = TreeReports->root(1);
    }
    TGenId own;
    TGenId& gen = idGeneratorOr(own);
    TfrmPrintFormEdit* card = Card();
    card->PrepareInsert(gen.NextId("LISTREPORTS"), parentNode ? parentNode->text() : ReportParentPath(parent));
    if (card->showModal() != mr::Ok) return false;
    if (!idVisibleOrAccepted(card->Id(), parent)) return false;
    {
        OwnGlobalTransaction tx(ConnectionByName(MainConnectionName));
        const std::string refusal = refusalOf([&] { return holdSection(parent) ? nullptr : kSectionGone; });
        if (!refusal.empty()) {
            tx.rollback();
            ShowError(refusal);
            return false;
        }
        if (!writeFromCard(0, parent)) return false;
        tx.commit();
    }
    const int id = card->Id();
    GrantNewReport(MainShop ? MainShop->User : nullptr, id);
    if (parentNode) {
        try {
            TreeNode* node = TreeReports->add(parentNode, Trim(card->edtName->text()), ::Variant(int64_t(id)));
            node->setImageIndex(iconOfSaved(id, card->Kind()));
            node->setSelectedIndex(node->imageIndex());
            sortTree(parentNode);
        } catch (const std::exception&) {
            // The row is saved; the tree shows it after "Переформировать дерево".
            ShowError("Возникла ошибка при сохранении данных");
        }
    }
    reopenOn(id);
    return true;
}

bool TfrmPrintFormSetting::MoveNode(TreeNode* Node, TreeNode* Target, NodeAttach Mode) {
    if (!Node || !Target || Node == Target || Node->isAncestorOf(Target)) return false;
    TreeNode* const oldParent = Node->parent();
    const int oldIndex = Node->index();
    Node->moveTo(Target, Mode);
    const int id = nodeValue(Node);
    const int parent = std::max(0, nodeValue(Node->parent()));
    if (id == 0 || id == parent) return true;
    try {
        OwnGlobalTransaction tx(ConnectionByName(MainConnectionName));
        if (!holdSection(parent)) {
            tx.rollback();
            Node->moveTo(oldParent, NodeAttach::AddChild);
            TreeReports->move(Node, oldIndex);
            ShowError(kSectionGone);
            return false;
        }
        ExecStatement(MainConnectionName, "Update ListReports set Parent = :Parent where Id = :Id",
                      {{"Parent", qx::db::Value(parent)}, {"Id", qx::db::Value(id)}});
        tx.commit();
    } catch (const std::exception& e) {
        // The tree shows what the table holds: the node goes back.
        Node->moveTo(oldParent, NodeAttach::AddChild);
        TreeReports->move(Node, oldIndex);
        ShowError("Ошибка при записи данных: <" + std::string(e.what()) + ">");
        return false;
    }
    return true;
}

bool TfrmPrintFormSetting::DropSelectedAt(int X, int Y) {
    TreeNode* target = TreeReports->nodeAt(X, Y);
    if (!target) return false;
    const TreeHit hit = TreeReports->hitAt(X, Y);
    if (hit == TreeHit::Icon || hit == TreeHit::Label)
        return MoveNode(TreeReports->selected(), target, NodeAttach::AddChild);
    // Left of the node's own level: the indent.
    if (hit == TreeHit::Nowhere) return MoveNode(TreeReports->selected(), target, NodeAttach::Insert);
    return false;
}

namespace {

// A section keeps its place while rows stand below it, also when another
// workstation adds one between the check and the delete.
constexpr const char* kDeleteUnlessParent =
    "DELETE FROM ListReports WHERE Id = :Id AND NOT EXISTS (SELECT 1 FROM ListReports c WHERE c.Parent = :Id AND c.Id <> :Id)";

bool sectionHasRows(int Id) {
    return !SelectOneValue(MainConnectionName, "SELECT FIRST 1 Id FROM ListReports WHERE Parent = :Id AND Id <> :Id",
                           {{"Id", qx::db::Value(Id)}})
                .isNull();
}

} // namespace

void TfrmPrintFormSetting::DeleteCurrent() {
    const int id = CurrentId();
    if (id <= 0) return;
    const std::string name = Trim(qx::db::textOf(qListReport, "Name"));
    // Rows left below a deleted section would drop out of the tree.
    if (sectionHasRows(id)) {
        ShowInfo("Раздел не пуст");
        return;
    }
    if (!AskQuestion(caption(), "Удалить из списка печатную форму: \"" + name + "\" ?")) return;
    if (!CommonQuery(MainConnectionName, kDeleteUnlessParent, {{"Id", qx::db::Value(id)}}) || sectionHasRows(id)) {
        ShowError("Ошибка при записи данных: <" + name + ">");
        return;
    }
    if (TreeNode* node = TreeReports->findByData(::Variant(int64_t(id)))) TreeReports->remove(node);
    reopenOn(0);
}

int TfrmPrintFormSetting::DeleteMarked() {
    if (ShowQuest("Удаление отмеченных записей?") != 1) return 0;
    const int count = csInsertRecord->MarkedCount();
    if (count == 0) {
        ShowInfo("Режим предназначен для пакетного удаления документов. Не найдено отмеченных записей");
        return 0;
    }
    if (AnyDialog("Пакетное удаление записей",
                  "Внимание!!! Предпринимается попытка удалить " + std::to_string(count) + " записей.\rУдалять? ",
                  "Да(bkOk),!Нет(bkNo)") != 1)
        return 0;
    const int keep = CurrentId();
    int processed = 0, deleted = 0;
    {
        auto wait = ShowWaitMessage("Удаление записей.");
        std::vector<std::string> marks = csInsertRecord->Marks();
        for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
            const int id = StrToIntSafe(*it);
            ++processed;
            wait->ShowMessage("Удаление записей. Обработано: " + std::to_string(processed) +
                              " Удалено: " + std::to_string(deleted));
            if (!sectionHasRows(id) && CommonQuery(MainConnectionName, kDeleteUnlessParent, {{"Id", qx::db::Value(id)}}))
                ++deleted;
            csInsertRecord->UnmarkRecord(id);
        }
    }
    reopenOn(keep);
    ShowInfo("Обработано: " + std::to_string(processed) + " Удалено: " + std::to_string(deleted));
    return deleted;
}

void TfrmPrintFormSetting::CheckFiles() {
    if (!qListReport.active()) return;
    const std::string folder = ReportVariables().Get("ReportPath").asString();
    const int keep = CurrentId();
    for (qListReport.first(); !qListReport.eof(); qListReport.next()) {
        const std::string file = Trim(qx::db::textOf(qListReport, "FileName"));
        if (file.empty()) continue;
        // Dialog forms, scripts and plug-ins have no file: marking them
        // would hand working entries to the group delete.
        const TReportKind kind = ReportKindOf(qx::db::intOf(qListReport, "TypeReport"), file);
        if (kind != TReportKind::FastReport2 && kind != TReportKind::FastReport4) continue;
        const std::string path = ListReportFile(folder, file);
        std::error_code ec;
        if (path.empty() || !fs::exists(path, ec)) csInsertRecord->MarkRecord(qx::db::intOf(qListReport, "Id"));
    }
    if (keep > 0) qListReport.locate("Id", qx::db::Value(keep));
    RefreshMarkCount();
}

void TfrmPrintFormSetting::MarkList(const std::string& IdList) {
    ::IdList ids = ::IdList::Parse(IdList);
    for (const int64_t id : ids.KeepPositive()) csInsertRecord->MarkRecord(int(id));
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

namespace {

// The screens whose print-form list a system section is.
const std::map<int, const char*>& systemSectionScreens() {
    static const std::map<int, const char*> screens{
        {1, "Документ на переоценку"},
        {2, "Реестр документов на переоценку"},
        {6, "Картотека"},
        {7, "Прейскурант (номенклатурный справочник)"},
        {10, "Реестр платежных поручений"},
        {21, "Отчет \"Движение товара по карточке\" за период"},
        {22, "Режим \"Печать ценников, прайс - листов\""},
        {24, "Строки ревизии"},
        {25, "Реестр ревизионных ведомостей"},
        {26, "Список несоответствий цен в ревизии по учетным ценам"},
        {27, "\"Пакетный ввод ТМЦ\" при выписке накладной"},
        {28, "Экран \"Реестр документов для загрузки строк\""},
        {31, "Реестр документов на пересортицу"},
        {32, "Документ на пересортицу"},
        {33, "Книга проводок"},
        {34, "Список моделей калькуляции"},
        {35, "Параметры модели калькуляции"},
        {36, "Реестр документов \"Перемещение между ячейками\""},
        {37, "Форма <Пересчет цен прайса по накладной>"},
        {38, "Настройка плана счетов"},
        {39, "Настройка бухгалтерских типовых операций"},
        {40, "Распределение ТМЦ по заказам"},
        {41, "Настройка полей аналитических справочников"},
        {42, "Настройка полей справочников пользователя"},
        {43, "Реестр документов \"Распоряжение на изменение цены\""},
        {44, "Распоряжение на изменение цены"},
        {45, "Форма разноски платежей поставщиков"},
        {46, "Форма разноски платежей покупателей"},
        {47, "Форма сторнирования платежей поставщиков"},
        {48, "Форма сторнирования платежей покупателей"},
        {49, "Форма разноски авансов поставщиков"},
        {50, "Форма разноски авансов покупателей"}};
    return screens;
}

// The sections written by "Сформировать системные разделы", in their order.
const std::vector<std::pair<int, const char*>>& systemSectionNames() {
    static const std::vector<std::pair<int, const char*>> names{
        {2, "Переоценки (заголовок)"},
        {1, "Переоценки (строки)"},
        {3, "Платежи по документу"},
        {6, "Картотека складского учета"},
        {7, "Прайс-Лист"},
        {23, "Отчеты \"Прочие\""},
        {21, "Отчеты: Движение товара по карточке"},
        {10, "Платежные поручения"},
        {28, "Список накладных для загрузки"},
        {22, "Печать ценников и прейскурантов"},
        {25, "Ревизионные ведомости"},
        {24, "Ревизионные ведомости"},
        {26, "Ревизионные ведомости (ошибки в ценах)"},
        {31, "Ведомости пересортицы (заголовки)"},
        {32, "Ведомости пересортицы (строки)"},
        {27, "Справочник товаров (выписка документов)"},
        {33, "Книга проводок"},
        {34, "Справочник моделей калькуляции"},
        {36, "Перемещение товара по местам хранения"},
        {37, "Расчет цен по накладной"},
        {40, "Распределение ТМЦ по заказам"},
        {41, "Аналитические справочники"},
        {52, "Установка даты актуальности по бухгалтерским счетам"},
        {53, "Реестр документов для оформления возврата"},
        {39, "Настройка типовых операций"},
        {43, "Реестр документов \"Распоряжение на изменение цены\""},
        {44, "Строки документов \"Распоряжение на изменение цены\""},
        {45, "Разноска платежей поставщика"},
        {46, "Разноска платежей покупателя"},
        {47, "Сторно платежей поставщика"},
        {48, "Сторно платежей покупателя"},
        {49, "Разноска авансов поставщика"},
        {50, "Разноска авансов покупателя"},
        {51, "Подтверждение количества в накладной"}};
    return names;
}

const std::vector<std::pair<int, const char*>>& logisticsSectionNames() {
    static const std::vector<std::pair<int, const char*>> names{
        {54, "Логистика"},
        {55, "Распоряжения на сборку"},
        {56, "Распоряжения на сборку. Сборочные части"},
        {57, "Распоряжения на сборку. Список товаров"},
        {58, "Распоряжения на сборку. Список документов"}};
    return names;
}

struct BindingColumn {
    const char *Table, *Column, *Text;
};

// The records that offer print forms by a comma list of ids in a column.
constexpr BindingColumn kBindings[] = {
    {"DefineSpr", "AnalitReportForms", "Отчеты по всем записям аналитического справочника: <"},
    {"DefineSpr", "AnalitReportForms1", "Отчеты по выбранной записи аналитического справочника: <"},
    {"Moves", "PrintForms", "Отчеты в реестре документов по виду движения: <"},
    {"Moves", "PrintFormsInDoc", "Отчеты в открытом документе по виду движения: <"},
    {"Type_oper", "PrintForms", "Отчеты в реестре документов по объекту учета: <"},
    {"Type_oper", "OperReportForms", "Отчеты по объекту учета: <"},
    {"Type_oper", "SprReportForms", "Отчеты в аналитических справочника, подключенных к объекту учета: <"}};

void addLineOnce(std::vector<std::string>& List, const std::string& Line) {
    if (!Line.empty() && std::find(List.begin(), List.end(), Line) == List.end()) List.push_back(Line);
}

} // namespace

int TfrmPrintFormSetting::CreateSystemSections() {
    if (ShowQuest("Сформировать системные разделы печатных форм?") != 1) return 0;
    const char* sql = "Insert into ListReports (Id,Parent,Name) Values (:Id,0,:Name)";
    int made = 0;
    auto insert = [&](int Id, const std::string& Name) {
        // An id taken already fails and is passed over: its row keeps its name.
        if (CommonQuery(MainConnectionName, sql, {{"Id", qx::db::Value(Id)}, {"Name", qx::db::Value(Name)}})) ++made;
    };
    const TSelectedRows reports = SelectRows(MainConnectionName, "Select Name,IdTreeTask from UserReportList");
    for (const auto& row : reports.Rows)
        if (!row[1].isNull()) insert(int(row[1].asInt64()), row[0].isNull() ? std::string() : row[0].asString());
    for (const auto& [id, name] : systemSectionNames()) insert(id, name);
    // The logistics sections only where the module is switched on.
    if (MainShop && MainShop->UseStoreHouse)
        for (const auto& [id, name] : logisticsSectionNames()) insert(id, name);
    return made;
}

void TfrmPrintFormSetting::FillListWhereShow(int Id, std::vector<std::string>& List) {
    if (auto it = systemSectionScreens().find(Id); it != systemSectionScreens().end()) addLineOnce(List, it->second);
    for (const BindingColumn& b : kBindings) {
        const std::string sql = std::string("SELECT Name, ") + b.Column + " FROM " + b.Table + " WHERE " + b.Column + " Like :S";
        const TSelectedRows rows = SelectRows(MainConnectionName, sql, {{"S", qx::db::Value("%" + std::to_string(Id) + "%")}});
        for (const auto& row : rows.Rows)
            if (!row[1].isNull() && IdList::Parse(row[1].asString()).Contains(Id))
                addLineOnce(List, std::string(b.Text) + (row[0].isNull() ? std::string() : Trim(row[0].asString())) + ">");
    }
}

namespace {

// The id and the sections above it, upwards (a section missing from the
// list still counts: its screens may offer the form).
std::vector<int> printFormChain(int Id) {
    std::vector<int> chain;
    for (const TReportSection& section : ReportSectionChain(Id)) chain.push_back(section.Id);
    return chain;
}

} // namespace

std::vector<std::string> TfrmPrintFormSetting::WhereFormUses(int Id) {
    std::vector<std::string> lines;
    for (const int id : printFormChain(Id)) FillListWhereShow(id, lines);
    return lines;
}

void TfrmPrintFormSetting::ShowWhereFormUses(int Id) {
    std::vector<std::string> lines;
    {
        auto wait = ShowWaitMessage("Поиск цепочки отчетов");
        const std::vector<int> chain = printFormChain(Id);
        for (size_t i = 0; i < chain.size(); ++i) {
            wait->ShowMessage("Обработка печатной формы: " + std::to_string(i));
            FillListWhereShow(chain[i], lines);
        }
    }
    ShowInfoMemoLines(lines, "Использование печатной формы в программе");
}

void TfrmPrintFormSetting::CopyToFolder() {
    auto* f = make<TfrmCopyReports>("frmCopyReports");
    f->edtSource->setText(ReportVariables().Get("ReportPath").asString());
    // No drive root to offer here: the target is chosen by the person.
    f->edtTarget->setText("");
    f->showModal();
    f->free();
}

// ------------------------------------------------------------------ copy window

namespace {

std::string withTrailingSlash(std::string folder) {
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

} // namespace

TfrmCopyReports::TfrmCopyReports(Component* owner) : TFormKart(owner) {
    setCaption("Копирование печатных форм");
    setClientSize(520, 360);
    auto folderField = [this](const char* name, const char* caption, int y, const char* title) {
        auto* l = add<Label>(std::string("lbl") + name);
        l->setCaption(caption);
        l->setBounds(8, y + 3, 60, 16);
        auto* e = add<ButtonEdit>(std::string("edt") + name);
        e->setBounds(70, y, 440, 21);
        e->OnButtonClick = [e, title](Component*, int) {
            FileDialogRequest r;
            r.kind = FileDialogRequest::Kind::Folder;
            r.title = title;
            r.fileName = e->text();
            if (runFileDialog(r)) e->setText(r.fileName);
        };
        return e;
    };
    edtSource = folderField("Source", "Откуда", 8, "Укажите каталог в котором находятся файлы отчетов");
    edtTarget = folderField("Target", "Куда", 36, "Укажите каталог куда будут скопированы файлы отчетов");
    btnStart = add<Button>("btnStart");
    btnStart->setCaption("&Старт");
    btnStart->setBounds(330, 64, 85, 25);
    btnStart->OnClick = [this](Component*) { Start(); };
    btnExit = add<Button>("btnExit");
    btnExit->setCaption("Выход");
    btnExit->setBounds(425, 64, 85, 25);
    btnExit->setModalResult(mr::Cancel);
    pbCopy = add<ProgressBar>("pbCopy");
    pbCopy->setBounds(8, 96, 502, 16);
    stbHints = add<StatusBar>("stbHints");
    stbHints->setAlign(Align::Bottom);
    memLog = add<Memo>("memLog");
    memLog->setBounds(8, 118, 502, 210);
    memLog->setReadOnly(true);
}

void TfrmCopyReports::Start() {
    auto* setting = dynamic_cast<TfrmPrintFormSetting*>(owner());
    std::vector<std::string> files;
    if (setting && setting->qListReport.active()) {
        TcsQuery& list = setting->qListReport;
        const int keep = setting->CurrentId();
        for (list.first(); !list.eof(); list.next()) {
            const std::string file = qx::db::textOf(list, "FileName");
            if (!Trim(file).empty()) files.push_back(file);
        }
        if (keep > 0) list.locate("Id", qx::db::Value(keep));
    }
    CopyFiles(files);
}

void TfrmCopyReports::CopyFiles(const std::vector<std::string>& Files) {
    pbCopy->setMin(0);
    pbCopy->setMax(int64_t(Files.size()));
    pbCopy->setPosition(0);
    // An empty field would name the file system's root.
    if (Trim(edtTarget->text()).empty() || Trim(edtSource->text()).empty()) {
        ShowError("Ошибка создания каталога: " + Trim(edtTarget->text()));
        return;
    }
    const std::string source = withTrailingSlash(Trim(edtSource->text()));
    const std::string target = withTrailingSlash(Trim(edtTarget->text()));
    if (UpperCaseRus(source) == UpperCaseRus(target)) {
        ShowInfo("Каталог источника и каталог назначения длжны быть различны.");
        return;
    }
    std::error_code ec;
    if (!fs::is_directory(target, ec) && !fs::create_directory(target, ec)) {
        ShowError("Ошибка создания каталога: " + target);
        return;
    }
    for (const std::string& file : Files) {
        // Both paths stay inside their folders; a name that leads out is
        // reported like a missing file.
        const std::string from = ListReportFile(source, file);
        const std::string to = ListReportFile(target, file);
        pbCopy->setPosition(pbCopy->position() + 1);
        const std::string shown = source + file;
        if (!from.empty() && !to.empty() && fs::is_regular_file(from, ec)) {
            memLog->addLine(shown + "      Ok");
            fs::create_directories(fs::path(to).parent_path(), ec);
            fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
        } else {
            memLog->addLine(shown + "      Ошибка копирования: файл не найден");
        }
    }
}

// ------------------------------------------------------------------ file picker

TfrmReportsSelect::TfrmReportsSelect(Component* owner) : Form(owner) {
    setCaption("Выбор отчета");
    setClientSize(560, 420);

    auto* top = add<Panel>("pnlFolder");
    top->setAlign(Align::Top);
    top->setHeight(62);
    top->setCaption("");
    btnDesign = top->add<Button>("btnDesign");
    btnDesign->setCaption("Открыть в дизайнере");
    btnDesign->setBounds(8, 4, 150, 24);
    btnDesign->OnClick = [this](Component*) {
        if (const std::string file = CurrentFile(); !file.empty()) DesignReportTemplate(file);
    };
    btnPreview = top->add<Button>("btnPreview");
    btnPreview->setCaption("Просмотр  в дизайнере");
    btnPreview->setBounds(164, 4, 150, 24);
    btnPreview->OnClick = [this](Component*) {
        if (const std::string file = CurrentFile(); !file.empty()) PreviewReportTemplate(file);
    };
    auto* label = top->add<Label>("lblFolder");
    label->setCaption("Каталог:");
    label->setBounds(8, 38, 60, 16);
    edtFolder = top->add<Edit>("edtFolder");
    edtFolder->setBounds(72, 34, 476, 22);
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

    btnShowDescription = top->add<Button>("btnShowDescription");
    btnShowDescription->setCaption("Описание");
    btnShowDescription->setHint("Показать описание");
    btnShowDescription->setBounds(320, 4, 100, 24);
    btnShowDescription->OnClick = [this](Component*) { SetShowDescription(!showDescription_); };

    stbHints = add<StatusBar>("stbHints");
    stbHints->setAlign(Align::Bottom);
    memDescription = add<Memo>("memDescription");
    memDescription->setAlign(Align::Bottom);
    memDescription->setHeight(0);
    memDescription->setVisible(false);
    memDescription->setText(kNoDescription);
    memDescription->setHint("Коментарий к отчету");
    lastText_ = memDescription->text();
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
    lstFiles->OnClick = [this](Component*) { FileClicked(); };
    pmFiles = make<PopupMenu>("pmFiles");
    for (auto [caption, column] : {std::pair{"Сортировать по имени", int(ByName)}, std::pair{"Сортировать по размеру", int(BySize)},
                                   std::pair{"Сортировать по типу", int(ByType)}, std::pair{"Сортировать по дате", int(ByDate)}})
        pmFiles->add(caption, 0, [this, column = column](Component*) { SortBy(column); });
    lstFiles->setPopupMenu(pmFiles);
    OnClose = [this](Component*, CloseAction&) { saveDescriptionIfEdited(); };

    OnShow = [this](Component*) {
        lstFiles->setMultiSelect(MultiSelect);
        if (edtFolder->text().empty()) SetFolder(ReportVariables().Get("ReportPath").asString());
        if (lstFiles->canFocus()) lstFiles->setFocus();
        lastText_ = memDescription->text();
    };
}

void TfrmReportsSelect::SortBy(int Column) {
    sortDescending_ = Column == sortColumn_ ? !sortDescending_ : false;
    sortColumn_ = Column;
    auto less = [this](const FileEntry& a, const FileEntry& b) {
        switch (sortColumn_) {
        case BySize: return a.Size < b.Size;
        case ByType: return a.Type < b.Type;
        // The newest first in the ascending order.
        case ByDate: return a.Date > b.Date;
        default: return a.Name < b.Name;
        }
    };
    std::stable_sort(entries_.begin(), entries_.end(),
                     [&](const FileEntry& a, const FileEntry& b) { return sortDescending_ ? less(b, a) : less(a, b); });
    showEntries();
}

void TfrmReportsSelect::showEntries() {
    std::vector<std::string> names;
    for (const FileEntry& e : entries_) names.push_back(e.Name);
    lstFiles->setItems(names);
    if (!names.empty()) lstFiles->setItemIndex(0);
}

void TfrmReportsSelect::SetShowDescription(bool On) {
    showDescription_ = On;
    memDescription->setVisible(On);
    memDescription->setHeight(On ? 100 : 0);
    btnShowDescription->setHint(On ? "Скрыть описание" : "Показать описание");
    if (On) FileClicked();
}

void TfrmReportsSelect::saveDescriptionIfEdited() {
    if (memDescription->text() != lastText_ && AskQuestion(caption(), "Сохранить изменения?"))
        saveDescription(descriptionFile_, memDescription->text());
}

void TfrmReportsSelect::FileClicked() {
    if (!showDescription_) return;
    saveDescriptionIfEdited();
    const int i = lstFiles->itemIndex();
    descriptionFile_.clear();
    if (i >= 0 && i < int(lstFiles->items().size())) {
        const std::string& name = lstFiles->items()[size_t(i)];
        const size_t dot = name.find('.');
        descriptionFile_ = (fs::path(Folder()) / ((dot == std::string::npos ? name : name.substr(0, dot)) + ".txt")).string();
    }
    loadDescription(memDescription, descriptionFile_);
    lastText_ = memDescription->text();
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
    entries_.clear();
    for (const std::string& name : ReportFilesOf(Folder)) {
        FileEntry e;
        e.Name = name;
        const fs::path path = fs::path(Folder) / name;
        std::error_code ec;
        e.Type = path.extension().string();
        e.Size = fs::file_size(path, ec);
        if (ec) e.Size = 0;
        const auto time = fs::last_write_time(path, ec);
        if (!ec) e.Date = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
        entries_.push_back(std::move(e));
    }
    // The list keeps its column and direction.
    sortDescending_ = !sortDescending_;
    SortBy(sortColumn_);
}

std::string TfrmReportsSelect::Folder() const { return edtFolder->text(); }

std::string TfrmReportsSelect::CurrentFile() const {
    const std::vector<std::string>& items = lstFiles->items();
    const int i = lstFiles->itemIndex();
    if (i < 0 || i >= int(items.size())) return {};
    return (std::filesystem::path(Folder()) / items[size_t(i)]).string();
}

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

Form* TfrmPrintFormSetting::ShowGlobalVariables() {
    const TSectionOpener open = commonVariablesOpener();
    if (!open) return nullptr;
    const std::vector<Form*> before = app().forms();
    TSectionRequest request;
    request.Code = 380;
    request.Opener = "ShowAnyTableSprList";
    request.TableName = "CommonVariables";
    open(request);
    if (TcsReport* manager = MainReport()) manager->InitVariables();
    Form* list = nullptr;
    for (Form* f : app().forms())
        if (std::find(before.begin(), before.end(), f) == before.end()) list = f;
    if (!list) return nullptr;
    // The variables the user has just changed are those the next report reads.
    auto closing = list->OnClose;
    list->OnClose = [closing](Component* Sender, CloseAction& Action) {
        if (closing) closing(Sender, Action);
        if (TcsReport* manager = MainReport()) manager->InitVariables();
    };
    return list;
}
