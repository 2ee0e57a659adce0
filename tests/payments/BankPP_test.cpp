// Bank payment orders: their numbers, the register opened from its menu
// item, and the change of status that turns a paid order into a posted
// payment document.

#include "documents/ReestrCommandsFixture.h"

#include "payments/BankPP.h"
#include "payments/BankPPReestr.h"
#include "shell/SectionDispatcher.h"
#include "ui/base/InfoMemo.h"
#include "core/data/StrProc.h"

#include <string>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

class BankPPTest : public ReestrCommandsFixture {
protected:
    static void SetUpTestSuite() {
        ReestrCommandsFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (4, '60', 'Поставщики товаров', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (5, '51', 'Расчетный счет', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (40, 4, '40', 'Поставщик')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (50, 5, '50', 'Счет в банке')",
        };
        for (const char* s : setup) db->exec({s});
    }
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        for (const char* t : {"PlatBank", "DocAction", "Del_Main"}) exec(std::string("DELETE FROM ") + t);
        exec("SET GENERATOR MAIN TO 5000");
        user.Rights.SetText("2=,200,\r\n200=,1,2,3,4,17,18,\r\n");
    }
    void TearDown() override {
        for (Form* f : std::vector<Form*>(app().forms()))
            if (dynamic_cast<TfrmBankPPReestr*>(f)) f->free();
        CommonQuery(MainConnectionName, "DROP TRIGGER BankPP_Refuse");
        ReestrCommandsFixture::TearDown();
    }
    static void order(int Id, const std::string& NumDoc, double Summa, int Status = 0, int IdMain = 0,
                      const std::string& Prim1 = "за товар") {
        exec("INSERT INTO PlatBank (Id, NumDoc, DateDoc, IdTypePlat, IdPlat, NamePlat, IdTypePol, NameTypePol, IdPol, "
             "NamePol, Summa, Prim1, Prim2, Prim3, Status, IdMain, IDState, BatchNumber) VALUES (:Id, :N, '12.03.2024', "
             "5, 50, 'Наша фирма', 4, 'Поставщики товаров', 40, 'Поставщик', :S, :P1, '', '', :St, :M, 0, 1)",
             {{"Id", Id}, {"N", NumDoc}, {"S", Summa}, {"P1", Prim1}, {"St", Status}, {"M", IdMain}});
    }
    static int64_t count(const std::string& Sql, const TSqlParamValues& P = {}) { return value(Sql, P).asInt64(); }
    static int orderInt(int Id, const char* Column) {
        return static_cast<int>(
            value(std::string("SELECT ") + Column + " FROM PlatBank WHERE Id = :Id", {{"Id", Id}}).asInt64());
    }
    TfrmBankPPReestr* openFromMenu() {
        RegisterModuleSectionOpeners();
        const TSectionTarget t =
            ResolveSection(200, "Платежные поручения", "itemBankPlat", TSectionModules{}, TSectionLookups{});
        EXPECT_EQ(t.Opener, "itemBankPlatClick");
        EXPECT_TRUE(RunSectionOpener(t.Request));
        for (Form* f : app().forms())
            if (auto* w = dynamic_cast<TfrmBankPPReestr*>(f)) return w;
        return nullptr;
    }
};

TEST(BankPPNumbers, CountersAreNamedByYearAndEntityAndNumbersAreNeverCut) {
    const struct {
        int year, idSpr;
        const char* name;
    } names[] = {{2024, 0, "NDOC_PLATBANK_2024"}, {2025, 0, "NDOC_PLATBANK_2025"}, {2024, 12, "NDOC_PLATBANK_2024_12"}};
    for (const auto& n : names) EXPECT_EQ(BankPPCounterName(n.year, n.idSpr), n.name);
    const struct {
        long long value;
        const char* number;
    } numbers[] = {{1, "000001"}, {999999, "999999"}, {1000000, "1000000"}, {12345678, "12345678"}};
    for (const auto& n : numbers) EXPECT_EQ(BankPPNumber(n.value), n.number);
}

