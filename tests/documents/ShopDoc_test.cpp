/*
 * Exercises TShopDoc against a live Firebird database: the tests write rows with plain SQL, call
 * the service that doc() returns, and compare its answers with the tables. The fixture clears the
 * document tables before a test and sets the enterprise-wide date to 01.03.2024, the base for the
 * date checks. Message texts gather in the shared list boxes, so a test can tell a silent check
 * from one that speaks to the user. Tests that change the schema or install a window handler put
 * them back at their end.
 */
#include "documents/ShopDoc.h"

#include "DocumentsFixture.h"
#include "core/data/csViewQuery.h"
#include "platform/db/Firebird.h"

namespace {

class ShopDocTest : public DocumentsFixture {
protected:
    // Fixed ids such as 3, 5 or 8 are used again from test to test, so the tables they go into are
    // emptied here first.
    void SetUp() override {
        DocumentsFixture::SetUp();
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("DELETE FROM Type_oper");
        exec("DELETE FROM CommonSpr");
        // With this date 29.02.2024 is refused and 01.03.2024 itself is allowed; both sides of the
        // limit are tested below.
        exec("UPDATE Setting SET DateActual = '01.03.2024', MinDate = NULL");
    }
};

TEST_F(ShopDocTest, HeaderAndRowsAreReadThroughTheSharedQueries) {
    exec("INSERT INTO Main (Id, DateDoc, NDoc, IdMoves) VALUES (5, '10.03.2024', '000005', 1)");
    // Row 11 is written before row 10, so reading 10 first shows that OpenRows sorts by Id and
    // doesn't rely on the order of insertion.
    exec("INSERT INTO Doc (Id, IdDoc, Kol, Summa) VALUES (11, 5, 2, 20)");
    exec("INSERT INTO Doc (Id, IdDoc, Kol, Summa) VALUES (10, 5, 1, 10)");
    TcsViewQuery& h = doc().OpenHeader(5);
    EXPECT_EQ(h["NDoc"].asString(), "000005");
    TcsViewQuery& r = doc().OpenRows(5);
    ASSERT_FALSE(r.eof());
    EXPECT_EQ(r["Id"].asInteger(), 10);
    r.next();
    EXPECT_EQ(r["Id"].asInteger(), 11);
    // An unknown document gives an empty query, not an error.
    EXPECT_TRUE(doc().OpenHeader(77).isEmpty());
    // asCurrency counts in ten-thousandths: a Summa of 20 reads as 200000.
    EXPECT_EQ(doc().RowById(11)["Summa"].asCurrency(), 200000);
}

// Follows the sources of the date in turn: the enterprise-wide date, the dates stored with the
// object and the analytics, an override, and a change made over another connection.
TEST_F(ShopDocTest, DatesOfActuality) {
    exec("INSERT INTO Type_oper (Id, Code, Name) VALUES (3, 'SKL', 'Склад')");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Name) VALUES (8, 1, 'Секция 1')");
    TShopDoc& d = doc();
    // Without the column the enterprise-wide date holds for an object.
    EXPECT_EQ(d.GetTypeOperDateActual(3), date(2024, 3, 1));
    EXPECT_FALSE(d.CheckDateActual(3, 0, date(2024, 2, 29), false));
    EXPECT_TRUE(d.CheckDateActual(3, 0, date(2024, 3, 1), false));

