// The counting sheet of a revision.

#include "warehouse/RevisionLabel.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "documents/ReestrNavigator.h"
#include "documents/SprEditWindow.h"
#include "equipment/csScaner.h"
#include "goods/LabelKart.h"
#include "goods/ShopLabel.h"
#include "goods/ShopLabelPanelCode.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/SqlText.h"
#include "platform/value/FieldText.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ListControls.h"
#include "trade/core/Shop.h"
#include "trade/forms/ReportHotKeys.h"
#include "ui/grids/GridGroupSummary.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/WaitMessage.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "platform/os/NameValue.h"
#include "users/User.h"
#include "userfields/UserFieldsInfo.h"
#include "warehouse/Revision.h"
#include "warehouse/RevisionLabelKart.h"
#include "warehouse/ShopRevision.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

namespace ui = qx::ui;
namespace db = qx::db;

namespace {

// Keyed by revision id, so a revision has one sheet at a time: OpenRevisionSheet looks here before
// it creates a window, and closing or destroying the window takes the entry out. The value is a
// watch on the window, and OpenRevisionSheet tests the pointer it gives before using it.
std::map<int, ui::Watch<TfrmRevisionLabel>>& openSheets() {
    static std::map<int, ui::Watch<TfrmRevisionLabel>> sheets;
    return sheets;
}

// The ids of a ",1,5," list as "1,5" (only numbers).
std::string idList(const std::string& Text) {
    // Empty parts and parts with a character other than a digit are dropped, so ",1, x,5," gives
    // "1,5" and "-3" gives an empty text.
    std::string out;
    for (const std::string& part : SplitText(Text, ','))
        if (const std::string t = Trim(part); !t.empty() && t.find_first_not_of("0123456789") == std::string::npos)
            out += (out.empty() ? "" : ",") + t;
    return out;
}

// Commas are put around both the list and the id, so 5 is not found in "15,25". A list that brings
// its own outer commas still matches: ",5," becomes ",,5,,", which contains ",5,".
bool listed(const std::string& List, int Id) {
    return ("," + StripSubStr(List, " ") + ",").find("," + std::to_string(Id) + ",") != std::string::npos;
}

// The folder of the report list whose reports the sheet previews.
constexpr int kRevisionSheetReports = 24;

// The counted columns a scan adds to, as the sheet's fields and as columns.
constexpr std::array<const char*, 4> kCountFields = {"INPUTKOL", "INPUTKOLLARGE", "INPUTKOLNETTO", "KOLREAL"};

// Result columns that InitQuery takes from joined tables or a subquery, not from Revision_R. They
// go into NoUpdateFields, which keeps them out of the written row; InitQuery adds the columns that
// depend on the settings. A new joined column has to be named in one of the two places.
const char* const kNotWritten = "KolTekInKart;Label_FullName;Label_FullName_IND;Label_Code;Label_Id;Label_BarCode;"
                                "Label_LargeKoef;Label_Status;Label_IdCategory;Label_Ed;NAMEREVISIONTARES";

} // namespace

// The update changes no value, but inside a transaction it holds the header row until that
// transaction ends, so the status cannot change between this test and the write that follows. The
// callers here therefore open their transaction first. A count of 1 means that the revision exists
// and has Status 0; a closed or deleted one gives 0 and so false.
bool LockRevisionDraft(TqxSqlConnection& Connection, int IdRev) {
    TcsViewQuery lock;
    lock.SetSQLConnection(&Connection);
    lock.SetSQL("UPDATE Revision SET Status = Status WHERE Id = :Id AND Status = 0");
    lock.ParamByName("Id") = IdRev;
    return lock.ExecSQL() == 1;
}

// A new header has no stored row to lock, so the test is for an existing one. On refusal the edits
// in Row are cancelled and the transaction is left without a commit. Errors from post() go on to
// the caller.
bool PostRevisionHeader(TqxSqlConnection& Connection, db::DataSet& Row, bool IsNew) {
    OwnGlobalTransaction tx(Connection);
    if (!IsNew && !LockRevisionDraft(Connection, db::intOf(Row, "ID"))) {
        Row.cancel();
        ShowWarning(kRevisionClosedElsewhere);
        return false;
    }
    Row.post();
    tx.commit();
    return true;
}

// Splits a typed total into packs and pieces: 27 with a pack of 10 gives 2 packs and 7 pieces. The
// rounding clears the noise of binary fractions, as 25.3 - 20 comes out slightly above 5.3.
// Without packs, or with a pack size of 0, the total is the pieces and the pack count becomes 0,
// which also avoids the division by zero.
TRevisionTypedKol RevisionKolRealTyped(double K, bool LargeUnits, double LargeKoef) {
    if (LargeUnits && LargeKoef > 0) {
        const double packs = std::trunc(K / LargeKoef);
        return {K, RoundToDigits(6, K - LargeKoef * packs), packs};
    }
    return {K, K, 0};
}

// Typing 3 packs of 10 beside 4 loose pieces gives a total of 34. Without a pack size the typed
// number becomes the total itself, the pieces stay and the pack count goes back to 0.
TRevisionTypedKol RevisionPacksTyped(double P, double InputKol, bool LargeUnits, double LargeKoef) {
    if (LargeUnits && LargeKoef > 0) return {LargeKoef * P + InputKol, InputKol, P};
    return {P, InputKol, 0};
}

// Typing 5 pieces beside 2 packs of 10 gives a total of 25. Without a pack size the pieces are the
// total, and the pack count is handed back unchanged.
TRevisionTypedKol RevisionPiecesTyped(double Q, double InputKolLarge, bool LargeUnits, double LargeKoef) {
    if (LargeUnits && LargeKoef > 0) return {LargeKoef * InputKolLarge + Q, Q, InputKolLarge};
    return {Q, Q, InputKolLarge};
}

// Builds a single insert ... select whose joins, columns and conditions depend on the request, and
// runs it in a transaction of its own under the draft lock. Values travel as parameters; names of
// columns and tables are part of the text. Returns the number of rows added, 0 if the goods are in
// the sheet by now, and throws when the revision is closed.
int MakeRevisionList(TShop& Shop, const TRevisionListRequest& R) {
    TqxSqlConnection& conn = ConnectionByName(Shop.DatabaseName());
    // Balances within 0.000001 of zero count as no stock, which hides rounding remains. RedLabel
    // lets negative balances in beside the positive ones.
    const std::string stock = R.RedLabel ? " ((Kart.Koltek > 0.000001) or (Kart.Koltek < -0.000001)) "
                                         : " (Kart.Koltek > 0.000001) ";
    std::string price;
    // A column name cannot be a parameter, so it passes CheckedFieldName for LabelCena before it
    // becomes part of the statement. Without a price field or a price group the price stays empty
    // and CenaReal is written as 0.
    if (!Trim(R.PriceField).empty() && R.IdShop > 0) price = CheckedFieldName(conn, "LabelCena", Trim(R.PriceField));
    // Whole packs rounded down, whichever way the cast rounds: for 27 in packs of 10 the quotient
    // is 2.7; a cast to 3 is greater than 2.7, so 1 is taken off and 2 remain. A cast to 2 is left
    // as it is. The expression is used twice below, for the pieces and for the packs.
    const std::string inner = "(case when (cast(COALESCE(Kart.Koltek, 0)/l.LargeKoef as Integer) > "
                              "COALESCE(Kart.Koltek, 0)/l.LargeKoef) then cast(COALESCE(Kart.Koltek, 0)/l.LargeKoef "
                              "as Integer) - 1 else cast(COALESCE(Kart.Koltek, 0)/l.LargeKoef as Integer) end)";
    std::string sql = std::string("insert into Revision_R (Id, IdRev, IdRevKom, IdLabel, InputKol, InputKolLarge, "
                                  "KolReal, CenaReal, EdLabel") +
                      (R.Recipe ? ", DOCALCPRODUCT" : "") +
                      ")\nselect gen_Id(Revision_R, 1), CAST(:IdRev AS INTEGER), CAST(:IdRevKom AS INTEGER), L.Id, ";
    // The values follow the column order of the insert: InputKol, InputKolLarge, KolReal,
    // CenaReal, EdLabel. For 27 in packs of 10 that is 27 - 10 * 2 = 7 pieces, then 2 packs, then
    // the total 27. A pack size of 0 puts the whole balance into the pieces, and the case keeps
    // the division from running on it.
    if (R.AutoWriteKoltek && R.LargeUnits)
        sql += "(case when (l.LargeKoef > 0) then COALESCE(Kart.Koltek, 0) - l.LargeKoef * " + inner +
               " else COALESCE(Kart.Koltek, 0) end), (case when (l.LargeKoef > 0) then " + inner + " else 0 end), ";
    else if (R.AutoWriteKoltek)
        sql += "COALESCE(Kart.Koltek, 0), 0, ";
    else
        sql += "0, 0, ";
    sql += R.AutoWriteKoltek ? "COALESCE(Kart.Koltek, 0), " : "0, ";
    sql += price.empty() ? "0, " : "COALESCE(LabelCena." + price + ", 0), ";
    sql += "L.Ed";
    // The flag is 1 when the item has a calculation in force on the document date: the one with
    // the latest DateBegin that is not after DateDoc. Of several with that same date the highest
    // id is taken, and an item without a calculation compares null with 0 and gets 0.
    if (R.Recipe)
        sql += ", (case when ((select max(calc.Id) from mf_Calculation calc where calc.IdLabel = L.Id and "
               "calc.DateBegin = (select max(mf.DateBegin) from mf_Calculation mf where mf.idlabel = calc.Idlabel and "
               "mf.DateBegin <= :DateDoc)) > 0) then 1 else 0 end)";
    sql += "\nfrom Label L";
    // The stock test sits in the join condition, so with AutoWriteKoltek alone an item without
    // stock stays in the list with a quantity of 0. Without either option Kart is not joined, and
    // nothing else in the statement may then refer to it except a filter that brings its own
    // reference.
    if (R.OnlyNotZero || R.AutoWriteKoltek)
        sql += "\n left outer join Kart on Kart.IdLabel = L.Id and Kart.IdSection = :IdSection and" + stock;
    // The table is joined just when the filter text mentions it, since the condition would
    // otherwise name a table the statement does not have.
    if (UpperCaseRus(R.Filter.Text).find("LABELIN.IDSPR") != std::string::npos)
        sql += "\n left outer join LabelIn on LabelIn.IdLabel = L.Id";
    if (!price.empty()) sql += "\n left outer join LabelCena on LabelCena.IdLabel = L.Id and LabelCena.IdShop = :IdShop";
    std::vector<std::string> where;
    TSqlParamValues params;
    const std::string categories = idList(R.Categories);
    if (!categories.empty()) {
        // An empty category list adds no condition, so goods of whatever category pass. Otherwise
        // the ids become parameters, which are collected in params and bound together with those
        // of the filter.
        const TSqlCondition c = SQLWhereFromCommaString(categories, "L.IdCategory", "Cat");
        where.push_back(c.Text);
        params.insert(params.end(), c.Params.begin(), c.Params.end());
    }
    if (!R.Filter.Empty()) {
        where.push_back("(" + R.Filter.Text + ")");
        params.insert(params.end(), R.Filter.Params.begin(), R.Filter.Params.end());
    }
    // The same test again, now on the joined result: an item whose join found no Kart row has a
    // null balance, the comparison is not true and the item drops out.
    if (R.OnlyNotZero) where.push_back(stock);
    // Goods already in the sheet are not added twice.
    where.push_back(std::string(" not exists (select rr.IdLabel from Revision_R rr where rr.IdLabel = L.Id and "
                                "rr.IdRev = :IdRev") +
                    (R.IdRevKom > 0 ? " and rr.IdRevKom = :IdRevKom" : "") + ")");
    // The "not exists" condition is added without a test, so the list has at least one entry and
    // the keyword is not left hanging.
    sql += "\nwhere ";
    for (size_t i = 0; i < where.size(); ++i) sql += (i ? " and " : "") + where[i];
    OwnGlobalTransaction tx(conn);
    // The lock comes before the insert, so rows cannot be added to a revision that is closed in
    // between. btnMakeListClick compares the text of this exception to switch the sheet to view
    // only, so the constant must be thrown unchanged.
    if (!LockRevisionDraft(conn, R.IdRev)) throw std::runtime_error(kRevisionClosedElsewhere);
    TcsViewQuery insert;
    insert.SetSQLConnection(&conn);
    insert.SetSQL(sql);
    insert.ParamByName("IdRev") = R.IdRev;
    insert.ParamByName("IdRevKom") = R.IdRevKom;
    // A parameter is bound under the same condition that put its name into the statement. Whoever
    // changes a condition above has to change it here too.
    if (R.OnlyNotZero || R.AutoWriteKoltek) insert.ParamByName("IdSection") = R.IdSection;
    if (!price.empty()) insert.ParamByName("IdShop") = R.IdShop;
    if (R.Recipe) insert.ParamByName("DateDoc") = db::Value::date(R.DateDoc, DatePart::DateTime);
    for (const auto& [name, value] : params) insert.ParamByName(name) = value;
    const int64_t rows = insert.ExecSQL();
    tx.commit();
    return int(rows);
}

