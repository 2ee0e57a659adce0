/*
 * Shows the employee cards of one season and lets the user take them in or out of a document held
 * in a local table. Server data arrives through qPersonalAccount, whose statement InitQuery builds
 * with the shared Search object. The document's rows live in the local table, and localRows_ is an
 * in-memory copy of their sums and percents that the grid handlers draw from. So each change
 * follows one path: write the local table, call readLocal, repaint the grid. FormShow prepares a
 * showing in a fixed order: kind, local rows, columns, then the query.
 */
#include "salary/accounts/forms/IODocumentPacketInput.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "core/report/PreviewGrid.h"
#include "documents/ReestrNavigator.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/os/NameValue.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "references/AnyTableList.h"
#include "references/ReferenceSettings.h"
#include "references/ShopAnyTableSprInfo.h"
#include "salary/accounts/forms/EmployeeKartListSearch.h"
#include "salary/accounts/forms/ListWindowParts.h"
#include "salary/accounts/forms/PersonalAccountKart.h"
#include "salary/accounts/forms/PersonalAccountList.h"
#include "salary/accounts/forms/SalaryEmployeeKartPanelCode.h"
#include "salary/windows/SalaryEmployeeLists.h"
#include "trade/core/Shop.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"

#include <algorithm>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// A null or unassigned value becomes zero, so a caller can't tell a missing sum from a stored 0.
Currency packetMoney(const db::Value& V) { return V.isNull() || V.isUnassigned() ? Currency() : Currency::fromRaw(V.asScaled4()); }

// Null reads as an empty string and blanks are trimmed off, so callers can test with empty()
// whether there is a text.
std::string packetText(const db::Value& V) { return V.isNull() || V.isUnassigned() ? std::string() : Trim(V.asString()); }

// "0.00##": two decimals at least, four at most.
std::string packetSumText(Currency V) {
    // Only short texts are padded: "12" has no dot and becomes "12.00", "12.5" has one digit after
    // it and becomes "12.50", while "12.345" is left as it is.
    std::string t = V.toString();
    const size_t dot = t.find('.');
    if (dot == std::string::npos) return t + ".00";
    if (t.size() - dot == 2) t += "0";
    return t;
}

} // namespace

