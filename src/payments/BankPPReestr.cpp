/*
 * Shows bank payment orders in a grid and lets the user add, copy, edit, delete, search, print,
 * pay and allocate them. One query, qPlatBank, feeds the grid and is also the record the order
 * card edits, so an insert or edit begins on the grid's own row and ends in PostOrder or in a
 * cancel. Shop must be set before ReFiltr and show, as OpenBankPPReestr does: ReFiltr prepares the
 * SQL and FormShow opens the query. Marks are held by the row marker and mirrored by its events in
 * Marked and markSums_. Rows can change on other workstations, so deleting and saving test the
 * stored status again in the database.
 */
#include "payments/BankPPReestr.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/CommonUtil.h"
#include "core/data/IdList.h"
#include "core/data/LockedState.h"
#include "core/data/ShopTransaction.h"
#include "core/data/qxSqlConnection.h"
#include "core/data/SelectRows.h"
#include "core/data/csDialog.h"
#include "core/data/StrProc.h"
#include "core/data/ReportVariables.h"
#include "documents/FrmReestrSearch.h"
#include "documents/ReestrNavigator.h"
#include "documents/ShopDoc.h"
#include "payments/BankPP.h"
#include "payments/PayOrderSettings.h"
#include "payments/PlatByDoc.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "reports/PreviewListReport.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <cstdlib>
#include <stdexcept>

namespace ui = qx::ui;
namespace db = qx::db;

namespace {
// The first argument of each rights check here. The codes used with it are 1 for edit, 2 for
// insert and copy, 3 for delete, 4 for a status change either way, 17 for back to draft, 18 for
// draft to paid, and 24 for print and export.
constexpr int kSection = 200;
} // namespace

