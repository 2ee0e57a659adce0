/*
 * Takes the payment of a sale or a return: splits the sum among payment kinds, checks it, charges
 * the terminal, certificates and bonus system, and writes the result as text lines.
 * TShopAskChange::Execute copies its fields into the form's TAskChangeModel, whose Prepare lays
 * out the sums and whose Confirm carries the payment out. The model adds terminal charges to a
 * list owned by the service, so they outlive the dialog. After Execute the service can refund
 * those charges, hand them over or forget them.
 */
#include "equipment/ShopAskChange.h"
#include "equipment/CashDeskSettings.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "equipment/FrmAskChange.h"
#include "equipment/csCash.h"
#include "equipment/csDisplay.h"
#include "equipment/csPlatTerminal.h"
#include "equipment/csScaner.h"
#include "loyalty/QuaxelBonus.h"
#include "platform/db/FieldReaders.h"
#include "equipment/ShopKKM.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <span>
#include <vector>

namespace {

// The smallest amount that counts: one kopeck.
const Currency kKopeck = Currency::fromRaw(Currency::Scale / 100);

std::string money2(Currency Value) { return Value.toFixed(2); }

// Whether the money handed over is short of the receipt once both are taken
// to the kopeck the register prints: half a kopeck short of 985.005 is
// 985.00 against 985.01 on the tape.
bool shortOfReceipt(Currency Paid, Currency Due) {
    return Paid.rounded(2, RoundingRule::HalfAwayFromZero) < Due.rounded(2, RoundingRule::HalfAwayFromZero);
}

// Refunds the charges through the terminal; one it refuses (or with no
// terminal) is left to the cashier in words and in the document's log.
void giveBackCharges(TcsPlatTerminal* Terminal, TShop* Shop, std::span<const TCardCharge> Charges) {
    // Each charge is tried on its own, so one refusal does not keep the others from being
    // refunded. Zero from Refund means success.
    for (const TCardCharge& c : Charges) {
        std::string receipt;
        if (!Terminal || Terminal->Refund(c.IdDoc, receipt, 0, c.Amount) != 0) {
            const std::string text =
                "Верните оплату по карте вручную: " + money2(c.Amount) + ", код авторизации " + c.AuthCode;
            ShowError(text);
            if (Shop && Shop->User) Shop->User->WriteDocAction(0, c.IdDoc, 16, "MAIN", text, 0);
        }
    }
}

// The shop's own devices come before the program-wide ones. DeviceUse is not looked at here;
// Execute checks it when it offers the terminal for a new payment.
TcsPlatTerminal* workstationTerminal(TShop& Shop) {
    TcsEquipment* devices = Shop.Devices ? Shop.Devices : ProgramEquipment;
    return devices ? devices->BankTerminal : nullptr;
}


} // namespace

// The dot of the two-digit text is replaced by the rouble mark: 12.5 becomes "12.50" and then "12
// р.50 к.".
std::string RubKopText(Currency Value) {
    std::string text = Value.toFixed(2);
    const size_t dot = text.find('.');
    if (dot != std::string::npos) text.replace(dot, 1, " р.");
    return text + " к.";
}

// ------------------------------------------------------------------ the model

void TAskChangeModel::setConst(const char* Name, const Variant& Value) {
    // Without a shop this does nothing, which lets the model run on kinds supplied by the caller.
    if (Shop) Shop->SetConst(Name, Value);
}

