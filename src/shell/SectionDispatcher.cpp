#include "shell/SectionDispatcher.h"

#include <charconv>
#include <map>

namespace {

enum class Cond { None, DocPrice, Contracts, StoreHouse, Staffs, Orders, Bonus };

bool holds(Cond c, const TSectionModules& m) {
    switch (c) {
    case Cond::DocPrice: return m.UseDocPrice;
    case Cond::Contracts: return m.UseContracts;
    case Cond::StoreHouse: return m.UseStoreHouse;
    case Cond::Staffs: return m.SalaryStaffs;
    case Cond::Orders: return m.SalaryOrders;
    default: return true;
    }
}

struct Fixed {
    int code;
    const char* opener;
    Cond cond = Cond::None;
};

// Codes with a meaning of their own. A handler name stands for the main
// window's handler of the menu item; the others for a service of the
// subsystem that registers it.
const Fixed kFixed[] = {
    {92, "ShowCertificateInfo"},
    {95, "ShowBonusReports", Cond::Bonus},
    {319, "ShowBonusReports", Cond::Bonus},
    {97, "ShopInvoicePlanerExecute2"},
    {99, "ShopInvoicePlanerExecute"},
    {200, "itemBankPlatClick"},
    {301, "itemKartClick"},
    {302, "itemChangeCenaClick"},
    {304, "itemPriceClick"},
    {305, "itemCennicClick"},
    {306, "itemRevisionClick"},
    {308, "itemCalcSum0Click"},
    {310, "itemResortDocClick"},
    {311, "itemCloseLabelClick"},
    {312, "itemLabelUnionClick"},
    {313, "itemMoveByCellClick"},
    {315, "ShowDocPriceReestr", Cond::DocPrice},
    {320, "itemBuhBookClick"},
    {321, "itemBuhSchetClick"},
    {322, "itemGenOperClick"},
    {323, "itemSetOperClick"},
    {324, "itemBuhSaldoClick"},
    {325, "ClosePeriod"},
    {327, "ShowBuhForms"},
    {330, "itemRepAnalitClick"},
    {331, "itemRepOperClick"},
    {332, "itemRepKartClick"},
    {333, "itemRepPribilClick"},
    {334, "itemRepLookReadyClick"},
    {335, "ShowDocRegistrateForm"},
    {336, "ShowDocRegistrateForm"},
    {337, "ShowDocRegistrateForm"},
    {338, "ShowContracts", Cond::Contracts},
    {339, "ShowContractApps", Cond::Contracts},
    {340, "ShowCashControlForm"},
    {351, "itemSprAnalitClick"},
    {353, "itemSprRevKomissionClick"},
    {354, "ShowImportPlugin"},
    {355, "ShowPrintersService"},
    {356, "itemSprZatratClick"},
    {357, "itemSprCurrencyClick"},
    {358, "itemSprCurrencyCursClick"},
    {360, "itemSprLabelSkidkaClick"},
    {361, "itemSprStellageKindClick"},
    {362, "itemSprSkidkaScaleByDocClick"},
    {363, "itemSprShopClick"},
    {364, "itemSprAttrClick"},
    {368, "ShowCashAdmin"},
    {369, "ShowBonusCardEditor"},
    {372, "ShowBonusSettings"},
    {374, "itemSetPluginClick"},
    {375, "ShowScriptSettings"},
    {377, "itemSetRevalueClick"},
    {378, "itemSetMovesClick"},
    {379, "itemSetRightsClick"},
    {380, "itemSetReportFormClick"},
    {381, "ShowCommonSetting"},
    {382, "itemSetTypeOperClick"},
    {383, "itemSetDefineSprClick"},
    {385, "itemSetCommonClick"},
    {386, "itemSetModelCalcClick"},
    {387, "itemSetDateActualClick"},
    {388, "itemSetUserReportClick"},
    {389, "itemSetAnyFieldsForDocClick"},
    {390, "itemSetLabelCategoryClick"},
    {391, "itemSetMainMenuClick"},
    {392, "itemSetFieldsBatchClick"},
    {393, "itemImportFromTextFileClick"},
    {394, "itemSetFieldsAnyTableClick"},
    {395, "SeasonClosing"},
    {397, "ChangeOwnLogin"},
    {398, "ShowEquipmentSettings"},
    {399, "EditAdditionReestrDoc"},
    {4051, "ShowSalarySettings"},
    {4201, "ShowIOTableInPlus"},
    {4202, "ShowIOTableInMinus"},
    {4203, "ShowSeasonList"},
    {4204, "ShowEmployeeKart"},
    {4205, "ClearSeasons"},
    {4206, "ShowEmployeeList"},
    {4207, "ShowStaffList", Cond::Staffs},
    {4501, "ShowWorkTimeSheet"},
    {4502, "ShowIODocuments"},
    {4503, "ShowPersonalAccounts"},
    {4504, "ShowPersonalOrders", Cond::Orders},
    {4505, "ShowOtherOrders", Cond::Orders},
    {4506, "ShowStaffOrders", Cond::Staffs},
    {4507, "ShowOffWorkDays"},
    {4508, "ShowWorkTimeSheetByDay"},
    {4509, "ShowHolidayNorms"},
    {4510, "ShowPastOrders", Cond::Orders},
    {4512, "ShowIODocumentsAnyPeriod"},
    {8004, "ShowPowerForm"},
    {8007, "ShowBonusCards"},
    {8009, "ShowAssetsAnalysis"},
};

enum class Ids { None, TreeTask, DefineSpr };

struct Range {
    int low, high;  // inclusive
    const char* opener;
    Cond cond = Cond::None;
    Ids ids = Ids::TreeTask;
};

// Codes of user-defined objects, tested in this order after the fixed
// codes; the first range that matches (and whose module is on) wins.
const Range kRanges[] = {
    {4502001, 4502999, "ShowIODocuments"},
    {4512001, 4512999, "ShowIODocumentsAnyPeriod"},
    {4506001, 4506999, "ShowStaffOrders", Cond::Staffs},
    {4204001, 4204999, "ShowEmployeeKart"},
    {4504001, 4504999, "ShowPersonalOrders", Cond::Orders},
    {4510001, 4510999, "ShowPastOrders", Cond::Orders},
    {4505001, 4505999, "ShowOtherOrders", Cond::Orders},
    {4207001, 4207999, "ShowStaffList", Cond::Staffs},
    {4503001, 4503999, "ShowPersonalAccounts"},
    {4501001, 4501999, "ShowWorkTimeSheet"},
    {4508001, 4508999, "ShowWorkTimeSheetByDay"},
    {4509001, 4509999, "ShowHolidayNorms"},
    {3001, 3999, "OnDopReestrClick", Cond::None, Ids::None},
    {31301, 31399, "ShowMoveByCell"},
    {30101, 30199, "ShowKartForm"},
    {6002001, 6002999, "ShowStoreHouseOrders", Cond::StoreHouse},
    {6003001, 6003999, "ShowStoreHouseIncomings", Cond::StoreHouse},
    {338001, 338999, "ShowContracts", Cond::Contracts},
    {339001, 339999, "ShowContractApps", Cond::Contracts},
    {30601, 30699, "ShowRevisionForm"},
    {31001, 31099, "ShowResortForm"},
    {30401, 30499, "ShowPriceByShop"},
    {31501, 31599, "ShowDocPriceReestr"},
    {30801, 30899, "CalcSum0Click"},
    {30201, 30299, "ShowChangeCenaByShop"},
    {32001, 32099, "ShowBuhOper"},
    {32201, 32299, "ShowGenOperForm"},
    {32701, 32799, "ShowBuhForms"},
    {32601, 32699, "ShowBuhDateActual"},
    {32401, 32499, "ShowOpeningBalance"},
    {35101, 35299, "ShowCommonSprList", Cond::None, Ids::DefineSpr},
    {36501, 36899, "ShowAnyTableSprList"},
    {375001, 375999, "RunScriptById"},
};

// What the user reads when a section's subsystem is not part of the
// program yet.
const std::map<std::string, std::string, std::less<>> kCaptions = {
    {"onTovar_Click", "реестр товарных документов"},
    {"OnReestrClick", "реестр документов"},
    {"OnDopReestrClick", "дополнительный реестр документов"},
    {"UserReportClick", "пользовательский отчет"},
    {"PacketInputNewDoc", "пакетный ввод документов"},
    {"RunScriptById", "скрипт"},
    {"ShowCommonSprList", "аналитический справочник"},
    {"ShowAnyTableSprList", "дополнительный справочник"},
};

std::map<std::string, TSectionOpener, std::less<>>& openers() {
    static std::map<std::string, TSectionOpener, std::less<>> m;
    return m;
}

} // namespace

