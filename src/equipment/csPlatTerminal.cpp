/*
 * Runs card payments, refunds and reports on a bank terminal through an automation driver and
 * records payments and refunds in BANKTERMINALACTION. Model picks the path: 1 uses SberServer, 3
 * uses InpasLink, 2 has no exchange. With a driver, an operation is first committed as a row with
 * a null ErrorCode, then sent, then the same row is completed with the answer. Unanswered returns
 * the rows left null, SettleUnanswered closes them, and DoneForDocument sums those with code 0.
 * The answer fields, such as LastCode and Amount, are shared state and must be set before
 * writeAction reads them.
 */
#include "equipment/csPlatTerminal.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "equipment/csScaner.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/Firebird.h"
#include "platform/devices/BankTerminalSimulators.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>

using qx::devices::AutomationDriver;

namespace {

// The answer of a terminal model that has no exchange.
constexpr int kNoExchange = 159684;
// An exchange after which the terminal cannot say whether the card was
// charged.
constexpr int kOutcomeUnknown = -2;

std::unique_ptr<AutomationDriver> makeDriver(const char* Name) { return qx::devices::DriverRegistry::instance().create(Name); }

Variant callOf(AutomationDriver& Driver, const char* Method, std::vector<Variant> Args = {}) {
    return Driver.call(Method, Args);
}

std::string inpasStatusText(int Status, const std::string& LinkError) {
    switch (Status) {
    case 0: return "Неопределённый статус";
    case 1: return "Одобрено";
    case 13: return "Выполнена аварийная отмена";
    case 16: return "Отказано";
    case 17: return "Выполнено в OFFLINE";
    case 34: return "Нет связи с банком";
    case 53: return "Операция прервана";
    case -1: return LinkError;
    default: return "Неизвестная ошибка";
    }
}

// The digits of a port name after "COM".
int comPortNumber(const std::string& Port) {
    // COM12 gives 12; a name with no digits gives 0.
    std::string digits;
    for (char c : Port)
        if (c >= '0' && c <= '9') digits += c;
    return digits.empty() ? 0 : std::atoi(digits.c_str());
}

} // namespace

TcsPlatTerminal::TcsPlatTerminal() = default;

TcsPlatTerminal::~TcsPlatTerminal() = default;

// Twelve asterisks stand between the first three characters and the tail whatever the card's
// length, and text under four characters comes back as it is.
std::string TcsPlatTerminal::MaskCard(const std::string& Card) {
    if (Utf8Length(Card) < 4) return Card;
    return StrLeft(Card, 3) + "************" + SubStr(Card, 16, 5);
}

int64_t TcsPlatTerminal::Kopecks(Currency Sum) {
    return Sum.rounded(2, RoundingRule::HalfAwayFromZero).raw() / (Currency::Scale / 100);
}

// Connecting only creates the driver object and disconnecting frees it; no driver method is called
// here. connected_ is set last, so a creation that throws leaves it as it was. Model 2 has no
// driver and leaves the flag alone.
void TcsPlatTerminal::SetConnected(bool Value) {
    if (Model == 1) {
        SberServer = Value ? makeDriver(qx::devices::kSberServerProgId) : nullptr;
    } else if (Model == 3) {
        InpasLink = Value ? makeDriver(qx::devices::kInpasLinkProgId) : nullptr;
    } else if (Model == 2) {
        return;
    } else {
        ShowError("Не определена модель платежного терминала");
        return;
    }
    connected_ = Value;
}

// Empties the fields of the previous operation and, for model 1, the parameters held in the
// driver. It must run before the new amount is set, which it would wipe. LastCode and LastError
// are kept.
void TcsPlatTerminal::clearRequest() {
    if (Model == 1 && SberServer) {
        callOf(*SberServer, "SParam", {Variant("CardType"), Variant(0)});
        callOf(*SberServer, "SParam", {Variant("Track2"), Variant("")});
        callOf(*SberServer, "SParam", {Variant("Amount"), Variant(0)});
        callOf(*SberServer, "SParam", {Variant("Cheque"), Variant("")});
    }
    Amount = {};
    AmountClear = {};
    CardName.clear();
    TrxDateTime.clear();
    TermNum.clear();
    AuthCode.clear();
    ClientCard.clear();
}

