/*
 * Shows and edits the opening balances of a book in one grid with two levels: the accounts of its
 * chart, and the analytic records of one account. level_ tells which query, qSchet or qAnalitic,
 * stands behind dsSaldo, and current() gives it to the methods that edit, refresh and search. The
 * caller sets IdBook and CodeSection and then calls InitForm, which loads the books and the first
 * list. Typed sums go through PostClick and beforePost to writeRow, which has TBuhOper write the
 * entries. editing_ blocks moving between levels, searching and refreshing until the row is posted
 * or cancelled.
 */
#include "bookkeeping/forms/PlanShetSaldo.h"

#include "bookkeeping/BuhOper.h"
#include "bookkeeping/forms/AccountListControls.h"
#include "core/data/MainConnectionName.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/PreviewGrid.h"
#include "documents/ReestrNavigator.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/value/Keys.h"
#include "trade/core/Shop.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"


using namespace qx::ui;
namespace db = qx::db;

namespace {

// The tooltip background of the desktop theme: accounts kept by analytic
// records, whose balances are typed per record.
constexpr Color kInfoBackground = 0x80000018;

void setParam(TcsQuery& Q, const char* Name, const db::Value& V) {
    if (db::Param* p = Q.ParamByName(Name)) p->set(V);
}

// V is passed through db::storedValue first, so that both sides are compared in the form a
// parameter keeps. A missing parameter counts as different.
bool paramIs(TcsQuery& Q, const char* Name, const db::Value& V) {
    const db::Param* p = Q.ParamByName(Name);
    return p && p->value == db::storedValue(V);
}

// An empty date becomes null. In SQL a comparison with null is never true, so the accounts are
// then listed without any sums. Otherwise the time of day is cut off.
db::Value dayValue(TDateTime Day) { return Day.isEmptyDate() ? db::Value() : db::Value(Day.datePart()); }

}  // namespace

// An opening entry has one real side, the other account being 0, and is dated before the book
// begins. Debits of 100 and 50 and a credit of 30 on one account give DtSumma 150 and KtSumma 30;
// they are not netted. The conditions on BuhOper stand in the join and not in WHERE, so accounts
// without such entries stay in the list with null sums.
std::string PlanShetSaldoAccountsSql() {
    return "SELECT B.Id, B.Schet, B.IsAnalitic, B.Analitic, B.Name, B.IsBalans, B.IsOpen,\n"
           "\tSUM(CASE WHEN o.KtSchet = B.Id THEN o.Summa END) AS KtSumma,\n"
           "\tSUM(CASE WHEN o.DtSchet = B.Id THEN o.Summa END) AS DtSumma\n"
           "FROM BuhPlanSchet B\n"
           "\tLEFT OUTER JOIN BuhOper o ON o.IdBook = :IdBook AND o.DateOper < :DateBegin AND\n"
           "\t\t((o.DtSchet = B.Id AND o.KtSchet = 0) OR (o.KtSchet = B.Id AND o.DtSchet = 0))\n"
           "WHERE B.IdBuhPlan = :IdBuhPlan\n"
           "GROUP BY B.Id, B.Schet, B.IsAnalitic, B.Analitic, B.Name, B.IsBalans, B.IsOpen\n"
           "ORDER BY B.Schet";
}

// The same sums for a single account, split by analytic record: the entry must carry the record on
// the side where the account stands. Records are taken from CommonSpr by Id_Type, for which
// ShowAnalitic passes the account's ANALITIC. Records without entries are listed too, so a first
// balance can be typed for them.
std::string PlanShetSaldoAnaliticSql() {
    return "SELECT B.Id, B.Code, B.Name,\n"
           "\tSUM(CASE WHEN o.KtSchet = :IdSchet THEN o.Summa END) AS KtSumma,\n"
           "\tSUM(CASE WHEN o.DtSchet = :IdSchet THEN o.Summa END) AS DtSumma\n"
           "FROM CommonSpr B\n"
           "\tLEFT OUTER JOIN BuhOper o ON o.IdBook = :IdBook AND o.DateOper < :DateBegin AND\n"
           "\t\t((o.DtSchet = :IdSchet AND o.DtAnalitic = B.Id AND o.KtSchet = 0) OR\n"
           "\t\t (o.KtSchet = :IdSchet AND o.KtAnalitic = B.Id AND o.DtSchet = 0))\n"
           "WHERE B.Id_Type = :IdType\n"
           "GROUP BY B.Id, B.Code, B.Name\n"
           "ORDER BY B.Name";
}

