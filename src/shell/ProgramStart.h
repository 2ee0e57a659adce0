#pragma once

#include "shell/EnterpriseDatabase.h"

#include <optional>
#include <string>

// The part of the start-up that needs no screen: the home folder and its
// "Setting.ini", the enterprise chosen from the configuration files there
// (a demo enterprise is made when there is none), and its database opened,
// created on the first start and brought up to date.
struct StartedEnterprise {
    std::string home;         // ends with "/"
    std::string baseName;     // the chosen enterprise
    std::string defineFile;   // its configuration file
    qx::db::ConnectParams params;
    OpenedDatabase database;
};

// Writes the demo enterprise "Demo": its configuration file in the home
// folder and the settings that open it at start without asking. Its database
// is an embedded file beside the configuration, created when first opened.
void createDemoEnterprise(const std::string& home);

// Runs the start-up. Returns nothing when the user cancelled the choice;
// raises when the configuration or the database cannot be opened.
std::optional<StartedEnterprise> startEnterprise(const std::string& home);
