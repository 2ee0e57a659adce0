/*
 * Shows the open accounts of one book with their own dates of actuality and lets a user with the
 * right move a date. InitForm must run before the window is shown: it stores the book, chart and
 * section that the later commands rely on, and opens the query that feeds the grid. A change runs
 * from the grid or menu through the date dialog to SetSchetDateActual, which repeats the checks
 * under a lock on the book, writes the row and logs it; the list is then read again. The date
 * cache of TBuhOper is shared with the checks of entries, so it is cleared around each change and
 * on closing.
 */
#include "bookkeeping/forms/BuhDateActual.h"


#include "bookkeeping/BuhOper.h"
#include "bookkeeping/forms/AccountListControls.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/LockedState.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/PreviewGrid.h"
#include "documents/ReestrNavigator.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "platform/value/Keys.h"
#include "reports/PreviewListReport.h"
#include "trade/core/Shop.h"
#include "trade/forms/ReportHotKeys.h"
#include "ui/base/Prompts.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <charconv>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Serves both as the report opened by the preview button and as the number given to
// AddReportHotKeys.
constexpr int kDateActualReports = 52;

// A name the query does not have is passed over silently.
void setDateActualParam(TcsQuery& Q, const char* Name, const db::Value& V) {
    if (db::Param* p = Q.ParamByName(Name)) p->set(V);
}

} // namespace

// The date comes from a subselect, not an inner join, so an account with no row in
// BuhActualBySchet is still listed, with a null date. SetSchetDateActual updates an existing row
// instead of adding a second one, as the subselect expects a single value.
std::string BuhDateActualAccountsSql() {
    return "select BuhPlanSchet.Id, BuhPlanSchet.Schet, BuhPlanSchet.Name,\n"
           "\t(select BuhActualBySchet.DateActual from BuhActualBySchet\n"
           "\t where BuhActualBySchet.IdSchet = BuhPlanSchet.Id and BuhActualBySchet.IdBook = :IdBook) as DateActual\n"
           "from BuhPlanSchet\n"
           "where BuhPlanSchet.IdBuhPlan = :IdBuhPlan and BuhPlanSchet.IsOpen = 1\n"
           "order by BuhPlanSchet.Schet";
}

bool SetSchetDateActual(TShop& Shop, int IdBook, int IdSchet, TDateTime Date, int Section, std::string& ErrorText) {
    ErrorText.clear();
    // The time is cut off first, so both the comparison with the book's date and the stored value
    // work on whole days.
    Date = Date.datePart();
    if (!Shop.User || !Shop.User->HasRight(Section, 1)) {
        ErrorText = "Нет прав на установку даты актуальности счетов";
        return false;
    }
    TBuhOper& entries = Shop.Service<TBuhOper>();
    entries.ClearDateActualCache();
    // Every refusal below returns without reaching the commit.
    OwnGlobalTransaction tx(Shop.Connection());
    // The book is held as an entry's save and the books' closing hold it:
    // an entry of the account being saved meanwhile is written before the
    // date moves or after it, seeing it, and two workstations setting the
    // date of one account do it in turn.
    TDateTime book;
    try {
        book = entries.LockBookDateActual(IdBook);
    } catch (const TStateRefused& e) {
        // Only a refused state becomes a message; any other exception goes on to the caller.
        ErrorText = e.what();
        return false;
    }
    // The book's own date is the lowest allowed: with the book at 31.03, 30.03 is refused and
    // 31.03 is accepted.
    if (Date < book) {
        ErrorText = "Дата актуальности по счету не может быть меньше даты актуальности бухгалтерской книги " +
                    DateToStrOrEmpty(book) + "\rДата не будет изменена";
        return false;
    }
    // Read after the book is locked, so two callers of this function cannot both find no row and
    // both insert one.
    const TSelectedRows row = SelectRows(Shop.DatabaseName(),
                                         "select * from BuhActualBySchet\n"
                                         "where BuhActualBySchet.IdSchet = :IdSchet\n"
                                         "\tand BuhActualBySchet.IdBook = :IdBook",
                                         {{"IdSchet", IdSchet}, {"IdBook", IdBook}});
    // Stays empty when there was no row or its date was null; the log text then ends after the
    // colon.
    std::string before;
    if (row.Empty()) {
        ExecStatement(Shop.DatabaseName(),
                      "INSERT INTO BuhActualBySchet (Id, IdBook, IdSchet, DateActual) VALUES (:Id, :IdBook, :IdSchet, "
                      ":DateActual)",
                      {{"Id", Shop.idGenerator().NextId("BuhActualBySchet")},
                       {"IdBook", IdBook},
                       {"IdSchet", IdSchet},
                       {"DateActual", db::Value(Date)}});
    } else {
        const db::Value old = row.First("DateActual");
        if (!old.isNull()) before = FormatDateTime("dd.mm.yyyy", old.asDateTime());
        ExecStatement(Shop.DatabaseName(), "UPDATE BuhActualBySchet SET DateActual = :DateActual WHERE Id = :Id",
                      {{"DateActual", db::Value(Date)}, {"Id", row.First("Id")}});
    }
    Shop.User->WriteDocAction(IdBook, IdSchet, 1, "BUHACTUALBYSCHET", "До изменения дата актуальности: " + before, 0);
    tx.commit();
    // Cleared a second time because a date cached while the transaction was open could still be
    // the old one.
    entries.ClearDateActualCache();
    return true;
}

