/*
 * Checks a grid column definition, whose markers turn to -1 when width or font really changes, and
 * the list that owns such definitions and finds them by field name.
 */
#include "core/data/csColumnDefs.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TqxColumnDef> column(const char* field) {
    auto def = std::make_unique<TqxColumnDef>();
    def->FieldName = field;
    return def;
}

} // namespace

TEST(csColumnDefs, WidthMarkerChangesOnlyWithTheWidth) {
    TqxColumnDef def;
    def.SetWidth(0);
    EXPECT_EQ(def.WidthMarker, 0);
    def.WidthMarker = 5;
    def.SetWidth(80);
    EXPECT_EQ(def.Width(), 80);
    EXPECT_EQ(def.WidthMarker, -1);
    // A value other than -1 is planted so that the repeated SetWidth(80) can be seen to leave the
    // marker alone.
    def.WidthMarker = 5;
    def.SetWidth(80);
    EXPECT_EQ(def.WidthMarker, 5);

    qx::ui::Font bold;
    bold.bold = true;
    def.SetFont(bold);
    EXPECT_EQ(def.FontMarker, -1);
    EXPECT_TRUE(def.Font().bold);
}

TEST(csColumnDefs, FindsFieldNamesWithCaseIgnored) {
    TqxColumnDefs defs;
    defs.Add(column("CODE"));
    defs.Add(column("NAME"));
    defs.Add(column("ЦЕНА"));
    EXPECT_EQ(defs.Count(), 3);
    EXPECT_EQ(defs.IndexOfName("Name"), 1);
    // Case is ignored for Cyrillic names as well, which an ASCII-only comparison would miss.
    EXPECT_EQ(defs.IndexOfName("цена"), 2);
    EXPECT_EQ(defs.IndexOfName("Price"), -1);
    EXPECT_EQ(defs.Items(0).FieldName, "CODE");
    EXPECT_THROW(defs.Items(3), std::out_of_range);
    defs.Clear();
    EXPECT_EQ(defs.Count(), 0);
    EXPECT_EQ(defs.IndexOfName("NAME"), -1);
}