// Fills Kinds and the three id lists that Confirm's steps walk through. An empty PayList condition
// leaves the query unrestricted, so kinds with a non-negative Status are all taken, ordered by
// Code. That order matters: the first kind receives the whole sum and the last one takes up a
// shortage.
void TAskChangeModel::LoadKinds() {
    const TSqlCondition ids = SQLWhereFromCommaString(PayList, "Id");
    const std::string sql = "SELECT * FROM Kkm_PayList WHERE Status >= 0 " +
                            (ids.Empty() ? std::string() : " AND " + ids.Text) + " ORDER BY Code";
    // The parameter values join the key because the SQL text alone need not show which ids were
    // asked for.
    std::string key = sql;
    for (const auto& [name, value] : ids.Params) key += "|" + value.asString();
    ScriptKinds.clear();
    TerminalKinds.clear();
    CertificateKinds.clear();
    if (!Shop) {
        // Without a database the kinds are the caller's.
        for (size_t i = 0; i < Kinds.size(); ++i) {
            TAskChangeKind& k = Kinds[i];
            // Names are numbered from 1 by position, such as "Cash_1" and "Edit_2".
            k.FieldName = (k.Cash ? "Cash_" : "Edit_") + std::to_string(i + 1);
            if (k.IdScript > 0) ScriptKinds.emplace_back(k.Id, k.IdScript);
            if (k.Terminal == 1) TerminalKinds.push_back(k.Id);
            if (k.Terminal == 2) CertificateKinds.push_back(k.Id);
        }
        return;
    }
    // The same list of kinds keeps its rows from receipt to receipt.
    if (key == loadedSql_) {
        // The id lists were emptied above, so they are rebuilt from the kept rows. Old amounts in
        // those rows are overwritten later by ClearSums.
        for (const TAskChangeKind& k : Kinds) {
            if (k.IdScript > 0) ScriptKinds.emplace_back(k.Id, k.IdScript);
            if (k.Terminal == 1) TerminalKinds.push_back(k.Id);
            if (k.Terminal == 2) CertificateKinds.push_back(k.Id);
        }
        return;
    }
    loadedSql_ = key;
    Kinds.clear();
    OkEnabled = false;
    TcsViewQuery q;
    q.SetSQLConnection(&Shop->Connection());
    q.SetSQL(sql);
    for (const auto& [name, value] : ids.Params) q.ParamByName(name) = value;
    q.open();
    for (; !q.eof(); q.next()) {
        TAskChangeKind k;
        k.Id = qx::db::intOf(q, "Id");
        k.Name = TrimRight(qx::db::textOf(q, "Name"));
        k.ShortName = TrimRight(qx::db::textOf(q, "ShortName"));
        k.KindOfPayKKM = qx::db::intOf(q, "KINDOFPAYKKM");
        k.Cash = qx::db::intOf(q, "ISLETINPUTMONEY") == 1;
        k.Terminal = qx::db::intOf(q, "IsUsePlatTerminal");
        k.IdScript = qx::db::intOf(q, "IdScript");
        k.FieldName = (k.Cash ? "Cash_" : "Edit_") + std::to_string(Kinds.size() + 1);
        if (k.IdScript > 0) ScriptKinds.emplace_back(k.Id, k.IdScript);
        if (k.Terminal == 1) TerminalKinds.push_back(k.Id);
        if (k.Terminal == 2) CertificateKinds.push_back(k.Id);
        if (TerminalKinds.size() > 1) ShowWarning("Несколько видов оплат используют банковский терминал");
        if (CertificateKinds.size() > 1) ShowWarning("Несколько видов оплат используют оплату сертификатом");
        Kinds.push_back(std::move(k));
    }
}

// KindCheck 2 is a return. Kinds must be loaded before the sums are laid out, and the sums before
// the script and the certificate prompt, since both may replace them. Without WithSender the work
// ends after the sums, and neither the script nor the prompt runs.
void TAskChangeModel::Prepare(bool WithSender) {
    PayListResult.clear();
    const bool isReturn = KindCheck == 2;
    Caption = isReturn ? "Оплата (возврат)" : "Оплата (продажа)";
    ShowSaleRows = !isReturn;
    LoadKinds();
    for (TAskChangeKind& k : Kinds) {
        // With one kind on a return there is nothing to divide, so the amount cannot be edited.
        k.ReadOnly = Kinds.size() == 1 && isReturn;
        k.Enabled = true;
    }
    // A zero full sum means the caller gave none, and the receipt's sum stands in for it.
    if (SummaFullCheck.isZero()) SummaFullCheck = SummaCheck;
    NeedDialog = !(Kinds.size() == 1 && isReturn && !HideDialogInReturn);
    ShowPayRow = Kinds.size() != 1;
    ClearSums();
    FocusIndex = Kinds.empty() ? -1 : Kinds[0].Enabled ? 0 : Kinds.size() == 1 ? -1 : 1;
    IsError = false;
    if (Kinds.empty()) {
        Note = "Не заданы виды оплат";
        OkEnabled = false;
        return;
    }
    OkEnabled = true;
    Note.clear();
    if (!WithSender) return;
    if (!runScriptBefore()) {
        IsError = true;
        OkEnabled = false;
        Note = "Ошибка при работе скрипта (Id = " + std::to_string(IdScriptBeforeInput) + ")";
    }
    if (!CertificateKinds.empty()) {
        if (checkSaleCert()) {
            Note.clear();
        } else {
            IsError = true;
            OkEnabled = false;
            Note = "Сертификат не предъявлен!";
        }
    }
    CalcSums(-1);
}

// The whole receipt goes to the first kind. The totals then match the receipt, so CalcSums moves
// nothing to the last kind.
void TAskChangeModel::ClearSums() {
    for (TAskChangeKind& k : Kinds) k.Amount = {};
    if (!Kinds.empty()) Kinds[0].Amount = SummaCheck;
    CalcSums(0);
}

// SenderIndex is the field just left; a negative one only recounts the totals. With a receipt of
// 1000.00 and three kinds, leaving the first at 600.00 and the others at zero puts 400.00 on the
// last. An excess is left alone and shows up as change. SummaCash is counted for a sale only, so
// it stays zero on a return.
void TAskChangeModel::CalcSums(int SenderIndex) {
    auto sum = [this] {
        SummaMoney = {};
        SummaCash = {};
        for (const TAskChangeKind& k : Kinds) {
            SummaMoney += k.Amount;
            if (KindCheck == 1 && k.Cash) SummaCash += k.Amount;
        }
    };
    sum();
    // Leaving any field but the last lets the last kind take up the rest.
    const int last = static_cast<int>(Kinds.size()) - 1;
    // Leaving the last field itself moves nothing, so a shortage typed there stays visible. With a
    // single kind that field is also the last.
    if (SummaMoney - SummaCheck <= -kKopeck && Kinds.size() >= 2 && SenderIndex >= 0 && SenderIndex < last) {
        Kinds[static_cast<size_t>(last)].Amount += SummaCheck - SummaMoney;
        sum();
    }
}