TfrmPlanShetSaldo::TfrmPlanShetSaldo(Component* owner) : Form(owner) {
    setName("frmPlanShetSaldo");
    setCaption("Вступительный баланс");
    setBounds(0, 0, 720, 520);
    for (TcsQuery* q : {&qBooks, &qSchet, &qAnalitic}) q->SetDatabaseName(MainConnectionName);
    qBooks.SetSqlText("select * from BuhBooks where Status>=0 order by Name");
    qSchet.SetSqlText(PlanShetSaldoAccountsSql());
    qAnalitic.SetSqlText(PlanShetSaldoAnaliticSql());
    dsSaldo.setDataSet(&qSchet);
    for (TcsQuery* q : {&qSchet, &qAnalitic}) {
        // The cast holds because this handler is attached to TcsQuery objects alone.
        q->afterOpen = [this](db::DataSet& d) { prepareSums(static_cast<TcsQuery&>(d)); };
        // The list keeps what was typed; the entries are written by the
        // window's own statements before the row is posted.
        q->beforePost = [this](db::DataSet&) { writeRow(); };
        // Whichever way the row is posted or cancelled, the window leaves its edit mode with it.
        q->afterPost = q->afterCancel = [this](db::DataSet&) { setEditing(false); };
    }

    dbNavigator = add<TShopNavigator>("dbNavigator");
    dbNavigator->setAlign(Align::Top);
    dbNavigator->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                                   NavBit(nbSeparate1) | NavBit(nbEdit1) | NavBit(nbPost1) | NavBit(nbCancel1) |
                                   NavBit(nbRefresh1) | NavBit(nbPrint1) | NavBit(nbExit1));
    dbNavigator->SetDataSource(&dsSaldo);
    dbNavigator->OnBtnEdit = [this](Component*) { EditClick(); };
    dbNavigator->OnBtnRefresh = [this](Component*) { RefreshClick(); };
    dbNavigator->OnBtnPrint = [this](Component*) { Print(); };
    dbNavigator->OnBtnExit = [this](Component*) { ExitClick(); };
    // Post and Cancel are routed through the window's own methods, which first deal with an open
    // cell editor and show a failed write as a message.
    dbNavigator->Buttons(nbPost1)->OnClick = [this](Component*) { PostClick(); };
    dbNavigator->Buttons(nbCancel1)->OnClick = [this](Component*) { CancelClick(); };

    cbBooks = add<ComboBox>("cbBooks");
    cbBooks->setAlign(Align::Top);
    cbBooks->setStyle(ComboBox::Style::DropDownList);
    cbBooks->setHint("Книга проводок");

    // The order of the columns matters: ShowAnalitic and ShowAccounts address column 0 as the code
    // and column 1 as the analytic mark by index.
    const AccountListControls list = AddAccountListControls(*this, [this] { SearchChange(); },
                                                            {{"SCHET", "Счет", 70},
                                                             {"ISANALITIC", "Аналитический", 90, false, true},
                                                             {"NAME", "Наименование", 280},
                                                             {"DTSUMMA", "Дебет", 110},
                                                             {"KTSUMMA", "Кредит", 110}},
                                                            &dsSaldo);
    StatusBar = list.statusBar;
    edtSearch = list.search;
    grd = list.grid;
    grd->OnOutCellPainter = [this](int Row, GridColumn*, const std::string&, const db::Value&, CellStyle& Style,
                                   bool& Done) {
        // The colour applies to the account level alone; the rows of qAnalitic have no ISANALITIC
        // field.
        if (level_ != 1) return;
        const int d = grd->dataRow(Row);
        const int f = qSchet.fieldIndex("ISANALITIC");
        if (d < 0 || f < 0) return;
        const db::Value v = qSchet.displayValue(d, f);
        if (v.isNull() || v.asInt64() != 1) return;
        Style.background = kInfoBackground;
        Done = true;
    };
    grd->SetOnDblClick([this](Component*) {
        if (!editing_) ShowAnalitic();
    });
    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (editing_) return;
        if (Key == vk::Return && shift::keys(Shift) == shift::None) {
            ShowAnalitic();
            Key = 0;
            return;
        }
        // The arrows end a search.
        if (Key == vk::Up || Key == vk::Down || Key == vk::Left || Key == vk::Right) edtSearch->setText("");
    };

    ppp = make<PopupMenu>("ppp");
    ppp->add("Редактировать", textToShortCut("F2"), [this](Component*) { EditClick(); });
    ppp->add("Выход", textToShortCut("Esc"), [this](Component*) { ExitClick(); });
    ppp->OnPopup = [this](Component*) { edtSearch->setText(""); };
    grd->setPopupMenu(ppp);
    StatusBar->SourcePopupMenu = ppp;

    // Closing from the analytic records leads back to the accounts and keeps the window open; the
    // second close, from the accounts, frees it. An unfinished edit is dropped in both cases. The
    // combo's handler is detached so that no book is loaded while the window goes away.
    OnClose = [this](Component*, CloseAction& Action) {
        if (editing_) CancelClick();
        if (level_ == 2) {
            ShowAccounts();
            Action = CloseAction::None;
            return;
        }
        cbBooks->OnSelect = nullptr;
        Action = CloseAction::Free;
    };
}

