/*
 * Carries out the payment commands of a document register: showing a document's payments, entering
 * one, allocating, reversing and importing bank statements. PaymentsReestrCommands describes the
 * menu items, and each click builds a TPaymentReestrCommands over the register and calls one
 * method. The methods take the current document's id, read its header and, apart from the batch
 * allocation and the import, turn drafts away. The payments service or the payment card then does
 * the writing, and the register's row is refreshed. ReestrDocSum and ReestrSumToPay hold the
 * arithmetic apart from any window.
 */
#include "payments/PaymentReestrCommands.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/Reestr.h"
#include "documents/ReestrCommands.h"
#include "platform/db/FieldReaders.h"
#include "payments/PlatByDoc.h"
#include "payments/PlatByDocForm.h"
#include "payments/PlatForming.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/qxDbGrid.h"

#include <cmath>
#include <map>

using qx::db::intOf;

namespace {

constexpr const char* kDraftNotPaid = "Документ со статусом <Черновик> не может быть оплачен";
constexpr const char* kDraftForbidden = "Данная операция запрещена для документов со статусом 'Черновик'";

// Turns the column into Currency at once, so that sums are added and compared in money and not as
// doubles.
Currency payMoneyOf(const TSelectedRows& H, std::string_view Name) {
    return Currency::fromDouble(H.First(Name).asNumber());
}

// A closed or empty register, a missing column and a null all give an empty text, so callers can
// compare the result directly.
std::string payRowText(const TfrmReestr& R, std::string_view Name) {
    if (!R.QueryReestr.active() || R.QueryReestr.isEmpty()) return {};
    const qx::db::Field* f = R.QueryReestr.findField(Name);
    return f && !f->isNull() ? Trim(f->asString()) : std::string();
}

// Without a shop, or for an id of zero or less, the result is a default object. Callers can read
// its flags without testing whether the side exists.
Opers operOf(int IdType) {
    Opers o;
    if (MainShop && IdType > 0) MainShop->ReadOpers(IdType, o);
    return o;
}

// Keeps five decimals, so that noise in a double does not pass for a change: 1.000004 becomes 1.
double roundTo5(double V) { return std::round(V * 100000.0) / 100000.0; }

// MainShop is dereferenced here, so it must be set before a command gets this far.
TShopPlatByDoc& payments() { return MainShop->Service<TShopPlatByDoc>(); }

// Whether the payments count Summa2 of a buyer's document too.
bool customerPlatWithSumma2() { return payments().PlatWithSumma2(true); }

// The payments check. False (with the box shown) when the document takes
// no payments; Found is the object of a side that allowed it (empty when
// the register's object or the row's kind did).
bool paymentsAllowed(const TfrmReestr& R, const TSelectedRows& H, Opers& Found) {
    Found = Opers();
    // A register opened on an object of accounting passes here whatever that object's UsePlat
    // says. The header's sides are asked only when neither the object nor the row's kind settles
    // it, side 1 first.
    if (R.Oper.Id != 0 || R.CurrentMove.UsePlat) return true;
    for (const char* side : {"IdType1", "IdType2"}) {
        const Opers o = operOf(intOf(H.First(side)));
        if (o.UsePlat) {
            Found = o;
            return true;
        }
    }
    ShowInfo("По этому документу не включена возможность ввода платежей");
    return false;
}

// The kind of movement and the object of accounting a payment form gets.
void paymentFormKindAsOpened(const TfrmReestr& R, const TSelectedRows& H, const Opers& Found, bool Entering,
                             Moves& Kind, Opers& Oper) {
    if (R.Oper.Id != 0) {
        Oper = R.Oper;
        // The register's own kind is used, except when a payment is being entered, the row has a
        // kind and the register is not bound to one. In that case the row's kind is the more
        // exact.
        Kind = !Entering || R.CurrentMove.Id < 1 || R.IdMoves > 0 ? R.Move : R.CurrentMove;
        return;
    }
    // A document without a kind of movement gets the side that paymentsAllowed found, which may be
    // an empty object.
    if (intOf(H.First("IdMoves")) < 1) {
        Kind = R.Move;
        Oper = Found;
        return;
    }
    Kind = R.CurrentMove;
    // For "+" the object comes from side 1, for "-" from side 2. Other kinds keep the side found
    // earlier, which is empty if the row's kind itself allowed payments.
    if (R.CurrentMove.TypeMove == "+")
        Oper = operOf(intOf(H.First("IdType1")));
    else if (R.CurrentMove.TypeMove == "-")
        Oper = operOf(intOf(H.First("IdType2")));
    else
        Oper = Found;
}

// The same, the kind of movement read as it stands now: its payment objects
// may have been named since the register opened (the card says where).
void paymentFormKind(const TfrmReestr& R, const TSelectedRows& H, const Opers& Found, bool Entering, Moves& Kind,
                     Opers& Oper) {
    paymentFormKindAsOpened(R, H, Found, Entering, Kind, Oper);
    // Read into a copy, so that a failed read leaves the kind as the register opened it.
    Moves now = Kind;
    if (Kind.Id > 0 && MainShop && MainShop->ReadMoves(Kind.Id, now)) Kind = now;
}

} // namespace

