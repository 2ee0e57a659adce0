#include "reports/ReportDataRequests.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/report/Report.h"
#include "core/report/ReportFunctions.h"
#include "platform/ui/Application.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qx::ui::app;
namespace mr = qx::ui::mr;

namespace {

class ReportDataRequestsTest : public EnterpriseDatabaseFixture {
protected:
    static void SetUpTestSuite() {
        EnterpriseDatabaseFixture::SetUpTestSuite();
        // The stock object is the first object of accounting that keeps rows.
        exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr, Status) VALUES (7, 'SKL', 'Склад', 1, 70, 0)");
        exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr, Status) VALUES (8, 'SKL2', 'Склад 2', 1, 80, 0)");
        exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr, Status) VALUES (9, 'POST', 'Поставщики', 0, 90, 0)");
    }
    void SetUp() override {
        app().reset();
        shop.MainDatabase = MainConnection;
        MainShop = &shop;
    }
    void TearDown() override {
        MainShop = nullptr;
        app().reset();
    }

    static void exec(const std::string& Sql, const TSqlParamValues& Params = {}) {
        ExecStatement(MainConnectionName, Sql, Params);
    }
    // A document of one row: the goods item moves from IdType2 to IdType1.
    static void document(int Id, TDateTime Date, int IdType1, int IdType2, int IdLabel, double Kol, int Status = 1,
                         int IsInvoice = 0) {
        exec("INSERT INTO Main (Id, DateDoc, IdType1, IdType2, Status, IsInvoice) VALUES (:Id, :D, :T1, :T2, :S, :I)",
             {{"Id", Variant(Id)}, {"D", Variant(Date)}, {"T1", Variant(IdType1)}, {"T2", Variant(IdType2)},
              {"S", Variant(Status)}, {"I", Variant(IsInvoice)}});
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (:Id, :IdDoc, :L, :K)",
             {{"Id", Variant(Id)}, {"IdDoc", Variant(Id)}, {"L", Variant(IdLabel)}, {"K", Variant(Kol)}});
    }
    static Variant request(const std::string& Name, std::vector<Variant> Args) {
        Variant value;
        EXPECT_TRUE(qx::report::CallReportFunction(Name, Args, value)) << Name;
        return value;
    }

    TShop shop;
};

TDateTime jan(int Day) { return TDateTime::fromDate(2024, 1, Day); }

TEST_F(ReportDataRequestsTest, StockDaysCountPostedMovesInDateOrder) {
    // 101: a receipt on 10 January.
    document(1001, jan(10), 7, 9, 101, 3);
    // 102: a move between two records of the stock object.
    document(1002, jan(5), 7, 7, 102, 4);
    // 103: stored out of date order (the sale first), and a draft and an
    // order in the period that move nothing.
    document(1003, jan(20), 9, 7, 103, 5);
    document(1004, jan(10), 7, 9, 103, 5);
    document(1005, jan(2), 7, 9, 103, 100, 0);
    document(1006, jan(3), 7, 9, 103, 100, 1, 1);
    // Another stock object is not the one counted.
    document(1007, jan(15), 8, 9, 104, 2);
    struct Case {
        int label;
        double startKol;
        int days;
    };
    const Case cases[] = {
        {100, 5, 31},  // in stock the whole month: 1 + 30
        {100, 0, 0},
        {101, 0, 21},  // from 10 to 31 January
        {102, 0, 0},
        {102, 5, 31},
        {103, 0, 10},  // from 10 to 20 January
        {104, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountDayLabelIn(c.label, jan(1), jan(31), c.startKol), c.days) << c.label << " " << c.startKol;
        // The request reads the period's dates at its two ends.
        EXPECT_EQ(request("countdaylabelin", {Variant(c.label), Variant("01.01.2024 - 31.01.2024"),
                                              Variant(std::to_string(int(c.startKol)))}),
                  Variant(c.days))
            << c.label;
    }
    std::vector<Variant> bad{Variant(100), Variant("01.13.2024-31.01.2024"), Variant(5)};
    Variant value;
    EXPECT_THROW(qx::report::CallReportFunction("COUNTDAYLABELIN", bad, value), EConvertError);
}

TEST_F(ReportDataRequestsTest, ASettingIsReadOnceByItsBoundName) {
    exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, IdSettingGroup) "
         "VALUES (900001, 'ОТЧЕТЫ', 'O''Brien', 1, 'первое', 0)");
    exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, IdSettingGroup) "
         "VALUES (900002, 'ОТЧЕТЫ', 'REPFLAG', 0, 'True', 0)");
    EXPECT_EQ(request("GETSETTINGVALUE", {Variant("O'Brien")}), Variant("первое"));
    EXPECT_EQ(request("GETSETTINGVALUE", {Variant("repflag")}), Variant("1"));
    EXPECT_EQ(request("GETSETTINGVALUE", {Variant("NOSUCHSETTING")}), Variant(""));
    // The second question is answered from the business object: the row
    // changed meanwhile is not read again.
    exec("UPDATE CommonSetting SET VarValue = 'второе' WHERE Id = 900001");
    EXPECT_EQ(request("GETSETTINGVALUE", {Variant("o'brien")}), Variant("первое"));
    TShop fresh;
    fresh.MainDatabase = MainConnection;
    MainShop = &fresh;
    EXPECT_EQ(request("GETSETTINGVALUE", {Variant("O'Brien")}), Variant("второе"));
}

