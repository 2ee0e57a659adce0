/*
 * Uses the Goods fixture to check how a Field converts its value between types, formats it for
 * display and takes input. Reads go through records found by locate(); the writes happen inside
 * one edit that is cancelled at the end.
 */
#include "GoodsTable.h"
#include "platform/value/FieldText.h"

#include <gtest/gtest.h>

using namespace qx::db;
using qx::test::Goods;

TEST_F(Goods, FieldsConvertAndFormat) {
    ds.locate("Id", 3);
    // Money is compared as its raw count of ten-thousandths: 1201234 is 120.1234.
    EXPECT_EQ(ds["Cena"].asCurrency(), 1201234);
    EXPECT_EQ(ds["Cena"].asString(), "120.1234");
    EXPECT_DOUBLE_EQ(ds["Cena"].asFloat(), 120.1234);
    ds["Cena"].setDisplayFormat("#,##0.00");
    ds.locate("Id", 4);
    EXPECT_EQ(ds["Cena"].displayText(), "999.99");
    EXPECT_TRUE(ds["DateDoc"].isNull());
    EXPECT_EQ(ds["DateDoc"].asDateTime(), TDateTime());
    ds.locate("Id", 1);
    EXPECT_EQ(ds["DateDoc"].asString(), "01.02.2024");
    ds["DateDoc"].setDisplayFormat("yyyy-mm-dd");
    EXPECT_EQ(ds["DateDoc"].displayText(), "2024-02-01");
    ds["Name"].setOnGetText([](const Field& f, bool display) { return display ? "<" + f.asString() + ">" : f.asString(); });
    EXPECT_EQ(ds["Name"].displayText(), "<Молоко>");
    // The handler also shapes text asked for by row and field index, not just the current
    // record's.
    EXPECT_EQ(ds.displayText(1, ds.fieldIndex("Name")), "<хлеб>");

    ds.edit();
    ds["Cena"].setAsFloat(0.12345);  // money from a float rounds to 4 decimals
    EXPECT_EQ(ds["Cena"].asCurrency(), 1235);
    ds["Name"].setAsString("Очень длинное название товара");  // cut to 20 characters
    EXPECT_EQ(ds["Name"].asString(), "Очень длинное назван");
    EXPECT_THROW(ds["Id"].setAsString("12x"), DataSetError);
    EXPECT_THROW(ds["DateDoc"].setAsString("31.02.2024"), DataSetError);
    // Empty text clears a date to null, whereas an impossible date throws.
    ds["DateDoc"].setAsString("");
    EXPECT_TRUE(ds["DateDoc"].isNull());
    ds.cancel();
}

