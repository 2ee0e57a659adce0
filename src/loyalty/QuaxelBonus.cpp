#include "loyalty/QuaxelBonus.h"

#include "core/data/ModifySettingU.h"
#include "core/data/csDialog.h"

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
