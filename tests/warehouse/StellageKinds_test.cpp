/*
 * Deletes two rack kinds through the reference window and checks that the one a rack row refers to
 * survives. The answer to the window is registered first, then RunSectionOpener runs the resolved
 * request and the window is worked while it is shown. Messages are gathered during the run, and
 * the table is counted afterwards.
 */
#include "warehouse/StellageKinds.h"

#include "WarehouseFixture.h"
#include "documents/ReestrNavigator.h"
#include "documents/SprEditWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "shell/SectionDispatcher.h"
#include "users/User.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class StellageKindsTest : public WarehouseFixture {};

TEST_F(StellageKindsTest, AKindThatRacksUseIsKeptAndAnUnusedOneIsDeleted) {
    user.Rights.SetText("3=,361,\r\n361=,1,2,3,\r\n");
    exec("INSERT INTO StellageKind (Id, Name, CellCount) VALUES (1, 'Малый', 3)");
    exec("INSERT INTO StellageKind (Id, Name, CellCount) VALUES (2, 'Большой', 6)");
    // This rack row points at kind 1 and none points at kind 2, which is the only difference the
    // two deletions depend on.
    exec("INSERT INTO StellageList (IdSection, IdPartSection, IdStellage, IdStellageKind) VALUES (10, 1, 1, 1)");
    RegisterModuleSectionOpeners();
    const TSectionTarget t =
        ResolveSection(361, "Виды стеллажей", "itemSprStellageKind", TSectionModules{}, TSectionLookups{});
    std::vector<std::string> said;
    app().responder()
        .whenShown("frmSprEditForm")
        .action([&](Form& f) {
            auto& w = dynamic_cast<TfrmSprEditForm&>(f);
            EXPECT_EQ(w.caption(), "Виды стеллажей");
            for (int id : {1, 2}) {
                ASSERT_TRUE(w.qSpr.locate("ID", qx::db::Value(id)));
                // Cleared before each click, so that front() is the first message of this deletion
                // and not one left by the previous kind.
                boxes.clear();
                w.dbNavigator11->Buttons(nbDelete1)->click();
                said.push_back(boxes.empty() ? "" : boxes.front());
            }
        })
        .result(mr::Cancel);
    ASSERT_TRUE(RunSectionOpener(t.Request));
    EXPECT_EQ(said, (std::vector<std::string>{"Запись 'Малый' задействована в картотеке стеллажей", "Удалить запись ?"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM StellageKind WHERE Id = 1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM StellageKind WHERE Id = 2"), 0);
}

} // namespace
