/*
 * Builds and runs the document register window: a read-only list of documents of one kind, or of
 * one operation and side, with filters, marks, sums, search and barcode lookup. MakeReestrWindow
 * copies a setup into the form and calls ReestrInit, which settles rights, user columns, script
 * conditions and layout before InitQuery composes the statement and OpenQuery runs it. Whatever
 * changes the list afterwards changes Filter or the sort, then goes through InitQuery and
 * OpenQuery again with scrollHooked_ off, and finally calls QueryReestrAfterScroll by hand to
 * bring the panels up to date. The functions before the form work on plain inputs and decide what
 * the rights and the current row allow. Marks report to afterInsert and beforeUnInsert, which keep
 * running totals for the bottom panel.
 */
#include "documents/Reestr.h"

#include "documents/ShopDocChain.h"
#include "equipment/ShopKKM.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "documents/ReestrCommands.h"
#include "documents/ReestrFiltr.h"
#include "documents/ShopDoc.h"
#include "platform/db/FieldReaders.h"
#include "platform/os/NameValue.h"
#include "reports/csInterpretator.h"
#include "platform/value/FieldText.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Components.h"
#include "platform/ui/HelpContext.h"
#include "goods/ShopLabel.h"
#include "trade/core/Shop.h"
#include "ui/base/Prompts.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/GridSettingStore.h"
#include "ui/base/WindowHelpers.h"
#include "ui/grids/GridGroupSummary.h"
#include "trade/core/ShopSmallServices.h"
#include "ui/grids/qxDbGrid.h"
#include "userfields/UserFieldsInfo.h"
#include "userfields/csControlsFromBase.h"
#include "users/User.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qx::ui;

namespace {


std::string mainCaption() { return app().mainForm() ? app().mainForm()->caption() : std::string("Кваксел"); }

// Null until the main shop exists. The two readers below then fall back to the caller's default,
// so settings can be asked for at any stage.
TcsCommonSetting* settings() { return MainShop ? MainShop->csCommonSetting : nullptr; }

bool settingFlag(const char* Section, const char* Name, bool Default, const char* Caption) {
    TcsCommonSetting* s = settings();
    return s ? s->ReadBool(Section, Name, Default, Caption) : Default;
}

// The text starts out as Default, so without a settings store the caller gets exactly what it
// passed in.
std::string settingText(const char* Section, const char* Name, const char* Default, const char* Caption) {
    std::string v = Default;
    if (TcsCommonSetting* s = settings()) s->ReadString(Section, Name, v, Default, Caption);
    return v;
}

// Keeps the first ten characters of the date parameter's text, the length of a date such as
// 2024-03-05, so the time of day stays out of the filter caption.
std::string reestrDateText(TDateTime d) {
    const qx::db::Value v = DateParam(d);
    return v.asString().substr(0, 10);
}

// Fixed-length texts come padded with blanks.
std::string fieldText(const qx::db::DataSet& ds, std::string_view name) { return TrimRight(qx::db::textOf(ds, name)); }

using qx::db::floatOf;
using qx::db::intOf;

// A missing column and a null both count as zero, so sums can be taken whichever columns the list
// has. A Currency field is taken as its scaled integer (four decimals, 12.3456 is 123456) and does
// not pass through double; fields of other types do.
Currency fieldMoney(const qx::db::DataSet& ds, std::string_view name) {
    const qx::db::Field* f = ds.findField(name);
    if (!f || f->isNull()) return {};
    if (f->type() == qx::db::FieldType::Currency) return Currency::fromRaw(f->asCurrency());
    return Currency::fromDouble(f->asFloat());
}

// Collects both sides of the current row for the Vid, NameType and NameSpr texts. It reads
// whichever row the data set stands on, so it has to be called while that row is being drawn.
TReestrRowSides sidesOf(const qx::db::DataSet& ds) {
    return {intOf(ds, "IdType1"), intOf(ds, "IdType2"), fieldText(ds, "NameType1"), fieldText(ds, "NameType2"),
            fieldText(ds, "NameSpr1"), fieldText(ds, "NameSpr2")};
}

} // namespace

// ---------------------------------------------------------------------------
// Rights and menu

bool OpensAtLastRecord(std::string_view FirstSortField) {
    // Compares just the text before the first blank, in upper case: "main.DateDoc asc" becomes
    // MAIN.DATEDOC and gives true, "NameSpr1" gives false. Without a blank the whole text is
    // compared, and an empty sort gives false.
    const std::string field = UpperCaseRus(Trim(std::string(FirstSortField)));
    const std::string name = field.substr(0, field.find(' '));
    return name == "DATEDOC" || name == "MAIN.DATEDOC";
}

// Turns numbered rights into the flags the window works with. With no HasRight function each code
// counts as not granted. RestrictChangeDoc takes away edit, insert and delete whatever the user
// holds, and leaves the other flags alone.
TReestrRights ReestrCheckUserRights(const TReestrRightsInput& In) {
    auto has = [&](int code) { return In.HasRight && In.HasRight(code); };
    TReestrRights r;
    r.Edit = (has(1) || has(27)) && !In.RestrictChangeDoc;
    r.Insert = has(2) && !In.RestrictChangeDoc;
    r.Delete = has(3) && !In.RestrictChangeDoc;
    r.Status = has(4) || has(17) || has(18);
    r.CloseDoc = has(5) || has(6);
    r.Pay = has(7);
    r.PayAllocate = has(8);
    r.RecalcPrice1 = has(9);
    r.RecalcPrice2 = has(10);
    r.ShowClosed = has(13);
    r.InsSumma = has(14);
    // Stricter than InsSumma, which needs code 14 alone. In a register of one kind that uses
    // neither of its two prices the sums stay hidden even from a user with that right.
    r.ShowSums = has(14) && (!In.IsKind || In.KindUseCena);
    r.PrintChek = has(16);
    // This flag works the other way round: printing is allowed unless the setting that puts it
    // under rights is on and code 24 is missing. With the setting off the code is not asked for.
    r.Print = !(In.UseRightsOnPrint && !has(24));
    r.Budget = has(28) && In.IsUseBudget;
    r.InputAlcohol = has(30);
    return r;
}

// Visibility of the commands that depend on the current row's kind, keyed by component name. It is
// a pure function of its input, and entries further down read entries set above them, so the order
// of the lines matters.
std::map<std::string, bool> ReestrScrollVisibility(const TReestrScrollInput& In) {
    auto has = [&](int code) { return In.HasRight && In.HasRight(code); };
    const bool kind = In.Kind > 0;
    const bool incoming = In.TypeMove == "+";
    std::map<std::string, bool> v;
    v["itemAutoCloseInvoice"] = In.IsInvoice && In.HasAutoCloseRight;
    v["itemCloseInvoice"] = v["itemMakeOutInvoice"] = In.IsInvoice;
    v["miMakeStorehouseIn"] = v["btnMakeStoreHouseIn"] = (In.IsInvoice || incoming) && has(29) && In.UseStoreHouse;
    // An order needs both right 25 and the storehouse setting. An incoming document needs just the
    // right.
    v["miMakeStorehouseOrders"] = v["btnMakeStoreHouseOrders"] =
        In.IsInvoice ? has(25) && In.UseStoreHouse : incoming && has(25);
    v["miMakeDocOutByIn"] = incoming && !In.IsInvoice && has(26) && In.UseStoreHouse;
    // Parent of the two commands before it: shown for an order, or for an incoming document when
    // at least one of them is visible. It has to be worked out after they are.
    v["itemInvoice"] = In.IsInvoice || (incoming && (v["miMakeStorehouseOrders"] || v["miMakeDocOutByIn"]));
    // Starts hidden. Whether an order can be opened again depends on its quantities, which
    // ReestrPopupItems looks at under the same key.
    v["itemOpenInvoice"] = false;
    v["itemPrintChek"] = In.CashConnected && kind && In.IsKKM > 0;
    return v;
}

// Look of the popup items that depend on marks and on the current row. Each entry holds
// visibility, enabled state and caption; an empty caption is given where the code has no text of
// its own for the item.
std::map<std::string, TMenuItemLook> ReestrPopupItems(const TReestrPopupInput& In) {
    std::map<std::string, TMenuItemLook> v;
    // Packet deletion works on the marks: without any it is not offered.
    const bool packet = In.Marked > 0 && In.DeleteRight;
    v["itemPacketDelDoc"] = {packet, packet, {}};
    // The status item says where the current document goes.
    std::string status = "Изменение статуса документа";
    // Status 0 offers the change to 1 and status 1 the change back to 0. Any other status, or an
    // empty list, keeps the general wording.
    if (In.HasRow && In.Status == 0) status = "Изменение статуса документа на <Чистовик>";
    else if (In.HasRow && In.Status == 1) status = "Изменение статуса документа на <Черновик>";
    v["itemStatus"] = {In.StatusRight, In.StatusRight, status};
    // An order is opened again only when nothing of it is left open: what
    // was ordered is covered by what was shipped and what was dropped.
    const auto thousandths = [](double q) { return std::llround(q * 1000); };
    // Quantities are compared as whole thousandths because sums of doubles drift: 0.7 + 0.1 comes
    // out just below 0.8, yet both sides become 800 and the order counts as covered. With 10
    // ordered, 2.5 dropped and 7 shipped it is 10000 against 9500, so the item stays hidden.
    const bool reopen = In.HasRow && In.OrderItems && In.CanOpenInvoices &&
                        thousandths(In.KolInvoice) <= thousandths(In.KolNoActual + In.KolInvoiceOut);
    v["itemOpenInvoice"] = {reopen, reopen, {}};
    return v;
}

// ---------------------------------------------------------------------------
// The window