// Builds the controls and handlers once. What depends on the document (kind, columns, rows) is
// left to FormShow, because the public fields such as IdInOut and LocalTableName are set after
// construction and may differ at each showing.
TfrmIODocumentPacketInput::TfrmIODocumentPacketInput(Component* owner) : Form(owner) {
    setName("frmIODocPacketInput");
    setCaption("Пакетный ввод в документы на Н/У");
    setBounds(0, 0, 900, 560);
    qPersonalAccount.SetDatabaseName(MainConnectionName);
    dsPersonalAccount.setDataSet(&qPersonalAccount);

    nav = add<TShopNavigator>("nav");
    nav->setAlign(Align::Top);
    // The preview has nothing to show here: the button stays off the bar.
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbRefresh1) | NavBit(nbFilter1) | NavBit(nbFilterOff1) | NavBit(nbPrint1) |
                           NavBit(nbExit1));
    nav->SetDataSource(&dsPersonalAccount);
    nav->DontLookCanModify = true;
    nav->OnBtnRefresh = [this](Component*) { InitQuery(true); };
    nav->OnBtnFilter = [this](Component*) { navBtnFilter(); };
    nav->OnBtnFilterOff = [this](Component*) { navBtnFilterOff(); };
    nav->OnBtnPrint = [this](Component*) { qx::report::PrintGrid(*grd, ""); };
    nav->OnBtnExit = [this](Component*) { close(); };
    btnRefresh = nav->Buttons(nbRefresh1);
    btnFilter = nav->Buttons(nbFilter1);
    btnFilterOff = nav->Buttons(nbFilterOff1);
    btnPrint = nav->Buttons(nbPrint1);
    btnExit = nav->Buttons(nbExit1);
    tbSearch = AddNavigationBar(*this, "tbSearch");
    btnSearchInFiltr = tbSearch->addButton("btnSearchInFiltr", "Искать в отфильтрованном списке");
    btnSearchInFiltr->setStyle(ToolButton::Style::Check);
    btnSearchInFiltr->setHint("Искать в отфильтрованном списке");
    btnSearchInFiltr->setVisible(false);

    // Search gets the rebuild of the list as a callback, so it can ask for a new statement without
    // knowing how this window composes it. The two edits are copied only after the bar is built;
    // the key handlers below read edtIncrSearch.
    Search.AddSearchBar(*this, btnSearchInFiltr, [this](bool Reopen) { InitQuery(Reopen); });
    edtIncrSearch = Search.edtIncrSearch;
    edtContextSearch = Search.edtContextSearch;
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);

    grd = AddListGrid(*this, dsPersonalAccount);
    Search.AttachGrid(*grd, qPersonalAccount);
    grd->SetOnDblClick([this](Component*) { itemEnterClick(); });
    // "В документе": the mark for an employee the document has, from the
    // key column of the row; the sum and percent are those of his row.
    const auto idOfRow = [](const DataGrid& G, int Row) {
        // The column is searched by field name, not by a fixed position. Without an ID column the
        // result is 0, and the marks and sums drawn below would find no row, so MakeColumns must
        // keep that column.
        for (int i = 0; i < G.columnCount(); ++i)
            if (UpperCaseRus(G.column(i)->fieldName()) == "ID") return db::intOf(G.cellValue(Row, i));
        return 0;
    };
    // The mark is decided at drawing time from localRows_, since the statement returns the same
    // blank L_IsInDocument for each row. Taking an employee in or out therefore needs a repaint,
    // not a new read of the server.
    grd->OnGetImageIndex = [this, idOfRow](const GridColumn& Column, int Row, int& Index) {
        if (UpperCaseRus(Column.fieldName()) != "L_ISINDOCUMENT") return;
        Index = localRows_.count(idOfRow(*grd, Row)) ? 3 : 0;
    };
    // Replaces the text of the sum and percent cells with the values of the local row. A zero is
    // drawn as an empty cell, so a row with sum 0 looks here like an employee outside the
    // document; only the mark column tells them apart. A sum of 1500.5 is drawn as "1500.50", a
    // percent without padding.
    grd->OnDrawCell = [this, idOfRow](const DataGrid& G, GridCell& Cell) {
        if (Cell.kind != GridCell::Kind::Data || Cell.column < 0 || Cell.column >= G.columnCount()) return;
        const std::string f = UpperCaseRus(G.column(Cell.column)->fieldName());
        if (f != "L_SUMMA" && f != "L_PERCENT") return;
        const auto row = localRows_.find(idOfRow(G, Cell.row));
        // The pair in localRows_ holds the sum first and the percent second, in the order
        // readLocal stores them.
        const Currency v = row == localRows_.end() ? Currency() : f == "L_SUMMA" ? row->second.first : row->second.second;
        Cell.text = v.isZero() ? std::string() : f == "L_SUMMA" ? packetSumText(v) : v.toString();
    };
    // Zeroing Key marks the key as used, so it does nothing further after the command has run.
    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        const ShiftState keys = shift::keys(Shift);
        // Space is a command only while the search text is empty. Once letters have been typed it
        // is left alone here, so that it can be a part of the searched text, as between a surname
        // and a first name.
        if (Key == vk::Space && keys == shift::None && edtIncrSearch->text().empty()) {
            Key = 0;
            itemSpaceClick();
            return;
        }
        if (Key == 'A' && keys == shift::Ctrl) {
            Key = 0;
            itemCtrl_AClick();
            return;
        }
        if (Key == vk::Return && keys == shift::None) {
            Key = 0;
            itemEnterClick();
            return;
        }
        // Moving the cursor by hand ends the incremental search. Key keeps its value here, unlike
        // in the branches above, so the move itself still takes place.
        if (Key == vk::End || Key == vk::Home || Key == vk::Up || Key == vk::Down) Search.ClearSearchText();
    };

    // The letters typed in the grid are the search; a blank first takes the
    // employee in or out.
    grd->OnKeyPress = [this](Component*, char32_t& Ch) { TypeIntoSearch(*edtIncrSearch, Ch); };

    ppp = make<TSprPopup>("ppp");
    auto item = [this](const char* Name, const char* Caption, const char* Key, std::function<void()> Run,
                       MenuItem* Parent = nullptr) {
        return AddMenuItem(*ppp, Parent, Name, Caption, Key, std::move(Run));
    };
    itemEnter = item("itemEnter", "Ввод данных в документ", "Enter", [this] { itemEnterClick(); });
    itemSpace = item("itemSpace", "Добавление записи в документ", "Space", [this] { itemSpaceClick(); });
    itemCtrl_A = item("itemCtrl_A", "Добавление всех записей в документ", "Ctrl+A", [this] { itemCtrl_AClick(); });
    item("N3", "Сортировка", "F3", [this] { grd->ShowSortMenu(); });
    MenuItem* refs = ppp->add("Справочные данные", 0, nullptr);
    refs->setName("N1");
    // Reads an integer of the current list row and gives 0 when the list is closed or empty, or
    // the field is absent or null. The commands below open their window only for an id above 0.
    auto field = [this](const char* Name) {
        const db::Field* f = qPersonalAccount.active() && !qPersonalAccount.isEmpty() ? qPersonalAccount.findField(Name)
                                                                                      : nullptr;
        return f && !f->isNull() ? int(f->asInteger()) : 0;
    };
    item(
        "N2", "Карточка сотрудника", nullptr,
        [this, field] {
            if (const int id = field("EMPKART_ID"); id > 0) ShowEmployeeKart(id);
            refreshAfterEdit();
        },
        refs);
    item(
        "N4", "Личная информация о сотруднике", nullptr,
        [this, field] {
            if (const int id = field("EMPLOYEELIST_ID"); id > 0) ShowEmployeeInfo(id);
            refreshAfterEdit();
        },
        refs);
    // The navigator's commands with their keys (F6 the filter, F11 the refresh).
    ppp->SetDBNavigator(nav);
    grd->setPopupMenu(ppp);
    StatusBar->SourcePopupMenu = ppp;

    OnShow = [this](Component*) { FormShow(); };
    // Closing only hides the window, so the object and its fields outlive a showing and FormShow
    // has to set the state anew each time. The layout is saved under the grid's current
    // GridOwnerName before the query is closed.
    OnClose = [this](Component*, CloseAction& Action) {
        if (TqxDBGrid::UseGridSetting()) grd->SaveLayoutOfUser();
        qPersonalAccount.close();
        Action = CloseAction::Hide;
    };
    Search.FindCardIndex();
}

