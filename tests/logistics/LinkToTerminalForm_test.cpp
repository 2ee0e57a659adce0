// The terminal dialog as GetDataFromTerminal runs it over the workstation's
// terminals (their vendors' simulated drivers) or the program's exchange
// terminal: what it answers, which terminals it lists, the choice it keeps.

#include "logistics/LinkToTerminalForm.h"

#include "core/data/csDialog.h"
#include "core/report/ReportFunctions.h"
#include "equipment/csScaner.h"
#include "equipment/csTerminal.h"
#include "logistics/GetDataFromTerminal.h"
#include "platform/devices/DataTerminal.h"
#include "platform/devices/TerminalDriverSimulators.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/ListControls.h"
#include "support/PtyPeer.h"
#include "ui/base/InfoMemo.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

using namespace qx::ui;
using qx::devices::DriverRegistry;
using qx::devices::TerminalDriverSimulator;

namespace {

// Drives the terminal dialog through GetDataFromTerminal and checks both its answer and the lines
// it hands back. SetUp puts the fixture's own equipment in place of the program's and loads two
// simulated drivers with different records, so the lines read tell which terminal was used. A test
// describes its terminals or sets an exchange terminal, queues the user's actions with answer(),
// and only then calls GetDataFromTerminal, since the queued actions run while the dialog is
// showing. TearDown restores the shared state.
class LinkToTerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        app().setMode(InteractionMode::Scripted);
        saved = ProgramEquipment;
        ProgramEquipment = &equipment;
        previous = qx::devices::SetDataTerminal(nullptr);
        // The ZEBEX driver holds "first" records, the CIPHER 711 library "second" ones.
        records(qx::devices::kPdxProgId, {"4600000000011,2"});
        records(qx::devices::kExch7xxLibrary, {"4600000000028,5", "4600000000035,1"});
        DriverRegistry::instance().setSimulatorsAllowed(true);
    }
    // Terminal2 may still point at a terminal local to the test body, which is gone by now, so it
    // is cleared before anything else. The stock simulators are registered again because records()
    // put its own factories under two driver names.
    void TearDown() override {
        equipment.Terminal2 = nullptr;
        ProgramEquipment = saved;
        qx::devices::SetDataTerminal(previous);
        qx::devices::RegisterTerminalDriverSimulators();
        DriverRegistry::instance().setSimulatorsAllowed(false);
        app().reset();
    }
    // The factory builds a new simulator on every call, so each one starts with the full records.
    // It copies Records but keeps only the pointer Driver, so the name passed in must outlive the
    // registration.
    static void records(const char* Driver, std::vector<std::string> Records) {
        DriverRegistry::instance().registerSimulator(Driver, [Driver, Records] {
            auto s = std::make_unique<TerminalDriverSimulator>(Driver);
            s->Records = Records;
            return s;
        });
    }
    static void describe(TcsTerminal& T, int Model, bool Present) {
        T.Model = Model;
        T.Params.Port = "COM3";
        T.SetPresent(Present);
    }
    // The dialog's next showing: what it lists, then the steps, then OK or
    // Cancel.
    void answer(std::function<void(TfrmLink&)> Steps, ModalResult Result) {
        // The action runs after answer() has returned, so Steps and Result are captured by value.
        app().responder().whenShown("frmLink").action([this, Steps, Result](Form& f) {
            auto& d = static_cast<TfrmLink&>(f);
            // Taken before the steps run, so listed and chosen show what the dialog offered and
            // not what the test then selected.
            listed = d.cmbModel->items();
            chosen = d.cmbModel->itemIndex();
            if (Steps) Steps(d);
            (Result == mr::Ok ? static_cast<Button*>(d.BtnOk) : static_cast<Button*>(d.BtnCancel))->click();
        });
    }

    // GoogleTest builds a new fixture for each test, so a terminal choice remembered here lasts
    // through the exchanges of one test but does not reach the next.
    TcsEquipment equipment;
    TcsEquipment* saved = nullptr;
    std::shared_ptr<qx::devices::DataTerminal> previous;
    std::vector<std::string> listed;
    int chosen = -1;
};

// A semicolon takes precedence over commas: "a;b,c" has 2 fields, while "a,b,c" has 3. An empty
// line still counts as one field, so an answer of 0 can only stand for no lines at all.
TEST(TerminalLines, TheFieldsOfALineAreCountedAtItsSeparator) {
    struct Case {
        const char* line;
        int fields;
    } cases[] = {{"a,b,c", 3}, {"a;b,c", 2}, {"a", 1}, {"4600000000011;2;15.50", 3}, {"", 1}};
    for (const Case& c : cases) EXPECT_EQ(TerminalLineFieldCount(c.line), c.fields) << c.line;
}

