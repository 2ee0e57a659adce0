#include "trade/core/Shop.h"

#include "TradeCoreFixture.h"
#include "core/data/ReportVariables.h"

#include <gtest/gtest.h>

namespace {

class ShopOpersTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM Type_oper");
        exec("DELETE FROM Shops");
        exec("DELETE FROM CommonSpr");
        exec("DELETE FROM DefineSpr");
    }
};

TEST_F(ShopOpersTest, AnObjectOfAccountingIsReadIntoItsRecord) {
    exec("INSERT INTO DefineSpr (Id, Name) VALUES (7, 'Контрагенты')");
    exec("INSERT INTO Type_oper (Id, Code, Name, CorrOper, DefaultStatus, IdShop, IdShopCena, Type_Spr, MakeN2, "
         "UsePlat, PlatOper, OrderInPlat, UseCurrency, SettingValues, KontrAgentName1) VALUES (12, '05   ', 'Склад', "
         "',3, 7,12,', 2, 4, 0, 7, 1, 1, ' ,8,9, ', 1, 1, 'X=1\r\naskfiltrinreestr=1\r\n', 'Поставщик   ')");
    exec("INSERT INTO Type_oper (Id, Code, Name, DefaultStatus, MakeN2) VALUES (15, 'B', 'Банк', -1, 1)");
    shop->IDOPERS = ",15,";

    Opers o;
    ASSERT_TRUE(shop->ReadOpers(12, o));
    EXPECT_EQ(o.Code, "05");
    EXPECT_EQ(o.CorrOper, "3,7,12");
    EXPECT_EQ(o.DefaultStatus, 0);
    EXPECT_EQ(o.IdShopCena, 4);  // none of its own: the group's
    EXPECT_EQ(o.SprName, "Контрагенты");
    EXPECT_TRUE(o.MakeN2);
    EXPECT_EQ(o.PlatOper, "8,9");
    EXPECT_EQ(o.PayOrderField, "SrokOpl");
    EXPECT_TRUE(o.UseCurrency);
    EXPECT_TRUE(o.AskFiltrInReestr);
    EXPECT_EQ(o.KontrAgentName1, "Поставщик");

    // The stored lists: blanks out of CorrOper, the edge commas off (one at
    // each end), the rest as stored.
    struct ListCase {
        const char* corr;
        const char* corrHeld;
        const char* plat;
        const char* platHeld;
    } lists[] = {
        {",3, 7,12,", "3,7,12", " ,8,9, ", "8,9"},
        {",,3,,", ",3,", ",,4,,", ",4,"},
        {" 3 ", "3", " ,4, 5, ", "4, 5"},
        {"", "", "", ""},
    };
    for (const ListCase& c : lists) {
        exec("UPDATE Type_oper SET CorrOper = :C, PlatOper = :P WHERE Id = 12",
             {{"C", qx::db::Value(std::string(c.corr))}, {"P", qx::db::Value(std::string(c.plat))}});
        Opers l;
        ASSERT_TRUE(shop->ReadOpers(12, l));
        EXPECT_EQ(l.CorrOper, c.corrHeld) << c.corr;
        EXPECT_EQ(l.PlatOper, c.platHeld) << c.plat;
    }

    ASSERT_TRUE(shop->ReadOpers(15, o));
    EXPECT_EQ(o.DefaultStatus, 0);
    EXPECT_FALSE(o.MakeN2);  // a bank object
    EXPECT_EQ(o.PayOrderField, "DateDoc");
    EXPECT_FALSE(shop->ReadOpers(99, o));
    EXPECT_EQ(o.Id, 99);
}

TEST_F(ShopOpersTest, GroupsAndTheObjectOfAnAnalyticRecord) {
    exec("INSERT INTO Shops (Id, Name, FieldCena, KindCena, LabelCategories) VALUES (1, 'Центр', 'CenaPrice1', 1, ' 3,4 ')");
    Shops s;
    EXPECT_FALSE(shop->ReadShops(0, s));  // no group 1 in place of 0
    EXPECT_EQ(s.ID, 0);
    ASSERT_TRUE(shop->ReadShops(1, s));
    EXPECT_EQ(s.Name, "Центр");
    EXPECT_EQ(s.LabelCategories, "3,4");
    EXPECT_FALSE(shop->ReadShops(2, s));
    EXPECT_EQ(s.Name, "");

    exec("INSERT INTO CommonSpr (Id, Id_Type, Name) VALUES (100, 7, 'ООО Ромашка')");
    EXPECT_EQ(shop->GetIdShopBySpr(100), 0);
    exec("INSERT INTO Type_oper (Id, Type_Spr, IdShop, Has_row) VALUES (20, 7, 3, 1)");
    EXPECT_EQ(shop->GetIdShopBySpr(100), 3);  // a miss is asked again
    EXPECT_EQ(shop->GetTypeOperBySpr(100), 20);
    EXPECT_EQ(shop->GetCommonSpr(100)["Name"].asString(), "ООО Ромашка");
}