// The afterOpen handler captures this window, so it is dropped before the members are destroyed
// and can't be called on a half-destroyed object.
TfrmIODocumentPacketInput::~TfrmIODocumentPacketInput() { qPersonalAccount.afterOpen = nullptr; }

void TfrmIODocumentPacketInput::refreshAfterEdit() {
    // The card may have been changed only where the references are edited by F4.
    if (MainShop && !MainShop->Service<TReferenceSettings>().EDITBYPRESSKEYF4) return;
    // The id is taken before InitQuery, because reading the list again loses the cursor's place;
    // locate then brings the user back to the same employee. With an empty list the id is 0 and no
    // search is made.
    const int id = qPersonalAccount.active() && !qPersonalAccount.isEmpty() ? db::intOf(qPersonalAccount, "ID") : 0;
    InitQuery(true);
    if (id > 0) qPersonalAccount.locate("ID", db::Value(id));
}

// The steps depend on each other: MakeColumns needs the kind and the user fields of Search, a
// stored layout needs the columns, and the first drawing needs localRows_. Keep the query after
// all of them, since its afterOpen handler is set in MakeColumns.
void TfrmIODocumentPacketInput::FormShow() {
    setWindowState(WindowState::Maximized);
    local_ = FindLocalDatabase("DBTEMP");
    const TSelectedRows k = SelectRows(MainConnectionName, "select * from sl_InOutList where Id = :Id",
                                       {{"Id", db::Value(IdInOut)}});
    // Cleared first, so that a kind not found in sl_InOutList leaves the defaults (no sum, no
    // percent, no sheet column) and not the values of the previous showing.
    kind_ = Kind{};
    if (!k.Empty()) {
        kind_.TypeIO = packetText(k.Field(0, "Type_IO"));
        kind_.IdSheetColumn = db::intOf(k.Field(0, "IdSheetColumn"));
        kind_.IsInputSumma = db::intOf(k.Field(0, "IsInputSumma")) == 1;
        kind_.IsInputPercent = db::intOf(k.Field(0, "IsInputPercent")) == 1;
        kind_.InputSummaNote = packetText(k.Field(0, "InputSummaNote"));
        kind_.InputPercentNote = packetText(k.Field(0, "InputPercentNote"));
        kind_.InputSummaDefault = packetMoney(k.Field(0, "InputSummaDefault"));
        kind_.InputPercentDefault = packetMoney(k.Field(0, "InputPercentDefault"));
    }
    readLocal();
    Search.ClearSearchText();
    Search.SearchOn = false;
    Search.BaseCaption = "Пакетный ввод в документы на Н/У";
    Search.LoadUserFields();
    MakeColumns();
    if (TqxDBGrid::UseGridSetting()) {
        // The group number is a part of the layout's key: group 3 gives "FRMIODOCPACKETINPUT_3".
        // Documents of the same group thus share one set of column settings.
        const std::string layout = UpperCaseRus("frmIODocPacketInput_" + std::to_string(IdInOutGroup));
        if (grd->GridOwnerName != layout) {
            grd->GridOwnerName = layout;
            grd->LoadLayoutOfUser();
        }
    }
    InitQuery(true);
    ppp->CheckItems();
    StatusBar->ShowShortcuts();
}

