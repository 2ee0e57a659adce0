#include "loyalty/QuaxelBonus.h"

#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "loyalty/BonusBookings.h"
#include "loyalty/BonusReturn.h"
#include "loyalty/QuaxelBsCardEditor.h"
#include "loyalty/QuaxelCards.h"
#include "loyalty/frmQuaxelBonus.h"
#include "loyalty/frmQuaxelSaleCert.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/SelectRows.h"
#include "core/data/LockedState.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StatementRetry.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Firebird.h"
#include "trade/core/Shop.h"
#include "users/User.h"
#include "platform/db/DataSet.h"
#include "platform/ui/EditControls.h"
#include "ui/grids/csPanelCode.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

void freeDialog(TfrmQuaxelBonus* f) {
    if (f) f->free();
}

Currency money0(const qx::db::DataSet& Rows, const char* Name) {
    const qx::db::Field* f = Rows.findField(Name);
    if (!f || f->isNull()) return {};
    return Currency::fromDouble(f->asFloat());
}

std::string text0(const qx::db::DataSet& Rows, std::initializer_list<const char*> Names) {
    for (const char* n : Names)
        if (const qx::db::Field* f = Rows.findField(n)) return f->isNull() ? std::string() : Trim(f->asString());
    return {};
}

TcsQuaxelBonus* (*bonusSource)() = nullptr;

// What a request id of a sale tells apart: the document, the kind of
// operation and its rows; the moment of sending is left out, so a payment
// tried again sends the same id.
std::string saleDigest(std::vector<TBsRecord> Records) {
    for (TBsRecord& r : Records)
        r.erase(std::remove_if(r.begin(), r.end(), [](const auto& f) { return f.first == "TITLE_DATEDOC"; }), r.end());
    return BsRecordsDigest(Records);
}

} // namespace

struct TcsQuaxelBonus::Clients {
    std::unique_ptr<TCardInfoByBarCode> cardByBarCode;
    std::unique_ptr<TCardInfo> card;
    std::unique_ptr<TCardEditor> cardEditor;
    std::unique_ptr<TSaleEditor> sale;
    std::unique_ptr<TSaleInfo> saleInfo;
    std::unique_ptr<TManualOper> manual;
};

TcsQuaxelBonus::TcsQuaxelBonus() : clients_(std::make_unique<Clients>()), dialog_(nullptr, freeDialog) {}

TcsQuaxelBonus::~TcsQuaxelBonus() = default;

void TcsQuaxelBonus::SetActive(bool Value) {
    if (Value == Active) return;
    if (Value) {
        dialog_.reset(new TfrmQuaxelBonus(*this));
        dialog_->created();
        if (!LocalMode) {
            CardInfoByBarCode();
            CardInfo();
            SaleEditor();
            if (!clients_->cardEditor) clients_->cardEditor = std::make_unique<TCardEditor>();
            if (!clients_->saleInfo) clients_->saleInfo = std::make_unique<TSaleInfo>();
        }
    } else {
        dialog_.reset();
        if (!LocalMode) clients_ = std::make_unique<Clients>();
    }
    Active = Value;
}

// A client is made the first time a call needs it, also for a document of
// a server kind that follows one of the local variant.
TCardInfoByBarCode& TcsQuaxelBonus::CardInfoByBarCode() {
    if (!clients_->cardByBarCode) clients_->cardByBarCode = std::make_unique<TCardInfoByBarCode>();
    return *clients_->cardByBarCode;
}

TCardInfo& TcsQuaxelBonus::CardInfo() {
    if (!clients_->card) clients_->card = std::make_unique<TCardInfo>();
    return *clients_->card;
}

TSaleEditor& TcsQuaxelBonus::SaleEditor() {
    if (!clients_->sale) clients_->sale = std::make_unique<TSaleEditor>();
    return *clients_->sale;
}

TManualOper& TcsQuaxelBonus::ManualOper() {
    if (!clients_->manual) clients_->manual = std::make_unique<TManualOper>();
    return *clients_->manual;
}

void TcsQuaxelBonus::ResetSaleData() {
    CardCode.clear();
    PayPercent = ReturnBonusIn = ReturnBonusUsed = {};
    CardAccepted = false;
}

bool TcsQuaxelBonus::AskCard(Currency& BonusToPay, bool& Done, Currency CheckSum) {
    Done = false;
    if (!Active) SetActive(true);
    TfrmQuaxelBonus& d = *dialog_;
    d.CheckSum = CheckSum;
    d.BonusToPay = CheckSum;
    d.PayPercent = {};
    if (d.showModal() == qx::ui::mr::Ok) {
        Done = true;
        BonusToPay = d.BonusToPay;
        PayPercent = d.PayPercent;
        return true;
    }
    CardCode.clear();
    PayPercent = {};
    BonusToPay = {};
    CardAccepted = false;
    return false;
}