    exec("ALTER TABLE Type_oper ADD DateActual DATE");
    // The shop is made anew after the column is added, and doc() is asked again: the checks below
    // go through d2, not through the reference taken before.
    makeShop();
    exec("UPDATE Type_oper SET DateActual = '10.03.2024' WHERE Id = 3");
    exec("UPDATE CommonSpr SET DateActual = '20.03.2024' WHERE Id = 8");
    TShopDoc& d2 = doc();
    // The object's limit is 10.03 and the analytics' limit 20.03. The 9th is below both, and the
    // one message names the object, so the object is checked first. The 15th passes the object and
    // fails on the analytics; with idSpr 0 the same day passes. With both ids 0 even a day in 2000
    // passes, although the enterprise-wide date is 01.03.2024.
    const struct {
        int idType, idSpr;
        TDateTime date;
        bool ok;
        const char* box;
    } cases[] = {
        {3, 8, date(2024, 3, 20), true, nullptr},
        {3, 8, date(2024, 3, 9), false, "У объекта учета <Склад> установлена дата актуальности '10.03.2024'. "
                                         "Нельзя менять документы с меньшей датой"},
        {3, 8, date(2024, 3, 15), false, "У аналитики <Секция 1> установлена дата актуальности '20.03.2024'. "
                                          "Нельзя менять документы с меньшей датой"},
        {0, 0, date(2000, 1, 1), true, nullptr},
        {3, 0, date(2024, 3, 15), true, nullptr},
    };
    // Each case runs twice: with the last argument true a refusal shows exactly one message, with
    // false the answer is the same and nothing is shown.
    for (const auto& c : cases) {
        boxes.clear();
        EXPECT_EQ(d2.CheckDateActual(c.idType, c.idSpr, c.date, true), c.ok);
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.box);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        boxes.clear();
        EXPECT_EQ(d2.CheckDateActual(c.idType, c.idSpr, c.date, false), c.ok);
        EXPECT_TRUE(boxes.empty());
    }
    // An override of a script comes first.
    d2.DateActualOverrides["TYPE_OPER_3"] = "01.01.2024";
    // 01.02.2024 lies before both stored dates and passes only because both overrides say
    // 01.01.2024. The key is the table name in capitals, an underscore and the id.
    d2.DateActualOverrides["COMMONSPR_8"] = "01.01.2024";
    EXPECT_TRUE(d2.CheckDateActual(3, 8, date(2024, 2, 1), false));
    d2.DateActualOverrides.clear();

    // A date set by another workstation holds at once.
    EXPECT_TRUE(d2.CheckDateActual(3, 0, date(2024, 3, 12), false));
    {
        // The change is committed over a separate attachment, past d2. The 12th was allowed under
        // 10.03 and must be refused under 15.03, so an answer kept from the earlier call would
        // fail here.
        qx::db::Attachment other = db->attachAnother();
        qx::db::Transaction tx(other);
        other.executeImmediate(tx, "UPDATE Type_oper SET DateActual = '15.03.2024' WHERE Id = 3");
        tx.commit();
    }
    EXPECT_FALSE(d2.CheckDateActual(3, 0, date(2024, 3, 12), false));
    EXPECT_EQ(d2.GetTypeOperDateActual(3), date(2024, 3, 15));
    // The deletes in SetUp clear rows, not columns. The first part of this test needs Type_oper
    // without DateActual, so the column must not outlive the test.
    exec("ALTER TABLE Type_oper DROP DateActual");
    exec("ALTER TABLE CommonSpr DROP DateActual");
}

TEST_F(ShopDocTest, GlobalDateOfActualityForDocumentsAndOrders) {
    // isInvoice 0 is checked whatever the switch says, 1 only while CheckInvoiceGlobalDateActual
    // is on, and 2 passes even with a date in 2000.
    const struct {
        bool checkOrders;
        int isInvoice;
        TDateTime date;
        bool ok;
    } cases[] = {
        {true, 0, date(2024, 2, 29), false}, {true, 0, date(2024, 3, 1), true},
        {true, 1, date(2024, 2, 29), false}, {false, 1, date(2024, 2, 29), true},
        {false, 0, date(2024, 2, 29), false}, {true, 2, date(2000, 1, 1), true},
    };
    for (const auto& c : cases) {
        doc().CheckInvoiceGlobalDateActual = c.checkOrders;
        boxes.clear();
        // IsGlobalDateActual and CheckGlobalDateActual must agree on the answer; the first stays
        // silent, the second shows the message on a refusal.
        EXPECT_EQ(doc().IsGlobalDateActual(c.isInvoice, c.date), c.ok);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(doc().CheckGlobalDateActual(c.isInvoice, c.date), c.ok);
        if (!c.ok) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], "Нельзя менять документы с датой меньше <01.03.2024>");
        }
    }
    // Read at every check: a new date holds at once.
    exec("UPDATE Setting SET DateActual = '01.01.2024'");
    EXPECT_TRUE(doc().IsGlobalDateActual(0, date(2024, 2, 29)));
}

