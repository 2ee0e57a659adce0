// The document forms as a module of their own: the register reaches the
// form through the link the module sets, the form reaches the devices
// through one object whose answers without a device are plain, the windows
// above the form are offered only while they are part of the program, and
// report functions find the form while it shows.

#include "DocFormFixture.h"

#include "core/data/Module.h"
#include "core/data/StrProc.h"
#include "documents/DocFormLinks.h"
#include "documents/ShopDocSave.h"
#include "documents/forms/DocFormDevices.h"
#include "documents/forms/DocFormPlugIns.h"
#include "documents/forms/FrmDoc.h"
#include "equipment/ShopKKM.h"
#include "equipment/csBarCode.h"
#include "equipment/csCash.h"
#include "platform/db/LocalDatabase.h"
#include "platform/devices/FiscalDriverSimulators.h"
#include "support/TempDir.h"

#include <fstream>
#include <sstream>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

// The fixture's tests change state that outlives a single test: the cash register set through a
// free function, and row 1 of Moves, the document kind the tests open. Both are put back after
// each test.
class DocFormModuleTest : public DocFormFixture {
protected:
    // The register is let go and the kind's row is restored before the base class tears down,
    // while the database can still take the UPDATE. Without it a kind left with UseBack = 1 or a
    // bonus setting would change what later tests see on the form.
    void TearDown() override {
        SetDocCashRegister(nullptr);
        exec("UPDATE Moves SET SettingValues = NULL, UseBack = 0 WHERE Id = 1");
        DocFormFixture::TearDown();
    }
    // Installs the hooks of the one named module, so a link found set afterwards comes from the
    // document forms and not from another module.
    static void installFormModule() { installWindowHooks({"documents_forms"}); }
};

TEST_F(DocFormModuleTest, TheRegistersCommandsOpenTheFormThroughTheModulesLink) {
    // Emptied first, because a link left over from earlier setup would let the check after the
    // install pass without the module having done anything.
    ReestrLinks().OpenDoc = nullptr;
    installFormModule();
    ASSERT_TRUE(static_cast<bool>(ReestrLinks().OpenDoc));
    ASSERT_TRUE(static_cast<bool>(DocFormLinks().OpenDoc));
    ASSERT_TRUE(static_cast<bool>(DocFormLinks().ShowDocument));
    addDoc(41, 1);
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    std::vector<std::string> captions;
    bool registered = false;
    // The form runs modally inside the command, so its caption and the open-form pointer are read
    // in this action. After the command returns the pointer is null again, which the end of the
    // test checks.
    app().responder().whenShown("frmDoc").action([&](Form& f) {
        captions.push_back(f.caption());
        registered = CurrentOpenDocForm() != nullptr;
    }).result(mr::Cancel);
    w->Commands->itemEnterClick();
    app().responder().whenShown("frmDoc").action([&](Form& f) { captions.push_back(f.caption()); }).result(mr::Cancel);
    w->Commands->OnBtnInsertClick();
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0], "Расход, Просмотр документа");
    EXPECT_EQ(captions[1], "Расход, Ввод нового документа");
    EXPECT_TRUE(registered);
    EXPECT_EQ(CurrentOpenDocForm(), nullptr);
    // EditedRecord holds the edit locks. Zero rows means that both cancelled openings, the view
    // and the new document, left no lock behind.
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
}

