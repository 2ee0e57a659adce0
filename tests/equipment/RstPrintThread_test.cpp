// The restaurant print server against a real database: which jobs a pass
// prints, claims between two servers, the state log, the switch and the stop.

#include "equipment/RstPrintThread.h"

#include "equipment/EquipmentSchema.h"
#include "equipment/KkmReceiptState.h"
#include "core/data/csDialog.h"
#include "equipment/PrintQueue.h"
#include "equipment/PrintQueueSchema.h"
#include "equipment/PrintServerSwitch.h"
#include "platform/os/NamedMutex.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "support/FirebirdDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

using qx::db::Attachment;
using qx::db::Statement;
using qx::db::Transaction;

namespace {

// Two stations: WS-A with a bar printer on COM3 and a kitchen printer on
// the network, WS-B with one printer of its own.
class PrintServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        schema::ensureSchema(base.attachment(),
                             {schema::kkmStationsSchema(), schema::printQueueSchema(), schema::kkmReceiptStateSchema()});
        base.exec({
            "INSERT INTO RESTAURANT_STATIONS (Id, Name, Computername) VALUES (1, 'Зал', 'WS-A')",
            "INSERT INTO RESTAURANT_STATIONS (Id, Name, Computername) VALUES (2, 'Кухня', 'WS-B')",
            "INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, BAUDRATE, KINDINTERFACE, IDModel) "
            "VALUES (1, 'Бар   ', 1, 3, 6, 0, 1)",
            "INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, KINDINTERFACE, ADDRESS, IDModel) "
            "VALUES (2, 'Кухня', 1, 1, ' 10.0.0.7 ', 15)",
            "INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, IDModel) VALUES (3, 'Чужой', 2, 1, 1)",
            "INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, IDModel, IsVirtual) VALUES (4, 'Вирт', 1, 5, 1, 1)",
        });
        settings.CheckIntervalMs = 60000;
    }
    void TearDown() override { SetPrintJobPrinter({}); }

    int queueJob(int printer, int daysAgo = 0) {
        Transaction tx(base.attachment());
        Statement st(base.attachment(),
                     "INSERT INTO RESTAURANT_PRINTQUEUE (Id, IdPrinter, DateBegin, Status) VALUES "
                     "(gen_id(RESTAURANT_PRINTQUEUE, 1), :P, :D, 0) RETURNING Id");
        st.set("P", Variant(printer));
        st.set("D", Variant(TDateTime::now() - double(daysAgo)));
        st.execute(tx);
        const int id = int(st.outputRow().at(0).asInt64());
        tx.commit();
        return id;
    }
    // "status/finished" of a job.
    std::string jobState(int id) {
        Attachment att = base.attachAnother();
        Transaction tx(att);
        Statement st(att, "SELECT coalesce(Status, 0), DateEnd FROM RESTAURANT_PRINTQUEUE WHERE Id = :Id");
        st.set("Id", Variant(id));
        auto c = st.open(tx);
        if (!c.next()) return "none";
        return std::to_string(c[0].asInt64()) + (c[1].isNull() ? "/pending" : "/done");
    }
    int logRows(int printer) {
        Attachment att = base.attachAnother();
        Transaction tx(att);
        Statement st(att, "SELECT COUNT(*) FROM RESTAURANT_PRINTQUEUELOGS WHERE IdPrinter = :P");
        st.set("P", Variant(printer));
        auto c = st.open(tx);
        c.next();
        return int(c[0].asInt64());
    }

    qx::test::FirebirdDatabase base;
    TPrintServerSettings settings;
};

// What a stub job printer did.
struct PrintedJobs {
    std::mutex lock;
    std::vector<int> tried;
    std::map<int, TPrintJobResult> outcome;  // by job; Printed when not listed
    TPrintJobPrinter printer() {
        return [this](TRstPrintThread&, TRstPrinter&, int id) {
            std::lock_guard guard(lock);
            tried.push_back(id);
            const auto it = outcome.find(id);
            return it == outcome.end() ? TPrintJobResult::Printed : it->second;
        };
    }
};

