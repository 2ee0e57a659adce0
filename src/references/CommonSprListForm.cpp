/*
 * Runs the window that lists the records of a kind, with the kinds at the left, a search box, a
 * filter, printing and reports. Choosing a kind goes through SetKind, which resets marks and
 * search, loads the kind's fields and grid layout, and then has InitQuery and OpenQuery build and
 * open the records query. Later changes of the search or the filter come back through requery. The
 * flags settingKind_ and settingSearch_ mute the event handlers while the code itself moves
 * through the kinds or edits the search text. FixedIdType has to be set before InitList, which
 * decides by it whether the window is bound to one kind.
 */
#include "references/CommonSprListForm.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/os/NameValue.h"
#include "core/report/PreviewGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "references/AnyTablePick.h"
#include "references/CommonSprListRows.h"
#include "references/CommonSprRecords.h"
#include "reports/ReportUserFunctions.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/core/Shop.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace qx::ui;

namespace {

// The opener is created on first use, so it can be set from the start-up code of another unit
// whatever the order of initialisation. While it is empty, SetKind hides the contract commands.
TCommonSprContractsOpener& contractsOpener() {
    static TCommonSprContractsOpener opener;
    return opener;
}

// Counts characters, not bytes. A Cyrillic letter takes two bytes in UTF-8, so the size of the
// string would reach a kind's letter limits at half the typed length.
size_t letters(const std::string& Text) { return DecodeUtf8(Text).size(); }

} // namespace

void SetCommonSprContractsOpener(TCommonSprContractsOpener Opener) { contractsOpener() = std::move(Opener); }
bool HasCommonSprContractsOpener() { return bool(contractsOpener()); }

namespace {

} // namespace

