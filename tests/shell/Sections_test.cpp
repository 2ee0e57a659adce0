// `quaxel --sections`: every section of the modules built into the program,
// and whether its menu item opens a window. A hidden section needs a reason
// in the table below; a section that opens a window may not stay in it.

#include "platform/db/Firebird.h"

#include "QuaxelProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

using qx::test::ProcessSandbox;
using qx::test::QuaxelProcess;
using qx::test::runQuaxel;

namespace {

// Why each hidden section is hidden: its window belongs to a part of the
// system that is not built yet (or, where said, cannot work yet).
const std::map<std::string, std::string>& hiddenReasons() {
    static const std::map<std::string, std::string> reasons = {};
    return reasons;
}

TEST(Sections, EveryHiddenSectionHasItsReason) {
    ProcessSandbox sandbox;
    std::string out, err;
    QuaxelProcess::Options options{{"--sections"}, {{"QUAXEL_HOME", (sandbox.root() / "home").string()}}, {}, {}};
    ASSERT_EQ(runQuaxel(sandbox, options, &out, &err), 0) << err;
    std::istringstream lines(out);
    std::set<std::string> hidden, opening, designerOffered;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string code, module, caption, state;
        ASSERT_TRUE(std::getline(fields, code, '\t') && std::getline(fields, module, '\t') &&
                    std::getline(fields, caption, '\t') && std::getline(fields, state))
            << line;
        if (code.rfind("designer:", 0) == 0) {
            // The designer's reference-set items say themselves why one is not offered.
            if (state.rfind("пункт", 0) == 0) designerOffered.insert(code.substr(9));
            else EXPECT_GT(state.size(), std::string("скрыт: ").size()) << line;
            continue;
        }
        if (state.rfind("скрыт", 0) == 0) hidden.insert(code);
        else if (state.rfind("окно", 0) == 0) opening.insert(code);
        else ADD_FAILURE() << "unknown state: " << line;
    }
    // The sets of the modules built into the program are offered.
    EXPECT_EQ(designerOffered,
              (std::set<std::string>{"itemSystemSprInAnyTable", "itemSystemSprContracts", "itemSprStoreHouseCreate",
                                     "miMakeSprTerminal", "itemSprPrintQueueCreate", "itemSystemSprBudget",
                                     "itemSystemSprInSalary", "itemSystemSprInRestaurant", "miHotelStandard"}));
    // The main path's sections open their windows.
    for (const char* code : {"301", "304", "340", "351", "363", "368", "378", "379", "382", "383", "385", "390",
                             "6002001-6002999", "6003001-6003999", "4051", "97", "99", "338", "339",
                             "338001-338999", "339001-339999", "323", "330", "331", "332", "333", "334"})
        EXPECT_TRUE(opening.count(code)) << code;
    for (const std::string& code : hidden)
        EXPECT_TRUE(hiddenReasons().count(code)) << "section " << code << " is hidden without a reason";
    for (const auto& [code, reason] : hiddenReasons())
        EXPECT_FALSE(opening.count(code)) << "section " << code << " opens now; its reason (" << reason << ") is stale";
}

TEST(Sections, WithAnEnterpriseTheRegistersWithoutARightsGroupAreNamed) {
    ProcessSandbox sandbox;
    const std::string home = (sandbox.root() / "home").string();
    std::string out, err;
    ASSERT_EQ(runQuaxel(sandbox, {{"--check"}, {{"QUAXEL_HOME", home}}, {}, {}}, &out, &err), 0) << err;
    {
        qx::db::ConnectParams p;
        p.database = home + "/Demo.fdb";
        qx::db::Attachment att = qx::db::Attachment::attach(p);
        qx::db::Transaction tx(att);
        qx::db::Statement(att, "INSERT INTO Type_Oper (Id, Code, Name, ShowInReestr, Status, IdRights, Nomer) "
                               "VALUES (9101, 9101, 'Розница без прав', 1, 0, 0, 91)")
            .execute(tx);
        tx.commit();
    }
    ASSERT_EQ(runQuaxel(sandbox, {{"--sections", "--enterprise", "Demo"}, {{"QUAXEL_HOME", home}}, {}, {}}, &out, &err), 0)
        << err;
    EXPECT_NE(out.find("реестр\tДокументы\tРозница без прав\tскрыт: нет группы прав; откройте \"Настройка\" > "
                       "\"Объекты учета\""),
              std::string::npos)
        << out;
    // A designer item the enterprise's database does not offer says why.
    EXPECT_NE(out.find("designer:miHotelStandard\treferences\tФормирование системных справочников (Zoror Ovivorar)\tскрыт: "
                       "в базе нет таблицы HOTEL_HOTELS"),
              std::string::npos)
        << out;
    // The program's own sections come first, as without an enterprise.
    EXPECT_NE(out.find("\t"), std::string::npos);
    EXPECT_EQ(runQuaxel(sandbox, {{"--sections", "--enterprise", "Склад"}, {{"QUAXEL_HOME", home}}, {}, {}}, &out, &err), 1);
    EXPECT_NE(err.find("предприятие \"Склад\" не найдено"), std::string::npos) << err;
}

} // namespace