// Rebuilds the columns from nothing, because the kind decides which of them exist: a kind that
// takes only a sum gets no percent column. It also installs the afterOpen handler, so it has to
// run before the query is opened.
void TfrmIODocumentPacketInput::MakeColumns() {
    grd->ClearColumns();
    auto add = [this](const char* Field, int Width, const std::string& Caption) {
        TcsColumn* col = grd->CreateColumn();
        col->SetFieldName(Field);
        col->setTitle(Caption);
        col->setWidth(Width);
        col->setTitleAlignment(Alignment::Center);
        return col;
    };
    // This narrow column with a blank title carries the row's key, which the drawing handlers read
    // back from the grid to find the local row.
    add("ID", 30, " ");
    add("EMPLOYEELIST_CODE", 70, "Номер личной карточки");
    add("EMPLOYEELIST_FIO", 200, "ФИО");
    add("L_ISINDOCUMENT", 50, "В документе")->setAlignment(Alignment::Center);
    if (kind_.IsInputSumma)
        add("L_SUMMA", 70, kind_.InputSummaNote.empty() ? std::string("Сумма") : kind_.InputSummaNote);
    if (kind_.IsInputPercent)
        add("L_PERCENT", 70, kind_.InputPercentNote.empty() ? std::string("Процент") : kind_.InputPercentNote);
    if (kind_.IdSheetColumn > 0) add("L_TIME", 70, "Время по табелю");
    Search.AddUserColumns();
    // Each link is a name=value pair. Its name serves twice, as the column's title and, in upper
    // case, as the name of the field it shows.
    for (const std::string& ref : Search.RefLinks)
        add(UpperCaseRus(qx::os::nameOf(ref)).c_str(), 100, qx::os::nameOf(ref));
    // Each pair maps a field name of the list to the table column behind it, for sorting. Search
    // adds the pairs of the user fields before the grid receives the list.
    std::vector<std::string> replaces = {"EMPLOYEELIST_CODE=sl_EmployeeList.Code", "EMPLOYEELIST_FIO=sl_EmployeeList.Fio"};
    Search.AddUserSortReplaces(replaces);
    grd->SetSortFieldReplaces(replaces);
    // Runs after each opening of the list, so the field formats are set again whenever it is
    // reread. The mark's text is always empty, which leaves only the image in its cell.
    qPersonalAccount.afterOpen = [this](db::DataSet&) {
        Search.FormatUserFields(qPersonalAccount);
        if (db::Field* mark = qPersonalAccount.findField("L_ISINDOCUMENT"))
            mark->setOnGetText([](const db::Field&, bool) { return std::string(); });
    };
}

