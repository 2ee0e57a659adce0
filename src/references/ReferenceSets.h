#pragma once

// The standard sets of user-defined tables, fields and references that
// modules install into an enterprise database. Each module registers its
// installer at start-up; the reference designer offers the installers that
// apply to its kind as commands of its definitions list. A module that is
// not part of the program registers nothing, so its command is not offered.

#include <functional>
#include <string>
#include <vector>

class TShop;

struct TReferenceSetInstaller {
    std::string ItemName = {};        // name of the menu item
    std::string Caption = {};
    bool AnyTableOnly = false;        // offered only in the designer of user-defined tables
    std::function<bool(TShop&)> Usable = {};  // whether it can run now (a module setting); none: always
    std::function<void(TShop&)> Install = {};
    // Whether the designer counts its definitions as changed (so that closing
    // the window rebuilds the reference-usage registry), and whether the
    // field list is reloaded with the definitions.
    bool MarksChanged = true;
    bool ReloadsFields = true;
    // Why the database at hand does not offer it (Usable false), for
    // `quaxel --sections` of an enterprise.
    std::string UnusableReason = {};
};

// Adds an installer, or replaces the one of the same item name.
void RegisterReferenceSetInstaller(TReferenceSetInstaller Installer);
void UnregisterReferenceSetInstaller(const std::string& ItemName);
const std::vector<TReferenceSetInstaller>& ReferenceSetInstallers();
// The installers offered in the designer of a kind.
std::vector<const TReferenceSetInstaller*> ReferenceSetInstallersFor(const std::string& Kind, TShop& Shop);

// Every item of module reference sets the designer can offer, with its
// caption and why it is not offered while no module of this build has
// registered its installer (`quaxel --sections` lists them).
struct TReferenceSetItem {
    std::string ItemName;
    std::string Caption;
    std::string MissingReason;
};
const std::vector<TReferenceSetItem>& KnownReferenceSetItems();
// Whether a module of this build registered the item's installer.
bool ReferenceSetItemRegistered(const std::string& ItemName);