// Only prepares the query and the controls; the query is opened in InitForm, once the book and
// chart are known.
TfrmBuhDateActual::TfrmBuhDateActual(Component* owner) : Form(owner) {
    setName("frmBuhDateActual");
    setCaption("Дата актуальности по счетам");
    setBounds(0, 0, 560, 480);
    qSchet.SetDatabaseName(MainConnectionName);
    qSchet.SetSqlText(BuhDateActualAccountsSql());
    dsSchet.setDataSet(&qSchet);

    dbNavigator = add<TShopNavigator>("dbNavigator");
    dbNavigator->setAlign(Align::Top);
    dbNavigator->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                                   NavBit(nbSeparate1) | NavBit(nbRefresh1) | NavBit(nbPrint1) |
                                   NavBit(nbPreview1) | NavBit(nbExit1));
    dbNavigator->SetDataSource(&dsSchet);
    dbNavigator->OnBtnRefresh = [this](Component*) { RefreshClick(); };
    dbNavigator->OnBtnPrint = [this](Component*) { Print(); };
    dbNavigator->OnBtnPreview = [this](Component*) { PreviewReport(kDateActualReports); };
    dbNavigator->OnBtnExit = [this](Component*) { close(); };

    const AccountListControls list = AddAccountListControls(
        *this, [this] { SearchChange(); },
        {{"SCHET", "Счет", 80, true}, {"NAME", "Наименование", 300, true}, {"DATEACTUAL", "Дата актуальности", 100, true}},
        &dsSchet);
    StatusBar = list.statusBar;
    edtSearch = list.search;
    grd = list.grid;
    grd->SetOnDblClick([this](Component*) { SetDateActual(); });
    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        // Only a plain Enter sets the date. Zeroing Key marks it as handled, so it gets no further
        // processing.
        if (Key == vk::Return && shift::keys(Shift) == shift::None) {
            SetDateActual();
            Key = 0;
            return;
        }
        // Moving in the grid ends a search.
        if (Key == vk::Up || Key == vk::Down || Key == vk::Home || Key == vk::End) edtSearch->setText("");
    };

    ppp = make<PopupMenu>("ppp");
    itemSetDate = ppp->add("Установить дату актуальности", textToShortCut("Enter"), [this](Component*) { SetDateActual(); });
    ppp->OnPopup = [this](Component*) { edtSearch->setText(""); };
    grd->setPopupMenu(ppp);
    StatusBar->SourcePopupMenu = ppp;

    OnClose = [this](Component*, CloseAction& Action) {
        if (TqxDBGrid::UseGridSetting()) grd->SaveLayoutOfUser();
        // The next check of an entry reads the dates set here.
        if (MainShop) MainShop->Service<TBuhOper>().ClearDateActualCache();
        // The form frees itself on closing, so whoever opened it must not delete it.
        Action = CloseAction::Free;
    };
}

TfrmBuhDateActual::~TfrmBuhDateActual() = default;

// The fields are set first because CanSetDate, called further down, reads the section and the
// chart.
void TfrmBuhDateActual::InitForm(int Book, int Section) {
    idBook_ = Book;
    section_ = Section;
    idBuhPlan_ = 0;
    const TSelectedRows book = SelectRows(MainConnectionName, "SELECT * FROM BuhBooks WHERE Id = :Id", {{"Id", Book}});
    if (book.Empty()) {
        ShowWarning("В списке бухгалтерских книг не найдена запись с кодом " + std::to_string(Book));
    } else {
        setCaption(Trim(book.First("Name").asString()));
        // A null chart becomes 0, as does a missing book through the reset above. The query then
        // looks for chart 0, and CanSetDate refuses the command.
        idBuhPlan_ = book.First("IdBuhPlan").isNull() ? 0 : int(book.First("IdBuhPlan").asInt64());
        if (idBuhPlan_ <= 0)
            ShowWarning("Для бухгалтерской книги <" + Trim(book.First("Name").asString()) +
                        "> не определен план счетов.");
    }
    // Each book keeps a layout of its own.
    grd->GridOwnerName = name() + "_" + std::to_string(Book);
    // Needs GridOwnerName set just before: for book 3 a form named frmBuhDateActual uses
    // frmBuhDateActual_3.
    if (TqxDBGrid::UseGridSetting()) grd->LoadLayoutOfUser();
    // Closed before the parameters change, so that the open below reads with the new book and
    // chart.
    qSchet.close();
    setDateActualParam(qSchet, "IdBook", db::Value(Book));
    setDateActualParam(qSchet, "IdBuhPlan", db::Value(idBuhPlan_));
    qSchet.open();
    itemSetDate->setEnabled(CanSetDate());
    // Printing is locked only when the shop asks rights for it; then a missing user locks it just
    // as a missing right does.
    const bool lockPrint = MainShop && MainShop->UseRightsOnPrint && !(MainShop->User && MainShop->User->HasRight(Section, 24));
    dbNavigator->Buttons(nbPrint1)->SetLocked(lockPrint);
    if (MainShop) {
        TReportHotKeyHost host;
        // The hot key hands over the report id as text; text that is not a number becomes 0.
        host.OnPreviewReport = [this](Component*, const std::string& Id) { PreviewReport(std::atoi(Id.c_str())); };
        host.DataSet = &qSchet;
        AddReportHotKeys(*MainShop, ppp, "", kDateActualReports, false, host);
    }
    // The status bar's source is ppp, so this follows the call that was given ppp for the report
    // keys.
    StatusBar->ShowShortcuts();
    setActiveControl(grd);
}