TfrmPlanShetSaldo::~TfrmPlanShetSaldo() {
    // The handlers call methods of this window, so they must not fire while its members are being
    // destroyed.
    for (TcsQuery* q : {&qSchet, &qAnalitic}) q->afterOpen = q->beforePost = q->afterPost = q->afterCancel = nullptr;
}

TcsQuery& TfrmPlanShetSaldo::current() { return level_ == 2 ? qAnalitic : qSchet; }

// Runs after each opening of either query. The two sums are computed by the SELECT, and the
// read-only mark is taken off so that the user can type into them; what is typed reaches the
// database through writeRow.
void TfrmPlanShetSaldo::prepareSums(TcsQuery& Q) {
    for (const char* name : {"DTSUMMA", "KTSUMMA"})
        if (db::Field* f = Q.findField(name)) {
            f->setReadOnly(false);
            // Sums in groups of three digits split by a blank ("5 000.00").
            f->setDisplayFormat("#,##0.00");
        }
}

// bookIds_ is filled in the order of the names, so the combo's index leads straight to the book's
// Id.
void TfrmPlanShetSaldo::fillBooks() {
    qBooks.close();
    qBooks.open();
    bookIds_.clear();
    std::vector<std::string> names;
    for (qBooks.first(); !qBooks.eof(); qBooks.next()) {
        bookIds_.push_back(db::intOf(qBooks, "ID"));
        names.push_back(Trim(db::textOf(qBooks, "NAME")));
    }
    cbBooks->setItems(names);
}

// A book given by the caller is fixed and the picker locked. With books 4 and 9, IdBook 9 selects
// index 1 and disables the combo; IdBook 5 gives the message, falls back to index 0 and leaves the
// combo open to choice. Below 1 the first book is taken, without a message.
void TfrmPlanShetSaldo::InitForm() {
    fillBooks();
    int index = 0;
    bool enabled = true;
    if (IdBook >= 1) {
        index = -1;
        for (size_t i = 0; i < bookIds_.size(); ++i)
            if (bookIds_[i] == IdBook) index = int(i);
        if (index < 0) {
            ShowInfo("Бухгалтерская книга " + std::to_string(IdBook) + " не найдена в списке. Проверьте настройку");
            index = 0;
        } else {
            enabled = false;
        }
    }
    cbBooks->setItemIndex(bookIds_.empty() ? -1 : index);
    cbBooks->setEnabled(enabled);
    pickerEnabled_ = enabled;
    const bool mayChange = MainShop && MainShop->User && MainShop->User->HasRight(CodeSection, 1);
    // Hiding the button also turns off F2 in the menu, since EditClick does nothing when the
    // button is not visible.
    dbNavigator->Buttons(nbEdit1)->setVisible(mayChange);
    applyBook();
    // Attached after the index has been set and the first book applied, so the preparation above
    // does not load the list through this handler.
    cbBooks->OnSelect = [this](Component*) { applyBook(); };
    StatusBar->ShowShortcuts();
    setActiveControl(grd);
}

// Takes chart and starting day from the book's row. Without a selected or found book IdBook or the
// chart is 0 and the day is empty, which leads to a query without sums.
void TfrmPlanShetSaldo::applyBook() {
    if (editing_) CancelClick();
    const int i = cbBooks->itemIndex();
    IdBook = i >= 0 && size_t(i) < bookIds_.size() ? bookIds_[size_t(i)] : 0;
    int chart = 0;
    dateBegin_ = TDateTime();
    if (qBooks.active() && qBooks.locate("ID", db::Value(IdBook))) {
        chart = db::intOf(qBooks, "IDBUHPLAN");
        dateBegin_ = db::dateOf(qBooks, "DATEBEGIN");
    }
    SetIdBuhPlan(chart);
}

