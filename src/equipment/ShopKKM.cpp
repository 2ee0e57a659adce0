/*
 * Takes the payment for a document, gets its receipt printed and writes the outcome into the
 * document's row in Main. A receipt goes through a report form, the AMC registers' library, the
 * print queue or the register object in Cash, depending on the document kind's settings and on
 * which devices the workstation has. The payment state lives in one shared TShopAskChange: its pay
 * list is filled before printing, read while the receipt is built, and has to be emptied
 * afterwards, because a list left over is taken as the payment of the next receipt. A claim on the
 * document is held while it prints, so two workstations do not print it at once. The AMC part
 * reads its settings once and then tries to connect again whenever it is used without a
 * connection.
 */
#include "equipment/ShopKKM.h"

#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "platform/db/Field.h"
#include "platform/db/Value.h"
#include "equipment/AmcCheck.h"
#include "equipment/PrintCheckQueue.h"
#include "equipment/SelectKKMPayList.h"
#include "equipment/csScaner.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Shop.h"
#include "users/User.h"

namespace {

// A missing document and a NULL sum both come back as zero, so a caller cannot tell them from a
// document worth nothing.
Currency docSum(TShop& Shop, int IdDoc) {
    TcsViewQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.SetSQL("SELECT Summa FROM Main WHERE Id = :Id");
    q.ParamByName("Id") = qx::db::Value(IdDoc);
    q.open();
    if (q.isEmpty() || q.fieldByName("Summa").isNull()) return Currency();
    return Currency::fromRaw(q.fieldByName("Summa").asCurrency());
}

// Sql must contain :Id, which is bound here; Params supplies the other placeholders by name.
// Values are bound and not pasted into the text, so quotes in a register's error message cannot
// break the statement.
void writeMain(TShop& Shop, int IdDoc, const std::string& Sql, const std::vector<std::pair<std::string, qx::db::Value>>& Params) {
    TcsViewQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.SetSQL(Sql);
    q.ParamByName("Id") = qx::db::Value(IdDoc);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    q.ExecSQL();
}

// At most Chars characters, cut between characters.
std::string cutChars(const std::string& Text, size_t Chars) {
    // The text is UTF-8: each pass takes one lead byte and then the continuation bytes (10xxxxxx)
    // that follow it. For "Чек" with Chars = 2, bytes goes 0, 2, 4 and the result is "Че". A text
    // shorter than the limit comes back whole.
    size_t bytes = 0;
    for (size_t n = 0; n < Chars && bytes < Text.size(); ++n) {
        ++bytes;
        while (bytes < Text.size() && (static_cast<unsigned char>(Text[bytes]) & 0xC0) == 0x80) ++bytes;
    }
    return Text.substr(0, bytes);
}

} // namespace

// Records how a receipt ended; Result 0 is success and anything else a failure. It uses Cash
// without a check, so it may be called only where a register object is present. The return value
// is what the callers use to decide whether the payment stands.
bool TShop_KKM::finish(int IdDoc, int Result, const std::string& Number) {
    if (Result == 0) {
        writeMain(shop_, IdDoc,
                  "UPDATE Main SET IsKKM = 1, DateTime_KKM = CURRENT_TIMESTAMP, KKM_NKkm = :NKkm, KKM_Pok = :Number "
                  "WHERE Id = :Id",
                  {{"NKkm", qx::db::Value(Cash->SerialNumber())}, {"Number", qx::db::Value(Number)}});
        LastError.clear();
        return true;
    }
    // The error is fetched before CancelCheck, since the cancel is a register operation of its own
    // and could replace the message of the receipt that failed.
    std::string error;
    Cash->GetLastError(error);
    LastError = error;
    // The receipt that failed is not left open, and the document tells why
    // it has no fiscal mark.
    Cash->CancelCheck();
    // The prefix takes 15 of the 100 characters, which leaves 85 for the register's own text.
    // LastError keeps the message uncut.
    writeMain(shop_, IdDoc, "UPDATE Main SET DateTime_KKM = NULL, SystemPrim = :Text WHERE Id = :Id",
              {{"Text", qx::db::Value(cutChars("Ошибка на ККМ: " + error, 100))}});
    return false;
}

