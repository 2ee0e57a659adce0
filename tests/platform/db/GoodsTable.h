/*
 * Builds a four-field goods dataset and posts five rows into it through add before each test, so a
 * derived test starts with ds open and filled. The ids helper walks ds in its present order and
 * returns the Id values, letting a test compare order and row selection as a plain vector.
 */
#pragma once

// A small in-memory goods table shared by the dataset, field and data-link tests.

#include "platform/db/ClientDataSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace qx::test {

// A plain in-memory table with a few goods rows.
struct Goods : ::testing::Test {
    db::ClientDataSet ds;

    void SetUp() override {
        ds.setName("Goods");
        ds.addFieldDef("Id", db::FieldType::Integer, 0, true);
        ds.addFieldDef("Name", db::FieldType::String, 20);
        ds.addFieldDef("Cena", db::FieldType::Currency);
        ds.addFieldDef("DateDoc", db::FieldType::Date);
        ds.createDataSet();
        add(1, "Молоко", "45.5", "01.02.2024");
        add(2, "хлеб", "30", "03.02.2024");
        add(3, "Масло", "120.1234", "02.02.2024");
        add(4, "Ёлка", "999.99", "");
        add(5, "apple", "10", "01.02.2024");
    }

    void add(int id, const char* name, const char* cena, const char* date) {
        ds.append();
        ds["Id"].setAsInteger(id);
        ds["Name"].setAsString(name);
        ds["Cena"].setAsString(cena);
        ds["DateDoc"].setAsString(date);
        ds.post();
    }

    std::vector<int> ids() {
        std::vector<int> out;
        // The walk leaves the cursor past the last row, so the position is saved first and
        // restored only if the bookmark is non-empty and still valid.
        db::Bookmark b = ds.bookmark();
        ds.disableControls();
        for (ds.first(); !ds.eof(); ds.next()) out.push_back(ds["Id"].asInteger());
        if (!b.empty() && ds.bookmarkValid(b)) ds.gotoBookmark(b);
        ds.enableControls();
        return out;
    }
};

} // namespace qx::test
