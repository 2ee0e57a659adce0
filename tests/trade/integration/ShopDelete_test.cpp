/*
 * Checks when a reference record may be deleted and what a refusal leaves behind. The seed makes
 * section 10 free to delete; the tests then add a use, a registered relation or a delete script
 * and look at the result, the message boxes and the remaining rows. CheckCommonSprDelete answers
 * without changing data, while DeleteCommonSprRecord looks again and does the deletion. The
 * relation registry and RunOnDeleteScript are called directly first and then through
 * CheckCommonSprDelete, which consults both.
 */
#include "trade/core/Shop.h"

#include "trade/TradeCoreInstalled.h"
#include "core/data/AppHooks.h"
#include "references/csRelation.h"
#include "support/CommittedElsewhere.h"

#include <gtest/gtest.h>

namespace {

class ShopDeleteTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        seed();
    }
    // The section 10 of kind 3 with two empty card rows, and nothing else
    // that could hold it.
    static void seed() {
        // Tests call seed again between cases, so it has to empty the tables those cases write to.
        // A document left in Main, for example, would refuse the next case for the wrong reason.
        for (const char* t : {"CommonSpr", "DefineSpr", "Kart", "ChangeCena_R", "PLATBANK", "Main", "SprConstraints",
                              "TableDescription", "Doc"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO DefineSpr (Id, Name) VALUES (3, 'Склады')");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Name, Saldo0) VALUES (10, 3, 'Склад', 0)");
        // Zero in both Kol0 and KolTek is what keeps these rows from holding the section; setting
        // KolTek to 1 in either is enough to refuse the deletion.
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1, 1, 10, 0, 0)");
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (2, 2, 10, 0, 0)");
    }
    void TearDown() override {
        // The services outlive a single test, so they are reset here before the base fixture is
        // taken down.
        TradeCoreServices() = {};
        TradeCoreFixture::TearDown();
    }
    static int64_t kartRows() { return value("SELECT COUNT(*) FROM Kart WHERE IdSection = 10").asInt64(); }
};

TEST_F(ShopDeleteTest, EachUseOfTheRecordRefusesItsDeletion) {
    struct Case {
        const char* Use;
        const char* Message;
    };
    // Each statement adds one use to a fresh seed, so the message shows which check refused. In
    // the last two cases the first column is 0 and record 10 stands in the second (IdPol, IdSpr2),
    // so looking at the first column alone would miss it.
    const Case cases[] = {
        {"UPDATE CommonSpr SET Saldo0 = 5 WHERE Id = 10",
         "Перед удалением записи из справочника необходимо очистить сальдо на начало периода"},
        {"UPDATE Kart SET KolTek = 1 WHERE Id = 2", "Нельзя удалять секцию, задействованную в картотеке"},
        {"INSERT INTO ChangeCena_R (Id, IdSection) VALUES (1, 10)",
         "Нельзя удалять секцию, задействованную в актах переоценки"},
        {"INSERT INTO PLATBANK (Id, IdPlat, IdPol) VALUES (1, 0, 10)",
         "Нельзя удалять позицию, задействованную в платежных поручениях"},
        {"INSERT INTO Main (Id, IdSpr1, IdSpr2) VALUES (1, 0, 10)",
         "Перед удалением записи из справочника необходимо удалить все соответствующие документы"},
    };
    for (const Case& c : cases) {
        seed();
        exec(c.Use);
        boxes.clear();
        EXPECT_FALSE(shop->CheckCommonSprDelete(10, true)) << c.Use;
        EXPECT_EQ(boxes, std::vector<std::string>{c.Message});
        boxes.clear();
        // With false these refusals return the same answer but show no box. That does not silence
        // refusals by the relation registry or a delete script, which show theirs either way.
        EXPECT_FALSE(shop->CheckCommonSprDelete(10, false)) << c.Use;
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(kartRows(), 2);
    }
}