int GetRightsKind(int Code) {
    if ((Code > 100 && Code < 200) || (Code > 1000 && Code < 2000) || (Code > 10000 && Code < 20000)) return 1;
    if ((Code > 200 && Code < 300) || (Code > 2000 && Code < 3000) || (Code > 20000 && Code < 30000)) return 2;
    return 3;
}

int SectionCodeFromName(std::string_view Name) {
    const size_t pos = Name.find('_');
    if (pos == std::string_view::npos) return 0;
    std::string_view tail = Name.substr(pos + 1, 20);
    int value = 0;
    auto [end, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), value);
    if (ec != std::errc() || end != tail.data() + tail.size() || tail.empty()) return 0;
    return value;
}

TSectionOpener RegisterSectionOpener(std::string_view Opener, TSectionOpener Fn) {
    auto& m = openers();
    TSectionOpener previous;
    if (auto it = m.find(Opener); it != m.end()) {
        previous = std::move(it->second);
        m.erase(it);
    }
    if (Fn) m.emplace(std::string(Opener), std::move(Fn));
    return previous;
}

bool HasSectionOpener(std::string_view Opener) { return openers().count(Opener) != 0; }

bool RunSectionOpener(const TSectionRequest& Request) {
    auto it = openers().find(Request.Opener);
    if (it == openers().end()) return false;
    // A copy runs: an opener may register others meanwhile.
    TSectionOpener fn = it->second;
    fn(Request);
    return true;
}

