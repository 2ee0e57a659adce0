// The bonus reports: the memory-table stream, the window of sections 95 and
// 319 with the server's movements in a report template, and the stock
// inquiry against an HTTP stub.

#include "loyalty/QuaxelBonusReports.h"

#include "LoyaltyFixture.h"
#include "core/data/csDialog.h"
#include "core/report/Preview.h"
#include "core/report/Report.h"
#include "core/report/ReportDataset.h"
#include "core/report/ReportObjects.h"
#include "equipment/csScaner.h"
#include "loyalty/GetInventory.h"
#include "loyalty/MemTableStream.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/FileDialog.h"
#include "support/LoopbackPeer.h"
#include "reports/csReport.h"
#include "script/library/LoopbackServers.h"
#include "shell/SectionDispatcher.h"
#include "support/TempDir.h"
#include "trade/forms/ReportHotKeys.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qx::ui;
using qx::db::FieldType;

namespace {

// A table of every field type, with a Null and a BLOB.
void fillEveryType(qx::db::ClientDataSet& t) {
    // The order of these definitions is the field order of the table. The round trip below expects
    // ten fields, so a type added here needs that count raised too.
    t.addFieldDef("S", FieldType::String, 20);
    t.addFieldDef("I", FieldType::Integer);
    t.addFieldDef("L", FieldType::LargeInt);
    t.addFieldDef("F", FieldType::Float);
    t.addFieldDef("C", FieldType::Currency);
    t.addFieldDef("B", FieldType::Boolean);
    t.addFieldDef("D", FieldType::Date);
    t.addFieldDef("T", FieldType::DateTime);
    t.addFieldDef("M", FieldType::Memo);
    t.addFieldDef("X", FieldType::Blob);
    t.createDataSet();
    t.append();
    t["S"].setAsString("Иванов");
    t["I"].setAsInteger(7);
    // The number needs more than 32 bits, so a stream that narrowed LargeInt to Integer would not
    // give it back.
    t["L"].setAsInteger(1234567890123LL);
    t["F"].setAsFloat(2.5);
    t["C"].setAsCurrency(123456);
    t["B"].setAsBoolean(true);
    t["D"].setAsDateTime(TDateTime::fromDate(2026, 3, 1));
    t["T"].setAsDateTime(TDateTime::fromDateTime(2026, 3, 1, 10, 30, 0));
    // Cyrillic text and a CR LF pair inside one value: the stream has to keep the line break as
    // data and not change it.
    t["M"].setAsString("строка\r\nвторая");
    // The length 3 is given explicitly because the first byte is zero: built from the literal
    // alone, the string would end there and be empty.
    t["X"].setAsBlob(std::string("\x00\x01\xff", 3));
    t.post();
    t.append();
    t["S"].setAsString("пусто");
    t.post();
}

TEST(MemTableStream, EveryTypeNullsAndBlobsComeBackAndForeignBytesAreRefused) {
    qx::db::ClientDataSet a;
    fillEveryType(a);
    const std::string bytes = SaveMemTableStream(a);
    qx::db::ClientDataSet b;
    // The target gets no field definitions beforehand: the stream brings the structure along with
    // the records.
    LoadMemTableStream(b, bytes);
    ASSERT_EQ(b.fieldCount(), 10);
    ASSERT_EQ(b.recordCount(), 2);
    b.first();
    EXPECT_EQ(b["S"].asString(), "Иванов");
    EXPECT_EQ(b["L"].value().toInt(), 1234567890123LL);
    EXPECT_EQ(b["F"].asFloat(), 2.5);
    EXPECT_EQ(b["C"].asCurrency(), 123456);
    EXPECT_TRUE(b["B"].asBoolean());
    EXPECT_EQ(b["T"].asDateTime(), TDateTime::fromDateTime(2026, 3, 1, 10, 30, 0));
    EXPECT_EQ(b["M"].asString(), "строка\r\nвторая");
    EXPECT_EQ(b["X"].asBlob(), std::string("\x00\x01\xff", 3));
    b.next();
    EXPECT_TRUE(b["I"].isNull());
    EXPECT_TRUE(b["X"].isNull());
    EXPECT_EQ(SaveMemTableStream(b), bytes);
    // Four ways to be wrong: three bytes cut from the end, another format that starts with the ZIP
    // signature, nothing at all, and a whole stream with one byte too many. The last one means
    // that the loader must also notice what is left over after the final record.
    for (const std::string& bad : {bytes.substr(0, bytes.size() - 3), std::string("PK\x03\x04 foreign"), std::string(),
                                   bytes + "x"}) {
        qx::db::ClientDataSet c;
        try {
            LoadMemTableStream(c, bad);
            // ADD_FAILURE records the failure and lets the loop go on, so one wrongly accepted
            // input does not hide the others.
            ADD_FAILURE() << "loaded " << bad.size() << " bytes";
        } catch (const EMemTableStream& e) {
            EXPECT_STREQ(e.what(), "Данные отчета в неизвестном формате");
        }
        // A refused stream must leave the target closed, so that a caller cannot take a half-read
        // table for a report's data.
        EXPECT_FALSE(c.active());
    }
}

TEST(BonusReportsDates, PeriodsAndFileNames) {
    // January steps back over the year boundary: 15.01.2026 gives 01.12.2025.
    EXPECT_EQ(FirstDayOfPrevMonth(TDateTime::fromDate(2026, 1, 15)), TDateTime::fromDate(2025, 12, 1));
    // The day is dropped along with the month step. From 31 March, going back a month with the day
    // kept would ask for 31 February; the expected answer is 1 February.
    EXPECT_EQ(FirstDayOfPrevMonth(TDateTime::fromDate(2026, 3, 31)), TDateTime::fromDate(2026, 2, 1));
    // A different extension is replaced, an existing .xls is kept in whatever case it was typed,
    // and a name without an extension gets one. The empty name stays empty, so it does not turn
    // into a file called just ".xls".
    EXPECT_EQ(XlsFileName("/t/a.txt"), "/t/a.xls");
    EXPECT_EQ(XlsFileName("/t/A.XLS"), "/t/A.XLS");
    EXPECT_EQ(XlsFileName("/t/b"), "/t/b.xls");
    EXPECT_EQ(XlsFileName(""), "");
}

// Joins what a bonus report needs from end to end: the user's rights, two report records, a
// template on disk and a table of movements on the server. The tests then work through the window
// and look at the previews or at the report the manager has loaded.
class BonusReportsTest : public LoyaltyFixture {
protected:
    void SetUp() override {
        LoyaltyFixture::SetUp();
        // Set before a window is opened, as the rights decide which report buttons are enabled.
        // With 95 taken away btnReport goes off while btnReportByCard stays on, which the bar code
        // test relies on.
        user.Rights.SetText("9=,95,319,\r\n");
        RegisterModuleSectionOpeners();
        // The shop borrows the address of a fixture member here, as it does with the report
        // manager below; TearDown has to clear both pointers.
        shop->Devices = &equipment;
        // The ids 601 and 602 appear in three places that must agree: these device settings, the
        // ListReports records and the user's ReportRights.
        equipment.Bonus->IdReportAllCards = 601;
        equipment.Bonus->IdReportByCard = 602;
        // The set-up runs before each test on the suite's database, so records with these ids are
        // removed first and the inserts do not depend on what ran earlier.
        exec("DELETE FROM ListReports WHERE Id IN (601, 602)");
        exec("INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (601, 0, 'Бонусы', "
             "'bonus.frf', 0, 0)");
        exec("INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (602, 0, 'Карта', "
             "'bonus.frf', 0, 0)");
        // The template goes into the temporary directory which SetSysReportPath names below. Its
        // file name has to be the one in both ListReports records, bonus.frf.
        writeTemplate();
        manager.DataBaseName = MainConnectionName;
        manager.SetSysReportPath(dir.path().string());
        shop->csReport = &manager;
        user.ReportRights.SetText(",601,602,");
        // The field names CARD and BONUS must match those in the template's memo. Two records are
        // enough to see that the band is repeated.
        qx::db::ClientDataSet moves;
        moves.addFieldDef("CARD", FieldType::String, 15);
        moves.addFieldDef("BONUS", FieldType::Float);
        moves.createDataSet();
        moves.appendRecord({std::string("1001"), 50.0});
        moves.appendRecord({std::string("1002"), 12.5});
        // The server hands out the table in the same stream format that the window reads, so
        // SaveMemTableStream serves as the sending side here.
        peer->setMemTable(SaveMemTableStream(moves));
    }
    void TearDown() override {
        // The windows go first, while the shop still points at the manager and the devices. The
        // pointers are cleared next, because the shop belongs to the base fixture and outlives the
        // members of this one.
        app().reset();
        shop->csReport = nullptr;
        shop->Devices = nullptr;
        LoyaltyFixture::TearDown();
    }
    // Builds the smallest template that shows data: one page, one master data band bound to a
    // dataset by name, and one memo with two field references. The second record of the set-up
    // then prints as "1002 12.5".
    void writeTemplate() {
        qx::report::TfrReport r;
        auto& p = r.AddPage();
        auto* b = p.Add<qx::report::TfrBandView>("Data");
        b->Type = qx::report::BandType::MasterData;
        // The binding is by name. The designer part of the preview test looks up the report's
        // dataset under this same name.
        b->DataSetName = "frDBDataSet";
        b->SetBounds(0, 0, 600, 20);
        auto* m = p.Add<qx::report::TfrMemoView>("Line");
        m->SetBounds(0, 0, 500, 20);
        m->Memo = {"[frDBDataSet.\"CARD\"] [frDBDataSet.\"BONUS\"]"};
        r.SaveToFile((dir.path() / "bonus.frf").string());
    }
    // Goes the way of the menu: the section code is resolved to an opener, the opener is run, and
    // the window is then looked up by its form name. Codes 95 and 319 must both lead to
    // ShowBonusReports.
    TfrmQuaxelBonusReports& open(int code) {
        const TSectionTarget t = ResolveSection(code, "Отчеты по бонусным картам", "itemQuaxelBonusReports",
                                                TSectionModules{qx::modules::HoldingConditions(*shop)}, TSectionLookups{});
        EXPECT_EQ(t.Opener, "ShowBonusReports");
        EXPECT_TRUE(RunSectionOpener(t.Request));
        auto* f = dynamic_cast<TfrmQuaxelBonusReports*>(app().findForm("frmQuaxelBonusReports"));
        EXPECT_TRUE(f && f->visible());
        return *f;
    }
    // Picks the preview windows out of the application's forms by their dynamic type. The pointers
    // are borrowed, so the list is for use while those windows exist.
    static std::vector<qx::report::TfrPreviewForm*> previews() {
        std::vector<qx::report::TfrPreviewForm*> out;
        for (Form* f : app().forms())
            if (auto* p = dynamic_cast<qx::report::TfrPreviewForm*>(f)) out.push_back(p);
        return out;
    }
    TcsEquipment equipment;
    // Declared before the manager and so destroyed after it: the directory with the template is
    // still there for as long as the manager lives.
    qx::test::TempDir dir;
    TcsReport manager;
};

TEST_F(BonusReportsTest, TheWindowPreviewsTheServersMovementsAndOpensOnce) {
    TfrmQuaxelBonusReports& f = open(95);
    EXPECT_EQ(f.caption(), "Бонусная система QuaxelBonus. Отчеты");
    EXPECT_TRUE(f.btnReport->enabled() && f.btnReportOlap->enabled() && f.btnReportByCard->enabled());
    // One window: a second opening brings it forward.
    EXPECT_EQ(&open(319), &f);
    f.edtDat1->setText("01.03.2026");
    f.edtDat2->setText("01.03.2026");
    f.btnReport->click();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const TBsRequest asked = peer->requests("/ReportMovesInfo.Open").back();
    ASSERT_EQ(asked.Args.size(), 2u);
    EXPECT_EQ(asked.Args[0].toString(), "01.03.2026 00:00:00");
    // The end of the period is sent as midnight of the following day. With 01.03 in both fields
    // the server is asked from 01.03 00:00 to 02.03 00:00, which takes in the whole of 1 March.
    EXPECT_EQ(asked.Args[1].toString(), "02.03.2026 00:00:00");
    const auto shown = previews();
    ASSERT_EQ(shown.size(), 1u);
    // The second record is looked for, not the first: finding it shows that the band went on past
    // the first record. The page text is printed on failure.
    EXPECT_NE(shown[0]->Prepared().PageText(0).find("1002 12.5"), std::string::npos) << shown[0]->Prepared().PageText(0);
    EXPECT_TRUE(f.btnSaveDataSet->enabled());
    // The designer toggle down: the designer gets the same data.
    f.btnDesigner->click();
    EXPECT_TRUE(f.DesignerDown());
    f.btnReport->click();
    // With the toggle down the result is checked on the report that the manager holds, not on a
    // preview window. ASSERT stops the test here, as the next line goes through the pointer.
    ASSERT_TRUE(manager.LoadedReport());
    qx::report::TfrDataset* data = manager.LoadedReport()->FindDataset("frDBDataSet");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->DataSet()->recordCount(), 2);
    f.close();
}

