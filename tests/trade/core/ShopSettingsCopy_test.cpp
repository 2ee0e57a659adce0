/*
 * Runs the shop's copying and renaming of movement kinds (Moves), accounting objects (Type_oper)
 * and users' menu texts against the test database, then reads the resulting rows back. A test
 * inserts source rows with fixed ids, calls one shop method and compares names, links and the
 * rights rows created in TreeTask. What the user would see arrives by two routes: message boxes
 * collect in boxes, and the memo presenter fills shown. The generators have to be set before a
 * copy runs, because the checks tell copies from sources by their ids. The second fixture covers
 * marked records, closing a record, linked field values and the manual operations flag.
 */
#include "trade/core/Shop.h"

#include "TradeCoreFixture.h"
#include "core/data/AppHooks.h"
#include "core/data/StrProc.h"
#include "core/data/ReportVariables.h"
#include "core/data/csViewQuery.h"

#include <gtest/gtest.h>

namespace {

// Starts a test with empty tables and known generator values, so that exact ids, counts and orders
// can be compared. It also swaps the global memo presenter for one that records the lines, and
// keeps the former one in previousMemo for TearDown.
class SettingsCopyTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // Rows left in these tables would shift the expected rights ids, which are compared as
        // plain numbers such as 103 and 202.
        for (const char* t : {"Moves", "Type_oper", "TreeTask", "RightsIdClaim", "USERSSHEETSETTING", "Tasks"})
            exec(std::string("DELETE FROM ") + t);
        // Deleting rows does not reset a generator. At 7 the next movement id is 8, so Id > 7
        // selects just the copies; at 3 the same holds for Type_oper with Id > 3.
        exec("SET GENERATOR Moves TO 7");
        exec("SET GENERATOR Type_oper TO 3");
        // Ids 12 and 15 get no row. The lists of rights expected below hold only ids inserted
        // here.
        for (int task : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 16, 17, 18, 19, 20, 21})
            exec("INSERT INTO Tasks (Id, Name) VALUES (:Id, :N)", {{"Id", task}, {"N", "Задача " + std::to_string(task)}});
        // The lambda captures this, so it must not stay installed after the fixture is gone;
        // SetInfoMemoPresenter hands back the presenter to restore.
        previousMemo = SetInfoMemoPresenter([this](const std::vector<std::string>& lines, const std::string&) {
            shown = lines;
        });
    }
    // Both hooks are global. The replace-name dialog is emptied as well, since a test may have
    // installed a lambda that refers to its own local variables.
    void TearDown() override {
        SetInfoMemoPresenter(previousMemo);
        SetReplaceNameDialog({});
        TradeCoreFixture::TearDown();
    }
    // Turns NULL into the visible text <null>, so a check for an empty string or "0" cannot pass
    // on a NULL column. Trailing blanks are cut and therefore do not take part in comparisons.
    static std::string text(const std::string& sql, const TSqlParamValues& params = {}) {
        const qx::db::Value v = value(sql, params);
        return v.isNull() ? "<null>" : TrimRight(v.asString());
    }
    // Returns the TypeOper of the direct children of a rights node, sorted by row Id. The
    // comparison thus covers the order of the ids given to the rows as well as which tasks are
    // present.
    static std::vector<int> treeTasksUnder(int node) {
        TcsViewQuery q;
        q.SetSQLConnection(conn);
        q.SetSQL("SELECT TypeOper FROM TreeTask WHERE Parent = :P ORDER BY Id");
        q.ParamByName("P") = qx::db::Value(node);
        std::vector<int> out;
        for (const auto& r : OpenRows(q).Rows) out.push_back(static_cast<int>(r[0].asInt64()));
        return out;
    }

    InfoMemoPresenter previousMemo;
    std::vector<std::string> shown;
};