// Builds the controls and wires the events without reading the database. Shop is still null at
// this point, so whatever depends on it waits for ReFiltr and FormShow, and the handlers look it
// up when they run.
TfrmBankPPReestr::TfrmBankPPReestr(ui::Component* owner) : Form(owner) {
    setName("frmBankPPReestr");
    setCaption("Реестр платежных поручений");
    setClientSize(780, 480);
    setHelpContext(*this, 200);
    // Shop is looked up at each call, so the function can be set before the window has one. With
    // no shop or no user every right is refused.
    HasRight = [this](int Key, int Code) { return Shop && Shop->User && Shop->User->HasRight(Key, Code); };
    dsPlatBank.setDataSet(&qPlatBank);
    nav = add<TShopNavigator>("TDBNavigator1");
    nav->setAlign(ui::Align::Top);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbSeparate1) | NavBit(nbInsert1) | NavBit(nbCopy1) | NavBit(nbEdit1) |
                           NavBit(nbDelete1) | NavBit(nbRefresh1) | NavBit(nbFilter1) | NavBit(nbFilterOff1) |
                           NavBit(nbExcel1) | NavBit(nbPrint1) | NavBit(nbPreview1) | NavBit(nbGridMode1) |
                           NavBit(nbExit1));
    nav->SetDataSource(&dsPlatBank);
    nav->DontLookCanModify = true;
    // navBtnDelete puts its own question, after its checks of right, status and date.
    nav->ConfirmDelete = false;
    nav->OnBtnDelete = [this](ui::Component*) { navBtnDelete(); };
    nav->OnBtnInsert = [this](ui::Component*) { navBtnInsert(); };
    nav->OnBtnCopy = [this](ui::Component*) { itemCopyClick(); };
    nav->OnBtnEdit = [this](ui::Component*) { navBtnEdit(); };
    nav->OnBtnRefresh = [this](ui::Component*) { Refresh(); };
    nav->OnBtnFilter = [this](ui::Component*) { navBtnFilter(); };
    nav->OnBtnFilterOff = [this](ui::Component*) { navBtnFilterOff(); };
    nav->OnBtnExit = [this](ui::Component*) { close(); };
    nav->OnBtnPreview = [this](ui::Component*) { OnPreviewReportClick("10"); };
    nav->OnBtnGridMode = [this](ui::Component*) { navBtnGridMode(); };
    nav->Buttons(nbGridMode1)->setStyle(ui::ToolButton::Style::Check);
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(ui::Align::Bottom);
    pnlBottom = add<ui::Panel>("pnlBottom");
    pnlBottom->setAlign(ui::Align::Bottom);
    pnlBottom->setHeight(30);
    pnlBottom->setCaption("");
    lblPrim = pnlBottom->add<ui::Label>("lblPrim");
    lblPrim->setCaption("Основание платежа:");
    lblPrim->setBounds(4, 8, 120, 16);
    edtPrim = pnlBottom->add<ui::Edit>("edtPrim");
    edtPrim->setBounds(128, 4, 400, 22);
    edtPrim->setReadOnly(true);
    lblContextSearch = pnlBottom->add<ui::Label>("lblContextSearch");
    lblContextSearch->setCaption("Поиск по фрагменту:");
    lblContextSearch->setBounds(536, 8, 120, 16);
    lblContextSearch->setVisible(false);
    edtContextSearch = pnlBottom->add<TqxContextSearch>("edtContextSearch");
    edtContextSearch->setBounds(660, 4, 116, 22);
    // The search runs over the calculated field filled in onCalcFields below, so one fragment is
    // looked for in several columns at once.
    edtContextSearch->FieldName = "FULLSTRING";
    edtContextSearch->TableForSearch = &qPlatBank;
    edtContextSearch->HideOnExit = true;
    edtContextSearch->setVisible(false);
    // The label is shown by itemContextSearchClick and is not part of the search box, so it has to
    // be hidden separately when the box is left.
    edtContextSearch->OnExit = [this](ui::Component*) { lblContextSearch->setVisible(false); };
    // The texts an order is searched in and its whole purpose, each row.
    qPlatBank.addCalculatedField("FULLSTRING", db::FieldType::String, 550);
    qPlatBank.addCalculatedField("FULLPRIM", db::FieldType::String, 300);
    // Runs for each row. A column absent from the result gives an empty text instead of an error,
    // so the two calculated fields survive a change in the selected columns.
    qPlatBank.onCalcFields = [](db::DataSet& d) {
        const auto text = [&d](const char* n) {
            const db::Field* f = d.findField(n);
            return f ? f->text() : std::string();
        };
        // The three parts are joined with no separator, so a word split between PRIM1 and PRIM2
        // reads whole again: "опл" and "ата" give "оплата".
        const std::string prim = text("PRIM1") + text("PRIM2") + text("PRIM3");
        d.fieldByName("FULLPRIM").setValue(db::Value(prim));
        d.fieldByName("FULLSTRING")
            .setValue(db::Value(text("NUMDOC") + text("DATEDOC") + text("BANKPLAT") + text("NAMEPOL") +
                                text("SUMMA") + text("STATUS") + prim));
    };
    // Keeps the purpose line in step with the current row. The isEmpty test clears the line when
    // the list has no orders.
    qPlatBank.afterScroll = [this](db::DataSet& d) {
        const db::Field* f = d.findField("FULLPRIM");
        edtPrim->setText(f && !d.isEmpty() ? f->asString() : "");
    };
    grd = add<TqxDBGrid>("grd");
    grd->setAlign(ui::Align::Client);
    grd->FieldIDName = "ID";
    grd->InitSetting();
    grd->SetReadOnly(true);
    // The user may rearrange the grid only while the users' own layouts are kept.
    grd->SetRuntimePropEditor(TqxDBGrid::UseGridSetting());
    grd->setDataSource(&dsPlatBank);
    nav->Grid = grd;
    nav->Buttons(nbGridMode1)->setDown(!grd->GridMode());
    ppp = make<TSprPopup>("ppp");
    ppp->SetDBNavigator(nav);
    itemStatus = ppp->add("Изменить статус", ui::makeShortCut(ui::vk::Return, ui::shift::Ctrl),
                          [this](ui::Component*) { itemStatusClick(); });
    itemStatus->setName("itemStatus");
    ppp->add("Просмотр", ui::ShortCut(), [this](ui::Component*) { miViewClick(); })->setName("miView");
    grd->SetOnDblClick([this](ui::Component*) { miViewClick(); });
    ui::MenuItem* alloc = ppp->add("Разнести платежи", ui::ShortCut(), [this](ui::Component*) { itemPlatByDocClick(); });
    alloc->setName("itemPlatByDoc");
    ppp->add("Поиск по фрагменту", ui::ShortCut(), [this](ui::Component*) { itemContextSearchClick(); })
        ->setName("itemContextSearch");
    ppp->add("Поиск", ui::ShortCut(), [this](ui::Component*) { itemSearchClick(); })->setName("itemSearch");
    ppp->add("Сортировка", ui::ShortCut(), [this](ui::Component*) { grd->ShowSortMenu(); })->setName("itemSort");
    edtContextSearch->SetCurrentControl(grd);
    pnlInsert = pnlBottom->add<ui::Panel>("pnlInsert");
    // Takes the same strip of the bottom panel as the fragment search, from x = 536 to 776. Both
    // start hidden.
    pnlInsert->setBounds(536, 2, 240, 26);
    pnlInsert->setCaption("");
    pnlInsert->setVisible(false);
    InsertRecord = make<TqxInsertRecord>("InsertRecord");
    InsertRecord->SetFieldId("ID");
    InsertRecord->Grid = grd;
    InsertRecord->InsertPanel = pnlInsert;
    // These two events are the only places where Marked and markSums_ change, so marks set by key
    // and marks set through SetMark end up in the same state.
    InsertRecord->OnAfterInsertRecord = [this](int Id) { recordMarked(Id); };
    InsertRecord->OnBeforeUnInsertRecord = [this](int Id) { recordUnmarked(Id); };
    // The count and the sum come from Marked and markSums_, not from the query, so the caption can
    // be redrawn without moving the current row.
    InsertRecord->OnRefreshInsertPanel = [this](ui::Component*) {
        pnlInsert->setCaption("Отмечено документов: " + std::to_string(Marked.size()) +
                              " на сумму: " + FormatMoney(MarkedSum()));
    };
    grd->OnKeyDown = [this](ui::Component*, ui::KeyCode& Key, ui::ShiftState Shift) {
        InsertRecord->GridKeyDown(Key, Shift);
    };
    grd->OnGetIconIndex = [this](ui::Component*, int Row, int, int, const std::string&, const db::Value&, int& Index) {
        Index = InsertRecord->GetMarkIconIndex(Row);
    };
    grd->setPopupMenu(ppp);
    StatusBar->SourcePopupMenu = ppp;
    OnShow = [this](ui::Component*) { FormShow(); };
    // Free destroys the window on closing, so the next OpenBankPPReestr builds a new one. The
    // filter is therefore saved here, and the grid layout in the destructor.
    OnClose = [this](ui::Component*, ui::CloseAction& A) {
        qPlatBank.close();
        SaveFilter();
        A = ui::CloseAction::Free;
    };
}

