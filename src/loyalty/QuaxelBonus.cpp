#include "loyalty/QuaxelBonus.h"

#include "core/data/ModifySettingU.h"
#include "core/data/csDialog.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"

#include <memory>
#include <vector>

void TcsQuaxelBonus::ResetSaleData() {
    CardText.clear();
    SummaUsedBonus = ReturnSummaBonusIn = ReturnSummaUsedBonus = Currency();
    IsCard = false;
}

bool TcsQuaxelBonus::RegisterSale(int, bool, int, Currency, Currency) {
    if (!Active) return true;
    ShowError("Модуль бонусов не подключен");
    return false;
}

bool TcsQuaxelBonus::ApplySale(Currency, Currency& Sum, bool& Flag) {
    Sum = Currency();
    Flag = false;
    return false;
}

bool TcsQuaxelBonus::RegisterReturn() { return false; }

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
    Bonus.WoBonusFieldName = field.empty() ? std::string() : "Label_" + field;
    Bonus.BonusRoundRules =
        S.ReadInteger(s, "BonusRoundRules", 0, "Точность суммы начисляемых бонусов (знаков после запятой)");
    Bonus.IsUseTradeCode = S.ReadBool(s, "isUseTradeCode", false, "Передавать код филиала при проверке карты");
    const std::string_view reports = "TableName=LISTREPORTS;FieldId=Id;FieldName=Name;OrderBy=NAME;FILTERTEXT=NAME <> ''";
    Bonus.IdReportByCardPrint = S.ReadTableValue(s, "IdReportByCardPrint", reports, 0, "Шаблон отчета по карте (Печать)");
    Bonus.IdReportByCard = S.ReadTableValue(s, "IdReportByCard", reports, 0, "Шаблон отчета по карте");
    Bonus.IdReportAllCards = S.ReadTableValue(s, "IdReportAllCards", reports, 0, "Шаблон отчета по всем картам");
    Bonus.IdReportAllCardsOlap =
        S.ReadTableValue(s, "IdReportAllCardsOlap", reports, 0, "Шаблон отчета по всем картам OLAP");
}