// With a commission, just its rows go; with IdRevKom 0 the rows of the whole revision go, whatever
// their commission. False means that the revision was no longer a draft and nothing was deleted.
bool ClearRevisionRows(TShop& Shop, int IdRev, int IdRevKom) {
    TqxSqlConnection& conn = ConnectionByName(Shop.DatabaseName());
    OwnGlobalTransaction tx(conn);
    if (!LockRevisionDraft(conn, IdRev)) return false;
    TcsViewQuery del;
    del.SetSQLConnection(&conn);
    del.SetSQL(std::string("delete from Revision_R where IdRev = :IdRev") + (IdRevKom > 0 ? " and IdRevKom = :IdRevKom" : ""));
    del.ParamByName("IdRev") = IdRev;
    if (IdRevKom > 0) del.ParamByName("IdRevKom") = IdRevKom;
    del.ExecSQL();
    tx.commit();
    return true;
}

// Builds the controls and connects the events. Shop, Service and the ids of the revision are not
// set yet at this point, so what depends on them waits for FormShow: the columns, the modes and
// the query.
TfrmRevisionLabel::TfrmRevisionLabel(ui::Component* owner) : Form(owner) {
    setCaption("Ревизия");
    setClientSize(960, 600);
    setHelpContext(*this, 306);
    dsRevision_R.setDataSet(&qRevision_R);
    nav = add<TShopNavigator>("DBNavigator11");
    nav->setAlign(ui::Align::Top);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbSeparate1) | NavBit(nbInsert1) | NavBit(nbDelete1) | NavBit(nbEdit1) |
                           NavBit(nbRefresh1) | NavBit(nbFilter1) | NavBit(nbFilterOff1) | NavBit(nbPrint1) |
                           NavBit(nbPreview1) | NavBit(nbExcel1) | NavBit(nbGridMode1) | NavBit(nbExit1));
    nav->SetDataSource(&dsRevision_R);
    nav->DontLookCanModify = true;
    // The navigator must not ask, because DeleteRow puts its own question.
    nav->ConfirmDelete = false;
    nav->OnBtnInsert = [this](ui::Component*) { DBNavigator11BtnInsert(); };
    nav->OnBtnDelete = [this](ui::Component*) { DeleteRow(); };
    nav->OnBtnEdit = [this](ui::Component*) {
        // Quantities are typed into rows of goods items only.
        if (!CellEditMode && (!qRevision_R.active() || qRevision_R.isEmpty() || db::intOf(qRevision_R, "IDLABEL") <= 0)) {
            // The mode is not entered, so the button must not stay pressed.
            nav->Buttons(nbEdit1)->setDown(false);
            return;
        }
        SetCellEditMode(!CellEditMode);
    };
    nav->OnBtnRefresh = [this](ui::Component*) { RefreshClick(); };
    nav->OnBtnPreview = [this](ui::Component*) {
        PreviewReport(kRevisionSheetReports);
        if (grd->canFocus()) setActiveControl(grd);
    };
    nav->OnBtnExit = [this](ui::Component*) { close(); };
    barScan = add<ui::ToolBar>("barScan");
    barScan->setAlign(ui::Align::Top);
    barScan->setButtonSize(190, 22);
    auto toggle = [&](const char* name, const char* caption) {
        ui::ToolButton* b = barScan->addButton(name, caption);
        b->setStyle(ui::ToolButton::Style::Check);
        b->setDown(false);
        return b;
    };
    btnMakeList = barScan->addButton("btnMakeList", "Сформировать список");
    btnMakeList->OnClick = [this](ui::Component*) { btnMakeListClick(); };
    btnAuto = toggle("btnAuto", "Авто ввод");
    btnAddByBarCode = toggle("btnAddByBarCode", "По штрих-коду добавлять товар");
    btnNotSearch = toggle("btnNotSearch", "Отключить поиск ");
    edtSearch = add<ui::Edit>("edtSearch");
    edtSearch->setAlign(ui::Align::Top);
    edtSearch->setHint("Поиск по наименованию");
    // The search edit works in upper case.
    edtSearch->setCharCase(ui::CharCase::Upper);
    // Fires for text set by code too. btnMakeListClick relies on that to read the rows again,
    // while FormShow takes the handler off when it restores the last search. A scan code and a
    // filter are dropped because InitQuery uses one kind of condition at a time.
    edtSearch->OnChange = [this](ui::Component*) {
        // Typing a search switches the filter off.
        ScanCode.clear();
        Filter = TSqlCondition{};
        FilterText.clear();
        QueryOpen();
    };
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(ui::Align::Bottom);
    makePanels();
    grd = add<TqxDBGrid>("grd");
    grd->setAlign(ui::Align::Client);
    grd->FieldIDName = "ID";
    grd->InitSetting();
    grd->SetReadOnly(true);
    grd->setDataSource(&dsRevision_R);
    grd->OnDblClick = [this](ui::Component*) { itemKolClick(); };
    grd->OnSort = [this](db::Field* Field, const std::string&, std::string&, bool& AllowSort) {
        // The sheet builds its own statement for the column.
        AllowSort = false;
        if (Field) SetSortField(Field->name());
    };
    nav->Grid = grd;
    ContextSearch1 = add<TqxContextSearch>("ContextSearch1");
    ContextSearch1->setAlign(ui::Align::Top);
    ContextSearch1->setVisible(false);
    ContextSearch1->FieldName = "FullName_IND";
    ContextSearch1->HideOnExit = true;
    ContextSearch1->AfterChange = [this](ui::Component*) {
        // A fragment anywhere in the name: the wildcard before it.
        const std::string text = Trim(ContextSearch1->text());
        ContextSearch1->setVisible(false);
        // Setting the text runs the OnChange of the search edit and so the query; the "*" lets the
        // fragment stand in the middle of a name. While the edit is hidden the fragment is not
        // searched for.
        if (!text.empty() && edtSearch->visible()) edtSearch->setText("*" + text);
        if (grd->canFocus()) setActiveControl(grd);
        // The Enter that ended the fragment is not the grid's.
        contextEnter_ = true;
    };
    ppp = make<TSprPopup>("ppp");
    auto item = [&](const char* name, const char* caption, ui::ShortCut sc, std::function<void()> fn) {
        ui::MenuItem* m = ppp->add(caption, sc, [fn](ui::Component*) { fn(); });
        m->setName(name);
        return m;
    };
    itemKol = item("itemKol", "Ввести количество", ui::makeShortCut(ui::vk::Return, ui::shift::None),
                   [this] { itemKolClick(); });
    itemMakeList = item("itemMakeList", "Сформировать список", ui::makeShortCut(ui::vk::Insert, ui::shift::Ctrl),
                        [this] { btnMakeList->click(); });
    itemClear = item("itemClear", "Очистить ревизию", 0, [this] { itemClearClick(); });
    itemChangeKom = item("itemChangeKom", "Смена ревизионной комиссии", ui::makeShortCut('K', ui::shift::Ctrl),
                         [this] { itemChangeKomClick(); });
    itemSort = item("itemSort", "Сортировка", ui::makeShortCut(ui::vk::F3, ui::shift::None), [this] { grd->ShowSortMenu(); });
    itemEditLabel = item("itemEditLabel", "Редактирование карточки товара", ui::makeShortCut(ui::vk::F4, ui::shift::Ctrl),
                         [this] { itemEditLabelClick(); });
    itemTextImport = item("itemTextImport", "Импорт списка из текстового файла", ui::makeShortCut('T', ui::shift::Ctrl),
                          [this] { itemTextImportClick(); });
    itemLinkToTerminal = item("itemLinkToTerminal", "Связь с терминалом для сбора данных",
                              ui::makeShortCut('T', ui::shift::Shift), [this] { itemLinkToTerminalClick(); });
    ppp->SetDBNavigator(nav);
    grd->setPopupMenu(ppp);
    ContextSearch1->SetCurrentControl(grd);
    StatusBar->SourcePopupMenu = ppp;
    // One card serves the window for its whole life, and it keeps the values of its last use. That
    // is why itemKolClick and DBNavigator11BtnInsert set up its fields afresh before showing it.
    Kart = make<TfrmRevisionLabelKart>("frmRevisionLabelKart");
    // The keyboard scanner: digits typed quickly and Enter are a code.
    tmrScanner = make<ui::Timer>("tmrScanner");
    tmrScanner->setInterval(50);
    tmrScanner->setEnabled(false);
    tmrScanner->OnTimer = [this](ui::Component*) { WedgeTick(double(ui::app().nowMs())); };
    // The form gets the keys before the focused control, which lets the scanner code swallow
    // characters that belong to a bar code.
    setKeyPreview(true);
    OnKeyPress = [this](ui::Component*, char32_t& Ch) {
        // The flag is read and cleared by the next key press whatever it is, so an Enter pressed
        // later is not lost.
        const bool contextEnter = std::exchange(contextEnter_, false);
        if (contextEnter && Ch == U'\r') {
            Ch = 0;
            return;
        }
        if (WedgeKey(Ch, double(ui::app().nowMs()))) Ch = 0;
    };
    // Counting in the grid: Enter writes the row and goes on to the next.
    OnKeyDown = [this](ui::Component*, ui::KeyCode& Key, ui::ShiftState Shift) {
        if (!CellEditMode || Key != ui::vk::Return || ui::shift::keys(Shift) != ui::shift::None) return;
        // The focus may be on an editor inside the grid, so the search goes up the parents until
        // it meets the grid. Enter pressed in another control is left alone.
        ui::Control* c = activeControl();
        while (c && c != grd) c = c->parent();
        if (!c) return;
        // The order matters: the editor has to hand its text to the field before the row is
        // posted, and post() runs ApplyRows, which stores the row before the cursor moves on.
        grd->commitEditor();
        if (qRevision_R.editing()) qRevision_R.post();
        qRevision_R.next();
        Key = 0;
    };
    // The search edit gives the moving keys to the grid; characters typed
    // into the grid go into the search edit.
    edtSearch->OnKeyDown = [this](ui::Component*, ui::KeyCode& Key, ui::ShiftState Shift) {
        // Up, Down and the page keys are passed on without modifiers only, so combinations such as
        // Shift+Down keep their meaning in the edit. The focus moves to the grid before the key is
        // replayed there.
        if (ui::shift::keys(Shift) != ui::shift::None) return;
        if (Key != ui::vk::Up && Key != ui::vk::Down && Key != ui::vk::Prior && Key != ui::vk::Next) return;
        if (!grd->canFocus()) return;
        setActiveControl(grd);
        grd->keyDown(Key, Shift);
        Key = 0;
    };
    grd->OnKeyPress = [this](ui::Component*, char32_t& Ch) {
        // While a cell is being edited or the grid runs its own search, characters stay with the
        // grid. They also stay there when the search edit is hidden, as it could not show them.
        if (CellEditMode || grd->editorMode() || grd->searching() || !edtSearch->visible()) return;
        if (Ch < 32 || !IsSearchChar(Ch)) return;
        setActiveControl(edtSearch);
        edtSearch->keyPress(Ch);
        Ch = 0;
    };
    ShowErrors = [](const std::vector<std::string>& Lines, const std::string& Caption) {
        if (!Lines.empty()) ShowInfoMemo(Lines, Caption);
    };
    qRevision_R.MainTableName = "Revision_R";
    qRevision_R.KeyFields = "Id";
    qRevision_R.NoUpdateFields = kNotWritten;
    // An edit runs through these events: noteReadCounts keeps the counts before the change, the
    // row is edited, and post() sends it to the database at once through ApplyRows. A delete is
    // sent the same way, so changes do not pile up in the window.
    qRevision_R.beforeEdit = [this](db::DataSet&) { noteReadCounts(); };
    qRevision_R.afterPost = [this](db::DataSet&) { ApplyRows(); };
    qRevision_R.afterDelete = [this](db::DataSet&) { ApplyRows(); };
    // Rows typed in the grid are counted, never started there: a new row
    // comes only through the row card.
    qRevision_R.afterInsert = [this](db::DataSet& D) {
        if (CellEditMode && !cardInsert_) D.cancel();
    };
    qRevision_R.beforePost = [this](db::DataSet&) {
        // In the grid the sum follows from the typed count: 3 at 12.5 gives 37.5. Outside this
        // mode the card has already supplied the sum, so it is not computed again.
        if (!CellEditMode) return;
        const double kol = db::floatOf(qRevision_R, "KOLREAL"), cena = db::floatOf(qRevision_R, "CENAREAL");
        qRevision_R["SUMMAREAL"].setAsFloat(RoundToDigits(4, kol * cena));
    };
    OnShow = [this](ui::Component*) { FormShow(); };
    OnClose = [this](ui::Component*, ui::CloseAction& Action) {
        // The layout and the panels are saved while the controls still exist. An empty search is
        // not stored, so the last one remembered stays. The entry in openSheets goes before the
        // window is freed, and the next opening creates a new one.
        savePanels();
        grd->SaveLayoutOfUser();
        if (Shop && Shop->RememberLastSearchLabel && !Trim(edtSearch->text()).empty())
            Shop->SetLastLabelSearch(edtSearch->text());
        qRevision_R.close();
        openSheets().erase(IdRevision);
        Action = ui::CloseAction::Free;
    };
}

