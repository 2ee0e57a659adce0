#include "ReestrCommandsFixture.h"

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

class ReestrCommandsStockTest : public ReestrCommandsFixture {};

TEST_F(ReestrCommandsStockTest, WarehouseOrdersGetTheMarkedListAndTheType) {
    addDoc(12, 2);
    addDoc(15, 2);
    TfrmReestr* w = open(2);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    w->Marks->MarkRecord(12);
    w->Marks->MarkRecord(15);
    EXPECT_EQ(c.DocumentList(), "12,15");
    // The picking type of kind 2 is found only through the kinds it serves.
    EXPECT_EQ(c.PickingType(), 7);
    clearCalled();
    c.miMakeStorehouseOrdersClick();
    EXPECT_EQ(called(), "2;7;12,15");
    EXPECT_EQ(boxes.back(), "Cформировано документов: 0");
    c.btnMakeStoreHouseInClick();
    EXPECT_EQ(called(), "in;8;12,15");
    EXPECT_EQ(boxes.back(), "Cформировано документов: 2");

    // A procedure name the database does not have, or one that is no name,
    // runs nothing.
    for (const char* name : {"NO_SUCH_PROCEDURE", "X; DROP TABLE Main"}) {
        settings.WriteValue("ЛОГИСТИКА", "PROCEDURE_MAKEORDER_BYIN", name, "");
        clearCalled();
        c.miMakeStorehouseOrdersClick();
        EXPECT_EQ(called(), "");
        EXPECT_EQ(boxes.back(), std::string("Процедура <") + name + "> не найдена в базе данных");
    }
    settings.WriteValue("ЛОГИСТИКА", "PROCEDURE_MAKEORDER_BYIN", "STOREHOUSE_MAKEORDER_BYIN", "");

    // A script that stops the command without a message stops it silently.
    settings.ReadInteger("ЛОГИСТИКА", "IDSCRIPTMAKEORDERS", 0, "x");
    settings.WriteValue("ЛОГИСТИКА", "IDSCRIPTMAKEORDERS", "5", "");
    int scriptRuns = 0;
    c.RunScript = [&](int id, std::string&) {
        ++scriptRuns;
        EXPECT_EQ(id, 5);
        EXPECT_EQ(MainShop->GetConst("ListIdDoc").asString(), "12,15");
        MainShop->SetConst("StopMakeOrder", Variant(true));
        return true;
    };
    clearCalled();
    const size_t before = boxes.size();
    c.miMakeStorehouseOrdersClick();
    EXPECT_EQ(scriptRuns, 1);
    EXPECT_EQ(called(), "");
    EXPECT_EQ(boxes.size(), before);
    settings.WriteValue("ЛОГИСТИКА", "IDSCRIPTMAKEORDERS", "0", "");

    // Without the right nothing runs.
    w->HasRight = [](int, int code) { return code != 25; };
    c.miMakeStorehouseOrdersClick();
    EXPECT_EQ(boxes.back(), "Уточните свои права у администратора");
}

TEST_F(ReestrCommandsStockTest, ReformingBatchesOfOutgoingDocumentsKeepsTheirStock) {
    addDoc(21, 1, 1);
    addDoc(22, 1, 1);
    ASSERT_DOUBLE_EQ(stock(), 46);
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    std::vector<std::string> calls;
    c.Links.AssignBatchesForDocOut = [&](int id, bool, std::string& error) {
        // Called while the document is a draft again.
        calls.push_back(std::to_string(id) + ":" + std::to_string(status(id)));
        if (id == 22) {
            error = "сбой распределения";
            return false;
        }
        return true;
    };
    w->Marks->MarkRecord(21);
    w->Marks->MarkRecord(22);
    answer = 2;
    c.itemReDocOutByBatchClick();
    EXPECT_EQ(calls, (std::vector<std::string>{"21:0", "22:0"}));
    EXPECT_EQ(status(21), 1);
    EXPECT_EQ(status(22), 1);
    EXPECT_DOUBLE_EQ(stock(), 46);
    // The failed document keeps its mark and is listed.
    EXPECT_FALSE(w->Marks->IsMarked(21));
    EXPECT_TRUE(w->Marks->IsMarked(22));
    ASSERT_EQ(c.FailedLines.size(), 1u);
    EXPECT_NE(c.FailedLines[0].find("сбой распределения"), std::string::npos);
    EXPECT_NE(c.FailedLines[0].find("22"), std::string::npos);
}