TEST_F(ShopDocTest, HeaderSumsFollowTheRowsExceptWithoutAKindOfMovement) {
    exec("INSERT INTO Main (Id, IdMoves, Summa, CountRow) VALUES (1, 0, 5, 0)");
    exec("INSERT INTO Main (Id, IdMoves, Summa, CountRow) VALUES (2, 4, 5, 0)");
    // Both documents get the same two rows (ids 10 and 11, 20 and 21), so the differing results
    // can come only from IdMoves being 0 or 4.
    for (int idDoc : {1, 2}) {
        exec("INSERT INTO Doc (Id, IdDoc, Summa, Summa_Nac, SummaV) VALUES (:I, :D, 10.005, 1.25, 3.5)",
             {{"I", idDoc * 10}, {"D", idDoc}});
        exec("INSERT INTO Doc (Id, IdDoc, Summa, Summa_Nac, SummaV) VALUES (:I, :D, 0.0001, 0.75, 1)",
             {{"I", idDoc * 10 + 1}, {"D", idDoc}});
    }
    // Starts non-empty to prove that a successful call clears the text.
    std::string error = "x";
    EXPECT_TRUE(doc().UpdateHeaderSums(1, error));
    EXPECT_TRUE(error.empty());
    // Without a kind of movement the call succeeds but leaves the header alone: Summa stays 5,
    // which is 50000 in ten-thousandths, and CountRow stays 0.
    EXPECT_EQ(value("SELECT Summa FROM Main WHERE Id = 1").asScaled4(), 50000);
    EXPECT_EQ(value("SELECT CountRow FROM Main WHERE Id = 1").asInt64(), 0);
    EXPECT_TRUE(doc().UpdateHeaderSums(2, error));
    // 10.005 + 0.0001 = 10.0051, so the sum keeps four decimals and isn't rounded to two. Summa2
    // adds up Summa_Nac: 1.25 + 0.75 = 2.
    EXPECT_EQ(value("SELECT Summa FROM Main WHERE Id = 2").asScaled4(), 100051);
    EXPECT_EQ(value("SELECT Summa2 FROM Main WHERE Id = 2").asScaled4(), 20000);
    EXPECT_DOUBLE_EQ(value("SELECT SummaV FROM Main WHERE Id = 2").asDouble(), 4.5);
    EXPECT_EQ(value("SELECT CountRow FROM Main WHERE Id = 2").asInt64(), 2);
}

TEST_F(ShopDocTest, CaptionOfADocument) {
    exec("INSERT INTO Main (Id, DateDoc, NDoc, Summa, NameType1, NameSpr1, NameType2, NameSpr2) VALUES "
         "(7, '05.04.2024', '000012', 1500.5, 'Склад', 'Основной', 'Поставщики', 'ООО Ромашка')");
    std::string text;
    TShopDoc::GetDocCaption(doc().OpenHeader(7), text);
    // The second party stands before the arrow and the first after it. Lines are parted by a bare
    // carriage return, and the sum gets two decimals.
    EXPECT_EQ(text, "Док-т № 000012 от 05.04.2024 на сумму 1500.50\r(Поставщики ООО Ромашка\r => Склад Основной), "
                    "IdDoc = 7");
}