// Closes a receipt whose rows are already on the register. It neither asks for payment nor empties
// the pay list; it uses what the payment object holds at this moment.
bool TShop_KKM::CloseCheckByDoc(int IdDoc, const Moves& DocMove) {
    if (!Cash) return false;
    // The payment dialog's kinds reach the register before the close, as for
    // a receipt printed whole at once: a card part is not recorded as cash.
    // Without them the receipt closes at the document's sum.
    TShopAskChange& pay = AskChange();
    const bool withKinds = !pay.PayListResult.empty();
    std::string number;
    // The -1 is a local failure mark: CloseCheck is then skipped, and finish fetches the
    // register's error and cancels the receipt.
    int result = withKinds && !RegisterPayments(pay.PayListResult) ? -1 : 0;
    if (result == 0) {
        // The money handed over wins over the document's sum: with 1000.00 tendered for a document
        // of 985.00, the register is given 1000.00. Without pay lines, or when SummaMoney is zero,
        // it gets 985.00.
        const Currency paid = withKinds && pay.SummaMoney > Currency() ? pay.SummaMoney : docSum(shop_, IdDoc);
        result = Cash->CloseCheck(paid, number);
    }
    const bool closed = finish(IdDoc, result, number);
    // How the receipt was paid stays with the document, as for a receipt
    // printed whole at once.
    if (closed && (DocMove.KKM_WritePayListByDoc || AlwaysWritePayList)) WritePayListToDoc(IdDoc);
    return closed;
}

// Hands the receipt to the print queue instead of printing it. The order matters: payFor fills the
// pay list and SummaMoney, which the request then copies. False means that nothing was queued, be
// it because the queue is not used for this kind, the cashier cancelled or the handover failed.
bool TShop_KKM::queueCheckByDoc(int IdDoc, int KindCheck, const Moves& DocMove, bool Ask) {
    if (!DocMove.UsePrintQueue || !Trim(DocMove.KKM_ChekPrintForms).empty()) return false;
    // The payment first, outside any transaction: the dialog, a card charge.
    if (!payFor(IdDoc, KindCheck, DocMove, Ask)) return false;
    TShopAskChange& pay = AskChange();
    TQueueReceiptRequest r;
    r.IdMain = IdDoc;
    r.IdUser = shop_.User ? shop_.User->UserId : 0;
    r.ComputerName = shop_.User ? shop_.User->GetComputerName() : shop_.ComputerName;
    r.KindCheck = KindCheck;
    r.SummaMoney = pay.SummaMoney;
    r.PrintOnlySumma = DocMove.KKM_PrintOnlySumma;
    r.PrintRates = DocMove.KKM_PrintRates;
    // The server registers the receipt by these rows.
    r.PayRows = payRowsOfPayList();
    // The bank terminal's receipt text, when a register object keeps one.
    if (Cash) r.BankText = Cash->PendingTerminalText;
    r.WriteAction = shop_.User && shop_.User->WriteAction;
    const bool queued = QueueReceipt(r);
    // The terminal's text is dropped only once the queue has it; after a failed handover it stays
    // in Cash.
    if (queued && Cash) Cash->PendingTerminalText.clear();
    // A card charged for a receipt that was not handed over is given back.
    if (queued) pay.CardPaymentsDone();
    else pay.ReverseCardPayments();
    return queued;
}

// Gets the pay list ready in one of three ways. With Ask, the old payment is cleared and the
// dialog decides. Without Ask, lines already present are kept, for instance from a payment taken
// when the document was saved. Without Ask and without lines, FillPayList builds them from the
// inputs set just above it. False can come only from the dialog.
bool TShop_KKM::payFor(int IdDoc, int KindCheck, const Moves& DocMove, bool Ask) {
    TShopAskChange& pay = AskChange();
    const Currency sum = docSum(shop_, IdDoc);
    if (Ask || pay.PayListResult.empty()) {
        pay.Clear();
        pay.SummaFullCheck = sum;
        pay.SummaCheck = sum;
        pay.PayList = DocMove.KKM_PayList;
        pay.IdScriptBeforeInput = DocMove.RunScriptBeforeShowInputMoney;
        pay.KindCheck = KindCheck;
        pay.IdDoc = IdDoc;
    }
    if (Ask) return pay.Execute();
    if (pay.PayListResult.empty()) pay.FillPayList();
    // Without a dialog the money counts as exactly the document's sum, also when earlier lines are
    // kept, so a document of 985.00 is paid with 985.00 and no change arises.
    pay.SummaMoney = sum;
    return true;
}