int TcsPlatTerminal::sberFunction(int Code) {
    return static_cast<int>(callOf(*SberServer, "NFun", {Variant(Code)}).asIntOr(-1));
}

void TcsPlatTerminal::readAnswer() {
    auto param = [&](const char* Name) {
        return Trim(callOf(*SberServer, "GParamString", {Variant(Name)}).toString());
    };
    // Both amounts stay in kopecks and are divided by 100 where they are stored or returned; text
    // that does not parse counts as 0.
    AmountClear = Currency::parse(param("AmountClear")).value_or(Currency());
    Amount = Currency::parse(param("Amount")).value_or(Currency());
    CardName = param("CardName");
    const std::string date = param("TrxDate");
    TrxDateTime = date + " " + param("TrxTime");
    TermNum = param("TermNum");
    AuthCode = param("AuthCode");
    SetClientCard(param("ClientCard"));
}

namespace {

// The colour of a row of an operation that did not go through.
constexpr const char* kFailedColor = "255255000";

} // namespace

// Only rows with ErrorCode 0 count, so failed and unanswered ones are left out. A payment of 500
// and a refund of 200 give 300, or 200 when Refunds is true; a document with no rows gives 0.
Currency TcsPlatTerminal::DoneForDocument(const std::string& DatabaseName, int IdDoc, bool Refunds) {
    return SelectOneValue(DatabaseName,
                          Refunds ? "SELECT COALESCE(SUM(Summa), 0) FROM BANKTERMINALACTION WHERE IdDoc = :IdDoc AND "
                                    "ErrorCode = 0 AND KindOper = 2"
                                  : "SELECT COALESCE(SUM(CASE WHEN KindOper = 1 THEN Summa ELSE -Summa END), 0) FROM "
                                    "BANKTERMINALACTION WHERE IdDoc = :IdDoc AND ErrorCode = 0 AND KindOper IN (1, 2)",
                          {{"IdDoc", qx::db::Value(IdDoc)}})
        .toMoney();
}

// A null ErrorCode is what recordSent leaves until writeAction fills it in. Payments and refunds
// are both returned, lowest Id first, and SettleUnanswered finds the rows again by that Id.
std::vector<TcsPlatTerminal::TSentOperation> TcsPlatTerminal::Unanswered(const std::string& DatabaseName, int IdDoc) {
    std::vector<TSentOperation> out;
    const TSelectedRows sent =
        SelectRows(DatabaseName,
                   "SELECT Id, Summa FROM BANKTERMINALACTION WHERE IdDoc = :IdDoc AND ErrorCode IS NULL ORDER BY Id",
                   {{"IdDoc", qx::db::Value(IdDoc)}});
    for (const auto& r : sent.Rows) out.push_back({static_cast<int>(r[0].asInt64()), r[1].toMoney()});
    return out;
}

// Closes the rows according to whether the operation went through. With code 0 a row keeps its
// KindOper of 1 or 2 and so enters DoneForDocument; with -1 it stays out. The test for a null
// ErrorCode keeps a row that got its answer meanwhile from being overwritten.
void TcsPlatTerminal::SettleUnanswered(const std::string& DatabaseName, const std::vector<TSentOperation>& Sent,
                                       bool Went) {
    for (const TSentOperation& o : Sent)
        ExecStatement(DatabaseName,
                      Went ? "UPDATE BANKTERMINALACTION SET ErrorCode = 0 WHERE Id = :Id AND ErrorCode IS NULL"
                           : "UPDATE BANKTERMINALACTION SET ErrorCode = -1, RecordColor = :RecordColor WHERE Id = :Id "
                             "AND ErrorCode IS NULL",
                      Went ? TSqlParamValues{{"Id", qx::db::Value(o.Id)}}
                           : TSqlParamValues{{"Id", qx::db::Value(o.Id)},
                                             {"RecordColor", qx::db::Value(std::string(kFailedColor))}});
}

