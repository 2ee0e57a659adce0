// The register filter of price-change documents: dialog values to a bound
// condition and a readable caption, and the per-user file of the values.

#include "prices/DocPriceReestrFiltr.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Checks two things about the document register's filter: its values become a parameterised SQL
// condition with a matching Russian caption, and they survive being written to disk and read back.
// A table of filters goes through DocPriceFilterCondition and DocPriceFilterCaption, while
// reestrParamNames joins the bound values into one string, so names, values and order are compared
// together. The second test saves a filter, loads it into an object that already holds a value,
// then loads hand-written lines over the result.
TDateTime reestrDay(int d) { return TDateTime::fromDate(2025, 3, d); }

std::string reestrParamNames(const TSqlCondition& c) {
    std::string names;
    for (const auto& [name, value] : c.Params) names += name + "=" + value.toString() + ";";
    return names;
}

TEST(DocPriceReestrFiltr, DialogValuesMakeABoundConditionAndTheCaption) {
    struct Case {
        const char* name;
        TDocPriceFilter filter;
        std::string condition, params, caption;
    };
    TDocPriceFilter equal;
    // The upper date bound is exclusive and one day on: 5 March becomes >= 05.03 and < 06.03,
    // which also takes in times during that day.
    equal.DateDoc1 = equal.DateDoc2 = reestrDay(5);
    TDocPriceFilter group;
    group.ReestrGroup = 3;
    group.Status = 1;
    TDocPriceFilter all;
    all.DateDoc1 = reestrDay(1);
    all.DateDoc2 = reestrDay(31);
    all.DateApply1 = reestrDay(2);
    // Blanks and the empty entry go, giving %,3,5,%. The surrounding commas keep an id 3 from
    // matching inside 13.
    all.ListIdShops = " 3,,5 ";
    all.VidDoc = 1;
    all.Status = 2;
    // The text is trimmed and upper-cased, and % and _ are escaped so they match literally.
    all.Prim = " 5%_o'k ";
    const Case cases[] = {
        {"nothing filled", TDocPriceFilter(), "", "", ""},
        {"equal dates", equal, "DOCPRICE.DateDoc >= :Dat1 AND DOCPRICE.DateDoc < :Dat2",
         "Dat1=05.03.2025;Dat2=06.03.2025;", "(Дата = '05.03.2025') "},
        {"one-group register", group, "DOCPRICE.Status = :STATUS AND (DOCPRICE.ListIdShops LIKE :ReestrGroup)",
         "STATUS=1;ReestrGroup=%,3,%;", "Розница И (Утверждено)"},
        {"every value", all,
         "DOCPRICE.DateDoc >= :Dat1 AND DOCPRICE.DateDoc < :Dat2 AND (DOCPRICE.ListIdShops LIKE :ListIdShops) AND "
         "DOCPRICE.DateApply >= :DateApply1 AND DOCPRICE.VidDoc = :VIDDOC AND DOCPRICE.Status = :STATUS AND "
         "UPPER(DOCPRICE.Prim) LIKE :PRIM ESCAPE '\\'",
         "Dat1=01.03.2025;Dat2=01.04.2025;ListIdShops=%,3,5,%;DateApply1=02.03.2025;VIDDOC=1;STATUS=2;"
         "PRIM=%5\\%\\_O'K%;",
         "(Дата >= '01.03.2025')  И (Дата <= '31.03.2025')  И (Дата применения >= '02.03.2025')  И (Проведено) И "
         "(Плановое) И (Примечание = 5%_o'k) "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TSqlCondition cond = DocPriceFilterCondition(c.filter, "%");
        EXPECT_EQ(cond.Text, c.condition);
        EXPECT_EQ(reestrParamNames(cond), c.params);
        EXPECT_EQ(DocPriceFilterCaption(c.filter, "Розница"), c.caption);
    }
}

TEST(DocPriceReestrFiltr, TheValuesFileKeepsValuesOnly) {
    qx::test::TempDir dir;
    const std::string file = DocPriceFilterFile(dir.path().string());
    EXPECT_EQ(std::filesystem::path(file).filename(), "FiltrParam_DocPriceReestr.tmp");
    TDocPriceFilter f;
    f.DateDoc1 = reestrDay(3);
    f.ListIdShops = ",3,5,";
    f.Status = 0;
    f.Prim = "цена') OR 1=1 --";
    SaveDocPriceFilter(file, f);
    TDocPriceFilter back;
    // The file does not carry ReestrGroup, so the preset 7 has to survive the load.
    back.ReestrGroup = 7;
    ASSERT_TRUE(LoadDocPriceFilter(file, back));
    EXPECT_EQ(back.DateDoc1, reestrDay(3));
    EXPECT_FALSE(back.DateDoc2);
    EXPECT_EQ(back.ListIdShops, ",3,5,");
    // Here 0 is a real status; -1 marks a value not chosen.
    EXPECT_EQ(back.Status, 0);
    EXPECT_EQ(back.VidDoc, -1);
    EXPECT_EQ(back.Prim, "цена') OR 1=1 --");
    EXPECT_EQ(back.ReestrGroup, 7);
    // A tampered file: values that are no values of their kind are dropped.
    std::ofstream(file) << "DAT1=DROP TABLE\nSTATUS=1 OR 1=1\nLISTIDSHOPS=3) OR (1=1\nVIDDOC=1\n";
    ASSERT_TRUE(LoadDocPriceFilter(file, back));
    // The 3 March loaded before is gone too, so a rejected value does not leave the old one
    // standing.
    EXPECT_FALSE(back.DateDoc1);
    EXPECT_EQ(back.Status, -1);
    EXPECT_EQ(back.ListIdShops, "");
    EXPECT_EQ(back.VidDoc, 1);
}

} // namespace