// Summa2 is added only when it is asked for and positive: 100 and 20 give 120, while 100 and 0, or
// 100 and -5, stay 100.
Currency ReestrDocSum(Currency Summa, Currency Summa2, bool WithSumma2) {
    return WithSumma2 && Summa2.raw() > 0 ? Summa + Summa2 : Summa;
}

TSumToPay ReestrSumToPay(const TSumToPayInput& In) {
    TSumToPay r;
    // For a sum of 1000 with 300 paid, 100 returned and 50 allocated, the unpaid part is 600 and
    // the sum to pay 550.
    const Currency unpaid = In.S - In.SummaOpl - In.SummaBack;
    const double unpaidV = In.SummaV - In.SummaOplV - In.SummaBackV;
    // The currency part counts only if the document has a currency sum. With nothing left in money
    // but 30 of 50 paid in currency, the document is not fully paid: ToPay is 0 and ToPayV 20.
    // Allocated sums play no part here, so the flag can be asked for before they are known.
    r.FullyPaid = unpaid.raw() <= 0 && (In.SummaV <= 0 || unpaidV <= 0);
    // An overpaid document gives zero, not a negative sum: 1000 less 1100 paid is -100, raised to
    // 0.
    r.ToPay = std::max(Currency(), unpaid - In.Allocated);
    r.ToPayV = std::max(0.0, unpaidV - In.AllocatedV);
    return r;
}

// Sets the two windows as callables, so the commands below deal with answers and not with forms.
// Both return false without a shop.
TPaymentReestrCommands::TPaymentReestrCommands(TfrmReestr& Reestr) : R(Reestr) {
    PaymentsWindow = [](int IdDoc, const Moves& Kind, const Opers& Oper, const std::string& Caption, Currency Summa,
                        Currency& Paid, double& PaidV, bool& Changed) {
        if (!MainShop) return false;
        TfrmPlatByDoc w(*MainShop);
        w.Open(IdDoc, Kind, Oper, Caption, Summa.toDouble());
        w.showModal();
        // The totals are read after the window closes, however it was closed; Changed tells the
        // caller whether the links were touched.
        Paid = w.PaidSumma;
        PaidV = w.PaidSummaV;
        Changed = w.IsModified;
        return true;
    };
    PaymentCard = [](const TPaymentCardInput& In, Currency& Paid, double& PaidV) {
        if (!MainShop) return false;
        // One card for the program, kept between payments; it writes the
        // payment, its link and the document's paid sums itself.
        TfrmPlatByDocKart& card = *SharedPlatByDocKart(*MainShop);
        if (!card.SetDoc(In.IdDoc)) return false;
        // The card is shared, so each field is set again for each payment; one left out would keep
        // its value from the payment before.
        card.IsAllowInputAnySumma = In.AllowAnySumma;
        card.DocMove = In.Kind;
        card.DocOper = In.Oper;
        card.IsNewPlat = true;
        card.MaxSumma = In.SummaToPay;
        card.MaxSummaV = In.SummaToPayV;
        // Without Ok the output sums stay untouched, and the caller's zeros then mean that no
        // payment was made.
        if (card.showModal() != qx::ui::mr::Ok) return false;
        Paid = card.ResultSumma;
        PaidV = card.ResultSummaV.toDouble();
        return true;
    };
}