// Holds the same three conditions on the totals that Confirm refuses, so keep the two in step. For
// a receipt of 1000.00, card 900.00 with cash 300.00 is fine, as the change of 200.00 fits in the
// cash. Card 1100.00 with cash 50.00 is red: change is 150.00, which is 100.00 more than the cash.
bool TAskChangeModel::ChangeIsRed() const {
    const Currency change = Change();
    return (change >= kKopeck && KindCheck == 2) || shortOfReceipt(SummaMoney, SummaCheck) ||
           (change >= kKopeck && change - SummaCash >= kKopeck);
}

// Both sides are rounded before subtracting, so the result is in whole kopecks and agrees with
// shortOfReceipt. For 985.00 paid against 985.005 it gives 985.00 - 985.01 = -0.01.
Currency TAskChangeModel::Change() const {
    return SummaMoney.rounded(2, RoundingRule::HalfAwayFromZero) - SummaCheck.rounded(2, RoundingRule::HalfAwayFromZero);
}

// Blank pieces are not counted, so a note with two carriage returns in a row still has two lines.
int TAskChangeModel::NoteLines() const {
    int lines = 0;
    for (const std::string& piece : SplitText(Note, '\r'))
        if (!Trim(piece).empty()) ++lines;
    return lines;
}

// Builds the text given to scripts, such as "3=1000.00,5=0.00". With AllOnFirst the kinds' current
// amounts are ignored and SummaCheck is put on the first one.
std::string TAskChangeModel::delimitedPayList(bool AllOnFirst) const {
    std::string list;
    for (size_t i = 0; i < Kinds.size(); ++i) {
        const Currency amount = AllOnFirst ? (i == 0 ? SummaCheck : Currency()) : Kinds[i].Amount;
        list += (i ? "," : "") + std::to_string(Kinds[i].Id) + "=" + money2(amount);
    }
    return list;
}

// Talks to the script through shop constants: the sums and the list go in, and the script may
// rewrite them or raise KKMAskChange_IsError above zero. What RunScript returns is ignored; only
// that flag decides. Without a shop there is no flag to read and the step counts as passed.
bool TAskChangeModel::runScriptBefore() {
    if (IdScriptBeforeInput <= 0) return true;
    const std::string list = delimitedPayList(true);
    setConst("SumChek", Variant(SummaCheck));
    setConst("FirstSumChek", Variant(SummaFullCheck));
    setConst("PayList", Variant(list));
    setConst("KKMAskChange_IsError", Variant(0));
    if (RunScript) RunScript(IdScriptBeforeInput);
    bool ok = true;
    if (Shop && Shop->GetConst("KKMAskChange_IsError").toMoney() > Currency()) {
        ok = false;
    } else if (Shop) {
        SummaCheck = Shop->GetConst("SumChek").toMoney();
        SummaFullCheck = Shop->GetConst("FirstSumChek").toMoney();
        const std::string changed = Shop->GetConst("PayList").asString();
        // The list is compared with the text that was sent, so amounts are replaced only when the
        // script rewrote it.
        if (changed != list) {
            for (TAskChangeKind& k : Kinds) {
                // Starting from zero means a kind the script dropped from the list pays nothing.
                // An amount that does not parse also becomes zero, and of repeated ids the last
                // pair wins.
                k.Amount = {};
                for (const std::string& pair : SplitText(changed, ','))
                    if (const size_t eq = pair.find('='); eq != std::string::npos &&
                                                          Trim(pair.substr(0, eq)) == std::to_string(k.Id))
                        k.Amount = Currency::parse(Trim(pair.substr(eq + 1))).value_or(Currency());
            }
        }
    }
    // Cleared after success and failure alike, so values of this receipt do not reach a later one.
    for (const char* name : {"SumChek", "FirstSumChek", "PayList", "KKMAskChange_IsError"})
        if (Shop) Shop->ClearConst(name);
    CalcSums(-1);
    return ok;
}

