/*
 * Lets the user pick documents in two modal steps: a filter card, then a list of matching
 * documents in which rows are marked. Showing the list first builds the grid columns from the
 * user-field definitions, then builds the statement from those same definitions, opens it, and
 * resets the marks. Opening the query attaches the display texts that the grid and the fragment
 * search rely on. Marking a row updates a running count and sum on the bottom panel. Closing with
 * OK hands the marked ids back to the request as text, one id to a line.
 */
#include "logistics/ReestrDocShow.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "core/report/Preview.h"
#include "documents/ReestrDocShowKart.h"
#include "documents/ShopDoc.h"
#include "goods/GoodsHooks.h"
#include "platform/db/FieldReaders.h"
#include "platform/os/NameValue.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/Menus.h"
#include "platform/value/Keys.h"
#include "trade/core/Shop.h"
#include "users/User.h"
#include "trade/forms/ReportHotKeys.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/GridPrintHook.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csInsBDBGrid.h"
#include "userfields/UserFieldsInfo.h"

#include <memory>

using namespace qx::ui;

namespace {

// Used both as the report id behind the navigator's preview button and as the group whose hot keys
// FormShow adds to the popup menu.
constexpr int kReportGroup = 28;

// "TABLE.FIELD" as the column it is selected under.
std::string aliasOf(const std::string& Field) {
    // "DOCS.KIND" becomes "DOCS_KIND"; a name without a dot comes back unchanged. The statement,
    // the grid columns and the field lookups after opening all go through this function, so they
    // must keep agreeing on the result.
    std::string a = Field;
    for (char& c : a)
        if (c == '.') c = '_';
    return a;
}

} // namespace

// ---------------------------------------------------------------- statement

std::string TReestrDocShowQuery::Sql() const {
    // The blank 200-character literal gives the result a text column named FullString. Its
    // displayed content is put together in qMainAfterOpen, and the fragment search looks through
    // it.
    std::string sql = "SELECT Main.* ,'" + std::string(200, ' ') + "' as FullString ";
    // Fields without a dot are skipped here because Main.* already brings them. "DOCS.KIND" adds
    // ", DOCS.KIND AS DOCS_KIND".
    for (const std::string& f : Fields)
        if (f.find('.') != std::string::npos) sql += ", " + f + " AS " + aliasOf(f);
    sql += "\nFROM Main ";
    // Joined tables share their Id with Main. The outer join keeps a document in the list even
    // when such a table has no row for it.
    for (const std::string& t : JoinedTables) sql += "\nLEFT OUTER JOIN " + t + " ON " + t + ".Id=Main.Id";
    if (!Trim(Filter.Text).empty()) sql += "\nWHERE " + Filter.Text;
    // Without a sort chosen in the grid the list runs by document date.
    sql += "\nORDER BY  " + (Trim(SortText).empty() ? std::string("Main.DateDoc ") : SortText);
    return sql;
}

TSqlParamValues TReestrDocShowQuery::Values() const {
    // Starts from the filter's own parameters and appends the named ones after them.
    TSqlParamValues values = Filter.Params;
    for (const auto& [name, text] : Params) {
        const std::string upper = UpperCaseRus(name);
        // The two period bounds, matched without regard to case, are bound as dates with the time
        // cut off; the other parameters are bound as the text they hold.
        if (upper == "DAT1" || upper == "DAT2") values.emplace_back(name, qx::db::Value(DateOnly(StrToDateSafe(text))));
        else values.emplace_back(name, qx::db::Value(text));
    }
    return values;
}

// ------------------------------------------------------------------- window