TEST_F(BonusReportsTest, ACardIsFoundByBarCodeFirstAndWithoutOneNothingIsAsked) {
    user.Rights.SetText("9=,319,\r\n");
    TfrmQuaxelBonusReports& f = open(319);
    EXPECT_FALSE(f.btnReport->enabled());
    EXPECT_TRUE(f.btnReportByCard->enabled());
    f.btnReportByCard->click();
    EXPECT_EQ(f.lblMessage->caption(), "Введите код карты или считайте Штриховой код");
    // The missing card is noticed before the server is involved: the message is shown and no
    // request has gone out.
    EXPECT_TRUE(peer->paths().empty());
    f.edtCardCode->setText("1002");
    // The two fields name different cards, and the bar code stands between the ; and ? that
    // enclose a magnetic track. Getting id 1 shows that the bar code has priority and that these
    // marks do not spoil the search.
    f.edtCardBarCode->setText(";2000000010010?");
    f.btnReportByCard->click();
    const TBsRequest asked = peer->requests("/ReportMovesByCardInfo.Open").back();
    EXPECT_EQ(asked.Args.at(0).toInt(), 1);  // the bar code's card, not the code's
    EXPECT_EQ(f.LastCardId, 1);
    EXPECT_EQ(previews().size(), 1u);
    // A server error reaches the user.
    peer->injectFault(TBonusServerPeer::Fault::Status500, 1, "/ReportMovesByCardInfo.Open");
    // The handler is called directly, not through click(), so that EXPECT_THROW sees the exception
    // itself.
    EXPECT_THROW(f.btnReportByCardClick(false), EQxBsError);
    // Foreign data: said, nothing loaded.
    peer->setMemTable("not ours");
    // Unlike the server error above, a wrong format does not leave the handler as an exception: it
    // ends in a message box, and ReportData stays closed.
    f.btnReportClick(false);
    EXPECT_EQ(boxes.back(), "Данные отчета в неизвестном формате");
    EXPECT_FALSE(f.ReportData.active());
    f.close();
}

