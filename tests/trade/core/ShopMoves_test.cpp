/*
 * Checks how ReadMoves() builds the description of a kind of movement from a row of Moves. Part of
 * it comes from plain columns and part from the KEY=value lines in SettingValues, and the result
 * also depends on members of the shop such as NPrice, UseInvoice and RedKolAllowed. A test
 * therefore sets the shop first, inserts the row with kind() and then reads it. Options that
 * contradict each other are repaired in the result and reported through boxes.
 */
#include "trade/core/Shop.h"

#include "TradeCoreFixture.h"
#include "core/data/CommonUtil.h"

#include <gtest/gtest.h>

namespace {

class ShopMovesTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM Moves");
        // Three price columns are the limit for the price numbers below: 2 and 3 are accepted, 5
        // is not.
        shop->NPrice = 3;
    }
    // A kind of movement from a column list, its values and its SettingValues.
    static void kind(int id, const std::string& columns, const std::string& values, const std::string& settings = "") {
        // The column list and the values go into the SQL as they are, so texts among the values
        // need their own quotes. The id, the name and the settings are bound, which lets the
        // settings hold line breaks.
        exec("INSERT INTO Moves (Id, Name, SettingValues" + (columns.empty() ? "" : ", " + columns) +
                 ") VALUES (:Id, :Name, :Settings" + (values.empty() ? "" : ", " + values) + ")",
             {{"Id", qx::db::Value(id)}, {"Name", qx::db::Value("Вид " + std::to_string(id))},
              {"Settings", qx::db::Value(settings)}});
    }
};

TEST_F(ShopMovesTest, EmptySettingValuesGiveTheDefaults) {
    kind(1, "TypeMove", "'+'");
    Moves m;
    ASSERT_TRUE(shop->ReadMoves(1, m));
    EXPECT_EQ(m.Name, "Вид 1");
    EXPECT_EQ(m.TypeMove, "+");
    EXPECT_FALSE(m.AskFiltrInReestr);
    EXPECT_FALSE(m.UseQuickInput);
    EXPECT_EQ(m.IdScriptInLargeKart, -1);
    EXPECT_EQ(m.RunScriptBeforeChangeStatus, -1);
    EXPECT_EQ(m.KInRoundSummaDoc, 0);
    EXPECT_TRUE(m.ShowCurrencySpr);
    EXPECT_TRUE(m.UseLargeEdit);
    // An empty list is still held with both of its edge commas.
    EXPECT_EQ(m.AlwaysChangeCenaForCategory, ",,");
    EXPECT_EQ(m.ItogWeightKoef, 1.0);
    EXPECT_EQ(m.DefaultSrokOpl, -1);
    EXPECT_TRUE(m.KKM_SystemCheckPrint);
    // A kind that does not exist gives false and also resets the record: m held kind 1 before the
    // call, and its Id is 0 afterwards.
    EXPECT_FALSE(shop->ReadMoves(2, m));
    EXPECT_EQ(m.Id, 0);
}

TEST_F(ShopMovesTest, ColumnsAndKeysAsTheRecordHoldsThem) {
    // Several values are deliberately untidy or out of range, such as blanks around the type,
    // price column 5 of 3, a rounding of -2 and a script id of x. The checks show what each
    // becomes.
    kind(3, "TypeMove, CorrOper, TypeCena1, NPriceCena1, UseCena2, TypeCena2New, NPriceCena2, IgnoreRedKolSetting, "
            "IsInvoice, DoReserveInInvoice, CenaInLargeKart, CenaRound, NDocFormula, UseCena1, UseSkidka",
         "'-  ', ' ,3, 7,12, ', 2, 5, 1, 3, 2, 3, 1, 1, 5, -2, 'n_' , 1, 3",
         "SECTIONLIST=3,,5\r\nRESERVATHOUR=1\r\nRESERVATHOURTIME=1830\r\nLETREDKOL=2.5\r\nLISTTYPECENAFORSELECT=a,b"
         "\r\nDEFAULTKOL=7\r\nNOTSHOWNAC=true\r\nSkidkaFromSprFieldName=\r\nIDSCRIPTINLARGEKART=x\r\n"
         "ALWAYSCHANGECENAFORCATEGORY=4");
    shop->UseInvoice = false;
    Moves m;
    ASSERT_TRUE(shop->ReadMoves(3, m));
    EXPECT_EQ(m.TypeMove, "-");
    EXPECT_EQ(m.CorrOper, "3,7,12");
    // The stored lists: blanks out of CorrOper, one edge comma off at each
    // end, the rest as stored.
    struct ListCase {
        const char* corr;
        const char* corrHeld;
        const char* plat;
        const char* platHeld;
    } lists[] = {
        {",,3,,", ",3,", ",,4,,", ",4,"},
        {" 3 ", "3", " ,4, 5, ", "4, 5"},
        {"", "", "", ""},
    };
    // The two lists are cleaned differently: CorrOper loses its blanks everywhere, while PlatOper
    // keeps the inner one, so " ,4, 5, " becomes "4, 5".
    for (const ListCase& c : lists) {
        exec("UPDATE Moves SET CorrOper = :C, PlatOper = :P, UsePlat = 1 WHERE Id = 3",
             {{"C", qx::db::Value(std::string(c.corr))}, {"P", qx::db::Value(std::string(c.plat))}});
        // A separate record, because m is still needed for the checks after the loop.
        Moves l;
        ASSERT_TRUE(shop->ReadMoves(3, l));
        EXPECT_EQ(l.CorrOper, c.corrHeld) << c.corr;
        EXPECT_EQ(l.PlatOper, c.platHeld) << c.plat;
    }
    EXPECT_EQ(m.NPriceCena1, 0);  // not a price column
    EXPECT_EQ(m.TypeCena2, 3);
    EXPECT_EQ(m.NPriceCena2, 2);
    EXPECT_FALSE(m.IsInvoice);  // orders are off
    EXPECT_FALSE(m.DoReserveInInvoice);
    // The stored 5 selects price column 3, the last one that NPrice = 3 allows.
    EXPECT_EQ(m.CenaInLargeKartField, "CenaPrice3");
    // The negative rounding is not taken over; 0 is used.
    EXPECT_EQ(m.CenaRound, 0);
    EXPECT_EQ(m.NDocFormula, "N_");
    // The empty item of "3,,5" is dropped, and the list gets its edge commas.
    EXPECT_EQ(m.SectionList, ",3,5,");
    EXPECT_TRUE(m.ReservatHour);
    int h, mi, s, ms;
    m.ReservatHourTime.decodeTime(h, mi, s, ms);
    // The time is stored as hours and minutes in one number: 1830 is 18:30, and 18 * 100 + 30
    // gives it back.
    EXPECT_EQ(h * 100 + mi, 1830);
    EXPECT_EQ(m.LetRedKol, StrToMoney("2.5"));
    EXPECT_EQ(m.ListTypeCenaForSelect, ",A,B,");
    EXPECT_EQ(m.DefaultKol, Currency(7));
    EXPECT_TRUE(m.NotShowNac);
    // The key is present with no value, and the default field name takes its place.
    EXPECT_EQ(m.SkidkaFromSprFieldName, "PERCENTDISCOUNT");
    // The text x is not a number, so the value falls back to -1, as with an absent key.
    EXPECT_EQ(m.IdScriptInLargeKart, -1);
    EXPECT_EQ(m.AlwaysChangeCenaForCategory, ",4,");
    // Negative stock is not simply allowed for this kind: it reserves.
    EXPECT_TRUE(m.UseTempKart);
    EXPECT_TRUE(m.WriteToTempKart);
    EXPECT_TRUE(m.RememberTempKartByExit);
}

