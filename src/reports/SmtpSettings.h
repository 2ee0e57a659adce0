#pragma once

// The reports' settings among the common settings: the mail server reports
// are sent through (SMTP; the password is kept enciphered) and the right to
// edit a prepared report. Services of the business object, read with the
// common settings in their turns.
//
//   const TSmtpSettings& s = MainShop->Service<TSmtpSettings>();

#include "trade/core/ShopSettings.h"

#include <string>
#include <vector>

struct TSmtpSettings {
    std::string SMTSERVER;
    std::string SMTPLOGIN;
    std::string SMTPPass;
    std::string SMTPSenderName;
    std::string SMTPSenderEmail;
};

// The mail server's settings, in the order they are read.
const std::vector<TShopSettingDefOf<TSmtpSettings>>& SmtpSettingTable();
// Registers the mail server's part of the common settings (the module does).
void RegisterSmtpSettings();

// The reports' part of the settings of print forms (ПЕЧАТНЫЕ ФОРМЫ): whether
// editing a prepared report asks its own right (the condition
// "RightsOnModifyReport").
struct TPrintFormSettings {
    bool RightsOnModifyReport = false;
};

const std::vector<TShopSettingDefOf<TPrintFormSettings>>& PrintFormSettingTable();
void RegisterPrintFormSettings();