TfrmCommonSprList::TfrmCommonSprList(Component* owner) : Form(owner) {
    setCaption("Аналитические справочники");
    setClientSize(1000, 560);
    qKinds.SetDatabaseName(MainConnectionName);
    // A kind with a negative status is left out, and so is one whose status is null, because a
    // null fails the comparison too.
    qKinds.SetSqlText("SELECT * FROM DefineSpr WHERE Status>=0 ORDER BY Name");
    datKinds.setDataSet(&qKinds);
    qSpr.SetDatabaseName(MainConnectionName);
    datSpr.setDataSet(&qSpr);
    // Moving through the kinds switches the records list. The id is compared with idType_, so an
    // event that leaves the same kind current does not load it again, and settingKind_ silences
    // the handler while InitList or printing moves the cursor.
    qKinds.afterScroll = [this](qx::db::DataSet& d) {
        if (settingKind_ || !d.active() || d.isEmpty()) return;
        qx::db::Field* f = d.findField("ID");
        const int id = f && !f->isNull() ? int(f->asInteger()) : 0;
        if (id != idType_) SetKind(id);
    };

    tbMain = add<ToolBar>("TDBNavigator1");
    tbMain->setAlign(Align::Top);
    tbMain->setShowCaptions(true);
    tbMain->setButtonSize(100, 24);
    tbMain->setBounds(0, 0, 1000, 30);
    btnInsert = tbMain->addButton("nbInsert1", "Добавить");
    btnInsert->OnClick = [this](Component*) { navBtnInsert(); };
    btnCopy = tbMain->addButton("nbCopy1", "Копировать");
    btnCopy->OnClick = [this](Component*) { navBtnCopy(); };
    btnDelete = tbMain->addButton("nbDelete1", "Удалить");
    btnDelete->OnClick = [this](Component*) { navBtnDelete(); };
    btnEdit = tbMain->addButton("nbEdit1", "Изменить");
    btnEdit->OnClick = [this](Component*) { navBtnEdit(); };
    btnRefresh = tbMain->addButton("nbRefresh1", "Обновить");
    btnRefresh->OnClick = [this](Component*) { navBtnRefresh(); };
    btnFilter = tbMain->addButton("nbFilter1", "Фильтр");
    btnFilter->OnClick = [this](Component*) { navBtnFilter(); };
    btnFilterOff = tbMain->addButton("nbFilterOff1", "Снять фильтр");
    btnFilterOff->OnClick = [this](Component*) { navBtnFilterOff(); };
    btnPrint = tbMain->addButton("nbPrint1", "Печать");
    btnPrint->OnClick = [this](Component*) { navBtnPrint(); };
    btnPreview = tbMain->addButton("nbPreview1", "Отчеты");
    btnPreview->OnClick = [this](Component*) { navBtnPreview(); };
    btnExit = tbMain->addButton("nbExit1", "Выход");
    btnExit->OnClick = [this](Component*) { close(); };

    auto* searchBar = add<Panel>("pnlSearch");
    searchBar->setAlign(Align::Top);
    searchBar->setBounds(0, 30, 1000, 30);
    searchBar->setCaption("");
    edtSearch = searchBar->add<Edit>("edtIncrSearch");
    edtSearch->setBounds(230, 4, 220, 22);
    edtSearch->setCharCase(CharCase::Upper);
    edtSearch->OnChange = [this](Component*) {
        if (!settingSearch_) SearchChanged();
    };
    edtContext = searchBar->add<Edit>("edtContextSearch");
    edtContext->setBounds(470, 4, 220, 22);
    edtContext->setCharCase(CharCase::Upper);
    // The box stays hidden until the context search command shows it. Leaving it hides it again,
    // but the text it handed to the search box stays in force.
    edtContext->setVisible(false);
    edtContext->OnExit = [this](Component*) { edtContext->setVisible(false); };
    edtContext->OnChange = [this](Component*) { ContextSearch(); };

    pnlKinds = add<Panel>("pnlKinds");
    pnlKinds->setAlign(Align::Left);
    pnlKinds->setBounds(0, 60, 220, 500);
    pnlKinds->setCaption("");
    grdKinds = pnlKinds->add<TqxDBGrid>("grdKinds");
    grdKinds->setAlign(Align::Client);
    grdKinds->setDataSource(&datKinds);
    grdKinds->setReadOnly(true);
    grdKinds->addColumn("NAME", "Наименование", 200);
    splitter = add<Splitter>("Splitter1");
    splitter->setAlign(Align::Left);
    splitter->setBounds(220, 60, 4, 500);

    grd = add<TqxDBGrid>("grdSpr");
    grd->setAlign(Align::Client);
    grd->setDataSource(&datSpr);
    grd->setReadOnly(true);
    grd->SetOnDblClick([this](Component*) { grdDblClick(); });

    ppp = make<TToolButtonsPopup>("TSprPopup1");
    itemEnter = ppp->add("Просмотр записи", textToShortCut("Enter"), [this](Component*) { itemEnterClick(); });
    itemEnter->setName("itemEnter");
    itemSort = ppp->add("Сортировка", textToShortCut("F3"), [this](Component*) { grd->ShowSortMenu(); });
    itemSort->setName("itemSort");
    itemStatus = ppp->add("Статус записи", textToShortCut("Ctrl+Enter"), [this](Component*) { itemStatusClick(); });
    itemStatus->setName("itemStatus");
    itemContext = ppp->add("Поиск по фрагменту", textToShortCut("Shift+F7"), [this](Component*) {
        edtContext->setVisible(true);
        edtContext->setFocus();
    });
    itemContext->setName("itemContextSearch");
    itemContracts = ppp->add("Договора", textToShortCut("Ctrl+O"), [this](Component*) { itemContractsClick(false); });
    itemContracts->setName("itemContracts");
    itemContractApps =
        ppp->add("Приложения к договорам", textToShortCut("Ctrl+P"), [this](Component*) { itemContractsClick(true); });
    itemContractApps->setName("itemContractApps");
    // The navigator's commands with their hot keys (Ins, F4, Del, Esc...).
    ppp->SetButtons({{npEdit, btnEdit}, {npInsert, btnInsert}, {npCopy, btnCopy}, {npDelete, btnDelete},
                     {npRefresh, btnRefresh}, {npFilter, btnFilter}, {npFilterOff, btnFilterOff}, {npPrint, btnPrint},
                     {npPreview, btnPreview}, {npExit, btnExit}});
    grd->setPopupMenu(ppp);

    pnlInsert = add<Panel>("pnlInsert");
    pnlInsert->setAlign(Align::Bottom);
    pnlInsert->setBounds(0, 516, 1000, 20);
    pnlInsert->setCaption("");
    pnlInsert->setVisible(false);
    StatusBar = add<TcsStatusBar>("StatusBar1");
    StatusBar->setAlign(Align::Bottom);
    StatusBar->SourcePopupMenu = ppp;
    InsertRecord = make<TqxInsertRecord>("InsertRecord");
    InsertRecord->Grid = grd;
    InsertRecord->SetFieldId("COMMONSPR_ID");
    InsertRecord->SearchRunning = [this] { return edtSearch->focused() && !edtSearch->text().empty(); };
    InsertRecord->InsertPanel = pnlInsert;
    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) { InsertRecord->GridKeyDown(Key, Shift); };
    grd->OnGetIconIndex = [this](Component*, int Row, int, int, const std::string& Field, const qx::db::Value&,
                                 int& Index) {
        // The status column is left out because it shows pictures of its own, set up in SetKind;
        // the other columns may carry the row's mark icon.
        if (Field != "COMMONSPR_STATUS") Index = InsertRecord->GetMarkIconIndex(Row);
    };
    grd->OnEnter = [this](Component*) { GridEnter(grd); };
    grdKinds->OnEnter = [this](Component*) { GridEnter(grdKinds); };
    edtSearch->OnEnter = [this](Component*) { SearchEnter(); };
    edtContext->OnEnter = [this](Component*) { SearchEnter(); };

    OnClose = [this](Component*, CloseAction& action) {
        try {
            saveLayout();
        } catch (const std::exception&) {
            // A layout that cannot be stored does not keep the window open.
        }
        // Only a window bound to one kind keeps its filter for the next session.
        // SaveCommonSprFilter removes the file when the filter is off, so a filter that a search
        // has replaced is not remembered.
        if (FixedIdType > 0) {
            if (qSpr.active()) qSpr.close();
            SaveCommonSprFilter(ProfileDir(), FixedIdType, Filter);
        }
        // The menu opens a new window under this name while this one waits to be freed.
        setName("");
        action = CloseAction::Free;
    };
}