void TfrmIODocumentPacketInput::InitQuery(bool Reopen) {
    TPersonalAccountListQuery q;
    q.IdSeason = IdSeason;
    Search.FillQuery(q);
    // These L_ columns are placeholders: a blank and zeros, equal in each row. They give the grid
    // fields to attach its columns to, while the marks, sums and percents on screen come from
    // localRows_.
    q.ExtraSelect = ", ' ' as L_IsInDocument, 0000000000.0000 as L_Summa, 0000000000.0000 as L_Time, 00000.000 as "
                    "L_Percent";
    Search.Prepare(qPersonalAccount, PersonalAccountListSql(q), Reopen);
    // The list is opened here if Prepare has left it closed, for instance after FormShow follows
    // an earlier close of the window.
    if (!qPersonalAccount.active()) qPersonalAccount.open();
}

void TfrmIODocumentPacketInput::RefreshFormCaption() { Search.RefreshCaption(); }

void TfrmIODocumentPacketInput::ApplySearch(const std::string& Text) { Search.ApplySearch(Text); }

void TfrmIODocumentPacketInput::navBtnFilter() { Search.FilterOn(); }

void TfrmIODocumentPacketInput::navBtnFilterOff() { Search.FilterOff(); }

// Rebuilds the whole map and must be called after each write to the local table, or the grid goes
// on showing the old marks and sums. The map is emptied first, so with no database, no table name
// or no such table no employee is marked.
void TfrmIODocumentPacketInput::readLocal() {
    localRows_.clear();
    if (!local_ || LocalTableName.empty() || !local_->tableExists(LocalTableName)) return;
    TcsBDEQuery q;
    q.SetDatabase(local_);
    q.SetSqlText("select IdEmpKartBySeason, Summa, Percent from \"" + LocalTableName + "\"");
    q.open();
    // The key is the period card, not the row's own Id. If two rows had the same card, the later
    // one read would be the one shown.
    for (q.first(); !q.eof(); q.next())
        localRows_[int(q.fieldByName("IDEMPKARTBYSEASON").asInteger())] = {
            packetMoney(q.fieldByName("SUMMA").value()), packetMoney(q.fieldByName("PERCENT").value())};
    q.close();
}

// Returns the row's own Id, which DELETE and UPDATE need and localRows_ doesn't hold. It asks the
// table and not the map, so it also sees rows inserted since the last readLocal, as happens during
// Ctrl+A.
int TfrmIODocumentPacketInput::LocalRowOf(int IdEmpKartBySeason) {
    if (!local_ || LocalTableName.empty()) return 0;
    db::Params p;
    p.set("Id", db::Value(IdEmpKartBySeason));
    return db::intOf(
        local_->selectValue("select Id from \"" + LocalTableName + "\" where IdEmpKartBySeason = :Id", p));
}