TEST_F(ShopDeleteTest, AFreeRecordIsDeletedWithItsEmptyCardIndexRowsOnlyWhenConfirmed) {
    // Permission alone removes nothing: the card rows go together with the record in
    // DeleteCommonSprRecord, once the user has agreed.
    EXPECT_TRUE(shop->CheckCommonSprDelete(10, true));
    EXPECT_TRUE(boxes.empty());
    // The user declined: nothing is gone.
    EXPECT_EQ(kartRows(), 2);
    EXPECT_TRUE(shop->DeleteCommonSprRecord(10));
    EXPECT_EQ(kartRows(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM CommonSpr WHERE Id = 10").asInt64(), 0);
    // Id 0 stands for no record and is refused.
    EXPECT_FALSE(shop->CheckCommonSprDelete(0, true));
}

// Another workstation uses the record after the check (while the question
// is open): a posted document of it, or stock in one of its empty card
// rows. The deletion looks again in its transaction, refuses, and the
// record stays with its card rows.
TEST_F(ShopDeleteTest, ARecordUsedElsewhereAfterTheCheckIsNotDeleted) {
    const struct {
        const char* Use;
        const char* Message;
    } cases[] = {
        {"INSERT INTO Main (Id, IdSpr1, Status) VALUES (1, 10, 1)",
         "Перед удалением записи из справочника необходимо удалить все соответствующие документы"},
        {"UPDATE Kart SET KolTek = 1 WHERE Id = 2", "Нельзя удалять секцию, задействованную в картотеке"},
    };
    // A second attachment commits on its own, as another workstation would, so its change is
    // already in the database when the shop's deletion begins.
    qx::db::Attachment other = db->attachAnother();
    for (const auto& c : cases) {
        seed();
        // The order matters: the check has to pass while the record is still free, and the use is
        // committed only afterwards. The refusal below can then come only from the second look.
        ASSERT_TRUE(shop->CheckCommonSprDelete(10, true)) << c.Use;
        ASSERT_TRUE(qx::test::CommittedElsewhere(other, {c.Use}));
        boxes.clear();
        EXPECT_FALSE(shop->DeleteCommonSprRecord(10)) << c.Use;
        EXPECT_EQ(boxes, std::vector<std::string>{c.Message});
        EXPECT_EQ(value("SELECT COUNT(*) FROM CommonSpr WHERE Id = 10").asInt64(), 1) << c.Use;
        // Both rows must remain, including the one that is still empty; a refused deletion may not
        // leave the card index half cleared.
        EXPECT_EQ(kartRows(), 2) << c.Use;
    }
    // One deleted elsewhere meanwhile is said to be gone.
    seed();
    ASSERT_TRUE(qx::test::CommittedElsewhere(other, {"DELETE FROM CommonSpr WHERE Id = 10"}));
    boxes.clear();
    EXPECT_FALSE(shop->DeleteCommonSprRecord(10));
    EXPECT_EQ(boxes, std::vector<std::string>{"Запись уже удалена"});
}

TEST_F(ShopDeleteTest, TheRegistryRefusesRecordsThatListsOrColumnsStillHold) {
    exec("INSERT INTO TableDescription (Id, TableName, RusTableName) VALUES (1, 'TYPE_OPER', 'Список объектов учета')");
    exec("INSERT INTO Type_oper (Id, Name, CorrOper, IdSpr) VALUES (1, 'a', '', 0)");
    shop->Relation().MainTableName = "Type_oper";
    // The relation belongs to the table set in MainTableName just above. "M" marks a column that
    // holds a comma-separated list of codes, and the 3 limits the relation to records of kind 3.
    shop->Relation().AddConstraint("CorrOper", 0, nullptr, "Связанные объекты", "M", 3, "CommonSpr");
    struct Case {
        const char* List;
        bool Held;
    };
    // Codes are compared as whole items, not as text: "7,10" holds record 10, while ",110," and
    // "7,105" contain the digits 10 and do not. Leading and trailing commas make no difference.
    for (const Case& c : {Case{"10", true}, Case{"10,12", true}, Case{",7,10,", true}, Case{"7,10", true},
                          Case{",110,", false}, Case{"7,105", false}, Case{"", false}}) {
        exec("UPDATE Type_oper SET CorrOper = :L WHERE Id = 1", {{"L", std::string(c.List)}});
        std::string text;
        EXPECT_EQ(!shop->Relation().CanDelete("CommonSpr", 10, text, 3), c.Held) << c.List;
        if (c.Held) {
            EXPECT_EQ(text, "\rИмеются связанные записи\rТаблица : Список объектов учета   (TYPE_OPER)\rПоле : "
                            "Связанные объекты   (CORROPER)");
        }
    }
    exec("UPDATE Type_oper SET CorrOper = '10' WHERE Id = 1");
    // Relations of another kind of record do not count; an exception skips the relation.
    std::string text;
    EXPECT_TRUE(shop->Relation().CanDelete("CommonSpr", 10, text, 4));
    // Written in lower case on purpose: the exception matches the table and column whatever their
    // case.
    std::vector<std::string> except{"type_oper,corroper"};
    EXPECT_TRUE(shop->Relation().CanDeleteExcept("CommonSpr", 10, except, text, 3));
    // A third part narrows the exception to one row, here row 1 of Type_oper, the one that holds
    // record 10.
    std::vector<std::string> exceptRow{"TYPE_OPER,CORROPER,1"};
    EXPECT_TRUE(shop->Relation().CanDeleteExcept("CommonSpr", 10, exceptRow, text, 3));

    // No kind is passed here, yet the relation for kind 3 refuses, because record 10 has Id_Type
    // 3.
    EXPECT_FALSE(shop->CheckCommonSprDelete(10, false));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].starts_with("Нельзя удалять запись: \rИмеются связанные записи")) << boxes[0];

    // A registered column the database lacks is shown and stops the check.
    exec("UPDATE Type_oper SET CorrOper = '' WHERE Id = 1");
    std::vector<std::string> shown;
    // The presenter is global and the lambda refers to a local list, so the previous one must be
    // put back before the test ends. EXPECT_THROW lets the run go on to that line even when it
    // fails.
    InfoMemoPresenter previous = SetInfoMemoPresenter(
        [&](const std::vector<std::string>& lines, const std::string&) { shown = lines; });
    // CorrOper was emptied so that the first relation no longer holds the record. Kind 0 does not
    // limit this relation, so it is also tried for a record of kind 3.
    shop->Relation().AddConstraint("Gone", 0, nullptr, "Нет", "S", 0, "CommonSpr");
    EXPECT_THROW(shop->Relation().CanDelete("CommonSpr", 10, text, 3), std::invalid_argument);
    SetInfoMemoPresenter(previous);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Предположительная ошибка : Отсутствует поле GONE в таблице : TYPE_OPER");
}