TEST_F(PrintServerTest, TheStationsPrintersAreServedAndYesterdaysJobWaitsForTheOperator) {
    const int yesterday = queueJob(1, 1);
    const int today = queueJob(1);
    const int otherStation = queueJob(3);
    const int virtualPrinter = queueJob(4);
    PrintedJobs jobs;
    SetPrintJobPrinter(jobs.printer());
    TRstPrintThread server(base.params(), "WS-A", settings);
    ASSERT_TRUE(server.Setup());
    const auto rows = server.PrinterRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Name, "Бар");
    EXPECT_EQ(rows[0].Port, "3");
    EXPECT_EQ(rows[1].Port, "10.0.0.7");
    EXPECT_EQ(server.FindPrinter(1)->BaudRate, 115200);
    EXPECT_EQ(server.FindPrinter(1)->Text(), "\"Бар\" порт COM3");
    EXPECT_EQ(server.FindPrinter(2)->Text(), "\"Кухня\" адрес IP: 10.0.0.7");
    EXPECT_FALSE(server.FindPrinter(1)->IsFR);

    server.RunPass();
    EXPECT_EQ(jobs.tried, std::vector<int>{today});
    EXPECT_EQ(jobState(today), "0/done");
    EXPECT_EQ(jobState(yesterday), "0/pending");
    EXPECT_EQ(jobState(otherStation), "0/pending");
    EXPECT_EQ(jobState(virtualPrinter), "0/pending");

    Attachment op = base.attachAnother();
    auto waiting = ListPrintQueueAttentionJobs(op, "WS-A");
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].Id, yesterday);
    EXPECT_EQ(waiting[0].PrinterName, "Бар");
    EXPECT_FALSE(waiting[0].BrokenOff);
    server.RunPass();
    EXPECT_EQ(jobs.tried.size(), 1u);  // never by itself
    EXPECT_TRUE(ReprintQueueJob(op, yesterday));
    server.RunPass();
    EXPECT_EQ(jobs.tried, (std::vector<int>{today, yesterday}));
    EXPECT_EQ(jobState(yesterday), "0/done");
    EXPECT_TRUE(ListPrintQueueAttentionJobs(op, "WS-A").empty());
}

TEST_F(PrintServerTest, AFailedPrintersLaterJobsWaitForTheNextPassWhileOthersGoOn) {
    const int first = queueJob(1);
    const int second = queueJob(1);
    const int kitchen = queueJob(2);
    const int brokenOff = queueJob(2);
    const int refused = queueJob(2);
    PrintedJobs jobs;
    jobs.outcome[first] = TPrintJobResult::NotStarted;
    jobs.outcome[brokenOff] = TPrintJobResult::Unknown;
    jobs.outcome[refused] = TPrintJobResult::GivenUp;
    SetPrintJobPrinter(jobs.printer());
    TRstPrintThread server(base.params(), "WS-A", settings);
    ASSERT_TRUE(server.Setup());
    server.RunPass();
    EXPECT_EQ(jobs.tried, (std::vector<int>{first, kitchen, brokenOff}));
    EXPECT_EQ(jobState(first), "0/pending");
    EXPECT_EQ(jobState(second), "0/pending");
    EXPECT_EQ(jobState(kitchen), "0/done");
    EXPECT_EQ(jobState(brokenOff), "1/pending");
    EXPECT_EQ(server.PrinterRows()[0].ErrorCount, 1);

    jobs.outcome.erase(first);
    jobs.tried.clear();
    server.RunPass();
    // The broken-off receipt is not printed again by itself.
    EXPECT_EQ(jobs.tried, (std::vector<int>{first, second, refused}));
    EXPECT_EQ(jobState(refused), "-1/done");
    EXPECT_EQ(server.PrinterRows()[0].ErrorCount, 0);
    Attachment op = base.attachAnother();
    auto waiting = ListPrintQueueAttentionJobs(op, "WS-A");
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].Id, brokenOff);
    EXPECT_TRUE(waiting[0].BrokenOff);
    EXPECT_TRUE(MarkQueueJobDone(op, brokenOff));
    EXPECT_EQ(jobState(brokenOff), "0/done");
    EXPECT_FALSE(ReprintQueueJob(op, brokenOff));
}