// ---------------------------------------------------------------------------
// Payments of a document

void TPaymentReestrCommands::itemPlatByDocClick() {
    const int id = R.CurrentId();
    if (id <= 0 || !MainShop) return;
    // Status 0 is a draft. It is taken from the header by id and not from the register's row.
    if (intOf(ReadDocHeaderRow(id).First("Status")) == 0) {
        ShowWarning(kDraftNotPaid);
        return;
    }
    // Nothing happens without the document's lock.
    if (!MainShop->LockDoc("Main", id, true, 0)) return;
    // Exceptions are caught and reported here so that control reaches the unlock below; otherwise
    // the document would stay locked.
    try {
        ShowPlatByDoc();
    } catch (...) {
        ReportError("TfrmReestr", "itemPlatByDocClick", "Платежи по документу", true);
    }
    MainShop->UnLockDoc("Main", id);
}

// Shows the payments window and brings the header's paid sums into line afterwards. It takes no
// lock itself: itemPlatByDocClick holds one around it. The id and the draft status are tested
// again here, so a direct call is turned away in the same cases.
void TPaymentReestrCommands::ShowPlatByDoc() {
    const int id = R.CurrentId();
    if (id <= 0) return;
    const TSelectedRows h = ReadDocHeaderRow(id);
    if (intOf(h.First("Status")) == 0) {
        ShowWarning(kDraftNotPaid);
        return;
    }
    Opers found;
    if (!paymentsAllowed(R, h, found)) return;
    Moves kind;
    Opers oper;
    paymentFormKind(R, h, found, false, kind, oper);
    std::string caption = "Платежи по документу " + Trim(h.First("NDoc").asString()) + " от " +
                          FormatDateTime("dd/mm/yyyy", h.First("DateDoc").asDateTime());
    // Decides whose name goes into the caption: side 2 for an incoming kind, or, without a kind,
    // for an object whose TypeKontrAgent is 1; side 1 otherwise.
    const bool side2 = (kind.Id > 0 && kind.TypeMove == "+") || (kind.Id < 1 && oper.TypeKontrAgent == 1);
    caption += side2 ? " " + Trim(h.First("NameType2").asString()) + " " + Trim(h.First("NameSpr2").asString())
                     : " " + Trim(h.First("NameType1").asString()) + " " + Trim(h.First("NameSpr1").asString());
    const bool incoming = (kind.Id > 0 && kind.TypeMove == "+") || (kind.Id == 0 && oper.TypeKontrAgent == 1);
    // Summa2 enters the sum only for a document that is not incoming, and only if the payments
    // service is set to count it.
    const Currency s =
        ReestrDocSum(payMoneyOf(h, "Summa"), payMoneyOf(h, "Summa2"), !incoming && customerPlatWithSumma2());
    Currency paid;
    double paidV = 0;
    bool changed = false;
    if (PaymentsWindow(id, kind, oper, caption, s, paid, paidV, changed)) {
        // The header was read before the window opened, so a difference shows that the stored sums
        // no longer match, even if the window reports no change. Money is compared rounded,
        // currency to five decimals.
        const bool same = payMoneyOf(h, "SummaOpl") == RoundMoney(paid.toDouble()) &&
                          roundTo5(h.First("SummaOplV").asNumber()) == roundTo5(paidV);
        if (changed || !same) {
            // The paid sums follow the links as they now stand, not the
            // window's running totals.
            TShopPlatByDoc& p = payments();
            Currency sum;
            double sumV = 0;
            bool ok = false;
            try {
                // The currency sum is written only after the money sum succeeded. A false answer
                // or an exception ends in the same warning, and the row is not refreshed.
                ok = p.CheckSummaOpl(id, sum, true) && p.CheckSummaOplV(id, sumV, true);
            } catch (const std::exception& e) {
                LogSwallowedError(std::string("the paid sums of a document: ") + e.what());
            }
            if (ok) R.UpdateCurrentRecord(id, false, false);
            else ShowWarning("Не удается обновить <Сумма оплачено по документу>");
        }
    }
    GlobalWaitMessage().HideMessage();
}