TfrmReestr::TfrmReestr(Component* owner) : TFormKart(owner) {
    // The constructor only builds controls and handlers. The kind, operation and sign are assigned
    // afterwards by MakeReestrWindow, so anything that depends on them belongs in ReestrInit.
    setCaption("Реестр документов");
    setClientSize(1000, 600);
    setKeyPreview(true);
    QueryReestr.SetDatabaseName(MainConnectionName);
    // The list is a read-only view. UpdateCurrentRecord lifts this for a moment to refresh one row
    // in memory and puts it back.
    QueryReestr.setReadOnly(true);
    datReestr.setDataSet(&QueryReestr);
    // The question for an id is a replaceable function, and its answer goes to BarCodeEvent as
    // text. An answer of 0 changes nothing there.
    AskDocumentId = []() -> std::optional<std::string> {
        const int id = InputIntegerDialog("Считайте штрихкод или введите Id документа", "Id документа", 0);
        return std::to_string(id);
    };
    // Without a main shop or a logged-in user the answer is no, so the commands that rest on a
    // right stay locked.
    HasRight = [](int Key, int Code) { return MainShop && MainShop->User && MainShop->User->HasRight(Key, Code); };

    nav = add<TShopNavigator>("nav");
    nav->setAlign(Align::Top);
    nav->SetDataSource(&datReestr);
    // The list itself is never edited: new, edit, copy and delete open the
    // document form or run the register's commands, as the rights allow.
    nav->DontLookCanModify = true;
    nav->OnBtnExit = [this](Component*) { close(); };
    nav->OnBtnRefresh = [this](Component*) { navBtnRefresh(); };
    nav->OnBtnFilter = [this](Component*) { ButtonFilterClick(); };
    nav->OnBtnFilterOff = [this](Component*) { ButtonFilterOffClick(); };
    nav->OnBtnGridMode = [this](Component*) { navBtnGridMode(); };
    // Adds the grid-mode button to those the navigator already shows; its pressed state is kept by
    // navBtnGridMode.
    nav->SetVisibleButtons(nav->VisibleButtons() | NavBit(nbGridMode1));
    nav->Buttons(nbGridMode1)->setStyle(ToolButton::Style::Check);
    buildFilterBar();
    buildInfoPanels();

    pnlBottom = add<Panel>("pnlBottom");
    pnlBottom->setAlign(Align::Bottom);
    pnlBottom->setBounds(0, 560, 1000, 40);
    pnlBottom->setVisible(false);
    edtContextSearch = pnlBottom->add<Edit>("edtContextSearch");
    edtContextSearch->setBounds(4, 8, 300, 24);
    edtContextSearch->setVisible(false);
    edtContextSearch->OnChange = [this](Component*) { ContextSearch(edtContextSearch->text()); };
    // Left, the fragment edit hides itself once the focus has moved on.
    edtContextSearch->OnExit = [this](Component*) {
        // When the exit event arrives the new focus may not be settled, so the check is posted to
        // run later. The window can be gone by then; the watch gives null in that case and nothing
        // is touched.
        qx::ui::Watch<TfrmReestr> self(this);
        app().post([self] {
            if (TfrmReestr* w = self.get(); w && w->activeControl() != w->edtContextSearch) {
                w->edtContextSearch->setVisible(false);
                w->RefreshInsertPanel();
            }
        });
    };
    pnlMarks = pnlBottom->add<Panel>("pnlMarks");
    pnlMarks->setBounds(310, 2, 500, 36);
    pnlMarks->setVisible(false);
    auto* lbl = pnlMarks->add<Label>("lblInsCaption");
    lbl->setCaption("Отмечено документов");
    lbl->setBounds(4, 10, 140, 16);
    lblInsCount = pnlMarks->add<Label>("lblInsCount");
    lblInsCount->setBounds(146, 10, 40, 16);
    auto* lbl2 = pnlMarks->add<Label>("lblInsSummaCaption");
    lbl2->setCaption("на сумму");
    lbl2->setBounds(190, 10, 60, 16);
    lblInsSumma = pnlMarks->add<Label>("lblInsSumma");
    lblInsSumma->setBounds(252, 10, 120, 16);
    lblInsSummaV = pnlMarks->add<Label>("lblInsSummaV");
    lblInsSummaV->setBounds(374, 10, 120, 16);
    lblSumFields = pnlBottom->add<Label>("lblSumFields");
    lblSumFields->setBounds(814, 10, 180, 16);
    lblSumFields->setVisible(false);

    grd = add<TqxDBGrid>("grd");
    grd->InitSetting();
    grd->setAlign(Align::Client);
    grd->SetReadOnly(true);
    grd->FieldIDName = "Id";
    grd->setDataSource(&datReestr);
    // Among these are the columns whose text bindDisplayHandlers makes on the client, which the
    // server has nothing to order by. readChains adds the chain state columns to the same list.
    grd->NoSortFields = {"INS", "VID", "STATUSINVOICE", "NAMESPR", "NAMESPR0", "NAMETYPE", "NAMETYPE0",
                         "SUMMAALL", "FULLSTRING", "K_ALL"};
    grd->Highlight = settingFlag("ИНТЕРФЕЙС", "UseRecordFont", false, "Использовать <Шрифт для записи> в таблицах");
    // A new sort rebuilds the text from its parts, so that the joins the
    // sort needs (the kind's name) come with it.
    grd->OnSort = [this](qx::db::Field*, const std::string&, std::string& Sql, bool& Allow) {
        if (!Allow) return;
        // False keeps the filter held in memory; reading the file here would throw away a filter
        // set since. The text just stored in the query is handed back to the grid as the sorted
        // statement.
        InitQuery(false);
        Sql = QueryReestr.SqlText();
    };
    nav->Grid = grd;

    Marks = make<TqxInsertRecord>("Marks");
    Marks->SetFieldId("ID");
    Marks->SetFieldIns("INS");
    Marks->Grid = grd;
    // These two handlers are a pair: what the first adds to the totals for a document, the second
    // takes off again, so a change to the sums kept has to be made in both.
    Marks->OnAfterInsertRecord = [this](int Id) { afterInsert(Id); };
    Marks->OnBeforeUnInsertRecord = [this](int Id) { beforeUnInsert(Id); };
    Marks->OnRefreshInsertPanel = [this](Component*) { RefreshInsertPanel(); };
    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        Marks->GridKeyDown(Key, Shift);
        if (Key == vk::F3 && Shift == shift::None) grd->ShowSortMenu();
    };

    SprPopup = make<PopupMenu>("SprPopup");
    itemSearchMenu = SprPopup->add("Поиск и сортировка");
    itemOrder = itemSearchMenu->add("Сортировка", makeShortCut(vk::F3, shift::None), [this](Component*) { grd->ShowSortMenu(); });
    itemSearch = itemSearchMenu->add("Поиск", makeShortCut(vk::F7, shift::None), [this](Component*) { itemSearchClick(); });
    itemContextSearch = itemSearchMenu->add("Поиск по фрагменту", makeShortCut(vk::F7, shift::Shift),
                                            [this](Component*) { itemContextSearchClick(); });
    itemSearchId = itemSearchMenu->add("Поиск по Id документа", makeShortCut(vk::F7, shift::Ctrl),
                                       [this](Component*) { itemSearchIdClick(); });
    itemFilter = SprPopup->add("Фильтр", 0, [this](Component*) { ButtonFilterClick(); });
    itemFilterOff = SprPopup->add("Снять фильтр", 0, [this](Component*) { ButtonFilterOffClick(); });
    itemFilterBySelected =
        SprPopup->add("Фильтр по отмеченным", 0, [this](Component*) { SetFilterBySelected(!FilterBySelected); });
    // The item is shown or hidden by ReestrInit according to ShowSums, and the key handler below
    // looks at its visibility before running the shortcut.
    itemSum = SprPopup->add("Просуммировать документы", makeShortCut(KeyCode('S'), shift::Ctrl),
                            [this](Component*) { itemSumClick(); });
    grd->setPopupMenu(SprPopup);
    SprPopup->OnPopup = [this](Component*) { SprPopupPopup(); };
    // Created after the grid, the marks and the popup menu, since it is given the whole window to
    // work on.
    Commands = std::make_unique<TReestrCommands>(*this);
    Commands->BuildMenu();
    // A double click views the document, as "Просмотр документа" does.
    grd->SetOnDblClick([this](Component*) {
        if (Commands && CurrentId() > 0) Commands->itemEnterClick();
    });

    // Display handlers sit on the field objects, so they are bound on each opening and not once in
    // the constructor.
    QueryReestr.afterOpen = [this](qx::db::DataSet&) { QueryReestrAfterOpen(); };
    // The flag lets InitQuery and OpenQuery run without the panels following each intermediate
    // row. Code that clears it must set it again and then call QueryReestrAfterScroll itself.
    QueryReestr.afterScroll = [this](qx::db::DataSet&) {
        if (scrollHooked_) QueryReestrAfterScroll();
    };
    // Runs only while the keyboard reader holds keys. If no further key arrives, no key event
    // would settle the held ones; the tick does. WedgeTick switches the timer off once nothing is
    // being read.
    wedgeTimer_ = make<Timer>("tmrScanner");
    wedgeTimer_->setInterval(35);
    wedgeTimer_->setEnabled(false);
    wedgeTimer_->OnTimer = [this](Component*) { WedgeTick(double(app().nowMs())); };
    // A digit may be the start of a keyboard scanner's code: it is held
    // until the next keys show whether a person or a scanner typed.
    OnKeyPress = [this](Component*, char32_t& Ch) {
        // Typing into the fragment search or the filter bar is a person's.
        bool typing = activeControl() == edtContextSearch;
        // Walks up through the parents, so the focus in a control nested anywhere inside the
        // filter bar counts as typing.
        for (Control* c = activeControl(); c && !typing; c = c->parent()) typing = c == barAutoFilter;
        // A code whose reading has already begun is carried on even when the focus is in a typing
        // field; otherwise its tail would end up there as text.
        if (typing && !wedge_.Reading()) return;
        const bool digit = Ch >= U'0' && Ch <= U'9';
        // Digits alone can start a code. Enter counts as its end only while one is being read, so
        // a plain Enter still reaches the grid.
        if (!digit && !(wedge_.Reading() && Ch == U'\r')) return;
        if (WedgeKeyUp(Ch, double(app().nowMs()))) {
            // Zero swallows the key. It is not lost: replayKeys hands it on if a person turns out
            // to have typed it.
            Ch = 0;
            if (wedge_.Reading()) wedgeTimer_->setEnabled(true);
        }
    };
    OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        // The form's shortcuts work wherever the focus is.
        if (Key == vk::F7 && Shift == shift::None) {
            itemSearchClick();
            // The key is handed back as 0 after each shortcut, so that it is not carried out a
            // second time further along.
            Key = 0;
        } else if (Key == vk::F7 && Shift == shift::Shift) {
            itemContextSearchClick();
            Key = 0;
        } else if (Key == vk::F7 && Shift == shift::Ctrl) {
            itemSearchIdClick();
            Key = 0;
        } else if (Key == KeyCode('S') && Shift == shift::Ctrl && itemSum->visible()) {
            itemSumClick();
            Key = 0;
        }
    };
    OnDestroy = [this](Component*) { saveGridLayout(); };
    OnClose = [this](Component*, CloseAction& Action) {
        // Closing frees the window. It is set before the filter is saved, so a failure while
        // saving is reported but does not stop the closing.
        Action = CloseAction::Free;
        try {
            // The filter has to be written before the query is closed: WriteFiltrToFile deletes
            // the old files first and, with a closed list and no question on opening, returns
            // without writing new ones.
            if (settingFlag("РЕЕСТРЫ_ДОКУМЕНТОВ", "RememberFiltrOnReestr", false,
                            "Запоминать фильтр в реестрах документов"))
                WriteFiltrToFile();
            QueryReestr.close();
        } catch (const std::exception& e) {
            ReportError("TfrmReestr", "FormClose", std::string("Запись параметров: ") + e.what(), true);
        }
    };
}

// FilterForm gives null once the dialog is gone by other means, so it is not freed twice.
TfrmReestr::~TfrmReestr() {
    QueryReestr.close();
    // The dialog lives as long as its register.
    if (TfrmReestrFiltr* f = FilterForm.get()) f->free();
}

bool TfrmReestr::closeQuery() { return TFormKart::closeQuery(); }

// Returns 0 for a closed or empty list. Callers therefore test for an id above zero before they
// act on a document.
int TfrmReestr::CurrentId() const {
    if (!QueryReestr.active() || QueryReestr.isEmpty()) return 0;
    return intOf(QueryReestr, "Id");
}

// Keeps the member and the report variable in step, so assign the id through here. The rights are
// looked up by this id, which means it must be set before CheckUserRights runs.
void TfrmReestr::SetIdReestr(int Id) {
    IdReestr = Id;
    ReportVariables().Set("IdReestr", Variant(int64_t(Id)));
}

// Reads the rights for IdReestr and spreads them over the form's flags and buttons. ReestrInit has
// to call it before it fills BaseInput, because ShowClosed goes into the list's base condition.
void TfrmReestr::CheckUserRights() {
    TReestrRightsInput in;
    in.HasRight = [this](int code) { return HasRight && HasRight(IdReestr, code); };
    in.RestrictChangeDoc = RestrictChangeDoc;
    in.IsKind = IdMoves > 0;
    in.KindUseCena = Move.UseCena1 || Move.UseCena2;
    in.UseRightsOnPrint = settingFlag("ИНТЕРФЕЙС", "UseRightsOnPrint", false, "Использовать права на печать");
    in.IsUseBudget = settingFlag("БЮДЖЕТИРОВАНИЕ", "ISUSEBUDGET", false, "Использовать бюджетирование");
    Rights = ReestrCheckUserRights(in);
    ShowClosed = Rights.ShowClosed;
    ShowSums = Rights.ShowSums;
    nav->Buttons(nbEdit1)->SetLocked(!Rights.Edit);
    nav->Buttons(nbInsert1)->SetLocked(!Rights.Insert);
    // Copying makes a new document, so it follows the insert right; Excel export follows the print
    // right in the same way.
    nav->Buttons(nbCopy1)->SetLocked(!Rights.Insert);
    nav->Buttons(nbDelete1)->SetLocked(!Rights.Delete);
    nav->Buttons(nbPrint1)->SetLocked(!Rights.Print);
    nav->Buttons(nbExcel1)->SetLocked(!Rights.Print);
    // The labels with the marked sums depend on InsSumma, not on ShowSums. RefreshInsertPanel
    // checks the same right again when it shows the foreign-currency sum.
    lblInsSumma->setVisible(Rights.InsSumma);
    lblInsSummaV->setVisible(Rights.InsSumma);
}

