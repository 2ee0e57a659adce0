/*
 * Checks the functions behind the list of common references: search pattern, records query, saved
 * filter, status toggle, automatic codes and the writing of a record. They are called directly,
 * with no form, and judged by what they return and by the rows or files they leave. The fixture
 * empties the tables and defines kind 3, which the tests work with. A search text is first turned
 * into a pattern, then bound to the query as a parameter, and the tests follow it through both
 * steps.
 */
#include "references/CommonSprList.h"

#include "ReferencesFixture.h"
#include "core/data/GenId.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class CommonSprListTest : public ReferencesFixture {
protected:
    void SetUp() override {
        ReferencesFixture::SetUp();
        // Rows of earlier tests would clash with the fixed ids used here and would be counted
        // along with the new ones.
        for (const char* t : {"CommonSpr", "DefineSpr", "TreeTask"}) exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO DefineSpr (Id, Name, AutoCodeLength) VALUES (3, 'Контрагенты', 6)");
        gen.DataBaseName = MainConnectionName;
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = conn;
        shop.GenId = &gen;
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
    }
    // count simply returns the single integer a query yields, so it serves to read a status as
    // well, negative ones included.
    static int64_t status(int id) { return count("SELECT Status FROM CommonSpr WHERE Id = :Id", {{"Id", id}}); }

    TGenId gen;
    TShop shop;
    TUser user;
};

TEST_F(CommonSprListTest, SearchTextBecomesABoundPattern) {
    struct Case {
        const char* Typed;
        const char* Pattern;
    };
    // A typed * becomes the wildcard %, while a typed % or _ is escaped to stand for itself: "50%"
    // gives 50\% and then the closing wildcard. Empty text stays empty and does not become a bare
    // %, so the query can leave the condition out. Letter case is not changed at this step.
    for (const Case& c : {Case{"ABC", "ABC%"}, Case{"A*C", "A%C%"}, Case{"*ур", "%ур%"}, Case{"50%", "50\\%%"},
                          Case{"a_b", "a\\_b%"}, Case{"", ""}})
        EXPECT_EQ(CommonSprSearchPattern(c.Typed, "%"), c.Pattern) << c.Typed;
}