// ---------------------------------------------------------------------------
// Entering a payment

void TPaymentReestrCommands::itemDocIsOplClick() {
    // Works out what is still open, offers it on the payment card and follows up once a payment is
    // entered. The follow-up is a row refresh, a possible move of payments from the invoice and a
    // possible script.
    const int id = R.CurrentId();
    if (id <= 0 || !MainShop) return;
    const TSelectedRows h = ReadDocHeaderRow(id);
    bool paymentEntered = false;
    if (intOf(h.First("Status")) == 0) {
        ShowWarning(kDraftNotPaid);
    } else {
        Opers found;
        if (!paymentsAllowed(R, h, found)) return;
        // The direction may come from the register's kind, from the row's kind or, in a register
        // without a kind, from the row's Vid column. It matters for Summa2, which is left out for
        // incoming documents.
        const bool rowIncoming = (R.IdMoves > 0 && R.Move.TypeMove == "+") ||
                                 (R.CurrentMove.Id > 0 && R.CurrentMove.TypeMove == "+") ||
                                 (R.IdMoves == 0 && payRowText(R, "Vid") == "+");
        TSumToPayInput in;
        in.S = ReestrDocSum(payMoneyOf(h, "Summa"), payMoneyOf(h, "Summa2"), !rowIncoming && customerPlatWithSumma2());
        in.SummaOpl = payMoneyOf(h, "SummaOpl");
        in.SummaBack = payMoneyOf(h, "SummaBack");
        in.SummaV = h.First("SummaV").asNumber();
        in.SummaOplV = h.First("SummaOplV").asNumber();
        in.SummaBackV = h.First("SummaBackV").asNumber();
        // This first call leaves the allocated sums at zero, which is enough for FullyPaid and
        // spares reading them for a document that needs no payment.
        if (ReestrSumToPay(in).FullyPaid) {
            ShowInfo("Документ оплачен полностью");
        } else {
            GlobalWaitMessage().ShowMessage("Инициализация формы");
            // What this document has already allocated as a payment.
            if (intOf(h.First("IdMoves")) > 0) {
                // Kind 0 means that nothing is subtracted. For "+" side 2 must have TypeKontrAgent
                // 2, giving kind 2; for "-" side 1 must have 1, giving kind 1.
                int kind = 0;
                if (R.Move.TypeMove == "+" || R.CurrentMove.TypeMove == "+")
                    kind = operOf(intOf(h.First("IdType2"))).TypeKontrAgent == 2 ? 2 : 0;
                else if (R.Move.TypeMove == "-" || R.CurrentMove.TypeMove == "-")
                    kind = operOf(intOf(h.First("IdType1"))).TypeKontrAgent == 1 ? 1 : 0;
                if (kind > 0) {
                    in.AllocatedV = payments().GetSummaToOplV(id, kind);
                    Currency sum;
                    // With true the service also stores the recomputed allocated sum in the
                    // header, so this step can write even if the user then cancels the card.
                    payments().CheckSummaToOpl(id, sum, kind, true);
                    in.Allocated = sum;
                }
            }
            // Computed again, now with the allocated sums: 600 unpaid and 200 allocated offer 400
            // on the card.
            const TSumToPay pay = ReestrSumToPay(in);
            TPaymentCardInput card;
            card.IdDoc = id;
            paymentFormKind(R, h, found, true, card.Kind, card.Oper);
            // Read for each payment, so a changed setting takes effect at the next one. Without
            // the common settings, a sum above the document's is not allowed.
            card.AllowAnySumma = MainShop->csCommonSetting &&
                                 MainShop->csCommonSetting->ReadBool("ПЛАТЕЖИ", "IsAllowInputAnySumma", false,
                                                                     "Разрешить ввод суммы оплаты больше суммы документа");
            card.SummaToPay = pay.ToPay;
            card.SummaToPayV = pay.ToPayV;
            Currency paid;
            double paidV = 0;
            // The wait message has to go before the card opens, as the card is modal and waits for
            // the user.
            GlobalWaitMessage().HideMessage();
            // A payment in money, or in the currency alone where only the
            // currency part is open.
            if (PaymentCard(card, paid, paidV) && (paid.raw() > 0 || paidV > 0)) {
                paymentEntered = true;
                R.UpdateCurrentRecord(id, false, false);
                // Applies where invoices are in use and the register's own kind is not an invoice.
                // The side passed is 1 for "+" and 2 otherwise. A failure only warns: the payment
                // is already entered and stays.
                if (MainShop->UseInvoice && R.IdMoves > 0 && !R.Move.IsInvoice) {
                    TShopPlatByDoc& p = payments();
                    if (!p.MovePlatFromInvoice(id, R.Move.TypeMove != "+" ? 2 : 1)) ShowWarning(p.LastError);
                }
            }
        }
    }
    // The script after a payment runs only when a payment was entered.
    if (paymentEntered && R.Move.RunScriptAfterPay >= 1) {
        // The script is started by its id alone, so the document reaches it through these report
        // variables, which must be set first. The sides come from the header as read before the
        // payment.
        ReportVariables().Set("IdMoves", Variant(R.IdMoves));
        ReportVariables().Set("IdDoc", Variant(id));
        for (const char* n : {"IdType1", "IdSpr1", "IdType2", "IdSpr2"})
            ReportVariables().Set(n, Variant(intOf(h.First(n))));
        std::string errors;
        // A script that fails without an error text is passed over in silence.
        if (R.Commands && R.Commands->RunScript && !R.Commands->RunScript(R.Move.RunScriptAfterPay, errors) &&
            !errors.empty())
            ShowError(errors);
    }
}

