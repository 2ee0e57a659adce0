#include "reports/SmtpSettings.h"

#include "trade/core/ShopSettingsPart.h"

namespace {

using K = TShopSettingKind;
using V = TSmtpSettings;

} // namespace

const std::vector<TShopSettingDefOf<TSmtpSettings>>& SmtpSettingTable() {
    static const std::vector<TShopSettingDefOf<TSmtpSettings>> table = {
        {"SMTP", "SMTSERVER", K::String, "", "Сервер SMTP", {}, &V::SMTSERVER},
        {"SMTP", "SMTPLOGIN", K::String, "", "Имя пользователя сервиса SMTP", {}, &V::SMTPLOGIN},
        {"SMTP", "SMTPPass", K::Password, "", "Пароль пользователя сервиса SMTP", {}, &V::SMTPPass},
        {"SMTP", "SMTPSenderName", K::String, "", "Имя отправителя сервиса SMTP", {}, &V::SMTPSenderName},
        {"SMTP", "SMTPSenderEmail", K::String, "", "Обратный адрес отправителя SMTP", {}, &V::SMTPSenderEmail},
    };
    return table;
}

void RegisterSmtpSettings() { RegisterShopSettings<TSmtpSettings>("mail server", "SMTP", SmtpSettingTable); }

const std::vector<TShopSettingDefOf<TPrintFormSettings>>& PrintFormSettingTable() {
    static const std::vector<TShopSettingDefOf<TPrintFormSettings>> table = {
        {"ПЕЧАТНЫЕ ФОРМЫ", "RightsOnModifyReport", K::Bool, "0",
         "Проверять права доступа для редактирования подготовленного отчета", {},
         &TPrintFormSettings::RightsOnModifyReport},
    };
    return table;
}

void RegisterPrintFormSettings() {
    RegisterShopSettings<TPrintFormSettings>("print forms", "ПЕЧАТНЫЕ ФОРМЫ", PrintFormSettingTable);
}