// Gathers the employee from two places: the ids and the name come from the current list row, while
// number, division, post and rates are read from the card on the server. It returns false for a
// closed or empty list, a missing id or a card that is no longer there. E may then be partly
// filled, so callers must not use it.
bool TfrmIODocumentPacketInput::currentEmployee(Employee& E) {
    if (!qPersonalAccount.active() || qPersonalAccount.isEmpty()) return false;
    E.IdEmpKartBySeason = db::intOf(qPersonalAccount, "ID");
    E.IdEmployee = db::intOf(qPersonalAccount, "EMPLOYEELIST_ID");
    E.IdEmployeeKart = db::intOf(qPersonalAccount, "EMPKART_ID");
    E.FIO = Trim(qPersonalAccount.fieldByName("EMPLOYEELIST_FIO").asString());
    if (E.IdEmpKartBySeason <= 0 || E.IdEmployeeKart <= 0) return false;
    // The card's own values, and the names of its division and post.
    const TSelectedRows card =
        SelectRows(MainConnectionName,
                   "select k.TNum, k.IdDivision, k.IdPost, k.SummaRate, k.TariffRate, (select Name from "
                   "sl_DivisionList where Id = k.IdDivision) as NDivision, (select Name from sl_PostList where Id = "
                   "k.IdPost) as NPost from sl_EmployeeKart k where k.Id = :K",
                   {{"K", db::Value(E.IdEmployeeKart)}});
    if (card.Empty()) return false;
    E.TNum = packetText(card.Field(0, "TNum"));
    E.IdDivision = db::intOf(card.Field(0, "IdDivision"));
    E.IdPost = db::intOf(card.Field(0, "IdPost"));
    E.SummaRate = packetMoney(card.Field(0, "SummaRate"));
    E.TariffRate = packetMoney(card.Field(0, "TariffRate"));
    // The name comes from a subselect and is null when the card has no division or the division
    // isn't found; packetText turns that into an empty string. The post below works alike.
    E.NDivision = packetText(card.Field(0, "NDivision"));
    E.NPost = packetText(card.Field(0, "NPost"));
    return true;
}

// The parameter names must match the placeholders in the INSERT of AddRow and in both statements
// of itemEnterClick. Id is not among them: each caller sets it, to a new number or to that of the
// existing row.
void TfrmIODocumentPacketInput::bindEmployee(db::Params& P, const Employee& E) {
    P.set("IdEmpKartBySeason", db::Value(E.IdEmpKartBySeason));
    P.set("IdEmployee", db::Value(E.IdEmployee));
    P.set("IdEmployeeKart", db::Value(E.IdEmployeeKart));
    P.set("TNum", db::Value(E.TNum));
    P.set("FIO", db::Value(E.FIO));
    P.set("IdDivision", db::Value(E.IdDivision));
    P.set("IdPost", db::Value(E.IdPost));
    P.set("NDivision", db::Value(E.NDivision));
    P.set("NPost", db::Value(E.NPost));
    P.set("SummaRate", db::Value(E.SummaRate));
    P.set("TariffRate", db::Value(E.TariffRate));
}

// Doesn't check whether the employee already has a row; callers ask LocalRowOf first, and skipping
// that would give a duplicate. The map isn't refreshed here either, which lets Ctrl+A add many
// rows and call readLocal once.
void TfrmIODocumentPacketInput::AddRow() {
    Employee e;
    if (!local_ || !currentEmployee(e)) return;
    db::Params p;
    bindEmployee(p, e);
    p.set("Id", db::Value(MainShop ? MainShop->idGenerator().NextId("sl_personalaccount") : 0));
    // The two strings grow in step, each column name with its placeholder. A kind that takes only
    // a sum gives ", Summa" and ", :Summa", so time and percent stay out of the INSERT.
    std::string columns, values;
    if (kind_.IdSheetColumn > 0) {
        const int type = db::intOf(SelectOneValue(MainConnectionName,
                                                  "select TypeOfSheet from sl_SheetColumnList where Id = :Id",
                                                  {{"Id", db::Value(kind_.IdSheetColumn)}}));
        // The time starts at zero and only its unit comes from the sheet column: type 1 is counted
        // in "дней", any other in "часов". itemEnterClick compares the stored text with these same
        // two words, so they must stay equal in both places.
        p.set("SheetTime", db::Value(Currency()));
        p.set("TypeOfTime", db::Value(std::string(type == 1 ? "дней" : "часов")));
        columns += ", SheetTime, TypeOfTime";
        values += ", :SheetTime, :TypeOfTime";
    }
    if (kind_.IsInputSumma) {
        p.set("Summa", db::Value(kind_.InputSummaDefault));
        columns += ", Summa";
        values += ", :Summa";
    }
    if (kind_.IsInputPercent) {
        p.set("Percent", db::Value(kind_.InputPercentDefault));
        columns += ", Percent";
        values += ", :Percent";
    }
    local_->execSql("INSERT INTO \"" + LocalTableName +
                        "\" (Id, IdEmployee, IdEmployeeKart, IdEmpKartBySeason, TNum, FIO, IdDivision, IdPost, "
                        "NDivision, NPost, SummaRate, TariffRate" +
                        columns +
                        ") VALUES (:Id, :IdEmployee, :IdEmployeeKart, :IdEmpKartBySeason, :TNum, :FIO, :IdDivision, "
                        ":IdPost, :NDivision, :NPost, :SummaRate, :TariffRate" +
                        values + ")",
                    p);
}

