/*
 * Checks the texts that the GetText handlers of TShop give for field values, both as a grid shows
 * them and as an editor gets them. The fixture's helper wraps an SQL expression in a one-row
 * query, attaches a handler to its field and returns the text, so the tests need no tables of
 * their own. One test walks a table of shown texts, one compares the edit text with the raw value,
 * and the last asks for the status names directly.
 */
#include "trade/core/Shop.h"

#include "TradeCoreFixture.h"
#include "core/data/csViewQuery.h"
#include "core/data/GridSymbols.h"

#include <gtest/gtest.h>

namespace {

class ShopDisplayTest : public TradeCoreFixture {
protected:
    // The text a handler gives for a value the server returns (an SQL
    // expression), shown or edited; the field keeps a display format when given.
    std::string text(TShop::TShopGetText handler, const std::string& expr, bool display,
                     const std::string& format = "", const std::string& where = "") {
        // RDB$DATABASE is Firebird's system table with exactly one row, so the query gives one
        // record with the field V. A where text such as " WHERE 1 = 0" leaves it without a record,
        // which is how the text for a missing status is reached.
        TcsViewQuery q;
        q.SetSQLConnection(conn);
        q.SetSQL("SELECT " + expr + " AS V FROM RDB$DATABASE" + where);
        q.open();
        qx::db::Field& f = q.fieldByName("V");
        f.setDisplayFormat(format);
        shop->SetGetText(f, handler);
        // The text is taken into a string before the query closes, because f refers to a field of
        // the open query.
        std::string t = display ? f.displayText() : f.text();
        q.close();
        return t;
    }
};

TEST_F(ShopDisplayTest, HandlersGiveTheirTextForEachValue) {
    TGridSymbols symbols;
    symbols.DeletedSymbol = "x";
    shop->SymbolInGrid = &symbols;
    struct Case {
        const char* handler;
        TShop::TShopGetText get;
        const char* expr;
        const char* shown;
        const char* format = "";
    };
    const Case cases[] = {
        {"Status", &TShop::StatusGetText, "-1", "x"},
        {"Status", &TShop::StatusGetText, "0", ""},
        {"Status", &TShop::StatusGetText, "5", ""},
        {"Status", &TShop::StatusGetText, "CAST(NULL AS INTEGER)", ""},
        {"DocStatus", &TShop::DocStatusGetText, "0", "Черновик"},
        {"DocStatus", &TShop::DocStatusGetText, "1", ""},
        {"DocStatus", &TShop::DocStatusGetText, "2", "Закрыт"},
        {"DocStatus", &TShop::DocStatusGetText, "3", "(Закрыт)"},
        {"DocStatus", &TShop::DocStatusGetText, "7", "(?\?\?)"},
        {"DocStatus", &TShop::DocStatusGetText, "-1", "(?\?\?)"},
        {"DocStatus", &TShop::DocStatusGetText, "CAST(NULL AS INTEGER)", "Черновик"},
        {"Money", &TShop::MoneyGetText, "CAST(1234567.5 AS NUMERIC(18,4))", "1 234 567.50"},
        {"Money", &TShop::MoneyGetText, "CAST(-0.5 AS NUMERIC(9,4))", "-0.50"},
        {"Money", &TShop::MoneyGetText, "CAST(0 AS NUMERIC(9,4))", ""},
        {"Summa", &TShop::SummaGetText, "CAST(1234.5 AS DOUBLE PRECISION)", "1 234.50"},
        {"Summa", &TShop::SummaGetText, "CAST(0.123456 AS DOUBLE PRECISION)", "0.12346"},
        {"Summa", &TShop::SummaGetText, "CAST(1234.5 AS NUMERIC(9,4))", "1 234.50"},
        {"Summa", &TShop::SummaGetText, "CAST(0 AS DOUBLE PRECISION)", ""},
        {"Kol", &TShop::KolGetText, "CAST(2.5 AS DOUBLE PRECISION)", "2.5"},
        {"Kol", &TShop::KolGetText, "CAST(3 AS DOUBLE PRECISION)", "3"},
        {"Kol", &TShop::KolGetText, "CAST(1234.56789 AS DOUBLE PRECISION)", "1234.5679"},
        {"Kol", &TShop::KolGetText, "CAST(0 AS DOUBLE PRECISION)", ""},
        {"Number", &TShop::NumberGetText, "CAST(12.5 AS DOUBLE PRECISION)", "12.5"},
        {"Number", &TShop::NumberGetText, "CAST(12.5 AS DOUBLE PRECISION)", "12.500", "0.000"},
        {"Number", &TShop::NumberGetText, "CAST(0 AS DOUBLE PRECISION)", "", "0.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.get, c.expr, true, c.format), c.shown) << c.handler << " " << c.expr << " " << c.format;
    // Without a record there is no status at all.
    EXPECT_EQ(text(&TShop::DocStatusGetText, "1", true, "", " WHERE 1 = 0"), "(...)");
    // Without grid symbols a deleted status still needs some visible text. Clearing the pointer
    // also keeps shop from pointing at the local symbols after the test ends.
    shop->SymbolInGrid = nullptr;
    EXPECT_FALSE(text(&TShop::StatusGetText, "-1", true).empty());
}

// An editor always gets the value itself: an empty edit text would be
// posted back as a cleared value.
TEST_F(ShopDisplayTest, EditingShowsTheValueItself) {
    const std::pair<TShop::TShopGetText, const char*> cases[] = {
        {&TShop::SummaGetText, "CAST(1234.5 AS DOUBLE PRECISION)"}, {&TShop::KolGetText, "CAST(2.5 AS DOUBLE PRECISION)"},
        {&TShop::MoneyGetText, "CAST(1234.5 AS NUMERIC(9,4))"},   {&TShop::NumberGetText, "CAST(7 AS DOUBLE PRECISION)"},
        {&TShop::DocStatusGetText, "1"},                           {&TShop::StatusGetText, "-1"},
    };
    for (const auto& [get, expr] : cases) {
        TcsViewQuery q;
        q.SetSQLConnection(conn);
        q.SetSQL(std::string("SELECT ") + expr + " AS V FROM RDB$DATABASE");
        q.open();
        // The expected text comes from a separate query with no handler attached, so it does not
        // depend on the code under test.
        const std::string raw = q.fieldByName("V").asString();
        q.close();
        // Two empty texts would compare equal too, so the raw value must hold something first.
        EXPECT_FALSE(raw.empty()) << expr;
        EXPECT_EQ(text(get, expr, false), raw) << expr;
    }
}

TEST_F(ShopDisplayTest, StatusNamesForMessages) {
    // The names cover 0 to 3; 4 and -1 check that both sides of that range give the same
    // placeholder.
    const std::pair<int, const char*> names[] = {{0, "Черновик"}, {1, "Чистовик"}, {2, "Закрыт"},
                                                 {3, "(Закрыт)"}, {4, "(?\?\?)"},    {-1, "(?\?\?)"}};
    for (const auto& [status, name] : names) EXPECT_EQ(TShop::GetStatusName(status), name) << status;
}

} // namespace
