// Where a section code goes: the fixed codes, the ordered ranges and the
// fallback by rights kind, with recording look-ups in place of the database.

#include "shell/SectionDispatcher.h"
#include "shell/ReestrWindows.h"
#include "core/data/ReportVariables.h"

#include <gtest/gtest.h>

namespace {

TEST(SectionDispatcher, CodesReachTheirOpenersInTheTablesOrder) {
    std::vector<int> movesAsked;
    TSectionLookups look;
    look.TreeTaskIds = [](int code) { return std::pair<int, int>{code % 1000, 7}; };
    look.MoveIdByRights = [&](int r) {
        movesAsked.push_back(r);
        return r == 123 || r == 1234 || r == 12345 ? 900 + r : 0;
    };
    look.DefineSprOfTask = [](int) { return 5; };
    TSectionModules off;
    TSectionModules on;
    on.On = {"UseContracts", "UseStoreHouse", "SalaryGroup", "SalaryOrders", "SalaryStaffs"};

    struct Case {
        int code;
        const TSectionModules* modules;
        std::string opener;
        int rightsId;
    } cases[] = {
        {12301, &off, "PacketInputNewDoc", 123},
        {12342, &off, "PacketInputNewDoc", 1234},
        {12346, &off, "PacketInputNewDoc", 12345},
        {12343, &off, "onTovar_Click", 0},   // last digit 3: the goods register
        {12304, &off, "", 12303},            // no such kind of movement: nothing, no fallback
        {10000, &off, "UserReportClick", 0}, // bounds are kind 3
        {20000, &off, "UserReportClick", 0},
        {2005, &off, "OnReestrClick", 0},
        {105, &off, "onTovar_Click", 0},
        {338001, &off, "UserReportClick", 0},  // contracts off: on to the fallback
        {338001, &on, "ShowContracts", 0},
        {4502000, &off, "UserReportClick", 0},  // no range
        {4502001, &off, "ShowIODocuments", 0},
        {3005, &off, "OnDopReestrClick", 0},
        {30105, &off, "ShowKartForm", 0},
        {35150, &off, "ShowCommonSprList", 0},
        {375010, &off, "RunScriptById", 0},
        {387, &off, "itemSetDateActualClick", 0},
        {4207, &off, "", 0},  // the staff schedule needs its object
        {4207, &on, "ShowStaffList", 0},
        {4203, &off, "", 0},  // no salary section in the enterprise
        {4203, &on, "ShowSeasonList", 0},
    };
    for (const Case& c : cases) {
        const TSectionTarget t = ResolveSection(c.code, "Раздел", "", *c.modules, look);
        EXPECT_EQ(t.Opener, c.opener) << c.code;
        EXPECT_EQ(t.Request.RightsId, c.rightsId) << c.code;
        EXPECT_EQ(t.Request.Name, c.opener == "OnDopReestrClick" ? "Item_" + std::to_string(c.code)
                                                                  : "uu_" + std::to_string(c.code))
            << c.code;
    }
    // Range rows read the rights tree for their object.
    EXPECT_EQ(ResolveSection(30105, "", "", off, look).Request.Id1, 105);
    EXPECT_EQ(ResolveSection(35150, "", "", off, look).Request.Id1, 5);
    // The contracts box when the module is off.
    EXPECT_EQ(ResolveSection(338, "", "", off, look).Info, "Модуль <Управление договорами> в системе не подключен");
    // A sender's name is kept for the register openers.
    EXPECT_EQ(ResolveSection(2006, "", "Doc1_2006", off, look).Request.Name, "Doc1_2006");
}

TEST(SectionDispatcher, RightsKindsAndCodesFromNames) {
    const std::pair<int, int> kinds[] = {{100, 3}, {101, 1}, {199, 1}, {200, 3}, {201, 2}, {1500, 1}, {2999, 2},
                                         {3000, 3}, {10001, 1}, {19999, 1}, {20001, 2}, {30000, 3}, {387, 3}};
    for (auto [code, kind] : kinds) EXPECT_EQ(GetRightsKind(code), kind) << code;
    const std::pair<const char*, int> names[] = {{"Doc_2005", 2005}, {"Doc1_2006", 2006}, {"III_375001", 375001},
                                                 {"itemKart", 0},    {"Doc_x1", 0},       {"Tovar_", 0}};
    for (auto [name, code] : names) EXPECT_EQ(SectionCodeFromName(name), code) << name;
}

TEST(ReestrWindows, WindowCodesAreSafeForNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"ОПТ1", "_206__207__210_1"}, {"Sklad", "SKLAD"}, {"опт", "_206__207__210_"}, {"Ёж 1", "_168__198_ 1"}};
    for (auto [code, window] : cases) EXPECT_EQ(ReestrWindowCode(code), window) << code;
}

TEST(ReestrWindows, FilterTextsWithBracketsTakeTheReportVariables) {
    ReportVariables().Set("IdShop", 5);
    EXPECT_EQ(EvalReestrFilterText("IdShop = [FR.IdShop]"), "IdShop = 5");
    EXPECT_EQ(EvalReestrFilterText("Status = 1"), "Status = 1");
}

} // namespace
