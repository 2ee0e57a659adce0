/*
 * Tests how TcsRelation decides whether a record may be deleted, by looking for its id in columns
 * registered as references. SetUp registers two: a comma-separated list in Type_oper that concerns
 * records of kind 3, and a single id in Main that concerns all kinds. CanDelete returns false and
 * describes the referring table and field when it finds the id, and CanDeleteExcept does the same
 * while leaving out given relations or rows.
 */
#include "references/csRelation.h"

#include "ReferencesFixture.h"
#include "core/data/AppHooks.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class csRelationTest : public ReferencesFixture {
protected:
    void SetUp() override {
        ReferencesFixture::SetUp();
        // Relations and referring rows left from elsewhere would change the answers, so all four
        // tables start empty.
        for (const char* t : {"SprConstraints", "TableDescription", "Type_oper", "Main"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO Type_oper (Id, Name, CorrOper) VALUES (1, 'Склад', '')");
        exec("INSERT INTO Main (Id, IdSpr1) VALUES (1, 0)");
        relation.DataBaseName = MainConnectionName;
        relation.Prepare();
        relation.WriteTableDescription("Type_oper", "Объекты учета", nullptr);
        // MainTableName names the table for the AddConstraint calls that follow, so it has to be
        // switched before the column of Main is registered.
        relation.MainTableName = "Type_oper";
        // Lists of records of kind 3 only; single ids of every kind.
        relation.AddConstraint("CorrOper", 0, nullptr, "Связанные объекты", "M", 3, "CommonSpr");
        relation.MainTableName = "Main";
        relation.AddConstraint("IdSpr1", 0, nullptr, "Аналитика 1", "S", 0, "CommonSpr");
    }
    static void list(const std::string& text) {
        exec("UPDATE Type_oper SET CorrOper = :L WHERE Id = 1", {{"L", text}});
    }

    TcsRelation relation;
};

TEST_F(csRelationTest, AnIdIsFoundWhereverAListHoldsIt) {
    struct Case {
        const char* List;
        bool Held;
    };
    // The id must match a whole list element, with or without outer commas. 15, 51 and 55 contain
    // the digit 5 but do not hold record 5.
    const Case cases[] = {
        {"5", true},       {"5,", true},     {",5,", true},   {"5,7,9", true},  {",3,5,7,", true},
        {"3,5", true},     {",3,5", true},   {"15", false},   {"15,25", false}, {",3,15,", false},
        {"3,51", false},   {"", false},      {",55,", false},
    };
    for (const Case& c : cases) {
        list(c.List);
        std::string text;
        EXPECT_EQ(relation.CanDelete("CommonSpr", 5, text, 3), !c.Held) << c.List;
        if (c.Held)
            EXPECT_EQ(text, "\rИмеются связанные записи\rТаблица : Объекты учета   (TYPE_OPER)\rПоле : "
                            "Связанные объекты   (CORROPER)")
                << c.List;
        else
            EXPECT_EQ(text, "") << c.List;
    }
}

TEST_F(csRelationTest, KindsExceptionsAndSingleIds) {
    list("5");
    std::string text;
    // The list relation holds records of kind 3 only.
    EXPECT_FALSE(relation.CanDelete("CommonSpr", 5, text, 3));
    // Same id, but as kind 4 it is not covered by the list relation, and Main still holds 0.
    EXPECT_TRUE(relation.CanDelete("CommonSpr", 5, text, 4));
    // A relation of every kind (0) holds a record of any kind.
    exec("UPDATE Main SET IdSpr1 = 5");
    EXPECT_FALSE(relation.CanDelete("CommonSpr", 5, text, 4));
    EXPECT_NE(text.find("(IDSPR1)"), std::string::npos);
    // Releases the single id again, so that the list in Type_oper is the one remaining reference
    // for the exception checks.
    exec("UPDATE Main SET IdSpr1 = 0");

    // The relation skipped; or its referring records 1 and 2 not counted.
    std::vector<std::string> skip{"type_oper,corroper"};
    // The entry is table and column in lower case, and it matches even though the relation was
    // registered in mixed case.
    EXPECT_TRUE(relation.CanDeleteExcept("CommonSpr", 5, skip, text, 3));
    std::vector<std::string> rows{"TYPE_OPER,CORROPER,1,2"};
    EXPECT_TRUE(relation.CanDeleteExcept("CommonSpr", 5, rows, text, 3));
    exec("INSERT INTO Type_oper (Id, Name, CorrOper) VALUES (3, 'Касса', ',7,5,')");
    // Row 3 also lists 5 and is not among the excepted rows 1 and 2, so it alone blocks the
    // deletion.
    EXPECT_FALSE(relation.CanDeleteExcept("CommonSpr", 5, rows, text, 3));
    exec("DELETE FROM Type_oper WHERE Id = 3");

    // A registered column the database lacks stops the check with an error.
    std::vector<std::string> shown;
    // The replacement writes to a local variable, so the earlier presenter is restored once the
    // throwing call is over.
    InfoMemoPresenter before =
        SetInfoMemoPresenter([&](const std::vector<std::string>& lines, const std::string&) { shown = lines; });
    relation.MainTableName = "Type_oper";
    relation.AddConstraint("NoSuchColumn", 0, nullptr, "Нет", "S", 0, "CommonSpr");
    // Nothing refers to id 6, so the exception comes from the unreadable column and not from a
    // record found.
    EXPECT_THROW(relation.CanDelete("CommonSpr", 6, text, 3), std::invalid_argument);
    SetInfoMemoPresenter(before);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "Ошибка описания в SprConstrains");
}

} // namespace