TEST_F(PrintServerTest, TwoServersOnTwoAttachmentsNeverPrintOneJobTwice) {
    PrintedJobs jobs;
    SetPrintJobPrinter(jobs.printer());
    TRstPrintThread a(base.params(), "WS-A", settings), b(base.params(), "WS-A", settings);
    ASSERT_TRUE(a.Setup());
    ASSERT_TRUE(b.Setup());
    std::vector<int> queued;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 4; ++i) queued.push_back(queueJob(1 + i % 2));
        std::thread other([&] { b.RunPass(); });
        a.RunPass();
        other.join();
        // What a conflict left for the next pass.
        a.RunPass();
    }
    std::vector<int> tried = jobs.tried;
    std::sort(tried.begin(), tried.end());
    EXPECT_EQ(tried, queued);
    for (int id : queued) EXPECT_EQ(jobState(id), "0/done") << id;
}

TEST_F(PrintServerTest, ALogRowOnlyWhenAPrintersStateTextChanges) {
    TRstPrintThread server(base.params(), "WS-A", settings);
    ASSERT_TRUE(server.Setup());
    TRstPrinter* bar = server.FindPrinter(1);
    for (const char* text : {"Нет бумаги", "Нет бумаги", "ошибка таймаута", "ошибка таймаута", "Нет бумаги"})
        bar->SetState(text);
    EXPECT_EQ(logRows(1), 3);
    EXPECT_EQ(logRows(2), 0);
    bar->SetState(std::string(300, 'x') + "\rконец");
    EXPECT_EQ(logRows(1), 4);
}

TEST_F(PrintServerTest, ADatabaseWithoutTheQueueTablesServesNothingQuietly) {
    qx::test::FirebirdDatabase bare("bare.fdb");
    schema::ensureSchema(bare.attachment(), {schema::kkmStationsSchema()});
    TRstPrintThread server(bare.params(), "WS-A", settings);
    EXPECT_FALSE(server.Setup());
    EXPECT_FALSE(server.Serving());
    server.Start();
    server.CheckNow();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.PassCount(), 0);
    // A station without printers the same.
    TRstPrintThread none(base.params(), "WS-C", settings);
    EXPECT_FALSE(none.Setup());
}

// Waits up to two seconds for a condition.
bool printServerWait(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

TEST_F(PrintServerTest, CheckNowWakesASwitchedOffServerForAPassAtOnce) {
    PrintedJobs jobs;
    SetPrintJobPrinter(jobs.printer());
    TRstPrintThread server(base.params(), "WS-A", settings);
    ASSERT_TRUE(server.Setup());
    server.Start();
    ASSERT_TRUE(printServerWait([&] { return server.PassCount() >= 1; }));
    // The process's task list names the server's thread (cut to what the
    // system keeps).
    bool named = false;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        named = named || name == "QuaxelPrintThre";
    }
    EXPECT_TRUE(named);
    server.SetDisabled(true);
    const int job = queueJob(2);
    server.CheckNow();
    // The next pass by the interval would be a minute away.
    EXPECT_TRUE(printServerWait([&] {
        std::lock_guard guard(jobs.lock);
        return !jobs.tried.empty();
    }));
    EXPECT_FALSE(server.Disabled());
    server.Stop();
    EXPECT_EQ(jobState(job), "0/done");
}

