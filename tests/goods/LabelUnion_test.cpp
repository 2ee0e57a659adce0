#include "goods/LabelUnion.h"
#include "trade/core/ShopScreen.h"

#include "GoodsFixture.h"
#include "core/data/SelectRows.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"
#include "support/TempDir.h"
#include "support/CommittedElsewhere.h"

#include <algorithm>
#include <filesystem>

#include <stdexcept>

namespace {

// Keeps every text the wait windows show, in order.
class WaitTextsScreen : public TShopScreen {
public:
    explicit WaitTextsScreen(std::vector<std::string>& Shown) : shown_(Shown) {}
    std::unique_ptr<TShopWait> Wait() override { return std::make_unique<Recording>(shown_); }

private:
    struct Recording : TShopWait {
        explicit Recording(std::vector<std::string>& Shown) : shown(Shown) {}
        void ShowMessage(std::string_view Text) override { shown.emplace_back(Text); }
        std::vector<std::string>& shown;
    };
    std::vector<std::string>& shown_;
};

class LabelUnionTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr) VALUES (1, 'SKL', 'Склад', 1, 1)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (20, 1, '20', 'Склад Б')",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IsIdLabelUnique) VALUES (1, 'Приход', '+', 0, 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IsIdLabelUnique) VALUES (9, 'Инвентаризация', '+', 0, 1)",
            "INSERT INTO SprConstraints (TableName, FieldName, SprTableName, RelationType) "
            "VALUES ('LABELBARCODE', 'IDLABEL', 'LABEL', 'S')",
            "INSERT INTO SprConstraints (TableName, FieldName, SprTableName, RelationType) "
            "VALUES ('KART', 'IDLABEL', 'LABEL', 'S')",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
        // Goods of a case: the main item, the item to merge, their documents.
        for (int id : {200, 201, 202, 203, 204, 210, 211, 220, 221, 230, 231, 240, 241})
            ASSERT_TRUE(CommonQuery(MainConnectionName,
                                    "INSERT INTO Label (Id, Code, FullName, Status) VALUES (" + std::to_string(id) +
                                        ", '" + std::to_string(id) + "', 'Товар " + std::to_string(id) + "', 0)"));
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        MainShop = shop.get();
        shop->LogDir = dir.path().string() + "/";
    }
    void TearDown() override {
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    // A posted receipt into a section with rows of the goods.
    void receipt(int IdDoc, int Section, std::vector<std::pair<int, double>> Rows, int IdMoves = 1) {
        exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status) "
             "VALUES (:Id, '01.03.2024', 1, :S, 0, 0, :M, '+', 1)",
             {{"Id", IdDoc}, {"S", Section}, {"M", IdMoves}});
        for (const auto& [label, kol] : Rows) {
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (:Id, :D, :L, :K)",
                 {{"Id", IdDoc * 100 + label % 100}, {"D", IdDoc}, {"L", label}, {"K", kol}});
            exec("UPDATE OR INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (:Id, :L, :S, 0, "
                 "COALESCE((SELECT KolTek FROM Kart WHERE IdLabel = :L AND IdSection = :S), 0) + :K) MATCHING (IdLabel, IdSection)",
                 {{"Id", 5000 + IdDoc * 100 + label % 100}, {"L", label}, {"S", Section}, {"K", kol}});
        }
    }
    std::string state(int Main, int Deleted) {
        std::string s;
        const TSelectedRows r = SelectRows(
            MainConnectionName,
            "SELECT 'Doc' || IdDoc || ':' || IdLabel || ':' || Kol FROM Doc WHERE IdLabel IN (:A, :B) "
            "UNION ALL SELECT 'Kart' || IdLabel || ':' || IdSection || ':' || KolTek || ':' || Kol0 FROM Kart WHERE IdLabel IN (:A, :B) "
            "UNION ALL SELECT 'Cena' || IdLabel FROM LabelCena WHERE IdLabel IN (:A, :B) "
            "UNION ALL SELECT 'Bar' || IdLabel || ':' || BarCode FROM LabelBarCode WHERE IdLabel IN (:A, :B) "
            "UNION ALL SELECT 'Label' || Id || ':' || COALESCE(Status, 0) FROM Label WHERE Id IN (:A, :B) ORDER BY 1",
            {{"A", qx::db::Value(Main)}, {"B", qx::db::Value(Deleted)}});
        for (const auto& row : r.Rows) s += row[0].asString() + ";";
        return s;
    }
    double kolTek(int Label, int Section) {
        const qx::db::Value v = value("SELECT KolTek FROM Kart WHERE IdLabel = :L AND IdSection = :S",
                                      {{"L", Label}, {"S", Section}});
        return v.isNull() ? -1 : v.asDouble();
    }
    qx::test::TempDir dir;
};