TfrmCommonSprList::~TfrmCommonSprList() {
    // The handler and the links are cut before the members are destroyed; otherwise closing a data
    // set could call back into a window or a grid that is already partly gone.
    qKinds.afterScroll = nullptr;
    datSpr.setDataSet(nullptr);
    datKinds.setDataSet(nullptr);
}

// Without a user or a profile path the current folder is used, so the filter file always has a
// usable name.
std::string TfrmCommonSprList::ProfileDir() const {
    return MainShop && MainShop->User && !MainShop->User->ProfilePath.empty() ? MainShop->User->ProfilePath
                                                                               : std::string(".");
}

void TfrmCommonSprList::InitList() {
    if (MainShop) {
        // The reports of group 41 that have hot keys.
        TReportHotKeyHost host;
        host.OnPreviewReport = [this](Component* sender, const std::string& id) { OnPreviewReportClick(sender, id); };
        host.DataSet = &qSpr;
        AddReportHotKeys(*MainShop, ppp, "", 41, false, host);
    }
    // Opening the kinds can already report a current row, and the handler would then load that
    // kind's records. With it muted the records are loaded once, by the SetKind call at the end.
    settingKind_ = true;
    if (!qKinds.active()) qKinds.open();
    settingKind_ = false;
    int kind = 0;
    if (FixedIdType > 0) {
        settingKind_ = true;
        const bool found = qKinds.locate("ID", qx::db::Value(FixedIdType));
        settingKind_ = false;
        if (found) {
            RememberedCaption = "Аналитический справочник. " + Trim(qKinds.fieldByName("NAME").asString());
            pnlKinds->setVisible(false);
            splitter->setVisible(false);
            kind = FixedIdType;
        } else {
            ShowWarning("Аналитический справочник с ID=" + std::to_string(FixedIdType) + " не найден");
        }
    }
    // The kind is still 0 for the general list and for a fixed kind that was not found, and the
    // kind under the cursor is taken then. With no kinds at all SetKind(0) still runs, and the
    // grid gets only its status and id columns.
    if (kind == 0 && !qKinds.isEmpty()) kind = int(qKinds.fieldByName("ID").asInteger());
    SetKind(kind);
}

void TfrmCommonSprList::SetLocks() {
    // A command the kind's rights do not allow is greyed out.
    for (ToolButton* b : {btnInsert, btnCopy, btnEdit, btnDelete, btnPrint}) b->setEnabled(!Locked(b));
}

// SetLocks greys the buttons by this answer, and the insert, copy, edit, delete and print commands
// ask it again, since a method can be called without its button. Without a user everything is
// locked. Printing is locked only where the shop has UseRightsOnPrint on, and a button not named
// here is not bound to a right.
bool TfrmCommonSprList::Locked(ToolButton* Button) const {
    if (!MainShop || !MainShop->User) return true;
    TShop& shop = *MainShop;
    // The navigator follows the kind's own line only.
    const int task = shop.GetIdTreeTaskForSpr(idType_);
    if (Button == btnInsert || Button == btnCopy) return !shop.User->HasRight(task, 2);
    if (Button == btnEdit) return !shop.User->HasRight(task, 1);
    if (Button == btnDelete) return !shop.User->HasRight(task, 3);
    if (Button == btnPrint) return shop.UseRightsOnPrint && !shop.User->HasRight(task, 24);
    return false;
}

void TfrmCommonSprList::saveLayout() {
    // An empty GridOwnerName means that no kind's layout is in the grid yet, so there is nothing
    // to store.
    if (grd->GridOwnerName.empty() || !MainShop || !MainShop->User) return;
    TUser& user = *MainShop->User;
    grd->SaveUserSetting(user.UserId, user.GetUserProfileId(user.UserId));
}

void TfrmCommonSprList::refused() const { ShowWarning("Уточните свои права у администратора"); }