// The stop writes a line before each release step: a close that hangs is
// found in the shutdown log by its last line.
TEST_F(PrintServerTest, TheStopNamesEachReleaseStepBeforeItRuns) {
    PrintedJobs jobs;
    SetPrintJobPrinter(jobs.printer());
    TRstPrintThread server(base.params(), "WS-A", settings);
    ASSERT_TRUE(server.Setup());
    server.Start();
    ASSERT_TRUE(printServerWait([&] { return server.PassCount() >= 1; }));
    std::vector<std::string> lines;
    server.Stop([&](std::string_view Line) { lines.emplace_back(Line); });
    // One serial printer (its port never opened) and one network printer.
    EXPECT_EQ(lines, (std::vector<std::string>{"if isPrinting then", "q.Close", "qi.Close",
                                               "TqxCitizenPrinter(CheckPrinters.Objects[0]).Free",
                                               "FreeAndNil(CheckPrinters)", "TRstPrinter(Printers.Objects[0]).Free",
                                               "TRstPrinter(Printers.Objects[0]).Free", "FreeAndNil(Printers)",
                                               "FreeAndNil(q)", "FreeAndNil(qi)", "FreeAndNil(db)"}));
    EXPECT_TRUE(server.PrinterRows().empty());
}

TEST_F(PrintServerTest, StoppingWithAPromptPendingReturnsAndTheJobWaits) {
    std::atomic<bool> asking{false};
    std::atomic<int> answer{-1};
    SetPrintJobPrinter([&](TRstPrintThread& t, TRstPrinter&, int) {
        asking = true;
        answer = t.AskDisableNotReady() ? 1 : 0;
        return TPrintJobResult::NotStarted;
    });
    const int job = queueJob(1);
    TRstPrintThread server(base.params(), "WS-A", settings);
    ASSERT_TRUE(server.Setup());
    server.Start();
    ASSERT_TRUE(printServerWait([&] { return asking.load(); }));
    // F11 while the prompt waits does not wait for the pass.
    server.Restart();
    server.Stop();  // nobody answers the box: the stop does, with Cancel
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(jobState(job), "0/pending");
    qx::ui::app().processMessages();
}

TEST_F(PrintServerTest, TheQueueWindowShowsEmptyTimesForAPrinterThatNeverPrinted) {
    qx::test::TempDir logs;
    const int job = queueJob(1);
    SetPrintJobPrinter([](TRstPrintThread& t, TRstPrinter& p, int) {
        p.SetState("не автоматически исправимая ошибка");
        t.WriteLog("не автоматически исправимая ошибка");
        return TPrintJobResult::NotStarted;
    });
    auto w = qx::ui::makeForm<TfrmPrintQueue>();
    Attachment op = base.attachAnother();
    w->OperatorDb = [&op] { return &op; };
    ASSERT_TRUE(w->Setup(base.params(), "WS-A", settings, logs.path().string()));
    // The first pass follows the start at once.
    ASSERT_TRUE(printServerWait([&] { return w->PrintThread()->PrinterRows()[0].ErrorCount >= 1; }));
    w->RefreshGrid();
    qx::db::DataSet* rows = w->grdErr->dataSet();
    // The two times are one band.
    EXPECT_EQ(w->grdErr->column(4)->bandCaption(), "Время последней");
    EXPECT_EQ(w->grdErr->column(5)->bandCaption(), "Время последней");
    ASSERT_EQ(rows->recordCount(), 2);
    rows->first();
    EXPECT_EQ((*rows)["NAME"].asString(), "Бар");
    EXPECT_EQ((*rows)["ERRORCOUNT"].asInteger(), 1);
    EXPECT_EQ((*rows)["STATE"].asString(), "не автоматически исправимая ошибка");
    EXPECT_EQ((*rows)["LASTPRINT"].asString(), "");
    EXPECT_EQ((*rows)["LASTERROR"].asString().size(), 8u);
    rows->next();
    EXPECT_EQ((*rows)["ERRORCOUNT"].asInteger(), 0);
    EXPECT_EQ((*rows)["LASTPRINT"].asString(), "");
    EXPECT_EQ((*rows)["LASTERROR"].asString(), "");
    EXPECT_EQ(jobState(job), "0/pending");
    std::ifstream log(logs.path() / "Quaxel_Printers.log");
    std::string first, second;
    std::getline(log, first);
    std::getline(log, second);
    EXPECT_TRUE(first.ends_with(" **********************************")) << first;
    EXPECT_EQ(second, "Принтер: \"Бар\" порт COM3 Сообщение: не автоматически исправимая ошибка");

    // F10 hides the window; the server goes on.
    w->show();
    w->pressKey(qx::ui::vk::F10);
    EXPECT_FALSE(w->visible());
    EXPECT_TRUE(w->PrintThread()->Serving());
}