// The scanner handler is taken off only if it still belongs to this window, since another one may
// have taken it over. The dataset is a member and is destroyed after this body, so its events are
// cleared here; otherwise a late one would call into a window that is half gone.
TfrmRevisionLabel::~TfrmRevisionLabel() {
    if (Shop && Shop->Devices && Shop->Devices->Scaner && Shop->Devices->Scaner->HandlerObject() == this)
        Shop->Devices->Scaner->SetOnBarCode(Shop->Devices->DefaultBarCode, nullptr);
    qRevision_R.afterPost = qRevision_R.afterDelete = qRevision_R.beforePost = qRevision_R.afterInsert =
        qRevision_R.beforeEdit = nullptr;
    // The entry may belong to a newer sheet of the same revision, so it goes only if it points
    // here. The count() comes first because operator[] would create an empty entry.
    if (openSheets().count(IdRevision) && openSheets()[IdRevision].get() == this) openSheets().erase(IdRevision);
}

void TfrmRevisionLabel::setCaptionText() {
    BaseCaption = std::string(ViewOnly ? "Ревизия (просмотр) " : "Ревизия (редактирование) ") + NameSection + " " +
                  NumberText + " " + KomText + " ";
    RefreshFormCaption();
}

// ViewOnly has to be set before SetCellEditMode runs, because that method enables the quantity
// item again unless ViewOnly is on. Besides FormShow, the places that find the revision closed
// elsewhere call this, so the sheet turns read-only while it is open.
void TfrmRevisionLabel::SetViewOnly(bool On) {
    ViewOnly = On;
    for (TNavigateBtn1 b : {nbInsert1, nbDelete1, nbEdit1}) nav->Buttons(b)->setVisible(!On);
    itemMakeList->setEnabled(!On);
    itemMakeList->setVisible(!On);
    btnMakeList->setEnabled(!On);
    btnMakeList->setVisible(!On);
    itemClear->setEnabled(!On);
    itemTextImport->setEnabled(!On);
    itemLinkToTerminal->setEnabled(!On);
    itemKol->setEnabled(!On);
    itemKol->setVisible(!On);
    if (On && CellEditMode) SetCellEditMode(false);
    setCaptionText();
}

