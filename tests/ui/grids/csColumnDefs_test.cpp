/*
 * Checks the column layout list: lookup by field name, the marker that records a changed width,
 * and the merging of stored rows into the form's own columns.
 */
#include "ui/grids/csColumnDefs.h"

#include <gtest/gtest.h>

namespace {

TqxColumnDef def(const char* field, int width) {
    TqxColumnDef d;
    d.FieldName = field;
    d.Width = width;
    return d;
}

TEST(TqxColumnDefs, FieldsAreFoundWhateverTheirCaseAndClearEmptiesTheList) {
    TqxColumnDefs defs;
    defs.Add(def("CODE", 80));
    defs.Add(def("NAME", 200));
    EXPECT_EQ(defs.Count(), 2);
    EXPECT_EQ(defs.IndexOfName("Name"), 1);
    EXPECT_EQ(defs.IndexOfName("code"), 0);
    EXPECT_EQ(defs.IndexOfName("Price"), -1);
    defs.Clear();
    EXPECT_EQ(defs.Count(), 0);
    EXPECT_EQ(defs.IndexOfName("NAME"), -1);
}

TEST(TqxColumnDef, OnlyADifferentWidthMarksTheWidthChanged) {
    TqxColumnDef d = def("NAME", 200);
    d.SetWidth(200);
    // The marker works as a flag, 0 for untouched and -1 for changed, and setting the same width
    // again leaves it at 0.
    EXPECT_EQ(d.WidthMarker, 0);
    d.SetWidth(150);
    EXPECT_EQ(d.Width, 150);
    EXPECT_EQ(d.WidthMarker, -1);
}

// Stored rows come back over the form's columns: a field the form no
// longer has is passed over, the others take their stored place and width.
TEST(TqxColumnDefs, StoredRowsLayTheFormsColumnsOut) {
    TqxColumnDefs base;
    TqxColumnDef code = def("CODE", 80);
    code.Caption = "Код";
    base.Add(code);
    base.Add(def("NAME", 200));
    TqxColumnDefs layout;
    layout.LoadRows({{"name", 0, 320}, {"GONE", 1, 50}, {"Code", 2, 80}}, base);
    ASSERT_EQ(layout.Count(), 2);
    // The stored row says "name"; the spelling, like the caption below, comes from the form's
    // column.
    EXPECT_EQ(layout.Items(0).FieldName, "NAME");
    EXPECT_EQ(layout.Items(0).Width, 320);
    // 320 differs from the form's 200, so the width counts as changed, while CODE keeps its 80 and
    // stays at 0.
    EXPECT_EQ(layout.Items(0).WidthMarker, -1);
    EXPECT_EQ(layout.Items(1).Caption, "Код");
    // The stored index is kept as it was, so the skipped field leaves a gap: the second item
    // carries 2, not 1.
    EXPECT_EQ(layout.Items(1).Index, 2);
    EXPECT_EQ(layout.Items(1).WidthMarker, 0);
}

}  // namespace
