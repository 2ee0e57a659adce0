// The equipment settings window over a real EQUIPMENT table, without a
// screen: loading and saving a row, the visibility by model, copying, and
// the device tests on pty peers and simulators.

#include "equipment/frmEquipment.h"
#include "equipment/csDisplay.h"

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/Schema.h"
#include "core/data/SelectRows.h"
#include "core/data/SettingSecret.h"
#include "core/data/csDialog.h"
#include "equipment/EquipmentSchema.h"
#include "equipment/WaitBarCode.h"
#include "equipment/csDevices.h"
#include "equipment/csScaner.h"
#include "equipment/csTerminal.h"
#include "platform/devices/TerminalDriverSimulators.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "support/MainConnectionDatabase.h"
#include "support/PtyPeer.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"
#include "users/UserSchema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace qx::ui;

namespace {

// Tests create this just before the action they examine, so the list holds only the messages of
// that action and of what follows it.
struct EquipmentFormBoxes {
    std::vector<std::string> texts;
    MessageHandler saved;
    EquipmentFormBoxes() {
        saved = SetMessageHandler([this](const MessageRequest& r) {
            texts.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    ~EquipmentFormBoxes() { SetMessageHandler(saved); }
};

// Runs the message loop until the condition holds or ten seconds have passed. The condition is
// asked once more at the end, so one met in the last round still counts as success.
template <class F>
bool equipmentFormRunUntil(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) {
        app().processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// All tests of the suite share one database and leave their rows in it, so each test must use
// computer names of its own.
class EquipmentFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        base = new MainConnectionDatabase({}, {schema::coreDataSchema(), schema::userSchema(), schema::equipmentSchema()});
        // One key serves the whole suite, because a password enciphered by one form is revealed
        // later by the test or by another form.
        SetSettingSecretKey(std::string(32, 'k'));
    }
    static void TearDownTestSuite() {
        SetSettingSecretKey("");
        delete base;
    }
    // An empty memo goes in as a db::Value without content, not as an empty string. Columns not
    // named here keep the table's defaults; a test that needs them sets them with its own update.
    static void insertRow(const std::string& Name, const std::string& Scaner, const std::string& Cash = {},
                          int IsScaner = 1) {
        ExecStatement(MainConnectionName,
                      "insert into equipment (computername, isscaner, scanerparams, cashparams) values (:N, :I, "
                      ":S, :C)",
                      {{"N", qx::db::Value(Name)},
                       {"I", qx::db::Value(IsScaner)},
                       {"S", Scaner.empty() ? qx::db::Value() : qx::db::Value(Scaner)},
                       {"C", Cash.empty() ? qx::db::Value() : qx::db::Value(Cash)}});
    }
    // Reads the row from the table again, so the tests see what was really written and not what
    // the form holds. A missing row is reported but does not stop the test, as ASSERT macros
    // cannot be used in a function that returns a value.
    static TEquipmentRow row(const std::string& Name) {
        TEquipmentRow r;
        EXPECT_TRUE(ReadEquipmentRow(MainConnectionName, Name, r)) << Name;
        return r;
    }
    // FormShow is called by hand and loads the row named by CurrentComputerName, so the names must
    // be set before it. The window itself stays unshown; tests that depend on focus or on closing
    // call show() themselves.
    static FormPtr<TfrmEquipment> open(const std::string& Name, TcsEquipment* Equipment = nullptr) {
        auto f = makeForm<TfrmEquipment>(nullptr, Equipment);
        f->DatabaseName = MainConnectionName;
        f->CurrentComputerName = Name;
        f->FormShow();
        return f;
    }
    // The order of the six texts is the one in which the tests write their expected values.
    static std::vector<std::string> texts(const TfrmEquipment::TPortLists& l) {
        return {l.Port->text(), l.BaudRate->text(), l.DataBits->text(), l.StopBits->text(), l.Parity->text(),
                l.FlowControl->text()};
    }
    static inline MainConnectionDatabase* base = nullptr;
};

TEST_F(EquipmentFormTest, AnEmptyScannerMemoShowsTheDefaultsAndSavesEveryKeyOfItsGroup) {
    insertRow("KASSA-EMPTY", "");
    auto f = open("KASSA-EMPTY");
    EXPECT_EQ(f->RowName(), "KASSA-EMPTY");
    const std::vector<std::string> defaults{"COM1", "9600", "8", "1", "None", "Hardware"};
    for (auto* l : {&f->plScaner, &f->plScaner2}) EXPECT_EQ(texts(*l), defaults);
    EXPECT_EQ(f->edtTermChar->text(), "#13");
    EXPECT_EQ(f->edtTermChar2->text(), "#13");
    EXPECT_EQ(f->cmbBeepMode->text(), "Нет звукового сигнала");
    EXPECT_EQ(f->cmbBeepMode2->text(), "Нет звукового сигнала");
    EXPECT_EQ(f->PortLists().size(), 9u);  // six lists each: 54

    // Without this step OK would write nothing: the row is saved only from the editing mode.
    f->bBtnEdit();
    ASSERT_EQ(f->Mode(), TfrmEquipment::EditMode::Edit);
    f->BtnOk1Click();
    EXPECT_EQ(f->Mode(), TfrmEquipment::EditMode::Browse);
    const TEquipmentParams saved(row("KASSA-EMPTY").ScanerParams);
    std::vector<std::string> names;
    for (const auto& [n, v] : saved.Lines()) names.push_back(n);
    // The one memo holds five groups of keys, the first scanner's without a prefix: 8 + 9 + 9 + 10
    // + 8 = 44 names. A new control saved in this memo needs its key added here.
    const std::vector<std::string> group{
        "PORT", "BAUDRATE", "DATABITS", "STOPBITS", "PARITY", "FLOWCONTROL", "TERMCHAR", "SCANERBEEPMODE",
        "SCANER_2_PRESENT", "SCANER_2_PORT", "SCANER_2_BAUDRATE", "SCANER_2_DATABITS", "SCANER_2_STOPBITS",
        "SCANER_2_PARITY", "SCANER_2_FLOWCONTROL", "SCANER_2_TERMCHAR", "SCANER_2_SCANERBEEPMODE", "SCALE_PRESENT",
        "SCALE_IDSCALEMODEL", "SCALE_PORT", "SCALE_BAUDRATE", "SCALE_DATABITS", "SCALE_STOPBITS", "SCALE_PARITY",
        "SCALE_FLOWCONTROL", "SCALE_TIMEOUT", "PLATTERMINAL_PRESENT", "PLATTERMINAL_IDMODEL",
        "PLATTERMINAL_MERCHANTID", "PLATTERMINAL_TERMINALID", "PLATTERMINAL_PORT", "PLATTERMINAL_BAUDRATE",
        "PLATTERMINAL_DATABITS", "PLATTERMINAL_STOPBITS", "PLATTERMINAL_PARITY", "PLATTERMINAL_FLOWCONTROL",
        "LABELPRINTER_PRESENT", "LABELPRINTER_IDMODEL", "LABELPRINTER_PORT", "LABELPRINTER_BAUDRATE",
        "LABELPRINTER_DATABITS", "LABELPRINTER_STOPBITS", "LABELPRINTER_PARITY", "LABELPRINTER_FLOWCONTROL"};
    std::vector<std::string> sortedNames = names, sortedGroup = group;
    std::sort(sortedNames.begin(), sortedNames.end());
    std::sort(sortedGroup.begin(), sortedGroup.end());
    // Sorted copies are compared, so the order of the keys is free, but a missing, extra or
    // doubled key fails.
    EXPECT_EQ(sortedNames, sortedGroup);
    EXPECT_EQ(saved.Value("TERMCHAR"), "#13");
    // The beep mode is kept as the index in its list, where "Нет звукового сигнала" is item 0, and
    // not as the text shown.
    EXPECT_EQ(saved.Value("SCANERBEEPMODE"), "0");
    EXPECT_EQ(saved.Value("SCANER_2_PRESENT"), "FALSE");
    EXPECT_EQ(saved.Value("LABELPRINTER_IDMODEL"), "-1");  // its list has no items
    EXPECT_TRUE(f->SettingsSaved);
}

TEST_F(EquipmentFormTest, StoredValuesOutsideTheListsAndKeysTheFormDoesNotEditAreKept) {
    // Neither this port nor the speed 57600 is among the lists' items, and ACCESSPASSWORD and
    // USEACCESSPASSWORD have no field in the form. All of them must come through a save.
    insertRow("KASSA-KEEP", "PORT=/dev/ttyUSB7\r\nBAUDRATE=57600\r\nTERMCHAR=#10\r\nSCANERBEEPMODE=2",
              "ACCESSPASSWORD=enc-kept\r\nUSEACCESSPASSWORD=1\r\nPORT=com2");
    auto f = open("KASSA-KEEP");
    EXPECT_EQ(f->plScaner.Port->text(), "/dev/ttyUSB7");
    EXPECT_EQ(f->plScaner.BaudRate->text(), "57600");
    // The text is shown though no item is selected. Saving must therefore take the text; taken by
    // index, -1 would lose the speed.
    EXPECT_EQ(f->plScaner.BaudRate->itemIndex(), -1);
    EXPECT_EQ(f->plCash.Port->text(), "COM2");  // letter case ignored: the list's item
    EXPECT_EQ(f->edtTermChar->text(), "#10");
    EXPECT_EQ(f->cmbBeepMode->itemIndex(), 2);
    f->bBtnEdit();
    f->BtnOk1Click();
    const TEquipmentRow r = row("KASSA-KEEP");
    const TEquipmentParams scaner(r.ScanerParams), cash(r.CashParams);
    EXPECT_EQ(scaner.Value("PORT"), "/dev/ttyUSB7");
    EXPECT_EQ(scaner.Value("BAUDRATE"), "57600");
    EXPECT_EQ(scaner.Value("TERMCHAR"), "#10");
    // Saving has to start from the stored memo and change only the form's own keys; a memo built
    // from the controls alone would drop this one.
    EXPECT_EQ(cash.Value("ACCESSPASSWORD"), "enc-kept");
    EXPECT_EQ(cash.Value("USEACCESSPASSWORD"), "1");
    // The stored "com2" was matched to the list's item, so it is saved in the item's spelling.
    EXPECT_EQ(cash.Value("PORT"), "COM2");
    EXPECT_EQ(cash.Value("CASHERPASSWORD"), "");
}

TEST_F(EquipmentFormTest, TheCashierPasswordIsMaskedAndStoredEnciphered) {
    insertRow("KASSA-PWD", "");
    auto f = open("KASSA-PWD");
    EXPECT_EQ(f->edtCasherPassword->passwordChar(), U'*');
    f->bBtnEdit();
    f->edtCasherPassword->setText("30");
    f->BtnOk1Click();
    const std::string stored = TEquipmentParams(row("KASSA-PWD").CashParams).Value("CASHERPASSWORD");
    EXPECT_TRUE(IsProtectedSettingSecret(stored)) << stored;
    // Revealing needs the same context the password was enciphered with, here the name of its key.
    // A failed reveal gives "?", which fails the comparison without an exception.
    EXPECT_EQ(RevealSettingSecret(stored, CashSecretContext("CASHERPASSWORD")).value_or("?"), "30");
    // Read back, it is shown as typed; saved unchanged, the stored text stays.
    auto again = open("KASSA-PWD");
    EXPECT_EQ(again->edtCasherPassword->text(), "30");
    again->bBtnEdit();
    again->BtnOk1Click();
    // The whole stored text is compared, not just the password in it, so enciphering an unchanged
    // password into a different text would show.
    EXPECT_EQ(TEquipmentParams(row("KASSA-PWD").CashParams).Value("CASHERPASSWORD"), stored);
}

TEST_F(EquipmentFormTest, OkWithoutAnEditWritesNothingButClosingReadsTheDevicesAgain) {
    insertRow("KASSA-RE", "PORT=COM2\r\nTERMCHAR=#13");
    TcsEquipment e;
    e.ComputerName = "KASSA-RE";
    e.LoadSettings();
    ASSERT_EQ(e.Scaner->Params.Port, "COM2");
    auto f = open("KASSA-RE", &e);
    // The table is changed behind the open form, which still shows COM2. If OK wrote anything
    // without an edit, COM7 would be overwritten.
    ExecStatement(MainConnectionName, "update equipment set scanerparams = 'PORT=COM7' where computername = 'KASSA-RE'");
    f->BtnOk1Click();
    EXPECT_EQ(row("KASSA-RE").ScanerParams, "PORT=COM7");
    // OK alone leaves the devices as they were; they are loaded again only when the window closes.
    EXPECT_EQ(e.Scaner->Params.Port, "COM2");
    // The form was only loaded so far; it is shown here so that close() has an open window to
    // close.
    f->show();
    f->close();
    EXPECT_EQ(e.Scaner->Params.Port, "COM7");
}

// A scanner ticked for the first time delivers its codes once the window
// is closed, without a restart.
TEST_F(EquipmentFormTest, AScannerSetUpNowWorksAfterTheWindowCloses) {
    // With IsScaner 0 the loaded scanner stays unconnected, the state of a computer that never had
    // one.
    insertRow("KASSA-NEW", "", {}, 0);
    qx::test::PtyPeer line;
    TcsEquipment e;
    e.ComputerName = "KASSA-NEW";
    e.LoadSettings();
    ASSERT_FALSE(e.Scaner->GetConnected());
    std::vector<std::string> program;
    // The handler is set before the scanner is configured and is not set again, so it has to
    // survive the reloading of the settings on closing.
    e.Scaner->SetOnBarCode([&](std::string& code) { program.push_back(code); }, &program);
    auto f = open("KASSA-NEW", &e);
    f->show();
    f->bBtnEdit();
    f->cbScaner->setChecked(true);
    f->plScaner.Port->setText(line.device());
    f->BtnOk1Click();
    f->close();
    ASSERT_TRUE(e.Scaner->GetConnected());
    // The code is sent only after the reconnection has been checked; sent earlier, it could come
    // before anyone listens.
    line.answer("4601234567893\r").start();
    EXPECT_TRUE(equipmentFormRunUntil([&] { return program.size() == 1; }));
    EXPECT_EQ(program, std::vector<std::string>{"4601234567893"});
    // Locals are destroyed in reverse order, program before e. The scanner is switched off here
    // while the list its handler writes to still exists.
    e.Scaner->SetPresent(false);
}

TEST_F(EquipmentFormTest, ACopyOfKassa1IsWrittenWithEqualMemosAndOpenedForRenaming) {
    insertRow("KASSA1", "PORT=COM4\r\nSCALE_PRESENT=TRUE", "PORT=COM3\r\nTIMEOUT=70");
    // Fills columns that insertRow leaves out, so the comparison of the whole rows below also
    // covers them.
    ExecStatement(MainConnectionName,
                  "update equipment set iscash = 1, idcashmodel = 4, displayparams = 'INITSTRING=27 64', "
                  "terminalparams = 'T2_PRESENT=TRUE' where computername = 'KASSA1'");
    auto f = open("KASSA1");
    f->bBtnCopy();
    TEquipmentRow copy = row("KASSA1 Копия");
    TEquipmentRow original = row("KASSA1");
    // The name is the one field that may differ. It is made equal first, and then a single
    // comparison covers the rest of the row.
    original.ComputerName = copy.ComputerName;
    EXPECT_EQ(copy, original);
    EXPECT_EQ(f->Mode(), TfrmEquipment::EditMode::Edit);
    EXPECT_EQ(f->RowName(), "KASSA1 Копия");
    EXPECT_EQ(f->edtComputerName->text(), "KASSA1 Копия");
    // Renamed, the copy keeps its values under the new name.
    f->edtComputerName->setText("KASSA2");
    f->BtnOk1Click();
    const TEquipmentParams renamed(row("KASSA2").CashParams);
    EXPECT_EQ(renamed.Value("PORT"), "COM3");
    EXPECT_EQ(renamed.Value("TIMEOUT"), "70");
    TEquipmentRow gone;
    // The old name must be gone: saving under a new name changes the same row and does not leave a
    // second one behind.
    EXPECT_FALSE(ReadEquipmentRow(MainConnectionName, "KASSA1 Копия", gone));
}

TEST_F(EquipmentFormTest, RenamingOntoAnotherRowIsRefusedAndTheEditGoesOn) {
    insertRow("PC-A", "PORT=COM1");
    insertRow("PC-B", "PORT=COM2");
    auto f = open("PC-A");
    f->bBtnEdit();
    f->edtComputerName->setText("PC-B");
    EquipmentFormBoxes boxes;
    f->BtnOk1Click();
    // Exactly one box, the refusal; the count ends the test early if the save went through
    // silently.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(f->Mode(), TfrmEquipment::EditMode::Edit);
    // Both rows are read again, as a wrong save could damage either: the edited one or the one
    // that owns the name.
    EXPECT_EQ(TEquipmentParams(row("PC-A").ScanerParams).Value("PORT"), "COM1");
    EXPECT_EQ(TEquipmentParams(row("PC-B").ScanerParams).Value("PORT"), "COM2");
    f->BtnCancel1Click();
    // Cancelling drops the typed name and shows the stored one again.
    EXPECT_EQ(f->edtComputerName->text(), "PC-A");
}

TEST_F(EquipmentFormTest, WhatEachPageOffersFollowsTheModel) {
    // This form is never shown in the test, so visible() here tells a control's own setting, not
    // whether it can be seen on a screen.
    auto f = open("");
    f->bBtnInsert();
    EXPECT_EQ(f->Mode(), TfrmEquipment::EditMode::Insert);
    EXPECT_TRUE(f->pnlCash->enabled());
    f->cbCash->setChecked(true);
    // The expected state depends on the model and on the tick for several registers together.
    // Model 4 shows its port lists without the tick and hides them with it, keeping the timeout;
    // model 5 does not offer the tick and shows its ports in both cases.
    struct CashCase {
        int model;
        bool several;
        bool password, severalShown, ports, timeout;
    } cashCases[] = {
        {0, false, false, false, false, false}, {3, false, true, true, false, false},
        {4, false, true, true, true, true},     {4, true, true, true, false, true},
        {5, false, true, false, true, false},   {5, true, true, false, true, false},
        {6, false, false, false, false, false},
    };
    for (const CashCase& c : cashCases) {
        f->cbSeveralCash->setChecked(c.several);
        f->cmbCashModel->setItemIndex(c.model);
        // Visibility is worked out from the current state of the controls, so the tick and the
        // model must both be set before this call.
        f->pcRefresh();
        EXPECT_EQ(f->edtCasherPassword->visible(), c.password) << c.model;
        EXPECT_EQ(f->cbCashTestMode->visible(), c.password) << c.model;
        EXPECT_EQ(f->cbSeveralCash->visible(), c.severalShown) << c.model;
        EXPECT_EQ(f->plCash.Box->visible(), c.ports) << c.model << c.several;
        EXPECT_EQ(f->edtCashTimeOut->visible(), c.timeout) << c.model;
    }
    // Items 1 and 2 stay in the list, so the later models keep their numbers, but they cannot be
    // chosen; the table above skips them for that reason.
    EXPECT_TRUE(f->cmbCashModel->IsItemDisabled(1));
    EXPECT_TRUE(f->cmbCashModel->IsItemDisabled(2));
    for (int m = 0; m < 5; ++m) {
        f->cmbDisplayModel->setItemIndex(m);
        f->pcRefresh();
        EXPECT_EQ(f->plDisplay.Box->visible(), m == 0 || m == 2 || m == 3) << m;
        EXPECT_EQ(f->pnlDisplayCommands->visible(), m == 0 || m == 2 || m == 3) << m;
    }
    f->cbTerminal1->setChecked(true);
    for (int m = 0; m <= 10; ++m) {
        f->cmbTerminalModel->setItemIndex(m);
        f->pcRefresh();
        // Models 3 and 10 have no port settings of their own; model 10 offers the form numbers in
        // their place.
        EXPECT_EQ(f->plTerminal1.Box->visible(), m != 3 && m != 10) << m;
        EXPECT_EQ(f->pnlTerminalForms1->visible(), m == 10) << m;
        EXPECT_EQ(f->btnTerminal1Test->visible(), m != 8) << m;
    }
    for (int m = 0; m <= 3; ++m) {
        f->cmbPlatTerminalModel->setItemIndex(m);
        f->pcRefresh();
        EXPECT_EQ(f->plPlatTerminal.Box->visible(), m == 2 || m == 3) << m;
        EXPECT_EQ(f->pnlInpas->visible(), m == 3) << m;
    }
    for (int m = 0; m <= 5; ++m) {
        f->cmbScaleModel->setItemIndex(m);
        f->pcRefresh();
        // For scales the port lists and the timeout go together: both appear from model 3 on.
        EXPECT_EQ(f->plScale.Box->visible(), m >= 3) << m;
        EXPECT_EQ(f->edtScaleTimeOut->visible(), m >= 3) << m;
    }
    f->BtnCancel1Click();
    // Cancelling locks the pages again and takes the OK button away, as in browsing.
    EXPECT_FALSE(f->pnlCash->enabled());
    EXPECT_FALSE(f->BtnOk1->visible());
}

TEST_F(EquipmentFormTest, TheScannerTestWithTerminator10EndsCodesAtLineFeed) {
    insertRow("KASSA-SCAN", "");
    TcsEquipment e;
    e.ComputerName = "KASSA-SCAN";
    qx::test::PtyPeer line;
    line.pause(100).answer("4600000000012\n");
    auto f = open("KASSA-SCAN", &e);
    // The port and the terminator are typed but not saved. The test button has to work with what
    // the page shows, since the stored memo is empty.
    f->plScaner.Port->setText(line.device());
    // "#10" names the character by its code: 10 is the line feed that the peer sends after the
    // digits.
    f->edtTermChar->setText("#10");
    EquipmentFormBoxes boxes;
    // The click opens a modal window and returns only after it closes, so the answer to that
    // window must be arranged beforehand. The peer starts once the window is shown, and the action
    // then runs messages until the code has given the window its result.
    app().responder().whenShown("frmWaitBarCode").action([&](Form& w) {
        line.start();
        equipmentFormRunUntil([&] { return w.modalResult() != mr::None; });
    });
    f->btnScanerTestClick();
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Считан штрихкод: 4600000000012"});
    // Not used before the test, it is not used after it.
    EXPECT_FALSE(e.Scaner->DeviceUse);
    // The port opened for the trial is released, and the terminator is back at 13 although the
    // trial ran with 10.
    EXPECT_EQ(e.Scaner->Port, nullptr);
    EXPECT_EQ(e.Scaner->TermChar, 13);
}

TEST_F(EquipmentFormTest, AScannerConnectedBeforeItsTestStillDeliversCodesAfterIt) {
    insertRow("KASSA-WORK", "");
    // Two lines keep the cases apart: working belongs to the program's scanner, and tried is named
    // only on the page. A code tells by its digits which line it came from.
    qx::test::PtyPeer working, tried;
    tried.pause(100).answer("111\r");
    TcsEquipment e;
    e.ComputerName = "KASSA-WORK";
    std::vector<std::string> program;
    e.Scaner->Params.Port = working.device();
    e.Scaner->SetOnBarCode([&](std::string& code) { program.push_back(code); }, &program);
    e.Scaner->SetPresent(true);
    e.Scaner->SetConnected(true);
    ASSERT_TRUE(e.Scaner->GetConnected());
    auto f = open("KASSA-WORK", &e);
    f->plScaner.Port->setText(tried.device());
    EquipmentFormBoxes boxes;
    app().responder().whenShown("frmWaitBarCode").action([&](Form& w) {
        tried.start();
        equipmentFormRunUntil([&] { return w.modalResult() != mr::None; });
    });
    f->btnScanerTestClick();
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Считан штрихкод: 111"});
    // The trial borrows the same scanner object, but the code read meanwhile belongs to the test
    // window and must not reach the program's handler.
    EXPECT_TRUE(program.empty());
    ASSERT_TRUE(e.Scaner->GetConnected());
    EXPECT_EQ(e.Scaner->Params.Port, working.device());
    // Sent only now, after the trial, to show that the scanner not only reports a connection but
    // listens on its old line with its old handler.
    working.pause(50).answer("999\r");
    working.start();
    EXPECT_TRUE(equipmentFormRunUntil([&] { return program.size() == 1; }));
    EXPECT_EQ(program, std::vector<std::string>{"999"});
}

TEST_F(EquipmentFormTest, TheRegisterTestWithoutAModelSaysSoAndLeavesTheScannerWorking) {
    insertRow("KASSA-NOCASH", "");
    qx::test::PtyPeer working;
    TcsEquipment e;
    e.ComputerName = "KASSA-NOCASH";
    // The device's name is known only once the peer exists, so it is passed as a parameter and
    // then loaded like any stored setting.
    ExecStatement(MainConnectionName, "update equipment set scanerparams = :S where computername = 'KASSA-NOCASH'",
                  {{"S", qx::db::Value("PORT=" + working.device())}});
    e.LoadSettings();
    std::vector<std::string> program;
    e.Scaner->SetOnBarCode([&](std::string& code) { program.push_back(code); }, &program);
    e.Scaner->SetConnected(true);
    ASSERT_TRUE(e.Scaner->GetConnected());
    auto f = open("KASSA-NOCASH", &e);
    EquipmentFormBoxes boxes;
    // The row has no register model, so the click ends with the message and no register is tried.
    f->btnCashTestClick();
    EXPECT_EQ(boxes.texts, std::vector<std::string>{
                               "Не задана модель кассы: выберите её на странице \"Касса\" (поле \"Модель\") и сохраните настройку; закрытое после сохранения окно загружает оборудование заново, выходить из программы не нужно"});
    ASSERT_TRUE(e.Scaner->GetConnected());
    working.pause(50).answer("777\r");
    working.start();
    // The connected flag alone would not prove much; a code that arrives shows the scanner was
    // left listening.
    EXPECT_TRUE(equipmentFormRunUntil([&] { return program.size() == 1; }));
}

// The CIPHER 711 library's simulator that notes its calls where the test sees them.
class EquipmentFormTerminalLibrary : public qx::devices::TerminalDriverSimulator {
public:
    explicit EquipmentFormTerminalLibrary(std::vector<std::string>& Log)
        : TerminalDriverSimulator(qx::devices::kExch7xxLibrary), log_(Log) {
        Records = {"4600000000012,2"};
    }
    Variant call(std::string_view method, std::vector<Variant>& args) override {
        std::string line(method);
        // The last argument is skipped. Written as i + 1 < size, the condition also holds for an
        // empty list, where size() - 1 would wrap round to a huge number.
        for (size_t i = 0; i + 1 < args.size(); ++i) line += " " + args[i].toString();  // the file name left out
        // The call is noted before it is carried out, so it is in the list even if the simulator
        // then fails.
        log_.push_back(line);
        return TerminalDriverSimulator::call(method, args);
    }

private:
    std::vector<std::string>& log_;
};

TEST_F(EquipmentFormTest, TheDisplayTestGreetsAndShowsItsTwoLinesWithThePagesCommands) {
    insertRow("KASSA-DISP", "");
    TcsEquipment e;
    e.ComputerName = "KASSA-DISP";
    qx::test::PtyPeer line;
    // The peer is satisfied once this text has come through; the commands around it are checked
    // afterwards in the received bytes.
    line.expect("FIRISH 2029");
    line.start();
    auto f = open("KASSA-DISP", &e);
    f->cmbDisplayModel->setItemIndex(0);
    f->plDisplay.Port->setText(line.device());
    // The commands are typed as decimal codes: 27 64 becomes ESC and "@", and 31 1 below becomes
    // the bytes 1F and 01.
    f->edtInitString->setText("27 64");
    f->edtFirstLine->setText("31 1");
    const std::string initBefore = e.Display->InitString;
    EquipmentFormBoxes boxes;
    f->btnDisplayTestClick();
    ASSERT_TRUE(line.finish()) << line.failure() << boxes.texts.size();
    // A search backwards from position 0 can match only at the start, so the init string has to be
    // the very first thing sent.
    EXPECT_EQ(line.received().rfind("\x1b@", 0), 0u) << line.received();
    EXPECT_NE(line.received().find("\x1f\x01"), std::string::npos);
    EXPECT_TRUE(boxes.texts.empty());
    // Released after its test, with the settings it had.
    EXPECT_FALSE(e.Display->DeviceUse);
    // The page's "27 64" was lent to the display object for the trial only.
    EXPECT_EQ(e.Display->InitString, initBefore);
}

TEST_F(EquipmentFormTest, TheSecondTerminalsPageIsTriedWithItsOwnPortOnTheFirstTerminal) {
    insertRow("KASSA-TERM", "");
    TcsEquipment e;
    e.ComputerName = "KASSA-TERM";
    // A port that stands on neither page, so the check at the end can tell a restored setting from
    // one left over from the trial.
    e.Terminal1->Params.Port = "COM9";
    std::vector<std::string> calls;
    // This replaces the library's usual simulator for the whole process, and the factory holds
    // calls by reference. The standard ones are registered again below, before calls goes out of
    // scope.
    qx::devices::DriverRegistry::instance().registerSimulator(
        qx::devices::kExch7xxLibrary, [&calls] { return std::make_unique<EquipmentFormTerminalLibrary>(calls); });
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
    auto f = open("KASSA-TERM", &e);
    // The pages differ in their ports on purpose: a trial that read the first page would log port
    // 1 where 5 is expected.
    f->plTerminal1.Port->setText("COM1");
    f->plTerminal2.Port->setText("COM5");
    f->plTerminal2.BaudRate->setText("57600");
    f->cmbTerminalModel2->setItemIndex(4);
    std::vector<std::string> shown;
    // The data window is closed from here, since nobody else would close it; its caption is noted
    // first.
    app().responder().whenShown("TfrmInfoMemo").action([&](Form& memo) {
        shown.push_back(memo.caption());
        memo.close();
    });
    f->btnTerminal2TestClick();
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(false);
    qx::devices::RegisterTerminalDriverSimulators();
    // Model 4 on COM5 at 57600 (the library's speed code 1).
    EXPECT_EQ(calls, std::vector<std::string>{"ReadDataFile 5 1 1 0"});
    EXPECT_EQ(shown, std::vector<std::string>{"Данные с терминала"});
    // The terminal object has its own settings back.
    EXPECT_EQ(e.Terminal1->Params.Port, "COM9");
    EXPECT_FALSE(e.Terminal1->DeviceUse);
}

} // namespace

namespace {

// The list of computers carries the bar's commands as a popup with their
// keys, and the key hints at the bottom list them: F4 on the list edits.
TEST_F(EquipmentFormTest, TheComputersPopupAndKeyHintsFollowTheBar) {
    insertRow("KASSA-POP", "PORT=COM2");
    auto f = open("KASSA-POP");
    ASSERT_EQ(f->lstComputers->popupMenu(), f->ppp);
    std::vector<std::string> hints;
    // Panels without text are passed over, so only real hints are searched.
    for (const StatusPanel& p : f->StatusBar1->panels())
        if (!p.text.empty()) hints.push_back(p.text);
    // A hint may hold more than the command's name, such as its key, so the name is looked for
    // inside the text.
    for (const char* command : {"Редактирование", "Добавление", "Копирование", "Удаление", "Выход"})
        EXPECT_TRUE(std::any_of(hints.begin(), hints.end(),
                                [&](const std::string& h) { return h.find(command) != std::string::npos; }))
            << command;
    // Commands this window does not offer must not turn up among the hints.
    for (const char* absent : {"Установить фильтр", "Печать"})
        EXPECT_TRUE(std::none_of(hints.begin(), hints.end(),
                                 [&](const std::string& h) { return h.find(absent) != std::string::npos; }))
            << absent;
    f->show();
    // The key has to arrive at the list, so the window is shown and the list focused before F4 is
    // pressed.
    f->lstComputers->setFocus();
    f->pressKey(qx::ui::vk::F4);
    EXPECT_TRUE(f->BtnOk1->visible());
    EXPECT_TRUE(f->pnlScaner->enabled());
    // While the row is edited the bar and its popup offer no other record.
    for (ToolButton* b : {f->nbInsert, f->nbEdit, f->nbCopy, f->nbDelete}) EXPECT_FALSE(b->enabled()) << b->caption();
    // Leaving stays possible during an edit; only the commands that would move to another record
    // are switched off.
    EXPECT_TRUE(f->nbExit->enabled());
    f->BtnCancel1Click();
    EXPECT_FALSE(f->BtnOk1->visible());
    // Cancelling must give the commands back, or the window would offer no further edit until it
    // was opened again.
    EXPECT_TRUE(f->nbInsert->enabled());
}

} // namespace
