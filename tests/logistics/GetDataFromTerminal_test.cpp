// The terminal's script functions: the collected lines arrive, through the
// terminal dialog, in the script's own list; a file goes into the
// workstation's terminal.

#include "logistics/GetDataFromTerminal.h"
#include "logistics/LinkToTerminalForm.h"

#include "core/data/csDialog.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "equipment/csScaner.h"
#include "equipment/csTerminal.h"
#include "platform/devices/DataTerminal.h"
#include "platform/devices/TerminalDriverSimulators.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "ui/base/FormKart.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Runs a script from start to finish against a simulated terminal. A driver simulator supplies two
// records, a queued responder presses the dialog's load and OK buttons, and the script copies what
// it sees into variables that the checks read afterwards. The equipment pointer, the exchange
// terminal, the simulator permission and the script registration are shared by the whole process,
// so the end of the test puts them back.
TEST(TerminalScriptFunctions, ScriptsReadTheTerminalIntoTheirListAndWriteAFileIntoIt) {
    auto previous = qx::devices::SetDataTerminal(nullptr);
    qx::devices::RegisterTerminalDriverSimulators();
    // The terminal holds two positions; the dialog loads them and is confirmed.
    qx::devices::DriverRegistry::instance().registerSimulator(qx::devices::kCitySoftProgId, [] {
        auto s = std::make_unique<qx::devices::TerminalDriverSimulator>(qx::devices::kCitySoftProgId);
        s->Records = {"4600000000011,2", "4600000000028,1"};
        return s;
    });
    // Queued before the script runs, because the dialog opens inside GetDataFromTerminal and has
    // to be answered there.
    qx::ui::app().responder().whenShown("frmLink").action([](qx::ui::Form& f) {
        auto& d = static_cast<TfrmLink&>(f);
        d.btnLoadData->click();
        d.BtnOk->click();
    });
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
    TcsEquipment equipment;
    equipment.Terminal1->Model = 8;
    equipment.Terminal1->Params.Port = "COM2";
    equipment.Terminal1->SetPresent(true);
    TcsEquipment* savedEquipment = ProgramEquipment;
    ProgramEquipment = &equipment;
    qx::test::TempDir dir;
    const std::string file = (dir / "goods.txt").string();
    std::ofstream(file) << "4600000000011;Tea\r\n";

    RegisterTerminalScriptFunctions();
    qx::script::resetGlobalUnit();
    qx::script::Script s;
    s.setText("var L: TStringList;\n"
              "begin\n"
              "  L := TStringList.Create;\n"
              "  L.Add('old');\n"
              "  GetDataFromTerminal(L);\n"
              "  N := L.Count;\n"
              "  First := L[0];\n"
              "  L.Free;\n"
              "  Put := PutDataIntoTerminal(FileName);\n"
              "end.");
    // The script declares only L, so the other four names are supplied here before compiling. The
    // starting values differ from the expected ones, so a skipped assignment shows up.
    s.setVariable("N", Variant(-1));
    s.setVariable("First", Variant(""));
    s.setVariable("Put", Variant(-1));
    s.setVariable("FileName", Variant(file));
    ASSERT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
    s.execute();
    EXPECT_EQ(s.variable("N").toInt(), 2);
    // The record "4600000000011,2" arrives with a semicolon, and it stands first because the
    // script's 'old' line was replaced rather than kept.
    EXPECT_EQ(s.variable("First").toString(), "4600000000011;2");
    EXPECT_EQ(s.variable("Put").toInt(), 0);
    EXPECT_EQ(qx::ui::app().responder().pendingScripts(), 0u);
    EXPECT_FALSE(equipment.Terminal1->GetConnected());

    qx::script::unregisterModuleClass("TTerminalFunctions");
    qx::script::resetGlobalUnit();
    // The local equipment dies with this test, so the global pointer must not keep its address.
    ProgramEquipment = savedEquipment;
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(false);
    qx::devices::SetDataTerminal(previous);
}

} // namespace