bool TfrmBuhDateActual::CanSetDate() const {
    return idBuhPlan_ > 0 && MainShop && MainShop->User && MainShop->User->HasRight(section_, 1);
}

void TfrmBuhDateActual::SetDateActual() {
    // Enter and double click in the grid come here directly, not through the menu item, so its
    // disabled state does not stop them and the right is tested again.
    if (!CanSetDate() || !qSchet.active() || qSchet.isEmpty()) return;
    const int id = db::intOf(qSchet, "ID");
    if (id <= 0) return;
    TBuhOper& entries = MainShop->Service<TBuhOper>();
    // Makes the book's date below come from a fresh read, not from the cache.
    entries.ClearDateActualCache();
    TDateTime date = db::dateOf(qSchet, "DATEACTUAL");
    const TDateTime book = entries.GetBookDateActual(idBook_);
    // The dialog opens with a date that can be accepted: an account at 31.01 in a book at 31.03 is
    // offered 31.03. The user may still pick an earlier one, which SetSchetDateActual refuses.
    if (date < book) date = book;
    if (!GetDateDialog("Дата актуальности по счету " + Trim(db::textOf(qSchet, "SCHET")), "Новая дата актуальности",
                       date))
        return;
    std::string error;
    if (!SetSchetDateActual(*MainShop, idBook_, id, date, section_, error)) {
        ShowWarning(error);
        return;
    }
    RefreshClick();
}

void TfrmBuhDateActual::RefreshClick() {
    // The account is remembered by id because closing the query loses the current row. If it is no
    // longer listed, the first row becomes current.
    const int id = qSchet.active() && !qSchet.isEmpty() ? db::intOf(qSchet, "ID") : 0;
    qSchet.close();
    qSchet.open();
    if (id <= 0 || !qSchet.locate("ID", db::Value(id))) qSchet.first();
}

void TfrmBuhDateActual::Print() {
    // Tests the lock that InitForm put on the button, so a direct call obeys it too.
    if (dbNavigator->Buttons(nbPrint1)->Locked()) return;
    qx::report::PrintGrid(*grd, caption());
}

void TfrmBuhDateActual::PreviewReport(int ReportId) {
    const bool row = qSchet.active() && !qSchet.isEmpty();
    int schet = 0;
    if (row) {
        const std::string code = Trim(db::textOf(qSchet, "SCHET"));
        // Takes the leading digits of the account code: "60.1" gives 60. A code that starts with a
        // letter, or is empty, leaves 0.
        std::from_chars(code.data(), code.data() + code.size(), schet);
    }
    // With an empty list the report still opens, with IdSchet and Schet both 0.
    PreviewListReport(ReportId,
                      {{"IdBook", std::to_string(idBook_)},
                       {"IdBuhPlan", std::to_string(idBuhPlan_)},
                       {"IdSchet", std::to_string(row ? db::intOf(qSchet, "ID") : 0)},
                       {"Schet", std::to_string(schet)}},
                      &qSchet);
}

void TfrmBuhDateActual::SearchChange() {
    const std::string text = edtSearch->text();
    // Empty text moves nothing, so clearing the box from the grid keys or the popup menu leaves
    // the current account in place.
    if (text.empty() || !qSchet.active()) return;
    db::LocateOptions options;
    options.caseInsensitive = true;
    // With a partial key, typing "60" already finds an account such as "60.1"; the order by Schet
    // decides which match comes first.
    options.partialKey = true;
    qSchet.locate("SCHET", db::Value(text), options);
}

void InstallBuhDateActual() {
    BuhOperWindows().DateActual = [](TShop&, int Book, int Section) {
        auto* w = app().createForm<TfrmBuhDateActual>("frmBuhDateActual");
        w->InitForm(Book, Section);
        // There is no delete here, since OnClose chose CloseAction::Free. The modal result goes
        // back as a plain int.
        return static_cast<int>(w->showModal());
    };
}