// Saves the layout of the last user who had the window. LayoutUserId is 0 if the window was never
// shown or had no user, and then nothing is saved.
TfrmBankPPReestr::~TfrmBankPPReestr() {
    if (TqxDBGrid::UseGridSetting() && LayoutUserId > 0) {
        try {
            grd->SaveUserSetting(LayoutUserId, profileOf(LayoutUserId));
        } catch (const std::exception& e) {
            // A layout that cannot be kept must not keep the window open.
            LogSwallowedError("the layout of the payment orders' register: " + std::string(e.what()));
        }
    }
    qPlatBank.afterOpen = nullptr;
}

// 0 stands for no shop or no user, and ShowColumns and the destructor save no layout under it.
int TfrmBankPPReestr::currentUserId() const { return Shop && Shop->User ? Shop->User->UserId : 0; }

int TfrmBankPPReestr::profileOf(int IdUser) const {
    return Shop && Shop->User ? Shop->User->GetUserProfileId(IdUser) : 0;
}

// With users' layouts off, the columns are rebuilt at every show. With them on, they are rebuilt
// only when the user changes, in a fixed order: save the old user's layout, build the default
// columns, load the new user's layout over them. MakeColumns clears the grid, so a later save
// would lose the old user's arrangement.
void TfrmBankPPReestr::ShowColumns() {
    if (!TqxDBGrid::UseGridSetting()) {
        MakeColumns();
        grd->SetSortFieldName("DATEDOC");
        return;
    }
    // The column count matters on the first show with no user: user and LayoutUserId are then both
    // 0 and would look like the same user, leaving the grid without columns.
    const int user = currentUserId();
    // The same user again keeps the grid as it stands.
    if (user == LayoutUserId && grd->columnCount() > 0) return;
    grd->GridOwnerName = name();
    // The previous user's layout stays theirs.
    if (LayoutUserId > 0) grd->SaveUserSetting(LayoutUserId, profileOf(LayoutUserId));
    LayoutUserId = user;
    MakeColumns();
    grd->LoadUserSetting(LayoutUserId);
}

// Points the query at the shop's database and rebuilds its SQL from the stored filter. It has no
// open call of its own, so the caller opens the query afterwards, as FormShow does.
void TfrmBankPPReestr::ReFiltr() {
    qPlatBank.close();
    if (Shop) qPlatBank.SetDatabaseName(Shop->DatabaseName());
    LoadFilter();
    SetFilterSql();
    // Set as an afterOpen handler because the display hooks belong to field objects, which are
    // looked up anew after each open, including those made by Refresh. Each field is optional.
    qPlatBank.afterOpen = [](db::DataSet& d) {
        if (db::Field* f = d.findField("STATUS"))
            f->setOnGetText([](const db::Field& F, bool) {
                // A null status is passed on as no value and not as 0, because 0 is the status of
                // a draft.
                return BankPPStatusText(F.isNull() ? std::nullopt : std::optional<int>(int(F.asInteger())));
            });
        if (db::Field* f = d.findField("IDSTATE"))
            f->setOnGetText([](const db::Field& F, bool) {
                return BankPPStateText(F.isNull() ? std::nullopt : std::optional<int>(int(F.asInteger())));
            });
        if (db::Field* f = d.findField("SUMMA")) f->setDisplayFormat("# ### ##0.00");
    };
}

// Runs at each show, so its steps must bear repeating. Banks is read first, since insert, copy and
// view do nothing while it is empty. The query is opened only if it is not active, so showing an
// open register again keeps its rows and position.
void TfrmBankPPReestr::FormShow() {
    Banks.clear();
    try {
        if (Shop) {
            const IdList ids = IdList::Parse(Shop->IDOPERS);
            if (!ids.Empty()) Banks = ReadBankPPObjects(*Shop, ids.Ids(), false);
        }
    } catch (const std::exception&) {
        // An unreadable list is the same as none: the warning below.
    }
    if (Banks.empty())
        ShowInfo("Не найден объект учета 'Банк' в настройке (Общие параметры системы. Раздел 'ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ')");
    ShowColumns();
    CheckUserRights();
    // The base caption is taken once. At a later show caption() may already carry the filter's
    // text, and taking it again would make the title grow.
    if (baseCaption_.empty()) baseCaption_ = caption() + ". ";
    SetCaptionByFilter();
    if (Shop) {
        // The reports of the list's entry that have hot keys.
        TReportHotKeyHost host;
        host.OnPreviewReport = [this](ui::Component*, const std::string& Id) { OnPreviewReportClick(Id); };
        host.DataSet = &qPlatBank;
        AddReportHotKeys(*Shop, ppp, "", 10, false, host);
    }
    StatusBar->ShowShortcuts();
    if (!qPlatBank.active()) {
        ReFiltr();
        qPlatBank.open();
    }
    setActiveControl(grd);
}

void TfrmBankPPReestr::itemContextSearchClick() {
    lblContextSearch->setVisible(true);
    edtContextSearch->ShowSearch();
}