// Going on to the next employee lets the user mark several in a row by repeating Space. The
// repaint is needed even at the end of the list, where the cursor can't move on but the mark has
// changed.
void TfrmIODocumentPacketInput::moveNext() {
    if (!qPersonalAccount.eof()) qPersonalAccount.next();
    grd->repaint();
}

// Works as a switch on the local table: an employee with a row loses it, together with any values
// entered, and one without gets a new row with the kind's defaults.
void TfrmIODocumentPacketInput::itemSpaceClick() {
    if (!local_ || !qPersonalAccount.active() || qPersonalAccount.isEmpty()) return;
    if (const int row = LocalRowOf(db::intOf(qPersonalAccount, "ID")); row > 0) {
        db::Params p;
        p.set("Id", db::Value(row));
        local_->execSql("DELETE FROM \"" + LocalTableName + "\" WHERE Id = :Id", p);
    } else {
        AddRow();
    }
    // The map must be read before moveNext, whose repaint draws from it.
    readLocal();
    moveNext();
}

// Goes through the rows the list currently holds, so with a filter on only the employees it lets
// through are added. Those already in the document keep their rows and values, which makes a
// second Ctrl+A harmless.
void TfrmIODocumentPacketInput::itemCtrl_AClick() {
    if (!local_ || !qPersonalAccount.active()) return;
    // The grid is detached while the loop walks the list, otherwise it would follow the cursor
    // through each row. Afterwards the cursor stands on the first employee, not where the user
    // left it.
    qPersonalAccount.disableControls();
    for (qPersonalAccount.first(); !qPersonalAccount.eof(); qPersonalAccount.next())
        if (LocalRowOf(db::intOf(qPersonalAccount, "ID")) <= 0) AddRow();
    qPersonalAccount.first();
    qPersonalAccount.enableControls();
    readLocal();
    grd->repaint();
}