// Without a device every answer is "none"; a simulated register answers.
TEST_F(DocFormModuleTest, DevicesAnswerNoneWithoutADeviceAndForwardToASimulatedOne) {
    qx::devices::RegisterFiscalDriverSimulators();
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
    // The same calls run twice and several expectations compare with the loop's flag itself: the
    // drawer, the receipt and the connection answer false in the first pass and true in the
    // second.
    for (const bool simulated : {false, true}) {
        SCOPED_TRACE(simulated ? "simulated register" : "no device");
        // Cleared at the start of each pass, so the pass without a device does not answer through
        // a register installed earlier.
        SetDocCashRegister(nullptr);
        shop->UseKKM = simulated;
        shop->ShopKKM = nullptr;
        std::shared_ptr<TcsCash> cash;
        if (simulated) {
            shop->ShopKKM = &shop->Service<TShop_KKM>();
            cash = std::make_shared<TcsCash>();
            cash->CasherPassword = "1";
            cash->SetKind(3);
            cash->SetPresent(true);
            shop->ShopKKM->Cash = cash;
            // Called once the simulated cash object is attached to the shop's register object, and
            // before the devices object is built and asked.
            InstallShopKKMRegister();
        }
        TDocFormDevices devices(shop.get());
        std::string error;
        // A simulated register brings no scales with it, so the weight is 0 and the same message
        // is returned in both passes.
        EXPECT_EQ(devices.ScaleWeight(error), 0);
        EXPECT_EQ(error, "Ошибка при работе с весами: \rВесы не подключены");
        EXPECT_EQ(devices.OpenDrawer(), simulated);
        EXPECT_EQ(devices.MaxReceiptRows(), 0);
        EXPECT_FALSE(devices.IsDiscountCardCode("991234567890"));
        // The payment dialog cancelled takes nothing.
        app().responder().whenShown("frmAskChange").result(mr::Cancel);
        TDocPayment payment;
        payment.SumToPay = Currency::fromDouble(10);
        payment.ReferenceSum = payment.SumToPay;
        // Cancelling gives false and leaves Received at zero although 10 was asked for, so a
        // caller can tell a cancelled payment from one taken.
        EXPECT_FALSE(devices.AskPayment(payment, error));
        EXPECT_EQ(payment.Received, Currency());
        // Drops the prepared dialog answer before the remaining calls and the next pass, which
        // prepares its own.
        app().responder().clear();
        EXPECT_EQ(devices.PrepareReceipt(1, false), simulated);
        EXPECT_EQ(devices.RegisterConnected(), simulated);
        // Nothing to sound, show or re-open: no error either.
        devices.Beep("1000,100;", 2);
        devices.ShowDisplayLine("Итого", 1);
        devices.ReInitScanner();
        devices.SetScannerLock(1);
        devices.SetScannerLogs(true, "");
    }
    // The register set in the second pass is reached through a global link, so it is released
    // before the test ends.
    SetDocCashRegister(nullptr);
}

// A discount card's code reaches the cash-mode log by its last four
// characters only; other codes stand as scanned.
TEST_F(DocFormModuleTest, ADiscountCardCodeReachesTheCashModeLogMasked) {
    // The shop keeps a plain pointer to this local object. It is reset to null before the log is
    // read, so nothing reaches the object after the test's scope has ended.
    TcsBarCode barCodes;
    barCodes.DiscountPrefics = {"99"};
    barCodes.DiscountSuffics = {""};
    shop->csBarCode = &barCodes;
    shop->KPM_WriteLogs = true;
    shop->KPMLogFileName = temp.path().string() + "/kpm.log";
    TDocFormDevices devices(shop.get());
    // The first code starts with the prefix 99 and counts as a discount card; the second starts
    // with 46 and is logged in full. Both calls go through the same method, so the masking is
    // decided by the code alone.
    devices.LogScannedCode("TfrmDocLargeKart.BarCode", "991234567890");
    devices.LogScannedCode("TfrmDocLargeKart.BarCode", "4600000000017");
    shop->csBarCode = nullptr;
    std::ifstream in(shop->KPMLogFileName);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("991234567890"), std::string::npos);
    // The code has 12 characters: eight become asterisks and the last four, 7890, stay. The place
    // the scan came from and the code are separated by a semicolon.
    EXPECT_NE(text.str().find("TfrmDocLargeKart.BarCode;********7890"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("TfrmDocLargeKart.BarCode;4600000000017"), std::string::npos);
    // A code shorter than four characters has nothing in front of its last four, so it comes back
    // unchanged.
    EXPECT_EQ(MaskedCardCode("123"), "123");
}