// Commits in its own transaction, so the row is in the database before the terminal is asked. The
// returned Id lets writeAction update this row; 0, when no Id comes back, makes it insert a new
// one.
int TcsPlatTerminal::recordSent(int IdDoc, int KindOper, Currency Sum) {
    OwnTransaction t(ConnectionByName(DatabaseName));
    qx::db::Statement ins(t.att(), "Insert into BANKTERMINALACTION(Id,IdDoc,DateAction,KindOper,Summa,ErrorCode) values "
                                   "(Gen_Id(BANKTERMINALACTION,1),:IdDoc,current_timestamp,:KindOper,:Summa,null) "
                                   "returning Id");
    ins.set("IdDoc", IdDoc);
    ins.set("KindOper", KindOper);
    ins.set("Summa", qx::db::Value(Sum));
    ins.execute(t.tx());
    const int id = ins.outputRow().empty() ? 0 : qx::db::intOf(ins.outputRow()[0]);
    t.commit();
    return id;
}

// Writes the final state of an operation, with KindOper 1 or 2 for done and -1 or -2 for failed.
// The code, amounts and card data come from the object's fields, so these must already hold this
// operation's answer.
void TcsPlatTerminal::writeAction(int IdDoc, int KindOper, Currency Sum, int Sent) {
    if (IdDoc > 0 && MainShop && MainShop->User) {
        std::string text;
        switch (KindOper) {
        case 1: text = "Оплата картой через платежный терминал"; break;
        case 2: text = "Возврат денег  через платежный терминал"; break;
        case -1: text = "Ошибка при оплате через платежный терминал. Код: " + std::to_string(LastCode); break;
        default: text = "Ошибка при возврате денег через платежный терминал. Код: " + std::to_string(LastCode); break;
        }
        MainShop->User->WriteDocAction(0, IdDoc, 16, "MAIN", text, 0);
    }
    const std::optional<TDateTime> at = ParseDateTime(Trim(TrxDateTime));
    // A record of its own: the receipt's transaction may still be rolled
    // back, the charge on the card stays.
    OwnTransaction t(ConnectionByName(DatabaseName));
    // The two statements differ in parameters: the update needs Id and leaves IdDoc and DateAction
    // as recordSent wrote them, while the insert needs IdDoc. That is why the binding below
    // branches.
    qx::db::Statement ins(
        t.att(),
        Sent > 0 ? "Update BANKTERMINALACTION set RecordColor = :RecordColor, KindOper = :KindOper, Summa = :Summa, "
                   "ErrorCode = :ErrorCode, TrmAmount = :TrmAmount, TrmAmountClear = :TrmAmountClear, "
                   "TrmCardName = :TrmCardName, TrmDateTime = :TrmDateTime, TrmAuthCode = :TrmAuthCode, "
                   "TrmClientCard = :TrmClientCard where Id = :Id"
                 : "Insert into BANKTERMINALACTION(Id,RecordColor,IdDoc,DateAction,KindOper,Summa,ErrorCode,TrmAmount,"
                   "TrmAmountClear,TrmCardName,TrmDateTime,TrmAuthCode,TrmClientCard) values "
                   "(Gen_Id(BANKTERMINALACTION,1),:RecordColor,:IdDoc,current_timestamp,:KindOper,:Summa,:ErrorCode,"
                   ":TrmAmount,:TrmAmountClear,:TrmCardName,:TrmDateTime,:TrmAuthCode,:TrmClientCard)");
    ins.set("RecordColor", LastCode != 0 ? qx::db::Value(std::string(kFailedColor)) : qx::db::Value());
    if (Sent > 0) ins.set("Id", Sent);
    else ins.set("IdDoc", IdDoc);
    ins.set("KindOper", KindOper);
    ins.set("Summa", qx::db::Value(Sum));
    ins.set("ErrorCode", LastCode);
    // Kopecks to roubles: 12550 is stored as 125.50.
    ins.set("TrmAmount", qx::db::Value(Amount / 100));
    ins.set("TrmAmountClear", qx::db::Value(AmountClear / 100));
    ins.set("TrmCardName", CardName);
    ins.set("TrmDateTime", qx::db::Value(at ? *at : TDateTime::now()));
    ins.set("TrmAuthCode", AuthCode);
    ins.set("TrmClientCard", ClientCard);
    ins.execute(t.tx());
    t.commit();
}