// The order of the steps matters. The old layout is stored while GridOwnerName still names the old
// kind, then the columns are rebuilt, the new name is set and its layout is loaded. The query
// comes last, because InitQuery reads the sort from the grid.
void TfrmCommonSprList::SetKind(int Id) {
    idType_ = Id;
    // The marks are ids of the previous kind. If they stayed, OnPreviewReportClick would hand them
    // to the reports of this one.
    InsertRecord->UnmarkAll();
    // Clearing the box would otherwise start a search through OnChange while the kind is only half
    // set up.
    settingSearch_ = true;
    edtSearch->setText("");
    settingSearch_ = false;
    lastSearch_.clear();
    SetLocks();
    const bool contracts = MainShop && MainShop->UseContracts && HasCommonSprContractsOpener();
    itemContracts->setVisible(contracts);
    itemContracts->setEnabled(contracts);
    itemContractApps->setVisible(contracts);
    itemContractApps->setEnabled(contracts);
    // Zero switches a limit off: without NStartSearch a search starts at the first letter, and
    // without NLocalSearch each search goes to the database.
    NStartSearch = NLocalSearch = 0;
    if (Id > 0) {
        const TSelectedRows def = SelectRows(
            MainConnectionName, "SELECT NStartSearch, NLocalSearch FROM DefineSpr WHERE Id = :Id", {{"Id", Id}});
        if (!def.Empty()) {
            NStartSearch = def.Rows[0][0].isNull() ? 0 : int(def.Rows[0][0].asInt64());
            NLocalSearch = def.Rows[0][1].isNull() ? 0 : int(def.Rows[0][1].asInt64());
        }
    }
    // Another kind starts without a filter; a fixed kind gets its saved one.
    Filter = FixedIdType > 0 && Id == FixedIdType ? LoadCommonSprFilter(ProfileDir(), Id) : TCommonSprFilter{};
    // Each kind keeps a grid layout of its own: the previous kind's is stored first.
    saveLayout();
    // All the lists are emptied before they are filled again. The loops below append to the grid
    // lists, so leftovers would mix the previous kind's fields into this one.
    for (TUserFieldStrings* l : {&ShownFields, &NumberFormats, &ListFields, &ListValues, &AdditionTables, &YesNoFields,
                                 &ReferenceFields, &GridNumberFormats, &GridListFields, &GridListValues})
        l->clear();
    if (Id > 0)
        LoadUserFieldsInfo(&ShownFields, nullptr, nullptr, &NumberFormats, &YesNoFields, &ListFields, &ListValues,
                           &ReferenceFields, "CommonSpr", Id, {}, nullptr, &AdditionTables, "", false);
    // The loaded lists name fields as the tables do, while the open query has them under its
    // output names. The grid lists hold the second form for ApplyUserFieldDisplay:
    // "ADDR.CITY=0.00" becomes "ADDR_CITY=0.00".
    for (const std::string& f : NumberFormats) GridNumberFormats.push_back(GridFieldOf(qx::os::nameOf(f)) + "=" + qx::os::valueOf(f));
    for (const std::string& f : ListFields) GridListFields.push_back(GridFieldOf(f));
    // "FIELD_n=text": the field is all before the last "_".
    for (const std::string& v : ListValues) {
        const std::string key = qx::os::nameOf(v);
        // For "MAIN_COLOR_12=Red" the last "_" splits the key into MAIN_COLOR and "_12", so a
        // field name may itself hold underscores. The entry is then put together again with the
        // grid's name of the field. A key without "_" has no line number and is skipped.
        const size_t cut = key.rfind('_');
        if (cut == std::string::npos) continue;
        GridListValues.push_back(UpperCaseRus(GridFieldOf(key.substr(0, cut))) + key.substr(cut) + "=" + qx::os::valueOf(v));
    }
    grd->ClearColumns();
    TcsColumn* status = grd->CreateColumn();
    status->SetFieldName("COMMONSPR_STATUS");
    status->setTitle(" ");
    status->setWidth(16);
    // A closed record (-1) and one closed by the system (-10) show their pictures.
    status->SetImageComboBox(2);
    GridColumn* idColumn = grd->addColumn("COMMONSPR_ID", " ", 16);
    idColumn->setVisible(false);
    for (const std::string& entry : ShownFields) {
        const std::string key = qx::os::nameOf(entry);
        const std::string value = qx::os::valueOf(entry);
        // An entry reads "FIELD=caption;width", so "CODE=Code;80" gives the title "Code" and a
        // width of 80. Without the semicolon the title stays empty. A width that is missing, zero
        // or not a number becomes 100 below.
        const size_t semi = value.find(';');
        const std::string caption = semi == std::string::npos || semi < 1 ? std::string() : value.substr(0, semi);
        const int width = semi == std::string::npos ? 0 : std::atoi(value.substr(semi + 1).c_str());
        std::string field = GridFieldOf(key);
        // A reference field shows the name of its record.
        for (const std::string& ref : ReferenceFields)
            if (UpperCaseRus(qx::os::nameOf(ref)) == UpperCaseRus(key)) field = UpperCaseRus(qx::os::nameOf(ref));
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(caption);
        c->setWidth(width > 0 ? width : 100);
        c->setTitleAlignment(Alignment::Center);
        // The list is searched both for the name as the kind's fields give it and for the name in
        // the grid; a hit on either makes the column a check box.
        if (std::find(YesNoFields.begin(), YesNoFields.end(), key) != YesNoFields.end() ||
            std::find(YesNoFields.begin(), YesNoFields.end(), field) != YesNoFields.end())
            c->SetIsCheckBox(true);
        // A chosen line's text reads from the left.
        if (std::find(GridListFields.begin(), GridListFields.end(), field) != GridListFields.end())
            c->setAlignment(Alignment::Left);
    }
    // This is the key of the stored layout, for example ComSprForm_ID_TYPE_7. It may change only
    // after saveLayout has used the old one, and it has to be set before LoadUserSetting reads by
    // it.
    grd->GridOwnerName = "ComSprForm_ID_TYPE_" + std::to_string(Id);
    if (MainShop && MainShop->User) grd->LoadUserSetting(MainShop->User->UserId);
    if (qSpr.active()) qSpr.close();
    openOrResetLayout();
}

