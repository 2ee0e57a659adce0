/*
 * Holds the installers that modules register under a menu item name, and picks those a designer of
 * a given kind may offer. Beside them stands a fixed table of known items with the reason for
 * their absence, which does not depend on what is registered. All functions work on one shared
 * list without locking, and item names are compared exactly, case included.
 */
#include "references/ReferenceSets.h"

#include "core/data/StrProc.h"

namespace {

// Created on the first call, so a module may register during start-up whatever the order of
// initialisation.
std::vector<TReferenceSetInstaller>& installers() {
    static std::vector<TReferenceSetInstaller> all;
    return all;
}

} // namespace

void RegisterReferenceSetInstaller(TReferenceSetInstaller Installer) {
    for (TReferenceSetInstaller& i : installers())
        if (i.ItemName == Installer.ItemName) {
            i = std::move(Installer);
            return;
        }
    installers().push_back(std::move(Installer));
}

void UnregisterReferenceSetInstaller(const std::string& ItemName) {
    std::erase_if(installers(), [&](const TReferenceSetInstaller& i) { return i.ItemName == ItemName; });
}

const std::vector<TReferenceSetInstaller>& ReferenceSetInstallers() { return installers(); }

// The pointers lead into the shared vector, so they are for immediate use: registering or
// unregistering an installer can move or destroy what they point to.
std::vector<const TReferenceSetInstaller*> ReferenceSetInstallersFor(const std::string& Kind, TShop& Shop) {
    std::vector<const TReferenceSetInstaller*> out;
    const bool anyTable = UpperCaseRus(Kind) == "ANYTABLE";
    for (const TReferenceSetInstaller& i : installers()) {
        // The kind is tested first, so Usable is not asked about an installer that this designer
        // would not show anyway. An installer without Usable counts as usable.
        if (i.AnyTableOnly && !anyTable) continue;
        if (i.Usable && !i.Usable(Shop)) continue;
        out.push_back(&i);
    }
    return out;
}

const std::vector<TReferenceSetItem>& KnownReferenceSetItems() {
    static const std::vector<TReferenceSetItem> items = {
        {"itemSystemSprInAnyTable", "Формирование записей по системным справочникам", "справочники не входят в эту сборку"},
        {"itemSystemSprContracts", "Формирование записей по справочникам (Договоры)", "модуль договоров не входит в эту сборку"},
        {"itemSprStoreHouseCreate", "Формирование записей по справочникам (Складская логистика)",
         "складская логистика не входит в эту сборку"},
        {"miMakeSprTerminal", "Формирование справочников для терминалов сбора данных",
         "складская логистика не входит в эту сборку"},
        {"itemSprPrintQueueCreate", "Формирование справочников для чековых принтеров",
         "очередь печати чековых принтеров не входит в эту сборку"},
        {"itemSystemSprInRestaurant", "Формирование записей по справочникам (Ресторан)",
         "установка справочников ресторана не входит в эту сборку"},
        {"miHotelStandard", "Формирование системных справочников (Zoror Ovivorar)", "модуль гостиницы не входит в эту сборку"},
        {"itemSystemSprInSalary", "Формирование записей по справочникам (Управление персоналом)",
         "модуль зарплаты не входит в эту сборку"},
        {"itemSystemSprBudget", "Формирование записей для бюджетирования", "бюджетирование не входит в эту сборку"},
    };
    return items;
}

// Tells whether an installer exists, not whether it can run now: Usable is not asked.
bool ReferenceSetItemRegistered(const std::string& ItemName) {
    for (const TReferenceSetInstaller& i : installers())
        if (i.ItemName == ItemName) return true;
    return false;
}