TEST_F(CommonSprListTest, TheRecordsQueryOfAKind) {
    TCommonSprQueryInput in;
    in.IdType = 3;
    // The fields are asked for as Code and Saldo0, but the text carries them in upper case. The
    // order is by NAME although that field is not among those shown.
    in.ShownFields = {"Code", "Saldo0"};
    const TSqlCondition plain = BuildCommonSprQuery(*conn, in);
    EXPECT_EQ(plain.Text,
              "SELECT SPR_COMMONSPR.Id AS CommonSpr_Id, SPR_COMMONSPR.Id_Type AS CommonSpr_Id_Type, "
              "SPR_COMMONSPR.Status AS CommonSpr_Status, \n"
              "SPR_COMMONSPR.RecordColor, SPR_COMMONSPR.RecordFont, SPR_COMMONSPR.CODE AS CommonSpr_CODE, "
              "SPR_COMMONSPR.SALDO0 AS CommonSpr_SALDO0\n"
              "FROM CommonSpr SPR_COMMONSPR\n"
              "WHERE SPR_COMMONSPR.Id_Type= :IdType\n"
              "ORDER BY SPR_COMMONSPR.NAME");
    struct Case {
        const char* Search;
        TCommonSprFilter Filter;
        const char* Condition;  // between the kind's condition and ORDER BY
        TSqlParamValues Params;
    };
    // The search is raised to upper case to match Upper(...) in the condition. An apostrophe stays
    // single in "O'HARA%", because the pattern is a bound value and not part of the text. Filter
    // values are bound as F1, F2 and so on, in the order of the conditions.
    const Case cases[] = {
        {"", {}, "", {{"IdType", 3}}},
        {"a*c", {}, " AND Upper(SPR_COMMONSPR.NAME) LIKE :Pattern ESCAPE '\\'", {{"IdType", 3}, {"Pattern", "A%C%"}}},
        {"o'hara", {}, " AND Upper(SPR_COMMONSPR.NAME) LIKE :Pattern ESCAPE '\\'",
         {{"IdType", 3}, {"Pattern", "O'HARA%"}}},
        // A filter that is on takes the place of the search.
        {"abc",
         {{{"Code", "=", "A1"}, {"Name", "CONTAINS", "ур"}}, "Код = A1", true},
         " AND SPR_COMMONSPR.CODE = :F1 AND Upper(SPR_COMMONSPR.NAME) LIKE :F2 ESCAPE '\\'",
         {{"IdType", 3}, {"F1", "A1"}, {"F2", "%УР%"}}},
        // A filter that is off does not count.
        {"", {{{"Code", "=", "A1"}}, "Код = A1", false}, "", {{"IdType", 3}}},
    };
    for (const Case& c : cases) {
        // Without shown fields the text has nothing that varies besides the condition, which is
        // what the cases are about.
        in.ShownFields.clear();
        in.SearchText = c.Search;
        in.Filter = c.Filter;
        const TSqlCondition q = BuildCommonSprQuery(*conn, in);
        // 7 is the length of ":IdType". The slice runs from just after the kind's condition to the
        // line break before ORDER BY, so it is empty when nothing was added.
        const size_t from = q.Text.find(":IdType") + 7, to = q.Text.find("\nORDER BY");
        EXPECT_EQ(q.Text.substr(from, to - from), c.Condition) << c.Search;
        EXPECT_EQ(q.Params, c.Params) << c.Search;
    }
    // Names the catalogue lacks never reach the text.
    in.Filter = {{{"Code = '' or 1=1 --", "=", "x"}}, "", true};
    // Column names and operators cannot be bound as values, so an unknown one has to be refused
    // before the text is built. The same goes for a shown field.
    EXPECT_THROW(BuildCommonSprQuery(*conn, in), std::invalid_argument);
    in.Filter = {{{"Code", "; drop", "x"}}, "", true};
    EXPECT_THROW(BuildCommonSprQuery(*conn, in), std::invalid_argument);
    in.Filter = {};
    in.ShownFields = {"NoSuchColumn"};
    EXPECT_THROW(BuildCommonSprQuery(*conn, in), std::invalid_argument);

    // The query runs: the pattern finds what it should.
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (1, 3, 'A1', 'Уральские самоцветы', 0)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (2, 3, 'A2', 'Урал_50%', 0)");
    in.ShownFields = {};
    // Becomes УРАЛ%САМОЦВ%, which fits "Уральские самоцветы" and not "Урал_50%".
    in.SearchText = "урал*самоцв";
    TSqlCondition q = BuildCommonSprQuery(*conn, in);
    // The query is wrapped in a count, so its ORDER BY is cut off first; the parameters stay the
    // same.
    EXPECT_EQ(count("SELECT COUNT(*) FROM (" + q.Text.substr(0, q.Text.find("\nORDER BY")) + ")", q.Params), 1);
    // Here _ and % are part of the name looked for, so the search finds the record only if the
    // escapes work together with the ESCAPE clause.
    in.SearchText = "урал_50%";
    q = BuildCommonSprQuery(*conn, in);
    EXPECT_EQ(count("SELECT COUNT(*) FROM (" + q.Text.substr(0, q.Text.find("\nORDER BY")) + ")", q.Params), 1);
}

TEST_F(CommonSprListTest, AFilterIsKeptPerKindAndCancelKeepsThePreviousOne) {
    qx::test::TempDir dir;
    // The tab inside the value checks that a character which could pass for a separator comes back
    // from the file unchanged.
    const TCommonSprFilter filter{{{"Code", "=", "A\t1"}, {"Name", "LIKE", "Ур"}}, "Код = A1", true};
    SaveCommonSprFilter(dir.path().string(), 3, filter);
    EXPECT_EQ(LoadCommonSprFilter(dir.path().string(), 3), filter);
    // Kind 4 has no file, and loading it gives an empty filter, not an error.
    EXPECT_TRUE(LoadCommonSprFilter(dir.path().string(), 4).Empty());
    // A filter switched off leaves nothing behind.
    SaveCommonSprFilter(dir.path().string(), 3, {});
    EXPECT_FALSE(std::filesystem::exists(CommonSprFilterFileName(dir.path().string(), 3)));
    EXPECT_TRUE(LoadCommonSprFilter(dir.path().string(), 3).Empty());

    const TCommonSprFilter other{{{"Code", "=", "B"}}, "Код = B", true};
    // The arguments are the previous filter, whether the dialog was accepted, and the filter
    // chosen in it. A cancelled dialog must give back the previous one even though another was
    // filled in.
    EXPECT_EQ(ChooseCommonSprFilter(filter, false, other), filter);
    EXPECT_EQ(ChooseCommonSprFilter(filter, true, other), other);
}