// Reads the document chains named in the kind's comma list, adds their commands to the popup menu
// and collects the state columns. MakeColumns, InitQuery and bindDisplayHandlers use what is
// gathered here, so it runs before them.
void TfrmReestr::readChains() {
    ChainColumns.clear();
    ChainStates.clear();
    if (IdMoves <= 0 || Trim(Move.DocChainList).empty()) return;
    const TSqlCondition in = SQLWhereFromCommaString(Move.DocChainList, "Id");
    if (in.Empty()) return;
    const TSelectedRows rows = SelectRows(MainConnectionName,
                                          "select * from DocChainList \nwhere Status >= 0 and " + in.Text +
                                              "\norder by Name",
                                          in.Params);
    if (rows.Empty()) return;
    // The chains stand apart from the commands after the first ones.
    MenuItem& root = SprPopup->items();
    // Position 15, or the end of a shorter menu: with 12 entries the separator goes to 12 and the
    // submenu to 13.
    const int at = std::min(15, root.count());
    root.insert(at, "-");
    MenuItem* chains = root.insert(at + 1, "Цепочки документов");
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        // The id is copied into the menu handlers, which run long after the row set read here is
        // gone.
        const int id = static_cast<int>(rows.Field(i, "Id").asInt64());
        // A column the table does not have reads as an empty text, which below means that the
        // command or column is not wanted.
        auto text = [&](const char* c) { return rows.IndexOf(c) < 0 ? std::string() : Trim(rows.Field(i, c).asString()); };
        if (!text("NoteItem").empty())
            chains->add(text("NoteItem"), textToShortCut(text("ShortCutItem")), [this, id](Component*) { runChain(id, false); })
                ->setName("DocChain_" + std::to_string(id));
        if (!text("NoteItemDel").empty())
            chains
                ->add(text("NoteItemDel"), textToShortCut(text("ShortCutItemDel")),
                      [this, id](Component*) { runChain(id, true); })
                ->setName("DocChainDel_" + std::to_string(id));
        // Such a chain keeps its menu commands but gets no state column.
        if (text("NoteColumnState").empty()) continue;
        std::vector<std::string> states;
        std::stringstream ss(text("NoteState"));
        for (std::string s; std::getline(ss, s, ',');) states.push_back(s);
        // Exactly three captions are required. A text that ends in a comma yields no empty last
        // part, so "a,b," counts as two and is refused with a message; the chain then has its
        // commands but no column.
        if (states.size() != 3) {
            ShowError("Неправильно задана \"Подпись к статусу документа\" \r для цепочки документов " + text("Name") +
                      "\r" + " (количество элементов должно быть 3)");
            continue;
        }
        // The column list and the captions are filled together. bindDisplayHandlers looks the
        // captions up by chain id for each column listed.
        ChainColumns.push_back(TReestrChainColumn{id, text("NoteColumnState")});
        ChainStates[id] = states;
        grd->NoSortFields.push_back("CHAINSTATE_" + std::to_string(id));
    }
}

// Works on the marked documents, or on the current one when nothing is marked. The list is passed
// as text with a trailing comma, such as "12,15,".
void TfrmReestr::runChain(int IdChain, bool Delete) {
    if (!MainShop || !MainShop->ShopDocChain) return;
    std::vector<std::string> ids = Marks->Marks();
    if (ids.empty() && CurrentId() > 0) ids.push_back(std::to_string(CurrentId()));
    if (ids.empty()) return;
    std::string list;
    for (const std::string& id : ids) list += id + ",";
    TShopDocChain& chain = *MainShop->ShopDocChain;
    // Deletion takes the list whatever its length. For making, a single document goes to
    // MakeDocAndEdit and several go to MakeDocs together.
    if (Delete) chain.DeleteDocs(IdChain, list);
    else if (ids.size() == 1) chain.MakeDocAndEdit(IdChain, std::atoi(ids.front().c_str()));
    else chain.MakeDocs(IdChain, list);
    navBtnRefresh();
}

// Prepares and opens the register from the fields set by the caller. The order is binding: each
// step reads what earlier ones stored, from the rights id through columns and script to the
// statement. On a cancelled filter dialog it leaves Opened false and the list closed.
void TfrmReestr::ReestrInit() {
    // Opening a large register takes a while: the wait window says what is
    // going on and goes when the opening ends, however it ends.
    std::unique_ptr<TWaitMessage> wait =
        app().mode() == InteractionMode::Unattended ? nullptr : ShowWaitMessage("Открытие данных");
    auto waitText = [&](std::string_view Text) {
        if (wait) wait->ShowMessage(Text);
    };
    Opened = true;
    // Both flags stay off until the end, so the scroll handler does nothing while columns, panels
    // and query are half built.
    Initialized = false;
    scrollHooked_ = false;
    Marks->UnmarkAll();
    MarkedById.clear();
    // Zeroed after the unmarking, so the totals start from nothing whatever the unmark handler
    // took off.
    MarkedSumma = MarkedSummaAll = Currency();
    MarkedSummaV = 0;
    // The kind's name is worth a column only where the list can mix kinds: no operation at all, or
    // an operation with Has_row set and no single kind chosen.
    ShowMoveName = Oper.Id == 0 || (Oper.Has_row > 0 && IdMoves <= 0);
    barListsRead_ = false;
    readChains();
    // A register of an operation takes its caption and rights id by sign: "+" the first set, "-"
    // the second, anything else the general one. With no operation either, the caption and id set
    // by the caller stay.
    if (IdMoves < 1) {
        GoodsRightsId = 0;
        ShowCounterpart = Oper.Type_Spr > 0;
        ShowMarkup = Oper.Has_nacenka;
        if (Oper.Id > 0) {
            const std::string name = Sign == "+" ? Oper.NameReestr1 : Sign == "-" ? Oper.NameReestr2 : Oper.Name;
            setCaption(TrimRight(name) + " (" + mainCaption() + ")");
            SetIdReestr(Sign == "+" ? Oper.IdRights1 : Sign == "-" ? Oper.IdRights2 : Oper.IdRights);
        }
    } else {
        GoodsRightsId = MainShop && MainShop->ShopLabel ? MainShop->ShopLabel->GetGoodsRightsId(Oper.IdShop) : 0;
        // The price-list columns of the kind's group of objects.
        if (MainShop) MainShop->ReadPriceSetting(Move.IdShop);
        ShowCounterpart = true;
        ShowMarkup = Move.UseCena2;
        setCaption(TrimRight(Move.Name) + " (" + mainCaption() + ")");
        // A cash-desk kind: its receipts' default payment kind.
        if (Move.IsKKM > 0 && MainShop) MainShop->Service<TShop_KKM>().ReadMovesPayKind(Move);
        SetIdReestr(Move.IdRights);
        // In a register of one kind the current kind is fixed here. The scroll handler rereads it
        // only in lists that mix kinds.
        CurrentMove = Move;
        ReportVariables().Set("IdShop", Variant(int64_t(Move.IdShop)));
    }
    waitText("Фильтрация данных");
    // Taken while the caption is still free of filter text. Later captions are built from this
    // base, so filter descriptions replace each other and do not pile up.
    CaptionBase = caption() + ". ";
    CheckUserRights();
    BaseInput = {.IdMoves = IdMoves,
                 .Sign = Sign,
                 .IdTypeOper = Oper.Id,
                 .ShowClosed = ShowClosed,
                 .SystemFilter = SystemFilter,
                 .FilterBySubject = MainShop && ShopDocOf(*MainShop).IsFilterBySubject,
                 .FilterByTypeOper = MainShop && ShopDocOf(*MainShop).IsFilterByTypeOper};
    // These three steps depend on each other: loadUserColumns sets IdReestrFields, by which the
    // script is found, and the script may change the conditions in BaseInput from which BaseWhere
    // is then made.
    loadUserColumns();
    RunShowReestrScript();
    BaseWhere = ReestrBaseWhere(BaseInput);

    const std::string profile = MainShop && MainShop->User ? MainShop->User->ProfilePath : std::string();
    // For a window named frmReestr and kind 12 the filter goes to FiltrText_frmReestr_12.FLT.
    // Without a kind the number is left out, so registers of different kinds keep separate
    // filters.
    const std::string base = "FiltrText_" + name() + (IdMoves > 0 ? "_" + std::to_string(IdMoves) : "");
    FilterFileName = (std::filesystem::path(profile) / (base + ".FLT")).string();
    // The parameter file's own name is upper-cased; the folder stays as it
    // is, file names being case-sensitive here.
    std::string param = UpperCaseRus(base + ".TMP");
    // Turns FILTRTEXT_FRMREESTR_12.TMP into FILTRPARAM_FRMREESTR_12.TMP. The loop ends because the
    // replacement does not contain the text searched for.
    for (size_t at; (at = param.find("FILTRTEXT")) != std::string::npos;) param.replace(at, 9, "FILTRPARAM");
    FilterParamFileName = (std::filesystem::path(profile) / param).string();

    if (AskFilterOnOpen) {
        // Reads the stored filter first, so that the dialog opens with the values used last time.
        InitQuery(true);
        // The filter dialog is not covered by the wait window.
        if (wait) wait->HideMessage();
        if (!FilterReestr()) {
            // A cancelled dialog means the register is not wanted. MakeReestrWindow sees the flag
            // and frees the window.
            Opened = false;
            return;
        }
        WriteFiltrToFile();
        waitText("Фильтрация данных");
    }
    loadGridLayout();
    // The layout comes first because its sort goes into the statement. The stored filter is read
    // only when the user was not asked for one just now and no script has run; otherwise Filter
    // stays as it is.
    InitQuery(!AskFilterOnOpen && !ScriptRan);
    // The panels of a kind's sums only with the sums shown; an order's
    // reserve whatever the rights.
    const bool kindSums = IdMoves > 0 && ShowSums;
    pnlBack->setVisible(kindSums && Move.ShowSummaBack);
    pnlSumZ->setVisible(kindSums && Move.UseZatrat > 0);
    pnlNDS->setVisible(kindSums && Move.CalcNDS);
    pnlNP->setVisible(kindSums && Move.UseNP);
    pnlDateInvoice->setVisible(IdMoves > 0 && Move.IsInvoice);
    pnlSummaInvoice->setVisible(IdMoves > 0 && Move.IsInvoice);
    // Has to follow the visibility settings above, since it places only the panels that are
    // visible.
    arrangeInfoPanels();
    itemSum->setVisible(ShowSums);
    itemSum->setEnabled(ShowSums);
    // F1 asks for the help of the register's rights group.
    setHelpContext(*this, IdReestr);
    SetCaptionByFilter();
    // A list by date opens on its newest document; it is read from its end,
    // so that only the last screen comes from the server.
    const bool atLast = OpensAtLastRecord(grd->SortFieldList.empty() ? grd->GetSortFieldName()
                                                                      : grd->SortFieldList.front());
    // Set for this opening alone and taken back right after it, so refreshes and filter changes
    // open the list in the normal way.
    QueryReestr.setOpenAtEnd(atLast);
    OpenQuery();
    QueryReestr.setOpenAtEnd(false);
    if (QueryReestr.active()) {
        if (atLast) QueryReestr.last();
        else QueryReestr.first();
    }
    // The window's place and the filter bar come back as the user left them.
    if (!FormLayout1 && FormLayoutDefaultUser) {
        FormLayout1 = make<TFormLayout>("FormLayout1");
        FormLayout1->SetLayoutName(LayoutKey.empty() ? name() : LayoutKey);
    }
    ShowFilterBar(FormLayout1 && FormLayout1->ReadControlValue("barAutoFilter.Visible") == "True");
    showFilterBarLookups();
    // First the flags, then the explicit call: the scroll handler returns at once while
    // Initialized is false, so the first row's panels would stay empty otherwise.
    Initialized = true;
    scrollHooked_ = true;
    Commands->ReadMenuItemVisible();
    QueryReestrAfterScroll();
}

void TfrmReestr::SprPopupPopup() {
    if (Commands) Commands->SprPopupPopup();
}

// Makes the columns and lays the user's saved widths, order and sort over them. It falls back to
// sorting by document date when no sort is stored.
void TfrmReestr::loadGridLayout() {
    const int user = MainShop && MainShop->User ? MainShop->User->UserId : 0;
    // With layouts switched off the columns are made anew at each call and LayoutUserId is not
    // set, so saveGridLayout has nothing to save.
    if (!TqxDBGrid::UseGridSetting()) {
        grd->SetSortFieldName("DATEDOC");
        MakeColumns();
        return;
    }
    // The layout is kept under the register's rights id, so registers of one
    // rights group share it.
    const std::string key = std::to_string(IdReestr);
    // The same user and the same rights group are already loaded, so changes made in the window
    // since are kept.
    if (LayoutUserId == user && user > 0 && grd->GridOwnerName == key) return;
    // The old layout has to be saved before GridOwnerName changes; afterwards it would be stored
    // under the new register's key.
    if (LayoutUserId > 0) saveGridLayout();
    grd->GridOwnerName = key;
    LayoutUserId = user;
    // Columns must exist before the saved settings are applied to them.
    MakeColumns();
    grd->SetRuntimePropEditor(true);
    grd->LoadUserSetting(LayoutUserId);
    if (grd->GetSortFieldName().empty()) grd->SetSortFieldName("DATEDOC");
}

void TfrmReestr::saveGridLayout() {
    // LayoutUserId stays 0 until a layout has been loaded, so a window that was freed before that
    // does not store an empty one over the user's.
    if (!TqxDBGrid::UseGridSetting() || LayoutUserId <= 0) return;
    try {
        const int profile =
            MainShop && MainShop->User ? MainShop->User->GetUserProfileId(LayoutUserId) : GridProfileUserId;
        grd->SaveUserSetting(LayoutUserId, profile);
    } catch (const std::exception& e) {
        // A layout that cannot be stored never keeps the window open.
        WriteErrorLog(std::string("TfrmReestr.FormDestroy: ") + e.what());
    }
}