// The returns and scanner-acceptance commands are offered only while their
// windows are part of the program.
TEST_F(DocFormModuleTest, ReturnsAndScannerAcceptanceAreHiddenWhileTheirWindowsAreMissing) {
    // The kind has to allow returns, otherwise the command could be hidden for that reason and the
    // first opening would prove nothing about the missing window.
    exec("UPDATE Moves SET UseBack = 1 WHERE Id = 1");
    addDoc(42, 1);
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    // The window's own link is set directly, so this test opens documents without installing the
    // module's hooks.
    w->Commands->OpenDoc = [&](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    // The menu state is copied while the form shows and compared after all three openings: without
    // the windows, with them, and in view mode.
    struct Seen {
        bool backVisible, backEnabled, acceptVisible, acceptEnabled;
    };
    std::vector<Seen> seen;
    auto look = [&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        seen.push_back({f.itemBack->visible(), f.itemBack->enabled(), f.itemScannerAccept->visible(),
                        f.itemScannerAccept->enabled()});
    };
    // A default-constructed set holds no hooks, which stands for a program without either window.
    // The hooks assigned further down change what the next opening offers.
    DocFormPlugIns() = TDocFormPlugIns{};
    app().responder().whenShown("frmDoc").action(look).result(mr::Cancel);
    w->Commands->OnBtnEditClick();
    int returnsCalls = 0;
    std::string acceptCaption;
    // The hook receives the document's corresponding object, 3 here. It returns false, and the
    // test checks only that the click reached it once.
    DocFormPlugIns().ReturnsForm = [&](TfrmDoc&, const std::string&, int IdCorrOper) {
        EXPECT_EQ(IdCorrOper, 3);
        ++returnsCalls;
        return false;
    };
    // Two results go back: the return value and the Accepted flag. With both true the form's click
    // gives true. The request carries the document's own side, type 1 and object 10, and a ready
    // caption.
    DocFormPlugIns().ScannerAccept = [&](const TDocScannerAccept& r, bool& Accepted) {
        acceptCaption = r.Caption;
        EXPECT_EQ(r.IdType, 1);
        EXPECT_EQ(r.IdSpr, 10);
        Accepted = true;
        return true;
    };
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        look(form);
        auto& f = dynamic_cast<TfrmDoc&>(form);
        f.itemBackClick();
        EXPECT_TRUE(f.itemScannerAcceptClick());
    }).result(mr::Cancel);
    w->Commands->OnBtnEditClick();
    // Viewing changes no rows: neither is offered.
    app().responder().whenShown("frmDoc").action(look).result(mr::Cancel);
    w->Commands->itemEnterClick();
    // An ASSERT, because the lines below index the vector: with an opening missing they would read
    // past its end.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[0].backVisible);
    EXPECT_FALSE(seen[0].acceptVisible);
    EXPECT_TRUE(seen[1].backVisible && seen[1].backEnabled);
    EXPECT_TRUE(seen[1].acceptVisible && seen[1].acceptEnabled);
    // In view mode the hooks are still set, yet the return command is disabled and the acceptance
    // command is hidden, so the mode counts as well as the hook.
    EXPECT_FALSE(seen[2].backEnabled);
    EXPECT_FALSE(seen[2].acceptVisible);
    EXPECT_EQ(returnsCalls, 1);
    EXPECT_EQ(acceptCaption, "Док-т № 42 от 05.03.2024 (Расход)");
}

// A kind that uses the loyalty bonuses cannot be saved while the bonus
// module is not there; nothing is written.
TEST_F(DocFormModuleTest, AKindWithBonusesRefusesToSaveWithoutTheBonusModule) {
    // The bonus switch is one line of the kind's settings text. It is written before the document
    // is opened, and the form's Move shows it as UseQuaxelBonus.
    exec("UPDATE Moves SET SettingValues = 'USEQUAXELBONUS=1' WHERE Id = 1");
    addDoc(43, 1);
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    w->Commands->OpenDoc = [&](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    // Starts as true so that the test fails if the action never gets as far as the save; an ASSERT
    // inside the lambda leaves the lambda only.
    bool saved = true;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_TRUE(f.Move.UseQuaxelBonus);
        ASSERT_NE(f.Document, nullptr);
        // Gives the save something to write. The row in the database has quantity 2, and the sum
        // read at the end is still 2, so the 5 never left the form.
        EXPECT_TRUE(f.ChangeRowKol(5));
        saved = f.BtnOkClick();
    }).result(mr::Cancel);
    w->Commands->OnBtnEditClick();
    EXPECT_FALSE(saved);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Модуль бонусов не подключен"), boxes.end());
    EXPECT_EQ(value("SELECT SUM(Kol) FROM Doc WHERE IdDoc = 43").asDouble(), 2);
}

// A report function reaches the form while it shows; an option's name is
// compared upper-cased.
TEST_F(DocFormModuleTest, TheOpenFormTakesOptionsWhileItShows) {
    addDoc(44, 1);
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    w->Commands->OpenDoc = [&](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    std::string option;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        // The interface a report function would use is taken from the global pointer, not from the
        // form handed to the action, so the test follows the report's own way in.
        TOpenDocForm* open = CurrentOpenDocForm();
        ASSERT_NE(open, nullptr);
        std::string error;
        // Set in mixed case and read back below as ISKOLEDITEDBYROW: options are stored under the
        // upper-cased name, so a reader has to ask for that spelling.
        EXPECT_TRUE(open->SetOption("IsKolEditedByRow", "0", error));
        open->SetDiscountNote("Скидка 5%");
        open->UnionRows();
        open->RefreshRows();
        auto& f = dynamic_cast<TfrmDoc&>(form);
        option = f.FormOptions["ISKOLEDITEDBYROW"];
        EXPECT_EQ(f.DiscountNote, "Скидка 5%");
    }).result(mr::Cancel);
    w->Commands->itemEnterClick();
    EXPECT_EQ(option, "0");
    EXPECT_EQ(CurrentOpenDocForm(), nullptr);
}

} // namespace