void TfrmPlanShetSaldo::SetIdBuhPlan(int Chart) {
    // The analytic records shown belong to an account of the former chart, so the window returns
    // to the accounts before the new chart is loaded.
    if (level_ == 2) ShowAccounts();
    idBuhPlan_ = Chart;
    InitQueryByBook(IdBook, Chart);
}

void TfrmPlanShetSaldo::InitQueryByBook(int Book, int Chart) {
    const db::Value book(Book), begin = dayValue(dateBegin_), chart(Chart);
    // Nothing is reread when the open list already has the same book, day and chart. To see
    // changed sums under the same parameters, RefreshClick is needed.
    if (qSchet.active() && paramIs(qSchet, "IdBook", book) && paramIs(qSchet, "DateBegin", begin) &&
        paramIs(qSchet, "IdBuhPlan", chart))
        return;
    qSchet.close();
    setParam(qSchet, "IdBook", book);
    setParam(qSchet, "DateBegin", begin);
    setParam(qSchet, "IdBuhPlan", chart);
    qSchet.open();
}

// ---------------------------------------------------------------- levels

void TfrmPlanShetSaldo::ShowAnalitic() {
    if (level_ != 1 || !qSchet.active() || qSchet.isEmpty()) return;
    if (db::intOf(qSchet, "ISANALITIC") != 1) return;
    edtSearch->setText("");
    // Kept for writeRow: on the second level the rows are analytic records and no longer say which
    // account they belong to.
    idSchet_ = db::intOf(qSchet, "ID");
    const int kind = db::intOf(qSchet, "ANALITIC");
    qAnalitic.close();
    setParam(qAnalitic, "IdSchet", db::Value(idSchet_));
    setParam(qAnalitic, "IdBook", db::Value(IdBook));
    setParam(qAnalitic, "DateBegin", dayValue(dateBegin_));
    setParam(qAnalitic, "IdType", db::Value(kind));
    qAnalitic.open();
    // An empty list is announced, yet the window still changes level, and the user leaves it in
    // the usual way.
    if (qAnalitic.isEmpty()) ShowInfo("Нет ни одной аналитики для Id_Type =" + std::to_string(kind));
    dsSaldo.setDataSet(&qAnalitic);
    if (GridColumn* c = grd->Columns(0)) {
        c->setFieldName("CODE");
        c->setTitle("Код");
    }
    grd->Columns(1)->setVisible(false);
    level_ = 2;
    // The book cannot be changed while the records of one of its accounts are shown; ShowAccounts
    // restores the picker.
    cbBooks->setEnabled(false);
    setActiveControl(grd);
}

void TfrmPlanShetSaldo::ShowAccounts() {
    if (editing_) CancelClick();
    if (level_ != 2) return;
    edtSearch->setText("");
    if (GridColumn* c = grd->Columns(0)) {
        c->setFieldName("SCHET");
        c->setTitle("Счет");
    }
    grd->Columns(1)->setVisible(true);
    dsSaldo.setDataSet(&qSchet);
    // Must be set before RefreshClick, which rereads current(): with level_ still 2 it would
    // reopen the analytic records and leave the account's sums as they were.
    level_ = 1;
    // The account's sums follow what was typed for its records.
    RefreshClick();
    cbBooks->setEnabled(pickerEnabled_);
    setActiveControl(grd);
}

// ------------------------------------------------------------------- edit

void TfrmPlanShetSaldo::setEditing(bool On) {
    // Switches the grid between typing and browsing. During an edit the two sums are the columns
    // that accept input. The picker comes back just when no edit runs, the accounts are shown and
    // InitForm had left it open.
    editing_ = On;
    if (On) {
        SetGridEditMode(grd);
        for (int i = 0; i < grd->ColumnCount(); ++i) {
            const std::string field = grd->Columns(i)->fieldName();
            grd->Columns(i)->setReadOnly(field != "DTSUMMA" && field != "KTSUMMA");
        }
    } else {
        SetGridBrowseMode(grd, ppp);
    }
    cbBooks->setEnabled(!On && level_ == 1 && pickerEnabled_);
}

void TfrmPlanShetSaldo::EditClick() {
    if (editing_ || !dbNavigator->Buttons(nbEdit1)->visible()) return;
    TcsQuery& q = current();
    if (!q.active() || q.isEmpty()) return;
    // An account kept by analytic records takes its balances per record.
    if (level_ == 1 && db::intOf(qSchet, "ISANALITIC") == 1) {
        ShowAnalitic();
        return;
    }
    edtSearch->setText("");
    // The row goes into edit before the window does, so if edit() throws, the window stays in
    // browsing mode.
    q.edit();
    setEditing(true);
    // Typing starts in the debit column, wherever the focus stood before.
    for (int i = 0; i < grd->ColumnCount(); ++i)
        if (grd->Columns(i)->fieldName() == "DTSUMMA") grd->setFocusedColumn(i);
    setActiveControl(grd);
}

