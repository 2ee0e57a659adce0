#include "loyalty/QuaxelBonus.h"

#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "loyalty/BonusReturn.h"
#include "loyalty/frmQuaxelBonus.h"
#include "platform/db/DataSet.h"
#include "platform/ui/EditControls.h"
#include "ui/grids/csPanelCode.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"

#include <algorithm>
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
    const std::string id = "S:" + base + "_" + std::to_string(IdDoc) + ":" + (IsReturn ? "1" : "0") + ":" +
                           saleDigest(sale.Records());
    sale.Apply(id);
    if (sale.ErrorCode() != 0) {
        ShowError(sale.ErrorMessage());
        return false;
    }
    if (!sale.Records().empty()) {
        registeredSale_ = id;
        registeredDoc_ = IdDoc;
    }
    return true;
}

bool TcsQuaxelBonus::CancelSale() {
    if (registeredSale_.empty()) return true;
    const std::string id = std::exchange(registeredSale_, {});
    TSaleEditor& sale = SaleEditor();
    sale.Cancel(id);
    if (sale.ErrorCode() == 0) return true;
    const std::string text =
        "Не удалось отменить продажу на сервере бонусной системы: " + sale.ErrorMessage() + ". Отмените ее вручную";
    ShowError(text);
    if (LogDocAction) LogDocAction(registeredDoc_, text);
    return false;
}

bool TcsQuaxelBonus::MakeManualOper(int ACardId, int, int InfoA, int InfoB, Currency Purchases, Currency Bonus) {
    if (LocalMode) return true;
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
    op.Apply("M:" + std::to_string(InfoA) + "_" + std::to_string(InfoB) + ":" + std::to_string(ACardId));
    if (op.ErrorCode() != 0) {
        ShowError(op.ErrorMessage());
        return false;
    }
    return true;
}

bool TcsQuaxelBonus::AskReturn(qx::db::DataSet& Rows) {
    ReportVariables().Set("KKM_CHECK_HEADER_STRING", Variant(std::string()));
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

void TcsQuaxelBonus::ShowCardEditor() { ShowError("Редактор бонусных карт в этой версии программы не подключен"); }

void TcsQuaxelBonus::ShowCardList() { ShowError("Список бонусных карт в этой версии программы не подключен"); }

void TcsQuaxelBonus::ShowReports(int) { ShowError("Отчеты по бонусным картам в этой версии программы не подключены"); }

TcsQuaxelBonus* WorkstationBonus() { return bonusSource ? bonusSource() : nullptr; }

void SetWorkstationBonusSource(TcsQuaxelBonus* (*Source)()) { bonusSource = Source; }

bool TcsQuaxelSaleCert::AskCertificatePayment(Currency& Amount, Currency) {
    Amount = Currency();
    ShowError("Модуль подарочных сертификатов не подключен");
    return false;
}

int TcsQuaxelSaleCert::PayByCertificate(int, std::string& ErrorText, int, Currency) {
    ErrorText = "Модуль подарочных сертификатов не подключен";
    return 1;
}

int TcsQuaxelSaleCert::RefundByCertificate() {
    ShowWarning("Возврат по сертификату не возможен");
    return 0;
}

namespace {

// This build has no bonus server: every certificate operation ends here.
constexpr const char* kNoBonusServer = "Сервер подарочных сертификатов не подключен";

TcsQuaxelSaleCert* (*saleCertSource)() = nullptr;

} // namespace

int TcsQuaxelSaleCert::RegisterSale(Currency) {
    ShowError(kNoBonusServer);
    return -1;
}

int TcsQuaxelSaleCert::RegisterSaleByBarCode(const std::string&, Currency) {
    ShowError(kNoBonusServer);
    return -1;
}

int TcsQuaxelSaleCert::GetStateByBarCode(const std::string&) {
    ShowError(kNoBonusServer);
    return -1;
}

bool TcsQuaxelSaleCert::ShowCertificateInfo() {
    ShowError(kNoBonusServer);
    return false;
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
    Cert.CertUseLocalData = S.ReadBool(s, "CERTUSELOCALDATA", false, "ПС. Сертификаты хранятся в локальной базе");
    Cert.CertManualInputCode = S.ReadBool(s, "CERTMANUALINPUTCODE", false, "ПС. Ручной ввод номера сертификата");
    Cert.CertPayFullSumma = S.ReadBool(s, "CERTPAYFULLSUMMA", true, "ПС. Сертификат погашается полностью");
    Cert.CertSaleFullSumma =
        S.ReadBool(s, "CERTSALEFULLSUMMA", true, "ПС. Сертификат продается только по номинальной сумме");
    Cert.CertFewPays = S.ReadBool(s, "CERTFEWPAYS", false, "ПС. Оплатита несколькими сертификатами");
    Cert.CertWorkOffline = S.ReadChoice(
        s, "CERTWORKOFFLINE",
        "Запрет;Проверка прав доступа (запрос пароля) на продолжение оплаты;Продолжение регистрации оплаты чека;", 0,
        "ПС. Поведение при отсутствии связи с сервером");
    Cert.CertCheckCode = S.ReadChoice(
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
