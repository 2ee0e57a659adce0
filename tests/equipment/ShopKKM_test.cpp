// The receipt service's register settings on a real enterprise database.

#include "equipment/ShopKKM.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/csDialog.h"
#include "references/SystemAnyTables.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ShopKKMSettingsTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        saved = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
        gen.DataBaseName = MainConnectionName;
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = conn;
        shop.GenId = &gen;
        shop.ComputerName = "KASSA-1";
        settings.DatabaseName = MainConnectionName;
        shop.csCommonSetting = &settings;
        ASSERT_TRUE(CreateSystemAnyTables(shop, false));
        run("DELETE FROM KKM_List");
    }
    void TearDown() override { SetMessageHandler(saved); }
    static void run(const std::string& Sql, const TSqlParamValues& Params = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName, Sql, Params)) << Sql;
    }
    // The workstation's register in the AMC mode: port 2, the row Id.
    void chooseRegister(int Id) {
        shop.UseKKM = true;
        settings.ReadChoice("ККМ_KASSA-1", "NPort", "Нет кассы;Com1;Com2;Com3;Com4", 0, "");
        settings.ReadTableValue("ККМ_KASSA-1", "IdKKM", "TableName=KKM_List;FieldId=Id;FieldName=Name;OrderBy=Name", 0, "");
        ASSERT_TRUE(settings.WriteValue("ККМ_KASSA-1", "NPort", "2", ""));
        ASSERT_TRUE(settings.WriteValue("ККМ_KASSA-1", "IdKKM", std::to_string(Id), ""));
    }

    MessageHandler saved;
    std::vector<std::string> boxes;
    TGenId gen;
    TcsCommonSetting settings;
    TShop shop;
};

TEST_F(ShopKKMSettingsTest, TheWorkstationsRegisterRowAndItsReceiptTexts) {
    run("INSERT INTO KKM_List (Id, Name, NomerKKM, IdSubject, KindKKM, PrintLabelName, PrintKolInCheck, AskChange, "
        "CountTitleRow, TitleText, CountFootRow, FootText, CountTitleRowB, TitleTextB) VALUES (7, 'Касса 1', '001', 1, "
        "1, 2, 1, 1, 3, 'Магазин', 1, 'CСпасибо' || ascii_char(13) || ascii_char(10) || 'Ждем вас', 0, '')");
    chooseRegister(7);
    TShop_KKM kkm(shop);
    EXPECT_EQ(kkm.SectionName, "ККМ_KASSA-1");
    kkm.ReadSettings();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(kkm.NPort, 2);
    EXPECT_EQ(kkm.KkmName, "Касса 1");
    EXPECT_EQ(kkm.KindKKM, 1);
    EXPECT_EQ(kkm.PrintKolInCheck, 1);
    EXPECT_EQ(kkm.AskChangeMode, 1);
    EXPECT_EQ(kkm.TitleText, (std::vector<std::string>{"CМагазин", "C", "C", "C"}));
    EXPECT_EQ(kkm.FootText, (std::vector<std::string>{"CСпасибо", "CЖдем вас"}));
    EXPECT_EQ(kkm.TitleTextB, std::vector<std::string>{"C"});
    EXPECT_EQ(kkm.FieldLabelName, "FullName");
    EXPECT_EQ(kkm.GetMaxRowsInCheck(), 13);
    // Read once: a changed row counts after the service is made again.
    run("UPDATE KKM_List SET Name = 'Другая' WHERE Id = 7");
    kkm.ReadSettings();
    EXPECT_EQ(kkm.KkmName, "Касса 1");
}

TEST_F(ShopKKMSettingsTest, AMissingRowOrKindIsSaid) {
    chooseRegister(99);
    TShop_KKM missing(shop);
    missing.ReadSettings();
    EXPECT_EQ(boxes, std::vector<std::string>{"ККМ 99 не найден в списке"});
    EXPECT_EQ(missing.KindKKM, 0);
    run("INSERT INTO KKM_List (Id, Name, NomerKKM, IdSubject, KindKKM) VALUES (8, 'Феликс', '002', 1, 0)");
    chooseRegister(8);
    boxes.clear();
    TShop_KKM kind(shop);
    kind.ReadSettings();
    EXPECT_EQ(boxes, std::vector<std::string>{"Для ККМ <Феликс> необходимо определить тип ККМ"});
    // Out of the AMC mode nothing of the workstation is read.
    shop.UseKKM = false;
    boxes.clear();
    TShop_KKM off(shop);
    off.ReadSettings();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(off.NPort, 0);
    EXPECT_EQ(off.IdKKM, 0);
}

TEST_F(ShopKKMSettingsTest, RowLimitOfAmcReceipts) {
    const struct Case {
        int kind, labelName, rows;
    } cases[] = {{1, 0, 40}, {1, 1, 26}, {1, 2, 13}, {1, 3, 7}, {1, 9, 0}, {2, 2, 40}, {0, 0, 0}};
    shop.UseKKM = false;
    for (const Case& c : cases) {
        TShop_KKM kkm(shop);
        kkm.KindKKM = c.kind;
        kkm.PrintLabelName = c.labelName;
        EXPECT_EQ(kkm.GetMaxRowsInCheck(), c.rows) << c.kind << " " << c.labelName;
    }
}

TEST(ShopKKMTexts, TitleAndFooterLinesOfAmcReceipts) {
    EXPECT_EQ(NormalizeAmcReceiptText("Итог", 3), (std::vector<std::string>{"CИтог", "C", "C", "C"}));
    EXPECT_EQ(NormalizeAmcReceiptText("CИтог\nWБольшой", 1), (std::vector<std::string>{"CИтог", "CWБольшой"}));
    EXPECT_EQ(NormalizeAmcReceiptText("a\r\nb\r\nc", 1), (std::vector<std::string>{"Ca", "Cb", "Cc"}));
    EXPECT_EQ(NormalizeAmcReceiptText("", 0), std::vector<std::string>{"C"});
}

} // namespace