// The hold of a job is a lock of the printing server's own attachment, seen
// the same by every account: while it lives the job is neither listed nor
// put back; once its attachment is gone (the server died, its claim left
// behind) the job is the operator's.
TEST_F(PrintServerTest, AJobIsHeldByTheLockOfALiveServerAndFreeOnceItsAttachmentIsGone) {
    const int job = queueJob(1);
    base.exec({"UPDATE RESTAURANT_PRINTQUEUE SET Status = 1 WHERE Id = " + std::to_string(job),
               "INSERT INTO RESTAURANT_PRINTQUEUEHOLDS (IdPrintQueue) VALUES (" + std::to_string(job) + ")"});
    Attachment op = base.attachAnother();
    auto listed = [&] {
        for (const TPrintQueueAttentionJob& j : ListPrintQueueAttentionJobs(op, "WS-A"))
            if (j.Id == job) return true;
        return false;
    };
    {
        Attachment printing = base.attachAnother();
        Transaction hold(printing);
        Statement lock(printing, "SELECT IdPrintQueue FROM RESTAURANT_PRINTQUEUEHOLDS WHERE IdPrintQueue = :Id WITH LOCK");
        lock.set("Id", Variant(job));
        qx::db::Cursor c = lock.open(hold);
        ASSERT_TRUE(c.next());
        c.close();
        EXPECT_FALSE(listed());
        EXPECT_FALSE(ReprintQueueJob(op, job));
        EXPECT_FALSE(MarkQueueJobDone(op, job));
        EXPECT_EQ(jobState(job), "1/pending");
        // The server's process dies: the engine ends its transaction and
        // its lock with its attachment; the row stays.
    }
    EXPECT_TRUE(listed());
    EXPECT_TRUE(ReprintQueueJob(op, job));
    EXPECT_EQ(jobState(job), "0/pending");
}

