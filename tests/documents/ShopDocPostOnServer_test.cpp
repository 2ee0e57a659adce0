// Posting over a Firebird server (the test's own, support/FirebirdServer.h),
// as the workstations of a shop post: two workstation processes posting
// documents of one goods item at once, and a workstation whose server goes
// away in the middle of a posting.

#include "DocumentsFixture.h"
#include "documents/ShopDocPost.h"
#include "shell/QuaxelProcess.h"
#include "support/BuildPaths.h"
#include "support/FirebirdServer.h"
#include "trade/core/Moves.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A value read through an attachment of its own, not the workstation's.
double number(const qx::db::ConnectParams& params, const std::string& sql) {
    qx::db::Attachment att = qx::db::Attachment::attach(params);
    qx::db::Transaction tx(att, {.readOnly = true});
    const double v = qx::db::selectValue(att, tx, sql).asDouble();
    tx.commit();
    att.detach();
    return v;
}

class ShopDocPostOnServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new qx::test::FirebirdServer();
        database = server->copyOfDatabase("shop.fdb", qx::test::enterpriseDatabaseFile());
        qx::db::Attachment att = qx::db::Attachment::attach(server->admin(database));
        for (const char* sql : {
                 "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (1, 'SKL1', 'Склад 1', 1)",
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (2, 'SKL2', 'Склад 2', 1)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (20, 1, '20', 'Склад Б')",
                 "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, '1', 'Мыло', 0)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1000, 100, 10, 0, 50)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1001, 100, 20, 0, 0)",
                 "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (1, 'Перемещение', '-', 0)",
             })
            qx::db::executeSql(att, sql);
        // Transfers of one piece: 201 from section 10 to 20, 202 back.
        for (int id : {201, 202}) {
            qx::db::executeSql(att,
                               "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, "
                               "Status, Summa, Summa2, SummaV, CountRow) VALUES (:Id, '05.03.2024', :T1, :S1, :T2, :S2, "
                               "1, '-', 0, 10, 0, 0, 1)",
                               {{"Id", qx::db::Value(id)},
                                {"T1", qx::db::Value(id == 201 ? 2 : 1)},
                                {"S1", qx::db::Value(id == 201 ? 20 : 10)},
                                {"T2", qx::db::Value(id == 201 ? 1 : 2)},
                                {"S2", qx::db::Value(id == 201 ? 10 : 20)}});
            qx::db::executeSql(att, "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (:Id, :IdDoc, 100, 1, 10)",
                               {{"Id", qx::db::Value(id * 10)}, {"IdDoc", qx::db::Value(id)}});
        }
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    // The workstation of this process: its connection to the server and its
    // business object, as the program's start wires them.
    void SetUp() override {
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return 1;
        });
        conn.Params = server->admin(database);
        conn.IsROSupported = true;
        conn.IsCustomSupported = true;
        conn.Open();
        MainConnection = &conn;
        gen.DataBaseName = MainConnectionName;
        settings.DatabaseName = MainConnectionName;
        settings.GenId = &gen;
        csCommonSetting = &settings;
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        shop = std::make_unique<TShop>();
        shop->SetDatabaseName(MainConnectionName);
        shop->MainDatabase = &conn;
        shop->GenId = &gen;
        shop->User = &user;
        shop->csCommonSetting = &settings;
        MainShop = shop.get();
    }
    void TearDown() override {
        DocPostingLinks().StepProbe = nullptr;
        MainShop = nullptr;
        shop.reset();
        csCommonSetting = nullptr;
        MainConnection = nullptr;
        SetMessageHandler(previous);
    }

    std::string change(int IdDoc) {
        Moves move;
        shop->ReadMoves(1, move);
        std::string error;
        ShopDocOf(*shop).ChangeStatus(IdDoc, 0, move, "", error, true);
        return error;
    }
    double stock(int section) const {
        return number(server->admin(database),
                      "SELECT KolTek FROM Kart WHERE IdLabel = 100 AND IdSection = " + std::to_string(section));
    }
    int status(int IdDoc) const {
        return int(number(server->admin(database), "SELECT Status FROM Main WHERE Id = " + std::to_string(IdDoc)));
    }

    static qx::test::FirebirdServer* server;
    static std::string database;
    MessageHandler previous;
    std::vector<std::string> boxes;
    TqxSqlConnection conn{MainConnectionName};
    TGenId gen;
    TcsCommonSetting settings;
    TUser user;
    std::unique_ptr<TShop> shop;
};
qx::test::FirebirdServer* ShopDocPostOnServer::server = nullptr;
std::string ShopDocPostOnServer::database;

// The server stops while a posting has moved the stock and not yet
// committed: the posting fails with one error that says the connection was
// lost, nothing of it stays, and once the server is back the same
// workstation posts the document without a restart.
TEST_F(ShopDocPostOnServer, APostingCutOffMidTransactionFailsOnceLeavesNothingAndPostsOnceTheServerIsBack) {
    const double from = stock(10), to = stock(20);
    DocPostingLinks().StepProbe = [&](std::string_view step) {
        if (step == "saldo") server->stop();
    };
    const std::string error = change(201);
    DocPostingLinks().StepProbe = nullptr;
    EXPECT_EQ(error, kStatusChangeLostConnection);
    EXPECT_LE(boxes.size(), 1u);
    server->start();
    EXPECT_EQ(status(201), 0);
    EXPECT_DOUBLE_EQ(stock(10), from);
    EXPECT_DOUBLE_EQ(stock(20), to);

    EXPECT_EQ(change(201), "");
    EXPECT_EQ(status(201), 1);
    EXPECT_DOUBLE_EQ(stock(10), from - 1);
    EXPECT_DOUBLE_EQ(stock(20), to + 1);
    EXPECT_EQ(change(201), "");
    EXPECT_EQ(status(201), 0);
}

// Two workstations, each a process of its own on the server, post and
// un-post documents of one goods item moving it in opposite directions:
// each waits for the other's stock cards, every change succeeds and the
// stock ends where it began.
TEST_F(ShopDocPostOnServer, TwoWorkstationProcessesPostingDocumentsOfOneItemNeverFail) {
    const double from = stock(10), to = stock(20);
    qx::test::ProcessSandbox sandbox;
    std::vector<std::unique_ptr<qx::test::QuaxelProcess>> workers;
    for (int id : {201, 202})
        workers.push_back(std::make_unique<qx::test::QuaxelProcess>(
            sandbox, qx::test::QuaxelProcess::Options{{database, std::to_string(id), "15"},
                                                      {{"QX_POST_WORKER_USER", "SYSDBA"}},
                                                      server->adminPassword() + "\n",
                                                      {},
                                                      qx::test::besideTestProgram(POST_WORKER_EXECUTABLE)}));
    for (auto& w : workers) {
        EXPECT_EQ(w->wait(std::chrono::minutes(2)), 0) << w->out() << w->err();
        EXPECT_NE(w->out().find("DONE 0"), std::string::npos) << w->out();
    }
    EXPECT_EQ(status(201), 0);
    EXPECT_EQ(status(202), 0);
    EXPECT_DOUBLE_EQ(stock(10), from);
    EXPECT_DOUBLE_EQ(stock(20), to);
}

} // namespace