// ---------------------------------------------------------------------------
// Allocation, storno and advances

void TPaymentReestrCommands::itemDocByPlatClick(const std::string& ItemName) {
    const int id = R.CurrentId();
    if (id <= 0) return;
    if (intOf(ReadDocHeaderRow(id).First("Status")) == 0) {
        // In an automatic run a draft is skipped without a box, so the run does not stop to wait
        // for a user.
        if (!AutoPlatByDoc) ShowInfo(kDraftForbidden);
        return;
    }
    // One method serves two menu items and tells them apart by name, ignoring case. A renamed item
    // must be changed here too, or it would allocate to ordinary documents.
    const bool forOrders = UpperCaseRus(ItemName) == "ITEMDOCBYPLATINVOICE";
    // The option of the payment's object of accounting: the register's, else
    // that of either side of the payment.
    bool askDelete = R.Oper.AskDeletePlatOutDoc;
    if (R.Oper.Id == 0) {
        const TSelectedRows h = ReadDocHeaderRow(id);
        askDelete = operOf(intOf(h.First("IdType1"))).AskDeletePlatOutDoc ||
                    operOf(intOf(h.First("IdType2"))).AskDeletePlatOutDoc;
    }
    // The object's option offers to delete a payment no document is found for.
    const bool changed = payments().AllocatePayment(id, forOrders, AutoPlatByDoc, askDelete);
    // Allocation may end with the payment deleted. Its header then reads empty and the whole
    // register is refreshed, as there is no row left to update. Otherwise the row is reread only
    // if something changed and a column shows an allocated sum.
    if (ReadDocHeaderRow(id).Empty()) R.navBtnRefresh();
    else if (changed && R.grd && (R.grd->ColumnByField("SummaToOpl1") || R.grd->ColumnByField("SummaToOpl2")))
        R.UpdateCurrentRecord(id, false, false);
    GlobalWaitMessage().HideMessage();
}

void TPaymentReestrCommands::itemPlatByStornoClick() {
    const int id = R.CurrentId();
    if (id <= 0) return;
    if (intOf(ReadDocHeaderRow(id).First("Status")) == 0) {
        ShowInfo(kDraftForbidden);
        return;
    }
    // The service call stands first in the condition, so the storno is done even without a grid;
    // the rest decides only about the refresh.
    if (payments().StornoPayment(id) && R.grd &&
        (R.grd->ColumnByField("SummaToStorno1") || R.grd->ColumnByField("SummaToStorno2")))
        R.UpdateCurrentRecord(id, false, false);
    GlobalWaitMessage().HideMessage();
}