// Prints the receipt in one call to the register and then settles the card charges by the outcome.
// The payment must have been taken by payFor first.
bool TShop_KKM::printWhole(int IdDoc, bool IsReturn) {
    std::string number;
    // finish takes number by reference, so it sees what PrintCheck stored there whichever argument
    // is evaluated first. Passing it by value would make the result depend on that order.
    const bool printed = finish(IdDoc, Cash->PrintCheck(IsReturn, docSum(shop_, IdDoc), number), number);
    TShopAskChange& pay = AskChange();
    // A card charged for a receipt that did not print is given back.
    if (printed) pay.CardPaymentsDone();
    else pay.ReverseCardPayments();
    // Emptied after success and failure alike; otherwise payFor without Ask would reuse these
    // lines for the next document.
    pay.PayListResult.clear();
    return printed;
}

Currency TShop_KKM::docSumOf(int IdDoc) { return docSum(shop_, IdDoc); }

// Claims the document's receipt for as long as the object lives. If this Shop already holds the
// lock, the claim counts as taken but not as own, so a nested claim does not release the outer one
// when it ends. Callers must check Taken() before printing.
TReceiptClaim::TReceiptClaim(TShop& Shop, int IdDoc) : shop_(Shop), id_(IdDoc) {
    if (Shop.HoldsLock(kReceiptClaim, IdDoc)) {
        taken_ = true;
        return;
    }
    std::string error;
    // An empty error on refusal is reported as another workstation printing the receipt; a text
    // means that the claim itself failed.
    taken_ = own_ = Shop.ClaimRecord(kReceiptClaim, IdDoc, error);
    if (!taken_)
        ShowError(error.empty() ? std::string("Чек по документу печатается на другой рабочей станции")
                                : "Не удается начать печать чека по документу: " + error);
}

TReceiptClaim::~TReceiptClaim() {
    if (own_) shop_.ReleaseClaim(kReceiptClaim, id_);
}

// The result is false in every case, so that a caller can give the payment back and refuse in one
// return statement.
bool TShop_KKM::claimRefused() {
    // What was paid for the receipt already (a save takes the payment
    // before it prints) goes back: the receipt is not printed here.
    AskChange().ReverseCardPayments();
    return false;
}

// Chooses the route for a sale receipt. The parameter AskChange hides the method of the same name,
// which is why the method is reached through this. The otherSubject check comes before the guard
// and the claim, so on that way out the pay list stays as it was.
bool TShop_KKM::PrintCheckByDoc(int IdSection, int IdDoc, int KindChekKKM, const Moves& DocMove, bool AskChange,
                                int IdSubject) {
    if (otherSubject(IdDoc, IdSubject, false)) return true;
    // A guard object empties the pay list on every later way out, exceptions included, so a new
    // return needs no cleanup of its own.
    struct ClearPay {
        TShopAskChange& pay;
        ~ClearPay() { pay.PayListResult.clear(); }
    } clearAtEnd{this->AskChange()};
    // The claim must be a named local: an unnamed temporary would be released at the end of this
    // statement, before anything is printed.
    const TReceiptClaim claim(shop_, IdDoc);
    if (!claim.Taken()) return claimRefused();
    // The receipt is a print form of the report component.
    if (!DocMove.KKM_ChekPrintForms.empty()) return printFormReceipt(IdDoc, KindChekKKM, DocMove);
    // Without a register object: the AMC registers' library when the
    // workstation uses one, else the print queue.
    if (!Cash) return shop_.UseKKM ? amcReceipt(IdDoc, KindChekKKM, DocMove) : queueCheckByDoc(IdDoc, 1, DocMove, AskChange);
    if (Cash->Driver) {
        // Row state is shared between receipts, so the rows and the price are reset before the
        // driver's receipt starts.
        shop_.Documents().ResetReceiptRows();
        Cash->Row.Price = {};
        this->AskChange().IdDoc = IdDoc;
        return printDocReceipt(IdSection, IdDoc, KindChekKKM, DocMove, AskChange, IdSubject);
    }
    // A register without a driver of its own takes the whole sum.
    if (!payFor(IdDoc, KindChekKKM == 2 ? 2 : KindChekKKM, DocMove, AskChange)) return false;
    return printWhole(IdDoc, false);
}