// Runs the script attached to the register's field set. It may replace two conditions, the
// register's own and the system filter. ScriptRan afterwards tells ReestrInit whether a script was
// executed, and with it whether the stored filter is read.
void TfrmReestr::RunShowReestrScript() {
    ScriptRan = false;
    if (IdReestrFields <= 0 || !MainConnection) return;
    std::string text;
    try {
        const TSelectedRows r = SelectRows(MainConnectionName, "select OnShowReestrScript from REESTRLISTFIELDS where id = :IdReestr",
                                           {{"IdReestr", qx::db::Value(IdReestrFields)}});
        if (r.Empty() || r.Field(0, "OnShowReestrScript").isNull()) return;
        text = r.Field(0, "OnShowReestrScript").asString();
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("TfrmReestr.RunShowReestrScript: ") + e.what());
        return;
    }
    std::vector<std::string> lines;
    std::stringstream ss(text);
    for (std::string l; std::getline(ss, l);) {
        // Lines may end in CR LF; the CR is cut off and blank lines are dropped, so the test for
        // an empty script below counts real lines.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (!Trim(l).empty()) lines.push_back(l);
    }
    auto word = [](const std::string& l) { return UpperCaseRus(Trim(l)); };
    // A bare BEGIN and END pair counts as no script. END is compared by its beginning, so "END."
    // and "END;" match too.
    if (lines.empty() || (lines.size() == 2 && word(lines[0]) == "BEGIN" && word(lines[1]).rfind("END", 0) == 0)) return;
    TcsInterpretator i;
    // Kept for comparison: the script is given this text and only a different one coming back
    // counts as a change.
    const std::string own = ReestrOwnConditionText(BaseInput);
    i.Variables.Set("FORM.TABLENAME", Variant("MAIN"));
    i.Variables.Set("FORM.IdTypeSpr", Variant(int64_t(0)));
    i.Variables.Set("FORM.IdMove", Variant(int64_t(IdMoves)));
    i.Variables.Set("FORM.IdReestr", Variant(int64_t(IdReestr)));
    i.Variables.Set("FORM.ALIASNAME", Variant("MAIN"));
    i.Variables.Set("FORM.FIRSTFILTERTEXT", Variant(own));
    i.Variables.Set("FORM.SYSTEMFILTERTEXT", Variant(SystemFilter));
    // Set before the run, so a script that fails also counts as having run.
    ScriptRan = true;
    // With errors nothing the script assigned is taken over, and the register opens with its own
    // conditions.
    if (i.RunScript(lines) > 0) {
        if (settingFlag("ИНТЕРФЕЙС", "ShowInterpretateErrors", false, "Показывать ошибки интерпретатора"))
            AnyDialogMemo("Ошибки при выполнении скрипта", i.Errors, "!OK(bkOk)");
        return;
    }
    // What the script gives back stands only as one condition each; the
    // rights and the allowed subjects are added whatever it says.
    const std::string first = Trim(i.Variables.Get("FORM.FIRSTFILTERTEXT").toString());
    const std::string system = Trim(i.Variables.Get("FORM.SYSTEMFILTERTEXT").toString());
    if (first != own) {
        // A refused text is logged and the original condition stays in force.
        if (IsSingleCondition(first)) BaseInput.OwnCondition = first;
        else WriteErrorLog("TfrmReestr.RunShowReestrScript: FORM.FIRSTFILTERTEXT не принят: " + first);
    }
    if (system != SystemFilter) {
        // The system filter may also come back empty, which removes it. The member and its copy in
        // BaseInput are set together because ReestrBaseWhere reads the copy.
        if (system.empty() || IsSingleCondition(system)) SystemFilter = BaseInput.SystemFilter = system;
        else WriteErrorLog("TfrmReestr.RunShowReestrScript: FORM.SYSTEMFILTERTEXT не принят: " + system);
    }
}

// Loads the user-defined columns of the list from up to two field sets: the register's own and the
// one for documents. The lists are emptied first, so a second opening does not double them, and
// IdReestrFields is left set for the script.
void TfrmReestr::loadUserColumns() {
    ExtraColumns.clear();
    ExtensionTables.clear();
    UserFieldLookups.clear();
    UserFieldLinks.clear();
    DisplayFormats.clear();
    CheckBoxFields.clear();
    ListIndexFields.clear();
    ListIndexTexts.clear();
    int first = 0, second = 0;
    if (IdMoves <= 0) {
        // Only "-" takes the second pair; "+" and a register without a sign both take the first.
        first = Sign == "-" ? Oper.IdReestrFields2 : Oper.IdReestrFields1;
        second = Sign == "-" ? Oper.IdReestrFieldsInDoc2 : Oper.IdReestrFieldsInDoc1;
    } else {
        first = Move.IdReestrFields;
        second = Move.IdReestrFieldsInDoc;
    }
    IdReestrFields = first;
    if (first <= 0 && second <= 0) return;
    TSqlCondition c;
    c.Text = "(IdTypeSpr = :IdReestrFields1 OR IdTypeSpr = :IdReestrFields2)";
    // A missing set is passed as -999, so the statement keeps both parameters whichever set is
    // there.
    c.Params = {{"IdReestrFields1", qx::db::Value(first > 0 ? first : -999)},
                {"IdReestrFields2", qx::db::Value(second > 0 ? second : -999)}};
    std::vector<std::string> tables;
    try {
        LoadUserFieldsInfo(&ExtraColumns, nullptr, nullptr, &DisplayFormats, &CheckBoxFields, &ListIndexFields,
                           &ListIndexTexts, &UserFieldLookups, "MAIN", 0, c, nullptr, &tables, "", false);
        // Names from definitions stand in the statement only when the
        // catalogue has them.
        for (const std::string& t : tables) ExtensionTables.push_back(CheckedTableName(*MainConnection, t));
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("TfrmReestr.MakeColumns: ") + e.what());
        // Cleared together after a failure: columns without their table, or the other way round,
        // would give a statement that does not run. The register then opens with its standard
        // columns.
        ExtraColumns.clear();
        ExtensionTables.clear();
        UserFieldLookups.clear();
    }
}

// Gathers captions and options into a plain input, lets MakeReestrColumns decide on the columns
// and carries the result over to the grid. It needs the rights, the chains and the user columns to
// be ready.
void TfrmReestr::MakeColumns() {
    TReestrColumnsInput in;
    in.IdMoves = IdMoves;
    in.Sign = Sign;
    in.HasOper = Oper.Id > 0;
    if (IdMoves > 0) {
        in.KontrAgentName1 = Move.KontrAgentName1;
        in.KontrAgentName2 = Move.KontrAgentName2;
        // The single counterparty caption depends on the direction: the second name for "+", the
        // first for any other sign.
        in.KontrAgentName = Sign == "+" ? Move.KontrAgentName2 : Move.KontrAgentName1;
        in.AnalitName = Move.KontrAgentNameOther;
        in.DateDocCaption = Move.DateDocCaption;
        in.SummaName = Move.SummaName;
        in.SummaNacName = Move.SummaNacName;
        in.SummaAllName = Move.SummaAllName;
    } else {
        in.KontrAgentName = Oper.KontrAgentName;
        in.KontrAgentName1 = Oper.KontrAgentName1;
        in.KontrAgentName2 = Oper.KontrAgentName2;
        in.AnalitName = Oper.AnalitName;
    }
    in.ShowMoveName = ShowMoveName;
    in.ShowCounterpart = ShowCounterpart;
    in.ShowSums = ShowSums;
    in.ShowMarkup = ShowMarkup;
    in.UseBuhState = settingFlag("ГЕНЕРАЦИЯ_ПРОВОДОК", "UseBuhState", false, "Использовать статус проводок");
    in.IsInvoice = IdMoves > 0 && Move.IsInvoice;
    // For this option and the next three it is enough that either the kind or the operation uses
    // it.
    in.UseCurrency = Move.UseCurrency || Oper.UseCurrency;
    in.UsePlat = Move.UsePlat || Oper.UsePlat;
    in.UseSF = Move.UseSF || Oper.UseSF;
    in.UseSrokOpl = Move.UseSrokOpl || Oper.UseSrokOpl;
    in.CalcNDS = Move.CalcNDS;
    in.ShowNDSColumns = settingFlag("РЕЕСТРЫ_ДОКУМЕНТОВ", "isShowNDSColumnInReestr", false,
                                    "Показывать колонки НДС в реестре документов");
    in.UseNP = Move.UseNP;
    in.UseZatrat = Move.UseZatrat;
    in.IsKKM = Move.IsKKM;
    in.ShowSystemPrim = settingFlag("РЕЕСТРЫ_ДОКУМЕНТОВ", "ShowSystemPrim", false, "Показывать системное примечание");
    in.SystemPrimCaption = settingText("РЕЕСТРЫ_ДОКУМЕНТОВ", "SystemPrimCaption", "", "Заголовок системного примечания");
    in.Chains = ChainColumns;
    in.ExtraColumns = ExtraColumns;
    in.UserFieldLookups = UserFieldLookups;
    in.UserFieldLinks = UserFieldLinks;
    in.CheckBoxFields = CheckBoxFields;
    const TReestrColumns cols = MakeReestrColumns(in);
    // Kept for RefreshInsertPanel, which shows these captions in place of the field names.
    SumFieldCaptions = cols.SumFieldCaptions;
    grd->ClearColumns();
    grd->OnDrawCell = nullptr;
    std::vector<TGridGroupRowSummary> groupRows;
    for (const TReestrColumnDef& d : cols.Columns) {
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(d.Field);
        c->setTitle(d.Caption);
        c->setWidth(d.Width);
        c->setTitleAlignment(Alignment::Center);
        // A hidden column is still created, so that it is there for the saved layout applied
        // afterwards.
        if (d.Hidden) c->setVisible(false);
        // The grid keeps one total per column for its footer and its group
        // footers alike.
        if (d.FooterSum || d.GroupFooterSum) c->setFooterKind(FooterKind::Sum);
        else if (d.GroupFooterCount) c->setFooterKind(FooterKind::Count);
        if (d.CheckBox) c->SetIsCheckBox(true);
        // The count or sum for the group row follows the column's group setting, while the text
        // around it comes from the definition.
        if (!d.GroupRowFormat.empty())
            groupRows.push_back({d.Field, d.GroupFooterCount ? FooterKind::Count : FooterKind::Sum, d.GroupRowFormat});
    }
    SetGroupRowSummaries(*grd, std::move(groupRows));
    grd->SetSortFieldReplaces(cols.SortReplaces);
    grd->setShowGroupFooters(true);
}

// Composes the statement from the sort, the columns, the base condition and the filter, and loads
// it into the closed query. It does not open it; OpenQuery has to follow. ReadFilter replaces the
// filter in memory with the stored one.
void TfrmReestr::InitQuery(bool ReadFilter) {
    if (ReadFilter) ReadFiltrFromFile();
    TReestrQueryInput in;
    in.ShowMoveName = ShowMoveName;
    std::string sort;
    // Several sort fields are joined with commas, such as "NAMESPR1,DATEDOC". The grid's single
    // sort field is used only when that list is empty.
    for (const std::string& s : grd->SortFieldList) sort += (sort.empty() ? "" : ",") + s;
    if (sort.empty()) sort = grd->GetSortFieldName();
    in.SortText = grd->ExpandSortFields(sort);
    // Sorting by date alone is passed on as no sort, which leaves the order to the query builder.
    if (UpperCaseRus(Trim(in.SortText)) == "DATEDOC") in.SortText.clear();
    in.ExtraColumns = ExtraColumns;
    in.ExtensionTables = ExtensionTables;
    for (const TReestrChainColumn& c : ChainColumns) in.ChainIds.push_back(c.Id);
    // A failure in the user reference fields is logged and does not keep the register from
    // opening.
    try {
        in.UserFieldsSelect = MakeUserFieldsSelect(UserFieldLookups, "MAIN", in.SortText, "_NAME", nullptr);
        in.UserFieldsJoins = MakeUserFieldsJoins(UserFieldLookups, "MAIN", in.SortText, nullptr);
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("TfrmReestr.InitQuery: ") + e.what());
    }
    in.Base = BaseWhere;
    // User fields are checked against the allowed names while the condition is made, so a stored
    // filter can refer only to fields this register has.
    in.Filter = Filter.Condition(AllowedUserFields());
    in.FilterHasDateFrom = Filter.HasDateFrom();
    if (MainShop) {
        in.MinDateDocView = MainShop->MinDateDocView;
        in.DateFiltrDoc = MainShop->DateFiltrDoc;
        if (MainConnection)
            in.SecondFieldInOrderBy = CheckedSecondOrderField(*MainConnection, ShopDocOf(*MainShop).SecondFieldInOrderBy);
    }
    in.Initialized = Initialized;
    in.PreviousDat1 = Dat1;
    // Kept after the query is loaded: itemSumClick derives the totals from it, so they cover the
    // same rows as the list.
    LastQuery = BuildReestrQuery(in);
    // Closed before the text is exchanged. The list is therefore empty from here until the next
    // OpenQuery.
    QueryReestr.close();
    QueryReestr.SetSqlText(LastQuery.Text());
    for (const auto& [n, v] : LastQuery.Params)
        if (qx::db::Param* p = QueryReestr.ParamByName(n)) p->set(v);
    // The lower date actually used is remembered and passed to the next build as PreviousDat1. A
    // statement without that parameter leaves the remembered date as it is.
    if (const qx::db::Value* d = LastQuery.Param("Dat1")) Dat1 = FilterDate(*d);
    nav->Buttons(nbFilterOff1)->setEnabled(!Filter.Empty());
}

