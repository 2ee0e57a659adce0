// `quaxel --sections`: every section of the modules built into the program,
// and whether its menu item opens a window. A hidden section needs a reason
// in the table below; a section that opens a window may not stay in it.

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
    static const std::map<std::string, std::string> reasons = {
        // Equipment beyond the scanner.
        // The report books.
        {"330", "report books not built"},
        {"331", "report books not built"},
        {"332", "report books not built"},
        {"333", "report books not built"},
        {"334", "prepared reports' viewer not built"},
        {"375", "script settings window not built"},
        // The shell's service windows of other subsystems.
        {"8009", "assets analysis not built"},
        // Price tags and stock.
        {"386", "calculation models window not built"},
        // Documents: planners, registrations, contracts.
        {"97", "invoice planner not built"},
        {"99", "invoice planner not built"},
        {"335", "document registration not built"},
        {"336", "document registration not built"},
        {"337", "document registration not built"},
        {"338", "contracts not built"},
        {"339", "contract appendices not built"},
        {"338001-338999", "contracts not built"},
        {"339001-339999", "contract appendices not built"},
        // Bookkeeping.
        {"323", "bookkeeping windows not built"},
        {"324", "bookkeeping windows not built"},
        {"325", "bookkeeping windows not built"},
        {"32201-32299", "bookkeeping windows not built"},
        {"32601-32699", "bookkeeping windows not built"},
        {"32401-32499", "bookkeeping windows not built"},
        // Loyalty, payments, prices.
        {"92", "loyalty windows not built"},
        {"95", "loyalty windows not built"},
        {"319", "loyalty windows not built"},
        {"369", "loyalty windows not built"},
        {"372", "loyalty windows not built"},
        {"8007", "loyalty windows not built"},
        {"200", "payment orders not built"},
    };
    return reasons;
}

// The salary subsystem (codes 4051 and 42xx, 45xx with their ranges) is not built.
bool salary(const std::string& code) { return code == "4051" || code.rfind("42", 0) == 0 || code.rfind("45", 0) == 0; }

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
              (std::set<std::string>{"itemSystemSprInAnyTable", "itemSprStoreHouseCreate", "miMakeSprTerminal",
                                     "itemSprPrintQueueCreate"}));
    // The main path's sections open their windows.
    for (const char* code : {"301", "304", "340", "351", "363", "368", "378", "379", "382", "383", "385", "390",
                             "6002001-6002999", "6003001-6003999"})
        EXPECT_TRUE(opening.count(code)) << code;
    for (const std::string& code : hidden)
        EXPECT_TRUE(salary(code) || hiddenReasons().count(code)) << "section " << code << " is hidden without a reason";
    for (const auto& [code, reason] : hiddenReasons())
        EXPECT_FALSE(opening.count(code)) << "section " << code << " opens now; its reason (" << reason << ") is stale";
}

} // namespace