void TfrmCommonSprList::openOrResetLayout() {
    try {
        InitQuery();
        OpenQuery();
    } catch (const std::exception&) {
        // What a fixed kind brings from earlier sessions (its stored layout and
        // saved filter) may no longer fit the kind's fields: the user may
        // clear it and the records open without it.
        if (FixedIdType <= 0 || idType_ != FixedIdType || !MainShop || !MainShop->User ||
            !grd->ClearUserSetting(MainShop->User->UserId, true))
            throw;
        // The filter goes together with the layout, both the file and the copy in memory. If
        // either stayed, a condition on a field the kind no longer has would make the next try, or
        // the next opening of the window, fail in the same way.
        std::error_code ec;
        std::filesystem::remove(CommonSprFilterFileName(ProfileDir(), idType_), ec);
        Filter = {};
        grd->LoadUserSetting(MainShop->User->UserId);
        if (qSpr.active()) qSpr.close();
        // This second try has no handler of its own: if it fails too, the exception goes on to the
        // caller of SetKind.
        InitQuery();
        OpenQuery();
    }
}

void TfrmCommonSprList::InitQuery() {
    // The row filter of a local narrowing belongs to the previous search; left on, it would hide
    // rows of the new result.
    dropLocalNarrowing();
    TCommonSprQueryInput in;
    in.IdType = idType_;
    for (const std::string& e : ShownFields) in.ShownFields.push_back(qx::os::nameOf(e));
    in.AdditionTables = AdditionTables;
    in.ReferenceFields = ReferenceFields;
    // The grid's sort, column by column as the query has them; the search
    // looks in the first of them that holds text, else in the name.
    for (const std::string& sorted : grd->SortFieldList) {
        // The grid's names are turned back into the names the query builder takes. Behind the
        // prefix stands a CommonSpr column. A name without it is compared with the shown addition
        // fields, so ADDR_CITY finds ADDR.CITY; replacing "_" by a dot would break names that hold
        // underscores themselves.
        const std::string u = UpperCaseRus(Trim(sorted));
        std::string column;
        if (u.rfind(ColumnPrefix, 0) == 0) {
            column = u.substr(ColumnPrefix.size());
            if (column != "ID" && column != "STATUS" && column != "NAME" && column != "CODE" &&
                std::none_of(in.ShownFields.begin(), in.ShownFields.end(),
                             [&](const std::string& f) { return UpperCaseRus(f) == column; }))
                column.clear();
        } else {
            for (const std::string& f : in.ShownFields)
                if (f.find('.') != std::string::npos && GridFieldOf(f) == u) column = UpperCaseRus(f);
        }
        // A sort name that matches nothing, as a stored layout may bring, is passed over, since
        // BuildCommonSprQuery raises on an unknown column. When none is left the query sorts by
        // NAME.
        if (!column.empty()) in.SortFields.push_back(column);
    }
    // The column is kept in a member because RefreshCaption and narrowLocally have to use the very
    // one this query searched. Empty stands for NAME.
    searchField_.clear();
    if (MainShop)
        for (const std::string& f : in.SortFields) {
            // GetFieldLength serves as the test for a text column, and the length itself is not
            // used. For "ADDR.CITY" it is asked about the field CITY of table ADDR; a field
            // without a dot belongs to COMMONSPR.
            const size_t dot = f.find('.');
            int length = 0;
            if (MainShop->GetFieldLength(dot == std::string::npos ? "COMMONSPR" : f.substr(0, dot),
                                         dot == std::string::npos ? f : f.substr(dot + 1), length)) {
                searchField_ = f;
                break;
            }
        }
    if (!searchField_.empty()) in.SearchField = searchField_;
    in.SearchText = Trim(edtSearch->text());
    if (MainShop && !MainShop->LikeSymbol.empty()) in.LikeSymbol = MainShop->LikeSymbol;
    in.Filter = Filter;
    const TSqlCondition q = BuildCommonSprQuery(ConnectionByName(MainConnectionName), in);
    // Typing one more letter usually changes only the value of the pattern, and then the statement
    // already set is kept. The parameters are applied after this step, so they always go to the
    // text that will be opened.
    if (q.Text != qSpr.SqlText()) {
        if (qSpr.active()) qSpr.close();
        qSpr.SetSqlText(q.Text);
    }
    q.ApplyTo(qSpr.params());
    RefreshCaption();
}

// Gives the output names of BuildCommonSprQuery in upper case: "Addr.City" becomes ADDR_CITY, and
// a plain "Code" gets ColumnPrefix before CODE. The two have to change together, or the grid
// columns would find no fields.
std::string TfrmCommonSprList::GridFieldOf(std::string_view Name) const {
    const std::string key = UpperCaseRus(Trim(Name));
    return key.find('.') == std::string::npos ? ColumnPrefix + key : ReplaceSubStr(".", key, "_");
}

void TfrmCommonSprList::OpenQuery() {
    // An open query is left as it is. New parameters therefore show only when the caller has
    // closed it first, as requery does.
    if (qSpr.active()) return;
    qSpr.open();
    // Number formats, and the texts of the lines chosen in list fields.
    ApplyUserFieldDisplay(qSpr, GridNumberFormats, GridListFields, GridListValues);
}

// Reads the records again with the current search, filter and sort. Closing loses the cursor, so a
// caller that wants to stay on a record passes its id; 0 means there is none to return to.
void TfrmCommonSprList::requery(int LocateId) {
    if (qSpr.active()) qSpr.close();
    InitQuery();
    OpenQuery();
    if (LocateId > 0) qSpr.locate("COMMONSPR_ID", qx::db::Value(LocateId));
}