// Runs before the post, and an exception thrown here stops it. On the first level the row with Id
// 12 is written as account 12 with analytic record 0; on the second, with idSchet_ 12 and a row Id
// of 7, as account 12 and record 7. Both sums are handed over together.
void TfrmPlanShetSaldo::writeRow() {
    TcsQuery& q = current();
    const int schet = level_ == 2 ? idSchet_ : db::intOf(q, "ID");
    const int analitic = level_ == 2 ? db::intOf(q, "ID") : 0;
    if (level_ == 1 && db::intOf(q, "ISANALITIC") == 1)
        throw db::DataSetError("Остатки аналитического счета вводятся по аналитике");
    if (!MainShop) throw db::DataSetError("Бизнес-объект не создан");
    std::string error;
    if (!MainShop->Service<TBuhOper>().WriteOpeningSaldo(IdBook, schet, analitic, db::moneyOf(q, "DTSUMMA"),
                                                         db::moneyOf(q, "KTSUMMA"), CodeSection, error))
        throw db::DataSetError(error);
}

void TfrmPlanShetSaldo::PostClick() {
    if (!editing_) return;
    // The text of a cell still open in the editor is taken into the row first, otherwise the last
    // sum typed would be missing from the post.
    if (grd->editorMode()) grd->commitEditor();
    try {
        current().post();
    } catch (const std::exception& e) {
        // The edit stays for a correction or Cancel.
        ShowError(e.what());
        return;
    }
    setEditing(false);
}

// Undoes from the inside out: the open cell, then the row, then the window's mode. The mode is
// reset directly as well, because afterCancel does not come when the row is not in edit.
void TfrmPlanShetSaldo::CancelClick() {
    if (!editing_) return;
    if (grd->editorMode()) grd->cancelEditor();
    if (current().editing()) current().cancel();
    setEditing(false);
}

// Ignored during an edit, as reopening the query would drop what was typed. The Id is read before
// the close, so the cursor can return to the same row.
void TfrmPlanShetSaldo::RefreshClick() {
    if (editing_) return;
    TcsQuery& q = current();
    const int id = q.active() && !q.isEmpty() ? db::intOf(q, "ID") : 0;
    q.close();
    q.open();
    if (id > 0) q.locate("ID", db::Value(id));
}

// Goes back one step per call: from an edit to browsing, from the analytic records to the
// accounts, and from the accounts out of the window. Esc in the menu uses the same path.
void TfrmPlanShetSaldo::ExitClick() {
    if (editing_) {
        CancelClick();
        return;
    }
    if (level_ == 2) ShowAccounts();
    else close();
}

void TfrmPlanShetSaldo::Print() { qx::report::PrintGrid(*grd, caption()); }

// The field shown in the first column of the current level, which the search box looks through.
std::string TfrmPlanShetSaldo::sortField() const { return level_ == 2 ? "CODE" : "SCHET"; }

// The typed text needs to match just the beginning of the code, in either case. An empty text
// returns early, so the many places that clear the box do not move the cursor.
void TfrmPlanShetSaldo::SearchChange() {
    const std::string text = edtSearch->text();
    TcsQuery& q = current();
    if (text.empty() || editing_ || !q.active()) return;
    db::LocateOptions options;
    options.caseInsensitive = true;
    options.partialKey = true;
    q.locate(sortField(), db::Value(text), options);
}

void InstallPlanShetSaldo() {
    BuhOperWindows().Saldo = [](TShop& Shop, int Book) {
        auto* w = app().createForm<TfrmPlanShetSaldo>("frmPlanShetSaldo");
        w->IdBook = Book;
        const int code = Shop.Service<TBuhOper>().CodeReestr;
        // Codes 324 and 32401 to 32499 are kept as the section for rights and writing; any other
        // falls back to 324. For example 32405 stays 32405, while 325 becomes 324.
        w->CodeSection = code == 324 || (code >= 32401 && code <= 32499) ? code : 324;
        // Comes after IdBook and CodeSection are set, because it reads both: the first to select
        // the book, the second to decide whether editing is offered.
        w->InitForm();
        w->show();
        return true;
    };
}
