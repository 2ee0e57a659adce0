#pragma once

// The settings of the mail server reports are sent through (SMTP): a service
// of the business object, read with the common settings in their turn. The
// password is kept enciphered in the settings.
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
