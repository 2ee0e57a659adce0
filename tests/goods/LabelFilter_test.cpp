// The goods filter's condition and description as a pure function of what
// was filled in, each condition then run on the goods tables.

#include "goods/LabelFilter.h"

#include "GoodsFixture.h"
#include "core/data/SelectRows.h"

#include <gtest/gtest.h>

namespace {

// Builds filters from filled-in inputs and checks each result twice: the description, and mostly
// the condition text, are compared as strings, then the condition is run and the ids it finds are
// compared. Three goods items are loaded once for the suite and the tests only read them, so cases
// cannot influence one another. Each case fills a fresh input through a lambda, and run() puts the
// resulting condition, with its bound parameters, into a fixed query whose table aliases the
// condition relies on.
class LabelFilterTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        // This function hides the base one of the same name, so the base setup has to be called
        // here, before the statements that alter and fill its tables.
        GoodsFixture::SetUpTestSuite();
        for (const char* sql : {
                 "ALTER TABLE Label ADD COLOUR VARCHAR(40), ADD ISNEW INTEGER, ADD SIZES VARCHAR(100)",
                 "INSERT INTO LabelCategory (Id, Name, Status) VALUES (3, 'Молочные', 0)",
                 "INSERT INTO Label (Id, Code, FullName, IdCategory, COLOUR, ISNEW, SIZES) "
                 "VALUES (1, 'mol-1', 'Молоко', 3, 'Бел''ый 100%', 1, ',2,5,')",
                 "INSERT INTO Label (Id, Code, FullName, IdCategory, COLOUR, ISNEW, SIZES) "
                 "VALUES (2, 'KEF-2', 'Кефир', 3, 'Белый', NULL, '7')",
                 "INSERT INTO Label (Id, Code, FullName, IdCategory, ISNEW) VALUES (3, 'SYR', 'Сыр', 4, 0)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (1, 1, 1, 5)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (2, 2, 1, 50)",
                 "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (1, 1, 10)",
                 "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (2, 1, 9.5)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // Static, so that the case lambdas, which capture nothing, can call it. DisplayText stays
    // unset; cases whose description needs it fill it themselves.
    static TLabelFilterField field(const char* name, int type, const char* note, std::string value) {
        TLabelFilterField f;
        f.Definition.FieldName = name;
        f.Definition.FieldType = type;
        f.Definition.FieldNote = note;
        f.Definition.IsVisible = 1;
        f.Value = std::move(value);
        return f;
    }
    std::vector<int64_t> run(const TLabelFilterResult& r) {
        // The names L, K and LabelCena must match those the conditions use. Left joins, with the
        // shop tested in ON, keep item 3, which has neither stock nor price. WHERE is left out for
        // an empty condition, and the order makes the id lists comparable.
        const std::string sql =
            "SELECT L.Id FROM Label L LEFT JOIN Kart K ON K.IdLabel = L.Id "
            "LEFT JOIN LabelCena ON LabelCena.IdLabel = L.Id AND LabelCena.IdShop = 1" +
            (r.Condition.Text.empty() ? std::string() : " WHERE " + r.Condition.Text) + " ORDER BY L.Id";
        std::vector<int64_t> ids;
        for (const auto& row : SelectRows(MainConnectionName, sql, r.Condition.Params).Rows) ids.push_back(row[0].asInt64());
        return ids;
    }
};

TEST_F(LabelFilterTest, ConditionsAndDescriptions) {
    struct Case {
        const char* what;
        std::function<void(TLabelFilterInput&)> fill;
        // A null text skips only the comparison of the wording; the ids are still checked.
        const char* text;
        const char* description;
        std::vector<int64_t> ids;
    } cases[] = {
        {"nothing", [](TLabelFilterInput&) {}, "", "", {1, 2, 3}},
        {"category alone",
         [](TLabelFilterInput& in) {
             in.IdCategory = 3;
             in.CategoryName = "Молочные";
         },
         "L.IDCATEGORY = :FLT1", "(Категория = 'Молочные') ", {1, 2}},
        {"a code in small letters", [](TLabelFilterInput& in) { in.Code = "mol"; }, nullptr,
         " ( Код = \"mol\" )", {1}},
        {"accounting price from 10",
         [](TLabelFilterInput& in) {
             in.PriceColumn = "CENA_R";
             in.PriceCaption = "Учетная цена";
             // Item 1 costs 10 and item 2 costs 9.5. The condition is a strict "> :FLT1" yet must
             // find item 1 alone, so the bound value has to lie below 10 and not below 9.5, while
             // the description shows the limit as typed.
             in.PriceLow = 10;
         },
         "LABELCENA.CENA_R > :FLT1", " ( Учетная цена >= 10.00)", {1}},
        {"quantity with an alias",
         [](TLabelFilterInput& in) {
             in.KartAlias = "K";
             in.QuantityShown = true;
             in.KolHigh = 10;
         },
         "K.KOLTEK <= :FLT1", " (Количество текущее <= 10)", {1}},
        {"quantity without an alias",
         [](TLabelFilterInput& in) {
             // With no KartAlias there is no table to name in the condition, so the limit is
             // dropped from both the text and the description.
             in.QuantityShown = true;
             in.KolHigh = 10;
         },
         "", "", {1, 2, 3}},
        {"yes/no undecided",
         [](TLabelFilterInput& in) {
             in.IdCategory = 3;
             in.Fields.push_back(field("ISNEW", 9, "Новинка", "0"));
         },
         "L.IDCATEGORY = :FLT1", "(Категория = '') ", {1, 2}},
        {"yes/no no matches empty values",
         [](TLabelFilterInput& in) {
             in.IdCategory = 3;
             // Value "0" adds no condition, "2" means no. Item 2 has NULL in ISNEW and must be
             // found; item 3 holds 0 but is in category 4.
             in.Fields.push_back(field("ISNEW", 9, "Новинка", "2"));
         },
         "L.IDCATEGORY = :FLT1 AND (L.ISNEW = 0 OR L.ISNEW IS NULL)", "(Категория = '')  И (Новинка = НЕТ) ", {2}},
        {"a set field without ids",
         [](TLabelFilterInput& in) {
             in.IdCategory = 3;
             in.Fields.push_back(field("SIZES", 6, "Размеры", "0,-1"));
         },
         "L.IDCATEGORY = :FLT1", "(Категория = '') ", {1, 2}},
        {"a set field, one stored alone",
         [](TLabelFilterInput& in) {
             in.IdCategory = 3;
             // Item 2 stores '7' without the surrounding commas that item 1 has in ',2,5,', and
             // must still match.
             in.Fields.push_back(field("SIZES", 6, "Размеры", "7"));
         },
         nullptr, "(Категория = '') ", {2}},
        {"a list field by the lines its panel numbers from 1",
         [](TLabelFilterInput& in) {
             in.IdCategory = 3;
             // ",2," picks the second line, "белый". The comparison ignores case, so it finds the
             // stored "Белый".
             TLabelFilterField f = field("COLOUR", 5, "Цвет", ",2,");
             f.Definition.ListValues = "Черный\r\nбелый";
             f.DisplayText = "белый";
             in.Fields.push_back(f);
         },
         "L.IDCATEGORY = :FLT1 AND (UPPER(L.COLOUR) = :FLT2)", "(Категория = '')  И (Цвет = 'белый') ", {2}},
        {"a numbered list field keeps the line's number from 0",
         [](TLabelFilterInput& in) {
             in.IdCategory = 3;
             TLabelFilterField f = field("ISNEW", 10, "Новинка", ",2,");
             f.Definition.ListValues = "Нет\r\nДа";
             f.DisplayText = "Да";
             in.Fields.push_back(f);
         },
         nullptr, "(Категория = '')  И (Новинка = 'Да') ", {1}},
        {"a text holding a quote and a percent",
         [](TLabelFilterInput& in) {
             in.IdCategory = 3;
             in.Fields.push_back(field("COLOUR", 0, "Цвет", "л'ый 100%"));
         },
         nullptr, "(Категория = '')  И (Цвет = 'л'ый 100%') ", {1}},
    };
    for (const Case& c : cases) {
        TLabelFilterInput in;
        c.fill(in);
        const TLabelFilterResult r = BuildLabelFilter(in);
        if (c.text) {
            EXPECT_EQ(r.Condition.Text, c.text) << c.what;
        }
        EXPECT_EQ(r.Description, c.description) << c.what;
        EXPECT_EQ(run(r), c.ids) << c.what << ": " << r.Condition.Text;
    }
}

TEST_F(LabelFilterTest, IdentifiersOutsideTheCatalogueFormAreRefused) {
    TLabelFilterInput in;
    in.IdCategory = 3;
    // A column name becomes part of the statement text and cannot be bound like a value, so a
    // malformed one must throw before any SQL is built from it.
    in.Fields.push_back(field("COLOUR) OR (1=1", 0, "Цвет", "x"));
    EXPECT_THROW(BuildLabelFilter(in), std::invalid_argument);
}

} // namespace