// Opens the prepared statement, and does nothing when the list is already open, which callers rely
// on after a cancelled dialog. After a failure it offers to drop the saved layout and filter and
// tries once more.
void TfrmReestr::OpenQuery() {
    if (QueryReestr.active()) return;
    try {
        QueryReestr.open();
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("TfrmReestr.ReestrInit: ") + e.what());
        // A layout or a filter that no longer fits: offered to be cleared.
        const int user = MainShop && MainShop->User ? MainShop->User->UserId : 0;
        // If the user declines, the list stays closed and the stored layout and filter are kept.
        if (!grd->ClearUserSetting(LayoutUserId > 0 ? LayoutUserId : user, true)) return;
        std::error_code ec;
        // The error code versions do not throw, so a file that is not there does no harm.
        std::filesystem::remove(FilterFileName, ec);
        std::filesystem::remove(FilterParamFileName, ec);
        Filter.Clear();
        grd->LoadUserSetting(LayoutUserId > 0 ? LayoutUserId : user);
        // With the files gone, reading gives an empty filter with just its lower date. The layout
        // is reloaded before this because the statement takes its sort from the grid.
        InitQuery(true);
        try {
            QueryReestr.open();
        } catch (const std::exception& e2) {
            // A second failure is only shown. There is no further attempt, so a broken statement
            // cannot loop.
            ShowError(e2.what());
        }
    }
}

// Attaches the texts that are made on the client: sides, statuses, totals, chain states, formats
// and list values. Runs after each opening, once the fields exist.
void TfrmReestr::bindDisplayHandlers() {
    QueryReestr.clearRequiredFlags();
    const int oper = Oper.Id;
    auto bind = [&](const char* name, qx::db::Field::GetTextHandler h) {
        // The columns differ from register to register; a field the statement does not bring is
        // passed over.
        if (qx::db::Field* f = QueryReestr.findField(name)) f->setOnGetText(std::move(h));
    };
    auto sides = [oper](std::string (*fn)(const TReestrRowSides&, int)) {
        // The operation id and the function are copied, because the handlers are called during
        // drawing, long after this method has returned.
        return [oper, fn](const qx::db::Field& F, bool) { return fn(sidesOf(F.dataSet()), oper); };
    };
    bind("Vid", sides(ReestrVidText));
    bind("NameType", sides(ReestrNameTypeText));
    bind("NameSpr", sides(ReestrNameSprText));
    bind("NameSpr0", sides(ReestrNameSpr0Text));
    bind("SummaAll", [](const qx::db::Field& F, bool) {
        const auto& ds = F.dataSet();
        // Computed per row from both sums. A null on either side counts as zero, so 100.00 and
        // null show 100.00.
        return ReestrMoneyText(fieldMoney(ds, "Summa") + fieldMoney(ds, "Summa2"));
    });
    bind("StatusInvoice", [](const qx::db::Field& F, bool) {
        const auto& ds = F.dataSet();
        return ReestrStatusInvoiceText(floatOf(ds, "KolInvoice"), floatOf(ds, "KolInvoiceOut"),
                                       floatOf(ds, "KolNoActual"));
    });
    // The text ContextSearch looks through. The parts are joined without separators, and sums and
    // status go in as they are displayed, so a user finds what is seen on the screen.
    bind("FullString", [](const qx::db::Field& F, bool) {
        const auto& ds = F.dataSet();
        std::string t;
        for (const char* n : {"NDoc", "DateDoc", "NameSpr1", "NameSpr2", "NameType1", "NameType2"}) t += fieldText(ds, n);
        for (const char* n : {"Summa", "Summa2"})
            if (const qx::db::Field* f = ds.findField(n)) t += f->text();
        t += fieldText(ds, "Prim");
        if (const qx::db::Field* f = ds.findField("Status")) t += f->text();
        return t;
    });
    for (const TReestrChainColumn& c : ChainColumns) {
        const std::string id = std::to_string(c.Id);
        // A copy per column, since the handler outlives this loop.
        const std::vector<std::string> states = ChainStates[c.Id];
        bind(("CHAINSTATE_" + id).c_str(), [id, states](const qx::db::Field& F, bool) {
            const auto& ds = F.dataSet();
            return ReestrChainStateText(floatOf(ds, "K_All"), floatOf(ds, "K_CHAINSTATE_" + id), states);
        });
    }
    if (MainShop) {
        if (qx::db::Field* f = QueryReestr.findField("Status")) {
            MainShop->SetGetText(*f, &TShop::DocStatusGetText);
        }
        for (const char* n : {"Summa", "Summa2", "SummaOpl", "SummaBack", "SummaToOpl1", "SummaToOpl2", "SummaNDS",
                              "SummaNDS10", "SummaNDS18", "SummaNDS20", "Summa0", "Summa10", "Summa18", "Summa20",
                              "SummaNP", "SumZ"})
            if (qx::db::Field* f = QueryReestr.findField(n)) MainShop->SetGetText(*f, &TShop::MoneyGetText);
        for (const char* n : {"SummaV", "SummaOplV"})
            if (qx::db::Field* f = QueryReestr.findField(n)) MainShop->SetGetText(*f, &TShop::SummaGetText);
    }
    for (const std::string& line : DisplayFormats) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        // Lines have the form field=format; one without an equals sign is skipped.
        if (!nv.hasEquals) continue;
        if (qx::db::Field* f = QueryReestr.findField(std::string(nv.name))) f->setDisplayFormat(std::string(nv.value));
    }
    for (const std::string& name : ListIndexFields) {
        qx::db::Field* f = QueryReestr.findField(name);
        if (!f) continue;
        const std::string key = UpperCaseRus(name);
        const std::vector<std::string> texts = ListIndexTexts;
        f->setOnGetText([key, texts](const qx::db::Field& F, bool) {
            if (F.isNull()) return F.asString();
            // Builds the key from field and value: field KIND with value 2 looks for the line
            // KIND_2=text. If there is none, the stored value itself is shown.
            const std::string wanted = key + "_" + F.asString();
            if (std::optional<std::string> text = qx::os::findValue(texts, wanted)) return *text;
            return F.asString();
        });
    }
}

void TfrmReestr::QueryReestrAfterOpen() { bindDisplayHandlers(); }

// Brings everything that follows the current row up to date: the kind in a mixed list, the
// commands and the info panels. It does nothing while controls are disabled, so code that disables
// them calls it once afterwards.
void TfrmReestr::QueryReestrAfterScroll() {
    if (!Initialized || QueryReestr.controlsDisabled()) return;
    if (IdMoves <= 0 && QueryReestr.active() && !QueryReestr.isEmpty()) {
        const int kind = intOf(QueryReestr, "IdMoves");
        // The kind is read only when the row's kind differs from the last one, so scrolling within
        // one kind costs no query. Its fields to be summed join those already collected.
        if (kind > 0 && kind != CurrentMove.Id && MainShop && MainShop->ReadMoves(kind, CurrentMove))
            AddSumFields(CurrentMove.FieldsForSummInReestr);
    }
    if (Commands) Commands->ReadMenuItemVisibleEveryScroll();
    // The current document's panels.
    const bool row = QueryReestr.active() && !QueryReestr.isEmpty();
    auto money = [&](qx::ui::Label* l, const char* field) {
        // Blank without a row or with the panel hidden. On a visible panel a null sum shows as
        // 0.00.
        l->setCaption(row && l->parent()->visible() ? qx::db::formatScaled4("0.00", fieldMoney(QueryReestr, field).raw())
                                                    : std::string());
    };
    money(lblSumZ, "SumZ");
    money(lblNDS2, "SummaNDS");
    money(lblSummaBack, "SummaBack");
    money(lblNP, "SummaNP");
    lblPrim->setCaption(row ? TrimRight(fieldText(QueryReestr, "Prim")) + " " + TrimRight(fieldText(QueryReestr, "SystemPrim"))
                            : std::string());
    std::string reserve;
    if (row && pnlDateInvoice->visible())
        if (const qx::db::Field* f = QueryReestr.findField("DateInvoice"); f && !f->isNull()) {
            const TDateTime d = f->asDateTime();
            // A date up to 1 January 1950 counts as not set, and the panel stays blank.
            if (d > TDateTime::fromDate(1950, 1, 1)) reserve = qx::db::formatDateTime("dd.mm.yyyy", d);
        }
    lblDateInvoice->setCaption(reserve);
    lblSummaInvoice->setCaption(row && pnlSummaInvoice->visible()
                                    ? qx::db::formatScaled4("#,##0.00", fieldMoney(QueryReestr, "SummaInvoiceToOpl").raw())
                                    : std::string());
}

// Creates the strip under the grid. The value panels start hidden; ReestrInit shows those the kind
// uses and arrangeInfoPanels then places them.
void TfrmReestr::buildInfoPanels() {
    Panel3 = add<Panel>("Panel3");
    Panel3->setAlign(Align::Bottom);
    Panel3->setBounds(0, 500, 1000, 49);
    // Splits each panel in half between caption and value and hands the value label back through
    // the last parameter. At width 190 the value starts at 99 and is 87 wide.
    auto panel = [&](const char* name, const char* label, const char* caption, int width, qx::ui::Label*& value) {
        auto* p = Panel3->add<Panel>(name);
        p->setBounds(4, 2, width, 22);
        auto* l = p->add<Label>(label + std::string("Caption"));
        l->setCaption(caption);
        l->setBounds(4, 3, width / 2, 16);
        value = p->add<Label>(label);
        value->setBounds(width / 2 + 4, 3, width / 2 - 8, 16);
        p->setVisible(false);
        return p;
    };
    pnlSumZ = panel("pnlSumZ", "lblSumZ", "Сумма затрат:", 190, lblSumZ);
    pnlNDS = panel("pnlNDS", "lblNDS2", "Сумма НДС:", 190, lblNDS2);
    pnlNP = panel("pnlNP", "lblNP", "Сумма НП:", 190, lblNP);
    pnlBack = panel("pnlBack", "lblSummaBack", "Сумма возврата:", 200, lblSummaBack);
    pnlDateInvoice = panel("pnlDateInvoice", "lblDateInvoice", "Дата резерва:", 190, lblDateInvoice);
    pnlSummaInvoice = panel("pnlSummaInvoice", "lblSummaInvoice", "К оплате по заказу:", 240, lblSummaInvoice);
    pnlPrim = Panel3->add<Panel>("pnlPrim");
    pnlPrim->setBounds(6, 25, 988, 22);
    lblPrim = pnlPrim->add<Label>("lblPrim");
    lblPrim->setBounds(4, 3, 980, 16);
    OnResize = [this](Component*) { FormResize(); };
}

// Sets the visible panels side by side, so hidden ones leave no gap. With the first and third
// shown, both 190 wide, they start at 4 and 198.
void TfrmReestr::arrangeInfoPanels() {
    int x = 4;
    for (qx::ui::Panel* p : {pnlSumZ, pnlNDS, pnlNP, pnlBack})
        if (p->visible()) {
            p->setBounds(x, 2, p->width(), p->height());
            x += p->width() + 4;
        }
    x = 4;
    for (qx::ui::Panel* p : {pnlDateInvoice, pnlSummaInvoice})
        if (p->visible()) {
            p->setBounds(x, 24, p->width(), p->height());
            x += p->width() + 4;
        }
    // The higher strip makes room for the second row of an order register. The note panel is then
    // placed from the bottom edge, so the height must be set first.
    Panel3->setHeight(ScaleToScreen(pnlDateInvoice->visible() ? 71 : 49));
    pnlPrim->setBounds(6, Panel3->height() - 24, pnlPrim->width(), 22);
    // The returns panel may have moved, and its width is worked out from its left edge.
    FormResize();
}

void TfrmReestr::FormResize() {
    // Guards against a resize that comes before the strip has been built.
    if (!Panel3) return;
    const int width = clientRect().width;
    pnlPrim->setWidth(std::max(width - 12, 0));
    lblPrim->setWidth(std::max(pnlPrim->width() - 8, 0));
    // The returns panel takes what is left of the row.
    if (const int back = width - pnlBack->left() - 10; back > 25) pnlBack->setWidth(back);
}

