// The report books' rows of the report list in a new database: made once,
// with the administrator allowed to run them.

#include "reports/ReportsSchema.h"

#include "reports/forms/ReportDialogsFixture.h"
#include "shell/DatabaseSchema.h"

#include <filesystem>

namespace {

TEST_F(ReportDialogsTest, TheReportBooksRowsAreMadeOnceAndGivenToTheAdministrator) {
    auto rows = [] {
        return SelectRows(MainConnectionName,
                          "SELECT Id, Parent, Name, FileName FROM ListReports WHERE Id IN (21, 23) OR Parent = 23 "
                          "ORDER BY Id");
    };
    const TSelectedRows made = rows();
    ASSERT_EQ(made.Rows.size(), 4u);
    EXPECT_EQ(made.Rows[0][2].asString(), "Движение товара по карточке");
    EXPECT_EQ(Trim(made.Rows[0][3].asString()), "Движение товара по карточке.frf");
    EXPECT_EQ(made.Rows[1][2].asString(), "Прочие");
    EXPECT_TRUE(made.Rows[1][3].isNull());
    const int stock = stockReportId();
    EXPECT_GT(stock, 23);
    EXPECT_EQ(made.Rows[2][2].asString(), "Остатки ТМЦ на складе");
    EXPECT_EQ(made.Rows[3][2].asString(), "Анализ продаж (куб)");
    EXPECT_EQ(made.Rows[3][1].asInt64(), 23);
    // The print-form set-up numbers its next row above the shipped ones.
    EXPECT_GE(value("SELECT GEN_ID(LISTREPORTS, 0) FROM RDB$DATABASE").asInt64(), stock);
    const std::string rights = value("SELECT UserReportRight FROM Users WHERE Id = 1").asString();
    for (int id : {21, 23, stock, static_cast<int>(made.Rows[3][0].asInt64())}) EXPECT_NE(rights.find("," + std::to_string(id) + ","), std::string::npos) << rights;
    // The templates come with the program.
    for (const char* file : {"Движение товара по карточке.frf", "Остатки ТМЦ на складе.frf", "Анализ продаж (куб).frf"})
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(StandardReportsFolder()) / file)) << file;
    // A second start changes nothing.
    const schema::Report again = schema::ensureSchema(db->attachment(), allSchemaUnits());
    EXPECT_TRUE(again.upToDate()) << (again.created.empty() ? "" : again.created.front());
    EXPECT_EQ(rows().Rows.size(), 4u);
    EXPECT_EQ(value("SELECT UserReportRight FROM Users WHERE Id = 1").asString(), rights);
}

} // namespace