TEST_F(SettingsCopyTest, CopiedKindsOfMovementGetTheirOwnRights) {
    // The two sources differ in direction, Status and EditCena1, and the second spells the
    // warehouse with a small letter. Its copy must still be renamed, so the search for the old
    // fragment ignores letter case here.
    exec("INSERT INTO Moves (Id, Name, IdRights, Status, EditCena1, TypeMove, IdShop) VALUES "
         "(5, 'Приход Склад 1', 101, 0, 2, '+', 1)");
    exec("INSERT INTO Moves (Id, Name, IdRights, Status, TypeMove, IdShop) VALUES (7, 'Расход склад 1', 102, -1, '-', 1)");
    // The 30 is expected back in IdTypeSection and the final 2 in IdShop; the new name fragment
    // comes before the old one.
    shop->CopyMoves("5,7", 30, "Склад 2", "Склад 1", 2);
    ASSERT_EQ(boxes, std::vector<std::string>{"Добавлено видов движения: 2"});
    TcsViewQuery q;
    q.SetSQLConnection(conn);
    q.SetSQL("SELECT Name, IdRights, Status, IdTypeSection, IdShop, TypeMove FROM Moves WHERE Id > 7 ORDER BY Id");
    const TSelectedRows rows = OpenRows(q);
    ASSERT_EQ(rows.Rows.size(), 2u);
    EXPECT_EQ(rows.Rows[0][0].asString(), "Приход Склад 2");
    EXPECT_EQ(rows.Rows[1][0].asString(), "Расход Склад 2");
    const int rights1 = static_cast<int>(rows.Rows[0][1].asInt64()), rights2 = static_cast<int>(rows.Rows[1][1].asInt64());
    // The sources hold rights 101 and 102 and TreeTask starts empty, so the two copies continue
    // with 103 and 104.
    EXPECT_EQ(rights1, 103);
    EXPECT_EQ(rights2, 104);
    // Source 7 has Status -1, yet its copy must start with 0: the status is not carried over.
    EXPECT_EQ(rows.Rows[1][2].asInt64(), 0);
    EXPECT_EQ(rows.Rows[1][3].asInt64(), 30);
    EXPECT_EQ(rows.Rows[1][4].asInt64(), 2);
    EXPECT_EQ(TrimRight(rows.Rows[1][5].asString()), "-");
    EXPECT_EQ(text("SELECT Name FROM TreeTask WHERE Id = :Id", {{"Id", rights1}}), "Приход Склад 2");
    // Seventeen children for the incoming kind, in this order. The outgoing kind below gets
    // sixteen, so the set of rights depends on the properties of the movement.
    EXPECT_EQ(treeTasksUnder(rights1),
              (std::vector<int>{2, 1, 3, 4, 9, 10, 11, 17, 18, 5, 6, 7, 8, 14, 13, 16, 19}));
    EXPECT_EQ(treeTasksUnder(rights2).size(), 16u);

    boxes.clear();
    // Commas and blanks contain no id, which is reported in a box before any name fragment is
    // needed.
    shop->CopyMoves(" , ", 0, "", "", 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"Не найден список видов движения для обработки"});
    // Without the fragments the dialog asks; cancelled, nothing happens.
    boxes.clear();
    std::string asked;
    // Returning false stands for a cancelled dialog. Recording the caption proves that the dialog
    // was really reached, because empty boxes alone would also fit a call that did nothing.
    SetReplaceNameDialog([&](TReplaceNameRequest& r) {
        asked = r.Caption;
        return false;
    });
    shop->CopyMoves("5", 0, "", "", 0);
    EXPECT_EQ(asked, "Копирование видов движения");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsCopyTest, CopiedObjectsLinkToEachOthersCopies) {
    // Objects 1 and 2 name each other as correspondents and both also refer to 9, which is not
    // copied. That shows which links are redirected and which stay. The lists are written with and
    // without outer commas on purpose of comparison: '2,9' against ',1,'.
    exec("INSERT INTO Type_oper (Id, Code, Name, NameReestr1, NameReestr2, CorrOper, CorrOperDefault1, ShowInReestr, "
         "Make2Reestr, IdRights) VALUES (1, '0101', 'Склад (А)', 'Приходы (а)', '', '2,9', 2, 1, 1, 201)");
    exec("INSERT INTO Type_oper (Id, Code, Name, CorrOper, CorrOperDefault1, ShowInReestr, Make2Reestr) VALUES "
         "(2, '0201', 'Касса (А)', ',1,', 9, 0, 0)");
    // This code is just two characters long, the length of the new code part "02", so nothing
    // would be left in front of it. The object is refused with a memo line while the other two are
    // still copied.
    exec("INSERT INTO Type_oper (Id, Code, Name, ShowInReestr) VALUES (3, '02', 'Банк (А)', 1)");
    shop->CopyTypeOpers("1,2,3", 77, "02", "(Б)", "(А)");
    EXPECT_EQ(boxes, std::vector<std::string>{"Добавлено объектов учета: 2"});
    EXPECT_EQ(shown, std::vector<std::string>{"Не удается скопировать объект учета <02>: Ошибка в длине кода"});
    // Finds a copy by the name it should have received. The condition c.Id > 3 keeps the sources
    // out; a missing copy has to be caught by the assertions below before its id is used.
    auto copyOf = [](int id) {
        return static_cast<int>(
            value("SELECT c.Id FROM Type_oper c JOIN Type_oper s ON s.Id = :Id AND c.Name = "
                  "REPLACE(s.Name, '(А)', '(Б)') WHERE c.Id > 3",
                  {{"Id", id}})
                .asInt64());
    };
    const int a = copyOf(1), b = copyOf(2);
    ASSERT_GT(a, 3);
    ASSERT_GT(b, 3);
    // The new part takes the place of the last two characters: 0101 keeps 01 and ends in 02,
    // giving 0102.
    EXPECT_EQ(text("SELECT Code FROM Type_oper WHERE Id = :Id", {{"Id", a}}), "0102");
    // The link to 2 becomes the id of the copy of 2, although object 2 stands later in the id
    // list, so links can be settled only when the ids of all copies are known. The 9 stays, and
    // the list is written with a closing comma: '2,9' turns into b,9, here.
    EXPECT_EQ(text("SELECT CorrOper FROM Type_oper WHERE Id = :Id", {{"Id", a}}), std::to_string(b) + ",9,");
    EXPECT_EQ(text("SELECT CorrOperDefault1 FROM Type_oper WHERE Id = :Id", {{"Id", a}}), std::to_string(b));
    // The leading comma of ',1,' is gone after rewriting, and only the closing one remains.
    EXPECT_EQ(text("SELECT CorrOper FROM Type_oper WHERE Id = :Id", {{"Id", b}}), std::to_string(a) + ",");
    EXPECT_EQ(text("SELECT CorrOperDefault1 FROM Type_oper WHERE Id = :Id", {{"Id", b}}), "9");
    EXPECT_EQ(text("SELECT IdSpr FROM Type_oper WHERE Id = :Id", {{"Id", a}}), "77");
    // Two registers, the second without a name: rights of the first only.
    EXPECT_EQ(text("SELECT NameReestr1 FROM Type_oper WHERE Id = :Id", {{"Id", a}}), "Приходы (Б)");
    const int rights1 = static_cast<int>(value("SELECT IdRights1 FROM Type_oper WHERE Id = :Id", {{"Id", a}}).asInt64());
    // One above the source's 201. The register name was also matched without regard to case, since
    // (а) in the source became (Б).
    EXPECT_EQ(rights1, 202);
    EXPECT_EQ(text("SELECT IdRights2 FROM Type_oper WHERE Id = :Id", {{"Id", a}}), "0");
    EXPECT_EQ(text("SELECT Name FROM TreeTask WHERE Id = :Id", {{"Id", rights1}}), "Приходы (Б)");
    // Twelve children: the list of the incoming movement above without 9, 10, 11, 16 and 19, in
    // the same relative order.
    EXPECT_EQ(treeTasksUnder(rights1), (std::vector<int>{2, 1, 3, 4, 17, 18, 5, 6, 7, 8, 14, 13}));
}

