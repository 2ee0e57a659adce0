// The names of objects of accounting and analytic records kept in document
// headers, restored as the administrator does it: "Диагностика данных" from
// its section, the boxes of the page "Документы", OK; then the headers, the
// two protocol files and the items of the protocol list.

#include "documents/DocumentsFixture.h"

#include "core/data/Module.h"
#include "documents/DocNamesRestore.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "shell/CommandLine.h"
#include "shell/SectionDispatcher.h"
#include "support/ProgressRecorder.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>

namespace ui = qx::ui;

namespace {

using Lines = std::vector<std::string>;

class DocNamesRestoreTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        for (const char* s : {"DELETE FROM Type_oper WHERE Id IN (4, 5)", "DELETE FROM CommonSpr WHERE Id IN (40, 50)",
                              "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (4, 'POK', 'Покупатели', 0)",
                              "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (5, '51', 'Расчетный счет', 0)",
                              "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (40, 4, '40', 'Покупатель')",
                              "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (50, 5, '50', 'Счет в банке')"})
            ASSERT_TRUE(CommonQuery(MainConnectionName, s)) << s;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        ui::app().reset();
        MainShop = shop.get();
        shop->LogDir = dir.path().string() + "/";
        user.Rights.SetText("3=,377,\r\n");
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        ui::app().responder().whenShown("TfrmInfoMemo").action([&](ui::Form& f) { memo = f.caption(); }).result(ui::mr::Ok);
    }
    void TearDown() override {
        MainShop = nullptr;
        user.Rights.SetText("");
        ui::app().reset();
        DocumentsFixture::TearDown();
    }

    // A header of 05.03.2024 with its references and the names it keeps.
    static void header(int Id, int Type1, const char* NameType1, int Spr1, const char* NameSpr1, int Type2,
                       const char* NameType2, int Spr2, const char* NameSpr2) {
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdMoves, Status, IdType1, NameType1, IdSpr1, NameSpr1, IdType2, "
             "NameType2, IdSpr2, NameSpr2) VALUES (:Id, :N, '05.03.2024', 0, 1, :T1, :NT1, :S1, :NS1, :T2, :NT2, :S2, "
             ":NS2)",
             {{"Id", Id},
              {"N", std::to_string(Id)},
              {"T1", Type1},
              {"NT1", std::string(NameType1)},
              {"S1", Spr1},
              {"NS1", std::string(NameSpr1)},
              {"T2", Type2},
              {"NT2", std::string(NameType2)},
              {"S2", Spr2},
              {"NS2", std::string(NameSpr2)}});
    }
    static std::string text(const std::string& Sql) {
        const qx::db::Value v = value(Sql);
        return v.isNull() ? std::string() : v.asString();
    }

    // The window from section 377: the boxes ticked, OK; the protocol list
    // after the run.
    void runWindow(const Lines& Boxes) {
        RegisterModuleSectionOpeners();
        const TSectionTarget t =
            ResolveSection(377, "Диагностика данных", "itemSetRevalue", TSectionModules{}, TSectionLookups{});
        ui::app().responder().whenShown("frmRevalue").action([&](ui::Form& f) {
            for (const std::string& b : Boxes) f.find<ui::CheckBox>(b)->setChecked(true);
            f.find<ui::Button>("BtnOk1")->click();
            items = f.find<ui::ListBox>("lstProtokol")->items();
            // The first item opens its protocol.
            auto* list = f.find<ui::ListBox>("lstProtokol");
            list->setItemIndex(0);
            list->dblClick();
        }).result(ui::mr::Cancel);
        ASSERT_TRUE(RunSectionOpener(t.Request));
    }
    // The lines of the protocol file whose name begins with Prefix and ends
    // with Ending; none when there is no such file.
    Lines protocol(const std::string& Prefix, const std::string& Ending) const {
        Lines out;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            if (name.rfind(Prefix, 0) != 0 || name.size() < Ending.size() ||
                name.compare(name.size() - Ending.size(), Ending.size(), Ending) != 0)
                continue;
            std::ifstream in(e.path());
            for (std::string line; std::getline(in, line);) out.push_back(line);
        }
        return out;
    }
    Lines typeProtocol() const { return protocol("SprName_", "Type.prt"); }
    Lines sprProtocol() const { return protocol("TypeOperName_", "Spr.prt"); }
    static bool has(const Lines& L, const std::string& Text) {
        for (const std::string& l : L)
            if (l.find(Text) != std::string::npos) return true;
        return false;
    }

    qx::test::TempDir dir;
    Lines items;
    std::string memo;
};