void TPaymentReestrCommands::itemAvansClick() {
    const int id = R.CurrentId();
    if (id <= 0) return;
    if (intOf(ReadDocHeaderRow(id).First("Status")) == 0) {
        ShowInfo(kDraftForbidden);
        return;
    }
    // The same order as for the storno: the advance is allocated first, and the row is reread if
    // the paid sum is on show.
    if (payments().AllocateAdvance(id) && R.grd && R.grd->ColumnByField("SummaOpl"))
        R.UpdateCurrentRecord(id, false, false);
    GlobalWaitMessage().HideMessage();
}

// ---------------------------------------------------------------------------
// Automatic allocation over the marked documents

void TPaymentReestrCommands::itemAutoPlatByDocClick() { autoAllocate(false); }

void TPaymentReestrCommands::itemAutoPlatByDocWithDeleteClick() { autoAllocate(true); }

// Runs the allocation over the chosen documents, with earlier links deleted first if asked. The
// service does the work and reports each document back through the callback, which drives the
// progress window and the marks.
void TPaymentReestrCommands::autoAllocate(bool WithDelete) {
    // Cleared before the choice of documents, so that leaving with an empty list does not keep
    // errors from an earlier run.
    PayErrors.clear();
    R.Marks->ChooseWorkList(WithDelete ? "Авто-разноска платежей с удалением ранее разнесенной оплаты"
                                       : "Авто-разноска платежей",
                            R.CurrentId());
    // A copy, so the marks removed during the run cannot change the list being worked through.
    const std::vector<std::string> work = R.Marks->WorkList;
    if (work.empty()) return;
    TProgressForm progress;
    progress.Caption = "Авто-разноска платежей по документам";
    progress.Msg = "Обработано %D документов из %D ";
    progress.SetStepPositionRefresh(10);
    progress.StepTimeRefresh = 3;
    progress.SetMaxValue(int(work.size()));
    progress.Show();
    std::vector<int> ids;
    for (const std::string& item : work) ids.push_back(StrToIntSafe(item));
    // No pass has the number -1, so the first callback counts as a new pass and sets the bar and
    // its text.
    int shownPass = -1;
    PayErrors = payments().AutoAllocatePayments(ids, WithDelete, [&](int Pass, int IdDoc, bool Ok) {
        // Pass 0 deletes links and pass 1 makes them. Each goes through the documents anew, so the
        // bar starts again from zero.
        if (Pass != shownPass) {
            shownPass = Pass;
            progress.SetPosition(0);
            if (WithDelete) progress.SetLines({Pass == 0 ? "Удаление привязки платежей" : "Привязка платежей"});
        }
        progress.SetPosition(progress.Position() + 1);
        // A mark is removed only after a successful link. Documents that failed stay marked and
        // can be run again without choosing them anew.
        if (Pass == 1 && Ok) R.Marks->UnmarkRecord(IdDoc);
        return true;
    });
    progress.Close();
    R.navBtnRefresh();
    if (!PayErrors.empty()) {
        std::vector<std::string> lines = PayErrors;
        ShowInfoMemoLines(lines, WithDelete ? "Ошибки при авто разноске платежей с удалением"
                                            : "Ошибки при авто разноске платежей");
    }
    GlobalWaitMessage().HideMessage();
}

// ---------------------------------------------------------------------------
// The bank-statement import runs the stored script of the client bank.

void TPaymentReestrCommands::btnImportBankPPClick() {
    if (!MainShop) return;
    TcsScripter& scripter = MainShop->scripter();
    // The import itself lives in the stored script; a failure is shown only if the scripter left a
    // message.
    if (!scripter.RunScriptByName("ICB_MAIN", true) && !scripter.ErrorMessage.empty()) ShowError(scripter.ErrorMessage);
}

// ---------------------------------------------------------------------------
// The commands of the registers