TEST_F(SettingsCopyTest, RenamesChangeCaptionsOnlyWithBoundValues) {
    // The spellings differ in case from the searched "Склад 1". Both Type_oper captions are
    // expected to change, while of the two movements just the one with the exact spelling does.
    exec("INSERT INTO Type_oper (Id, Code, Name, NameReestr1, NameReestr2) VALUES (1, '01', 'СКЛАД 1', 'склад 1', '')");
    exec("INSERT INTO Moves (Id, Name) VALUES (1, 'Приход склад 1')");
    exec("INSERT INTO Moves (Id, Name) VALUES (2, 'Приход Склад 1')");
    // A line of the menu text is a caption, an equals sign and items parted by semicolons, each
    // item ending in codes after commas. The digit 1 occurs in captions and codes alike, so a
    // careless replacement would show up here.
    exec("INSERT INTO USERSSHEETSETTING (Id, Name, SheetMenu, SheetCoolBar) VALUES (1, 'Стр', :M, :C)",
         {{"M", "Склад 1=Приход Склад 1,1;Склад 1 остатки::F5,1;\r\nОтчеты=Отчет,301;\r\n"},
          {"C", "Склад 1=Приход,1,1;\r\n"}});
    // The new name contains apostrophes, which would end a string literal if the name were pasted
    // into the SQL text. The expected rows need it to arrive unchanged.
    shop->ReplaceNamesInSettings(true, true, "Склад 'Юг'", "Склад 1", "", true);
    EXPECT_EQ(text("SELECT Name FROM Type_oper WHERE Id = 1"), "Склад 'Юг'");
    EXPECT_EQ(text("SELECT NameReestr1 FROM Type_oper WHERE Id = 1"), "Склад 'Юг'");
    EXPECT_EQ(text("SELECT Name FROM Moves WHERE Id = 1"), "Приход склад 1");  // other letter case
    EXPECT_EQ(text("SELECT Name FROM Moves WHERE Id = 2"), "Приход Склад 'Юг'");
    // The codes "1" of the menu stay.
    EXPECT_EQ(text("SELECT SheetMenu FROM USERSSHEETSETTING WHERE Id = 1"),
              "Склад 'Юг'=Приход Склад 'Юг',1;Склад 'Юг' остатки::F5,1;\r\nОтчеты=Отчет,301;");
    EXPECT_EQ(text("SELECT SheetCoolBar FROM USERSSHEETSETTING WHERE Id = 1"), "Склад 'Юг'=Приход,1,1;");
    EXPECT_TRUE(boxes.empty());

    // A rename that fails half way changes nothing.
    exec("INSERT INTO Moves (Id, Name) VALUES (3, 'Юг')");
    // Both tables hold Юг at this point. If one update were kept after another had failed on the
    // 120 characters, one of the two reads below would show it.
    shop->ReplaceNamesInSettings(true, true, std::string(120, 'x'), "Юг", "", false);
    EXPECT_EQ(text("SELECT Name FROM Type_oper WHERE Id = 1"), "Склад 'Юг'");
    EXPECT_EQ(text("SELECT Name FROM Moves WHERE Id = 3"), "Юг");
}