// Rebuilds the grid from nothing: first the columns defined for the register IDREESTRFIELDS, in
// the order of Nomer, then the fixed ones from the table below. An error while reading the
// definition still leaves the fixed columns.
void TfrmBankPPReestr::MakeColumns() {
    grd->ClearColumns();
    const auto centred = [](ui::GridColumn* c) { c->setTitleAlignment(ui::Alignment::Center); };
    const int idFields = Shop ? Shop->IDREESTRFIELDS : 0;
    if (idFields > 0) {
        try {
            const TSelectedRows r = SelectRows(
                Shop->DatabaseName(),
                "SELECT FieldName, FieldNote, WidthInReestr FROM DefineSprFields\n"
                "WHERE IdTypeSpr = :IdTypeSpr AND ShowInReestr = 1 AND Status >= 0 AND\n"
                "\t\t(IsVirtual=0 OR IsVirtual IS NULL) AND TableName = 'MAIN'\nORDER BY DefineSprFields.Nomer",
                {{"IdTypeSpr", db::Value(idFields)}});
            for (const auto& row : r.Rows) {
                const std::string field = UpperCaseRus(Trim(row[0].isNull() ? "" : row[0].asString()));
                // The width is read as text. Null, blank or non-numeric text gives 0, and the
                // column then keeps the width addColumn gave it; "120" gives 120.
                const int width = row[2].isNull() ? 0 : std::atoi(Trim(row[2].asString()).c_str());
                ui::GridColumn* c = grd->addColumn(field, row[1].isNull() ? "" : row[1].asString());
                if (width > 0) c->setWidth(width);
                centred(c);
            }
        } catch (const std::exception&) {
            // A register definition that cannot be read leaves the order's own columns.
        }
    }
    static const struct {
        const char* Field;
        const char* Caption;
        int Width;
    } kColumns[] = {{"ID", " ", 40},
                    {"NUMDOC", "№ док-та", 50},
                    {"DATEDOC", "Дата док-та", 70},
                    {"NAMEPLAT", "Плательщик", 180},
                    {"BANKPLAT", "Банк плательщика", 180},
                    {"INNPLAT", "ИНН плательщика", 100},
                    {"KPPPLAT", "КПП плательщика", 100},
                    {"BIKPLAT", "БИК плательщика", 100},
                    {"R_SCHETPLAT", "Р/ счет плательщика", 120},
                    {"K_SCHETPLAT", "К/ счет плательщика", 120},
                    {"NAMEPOL", "Получатель", 180},
                    {"BANKPOL", "Банк получателя", 180},
                    {"INNPOL", "ИНН получателя", 100},
                    {"KPPPOL", "КПП получателя", 100},
                    {"BIKPOL", "БИК получателя", 90},
                    {"R_SCHETPOL", "Р/ счет получателя", 120},
                    {"K_SCHETPOL", "К/ счет получателя", 120},
                    {"SUMMA", "Сумма", 60},
                    {"STATUS", "Статус", 64},
                    {"IDSTATE", "Состояние", 60},
                    {"BATCHNUMBER", "Номер пачки", 60},
                    {"PRIM1", "Примечание 1 строка", 100},
                    {"PRIM2", "Примечание 2 строка", 100},
                    {"PRIM3", "Примечание 3 строка", 100}};
    for (const auto& col : kColumns) centred(grd->addColumn(col.Field, col.Caption, col.Width));
    // Both columns hold numbers but show words, through the handlers set in ReFiltr, so they are
    // aligned as text.
    for (const char* field : {"STATUS", "IDSTATE"})
        if (ui::GridColumn* c = grd->ColumnByField(field)) c->setAlignment(ui::Alignment::Left);
    // A caption wider than its width on this screen's font widens its column.
    grd->WidenColumnsToTitles();
}

// Sets or clears the bit of each button that depends on a right and leaves the other buttons
// alone. Because bits are also set, a button hidden for one user comes back when a user with the
// right shows the window. The handlers behind these buttons test the right again themselves.
void TfrmBankPPReestr::CheckUserRights() {
    TButtonSet1 shown = nav->VisibleButtons();
    shown = HasRight(kSection, 3) ? (shown | NavBit(nbDelete1)) : (shown & ~NavBit(nbDelete1));
    for (TNavigateBtn1 b : {nbInsert1, nbCopy1})
        shown = HasRight(kSection, 2) ? (shown | NavBit(b)) : (shown & ~NavBit(b));
    shown = HasRight(kSection, 1) ? (shown | NavBit(nbEdit1)) : (shown & ~NavBit(nbEdit1));
    nav->SetVisibleButtons(shown);
    // Any of the three rights enables the item, since the direction of the change depends on the
    // row. itemStatusClick then tests the right for that direction.
    itemStatus->setEnabled(HasRight(kSection, 4) || HasRight(kSection, 17) || HasRight(kSection, 18));
    // Printing and export of the list follow right 24 when print rights are used.
    const bool printLocked = Shop && Shop->UseRightsOnPrint && !HasRight(kSection, 24);
    nav->Buttons(nbPrint1)->SetLocked(printLocked);
    nav->Buttons(nbExcel1)->SetLocked(printLocked);
}

