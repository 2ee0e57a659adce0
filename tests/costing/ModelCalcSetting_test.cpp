#include "costing/ModelCalcSetting.h"

#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Model 1 with parameters at the given positions (ids 1, 2, ...).
class ModelCalcSettingTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        for (const char* t : {"ModelCalcValue", "ModelCalcParam", "ModelCalc", "Main"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO ModelCalc (Id, Name, Description, UpdateSQLText, AutoCalcScript) VALUES (1, 'Цена', 'Д', "
             "'update x', 'begin\r\nA := 1;\r\nend')");
    }
    static void params(const std::vector<int>& Positions) {
        for (size_t i = 0; i < Positions.size(); ++i)
            exec("INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Formula) VALUES (:Id, 1, :P, :N, :F)",
                 {{"Id", qx::db::Value(static_cast<int>(i) + 1)},
                  {"P", qx::db::Value(Positions[i])},
                  {"N", qx::db::Value("P" + std::to_string(i + 1))},
                  {"F", qx::db::Value("DOC.KOL * " + std::to_string(i + 1))}});
    }
    // "id:position" of model 1's parameters by id.
    static std::string layout() {
        return value("SELECT LIST(r, ' ') FROM (SELECT Id || ':' || NPosition AS r FROM ModelCalcParam "
                     "WHERE IdModelCalc = 1 ORDER BY Id)")
            .asString();
    }
};