// The merge dialog opens its own help page.
TEST_F(LabelUnionTest, TheMergeDialogOpensItsHelpPage) {
    auto* f = qx::ui::app().createForm<TfrmLabelUnion>("frmLabelUnion");
    EXPECT_EQ(qx::ui::helpContext(*f), 312);
    f->free();
}

TEST_F(LabelUnionTest, BlockedMergesChangeNothing) {
    receipt(1, 10, {{200, 1}, {202, 1}});
    exec("UPDATE Kart SET Kol0 = 4 WHERE IdLabel = 202");
    exec("INSERT INTO ChangeCena_R (Id, IdLabel, IdSection) VALUES (1, 203, 10)");
    receipt(2, 10, {{200, 1}, {204, 1}}, 9);
    struct Case {
        int deleted, main;
        const char* message;
    };
    const Case cases[] = {
        {202, 200, "У ТМЦ 'Товар 202' ненулевые остатки на начало периода. Операция прервана"},
        {203, 200, "Товар 'Товар 203' был задействован в переоценках. Операция прервана"},
        {204, 200, "В документе № '' от 01.03.2024 <Инвентаризация>  задействованы оба ТМЦ. Операция прервана"},
        {200, 200, "Удаляемый и основной товар совпадают. Операция прервана"},
        {0, 200, "Товар нужно выбрать из справочника"},
    };
    for (const Case& c : cases) {
        const std::string before = state(c.main, c.deleted);
        TLabelUnion u(*shop);
        std::string message;
        EXPECT_FALSE(u.Merge({c.deleted}, {c.main}, message)) << c.deleted;
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(state(c.main, c.deleted), before) << c.deleted;
    }
}

TEST_F(LabelUnionTest, AMergeMovesDocumentsAndReferencesAndRecomputesStock) {
    receipt(11, 10, {{210, 3}, {211, 5}});
    receipt(12, 20, {{211, 2}});  // a section where only the merged item has stock
    exec("INSERT INTO LabelCena (IdLabel, IdShop) VALUES (211, 1)");
    exec("INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (1, 211, '4600000000211')");
    TLabelUnion u(*shop);
    std::string message;
    std::vector<std::string> waited;
    std::unique_ptr<TShopScreen> previous = SetShopScreen(std::make_unique<WaitTextsScreen>(waited));
    ASSERT_TRUE(u.Merge({211}, {210}, message)) << message;
    SetShopScreen(std::move(previous));
    EXPECT_EQ(message, "Обновление завершено");
    // The wait window follows the checks and the steps of the merge.
    const std::vector<std::string> steps = {"Проверка остатков в картотеке", "Проверка актов переоценки",
                                            "Проверка дублирующих записей в документах", "Объединение записей",
                                            "Проверка прочих записей", "Проверка прочих записей: LABELBARCODE",
                                            "Обновление остатков"};
    auto at = waited.begin();
    for (const std::string& step : steps) {
        at = std::find(at, waited.end(), step);
        ASSERT_NE(at, waited.end()) << step << " in " << ::testing::PrintToString(waited);
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdLabel = 211").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdLabel = 210").asInt64(), 3);
    EXPECT_DOUBLE_EQ(kolTek(210, 10), 8);
    EXPECT_DOUBLE_EQ(kolTek(210, 20), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Kart WHERE IdLabel = 211").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM LabelCena WHERE IdLabel = 211").asInt64(), 0);
    EXPECT_EQ(value("SELECT IdLabel FROM LabelBarCode WHERE Id = 1").asInt64(), 210);
    EXPECT_EQ(value("SELECT Status FROM Label WHERE Id = 211").asInt64(), -1);
    EXPECT_TRUE(std::filesystem::exists(u.ProtocolFile));
}