// Runs on showing, and again from OpenRevisionSheet for a sheet that is visible already, so it
// must give a right result when repeated. The modes come before MakeColumns and QueryOpen, which
// both read them, and the layout is loaded once the columns exist.
void TfrmRevisionLabel::FormShow() {
    if (!Shop) Shop = MainShop;
    if (!Shop || !Service) return;
    // The modes follow from the operation type of the revision: it has to be listed in the setting
    // for weighing with tare or in the one for calculations. Both may be on together.
    WeightMode = listed(Service->LISTIDOPERWTARES, IdTypeOper);
    RecipeMode = listed(Service->LISTIDOPERWCALCS, IdTypeOper);
    LargeUnits = Service->UseLargeEd;
    NettoUnits = Shop->ShopLabel && Shop->ShopLabel->UseNetto;
    UseKbScanner = !Shop->csCommonSetting ||
                   Shop->csCommonSetting->ReadBool("РЕВИЗИЯ", "USEKBBARCODESCANER", true, "Использовать сканер с интерфейсом KB");
    const bool cardRight = Shop->User && Shop->User->HasRight(304, 1);
    itemEditLabel->setEnabled(cardRight);
    itemEditLabel->setVisible(cardRight);
    SetViewOnly(ViewOnly);
    SectionCategories.clear();
    if (Shop->UseCategoryBySection) {
        const db::Value v = SelectOneValue(Shop->DatabaseName(), "SELECT LabelCategories FROM CommonSpr WHERE Id = :Id",
                                           {{"Id", db::Value(IdSection)}});
        SectionCategories = v.isNull() ? std::string() : idList(Trim(v.asString()));
    }
    LookLabelFields();
    MakeColumns();
    // The user's own layout of the grid (with its sort), or the name order.
    if (grd->LoadLayoutOfUser()) {
        const std::string sorted = grd->GetSortFieldName();
        // A stored sort can name several fields, and the part before the first comma is used:
        // "KOLREAL,ID" gives KOLREAL. Without a comma find() returns npos and the whole text is
        // taken.
        SortField = UpperCaseRus(Trim(sorted.substr(0, sorted.find(','))));
    } else {
        SortField.clear();
    }
    // The last goods search comes back when the goods settings say so.
    const std::string last = Shop->RememberLastSearchLabel ? Shop->GetLastLabelSearch() : std::string();
    if (!last.empty() && Trim(edtSearch->text()).empty()) {
        auto keep = edtSearch->OnChange;
        // The handler is off while the text is restored, or the rows would be read here and once
        // more just below.
        edtSearch->OnChange = nullptr;
        edtSearch->setText(last);
        edtSearch->OnChange = keep;
    }
    try {
        QueryOpen();
    } catch (const std::exception& e) {
        // A stored layout the rows cannot be read with is dropped; a second
        // failure is the caller's.
        LogSwallowedError(std::string("the revision sheet's rows with the stored layout: ") + e.what());
        Shop->CheckConnection();
        if (Shop->User) grd->ClearUserSetting(Shop->User->UserId, false);
        // The sort is emptied with the layout, since it may be what the query failed on; it comes
        // back just if a layout still loads. Otherwise InitQuery orders by name.
        SortField.clear();
        if (grd->LoadLayoutOfUser()) {
            const std::string sorted = grd->GetSortFieldName();
            SortField = UpperCaseRus(Trim(sorted.substr(0, sorted.find(','))));
        }
        QueryOpen();
    }
    if (qRevision_R.active()) qRevision_R.first();
    // The reports of the sheet's list that have a hot key.
    TReportHotKeyHost host;
    host.OnPreviewReport = [this](ui::Component*, const std::string& Id) { PreviewReport(std::atoi(Id.c_str())); };
    host.DataSet = &qRevision_R;
    AddReportHotKeys(*Shop, ppp, "", kRevisionSheetReports, false, host);
    restorePanels();
    StatusBar->ShowShortcuts();
    setActiveControl(grd);
}

// The columns follow the same flags as the select list of InitQuery: KOLTEKINKART needs
// ShowKoltekInDoc and NAMEREVISIONTARES needs WeightMode. A column added here under another
// condition would have no field behind it.
void TfrmRevisionLabel::MakeColumns() {
    // Needed because FormShow can run more than once for a window; the columns would double.
    grd->ClearColumns();
    auto add = [&](const char* field, const char* caption, int width) {
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(caption);
        c->setTitleAlignment(ui::Alignment::Center);
        c->setWidth(width);
        return c;
    };
    if (RecipeMode) add("DOCALCPRODUCT", "Разложить по калькуляции", 50);
    if (WeightMode) add("DOCALCTARE", "Рассчитать объем по весу", 50);
    add("LABEL_CODE", "Код", 72);
    add("LABEL_BARCODE", "Штрих-код", 72);
    add("LABEL_FULLNAME", "Наименование", 250);
    add("EDLABEL", "Ед.изм.", 52);
    // The counted quantity and sum are totalled per group, in its footer
    // and in its row.
    TcsColumn* kolReal = add("KOLREAL", "Кол-во", 52);
    kolReal->setFooterKind(ui::FooterKind::Sum);
    kolReal->setFooterFormat(",0.###");
    if (Service->ShowKoltekInDoc) add("KOLTEKINKART", "Остаток (по картотеке)", 30);
    if (LargeUnits) {
        add("INPUTKOLLARGE", "Кол-во пачки", 30);
        add("INPUTKOL", "Кол-во шт.", 30);
    }
    add("CENAREAL", "Цена", 52);
    TcsColumn* summaReal = add("SUMMAREAL", "Сумма", 52);
    summaReal->setFooterKind(ui::FooterKind::Sum);
    summaReal->setFooterFormat(",0.00");
    SetGroupRowSummaries(*grd, {{"KOLREAL", ui::FooterKind::Sum, "Кол-во = ,0.###"},
                                {"SUMMAREAL", ui::FooterKind::Sum, "Сумма = ,0.00"}});
    if (ByCell) {
        add("IDPARTSECTION", "Отсек", 50);
        add("IDSTELLAGE", "Стеллаж", 50);
        add("IDCELL", "Ячейка", 50);
    }
    if (WeightMode) {
        add("WEIGHTWTARE", "Вес с тарой", 60);
        add("NAMEREVISIONTARES", "Вид тары", 140);
    }
    const std::vector<TUserColumn> user = UserColumns();
    // When the pack size is among the user fields, the fixed column below is left out, so it does
    // not appear twice. The text before "=" in the setting line is the field name.
    const bool koefIsUserField = std::any_of(UserFieldList.begin(), UserFieldList.end(), [](const std::string& l) {
        return UpperCaseRus(Trim(qx::os::splitNameValue(l).name)) == "LARGEKOEF";
    });
    // The pack size shows whenever goods have packs, named as the goods
    // settings name it.
    if (Shop && Shop->ShopLabel && Shop->ShopLabel->UseLargeEd && !koefIsUserField)
        add("LABEL_LARGEKOEF", Shop->ShopLabel->LargeKoefName.c_str(), 30);
    for (const TUserColumn& u : user) {
        TcsColumn* c = add(u.Field.c_str(), u.Caption.c_str(), u.Width > 0 ? u.Width : 64);
        if (u.Check) c->SetIsCheckBox(true);
    }
}