bool TcsQuaxelBonus::SendSale(qx::db::DataSet& Rows, int IdDoc, bool IsReturn, int IdOwnerBase, Currency BonusUsed,
                              Currency CheckSum) {
    if (LocalMode || !CardAccepted) return true;
    if (!Rows.active()) return false;
    Rows.disableControls();
    struct Enable {
        qx::db::DataSet& d;
        ~Enable() { d.enableControls(); }
    } enable{Rows};
    const std::string base = std::to_string(IdOwnerBase);
    TSaleEditor& sale = SaleEditor();
    sale.Clear();
    bool firstRow = true;
    for (Rows.first(); !Rows.eof(); Rows.next()) {
        sale.Insert();
        if (firstRow) {
            sale.SetField("TITLE_DATEDOC", Variant::date(TDateTime::now(), DatePart::DateTime));
            if (IsReturn) {
                sale.SetField("TITLE_OPERTYPE", Variant(1));
                sale.SetField("TITLE_SUMMABONUSIN", Variant(ReturnBonusIn));
                sale.SetField("TITLE_SUMMAUSEDBONUS", Variant(ReturnBonusUsed));
            } else {
                sale.SetField("TITLE_OPERTYPE", Variant(0));
                sale.SetField("TITLE_SUMMAUSEDBONUS", Variant(BonusUsed));
            }
            sale.SetField("TITLE_CARD_Id", Variant(CardId));
            sale.SetField("TITLE_TRADE_CODE", Variant(std::to_string(TradeCode)));
            sale.SetField("TITLE_TRADE_NAME", Variant(TradeName));
            sale.SetField("TITLE_SUMMAWDISCOUNT", Variant(CheckSum));
            sale.SetField("TITLE_INFOSTR", Variant(base + "_" + std::to_string(IdDoc)));
            if (SummaNoBonus > Currency::fromRaw(10)) sale.SetField("TITLE_SUMMABONUSNO", Variant(SummaNoBonus));
            firstRow = false;
        }
        const Currency forBonus = money0(Rows, "CenaForBonus");
        const Currency price = forBonus > Currency() ? forBonus : money0(Rows, "CenaPrice");
        const Currency kol = money0(Rows, "Kol");
        sale.SetField("ROW_LABEL_CODE", Variant(text0(Rows, {"Code", "CodeLabel", "Label_Code"})));
        sale.SetField("ROW_LABEL_NAME", Variant(text0(Rows, {"FullName", "NameLabel", "Name"})));
        sale.SetField("ROW_PRICE", Variant(price));
        sale.SetField("ROW_SUMMA", Variant(RoundToDigits(2, (kol * price).toDouble())));
        sale.SetField("ROW_PRICEWDISCOUNT", Variant(money0(Rows, "Cena").toDouble()));
        sale.SetField("ROW_SUMMAWDISCOUNT", Variant(money0(Rows, "Summa").toDouble()));
        sale.SetField("ROW_QUANTITY", Variant(kol.toDouble()));
        sale.SetField("ROW_INFOSTR", Variant(base + "_" + text0(Rows, {"Id"})));
        sale.Post();
    }
    Rows.first();
    if (sale.Records().empty()) return true;
    // A document has one sale at the server, under the document's key; its
    // request is written to the journal before it is sent. A receipt of no
    // document holds only what it sells.
    const std::string key = "S:" + base + "_" + std::to_string(IdDoc) + ":" + (IsReturn ? "1" : "0");
    const std::string books = key + ":" + saleDigest(sale.Records());
    const TBsBooking booking{.Object = sale.ObjectName(),
                             .Method = "Apply",
                             .Records = sale.Records(),
                             .Books = books,
                             .Key = IdDoc > 0 ? key : books,
                             .KeepsKey = IdDoc > 0,
                             .IdDoc = IdDoc};
    TBsBooked r = BookAtBonusServer(booking, true);
    if (r.Was == TBsBooked::From::TakingBack) {
        // The document's earlier sale was being taken back and the server
        // never answered: its cancel goes again first.
        if (!CancelSale(r.RequestId, IdDoc)) return false;
        r = BookAtBonusServer(booking, true);
    }
    if (r.Was == TBsBooked::From::Held && IdDoc > 0) {
        // An earlier sale of the document with other rows or bonus was sent
        // and its answer never came, so its receipt never printed. Sent
        // again, the server says whether it has it; if it has, it is taken
        // back before this one goes.
        const TBsBooked earlier = SendWaiting(key, true);
        if (earlier.Was == TBsBooked::From::Held) {
            ShowError(earlier.Answer.ErrorCode != 0 ? earlier.Answer.ErrorMessage
                                                    : std::string("По этому документу уже зарегистрирована продажа на "
                                                                  "сервере бонусной системы"));
            return false;
        }
        if (earlier.Answer.ErrorCode < 0) {
            ShowError(earlier.Answer.ErrorMessage);
            return false;
        }
        if (earlier.Answer.ErrorCode == 0 && !CancelSale(earlier.RequestId, IdDoc)) return false;
        r = BookAtBonusServer(booking, true);
    }
    if (r.Was == TBsBooked::From::Held) {
        ShowError("По этому документу уже зарегистрирована продажа на сервере бонусной системы");
        return false;
    }
    if (r.Answer.ErrorCode != 0) {
        ShowError(r.Answer.ErrorMessage);
        return false;
    }
    // The receipt not printed yet says what the server accrued, not the
    // dialog's estimate (its rounding may differ from the programme's).
    const bool block = !IsReturn && BlockWritten && PrintBonusInfo;
    auto printAccrued = [&](const Variant& Accrued) {
        if (!Accrued.isEmpty())
            ReportVariables().Set("KKM_CHECK_HEADER_STRING",
                                  Variant(BonusSaleBlock(BlockAvailable, BlockSpent, Accrued.toMoney())));
    };
    // A sale that stood already was registered by an earlier payment of the
    // document: this receipt's failure does not take it back. What it
    // accrued is read back from the server.
    if (r.Was == TBsBooked::From::Booked) {
        if (block) {
            if (!clients_->saleInfo) clients_->saleInfo = std::make_unique<TSaleInfo>();
            TSaleInfo& info = *clients_->saleInfo;
            info.Open(base + "_" + std::to_string(IdDoc));
            if (info.ErrorCode() == 0 && !info.Eof()) printAccrued(info.GetField("TITLE_SUMMABONUSIN"));
        }
        return true;
    }
    if (block && !r.Answer.Records.empty() && BsHasField(r.Answer.Records.front(), "ACCRUED"))
        printAccrued(BsField(r.Answer.Records.front(), "ACCRUED"));
    registeredSale_ = r.RequestId;
    registeredDoc_ = IdDoc;
    return true;
}

bool TcsQuaxelBonus::CancelSale() {
    if (registeredSale_.empty()) return true;
    return CancelSale(std::exchange(registeredSale_, {}), registeredDoc_);
}

