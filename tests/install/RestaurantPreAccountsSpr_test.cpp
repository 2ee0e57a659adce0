// The pre-accounts with their rows, payments and log: the numbering that
// follows the order lines' notes, the links to the payments and the log
// completed by the second pass, and the older aliases of both.

#include "install/RestaurantSetFixture.h"

namespace {

using namespace restaurant_set_tests;

// The helpers read the stored definitions back by alias, so a check sees what the installer wrote
// and not what the run object holds. A missing row and a null column both come back as an empty
// string, so an empty answer cannot tell one from the other.
class RestaurantPreAccountsTest : public RestaurantSetTest {
protected:
    // Counts definitions under the alias: 0 means it was not written, 2 would betray a duplicate.
    static int64_t aliases(const char* Alias) {
        return count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE AliasName = :A", {{"A", std::string(Alias)}});
    }
    // A column name cannot be a bound parameter, so it is pasted into the SQL text and has to be a
    // literal from the test; the alias is bound.
    static std::string definitionOf(const char* Alias, const char* Column) {
        const qx::db::Value v = value(std::string("SELECT ") + Column + " FROM DefineSprInAnyTable WHERE AliasName = :A",
                                      {{"A", std::string(Alias)}});
        return v.isNull() ? std::string() : Trim(v.asString());
    }
    // Goes from the alias to the definition's Id and on to its field. FIRST 1 keeps the read to
    // one row, so this does not notice a field stored twice.
    static std::string aliasField(const char* Alias, const char* Field, const char* Column) {
        const qx::db::Value v = value(std::string("SELECT FIRST 1 f.") + Column +
                                          " FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr "
                                          "WHERE d.AliasName = :A AND f.FieldName = :F",
                                      {{"A", std::string(Alias)}, {"F", std::string(Field)}});
        return v.isNull() ? std::string() : Trim(v.asString());
    }
};

TEST_F(RestaurantPreAccountsTest, TheOrderLinesNotesComeBeforeTheCourseAndThePriceList) {
    // With no row marked the run still makes the restaurant's settings, which setSetting below can
    // only update.
    printers(false).Run();
    struct Case {
        const char* prim;
        std::vector<std::string> numbers;  // ServingOut, IDPRICES, Prim1
    };
    // The case with the notes off has to come first, since notes once written are not taken away.
    // Off, ServingOut and IDPRICES get 24 and 25 and PRIM1 is absent; on, PRIM1 takes 24 and the
    // other two move by two places to 26 and 27.
    for (const Case& c : {Case{"0", {"24", "25", ""}}, Case{"1", {"26", "27", "24"}}}) {
        setSetting("isUsePrimInOrder", c.prim);
        install({"RESTAURANTPREACCOUNTS"});
        EXPECT_EQ((std::vector<std::string>{aliasField("RSTPREORDERS", "SERVINGOUT", "Nomer"),
                                            aliasField("RSTPREORDERS", "IDPRICES", "Nomer"),
                                            aliasField("RSTPREORDERS", "PRIM1", "Nomer")}),
                  c.numbers)
            << c.prim;
    }
    EXPECT_EQ(aliasField("RSTPREORDERS", "PRIM2", "FieldNote"), "Комментарий");
    // Turned off again, the notes stay where they are.
    setSetting("isUsePrimInOrder", "0");
    install({"RESTAURANTPREACCOUNTS"});
    // ServingOut falls back from 26 to 24 while PRIM1 keeps its own 24, so the two fields now
    // share a number.
    EXPECT_EQ(aliasField("RSTPREORDERS", "SERVINGOUT", "Nomer"), "24");
    EXPECT_EQ(aliasField("RSTPREORDERS", "PRIM1", "Nomer"), "24");
    EXPECT_EQ(definitionOf("RSTPREORDERS", "Name"), "Ресторан. Предварительные счета. Строки");
    EXPECT_EQ(definitionOf("RSTPREAS", "AskFiltrInReestr") + definitionOf("RSTPREAS", "IsStatusAsDocument"), "11");
    EXPECT_EQ(aliasField("RSTPREAS", "CONTACT", "Nomer") + aliasField("RSTPREAS", "PHONE", "Nomer"), "1010");
    EXPECT_EQ(aliasField("RSTPREAS", "IDRESOURCE", "ShowInReestr") + aliasField("RSTPREAS", "IDRESOURCE", "IsVisible"), "11");
    // Without the place of the event it is hidden, its width kept.
    setSetting("UseResourceForPreAccount", "0");
    install({"RESTAURANTPREACCOUNTS"});
    // The three values are joined as text: 0 and 0 for the two flags, then 100 for the width.
    EXPECT_EQ(aliasField("RSTPREAS", "IDRESOURCE", "ShowInReestr") + aliasField("RSTPREAS", "IDRESOURCE", "IsVisible") +
                  aliasField("RSTPREAS", "IDRESOURCE", "WidthInReestr"),
              "00100");
}

TEST_F(RestaurantPreAccountsTest, ThePaymentsAndTheLogAreLinkedInTheSecondPass) {
    printers(false).Run();
    install({"RESTAURANTWAITERS"});
    // The pre-accounts before their payments and log.
    TReferenceSetRun r(*shop, set());
    // The rows are listed by hand because their order matters here: the pre-accounts are written
    // while the payments and the log have no definition yet, which leaves their links for the
    // second pass.
    for (const char* key : {"RESTAURANTPREACCOUNTS", "RESTAURANTPREACCOUNTPAYMENTS", "RESTAURANTPREACCOUNTLOGS"})
        r.Rows.push_back({key, ReferenceSetCatalogue(set()).FindKey(key)->Title, true, true});
    std::vector<std::string> afterFirst;
    r.OnPassDone = [&](int Pass) {
        // Read between the passes, since the second pass overwrites these links.
        if (Pass == 1) afterFirst = {aliasField("RSTPREAS", "PAYS", "FieldSpr"), aliasField("RSTPREAS", "LOGS", "FieldSpr")};
    };
    r.Run();
    EXPECT_TRUE(r.Errors().empty()) << reference_set_checks::joined(r.Errors());
    EXPECT_EQ(afterFirst, (std::vector<std::string>{"3,0", "3,0"}));
    // A link is the text "3," and the Id of the target definition, so a target with Id 57 gives
    // "3,57". The Id is looked up because it depends on what the database held before.
    EXPECT_EQ(aliasField("RSTPREAS", "PAYS", "FieldSpr"), "3," + definitionOf("RSTPAPYS", "Id"));
    EXPECT_EQ(aliasField("RSTPREAS", "LOGS", "FieldSpr"), "3," + definitionOf("RSTPALOGS", "Id"));
    EXPECT_EQ(aliasField("RSTPREAS", "ORDERS", "FieldSpr"), "3," + definitionOf("RSTPREORDERS", "Id"));
    // The places of events come first when missing.
    EXPECT_EQ(aliasField("RSTPREAS", "IDRESOURCE", "FieldSpr"), "3," + definitionOf("HRESOURCS", "Id"));
    EXPECT_EQ(aliasField("RSTPAPYS", "IDPREACCOUNT", "FieldSpr"), "3," + definitionOf("RSTPREAS", "Id"));
    // Here the link begins with "2," and the Id comes from DefineAnySpr, not from
    // DefineSprInAnyTable.
    EXPECT_EQ(aliasField("RSTPALOGS", "IDTASK", "FieldSpr"),
              "2," + value("SELECT FIRST 1 Id FROM DefineAnySpr WHERE Name = 'Ресторан. Режимы работы' ORDER BY Id").asString());
    EXPECT_EQ(aliasField("RSTPAPYS", "SUMMACHANGE", "FieldLength"), "-13.2");

    // Taken before the rerun: an empty Result shows that nothing was reported, and equal checksums
    // that nothing was changed silently.
    const std::string definitions = reference_set_checks::checksums();
    TReferenceSetRun again = keys({"RESTAURANTPREACCOUNTS", "RESTAURANTPREACCOUNTPAYMENTS", "RESTAURANTPREACCOUNTLOGS"});
    again.Run();
    EXPECT_TRUE(again.Result().empty()) << reference_set_checks::joined(again.Result());
    EXPECT_EQ(reference_set_checks::checksums(), definitions);
    reference_set_checks::expectScriptsCompile();
}

TEST_F(RestaurantPreAccountsTest, OlderAliasesOfThePaymentsAndTheLogEndAsOneRowEach) {
    printers(false).Run();
    install({"RESTAURANTPREACCOUNTPAYMENTS", "RESTAURANTPREACCOUNTLOGS"});
    // Both definitions are moved to their older aliases, so the next install meets tables that are
    // already described under another alias.
    exec("UPDATE DefineSprInAnyTable SET AliasName = 'RSTPREACNTYS' WHERE AliasName = 'RSTPAPYS'");
    exec("UPDATE DefineSprInAnyTable SET AliasName = 'RSTPREACNTLOGS' WHERE AliasName = 'RSTPALOGS'");
    install({"RESTAURANTPREACCOUNTPAYMENTS", "RESTAURANTPREACCOUNTLOGS"});
    // Counting by table would give 2 if a new definition were added beside the renamed one;
    // counting by alias then shows that the one row carries the current alias again.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_PREACCOUNTPAYMENTS'"), 1);
    EXPECT_EQ(aliases("RSTPAPYS"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_PREACCOUNTLOGS'"), 1);
    EXPECT_EQ(aliases("RSTPALOGS"), 1);
}

} // namespace