// Composes the statement from the modes, the user fields, the sort and the current search, and
// leaves the dataset ready to open. A scan code wins over typed text, and typed text over the
// filter. QueryOpen is its partner: it calls this and then does the reading.
void TfrmRevisionLabel::InitQuery() {
    const std::string text = UpperCaseRus(Trim(edtSearch->text()));
    const bool several = Shop->ShopLabel && Shop->ShopLabel->SeveralBarCodes();
    const TRevisionSearchField field = SearchField();
    // A bar-code search with several codes per item reads the bar-code table.
    BarCodeTable = ScanCode.empty() && Filter.Empty() && several && !text.empty() && field.Field == "L.BARCODE";
    std::string sql = "SELECT Revision_R.*, ";
    if (WeightMode) sql += "Revision_Tares.Name as NAMEREVISIONTARES, ";
    if (Service && Service->ShowKoltekInDoc)
        sql += "(select Kart.Koltek from Kart where Kart.IdLabel = Revision_R.IdLabel and Kart.IdSection = "
               ":IdSectionKart) as KolTekInKart, ";
    sql += "L.FullName AS Label_FullName, L.FullName_IND AS Label_FullName_IND, L.Code AS Label_Code, ";
    sql += BarCodeTable ? "LabelBarCode.BarCode as Label_BarCode, L.Id as Label_Id, "
                        : "L.Id as Label_Id, L.BarCode as Label_BarCode, ";
    sql += "L.LargeKoef as Label_LargeKoef, L.Status as Label_Status, L.IdParent as Label_IdParent, L.NDS AS "
           "Label_NDS, L.NP AS Label_NP, L.RecordFont, L.RecordColor, L.IdCategory AS Label_IdCategory, ";
    std::string notWritten = kNotWritten;
    // This list has to grow together with the select list: for the user fields below, the alias is
    // added to both in the same step.
    notWritten += ";Label_IdParent;Label_NDS;Label_NP;RecordFont;RecordColor";
    for (const std::string& line : UserFieldList) {
        const std::string name = UpperCaseRus(Trim(qx::os::splitNameValue(line).name));
        // The pack size is selected above in any case as Label_LargeKoef; a second column of that
        // name would clash.
        if (name == "LARGEKOEF") continue;
        // A plain name is a column of Label: COLOR becomes L.COLOR AS Label_COLOR. A name with a
        // table keeps it, and the dot turns into an underscore for the alias: T.COLOR becomes
        // T_COLOR.
        if (name.find('.') == std::string::npos) {
            sql += "L." + name + " AS Label_" + name + ", ";
            notWritten += ";Label_" + name;
        } else {
            const std::string alias = ReplaceSubStr(".", name, "_");
            sql += name + " AS " + alias + ", ";
            notWritten += ";" + alias;
        }
    }
    sql += "L.Ed AS Label_Ed";
    // The sort: the grid's column through the replacements (plain names only).
    std::string order = "L.FULLNAME_IND";
    // SortField is a field name of the grid, which may be an alias. SortReplaces turns it into the
    // real column where it has an entry; a name without one is checked against the catalogue of
    // Revision_R.
    if (!SortField.empty()) {
        auto r = SortReplaces.find(UpperCaseRus(SortField));
        if (r != SortReplaces.end()) {
            order = r->second;
        } else {
            // A column of the rows sorts as it is; one the table lacks does not.
            TqxSqlConnection& conn = ConnectionByName(Shop->DatabaseName());
            order = RevisionSearchField(SortField, [&conn](const std::string& Column) {
                        for (const TCatalogueField& f : CatalogueFields(conn, "REVISION_R"))
                            if (f.Name == Column) return true;
                        return false;
                    }).Field;
        }
        // The sort column becomes part of the statement text, so just a plain name or two plain
        // names joined by one dot are let through. A text with a second dot fails, as its tail
        // still holds a dot, and the order falls back to the name.
        const size_t dot = order.find('.');
        const bool plain = dot == std::string::npos ? db::isPlainIdentifier(order)
                                                    : db::isPlainIdentifier(order.substr(0, dot)) &&
                                                          db::isPlainIdentifier(order.substr(dot + 1));
        if (!plain) order = "L.FULLNAME_IND";
    }
    // In this mode the displayed code comes from LabelBarCode, so the sort has to use that column
    // and not the single code kept in Label.
    if (BarCodeTable && UpperCaseRus(order) == "L.BARCODE") order = "LABELBARCODE.BARCODE";
    const std::string userSelect = MakeUserFieldsSelect(RefLinks, "L", order, "", &DependentFields);
    if (!Trim(userSelect).empty()) sql += ", " + userSelect;
    for (const std::string& line : RefLinks) notWritten += ";" + Trim(qx::os::splitNameValue(line).name);
    // The two forms differ in where the reading starts. From LabelBarCode the rows of the sheet
    // are an outer join, and the condition on Revision_R.IdRev at the end removes codes of goods
    // that the sheet does not hold.
    if (BarCodeTable)
        sql += "\nFROM LabelBarCode\n  LEFT OUTER JOIN Label L ON L.Id = LabelBarCode.IdLabel\n  LEFT OUTER JOIN "
               "Revision_R ON Revision_R.IdLabel = L.Id";
    else
        sql += "\nFROM Revision_R LEFT OUTER JOIN Label L ON L.Id = Revision_R.IdLabel";
    // The table name is put in as text, so it has to be a plain identifier; others are passed
    // over. The added tables share their Id with Label.
    for (const std::string& t : AdditionTables)
        if (db::isPlainIdentifier(Trim(t))) sql += "\n LEFT OUTER JOIN " + Trim(t) + " ON " + Trim(t) + ".Id = L.Id";
    sql += MakeUserFieldsJoins(RefLinks, "L", order, &DependentFields);
    if (WeightMode) sql += "\n LEFT OUTER JOIN REVISION_TARES ON REVISION_TARES.ID = Revision_R.IdTare";
    sql += "\nWHERE ";
    TSqlCondition search;
    if (!ScanCode.empty()) {
        search.Text = several ? "(L.BarCode = :ScanCode OR EXISTS (SELECT 1 FROM LabelBarCode lb WHERE lb.IdLabel = "
                                "L.Id AND lb.BarCode = :ScanCode))"
                              : "L.BarCode = :ScanCode";
        search.Params = {{"ScanCode", db::Value(ScanCode)}};
        sql += search.Text + " AND ";
    } else if (!text.empty()) {
        const std::string column = BarCodeTable ? "LabelBarCode.BarCode" : field.Field;
        // The typed text is in upper case by now, so a column marked Upper is compared in upper
        // case too. Bar codes from LabelBarCode are compared as stored.
        search = GetSearchString(field.Upper && !BarCodeTable ? "Upper(" + column + ")" : column, text, "Search");
        sql += search.Text + " AND ";
    } else if (!Filter.Empty()) {
        search = Filter;
        sql += "(" + Filter.Text + ") AND ";
    }
    sql += " Revision_R.IdRev = :IdRevision AND Revision_R.IdRevKom = :IdRevKomission \nORDER BY " + order;
    // The statement is set again only when it differs or the dataset is closed. A changed search
    // word often alters just a parameter, and then the text stays as it is.
    if (UpperCaseRus(qRevision_R.SqlText()) != UpperCaseRus(sql) || !qRevision_R.active()) {
        qRevision_R.close();
        qRevision_R.SetDatabaseName(Shop->DatabaseName());
        qRevision_R.SetSqlText(sql);
        qRevision_R.NoUpdateFields = notWritten;
    }
    // Set on each pass, even when the statement is kept, because the commission, the section or
    // the search value may have changed since.
    qRevision_R.ParamByName("IdRevision")->set(IdRevision);
    qRevision_R.ParamByName("IdRevKomission")->set(IdRevKom);
    if (Service && Service->ShowKoltekInDoc) qRevision_R.ParamByName("IdSectionKart")->set(IdSection);
    for (const auto& [name, value] : search.Params) qRevision_R.ParamByName(name)->set(value);
    RefreshFormCaption();
}

// Reads the rows afresh and returns to the row that was current, by its ID. The formats, change
// handlers and read-only marks are put on the fields again after the opening, so a change of edit
// mode takes effect by calling this.
void TfrmRevisionLabel::QueryOpen() {
    const int current = qRevision_R.active() && !qRevision_R.isEmpty() ? db::intOf(qRevision_R, "ID") : 0;
    // The rows read again are what a change starts from.
    changedCounts_.clear();
    InitQuery();
    qRevision_R.close();
    try {
        qRevision_R.open();
    } catch (const std::exception&) {
        // A lost connection is restored and the rows read once more.
        if (!Shop->CheckConnection()) throw;
        // CheckConnection may have left the dataset open, so it is opened just when it is not. A
        // failure of this second attempt goes to the caller.
        if (!qRevision_R.active()) qRevision_R.open();
    }
    for (const char* name : {"KOLREAL", "INPUTKOL", "INPUTKOLLARGE"})
        if (db::Field* f = qRevision_R.findField(name)) {
            f->setDisplayFormat("#.###");
            const std::string field = name;
            f->setOnChange([this, field](db::Field&) { typedKol(field.c_str()); });
        }
    if (db::Field* f = qRevision_R.findField("KOLTEKINKART")) f->setDisplayFormat("#.###");
    if (db::Field* f = qRevision_R.findField("WEIGHTWTARE")) f->setDisplayFormat("0.0000");
    // Prices and sums in the money format, an empty cell for 0.
    const std::string money = DecimalDisplayFormat(MoneyDecimals);
    for (const char* name : {"CENAREAL", "SUMMAREAL"})
        if (db::Field* f = qRevision_R.findField(name)) {
            f->setDisplayFormat(money);
            // Shown is false when the plain value is asked for: a zero then comes back as text,
            // while the cell stays empty.
            f->setOnGetText([money](const db::Field& F, bool Shown) {
                if (!Shown) return F.isNull() ? std::string() : F.asString();
                const double v = F.asFloat();
                return v == 0 ? std::string() : db::formatNumber(money, v);
            });
        }
    // Number user fields in their own format; list fields by the text of
    // their value.
    for (const std::string& line : NumberFormats)
        if (const qx::os::NameValue nv = qx::os::splitNameValue(line); nv.hasEquals)
            if (db::Field* f = qRevision_R.findField(Trim(nv.name))) f->setDisplayFormat(std::string(nv.value));
    for (const std::string& name : ListFields) {
        db::Field* f = qRevision_R.findField(Trim(name));
        if (!f) continue;
        // The texts are lines of the form FIELD_value=text. For field COLOR with value 3 the
        // search is for "COLOR_3=", and what follows it is displayed; a value without a line shows
        // an empty cell.
        const std::string key = UpperCaseRus(Trim(name)) + "_";
        const TUserFieldStrings* texts = &ListValues;
        f->setOnGetText([key, texts](const db::Field& F, bool Shown) {
            if (F.isNull()) return std::string();
            if (!Shown) return F.asString();
            const std::string wanted = key + Trim(F.asString()) + "=";
            for (const std::string& t : *texts)
                if (UpperCaseRus(t.substr(0, wanted.size())) == wanted) return t.substr(wanted.size());
            return std::string();
        });
    }
    for (int i = 0; i < qRevision_R.fieldCount(); ++i) {
        db::Field& f = qRevision_R.field(i);
        const std::string n = UpperCaseRus(f.name());
        // Typing is possible in the three count fields and just in edit mode. SUMMAREAL stays
        // writable throughout because beforePost computes it; code that sets other fields, such as
        // fillRowFromCard, lifts the mark itself.
        f.setReadOnly(!(CellEditMode && (n == "KOLREAL" || n == "INPUTKOL" || n == "INPUTKOLLARGE")) &&
                      !(n == "SUMMAREAL"));
    }
    if (current > 0) qRevision_R.locate("ID", db::Value(current));
}