void TfrmCommonSprList::RefreshCaption() {
    // The caption is built anew from RememberedCaption each time, so the notes on filter and
    // search replace one another instead of piling up. A filter in force hides the note on the
    // search, just as the query ignores the search text then.
    std::string c = RememberedCaption;
    if (Filter.On()) c += " Фильтр: " + Filter.Description;
    else if (!Trim(edtSearch->text()).empty()) {
        c += ". Контекстный фильтр ";
        if (GridColumn* column = grd->ColumnByField(GridFieldOf(searchField_.empty() ? "NAME" : searchField_)))
            c += " по полю <" + column->title() + ">";
    }
    setCaption(c);
}

// Returns 0 when there is no record at hand: the query is closed or empty, or the id is null.
// Callers that act on a record therefore test for an id above 0.
int TfrmCommonSprList::CurrentId() const {
    if (!qSpr.active() || qSpr.isEmpty()) return 0;
    qx::db::Field* f = qSpr.findField("COMMONSPR_ID");
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

void TfrmCommonSprList::SearchChanged() {
    // With NStartSearch at 3, "AB" does nothing and "ABC" searches. An emptied box passes the
    // test, and the query then runs without a search and brings back the whole list.
    const std::string typed = Trim(edtSearch->text());
    // Short texts would load most of a large reference: nothing happens
    // until the kind's number of letters is typed.
    if (!typed.empty() && NStartSearch > 0 && int(letters(typed)) < NStartSearch) return;
    // lastSearch_ stays as it is after a local narrowing, since it has to name the text the loaded
    // rows were queried with. After a query for "AB", typing "ABC" and then "ABD" narrows the same
    // rows twice, without another query.
    if (narrowLocally(typed)) {
        RefreshCaption();
        return;
    }
    lastSearch_ = typed;
    // A search replaces the filter.
    if (!typed.empty()) Filter.Active = false;
    requery(0);
}

bool TfrmCommonSprList::narrowLocally(const std::string& Text) {
    // Typing on after a searched text can only drop rows, so the loaded rows
    // are narrowed where the kind allows it rather than queried again.
    if (NLocalSearch <= 0 || lastSearch_.empty() || Text.empty() || int(letters(Text)) < NLocalSearch) return false;
    const std::string upper = UpperCaseRus(Text), last = UpperCaseRus(lastSearch_);
    // The new text has to continue the searched one: after "UR", "URA" can be narrowed, while "UK"
    // needs rows that were never loaded. With a filter on, the loaded rows come from the filter
    // and not from the last search.
    if (letters(upper) < letters(last) || !upper.starts_with(last) || Filter.On()) return false;
    // The rows are narrowed on the column the query searched.
    const std::string searched = GridFieldOf(searchField_.empty() ? "NAME" : searchField_);
    if (!qSpr.active() || !qSpr.findField(searched)) return false;
    // The remaining rows are fetched first, so that the narrowing covers the whole result of the
    // query and not just the part shown so far.
    if (!qSpr.allFetched()) qSpr.FetchAll();
    std::string pattern = upper;
    // The star at the end gives the same open end that CommonSprSearchPattern gives the SQL
    // pattern, so both ways of searching find the same beginnings.
    if (!pattern.ends_with("*")) pattern += "*";
    // The old row filter is off while its function is replaced. The new function holds copies of
    // the pattern and the column name, because it is called long after this method has returned.
    qSpr.setFiltered(false);
    qSpr.setOnFilterRecord([pattern, searched](qx::db::DataSet& d) {
        qx::db::Field* f = d.findField(searched);
        return f && LikeMatches(UpperCaseRus(f->asString()), pattern);
    });
    qSpr.setFiltered(true);
    localNarrowed_ = true;
    return true;
}

void TfrmCommonSprList::dropLocalNarrowing() {
    if (!localNarrowed_) return;
    qSpr.setFiltered(false);
    qSpr.setOnFilterRecord(nullptr);
    localNarrowed_ = false;
}

void TfrmCommonSprList::ContextSearch() {
    const std::string t = Trim(edtContext->text());
    // Emptying the context box does not undo the search; the last one stays in force until the
    // main search box or the filter changes.
    if (t.empty()) return;
    settingSearch_ = true;
    // The leading star opens the pattern on the left, so "ural" is found anywhere in the text. The
    // box is changed with its handler muted and the search is then started once by hand. The star
    // counts as a letter for NStartSearch.
    edtSearch->setText("*" + t);
    settingSearch_ = false;
    SearchChanged();
}

void TfrmCommonSprList::navBtnInsert() {
    if (Locked(btnInsert)) return refused();
    if (idType_ < 1) return;
    CommonSprInsertRow(idType_, 0, qSpr, "CommonSpr_", AdditionTables);
    setFocus();
}

void TfrmCommonSprList::navBtnCopy() {
    if (Locked(btnCopy)) return refused();
    const int id = CurrentId();
    if (id > 0) CommonSprCopyRow(idType_, id, qSpr, "CommonSpr_", AdditionTables);
}

void TfrmCommonSprList::navBtnEdit() {
    if (Locked(btnEdit)) return refused();
    const int id = CurrentId();
    if (id > 0) CommonSprEditRow(idType_, id, qSpr, "CommonSpr_", AdditionTables);
}

void TfrmCommonSprList::navBtnDelete() {
    if (Locked(btnDelete)) return refused();
    const int id = CurrentId();
    // The deleted record cannot be returned to, so no id is passed on.
    if (id > 0 && CommonSprDeleteRecord(id)) requery(0);
}

// The id is read before requery closes the query, which lets the cursor come back to the same
// record.
void TfrmCommonSprList::navBtnRefresh() { requery(CurrentId()); }

void TfrmCommonSprList::navBtnFilter() {
    TCommonSprFilter chosen;
    const bool ok = SetCommonSprFilter(chosen, idType_);
    // A cancelled dialog keeps the filter there was.
    Filter = ChooseCommonSprFilter(Filter, ok, chosen);
    // Under a filter the query ignores the search text, so the box is cleared; otherwise it would
    // show a search that is not in force.
    if (ok && Filter.On()) {
        settingSearch_ = true;
        edtSearch->setText("");
        settingSearch_ = false;
    }
    requery(0);
}

void TfrmCommonSprList::navBtnFilterOff() {
    // Filter and search are dropped together, so the whole kind is shown. The filter is emptied
    // and not just switched off, so its conditions are gone, and for a fixed kind its file goes
    // too when the window closes.
    settingSearch_ = true;
    edtSearch->setText("");
    settingSearch_ = false;
    Filter = {};
    requery(0);
}

void TfrmCommonSprList::navBtnPrint() {
    if (Locked(btnPrint)) return refused();
    std::string title = caption();
    const std::string kindName = qKinds.active() && !qKinds.isEmpty() ? Trim(qKinds.fieldByName("NAME").asString()) : "";
    // The kind's name is added only when the caption lacks it. An empty name counts as found in
    // any text, so no bare colon is added without a kind.
    if (title.find(kindName) == std::string::npos) title += ": " + kindName;
    // The list of kinds when it is the one in front.
    if (activeControl() == grdKinds) {
        // Printing may move the cursor through the kinds, and each move would make the handler
        // load that kind's records.
        settingKind_ = true;
        qx::report::PrintGrid(*grdKinds, title);
        settingKind_ = false;
        return;
    }
    qx::report::PrintGrid(*grd, title);
}

void TfrmCommonSprList::navBtnPreview() {
    const TSelectedRows r =
        SelectRows(MainConnectionName, "SELECT ReporListInSpr FROM DefineSpr WHERE Id = :Id", {{"Id", idType_}});
    std::string list = r.Empty() || r.Rows[0][0].isNull() ? std::string() : Trim(r.Rows[0][0].asString());
    // A kind may list reports of its own as numbers between commas; a kind with none falls back to
    // "41".
    OnPreviewReportClick(btnPreview, list.empty() ? "41" : list);
}

void TfrmCommonSprList::OnPreviewReportClick(Component*, std::string Reports) {
    Reports = Trim(Reports);
    // A stored list such as ",12,15," loses its outer commas and becomes "12,15". Items that are
    // empty or not a number turn into 0 further down and are dropped there.
    if (Reports.starts_with(",")) Reports.erase(0, 1);
    if (Reports.ends_with(",")) Reports.pop_back();
    if (MainShop) {
        // The marked records; without marks the record at hand.
        std::vector<std::string> ids = InsertRecord->Marks();
        if (const int id = CurrentId(); ids.empty() && id > 0) ids.push_back(std::to_string(id));
        MainShop->FillInsertDoc("CommonSpr", ids);
    }
    // The variables are set before a report starts, so that it can read them. IdSpr is the record
    // under the cursor even when other records are marked, and 0 when the list is empty.
    ReportVariables().Set("IdTypeSpr", Variant(idType_));
    ReportVariables().Set("IdSpr", Variant(CurrentId()));
    std::vector<int> ids;
    for (const std::string& item : SplitText(Reports, ','))
        if (const int id = std::atoi(Trim(item).c_str()); id > 0) ids.push_back(id);
    if (ids.empty()) return;
    int chosen = ids.front();
    if (ids.size() > 1) {
        std::string buttons;
        // For the reports 12 and 15 the finished string is "!Отчет 12,Отчет 15,?Отмена".
        for (int id : ids) buttons += (buttons.empty() ? "!" : ",") + std::string("Отчет ") + std::to_string(id);
        const int pressed = AnyDialog("Отчеты", "Выберите отчет", buttons + ",?Отмена");
        // Button 1 is the first report, hence the index is one less than the number pressed. The
        // cancel button stands after the reports and falls outside the range, as does a result
        // below 1.
        if (pressed < 1 || pressed > int(ids.size())) return;
        chosen = ids[size_t(pressed - 1)];
    }
    PreviewReportById(chosen);
}

void TfrmCommonSprList::itemEnterClick() {
    const int id = CurrentId();
    if (id > 0) CommonSprViewRecord(idType_, id);
}

void TfrmCommonSprList::grdDblClick() {
    // PickCommonSprCode hides and disables this menu item, so in a pick the double click closes
    // the window with Ok. In the ordinary list it opens the record.
    if (itemEnter->visible() && itemEnter->enabled()) itemEnterClick();
    else setModalResult(mr::Ok);
}

void TfrmCommonSprList::itemContractsClick(bool Apps) {
    const int id = CurrentId();
    // One visibility test serves both commands, because SetKind shows and hides the two menu items
    // together.
    if (id <= 0 || !itemContracts->visible() || !HasCommonSprContractsOpener()) return;
    if (Apps) contractsOpener()(0, 339, id, 0, true);
    else contractsOpener()(0, 338, id, idType_, false);
}

void TfrmCommonSprList::GridEnter(TqxDBGrid* Grid) {
    const bool records = Grid == grd;
    // These commands act on the records grid whichever grid has the focus, so they are hidden
    // while the user is among the kinds. Otherwise a delete started there would hit the record
    // under the other grid's cursor.
    for (ToolButton* b : {btnInsert, btnCopy, btnDelete, btnEdit, btnFilterOff}) b->setVisible(records);
    itemStatus->setVisible(records);
    itemStatus->setEnabled(records);
    itemContext->setVisible(records);
    itemContext->setEnabled(records);
    // The menu is switched before the hints are shown, so that they belong to the grid just
    // entered.
    StatusBar->SourcePopupMenu = records ? ppp : nullptr;
    StatusBar->ShowShortcuts();
}

void TfrmCommonSprList::SearchEnter() {
    // The shortcut hints give way to the search hint here. Entering one of the grids brings them
    // back through GridEnter.
    StatusBar->ClearPanels();
    StatusBar->addPanel("При поиске по частям слова можно использовать символ: <*>. Н-р: <Урал*самоцв>", width());
}

void TfrmCommonSprList::itemStatusClick() {
    if (!MainShop || !MainShop->User) return;
    const int id = CurrentId();
    int status = 0;
    // After a refusal or a failure the message has already been shown and the list stays as it is.
    // After a change the rows are read again and the cursor returns to the record.
    if (!ToggleCommonSprStatus(*MainShop, *MainShop->User, idType_, id, status)) return;
    requery(id);
}

TfrmCommonSprList* ShowCommonSprList(int IdType) {
    if (!MainShop) return nullptr;
    // The name carries the kind, so a second request for kind 7 finds frmCommonSprList_7 and
    // brings it forward instead of opening another window. A window being closed has emptied its
    // name and is not found here.
    const std::string name = IdType > 0 ? "frmCommonSprList_" + std::to_string(IdType) : "frmCommonSprList";
    if (auto* open = dynamic_cast<TfrmCommonSprList*>(app().findForm(name))) {
        open->show();
        open->setFocus();
        return open;
    }
    auto* form = app().createForm<TfrmCommonSprList>(name);
    form->FixedIdType = IdType;
    form->InitList();
    form->show();
    return form;
}

void OpenCommonSprListSection(const TSectionRequest& Request) {
    if (Request.Code == 351) {
        ShowCommonSprList(0);
        return;
    }
    // A request may name the kind itself. Without one the kind is looked up through the menu tree,
    // by the code of the chosen line.
    int kind = Request.Id1;
    if (kind < 1) {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT DefineSpr.Id FROM TreeTask LEFT OUTER JOIN DefineSpr ON TreeTask.Id1 = "
                                           "DefineSpr.Id\tWHERE TreeTask.TypeOper = :Code",
                                           {{"Code", Request.Code}});
        // The outer join returns a row with a null id when the menu line points to a kind that
        // does not exist, so a null counts as not found just like an empty result.
        kind = r.Empty() || r.Rows[0][0].isNull() ? 0 : int(r.Rows[0][0].asInt64());
    }
    if (kind < 1) {
        ShowInfo("Аналитический справочник не найден");
        return;
    }
    ShowCommonSprList(kind);
}

