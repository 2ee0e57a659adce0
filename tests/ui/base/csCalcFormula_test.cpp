#include "ui/base/csCalcFormula.h"

#include "platform/db/ClientDataSet.h"
#include "core/data/ReportVariables.h"

#include <gtest/gtest.h>

namespace db = qx::db;

namespace {

std::vector<std::string> names(const TcsCalcFormula& f) {
    std::vector<std::string> out;
    for (const auto& line : f.Variables) out.push_back(line.substr(0, line.find('=')));
    return out;
}

TEST(CalcFormula, ParseVariablesFindsTheNames) {
    struct Case {
        const char* formula;
        const char* left;
        const char* right;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"a*b+max(c,d)", "", "", {"A", "B", "C", "D"}},
        {"SUM(MAIN.KOL * 2) + X1", "", "", {"MAIN.KOL", "X1"}},
        {"price + price1 * price", "", "", {"PRICE", "PRICE1"}},
        {"[Цена] * 2 + [Кол-во] + [цена]", "[", "]", {"ЦЕНА", "КОЛ-ВО"}},
        {"[] + [Открыта", "[", "]", {}},
        {"'abc' + Цена", "", "", {"ABC"}},
        {"  ", " ", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        TcsCalcFormula f;
        f.Formula = c.formula;
        f.BracketL = c.left;
        f.BracketR = c.right;
        f.ParseVariables();
        EXPECT_EQ(names(f), c.names);
        for (const auto& line : f.Variables) EXPECT_EQ(line.back(), '=');
    }
}

struct Rows {
    db::ClientDataSet ds;
    Rows() {
        ds.addFieldDef("KOL", db::FieldType::Integer);
        ds.addFieldDef("CENA", db::FieldType::Currency);
        ds.addFieldDef("NAME", db::FieldType::String, 30);
        ds.addFieldDef("DATEDOC", db::FieldType::Date);
        ds.addFieldDef("NOTE_S", db::FieldType::String, 10);
        ds.createDataSet();
        ds.appendRecord({3, Currency::fromRaw(125000), "Д'Артаньян", db::Value::date(TDateTime::fromDate(2026, 3, 9), DatePart::Date), "x"});
    }
};

TEST(CalcFormula, FillFromDataSetTakesOnlyItsPrefix) {
    Rows r;
    TcsCalcFormula f;
    f.Formula = "MAIN.KOL + MAIN.X.Y + DOC.KOL + MAIN.CENA + MAIN.NAME + MAIN.DATEDOC + MAIN.NOTE + MAIN.NONE";
    f.ParseVariables();
    f.FillFromDataSet(r.ds, "main.", true, "_S");
    EXPECT_EQ(f.Variables, (std::vector<std::string>{"MAIN.KOL=3", "MAIN.X.Y=", "DOC.KOL=", "MAIN.CENA=12.5",
                                                     "MAIN.NAME='Д''Артаньян'", "MAIN.DATEDOC=20260309",
                                                     "MAIN.NOTE='x'", "MAIN.NONE="}));
    f.FillFromDataSet(r.ds, "DOC.", false, "");
    EXPECT_EQ(f.Variables[2], "DOC.KOL=3");
}

TEST(CalcFormula, SubstitutionKeepsOrDropsNamesWithoutValues) {
    TcsCalcFormula f;
    f.Formula = "PRICE * KOL + PRICE1 + MY_PRICE + PRICE";
    f.ParseVariables();
    f.Variables = {"PRICE=10", "KOL=", "PRICE1=7", "MY_PRICE="};
    f.SubstituteValues();
    EXPECT_EQ(f.CalcText, "10 * KOL + 7 + MY_PRICE + 10");
    f.SubstituteAllValues();
    EXPECT_EQ(f.CalcText, "10 *  + 7 +  + 10");

    TcsCalcFormula b;
    b.Formula = "[Цена]*[кол]";
    b.BracketL = "[";
    b.BracketR = "]";
    b.ParseVariables();
    b.Variables[0] = "ЦЕНА=5";
    int fired = 0;
    b.BeforeCalc = [&](std::vector<std::string>& vars) {
        ++fired;
        EXPECT_EQ(vars.size(), 2u);
    };
    b.SubstituteValues();
    EXPECT_EQ(b.CalcText, "5*[кол]");
    EXPECT_EQ(fired, 1);
}

TEST(CalcFormula, CalculateTakesNumbersTextsAndDatesAsTypedValues) {
    Rows r;
    struct Case {
        const char* formula;
        double result;
    };
    for (Case c : {Case{"MAIN.KOL * MAIN.CENA", 37.5}, Case{"MAIN.DATEDOC - 20260300", 9},
                   Case{"Length(MAIN.NAME) + MAIN.KOL", 13}}) {
        SCOPED_TRACE(c.formula);
        TcsCalcFormula f;
        f.Formula = c.formula;
        f.ParseVariables();
        f.FillFromDataSet(r.ds, "MAIN.", true, "");
        ASSERT_TRUE(f.Calculate()) << f.ErrorText();
        EXPECT_DOUBLE_EQ(f.Result.toFloat(), c.result);
    }
    // A stored text with a quote stays one value: it cannot end the string
    // and add to the expression.
    r.ds.edit();
    r.ds["NAME"].setAsString("x' + '1");
    r.ds.post();
    TcsCalcFormula f;
    f.Formula = "MAIN.NAME";
    f.ParseVariables();
    f.FillFromDataSet(r.ds, "MAIN.", true, "");
    ASSERT_TRUE(f.Calculate());
    EXPECT_EQ(f.Result.toString(), "x' + '1");
    EXPECT_EQ(f.CalcText, "'x'' + ''1'");
}

TEST(CalcFormula, HostValuesReportVariablesAndFailures) {
    ReportVariables().Set("IdShop", Variant(int64_t(4)));
    TcsCalcFormula f;
    f.Formula = "(A + B) * FR.IDSHOP";
    f.ParseVariables();
    f.Variables[0] = "A=1.5";
    f.SetValue("b", Variant(int64_t(2)));
    ASSERT_TRUE(f.Calculate()) << f.ErrorText();
    EXPECT_DOUBLE_EQ(f.Result.toFloat(), 14);
    EXPECT_EQ(f.CalcText, "(1.5 + 2) * 4");
    ReportVariables().Remove("IdShop");

    // A name without a value fails and keeps the last result.
    f.Variables[0] = "A=";
    EXPECT_FALSE(f.Calculate());
    EXPECT_DOUBLE_EQ(f.Result.toFloat(), 14);
    f.Formula = "1 +* 2";
    f.ParseVariables();
    EXPECT_FALSE(f.Calculate());
    EXPECT_FALSE(f.ErrorText().empty());
}

TEST(CalcFormula, TheVariableCatalogueStartsWithItsDefaults) {
    FormulaVariablesList().clear();
    FillDefaultFormulaVariables();
    ASSERT_EQ(FormulaVariablesList().size(), 5u);
    EXPECT_EQ(FormulaVariablesList()[3], "LABELCENA.LASTCENA_P;Прайс;Цена последнего прихода");
    FormulaVariablesList() = {"X;Мои;Икс"};
    FillDefaultFormulaVariables();
    EXPECT_EQ(FormulaVariablesList().size(), 1u);
    FormulaVariablesList().clear();
}

} // namespace