TfrmReestrDocShow::TfrmReestrDocShow(Component* owner) : TFormKart(owner) {
    setCaption("Реестр документов");
    setBounds(0, 0, 900, 520);
    setPosition(FormPosition::ScreenCenter);
    setHelpContext(*this, 24);
    qMain.SetDatabaseName(MainConnectionName);
    // RefreshList replaces this text before the query is opened.
    qMain.SetSqlText("SELECT * FROM Main");
    datDoc.setDataSet(&qMain);

    nav = add<TDBNavigator1>("nav");
    nav->setAlign(Align::Top);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbPrint1) | NavBit(nbPreview1) | NavBit(nbExit1));
    nav->SetDataSource(&datDoc);
    nav->OnBtnPrint = [this](Component*) { navBtnPrint(); };
    nav->OnBtnPreview = [this](Component*) { OnPreviewReportClick(std::to_string(kReportGroup)); };
    nav->OnBtnExit = [this](Component*) { setModalResult(mr::Cancel); };

    pnlBottom = add<Panel>("pnlBottom");
    pnlBottom->setAlign(Align::Bottom);
    pnlBottom->setHeight(30);
    pnlBottom->setCaption("");
    pnlBottom->setVisible(false);
    edtContextSearch = pnlBottom->add<TqxContextSearch>("edtContextSearch");
    edtContextSearch->setBounds(4, 4, 200, 22);
    // The search runs over the combined text column, so one fragment can match the number, the
    // date, a name or the sum.
    edtContextSearch->FieldName = "FullString";
    edtContextSearch->HideOnExit = true;
    edtContextSearch->setVisible(false);
    // Once the search box is left, the bottom panel stays up only if the panel of marked documents
    // still needs it.
    edtContextSearch->OnExit = [this](Component*) { refreshBottom(); };
    pnlInsDoc = pnlBottom->add<Panel>("pnlInsDoc");
    pnlInsDoc->setBounds(210, 2, 377, 26);
    pnlInsDoc->setCaption("");
    pnlInsDoc->setVisible(false);
    auto label = [this](const char* name, const char* text, int left, int width) {
        auto* l = pnlInsDoc->add<Label>(name);
        l->setCaption(text);
        l->setBounds(left, 4, width, 18);
        return l;
    };
    label("lblInsCaption", "Отмечено документов", 4, 140);
    lblInsCount = label("lblInsCount", "", 146, 50);
    label("lblInsSummaCaption", "на сумму", 198, 60);
    lblInsSumma = label("lblInsSumma", "", 260, 112);

    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(38);
    buttons->setCaption("");
    BtnOk1 = buttons->add<Button>("BtnOk1");
    BtnOk1->setCaption("OK");
    BtnOk1->setBounds(710, 6, 85, 26);
    // OK, a double click and Enter in the grid share one handler, so all three mark the current
    // row when nothing is marked yet.
    BtnOk1->OnClick = [this](Component*) { grdDblClick(); };
    BtnCancel1 = buttons->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setCancel(true);
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setBounds(802, 6, 85, 26);

    grd = add<TcsInsBDBGrid>("grd");
    grd->setAlign(Align::Client);
    grd->SetReadOnly(true);
    grd->setDataSource(&datDoc);
    grd->SetFieldId("ID");
    grd->SetFieldIns("ID");
    grd->InitMarking();
    grd->SetRuntimePropEditor(TqxDBGrid::UseGridSetting());
    TqxInsertRecord* marks = grd->InsertRecord();
    // These two hooks keep MarkedSumma in step with the marks: the first adds a document's sum,
    // the second takes the same amount off. The third redraws the count and the total.
    marks->OnAfterInsertRecord = [this](int Id) { csInsertRecord1AfterInsertRecord(Id); };
    marks->OnBeforeUnInsertRecord = [this](int Id) { csInsertRecord1BeforeUnInsertRecord(Id); };
    marks->OnRefreshInsertPanel = [this](Component*) { csInsertRecord1RefreshInsertPanel(); };
    grd->OnKeyDown = [this](Component* s, KeyCode& Key, ShiftState Shift) {
        // Plain Enter accepts the choice, and clearing Key keeps the grid from handling it as
        // well. Enter with a modifier and the other keys go on to the marking code.
        if (Key == vk::Return && shift::keys(Shift) == shift::None) {
            Key = 0;
            grdDblClick();
            return;
        }
        grd->MarkingKeyDown(s, Key, Shift);
    };
    grd->SetOnDblClick([this](Component*) { grdDblClick(); });

    popup = make<TSprPopup>("popup");
    MenuItem* search = popup->add("Поиск по фрагменту", textToShortCut("Shift+F7"), [this](Component*) { itemContextSearchClick(); });
    search->setName("itemContextSearch");
    popup->SetDBNavigator(nav);
    grd->setPopupMenu(popup);
    // Has to be set before the first open, since the display texts of the fields are attached
    // there.
    qMain.afterOpen = [this](qx::db::DataSet&) { qMainAfterOpen(); };
    OnShow = [this](Component*) { FormShow(); };
}