// Both boxes: one pass; a renamed object and a renamed analytic record give
// a line each and the new names; a deleted object leaves an empty name,
// logged as such; a header that agrees is not listed.
TEST_F(DocNamesRestoreTest, RenamedSourcesAreWrittenToTheHeadersAndListed) {
    header(100, 4, "Покупатели старые", 40, "Покупатель", 5, "Расчетный счет", 50, "Счет");
    header(101, 9, "Удаленный объект", 40, "Покупатель", 5, "Расчетный счет", 50, "Счет в банке");
    header(102, 4, "Покупатели", 40, "Покупатель", 5, "Расчетный счет", 50, "Счет в банке");
    runWindow({"chbNameType", "chbNameSpr"});
    EXPECT_TRUE(boxes.empty());

    EXPECT_EQ(text("SELECT NameType1 FROM Main WHERE Id = 100"), "Покупатели");
    EXPECT_EQ(text("SELECT NameSpr2 FROM Main WHERE Id = 100"), "Счет в банке");
    EXPECT_EQ(text("SELECT NameType1 FROM Main WHERE Id = 101"), "");
    EXPECT_EQ(text("SELECT NameType2 FROM Main WHERE Id = 101"), "Расчетный счет");

    const Lines types = typeProtocol();
    ASSERT_GE(types.size(), 4u);
    EXPECT_EQ(types.front().rfind("Началась обработка документов ", 0), 0u);
    EXPECT_EQ(types.back().rfind("Закончилась обработка документов ", 0), 0u);
    EXPECT_TRUE(has(types, "Док. № 100 от 05.03.2024  (Id=100)  Наименование объекта учета по дебету: Покупатели "
                           "старые После обновления: Покупатели"));
    EXPECT_TRUE(has(types, "Док. № 101 от 05.03.2024  (Id=101)  Наименование объекта учета по дебету: Удаленный "
                           "объект После обновления: "));
    EXPECT_FALSE(has(types, "(Id=102)"));
    EXPECT_FALSE(has(types, "аналитики"));
    const Lines sprs = sprProtocol();
    EXPECT_TRUE(has(sprs, "Док. № 100 от 05.03.2024  (Id=100)  Наименование аналитики по кредиту: Счет После "
                          "обновления: Счет в банке"));
    EXPECT_FALSE(has(sprs, "(Id=101)"));

    // The items follow the boxes; the first opens the objects' protocol.
    EXPECT_EQ(items, (Lines{"Восстановление наименований объектов учета в докуметах",
                            "Восстановление наименований аналитики в докуметах"}));
    EXPECT_EQ(memo, "Восстановление наименований объектов учета в докуметах");

    // A second pass finds nothing.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(e.path());
    runWindow({"chbNameType", "chbNameSpr"});
    EXPECT_FALSE(has(typeProtocol(), "Док. №"));
    EXPECT_FALSE(has(sprProtocol(), "Док. №"));
}