// Returns whether a certificate was presented. The amounts are laid out in both cases, and Prepare
// turns a false result into an error.
bool TAskChangeModel::checkSaleCert() {
    setConst("SumChek", Variant(SummaCheck));
    setConst("FirstSumChek", Variant(SummaFullCheck));
    setConst("PayList", Variant(delimitedPayList(true)));
    Currency certificate;
    const bool presented = SaleCert && SaleCert->AskPayment(certificate, SummaCheck);
    if (Shop) {
        // The constants are read back after the prompt, so sums rewritten while it was open take
        // effect before the rest is divided.
        SummaCheck = Shop->GetConst("SumChek").toMoney();
        SummaFullCheck = Shop->GetConst("FirstSumChek").toMoney();
    }
    // The certificate kind sorts first; the rest goes to the next kind.
    for (size_t i = 0; i < Kinds.size(); ++i)
        Kinds[i].Amount = i == 0 ? certificate : i == 1 ? SummaCheck - certificate : Currency();
    // AskPayment settles the certificate's amount, so its field is closed and the focus goes to
    // the second kind, or nowhere if there is none. A certificate of 500.00 on a receipt of
    // 1200.00 leaves 700.00 on the second kind and zero on the others.
    if (!Kinds.empty()) Kinds[0].Enabled = false;
    FocusIndex = Kinds.size() == 1 ? -1 : 1;
    CalcSums(-1);
    return presented;
}

// Always returns false, so Confirm can end with one statement. IsPaid is left true here; a failed
// terminal or certificate payment is what clears it.
bool TAskChangeModel::refuse(const std::string& Text) {
    ShowWarning(Text);
    Note = Text;
    FocusIndex = 0;
    CalcSums(-1);
    return false;
}

// The order of steps matters. Checks of the amounts come first because they change nothing
// outside, then the scripts, and only then the terminal, the certificates and the bonus system. A
// script that fails therefore leaves nothing to refund, while a failure after the terminal step
// has to undo the charges made before it.
bool TAskChangeModel::Confirm() {
    IsPaid = true;
    CalcSums(-1);
    // A script may leave any amount in a kind; a negative one would pay the
    // receipt with money nobody handed over.
    for (const TAskChangeKind& k : Kinds)
        if (k.Amount < Currency())
            return refuse("Сумма оплаты \"" + Trim(k.ShortName.empty() ? k.Name : k.ShortName) + "\" " +
                          money2(k.Amount) + " не может быть отрицательной");
    const Currency change = Change();
    if (shortOfReceipt(SummaMoney, SummaCheck))
        return refuse("Сумма от покупателей " + money2(SummaMoney) + " не может быть меньше суммы по чеку " +
                      money2(SummaCheck));
    if (change >= kKopeck && KindCheck == 2) return refuse("По чеку возврат не может быть сдачи");
    // Change can be handed out only from cash, so an excess paid by other kinds is refused.
    if (change >= kKopeck && change - SummaCash >= kKopeck)
        return refuse("Сумма сдачи " + money2(change) + " не может быть больше суммы наличных " + money2(SummaCash));
    if (!runScripts()) return false;
    // The list may already hold charges from an earlier press of OK in the same payment. With one
    // entry before and one added now, giveBack refunds the second and cuts the list back to one.
    const size_t chargedBefore = Charges ? Charges->size() : 0;
    if (!platTerminal()) {
        Note = Terminal && Terminal->OutcomeUnknown
                   ? "Платежный терминал не сообщил, прошла ли оплата. Проверьте чек терминала"
                   : "Не прошла оплата по банковскому терминалу";
        IsPaid = false;
        return false;
    }
    // A later step that fails gives back what the terminal charged now.
    auto giveBack = [&] {
        if (!Charges || !Terminal) return;
        // The new charges are copied and taken off the list before the refund, so a later
        // ReverseCardPayments does not refund them again.
        const std::vector<TCardCharge> now(Charges->begin() + static_cast<std::ptrdiff_t>(chargedBefore), Charges->end());
        Charges->resize(chargedBefore);
        giveBackCharges(Terminal, Shop, now);
    };
    if (!CertificateKinds.empty() && !platSaleCert()) {
        giveBack();
        Note = "Не прошла оплата подарочным сертификатом";
        IsPaid = false;
        return false;
    }
    if (!quaxelBonus()) {
        giveBack();
        // The certificates' payment goes back with it.
        if (SaleCert) SaleCert->GiveBackPayment();
        Note = "Не прошла операция в системе Кваксел.Бонус";
        return false;
    }
    // Failed confirmations return above, so the result lines are written only for a payment that
    // went through each step.
    buildResult();
    return true;
}

// Runs the script of each kind that has one, also when the kind's amount is zero, and stops at the
// first that reports an error. Unlike runScriptBefore, it does not read the sums or the list back,
// so changes a script makes to them have no effect here.
bool TAskChangeModel::runScripts() {
    setConst("SumChek", Variant(SummaCheck));
    setConst("PayList", Variant(delimitedPayList(false)));
    bool ok = true;
    for (const auto& [id, script] : ScriptKinds) {
        Currency amount;
        for (const TAskChangeKind& k : Kinds)
            if (k.Id == id) amount = k.Amount;
        setConst("IdPay", Variant(id));
        setConst("SummaPay", Variant(amount));
        // Reset before each run, so a flag left from elsewhere is not taken for this script's
        // error.
        setConst("KKMAskChange_IsError", Variant(0));
        if (RunScript) RunScript(script);
        if (Shop && Shop->GetConst("KKMAskChange_IsError").toMoney() > Currency()) {
            Note = "Ошибка при работе скрипта ID = " + std::to_string(script);
            ok = false;
            break;
        }
    }
    for (const char* name : {"SumChek", "PayList", "SummaPay", "IdPay", "KKMAskChange_IsError"})
        if (Shop) Shop->ClearConst(name);
    return ok;
}