// Rereads one document into its row, so an edited document shows its new values without the whole
// list being opened again. It applies only when the document is the current row; in other cases
// just the panels are refreshed.
void TfrmReestr::UpdateCurrentRecord(int IdDoc, bool WithTables, bool WithUserFields) {
    if (IdDoc > 0 && QueryReestr.active() && CurrentId() == IdDoc) {
        const TSelectedRows header =
            SelectRows(MainConnectionName, "SELECT * FROM Main WHERE Id = :IdDoc", {{"IdDoc", qx::db::Value(IdDoc)}});
        // A document removed elsewhere keeps its row as it was.
        if (!header.Empty()) {
            // The read-only state is lifted for the edit and put back also after a logged error.
            const bool readOnly = QueryReestr.readOnly();
            QueryReestr.setReadOnly(false);
            try {
                QueryReestr.edit();
                for (int i = 0; i < QueryReestr.fieldCount(); ++i) {
                    qx::db::Field& f = QueryReestr.field(i);
                    // Only stored fields that also exist in the header table are overwritten.
                    // Names brought in by joins keep their old text here.
                    if (f.kind() != qx::db::FieldKind::Data || header.IndexOf(f.name()) < 0) continue;
                    f.setValue(header.Field(0, f.name()));
                }
                if (WithTables)
                    for (const std::string& t : ExtensionTables) {
                        // The table name stands in the text directly; it comes from
                        // ExtensionTables, where loadUserColumns puts only names found in the
                        // catalogue.
                        const TSelectedRows ext = SelectRows(MainConnectionName, "SELECT * FROM " + t + " WHERE Id = :IdDoc",
                                                             {{"IdDoc", qx::db::Value(IdDoc)}});
                        if (ext.Empty()) continue;
                        // Columns of an addition table appear in the list as TABLE_COLUMN. One
                        // whose value cannot be set is passed over and the others are still
                        // updated.
                        for (const std::string& c : ext.Columns)
                            if (qx::db::Field* f = QueryReestr.findField(t + "_" + c)) try {
                                    f->setValue(ext.Field(0, c));
                                } catch (const std::exception&) {
                                }
                    }
                // Has to come after the ids have been copied, since the names are looked up by the
                // ids now in the row.
                if (WithUserFields) rereadUserFieldTexts();
                // Only the list's copy changes; nothing goes back to the database.
                QueryReestr.qx::db::DataSet::post();
            } catch (const std::exception& e) {
                WriteErrorLog(std::string("TfrmReestr.UpdateCurrentRecord: ") + e.what());
                if (QueryReestr.editing()) QueryReestr.cancel();
            }
            QueryReestr.setReadOnly(readOnly);
        }
    }
    // Leaves no row in edit state, whichever way the code above ended.
    if (QueryReestr.editing()) QueryReestr.cancel();
    QueryReestrAfterScroll();
}

void TfrmReestr::rereadUserFieldTexts() {
    if (!MainShop) return;
    // A reference field shows the name of its record in the column
    // FIELD_NAME; the id is in the row under the field's name, after its
    // holder's name for a field of an addition table.
    for (const std::string& line : UserFieldLookups) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (!nv.hasEquals) continue;
        const std::string name = Trim(nv.name);
        const std::string spec(nv.value);
        qx::db::Field* shown = QueryReestr.findField(name + "_NAME");
        // The name is looked up only if the grid has a column for it, which saves a query per
        // unused field.
        if (!shown || !grd->ColumnByField(name + "_NAME")) continue;
        std::vector<std::string> parts;
        std::stringstream ss(spec);
        for (std::string p; std::getline(ss, p, ',');) parts.push_back(Trim(p));
        // The fourth part of the definition names the holder: field CITY held by EXT is looked for
        // as EXT_CITY. The combined name is cut to 31 characters, and if the list has no such
        // field the plain name is tried.
        std::string idName = parts.size() > 3 && !parts[3].empty() ? parts[3] + "_" + name : name;
        if (idName.size() > 31) idName.resize(31);
        const qx::db::Field* id = QueryReestr.findField(idName);
        if (!id) id = QueryReestr.findField(name);
        if (!id) continue;
        // One reference that cannot be read is logged and the remaining ones are still refreshed.
        try {
            std::string text;
            GetRecordFieldText(*MainShop, spec, id->isNull() ? 0 : id->asInteger(), text);
            shown->setValue(qx::db::Value(text));
        } catch (const std::exception& e) {
            WriteErrorLog(std::string("TfrmReestr.UpdateCurrentRecord: ") + e.what());
        }
    }
    MainShop->CloseLinkedFieldQuery();
}

// Runs the same statement again and returns to the document that was current. If that document is
// no longer in the list, the cursor stays where the opening left it.
void TfrmReestr::navBtnRefresh() {
    if (MainShop && !MainShop->CheckConnection()) return;
    const int id = CurrentId();
    QueryReestr.disableControls();
    try {
        QueryReestr.close();
        QueryReestr.open();
        if (id > 0) QueryReestr.locate("Id", qx::db::Value(id));
    } catch (const std::exception& e) {
        // Controls are enabled again before the error goes on; otherwise the grid would stay
        // frozen.
        QueryReestr.enableControls();
        throw;
    }
    QueryReestr.enableControls();
    // Needed because the scroll handler did nothing while the controls were disabled.
    QueryReestrAfterScroll();
}

void TfrmReestr::navBtnGridMode() {
    grd->SetGridMode(!grd->GridMode());
    // Down while every row is loaded (the grid groups and totals itself).
    nav->Buttons(nbGridMode1)->setDown(!grd->GridMode());
}

// Shows the one document whose id was scanned or typed, replacing the whole filter. Other texts
// are ignored without a message and the list stays as it is.
void TfrmReestr::BarCodeEvent(const std::string& Text) {
    const std::string t = Trim(Text);
    int id = 0;
    // At most nine digits are taken, so the number fits an int: "000012345" gives 12345, while a
    // ten-digit code is ignored.
    if (!t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }) && t.size() < 10)
        id = std::atoi(t.c_str());
    if (id <= 0) return;
    Filter.Clear();
    Filter.Items.push_back({.Field = "Id", .Op = TReestrFilterOp::Equal, .Value = qx::db::Value(id), .Param = "IdDoc"});
    scrollHooked_ = false;
    InitQuery(false);
    OpenQuery();
    scrollHooked_ = true;
    QueryReestrAfterScroll();
    setCaption(CaptionWithPart(CaptionBase + " Фильтр: ", GetRussianFilterText()));
}

// Passes a key to the scanner reader and returns true when the key must not reach the focused
// control.
bool TfrmReestr::WedgeKeyUp(char32_t Ch, double TimeMs) {
    const TKeyboardWedge::Result r = wedge_.KeyUp(Ch, TimeMs);
    switch (r.kind) {
    case TKeyboardWedge::Result::Held: return true;
    case TKeyboardWedge::Result::Scan: BarCodeEvent(r.text); return true;
    case TKeyboardWedge::Result::Release:
        // The reader has decided that a person typed the held keys, so they are sent on first. The
        // present key counts as swallowed only if the reader has begun to hold keys again.
        replayKeys(r.text);
        if (wedge_.Reading()) wedgeTimer_->setEnabled(true);
        return wedge_.Reading();
    default: return false;
    }
}

// Settles what is still held when no further key comes: a finished code is looked up, anything
// else goes back to the focused control.
void TfrmReestr::WedgeTick(double TimeMs) {
    const TKeyboardWedge::Result r = wedge_.Tick(TimeMs);
    if (r.kind == TKeyboardWedge::Result::Scan) BarCodeEvent(r.text);
    else if (r.kind == TKeyboardWedge::Result::Release) replayKeys(r.text);
    if (!wedge_.Reading()) wedgeTimer_->setEnabled(false);
}

void TfrmReestr::replayKeys(const std::string& Keys) {
    // Keys held back while it was not yet clear whether a scanner typed
    // them go on to the control that has the focus.
    Control* target = activeControl();
    // With nothing focused there is no receiver, and the keys are dropped.
    if (!target) return;
    for (char c : Keys) {
        char32_t ch = static_cast<unsigned char>(c);
        // In the fragment edit the characters are added to the end of the text; other controls
        // receive them as key presses.
        if (target == edtContextSearch) edtContextSearch->setText(edtContextSearch->text() + c);
        else target->keyPress(ch);
    }
}

// ---------------------------------------------------------------------------
// Filters

std::vector<int> TfrmReestr::UserFieldSets() const {
    std::vector<int> sets;
    // Ids of zero mean no set, and an id used twice is listed once, so the dialog and the check
    // below do not read a set again.
    auto addSet = [&](int id) {
        if (id > 0 && std::find(sets.begin(), sets.end(), id) == sets.end()) sets.push_back(id);
    };
    if (IdMoves > 0) {
        addSet(Move.IdReestrFields);
        addSet(Move.IdReestrFieldsInDoc);
    } else if (Sign == "+") {
        addSet(Oper.IdReestrFields1);
        addSet(Oper.IdReestrFieldsInDoc1);
    } else if (Sign == "-") {
        addSet(Oper.IdReestrFields2);
        addSet(Oper.IdReestrFieldsInDoc2);
    } else {
        // Without a sign the fields of both sides are offered. loadUserColumns takes the first
        // side only, so the filter may offer a field that has no column in the list.
        for (int id : {Oper.IdReestrFields1, Oper.IdReestrFieldsInDoc1, Oper.IdReestrFields2, Oper.IdReestrFieldsInDoc2})
            addSet(id);
    }
    return sets;
}

// Names that a filter condition may use, in upper case: the extra columns in the list plus the
// defined fields that really exist. InitQuery and the filter dialog both take them from here.
std::vector<std::string> TfrmReestr::AllowedUserFields() const {
    std::vector<std::string> out;
    for (const std::string& e : ExtraColumns) {
        out.push_back(UpperCaseRus(Trim(qx::os::splitNameValue(e).name)));
    }
    // The fields the filter dialog offers: their columns must be in the
    // catalogue, whatever the definitions say.
    if (!MainConnection) return out;
    for (int set : UserFieldSets()) {
        std::vector<TUserFieldDefinition> defs;
        try {
            defs = ReadFieldDefinitions("MAIN", set);
        } catch (const std::exception& e) {
            // A set that cannot be read is logged and the next one is still tried.
            WriteErrorLog(std::string("TfrmReestr.AllowedUserFields: ") + e.what());
        }
        for (const TUserFieldDefinition& d : defs) {
            const std::string table = Trim(d.AdditionTableName);
            const bool main = table.empty() || UpperCaseRus(table) == "MAIN";
            try {
                // Throws for a column the catalogue does not have, which skips the line that adds
                // the name. The field is then simply not allowed.
                CheckedFieldName(*MainConnection, main ? "Main" : table, d.FieldName);
                // A field of the main table is listed by its own name, one of an addition table as
                // TABLE.FIELD.
                out.push_back(UpperCaseRus(main ? d.FieldName : table + "." + d.FieldName));
            } catch (const std::exception&) {
            }
        }
    }
    return out;
}