TEST(ModelScriptToStoreTest, WrapsBareScriptsAndStoresNullForTheEmptyTemplate) {
    struct Case {
        std::string In;
        std::optional<std::string> Out;
    };
    const std::vector<Case> cases = {
        {"x := 1;", "begin\r\nx := 1;\r\nend"},
        {"  begin\nx := 1;\nend  ", "begin\r\nx := 1;\r\nend"},
        {"begin\nx := 1;\nend;", "begin\r\nx := 1;\r\nend;"},
        {"begin\nx := 1;\nend.", "begin\r\nbegin\r\nx := 1;\r\nend.\r\nend"},
        {"", std::nullopt},
        {"  \r\n ", std::nullopt},
        {"begin\r\n\r\nend", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ModelScriptToStore(c.In), c.Out) << c.In;
}

TEST_F(ModelCalcSettingTest, ParameterNamesAreLatinIdentifiersUniqueInTheModel) {
    params({1, 2});
    struct Case {
        std::string Name;
        int IdParam;
        bool Accepted;
    };
    const std::vector<Case> cases = {{"1a", 0, false},  {"Цена", 0, false}, {"IDMAIN", 0, false},
                                     {"IdDoc", 0, false}, {"idlabel", 0, false}, {"p1", 0, false},
                                     {"P1", 1, true},   {"_a1", 0, true},   {"Price_2", 0, true}};
    for (const auto& c : cases) EXPECT_EQ(CheckModelParamName(1, c.IdParam, c.Name).empty(), c.Accepted) << c.Name;
}

TEST(ModelCalcNDigitTest, TheIntegerPartIsAtMostTenDigits) {
    EXPECT_EQ(CorrectParamNDigit(15, 2), 12);
    EXPECT_EQ(CorrectParamNDigit(12, 2), 12);
    EXPECT_EQ(CorrectParamNDigit(8, 0), 8);
}

TEST_F(ModelCalcSettingTest, MovingRenumbersGappedPositionsAndStopsAtTheEnds) {
    struct Case {
        std::vector<int> Positions;
        int IdParam;
        bool Up;
        std::string After;
    };
    const std::vector<Case> cases = {
        {{1, 2, 2, 5}, 2, true, "1:2 2:1 3:3 4:4"},
        {{1, 2, 2, 5}, 3, true, "1:1 2:3 3:2 4:4"},
        {{1, 2, 2, 5}, 1, true, "1:1 2:2 3:2 4:5"},
        {{1, 2, 2, 5}, 4, false, "1:1 2:2 3:2 4:5"},
        {{1, 2, 3}, 1, false, "1:2 2:1 3:3"},
        {{0, 4, 9}, 3, true, "1:1 2:3 3:2"},
    };
    for (const auto& c : cases) {
        exec("DELETE FROM ModelCalcParam");
        params(c.Positions);
        std::string error;
        ASSERT_TRUE(MoveModelParam(1, c.IdParam, c.Up, error)) << error;
        EXPECT_EQ(layout(), c.After) << c.IdParam << (c.Up ? " up" : " down");
    }
    exec("DELETE FROM ModelCalcParam");
    params({0, 3, 3, 7});
    std::string error;
    ASSERT_TRUE(RenumberModelParams(1, error)) << error;
    EXPECT_EQ(layout(), "1:1 2:2 3:3 4:4");
}

TEST_F(ModelCalcSettingTest, ACopyHasEveryParameterUnderNewIdsWithTheSameFormulas) {
    params({1, 2, 3, 4, 5});
    // Past the ids the fixture gave by hand.
    exec("SET GENERATOR MODELCALC TO 100");
    exec("SET GENERATOR MODELCALCPARAM TO 100");
    std::string error;
    const int copy = CopyModelCalc(1, error);
    ASSERT_GT(copy, 1) << error;
    const TSqlParamValues id = {{"Id", qx::db::Value(copy)}};
    EXPECT_EQ(value("SELECT Name || '|' || Description || '|' || UpdateSQLText || '|' || AutoCalcScript FROM "
                    "ModelCalc WHERE Id = :Id",
                    id)
                  .asString(),
              "Цена (Копия)|Д|update x|begin\r\nA := 1;\r\nend");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ModelCalcParam WHERE IdModelCalc = :Id AND Id > 100", id).asInt64(), 5);
    EXPECT_EQ(value("SELECT LIST(r, ' ') FROM (SELECT NPosition || '=' || Name || '=' || Formula AS r FROM "
                    "ModelCalcParam WHERE IdModelCalc = :Id ORDER BY NPosition)",
                    id)
                  .asString(),
              value("SELECT LIST(r, ' ') FROM (SELECT NPosition || '=' || Name || '=' || Formula AS r FROM "
                    "ModelCalcParam WHERE IdModelCalc = 1 ORDER BY NPosition)")
                  .asString());
    EXPECT_EQ(CopyModelCalc(99, error), 0);
}

TEST_F(ModelCalcSettingTest, AModelUsedByDocumentsIsNotDeletedAnUnusedOneGoesWithItsParameters) {
    params({1, 2});
    for (int id : {1, 2})
        exec("INSERT INTO Main (Id, NDoc, DateDoc, Status, Summa, Summa2, IdModelCalc) VALUES (:Id, '1', "
             "'01.03.2024', 0, 0, 0, 1)",
             {{"Id", qx::db::Value(id)}});
    std::string error;
    EXPECT_EQ(ModelCalcDocumentCount(1), 2);
    EXPECT_FALSE(DeleteModelCalc(1, error));
    EXPECT_NE(error.find("Найдено 2 документов"), std::string::npos) << error;
    EXPECT_EQ(value("SELECT COUNT(*) FROM ModelCalcParam WHERE IdModelCalc = 1").asInt64(), 2);
    exec("DELETE FROM Main");
    // Parameters the base refuses to let go keep the model.
    exec("CREATE EXCEPTION ModelParamsKept 'kept'");
    exec("CREATE TRIGGER ModelParamsKept FOR ModelCalcParam BEFORE DELETE AS BEGIN EXCEPTION ModelParamsKept; END");
    EXPECT_FALSE(DeleteModelCalc(1, error));
    EXPECT_EQ(error.rfind("Ошибка при удалении параметров из базы данных\r", 0), 0u) << error;
    EXPECT_EQ(value("SELECT COUNT(*) FROM ModelCalc WHERE Id = 1").asInt64(), 1);
    exec("DROP TRIGGER ModelParamsKept");
    exec("DROP EXCEPTION ModelParamsKept");
    ASSERT_TRUE(DeleteModelCalc(1, error)) << error;
    EXPECT_EQ(value("SELECT COUNT(*) FROM ModelCalcParam").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ModelCalc").asInt64(), 0);
}

TEST_F(ModelCalcSettingTest, AParameterUsageCountsItsStoredValuesAndTheManualOnes) {
    params({1});
    for (int id = 1; id <= 10; ++id) {
        exec("INSERT INTO Main (Id, NDoc, DateDoc, Status, Summa, Summa2, IdModelCalc) VALUES (:Id, '1', "
             "'01.03.2024', 0, 0, 0, 1)",
             {{"Id", qx::db::Value(id)}});
        exec("INSERT INTO ModelCalcValue (Id, IdMain, IdModelCalc, IdDoc, ParamName, ParamValue, IsManualChange) "
             "VALUES (:Id, :Id, 1, 0, 'P1', 1, :M)",
             {{"Id", qx::db::Value(id)}, {"M", qx::db::Value(id <= 3 ? 1 : 0)}});
    }
    const TModelParamUsage usage = ModelParamUsage(1, "P1");
    EXPECT_EQ(usage.Total, 10);
    EXPECT_EQ(usage.Manual, 3);
    EXPECT_EQ(ModelParamUsage(1, "P2").Total, 0);
}

} // namespace