// The counterpart for returns: check kind 2 is passed to the AMC, queue and payment steps whatever
// the document kind says. The guard and the claim work as for a sale.
bool TShop_KKM::PrintReturnCheckByDoc(int IdSection, int IdDoc, const Moves& DocMove, bool AskChange, int IdSubject) {
    if (otherSubject(IdDoc, IdSubject, true)) return true;
    struct ClearPay {
        TShopAskChange& pay;
        ~ClearPay() { pay.PayListResult.clear(); }
    } clearAtEnd{this->AskChange()};
    const TReceiptClaim claim(shop_, IdDoc);
    if (!claim.Taken()) return claimRefused();
    if (!Cash) return shop_.UseKKM ? amcReceipt(IdDoc, 2, DocMove) : queueCheckByDoc(IdDoc, 2, DocMove, AskChange);
    if (Cash->Driver) return printReturnReceipt(IdSection, IdDoc, DocMove, AskChange);
    if (!payFor(IdDoc, 2, DocMove, AskChange)) return false;
    return printWhole(IdDoc, true);
}

// The settings section carries the computer name, so each workstation keeps its own register
// settings; changing the prefix would lose touch with values already saved. The two values taken
// from Shop are copied once, and later changes there are not seen here.
TShop_KKM::TShop_KKM(TShop& Shop) : shop_(Shop) {
    SectionName = "ККМ_" + (Shop.User ? Shop.User->GetComputerName() : Shop.ComputerName);
    AlwaysWritePayList = Shop.isAlwaysWRITEPAYLISTBYDOC;
    IdScriptBeforeReportZ = Shop.IdScriptBeforeReport_Z;
}

TShop_KKM::~TShop_KKM() = default;

// Created on first use and kept for the life of this object, so the pay list and the card charges
// carry over from one call to the next.
TShopAskChange& TShop_KKM::AskChange() {
    if (!askChange_) askChange_ = std::make_unique<TShopAskChange>(shop_);
    return *askChange_;
}

// Brings a title or foot text into the form the AMC registers take. With Count = 3 and two lines,
// two "C" lines are added to make four. With Count = 2 and five lines, all five stay: extra lines
// are not cut.
std::vector<std::string> NormalizeAmcReceiptText(const std::string& Text, int Count) {
    std::vector<std::string> lines = SplitTextLines(Text);
    // Every line is a text line of the register ("C"), and there is one
    // more line than the count.
    for (std::string& line : lines)
        if (!line.starts_with("C")) line = "C" + line;
    if (Count >= static_cast<int>(lines.size()))
        while (static_cast<int>(lines.size()) < Count + 1) lines.push_back("C");
    return lines;
}