TEST_F(BonusReportsTest, DataIsSavedToAFileAndLoadedBackAndACancelDoesNothing) {
    TfrmQuaxelBonusReports& f = open(95);
    f.btnReport->click();
    const std::string file = (dir.path() / "moves.txt").string();
    // The call returns the runner in force so far. It has to be put back at the end, because the
    // new one refers to local variables of this test.
    const FileDialogRunner before = setFileDialogRunner([&](FileDialogRequest& r) {
        EXPECT_EQ(r.title, "Укажите имя файла для сохранения");
        r.fileName = file;
        return true;
    });
    f.btnSaveDataSet->click();
    // The dialog answered moves.txt, yet the file on disk is moves.xls: the save applies the
    // XlsFileName rule to the chosen name.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "moves.xls"));
    setFileDialogRunner([](FileDialogRequest&) { return false; });
    f.btnLoadDataSet->click();  // cancelled: nothing
    EXPECT_TRUE(f.ReportData.active());
    setFileDialogRunner([&](FileDialogRequest& r) {
        EXPECT_EQ(r.title, "Укажите имя файла для загрузки данных");
        r.fileName = (dir.path() / "moves.xls").string();
        return true;
    });
    // Closed on purpose, so that the two records counted below can have come from the file alone
    // and not from the earlier report.
    f.ReportData.close();
    f.btnLoadDataSet->click();
    EXPECT_EQ(f.ReportData.recordCount(), 2);
    setFileDialogRunner(before);
    f.close();
}