TEST_F(ReestrCommandsStockTest, ReformingBatchesOfIncomingDocumentsTakesDraftsOnly) {
    addDoc(31, 2, 1);
    addDoc(32, 2);
    exec("UPDATE Main SET SrokOpl = NULL WHERE Id = 32");
    TfrmReestr* w = open(2);
    TReestrCommands& c = *w->Commands;
    std::vector<int> read;
    std::vector<std::vector<std::string>> params;
    c.Links.ReadDocBatches = [&](int id, std::vector<std::string>&, std::string&) {
        read.push_back(id);
        return true;
    };
    c.Links.AssignBatchesForDocIn = [&](int, const std::vector<std::string>& p, const std::vector<std::string>&, int,
                                        int, std::string&) {
        params.push_back(p);
        return true;
    };
    for (int id : {31, 32}) w->Marks->MarkRecord(id);
    answer = 2;
    c.itemReDocInByBatchClick();
    EXPECT_EQ(read, std::vector<int>{32});
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0], (std::vector<std::string>{"IDDOC=32", "DATEDOC=05/03/2024", "NDOC=32", "IDTYPE=3", "IDSPR=30"}));
    EXPECT_TRUE(w->Marks->IsMarked(31));
    EXPECT_FALSE(w->Marks->IsMarked(32));
    // With a payment date the list names it.
    exec("UPDATE Main SET SrokOpl = '20.03.2024' WHERE Id = 32");
    TSelectedRows h = SelectRows(MainConnectionName, "SELECT * FROM Main WHERE Id = 32");
    const std::vector<std::string> p = TReestrCommands::BatchParams(h, w->Move);
    EXPECT_NE(std::find(p.begin(), p.end(), "SROKOPL=20/03/2024"), p.end());
}

TEST_F(ReestrCommandsStockTest, RevisionByCompartmentChecksTheDialogInOrder) {
    const struct {
        int section, part, end;
        const char* text;
    } cases[] = {
        {0, 1, 5, "Укажите код секции"}, {10, 0, 5, "Укажите отсек"}, {10, 2, 0, "Укажите диапазон стеллажей"},
        {10, 2, 5, nullptr},             {0, 0, 0, "Укажите код секции"},
    };
    for (const auto& c : cases) {
        const auto r = CellRevisionCheck(c.section, c.part, c.end);
        if (!c.text) EXPECT_FALSE(r.has_value());
        else {
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->Text, c.text);
        }
    }

    addDoc(41, 1);
    TfrmReestr* w = open(1);
    TReestrCommands& c = *w->Commands;
    std::vector<std::string> calls;
    c.Links.MakeCellRevisionDoc = [&](int s, int p, int k, int b, int e, std::string&) {
        calls.push_back(std::to_string(s) + " " + std::to_string(p) + " " + std::to_string(k) + " " +
                        std::to_string(b) + " " + std::to_string(e));
        return true;
    };
    auto listed = [&] { return w->QueryReestr.recordCount(); };
    ASSERT_EQ(listed(), 1);
    addDoc(42, 1);

    // Cancel: nothing called, nothing refreshed.
    app().responder().whenShown("frmReestrCellRevision").result(mr::Cancel);
    c.itemCellRevisionClick();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(listed(), 1);

    // An unknown section code is refused; the dialog stays.
    app().responder().whenShown("frmReestrCellRevision").action([](Form& f) {
        auto& d = static_cast<TfrmReestrCellRevision&>(f);
        d.pnlSection->setText("999");
        d.edtPartSection->setValue(2.0);
        d.edtStellageEnd->setValue(5.0);
        d.BtnOk1Click();
    }).result(mr::Cancel);
    boxes.clear();
    c.itemCellRevisionClick();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(boxes, std::vector<std::string>{"Укажите код секции"});

    // The first rack 0 with the last 5 is accepted; the register is refreshed.
    app().responder().whenShown("frmReestrCellRevision").action([](Form& f) {
        auto& d = static_cast<TfrmReestrCellRevision&>(f);
        d.pnlSection->setText("10");
        d.edtPartSection->setValue(2.0);
        d.edtStellageEnd->setValue(5.0);
        d.BtnOk1Click();
    });
    c.itemCellRevisionClick();
    EXPECT_EQ(calls, std::vector<std::string>{"10 2 1 0 5"});
    EXPECT_EQ(listed(), 2);
}

} // namespace