bool TcsQuaxelBonus::CancelSale(const std::string& Id, int IdDoc) {
    auto failed = [&](const std::string& why) {
        const std::string text =
            "Не удалось отменить продажу на сервере бонусной системы: " + why + ". Отмените ее вручную";
        ShowError(text);
        if (LogDocAction) LogDocAction(IdDoc, text);
        return false;
    };
    // Written down before the cancel is sent: a cancel whose answer never
    // comes leaves the sale as being taken back, and the document's next
    // sale sends the cancel again first.
    try {
        BookingBeingGivenBack(Id);
    } catch (const std::exception& e) {
        return failed(e.what());
    }
    TSaleEditor& sale = SaleEditor();
    sale.Cancel(Id);
    try {
        if (sale.ErrorCode() == 0) BookingGivenBack(Id);
        else if (sale.ErrorCode() > 0) BookingStands(Id);
    } catch (const std::exception& e) {
        // The server's answer stands; a cancel sent again is answered alike.
        ReportError("TcsQuaxelBonus", "CancelSale", e.what(), false);
    }
    if (sale.ErrorCode() == 0) return true;
    return failed(sale.ErrorMessage());
}

bool TcsQuaxelBonus::MakeManualOper(int ACardId, int, int InfoA, int InfoB, Currency Purchases, Currency Bonus) {
    // The local tables keep no history of a card: nothing could be done.
    if (LocalMode) {
        ShowError("Ручные операции в локальном режиме не поддерживаются");
        return false;
    }
    TManualOper& op = ManualOper();
    op.Clear();
    op.Insert();
    op.SetField("DATEDOC", Variant::date(TDateTime::now(), DatePart::DateTime));
    op.SetField("OPERTYPE", Variant(1));
    op.SetField("CARD_Id", Variant(ACardId));
    op.SetField("SUMMABONUS", Variant(Bonus));
    op.SetField("SUMMAPURCHASES", Variant(Purchases));
    op.SetField("TRADE_CODE", Variant(std::to_string(TradeCode)));
    op.SetField("TRADE_NAME", Variant(TradeName));
    op.SetField("OPERATORNAME", Variant(OperatorName));
    op.SetField("COMPUTERNAME", Variant(ComputerName));
    op.SetField("INFOSTR", Variant(std::to_string(InfoA) + "_" + std::to_string(InfoB)));
    op.Post();
    // What it books: this database's card and the two sums. An operation
    // whose answer was lost waits under it, and running it again sends that
    // request again, which the server books once.
    const std::string books = "M:" + std::to_string(MainShop ? MainShop->IdOwnerBase : 0) + ":" +
                              std::to_string(ACardId) + ":" + Bonus.toFixed(4) + ":" + Purchases.toFixed(4);
    const TBsBooked r = BookAtBonusServer(
        {.Object = op.ObjectName(), .Method = "Apply", .Records = op.Records(), .Books = books, .Key = books});
    if (r.Answer.ErrorCode != 0) {
        ShowError(r.Answer.ErrorCode == kBsNoAnswer
                      ? r.Answer.ErrorMessage + ".\nОперация могла быть выполнена. Выполните ее еще раз: дважды она не "
                                                "будет выполнена"
                      : r.Answer.ErrorMessage);
        return false;
    }
    if (r.Was == TBsBooked::From::Waiting && r.Answer.Repeated)
        ShowInfo("Операция по карте " + std::to_string(ACardId) +
                 " была выполнена раньше (ответ сервера тогда не был получен); повторно она не выполнена");
    return true;
}

bool TcsQuaxelBonus::AskReturn(qx::db::DataSet& Rows) {
    ReportVariables().Set("KKM_CHECK_HEADER_STRING", Variant(std::string()));
    BlockWritten = false;
    if (!Active) SetActive(true);
    CardCode.clear();
    CardId = -1;
    // Nothing of a sale is kept in the local tables: a return there gives
    // nothing back and writes nothing off.
    if (LocalMode) {
        ReturnBonusIn = ReturnBonusUsed = {};
        CardAccepted = false;
        return true;
    }
    std::vector<TBonusReturnRow> rows;
    Currency sum;
    int idDocBack = 0;
    if (Rows.active()) {
        Rows.disableControls();
        struct Enable {
            qx::db::DataSet& d;
            ~Enable() { d.enableControls(); }
        } enable{Rows};
        for (Rows.first(); !Rows.eof(); Rows.next()) {
            TBonusReturnRow r;
            r.IdRow = static_cast<int>(money0(Rows, "Id").wholePart());
            r.IdDocBack = static_cast<int>(money0(Rows, "IdDocBack").wholePart());
            r.Code = text0(Rows, {"Code", "CodeLabel", "Label_Code"});
            r.Cena = money0(Rows, "Cena");
            r.Cena_R = money0(Rows, "Cena_R");
            r.Summa = money0(Rows, "Summa");
            r.Summa_Nac = money0(Rows, "Summa_Nac");
            r.Quantity = money0(Rows, "Kol");
            sum += r.Summa;
            idDocBack = r.IdDocBack;
            rows.push_back(r);
        }
        Rows.first();
    }
    auto dialog = qx::ui::makeForm<TfrmBonusReturn>(*this);
    const Variant base = ReportVariables().Get("IdOwnerBase");
    dialog->pcFilial->SetIdValue(base.isEmpty() ? 0 : static_cast<int>(base.asIntOr(0)));
    dialog->SetSummaReturn(sum);
    dialog->ReturnRows = std::move(rows);
    if (idDocBack > 0) dialog->edtNCheck->setText(std::to_string(idDocBack));
    dialog->btnOk->setVisible(false);
    return dialog->showModal() == qx::ui::mr::Ok;
}

void TcsQuaxelBonus::ShowCardEditor() { ShowBonusCardEditor(); }

void TcsQuaxelBonus::ShowCardList() { ShowBonusCardList(); }


TcsQuaxelBonus* WorkstationBonus() { return bonusSource ? bonusSource() : nullptr; }

void SetWorkstationBonusSource(TcsQuaxelBonus* (*Source)()) { bonusSource = Source; }