TEST_F(PrintServerTest, TheQueueWindowOffersNoReprintOfAJobAnotherLiveServerIsPrinting) {
    qx::test::TempDir logs;
    PrintedJobs jobs;
    SetPrintJobPrinter(jobs.printer());
    auto w = qx::ui::makeForm<TfrmPrintQueue>();
    Attachment op = base.attachAnother();
    w->OperatorDb = [&op] { return &op; };
    ASSERT_TRUE(w->Setup(base.params(), "WS-A", settings, logs.path().string()));
    // The window's own server has had its first pass; the next is a minute away.
    ASSERT_TRUE(printServerWait([&] { return w->PrintThread()->PassCount() >= 1; }));
    // A pass counts from its start: one more here waits for that one to end,
    // so that it claims none of the jobs queued next.
    w->PrintThread()->RunPass();
    // A job broken off by a server that is gone: its claim has no live holder.
    const int brokenOff = queueJob(2);
    base.exec({"UPDATE RESTAURANT_PRINTQUEUE SET Status = 1 WHERE Id = " + std::to_string(brokenOff)});
    const int held = queueJob(1);

    TRstPrintThread other(base.params(), "WS-A", settings);
    ASSERT_TRUE(other.Setup());
    bool looked = false;
    SetPrintJobPrinter([&](TRstPrintThread&, TRstPrinter&, int id) {
        if (id != held) return TPrintJobResult::NotStarted;
        looked = true;
        // While the other server prints it, the window lists only the
        // broken-off job, and the held one cannot be put back nor marked done.
        w->RefreshJobs();
        EXPECT_EQ(w->lbJobs->items().size(), 1u);
        EXPECT_EQ(w->Jobs().size(), 1u);
        if (!w->Jobs().empty()) {
            EXPECT_EQ(w->Jobs()[0].Id, brokenOff);
        }
        EXPECT_FALSE(ReprintQueueJob(op, held));
        EXPECT_FALSE(MarkQueueJobDone(op, held));
        EXPECT_EQ(jobState(held), "1/pending");
        return TPrintJobResult::Unknown;
    });
    other.RunPass();
    ASSERT_TRUE(looked);
    // Left claimed with its outcome unknown, it is the operator's now.
    w->RefreshJobs();
    ASSERT_EQ(w->Jobs().size(), 2u);
    EXPECT_EQ(w->Jobs()[1].Id, held);
    EXPECT_TRUE(w->Jobs()[1].BrokenOff);
    EXPECT_TRUE(w->btnReprint->enabled());
    SetPrintJobPrinter(jobs.printer());
    w->lbJobs->setItemIndex(0);
    w->btnReprint->click();
    EXPECT_EQ(jobState(brokenOff), "0/pending");
    w->lbJobs->setItemIndex(0);
    w->btnMarkDone->click();
    EXPECT_EQ(jobState(held), "0/done");
    w->StopServer();
}

TEST_F(PrintServerTest, TheJobsOfADeletedPrinterAreListedUntilMarkedDone) {
    qx::test::TempDir logs;
    PrintedJobs jobs;
    SetPrintJobPrinter(jobs.printer());
    auto w = qx::ui::makeForm<TfrmPrintQueue>();
    Attachment op = base.attachAnother();
    w->OperatorDb = [&op] { return &op; };
    ASSERT_TRUE(w->Setup(base.params(), "WS-B", settings, logs.path().string()));
    ASSERT_TRUE(printServerWait([&] { return w->PrintThread()->PassCount() >= 1; }));
    // A pass counts from its start: one more here waits for that one to end,
    // so that it claims none of the jobs queued next.
    w->PrintThread()->RunPass();
    // WS-A's kitchen printer is deleted with a job still waiting: no server
    // prints it, and every server's window shows it.
    const int orphan = queueJob(2);
    base.exec({"DELETE FROM RESTAURANT_PRINTERS WHERE Id = 2"});
    w->RefreshJobs();
    ASSERT_EQ(w->Jobs().size(), 1u);
    EXPECT_EQ(w->Jobs()[0].Id, orphan);
    EXPECT_TRUE(w->Jobs()[0].Orphaned);
    ASSERT_EQ(w->lbJobs->items().size(), 1u);
    EXPECT_NE(w->lbJobs->items()[0].find("принтер удален (Id=2)"), std::string::npos) << w->lbJobs->items()[0];
    EXPECT_NE(w->lbJobs->items()[0].find("задание без принтера"), std::string::npos);
    EXPECT_EQ(ListPrintQueueAttentionJobs(op, "WS-A").size(), 1u);
    // It cannot be printed again, only marked done.
    std::vector<std::string> shown;
    MessageHandler saved = SetMessageHandler([&](const MessageRequest& r) {
        shown.push_back(r.text);
        return 1;
    });
    w->lbJobs->setItemIndex(0);
    w->btnReprint->click();
    EXPECT_EQ(shown, std::vector<std::string>{"Принтер задания удален: задание можно только отметить выполненным"});
    EXPECT_EQ(jobState(orphan), "0/pending");
    w->lbJobs->setItemIndex(0);
    w->btnMarkDone->click();
    SetMessageHandler(saved);
    EXPECT_EQ(jobState(orphan), "0/done");
    EXPECT_TRUE(w->Jobs().empty());
    w->StopServer();
}