// Only the analytic box: only the analytic file is written and only the
// analytic names change; the command line knows neither box.
TEST_F(DocNamesRestoreTest, OnlyTheAnalyticBoxWritesOnlyTheAnalyticFile) {
    header(100, 4, "Покупатели старые", 40, "Покупатель старый", 5, "Расчетный счет", 50, "Счет в банке");
    runWindow({"chbNameSpr"});
    EXPECT_EQ(text("SELECT NameSpr1 FROM Main WHERE Id = 100"), "Покупатель");
    EXPECT_EQ(text("SELECT NameType1 FROM Main WHERE Id = 100"), "Покупатели старые");
    EXPECT_TRUE(typeProtocol().empty());
    EXPECT_TRUE(has(sprProtocol(), "Наименование аналитики по дебету: Покупатель старый После обновления: Покупатель"));
    EXPECT_EQ(items, Lines{"Восстановление наименований аналитики в докуметах"});

    Lines log;
    EXPECT_FALSE(ExecuteFromCommandLine({"EXECUTETEST", "NAMESPRINDOC"}, log, user));
    EXPECT_FALSE(ExecuteFromCommandLine({"EXECUTETEST", "NAMETYPEINDOC"}, log, user));
}

// The third header's update fails: no header changes, the failure is shown,
// and both protocols end by saying nothing was saved.
TEST_F(DocNamesRestoreTest, AFailedUpdateKeepsEveryHeaderAndBothProtocolsSaySo) {
    for (int id : {100, 101, 102})
        header(id, 4, "Покупатели старые", 40, "Покупатель старый", 5, "Расчетный счет", 50, "Счет в банке");
    exec("CREATE EXCEPTION DocNamesTestFail 'header refused'");
    exec("CREATE TRIGGER DocNamesTestFail_bu FOR Main BEFORE UPDATE AS BEGIN IF (new.Id = 102) THEN EXCEPTION "
         "DocNamesTestFail; END");
    runWindow({"chbNameType", "chbNameSpr"});
    exec("DROP TRIGGER DocNamesTestFail_bu");
    exec("DROP EXCEPTION DocNamesTestFail");

    for (int id : {100, 101, 102}) {
        const std::string where = " FROM Main WHERE Id = " + std::to_string(id);
        EXPECT_EQ(text("SELECT NameType1" + where), "Покупатели старые") << id;
        EXPECT_EQ(text("SELECT NameSpr1" + where), "Покупатель старый") << id;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Восстановление наименований в документах: изменения не сохранены\r", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("header refused"), std::string::npos) << boxes[0];
    for (const Lines& p : {typeProtocol(), sprProtocol()}) {
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(p.back().rfind("Изменения не сохранены: ", 0), 0u) << p.back();
        EXPECT_NE(p.back().find("header refused"), std::string::npos) << p.back();
    }
}

// Both boxes make one pass under one progress window: its caption,
// "%D из %D " with the time, repainted every 100 headers or 3 time units,
// the headers as its maximum, each header's index as its position, closed
// at the end.
TEST_F(DocNamesRestoreTest, ThePassShowsTheHeadersInOneProgressWindow) {
    header(100, 4, "Покупатели старые", 40, "Покупатель", 5, "Расчетный счет", 50, "Счет");
    header(101, 4, "Покупатели", 40, "Покупатель", 5, "Расчетный счет", 50, "Счет в банке");
    header(102, 4, "Покупатели", 40, "Покупатель старый", 5, "Расчетный счет", 50, "Счет в банке");
    qx::test::ProgressRecorder seen;
    runWindow({"chbNameType", "chbNameSpr"});
    std::vector<std::string> captions;
    for (const auto& p : seen.Shown) captions.push_back(p.Setup.Caption);
    EXPECT_EQ(captions, Lines{"Восстановление наименований в документах"});
    ASSERT_EQ(seen.Shown.size(), 1u);
    const qx::test::ProgressRecorder::Seen& p = seen.Shown[0];
    EXPECT_EQ(p.Setup.Msg, "%D из %D ");
    EXPECT_TRUE(p.Setup.ShowTime);
    EXPECT_EQ(p.Setup.StepTimeRefresh, 3);
    EXPECT_EQ(p.Setup.StepPositionRefresh, 100);
    EXPECT_TRUE(p.Setup.Lines.empty());
    EXPECT_EQ(p.MaxValue, 3);
    EXPECT_EQ(p.Positions, (std::vector<int>{0, 0, 1, 2}));
    EXPECT_TRUE(p.Closed);
}

} // namespace