std::string SectionOpenerCaption(std::string_view Opener) {
    if (auto it = kCaptions.find(Opener); it != kCaptions.end()) return it->second;
    return std::string(Opener);
}

TSectionTarget ResolveSection(int Code, std::string_view Caption, std::string_view SenderName,
                              const TSectionModules& Modules, const TSectionLookups& Lookups) {
    TSectionTarget t;
    t.Request.Code = Code;
    t.Request.Caption = std::string(Caption);
    t.Request.Name = SenderName.empty() ? "uu_" + std::to_string(Code) : std::string(SenderName);
    auto to = [&](const char* opener) {
        t.Opener = opener;
        t.Request.Opener = opener;
        return t;
    };

    for (const Fixed& f : kFixed) {
        if (f.code != Code) continue;
        if (f.cond == Cond::Bonus) {
            const bool a = Lookups.HasRight && Lookups.HasRight(9, 95);
            const bool b = Lookups.HasRight && Lookups.HasRight(9, 319);
            // The set of report kinds {0,1} and {2,3} as a bit mask.
            t.Request.Id1 = (a ? 3 : 0) | (b ? 12 : 0);
            if (t.Request.Id1 == 0) return t;
            return to(f.opener);
        }
        if (!holds(f.cond, Modules)) {
            if (f.cond == Cond::Contracts) t.Info = "Модуль <Управление договорами> в системе не подключен";
            return t;
        }
        return to(f.opener);
    }

    // Packet input of a new document of a kind of movement: its rights id
    // comes from the code's last digit; such a code goes nowhere else.
    if (Code > 10000 && Code < 20000) {
        const int last = Code % 10;
        if (last != 3 && last != 5 && last != 7 && last != 9) {
            const int r = last == 1 ? (Code - 1) / 100 : last == 2 ? (Code - 2) / 10 : Code - 1;
            t.Request.RightsId = r;
            if (r > 0 && Lookups.MoveIdByRights) t.Request.MoveId = Lookups.MoveIdByRights(r);
            if (t.Request.MoveId > 0) return to("PacketInputNewDoc");
            return t;
        }
    }

    for (const Range& r : kRanges) {
        if (Code < r.low || Code > r.high || !holds(r.cond, Modules)) continue;
        if (r.ids == Ids::TreeTask && Lookups.TreeTaskIds) {
            auto [id1, id2] = Lookups.TreeTaskIds(Code);
            t.Request.Id1 = id1;
            t.Request.Id2 = id2;
        } else if (r.ids == Ids::DefineSpr && Lookups.DefineSprOfTask) {
            t.Request.Id1 = Lookups.DefineSprOfTask(Code);
        }
        if (std::string_view(r.opener) == "OnDopReestrClick") t.Request.Name = "Item_" + std::to_string(Code);
        return to(r.opener);
    }

    switch (GetRightsKind(Code)) {
    case 1: return to("onTovar_Click");
    case 2: return to("OnReestrClick");
    default: return to("UserReportClick");
    }
}
