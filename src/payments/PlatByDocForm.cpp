/*
 * Shows the payments linked to one document and lets the user add, delete, unlink, print and
 * preview them. Open comes before showing the form, because it stores the document's id, move and
 * sum and reads the returned and currency sums from Main. navBtnRefresh then reruns the query and
 * recounts PaidSumma and PaidSummaV, which feed the status panels, the limits for a new payment
 * and the check on closing. Deleting and unlinking run their checks first, change the data inside
 * a transaction, reload the list and finally call genOper for the documents touched.
 */
#include "payments/PlatByDocForm.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/Preview.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocPost.h"
#include "payments/PlatByDoc.h"
#include "payments/PlatByDocSettings.h"
#include "payments/PlatForming.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/Field.h"
#include "platform/ui/Containers.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/Menus.h"
#include "platform/value/FieldText.h"
#include "trade/core/Shop.h"
#include "trade/forms/ReportHotKeys.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/WaitMessage.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/GridPrintHook.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <algorithm>
#include <cmath>

using namespace qx::ui;

namespace {

// Summa is the part of a payment linked to this document, while AllSummaPlat is the whole sum of
// the payment; navBtnDelete compares the two. Payments with status 0 are left out, so a payment
// turned back into a draft drops from the list and from the paid sums. Column names used here are
// read by name all over the form, so renaming one breaks those reads.
constexpr const char* kPlatByDocSql =
    "SELECT PlatByDoc.Id, PlatByDoc.IdDoc, PlatByDoc.IdPlat, PlatByDoc.Summa,"
    "      main.NDoc, main.DateDoc, main.nameType1, main.namespr1,"
    "      main.namespr2,  main.NameType2, main.prim, main.idtype1,"
    "      main.idtype2, main.idspr1, main.idspr2, Main.IdMoves,  PlatByDoc.SummaV,"
    "      main.status, main.Summa AS AllSummaPlat, PlatByDoc.TypeKontragent,"
    "      Main.CursV, Main.RecordColor, Main.RecordFont, PlatByDoc.IsInvoice"
    "  FROM PlatByDoc, main "
    "  WHERE PlatByDoc.IdDoc = :IdDoc AND PlatByDoc.IdPlat = main.id AND "
    "      main.status > 0 and PlatByDoc.TypeKontragent in (1, 2)"
    "  ORDER BY Main.DateDoc, PlatByDoc.Id";

std::string textOfRow(const qx::db::DataSet& D, std::string_view Name) { return Trim(qx::db::textOf(D, Name)); }
std::string fmt2(double V) { return qx::db::formatNumber("0.00", V); }

// Both links are tested before EntrySettings is called, so a program that has not set the posting
// links simply gets false here.
bool autoGenOper(TShop& Shop) {
    const TDocPostingLinks& links = DocPostingLinks();
    return links.EntrySettings && links.GenEntries && links.EntrySettings(Shop).AutoGenOperByDoc;
}
// Does nothing unless the settings ask for entries by document. The text that GenEntries hands
// back is dropped, so a refusal reported that way is not shown to the user.
void genOper(TShop& Shop, std::vector<int> Ids) {
    if (!autoGenOper(Shop)) return;
    std::string ignored;
    DocPostingLinks().GenEntries(Shop, Ids, ignored);
}

} // namespace