// Returns 0 when the query is closed, has no rows or has a null ID, and callers take 0 as no
// current order. The const_cast only reaches the query's accessors; nothing is changed through it.
int TfrmBankPPReestr::CurrentId() const {
    auto& q = const_cast<TcsQuery&>(qPlatBank);
    if (!q.active() || q.isEmpty()) return 0;
    const db::Field* f = q.findField("ID");
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

// Reads the list again from the database. The id is taken before close, because closing loses the
// position, and the same order is then looked for in the new rows.
void TfrmBankPPReestr::Refresh() {
    const int id = CurrentId();
    qPlatBank.close();
    qPlatBank.open();
    try {
        if (id > 0) qPlatBank.locate("ID", db::Value(id));
    } catch (const std::exception&) {
        // The order may have gone meanwhile; the list stays where it is.
    }
}

void TfrmBankPPReestr::SetMark(int Id, bool On) {
    // Through the row marker, whose events keep the sums.
    if (On) InsertRecord->MarkRecord(Id);
    else InsertRecord->UnmarkRecord(Id);
}

// Notes the sum of a newly marked order. The sum can only be read from the order's own row, so the
// cursor may have to travel: with order 15 current and order 20 marked, it moves to 20, reads
// SUMMA and returns to 15.
void TfrmBankPPReestr::recordMarked(int Id) {
    // The mark keys mark the current row: it is read where it stands.
    const int keep = CurrentId();
    // When the marked order is already the current one, no locate is needed and the cursor does
    // not move.
    bool found = keep == Id && Id > 0;
    if (!found) {
        try {
            found = qPlatBank.active() && qPlatBank.locate("ID", db::Value(Id));
        } catch (const std::exception&) {
            found = false;
        }
    }
    if (!found) {
        // An order that the list does not hold has no sum to read, so the grid's mark is taken
        // back and Marked never receives the id.
        InsertRecord->UnmarkRecord(Id);
        return;
    }
    Marked.insert(Id);
    // The sum is kept as it was when the mark was made. Marking the same id again replaces the
    // entry, so an order is never counted twice.
    markSums_[Id] = RoundMoney(qx::db::moneyOf(qPlatBank, "SUMMA"));
    if (keep > 0 && keep != Id) qPlatBank.locate("ID", db::Value(keep));
}

// Needs only the id and not the row, so it also works for an order that has just been deleted.
// Removing an id that was not marked does nothing.
void TfrmBankPPReestr::recordUnmarked(int Id) {
    Marked.erase(Id);
    markSums_.erase(Id);
}

// Adds the noted sums without touching the query: orders of 100.50 and 200.25 give 300.75. With no
// marks the result is a default Currency.
Currency TfrmBankPPReestr::MarkedSum() const {
    Currency total;
    for (const auto& [id, sum] : markSums_) total = total + sum;
    return total;
}

namespace {

// What the bank register looks for on the dialog's page: its own columns
// (the number, the payee); a list sorted by date already is not sorted again.
TReestrSearchStep bankPPSearchStep(const TReestrSearchValues& V) {
    TReestrSearchStep s;
    switch (V.Page) {
    case TReestrSearchPage::DateDoc:
        if (!V.Date) break;
        s.SortField = "DATEDOC";
        s.SortOnlyWhenOther = true;
        s.LocateField = "DATEDOC";
        s.Value = db::Value::date(V.Date->datePart(), DatePart::Date);
        break;
    case TReestrSearchPage::NDoc:
        if (Trim(V.Text).empty()) break;
        s.SortField = s.LocateField = "NUMDOC";
        s.Value = db::Value(V.Text);
        break;
    case TReestrSearchPage::Counterpart1:
        // A chosen correspondent wins over its type. IdSpr 12 sorts by NAMEPOL and locates IDPOL =
        // 12; with no correspondent and IdType 7 the sort is by NAMETYPEPOL and the search is for
        // IDTYPEPOL = 7. The sort uses the name and the locate uses the id, so equal names cannot
        // lead to the wrong payee.
        if (V.IdSpr > 0) {
            s.SortField = "NAMEPOL";
            s.LocateField = "IDPOL";
            s.Value = db::Value(V.IdSpr);
        } else if (V.IdType != 0) {
            s.SortField = "NAMETYPEPOL";
            s.LocateField = "IDTYPEPOL";
            s.Value = db::Value(V.IdType);
        }
        break;
    case TReestrSearchPage::Summa:
        s.SortField = s.LocateField = "SUMMA";
        s.NearestSum = true;
        s.Summa = V.Summa;
        break;
    default: break;
    }
    return s;
}

} // namespace

// Opens the shared search form set up for this register, then runs the step built from its answer.
// A cancelled dialog leaves the list and its sort untouched.
void TfrmBankPPReestr::itemSearchClick() {
    if (!qPlatBank.active()) return;
    TfrmReestrSearch* dlg = ReestrSearchForm();
    // The payee page offers the correspondents of every bank object.
    std::string payees;
    // Each bank object's text is followed by a comma, so "10" and "12" become "10,12,". With no
    // bank objects a single comma is passed instead of an empty text.
    for (const TBankPPObject& b : Banks) payees += b.CorrOper + ",";
    Opers side;
    side.KontrAgentName1 = "Куда/ кому";
    try {
        dlg->Prepare(&qPlatBank, "", "", side, Moves{}, 0, "", payees.empty() ? std::string(",") : payees);
    } catch (const std::exception&) {
        // A list of correspondents that cannot be read leaves no payee to offer.
    }
    for (ui::TabSheet* t : {dlg->tsSrokOpl, dlg->tsNSf, dlg->tsKontrAgent2, dlg->tsSummaV}) t->setTabVisible(false);
    // The dialog opens on the page of the column the list is sorted by, and on the date page for
    // any other sort.
    const std::string sorted = UpperCaseRus(Trim(grd->GetSortFieldName()));
    TReestrSearchPage page = TReestrSearchPage::DateDoc;
    if (sorted == "NUMDOC") page = TReestrSearchPage::NDoc;
    else if (sorted == "SUMMA") page = TReestrSearchPage::Summa;
    else if (sorted == "NAMEPOL") page = TReestrSearchPage::Counterpart1;
    dlg->SetActivePage(page);
    if (dlg->showModal() != ui::mr::Ok) return;
    // Taken before the search, because the step may sort the list and move the cursor even when it
    // finds nothing.
    const db::Bookmark mark = qPlatBank.bookmark();
    if (!RunReestrSearchStep(*grd, qPlatBank, bankPPSearchStep(dlg->Values()))) {
        ShowInfo("Элемент не найден");
        try {
            qPlatBank.gotoBookmark(mark);
        } catch (const std::exception&) {
            // The row may have gone with a new sort; the list stays where it is.
        }
    }
    setActiveControl(grd);
}

// Hands the current order and the marks to a report. IdDoc and Sum_word travel twice, in the map
// for the preview and in the global report variables. With no current order the id is 0 and the
// sum is a default Currency.
void TfrmBankPPReestr::OnPreviewReportClick(const std::string& ReportId) {
    if (!Shop) return;
    // The marked orders reach the report through the document list of the
    // report context.
    Shop->FillInsertDoc("PlatBank", InsertRecord->Marks());
    const int id = CurrentId();
    const Currency sum = id > 0 ? qx::db::moneyOf(qPlatBank, "SUMMA") : Currency();
    const std::map<std::string, std::string> vars = {
        {"IdDoc", std::to_string(id)}, {"Sum_word", MoneyInWords(sum)}, {"isRefreshReestr", "0"}};
    ReportVariables().Set("IdDoc", ::Variant(id));
    ReportVariables().Set("Sum_word", ::Variant(vars.at("Sum_word")));
    // Both flags are cleared before the report runs; otherwise a request left by an earlier report
    // would cause a needless reload after this one.
    ReportVariables().Set("isRefreshReestr", ::Variant(false));
    Shop->SetConst("isRefreshReestr", ::Variant(false));
    const int report = std::atoi(Trim(ReportId).c_str());
    if (ReportPreview) ReportPreview(report, vars);
    else PreviewListReport(report, vars, &qPlatBank);
    // A report or its script may ask for the list to be read again.
    if (ReportVariables().Get("isRefreshReestr").asBoolOr(false) || Shop->GetConst("isRefreshReestr").asBoolOr(false))
        Refresh();
}

void TfrmBankPPReestr::navBtnGridMode() {
    grd->SetGridMode(!grd->GridMode());
    // Down while the grid is not in its own mode.
    nav->Buttons(nbGridMode1)->setDown(!grd->GridMode());
}

// Deletes the current order if it is a draft. The checks on the list's row come before the
// question, so the user is not asked about an order that must stay.
void TfrmBankPPReestr::navBtnDelete() {
    const int id = CurrentId();
    if (id <= 0 || !HasRight(kSection, 3)) return;
    if (qx::db::intOf(qPlatBank, "STATUS") != 0) {
        ShowInfo("Удалять можно только документ со статусом <Черновик>");
        return;
    }
    const db::Field& date = qPlatBank.fieldByName("DATEDOC");
    if (Shop && !ShopDocOf(*Shop).CheckGlobalDateActual(0, date.isNull() ? TDateTime() : date.asDateTime())) return;
    if (!AskQuestion(caption(), "Удалить текущее платежное поручение?")) return;
    // Only a draft goes, checked again in the statement itself.
    TcsViewQuery del;
    del.SetSQLConnection(&Shop->Connection());
    del.SetSQL("DELETE FROM PlatBank WHERE Id = :Id AND Status = 0");
    del.ParamByName("Id") = db::Value(id);
    // A count other than 1 means the order stopped being a draft, or was deleted, after the list
    // was read. The mark is removed and the list reloaded in either case.
    if (del.ExecSQL() != 1) ShowInfo("Удалять можно только документ со статусом <Черновик>");
    SetMark(id, false);
    Refresh();
}

// Asks only when there are marks; without them the current order is taken silently. Answer 1 gives
// the current order, 2 gives the marked ones in ascending id order, and any other answer gives an
// empty list, which the caller takes as a cancel.
std::vector<int> TfrmBankPPReestr::MakeS_InsertDocsCopy(const std::string& Caption) {
    const int id = CurrentId();
    if (Marked.empty()) return {id};
    const int answer = AnyDialog(Caption, "В списке есть отмеченные документы. Обрабатывать: ",
                                 "!Текущий(bkOk),Отмеченные(bkAll),Отмена(bkCancel)");
    if (answer == 1) return {id};
    if (answer == 2) return {Marked.begin(), Marked.end()};
    return {};
}

// Switches orders between draft and paid. The current row alone decides the direction, and that
// one target is then applied to all chosen orders, marked ones included.
void TfrmBankPPReestr::itemStatusClick() {
    const int id = CurrentId();
    if (id <= 0 || !Shop) return;
    const int status = qx::db::intOf(qPlatBank, "STATUS");
    if (status >= 2) {
        ShowInfo("Закрытые документы не обрабатываются");
        return;
    }
    // Status 0 leads to target 1 and needs right 4 or 18; status 1 leads to target 0 and needs
    // right 4 or 17. Status 2 and above has already been turned away.
    const int target = status == 0 ? 1 : 0;
    if (!HasRight(kSection, 4) && !HasRight(kSection, target == 1 ? 18 : 17)) {
        ShowInfo("Уточните свои права у администратора");
        return;
    }
    const std::vector<int> ids = MakeS_InsertDocsCopy("Изменение статуса документов на " + BankPPTargetText(target));
    if (ids.empty()) return;
    std::vector<std::string> errors;
    std::vector<int> changed;
    {
        // The progress window lives only inside this block, so it is gone before the list of
        // errors is shown.
        TProgressForm progress;
        progress.Caption = "Изменение статуса документов на " + BankPPTargetText(target);
        progress.Msg = "Обработано %D документов из %D ";
        progress.ShowTime = true;
        progress.StepTimeRefresh = 3;
        progress.SetStepPositionRefresh(10);
        progress.SetMaxValue(int(ids.size()));
        progress.Show();
        changed = ChangeBankPPStatus(*Shop, ids, target, errors,
                                     [&progress] { progress.SetPosition(progress.Position() + 1); });
        progress.Close();
    }
    // Only the orders reported as changed lose their marks. Those that failed stay marked, so the
    // user can deal with the errors and run the command again.
    for (int done : changed) SetMark(done, false);
    if (!errors.empty()) ShowInfoMemoLines(errors, "Ошибки при изменения статуса платежноых поручений");
    Refresh();
}

// Starts allocation for the document that IDMAIN links to the order. Two things must hold: the
// order is past draft and has a link, and the linked document exists and is past draft itself.
void TfrmBankPPReestr::itemPlatByDocClick() {
    if (CurrentId() <= 0 || !Shop) return;
    const int idMain = qx::db::intOf(qPlatBank, "IDMAIN");
    if (qx::db::intOf(qPlatBank, "STATUS") <= 0 || idMain <= 0) {
        ShowInfo("Данный режим предназначен для документов со статусом <Оплачен>");
        return;
    }
    TcsViewQuery doc;
    doc.SetSQLConnection(&Shop->Connection());
    // The linked document's status is not taken from the list's row; it is read from the database
    // at the moment of the command.
    doc.SetSQL("SELECT Status FROM Main WHERE Id = :Id");
    doc.ParamByName("Id") = db::Value(idMain);
    doc.open();
    if (doc.isEmpty()) {
        ShowInfo("Не найден документ, привязанный к платежному поручению");
        return;
    }
    const int status = qx::db::intOf(doc, "STATUS");
    doc.close();
    if (status <= 0) {
        ShowInfo("Документ, привязанный к платежному поручению в статусе <Черновик> ");
        return;
    }
    Shop->Service<TShopPlatByDoc>().AllocatePayment(idMain, false, false, false);
}

// Fills the starting values of a row already in insert state. itemCopyClick calls it before the
// source's columns are written over it, so there it serves only what the source does not supply.
void TfrmBankPPReestr::newOrderDefaults() {
    NullNumericFieldsToZero(qPlatBank);
    qPlatBank.fieldByName("IDSTATE").setValue(db::Value(0));
    qPlatBank.fieldByName("BATCHNUMBER").setValue(db::Value(1));
    // The payee object of the last order saved in this window comes first; the default from the
    // settings is used until one has been saved.
    const int payee = LastPayee > 0 ? LastPayee : Shop->Service<TPayOrderSettings>().idDefaultPol;
    qPlatBank.fieldByName("IDTYPEPOL").setValue(db::Value(payee));
}

// Gives the row its own id and today's dates. In a copy it must run after StringsToRecord, or the
// source's id and dates would overwrite the new ones.
void TfrmBankPPReestr::newIdAndDates() {
    NullNumericFieldsToZero(qPlatBank);
    qPlatBank.fieldByName("ID").setValue(db::Value(Shop->idGenerator().NextId("PlatBank")));
    const db::Value today = db::Value::date(TDateTime::today(), DatePart::Date);
    qPlatBank.fieldByName("DATEDOC").setValue(today);
    qPlatBank.fieldByName("SROKOPL").setValue(today);
}

// Puts the query into insert state, fills the row and opens the card on it. Nothing reaches the
// database until the card calls PostOrder.
void TfrmBankPPReestr::navBtnInsert() {
    if (!Shop || !HasRight(kSection, 2) || Banks.empty()) return;
    if (qPlatBank.isEmpty()) qPlatBank.append();
    else qPlatBank.insert();
    newOrderDefaults();
    newIdAndDates();
    qPlatBank.fieldByName("SUMMA").setValue(db::Value(Currency()));
    qPlatBankAfterEdit();
}

// Makes a new draft from the current order in a fixed sequence: read the source, insert, set
// defaults, write the source's columns, then reset what must not be inherited.
void TfrmBankPPReestr::itemCopyClick() {
    if (!Shop || !HasRight(kSection, 2) || Banks.empty() || CurrentId() < 1) return;
    TRecordStrings source;
    // Has to come before insert(), which makes the new blank row the current one, so the source
    // could no longer be read.
    RecordToStrings(qPlatBank, source);
    qPlatBank.insert();
    newOrderDefaults();
    // Every column of the source, its payee and user columns included.
    StringsToRecord(qPlatBank, source);
    newIdAndDates();
    qPlatBank.fieldByName("IDSTATE").setValue(db::Value(0));
    qPlatBank.fieldByName("BATCHNUMBER").setValue(db::Value(1));
    // The number is left blank, so the copy does not carry the number of its source.
    qPlatBank.fieldByName("NUMDOC").setValue(db::Value(std::string()));
    qPlatBank.fieldByName("STATUS").setValue(db::Value(0));
    // A copy is a new draft: never the source's payment document.
    qPlatBank.fieldByName("IDMAIN").setValue(db::Value(0));
    if (db::Field* f = qPlatBank.findField("IDPARENTDOC")) f->setValue(db::Value(0));
    qPlatBankAfterEdit();
}

void TfrmBankPPReestr::navBtnEdit() {
    if (!Shop || !HasRight(kSection, 1) || CurrentId() <= 0) return;
    qPlatBank.edit();
    qPlatBankAfterEdit();
}

// Creates the card on the register's own query, so what the user types goes straight into the
// current row. Saving comes back through WriteOrder to PostOrder. The caller shows the card and
// must then call free().
TfrmBankPP* TfrmBankPPReestr::makeKart() {
    auto* kart = ui::app().createForm<TfrmBankPP>("");
    kart->Shop = Shop;
    kart->Order = &qPlatBank;
    kart->Banks = Banks;
    kart->WriteOrder = [this] { return PostOrder(); };
    return kart;
}

// Expects the query in insert or edit state. The date is checked first, then the status, and only
// then is the card opened. Whichever way it ends, the query is not left in an editing state.
void TfrmBankPPReestr::qPlatBankAfterEdit() {
    const db::Field& date = qPlatBank.fieldByName("DATEDOC");
    if (ShopDocOf(*Shop).CheckGlobalDateActual(0, date.isNull() ? TDateTime() : date.asDateTime())) {
        if (qx::db::intOf(qPlatBank, "STATUS") < 1) {
            if (!Banks.empty()) {
                TfrmBankPP* kart = makeKart();
                kart->showModal();
                kart->free();
                // After a successful save PostOrder has already posted the row, so there is
                // nothing to cancel. A card closed without saving leaves the row in its editing
                // state, and its changes are dropped here.
                if (qPlatBank.editing()) qPlatBank.cancel();
                setActiveControl(grd);
            }
        } else ShowInfo("Редактировать можно только документ со статусом <Черновик>");
    }
    // Covers the paths on which no card was opened, such as a refused date or an order that is no
    // longer a draft.
    if (qPlatBank.editing()) qPlatBank.cancel();
}

// Opens the card without putting the query into edit state, so there is nothing to cancel
// afterwards and paid orders can be viewed too.
void TfrmBankPPReestr::miViewClick() {
    if (!Shop || Banks.empty() || CurrentId() <= 0) return;
    TfrmBankPP* kart = makeKart();
    kart->ViewOnly = true;
    kart->showModal();
    kart->free();
}

// Posts the row to the query, then locks the stored row, checks it and applies the update in one
// transaction. Returns true only after the commit; on false the user has seen the error and the
// list has been read again.
bool TfrmBankPPReestr::PostOrder() {
    const int id = qx::db::intOf(qPlatBank, "ID");
    const int payee = qx::db::intOf(qPlatBank, "IDTYPEPOL");
    // The state is read before post(), which ends the insert state. The missing-row check below
    // needs to know whether the order was new.
    const bool isNew = qPlatBank.state() == db::DataSetState::Insert;
    qPlatBank.post();
    try {
        // A draft is written only while it is one: paying it on another
        // workstation locks the same row, and a change written over a paid
        // order would leave the bank one sum and the books another.
        TqxSqlConnection& conn = Shop->Connection();
        OwnGlobalTransaction tx(conn);
        // Returns the stored status with the row locked until the transaction ends, so it cannot
        // change between the checks below and the update.
        const TSelectedRows stored = LockStateRow(conn,
                                                  {.Table = "PlatBank",
                                                   .KeyColumn = "Id",
                                                   .Key = db::Value(id),
                                                   .Columns = "Status",
                                                   .Allows = {},
                                                   .Refusal = {},
                                                   .Busy = {}});
        // For a new order an empty result is normal, as its row is not stored yet. For an edited
        // one it means the order has been deleted meanwhile, and the update must not go ahead.
        if (stored.Empty() && !isNew)
            throw TStateRefused("Документ не найден в базе данных  (Возможно удален с другой рабочей станции)");
        if (!stored.Empty() && stored.First("STATUS").asIntOr(0) != 0)
            throw TStateRefused("Статус документа изменен на другой рабочей станции");
        qPlatBank.ApplyUpdates();
        tx.commit();
    } catch (const std::exception& e) {
        ShowInfo(std::string("Ошибка при записи данных: <") + e.what() + ">");
        // The change is dropped: the list is read again as the database has it.
        qPlatBank.close();
        qPlatBank.open();
        return false;
    }
    // Set only after the commit, so an order that failed to save does not become the source of the
    // next default payee.
    LastPayee = payee;
    Refresh();
    // Puts the cursor on the saved order by its id, whatever row the reload ended on. If the
    // filter leaves the order out, there is no such row to move to.
    qPlatBank.locate("ID", db::Value(id));
    return true;
}

// Keeps to one register window. If one is found among the open forms, it is shown as it stands,
// with the shop it was opened with.
TfrmBankPPReestr* OpenBankPPReestr(TShop& Shop) {
    for (ui::Form* f : ui::app().forms())
        if (auto* w = dynamic_cast<TfrmBankPPReestr*>(f)) {
            w->show();
            return w;
        }
    auto* w = ui::app().createForm<TfrmBankPPReestr>("frmBankPPReestr");
    w->Shop = &Shop;
    // Needs Shop, set just above, for the database name. It also has to precede show(), whose
    // handler uses the filter for the caption before it opens the query.
    w->ReFiltr();
    w->show();
    return w;
}