TEST_F(PrintServerTest, OneInstanceOfTheMachineHostsTheServerOfAnEnterprise) {
    qx::db::ConnectParams same = base.params();
    same.database = (base.folder() / "." / "test.fdb").string();
    qx::db::ConnectParams other = base.params();
    other.database = (base.folder() / "other.fdb").string();
    EXPECT_EQ(PrintQueueLockName(same), PrintQueueLockName(base.params()));
    EXPECT_NE(PrintQueueLockName(other), PrintQueueLockName(base.params()));
    {
        // Another instance holds the enterprise's lock.
        qx::os::NamedMutex host(PrintQueueLockName(base.params()));
        ASSERT_TRUE(host.tryLock());
        EXPECT_FALSE(StartPrintQueueServer(base.params(), "WS-A", settings, {}));
        EXPECT_EQ(PrintQueueWindow(), nullptr);
    }
    ASSERT_TRUE(StartPrintQueueServer(base.params(), "WS-A", settings, {}));
    ASSERT_NE(PrintQueueWindow(), nullptr);
    EXPECT_FALSE(PrintQueueWindow()->visible());
    EXPECT_TRUE(PrintQueueWindow()->PrintThread()->Serving());
    // The receipt printer service switches it off and on through its hooks.
    SetPrintServerDisabled(true);
    EXPECT_TRUE(PrintQueueWindow()->PrintThread()->Disabled());
    EXPECT_EQ(PrintQueueWindow()->caption(), "Сервис чековых принтеров. Очередь печати остановлена");
    SetPrintServerDisabled(false);
    EXPECT_FALSE(PrintQueueWindow()->PrintThread()->Disabled());
    EXPECT_EQ(PrintQueueWindow()->caption(), "Сервис чековых принтеров. Очередь печати");
    EXPECT_TRUE(ShowPrintQueueWindow());
    EXPECT_TRUE(PrintQueueWindow()->visible());
    StopPrintQueueServer();
    qx::ui::app().processMessages();
    EXPECT_EQ(PrintQueueWindow(), nullptr);
    EXPECT_FALSE(ShowPrintQueueWindow());
    qx::os::NamedMutex next(PrintQueueLockName(base.params()));
    EXPECT_TRUE(next.tryLock());
}

TEST_F(PrintServerTest, AServerStartedBeforeItsStationHadPrintersServesThemOnceAJobIsQueued) {
    PrintedJobs jobs;
    SetPrintJobPrinter(jobs.printer());
    // WS-C has no printers when the program starts: its server serves nothing.
    ASSERT_TRUE(StartPrintQueueServer(base.params(), "WS-C", settings, {}));
    ASSERT_NE(PrintQueueWindow(), nullptr);
    EXPECT_FALSE(PrintQueueWindow()->PrintThread()->Serving());
    // Its station and printer are set up while it runs, and a job queued.
    base.exec({"INSERT INTO RESTAURANT_STATIONS (Id, Name, Computername) VALUES (3, 'Касса', 'WS-C')",
               "INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, IDModel) VALUES (5, 'Чеки', 3, 4, 1)"});
    const int job = queueJob(5);
    PrintQueueCheckNow();
    EXPECT_TRUE(PrintQueueWindow()->PrintThread()->Serving());
    EXPECT_TRUE(printServerWait([&] { return jobState(job) == "0/done"; })) << jobState(job);
    {
        std::lock_guard guard(jobs.lock);
        EXPECT_EQ(jobs.tried, std::vector<int>{job});
    }
    // F11 on a server that still serves nothing looks again as well.
    StopPrintQueueServer();
    ASSERT_TRUE(StartPrintQueueServer(base.params(), "WS-D", settings, {}));
    EXPECT_FALSE(PrintQueueWindow()->PrintThread()->Serving());
    base.exec({"INSERT INTO RESTAURANT_STATIONS (Id, Name, Computername) VALUES (4, 'Бар', 'WS-D')",
               "INSERT INTO RESTAURANT_PRINTERS (Id, Name, IdStation, PORT, IDModel) VALUES (6, 'Бар 2', 4, 6, 1)"});
    PrintQueueWindow()->pressKey(qx::ui::vk::F11);
    EXPECT_TRUE(PrintQueueWindow()->PrintThread()->Serving());
    StopPrintQueueServer();
    qx::ui::app().processMessages();
}