TfrmPlatByDoc::TfrmPlatByDoc(TShop& Shop, Component* owner) : TFormKart(owner), shop_(Shop) {
    setName("frmPlatByDoc");
    setCaption("Платежи по документу");
    setHelpContext(*this, 8);
    setBounds(0, 0, 640, 400);
    setKeyPreview(true);
    queryPlatByDoc.SetDatabaseName(MainConnectionName);
    queryPlatByDoc.SetSqlText(kPlatByDocSql);
    datPlatByDoc.setDataSet(&queryPlatByDoc);

    nav = add<TDBNavigator1>("nav");
    nav->setAlign(Align::Top);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbInsert1) | NavBit(nbDelete1) | NavBit(nbRefresh1) | NavBit(nbPrint1) |
                           NavBit(nbPreview1) | NavBit(nbExit1));
    // navBtnDelete asks its own question with the document number and date, so the navigator's
    // confirmation would be a second one.
    nav->ConfirmDelete = false;
    nav->DontLookCanModify = true;
    nav->SetDataSource(&datPlatByDoc);
    nav->OnBtnInsert = [this](Component*) { navBtnInsert(); };
    nav->OnBtnDelete = [this](Component*) { navBtnDelete(); };
    nav->OnBtnRefresh = [this](Component*) { navBtnRefresh(); };
    nav->OnBtnPrint = [this](Component*) { navBtnPrint(); };
    nav->OnBtnPreview = [this](Component*) { navBtnPreview(); };
    nav->OnBtnExit = [this](Component*) { setModalResult(mr::Cancel); };

    stb2 = add<StatusBar>("stb2");
    stb2->setAlign(Align::Bottom);
    stb2->addPanel("", 600);
    stb1 = add<StatusBar>("stb1");
    stb1->setAlign(Align::Bottom);
    stb1->addPanel("", 600);

    grd = add<TqxDBGrid>("grd");
    grd->setAlign(Align::Client);
    grd->InitSetting();
    // Rows are not edited in place: changes go through the card, the delete button or the unlink
    // item, which keep the links and paid sums in step.
    grd->SetReadOnly(true);
    grd->setDataSource(&datPlatByDoc);
    grd->SetRuntimePropEditor(TqxDBGrid::UseGridSetting());
    // The statement joins two tables with columns of the same names.
    grd->OnSort = [](qx::db::Field* Field, const std::string&, std::string& ParseSQL, bool& AllowSort) {
        if (!AllowSort || !Field) return;
        // The statement is put in upper case so that the search text below matches however the
        // grid wrote it. Sorting by Summa turns "ORDER BY SUMMA" into "ORDER BY PlatByDoc.Summa";
        // without the table prefix the name could mean the column of either table. Since the whole
        // field name is compared, SummaV does not fall into the Summa branch.
        ParseSQL = UpperCaseRus(ParseSQL);
        const std::string name = UpperCaseRus(Field->name());
        if (name == "DATEDOC") ParseSQL = ReplaceSubStr("ORDER BY DATEDOC", ParseSQL, "ORDER BY Main.DateDoc");
        else if (name == "SUMMA") ParseSQL = ReplaceSubStr("ORDER BY SUMMA", ParseSQL, "ORDER BY PlatByDoc.Summa");
    };

    ppp = make<TSprPopup>("ppp");
    itemDelPlatByDoc = ppp->add("\"Отвязать\" платежный документ", 0, [this](Component*) { itemDelPlatByDocClick(); });
    itemDelPlatByDoc->setName("itemDelPlatByDoc");
    ppp->SetDBNavigator(nav);
    grd->setPopupMenu(ppp);

    // Display formats are attached after each opening of the query. Null and zero both show as an
    // empty cell; the field values themselves stay as they were, so the sums in navBtnRefresh are
    // not affected.
    queryPlatByDoc.afterOpen = [this](qx::db::DataSet& D) {
        if (qx::db::Field* f = D.findField("Summa"))
            f->setOnGetText([](const qx::db::Field& F, bool) {
                return F.isNull() || F.asFloat() == 0 ? std::string() : qx::db::formatNumber("# ### ##0.00", F.asFloat());
            });
        for (const char* n : {"SummaV", "CursV"})
            if (qx::db::Field* f = D.findField(n))
                f->setOnGetText([](const qx::db::Field& F, bool) {
                    return F.isNull() || F.asFloat() == 0 ? std::string()
                                                          : qx::db::formatNumber("#,##0.00###", F.asFloat());
                });
    };
    OnShow = [this](Component*) { FormShow(); };
    OnCloseQuery = [this](Component*, bool& CanClose) { CanClose = FormCloseQuery(); };
}

// GridUserId is above zero only once FormShow has taken a user, so a form that was never shown
// saves no layout. Errors from saving are logged here because an exception leaving a destructor
// would end the program.
TfrmPlatByDoc::~TfrmPlatByDoc() {
    if (TqxDBGrid::UseGridSetting() && GridUserId > 0) {
        try {
            grd->SaveUserSetting(GridUserId, shop_.User ? shop_.User->GetUserProfileId(GridUserId) : 0);
        } catch (const std::exception& e) {
            LogSwallowedError("the layout of the payments list: " + std::string(e.what()));
        }
    }
    // The handler and the data source links are cut while all the objects still exist, so the grid
    // and navigator do not reach for the data set during teardown.
    queryPlatByDoc.afterOpen = nullptr;
    grd->setDataSource(nullptr);
    nav->SetDataSource(nullptr);
}

