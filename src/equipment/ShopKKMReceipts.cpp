// Receipts of saved documents on the workstation's register: the sale
// receipt row by row, the return receipt, the receipt of a document's sum,
// and their common closing (payments, close, the write-back to the
// document).

#include "equipment/ShopKKM.h"
#include "equipment/CashDeskSettings.h"
#include "equipment/KkmReceiptState.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/ReportVariables.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "equipment/PrintCheckQueue.h"
#include "equipment/ShopAskChange.h"
#include "equipment/csKKMCheckRows.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/Firebird.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/Form.h"
#include "platform/value/FieldText.h"
#include "reports/csReport.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "ui/base/FormKart.h"
#include "users/User.h"

namespace {

// "#####0000": at least four digits.
std::string fourDigitNumber(const std::string& Text) {
    const std::string t = Trim(Text);
    if (t.empty()) return {};
    return qx::db::formatNumber("#####0000", static_cast<double>(StrToIntSafe(t)));
}

std::vector<std::string> receiptTextLines(const std::string& Text) {
    std::vector<std::string> lines;
    for (std::string line : SplitText(Text, '\n')) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// The amount of a pay-list line's value "tendered,counted": part 0 or 1.
Currency payAmount(const std::string& Line, int Part) {
    const size_t eq = Line.find('=');
    if (eq == std::string::npos) return {};
    const std::vector<std::string> parts = SplitText(Line.substr(eq + 1), ',');
    if (static_cast<int>(parts.size()) <= Part) return {};
    return Currency::parse(Trim(StrLeft(parts[static_cast<size_t>(Part)], 20))).value_or(Currency());
}

// The number after (Part 1) or before (Part 0) the "," of a line's name.
int payNameNumber(const std::string& Line, int Part) {
    const std::string name = StrLeft(Line.substr(0, Line.find('=')), 20);
    const std::vector<std::string> parts = SplitText(name, ',');
    if (static_cast<int>(parts.size()) <= Part) return 0;
    return StrToIntSafe(Trim(parts[static_cast<size_t>(Part)]));
}

// The window of a receipt of another subject of business: its amount only.
class TfrmOtherSubjectCheck : public TFormKart {
public:
    TfrmOtherSubjectCheck(qx::ui::Component* owner, const std::string& Caption, const std::string& LabelText,
                          const std::string& Amount, bool Centred)
        : TFormKart(owner) {
        using namespace qx::ui;
        setName("frmOtherSubjectCheck");
        setCaption(Caption);
        setBorderStyle(BorderStyle::Dialog);
        if (Centred) {
            setPosition(FormPosition::ScreenCenter);
            setBounds(0, 0, 600, 400);
        } else {
            setPosition(FormPosition::Designed);
            setBounds(10, 10, 600, 400);
        }
        Font big = font();
        big.name = "Arial";
        big.size = 24;
        big.bold = true;
        auto* label = add<Label>("lblCaption");
        label->setCaption(LabelText);
        label->setFont(big);
        label->setBounds(20, 40, 560, 50);
        lblAmount = add<Label>("lblAmount");
        lblAmount->setCaption(Amount);
        lblAmount->setFont(big);
        lblAmount->setAlignment(Alignment::Right);
        lblAmount->setBounds(20, 120, 560, 50);
        auto* ok = add<Button>("BtnOk");
        ok->setCaption("Ок");
        Font button = big;
        button.size = 20;
        ok->setFont(button);
        ok->setModalResult(mr::Ok);
        ok->setDefault(true);
        ok->setBounds(220, 300, 160, 50);
    }
    qx::ui::Label* lblAmount = nullptr;
};

} // namespace

// ------------------------------------------------------------ common steps

bool TShop_KKM::otherSubject(int IdDoc, int IdSubject, bool IsReturn) {
    if (IdSubject < 1 || shop_.KPM_PRINTCHECKBYIDSUBJECT < 1 || shop_.KPM_PRINTCHECKBYIDSUBJECT == IdSubject)
        return false;
    // The subject's full name is a field the enterprise may not have: its
    // short name then.
    const bool hasOrgName =
        SelectOneValue(shop_.DatabaseName(),
                       "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'COMMONSPR' AND "
                       "RDB$FIELD_NAME = 'ORGNAME'")
            .asIntOr(0) > 0;
    const std::string org = TrimRight(SelectOneValue(shop_.DatabaseName(),
                                                     hasOrgName ? "select OrgName from commonspr where id = :Id"
                                                                : "select Name from commonspr where id = :Id",
                                                     {{"Id", qx::db::Value(IdSubject)}})
                                          .asString());
    const Currency amount =
        SelectOneValue(shop_.DatabaseName(),
                       IsReturn ? "select summa from main where id = :Id" : "select summa + summa2 from main where id = :Id",
                       {{"Id", qx::db::Value(IdDoc)}})
            .toMoney();
    auto form = qx::ui::makeForm<TfrmOtherSubjectCheck>(
        nullptr, (IsReturn ? "Возврат по ККМ " : "Чек по ККМ ") + org, IsReturn ? "Возврат. Сумма :" : "Сумма чека:",
        qx::db::formatNumber("# #### ###.00", amount.toDouble()), IsReturn);
    form->showModal();
    return true;
}

void TShop_KKM::printReportText(const char* Variable) {
    const Variant text = ReportVariables().Get(Variable);
    if (text.isNull() || text.asString().empty() || !Cash->Connected()) return;
    for (const std::string& line : receiptTextLines(text.asString())) Cash->PrintString(line, 0);
    ReportVariables().Set(Variable, Variant(std::string()));
}

void TShop_KKM::printTerminalText() {
    if (Cash->PendingTerminalText.empty()) return;
    const std::string stars(static_cast<size_t>(std::max(Cash->GetLineWidth(), 1)), '*');
    Cash->PrintString(stars, 0);
    bool cut = false;
    for (std::string line : Cash->PendingTerminalText) {
        const size_t mark = line.find('\x01');
        if (mark != std::string::npos) {
            line.erase(mark, 1);
            if (!cut) Cash->CutCheck(1);
            cut = true;
        }
        Cash->PrintString(line, 0);
    }
    Cash->PrintString(stars, 0);
    Cash->PendingTerminalText.clear();
    Cash->PrintHeader();
}

void TShop_KKM::logDocAction(int IdDoc, const std::string& Text) {
    if (shop_.User) shop_.User->WriteDocAction(0, IdDoc, 16, "MAIN", Text, 0);
}

bool TShop_KKM::RegisterPayments(const std::vector<std::string>& PayList) {
    std::vector<std::pair<int, Currency>> byType;
    for (const std::string& line : PayList) {
        const Currency tendered = payAmount(line, 0);
        if (tendered <= Currency()) continue;
        const int type = payNameNumber(line, 1);
        auto it = std::find_if(byType.begin(), byType.end(), [type](const auto& p) { return p.first == type; });
        if (it == byType.end()) byType.emplace_back(type, tendered);
        else it->second += tendered;
    }
    // Cash goes last: the register takes the other kinds at their exact
    // amounts and gives the change out of the cash.
    std::stable_partition(byType.begin(), byType.end(), [](const auto& p) { return p.first != 0; });
    std::vector<std::string> lines;
    for (const auto& [type, amount] : byType) lines.push_back(std::to_string(type) + "=" + amount.toFixed(2));
    return Cash->RegisterPayments(lines) == 0;
}

void TShop_KKM::replacePayRows(OwnTransaction& t, int IdDoc, const std::vector<std::string>& PayList) {
    qx::db::Statement del(t.att(), "DELETE FROM Main_KkmPayList WHERE IdMain = :IdMain");
    del.set("IdMain", IdDoc);
    del.execute(t.tx());
    for (const std::string& line : PayList) {
        const Currency counted = payAmount(line, 1);
        if (counted <= Currency()) continue;
        qx::db::Statement ins(t.att(), "INSERT INTO Main_KkmPayList (Id, IdMain, IdPay, Summa) "
                                       "VALUES (Gen_Id(Main_KkmPayList,1), :IdMain, :IdPay, :Summa)");
        ins.set("IdMain", IdDoc);
        ins.set("IdPay", payNameNumber(line, 0));
        ins.set("Summa", qx::db::Value(counted));
        ins.execute(t.tx());
    }
}

void TShop_KKM::WritePayListToDoc(int IdDoc) {
    const std::vector<std::string> payList = AskChange().PayListResult;
    try {
        OwnTransaction t(shop_.Connection());
        replacePayRows(t, IdDoc, payList);
        t.commit();
    } catch (const std::exception& e) {
        std::string lines;
        for (const std::string& l : payList) lines += l + "\r";
        LogErrorToFile("TShop_KKM", "WritePayListToDoc", std::string(e.what()) + "\rТекст в S_PayList:\r" + lines, true);
    }
}

void TShop_KKM::WriteKkmInfoToDoc(int IdDoc, bool Success, bool WritePayList, const std::string& NPok,
                                  const std::string& NKL, const std::string& NKKM, const std::string& Text) {
    const std::vector<std::string> payList = AskChange().PayListResult;
    try {
        // The receipt's record in the document whole or not at all; the
        // pay rows replace those of an earlier try.
        OwnTransaction t(shop_.Connection());
        if (shop_.User && shop_.User->WriteAction) {
            qx::db::Statement log(t.att(), "INSERT INTO DocAction (IdReestr, TableName, IdDoc, IdAction, Prim, IdUser, "
                                            "DateAction, ComputerName, IdPlat) VALUES (0, 'MAIN', :IdDoc, 16, :Prim, "
                                            ":IdUser, current_timestamp, :ComputerName, 0)");
            log.set("IdDoc", IdDoc);
            log.set("Prim", shop_.User->MaxPrimLength > 0 ? StrLeft(Text, shop_.User->MaxPrimLength) : Text);
            log.set("IdUser", shop_.User->UserId);
            log.set("ComputerName", shop_.User->ComputerName);
            log.execute(t.tx());
        }
        if (Success) {
            qx::db::Statement up(t.att(), "UPDATE Main SET IsKKM = 1, DateTime_KKM = :DateTime_KKM, "
                                          "\tKKM_NKKM = :KKM_NKKM, KKM_KL = :KKM_Kl, KKM_Pok = :KKM_Pok WHERE Id = :IdDoc");
            up.set("DateTime_KKM", qx::db::Value(TDateTime::now()));
            up.set("KKM_NKKM", NKKM);
            up.set("KKM_Kl", fourDigitNumber(NKL));
            up.set("KKM_Pok", fourDigitNumber(NPok));
            up.set("IdDoc", IdDoc);
            up.execute(t.tx());
        }
        if (WritePayList) replacePayRows(t, IdDoc, payList);
        if (writeBackFails) throw std::runtime_error(writeBackFails);
        t.commit();
    } catch (const std::exception& e) {
        std::string lines;
        for (const std::string& l : payList) lines += l + "\r";
        LogErrorToFile("TShop_KKM", "WriteDocAction", std::string(e.what()) + "\rТекст в S_PayList:\r" + lines, true);
    }
}

namespace {

// An amount to the kopeck as a register prints it: half a kopeck up.
Currency tapeTotalOf(Currency Amount) { return Amount.rounded(2, RoundingRule::HalfAwayFromZero); }

// The receipt's row in KKM_ReceiptState, each change committed at once: it
// has to outlive the program when the register's answer is lost.
template <class Work>
void receiptState(TShop& Shop, Work&& W) {
    try {
        OwnTransaction t(Shop.Connection());
        W(t.att(), t.tx());
        t.commit();
    } catch (const std::exception& e) {
        LogErrorToFile("TShop_KKM", "KKM_ReceiptState", e.what(), false);
    }
}

std::string computerOf(TShop& Shop) { return Shop.User ? Shop.User->ComputerName : Shop.ComputerName; }

} // namespace

bool TShop_KKM::closeReceipt(int IdDoc, bool WritePayList) {
    TShopAskChange& pay = AskChange();
    pay.IdDoc = IdDoc;
    // The register's receipt number before the close, written down with the
    // receipt before the register is asked to close it: a close whose answer
    // is lost, or a program that dies meanwhile, is settled by it later.
    TKkmReceiptState row;
    row.IdMain = IdDoc;
    row.ComputerName = computerOf(shop_);
    row.NumberBefore = RegisterReceiptNumber(*Cash);
    row.Summa = pay.SummaCheck.isZero() ? pay.SummaMoney : pay.SummaCheck;
    for (const TCardCharge& c : pay.CardCharges())
        row.Note += (row.Note.empty() ? "Оплата по карте: " : ", ") + FormatMoneyOrEmpty(c.Amount);
    receiptState(shop_, [&](qx::db::Attachment& a, qx::db::Transaction& t) { row.Id = AddKkmReceiptState(a, t, row); });
    if (row.Id == 0) {
        // Without its record a lost answer could not be settled: the receipt
        // is not closed, and the card charged for it goes back.
        Cash->LastError = "Состояние чека не записано в базу данных";
        logDocAction(IdDoc, "Ошибка в работе ККМ: " + Cash->LastError);
        Cash->CancelCheck();
        pay.ReverseCardPayments();
        return false;
    }
    auto forget = [&] {
        receiptState(shop_, [&](qx::db::Attachment& a, qx::db::Transaction& t) { RemoveKkmReceiptState(a, t, row.Id); });
    };
    bool ok = pay.PayListResult.empty() || RegisterPayments(pay.PayListResult);
    const bool closeSent = ok;
    if (ok) ok = Cash->CloseCheck(pay.SummaMoney) == 0;
    if (!ok && closeSent) {
        const std::string error = Cash->LastError;
        switch (ReceiptFateNow(*Cash, row.NumberBefore)) {
        case TReceiptFate::Closed:
            // Closed on the register; only its answer was lost.
            logDocAction(IdDoc, "Чек закрыт на ККМ, ответ на закрытие потерян");
            ok = true;
            break;
        case TReceiptFate::Unknown:
            // Whether the receipt closed is not known: nothing is cancelled
            // and no card payment goes back until the register tells, or the
            // cashier after checking the tape.
            WriteKkmInfoToDoc(IdDoc, false, WritePayList, "", "", "", std::string(kReceiptStateUnknown) + ": " + error);
            receiptState(shop_, [&](qx::db::Attachment& a, qx::db::Transaction& t) {
                MarkKkmReceiptUnknown(a, t, row.Id, row.Note.empty() ? error : row.Note + "; " + error);
            });
            unknownCharges_[IdDoc] = pay.TakeCardCharges();
            Cash->LastError = "ККМ не подтвердила закрытие чека. " + error;
            return false;
        case TReceiptFate::NotClosed:
            Cash->LastError = error;
            break;
        }
    }
    if (ok) {
        WriteKkmInfoToDoc(IdDoc, true, WritePayList, Cash->GetCheckNumber(), Cash->GetSessionNumber(),
                          Cash->GetRegNumber(), "");
        forget();
        pay.CardPaymentsDone();
        return true;
    }
    std::string error = Cash->LastError;
    WriteKkmInfoToDoc(IdDoc, false, WritePayList, "", "", "", "Ошибка на ККМ: " + Cash->GetErrorText() + " " + error);
    Cash->CancelCheck();
    forget();
    // The card charged for this receipt goes back.
    pay.ReverseCardPayments();
    return false;
}

bool TShop_KKM::settleUnknownReceipt(int IdDoc, bool& Closed) {
    Closed = false;
    std::optional<TKkmReceiptState> row;
    try {
        OwnTransaction t(shop_.Connection());
        row = KkmReceiptStateOfDoc(t.att(), t.tx(), IdDoc);
        t.commit();
    } catch (const std::exception& e) {
        ShowError("Не удается прочитать состояние чека по документу: " + std::string(e.what()));
        return false;
    }
    if (!row) return true;
    auto forget = [&] {
        receiptState(shop_, [&](qx::db::Attachment& a, qx::db::Transaction& t) { RemoveKkmReceiptState(a, t, row->Id); });
    };
    if (!row->ComputerName.empty() && row->ComputerName != computerOf(shop_)) {
        // The receipt is another workstation's: its register is printing it
        // or holds what became of it, and this register can tell nothing of
        // it. That workstation settles it; only a cashier who has checked
        // that it printed nothing and is out of work lets it go here.
        const std::string question = "Чек по документу печатается на рабочей станции " + row->ComputerName + " (" +
                                     row->State + ", сумма " + FormatMoneyOrEmpty(row->Summa) +
                                     "). Если на ней чек не напечатан и она не работает, напечатать его здесь?";
        if (AnyDialog("Печать чека", question, "Да(bkOk),!Нет(bkNo)") != 1) return false;
        forget();
        logDocAction(IdDoc, "Чек печатается по решению кассира вместо рабочей станции " + row->ComputerName);
        return true;
    }
    TSetAsidePayments charges;
    if (const auto it = unknownCharges_.find(IdDoc); it != unknownCharges_.end()) {
        charges = std::move(it->second);
        unknownCharges_.erase(it);
    }
    TShopAskChange& pay = AskChange();
    // The card payment and the bonus sale of a receipt that did not close go
    // back: through their peers while this program still holds them, else
    // by hand (the program was restarted meanwhile).
    auto refundCharges = [&](TSetAsidePayments Charges, const std::string& Note) {
        if (Charges.Charges.empty() && Note.find("карт") != std::string::npos)
            ShowWarning("Верните оплату по карте вручную: чек по документу не закрыт на ККМ (" + Note + ")");
        pay.GiveBack(std::move(Charges));
    };
    switch (ReceiptFateNow(*Cash, row->NumberBefore)) {
    case TReceiptFate::Closed:
        // The receipt was printed: the document records it, the card
        // payment stands.
        WriteKkmInfoToDoc(IdDoc, true, false, Cash->GetCheckNumber(), Cash->GetSessionNumber(), Cash->GetRegNumber(),
                          "Чек закрыт на ККМ, ответ на закрытие потерян");
        forget();
        Closed = true;
        return false;
    case TReceiptFate::NotClosed:
        // It did not close: whatever is left open is cancelled, the card
        // payment goes back and the document may be printed.
        Cash->CancelOpenReceipt();
        forget();
        logDocAction(IdDoc, "Чек не закрыт на ККМ: " + row->Note);
        refundCharges(std::move(charges), row->Note);
        return true;
    case TReceiptFate::Unknown:
        break;
    }
    // The register cannot say: the cashier decides after checking the tape.
    // Nobody at the screen means no.
    if (row->State != kReceiptStateUnknown)
        receiptState(shop_, [&](qx::db::Attachment& a, qx::db::Transaction& t) {
            MarkKkmReceiptUnknown(a, t, row->Id, row->Note);
        });
    const std::string question = std::string(kReceiptStateUnknown) + " (сумма " + FormatMoneyOrEmpty(row->Summa) +
                                 (row->Note.empty() ? "" : "; " + row->Note) +
                                 "). Проверьте контрольную ленту ККМ. Если чек не напечатан, напечатать его снова" +
                                 (row->Note.find("карт") != std::string::npos ? " и вернуть оплату по карте" : "") + "?";
    if (AnyDialog("Печать чека", question, "Да(bkOk),!Нет(bkNo)") != 1) {
        unknownCharges_[IdDoc] = std::move(charges);
        return false;
    }
    Cash->CancelOpenReceipt();
    forget();
    logDocAction(IdDoc, "Чек печатается снова по решению кассира: " + std::string(kReceiptStateUnknown));
    refundCharges(std::move(charges), row->Note);
    return true;
}

bool TShop_KKM::PayAndCloseCheck(int IdDoc, const Moves& DocMove) {
    return closeReceipt(IdDoc, DocMove.KKM_WritePayListByDoc || AlwaysWritePayList);
}

bool TShop_KKM::PayAndCloseSumCheck(int IdDoc) { return closeReceipt(IdDoc, true); }

// ------------------------------------------------------------ sale receipt

bool TShop_KKM::registerRows(int IdDoc, int IdSection, int KindCheck, Moves& Move, Currency& DocAmount,
                             Currency& LinesAmount, bool Return) {
    TShopDocService& docs = shop_.Documents();
    TcsViewQuery rows;
    rows.SetSQLConnection(&shop_.Connection());
    std::string sql = "SELECT Doc.*, Label.Code as Label_Code,Label.FullName AS Label_FullName\r\nFROM Doc \r\n"
                      "\tLEFT OUTER JOIN Label ON Label.Id = Doc.IdLabel\r\nWHERE Doc.IdDoc = :IdDoc";
    if (!Return && !shop_.KPM_PrintRowWithZeroPrice) sql += "\r\nand ((Doc.Cena > 0) or (Doc.Cena_R >0))";
    rows.SetSQL(sql);
    rows.ParamByName("IdDoc") = qx::db::Value(IdDoc);
    rows.open();
    auto money = [&](const char* Name) { return qx::db::moneyOf(rows, Name); };
    DocAmount = {};
    LinesAmount = {};
    bool ok = true;
    if (Move.KKM_PrintOnlySumma) {
        // One line of the whole amount (computed by the caller).
        return true;
    }
    for (rows.first(); ok && !rows.eof(); rows.next()) {
        const double kol = qx::db::floatOf(rows, "Kol");
        const Currency summa = money("Summa"), nac = money("Summa_Nac"), cenaPrice = money("CenaPrice");
        Currency price;
        if (Return) {
            price = cenaPrice;
            DocAmount += summa;
        } else {
            DocAmount += KindCheck == 2 ? summa : summa + nac;
            const Currency whole = KindCheck == 2 || !Move.UseCena2 ? summa + nac : summa;
            if (KindCheck != 2 && Move.UseCena2) price = kol != 0 ? Currency::fromDouble(summa.toDouble() / kol) : Currency();
            else if (KindCheck != 2) price = cenaPrice > Currency() ? cenaPrice
                                            : kol != 0 ? Currency::fromDouble(whole.toDouble() / kol) : Currency();
            else price = Move.UseCena2 && kol != 0 ? Currency::fromDouble(whole.toDouble() / kol) : cenaPrice;
        }
        LinesAmount += RoundReceiptSum(kol * price.toDouble());
        TShopDocService::ReceiptRow r;
        r.IdSection = IdSection;
        r.IdDoc = IdDoc;
        r.IdRow = qx::db::intOf(rows, "Id");
        r.IdLabel = qx::db::intOf(rows, "IdLabel");
        r.Kol = kol;
        r.Price = Variant(price);
        r.Name = TrimRight(qx::db::textOf(rows, "Label_FullName"));
        r.Code = TrimRight(qx::db::textOf(rows, "Label_Code"));
        r.NOtdel = qx::db::intOf(rows, "NOtdel");
        r.DocTotal = Variant(DocAmount);
        r.Rows = &rows;
        ok = docs.RegisterReceiptRow(Move, r);
    }
    if (ok && Move.KKM_RegisterOnlySumma) {
        Cash->Row.Name.clear();
        Cash->Row.Code.clear();
        ok = (Return ? Cash->ReturnSale() : Cash->Sale()) == 0;
        Cash->PrintPendingRows(Move.KKM_ShortCheck);
        Cash->ClearPendingRows();
    }
    return ok;
}

bool TShop_KKM::printFormReceipt(int IdDoc, int KindCheck, const Moves& DocMove) {
    ReportVariables().Set("IdDoc", Variant(IdDoc));
    TShopAskChange& pay = AskChange();
    if (DocMove.KKM_IsSystemPayForm) {
        pay.Clear();
        pay.SummaFullCheck = docFullAmount(IdDoc, KindCheck);
        pay.SummaCheck = docAmount(IdDoc, KindCheck);
        pay.PayList = DocMove.KKM_PayList;
        pay.IdScriptBeforeInput = DocMove.RunScriptBeforeShowInputMoney;
        pay.KindCheck = KindCheck;
        pay.IdDoc = IdDoc;
        if (!pay.Execute()) return false;
    }
    ReportVariables().Set("KKM_SummaMoney", Variant(pay.SummaMoney));
    ReportVariables().Set("KKMCheck_IsError", Variant(std::string()));
    if (PreviewReports) {
        PreviewReports(DocMove.KKM_ChekPrintForms);
    } else if (TcsReport* reports = MainReport()) {
        reports->PreviewReports(DocMove.KKM_ChekPrintForms);
    }
    // A print form tells a failure through KKMCheck_IsError.
    return ReportVariables().Get("KKMCheck_IsError").asString().empty();
}

bool TShop_KKM::printDocReceipt(int IdSection, int IdDoc, int KindCheck, const Moves& DocMove, bool Ask, int IdSubject) {
    // A receipt of this document whose end is unknown is settled with the
    // register first: one that closed is never printed a second time.
    if (bool closed = false; !settleUnknownReceipt(IdDoc, closed)) {
        if (closed) ShowInfo("Чек по документу уже напечатан: ККМ закрыла его, ответ на закрытие был потерян.");
        return false;
    }
    // A document printed before is printed again only when the cashier says
    // so; nobody at the screen (an unattended run) means no.
    if (SelectOneValue(shop_.DatabaseName(), "SELECT IsKKM FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(IdDoc)}})
            .asIntOr(0) == 1 &&
        AnyDialog("Печать чека", "Чек по документу уже напечатан. Напечатать еще раз?", "Да(bkOk),!Нет(bkNo)") != 1)
        return false;
    if (IdSubject >= 1 && !Cash->SelectDeviceBySubject(IdSubject)) {
        logDocAction(IdDoc, "Ошибка в работе ККМ Нет кассы для СХ c ID=" + std::to_string(IdSubject));
        return false;
    }
    if (!Cash->Connected()) Cash->SetConnected(true);
    Moves move = DocMove;
    move.IsKKM = 2;
    // The rows are sales of the register (a sale paid otherwise too).
    move.KindChekKKM = KindCheck == 2 ? 2 : 1;
    const Currency full = docFullAmount(IdDoc, KindCheck);
    const Currency docAmountAll = docAmount(IdDoc, KindCheck);
    // The receipt's total as the tape shows it: the document's amount to the
    // kopeck the register prints (the discount step below makes the
    // register's total that). The payment is taken against it and the
    // register is handed it, so the money counted, the tape and the payment
    // rows agree to the kopeck.
    const Currency tapeTotal = tapeTotalOf(docAmountAll);
    // The payment first: a cancelled payment or an impossible one leaves no
    // receipt open and no card charged.
    TShopAskChange& pay = AskChange();
    if (Ask || pay.PayListResult.empty()) {
        pay.Clear();
        pay.SummaFullCheck = full;
        pay.SummaCheck = tapeTotal;
        pay.PayList = move.KKM_PayList;
        pay.IdScriptBeforeInput = move.RunScriptBeforeShowInputMoney;
        pay.KindCheck = KindCheck;
        pay.IdDoc = IdDoc;
    }
    if (Ask) {
        if (!pay.Execute()) return false;
    } else {
        // A kind without its list of payment kinds is paid as the register's
        // default payment.
        if (pay.PayListResult.empty() && !Trim(move.KKM_PayList).empty()) pay.FillPayList();
        if (move.SplitDocByIdSubject && !pay.PayListResult.empty()) {
            // The payment of the whole document was entered once: this part's
            // first line keeps only this part's amount.
            std::string& line = pay.PayListResult.front();
            const Currency tendered = payAmount(line, 0) - (pay.SummaCheck - tapeTotal);
            line = line.substr(0, line.find('=') + 1) + tendered.toFixed(2) + "," + tapeTotal.toFixed(2);
        }
        pay.SummaMoney = tapeTotal;
    }
    // The bank's receipt of this payment, the header, the bar code.
    printTerminalText();
    printReportText("KKM_CHECK_HEADER_STRING");
    if (move.KKM_PrintBarCodeId) Cash->PrintBarCode(std::to_string(IdDoc));
    if (Cash->OpenCheck(KindCheck) != 0 || !Cash->Connected()) {
        logDocAction(IdDoc, "Ошибка в работе ККМ " + Cash->LastError);
        pay.ReverseCardPayments();
        return false;
    }
    Currency docAmount, linesAmount;
    bool ok = true;
    if (move.KKM_PrintOnlySumma) {
        TShopDocService::ReceiptRow r;
        r.IdSection = IdSection;
        r.IdDoc = IdDoc;
        r.Kol = 1;
        r.Price = Variant(docAmountAll);
        r.NOtdel = firstDepartment(IdDoc);
        r.DocTotal = Variant(docAmountAll);
        ok = shop_.Documents().RegisterReceiptRow(move, r);
        docAmount = linesAmount = docAmountAll;
    } else {
        ok = registerRows(IdDoc, IdSection, KindCheck, move, docAmount, linesAmount, false);
    }
    if (!ok) {
        // The first row the register refuses ends the receipt; its reason
        // stays the register's last error for the cashier.
        const std::string reason = shop_.Documents().LastCashError();
        logDocAction(IdDoc, "Ошибка в работе ККМ: строка не зарегистрирована. " + reason);
        Cash->CancelCheck();
        if (!reason.empty()) Cash->LastError = reason;
        pay.ReverseCardPayments();
        return false;
    }
    // The receipt's total is the document's amount to the kopeck.
    Currency correction;
    const Currency maxRoundError = shop_.Service<TCashDeskSettings>().KPM_MaxRoundError;
    if (move.UseRestrictKPM && maxRoundError > Currency()) {
        const Currency subtotal = Cash->GetSubTotal();
        const Currency d = subtotal - linesAmount;
        if (subtotal > Currency() && ((d > Currency() && d <= maxRoundError) ||
                                      (d < Currency() && d >= -maxRoundError))) {
            logDocAction(IdDoc, "Скидка на ККМ из-за ошибки округления " + subtotal.toFixed(2) + " -" +
                                    docAmount.toFixed(2));
            correction = RoundMoney(subtotal) - RoundMoney(linesAmount);
        }
    }
    // The lines' total brought to the tape's (the document's amount to the
    // kopeck, as the payment was taken). For a document of a fraction of a
    // kopeck the register's own total of its lines is what is brought there:
    // it rounded each line itself.
    const Currency due = tapeTotalOf(docAmount);
    Currency lines = RoundMoney(linesAmount);
    if (due != docAmount && correction.isZero()) {
        const Currency subtotal = Cash->GetSubTotal();
        if (subtotal > Currency() && subtotal - lines <= Currency::fromRaw(100) && lines - subtotal <= Currency::fromRaw(100))
            lines = subtotal;
    }
    if (!(lines - due).isZero() || !correction.isZero()) {
        const Currency discount = lines - due + correction;
        if (!discount.isZero() && Cash->Discount(discount) != 0) {
            logDocAction(IdDoc, "Ошибка в работе ККМ " + Cash->LastError);
            Cash->CancelCheck();
            pay.ReverseCardPayments();
            return false;
        }
    }
    if (move.KKM_PrintRates == 2) Cash->PrintLines(shop_.Documents().CalcRatesText(move.KKM_RatesFormula, IdDoc));
    const bool closed = PayAndCloseCheck(IdDoc, move);
    try {
        printReportText("KKM_CHECK_FOOTER_STRING");
    } catch (const std::exception&) {
        // The footer is a courtesy: the receipt is closed either way.
        LogSwallowedError("printing the receipt footer");
    }
    return closed;
}

Currency TShop_KKM::docAmount(int IdDoc, int KindCheck) {
    const std::string sum = KindCheck == 2 ? "SUM(Summa)" : "SUM(Summa + COALESCE(Summa_Nac, 0))";
    std::string sql = "SELECT " + sum + " FROM Doc WHERE IdDoc = :IdDoc";
    if (!shop_.KPM_PrintRowWithZeroPrice) sql += " and ((Doc.Cena > 0) or (Doc.Cena_R >0))";
    return SelectOneValue(shop_.DatabaseName(), sql, {{"IdDoc", qx::db::Value(IdDoc)}}).toMoney();
}

Currency TShop_KKM::docFullAmount(int IdDoc, int KindCheck) {
    (void)KindCheck;
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    std::string sql = "SELECT Kol, Summa, Summa_Nac, CenaPrice FROM Doc WHERE IdDoc = :IdDoc";
    if (!shop_.KPM_PrintRowWithZeroPrice) sql += " and ((Doc.Cena > 0) or (Doc.Cena_R >0))";
    q.SetSQL(sql);
    q.ParamByName("IdDoc") = qx::db::Value(IdDoc);
    q.open();
    Currency full;
    for (; !q.eof(); q.next()) {
        const double kol = qx::db::floatOf(q, "Kol");
        const Currency cenaPrice = qx::db::moneyOf(q, "CenaPrice");
        const Currency whole = qx::db::moneyOf(q, "Summa") + qx::db::moneyOf(q, "Summa_Nac");
        const Currency price = !cenaPrice.isZero() ? cenaPrice : kol != 0 ? Currency::fromDouble(whole.toDouble() / kol)
                                                                          : Currency();
        full += RoundReceiptSum(kol * price.toDouble());
    }
    return full;
}

int TShop_KKM::firstDepartment(int IdDoc) {
    return static_cast<int>(
        SelectOneValue(shop_.DatabaseName(), "SELECT FIRST 1 NOtdel FROM Doc WHERE IdDoc = :IdDoc ORDER BY Id",
                       {{"IdDoc", qx::db::Value(IdDoc)}})
            .asIntOr(0));
}

bool TShop_KKM::PrintCheckByIdMove(int IdSection, int IdDoc, int IdSubject, bool Ask, int IdMove, int KindCheck) {
    Moves move;
    if (IdMove != 0) shop_.ReadMoves(IdMove, move);
    return PrintCheckByDoc(IdSection, IdDoc, KindCheck, move, Ask, IdSubject);
}

// ---------------------------------------------------------- return receipt

bool TShop_KKM::printReturnReceipt(int IdSection, int IdDoc, const Moves& DocMove, bool Ask) {
    TShopAskChange& pay = AskChange();
    pay.IdDoc = IdDoc;
    shop_.Documents().ResetReceiptRows();
    Moves move = DocMove;
    move.IsKKM = 2;
    move.KindChekKKM = 2;
    if (!Cash->Connected()) Cash->SetConnected(true);
    if (!Cash->Connected()) return false;
    const Currency amount = docSumOf(IdDoc);
    // Paid back as the tape shows it: to the kopeck.
    const Currency tapeTotal = tapeTotalOf(amount);
    // The payment first: nothing is opened for a cancelled one.
    if (Ask) {
        pay.Clear();
        pay.SummaFullCheck = amount;
        pay.SummaCheck = tapeTotal;
        pay.PayList = move.KKM_PayList;
        pay.IdScriptBeforeInput = move.RunScriptBeforeShowInputMoney;
        pay.KindCheck = 2;
        pay.IdDoc = IdDoc;
        if (!pay.Execute()) return false;
    } else {
        // A return without the dialog pays back what the document says.
        pay.Clear();
        pay.SummaCheck = tapeTotal;
        pay.PayList = move.KKM_PayList;
        pay.KindCheck = 2;
        pay.IdDoc = IdDoc;
        if (!move.KKM_PayList.empty()) pay.FillPayList();
        pay.SummaMoney = tapeTotal;
    }
    printReportText("KKM_CHECK_HEADER_STRING");
    if (move.KKM_PrintBarCodeId) Cash->PrintBarCode(std::to_string(IdDoc));
    if (Cash->OpenCheck(2) != 0) {
        logDocAction(IdDoc, "Ошибка в работе ККМ " + Cash->LastError);
        pay.ReverseCardPayments();
        return false;
    }
    Currency docAmount = amount, linesAmount = amount;
    bool ok = true;
    if (move.KKM_PrintOnlySumma) {
        TShopDocService::ReceiptRow r;
        r.IdSection = IdSection;
        r.IdDoc = IdDoc;
        r.Kol = 1;
        r.Price = Variant(amount);
        r.NOtdel = firstDepartment(IdDoc);
        r.DocTotal = Variant(amount);
        ok = shop_.Documents().RegisterReceiptRow(move, r);
    } else {
        ok = registerRows(IdDoc, IdSection, 2, move, docAmount, linesAmount, true);
        if (ok && !(RoundMoney(linesAmount) - tapeTotal).isZero())
            ok = Cash->Discount(RoundMoney(linesAmount) - tapeTotal) == 0;
    }
    if (!ok) {
        logDocAction(IdDoc, "Ошибка в работе ККМ: строка не зарегистрирована. " + shop_.Documents().LastCashError());
        Cash->CancelCheck();
        pay.ReverseCardPayments();
        return false;
    }
    if (move.KKM_PrintRates == 2) Cash->PrintLines(shop_.Documents().CalcRatesText(move.KKM_RatesFormula, IdDoc));
    const bool closed = PayAndCloseCheck(IdDoc, move);
    if (closed) printReportText("KKM_CHECK_FOOTER_STRING");
    return closed;
}

// ---------------------------------------------------- receipt by the sum

bool TShop_KKM::PrintCheckByDocSum(int IdDoc, int KindCheck, const std::string& Text, const std::string& Prim,
                                   const std::string& PayList, bool isPrintBarCodeId, bool IsUsePrintqueue,
                                   bool DoAskKindOfPay, int IdSection) {
    struct ClearPay {
        TShopAskChange& pay;
        ~ClearPay() { pay.PayListResult.clear(); }
    } clearAtEnd{AskChange()};
    ForgetBonusCard(shop_);
    if (KindCheck != 1 && KindCheck != 2) {
        ShowError("Не задан вид чека");
        return false;
    }
    // Without a register of its own the receipt goes to the print queue.
    if (IsUsePrintqueue && (!Cash || !Cash->DeviceUse)) return queueCheckByDocSum(IdDoc, KindCheck, PayList, DoAskKindOfPay);
    if (!Cash || !Cash->DeviceUse || !Cash->Driver) return false;
    const TReceiptClaim claim(shop_, IdDoc);
    if (!claim.Taken()) return claimRefused();
    shop_.Documents().ResetReceiptRows();
    Cash->Row.Price = {};
    TShopAskChange& pay = AskChange();
    pay.IdDoc = IdDoc;
    if (!Cash->Connected()) Cash->SetConnected(true);
    Currency amount;
    if (!payForDocSum(IdDoc, KindCheck, PayList, DoAskKindOfPay, amount)) return false;
    printTerminalText();
    printReportText("KKM_CHECK_HEADER_STRING");
    if (isPrintBarCodeId) Cash->PrintBarCode(std::to_string(IdDoc));
    if (Cash->OpenCheck(KindCheck) != 0 || !Cash->Connected()) {
        logDocAction(IdDoc, "Ошибка в работе ККМ " + Cash->LastError);
        pay.ReverseCardPayments();
        return false;
    }
    Cash->Row.Name = !Prim.empty() ? Prim : KindCheck == 1 ? "Оплата" : "Возврат";
    Cash->Row.Code.clear();
    Cash->Row.Price = amount;
    Cash->Row.Quantity = 1;
    Cash->Row.Department = IdSection;
    bool ok = (KindCheck == 1 ? Cash->Sale() : Cash->ReturnSale()) == 0;
    if (ok && !Text.empty()) Cash->PrintLines(Text);
    if (ok) {
        ok = PayAndCloseSumCheck(IdDoc);
    } else {
        logDocAction(IdDoc, "Ошибка в работе ККМ " + Cash->LastError);
        Cash->CancelCheck();
        pay.ReverseCardPayments();
    }
    try {
        printReportText("KKM_CHECK_FOOTER_STRING");
    } catch (const std::exception&) {
        LogSwallowedError("printing the receipt footer");
    }
    return ok;
}

// ------------------------------------------------------------ free receipts

bool TShop_KKM::freeReceiptAllowed(const char* What, int KindCheck, int IdSubject) {
    // Everything that can refuse the receipt is asked before the payment:
    // a refused receipt never leaves a card charged.
    if (KindCheck != 1 && KindCheck != 2) {
        ShowError("Печать произвольного чека на ККМ: \rНе задан ти чека (1 - продажа, 2 - возврат)");
        return false;
    }
    if (shop_.UseKKM && !(Cash && Cash->DeviceUse)) {
        ShowWarning(std::string(What) == "PrintAnyCheck" ? "Для ККМ АМС функция будет подключена позже"
                                                         : "Для ККМ АМС функция PrintAnyCheckWDetail будет подключена позже");
        return false;
    }
    if (!Cash || !Cash->DeviceUse || !Cash->Driver) {
        ShowInfo(std::string(std::string(What) == "PrintAnyCheck"
                                 ? "PrintAnyCheck (Печать произвольного чека на ККМ): Не настроен вид используемого ККМ. Операция отменена"
                                 : "PrintAnyCheckWDetail (Печать произвольного чека на ККМ): Не настроен вид используемого ККМ. Операция отменена") +
                 "\r(\"Настройка\" > \"Настройка параметров внешнего оборудования\" > страница \"Касса\" > \"Модель\")");
        return false;
    }
    if (IdSubject >= 1 && !Cash->SelectDeviceBySubject(IdSubject)) {
        LogErrorToFile("TShop_KKM", What, "Нет кассы для СХ c ID=" + std::to_string(IdSubject), true);
        return false;
    }
    return true;
}

bool TShop_KKM::payFreeReceipt(Currency Full, Currency Sum, int KindCheck, bool Ask, const std::string& PayList) {
    TShopAskChange& pay = AskChange();
    pay.Clear();
    pay.IdDoc = 0;
    pay.SummaFullCheck = Full;
    pay.SummaCheck = Sum;
    pay.PayList = PayList;
    pay.IdScriptBeforeInput = 0;
    pay.KindCheck = KindCheck;
    if (Ask) return pay.Execute();
    pay.FillPayList();
    pay.SummaMoney = pay.SummaCheck;
    return true;
}

bool TShop_KKM::openFreeReceipt(int KindCheck) {
    if (!Cash->Connected()) Cash->SetConnected(true);
    printTerminalText();
    printReportText("KKM_CHECK_HEADER_STRING");
    if (Cash->OpenCheck(KindCheck) == 0 && Cash->Connected()) return true;
    logDocAction(0, "Ошибка в работе ККМ " + Cash->LastError);
    AskChange().ReverseCardPayments();
    return false;
}

bool TShop_KKM::PrintAnyCheck(Currency Summa, const std::string& Prim, int KindCheck, int IdSubject,
                              const std::string& RatesString, int Department, bool Ask, const std::string& PayList) {
    struct ClearPay {
        TShopAskChange& pay;
        ~ClearPay() { pay.PayListResult.clear(); }
    } clearAtEnd{AskChange()};
    ForgetBonusCard(shop_);
    shop_.Documents().ResetReceiptRows();
    if (!freeReceiptAllowed("PrintAnyCheck", KindCheck, IdSubject)) return false;
    if (!payFreeReceipt(Summa, Summa, KindCheck, Ask, PayList)) return false;
    if (!openFreeReceipt(KindCheck)) return false;
    Cash->Row.Name = Prim;
    Cash->Row.Code.clear();
    Cash->Row.Price = Summa;
    Cash->Row.Quantity = 1;
    Cash->Row.Department = Department > 0 ? Department : 1;
    if ((KindCheck == 1 ? Cash->Sale() : Cash->ReturnSale()) != 0) {
        logDocAction(0, "Ошибка в работе ККМ " + Cash->LastError);
        Cash->CancelCheck();
        AskChange().ReverseCardPayments();
        return false;
    }
    if (!RatesString.empty()) Cash->PrintLines(RatesString);
    Moves none;
    return PayAndCloseCheck(0, none) && Cash->Connected();
}

bool TShop_KKM::PrintAnyCheckWDetail(const TcsKKMCheckRows& Rows, int KindCheck, int IdSubject, Currency SummaDiscount,
                                     const std::string& RatesString, bool Ask, const std::string& PayList) {
    struct ClearPay {
        TShopAskChange& pay;
        ~ClearPay() { pay.PayListResult.clear(); }
    } clearAtEnd{AskChange()};
    shop_.Documents().ResetReceiptRows();
    if (!freeReceiptAllowed("PrintAnyCheckWDetail", KindCheck, IdSubject)) return false;
    Currency total;
    for (int i = 0; i < Rows.Count(); ++i) {
        const TcsKKMCheckRow& r = *Rows.Rows(i);
        total += Currency::fromDouble(RoundToDigits(2, r.Quantity * r.Price.toDouble()));
    }
    if (!payFreeReceipt(total, total - SummaDiscount, KindCheck, Ask, PayList)) return false;
    if (!openFreeReceipt(KindCheck)) return false;
    for (int i = 0; i < Rows.Count(); ++i) {
        const TcsKKMCheckRow& r = *Rows.Rows(i);
        Cash->Row.Name = r.GetPrintName();
        Cash->Row.Code = r.Code;
        Cash->Row.Price = r.Price;
        Cash->Row.Quantity = r.Quantity;
        Cash->Row.Department = r.Department;
        // The first row the register refuses ends the receipt.
        if ((KindCheck == 1 ? Cash->Sale() : Cash->ReturnSale()) != 0) {
            logDocAction(0, "Ошибка в работе ККМ: строка " + std::to_string(i + 1) + " (" + r.GetPrintName() +
                                ") не зарегистрирована. " + Cash->LastError);
            Cash->CancelCheck();
            AskChange().ReverseCardPayments();
            return false;
        }
    }
    const Currency discount = RoundMoney(SummaDiscount);
    if (!discount.isZero() && Cash->Discount(discount) != 0) {
        logDocAction(0, "Ошибка в работе ККМ " + Cash->LastError);
        Cash->CancelCheck();
        AskChange().ReverseCardPayments();
        return false;
    }
    if (!RatesString.empty()) Cash->PrintLines(RatesString);
    Moves none;
    return PayAndCloseCheck(0, none) && Cash->Connected();
}

// ------------------------------------------------------- script functions

namespace {

struct ReceiptFunctions : qx::script::Module {
    explicit ReceiptFunctions(qx::script::Unit& u) {
        u.setOwnerMark(this);
        using Args = std::vector<Variant>;
        auto kkm = []() -> TShop_KKM* { return MainShop ? &MainShop->Service<TShop_KKM>() : nullptr; };
        auto integer = [](const Variant& v) { return static_cast<int>(qx::script::toInt(v)); };
        u.addFunction(
            "function PrintCheckByDoc(IdSection, IdDoc: Integer; KindChek: Integer; IdMove: Integer; DoAskKindOfPay: "
            "Boolean; IdSubject: Integer): Boolean;",
            [kkm, integer](const Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                TShop_KKM* k = kkm();
                return Variant(k && k->PrintCheckByIdMove(integer(a.at(0)), integer(a.at(1)), integer(a.at(5)),
                                                          a.at(4).asBoolOr(false), integer(a.at(3)), integer(a.at(2))));
            },
            "KKM", "Печать чека на ККМ (по документу)");
        auto bySum = [kkm, integer](Args& a, const std::string& Prim) {
            TShop_KKM* k = kkm();
            return Variant(k && k->PrintCheckByDocSum(integer(a.at(0)), integer(a.at(1)), "", Prim,
                                                      qx::script::toText(a.at(6)), a.at(5).asBoolOr(false),
                                                      a.at(4).asBoolOr(false), a.at(3).asBoolOr(false), integer(a.at(2))));
        };
        u.addFunction(
            "function PrintCheckBydocSum(Iddoc: Integer; KindChek: Integer; IdSection : Integer; DoAskKindOfPay: "
            "Boolean; IsUsePrintqueue: Boolean; isPrintBarCodeId: boolean; PayList: string): boolean;",
            [bySum](const Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) { return bySum(a, ""); },
            "KKM", "Печать чека на ККМ (по суммовому документу)");
        u.addFunction(
            "function PrintCheckBydocSumWPrim(Iddoc: Integer; KindChek: Integer; IdSection : Integer; DoAskKindOfPay: "
            "Boolean; IsUsePrintqueue: Boolean; isPrintBarCodeId: boolean; PayList: string; Prim : String): boolean;",
            [bySum](const Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                return bySum(a, qx::script::toText(a.at(7)));
            },
            "KKM", "Печать чека на ККМ с указанным текстом (по суммовому документу)");
    }
};

} // namespace

void RegisterReceiptScriptFunctions() {
    qx::script::registerModuleClass("TKKMReceiptFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<ReceiptFunctions>(u); });
}

std::vector<std::pair<int, Currency>> TShop_KKM::payRowsOfPayList() {
    std::vector<std::pair<int, Currency>> rows;
    for (const std::string& line : AskChange().PayListResult) {
        const Currency counted = payAmount(line, 1);
        if (counted > Currency()) rows.emplace_back(payNameNumber(line, 0), counted);
    }
    return rows;
}

// The payment of a receipt for a document's sum (its Summa and Summa2):
// asked in the dialog, or the pay list as it stands; false when cancelled.
bool TShop_KKM::payForDocSum(int IdDoc, int KindCheck, const std::string& PayList, bool DoAskKindOfPay,
                             Currency& Amount) {
    TShopAskChange& pay = AskChange();
    const Currency full =
        SelectOneValue(shop_.DatabaseName(), "SELECT Summa FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(IdDoc)}})
            .toMoney();
    const Currency amount = SelectOneValue(shop_.DatabaseName(),
                                           "SELECT Summa + COALESCE(Summa2, 0) FROM Main WHERE Id = :Id",
                                           {{"Id", qx::db::Value(IdDoc)}})
                                .toMoney();
    Amount = amount;
    if (DoAskKindOfPay || pay.PayListResult.empty()) {
        pay.Clear();
        pay.IdDoc = IdDoc;
        pay.SummaFullCheck = full;
        pay.SummaCheck = amount;
        pay.PayList = PayList;
        pay.IdScriptBeforeInput = 0;
        pay.KindCheck = KindCheck;
    }
    if (DoAskKindOfPay) return pay.Execute();
    if (pay.PayListResult.empty()) pay.FillPayList();
    pay.SummaMoney = amount;
    return true;
}

bool TShop_KKM::queueCheckByDocSum(int IdDoc, int KindCheck, const std::string& PayList, bool DoAskKindOfPay) {
    TShopAskChange& pay = AskChange();
    // The payment first, outside any transaction; cancelled: nothing queued.
    Currency amount;
    if (!payForDocSum(IdDoc, KindCheck, PayList, DoAskKindOfPay, amount)) return false;
    TQueueReceiptRequest r;
    r.BySum = true;
    r.IdMain = IdDoc;
    r.IdUser = shop_.User ? shop_.User->UserId : 0;
    r.ComputerName = shop_.User ? shop_.User->GetComputerName() : shop_.ComputerName;
    r.KindCheck = KindCheck;
    r.SummaMoney = pay.SummaMoney;
    r.PayRows = payRowsOfPayList();
    // The bank terminal's receipt text, when a register object keeps one.
    if (Cash) r.BankText = Cash->PendingTerminalText;
    r.WriteAction = shop_.User && shop_.User->WriteAction;
    const bool queued = QueueReceipt(r);
    if (queued && Cash) Cash->PendingTerminalText.clear();
    if (queued) pay.CardPaymentsDone();
    else pay.ReverseCardPayments();
    return queued;
}