// Edits one row through the entry card in three stages: fill the card from the local row, show it
// modally, then update that row or insert a new one. The list's cursor isn't moved, unlike with
// Space.
void TfrmIODocumentPacketInput::itemEnterClick() {
    Employee e;
    if (!local_ || !currentEmployee(e)) return;
    // The card is created at the first use and kept for the next ones. It still holds the previous
    // employee's entries, so each field has to be set again below, also when there is no row.
    if (!RowCard) {
        RowCard = make<TfrmPersonalAccountKart>("frmPersonalAccountKart");
        RowCard->created();
    }
    TfrmPersonalAccountKart& k = *RowCard;
    // The employee and the kind are fixed by the list row and the document, so their controls are
    // disabled and only show the values.
    k.pnlTNum->SetEnabled(false);
    k.pnlTNum->SetIdValue(e.IdEmployeeKart);
    k.EntryDataSet = nullptr;
    k.cmbType_IO->setEnabled(false);
    k.pnlIO->SetEnabled(false);
    // A kind of type "-" selects item 1 and any other type item 0. The change handler is called
    // before the kind is put into pnlIO, so nothing it does to that panel can replace IdInOut.
    k.cmbType_IO->setItemIndex(kind_.TypeIO == "-" ? 1 : 0);
    k.cmbType_IOChange();
    k.pnlIO->SetIdValue(IdInOut);
    k.DrawTypeOfSheet(0);
    // The row number found here decides everything below: above 0 the card is filled from that row
    // and saved by UPDATE, with 0 it opens blank and is saved by INSERT.
    const int row = LocalRowOf(e.IdEmpKartBySeason);
    TcsBDEQuery r;
    if (row > 0) {
        r.SetDatabase(local_);
        r.SetSqlText("select * from \"" + LocalTableName + "\" where Id = " + std::to_string(row));
        r.open();
    }
    // Without a local row each amount starts at zero; the kind's defaults are used only by AddRow.
    // The check on row also keeps the lambda from reading r, which has not been opened then.
    const auto money = [&](const char* F) { return row > 0 ? packetMoney(r.fieldByName(F).value()) : Currency(); };
    k.edtSheetTime->SetExact(money("SHEETTIME"));
    k.edtSumma->SetExact(money("SUMMA"));
    k.edtPercent->SetExact(money("PERCENT"));
    k.edtPercent1->SetExact(money("PERCENT1"));
    const std::string type = row > 0 ? Trim(r.fieldByName("TYPEOFTIME").asString()) : std::string();
    // The unit is stored as a word and shown by position: "дней" is item 0 and "часов" item 1. An
    // empty or unknown text falls back to item 0.
    k.cmbTypeOfSheet->setItemIndex(type == "дней" ? 0 : type == "часов" ? 1 : 0);
    k.edtDateCalc->SetDate(row > 0 && !r.fieldByName("DATECALC").isNull() ? Variant(r.fieldByName("DATECALC").asDateTime())
                                                                          : Variant::null());
    if (row > 0) r.close();
    // Any answer but Ok leaves the local table as it was, so localRows_ needs no refresh.
    if (k.showModal() != mr::Ok) {
        grd->repaint();
        return;
    }
    // bindEmployee supplies the employee's part only. The values from SheetTime to DateCalc must
    // all be set by PutEntryValues, as both statements below name them.
    db::Params p;
    bindEmployee(p, e);
    k.PutEntryValues(p);
    // The update also rewrites the employee's own values, so saving a row again brings its number,
    // division, post and rates up to the card's present state.
    const std::string set = "IdEmpKartBySeason = :IdEmpKartBySeason, IdEmployee = :IdEmployee, IdEmployeeKart = "
                            ":IdEmployeeKart, TNum = :TNum, FIO = :FIO, IdDivision = :IdDivision, IdPost = :IdPost, "
                            "NDivision = :NDivision, NPost = :NPost, SummaRate = :SummaRate, TariffRate = :TariffRate, "
                            "SheetTime = :SheetTime, TypeOfTime = :TypeOfTime, Summa = :Summa, Percent = :Percent, "
                            "Percent1 = :Percent1, DateCalc = :DateCalc";
    if (row > 0) {
        p.set("Id", db::Value(row));
        local_->execSql("UPDATE \"" + LocalTableName + "\" SET " + set + " WHERE Id = :Id", p);
    } else {
        p.set("Id", db::Value(MainShop ? MainShop->idGenerator().NextId("sl_personalaccount") : 0));
        local_->execSql("INSERT INTO \"" + LocalTableName +
                            "\" (Id, IdEmployee, IdEmployeeKart, IdEmpKartBySeason, TNum, FIO, IdDivision, IdPost, "
                            "NDivision, NPost, SummaRate, TariffRate, SheetTime, TypeOfTime, Summa, Percent, Percent1, "
                            "DateCalc) VALUES (:Id, :IdEmployee, :IdEmployeeKart, :IdEmpKartBySeason, :TNum, :FIO, "
                            ":IdDivision, :IdPost, :NDivision, :NPost, :SummaRate, :TariffRate, :SheetTime, "
                            ":TypeOfTime, :Summa, :Percent, :Percent1, :DateCalc)",
                        p);
    }
    readLocal();
    grd->repaint();
}