// Whether the cashier wants a second payment (a second refund of a return)
// of a document the terminal paid (refunded) already; false cancels the
// confirmation.
bool TAskChangeModel::alreadyDone(bool Refund) {
    // With no document number or no shop there is no earlier operation to look up, so no question
    // is asked.
    if (IdDoc <= 0 || !Shop) return false;
    if (TcsPlatTerminal::DoneForDocument(Shop->DatabaseName(), IdDoc, Refund) < kKopeck) return false;
    // Answer 1 lets the payment go on. Any other answer makes the result true, and platTerminal
    // then stops.
    return ShowQuest(Refund ? "По этому документу уже проведен возврат через платежный терминал\r\nВы хотите провести "
                              "возврат повторно?"
                            : "По этому документу уже проведена оплата через платежный терминал\r\nВы хотите провести "
                              "платеж повторно?") != 1;
}

// Settles operations that were sent for this document without a reply from the terminal. Sum
// becomes their total, and one answer of the cashier applies to all of them together. The caller
// goes on to a new charge after None and Failed, and compares Sum with what is due after
// WentThrough.
TAskChangeModel::TUnanswered TAskChangeModel::terminalUnanswered(Currency& Sum) {
    Sum = {};
    if (IdDoc <= 0 || !Shop) return TUnanswered::None;
    const std::vector<TcsPlatTerminal::TSentOperation> sent = TcsPlatTerminal::Unanswered(Shop->DatabaseName(), IdDoc);
    if (sent.empty()) return TUnanswered::None;
    for (const auto& o : sent) Sum += o.Summa;
    // The cashier checks the terminal's slip and the bank; nobody at the
    // screen means neither.
    const int answer = AnyDialog("Платежный терминал",
                                 "По этому документу отправлена операция через платежный терминал на сумму " +
                                     money2(Sum) + ", ответ терминала не получен. Проверьте по чеку терминала и в "
                                                   "банке, прошла ли она.",
                                 "Прошла(bkOk),Не прошла(bkNo),!Отмена(bkCancel)");
    // Answers 1 and 2 are the first two buttons. Anything else stops the payment before
    // SettleUnanswered, so no outcome is recorded for the operations.
    if (answer != 1 && answer != 2) return TUnanswered::Stop;
    const bool went = answer == 1;
    TcsPlatTerminal::SettleUnanswered(Shop->DatabaseName(), sent, went);
    if (Shop->User)
        Shop->User->WriteDocAction(0, IdDoc, 16, "MAIN",
                                   "Операция платежного терминала без ответа на сумму " + money2(Sum) +
                                       (went ? " прошла" : " не прошла") + " по решению кассира",
                                   0);
    if (!went) return TUnanswered::Failed;
    // What went through pays this receipt: a later failure gives it back.
    if (Charges && KindCheck != 2) Charges->push_back({IdDoc, Sum, ""});
    // The entry added above has an empty authorization code, because the reply that would carry it
    // never came. A return adds none: the list holds only money taken from the buyer.
    return TUnanswered::WentThrough;
}