namespace {

// The payments' submenu and button come first among the modules' commands,
// right after the register's own orders.
constexpr int kPaymentsReestrCommandOrder = qx::modules::kReestrCommandOrder - 10;

// The payments items follow the register's rights on payments (7: entering,
// 8: allocating); the payments of a document and entering a payment also
// need a kind of movement or an object of accounting that takes payments.
bool usesPayments(const TfrmReestr& R) {
    // A register bound to a kind is judged by that kind, another by the current row's. With no
    // object of accounting the items stay visible, and paymentsAllowed makes the exact check on
    // the click, when the document is known.
    return (R.IdMoves > 0 ? R.Move.UsePlat : R.CurrentMove.UsePlat) || R.Oper.UsePlat || R.Oper.Id == 0;
}

} // namespace

// Builds the payment commands with a few small factories, so that the items differ only in name,
// caption, visibility and action. The conditions are evaluated for the register in the context,
// not when the list is built.
std::vector<qx::modules::ReestrCommand> PaymentsReestrCommands() {
    using qx::modules::ReestrCommandContext;
    using qx::modules::ReestrCommand;
    auto entering = [](const ReestrCommandContext& C) {
        return C.Reestr && C.Reestr->Rights.Pay && usesPayments(*C.Reestr);
    };
    auto allocating = [](const ReestrCommandContext& C) { return C.Reestr && C.Reestr->Rights.PayAllocate; };
    // Each click gets a fresh command object, so nothing, PayErrors included, carries over from
    // one click to the next. The method pointer is captured by value because the factory has
    // returned long before the click.
    auto run = [](void (TPaymentReestrCommands::*Command)()) {
        return [Command](ReestrCommandContext& C) {
            if (!C.Reestr) return;
            TPaymentReestrCommands commands(*C.Reestr);
            (commands.*Command)();
        };
    };
    auto allocate = [](const char* ItemName) {
        // Captures the pointer and not the text, so the name must outlive the menu; the string
        // literals passed below do.
        return [ItemName](ReestrCommandContext& C) {
            if (C.Reestr) TPaymentReestrCommands(*C.Reestr).itemDocByPlatClick(ItemName);
        };
    };
    auto item = [](const char* Name, const char* Caption, std::function<bool(const ReestrCommandContext&)> Visible,
                   std::function<void(ReestrCommandContext&)> Run) {
        return ReestrCommand{.Name = Name,
                             .Caption = Caption,
                             .Visible = std::move(Visible),
                             .Run = std::move(Run),
                             .Submenu = "itemPlat",
                             .SubmenuCaption = "Платежи",
                             .Order = kPaymentsReestrCommandOrder};
    };
    return {item("itemPlatByDoc", "Платежи по документу", entering, run(&TPaymentReestrCommands::itemPlatByDocClick)),
            item("itemDocIsOpl", "Внести оплату по документу", entering, run(&TPaymentReestrCommands::itemDocIsOplClick)),
            item("itemDocByPlat", "Разнести оплату", allocating, allocate("itemDocByPlat")),
            item("itemDocByPlatInvoice", "Разнести оплату (заказы)", allocating, allocate("itemDocByPlatInvoice")),
            item("itemPlatByStorno", "Сторнирование оплаты", allocating,
                 run(&TPaymentReestrCommands::itemPlatByStornoClick)),
            item("itemAutoPlatByDoc", "Авто-разноска платежей", allocating,
                 run(&TPaymentReestrCommands::itemAutoPlatByDocClick)),
            item("itemAutoPlatByDocWithDelete", "Авто-разноска платежей с удалением", allocating,
                 run(&TPaymentReestrCommands::itemAutoPlatByDocWithDeleteClick)),
            item("itemAvans", "Разнести предоплату", allocating, run(&TPaymentReestrCommands::itemAvansClick)),
            // The client bank's statements come into a register of the
            // settlement account (objects coded "51...").
            {.Name = "btnImportBankPP",
             .Caption = "Импорт из КлиентБанка",
             .Place = qx::modules::ReestrPlace::Bar,
             .Visible = [](const ReestrCommandContext& C) {
                 // rfind with position 0 tests the beginning only: a code "51.1" matches, "151"
                 // does not. The register must also be opened on an object.
                 return C.Reestr && C.Reestr->Oper.Id > 0 && C.Reestr->Oper.Code.rfind("51", 0) == 0;
             },
             .Run = run(&TPaymentReestrCommands::btnImportBankPPClick),
             .Order = kPaymentsReestrCommandOrder}};
}