// Change handler of the three count fields: whichever one was typed, the other two follow from it.
// Typing a total of 27 for a pack of 10 sets 7 pieces and 2 packs. Setting a field fires the
// handler again, and typing_ stops that inner call.
void TfrmRevisionLabel::typedKol(const char* Field) {
    if (!CellEditMode || typing_ || !qRevision_R.editing()) return;
    typing_ = true;
    try {
        const double largeKoef = db::floatOf(qRevision_R, "LABEL_LARGEKOEF");
        const std::string f = Field;
        TRevisionTypedKol k;
        if (f == "KOLREAL") k = RevisionKolRealTyped(db::floatOf(qRevision_R, "KOLREAL"), LargeUnits, largeKoef);
        else if (f == "INPUTKOLLARGE")
            k = RevisionPacksTyped(db::floatOf(qRevision_R, "INPUTKOLLARGE"), db::floatOf(qRevision_R, "INPUTKOL"),
                                   LargeUnits, largeKoef);
        else
            k = RevisionPiecesTyped(db::floatOf(qRevision_R, "INPUTKOL"), db::floatOf(qRevision_R, "INPUTKOLLARGE"),
                                    LargeUnits, largeKoef);
        // Values that agree to 4 digits are left alone, so the typed number is not replaced by an
        // equal one.
        auto set = [this](const char* Name, double Value) {
            if (db::Field* fld = qRevision_R.findField(Name))
                if (RoundToDigits(4, db::floatOf(qRevision_R, Name)) != RoundToDigits(4, Value)) {
                    // These fields may be marked read-only; the mark is lifted for the one
                    // assignment and then put back as it was.
                    const bool ro = fld->readOnly();
                    fld->setReadOnly(false);
                    fld->setAsFloat(Value);
                    fld->setReadOnly(ro);
                }
        };
        set("KOLREAL", k.KolReal);
        set("INPUTKOL", k.InputKol);
        set("INPUTKOLLARGE", k.InputKolLarge);
    } catch (...) {
        // Without this reset a failed change would leave the handler switched off for the rest of
        // the window's life.
        typing_ = false;
        throw;
    }
    typing_ = false;
}

// Switches between choosing rows and typing counts into the grid. CellEditMode is set before the
// final QueryOpen, which derives the read-only marks of the fields from it. Switching on is
// refused in a view-only sheet or without a KOLREAL field; switching off goes through in either
// case.
void TfrmRevisionLabel::SetCellEditMode(bool On) {
    if (On && ViewOnly) return;
    if (On && !qRevision_R.findField("KOLREAL")) {
        ShowInfo("Колонка \"Количество\" не найдена");
        return;
    }
    CellEditMode = On;
    grd->SetReadOnly(!On);
    edtSearch->setVisible(!On && !btnNotSearch->down());
    nav->Buttons(nbEdit1)->setDown(On);
    itemKol->setEnabled(!On && !ViewOnly);
    // Enter goes to the cell being typed in, not to the row card.
    itemKol->setShortCut(On ? 0 : ui::makeShortCut(ui::vk::Return, ui::shift::None));
    if (qRevision_R.active()) QueryOpen();
}

void TfrmRevisionLabel::RefreshClick() {
    if (!Shop || !Shop->CheckConnection()) return;
    QueryOpen();
    setCaptionText();
    if (grd->canFocus()) setActiveControl(grd);
}

int TfrmRevisionLabel::GetCalculationId(int IdLabel) { return Shop ? RevisionCalculationId(*Shop, IdLabel, DateDoc) : -1; }

// Called by the dataset before an edit. Only the first edit of a row since the last reading is
// noted: if an apply failed, the counts that were really read must survive a second edit, as
// countsAddedElsewhere compares with them.
void TfrmRevisionLabel::noteReadCounts() {
    const int id = db::intOf(qRevision_R, "ID");
    if (id <= 0 || changedCounts_.count(id)) return;
    TChangedCounts& c = changedCounts_[id];
    for (size_t i = 0; i < kCountFields.size(); ++i) c.Read[i] = db::floatOf(qRevision_R, kCountFields[i]);
}

// Called at the start of ApplyRows, when the posted row is still current. After a delete the
// cursor is on another row, and without an entry of its own nothing is noted for it. HasTyped
// separates rows that were posted from those just opened for editing.
void TfrmRevisionLabel::noteTypedCounts() {
    if (!qRevision_R.active() || qRevision_R.isEmpty()) return;
    const auto c = changedCounts_.find(db::intOf(qRevision_R, "ID"));
    if (c == changedCounts_.end()) return;
    for (size_t i = 0; i < kCountFields.size(); ++i) c->second.Typed[i] = db::floatOf(qRevision_R, kCountFields[i]);
    c->second.HasTyped = true;
}

// Finds what others added to the edited rows since they were read. It has to run under the draft
// lock and before ApplyUpdates, which overwrites the stored counts. With 5 read, 8 stored now and
// 6 typed, the difference is 3; the update writes 6 and the later addition makes it 9, so both
// changes count.
std::map<int, std::array<double, 4>> TfrmRevisionLabel::countsAddedElsewhere(TqxSqlConnection& Conn) {
    std::map<int, std::array<double, 4>> added;
    TcsViewQuery stored;
    stored.SetSQLConnection(&Conn);
    stored.SetSQL("SELECT COALESCE(InputKol, 0), COALESCE(InputKolLarge, 0), COALESCE(InputKolNetto, 0), "
                  "COALESCE(KolReal, 0) FROM Revision_R WHERE Id = :Id");
    for (const auto& [id, c] : changedCounts_) {
        if (!c.HasTyped) continue;
        stored.close();
        stored.ParamByName("Id") = id;
        stored.open();
        // A row deleted meanwhile refuses the apply itself.
        if (stored.eof()) continue;
        std::array<double, 4> d{};
        bool any = false;
        for (size_t i = 0; i < d.size(); ++i) {
            // A count the window left as it was is not written: it keeps
            // the stored one whole.
            if (c.Typed[i] == c.Read[i]) continue;
            d[i] = stored.field(int(i)).asFloat() - c.Read[i];
            any = any || d[i] != 0;
        }
        // Only rows with a real difference are returned, so an empty map tells ApplyRows that
        // nothing has to be read again.
        if (any) added[id] = d;
    }
    stored.close();
    return added;
}

// Stores the pending changes of the dataset in one transaction: lock, compare, apply, add back.
// The lock comes first so that no count moves between the comparison and the write. False means
// that nothing was stored and that the user has been told, except without a Shop, where it returns
// silently.
bool TfrmRevisionLabel::ApplyRows() {
    if (!Shop) return false;
    TqxSqlConnection& conn = ConnectionByName(Shop->DatabaseName());
    noteTypedCounts();
    bool addedElsewhere = false;
    try {
        OwnGlobalTransaction tx(conn);
        if (!LockRevisionDraft(conn, IdRevision)) {
            // The revision is closed, so the pending change can no longer be stored. It is thrown
            // away, the sheet becomes view only and the rows are read as they now stand.
            tx.rollback();
            qRevision_R.cancelUpdates();
            ShowWarning(kRevisionClosedElsewhere);
            SetViewOnly(true);
            QueryOpen();
            return false;
        }
        // Scans and imports count under the same lock: what they added to
        // a row since the window read it stays, with the typed change on
        // top, and the sum follows the count.
        const std::map<int, std::array<double, 4>> added = countsAddedElsewhere(conn);
        qRevision_R.ApplyUpdates();
        TcsViewQuery keep;
        keep.SetSQLConnection(&conn);
        // KolReal on the right side is the value before this update, so the sum has to repeat the
        // addition: 6 stored, 3 added and a price of 10 give 9 and 90.
        keep.SetSQL("UPDATE Revision_R SET InputKol = COALESCE(InputKol, 0) + :InputKol, "
                    "InputKolLarge = COALESCE(InputKolLarge, 0) + :InputKolLarge, "
                    "InputKolNetto = COALESCE(InputKolNetto, 0) + :InputKolNetto, "
                    "KolReal = COALESCE(KolReal, 0) + :KolReal, "
                    "SummaReal = (COALESCE(KolReal, 0) + :KolReal) * COALESCE(CenaReal, 0) WHERE Id = :Id");
        for (const auto& [id, d] : added) {
            keep.ParamByName("InputKol") = d[0];
            keep.ParamByName("InputKolLarge") = d[1];
            keep.ParamByName("InputKolNetto") = d[2];
            keep.ParamByName("KolReal") = d[3];
            keep.ParamByName("Id") = id;
            keep.ExecSQL();
        }
        tx.commit();
        // Set after the commit, so the window is not read again for additions that were not
        // stored.
        addedElsewhere = !added.empty();
    } catch (const std::exception& e) {
        // changedCounts_ stays as it is on this path, so a later attempt still compares with the
        // counts that were read at the start.
        ShowError(e.what());
        return false;
    }
    changedCounts_.clear();
    // The window shows the counts as they are now stored.
    if (addedElsewhere) QueryOpen();
    return true;
}