// Returns true when there is nothing to charge or the charge succeeded. Unanswered operations are
// settled before the question about a repeated payment, and both come before the terminal is
// called, since a call moves money.
bool TAskChangeModel::platTerminal() {
    // The terminal's part of this payment.
    Currency due;
    for (int id : TerminalKinds)
        for (const TAskChangeKind& k : Kinds)
            if (k.Id == id && k.Amount > Currency()) due += k.Amount;
    if (due <= Currency()) return true;
    // A kind charged already in this payment is not charged again.
    if (Charges && !Charges->empty() && KindCheck != 2) return true;
    Currency paid;
    switch (terminalUnanswered(paid)) {
    case TUnanswered::Stop: return false;
    case TUnanswered::WentThrough: {
        // Paid already: only a sum other than the terminal's part of this
        // payment is left to the cashier.
        if (paid == due) return true;
        // The difference is not charged on top: with 500.00 gone through and 700.00 due, the
        // payment stops here instead of taking another 200.00.
        ShowError("По терминалу прошло " + money2(paid) + ", к оплате по терминалу " + money2(due) +
                  ". Исправьте суммы оплаты");
        return false;
    }
    case TUnanswered::None:
    case TUnanswered::Failed: break;
    }
    // A second payment, or a return's second refund (OK pressed again after
    // a later step failed, or the return printed again), is asked of first.
    if (alreadyDone(KindCheck == 2)) return false;
    // Slip text pending from an earlier payment must not be joined to this receipt.
    if (Cash) Cash->PendingTerminalText.clear();
    for (int id : TerminalKinds)
        for (const TAskChangeKind& k : Kinds) {
            // Kinds with a zero amount are passed over, so a missing terminal matters only when a
            // terminal kind really pays.
            if (k.Id != id || k.Amount <= Currency()) continue;
            if (!Terminal) {
                LogErrorToFile("Платежный терминал", "PayByTerminal", "Платежный терминал не подключен", false);
                return false;
            }
            std::string receipt;
            const int result = KindCheck == 2 ? Terminal->Refund(IdDoc, receipt, 0, k.Amount)
                                              : Terminal->Pay(IdDoc, receipt, 0, k.Amount);
            if (result != 0) {
                LogErrorToFile("Платежный терминал", "PayByTerminal",
                               "Терминал вернул код ошибки: " + std::to_string(result) + "\r" + Terminal->LastError,
                               false);
                return false;
            }
            // Recorded right after each success, so the charge is already on the list if a
            // following kind is refused. Refunds are not recorded, as there is nothing to give
            // back for them.
            if (KindCheck != 2 && Charges) Charges->push_back({IdDoc, k.Amount, Terminal->AuthCode});
            if (!receipt.empty() && Cash) {
                Cash->PendingTerminalText.clear();
                for (const std::string& line : SplitText(receipt, '\n')) {
                    // Splitting at line feeds leaves a carriage return on slips with CR LF line
                    // ends; it is removed here, so "A\r\nB" gives "A" and "B".
                    std::string l = line;
                    if (!l.empty() && l.back() == '\r') l.pop_back();
                    Cash->PendingTerminalText.push_back(l);
                }
            }
        }
    return true;
}

// Returns true when no certificate kind has an amount. A kind with an amount fails if there is no
// certificate object, if the cashier declines a repeated payment or if the object returns a
// nonzero code.
bool TAskChangeModel::platSaleCert() {
    // What the document's certificates paid before, in the server's log or
    // the local moves: the cashier says whether this is a second payment.
    // The certificate object reads it again, locked, where it writes.
    bool repeat = false;
    if (IdDoc > 0 && SaleCert && KindCheck != 2) {
        const TcsQuaxelSaleCert::TDocumentPaid paid = SaleCert->DocumentPaid(IdDoc, IdOwnerBase);
        // A registered payment comes before a waiting one when the question is chosen: with both
        // present, the cashier is told of the registered one.
        if (paid.Net >= kKopeck || paid.Waiting) {
            const std::string question =
                paid.Net >= kKopeck
                    ? "По этому документу уже зарегистрирована оплата на сервере подарочных сертификатов"
                    : "По этому документу отправлена оплата на сервер подарочных сертификатов, ответ сервера не "
                      "получен. Повторная оплата отправит тот же запрос: сертификат не будет списан дважды";
            if (ShowQuest(question + "\r\nВы хотите провести платеж повторно?") != 1) return false;
            // Passed on to PayBySaleCert to say that the cashier has agreed to pay again.
            repeat = true;
        }
    }
    for (int id : CertificateKinds)
        for (const TAskChangeKind& k : Kinds) {
            if (k.Id != id || k.Amount <= Currency()) continue;
            if (!SaleCert) return false;
            // A return cannot go back to a certificate: that kind refuses.
            const int result =
                KindCheck == 2 ? SaleCert->ReturnBySaleCert() : SaleCert->PayBySaleCert(IdDoc, IdOwnerBase, repeat);
            if (result != 0) return false;
        }
    return true;
}

// A receipt without bonus passes at once, while one that wants bonus but has no bonus object
// fails.
bool TAskChangeModel::quaxelBonus() {
    if (!UseBonus) return true;
    if (!Bonus) return false;
    // Registered once: a payment tried again sends the same request.
    const bool sent = BonusRows ? Bonus->SendSale(*BonusRows, IdDoc, KindCheck == 2, IdOwnerBase, Bonus->BonusPaid,
                                                  SummaCheck)
                                : Bonus->LocalMode || !Bonus->CardAccepted;
    // Without BonusRows nothing is sent: that passes in local mode or when no card was accepted,
    // and fails otherwise. On failure the bonus amounts below keep their values, so the next try
    // sends the same BonusPaid.
    if (!sent) return false;
    Bonus->BonusPaid = {};
    Bonus->ReturnBonusIn = {};
    Bonus->ReturnBonusUsed = {};
    return true;
}

void TAskChangeModel::buildResult() {
    PayListResult.clear();
    Currency rest = Change();
    for (const TAskChangeKind& k : Kinds) {
        Currency amount = k.Amount;
        // Change comes off the cash kinds in list order. With change of 50.00 and two cash kinds
        // of 30.00 and 100.00, the first drops to zero and the second to 80.00. Confirm has
        // already checked that the cash covers the change.
        if (rest > Currency() && k.Cash) {
            if (amount >= rest) {
                amount -= rest;
                rest = {};
            } else {
                rest -= amount;
                amount = {};
            }
        }
        PayListResult.push_back(std::to_string(k.Id) + "," + std::to_string(k.KindOfPayKKM) + "=" + money2(k.Amount) +
                                "," + money2(amount));
    }
}