TEST_F(ShopDocTest, SettingsAreReadWithTheirDefaultsAndTheCostPriceFieldIsChecked) {
    doc().ReadSettings();
    EXPECT_EQ(doc().FieldCenaIn, "CENA");
    EXPECT_EQ(doc().RoundCenaSeb, 2);
    EXPECT_TRUE(doc().CheckDateActualBeforeEdit);
    EXPECT_EQ(doc().PRETENSION_MakeDoc, "PRETENSION_MakeDoc");
    EXPECT_EQ(doc().Resort().FIELD_CENAIN, "LASTCENA_P");
    EXPECT_EQ(doc().Resort().ReestrName, "Акты на пересортицу");
    // A stored name is read in capitals. One that isn't accepted, like "summa", falls back to
    // CENAOUTNDS, whereas with nothing stored the field is CENA.
    const struct {
        const char* stored;
        const char* read;
    } cases[] = {{"summa", "CENAOUTNDS"}, {"cenaoutnds", "CENAOUTNDS"}, {"Cena", "CENA"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(settings.WriteValue("СЕБЕСТОИМОСТЬ", "FIELD_CENA_IN", c.stored, ""));
        // The field holds what was read last, so the settings must be read again after each write.
        doc().ReadSettings();
        EXPECT_EQ(doc().FieldCenaIn, c.read) << c.stored;
    }
}

TEST_F(ShopDocTest, ChoiceOfDocumentsJoinsTheMarkedIds) {
    bool redKol = false, recalc = true;
    std::string ids = "x";
    // An empty filter is refused, and the old content of ids is cleared all the same.
    EXPECT_FALSE(doc().SelectDocIdList("", true, redKol, true, recalc, ids));
    EXPECT_TRUE(ids.empty());
    shop->RedKolAllowed = false;
    // The handler stands in for the window. The call returns the handler it replaces, which is put
    // back at the end so that later tests don't meet this one.
    auto previousWindows = SetSelectDocIdWindows([](TSelectDocIdRequest& r) {
        EXPECT_EQ(r.FilterText, "IdMoves = 4");
        r.RedKolControlChecked = false;
        r.RecalcPricesChecked = true;
        r.MarkedIds = "5\r\n7\r\n";
        return true;
    });
    EXPECT_TRUE(doc().SelectDocIdList("IdMoves = 4", true, redKol, true, recalc, ids));
    // The marked ids come one to a line with a closing line break; the result has commas between
    // them and none at the end.
    EXPECT_EQ(ids, "5,7");
    // redKol goes in false and the window leaves it unchecked, yet it comes back true: while the
    // shop forbids red quantities, the control can't be switched off.
    EXPECT_TRUE(redKol);
    EXPECT_TRUE(recalc);
    SetSelectDocIdWindows(previousWindows);
}

TEST_F(ShopDocTest, DeleteRightComesFromTheRegisterOfEitherSide) {
    // The two registers differ only in the 3 that 40 has and 41 lacks, so the delete right hangs
    // on that number.
    user.Rights.SetText("40=,1,2,3,\r\n41=,1,2,\r\n");
    const char* insert = "INSERT INTO Type_oper (Id, Code, Name, ShowInReestr, Make2Reestr, IdRights, IdRights1, "
                         "IdRights2) VALUES (:Id, :Code, 'Объект', :Show, :Two, :R, :R1, :R2)";
    exec(insert, {{"Id", 1}, {"Code", "A"}, {"Show", 0}, {"Two", 0}, {"R", 40}, {"R1", 0}, {"R2", 0}});
    exec(insert, {{"Id", 2}, {"Code", "B"}, {"Show", 1}, {"Two", 0}, {"R", 40}, {"R1", 0}, {"R2", 0}});
    exec(insert, {{"Id", 3}, {"Code", "C"}, {"Show", 1}, {"Two", 1}, {"R", 40}, {"R1", 41}, {"R2", 40}});
    exec(insert, {{"Id", 4}, {"Code", "D"}, {"Show", 1}, {"Two", 0}, {"R", 41}, {"R1", 0}, {"R2", 0}});
    // Type 1 isn't shown in the register and gives no right despite IdRights 40. Type 3 has a
    // register for each side: as the first party it goes by IdRights1 = 41 and is refused, as the
    // second by IdRights2 = 40 and is allowed. One side with the right is enough: 4/2 passes
    // through type 2.
    const struct {
        int idType1, idType2;
        bool right;
    } cases[] = {{1, 0, false}, {2, 0, true}, {0, 2, true}, {3, 0, false}, {0, 3, true},
                 {4, 0, false}, {4, 2, true}, {1, 4, false}, {0, 0, false}};
    for (const auto& c : cases) EXPECT_EQ(doc().HasDeleteRight(c.idType1, c.idType2), c.right) << c.idType1 << "/" << c.idType2;
}

} // namespace