// Does its full work once. Later calls only try to connect, so a register switched on after the
// start is still found, while changed settings are not read until SettingsRead is reset.
void TShop_KKM::ReadSettings() {
    if (SettingsRead) {
        connectAmc();
        return;
    }
    // Zero means no port and no register: if the reading below is skipped, no library is loaded
    // and connectAmc returns at once.
    NPort = 0;
    IdKKM = 0;
    if (shop_.UseKKM && shop_.csCommonSetting) {
        TcsCommonSetting& settings = *shop_.csCommonSetting;
        const std::string machine = shop_.User ? shop_.User->GetComputerName() : shop_.ComputerName;
        // The position in the list is used as the COM number ("Нет кассы" is 0, Com3 is 3), so
        // entries must not be reordered.
        NPort = settings.ReadChoice(SectionName, "NPort", "Нет кассы;Com1;Com2;Com3;Com4", 0,
                                    "Номер Com порта, куда подключен ККМ");
        IdKKM = settings.ReadTableValue(SectionName, "IdKKM", "TableName=KKM_List;FieldId=Id;FieldName=Name;OrderBy=Name",
                                        0, "ККМ, подключенный к компьютеру <" + machine + ">");
    }
    if (IdKKM > 0) {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("SELECT * FROM KKM_List WHERE Id = :IdKKM");
        q.ParamByName("IdKKM") = qx::db::Value(IdKKM);
        q.open();
        if (q.isEmpty()) {
            ShowInfo("ККМ " + std::to_string(IdKKM) + " не найден в списке");
        } else {
            auto text = [&](const char* Name) { return TrimRight(qx::db::textOf(q, Name)); };
            auto number = [&](const char* Name) { return qx::db::intOf(q, Name); };
            KkmName = text("Name");
            KindKKM = number("KindKKM");
            FieldLabelName = Trim(text("FieldLabelName"));
            PrintLabelName = number("PrintLabelName");
            PrintKolInCheck = number("PrintKolInCheck");
            AskChangeMode = number("AskChange");
            CountTitleRow = number("CountTitleRow");
            CountFootRow = number("CountFootRow");
            CountTitleRowB = number("CountTitleRowB");
            CountFootRowB = number("CountFootRowB");
            // The texts are padded to the row counts, so the counts have to be read before them.
            TitleText = NormalizeAmcReceiptText(text("TitleText"), CountTitleRow);
            FootText = NormalizeAmcReceiptText(text("FootText"), CountFootRow);
            TitleTextB = NormalizeAmcReceiptText(text("TitleTextB"), CountTitleRowB);
            FootTextB = NormalizeAmcReceiptText(text("FootTextB"), CountFootRowB);
            if (KindKKM == 1 || KindKKM == 2) loadAmcLibrary();
            else ShowInfo("Для ККМ <" + KkmName + "> необходимо определить тип ККМ");
        }
    }
    if (FieldLabelName.empty()) FieldLabelName = "FullName";
    // Set even when the register was not in the list or its library did not load, so those
    // messages do not come up again with every receipt.
    SettingsRead = true;
    connectAmc();
}

// ---------------------------------------------------------------------------
// AMC registers: their library, connection and document receipts

void TShop_KKM::loadAmcLibrary() {
    // The old library goes first, and the connected flag with it, because a connection does not
    // outlive the library that made it.
    AmcUnloadLibrary();
    AmcConnected = false;
    if (!AmcLoadLibrary(KindKKM)) {
        ShowInfo(KindKKM == 1 ? "Не найден файл <Chon100.DLL>" : "Не найден файл <A200ChOnLine.DLL>");
        return;
    }
    AmcSetLinesInSale(PrintLabelName);
}

void TShop_KKM::connectAmc() {
    // Returns quietly when there is nothing to do, which lets ReadSettings call it every time. A
    // failed attempt leaves AmcConnected false, so the next call tries again and may show the
    // error again.
    if (AmcConnected || NPort <= 0 || !Amc().Library) return;
    AmcResetPort();
    if (AmcConnect(NPort) < 1) {
        const int code = AmcGetErrorCode();
        const std::string text = Amc().Kind == 1 ? AmcGetErrorMsg() : AmcErrorText(code);
        ShowInfo("Ошибка при подключении ККМ к порту COM" + std::to_string(NPort) + ". \rКод ошибки: " +
                 std::to_string(code) + "\rСообщение об ошибке: " + text);
        return;
    }
    AmcConnected = true;
}