class StockInquiryTest : public LoyaltyFixture {
protected:
    // Declared before the server whose handler reads it. The handler looks at it on each request,
    // so a test may change the answer between two calls.
    std::string answer;
    loopback::HttpServer stock{[this](const loopback::HttpRequest&) { return loopback::HttpServer::response(200, answer); }};
    std::string url() { return "http://127.0.0.1:" + std::to_string(stock.port()) + "/stock"; }
};

TEST_F(StockInquiryTest, TheRequestIsOneJsonLineAndTheAnswersArraysAreTheRows) {
    // The empty middle argument leaves no trace, not even a comma, and the quote inside the code
    // is escaped: A"1 becomes A\"1.
    EXPECT_EQ(StockRequestLine(3, "", "A\"1"), "{\"idfilial\":3,\"code\":\"A\\\"1\"}");
    EXPECT_EQ(StockRequestLine(3, "\"shop\":\"центр\"", "A1"),
              "{\"idfilial\":3,\"shop\":\"\\u0446\\u0435\\u043D\\u0442\\u0440\",\"code\":\"A1\"}");
    // Arrays count under any key: two objects in "stock" and two in "more" make four rows. The
    // object under "top" has the right fields but is not in an array, so its 100 must not appear.
    answer = "{\"stock\":[{\"typeopername\":\"Магазин\",\"namesection\":\"Зал\",\"koltek\":5},"
             "{\"typeopername\":\"Магазин\",\"namesection\":\"Склад\",\"koltek\":2.5}],"
             "\"more\":[{\"typeopername\":\"Склад 2\",\"namesection\":\"Основной\",\"koltek\":\"7\"},{\"x\":1}],"
             "\"top\":{\"typeopername\":\"нет\",\"koltek\":100},\"empty\":[]}";
    TfrmGetinventory f;
    f.Url = url();
    f.Code = "A1";
    f.IdFilial = 3;
    ASSERT_TRUE(f.LoadStock());
    EXPECT_EQ(stock.requests().at(0).headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(stock.requests().at(0).body, "{\"idfilial\":3,\"code\":\"A1\"}");
    ASSERT_EQ(f.t.recordCount(), 4);
    double sum = 0;
    std::string rows;
    for (f.t.first(); !f.t.eof(); f.t.next()) {
        sum += f.t["Saldo"].asFloat();
        rows += f.t["TypeName"].asString() + "/" + f.t["SectionName"].asString() + ";";
    }
    // 5 + 2.5 + 7 + 0: the quantity given as the string "7" is read as a number, and the object
    // without koltek adds nothing. Had "top" been taken, the sum would be 114.5.
    EXPECT_EQ(sum, 14.5);
    // The last pair is "/;" because the object {"x":1} still makes a row, with both names empty.
    EXPECT_EQ(rows, "Магазин/Зал;Магазин/Склад;Склад 2/Основной;/;");
    EXPECT_EQ(f.grdInventory->column(0)->groupIndex(), 0);
    // No answer in time: the message and no window.
    TfrmGetinventory late;
    late.Url = "http://127.0.0.1:" + std::to_string(qx::test::LoopbackPeer::unusedPort());
    EXPECT_FALSE(late.LoadStock());
    // rfind with position 0 tests for a prefix. The reason after the line break is left open, as
    // it depends on how the connection failed.
    EXPECT_EQ(boxes.back().rfind("Ошибка запроса на сервер:\r", 0), 0u);
}

TEST_F(StockInquiryTest, ThePriceListsItemShowsTheServicesRows) {
    qx::modules::InstallModuleServiceHooks();
    // The service is a callable that is called further down, so the test stops here if the hooks
    // did not set it.
    ASSERT_TRUE(ShowStockFromServerService());
    // An array inside an array: the rows are found one level deeper too.
    answer = "[[{\"typeopername\":\"Магазин\",\"namesection\":\"Зал\",\"koltek\":5}]]";
    // No table can have -1 records, so the check below also fails if the window was never shown.
    int rows = -1;
    // The response is arranged before the call, since rows is compared as soon as the call
    // returns. Escape closes the window after the count is taken.
    app().responder().whenShown("frmGetinventory").action([&](Form& f) {
        EXPECT_EQ(f.caption(), "Наличие");
        rows = dynamic_cast<TfrmGetinventory&>(f).t.recordCount();
    }).key(vk::Escape);
    ShowStockFromServerService()(url(), "A1", "", 1);
    EXPECT_EQ(rows, 1);
    // Garbage: the message, no window.
    answer = "<html>";
    ShowStockFromServerService()(url(), "A1", "", 1);
    // An answer that is not JSON gets the same opening words as a failed connection, although the
    // server replied with status 200.
    EXPECT_EQ(boxes.back().rfind("Ошибка запроса на сервер:\r", 0), 0u);
}

} // namespace