TEST_F(LinkToTerminalTest, TheAnswerIsTheFirstLinesFieldCountZeroWhenEmptyAndMinusOneWhenCancelled) {
    // The program's exchange terminal serves when the workstation describes none.
    auto sim = std::make_shared<qx::devices::DataTerminalSimulator>();
    // The test keeps its own share of the simulator, so it can refill the same terminal between
    // cases.
    qx::devices::SetDataTerminal(sim);
    struct Case {
        std::vector<std::string> lines;
        int result;
    } cases[] = {{{"a,b,c", "x"}, 3}, {{"a;b,c"}, 2}, {{"a"}, 1}, {{}, 0}};
    for (const Case& c : cases) {
        sim->SetLines(c.lines);
        answer([](TfrmLink& d) { d.btnLoadData->click(); }, mr::Ok);
        std::vector<std::string> lines{"old"};
        // Only the first line decides: "a,b,c" gives 3 although the "x" after it has a single
        // field.
        EXPECT_EQ(GetDataFromTerminal(lines), c.result);
        // The exchange terminal's lines come through unchanged, commas included, and "old" is gone
        // even when nothing was read.
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(listed, std::vector<std::string>{"Симулятор терминала сбора данных"});
    }
    sim->SetLines({"a;1"});
    answer([](TfrmLink& d) { d.btnLoadData->click(); }, mr::Cancel);
    std::vector<std::string> lines{"old"};
    EXPECT_EQ(GetDataFromTerminal(lines), -1);
    // Cancelling discards the line already loaded and also empties the caller's list, so callers
    // cannot count on their earlier contents surviving a -1.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

TEST_F(LinkToTerminalTest, WithoutATerminalOnlyLinesTypedByHandAreConfirmed) {
    answer(
        [](TfrmLink& d) {
            EXPECT_FALSE(d.btnLoadData->enabled());
            EXPECT_FALSE(d.btnClear->enabled());
            EXPECT_FALSE(d.btnSetting->enabled());
            EXPECT_FALSE(d.cmbModel->enabled());
            // The memo's answer is queued before the click, because btnLoad opens that window and
            // the click returns only after it closes.
            app().responder().whenShown("TfrmInfoMemo").action([](Form& m) {
                EXPECT_EQ(m.caption(), "Загрузка списка в буфер обмена");
                static_cast<TfrmInfoMemo&>(m).Memo->setLines({"4600000000011;3", "", "4600000000028"});
                static_cast<TfrmInfoMemo&>(m).BtnOk1->click();
            });
            d.btnLoad->click();
            // The panel counts the blank line too; it is dropped later, so the caller receives two
            // lines.
            EXPECT_EQ(d.StatusBar->panels()[2].text, "3");
        },
        mr::Ok);
    std::vector<std::string> lines;
    // This 2 is the number of fields in "4600000000011;3", not the number of lines, which happens
    // to be the same.
    EXPECT_EQ(GetDataFromTerminal(lines), 2);
    EXPECT_EQ(lines, (std::vector<std::string>{"4600000000011;3", "4600000000028"}));
    EXPECT_EQ(listed, std::vector<std::string>{"Терминал не описан"});
}

// The first terminal is described but not present, so the list skips it and the second takes index
// 0. Had the first been read, the single ZEBEX record would have come back.
TEST_F(LinkToTerminalTest, OnlyTheSecondTerminalPresentIsTheOneListedAndRead) {
    describe(*equipment.Terminal1, 3, false);
    TcsTerminal second;
    describe(second, 4, true);
    equipment.Terminal2 = &second;
    answer([](TfrmLink& d) { d.btnLoadData->click(); }, mr::Ok);
    std::vector<std::string> lines;
    EXPECT_EQ(GetDataFromTerminal(lines), 2);
    EXPECT_EQ(listed, std::vector<std::string>{"CIPHER 711 (RS232)"});
    // The drivers' records use commas, and the dialog hands them over with semicolons:
    // "4600000000028,5" becomes "4600000000028;5".
    EXPECT_EQ(lines, (std::vector<std::string>{"4600000000028;5", "4600000000035;1"}));
    EXPECT_FALSE(second.GetConnected());
}

TEST_F(LinkToTerminalTest, TheTerminalChosenLastIsPreselectedNextTime) {
    describe(*equipment.Terminal1, 3, true);
    TcsTerminal second;
    describe(second, 4, true);
    equipment.Terminal2 = &second;
    answer(
        [](TfrmLink& d) {
            d.cmbModel->setItemIndex(1);
            d.btnLoadData->click();
        },
        mr::Ok);
    std::vector<std::string> lines;
    EXPECT_EQ(GetDataFromTerminal(lines), 2);
    EXPECT_EQ(listed, (std::vector<std::string>{"ZEBEX PDL", "CIPHER 711 (RS232)"}));
    // Nothing has been remembered yet, so the first terminal is preselected.
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(lines.size(), 2u);
    // The remembered value is the position in the list counted from 1, not the terminal's Model:
    // index 1 is stored as 2, although that terminal's Model is 4.
    EXPECT_EQ(equipment.LastTerminalModel, 2);
    // The next exchange offers the second first; the first is still there.
    answer(
        [](TfrmLink& d) {
            d.cmbModel->setItemIndex(0);
            d.btnLoadData->click();
        },
        mr::Ok);
    EXPECT_EQ(GetDataFromTerminal(lines), 2);
    // The stored 2 comes back as index 1.
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(lines, std::vector<std::string>{"4600000000011;2"});
    EXPECT_EQ(equipment.LastTerminalModel, 1);
    // A cancelled dialog keeps the choice of before.
    answer([](TfrmLink& d) { d.cmbModel->setItemIndex(1); }, mr::Cancel);
    // Storing index 1 would have made the value 2, so the 1 checked below shows that only a
    // confirmed dialog changes it.
    EXPECT_EQ(GetDataFromTerminal(lines), -1);
    EXPECT_EQ(equipment.LastTerminalModel, 1);
}

// A clock whose waits take no time.
class NoWaits final : public qx::devices::DeviceClock {
public:
    int64_t nowMs() override { return now; }
    // Moves the counter on by the whole wait and reports nothing ready, so a timeout measured with
    // nowMs() runs out without real time passing.
    bool waitReady(int, short, int64_t ms) override {
        now += ms;
        return false;
    }
    int64_t now = 0;
};

// The METEOR is told to leave its exchange mode when it is the terminal the
// dialog worked on, in whichever slot it stands.
TEST_F(LinkToTerminalTest, TheMeteorTheDialogWorkedOnIsToldToLeaveItsMode) {
    qx::test::PtyPeer peer;
    const std::string enter = " !> !1 !A";
    // Both sequences are expected back to back, since the steps below press no loading button and
    // nothing is exchanged between them.
    peer.expect(enter + " !?");
    peer.start();
    NoWaits clock;
    // A present terminal in the first slot pushes the METEOR to index 1, so the test fails if only
    // the first slot is told to leave its mode.
    describe(*equipment.Terminal1, 3, true);
    TcsTerminal meteor;
    meteor.Clock = &clock;
    meteor.Params.Port = peer.device();
    meteor.Model = 1;
    meteor.SetPresent(true);
    equipment.Terminal2 = &meteor;
    answer([](TfrmLink& d) { d.cmbModel->setItemIndex(1); }, mr::Ok);
    std::vector<std::string> lines;
    // Nothing was loaded, so confirming gives 0 rather than the -1 of a cancel.
    EXPECT_EQ(GetDataFromTerminal(lines), 0);
    EXPECT_TRUE(peer.finish(3000)) << peer.failure();
    EXPECT_EQ(peer.received(), enter + " !?");
    EXPECT_FALSE(meteor.GetConnected());
}

// The memo window's lines as one text.
std::string memoText(Form& m) {
    // Every line gets a closing "\n", so two lines read "a;1\nb;2\n" and an empty memo gives an
    // empty text.
    std::string text;
    for (const std::string& l : static_cast<TfrmInfoMemo&>(m).Memo->lines()) text += l + "\n";
    return text;
}

// Follows one buffer through reading, clearing, saving and loading within a single showing of the
// dialog. The replies are queued just before the click that asks for them, and the recorded
// questions and memo texts are compared after the dialog closes.
TEST_F(LinkToTerminalTest, TheBufferIsClearedShownAndReplacedOnlyWhenTheUserAgrees) {
    auto sim = std::make_shared<qx::devices::DataTerminalSimulator>(std::vector<std::string>{"a;1", "b;2"});
    qx::devices::SetDataTerminal(sim);
    std::vector<std::string> shown, asked;
    std::deque<bool> yes;
    MessageHandler before = SetMessageHandler([&](const MessageRequest& r) {
        asked.push_back(r.caption + ": " + r.text);
        // With no reply queued the answer is "no", so an unexpected question changes nothing and
        // still appears in asked.
        const bool y = !yes.empty() && yes.front();
        if (!yes.empty()) yes.pop_front();
        return y ? 1 : 2;
    });
    answer(
        [&](TfrmLink& d) {
            // Checked after a reading and after a clearing, to see that the buttons are usable
            // again once the operation ends.
            auto actionsOn = [&d] {
                return d.btnLoadData->enabled() && d.btnClear->enabled() && d.btnSetting->enabled() &&
                       d.BtnOk->enabled();
            };
            d.btnLoadData->click();
            EXPECT_EQ(d.StatusBar->panels()[2].text, "2");
            EXPECT_TRUE(actionsOn());
            // Clearing the terminal's memory asks under the dialog's caption;
            // "Нет" leaves the terminal as it was.
            yes.push_back(false);
            d.btnClear->click();
            d.btnLoadData->click();
            // Reading again still finds two lines, so the refused clearing left the memory alone.
            // It is 2 and not 4 because a reading replaces the buffer instead of adding to it.
            EXPECT_EQ(d.Buffer.size(), 2u);
            yes.push_back(true);
            d.btnClear->click();
            EXPECT_TRUE(actionsOn());
            // The buffer is kept until the next reading.
            EXPECT_EQ(d.Buffer.size(), 2u);
            app().responder().whenShown("TfrmInfoMemo").action([&](Form& m) {
                shown.push_back(m.caption());
                shown.push_back(memoText(m));
                static_cast<TfrmInfoMemo&>(m).BtnOk1->click();
            });
            d.btnSave->click();
            // Loading over a full buffer asks first; "Нет" keeps it.
            yes.push_back(false);
            // No memo action is queued here, because a refusal ends the loading before its window
            // opens.
            d.btnLoad->click();
            EXPECT_EQ(d.Buffer, (std::vector<std::string>{"a;1", "b;2"}));
            yes.push_back(true);
            app().responder().whenShown("TfrmInfoMemo").action([&](Form& m) {
                shown.push_back(m.caption());
                shown.push_back(memoText(m));
                // The typed line replaces the two old ones, so the panel shows 1 and the dialog
                // answers 3, the field count of "c,3,x".
                static_cast<TfrmInfoMemo&>(m).Memo->setLines({"c,3,x"});
                static_cast<TfrmInfoMemo&>(m).BtnOk1->click();
            });
            d.btnLoad->click();
            EXPECT_EQ(d.StatusBar->panels()[2].text, "1");
        },
        mr::Ok);
    std::vector<std::string> lines;
    EXPECT_EQ(GetDataFromTerminal(lines), 3);
    // The handler refers to locals of this test, so the earlier one must be back before they go
    // out of scope.
    SetMessageHandler(before);
    EXPECT_EQ(lines, std::vector<std::string>{"c,3,x"});
    // Both loading questions still speak of 2 records, because clearing the terminal did not touch
    // the buffer.
    EXPECT_EQ(asked, (std::vector<std::string>{"Работа с терминалом: Произвести очистку памяти терминала?",
                                               "Работа с терминалом: Произвести очистку памяти терминала?",
                                               "Внимание!: В буфере имеется 2 записей. Удалить?",
                                               "Внимание!: В буфере имеется 2 записей. Удалить?"}));
    // Stops the test here if a window was missed, since the checks below index into shown.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], "Сохранение списка из буфера обмена");
    EXPECT_EQ(shown[1], "a;1\nb;2\n");
    EXPECT_EQ(shown[2], "Загрузка списка из файла");
    // The loading window opens empty rather than with the buffer's present lines.
    EXPECT_EQ(shown[3], "");
    // The memory was cleared: the terminal gives nothing more.
    std::vector<std::string> left;
    std::string error;
    // Asks the simulator directly, because the dialog's buffer would not show whether the terminal
    // itself was emptied.
    sim->ReadLines(left, error);
    EXPECT_TRUE(left.empty());
}

TEST_F(LinkToTerminalTest, TheReportFunctionGivesTheLinesAsOneText) {
    auto sim = std::make_shared<qx::devices::DataTerminalSimulator>(std::vector<std::string>{"a;1", "b;2"});
    qx::devices::SetDataTerminal(sim);
    RegisterTerminalReportFunctions();
    answer([](TfrmLink& d) { d.btnLoadData->click(); }, mr::Ok);
    std::vector<Variant> args;
    // The lines are joined with "\r\n" between them and none after the last, so a report that
    // splits the text gets no extra empty line.
    EXPECT_EQ(qx::report::CallReportFunction("LOADDATAFROMTERMINAL", args).asString(), "a;1\r\nb;2");
}

// Both routes, the direct call and the report function, have to answer -1 and show the message, so
// a caller can tell the refusal from a successful 0.
TEST_F(LinkToTerminalTest, WritingIntoTheTerminalThisWayIsNotOffered) {
    std::vector<std::string> lines{"x"}, told;
    MessageHandler before = SetMessageHandler([&](const MessageRequest& r) {
        told.push_back(r.text);
        return 1;
    });
    EXPECT_EQ(LoadDataInToTerminal(lines), -1);
    // Nor from a report or a script.
    RegisterTerminalReportFunctions();
    std::vector<Variant> args{Variant("x")};
    EXPECT_EQ(qx::report::CallReportFunction("LOADDATAINTOTERMINAL", args).asIntOr(0), -1);
    SetMessageHandler(before);
    // Two equal messages are expected, one from each call.
    EXPECT_EQ(told, std::vector<std::string>(2, "Функция LoadDataInToTerminal не обрабатывается в текущей версии."));
}

} // namespace