TfrmReestrDocShow::~TfrmReestrDocShow() {
    // An exception leaving a destructor would end the program, so a failed save of the layout is
    // logged instead. A negative layoutUser_ means no layout was loaded for anyone, and there is
    // nothing to save.
    try {
        if (TqxDBGrid::UseGridSetting() && layoutUser_ >= 0) grd->SaveLayoutOfUser();
    } catch (const std::exception&) {
        LogSwallowedError("the document list's layout was not saved");
    }
    // The query and the data source belong to the window, so the handler and the controls let go
    // of them before they are destroyed.
    qMain.afterOpen = nullptr;
    edtContextSearch->TableForSearch = nullptr;
    grd->setDataSource(nullptr);
    nav->SetDataSource(nullptr);
}

void TfrmReestrDocShow::MakeColumns() {
    // The lists are refilled from the definitions and later read by Query and qMainAfterOpen, so
    // they must be emptied first or old fields would pile up.
    selectFields_.clear();
    joinedTables_.clear();
    checkBoxFields_.clear();
    listIndexFields_.clear();
    listIndexTexts_.clear();
    displayFormats_.clear();
    std::vector<std::string> tables;
    try {
        TSqlCondition restrict;
        // A comma list in ReestrFields narrows the definitions to those named; when it is blank
        // the condition stays empty.
        if (!Trim(ReestrFields).empty()) restrict = SQLWhereFromCommaString(ReestrFields, "DefineSprFields.IdTypeSpr", "Reestr");
        LoadUserFieldsInfo(&selectFields_, nullptr, nullptr, &displayFormats_, &checkBoxFields_, &listIndexFields_,
                           &listIndexTexts_, nullptr, "MAIN", 0, restrict, nullptr, &tables, "", false);
        // Names from definitions stand in the statement only when the
        // catalogue has them.
        if (MainConnection)
            for (const std::string& t : tables) joinedTables_.push_back(CheckedTableName(*MainConnection, t));
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("TfrmReestrDocShow.MakeColumns: ") + e.what());
        // Fields and joined tables are dropped together: a field of a table that is not joined
        // would make the statement fail. The window then still opens with its fixed columns.
        selectFields_.clear();
        joinedTables_.clear();
    }
    grd->ClearColumns();
    auto column = [this](const char* field, const char* title, int width) {
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(title);
        c->setWidth(width);
        c->setTitleAlignment(Alignment::Center);
        return c;
    };
    column("Id", " ", 16)->setVisible(false);
    column("DateDoc", "Дата", 80);
    column("NDoc", "№ док-та", 60);
    column("NameType1", "Дебет", 160);
    column("NameSpr1", "Аналитика по дебету ", 160);
    column("NameType2", "Кредит", 160);
    column("NameSpr2", "Аналитика по кредиту ", 160);
    column("Summa", "Сумма ", 80);
    // The column with the full document total is offered when at least one shop has KindCena = 0.
    if (SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Shops WHERE KindCena = 0").asIntOr() > 0)
        column("Summa2", "Сумма итого по документу", 80);
    column("Status", "Статус", 80);
    std::vector<std::string> sortReplaces;
    // A definition reads "field=title;width". "DOCS.KIND=Kind;120" gives a column on DOCS_KIND
    // titled "Kind" and 120 wide. Lines without an equals sign are passed over.
    for (const std::string& line : selectFields_) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (!nv.hasEquals) continue;
        const std::string field(nv.name);
        const std::string value(nv.value);
        const size_t semi = value.find(';');
        TcsColumn* c = column(aliasOf(field).c_str(), "", 80);
        // The title is taken when text stands before the semicolon; otherwise it stays empty. A
        // width that is missing, unreadable or not above zero leaves the default of 80.
        if (semi != std::string::npos && semi >= 1) c->setTitle(value.substr(0, semi));
        if (semi != std::string::npos)
            if (const int w = StrToIntSafe(value.substr(semi + 1)); w > 0) c->setWidth(w);
        for (const std::string& b : checkBoxFields_)
            if (UpperCaseRus(b) == UpperCaseRus(field) || UpperCaseRus(b) == UpperCaseRus(aliasOf(field))) c->SetIsCheckBox(true);
        // A printed mark shows as its picture.
        if (UpperCaseRus(field).find("WASPRINTED") != std::string::npos) c->SetImageComboBox(8);
        // The grid sorts by the column's alias, while the statement's ORDER BY takes the real
        // field. The pair "DOCS_KIND=DOCS.KIND" lets ExpandSortFields translate it in Query.
        if (field.find('.') != std::string::npos) sortReplaces.push_back(aliasOf(field) + "=" + field);
    }
    grd->SetSortFieldReplaces(sortReplaces);
}