namespace {

void freeCertDialog(TfrmQuaxelSaleCert* f) {
    if (f) f->free();
}

void setConst(const char* Name, const Variant& Value) {
    if (MainShop) MainShop->SetConst(Name, Value);
}

std::string databaseName() { return MainShop ? MainShop->DatabaseName() : std::string("RADerovi"); }

constexpr const char* kInsertMove =
    "Insert into BONUS_CERTMOVES(Id,DATEDOC,DATEDOCSYS,OPERTYPE,IDTRADINGOBJECT,IDCERT,SUMMA,IdDoc)"
    "values (Gen_Id(BONUS_CERTMOVES,1),current_timestamp,current_timestamp,:OPERTYPE,:IDTRADINGOBJECT,:IDCERT,:SUMMA,"
    ":IdDoc)";

// Without the workstation's equipment there is no certificate object to
// ask: the same answer as a server that cannot be reached.
constexpr const char* kNoBonusServer = "Сервер подарочных сертификатов не подключен";

TcsQuaxelSaleCert* (*saleCertSource)() = nullptr;

std::string freshKey() {
    unsigned char raw[8];
    RAND_bytes(raw, sizeof raw);
    std::string hex;
    char two[3];
    for (unsigned char c : raw) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

} // namespace

TcsQuaxelSaleCert::TcsQuaxelSaleCert() : dialog_(nullptr, freeCertDialog) {}

TcsQuaxelSaleCert::~TcsQuaxelSaleCert() = default;

void TcsQuaxelSaleCert::SetActive(bool Value) {
    if (Value == Active) return;
    if (Value) {
        dialog_.reset(new TfrmQuaxelSaleCert(*this));
        dialog_->created();
        if (!UseLocalData) {
            CertInfo();
            MoveEditor();
        }
    } else {
        dialog_.reset();
        certInfo_.reset();
        moves_.reset();
    }
    Active = Value;
}

TCertInfoByBarCode& TcsQuaxelSaleCert::CertInfo() {
    if (!certInfo_) certInfo_ = std::make_unique<TCertInfoByBarCode>();
    return *certInfo_;
}

TCertMoveEditor& TcsQuaxelSaleCert::MoveEditor() {
    if (!moves_) moves_ = std::make_unique<TCertMoveEditor>();
    return *moves_;
}

void TcsQuaxelSaleCert::reset() {
    CertId = -1;
    CertCode.clear();
    CertBarCode.clear();
    ClearCertificates();
}

void TcsQuaxelSaleCert::AddCertificate(int Id, const std::string& Code, const std::string& BarCode, Currency Rest,
                                       Currency PaySum) {
    if (!FewPays) ClearCertificates();
    for (const TcsCertObject& c : certificates_)
        if (c.Id == Id) return;
    certificates_.push_back({Code, BarCode, Id, Rest, PaySum < Currency() ? Currency() : PaySum});
}

Currency TcsQuaxelSaleCert::CertificatesRest() const {
    Currency sum;
    for (const TcsCertObject& c : certificates_) sum += c.Rest;
    return sum;
}

void TcsQuaxelSaleCert::writeUserAction(int IdDoc, const std::string& Prim, const std::string& Table, int IdAction) {
    if (MainShop && MainShop->User) MainShop->User->WriteDocAction(0, IdDoc, IdAction, Table, Prim, 0);
}

void TcsQuaxelSaleCert::WriteCertAction(int IdDoc, int KindOper, int ErrorCode, Currency Summa,
                                        const std::string& BarCode, const std::string& Code) {
    ExecStatement(databaseName(),
                  "Insert into BONUSCERTACTION(Id,RecordColor,IdDoc,DateAction,KindOper,Summa,ErrorCode,Code,BarCode)"
                  "values (Gen_Id(BONUSCERTACTION,1),:RecordColor,:IdDoc,current_timestamp,:KindOper,:Summa,:ErrorCode,"
                  ":Code,:BarCode)",
                  {{"RecordColor", Variant(std::string(ErrorCode != 0 ? "255255000" : ""))},
                   {"IdDoc", Variant(IdDoc)},
                   {"KindOper", Variant(KindOper)},
                   {"Summa", Variant(Summa)},
                   {"ErrorCode", Variant(ErrorCode)},
                   {"Code", Variant(StrLeft(Code, 20))},
                   {"BarCode", Variant(StrLeft(BarCode, 20))}});
}

bool TcsQuaxelSaleCert::ShowCertificateInfo() {
    if (!Active) SetActive(true);
    dialog_->SetMode(2);
    reset();
    const bool ok = dialog_->showModal() == qx::ui::mr::Ok && CertId > 0;
    reset();
    return ok;
}

int TcsQuaxelSaleCert::GetStateByBarCode(const std::string& BarCode) {
    if (!Active) SetActive(true);
    dialog_->SetMode(2);
    reset();
    std::string code = BarCode;
    dialog_->BarCodeEvent(code);
    const int state = CertId > 0 ? dialog_->ShownState() : -1;
    reset();
    return state;
}

int TcsQuaxelSaleCert::registerSale(Currency Summa) {
    const Currency amount = SaleFullSumma ? dialog_->Summa() : Summa;
    if (UseLocalData) {
        // The dialog found the certificate ready for sale, but another
        // workstation may have sold it since, or taken payments by it: the
        // sale is written under the certificate's row lock, while it is
        // still ready, or not at all.
        try {
            if (!MainShop) throw std::runtime_error("нет соединения с базой данных");
            TqxSqlConnection& conn = MainShop->Connection();
            OwnGlobalTransaction t(conn);
            qx::db::Transaction& tx = conn.Transaction(conn.GlobalTransDesc.TransactionID);
            RequireLockedState(conn, {.Table = "BONUS_CERT",
                                      .KeyColumn = "ID",
                                      .Key = qx::db::Value(CertId),
                                      .Columns = "CERTSTATE",
                                      .Allows = [](const TSelectedRows& R) {
                                          return !R.Empty() && R.First("CERTSTATE").asIntOr(0) == 1;
                                      },
                                      .Refusal = "сертификат № " + CertCode + " не готов к продаже",
                                      .Busy = "сертификат № " + CertCode + " продается на другой рабочей станции"});
            qx::db::Statement ins(conn.Attachment(), kInsertMove);
            ins.set("OPERTYPE", qx::db::Value(2));
            ins.set("IDTRADINGOBJECT", qx::db::Value(Branch.IdBranch));
            ins.set("IDCERT", qx::db::Value(CertId));
            ins.set("SUMMA", qx::db::Value(amount));
            ins.set("IdDoc", qx::db::Value());
            ins.execute(tx);
            t.commit();
        } catch (const std::exception& e) {
            ShowError(std::string("Продажа сертификата не прошла: ") + e.what());
            return 2;
        }
        writeUserAction(CertId, "Продажа сертификата", "BONUS_CERT", 1);
        return 0;
    }
    TCertMoveEditor& m = MoveEditor();
    m.Clear();
    m.Insert();
    m.SetField("DATEDOC", Variant::date(TDateTime::now(), DatePart::DateTime));
    m.SetField("OPERTYPE", Variant(2));
    m.SetField("CERT_ID", Variant(CertId));
    m.SetField("TRADE_CODE", Variant(std::to_string(Branch.IdBranch)));
    m.SetField("TRADE_NAME", Variant(Branch.BranchName));
    m.SetField("SUMMA", Variant(amount));
    m.Post();
    // Sold once: the certificate with its sum (a sale tried again after a
    // lost answer is the same request).
    m.Apply("C:2:" + std::to_string(MainShop ? MainShop->IdOwnerBase : 0) + ":" + std::to_string(CertId) + "=" +
            amount.toFixed(4));
    writeUserAction(CertId, "Продажа сертификата. " + m.ErrorMessage(), "BONUS_CERT", 1);
    if (m.ErrorCode() == kBsNoAnswer) {
        // Not "cancelled": the server may have sold it.
        ShowError(m.ErrorMessage() + ".\nПродажа сертификата могла пройти. Проверьте состояние сертификата: если он не "
                                     "продан, повторите продажу");
        return kCertSaleUnanswered;
    }
    if (m.ErrorCode() != 0) {
        ShowError(m.ErrorMessage());
        return m.ErrorCode();
    }
    return 0;
}

int TcsQuaxelSaleCert::RegisterSale(Currency Summa) {
    if (!Active) SetActive(true);
    dialog_->SetMode(1);
    dialog_->PaySum = dialog_->CheckSum = Summa;
    reset();
    setConst("BONUS_CERTBARCODE", Variant(std::string()));
    int result = -1;
    if (dialog_->showModal() == qx::ui::mr::Ok && CertId > 0) {
        const std::string read = CertBarCode;
        result = registerSale(Summa);
        if (result == 0 && !UseLocalData) setConst("BONUS_CERTBARCODE", Variant(read));
    }
    reset();
    return result;
}

int TcsQuaxelSaleCert::RegisterSaleByBarCode(const std::string& BarCode, Currency Summa) {
    if (!Active) SetActive(true);
    dialog_->SetMode(1);
    dialog_->PaySum = dialog_->CheckSum = Summa;
    reset();
    std::string code = BarCode;
    dialog_->BarCodeEvent(code);
    const int result = Confirmed && CertId > 0 ? registerSale(Summa) : -1;
    reset();
    return result;
}

bool TcsQuaxelSaleCert::AskPayment(Currency& PaySum, Currency CheckSum) {
    if (!Active) SetActive(true);
    dialog_->PaySum = dialog_->CheckSum = CheckSum;
    dialog_->SetMode(0);
    reset();
    // The list's key stays until its payment went through: a payment whose
    // answer was lost, asked again, is the same request and charges the
    // certificates once.
    if (dialog_->showModal() == qx::ui::mr::Ok && CertId > 0) {
        PaySum = dialog_->PaySum;
        Confirmed = true;
        return true;
    }
    CertCode.clear();
    CertBarCode.clear();
    PaySum = {};
    Confirmed = false;
    return false;
}

int TcsQuaxelSaleCert::PayBySaleCert(int IdDoc, int IdOwnerBase, bool RepeatConfirmed) {
    setConst("BONUS_CERTBARCODE", Variant(std::string()));
    setConst("BONUS_CERTBARCODES", Variant(std::string()));
    if (CertId < 1 || certificates_.empty()) return 1;
    if (IdDoc > 0) writeUserAction(IdDoc, "Оплата сертификатом", "MAIN", 16);
    std::string barCodes;
    if (UseLocalData) {
        // The receipt's certificates are one payment: all moves or none.
        try {
            if (!MainShop) throw std::runtime_error("нет соединения с базой данных");
            TqxSqlConnection& conn = MainShop->Connection();
            OwnGlobalTransaction t(conn);
            qx::db::Transaction& tx = conn.Transaction(conn.GlobalTransDesc.TransactionID);
            Charged charged{.IdDoc = IdDoc, .Certificates = certificates_};
            for (const TcsCertObject& c : certificates_) {
                // Every charge of a certificate is written under its row's
                // lock, so what the document holds of it is read as it
                // stands when this one writes.
                RequireLockedState(conn, {.Table = "BONUS_CERT",
                                          .KeyColumn = "ID",
                                          .Key = qx::db::Value(c.Id),
                                          .Columns = "CERTSTATE",
                                          .Allows = {},
                                          .Refusal = "сертификат № " + c.Code + " не найден",
                                          .Busy = "сертификат № " + c.Code +
                                                  " принимается в оплату на другой рабочей станции"});
                if (IdDoc > 0) {
                    qx::db::Statement paid(conn.Attachment(), "SELECT ID FROM BONUS_CERTMOVES WHERE IDDOC = :IdDoc AND "
                                                              "IDCERT = :IdCert AND OPERTYPE = 3");
                    paid.set("IdDoc", qx::db::Value(IdDoc));
                    paid.set("IdCert", qx::db::Value(c.Id));
                    if (paid.selectSingleton(tx)) {
                        if (!RepeatConfirmed)
                            throw TStateRefused("сертификат № " + c.Code + " уже принят в оплату этого документа");
                        // The charge that stands is this payment's; an
                        // earlier payment made it, and only what this one
                        // charges goes back if its receipt fails.
                        barCodes += "," + c.BarCode;
                        continue;
                    }
                }
                qx::db::Statement ins(conn.Attachment(), std::string(kInsertMove) + " RETURNING ID");
                ins.set("OPERTYPE", qx::db::Value(3));
                ins.set("IDTRADINGOBJECT", qx::db::Value(Branch.IdBranch));
                ins.set("IDCERT", qx::db::Value(c.Id));
                ins.set("SUMMA", qx::db::Value(c.PaySum));
                ins.set("IdDoc", qx::db::Value(IdDoc));
                ins.execute(tx);
                charged.Moves.push_back(ins.outputRow().at(0).asInt64());
                barCodes += "," + c.BarCode;
            }
            if (StepProbe) StepProbe("charged");
            t.commit();
            if (!charged.Moves.empty()) charged_ = std::move(charged);
        } catch (const std::exception& e) {
            ShowError(std::string("Оплата сертификатом не прошла: ") + e.what());
            return 2;
        }
        setConst("BONUS_CERTBARCODES", Variant(barCodes));
        return 0;
    }
    // On the server too: one request for every certificate of the receipt,
    // applied whole or refused whole. Its id is what it pays: the document
    // and each certificate with its sum; a receipt of no document pays under
    // its payment list's own key, so that only its own tries are one.
    TCertMoveEditor& m = MoveEditor();
    m.Clear();
    const std::string doc = std::to_string(IdOwnerBase) + "_" + std::to_string(IdDoc);
    std::string what;
    for (const TcsCertObject& c : certificates_) {
        m.Insert();
        m.SetField("DATEDOC", Variant::date(TDateTime::now(), DatePart::DateTime));
        m.SetField("OPERTYPE", Variant(3));
        m.SetField("CERT_ID", Variant(c.Id));
        m.SetField("TRADE_CODE", Variant(std::to_string(Branch.IdBranch)));
        m.SetField("TRADE_NAME", Variant(Branch.BranchName));
        m.SetField("SUMMA", Variant(c.PaySum));
        m.SetField("INFOSTR", Variant(doc));
        m.Post();
        what += (what.empty() ? "" : ",") + std::to_string(c.Id) + "=" + c.PaySum.toFixed(4);
    }
    // The same list paid again (its answer was lost) is the same request,
    // also after a restart (this workstation's request of that list still
    // waiting); another list is a payment of its own.
    if (IdDoc <= 0 && (listKey_.empty() || listBooks_ != what)) {
        const std::string prefix = "C:3:" + doc + ":";
        std::string waiting;
        try {
            waiting = WaitingKeyOf(prefix + what, prefix);
        } catch (const std::exception& e) {
            ReportError("TcsQuaxelSaleCert", "PayBySaleCert", e.what(), false);
        }
        listKey_ = waiting.empty() ? freshKey() : waiting.substr(prefix.size());
    }
    listBooks_ = what;
    const std::string key = IdDoc > 0 ? "C:3:" + doc : "C:3:" + doc + ":" + listKey_;
    const TBsBooking booking{.Object = m.ObjectName(),
                             .Method = "Apply",
                             .Records = m.Records(),
                             .Books = "C:3:" + doc + ":" + what,
                             .Key = key,
                             .KeepsKey = true,
                             .IdDoc = IdDoc};
    TBsBooked r = BookAtBonusServer(booking, RepeatConfirmed || IdDoc <= 0);
    if (r.Was == TBsBooked::From::TakingBack) {
        // The document's earlier payment was being taken back and the server
        // never answered: its cancel goes again (the same request) first.
        if (const int refused = finishGivingBack(IdDoc, r.RequestId, r.HeldBooks); refused != 0) return refused;
        r = BookAtBonusServer(booking, true);
    }
    for (const TcsCertObject& c : certificates_) barCodes += "," + c.BarCode;
    if (r.Was == TBsBooked::From::Held) {
        ShowError(r.HeldBooks.rfind("C:3:" + doc + ":", 0) == 0 && r.HeldBooks != "C:3:" + doc + ":" + what &&
                          RepeatConfirmed
                      ? std::string("По этому документу уже зарегистрирована оплата другими сертификатами. Отмените "
                                    "ее, чтобы оплатить документ иначе")
                      : std::string("Оплата сертификатом по этому документу уже регистрируется на сервере подарочных "
                                    "сертификатов с другой рабочей станции"));
        return kBsConflict;
    }
    const int code = r.Answer.ErrorCode;
    if (code > 0) ReportError("TcsQuaxelSaleCert", "PayBySaleCert", r.Answer.ErrorMessage, false);
    // A payment that stood already is logged once, when it was made.
    if (r.Was != TBsBooked::From::Booked)
        for (const TcsCertObject& c : certificates_) {
            try {
                WriteCertAction(IdDoc, 1, code, c.PaySum, c.BarCode, c.Code);
            } catch (const std::exception& e) {
                ReportError("TcsQuaxelSaleCert", "WriteCertAction", e.what(), false);
            }
        }
    setConst("BONUS_CERTBARCODES", Variant(barCodes));
    if (code != 0) {
        ShowError(code == kBsNoAnswer ? r.Answer.ErrorMessage +
                                            ".\nОплата могла пройти. Повторите ее: сертификат не будет списан дважды"
                                      : r.Answer.ErrorMessage);
        return code;
    }
    // A payment that stood already was made by an earlier one: this one
    // gives back only what it booked itself (or sent again for an earlier
    // try that never got its answer, so never had its receipt).
    if (r.Was != TBsBooked::From::Booked)
        charged_ = Charged{.IdDoc = IdDoc, .RequestId = r.RequestId, .Certificates = certificates_};
    // A receipt of no document paid: the next payment is another one.
    listKey_.clear();
    listBooks_.clear();
    setConst("BONUS_CERTBARCODE", Variant(CertBarCode));
    return 0;
}

TcsQuaxelSaleCert::TDocumentPaid TcsQuaxelSaleCert::DocumentPaid(int IdDoc, int IdOwnerBase) {
    TDocumentPaid paid;
    if (IdDoc <= 0 || !MainShop) return paid;
    const TSqlParamValues doc{{"IdDoc", qx::db::Value(IdDoc)}};
    if (UseLocalData) {
        paid.Net = SelectOneValue(databaseName(),
                                  "SELECT COALESCE(SUM(SUMMA), 0) FROM BONUS_CERTMOVES WHERE IDDOC = :IdDoc AND OPERTYPE = 3",
                                  doc)
                       .toMoney();
        return paid;
    }
    // Payments less what went back, of the moves that went through.
    paid.Net = SelectOneValue(databaseName(),
                              "SELECT COALESCE(SUM(CASE WHEN KindOper = 1 THEN Summa ELSE -Summa END), 0) FROM "
                              "BONUSCERTACTION WHERE IdDoc = :IdDoc AND ErrorCode = 0 AND KindOper IN (1, 2)",
                              doc)
                   .toMoney();
    paid.Waiting = BookingHolding("C:3:" + std::to_string(IdOwnerBase) + "_" + std::to_string(IdDoc)).State ==
                   TBsHolding::Waiting;
    return paid;
}

bool TcsQuaxelSaleCert::GiveBackPayment() {
    if (!charged_) return true;
    const Charged c = std::move(*charged_);
    charged_.reset();
    Currency sum;
    for (const TcsCertObject& x : c.Certificates) sum += x.PaySum;
    auto manually = [&](const std::string& why) {
        const std::string text = "Верните оплату сертификатом вручную: " + sum.toFixed(2) + " (" + why + ")";
        ShowError(text);
        if (c.IdDoc > 0) writeUserAction(c.IdDoc, text, "MAIN", 16);
        return false;
    };
    if (UseLocalData) {
        try {
            if (!MainShop) throw std::runtime_error("нет соединения с базой данных");
            TqxSqlConnection& conn = MainShop->Connection();
            OwnGlobalTransaction t(conn);
            qx::db::Transaction& tx = conn.Transaction(conn.GlobalTransDesc.TransactionID);
            // The database gives each certificate its sum back.
            for (std::int64_t id : c.Moves) {
                qx::db::Statement del(conn.Attachment(), "DELETE FROM BONUS_CERTMOVES WHERE ID = :Id AND OPERTYPE = 3");
                del.set("Id", qx::db::Value(id));
                RetryOnLockConflict([&] { return del.execute(tx); });
            }
            t.commit();
        } catch (const std::exception& e) {
            return manually(e.what());
        }
        if (c.IdDoc > 0) writeUserAction(c.IdDoc, "Оплата сертификатом возвращена: " + sum.toFixed(2), "MAIN", 16);
        return true;
    }
    // Written down before the cancel is sent: a cancel whose answer never
    // comes leaves the payment as being taken back, and the next payment of
    // the document sends the cancel again before it pays, rather than
    // taking the payment for one that stands.
    try {
        BookingBeingGivenBack(c.RequestId);
    } catch (const std::exception& e) {
        return manually(e.what());
    }
    TCertMoveEditor& m = MoveEditor();
    m.Cancel(c.RequestId);
    if (m.ErrorCode() > 0) {
        // Refused by the server: the payment stands.
        try {
            BookingStands(c.RequestId);
        } catch (const std::exception& e) {
            ReportError("TcsQuaxelSaleCert", "GiveBackPayment", e.what(), false);
        }
        return manually(m.ErrorMessage());
    }
    if (m.ErrorCode() != 0) {
        // Whether it went back is not known: nobody gives it back by hand
        // on a guess, and the document's next payment sends the cancel again.
        const std::string text = "Возврат оплаты сертификатом " + sum.toFixed(2) +
                                 " не подтвержден сервером подарочных сертификатов (" + m.ErrorMessage() +
                                 "). Проверьте остаток сертификата: при следующей оплате документа возврат будет "
                                 "отправлен снова";
        ShowError(text);
        if (c.IdDoc > 0) writeUserAction(c.IdDoc, text, "MAIN", 16);
        return false;
    }
    try {
        BookingGivenBack(c.RequestId);
        for (const TcsCertObject& x : c.Certificates) WriteCertAction(c.IdDoc, 2, 0, x.PaySum, x.BarCode, x.Code);
    } catch (const std::exception& e) {
        ReportError("TcsQuaxelSaleCert", "GiveBackPayment", e.what(), false);
    }
    if (c.IdDoc > 0) writeUserAction(c.IdDoc, "Оплата сертификатом возвращена: " + sum.toFixed(2), "MAIN", 16);
    return true;
}

int TcsQuaxelSaleCert::finishGivingBack(int IdDoc, const std::string& RequestId, const std::string& Books) {
    TCertMoveEditor& m = MoveEditor();
    m.Cancel(RequestId);
    if (m.ErrorCode() != 0) {
        ShowError("Возврат прежней оплаты сертификатом по документу не подтвержден сервером подарочных сертификатов: " +
                  m.ErrorMessage());
        return m.ErrorCode();
    }
    try {
        BookingGivenBack(RequestId);
        // What it paid, from what it booked ("C:3:<base>_<doc>:<id>=<sum>,...").
        const size_t at = Books.find(':', Books.find('_'));
        for (const std::string& part : SplitText(at == std::string::npos ? std::string() : Books.substr(at + 1), ','))
            if (const size_t eq = part.find('='); eq != std::string::npos)
                WriteCertAction(IdDoc, 2, 0, Currency::parse(part.substr(eq + 1)).value_or(Currency()), "", "");
    } catch (const std::exception& e) {
        ReportError("TcsQuaxelSaleCert", "finishGivingBack", e.what(), false);
    }
    if (IdDoc > 0) writeUserAction(IdDoc, "Оплата сертификатом возвращена по повторному запросу", "MAIN", 16);
    return 0;
}

int TcsQuaxelSaleCert::ReturnBySaleCert() {
    ShowWarning("Возврат по сертификату не возможен");
    // The payment dialog refuses the pay kind: nothing went back.
    return 1;
}

TcsQuaxelSaleCert* WorkstationSaleCert() { return saleCertSource ? saleCertSource() : nullptr; }

void SetWorkstationSaleCertSource(TcsQuaxelSaleCert* (*Source)()) { saleCertSource = Source; }

namespace {

struct QuaxelBonusFunctions : qx::script::Module {
    explicit QuaxelBonusFunctions(qx::script::Unit& u) {
        using Args = std::vector<Variant>;
        u.setOwnerMark(this);
        // Without the workstation's equipment there is no certificate object
        // to ask: the same answer as a server that cannot be reached.
        auto cert = []() -> TcsQuaxelSaleCert* {
            TcsQuaxelSaleCert* c = WorkstationSaleCert();
            if (!c) ShowError(kNoBonusServer);
            return c;
        };
        u.addFunction(
            "function QuaxelBonusCertRegistration(ASumma : Currency) : Integer",
            [cert](const Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                TcsQuaxelSaleCert* c = cert();
                return Variant(c ? c->RegisterSale(a.at(0).toMoney()) : -1);
            },
            "QuaxelBonus", "Продажа подарочного сертификата");
        u.addFunction(
            "function QuaxelBonusCertRegistrationByBarcode(Barcode : String;ASumma : Currency) : Integer",
            [cert](const Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                TcsQuaxelSaleCert* c = cert();
                return Variant(c ? c->RegisterSaleByBarCode(qx::script::toText(a.at(0)), a.at(1).toMoney()) : -1);
            },
            "QuaxelBonus", "Продажа подарочного сертификата без ввода ШК");
        u.addFunction(
            "function QuaxelBonusCertGetStateByBarCode(Barcode : String) : Integer",
            [cert](const Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                TcsQuaxelSaleCert* c = cert();
                return Variant(c ? c->GetStateByBarCode(qx::script::toText(a.at(0))) : -1);
            },
            "QuaxelBonus",
            "Проверка состояния подарочного сертификата (0-создан,1-готов для продажи,2-продан,3-погашен)");
        u.addFunction(
            "function QuaxelBonusCertCheck : Boolean",
            [cert](const Variant&, const qx::script::ClassInfo*, const std::string&, Args&) {
                TcsQuaxelSaleCert* c = cert();
                return Variant(c ? c->ShowCertificateInfo() : false);
            },
            "QuaxelBonus", "Вывод информации о подарочном сертификате");
    }
};

} // namespace

void RegisterQuaxelBonusScriptFunctions() {
    qx::script::registerModuleClass("TQuaxelBonusFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<QuaxelBonusFunctions>(u); });
}

void ReadBonusSettings(TcsCommonSetting& S, TcsQuaxelBonus& Bonus, TcsQuaxelSaleCert& Cert) {
    const std::string_view s = "КВАКСЕЛ_БОНУС";
    Cert.UseLocalData = S.ReadBool(s, "CERTUSELOCALDATA", false, "ПС. Сертификаты хранятся в локальной базе");
    Cert.ManualInput = S.ReadBool(s, "CERTMANUALINPUTCODE", false, "ПС. Ручной ввод номера сертификата");
    Cert.PayFullSumma = S.ReadBool(s, "CERTPAYFULLSUMMA", true, "ПС. Сертификат погашается полностью");
    Cert.SaleFullSumma =
        S.ReadBool(s, "CERTSALEFULLSUMMA", true, "ПС. Сертификат продается только по номинальной сумме");
    Cert.FewPays = S.ReadBool(s, "CERTFEWPAYS", false, "ПС. Оплатита несколькими сертификатами");
    Cert.OfflineBehaviour = S.ReadChoice(
        s, "CERTWORKOFFLINE",
        "Запрет;Проверка прав доступа (запрос пароля) на продолжение оплаты;Продолжение регистрации оплаты чека;", 0,
        "ПС. Поведение при отсутствии связи с сервером");
    Cert.CodeControl = S.ReadChoice(
        s, "CERTCHECKCODE",
        "Не требуется подтверждения номера;Показать номер сертификата + Ввод номера;Скрыть номер сертификата + Ввод номера;",
        0, "ПС. Контроль номера сертификата");
    Bonus.PrintBonusInfo = S.ReadBool(s, "PRINTBONUSINFO", true, "Печатать информацию о бонусах в чеке");
    std::string field;
    S.ReadString(s, "woBonusFieldName", field, "",
                 "Название поля в карточке товара - признака того, что на товар не начисляются бонусы");
    Bonus.NoBonusFieldName = field.empty() ? std::string() : "Label_" + field;
    Bonus.BonusRoundDigits =
        S.ReadInteger(s, "BonusRoundRules", 0, "Точность суммы начисляемых бонусов (знаков после запятой)");
    Bonus.UseTradeCode = S.ReadBool(s, "isUseTradeCode", false, "Передавать код филиала при проверке карты");
    const std::string_view reports = "TableName=LISTREPORTS;FieldId=Id;FieldName=Name;OrderBy=NAME;FILTERTEXT=NAME <> ''";
    Bonus.IdReportByCardPrint = S.ReadTableValue(s, "IdReportByCardPrint", reports, 0, "Шаблон отчета по карте (Печать)");
    Bonus.IdReportByCard = S.ReadTableValue(s, "IdReportByCard", reports, 0, "Шаблон отчета по карте");
    Bonus.IdReportAllCards = S.ReadTableValue(s, "IdReportAllCards", reports, 0, "Шаблон отчета по всем картам");
    Bonus.IdReportAllCardsOlap =
        S.ReadTableValue(s, "IdReportAllCardsOlap", reports, 0, "Шаблон отчета по всем картам OLAP");
}