// Runs one operation on the model 3 terminal and returns 0 for done, kOutcomeUnknown when the
// answer leaves the charge open, and -1 for other statuses. LastCode and LastError are set for
// writeAction. The packet carries the larger of the two document Ids, so 42 and 0 send 42.
int TcsPlatTerminal::exchangeInpas(int Operation, int IdDoc, int IdDoc2, Currency Sum, std::string& Receipt) {
    clearRequest();
    // Kept in kopecks like the model 1 answer, so that writeAction can divide by 100 for either
    // model. It comes after clearRequest, which empties the field.
    Amount = Currency(Kopecks(Sum));
    AutomationDriver& link = *InpasLink;
    // The request packet's fields, in the connector's order.
    std::vector<Variant> request = {Variant(std::to_string(Kopecks(Sum))),
                                    Variant("810"),
                                    Variant(2),
                                    Variant(MerchantId),
                                    Variant(TerminalId),
                                    Variant(FormatDateTime("yyyymmddhhnnss", TDateTime::now())),
                                    Variant(0),
                                    Variant(Operation),
                                    Variant(std::max(IdDoc, IdDoc2))};
    callOf(link, "Open");
    try {
        callOf(link, "Connect", {Variant("127.0.0.1"), Variant(1025), Variant(0)});
        const int baud = Params.BaudRate > 0 ? Params.BaudRate : 115200;
        callOf(link, "SetSerial",
               {Variant(comPortNumber(Params.Port)), Variant(baud), Variant(8), Variant(0), Variant(0), Variant(2)});
        std::vector<Variant> exchange = request;
        exchange.insert(exchange.begin(), Variant(60));
        link.call("Exchange", exchange);
        LastError = link.get("ErrorText").toString();
    } catch (...) {
        // The link is closed on failure too. The exception then leaves payOrRefund as well, so the
        // row from recordSent keeps its null code and shows up in Unanswered.
        callOf(link, "Close");
        throw;
    }
    callOf(link, "Close");
    const int status = static_cast<int>(link.get("Status").asIntOr(-1));
    LastError = inpasStatusText(status, LastError);
    LastCode = status;
    if (LastError == "Ошибка связи с пинпадом") LastError = "Ошибка связи с терминалом";
    // Done offline is done: the card was charged.
    if (status == 1 || status == 17) {
        Receipt = link.get("ReceiptText").toString();
        // Status 17 is turned into 0 as well, so the row gets ErrorCode 0 and DoneForDocument
        // counts it.
        LastCode = 0;
        LastError.clear();
        return 0;
    }
    // No status at all, or one the terminal calls undetermined: whether the
    // card was charged is not known.
    if (status == 0 || status == -1) return kOutcomeUnknown;
    return -1;
}