TEST(BankPPTexts, StatusesAndStatesHaveTheirTexts) {
    EXPECT_EQ(BankPPStatusText(std::nullopt), "");
    EXPECT_EQ(BankPPStatusText(0), "Черновик");
    EXPECT_EQ(BankPPStatusText(1), "Оплачен");
    EXPECT_EQ(BankPPStatusText(2), "Оплачен");
    const char* states[] = {"Создан", "Подписан", "Выгружен", "Проведен", "Не определено"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(BankPPStateText(i), states[i]);
    EXPECT_EQ(BankPPStateText(std::nullopt), "");
}

TEST(BankPPTexts, APurposeOf250CharactersSplitsIntoTwoNotesOf100) {
    const std::string p1(100, 'a'), p2(100, 'b'), p3(48, 'c');
    const TBankPPPrim p = SplitBankPPPrim(p1, p2, p3);
    EXPECT_EQ(p.Prim, p1);
    EXPECT_EQ(p.SystemPrim, " " + std::string(99, 'b'));
}

TEST_F(BankPPTest, CountersRunPerYearAndPassAMillion) {
    CommonQuery(MainConnectionName, "DROP GENERATOR NDOC_PLATBANK_2024");
    CommonQuery(MainConnectionName, "DROP GENERATOR NDOC_PLATBANK_2025");
    EXPECT_EQ(BankPPNextNumber(*shop, date(2024, 3, 1), 0), "000001");
    EXPECT_EQ(BankPPNextNumber(*shop, date(2024, 5, 1), 0), "000002");
    EXPECT_EQ(BankPPNextNumber(*shop, date(2025, 1, 9), 0), "000001");
    exec("SET GENERATOR NDOC_PLATBANK_2025 TO 999998");
    EXPECT_EQ(BankPPNextNumber(*shop, date(2025, 1, 9), 0), "999999");
    EXPECT_EQ(BankPPNextNumber(*shop, date(2025, 1, 9), 0), "1000000");
}

// From the menu: three marked orders, one of them paid already; the marked
// ones are chosen, two become posted payment documents.
TEST_F(BankPPTest, TheRegisterChangesTheMarkedOrdersToPaid) {
    order(1, "000001", 100);
    order(2, "000002", 200.50);
    order(3, "000003", 0, 1, 0);
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(w->caption(), "Реестр платежных поручений. ");
    EXPECT_EQ(w->qPlatBank.recordCount(), 3);
    for (int id : {1, 2, 3}) w->SetMark(id, true);
    EXPECT_EQ(w->Marked.size(), 3u);
    EXPECT_EQ(w->MarkedSum(), Currency::fromDouble(300.50));
    w->SetMark(2, false);
    EXPECT_EQ(w->MarkedSum(), Currency::fromDouble(100));
    w->SetMark(2, true);
    // A second opening brings the same window.
    EXPECT_EQ(openFromMenu(), w);
    ASSERT_TRUE(w->qPlatBank.locate("ID", qx::db::Value(1)));
    answer = 2;  // "Отмеченные"
    std::string memo, memoCaption;
    app().responder()
        .whenShown("TfrmInfoMemo")
        .action([&](Form& f) {
            memoCaption = f.caption();
            memo = dynamic_cast<TfrmInfoMemo&>(f).Memo->text();
        })
        .result(mr::Ok);
    w->itemStatusClick();
    EXPECT_EQ(memoCaption, "Ошибки при изменения статуса платежноых поручений");
    EXPECT_EQ(Trim(memo), "П/п № 000003 от 12.03.2024: Документ уже в статусе <Оплачен>");
    for (int id : {1, 2}) {
        EXPECT_EQ(orderInt(id, "Status"), 1) << id;
        const int idMain = orderInt(id, "IdMain");
        EXPECT_GT(idMain, 5000);
        EXPECT_EQ(status(idMain), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE Id = :Id AND IdType1 = 4 AND IdSpr1 = 40 AND IdType2 = 5 "
                        "AND IdSpr2 = 50 AND NameType2 = 'Расчетный счет'",
                        {{"Id", idMain}}),
                  1);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), 2);
    // The paid third keeps its mark.
    EXPECT_TRUE(w->Marked.count(3));
    EXPECT_FALSE(w->Marked.count(1));
}

TEST_F(BankPPTest, ARefusedPostingLeavesTheOrderADraftWithoutADocument) {
    order(1, "000001", 100);
    CommonQuery(MainConnectionName, "CREATE EXCEPTION BankPP_Refused 'Проведение запрещено'");
    exec("CREATE TRIGGER BankPP_Refuse FOR Main BEFORE UPDATE AS BEGIN "
         "IF (NEW.Status = 1) THEN EXCEPTION BankPP_Refused; END");
    std::vector<std::string> errors;
    const std::vector<int> changed = ChangeBankPPStatus(*shop, {1}, 1, errors);
    EXPECT_TRUE(changed.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("П/п № 000001 от 12.03.2024: ", 0), 0u) << errors[0];
    EXPECT_EQ(orderInt(1, "Status"), 0);
    EXPECT_EQ(orderInt(1, "IdMain"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), 0);
}

TEST_F(BankPPTest, BackToDraftAndPaidAgainReusesTheDocumentId) {
    order(1, "000001", 100);
    std::vector<std::string> errors;
    ChangeBankPPStatus(*shop, {1}, 1, errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    const int idMain = orderInt(1, "IdMain");
    ChangeBankPPStatus(*shop, {1}, 0, errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(orderInt(1, "Status"), 0);
    EXPECT_EQ(orderInt(1, "IdMain"), idMain);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), 0);
    ChangeBankPPStatus(*shop, {1}, 1, errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(orderInt(1, "IdMain"), idMain);
    EXPECT_EQ(status(idMain), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE TableName = 'PLATBANK' AND IdAction = 18"), 2);
}

TEST_F(BankPPTest, OnlyDraftsAreDeletedAndAMissingOrderIsListed) {
    order(1, "000001", 100);
    order(2, "000002", 50, 1);
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->qPlatBank.locate("ID", qx::db::Value(2)));
    boxes.clear();
    w->navBtnDelete();
    EXPECT_EQ(boxes, std::vector<std::string>{"Удалять можно только документ со статусом <Черновик>"});
    ASSERT_TRUE(w->qPlatBank.locate("ID", qx::db::Value(1)));
    boxes.clear();
    w->itemPlatByDocClick();
    EXPECT_EQ(boxes, std::vector<std::string>{"Данный режим предназначен для документов со статусом <Оплачен>"});
    answer = 1;
    w->navBtnDelete();
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatBank"), 1);
    std::vector<std::string> errors;
    ChangeBankPPStatus(*shop, {1}, 1, errors);
    EXPECT_EQ(errors, std::vector<std::string>{"П/п №  от 30.12.1899: Документ не найден в базе данных  (Возможно "
                                               "удален с другой рабочей станции)"});
}

} // namespace