// Reads the sums that the payment query does not carry. A missing row or a null column gives 0,
// which the rest of the form takes as nothing returned or no currency.
void TfrmPlatByDoc::readHeader() {
    const TSelectedRows h = SelectRows(MainConnectionName,
                                       "SELECT SummaBack, SummaV, SummaBackV, IdCurrency FROM Main WHERE Id = :Id",
                                       {{"Id", qx::db::Value(idDoc_)}});
    auto num = [&h](const char* n) { return h.Empty() || h.First(n).isNull() ? 0.0 : h.First(n).asDouble(); };
    summaBack_ = num("SummaBack");
    summaV_ = num("SummaV");
    summaBackV_ = num("SummaBackV");
    idCurrency_ = static_cast<int>(num("IdCurrency"));
}

// The order matters: readHeader needs idDoc_, and navBtnRefresh ends in RefreshPanel, which prints
// the header sums. DocSumma comes from the caller and is not read from the database here.
void TfrmPlatByDoc::Open(int IdDoc, const Moves& Move, const Opers& Oper, const std::string& Caption, double Summa) {
    idDoc_ = IdDoc;
    DocMove = Move;
    DocOper = Oper;
    DocSumma = Summa;
    setCaption(Caption);
    readHeader();
    navBtnRefresh();
}

void TfrmPlatByDoc::FormShow() {
    const int user = shop_.User ? shop_.User->UserId : 0;
    if (TqxDBGrid::UseGridSetting()) {
        // Layouts are kept apart by direction of the move: "+" gives FRMPLATBYDOC_1, anything else
        // FRMPLATBYDOC_2, because MakeColumns picks a different first column for each.
        const std::string layout = UpperCaseRus(name()) + (DocMove.TypeMove == "+" ? "_1" : "_2");
        if (user != GridUserId || grd->GridOwnerName != layout) {
            // The previous user's layout is saved before GridOwnerName and GridUserId change;
            // later it would be stored under the new name and user. On the first show
            // GridOwnerName is still empty and there is nothing to save.
            if (GridUserId >= 1 && !grd->GridOwnerName.empty() && shop_.User)
                grd->SaveUserSetting(GridUserId, shop_.User->GetUserProfileId(GridUserId));
            grd->GridOwnerName = layout;
            GridUserId = user;
            // Columns must exist before LoadUserSetting, which applies the saved layout to them.
            MakeColumns();
            grd->LoadUserSetting(GridUserId);
        }
    } else {
        MakeColumns();
    }
    IsModified = false;
    navBtnRefresh();
    TReportHotKeyHost host;
    host.OnPreviewReport = [this](Component* Sender, const std::string& Id) { OnPreviewReportClick(Sender, Id); };
    // Failing to add report keys is logged and no more, so the payments list still opens without
    // them.
    try {
        AddReportHotKeys(shop_, ppp, "", 3, false, host);
    } catch (const std::exception& e) {
        LogSwallowedError("the report keys of the payments list: " + std::string(e.what()));
    }
    RefreshPanel();
    GlobalWaitMessage().HideMessage();
    setActiveControl(grd);
}

// Uses idCurrency_, so the header has to be read first. A width of 0 leaves the column at its
// default width.
void TfrmPlatByDoc::MakeColumns() {
    grd->ClearColumns();
    auto col = [this](const char* Field, const char* Caption, int Width) {
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(Field);
        c->setTitle(Caption);
        if (Width > 0) c->setWidth(Width);
        c->setTitleAlignment(Alignment::Center);
    };
    // Each payment has two sides, and the column shows one of them: side 2 for a "+" move, side 1
    // otherwise.
    col(DocMove.TypeMove != "+" ? "nameType1" : "nameType2", "Тип платежа", 167);
    col("NDoc", "№ док-та", 0);
    col("DateDoc", "Дата док-та", 80);
    col("Summa", "Сумма", 90);
    if (idCurrency_ > 0) {
        col("SummaV", "Сумма в валюте", 90);
        col("CursV", "Курс ", 90);
    }
}