TEST_F(ReportDataRequestsTest, ConstantsPassValuesBetweenReports) {
    EXPECT_EQ(request("SETCONST", {Variant("Итог"), Variant(12.5)}), Variant(true));
    EXPECT_EQ(request("GETCONST", {Variant("ИТОГ")}), Variant(12.5));
    EXPECT_EQ(request("ISEXISTCONST", {Variant("итог")}), Variant(true));
    EXPECT_EQ(request("CLEARCONST", {Variant("Итог")}), Variant(true));
    EXPECT_EQ(request("ISEXISTCONST", {Variant("Итог")}), Variant(false));
    // From a report expression: the engine hands the values on.
    qx::report::TfrReport report;
    EXPECT_EQ(report.Calc("SETCONST('N', 2 + 3)"), Variant(true));
    EXPECT_EQ(report.Calc("GETCONST('n') * 2"), Variant(10));
    // A constant a form or a script stores is a variable of its name to the
    // report it starts; it goes with the business object that stored it.
    shop.SetConst("IdDocForReport", Variant(7));
    EXPECT_EQ(report.Calc("IdDocForReport + 1"), Variant(8));
    {
        TShop other;
        other.SetConst("OtherConst", Variant("x"));
        EXPECT_EQ(report.Calc("OtherConst"), Variant("x"));
    }
    EXPECT_TRUE(shop.GetConst("OtherConst").isUnassigned());
    EXPECT_EQ(shop.GetConst("IDDOCFORREPORT"), Variant(7));
}

TEST_F(ReportDataRequestsTest, StatementsAndIdsOfTheMainDatabase) {
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (501, 80, 'S1', 'Секция', 0)");
    EXPECT_EQ(request("GETIDTYPEBYIDSECTION", {Variant(501)}), Variant(8));
    EXPECT_EQ(request("GETIDTYPEBYIDSECTION", {Variant(999)}), Variant(0));
    EXPECT_EQ(request("COMMONQUERY", {Variant("raderovi"), Variant("UPDATE CommonSpr SET Name = 'Цех' WHERE Id = 501")}),
              Variant(true));
    EXPECT_EQ(SelectRows(MainConnectionName, "SELECT Name FROM CommonSpr WHERE Id = 501").First("Name").asString(),
              "Цех");
    // Errors give False, without a message.
    EXPECT_EQ(request("EXECQUERY", {Variant("RADerovi"), Variant("UPDATE NoSuchTable SET X = 1")}), Variant(false));
    EXPECT_EQ(request("COMMONQUERY", {Variant("NOSUCHBASE"), Variant("DELETE FROM CommonSpr")}), Variant(false));
}

TEST_F(ReportDataRequestsTest, TheSettingsEditorOpensOnTheAskedSection) {
    TcsCommonSetting settings;
    shop.csCommonSetting = &settings;
    std::string shown;
    SettingsEditorWindow previous = SetSettingsEditorWindow(
        [&](TcsCommonSetting&, const std::string& Section, int IdSettingGroup, const std::string& Filter) {
            shown = Section + "|" + std::to_string(IdSettingGroup) + "|" + Filter;
        });
    EXPECT_EQ(request("SHOWSETTING", {Variant("ОТЧЕТЫ"), Variant("VarName like 'REP%'"), Variant("x")}), Variant(true));
    SetSettingsEditorWindow(previous);
    shop.csCommonSetting = nullptr;
    EXPECT_EQ(shown, "ОТЧЕТЫ|0|VarName like 'REP%'");
}

TEST_F(ReportDataRequestsTest, ThePeriodAndTheDateGoToTheReportVariablesOnOk) {
    ReportVariables().Set("Dat1", Variant(1.0));
    ReportVariables().Set("Dat2", Variant(2.0));
    app().responder().whenShown("frmGetPeriod").result(mr::Cancel);
    EXPECT_EQ(request("GETPERIOD", {Variant("Период"), Variant(jan(1)), Variant(jan(31))}), Variant(false));
    EXPECT_EQ(ReportVariables().Get("Dat1"), Variant(1.0));
    EXPECT_EQ(ReportVariables().Get("Dat2"), Variant(2.0));

    app().responder().whenShown("frmGetPeriod").result(mr::Ok);
    EXPECT_EQ(request("GETPERIOD", {Variant("Период"), Variant(jan(1)), Variant("31.01.2024")}), Variant(true));
    EXPECT_EQ(ReportVariables().Get("Dat1"), Variant(jan(1).Value));
    EXPECT_EQ(ReportVariables().Get("Dat2"), Variant(jan(31).Value));

    app().responder().whenShown("frmGetDate").result(mr::Ok);
    EXPECT_EQ(request("GETDATE", {Variant("Дата"), Variant("На дату"), Variant(jan(15))}), Variant(true));
    EXPECT_EQ(ReportVariables().Get("Dat"), Variant(jan(15).Value));
    ReportVariables().Remove("Dat1");
    ReportVariables().Remove("Dat2");
    ReportVariables().Remove("Dat");
}

} // namespace