// Describes the filter in words for the window caption. It looks items up by parameter name, so a
// renamed parameter would silently drop out of the text though it still filters.
std::string TfrmReestr::GetRussianFilterText() const {
    std::string r;
    // Puts " И " between the parts. Where joined is false the part is added as it stands.
    auto append = [&](const std::string& item, bool joined = true) {
        if (item.empty()) return;
        r += (joined && !r.empty() ? " И " : "") + item;
    };
    auto date = [&](const char* p) -> std::optional<TDateTime> {
        const TReestrFilterItem* i = Filter.FindParam(p);
        return i ? FilterDate(i->Value) : std::nullopt;
    };
    auto names = [](const std::vector<int>& ids, const char* table) {
        std::string list;
        for (int id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
        // If the names cannot be read, the plain ids are shown, so a caption never fails because
        // of a lookup.
        try {
            return GetNameFromCommaString(list, MainConnectionName, table, "Id", "Name", " ИЛИ ");
        } catch (const std::exception&) {
            return list;
        }
    };
    if (const TReestrFilterItem* i = Filter.FindParam("IdDoc")) append("Документ=" + i->Value.asString(), false);
    const auto d1 = date("Dat1"), d2 = date("Dat2");
    // Both bounds on one calendar day are told as a single date. The time of day is left out of
    // the comparison.
    if (d1 && d2 && d1->datePart() == d2->datePart()) {
        append("(Дата документа = '" + reestrDateText(*d1) + "') ", false);
    } else {
        // A lower bound that holds no date is the guard's, not the user's.
        if (d1 && *d1 > TDateTime::fromDate(1901, 1, 1)) append("(Дата документа >= '" + reestrDateText(*d1) + "') ");
        if (d2) append("(Дата документа <= '" + reestrDateText(*d2) + "') ");
    }
    for (const TReestrFilterItem& i : Filter.Items)
        if (i.Op == TReestrFilterOp::State)
            for (const TReestrStateCondition& s : ReestrPayStates())
                if (s.Name == i.Value.asString()) append(s.Description);
    if (const TReestrFilterItem* i = Filter.FindParam("NDoc")) {
        // The text as the user typed it is preferred; the stored value is the fallback.
        std::string v = i->ValueText.empty() ? i->Value.asString() : i->ValueText;
        append("(Номер документа = '" + v + "') ");
    }
    for (int side : {1, 2}) {
        const std::string s = std::to_string(side);
        const TReestrFilterItem* type = Filter.FindParam("IdType" + s);
        if (!type) continue;
        const TReestrFilterItem* spr = Filter.FindParam("IdSpr" + s);
        // The kind of counterparty comes first and the chosen counterparties, if there are any,
        // follow within the same brackets.
        append(std::string(side == 1 ? "(Дебет = '" : "(Кредит = '") + names(type->Ids, "Type_oper") + "' " +
               (spr ? ", " + names(spr->Ids, "CommonSpr") + ")" : ")"));
    }
    if (const auto s1 = date("SrokOpl1")) append("(Срок оплаты >= '" + reestrDateText(*s1) + "') ");
    if (const auto s2 = date("SrokOpl2")) append("(Срок оплаты <= '" + reestrDateText(*s2) + "') ");
    if (const TReestrFilterItem* i = Filter.FindParam("IsNP"))
        append(i->Value.asInt64() == 1 ? "(С налогом с продаж)" : "(Без налога с продаж)");
    if (const TReestrFilterItem* i = Filter.FindParam("Status"))
        append("(" + TShop::GetStatusName(int(i->Value.asInt64())) + ") ");
    // The stored lower bound lies 0.01 below the sum described, and the text adds it back: raw
    // 4999900 is 499.99 and shows as 500.00. The upper bound is handled the other way round,
    // 5000100 showing as 500.00.
    if (const TReestrFilterItem* i = Filter.FindParam("Summa1"))
        append("(Сумма >= " + (Currency::fromRaw(i->Value.asScaled4()) + Currency::fromRaw(100)).toFixed(2) + ") ");
    if (const TReestrFilterItem* i = Filter.FindParam("Summa2"))
        append("(Сумма <= " + (Currency::fromRaw(i->Value.asScaled4()) - Currency::fromRaw(100)).toFixed(2) + ") ");
    if (const TReestrFilterItem* i = Filter.FindParam("Prim")) append("(Примечание = " + i->ValueText + ") ");
    for (const char* p : {"IdSubject", "IdManager"})
        if (const TReestrFilterItem* i = Filter.FindParam(p)) {
            const std::string name = names({int(i->Value.asInt64())}, "CommonSpr");
            // The third letter tells the two parameters apart: S in IdSubject, M in IdManager.
            append(std::string(p[2] == 'S' ? "(СХ = " : "(Менеджер = ") + name + ")");
        }
    // User field captions are added as they are, without a joining word from here.
    for (const TReestrFilterItem& i : Filter.Items)
        if (i.UserField && !i.Caption.empty()) r += i.Caption;
    return r;
}

void TfrmReestr::SetCaptionByFilter() {
    const std::string d = GetRussianFilterText();
    setCaption(d.empty() ? CaptionBase : CaptionBase + " Фильтр: " + d);
}

// Shows the filter dialog and takes its result over. False means cancelled, and Filter is then
// unchanged. It does not rebuild the list; the caller does.
bool TfrmReestr::FilterReestr() {
    // The dialog is created on first use and then kept, so it is given the register's current
    // state again at each call. The destructor frees it.
    if (!FilterForm) {
        FilterForm = app().createForm<TfrmReestrFiltr>();
        FilterForm->FormLayout->SetLayoutName((LayoutKey.empty() ? name() : LayoutKey) + "_FILTR");
    }
    TfrmReestrFiltr& f = *FilterForm.get();
    f.setCaption(CaptionBase + ". Установка фильтра");
    f.TypeMove = Sign;
    f.Oper = Oper;
    f.Move = Move;
    f.IdMoves = IdMoves;
    f.AllowedUserFields = AllowedUserFields();
    f.UserFieldSets = UserFieldSets();
    try {
        // A filter that cannot be shown in the dialog is logged; the dialog still opens so that a
        // new one can be set.
        f.Prefill(Filter);
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("TfrmReestr.ButtonFilterClick.BeforeFormShow: ") + e.what());
    }
    if (f.showModal() != mr::Ok) return false;
    Filter = f.Result;
    // A filter from the dialog replaces one made from the marks, so that mode and both bar buttons
    // are switched off.
    if (FilterBySelected) FilterBySelected = false;
    btnFilterBySelected->setDown(false);
    btnAutoFilter->setDown(false);
    return true;
}

void TfrmReestr::ButtonFilterClick() {
    scrollHooked_ = false;
    const bool ok = FilterReestr();
    if (ok) {
        InitQuery(false);
        SetCaptionByFilter();
    }
    // After a cancelled dialog the list is normally still open and this does nothing. After a new
    // filter it opens the statement just built.
    OpenQuery();
    scrollHooked_ = true;
    QueryReestrAfterScroll();
}

void TfrmReestr::ButtonFilterOffClick() {
    scrollHooked_ = false;
    Filter.Clear();
    FilterBySelected = false;
    btnFilterBySelected->setDown(false);
    btnAutoFilter->setDown(false);
    // Forgets the last lower date, so the next build does not carry it over from the filter just
    // removed.
    Dat1.reset();
    InitQuery(false);
    OpenQuery();
    scrollHooked_ = true;
    QueryReestrAfterScroll();
    SetCaptionByFilter();
}

// Narrows the list to the marked documents, or returns to the filter held before. With more than
// 1500 marks, or when the state would not change, nothing happens.
void TfrmReestr::SetFilterBySelected(bool Value) {
    if (Marks->GetMarkedCount() > 1500 || Value == FilterBySelected) return;
    FilterBySelected = Value;
    btnFilterBySelected->setDown(Value);
    if (Value) {
        // Kept so that switching off brings the user's own filter back.
        SavedFilter = Filter;
        if (Marks->GetMarkedCount() > 0) {
            TReestrFilterItem item{.Field = "Id", .Op = TReestrFilterOp::InIds, .Param = "IdMarked"};
            for (const std::string& m : Marks->Marks()) item.Ids.push_back(std::atoi(m.c_str()));
            // The marks replace the other conditions, but the lower date bound is carried over
            // from the saved filter. With nothing marked the filter stays as it was.
            Filter.Items = {item};
            if (const TReestrFilterItem* d = SavedFilter.FindParam("Dat1")) Filter.Items.push_back(*d);
        }
    } else {
        Filter = SavedFilter;
    }
    scrollHooked_ = false;
    InitQuery(false);
    OpenQuery();
    scrollHooked_ = true;
    QueryReestrAfterScroll();
    setCaption(CaptionWithPart(CaptionBase + " Фильтр: ", GetRussianFilterText()));
}

namespace {

// Reads a text file in code page 1251 as UTF-8 lines, with or without CR at the line ends. A file
// that cannot be opened gives an empty list.
std::vector<std::string> readLines(const std::string& File) {
    std::vector<std::string> lines;
    std::ifstream in(File, std::ios::binary);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(qx::os::cp1251ToUtf8(l));
    }
    return lines;
}

// The counterpart of readLines: code page 1251 with CR LF, replacing the old content. Both must
// use the same encoding, or Cyrillic values would not survive being saved and read.
void writeLines(const std::string& File, const std::vector<std::string>& Lines) {
    std::ofstream out(File, std::ios::binary | std::ios::trunc);
    for (const std::string& l : Lines) out << qx::os::utf8ToCp1251(l) << "\r\n";
}

} // namespace

// Replaces Filter with the stored one. The filter file brings the items, the parameter file their
// typed values, and the date guard is applied last. Afterwards there is a lower date in any case.
void TfrmReestr::ReadFiltrFromFile() {
    // A filter of an older program kept SQL text: it is never run.
    std::string oldSql = FilterFileName.substr(0, FilterFileName.size() - 4) + ".SQL";
    if (std::filesystem::exists(oldSql)) {
        // The static set lasts as long as the program, so each such file is logged once however
        // often the register is opened.
        static std::set<std::string> logged;
        if (logged.insert(oldSql).second)
            WriteErrorLog("TfrmReestr: файл фильтра старого формата не выполняется: " + oldSql);
    }
    Filter.Clear();
    const bool remember =
        settingFlag("РЕЕСТРЫ_ДОКУМЕНТОВ", "RememberFiltrOnReestr", false, "Запоминать фильтр в реестрах документов");
    // With the setting off the items are not restored, but the parameter file below is still read,
    // so a stored lower date can come back.
    if (remember && std::filesystem::exists(FilterFileName)) {
        int dropped = 0;
        Filter = TReestrFilter::Read(readLines(FilterFileName), &dropped);
        if (dropped > 0) WriteErrorLog("TfrmReestr: строки фильтра пропущены: " + FilterFileName);
    }
    // The lines at the end use the item Dat1 without a check, so a filter without a lower date is
    // given an empty one here.
    if (!Filter.HasDateFrom()) Filter.SetDateFrom(TDateTime());
    // The typed values of the parameter file.
    if (std::filesystem::exists(FilterParamFileName)) {
        // The list is filled with the filter's own parameters first, so values are looked for by
        // name. Those in the file that match no item leave the filter alone.
        TSqlParamValues values;
        for (const TReestrFilterItem& i : Filter.Items)
            if (!i.Param.empty()) values.push_back({i.Param, i.Value});
        LoadQueryParams(values, readLines(FilterParamFileName));
        for (const auto& [n, v] : values)
            if (TReestrFilterItem* i = Filter.FindParam(n)) i->Value = v;
    }
    // The date guard applies whatever the files hold.
    TReestrFilterItem* d = Filter.FindParam("Dat1");
    // An empty or unreadable date counts as the zero date, and ReestrDateGuard then settles the
    // bound from the shop's two date limits.
    const TDateTime value = FilterDate(d->Value).value_or(TDateTime());
    d->Value = DateBoundParam(ReestrDateGuard(value, MainShop ? MainShop->DateFiltrDoc : TDateTime(),
                                         MainShop ? MainShop->MinDateDocView : TDateTime(), true));
    Dat1.reset();
}

// Stores the filter as two files, after deleting the previous ones together with a file of the old
// format. Items and typed values must be written from the same Filter, because reading matches
// them by parameter name.
void TfrmReestr::WriteFiltrToFile() {
    std::error_code ec;
    const std::string oldSql = FilterFileName.substr(0, FilterFileName.size() - 4) + ".SQL";
    std::filesystem::remove(oldSql, ec);
    std::filesystem::remove(FilterParamFileName, ec);
    std::filesystem::remove(FilterFileName, ec);
    // The removals above report nothing themselves, so a file that is still there is what tells of
    // a failure. Writing is tried all the same.
    for (const std::string& f : {FilterParamFileName, FilterFileName})
        if (std::filesystem::exists(f)) ShowError("Ошибка при удалении файла '" + f + "'");
    // If the list is not open there is no proven filter to keep, and the files stay deleted. A
    // register that asks on opening saves before its list is open, hence the second test.
    if (!QueryReestr.active() && !AskFilterOnOpen) return;
    std::filesystem::create_directories(std::filesystem::path(FilterFileName).parent_path(), ec);
    std::vector<std::string> params;
    TSqlParamValues values;
    // Items that hold a list are left out of the parameter file, which takes one value per name.
    for (const TReestrFilterItem& i : Filter.Items)
        if (!i.Param.empty() && i.Op != TReestrFilterOp::InIds && i.Op != TReestrFilterOp::InCommaList &&
            i.Op != TReestrFilterOp::UpperIn)
            values.push_back({i.Param, i.Value});
    SaveQueryParams(values, params);
    params.push_back("");
    writeLines(FilterParamFileName, params);
    writeLines(FilterFileName, Filter.Write());
}

// ---------------------------------------------------------------------------
// Search and sums

void TfrmReestr::itemSearchClick() {
    TfrmReestrSearch* dlg = ReestrSearchForm();
    try {
        dlg->Prepare(&QueryReestr, Sign, "", Oper, Move, IdMoves, grd->GetSortFieldName());
    } catch (const std::exception& e) {
        // The dialog is of use even when its lists could not be read.
        LogErrorToFile(className(), "itemSearchClick.BeforeFormShow", e.what(), false);
    }
    if (dlg->showModal() != mr::Ok) return;
    RunSearch(dlg->Step());
}

// Runs one search step from the dialog. When nothing is found the user is told and the list
// returns to the row it stood on; a bookmark that no longer fits is ignored.
bool TfrmReestr::RunSearch(const TReestrSearchStep& Step) {
    if (!QueryReestr.active()) return false;
    qx::db::Bookmark mark = QueryReestr.bookmark();
    const bool found = RunReestrSearchStep(*grd, QueryReestr, Step);
    if (!found) {
        ShowWarning("Элемент не найден");
        try {
            QueryReestr.gotoBookmark(mark);
        } catch (const std::exception&) {
        }
    }
    // Focus can go only to a window that is on the screen, and the search may run before the
    // window is shown.
    if (visible()) grd->setFocus();
    return found;
}