// Relies on the lists filled by MakeColumns and on the grid's current sort, so it must run after
// the columns are built.
TReestrDocShowQuery TfrmReestrDocShow::Query() const {
    TReestrDocShowQuery q;
    q.Filter = Filter;
    q.Params = Params;
    for (const std::string& line : selectFields_) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (nv.hasEquals) q.Fields.emplace_back(nv.name);
    }
    q.JoinedTables = joinedTables_;
    std::string sort;
    // Sort entries are joined with commas, as in "DateDoc,Summa", and then expanded in one go.
    // With no entries SortText stays empty and Sql falls back to the date.
    for (const std::string& s : grd->SortFieldList) sort += (sort.empty() ? "" : ",") + s;
    if (!sort.empty()) q.SortText = grd->ExpandSortFields(sort);
    return q;
}

void TfrmReestrDocShow::FormShow() {
    const int user = MainShop && MainShop->User ? MainShop->User->UserId : 0;
    if (TqxDBGrid::UseGridSetting()) {
        // Columns and layout are rebuilt when the user differs from the one whose layout is
        // loaded. The previous user's layout is saved first, because MakeColumns clears the
        // columns it describes. With no user signed in the number is 0.
        if (user != layoutUser_) {
            if (layoutUser_ >= 0) grd->SaveLayoutOfUser();
            grd->setName(name());
            layoutUser_ = user;
            MakeColumns();
            grd->LoadLayoutOfUser();
        }
    } else {
        MakeColumns();
    }
    // Comes after the columns, since the statement selects the fields they show and sorts by the
    // layout just loaded.
    RefreshList();
    grd->InsertRecord()->UnmarkAll();
    // Stored sums and the total are reset along with the marks, so a window shown again starts
    // from zero.
    markedSums_.clear();
    MarkedSumma = Currency{};
    csInsertRecord1RefreshInsertPanel();
    edtContextSearch->TableForSearch = &qMain;
    edtContextSearch->SetCurrentControl(grd);
    if (MainShop) {
        TReportHotKeyHost host;
        host.OnPreviewReport = [this](Component*, const std::string& Id) { OnPreviewReportClick(Id); };
        // Hot keys are an extra: if reading them fails, the list still opens without them.
        try {
            AddReportHotKeys(*MainShop, popup, "", kReportGroup, false, host);
        } catch (const std::exception&) {
            LogSwallowedError("the document list's report keys were not read");
        }
    }
    setActiveControl(grd);
}

void TfrmReestrDocShow::RefreshList() {
    const TReestrDocShowQuery q = Query();
    // The query is closed before its text changes, and values are set after it, because parameters
    // are looked up by name in the new statement. Values whose parameter does not occur there are
    // skipped.
    if (qMain.active()) qMain.close();
    qMain.SetSqlText(q.Sql());
    for (const auto& [n, v] : q.Values())
        if (qx::db::Param* p = qMain.ParamByName(n)) p->set(v);
    qMain.open();
}