// Rebuilds the list and both paid totals from the rows, leaving the cursor on the first row.
// Callers that need the former row must read its values beforehand.
void TfrmPlatByDoc::navBtnRefresh() {
    PaidSumma = Currency();
    PaidSummaV = 0;
    try {
        // The query is closed first so that it runs again with the current idDoc_ and picks up
        // changed links.
        if (queryPlatByDoc.active()) queryPlatByDoc.close();
        if (qx::db::Param* p = queryPlatByDoc.ParamByName("IdDoc")) p->set(qx::db::Value(idDoc_));
        queryPlatByDoc.open();
        for (queryPlatByDoc.first(); !queryPlatByDoc.eof(); queryPlatByDoc.next()) {
            // Each row is rounded to money before adding, so PaidSumma gathers no binary
            // fractions. PaidSummaV is a plain double and may carry tiny errors, which
            // FormCloseQuery allows for.
            PaidSumma += RoundMoney(qx::db::floatOf(queryPlatByDoc, "Summa"));
            PaidSummaV += qx::db::floatOf(queryPlatByDoc, "SummaV");
        }
    } catch (...) {
        // After a failure the panel shows the totals counted so far, and the caller still gets the
        // exception.
        if (queryPlatByDoc.active()) queryPlatByDoc.first();
        RefreshPanel();
        throw;
    }
    queryPlatByDoc.first();
    RefreshPanel();
}

void TfrmPlatByDoc::RefreshPanel() {
    stb1->setPanelText(int(stb1->panels().size()) - 1,
                       "Сумма по документу: " + fmt2(DocSumma) + " Оплачено: " + fmt2(PaidSumma.toDouble()) +
                           " Возврат: " + fmt2(summaBack_) + " Сальдо: " +
                           fmt2(DocSumma - PaidSumma.toDouble() - summaBack_));
    stb2->setPanelText(int(stb2->panels().size()) - 1,
                       idCurrency_ < 1 ? std::string()
                                       : "Сальдо по документу в валюте: " +
                                             qx::db::formatNumber("0.00###", summaV_ - PaidSummaV - summaBackV_));
}

void TfrmPlatByDoc::navBtnInsert() {
    // Raised before anything is entered, so it stays true even if the card is cancelled or the
    // document turns out to be fully paid.
    IsModified = true;
    TfrmPlatByDocKart& card = *SharedPlatByDocKart(shop_);
    card.IsAllowInputAnySumma = shop_.Service<TPlatByDocSettings>().IsAllowInputAnySumma;
    // What is left to pay caps the new payment. With 1000.00 due, 400.00 paid and 100.00 returned,
    // the cap is 500.00.
    const Currency maxSumma = RoundMoney(DocSumma - PaidSumma.toDouble() - summaBack_);
    const double maxSummaV = summaV_ - PaidSummaV - summaBackV_;
    // Both balances must be used up to count as paid. If only one is still open the card is shown,
    // and the other limit is set to zero below instead of a negative number.
    if (maxSumma.raw() <= 0 && maxSummaV <= 0) {
        ShowInfo("Документ оплачен полностью");
    } else if (card.SetDoc(idDoc_)) {
        card.MaxSumma = maxSumma.raw() > 0 ? maxSumma : Currency();
        card.MaxSummaV = std::max(0.0, maxSummaV);
        card.DocMove = DocMove;
        card.DocOper = DocOper;
        card.IsNewPlat = true;
        if (card.showModal() == mr::Ok) navBtnRefresh();
    }
    GlobalWaitMessage().HideMessage();
    setFocus();
}

// Returns true when reversing payments are tied to this one, after listing them to the user;
// callers must then stop.
bool TfrmPlatByDoc::refusedByStorno(int IdPlat, int Kind) {
    std::vector<std::string> lines;
    shop_.Service<TShopPlatByDoc>().GetStornoLinksText(IdPlat, Kind, lines);
    if (lines.empty()) return false;
    lines.insert(lines.begin(), "Сторнирующие документы: ");
    // Inserted at the front after the heading, so this line ends up first, the heading second and
    // the documents below.
    lines.insert(lines.begin(), "К документу привязаны сторно платежи. Удаление запрещено");
    ShowInfoMemoLines(lines, "Удаление платежей");
    return true;
}