// Empties the tables whose contents are compared in full and gives the shop a fixed computer name,
// because marked records are kept per computer.
class SmallServicesTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM InsertDoc");
        exec("DELETE FROM Codop");
        exec("DELETE FROM Shops");
        shop->ComputerName = "KASSA1";
    }
};

TEST_F(SmallServicesTest, MarkedRecordsReachPrintForms) {
    exec("INSERT INTO InsertDoc (ComputerName, TableName, IdDoc) VALUES ('KASSA1', 'MAIN', 99)");
    exec("INSERT INTO InsertDoc (ComputerName, TableName, IdDoc) VALUES ('KASSA2', 'MAIN', 98)");
    // Earlier marks of this computer are replaced: 99 disappears, while the 98 of KASSA2 stays.
    // The table name is stored in capitals. The id "0" gets a row but is left out of the report
    // variable, which becomes 5,7, with a closing comma.
    shop->FillInsertDoc("Main", {"5", "0", "7"});
    EXPECT_EQ(ReportVariables().Get("InsertRecordList").toString(), "5,7,");
    TcsViewQuery q;
    q.SetSQLConnection(conn);
    q.SetSQL("SELECT ComputerName, TableName, IdDoc FROM InsertDoc ORDER BY ComputerName, IdDoc");
    std::vector<std::string> rows;
    for (const auto& r : OpenRows(q).Rows)
        rows.push_back(TrimRight(r[0].asString()) + " " + TrimRight(r[1].asString()) + " " + r[2].asString());
    EXPECT_EQ(rows, (std::vector<std::string>{"KASSA1 MAIN 0", "KASSA1 MAIN 5", "KASSA1 MAIN 7", "KASSA2 MAIN 98"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SmallServicesTest, ClosingLinkedFieldsAndManualOperations) {
    exec("INSERT INTO Shops (Id, Name) VALUES (4, 'Центр')");
    exec("DELETE FROM Type_oper");
    exec("INSERT INTO Type_oper (Id, Name, Status) VALUES (4, 'Склад', 0)");
    // The flag works against first expectation: false writes -1 and true writes 0, so it tells the
    // state before the switch. The second call spells the table in small letters and must work as
    // well.
    EXPECT_TRUE(shop->SetRecordClosed("Type_oper", false, "объекту", 4));
    EXPECT_EQ(value("SELECT Status FROM Type_oper WHERE Id = 4").asInt64(), -1);
    EXPECT_TRUE(shop->SetRecordClosed("type_oper", true, "объекту", 4));
    EXPECT_EQ(value("SELECT Status FROM Type_oper WHERE Id = 4").asInt64(), 0);
    EXPECT_TRUE(boxes.empty());
    // The first argument is accepted only as the name of a table, so text with more SQL behind it
    // fails and the shop row counted below survives. Each failure returns false and shows a box
    // built from the third argument.
    EXPECT_FALSE(shop->SetRecordClosed("Type_oper; delete from Shops", true, "объекту", 4));
    EXPECT_FALSE(shop->SetRecordClosed("Shops", false, "группе", 4));  // a table without Status
    EXPECT_EQ(boxes, (std::vector<std::string>{"Ошибка при попытке обновить статус по объекту",
                                               "Ошибка при попытке обновить статус по группе"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM Shops").asInt64(), 1);

    Variant v;
    // An entry gives an alias, then the table and its key field. The part before the dot picks the
    // entry without regard to case, so gr finds GR, and the record with key 4 supplies Name.
    shop->GetLinkedFieldValue({"GR=Shops,Id,", "X=Nothing"}, 4, v, "gr.Name");
    EXPECT_EQ(v.toString(), "Центр");
    // Without a second comma there is no key field.
    EXPECT_THROW(shop->GetLinkedFieldValue({"GR=Shops,Id"}, 4, v, "GR.Name"), std::invalid_argument);
    EXPECT_THROW(shop->GetLinkedFieldValue({"GR=Shops,Id,"}, 4, v, "GR.Nothing"), std::exception);
    // The key part must be a plain field name too; a condition in its place is refused before it
    // can widen the selection.
    EXPECT_THROW(shop->GetLinkedFieldValue({"GR=Shops,Id=0 or 1=1 --,"}, 4, v, "GR.Name"), std::invalid_argument);

    exec("INSERT INTO Codop (Id, Name, LetManualOperByDoc) VALUES (1, 'Ручные', 1)");
    EXPECT_TRUE(shop->HasManualOperByDoc());
    exec("DELETE FROM Codop");
    EXPECT_TRUE(shop->HasManualOperByDoc());  // asked once
}

} // namespace