TEST_F(PrintServerTest, TheInstallerMakesTheStandardModelsOnceAndKeepsRows) {
    CreatePrintQueueTables(base.attachment());  // a second run changes nothing
    Attachment att = base.attachAnother();
    Transaction tx(att);
    Statement st(att,
                 "SELECT Id, Name, ISFRREGISTRATOR, NumColumns, CommandBigFont, CommandBoldFont, CommandNormalFont, "
                 "CommandSmallFont, CommandBeep, NUMCODEPAGE FROM RESTAURANT_PRINTERMODELS ORDER BY Id");
    auto c = st.open(tx);
    std::vector<std::string> models;
    while (c.next()) {
        std::string row;
        for (size_t i = 0; i < 10; ++i) row += (i ? "|" : "") + c[i].asString();
        models.push_back(row);
    }
    ASSERT_EQ(models.size(), 15u);
    EXPECT_EQ(models[0], "1|Citizen CT-S300/310|0|48|57|74|64|65|112|17");
    EXPECT_EQ(models[5], "6|Феликс РК|1|34|57|74|64|65|112|17");
    EXPECT_EQ(models[10], "11|Axiohm A794|0|44|57|74|64|65|112|7");
    EXPECT_EQ(models[14], "15|Чековый принтер 42 символа в строке|0|42|57|74|64|65|112|17");
    EXPECT_TRUE(HasPrintQueueTables(att));
}

TEST(PrintQueueMessages, TwoLowPaperNotesStandAtOnePlaceAndCloseAfterTwoSeconds) {
    auto& app = qx::ui::app();
    app.useManualClock(true);
    TfrmRstPrinterMessage* first = ShowPrinterMessage("Принтер: \r\"Бар\" порт COM3\rМало бумаги", 2);
    TfrmRstPrinterMessage* second = ShowPrinterMessage("Принтер: \r\"Бар\" порт COM3\rМало бумаги", 9);
    EXPECT_EQ(first->Picture, 2);
    EXPECT_EQ(second->Picture, -1);
    EXPECT_EQ(first->left(), second->left());
    EXPECT_EQ(first->top(), 10);
    EXPECT_EQ(first->left(), app.screen().width - first->width() - 10);
    EXPECT_EQ(first->caption(), "Очередь печати");
    // A translucent note with the picture of its number only.
    EXPECT_EQ(first->alphaBlendValue(), 180);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(first->Pictures[i]->visible(), i == 2) << i;
        EXPECT_FALSE(first->Pictures[i]->pictureData().empty()) << i;
        EXPECT_FALSE(second->Pictures[i]->visible()) << i;
    }
    EXPECT_EQ(first->imgPrinterPaper, first->Pictures[2]);
    EXPECT_NE(first->imgPrinter->pictureData(), first->imgPaperOff->pictureData());
    EXPECT_TRUE(first->visible() && second->visible());
    auto notes = [&app] {
        int n = 0;
        for (qx::ui::Form* f : app.forms())
            if (f->isClass("TfrmRstPrinterMessage") && !f->destroying()) ++n;
        return n;
    };
    EXPECT_EQ(notes(), 2);
    app.advanceClock(1999);
    app.processMessages();
    EXPECT_EQ(notes(), 2);
    app.advanceClock(1);
    app.processMessages();
    EXPECT_EQ(notes(), 0);
    app.useManualClock(false);
}

} // namespace