// Deletes the payment document itself, not just its link. The checks run from restrictions and
// closed status through dates, reversals and sums to rights, and the user is asked last, when
// nothing else stands in the way. All values are read from the current row.
void TfrmPlatByDoc::navBtnDelete() {
    if (!queryPlatByDoc.active() || queryPlatByDoc.isEmpty() || qx::db::intOf(queryPlatByDoc, "IdDoc") <= 0) return;
    TShopPlatByDoc& pay = shop_.Service<TShopPlatByDoc>();
    const int idPlat = qx::db::intOf(queryPlatByDoc, "IdPlat");
    if (const int code = pay.CheckLinkRestrict(idPlat, qx::db::intOf(queryPlatByDoc, "IdDoc")); code >= 1) {
        ShowError(pay.GetRestrictText(code) + " Удаление запрещено");
        return;
    }
    if (qx::db::intOf(queryPlatByDoc, "status") >= 2) {
        ShowError("Документ в статусе <Закрыт> не подлежит удалению");
        return;
    }
    TShopDoc& docs = ShopDocOf(shop_);
    const TDateTime date = qx::db::dateOf(queryPlatByDoc, "DateDoc");
    if (!docs.CheckGlobalDateActual(0, date)) return;
    // The date is checked for each side of the payment separately; the second side is skipped when
    // idspr2 is not set.
    if (!docs.CheckDateActual(qx::db::intOf(queryPlatByDoc, "idtype1"), qx::db::intOf(queryPlatByDoc, "idspr1"), date, true))
        return;
    if (qx::db::intOf(queryPlatByDoc, "idspr2") > 0 &&
        !docs.CheckDateActual(qx::db::intOf(queryPlatByDoc, "idtype2"), qx::db::intOf(queryPlatByDoc, "idspr2"), date, true))
        return;
    if (refusedByStorno(idPlat, qx::db::intOf(queryPlatByDoc, "TypeKontragent"))) return;
    IsModified = true;
    const Currency linked = RoundMoney(qx::db::floatOf(queryPlatByDoc, "Summa"));
    const Currency whole = RoundMoney(qx::db::floatOf(queryPlatByDoc, "AllSummaPlat"));
    // A payment can be spread over several documents. If 300.00 of a 1000.00 payment is linked
    // here, deleting it would take away the other 700.00 too, so only a payment linked in full
    // goes further.
    if (linked != whole) {
        ShowInfo("Сумма платежа по текущему документу (" + FormatMoneyOrEmpty(linked) + ")" +
                 " не совпадает с суммой платежного документа " + "(" + FormatMoneyOrEmpty(whole) + "). " +
                 "Корректировку нужно производить через платежный документ.");
        return;
    }
    // The right is asked for the payment's own two types, whereas unlinking asks it for the types
    // of the document being paid.
    if (!docs.HasDeleteRight(qx::db::intOf(queryPlatByDoc, "idtype1"), qx::db::intOf(queryPlatByDoc, "idtype2"))) {
        ShowInfo("У Вас нет прав на удаление документа");
        return;
    }
    if (!AskQuestion(caption(), "Удалить документ № " + textOfRow(queryPlatByDoc, "NDoc") + " от " +
                                    FormatDateTime("dd/mm/yyyy", date) + " ? "))
        return;
    DeleteCurrentRecord();
    RefreshPanel();
    // idPlat was read before the deletion, because the reload inside DeleteCurrentRecord moves the
    // cursor to the first row.
    genOper(shop_, {idPlat});
}

// Relies on navBtnDelete for the checks and the question; here only the id and IdMoves are tested.
// A row with IdMoves of 1 or more is a goods document and is refused.
void TfrmPlatByDoc::DeleteCurrentRecord() {
    const int idPlat = qx::db::intOf(queryPlatByDoc, "IdPlat");
    if (idPlat <= 0) return;
    if (qx::db::intOf(queryPlatByDoc, "IdMoves") >= 1) {
        ShowInfo("В этом режиме нельзя удалять накладную");
        return;
    }
    TWaitMessage& wait = GlobalWaitMessage();
    TShopPlatByDoc& pay = shop_.Service<TShopPlatByDoc>();
    wait.ShowMessage("Обновление сальдо");
    // The payment goes back to a draft, is deleted and leaves the document,
    // all in one change; the paid sums then follow the links that stay.
    std::string error;
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        Moves none;
        shop_.ReadMoves(0, none);
        TShopDoc& docs = ShopDocOf(shop_);
        docs.ChangeStatus(idPlat, 0, none, "Удаление платежного документа", error, false);
        // Each step goes on only if the one before left error empty, and commit is reached only on
        // the successful path.
        if (error.empty()) {
            wait.ShowMessage("Удаление записей");
            if (docs.DeleteDoc(idPlat, 0, "Удаление привязанного платежного документа", error, false)) {
                std::string refused;
                pay.DeleteLink(idDoc_, idPlat, "Удаление платежно документа, привязанного к накладной", false, refused);
                Currency paid;
                double paidV = 0;
                // The results are not used here: the calls are made for the recount in the
                // database, and the form takes its own totals from navBtnRefresh.
                pay.CheckSummaOpl(idDoc_, paid, true);
                pay.CheckSummaOplV(idDoc_, paidV, true);
                tx.commit();
            } else if (error.empty()) {
                // Covers a deletion that returns false without a reason, so that the user is still
                // told about it.
                error = "документ не удален";
            }
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) {
        // The wait message is taken down before the error box opens, then shown again for the
        // reload, which runs after failure as well as success.
        wait.HideMessage();
        ShowInfo("Ошибка при удалении документа " + error);
    }
    wait.ShowMessage("Обновление экрана");
    navBtnRefresh();
    wait.HideMessage();
}