// Copies the card into the current row. The caller has to put the dataset into edit or insert
// state first and to post afterwards. The read-only marks lifted here stay lifted until QueryOpen
// sets them again.
void TfrmRevisionLabel::fillRowFromCard(bool IsNew) {
    TfrmRevisionLabelKart& k = *Kart;
    auto set = [this](const char* Name, const db::Value& Value) {
        if (db::Field* f = qRevision_R.findField(Name)) {
            f->setReadOnly(false);
            f->setValue(Value);
        }
    };
    const TSelectedRows label = SelectRows(Shop->DatabaseName(), "SELECT Code, BarCode, FullName, Ed FROM Label WHERE Id = :Id",
                                           {{"Id", db::Value(k.IdLabel())}});
    // The key, the revision, the commission and the item are set for a new row alone; editing must
    // not move a row to another item.
    if (IsNew) {
        set("ID", db::Value(Shop->idGenerator().NextId("Revision_R")));
        set("IDREV", db::Value(IdRevision));
        set("IDREVKOM", db::Value(IdRevKom));
        set("IDLABEL", db::Value(k.IdLabel()));
    }
    // The row keeps its own copy of the item's code, bar code, name and unit. If the item is not
    // found, these fields are left as they are.
    if (!label.Empty()) {
        set("CODELABEL", db::Value(Trim(label.Rows[0][0].asString())));
        set("BARCODELABEL", db::Value(Trim(label.Rows[0][1].asString())));
        set("NAMELABEL", db::Value(Trim(label.Rows[0][2].asString())));
        set("NAMELABEL_IND", db::Value(UpperCaseRus(Trim(label.Rows[0][2].asString()))));
        set("EDLABEL", db::Value(Trim(label.Rows[0][3].asString())));
    }
    // A tick counts only while its box is visible, since a hidden box may carry a tick. Without
    // the tare tick both the weight and the kind of tare are stored as 0.
    const bool recipe = k.chbCalc->visible() && k.chbCalc->checked();
    const bool tare = k.chbDoTares->visible() && k.chbDoTares->checked();
    set("DOCALCPRODUCT", db::Value(recipe ? 1 : 0));
    set("DOCALCTARE", db::Value(tare ? 1 : 0));
    set("WEIGHTWTARE", db::Value(tare ? k.edtWeight->GetValue() : 0.0));
    set("IDTARE", db::Value(tare ? k.IdTare() : 0));
    set("CENAREAL", db::Value(k.edtCena->GetValue()));
    set("INPUTKOL", db::Value(k.edtKol->GetValue()));
    set("INPUTKOLLARGE", db::Value(k.edtKolLarge->visible() ? k.edtKolLarge->GetValue() : 0.0));
    set("INPUTKOLNETTO", db::Value(k.edtKolNetto->visible() ? k.edtKolNetto->GetValue() : 0.0));
    set("KOLREAL", db::Value(k.Total));
    set("SUMMAREAL", db::Value(k.edtSumma->GetValue()));
    if (ByCell) {
        set("IDPARTSECTION", db::Value(int(k.edtPartSection->GetValue())));
        set("IDSTELLAGE", db::Value(int(k.edtStellage->GetValue())));
        set("IDCELL", db::Value(int(k.edtCell->GetValue())));
    }
}

// Opens the row card for the current row, from the menu, Enter or a double click. The item panel
// is disabled, so the counts and the price can change but not the item. The menu item's enabled
// state is tested as well, because a double click does not go through the menu.
void TfrmRevisionLabel::itemKolClick() {
    if (ViewOnly || CellEditMode || !itemKol->enabled()) return;
    if (!qRevision_R.active() || qRevision_R.isEmpty() || db::intOf(qRevision_R, "IDLABEL") <= 0) return;
    TfrmRevisionLabelKart& k = *Kart;
    k.Shop = Shop;
    k.Mode = 2;
    k.LargeUnits = LargeUnits;
    k.NettoUnits = NettoUnits;
    k.ByCell = ByCell;
    k.RecipePanel = RecipeMode;
    k.RecipeEnabled = !Partial;
    k.TarePanel = WeightMode;
    k.DontModifyCena = Service && Service->DontModifyCena;
    k.PriceField = PriceField;
    k.IdShop = IdShop;
    k.IdSection = IdSection;
    k.MoneyDecimals = MoneyDecimals;
    k.DateDoc = DateDoc;
    k.pnlLabel->SetCategories(SectionCategories);
    k.pnlLabel->SetIdValue(db::intOf(qRevision_R, "IDLABEL"));
    k.pnlLabel->setEnabled(false);
    k.edtCena->SetValue(db::floatOf(qRevision_R, "CENAREAL"));
    k.edtKol->SetValue(db::floatOf(qRevision_R, "INPUTKOL"));
    k.edtKolLarge->SetValue(db::floatOf(qRevision_R, "INPUTKOLLARGE"));
    k.edtKolNetto->SetValue(db::floatOf(qRevision_R, "INPUTKOLNETTO"));
    k.edtPartSection->SetValue(db::floatOf(qRevision_R, "IDPARTSECTION"));
    k.edtStellage->SetValue(db::floatOf(qRevision_R, "IDSTELLAGE"));
    k.edtCell->SetValue(db::floatOf(qRevision_R, "IDCELL"));
    k.chbCalc->setChecked(db::intOf(qRevision_R, "DOCALCPRODUCT") == 1);
    k.chbDoTares->setChecked(db::intOf(qRevision_R, "DOCALCTARE") == 1);
    k.edtWeight->SetValue(db::floatOf(qRevision_R, "WEIGHTWTARE"));
    k.SetIdTare(db::intOf(qRevision_R, "IDTARE"));
    k.setCaption("Редактирование позиции в ревизионной ведомости");
    if (k.showModal() != ui::mr::Ok) return;
    // The row enters edit state only after OK, so a cancelled card leaves nothing to undo. edit()
    // notes the counts as read, and post() stores the row through ApplyRows.
    qRevision_R.edit();
    fillRowFromCard(false);
    qRevision_R.post();
}

void TfrmRevisionLabel::DBNavigator11BtnInsert() {
    if (ViewOnly) return;
    TfrmRevisionLabelKart& k = *Kart;
    k.Shop = Shop;
    k.Mode = 1;
    k.LargeUnits = LargeUnits;
    k.NettoUnits = NettoUnits;
    k.ByCell = ByCell;
    k.RecipePanel = RecipeMode;
    k.RecipeEnabled = !Partial;
    k.TarePanel = WeightMode;
    k.DontModifyCena = Service && Service->DontModifyCena;
    k.PriceField = PriceField;
    k.IdShop = IdShop;
    k.IdSection = IdSection;
    k.MoneyDecimals = MoneyDecimals;
    k.DateDoc = DateDoc;
    // The card still holds the values of the previous row, so a new position starts from zero in
    // these fields.
    for (TEditNumber* e : {k.edtCena, k.edtKol, k.edtKolLarge, k.edtKolNetto, k.edtWeight, k.edtPartSection,
                           k.edtStellage, k.edtCell})
        e->SetValue(0);
    k.chbCalc->setChecked(false);
    k.chbDoTares->setChecked(false);
    k.SetIdTare(0);
    k.pnlLabel->SetCategories(SectionCategories);
    // After a scan the found item is chosen beforehand; otherwise the panel starts without one.
    k.pnlLabel->SetIdValue(fromScan_ ? LastFoundLabel : 0);
    k.pnlLabel->setEnabled(true);
    k.setCaption("Ввод новой позиции в ревизионную ведомость");
    if (k.showModal() != ui::mr::Ok) return;
    // Tells afterInsert that this row comes from the card; in edit mode the new row would be
    // cancelled without it. The flag is cleared on the error path too, or rows started in the grid
    // would pass later.
    cardInsert_ = true;
    try {
        qRevision_R.append();
    } catch (...) {
        cardInsert_ = false;
        throw;
    }
    cardInsert_ = false;
    fillRowFromCard(true);
    // Taken before post(), because the row has to be found by its id once the list has been read
    // again. The search or filter in force can leave it out of that list.
    const int id = db::intOf(qRevision_R, "ID");
    qRevision_R.post();
    // The goods columns of the new row come with the list read again.
    QueryOpen();
    qRevision_R.locate("ID", db::Value(id));
}

// The delete reaches the database through afterDelete and ApplyRows, under the draft lock. In edit
// mode and on a row without an item nothing happens.
void TfrmRevisionLabel::DeleteRow() {
    if (ViewOnly || CellEditMode || !qRevision_R.active() || qRevision_R.isEmpty()) return;
    if (db::intOf(qRevision_R, "IDLABEL") <= 0) return;
    if (!AskQuestion(caption(), "Удалить запись ?")) return;
    qRevision_R.deleteRecord();
}