// ------------------------------------------------------------ the service

TShopAskChange::TShopAskChange(TShop& Shop) : shop_(Shop) {}

TShopAskChange::~TShopAskChange() = default;

// SummaFullCheck, IdDoc and IdScriptBeforeInput keep their values here, so they have to be set
// separately for a payment.
void TShopAskChange::Clear() {
    KindCheck = 0;
    UseBonus = UseBonusLocal = false;
    BonusRows = nullptr;
    SummaCheck = {};
    PayList.clear();
    ClearResult();
}

// The report variables are reset with the fields, so a report run after a failed payment does not
// read the sums of an earlier receipt.
void TShopAskChange::ClearResult() {
    SummaMoney = {};
    PayListResult.clear();
    ReportVariables().Set("KKM_SummaMoney", Variant(0));
    ReportVariables().Set("KKM_PayList", Variant(std::string()));
}

// Returns true only for a completed payment. The charges of the previous call are forgotten at the
// start without a refund, so whatever must be reversed or set aside has to be taken care of before
// the next call.
bool TShopAskChange::Execute() {
    // Sets HideChangeWindow back to true on each way out, early returns included. A caller that
    // wants the change window must therefore set it to false before each call.
    struct HideAfter {
        bool& flag;
        ~HideAfter() { flag = true; }
    } hideAfter{HideChangeWindow};
    ClearResult();
    // The payment of an earlier receipt is settled by now.
    charges_.clear();
    if (TcsEquipment* e = shop_.Devices ? shop_.Devices : ProgramEquipment; e && e->SaleCert) e->SaleCert->PaymentDone();
    // The form is made once and kept, and with it the model and the payment kinds it has loaded.
    if (!form_) form_ = qx::ui::makeForm<TfrmAskChange>(nullptr);
    // A change window left on the screen goes first.
    if (form_->visible()) form_->CloseChangeWindow();
    TAskChangeModel& m = form_->Model;
    // Since the model lives on between receipts, its inputs are assigned anew each time. A new
    // input field needs a line here, or it would carry the value of the previous receipt.
    m.Shop = &shop_;
    TcsEquipment* devices = shop_.Devices ? shop_.Devices : ProgramEquipment;
    // A terminal that is not in use is passed as null, and a terminal kind with an amount then
    // fails in platTerminal.
    m.Terminal = devices && devices->BankTerminal && devices->BankTerminal->DeviceUse ? devices->BankTerminal : nullptr;
    m.Cash = devices ? devices->Cash.get() : nullptr;
    m.SaleCert = devices ? devices->SaleCert : nullptr;
    m.Bonus = devices ? devices->Bonus : nullptr;
    m.Charges = &charges_;
    m.RunScript = RunScript ? RunScript : [this](int Id) {
        return shop_.scripter().RunScriptById(Id);
    };
    m.IdDoc = IdDoc;
    m.SummaFullCheck = SummaFullCheck;
    m.SummaCheck = SummaCheck;
    m.KindCheck = KindCheck;
    m.PayList = PayList;
    m.IdScriptBeforeInput = IdScriptBeforeInput;
    m.HideDialogInReturn = shop_.Service<TCashDeskSettings>().IsHideAskChangeinReturn;
    m.UseBonus = UseBonus;
    m.BonusRows = BonusRows;
    m.IdOwnerBase = shop_.IdOwnerBase;
    if (m.Bonus && UseBonus) m.Bonus->LocalMode = UseBonusLocal;
    m.IsPaid = true;
    form_->PrepareToPay();
    // A failed script or a certificate not presented ends the payment before the dialog, with the
    // results still cleared.
    if (m.IsError) return false;
    bool paid = false;
    if (m.NeedDialog) {
        if (!form_->ShowToPay()) return false;
        SummaMoney = m.SummaMoney;
        PayListResult = m.PayListResult;
        if (!HideChangeWindow) form_->ShowChangeWindow();
        paid = true;
    } else {
        m.IsPaid = true;
        const bool confirmed = m.Confirm();
        PayListResult = m.PayListResult;
        SummaMoney = SummaCheck;
        // Both are tested because Confirm can return false with IsPaid still true, as after a
        // script or bonus failure.
        if (!confirmed || !m.IsPaid) {
            ShowError("Не удалось зарегистрировать оплату по чеку");
            return false;
        }
        paid = true;
    }
    // Joins the lines as "3,1=400.00,350.00;5,2=500.00,500.00;", a form FillPayList can split
    // again.
    std::string lines;
    for (const std::string& l : PayListResult) lines += l + ";";
    ReportVariables().Set("KKM_SummaMoney", Variant(SummaMoney));
    ReportVariables().Set("KKM_PayList", Variant(lines));
    return paid;
}

