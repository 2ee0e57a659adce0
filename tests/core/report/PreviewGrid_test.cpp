/*
 * Builds a small grid over an in-memory data set, turns it into a report and checks both the
 * layout objects and the prepared page. Object names combine a letter with the column's index from
 * 0, so D1 belongs to the check-box column and F3 to the price. The layout is checked first, as
 * page text can be read only after PrepareReport.
 */
#include "core/report/PreviewGrid.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using qx::report::HAlign;
using qx::report::TfrMemoView;

// A list of goods with a check-box column, whole and fractional numbers.
TEST(GridPrint, CheckBoxesStandCentredAndOnlyFractionalColumnsAreSummed) {
    qx::ui::app().reset();
    qx::db::ClientDataSet rows;
    rows.addFieldDef("NAME", qx::db::FieldType::String, 20);
    rows.addFieldDef("ISUSE", qx::db::FieldType::Boolean);
    rows.addFieldDef("QTY", qx::db::FieldType::Integer);
    rows.addFieldDef("PRICE", qx::db::FieldType::Float);
    rows.createDataSet();
    rows.appendRecord({qx::db::Value("Молоко"), qx::db::Value(true), qx::db::Value(2), qx::db::Value(1.5)});
    rows.appendRecord({qx::db::Value("Кефир"), qx::db::Value(false), qx::db::Value(3), qx::db::Value(2.25)});
    // The source keeps a pointer to rows, so rows is declared first and outlives it.
    qx::db::DataSource source(&rows);
    auto form = std::make_unique<qx::ui::Form>();
    auto* grid = form->add<qx::ui::DataGrid>("grd");
    grid->setDataSource(&source);
    grid->addColumn("NAME", "Товар", 120);
    grid->addColumn("ISUSE", "Исп.", 40)->setEditorKind(qx::ui::EditorKind::CheckBox);
    grid->addColumn("QTY", "Кол.", 50);
    grid->addColumn("PRICE", "Цена", 60);

    std::unique_ptr<qx::report::TfrReport> report = qx::report::MakeGridReport(*grid, "Товары", "Склад: Основной");
    // Gives null for a missing name or another object type, so the assertion below must come
    // before any use.
    auto memo = [&](const std::string& name) { return dynamic_cast<TfrMemoView*>(report->FindObject(name)); };
    ASSERT_TRUE(memo("D1") && memo("D0") && memo("F2") && memo("F3"));
    EXPECT_EQ(memo("D1")->Alignment, HAlign::Center);
    EXPECT_NE(memo("D0")->Alignment, HAlign::Center);
    // Whole-number quantities get no total, although 2 + 3 could be summed.
    EXPECT_EQ(memo("F2")->MemoText(), "");
    EXPECT_NE(memo("F3")->MemoText().find("SUM("), std::string::npos);
    ASSERT_TRUE(report->PrepareReport());
    const std::string page = report->Prepared.PageText(0);
    // 3.75 is the price total, 1.5 + 2.25, and appears in no single row.
    for (const char* text : {"Товары", "Склад: Основной", "Молоко", "Кефир", "3.75"})
        EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
    qx::ui::app().reset();
}

} // namespace