void TfrmRevisionLabel::itemClearClick() {
    if (ViewOnly) return;
    // Two questions guard the deletion, and an answer other than the first button ends it. The
    // rows are then deleted by a statement of their own past the dataset, so the list is read
    // again at the end, after a failure as well.
    if (AnyDialog("Ввод ревизии", "Очистить ревизионную ведомость?", "Да(bkYes),!?Нет(bkNo)") != 1) return;
    if (AnyDialog("Удаление всех записей", "Действительно удалить все записи?", "Да(bkYes),!?Нет(bkNo)") != 1) return;
    try {
        if (!ClearRevisionRows(*Shop, IdRevision, IdRevKom)) {
            ShowWarning(kRevisionClosedElsewhere);
            SetViewOnly(true);
        }
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    QueryOpen();
}

void TfrmRevisionLabel::btnMakeListClick() {
    if (ViewOnly || !Shop || !Service) return;
    // The answer is the number of the button, and the extra button of a partial revision shifts
    // the rest: 1 filter, 2 groups, 3 all goods, 4 no. For a full one it is 1 filter, 2 all goods,
    // 3 no.
    const int answer = AnyDialog("Ввод ревизии", "Сформировать список товаров ?",
                                 Partial ? "!По фильтру,Выборочно(bkYes),Все товары(bkYes),?Нет(bkNo)"
                                         : "!По фильтру,Все товары(bkYes),?Нет(bkNo)");
    const bool byFilter = answer == 1;
    const bool byGroups = Partial && answer == 2;
    // Lets 1 to 3 pass for a partial revision and 1 to 2 for a full one; "no" and other results
    // end here.
    if (answer < 1 || answer >= (Partial ? 4 : 3)) return;
    // The section's categories restrict the list only when goods are kept
    // by category of the section.
    const std::string sectionCategories = SectionCategories;
    TRevisionListRequest r;
    if (byFilter) {
        std::string description;
        // A cancelled dialog and an empty filter both end the action, as an empty filter would add
        // the goods without a limit.
        if (!ShowLabelFilterDialog(r.Filter, description, "Kart", PriceField, sectionCategories) || r.Filter.Empty())
            return;
    }
    r.IdRev = IdRevision;
    r.IdRevKom = IdRevKom;
    r.IdSection = IdSection;
    r.IdShop = IdShop;
    r.PriceField = PriceField;
    r.DateDoc = DateDoc;
    r.Recipe = RecipeMode;
    r.LargeUnits = LargeUnits;
    // The groups of the revision are used only when they hold at least one numeric id. Otherwise
    // the categories of the section apply, and these may be empty, which means no limit.
    r.Categories = byGroups && !idList(Groups).empty() ? Groups : sectionCategories;
    TcsCommonSetting& s = *Shop->csCommonSetting;
    r.OnlyNotZero = s.ReadBool("РЕВИЗИЯ", "AUTOADD_ONLY_NOTZEROLABEL", true,
                               "При автоформир. списка добавлять товары в наличии");
    r.RedLabel = s.ReadBool("РЕВИЗИЯ", "AUTOADD_RED_LABEL", true,
                            "При автоформир. списка добавлять излишки (минусовые остатки)");
    r.AutoWriteKoltek = s.ReadBool("РЕВИЗИЯ", "AutoWriteKoltek", true,
                                   "При формировании списка в ревизии проставлять текущее количество");
    // One statement makes the list: the window shows that it runs, it has
    // nothing to count.
    TProgressForm progress;
    progress.Caption = "Формирование списка ревизии";
    progress.Msg = "Обработано %D строк из %D ";
    progress.Show();
    if (Shop->User) Shop->User->WriteDocAction(0, IdRevision, 1, "Revision", "Автоформирование списка ТМЦ", 0);
    try {
        MakeRevisionList(*Shop, r);
    } catch (const std::exception& e) {
        ShowError(e.what());
        // A closed revision is told from other errors by the text of the exception, which
        // MakeRevisionList throws with this constant.
        if (std::string(e.what()) == kRevisionClosedElsewhere) SetViewOnly(true);
    }
    // The new rows show with the search cleared, or else the filter off.
    if (!Trim(edtSearch->text()).empty()) {
        // Setting the text fires OnChange, which also drops the filter and the scan code and reads
        // the rows.
        edtSearch->setText("");
    } else {
        FilterOffClick();
    }
    progress.Close();
}

void TfrmRevisionLabel::itemChangeKomClick() {
    // A sheet without a commission has nothing to choose; it just reads its rows and caption
    // again.
    if (IdRevKom > 0 && Shop) {
        auto* w = ui::app().createForm<TfrmSprEditForm>("frmRevKomChoose");
        w->created();
        w->TableName = "RevKomissionSprList";
        w->ChooseMode = true;
        w->setCaption("Ревизионные комиссии");
        w->qSpr.SetDatabaseName(Shop->DatabaseName());
        w->qSpr.SetSqlText("select * from RevKomissionSprList where IdSection = :IdSection order by Name");
        w->qSpr.ParamByName("IdSection")->set(IdSection);
        w->qSpr.open();
        w->qSpr.locate("ID", db::Value(IdRevKom));
        w->grd->ClearColumns();
        TcsColumn* c = w->grd->CreateColumn();
        c->SetFieldName("NAME");
        c->setTitle("Наименование");
        c->setWidth(300);
        if (w->showModal() == ui::mr::Ok && w->CurrentId() > 0) {
            // The id, the caption text and the groups change together. QueryOpen below then shows
            // the rows of the new commission, as the id is a parameter of the query; a cancelled
            // choice leaves the three as they were.
            IdRevKom = w->CurrentId();
            KomText = Trim(w->qSpr.fieldByName("NAME").asString());
            Groups = Trim(w->qSpr.fieldByName("LABELGRUPS").asString());
        }
        // The name is given up before the release, as OpenRevisionSheet creates its chooser under
        // the same name.
        w->setName("");
        w->release();
    }
    QueryOpen();
    setCaptionText();
}

TfrmRevisionLabel* RevisionSheetOf(int IdRev) {
    auto it = openSheets().find(IdRev);
    return it == openSheets().end() ? nullptr : it->second.get();
}

// Works out the price field, the price group and the commission from the current row of the
// register, then creates the sheet or takes the open one and fills it in. Null means that no sheet
// was opened: the row has no id, a partial revision has no groups, or the user left the choice of
// a commission.
TfrmRevisionLabel* OpenRevisionSheet(TfrmRevision& Register, bool ReadOnly) {
    TShop& shop = *Register.Shop;
    db::DataSet& rev = Register.qRevision;
    const int id = db::intOf(rev, "ID");
    if (id <= 0) return nullptr;
    const bool partial = db::intOf(rev, "ISPARTIAL") == 1;
    const int nPrice = db::intOf(rev, "NPRICE");
    const int revShop = db::intOf(rev, "IDSHOP");
    const TDateTime date = rev["DATEDOC"].isNull() ? TDateTime() : rev["DATEDOC"].asDateTime();
    const std::string groups = Trim(rev["LABELGRUPS"].asString());
    const db::Value sectionValue = SelectOneValue(shop.DatabaseName(), "SELECT LabelCategories FROM CommonSpr WHERE Id = :Id",
                                                  {{"Id", db::Value(Register.IdSection)}});
    const std::string sectionCategories = sectionValue.isNull() ? "" : Trim(sectionValue.asString());
    // The price of the count and the group whose prices it is.
    std::string priceField;
    int idShop = Register.IdShopCena;
    if (Register.PriceGroup.KindCena != 0) {
        // NPRICE 3 gives CENAPRICE3, 0 gives LASTCENA_P and -1 gives the field named in the
        // revision settings. These are the positions that the price box of the header card stores.
        priceField = nPrice >= 1 ? "CENAPRICE" + std::to_string(nPrice)
                     : nPrice == 0 ? "LASTCENA_P"
                                   : Register.Service->FIELD_CENA;
        if (revShop > 0) idShop = revShop;
    } else {
        // A group without price columns values the count at its accounting
        // price unless it names a field of its own, never at nothing.
        priceField = Trim(Register.PriceGroup.FieldCena).empty() ? std::string("CENA_R")
                                                                 : Trim(Register.PriceGroup.FieldCena);
    }
    int decimals = 2;
    const TPriceListSetting& prices = shop.PriceSetting(idShop);
    // Two decimals are the default; a price column brings its own rounding. The upper bound
    // matters when the group has fewer columns now than the stored number.
    if (nPrice >= 1 && nPrice <= int(prices.PriceNames.size())) decimals = prices.GetPriceColumnRound(nPrice);
    int idRevKom = 0;
    std::string komText = "Выборочная ревизия", sheetGroups = groups;
    // A partial revision is defined by its groups and has no commission, so its rows carry
    // IdRevKom 0. A full one takes the groups of the chosen commission, or the categories of the
    // section when the section has no commissions.
    if (partial) {
        if (groups.empty()) {
            ShowInfo("Введите перечень групп для проведения ревизии");
            return nullptr;
        }
    } else {
        komText.clear();
        sheetGroups = sectionCategories;
        const TSelectedRows koms = SelectRows(shop.DatabaseName(),
                                              "select * from RevKomissionSprList where IdSection = :IdSection order by Name",
                                              {{"IdSection", db::Value(Register.IdSection)}});
        if (!koms.Empty()) {
            auto* w = ui::app().createForm<TfrmSprEditForm>("frmRevKomChoose");
            w->created();
            w->TableName = "RevKomissionSprList";
            w->ChooseMode = true;
            w->setCaption("Ревизионные комиссии");
            w->qSpr.SetDatabaseName(shop.DatabaseName());
            w->qSpr.SetSqlText("select * from RevKomissionSprList where IdSection = :IdSection order by Name");
            w->qSpr.ParamByName("IdSection")->set(Register.IdSection);
            w->qSpr.open();
            w->grd->ClearColumns();
            TcsColumn* c = w->grd->CreateColumn();
            c->SetFieldName("NAME");
            c->setTitle("Наименование");
            c->setWidth(300);
            const bool chosen = w->showModal() == ui::mr::Ok && w->CurrentId() > 0;
            if (chosen) {
                idRevKom = w->CurrentId();
                komText = Trim(w->qSpr.fieldByName("NAME").asString());
                sheetGroups = Trim(w->qSpr.fieldByName("LABELGRUPS").asString());
            }
            // The values are read before this point, because the chooser cannot be used after its
            // release.
            w->setName("");
            w->release();
            if (!chosen) return nullptr;
        }
    }
    const auto wait = ShowWaitMessage("Ининциализация формы");
    TfrmRevisionLabel* sheet = nullptr;
    // An open sheet of the same revision is used again and gets the new values, so the two cannot
    // edit the same rows side by side.
    if (auto it = openSheets().find(id); it != openSheets().end()) sheet = it->second.get();
    if (!sheet) {
        sheet = ui::app().createForm<TfrmRevisionLabel>("frmRevisionLabel_" + std::to_string(id));
        openSheets()[id] = sheet;
    }
    // These values have to be in place before the sheet is shown, because FormShow builds the
    // modes, the columns and the query from them.
    sheet->Shop = &shop;
    sheet->Service = Register.Service.get();
    sheet->IdRevision = id;
    sheet->IdRevKom = idRevKom;
    sheet->DateDoc = date;
    sheet->IdSection = Register.IdSection;
    sheet->IdTypeOper = Register.IdTypeOper;
    sheet->NameSection = Register.NameSection;
    sheet->NumberText = "№ " + Trim(rev["NDOC"].asString()) + " от " + FormatDateTime("dd.mm.yyyy", date);
    sheet->KomText = komText;
    sheet->Groups = sheetGroups;
    sheet->Partial = partial;
    sheet->ByCell = db::intOf(rev, "ISKARTBYCELL") == 1;
    sheet->PriceField = priceField;
    sheet->IdShop = idShop;
    sheet->MoneyDecimals = decimals;
    sheet->ViewOnly = ReadOnly;
    // A visible sheet is set up again by a direct call, so that it takes the new commission, price
    // and mode; for a hidden one show() leads there through OnShow.
    if (sheet->visible()) sheet->FormShow();
    else sheet->show();
    wait->HideMessage();
    return sheet;
}