// Builds PayListResult without a dialog or a charge. PayList may hold finished lines, recognised
// by an equals sign and separated by semicolons, or a list of kind ids.
void TShopAskChange::FillPayList() {
    PayListResult.clear();
    if (PayList.find('=') != std::string::npos) {
        for (const std::string& line : SplitText(PayList, ';'))
            if (!Trim(line).empty()) PayListResult.push_back(Trim(line));
        return;
    }
    const TSqlCondition ids = SQLWhereFromCommaString(PayList, "Id");
    if (ids.Empty()) {
        ShowError("Не задан список видов оплат для ККМ");
        return;
    }
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL("SELECT * FROM Kkm_PayList WHERE Status >= 0 and " + ids.Text + " ORDER BY Code");
    for (const auto& [name, value] : ids.Params) q.ParamByName(name) = value;
    q.open();
    if (q.isEmpty()) return;
    // Only the first kind by Code is used. It takes the whole sum, and the handed over and kept
    // amounts are equal because there is no change.
    PayListResult.push_back(std::to_string(qx::db::intOf(q, "Id")) + "," +
                            std::to_string(qx::db::intOf(q, "KINDOFPAYKKM")) + "=" + money2(SummaCheck) + "," +
                            money2(SummaCheck));
}

// The list is emptied as it is passed on, so a second call finds no terminal charges to refund.
// Certificates and the bonus sale are reversed as well.
void TShopAskChange::ReverseCardPayments() {
    giveBackCharges(workstationTerminal(shop_), &shop_, std::exchange(charges_, {}));
    TcsEquipment* e = shop_.Devices ? shop_.Devices : ProgramEquipment;
    if (e && e->SaleCert) e->SaleCert->GiveBackPayment();
    if (e && e->Bonus) e->Bonus->CancelSale();
}

// Moves the charges and the bonus sale out to the caller, so the next Execute cannot forget them.
// The certificate payment is closed here and is not part of the returned set, so GiveBack does not
// touch certificates.
TSetAsidePayments TShopAskChange::TakeCardCharges() {
    TcsEquipment* e = shop_.Devices ? shop_.Devices : ProgramEquipment;
    if (e && e->SaleCert) e->SaleCert->PaymentDone();
    TSetAsidePayments aside{std::exchange(charges_, {}), {}, 0};
    if (e && e->Bonus) aside.BonusSale = e->Bonus->TakeSale(aside.BonusDoc);
    return aside;
}

// Counterpart of TakeCardCharges. It works from the set passed in and not from charges_, so it can
// be called after another receipt has been started.
void TShopAskChange::GiveBack(TSetAsidePayments Payments) {
    giveBackCharges(workstationTerminal(shop_), &shop_, Payments.Charges);
    TcsEquipment* e = shop_.Devices ? shop_.Devices : ProgramEquipment;
    if (e && e->Bonus && !Payments.BonusSale.empty()) e->Bonus->CancelSale(Payments.BonusSale, Payments.BonusDoc);
}

void ForgetBonusCard(TShop& Shop) {
    TcsEquipment* e = Shop.Devices ? Shop.Devices : ProgramEquipment;
    if (e && e->Bonus) e->Bonus->ResetSaleData();
}

// Ends a payment that stands: the charges are dropped without a refund, and ReverseCardPayments
// then has no terminal charge to return.
void TShopAskChange::CardPaymentsDone() {
    charges_.clear();
    TcsEquipment* e = shop_.Devices ? shop_.Devices : ProgramEquipment;
    if (e && e->SaleCert) e->SaleCert->PaymentDone();
    if (e && e->Bonus) e->Bonus->SaleDone();
}

// ------------------------------------------------------- script function

namespace {

// The script function works on the object that AskChange returns by reference, so the sums and the
// list it sets remain there after the call.
struct AskChangeFunctions : qx::script::Module {
    explicit AskChangeFunctions(qx::script::Unit& u) {
        u.setOwnerMark(this);
        u.addFunction(
            "function KKMShowPayForm(SummaFullCheck,SummaCheck : Currency;PayList : String) : Boolean",
            [](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                // Without a main shop the script gets false, the same answer as for a payment that
                // was not completed.
                if (!MainShop) return Variant(false);
                TShopAskChange& pay = MainShop->Service<TShop_KKM>().AskChange();
                pay.SummaFullCheck = a.at(0).toMoney();
                pay.SummaCheck = a.at(1).toMoney();
                pay.PayList = qx::script::toText(a.at(2));
                pay.KindCheck = 1;
                // A payment of no document: the last receipt's document
                // would have the certificates and the terminal ask of it.
                pay.IdDoc = 0;
                return Variant(pay.Execute());
            },
            "KKM", "Вывод формы ввода наличных");
    }
};

} // namespace

// Registers a factory, so a module is built for the script unit handed to it and not at this
// point.
void RegisterAskChangeScriptFunctions() {
    qx::script::registerModuleClass("TAskChangeFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<AskChangeFunctions>(u); });
}