// Common path of Pay and Refund. The order matters: record as sent, exchange, complete the record,
// then reset the driver. Only 0 means the operation went through, and OutcomeUnknown tells an open
// outcome from a plain -1.
int TcsPlatTerminal::payOrRefund(bool IsPay, int IdDoc, std::string& Receipt, int IdDoc2, Currency Sum) {
    Receipt.clear();
    OutcomeUnknown = false;
    if (Model == 2) {
        if (!IsPay) return kNoExchange;
        clearRequest();
        writeAction(IdDoc, -1, Sum);
        return kNoExchange;
    }
    if (Model != 1 && Model != 3) {
        if (IsPay) ShowError("Нет описания действий для платежного терминала с IdModel=" + std::to_string(Model));
        return kNoExchange;
    }
    if (!connected_) SetConnected(true);
    // The operation is on record before the terminal is asked: one whose
    // answer never comes (the program dies, the driver fails) stays as sent,
    // its code empty, and the next payment of the document asks the cashier
    // rather than charging the card again.
    int sent = 0;
    try {
        sent = recordSent(IdDoc, IsPay ? 1 : 2, Sum);
    } catch (const std::exception& e) {
        // Without a record nothing is sent to the terminal, so the card is not charged and -1 is a
        // plain failure.
        LastCode = -1;
        LastError = std::string("Операция платежного терминала не записана в базу данных: ") + e.what();
        return -1;
    }
    int result = 0;
    bool unknown = false;
    if (Model == 1) {
        clearRequest();
        callOf(*SberServer, "SParam", {Variant("Amount"), Variant(Kopecks(Sum))});
        result = sberFunction(IsPay ? 4000 : 4002);
        LastCode = result;
        Receipt = callOf(*SberServer, "GParamString", {Variant("Cheque")}).toString();
        readAnswer();
    } else {
        result = exchangeInpas(IsPay ? 1 : 4, IdDoc, IdDoc2, Sum, Receipt);
        unknown = result == kOutcomeUnknown;
    }
    if (unknown) {
        // The record stays as sent: the next payment of the document asks
        // the cashier, who checks the terminal's slip.
        OutcomeUnknown = true;
        if (IdDoc > 0 && MainShop && MainShop->User)
            MainShop->User->WriteDocAction(0, IdDoc, 16, "MAIN",
                                           "Платежный терминал не сообщил, прошла ли операция: " + LastError, 0);
        connected_ = false;
        // Returning here skips writeAction, which would give the row a code and hide it from
        // Unanswered.
        return -1;
    }
    try {
        // The sign carries the outcome: a refused refund gives 2 * -1 = -2, a payment that went
        // through gives 1.
        writeAction(IdDoc, (IsPay ? 1 : 2) * (result == 0 ? 1 : -1), Sum, sent);
    } catch (const std::exception& e) {
        // The terminal has answered: its answer counts. The record stays as
        // sent, and the next payment of the document asks the cashier.
        LogErrorToFile("Платежный терминал", "BANKTERMINALACTION", e.what(), false);
    }
    if (Model == 1) {
        if (IsPay) callOf(*SberServer, "Clear");
        else sberFunction(1);
    }
    connected_ = false;
    return result;
}

int TcsPlatTerminal::Pay(int IdDoc, std::string& Receipt, int IdDoc2, Currency Sum) {
    return payOrRefund(true, IdDoc, Receipt, IdDoc2, Sum);
}

int TcsPlatTerminal::Refund(int IdDoc, std::string& Receipt, int IdDoc2, Currency Sum) {
    return payOrRefund(false, IdDoc, Receipt, IdDoc2, Sum);
}

// The report is run between function calls 0 and 1, and its text is fetched before the closing
// call. Other models return 0 with an empty receipt and leave LastCode as it was, so 0 alone does
// not mean that a report was made.
int TcsPlatTerminal::sberReport(int Code, std::string& Receipt) {
    Receipt.clear();
    if (Model != 1) return 0;
    if (!connected_) SetConnected(true);
    sberFunction(0);
    clearRequest();
    const int result = sberFunction(Code);
    LastCode = result;
    Receipt = callOf(*SberServer, "GParamString", {Variant("Cheque")}).toString();
    sberFunction(1);
    connected_ = false;
    return result;
}

int TcsPlatTerminal::CurrentReport(std::string& Receipt) { return sberReport(7000, Receipt); }

int TcsPlatTerminal::ResumeByDay(std::string& Receipt) { return sberReport(6000, Receipt); }