void TfrmReestr::itemSearchIdClick() {
    std::string answer = "0";
    if (AskDocumentId) {
        const std::optional<std::string> a = AskDocumentId();
        // No answer and no asking function both come to "0", which BarCodeEvent ignores, so the
        // list stays as it was.
        answer = a.value_or("0");
    }
    BarCodeEvent(answer);
}

void TfrmReestr::itemContextSearchClick() {
    edtContextSearch->setText("");
    edtContextSearch->setVisible(true);
    // Makes the bottom panel visible along with the edit. It has to come before the focus is set,
    // since the edit sits on that panel.
    RefreshInsertPanel();
    edtContextSearch->setFocus();
}

// Called on each change of the fragment. The search begins at the first row, not the current one,
// so typing on narrows the same search. An empty fragment leaves the row alone.
void TfrmReestr::ContextSearch(const std::string& Fragment) {
    if (!QueryReestr.active() || Fragment.empty()) return;
    const std::string wanted = UpperCaseRus(Fragment);
    // The first loaded row that holds the fragment; the row stays when none does.
    const int n = QueryReestr.recordCount();
    const int start = std::max(QueryReestr.recNo(), 1);
    for (int rec = 1; rec <= n; ++rec) {
        // FullString is worked out for the current row, so the cursor itself has to move through
        // the list.
        QueryReestr.setRecNo(rec);
        const qx::db::Field* f = QueryReestr.findField("FullString");
        if (f && UpperCaseRus(f->displayText()).find(wanted) != std::string::npos) return;
    }
    QueryReestr.setRecNo(start);
}

// Shows the totals of the list. For all documents the server adds them up from the list's own
// statement; for marked ones the rows are visited one by one.
void TfrmReestr::itemSumClick() {
    // Checked here as well as in the menu, so the sums stay hidden however the command is called.
    if (!ShowSums) return;
    bool marked = false;
    if (Marks->GetMarkedCount() > 0) {
        const int a = AnyDialog("Получение итоговых сумм в реестре", "В списке есть отмеченные документы. Обрабатывать: ",
                                "Все(bkOk),!Отмеченные(bkOk),Отмена(bkClose)");
        // The answers are numbered by button: 1 takes all documents, 2 the marked ones, anything
        // else cancels.
        if (a == 2) marked = true;
        else if (a != 1) return;
    }
    Currency s, s2, sNp, sNds, sOpl;
    double sV = 0, sOplV = 0;
    std::unique_ptr<TWaitMessage> wait =
        app().mode() == InteractionMode::Unattended ? nullptr : ShowWaitMessage("Обработка данных. Ждите");
    QueryReestr.disableControls();
    try {
        if (!marked) {
            // Built from the last statement, so the totals also cover rows the grid has not loaded
            // yet.
            const TReestrQuery t = BuildReestrTotalsQuery(LastQuery);
            const TSelectedRows r = SelectRows(MainConnectionName, t.Text(), t.Params);
            auto money = [&](const char* c) { return Currency::fromRaw(r.Field(0, c).asScaled4()); };
            s = money("S");
            s2 = money("S2");
            sNp = money("S_NP");
            sNds = money("S_NDS");
            sOpl = money("S_Opl");
            sV = RoundSqlMoney(r.Field(0, "S_V").asNumber());
            sOplV = RoundSqlMoney(r.Field(0, "S_OplV").asNumber());
        } else {
            const qx::db::Bookmark b = QueryReestr.bookmark();
            for (const std::string& m : Marks->Marks()) {
                // A marked document that the present filter hides is not found and not added, so
                // the sum can cover fewer documents than are marked.
                if (!QueryReestr.locate("Id", qx::db::Value(std::atoi(m.c_str())))) continue;
                s += fieldMoney(QueryReestr, "Summa");
                s2 += fieldMoney(QueryReestr, "Summa2");
                sNp += fieldMoney(QueryReestr, "SummaNP");
                sNds += fieldMoney(QueryReestr, "SummaNDS");
                sOpl += fieldMoney(QueryReestr, "SummaOpl");
                sV += floatOf(QueryReestr, "SummaV");
                sOplV += floatOf(QueryReestr, "SummaOplV");
            }
            try {
                QueryReestr.gotoBookmark(b);
            } catch (const std::exception&) {
            }
        }
    } catch (...) {
        // The grid must be released on failure too; the error then goes on to the caller.
        QueryReestr.enableControls();
        throw;
    }
    QueryReestr.enableControls();
    // The wait window is closed before the result is shown, so it does not lie over the message.
    wait.reset();
    std::string text = "Сумма по документам = " + s.toFixed(2) + "\r";
    if (ShowMarkup) {
        text += "Сумма наценки = " + s2.toFixed(2) + "\r";
        text += "Итого с наценкой = " + (s + s2).toFixed(2) + "\r";
    }
    text += "Налог с продаж = " + sNp.toFixed(2) + "\r";
    text += "Сумма НДС = " + sNds.toFixed(2) + "\r";
    text += "Сумма оплачено " + sOpl.toFixed(2) + "\r";
    // Sums in foreign currency appear only above zero, so registers without them do not show empty
    // lines.
    if (sV > 0) text += "Сумма в валюте " + qx::db::formatNumber("0.00###", sV) + "\r";
    if (sOplV > 0) text += "Сумма оплачено в валюте " + qx::db::formatNumber("0.00###", sOplV) + "\r";
    ShowInfo(text);
}

// Takes names separated by semicolons, such as "SumZ; SummaNP", and adds those not yet listed,
// without regard to case. The list only grows, so the kinds met while scrolling share one set of
// totals.
void TfrmReestr::AddSumFields(const std::string& Text) {
    std::stringstream ss(Text);
    for (std::string item; std::getline(ss, item, ';');) {
        const std::string name = Trim(item);
        if (name.empty()) continue;
        const bool have = std::any_of(SumFields.begin(), SumFields.end(),
                                      [&](const auto& p) { return UpperCaseRus(p.first) == UpperCaseRus(name); });
        if (!have) SumFields.push_back({name, 0.0});
    }
}

// Adds a newly marked document to the totals. The amounts come from its row, so the cursor is
// moved there first.
void TfrmReestr::afterInsert(int Id) {
    if (CurrentId() != Id) try {
            QueryReestr.locate("Id", qx::db::Value(Id));
        } catch (const std::exception&) {
        }
    if (CurrentId() != Id) {
        // A document the list cannot reach is not counted.
        Marks->UnmarkRecord(Id);
        return;
    }
    const Currency summa = RoundMoney(fieldMoney(QueryReestr, "Summa"));
    const Currency all = summa + RoundMoney(fieldMoney(QueryReestr, "Summa2"));
    const double v = floatOf(QueryReestr, "SummaV");
    MarkedSumma += summa;
    MarkedSummaAll += all;
    MarkedSummaV += v;
    // Remembers what was added. The row may be refreshed while marked, and unmarking has to
    // subtract the same amounts or the totals would drift.
    MarkedById[Id] = {summa, all, v};
    for (auto& [name, total] : SumFields) {
        if (!QueryReestr.findField(name)) continue;
        const double value = floatOf(QueryReestr, name);
        // One map serves all extra fields, keyed by id and name: document 15 and field SumZ give
        // 15_SUMZ. beforeUnInsert builds the same key.
        MarkedFieldValues[std::to_string(Id) + "_" + UpperCaseRus(name)] = value;
        total += value;
    }
}

// Takes off exactly what afterInsert stored. An id it has no record of changes nothing, so a
// repeated call does no harm.
void TfrmReestr::beforeUnInsert(int Id) {
    if (auto it = MarkedById.find(Id); it != MarkedById.end()) {
        MarkedSumma -= std::get<0>(it->second);
        MarkedSummaAll -= std::get<1>(it->second);
        MarkedSummaV -= std::get<2>(it->second);
        MarkedById.erase(it);
    }
    for (auto& [name, total] : SumFields) {
        const std::string key = std::to_string(Id) + "_" + UpperCaseRus(name);
        if (auto it = MarkedFieldValues.find(key); it != MarkedFieldValues.end()) {
            total -= it->second;
            MarkedFieldValues.erase(it);
        }
    }
}

// Redraws the line about the marked documents and, while the list is filtered by marks, rebuilds
// the list from them. The bottom panel stays as long as there are marks or the fragment edit is in
// use.
void TfrmReestr::RefreshInsertPanel() {
    const int count = Marks->GetMarkedCount();
    lblInsCount->setCaption(std::to_string(count));
    std::string sum = ReestrMoneyText(MarkedSumma);
    if (ShowMarkup) sum += " (" + ReestrMoneyText(MarkedSummaAll) + ")";
    lblInsSumma->setCaption(sum);
    lblInsSummaV->setVisible(MarkedSummaV > 0 && Rights.InsSumma);
    lblInsSummaV->setCaption(MarkedSummaV > 0 ? "(" + qx::db::formatNumber("0.00###", MarkedSummaV) + ")" : "");
    std::string fields;
    for (const auto& [name, total] : SumFields) {
        // The field name stands in when the columns gave no caption for it.
        std::string caption = name;
        for (const auto& [f, c] : SumFieldCaptions)
            if (f == UpperCaseRus(name)) caption = c;
        fields += (fields.empty() ? "" : ", ") + caption + ": " + qx::db::formatNumber("0.####", total);
    }
    lblSumFields->setVisible(!SumFields.empty());
    lblSumFields->setCaption(fields);
    pnlMarks->setVisible(count > 0);
    pnlBottom->setVisible(pnlMarks->visible() || edtContextSearch->visible());
    if (FilterBySelected) {
        if (count == 0) {
            // With the last mark gone there is nothing left to filter by, so the mode ends here.
            FilterBySelected = false;
        } else {
            TReestrFilterItem item{.Field = "Id", .Op = TReestrFilterOp::InIds, .Param = "IdMarked"};
            for (const std::string& m : Marks->Marks()) item.Ids.push_back(std::atoi(m.c_str()));
            // Put together anew at each change, as in SetFilterBySelected, with the lower date
            // again taken from the saved filter.
            Filter.Items = {item};
            if (const TReestrFilterItem* d = SavedFilter.FindParam("Dat1")) Filter.Items.push_back(*d);
            // The list follows the marks as switching the filter on does:
            // the current row's panels and the caption with it.
            scrollHooked_ = false;
            InitQuery(false);
            OpenQuery();
            scrollHooked_ = true;
            QueryReestrAfterScroll();
            setCaption(CaptionWithPart(CaptionBase + " Фильтр: ", GetRussianFilterText()));
        }
    }
}

// ---------------------------------------------------------------------------
// Opening

TfrmReestr* MakeReestrWindow(const TReestrSetup& Setup) {
    // Creates the window and fills its fields before ReestrInit, which reads them. The result is a
    // prepared window not yet shown, or null when the condition was refused or the filter dialog
    // cancelled; closing the window frees it.
    auto* w = app().createForm<TfrmReestr>(Setup.Name);
    w->IdMoves = Setup.MoveId;
    w->Sign = Setup.Sign;
    w->Oper = Setup.Oper;
    w->Move = Setup.Move;
    w->Shop = Setup.Shop;
    w->AskFilterOnOpen = Setup.AskFilter;
    w->RestrictChangeDoc = Setup.RestrictChanges;
    w->DefaultValues = Setup.DefaultValues;
    w->OwnPrintForms = Setup.PrintForms;
    w->OnlyOwnPrintForms = Setup.OnlyThesePrintForms;
    w->LayoutKey = Setup.LayoutKey;
    w->setCaption(Setup.Caption);
    // Has a lasting effect only without a kind and without an operation, because ReestrInit sets
    // the id from those when it has them.
    if (Setup.IdReestr > 0) w->SetIdReestr(Setup.IdReestr);
    // An additional register's condition is taken only as one whole
    // condition; anything else is refused and the register not opened.
    const std::string filter = Trim(Setup.ExtraFilter);
    if (!filter.empty() && !IsSingleCondition(filter)) {
        ShowError("Условие дополнительного реестра задано неверно: " + filter);
        w->free();
        return nullptr;
    }
    w->SystemFilter = filter;
    // Must come before ReestrInit can let the user mark anything, so that the totals have these
    // fields from the first mark. Each entry may itself hold several names.
    for (const std::string& f : Setup.SumFields) w->AddSumFields(f);
    try {
        w->ReestrInit();
    } catch (...) {
        // The caller has no pointer to the window yet, so it is freed here before the error goes
        // on.
        w->free();
        throw;
    }
    if (!w->Opened) {
        w->free();
        return nullptr;
    }
    return w;
}

bool OpenReestrWindow(const TReestrSetup& Setup) {
    TfrmReestr* w = MakeReestrWindow(Setup);
    // False stands for a refused condition or a cancelled filter dialog, while errors while
    // opening arrive as exceptions.
    if (!w) return false;
    w->show();
    return true;
}