TEST_F(ShopDeleteTest, ADeleteScriptHasItsSay) {
    auto runWith = [&](const std::string& script) {
        exec("UPDATE DefineSpr SET OnDeleteScript = :S WHERE Id = 3", {{"S", script}});
        // Starts as "x" so that an empty message proves RunOnDeleteScript cleared it.
        std::string message = "x";
        bool stop = false;
        shop->RunOnDeleteScript(10, "CommonSpr", message, stop, 3);
        return std::pair{stop, message};
    };
    struct Case {
        const char* Script;
        bool Stop;
        const char* Message;
    };
    // A blank script allows the deletion, and 1 and True stop it alike. The fifth script compares
    // FORM.IDRECORD with 10, then joins 'Склад ', "10" and '; занят'; the semicolon inside the
    // quotes must not end the statement.
    const Case cases[] = {
        {"  \r\n\r\n", false, ""},
        {"FORM.STOPDELETE := 1;", true, ""},
        {"FORM.STOPDELETE := False;", false, ""},
        {"FORM.STOPDELETE := 0;", false, ""},
        {"if FORM.IDRECORD = 10 then\r\n begin\r\n FORM.STOPDELETE := True;\r\n"
         " FORM.STOPDELETEMESSAGE := 'Склад ' + IntToStr(FORM.IdRecord) + '; занят';\r\n end;",
         true, "Склад 10; занят"},
        {"if FORM.IDRECORD = 11 then FORM.STOPDELETE := 1;", false, ""},
    };
    for (const Case& c : cases) {
        const auto [stop, message] = runWith(c.Script);
        EXPECT_EQ(stop, c.Stop) << c.Script;
        EXPECT_EQ(message, c.Message) << c.Script;
    }
    // A script that fails stops the deletion with its errors.
    shop->ShowInterpretateErrors = false;
    // The first script is malformed, the second reads a variable that is not defined. Both count
    // as a refusal, so a broken script does not let the record go.
    for (const char* broken : {"FORM.STOPDELETE := ;", "FORM.STOPDELETE := FORM.UNKNOWN + 1;"}) {
        const auto [stop, message] = runWith(broken);
        EXPECT_TRUE(stop) << broken;
        EXPECT_TRUE(message.starts_with("Возникли ошибки при выполнении скрипта: ")) << message;
    }
    EXPECT_EQ(runWith("FORM.STOPDELETE := FORM.UNKNOWN;").second,
              "Возникли ошибки при выполнении скрипта: Переменная \"FORM.UNKNOWN\" не определена");
    // Other kinds of record and blank definitions have no script.
    std::string message;
    // Starts as true to show that the call itself resets it when there is no script to run.
    bool stop = true;
    shop->RunOnDeleteScript(10, "Goods", message, stop, 3);
    EXPECT_FALSE(stop);

    exec("UPDATE DefineSpr SET OnDeleteScript = 'FORM.STOPDELETE := 1;' WHERE Id = 3");
    boxes.clear();
    EXPECT_FALSE(shop->CheckCommonSprDelete(10, true));
    // The script stopped the deletion without giving a message, so a standard text follows the
    // prefix.
    EXPECT_EQ(boxes, std::vector<std::string>{"Нельзя удалять запись: Отказ от удаления записи"});
    EXPECT_EQ(kartRows(), 2);
    // An opening balance refuses the deletion first; the script still runs.
    exec("UPDATE CommonSpr SET Saldo0 = 1 WHERE Id = 10");
    boxes.clear();
    // The balance refusal is silent with false, so the one box shown is the script's; the check
    // went on to the script after the balance had already refused.
    EXPECT_FALSE(shop->CheckCommonSprDelete(10, false));
    EXPECT_EQ(boxes, std::vector<std::string>{"Нельзя удалять запись: Отказ от удаления записи"});
}

} // namespace
