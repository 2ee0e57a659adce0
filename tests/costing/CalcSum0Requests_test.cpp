// The cost price asked for by report formulas and scripts: the groups over a
// period, and one goods item over the report's period with its protocol.

#include "costing/CalcSum0Requests.h"

#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/report/ReportFunctions.h"
#include "costing/ShopCalcSum0.h"
#include "platform/os/CodePage.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string requestDay(TDateTime D) { return FormatDateTime("dd.mm.yyyy", D); }

// A calculation that only notes the steps it is asked for.
class RecordingCalc : public TShopCalcSum0 {
public:
    RecordingCalc(TShop& Shop, std::vector<std::string>& Steps) : TShopCalcSum0(&Shop), steps_(Steps) {}
    void DeleteOldResults(int IdLabel, int IdShop, TDateTime DateFrom) override {
        steps_.push_back("Delete " + std::to_string(IdLabel) + "/" + std::to_string(IdShop) + " " + requestDay(DateFrom));
    }
    void PrepareDocQueries(int IdShop, int IdLabel) override {
        steps_.push_back("Docs " + std::to_string(IdLabel) + "/" + std::to_string(IdShop));
    }
    void PrepareRestQueries(int IdShop, int IdLabel) override {
        steps_.push_back("Rests " + std::to_string(IdLabel) + "/" + std::to_string(IdShop));
    }
    bool CalcLabel(int IdLabel, int, int IdShop, TDateTime DateBegin, TDateTime DateEnd) override {
        steps_.push_back("Calc " + std::to_string(IdLabel) + "/" + std::to_string(IdShop) + " " + requestDay(DateBegin) +
                         "-" + requestDay(DateEnd) + " " + ProtocolFileName);
        return true;
    }
    bool Run(const std::string& Groups, bool, TDateTime DateBegin, TDateTime DateEnd) override {
        steps_.push_back("Run " + Groups + " " + requestDay(DateBegin) + "-" + requestDay(DateEnd) +
                         (Exclusive ? " exclusive" : "") + (ProtocolFileName.empty() ? "" : " named"));
        return true;
    }

private:
    std::vector<std::string>& steps_;
};

class CalcSum0RequestsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        for (const char* t : {"BaseAction", "Label", "Shops"}) exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO Shops (Id, Name) VALUES (1, 'Розница')");
        exec("INSERT INTO Shops (Id, Name) VALUES (2, 'Опт')");
        exec("INSERT INTO Label (Id, Code, FullName, Status) VALUES (5, 'L5', 'Товар пять', 0)");
        {
            TShopCalcSum0 made(shop.get());
            made.GetShopsOrder(settings);
        }
        ASSERT_TRUE(settings.WriteValue("СЕБЕСТОИМОСТЬ", "SHOPS", "2,1", ""));
        folder = fs::temp_directory_path() / ("quaxel_calcreq_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        shop->LogDir = folder.string();
        user.UserName = "Кассир";
        shop->ComputerName = "КАССА1";
        shop->DoWriteTextProtokolToBase = true;
        MainShop = shop.get();
        saved = CalcSum0Factory();
        CalcSum0Factory() = [this](TShop& Shop) { return std::make_unique<RecordingCalc>(Shop, steps); };
        ReportVariables().Remove("Dat1");
        ReportVariables().Remove("Dat2");
    }
    void TearDown() override {
        CalcSum0Factory() = saved;
        MainShop = nullptr;
        fs::remove_all(folder);
        TradeCoreFixture::TearDown();
    }
    ::Variant call(const std::string& Name, std::vector<::Variant> Args) {
        return qx::report::CallReportFunction(Name, Args);
    }
    // The protocol files of the log folder.
    std::vector<fs::path> protocols() const {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
        return files;
    }
    static std::vector<std::string> linesOf(const fs::path& File) {
        std::ifstream in(File, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
        return lines;
    }

    fs::path folder;
    std::vector<std::string> steps;
    std::function<std::unique_ptr<TShopCalcSum0>(TShop&)> saved;
};