TEST_F(ShopOpersTest, SelectingTheGroupOfATask) {
    exec("INSERT INTO Shops (Id, Name) VALUES (2, 'Склад 2')");
    // Without the list window (a program without the trade core's windows)
    // a missing main group is said.
    const ShopListWindowRunner installed = SetShopListWindow(nullptr);
    shop->CodeShop = 5;
    EXPECT_FALSE(shop->SelectShop());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Укажите код магазина по умолчанию в настройке (\"Настройка\" > \"Общие параметры системы\" > "
                        "раздел \"ОСНОВНАЯ_НАСТРОЙКА\" > \"Основной IdShop\")");
    shop->CodeShop = 2;
    EXPECT_TRUE(shop->SelectShop());
    EXPECT_EQ(shop->CurrentIdShop, 2);
    EXPECT_EQ(ReportVariables().Get("IdShop").toInt(), 2);

    shop->AskShop = true;
    SetShopListWindow([](TcsViewQuery& q, int& id, std::string& name) {
        id = q["ID"].asInteger();
        name = q["NAME"].asString();
        return true;
    });
    EXPECT_TRUE(shop->SelectShop());
    EXPECT_EQ(shop->CurrentShopName, "Склад 2");
    SetShopListWindow(nullptr);
    EXPECT_FALSE(shop->SelectShop());
    EXPECT_EQ(shop->CurrentIdShop, -1);

    // A new enterprise has no main group in its settings: the list asks for
    // the group, also when the setting does not ask to.
    shop->AskShop = false;
    shop->CodeShop = 0;
    int listed = 0;
    SetShopListWindow([&](TcsViewQuery& q, int& id, std::string& name) {
        listed = q.recordCount();
        id = q["ID"].asInteger();
        name = q["NAME"].asString();
        return true;
    });
    EXPECT_TRUE(shop->SelectShop());
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(shop->CurrentIdShop, 2);
    EXPECT_EQ(shop->CurrentShopName, "Склад 2");
    // A main group that is set is taken without asking.
    shop->CodeShop = 2;
    listed = 0;
    EXPECT_TRUE(shop->SelectShop());
    EXPECT_EQ(listed, 0);
    SetShopListWindow(installed);
}

TEST_F(ShopOpersTest, DocumentNumbersComeFromTheObjectsGenerator) {
    exec("INSERT INTO Type_oper (Id, Code) VALUES (12, '05')");
    exec("INSERT INTO Type_oper (Id, Code) VALUES (13, 'Кс 1')");
    struct Case {
        int id;
        const char* sign;
        const char* name;
    };
    for (const Case& c : {Case{12, "+", "NDoc_Doc05_1"}, Case{12, "-", "NDoc_Doc05_2"}, Case{12, " ", "NDoc_Doc_12"},
                          Case{13, "+", "NDoc_Doc_13_1"}, Case{0, " ", "NDoc_Doc_"}}) {
        std::string name;
        shop->GetNDocGeneratorName(c.id, c.sign, name);
        EXPECT_EQ(name, c.name) << c.id << c.sign;
    }
    std::string ndoc;
    shop->GetNewNDoc("", "", 12, 0, 0, ndoc);
    EXPECT_EQ(ndoc, "000001");
    exec("SET GENERATOR NDoc_Doc05_1 TO 41");
    shop->GetNewNDoc("", "", 12, 0, 0, ndoc);
    EXPECT_EQ(ndoc, "000042");
    exec("SET GENERATOR NDoc_Doc05_1 TO 1234566");
    shop->GetNewNDoc("", "", 12, 0, 0, ndoc);
    EXPECT_EQ(ndoc, "1234567");
    shop->GetNewNDoc("", "", 0, 13, 0, ndoc);
    EXPECT_EQ(ndoc, "000001");
}

} // namespace