TEST_F(ShopMovesTest, ReservationFollowsTheRedStockSettings) {
    struct Case {
        int ignore;
        bool allowed;
        bool reserves;
    };
    int id = 10;
    // Setting 0 follows the shop: reservation when negative stock is forbidden, none when it is
    // allowed. Settings 1 and 2 override the shop, 1 without reservation and 2 with it.
    for (const Case& c : {Case{0, false, true}, Case{0, true, false}, Case{1, false, false}, Case{2, true, true}}) {
        kind(id, "TypeMove, IgnoreRedKolSetting", "'-', " + std::to_string(c.ignore));
        shop->RedKolAllowed = c.allowed;
        Moves m;
        shop->ReadMoves(id, m);
        EXPECT_EQ(m.UseTempKart, c.reserves) << c.ignore << c.allowed;
        EXPECT_EQ(m.WriteToTempKart, c.reserves) << c.ignore << c.allowed;
        ++id;
    }
}

TEST_F(ShopMovesTest, IncompatibleOptionsAreRepairedAndToldOncePerKind) {
    // Four contradictions in one kind: each is repaired and gives a message, in the order listed
    // below.
    kind(20, "TypeMove, IsKKM, KindChekKKM, UseNP, NalogFromCena2", "'-', 1, 1, 1, 1",
         "KKM_PRINTONLYSUMMA=1\r\nKKM_PRINTRATES=1\r\nKKM_RATESFORMULA=a;;b");
    Moves m;
    shop->ReadMoves(20, m);
    EXPECT_EQ(m.KKM_PrintRates, 2);
    EXPECT_TRUE(m.KKM_PrintCheckAfterClose);
    EXPECT_EQ(m.NPInCena, 1);
    EXPECT_FALSE(m.NalogFromCena2);
    // The ";;" in the stored formula comes out as one line break.
    EXPECT_EQ(m.KKM_RatesFormula, "a\r\nb");
    const std::vector<std::string> expected = {
        "Вид 20: При печати в чеке только общей суммы необходима настройка <Печать чека после его закрытия>",
        "Вид 20: Для печати налогов после каждой строки недопустима печать только общей суммы чека",
        "Вид 20: При расчете налогов от цены с наценкой налог с продаж должен входить в цену",
        "Вид 20: При расчете налогов от цены с наценкой должна использоваться вторая цена",
    };
    EXPECT_EQ(boxes, expected);
    // The list is emptied so that the silence of the second read can be seen; the repair itself is
    // made again on that read.
    boxes.clear();
    shop->ReadMoves(20, m);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(m.KKM_PrintRates, 2);  // still repaired

    kind(21, "TypeMove, UseBack, IsKKM, KindChekKKM", "'+', 1, 1, 0", "DOUSE=1\r\nUSEPRINTQUEUE=1\r\nKKM_CHEKPRINTFORMS=5");
    shop->ReadMoves(21, m);
    // Returns and input based on documents exclude each other; returns stay, and DoUse is switched
    // off.
    EXPECT_FALSE(m.DoUse);
    EXPECT_TRUE(m.KKM_PrintCheckAfterClose);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "Вид 21: Несовместимые настройки: <Использовать возврат> и <Использовать ввод на основании "
                        "документов>");
    EXPECT_EQ(boxes[2], "Вид 21: Определите вид печатаемого чека на ККМ");
}

} // namespace