TEST_F(CalcSum0RequestsTest, OneItemIsCalculatedInTheGroupsOverTheReportPeriodWithItsProtocol) {
    // Without the period nothing is written.
    EXPECT_TRUE(call("SHOPCALCSUM0BYLABEL", {::Variant(5), ::Variant("0")}).toBool());
    EXPECT_EQ(boxes, std::vector<std::string>{"Функция SHOPCALCSUM0BYLABEL: не задан период (переменные Dat1 и Dat2)"});
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(protocols().empty());

    ReportVariables().Set("Dat1", ::Variant::date(TDateTime::fromDate(2024, 3, 1), DatePart::Date));
    ReportVariables().Set("Dat2", ::Variant::date(TDateTime::fromDate(2024, 3, 31), DatePart::Date));
    // No goods item: nothing either.
    EXPECT_TRUE(call("SHOPCALCSUM0BYLABEL", {::Variant(0), ::Variant("1")}).toBool());
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(protocols().empty());

    // "0": the groups in their configured order.
    EXPECT_TRUE(call("shopcalcsum0bylabel", {::Variant("5"), ::Variant("0")}).toBool());
    const std::vector<fs::path> files = protocols();
    ASSERT_EQ(files.size(), 1u);
    const std::string file = files[0].string();
    EXPECT_EQ(files[0].filename().string().rfind("CS_", 0), 0u);
    EXPECT_EQ(files[0].extension().string(), ".PRT");
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "Delete 5/2 01.03.2024", "Docs 5/2", "Rests 5/2", "Calc 5/2 01.03.2024-31.03.2024 " + file,
                         "Delete 5/1 01.03.2024", "Docs 5/1", "Rests 5/1", "Calc 5/1 01.03.2024-31.03.2024 " + file}));
    std::vector<std::string> lines = linesOf(files[0]);
    ASSERT_EQ(lines.size(), 6u);
    const std::string started = "    ************    Запуск  программы  расчета  себестоимости:    ";
    EXPECT_EQ(lines[0].rfind(started, 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].size(), started.size() + std::string("18.12.2026 09:00:00").size()) << lines[0];
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
              (std::vector<std::string>{"    ************    Компьютер:          КАССА1",
                                        "    ************    Пользователь:    Кассир",
                                        "    ************    Период:                01.03.2024  -  31.03.2024",
                                        "    ************    Товар:                 L5",
                                        "    ************    Группы объектов учета:  "}));
    const TSelectedRows logged = SelectRows(MainConnectionName, "SELECT IdAction, Prim FROM BaseAction");
    ASSERT_EQ(logged.Rows.size(), 1u);
    EXPECT_EQ(logged.Field(0, "IDACTION").asInt64(), 308);
    EXPECT_EQ(logged.Field(0, "PRIM").asString(), "Запущен расчет себестоимости по одному товару");

    // The groups given, in their order; ";" and "," both separate them.
    steps.clear();
    fs::remove_all(folder);
    fs::create_directories(folder);
    EXPECT_TRUE(call("SHOPCALCSUM0BYLABEL", {::Variant(5), ::Variant("1")}).toBool());
    ASSERT_EQ(protocols().size(), 1u);
    EXPECT_EQ(linesOf(protocols()[0]).back(), "    ************    Группы объектов учета:  Розница");
    EXPECT_EQ(steps.size(), 4u);
    steps.clear();
    EXPECT_TRUE(call("SHOPCALCSUM0BYLABEL", {::Variant(5), ::Variant("1;x,2")}).toBool());
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[0], "Delete 5/1 01.03.2024");
    EXPECT_EQ(steps[4], "Delete 5/2 01.03.2024");
}

TEST_F(CalcSum0RequestsTest, TheGroupsAreCalculatedOverThePeriodGiven) {
    call("SHOPCALCSUM0", {::Variant("01.03.2024"), ::Variant("31.03.2024"), ::Variant("3;1")});
    call("SHOPCALCSUM0EXCLUSIVE",
         {::Variant::date(TDateTime::fromDate(2024, 2, 1), DatePart::Date), ::Variant("29.02.2024"), ::Variant("2")});
    EXPECT_EQ(steps, (std::vector<std::string>{"Run 3;1 01.03.2024-31.03.2024", "Run 2 01.02.2024-29.02.2024 exclusive"}));
    // A text that is no date stops it before anything is calculated.
    steps.clear();
    std::vector<::Variant> bad{::Variant("вчера"), ::Variant("31.03.2024"), ::Variant("1")};
    EXPECT_ANY_THROW(qx::report::CallReportFunction("SHOPCALCSUM0", bad));
    EXPECT_TRUE(steps.empty());
}

} // namespace