TEST_F(CommonSprListTest, TheStatusToggleOpensAndCloses) {
    // A negative status means closed. The three starting values are a closed record other than -1,
    // a plain open one and an open one above zero.
    for (const auto& [id, before] : {std::pair{1, -10}, {2, 0}, {3, 5}})
        exec("INSERT INTO CommonSpr (Id, Id_Type, Name, Status) VALUES (:Id, 3, 'x', :S)", {{"Id", id}, {"S", before}});
    // No toggle gives 99, so the checks below show that the new status is really written to this
    // variable.
    int now = 99;
    // Without the right the call returns false, shows a message and leaves the row alone.
    EXPECT_FALSE(ToggleCommonSprStatus(shop, user, 3, 1, now));
    EXPECT_EQ(boxes, std::vector<std::string>{"Уточните свои права у администратора"});
    EXPECT_EQ(status(1), -10);
    // Right 4 of all analytic references is enough.
    user.Rights.SetText("351=,4,\r\n");
    // Any closed status opens to 0 and any open one closes to -1. The old value is not remembered:
    // -10 goes to 0, and 5 goes to -1.
    for (const auto& [id, after] : {std::pair{1, 0}, {2, -1}, {3, -1}}) {
        ASSERT_TRUE(ToggleCommonSprStatus(shop, user, 3, id, now)) << id;
        EXPECT_EQ(now, after);
        EXPECT_EQ(status(id), after) << id;
    }
    // Record 2 was closed to -1 just above, so a second toggle opens it again.
    ASSERT_TRUE(ToggleCommonSprStatus(shop, user, 3, 2, now));
    EXPECT_EQ(status(2), 0);
}

TEST_F(CommonSprListTest, AutomaticCodesComeFromTheKindsGenerator) {
    // The arguments after the generator are the kind, the code length, whether codes are
    // automatic, and the typed code. The number is padded with zeros to the length, here 6.
    EXPECT_EQ(CommonSprCardCode(gen, 3, 6, true, ""), "000001");
    EXPECT_EQ(CommonSprCardCode(gen, 3, 6, true, ""), "000002");
    // A typed code is kept when codes are not automatic and takes no number: the next one drawn is
    // 000003, right after 000002.
    EXPECT_EQ(CommonSprCardCode(gen, 3, 6, false, "A1"), "A1");
    EXPECT_EQ(CommonSprCardCode(gen, 3, 6, false, ""), "000003");
    // A length of 0 means the kind has no automatic codes, so the typed code stays even with the
    // flag set.
    EXPECT_EQ(CommonSprCardCode(gen, 3, 0, true, "B"), "B");
}

TEST_F(CommonSprListTest, ARecordIsWrittenWholeOrNotAtAll) {
    // A new record is open and without balance, whatever was preset.
    const int id = WriteCommonSprRecord(shop, 3, 0,
                                        {{"Code", "000001"}, {"Name", "Склад"}, {"Status", -1}, {"CurrentSaldo", 50}}, {});
    EXPECT_GT(id, 0);
    // An id of 0 asks for a new record. Its status and balance come out as 0 although -1 and 50
    // were passed, while the code and name are kept.
    EXPECT_EQ(value("SELECT Id_Type || '/' || Code || '/' || Name || '/' || Status || '/' || CurrentSaldo || '/' || "
                    "CurrentSaldoV FROM CommonSpr WHERE Id = :Id",
                    {{"Id", id}})
                  .asString(),
              "3/000001/Склад/0/0.0000/0.0000");
    // An edit keeps the status.
    exec("UPDATE CommonSpr SET Status = -1 WHERE Id = :Id", {{"Id", id}});
    // With an existing id the fields given are updated and the same id is returned.
    EXPECT_EQ(WriteCommonSprRecord(shop, 3, id, {{"Name", "Склад 2"}}, {}), id);
    EXPECT_EQ(status(id), -1);
    EXPECT_EQ(value("SELECT Name FROM CommonSpr WHERE Id = :Id", {{"Id", id}}).asString(), "Склад 2");
    // An addition table that fails takes the record back with it.
    EXPECT_ANY_THROW(WriteCommonSprRecord(shop, 3, 0, {{"Name", "Пропадёт"}}, {{"NO_SUCH_TABLE", {{"X", 1}}}}));
    // The failed call returns no id, so the record is looked for by its name. Had the record been
    // written before the addition failed and not been taken back, it would be counted here.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CommonSpr WHERE Name = 'Пропадёт'"), 0);
    EXPECT_ANY_THROW(WriteCommonSprRecord(shop, 3, 0, {{"Name", "Пропадёт"}}, {{"CurrencyCurs", {{"IdCurrency", 1}}}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM CommonSpr WHERE Name = 'Пропадёт'"), 0);
}

} // namespace