// Same sequence as sberReport, with the answer fields read as well. For other models Sum and Date
// keep what the caller passed in.
int TcsPlatTerminal::LastCheque(Currency& Sum, TDateTime& Date, std::string& Receipt) {
    Receipt.clear();
    if (Model != 1) return 0;
    if (!connected_) SetConnected(true);
    sberFunction(0);
    clearRequest();
    const int result = sberFunction(7001);
    LastCode = result;
    Receipt = callOf(*SberServer, "GParamString", {Variant("Cheque")}).toString();
    readAnswer();
    Sum = Amount / 100;
    const std::optional<TDateTime> at = ParseDateTime(Trim(TrxDateTime));
    Date = at ? *at : TDateTime::now();
    sberFunction(1);
    connected_ = false;
    return result;
}

// ------------------------------------------------------- script functions

namespace {

// The shop's devices come first, and ProgramEquipment is used when there is no shop or it has
// none. Null means no equipment or no terminal in it.
TcsPlatTerminal* workstationTerminal() {
    TcsEquipment* devices = MainShop && MainShop->Devices ? MainShop->Devices : ProgramEquipment;
    return devices ? devices->BankTerminal : nullptr;
}

struct BankTerminalFunctions : qx::script::Module {
    explicit BankTerminalFunctions(qx::script::Unit& u) {
        u.setOwnerMark(this);
        using Args = std::vector<Variant>;
        auto fn = [&u](const char* Header, std::function<int(TcsPlatTerminal&, Args&)> Body, const char* Help) {
            u.addFunction(
                Header,
                [Body](const Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                    // Looked up on every call, so a terminal set up after registration is found.
                    TcsPlatTerminal* t = workstationTerminal();
                    if (!t) throw std::runtime_error("Платежный терминал не подключен");
                    return Variant(Body(*t, a));
                },
                "KKM", Help);
        };
        auto payment = [](bool Pay) {
            return [Pay](TcsPlatTerminal& t, Args& a) {
                std::string receipt;
                const int id = static_cast<int>(qx::script::toInt(a.at(0)));
                const Currency sum = a.at(1).toMoney();
                const int result = Pay ? t.Pay(id, receipt, 0, sum) : t.Refund(id, receipt, 0, sum);
                // Writing into the argument vector is how the var parameter gets its new value,
                // and it is done whatever the result code, so the script's old text is replaced
                // after a refusal too.
                a.at(2) = Variant(receipt);
                return result;
            };
        };
        fn("function BankTerminalPay(const IdDoc : Integer; const Summa : Currency; var TextForPrint : String): "
           "Integer",
           payment(true), "Оплата через банковский терминал");
        fn("function BankTerminalReturn(const IdDoc : Integer; const Summa : Currency; var TextForPrint : String): "
           "Integer",
           payment(false), "Возврат денег через банковский терминал");
        auto report = [](bool Current) {
            return [Current](TcsPlatTerminal& t, Args& a) {
                std::string receipt;
                const int result = Current ? t.CurrentReport(receipt) : t.ResumeByDay(receipt);
                a.at(0) = Variant(receipt);
                return result;
            };
        };
        fn("function BankTerminalCurrentReport(var TextForPrint : String) : integer", report(true),
           "Текущий отчет по всем типам карт");
        fn("function BankTerminalResumeByDay(var TextForPrint : String) : integer", report(false),
           "Сверка итогов по картам с магнитной полосой");
        fn("function BankTerminalLastCheque(var LastSumma : Currency; var LastDateTime : TDatetime; var TextForPrint : "
           "String) : integer",
           [](TcsPlatTerminal& t, Args& a) {
               // These start at their defaults, so for a model other than 1 the script gets a
               // default sum and date, an empty text and code 0.
               Currency sum;
               TDateTime date;
               std::string receipt;
               const int result = t.LastCheque(sum, date, receipt);
               a.at(0) = Variant(sum);
               a.at(1) = Variant(date);
               a.at(2) = Variant(receipt);
               return result;
           },
           "Последний чек");
    }
};

} // namespace

void RegisterBankTerminalScriptFunctions() {
    qx::script::registerModuleClass("TBankTerminalFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<BankTerminalFunctions>(u); });
}