// Removes only the link; the payment document stays. Because of that, a payment linked in part is
// allowed here, unlike in navBtnDelete.
void TfrmPlatByDoc::itemDelPlatByDocClick() {
    if (!queryPlatByDoc.active() || queryPlatByDoc.isEmpty() || qx::db::intOf(queryPlatByDoc, "IdDoc") <= 0) {
        RefreshPanel();
        return;
    }
    TShopPlatByDoc& pay = shop_.Service<TShopPlatByDoc>();
    const int idPlat = qx::db::intOf(queryPlatByDoc, "IdPlat");
    const int kind = qx::db::intOf(queryPlatByDoc, "TypeKontragent");
    // Read before the link is deleted, while the row is still current. For a link with IsInvoice
    // set, the payment's allocated sum is not recounted below.
    const bool toOrder = qx::db::intOf(queryPlatByDoc, "IsInvoice") != 0;
    // Unlinking changes what the document is paid: the delete right on the
    // document's objects of accounting is asked.
    const TSelectedRows h = SelectRows(MainConnectionName, "SELECT IdType1, IdType2 FROM Main WHERE Id = :Id",
                                       {{"Id", qx::db::Value(idDoc_)}});
    // A missing row or a null type counts as 0, and the right is then asked for type 0.
    auto typeOf = [&h](const char* n) { return h.Empty() || h.First(n).isNull() ? 0 : int(h.First(n).asInt64()); };
    if (refusedByStorno(idPlat, kind)) {
        RefreshPanel();
        return;
    }
    if (const int code = pay.CheckLinkRestrict(idPlat, idDoc_); code >= 1) {
        ShowError(pay.GetRestrictText(code) + " Удаление запрещено");
        RefreshPanel();
        return;
    }
    if (!ShopDocOf(shop_).HasDeleteRight(typeOf("IdType1"), typeOf("IdType2"))) {
        ShowInfo("У Вас нет прав на удаление документа");
        RefreshPanel();
        return;
    }
    if (!AskQuestion(caption(), "Удалить текущую запись ?")) {
        RefreshPanel();
        return;
    }
    IsModified = true;
    // The link, the payment's allocated sum and the document's paid sums
    // go together or not at all.
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        std::string refused;
        if (!pay.DeleteLink(idDoc_, idPlat, "Удаление связи Платеж <=> документ в форме платежей по документу", false,
                            refused))
            throw std::runtime_error(refused);
        if (!toOrder) {
            Currency allocated;
            if (!pay.CheckSummaToOpl(idPlat, allocated, kind, true)) {
                // Rolled back before the error box, so the transaction is not held open while the
                // user reads it, and the reload shows the link as it was.
                tx.rollback();
                ShowError("Ошибка при попытке обновить <Сумму к оплате>");
                navBtnRefresh();
                return;
            }
        }
        Currency paid;
        double paidV = 0;
        pay.CheckSummaOpl(idDoc_, paid, true);
        pay.CheckSummaOplV(idDoc_, paidV, true);
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при попытке \tудалить текущий платеж"));
        LogSwallowedError(std::string("unlinking a payment: ") + e.what());
    }
    navBtnRefresh();
    // Both documents are passed, since unlinking changes the paid sum of one and the allocated sum
    // of the other.
    genOper(shop_, {idDoc_, idPlat});
}