// Prints through the AMC library. The settings are copied into s, and what depends on the document
// is handed over as two callbacks. They capture DocMove by reference, so they must not be kept
// beyond this call.
bool TShop_KKM::amcReceipt(int IdDoc, int KindCheck, const Moves& DocMove) {
    if (!shop_.UseKKM) return false;
    ReadSettings();
    if (!AmcConnected) return false;
    TAmcCheckSettings s;
    s.KindKKM = KindKKM;
    s.TitleText = TitleText;
    s.FootText = FootText;
    s.TitleTextB = TitleTextB;
    s.FootTextB = FootTextB;
    s.CountTitleRow = CountTitleRow;
    s.CountFootRow = CountFootRow;
    s.CountTitleRowB = CountTitleRowB;
    s.CountFootRowB = CountFootRowB;
    std::vector<std::string> warnings;
    // Runs once the texts and counts are in s. What it reports goes to the error log and does not
    // stop the receipt; the members here keep their values, since it is given the copy.
    LimitAmcLineCounts(s, warnings);
    for (const std::string& w : warnings) shop_.WriteErrorLog(w);
    s.FieldLabelName = FieldLabelName;
    s.PrintLabelName = PrintLabelName;
    s.PrintKolInCheck = PrintKolInCheck;
    s.AskChangeMode = AskChangeMode;
    // A cash sale asks the payment first: the money handed over, or -1
    // when the cashier cancelled.
    const TAmcAskReceived askReceived = [this, &DocMove](int Id, Currency Sum) {
        TShopAskChange& pay = AskChange();
        pay.Clear();
        pay.IdDoc = Id;
        pay.SummaFullCheck = Sum;
        pay.SummaCheck = Sum;
        pay.PayList = DocMove.KKM_PayList;
        pay.IdScriptBeforeInput = DocMove.RunScriptBeforeShowInputMoney;
        pay.KindCheck = 1;
        return pay.Execute() ? pay.SummaMoney.toDouble() : -1.0;
    };
    // The receipt is written back as every receipt is: the action log, the
    // register's numbers in the header and, when the kind keeps them, the
    // payments; the text stays in the header's system remark as well.
    const TAmcWriteBack writeBack = [this, &DocMove](int Id, bool Printed, const TAmcNumbers& N,
                                                     const std::string& Text) {
        const bool payList = DocMove.KKM_WritePayListByDoc || AlwaysWritePayList;
        if (Printed)
            WriteKkmInfoToDoc(Id, true, payList, std::to_string(N.SaleNumber), std::to_string(N.KlNumber),
                              std::to_string(N.KkmNumber), Text);
        else
            WriteKkmInfoToDoc(Id, false, payList, "", "", "", Text);
        // Comes after WriteKkmInfoToDoc, so that for a failed receipt the NULL in DateTime_KKM is
        // the last value written.
        writeMain(shop_, Id,
                  Printed ? "UPDATE Main SET SystemPrim = :Text WHERE Id = :Id"
                          : "UPDATE Main SET DateTime_KKM = NULL, SystemPrim = :Text WHERE Id = :Id",
                  {{"Text", qx::db::Value(cutChars(Text, 100))}});
        LastError = Printed ? std::string() : Text;
    };
    // A return is not given askReceived, so the payment dialog is not shown for it.
    return KindCheck == 2 ? AmcPrintReturnCheckByDoc(shop_.DatabaseName(), IdDoc, s, writeBack)
                          : AmcPrintCheckByDoc(shop_.DatabaseName(), IdDoc, KindCheck, s, askReceived, writeBack);
}

// For kind 1 the limit falls as PrintLabelName rises, from 40 rows at 0 to 7 at 3; kind 2 has 40
// whatever the label setting. Zero means that no limit is known. The first call may load the
// library and open the port, as it goes through ReadSettings.
int TShop_KKM::GetMaxRowsInCheck() {
    if (shop_.UseKKM) ReadSettings();
    if (KindKKM == 1) {
        switch (PrintLabelName) {
        case 0: return 40;
        case 1: return 26;
        case 2: return 13;
        case 3: return 7;
        default: return 0;
        }
    }
    return KindKKM == 2 ? 40 : 0;
}