bool PickCommonSprCode(std::string& Code) {
    if (!MainShop) return false;
    // The empty name keeps this window apart from the lists that ShowCommonSprList looks up, so
    // asking for a list never brings a running pick to the front.
    auto* form = app().createForm<TfrmCommonSprList>("");
    // In a pick a double click or Enter chooses the record.
    form->itemEnter->setEnabled(false);
    form->itemEnter->setVisible(false);
    form->itemEnter->setShortCut(0);
    form->InitList();
    // The usual handler frees the window on closing, but here the chosen record is still read from
    // it after showModal returns. The window is therefore only hidden and is freed at the end.
    // Replacing the handler also means that a pick does not store the grid layout when it closes.
    form->OnClose = [](Component*, CloseAction& action) { action = CloseAction::Hide; };
    bool ok = form->showModal() == mr::Ok && form->CurrentId() > 0;
    // Code is changed only after a record was chosen, so a cancelled pick leaves the caller's
    // value alone.
    if (ok) {
        // The query holds the code only when the kind shows that field; otherwise it is read from
        // the table by the record's id. A null code comes back as empty text.
        qx::db::Field* f = form->qSpr.findField("COMMONSPR_CODE");
        if (!f) {
            const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Code FROM CommonSpr WHERE Id = :Id",
                                               {{"Id", form->CurrentId()}});
            Code = r.Empty() || r.Rows[0][0].isNull() ? std::string() : Trim(r.Rows[0][0].asString());
        } else {
            Code = Trim(f->asString());
        }
    }
    form->free();
    return ok;
}
