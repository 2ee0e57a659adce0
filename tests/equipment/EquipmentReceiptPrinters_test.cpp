// The equipment window as the settings menu opens it, on the page "Принтер":
// it names where the ESC/POS receipt printers are set up and opens their
// service window for a user with the right on it.

#include "equipment/frmEquipment.h"

#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "shell/SectionDispatcher.h"
#include "ui/base/WindowHelpers.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Opens the equipment window through the same section opener the settings menu uses, with a
// scripted answer in place of the user. The fixture puts its own user and shop behind the global
// MainShop, so a test sets the rights text first and then calls openFromMenu. The window can be
// looked at only inside the Visit callback, which copies what it sees into locals that are checked
// after the window has closed. The two tests differ by the right 355 in the rights text.
class EquipmentReceiptPrintersTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        // Boxes get their default answer, so none waits for a user; the previous handler is kept
        // to be put back in TearDown.
        saved = SetMessageHandler([](const MessageRequest& r) { return DefaultAnswer(r); });
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        shop.SetDatabaseName(MainConnectionName);
        shop.User = &user;
        shop.ComputerName = "KASSA-1";
        previousShop = MainShop;
        MainShop = &shop;
        RegisterModuleSectionOpeners();
    }
    void TearDown() override {
        app().responder().clear();
        // The click in the first test leaves this window open, so it is freed while MainShop still
        // points at this shop.
        if (Form* f = FindVisibleForm("frmPrintersService")) f->free();
        MainShop = previousShop;
        shop.User = nullptr;
        SetMessageHandler(saved);
    }
    // The settings menu's equipment item, the window answered by Visit and closed.
    void openFromMenu(const std::function<void(TfrmEquipment&)>& Visit) {
        const qx::modules::Section* item = nullptr;
        for (auto [module, section] : qx::modules::ModuleSections())
            if (section->Menu.ItemName == "itemSetEquipment") item = section;
        ASSERT_TRUE(item);
        EXPECT_EQ(item->Menu.Place, "itemSetting");
        // Registered before the opener runs, because the window is answered at the moment it is
        // shown.
        app().responder().whenShown("frmEquipment").action([Visit](Form& f) {
            Visit(dynamic_cast<TfrmEquipment&>(f));
            f.close();
        });
        TSectionLookups look;
        ASSERT_TRUE(RunSectionOpener(ResolveSection(item->Code, item->Menu.Caption, "", TSectionModules{}, look).Request));
    }
    static void toPrinterPage(TfrmEquipment& f) {
        // The page is found as the parent of its panel, not by index, so reordering the tabs does
        // not break the test. A failed assertion leaves only this helper, not the visit that
        // called it.
        auto* page = dynamic_cast<TabSheet*>(f.pnlPrinter->parent());
        ASSERT_TRUE(page);
        f.pcEquipment->setActivePage(page);
        EXPECT_EQ(page->caption(), "Принтер");
    }

    MessageHandler saved;
    TUser user;
    TShop shop;
    TShop* previousShop = nullptr;
};

TEST_F(EquipmentReceiptPrintersTest, ThePrinterPageNamesTheReceiptPrintersListsAndOpensTheirService) {
    user.Rights.SetText("3=,398,355,\r\n");
    std::string note;
    bool shown = false, enabled = false;
    openFromMenu([&](TfrmEquipment& f) {
        toPrinterPage(f);
        note = f.lblReceiptPrinters->caption();
        shown = f.btnPrintersService->visible();
        // A button's own flag can be true inside a disabled parent, so both are asked.
        enabled = f.btnPrintersService->enabled() && f.btnPrintersService->parent()->enabled();
        f.btnPrintersService->click();
    });
    EXPECT_NE(note.find("ESC/POS"), std::string::npos);
    EXPECT_NE(note.find("\"Формирование справочников для чековых принтеров\""), std::string::npos);
    EXPECT_NE(note.find("\"Сервис чековых принтеров\""), std::string::npos);
    EXPECT_TRUE(shown);
    // Not editing the row: the button works in the window as it opens.
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(FindVisibleForm("frmPrintersService"));
}

TEST_F(EquipmentReceiptPrintersTest, WithoutTheServiceRightTheButtonIsHiddenAndTheNoteStays) {
    user.Rights.SetText("3=,398,\r\n");
    // Starts as true, so a visit that never ran would fail the check below.
    bool shown = true;
    std::string note;
    openFromMenu([&](TfrmEquipment& f) {
        toPrinterPage(f);
        shown = f.btnPrintersService->visible();
        note = f.lblReceiptPrinters->caption();
    });
    EXPECT_FALSE(shown);
    EXPECT_NE(note.find("ESC/POS"), std::string::npos);
}

} // namespace