// Sets the payment type of the first active kind, by Code, among those the document kind allows.
// It is reset to 0 first, so every early return leaves the default. A malformed KKM_PayList throws
// std::invalid_argument here, and the exception goes on to the caller.
void TShop_KKM::ReadMovesPayKind(Moves& M) {
    M.KindOfPayKKM = 0;
    if (M.IsKKM <= 0) return;
    // A database whose payment kinds were never set up has none: the
    // register takes its default (cash) payment.
    if (CatalogueFields(shop_.Connection(), "KKM_PAYLIST").empty()) return;
    const TSqlCondition ids = SQLWhereFromCommaString(M.KKM_PayList, "Id");
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL("SELECT KINDOFPAYKKM FROM Kkm_PayList WHERE Status >= 0" + (ids.Empty() ? std::string() : " AND " + ids.Text) +
             " ORDER BY Code");
    for (const auto& [name, value] : ids.Params) q.ParamByName(name) = value;
    q.open();
    if (!q.isEmpty() && !q.fieldByName("KINDOFPAYKKM").isNull()) M.KindOfPayKKM = q.fieldByName("KINDOFPAYKKM").asInteger();
    // With an AMC register and no register object, a payment type above 0 turns check kind 1 into
    // 3; other check kinds stay.
    if (M.KindOfPayKKM > 0 && shop_.UseKKM && !Cash && M.KindChekKKM == 1) M.KindChekKKM = 3;
}

// Lets the cashier choose among the allowed payment kinds. True with an empty PayList means that
// there is no table of kinds; false means that the list was malformed or the choice was cancelled,
// and PayList is then empty too.
bool TShop_KKM::SelectPayList(const Moves& M, std::string& PayList) {
    PayList = M.KKM_PayList;
    // No table of payment kinds: nothing to choose, the register's default.
    if (CatalogueFields(shop_.Connection(), "KKM_PAYLIST").empty()) {
        PayList.clear();
        return true;
    }
    TSqlCondition ids;
    try {
        ids = SQLWhereFromCommaString(M.KKM_PayList, "Id");
    } catch (const std::invalid_argument&) {
        // A list that is no list of ids chooses nothing.
        ShowError("Неверный список видов оплаты: " + M.KKM_PayList);
        PayList.clear();
        return false;
    }
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL("SELECT * FROM Kkm_PayList WHERE Status >= 0" + (ids.Empty() ? std::string() : " AND " + ids.Text) +
             " ORDER BY Code, Id");
    for (const auto& [name, value] : ids.Params) q.ParamByName(name) = value;
    q.open();
    std::vector<TKKMPayKind> kinds;
    for (; !q.eof(); q.next())
        kinds.push_back({qx::db::intOf(q, "Id"), TrimRight(qx::db::textOf(q, "ShortName")),
                         qx::db::textOf(q, "MENUHOTKEY")});
    q.close();
    // With no active kind, PayList keeps the document kind's own list, set at the top.
    if (kinds.empty()) return true;
    const std::vector<TKKMPayChoice> rows = MergePayKinds(kinds);
    // A single row after merging needs no dialog, even if several kinds went into it.
    if (rows.size() == 1) {
        PayList = rows[0].ListId;
        return true;
    }
    auto form = qx::ui::makeForm<TfrmSelectKKMPayList>(nullptr);
    form->Fill(rows);
    if (form->showModal() != qx::ui::mr::Ok) {
        PayList.clear();
        return false;
    }
    PayList = form->Chosen();
    return true;
}

// Connects the service to the workstation's devices. Cash is set only for a register marked as in
// use; otherwise receipts take the routes without a register object. Display is a shared_ptr with
// an empty owner: it points at the display but does not keep it alive or delete it, so it must not
// be used after the equipment is gone.
void StartShopKKM(TShop& Shop) {
    Shop.ShopKKM = &Shop.Service<TShop_KKM>();
    if (Shop.Devices && Shop.Devices->Cash && Shop.Devices->Cash->DeviceUse) Shop.ShopKKM->Cash = Shop.Devices->Cash;
    // The workstation's customer display echoes the rows; the equipment owns it.
    if (Shop.Devices && Shop.Devices->Display)
        Shop.ShopKKM->Display = std::shared_ptr<TcsDisplay>(std::shared_ptr<void>(), Shop.Devices->Display);
}