void TfrmReestrDocShow::qMainAfterOpen() {
    if (qx::db::Field* f = qMain.findField("Status")) {
        f->setOnGetText([](const qx::db::Field& F, bool) -> std::string {
            // A missing status shows as "(...)", and 1 shows as an empty cell.
            if (F.isNull()) return "(...)";
            switch (F.asInteger()) {
            case 0: return "Черновик";
            case 1: return "";
            case 2: return "Закрыт";
            case 3: return "(Закрыт)";
            default: return "(\?\?\?)";
            }
        });
    }
    if (qx::db::Field* f = qMain.findField("Summa"))
        f->setOnGetText([](const qx::db::Field& F, bool) -> std::string {
            return F.isNull() ? std::string() : FormatMoney(moneyOf(F.dataSet(), "Summa"));
        });
    if (qx::db::Field* f = qMain.findField("Summa2"))
        f->setOnGetText([](const qx::db::Field& F, bool) -> std::string {
            // The cell shows both sums added, not Summa2 alone: 100 and 20 give a text for 120
            // with two decimals. A total of zero leaves the cell empty.
            const Currency sum = moneyOf(F.dataSet(), "Summa") + moneyOf(F.dataSet(), "Summa2");
            return sum == Currency{} ? std::string() : roundedDecimalText(sum.toDouble(), 2, RoundingRule::HalfAwayFromZero);
        });
    if (qx::db::Field* f = qMain.findField("FullString"))
        f->setOnGetText([](const qx::db::Field& F, bool) {
            const qx::db::DataSet& ds = F.dataSet();
            std::string t;
            // Fields absent from the result are skipped, and the texts are run together without a
            // separator.
            for (const char* n : {"NDoc", "DateDoc", "NameSpr1", "NameSpr2", "NameType1", "NameType2", "Summa", "Summa2",
                                  "Prim", "Status"})
                if (const qx::db::Field* v = ds.findField(n)) t += v->text();
            return t;
        });
    for (const std::string& name : listIndexFields_) {
        qx::db::Field* f = qMain.findField(aliasOf(name));
        if (!f) continue;
        const std::string key = UpperCaseRus(name);
        // The handler keeps its own copy of the texts, so refilling the window's list later does
        // not affect it. For DOCS.KIND with value 2 it looks up "DOCS.KIND_2"; a value with no
        // text is shown as it is.
        const std::vector<std::string> texts = listIndexTexts_;
        f->setOnGetText([key, texts](const qx::db::Field& F, bool) {
            if (F.isNull()) return F.asString();
            if (std::optional<std::string> text = qx::os::findValue(texts, key + "_" + F.asString())) return *text;
            return F.asString();
        });
    }
    for (const std::string& line : displayFormats_) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (!nv.hasEquals) continue;
        if (qx::db::Field* f = qMain.findField(aliasOf(std::string(nv.name)))) f->setDisplayFormat(std::string(nv.value));
    }
}

// Returns the marked documents, or the current row when none are marked. An empty list with no
// marks gives an empty result.
std::vector<int> TfrmReestrDocShow::MarkedIds() const {
    std::vector<int> ids;
    if (TqxInsertRecord* marks = grd->InsertRecord())
        for (const std::string& m : marks->Marks())
            if (const int id = StrToIntSafe(m); id > 0) ids.push_back(id);
    if (ids.empty() && qMain.active() && !const_cast<TcsQuery&>(qMain).isEmpty())
        if (const qx::db::Field* f = qMain.findField("ID"); f && !f->isNull()) ids.push_back(int(f->asInteger()));
    return ids;
}

void TfrmReestrDocShow::grdDblClick() {
    TqxInsertRecord* marks = grd->InsertRecord();
    // Existing marks win: the current row is added only when nothing is marked. The window closes
    // with OK in either case, even on an empty list.
    if (marks->GetMarkedCount() == 0 && qMain.active() && !qMain.isEmpty())
        if (const int id = qx::db::intOf(qMain, "Id"); id > 0) marks->MarkRecord(id);
    setModalResult(mr::Ok);
}

void TfrmReestrDocShow::csInsertRecord1AfterInsertRecord(int Id) {
    Currency sum;
    // The sum comes from the current row when that is the row being marked; otherwise it is read
    // from the database. If neither yields a value, the document counts as zero.
    if (qMain.active() && !qMain.isEmpty() && qx::db::intOf(qMain, "Id") == Id)
        sum = RoundMoney(moneyOf(qMain, "Summa"));
    else if (const qx::db::Value v = SelectOneValue(MainConnectionName, "SELECT Summa FROM Main WHERE Id = :Id",
                                                     {{"Id", qx::db::Value(Id)}});
             !v.isEmpty())
        sum = RoundMoney(v.toMoney());
    // The rounded amount is remembered so that unmarking subtracts exactly what was added, even if
    // the document has changed since. Marking 100.50 and 20.00 gives 120.50, and unmarking the
    // first leaves 20.00.
    markedSums_[Id] = sum;
    MarkedSumma += sum;
}

void TfrmReestrDocShow::csInsertRecord1BeforeUnInsertRecord(int Id) {
    const auto it = markedSums_.find(Id);
    // An id with no stored sum was never added to the total, so nothing is taken off.
    if (it == markedSums_.end()) return;
    MarkedSumma -= it->second;
    markedSums_.erase(it);
}