TEST_F(LabelUnionTest, AFailureMidMergeLeavesEverythingAsItWas) {
    receipt(21, 10, {{220, 3}, {221, 5}});
    receipt(22, 20, {{221, 2}});
    exec("INSERT INTO LabelCena (IdLabel, IdShop) VALUES (221, 1)");
    for (const char* failing : {"documents", "references", "stock"}) {
        const std::string before = state(220, 221);
        TLabelUnion u(*shop);
        u.StepProbe = [&](std::string_view step) {
            if (step == failing) throw std::runtime_error("сбой");
        };
        std::string message;
        EXPECT_FALSE(u.Merge({221}, {220}, message)) << failing;
        EXPECT_NE(message.find("сбой"), std::string::npos) << message;
        // The rewrite of the item's rows says so.
        EXPECT_EQ(message.find("Ошибка при попытке обновить (удалить) записи") != std::string::npos,
                  std::string_view(failing) == "documents")
            << message;
        EXPECT_EQ(state(220, 221), before) << failing;
    }
}

// The stock a merge writes over the main item's card is counted from the
// documents while the card is held: a receipt another workstation posts
// meanwhile waits for the merge, and no posting is left out of the card.
TEST_F(LabelUnionTest, APostingOnAnotherWorkstationDuringTheMergeIsNotLostFromTheStock) {
    receipt(41, 10, {{240, 3}, {241, 5}});
    TLabelUnion u(*shop);
    int tries = 0, refused = 0;
    u.StepProbe = [&](std::string_view step) {
        if (step != "card held" || tries++ > 0) return;
        if (!qx::test::CommittedElsewhere(
                db->attachment(),
                {"INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status) VALUES "
                 "(42, '02.03.2024', 1, 10, 0, 0, 1, '+', 1)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (4240, 42, 240, 4)",
                 "UPDATE Kart SET KolTek = KolTek + 4 WHERE IdLabel = 240 AND IdSection = 10"}))
            ++refused;
    };
    std::string message;
    ASSERT_TRUE(u.Merge({241}, {240}, message)) << message;
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(refused, 1);
    const double documents =
        value("SELECT SUM(Doc.Kol) FROM Doc JOIN Main ON Main.Id = Doc.IdDoc WHERE Doc.IdLabel = 240 AND "
              "Main.IdSpr1 = 10 AND Main.Status > 0")
            .asDouble();
    EXPECT_DOUBLE_EQ(kolTek(240, 10), documents);
}

TEST_F(LabelUnionTest, TheServerMergesARequestOfTheProcedureMode) {
    receipt(31, 10, {{230, 3}, {231, 5}});
    receipt(32, 20, {{231, 2}});
    TLabelUnion u(*shop);
    u.UseProcedure = true;
    std::string message;
    ASSERT_TRUE(u.Merge({231}, {230}, message)) << message;
    EXPECT_EQ(value("SELECT COUNT(*) FROM SPR_HISTORY WHERE OLDID = 231 AND NEWID = 230 AND TABLENAME = 'LABEL'").asInt64(),
              1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdLabel = 231").asInt64(), 0);
    EXPECT_DOUBLE_EQ(kolTek(230, 10), 8);
    EXPECT_DOUBLE_EQ(kolTek(230, 20), 2);
    EXPECT_EQ(value("SELECT Status FROM Label WHERE Id = 231").asInt64(), -1);
    // The same item on both sides is refused by the server too.
    EXPECT_FALSE(CommonQuery(MainConnectionName,
                             "INSERT INTO SPR_HISTORY (ID, TABLENAME, OLDID, NEWID) VALUES (999, 'LABEL', 230, 230)"));
    EXPECT_EQ(value("SELECT Status FROM Label WHERE Id = 230").asInt64(), 0);
}

}  // namespace