void TfrmPlatByDoc::navBtnPrint() {
    // Printing is supplied through a hook; when none is set the button does nothing.
    if (GridPrintHooks().Print) GridPrintHooks().Print(*grd, caption());
}

void TfrmPlatByDoc::navBtnPreview() {
    // In the report variables IdDoc means the selected payment, not the document whose payments
    // are listed. With no row the ids become 0 and the record list empty, so values from an
    // earlier preview do not linger.
    const int idPlat = queryPlatByDoc.active() && !queryPlatByDoc.isEmpty() ? qx::db::intOf(queryPlatByDoc, "IdPlat") : 0;
    ReportVariables().Set("IdDoc", Variant(idPlat));
    ReportVariables().Set("InsertRecordList", Variant(idPlat > 0 ? std::to_string(idPlat) : std::string()));
    ReportVariables().Set("IdPlatByDoc", Variant(queryPlatByDoc.active() && !queryPlatByDoc.isEmpty()
                                                     ? qx::db::intOf(queryPlatByDoc, "Id")
                                                     : 0));
    OnPreviewReportClick(nav, "3");
}

// Serves both the preview button and the report hot keys. The row's values go to the shared report
// variables and also straight to the preview, together with the query. With an empty list vars
// stays empty and the shared variables are left untouched.
void TfrmPlatByDoc::OnPreviewReportClick(Component*, const std::string& ReportId) {
    std::map<std::string, std::string> vars;
    if (queryPlatByDoc.active() && !queryPlatByDoc.isEmpty()) {
        const qx::db::DataSet& d = queryPlatByDoc;
        const TDateTime date = qx::db::dateOf(d, "DateDoc");
        const Currency summa = RoundMoney(qx::db::floatOf(d, "Summa"));
        // IdType repeats IdType1, so reports can use either name. An empty date becomes an empty
        // string, and sum_word spells out the linked sum, not the whole payment.
        vars = {{"IdType", std::to_string(qx::db::intOf(d, "IdType1"))},
                {"ndoc", textOfRow(d, "NDoc")},
                {"datedoc", date.isEmptyDate() ? std::string() : FormatDateTime("dd mmmm yyyy", date)},
                {"IdType1", std::to_string(qx::db::intOf(d, "IdType1"))},
                {"NameType1", textOfRow(d, "NameType1")},
                {"NameSpr1", textOfRow(d, "NameSpr1")},
                {"IdType2", std::to_string(qx::db::intOf(d, "IdType2"))},
                {"NameType2", textOfRow(d, "NameType2")},
                {"NameSpr2", textOfRow(d, "NameSpr2")},
                {"prim", textOfRow(d, "Prim")},
                {"status", std::to_string(qx::db::intOf(d, "status"))},
                {"summa", fmt2(summa.toDouble())},
                {"sum_word", MoneyInWords(summa)}};
        // Here too IdDoc is the payment's id, the same meaning navBtnPreview gives it.
        vars["IdDoc"] = std::to_string(qx::db::intOf(d, "IdPlat"));
        vars["IdPlatByDoc"] = std::to_string(qx::db::intOf(d, "Id"));
    }
    for (const auto& [n, v] : vars) ReportVariables().Set(n, Variant(v));
    if (qx::report::ListReportPreview())
        qx::report::ListReportPreview()(StrToIntSafe(ReportId), vars, &queryPlatByDoc);
    else
        ShowInfo("Отчеты в этой версии программы не подключены");
}

// Refuses to close while the document is overpaid, and closes the query once closing is allowed. A
// document with a sum of 0 or less is not checked.
bool TfrmPlatByDoc::FormCloseQuery() {
    // With a currency sum only the currency totals are compared, otherwise only the main ones. One
    // hundredth over is tolerated, and 1e-9 absorbs binary error: for 100.00, paying 100.01 passes
    // and 100.02 is refused.
    if (DocSumma > 0 && ((summaV_ == 0 && PaidSumma.toDouble() - DocSumma > 0.01 + 1e-9) ||
                         (summaV_ > 0 && PaidSummaV - summaV_ > 0.01 + 1e-9))) {
        ShowWarning("Сумма оплаты не может быть больше суммы по документу !!!");
        return false;
    }
    if (queryPlatByDoc.active()) queryPlatByDoc.close();
    return true;
}