void TfrmReestrDocShow::csInsertRecord1RefreshInsertPanel() {
    const int count = grd->InsertRecord()->GetMarkedCount();
    lblInsCount->setCaption(std::to_string(count));
    lblInsSumma->setCaption(FormatMoneyOrEmpty(MarkedSumma));
    pnlInsDoc->setVisible(count > 0);
    refreshBottom();
}

void TfrmReestrDocShow::refreshBottom() { pnlBottom->setVisible(pnlInsDoc->visible() || edtContextSearch->visible()); }

void TfrmReestrDocShow::itemContextSearchClick() {
    // The search box lies on the bottom panel, which may be hidden, so the panel is shown first.
    pnlBottom->setVisible(true);
    edtContextSearch->ShowSearch();
}

void TfrmReestrDocShow::navBtnPrint() {
    // Does nothing when no print hook is installed.
    if (GridPrintHooks().Print) GridPrintHooks().Print(*grd, caption());
}

void TfrmReestrDocShow::OnPreviewReportClick(const std::string& ReportId) {
    // With no current row the report gets 0 as the document id. The id is passed both as a report
    // variable and as a parameter of the preview.
    const int idDoc = qMain.active() && !qMain.isEmpty() ? qx::db::intOf(qMain, "Id") : 0;
    ReportVariables().Set("IdDoc", Variant(idDoc));
    try {
        // The marked ids are stored before the preview starts, so a report can work on the marks
        // as well as on the current document.
        if (MainShop) MainShop->FillInsertDoc("Main", grd->InsertRecord()->Marks());
        const int id = StrToIntSafe(ReportId);
        if (id > 0 && qx::report::ListReportPreview())
            qx::report::ListReportPreview()(id, {{"IdDoc", std::to_string(idDoc)}}, &qMain);
    } catch (const std::exception&) {
        // A report that fails leaves the choice as it was.
        LogSwallowedError("the document list's report failed");
    }
}

// ------------------------------------------------------------------ choice

namespace {

// Both windows serve one choice and go with it.
struct FreeForm {
    // Frees the window on every way out of chooseDocuments, including the early returns and
    // exceptions.
    Form* F;
    ~FreeForm() { F->free(); }
};

// Returns true only when both windows were closed with OK. Cancelling the list leaves MarkedIds
// untouched, though the two check results from the card are already in the request by then.
bool chooseDocuments(TSelectDocIdRequest& Request) {
    auto* card = app().createForm<TfrmReestrDocShowKart>("frmReestrDocShowKart");
    FreeForm freeCard{card};
    card->Shop = MainShop;
    card->ShowRedKol = Request.ShowRedKolControl;
    card->ShowRecalcCena = Request.ShowRecalcPrices;
    if (card->showModal() != mr::Ok) return false;
    Request.RedKolControlChecked = card->chbRedKol->visible() && card->chbRedKol->checked();
    Request.RecalcPricesChecked = card->RecalcCena;
    auto* list = app().createForm<TfrmReestrDocShow>("frmReestrDocShow");
    FreeForm freeList{list};
    list->Filter = card->Filter;
    if (!Request.FilterText.empty()) list->setCaption(list->caption() + ". " + Request.FilterText);
    if (list->showModal() != mr::Ok) return false;
    Request.MarkedIds.clear();
    // Documents 12 and 15 come back as "12\n15\n", with a line end after the last one too.
    for (int id : list->MarkedIds()) Request.MarkedIds += std::to_string(id) + "\n";
    return true;
}

} // namespace

void InstallSelectDocumentWindows() {
    // Until this runs, requests for a choice of documents do not reach these windows.
    SetSelectDocIdWindows(chooseDocuments);
    // The goods filter limits a list to the goods of chosen documents.
    GoodsHooks().SelectDocuments = [](TShop& Shop, std::string& IdList) {
        // The call needs these two flags as in-out arguments, but the goods filter has no use for
        // their results and drops them. It reports success only for a choice that is confirmed and
        // not empty.
        bool redKol = true, recalc = false;
        return ShopDocOf(Shop).SelectDocIdList("", false, redKol, false, recalc, IdList) && !IdList.empty();
    };
}
