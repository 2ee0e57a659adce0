// Bank payment orders: their numbers, the register opened from its menu
// item, and the change of status that turns a paid order into a posted
// payment document.

#include "documents/ReestrCommandsFixture.h"

#include "payments/BankPP.h"
#include "goods/ShopSprPanelCode.h"
#include "payments/BankPPKart.h"
#include "platform/db/FieldReaders.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csMaskEdit.h"
#include "payments/BankPPReestr.h"
#include "shell/SectionDispatcher.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/ProgressFormU.h"
#include "core/data/StrProc.h"
#include "core/data/CommonUtil.h"
#include "platform/ui/Containers.h"
#include <set>
#include "ui/grids/qxDbGrid.h"
#include "documents/ReestrNavigator.h"
#include "documents/FrmReestrSearch.h"
#include "core/data/ReportVariables.h"
#include "ui/grids/SprControl.h"
#include "support/PopupClick.h"
#include "support/UsersGridLayouts.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"


#include <algorithm>
#include <tuple>
#include <optional>
#include <string>
#include <vector>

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
        // The registers are taken first: freeing one frees the windows it owns.
        std::vector<Form*> registers;
        for (Form* f : app().forms())
            if (dynamic_cast<TfrmBankPPReestr*>(f)) registers.push_back(f);
        for (Form* f : registers) f->free();
        CommonQuery(MainConnectionName, "DROP TRIGGER BankPP_Refuse");
        ReestrCommandsFixture::TearDown();
    }
    static void order(int Id, const std::string& NumDoc, double Summa, int Status = 0, int IdMain = 0,
                      const std::string& Prim1 = "за товар") {
        exec("INSERT INTO PlatBank (Id, NumDoc, DateDoc, IdTypePlat, IdPlat, NamePlat, IdTypePol, NameTypePol, IdPol, "
             "NamePol, Summa, Prim1, Prim2, Prim3, Status, IdMain, IDState, BatchNumber) VALUES (:Id, :N, '12.03.2024', "
             "5, 50, 'Наша фирма', 4, 'Поставщики товаров', 40, 'Поставщик', :S, :P1, '', '', :St, :M, 0, 1)",
             {{"Id", Id}, {"N", NumDoc}, {"S", Summa}, {"P1", Prim1}, {"St", Status}, {"M", IdMain}});
        // The register takes new ids from the generator, as the program's own
        // rows do: it must stand past the ids written here by hand.
        const int64_t at = value("SELECT GEN_ID(PlatBank, 0) FROM RDB$DATABASE").asInt64();
        if (at < Id) value("SELECT GEN_ID(PlatBank, " + std::to_string(Id - at) + ") FROM RDB$DATABASE");
    }
    static int64_t count(const std::string& Sql, const TSqlParamValues& P = {}) { return value(Sql, P).asInt64(); }
    // The order's card: the kind of payment chosen, the sum typed, OK
    // pressed; whether the card stayed open.
    bool typeSumAndOk(TfrmBankPP& k, const char* Sum) {
        k.cmbKindPlat->selectByUser(0);
        k.setActiveControl(k.edtSumma);
        k.typeText(Sum);
        boxes.clear();
        k.BtnOk1Click();
        return k.modalResult() != mr::Ok;
    }
    // The user field "Особые отметки" (DOPNOTE) of the orders, in the
    // additional-information register 7, shown in the register's list.
    static void noteField(bool Required) {
        if (count("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'PLATBANK' AND "
                  "RDB$FIELD_NAME = 'DOPNOTE'") == 0)
            exec("ALTER TABLE PlatBank ADD DOPNOTE VARCHAR(40)");
        exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN'");
        exec("DELETE FROM ReestrListFields");
        exec("INSERT INTO ReestrListFields (Id, Name, TypeDoc, Status) VALUES (7, 'Платежные поручения', 6, 0)");
        exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
             "IsVisible, Status, Nomer, ShowInReestr, WidthInReestr, Is_Always) VALUES (903, 'MAIN', 7, 'DOPNOTE', "
             "'Особые отметки', 0, '40', 1, 0, 1, 1, 90, :Required)",
             {{"Required", Required ? 1 : 0}});
    }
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

// Under the list the current order's whole purpose; the search by a
// fragment finds an order by the payee's name or a purpose line.
TEST_F(BankPPTest, ThePurposeIsShownAndAFragmentFindsItsOrder) {
    order(1, "000001", 100);
    order(2, "000002", 200);
    order(3, "000003", 300);
    exec("UPDATE PlatBank SET Prim1 = 'Оплата ', Prim2 = 'по счету ', Prim3 = '17' WHERE Id = 2");
    exec("UPDATE PlatBank SET NamePol = 'ООО Дальний склад' WHERE Id = 3");
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->qPlatBank.locate("ID", qx::db::Value(2)));
    EXPECT_EQ(w->edtPrim->text(), "Оплата по счету 17");
    // The search goes down from the order after the current one.
    for (const auto& [fragment, id] : {std::pair{"дальний", 3}, {"счету 1", 2}}) {
        ASSERT_TRUE(w->qPlatBank.locate("ID", qx::db::Value(1)));
        w->setActiveControl(w->grd);
        EXPECT_TRUE(qx::ui::test::clickPopupItem(*w->ppp, [](const qx::ui::MenuItem& item) {
            return item.caption() == "Поиск по фрагменту";
        }));
        EXPECT_TRUE(w->lblContextSearch->visible());
        ASSERT_EQ(w->activeControl(), w->edtContextSearch);
        w->typeText(fragment);
        w->pressKey(qx::ui::vk::Return);
        EXPECT_EQ(w->CurrentId(), id) << fragment;
        w->pressKey(qx::ui::vk::Tab);
        EXPECT_FALSE(w->lblContextSearch->visible());
    }
}

// Space in the list marks the current order and moves on; the panel under
// the list counts the marked orders and sums them; Space again unmarks.
TEST_F(BankPPTest, SpaceMarksTheOrdersAndThePanelSumsThem) {
    order(1, "000001", 100);
    order(2, "000002", 200.50);
    order(3, "000003", 0);
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->qPlatBank.locate("ID", qx::db::Value(1)));
    w->setActiveControl(w->grd);
    for (int i = 0; i < 3; ++i) w->pressKey(qx::ui::vk::Space);
    EXPECT_EQ(w->Marked, (std::set<int>{1, 2, 3}));
    EXPECT_TRUE(w->pnlInsert->visible());
    EXPECT_EQ(w->pnlInsert->caption(), "Отмечено документов: 3 на сумму: " + FormatMoney(Currency::fromDouble(300.50)));
    ASSERT_TRUE(w->qPlatBank.locate("ID", qx::db::Value(2)));
    w->pressKey(qx::ui::vk::Space);
    EXPECT_EQ(w->MarkedSum(), Currency::fromDouble(100));
    EXPECT_EQ(w->pnlInsert->caption(), "Отмечено документов: 2 на сумму: " + FormatMoney(Currency::fromDouble(100)));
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

// The card from the register's Insert: OK runs its checks in order, each
// stopping at its control, until the order is complete; then the row is
// written and only then logged.
// A purpose line its formula makes longer than its column is told and cut.
TEST_F(BankPPTest, APurposeLineLongerThanItsColumnIsCut) {
    exec("UPDATE Type_oper SET Type_spr = 0, IdSpr = 50, CorrOper = ',4,' WHERE Id = 5");
    shop->IDOPERS = ",5,";
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    std::string told, kept;
    app().responder().whenShown("TfrmBankPP").action([&](Form& f) {
        auto& k = dynamic_cast<TfrmBankPP&>(f);
        boxes.clear();
        k.edtSumma->setText("150");
        k.pnlPrim[0]->SetCodeText(std::string(96, 'x') + "[S]");
        k.pnlPrimAfterUserSetCode(0);
        told = boxes.empty() ? "" : boxes.back();
        kept = k.pnlPrim[0]->CodeText();
        f.setModalResult(mr::Cancel);
    });
    w->navBtnInsert();
    EXPECT_EQ(told, "Длина строки не может быть больше 100");
    EXPECT_EQ(kept, std::string(96, 'x') + "150.");
}

TEST_F(BankPPTest, TheCardChecksTheNewOrderInOrderAndLogsItOnceWritten) {
    exec("UPDATE Type_oper SET Type_spr = 0, IdSpr = 50, CorrOper = ',4,' WHERE Id = 5");
    exec("UPDATE Type_oper SET Type_spr = 4 WHERE Id = 4");
    shop->IDOPERS = ",5,";
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Banks.size(), 1u);
    std::vector<std::pair<std::string, Control*>> stops;  // message, focused control
    std::vector<Control*> focus;
    bool batchZero = false;
    auto ok = [&](Form& f) {
        auto& k = dynamic_cast<TfrmBankPP&>(f);
        boxes.clear();
        k.BtnOk1Click();
        stops.push_back({boxes.empty() ? "" : boxes.back(), f.activeControl()});
    };
    app().responder().whenShown("TfrmBankPP").action([&](Form& f) {
        auto& k = dynamic_cast<TfrmBankPP&>(f);
        EXPECT_EQ(k.Mode(), 1);
        EXPECT_EQ(f.caption(), "Ввод нового платежного поручения");
        batchZero = qx::db::intOf(w->qPlatBank, "BATCHNUMBER") == 0;
        EXPECT_FALSE(k.pnlAnalit->visible());  // the bank object has no reference of its own
        focus = {k.edtNumDoc, k.cmbKontragent, k.pnlKontragent->CodeEdit(), k.edtSumma};
        ok(f);
        // Ctrl+N numbers it by the bank object's counter of its second register.
        f.pressKey(KeyCode('N'), shift::Ctrl);
        EXPECT_EQ(k.edtNumDoc->text(), "000001");
        k.edtNumDoc->setText("");
        f.typeText("000007");
        ok(f);
        k.cmbKontragent->selectByUser(k.cmbKontragent->indexOf("Поставщики товаров"));
        ok(f);
        f.setActiveControl(k.pnlKontragent->CodeEdit());
        f.typeText("40");
        f.pressKey(vk::Tab);
        ok(f);
        f.setActiveControl(k.edtSumma);
        f.typeText("1180");
        EXPECT_NE(k.lblSumma->caption().find("Одна тысяча сто восемьдесят"), std::string::npos) << k.lblSumma->caption();
        // The requisites of a tax payment on the second page, Ctrl+F3 there and back.
        f.pressKey(vk::F3, shift::Ctrl);
        EXPECT_EQ(k.pgc->activePage(), k.tsTax);
        f.setActiveControl(k.DBEdit1);
        f.typeText("18210102010011000110");
        k.dbcmbCodePlat->selectByUser(k.dbcmbCodePlat->indexOf("ТП"));
        f.pressKey(vk::F3, shift::Ctrl);
        EXPECT_EQ(k.pgc->activePage(), k.tsMain);
        f.setActiveControl(k.pnlPrim[0]->CodeEdit());
        k.btnNds18->click();
        EXPECT_EQ(k.pnlPrim[0]->CodeText(), " В т.ч. НДС 18% 180.00");
        ok(f);
        EXPECT_EQ(f.modalResult(), mr::Ok);
        if (f.modalResult() != mr::Ok) f.setModalResult(mr::Cancel);
    });
    w->navBtnInsert();
    EXPECT_TRUE(batchZero);
    const std::vector<std::string> expected = {"Укажите номер документа", "Укажите объект учета получателя",
                                               "Укажите код получателя", "Укажите сумму платежа", ""};
    ASSERT_EQ(stops.size(), expected.size());
    ASSERT_EQ(focus.size(), expected.size() - 1);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(stops[i].first, expected[i]) << i;
        if (i < focus.size()) {
            EXPECT_EQ(stops[i].second, focus[i]) << i;
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatBank WHERE NumDoc = '000007' AND IdTypePlat = 5 AND IdPlat = 50 "
                    "AND NamePlat = 'Счет в банке' AND IdTypePol = 4 AND IdPol = 40 AND NamePol = 'Поставщик' "
                    "AND Summa = 1180 AND Status = 0 AND KindPlat = 'Почтой' AND BatchNumber = 0 "
                    "AND CodeBK = '18210102010011000110' AND CodePlat = 'ТП' AND SrokOpl IS NOT NULL"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE TableName = 'PLATBANK' AND IdAction = 2"), 1);
    EXPECT_EQ(w->LastPayee, 4);
}

// A database that refuses the row: the card stays open and nothing is logged;
// a paid order is not edited; viewing offers no OK.
TEST_F(BankPPTest, ARefusedWriteIsNotLoggedAndPaidOrdersAreOnlyViewed) {
    exec("UPDATE Type_oper SET Type_spr = 0, IdSpr = 50, CorrOper = ',4,' WHERE Id = 5");
    exec("UPDATE Type_oper SET Type_spr = 0, IdSpr = 40 WHERE Id = 4");
    shop->IDOPERS = ",5,";
    order(1, "000001", 100);
    order(2, "000002", 50, 1);
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    CommonQuery(MainConnectionName, "CREATE EXCEPTION BankPP_NoWrite 'Запись запрещена'");
    exec("CREATE TRIGGER BankPP_Refuse FOR PlatBank BEFORE UPDATE AS BEGIN EXCEPTION BankPP_NoWrite; END");
    ASSERT_TRUE(w->qPlatBank.locate("ID", qx::db::Value(1)));
    bool stayedOpen = false;
    app().responder().whenShown("TfrmBankPP").action([&](Form& f) {
        auto& k = dynamic_cast<TfrmBankPP&>(f);
        EXPECT_EQ(k.Mode(), 2);
        stayedOpen = typeSumAndOk(k, "250");
        EXPECT_EQ(boxes.size(), 1u);
        if (!boxes.empty()) {
            EXPECT_EQ(boxes.back().rfind("Ошибка при записи данных: <", 0), 0u) << boxes.back();
        }
        f.setModalResult(mr::Cancel);
    });
    w->navBtnEdit();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE TableName = 'PLATBANK'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatBank WHERE Id = 1 AND Summa = 100"), 1);

    ASSERT_TRUE(w->qPlatBank.locate("ID", qx::db::Value(2)));
    boxes.clear();
    w->navBtnEdit();
    EXPECT_EQ(boxes, std::vector<std::string>{"Редактировать можно только документ со статусом <Черновик>"});
    bool okHidden = false;
    app().responder().whenShown("TfrmBankPP").action([&](Form& f) {
        auto& k = dynamic_cast<TfrmBankPP&>(f);
        okHidden = k.Mode() == 0 && !k.BtnOk1->visible() && k.OkButton.get() == k.BtnCancel1;
        f.setModalResult(mr::Cancel);
    });
    w->miViewClick();
    EXPECT_TRUE(okHidden);
}

// The user fields of the setting IDREESTRFIELDS show on the card and are
// written with the order.
TEST_F(BankPPTest, TheUserFieldsOfTheOrdersAreEditedOnTheCard) {
    exec("UPDATE Type_oper SET Type_spr = 0, IdSpr = 50, CorrOper = ',4,' WHERE Id = 5");
    exec("UPDATE Type_oper SET Type_spr = 0, IdSpr = 40 WHERE Id = 4");
    noteField(false);
    shop->IDOPERS = ",5,";
    shop->IDREESTRFIELDS = 7;
    order(1, "000001", 100);
    exec("UPDATE PlatBank SET DOPNOTE = 'было', KindPlat = 'Почтой' WHERE Id = 1");
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    // The register's columns: the user field first, then the order's own.
    std::vector<std::tuple<std::string, std::string, int>> columns;
    for (int i = 0; i < w->grd->ColumnCount(); ++i) {
        const qx::ui::GridColumn* c = w->grd->Columns(i);
        EXPECT_EQ(c->titleAlignment(), qx::ui::Alignment::Center) << c->fieldName();
        if (i < 4 || c->fieldName() == "BIKPOL" || c->fieldName() == "PRIM3")
            columns.emplace_back(c->fieldName(), c->caption(), c->width());
    }
    EXPECT_EQ(columns, (std::vector<std::tuple<std::string, std::string, int>>{{"DOPNOTE", "Особые отметки", 90},
                                                                               {"ID", " ", 40},
                                                                               {"NUMDOC", "№ док-та", 50},
                                                                               {"DATEDOC", "Дата док-та", 70},
                                                                               {"BIKPOL", "БИК получателя", 90},
                                                                               {"PRIM3", "Примечание 3 строка", 100}}));
    EXPECT_EQ(w->grd->ColumnCount(), 25);
    ASSERT_TRUE(w->qPlatBank.locate("ID", qx::db::Value(1)));
    std::string shown;
    app().responder().whenShown("TfrmBankPP").action([&](Form& f) {
        auto& k = dynamic_cast<TfrmBankPP&>(f);
        auto* e = k.sbFields ? dynamic_cast<Control*>(k.sbFields->findComponent("E_DOPNOTE")) : nullptr;
        ASSERT_NE(e, nullptr);
        shown = e->text();
        e->setText("срочно");
        boxes.clear();
        k.BtnOk1Click();
        EXPECT_EQ(f.modalResult(), mr::Ok) << (boxes.empty() ? "" : boxes.back());
        if (f.modalResult() != mr::Ok) f.setModalResult(mr::Cancel);
    });
    w->navBtnEdit();
    EXPECT_EQ(shown, "было");
    EXPECT_EQ(value("SELECT DOPNOTE FROM PlatBank WHERE Id = 1").asString(), "срочно");
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE TableName = 'PLATBANK' AND IdAction = 1"), 1);
    shop->IDREESTRFIELDS = 0;
}

// The budget fields of the first page are those of the second: typed on
// either page they show on the other and Ctrl+N in them numbers the order.
// Enter from the last field reaches OK, Enter on OK of the first page goes
// on to the second page, and OK there saves.
TEST_F(BankPPTest, BudgetFieldsAreTypedOnEitherPageAndEnterOnOkGoesToTheSecond) {
    exec("UPDATE Type_oper SET Type_spr = 0, IdSpr = 50, CorrOper = ',4,' WHERE Id = 5");
    exec("UPDATE Type_oper SET Type_spr = 0, IdSpr = 40 WHERE Id = 4");
    shop->IDOPERS = ",5,";
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    bool savedFromFirstPage = true;
    app().responder().whenShown("TfrmBankPP").action([&](Form& f) {
        auto& k = dynamic_cast<TfrmBankPP&>(f);
        boxes.clear();
        f.setActiveControl(k.edtCodeBK);
        f.typeText("18210102010011000110");
        EXPECT_EQ(k.DBEdit1->text(), "18210102010011000110");
        f.pressKey(KeyCode('N'), shift::Ctrl);
        EXPECT_FALSE(k.edtNumDoc->text().empty());
        EXPECT_EQ(k.edtCodeBK->text(), "18210102010011000110");
        f.setActiveControl(k.edtnalperiod);
        f.typeText("МС.03.2024");
        EXPECT_EQ(k.dbcmbNalPeriod->text(), "МС.03.2024");
        f.setActiveControl(k.edtDateDocForPlat);
        f.typeText("01.03.2024");
        f.pressKey(vk::Tab);
        EXPECT_EQ(k.EditDate1->text(), "01.03.2024");
        f.pressKey(vk::F3, shift::Ctrl);
        k.dbcmbCodePlat->selectByUser(k.dbcmbCodePlat->indexOf("ТП"));
        f.setActiveControl(k.DBEdit2);
        f.typeText("45382000");
        k.csDBLookupCombobox1->selectByUser(k.csDBLookupCombobox1->indexOf("Поставщики товаров"));
        f.pressKey(vk::F3, shift::Ctrl);
        EXPECT_EQ(k.edtCodePlat->text(), "ТП");
        EXPECT_EQ(k.edtOkato->text(), "45382000");
        EXPECT_EQ(k.cmbKontragent->text(), "Поставщики товаров");
        f.setActiveControl(k.edtSumma);
        f.typeText("500");
        f.setActiveControl(k.edtCodeTypePlat);
        f.pressKey(vk::Return);
        EXPECT_EQ(f.activeControl(), k.BtnOk1);
        f.pressKey(vk::Return);
        savedFromFirstPage = f.modalResult() == mr::Ok;
        EXPECT_EQ(k.pgc->activePage(), k.tsTax);
        EXPECT_EQ(f.activeControl(), k.DBEdit1);
        f.setActiveControl(k.BtnOk1);
        f.pressKey(vk::Return);
        EXPECT_EQ(f.modalResult(), mr::Ok) << (boxes.empty() ? "" : boxes.back());
        if (f.modalResult() != mr::Ok) f.setModalResult(mr::Cancel);
    });
    w->navBtnInsert();
    EXPECT_FALSE(savedFromFirstPage);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatBank WHERE CodeBK = '18210102010011000110' AND okato = '45382000' "
                    "AND CodePlat = 'ТП' AND NalPeriod = 'МС.03.2024' AND DateDocForPlat = '01.03.2024' "
                    "AND NumDoc <> '' AND Summa = 500 AND IdTypePol = 4 AND IdPol = 40"),
              1);
}

// With user fields: the card's own fields and their labels are there for
// the scripts; a required field left empty brings its page to the front;
// and a payer that numbers its orders itself numbers an order whose number
// the write-data script took away.
TEST_F(BankPPTest, UserFieldScriptsSeeTheCardAndTheSaveNumbersAnOrderLeftWithout) {
    exec("UPDATE Type_oper SET Type_spr = 0, IdSpr = 50, CorrOper = ',4,', MakeN2 = 1 WHERE Id = 5");
    exec("UPDATE Type_oper SET Type_spr = 0, IdSpr = 40 WHERE Id = 4");
    noteField(true);
    shop->IDOPERS = ",5,";
    shop->IDREESTRFIELDS = 7;
    // A number the counter does not give whatever ran before in this suite.
    order(1, "777777", 100);
    exec("UPDATE PlatBank SET DOPNOTE = '', KindPlat = 'Почтой' WHERE Id = 1");
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->qPlatBank.locate("ID", qx::db::Value(1)));
    std::vector<std::string> labels;
    std::string refused;
    bool firstPage = false, fieldFocused = false;
    app().responder().whenShown("TfrmBankPP").action([&](Form& f) {
        auto& k = dynamic_cast<TfrmBankPP&>(f);
        ASSERT_NE(k.Controls, nullptr);
        for (const char* name : {"L_NUMDOC", "L_IDPLAT", "L_INNPOL", "L_CODEBK"}) {
            Control* l = k.Controls->HostControls.ControlOf(name);
            labels.push_back(l ? l->name() : "");
        }
        EXPECT_EQ(k.Controls->HostControls.ControlOf("CODEBK"), k.edtCodeBK);
        auto* e = dynamic_cast<Control*>(k.sbFields->findComponent("E_DOPNOTE"));
        ASSERT_NE(e, nullptr);
        f.pressKey(vk::F3, shift::Ctrl);
        f.setActiveControl(k.BtnOk1);
        boxes.clear();
        f.pressKey(vk::Return);
        refused = boxes.empty() ? "" : boxes.back();
        firstPage = k.pgc->activePage() == k.tsMain;
        fieldFocused = f.activeControl() == e;
        f.typeText("срочно");
        k.Controls->WriteDataScript = PrepareChangeScript("NUMDOC.TEXT := '';");
        boxes.clear();
        k.BtnOk1Click();
        EXPECT_EQ(f.modalResult(), mr::Ok) << (boxes.empty() ? "" : boxes.back());
        if (f.modalResult() != mr::Ok) f.setModalResult(mr::Cancel);
    });
    w->navBtnEdit();
    shop->IDREESTRFIELDS = 0;
    EXPECT_EQ(labels, (std::vector<std::string>{"Label1", "Label4", "Label12", "Label24"}));
    EXPECT_EQ(refused, "Параметр <Особые отметки> обязателен для заполнения");
    EXPECT_TRUE(firstPage);
    EXPECT_TRUE(fieldFocused);
    const std::string number = value("SELECT NumDoc FROM PlatBank WHERE Id = 1").asString();
    EXPECT_FALSE(number.empty());
    EXPECT_NE(number, "777777");
    EXPECT_EQ(value("SELECT DOPNOTE FROM PlatBank WHERE Id = 1").asString(), "срочно");
}

// With the accounts register on, the bank requisites come from the first
// account of the object: none for the bank object empties them, the
// payee's account fills its side.
TEST_F(BankPPTest, BankRequisitesComeFromTheAccountsOfTheObjects) {
    exec("UPDATE Type_oper SET Type_spr = 0, IdSpr = 50, CorrOper = ',4,' WHERE Id = 5");
    exec("UPDATE Type_oper SET Type_spr = 0, IdSpr = 40 WHERE Id = 4");
    exec("DELETE FROM spraccount");
    exec("INSERT INTO spraccount (Id, idTypeOper, BIK, K_ACCOUNT, R_ACCOUNT, BankName) "
         "VALUES (1, 4, '044525225', '30101810400000000225', '40702810900000000001', 'Банк поставщика')");
    shop->IDOPERS = ",5,";
    TPayOrderSettings& settings = shop->Service<TPayOrderSettings>();
    settings.isUseSprAccount = true;
    order(1, "000001", 100);
    exec("UPDATE PlatBank SET BikPlat = '000000001', BankPlat = 'Старый банк' WHERE Id = 1");
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->qPlatBank.locate("ID", qx::db::Value(1)));
    std::vector<std::string> payer, payee;
    app().responder().whenShown("TfrmBankPP").action([&](Form& f) {
        auto& k = dynamic_cast<TfrmBankPP&>(f);
        for (int i = 2; i < 6; ++i) {
            payer.push_back(k.Requisites[0][i]->text());
            payee.push_back(k.Requisites[1][i]->text());
        }
        f.setModalResult(mr::Cancel);
    });
    w->navBtnEdit();
    settings.isUseSprAccount = false;
    EXPECT_EQ(payer, (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(payee, (std::vector<std::string>{"044525225", "40702810900000000001", "30101810400000000225",
                                               "Банк поставщика"}));
    // Cancelled: the order keeps what it had.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatBank WHERE Id = 1 AND BikPlat = '000000001'"), 1);
}

// A copy of a paid order is a new draft with every column of its source
// but its number, its state and its payment document.
TEST_F(BankPPTest, ACopyIsANewDraftWithoutThePaymentDocument) {
    exec("UPDATE Type_oper SET Type_spr = 0, IdSpr = 50, CorrOper = ',4,' WHERE Id = 5");
    exec("UPDATE Type_oper SET Type_spr = 0, IdSpr = 40 WHERE Id = 4");
    shop->IDOPERS = ",5,";
    order(1, "000001", 250, 1, 77, "за услуги");
    exec("UPDATE PlatBank SET KindPlat = 'Электронно' WHERE Id = 1");
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->qPlatBank.locate("ID", qx::db::Value(1)));
    std::string number = "?";
    app().responder().whenShown("TfrmBankPP").action([&](Form& f) {
        auto& k = dynamic_cast<TfrmBankPP&>(f);
        EXPECT_EQ(k.Mode(), 1);
        number = k.edtNumDoc->text();
        f.typeText("000002");
        boxes.clear();
        k.BtnOk1Click();
        EXPECT_EQ(f.modalResult(), mr::Ok) << (boxes.empty() ? "" : boxes.back());
        if (f.modalResult() != mr::Ok) f.setModalResult(mr::Cancel);
    });
    w->itemCopyClick();
    EXPECT_EQ(number, "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatBank WHERE Id <> 1 AND NumDoc = '000002' AND Status = 0 AND IdMain = 0 "
                    "AND Summa = 250 AND Prim1 = 'за услуги' AND KindPlat = 'Электронно' AND BatchNumber = 0"),
              1);
    EXPECT_EQ(orderInt(1, "IdMain"), 77);
}


TEST(BankPPPurpose, BracketFormulasAreArithmeticOnly) {
    const struct {
        const char* line;
        const char* sum;
        std::optional<std::string> result;
    } cases[] = {
        {"В т.ч. НДС [S*18/118]", "1180", "В т.ч. НДС 180.00"},
        {"половина [S/2], четверть [s / 4]", "100", "половина 50.00, четверть 25.00"},
        {"[(S-100)*2]", "150,50", "101.00"},
        {"без формул", "100", "без формул"},
        {"[] пусто", "100", "[] пусто"},
        {"[SqlSelect('x')]", "100", std::nullopt},
        {"[S/0]", "100", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ApplyBankPPFormulas(c.line, c.sum), c.result) << c.line;
}

TEST(BankPPPurpose, VatSentencesTakeTheTaxOutOfTheSum) {
    EXPECT_EQ(BankPPVatText(0, 1100), "Без НДС");
    EXPECT_EQ(BankPPVatText(10, 1100), "В т.ч. НДС 10% 100.00");
    EXPECT_EQ(BankPPVatText(18, 150), "В т.ч. НДС 18% 22.88");
}

TEST(BankPPPurpose, APhraseOverflowsIntoTheNextLineAndStopsWhenAllAreFull) {
    const int widths[3] = {20, 20, 20};
    std::string lines[3] = {"оплата за товар", "", ""};
    EXPECT_EQ(AddBankPPPrimText(lines, widths, 0, "НДС 18%"), 1);
    EXPECT_EQ(lines[0], "оплата за товар");
    EXPECT_EQ(lines[1], " НДС 18%");
    std::string full[3] = {std::string(20, 'a'), std::string(20, 'b'), std::string(20, 'c')};
    EXPECT_EQ(AddBankPPPrimText(full, widths, 0, "Без НДС"), 1);
    EXPECT_EQ(full[1], std::string(20, 'b'));
    EXPECT_EQ(AddBankPPPrimText(full, widths, 2, "Без НДС"), 2);
    EXPECT_EQ(full[2], std::string(20, 'c'));
    EXPECT_EQ(AddBankPPPrimText(full, widths, -1, "Без НДС"), -1);
}

// The register's search: the dialog opens on the page of the list's sort
// and without the pages the orders have nothing for; a typed sum sorts the
// list by sum and lands on the first order of that sum from either side,
// and a sum between two lands on the order above it coming from above and
// on the last one below it coming from below.
TEST_F(BankPPTest, TheSearchMovesToTheOrderOfATypedSum) {
    order(1, "000001", 200);
    order(2, "000002", 150);
    order(3, "000003", 100);
    order(4, "000004", 150);
    exec("UPDATE PlatBank SET DateDoc = '15.03.2024' WHERE Id = 4");
    exec("UPDATE PlatBank SET IdTypePol = 3, NameTypePol = 'Поставщики' WHERE Id = 2");
    exec("UPDATE Type_oper SET CorrOper = ',4,3,' WHERE Id = 5");
    shop->IDOPERS = ",5,";
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    TReestrSearchPage opened{};
    std::vector<bool> shown;
    std::string payeeCaption;
    auto search = [&](int FromRow, TReestrSearchPage Page, const std::string& Typed) {
        w->qPlatBank.setRecNo(FromRow);
        app().responder().whenShown("frmReestrSearch").action([&, Page, Typed](Form& f) {
            auto& d = dynamic_cast<TfrmReestrSearch&>(f);
            opened = d.ActivePage();
            shown.clear();
            for (auto p : {TReestrSearchPage::SrokOpl, TReestrSearchPage::NSf, TReestrSearchPage::Counterpart2,
                           TReestrSearchPage::SummaV, TReestrSearchPage::Counterpart1, TReestrSearchPage::Summa})
                shown.push_back(d.PageShown(p));
            payeeCaption = d.tsKontrAgent1->caption();
            d.SetActivePage(Page);
            if (Page == TReestrSearchPage::DateDoc) {
                d.edtDateDoc->SetDate(::Variant(date(2024, 3, 15)));
            } else if (Page == TReestrSearchPage::Counterpart1) {
                const auto at = std::find(d.TypeIds.begin(), d.TypeIds.end(), std::atoi(Typed.c_str()));
                ASSERT_NE(at, d.TypeIds.end());
                d.cbType1->setItemIndex(int(at - d.TypeIds.begin()));
                d.BindSprPanel(1);
            } else {
                Edit* e = Page == TReestrSearchPage::Summa ? static_cast<Edit*>(d.edtSumma) : d.edtNDoc;
                e->setText("");
                d.setActiveControl(e);
                d.typeText(Typed);
            }
        }).result(mr::Ok);
        boxes.clear();
        w->setActiveControl(w->grd);
        EXPECT_TRUE(qx::ui::test::clickPopupItem(*w->ppp, [](const MenuItem& m) { return m.caption() == "Поиск"; }));
    };
    search(1, TReestrSearchPage::Summa, "150");
    EXPECT_EQ(opened, TReestrSearchPage::DateDoc);
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false, false, true, true}));
    EXPECT_EQ(payeeCaption, "Куда/ кому");
    EXPECT_EQ(UpperCaseRus(w->grd->GetSortFieldName()), "SUMMA");
    EXPECT_EQ(w->qPlatBank.recNo(), 2);
    EXPECT_EQ(qx::db::moneyOf(w->qPlatBank, "SUMMA"), Currency::fromDouble(150));
    EXPECT_TRUE(boxes.empty());
    // Sorted by sum (100, 150, 150, 200): the dialog opens on the sum page.
    const struct {
        int from;
        const char* sum;
        int lands;
    } walks[] = {{4, "150", 2}, {1, "150", 2}, {4, "160", 4}, {1, "160", 3}, {2, "1000", 4}, {3, "50", 1}};
    for (const auto& c : walks) {
        search(c.from, TReestrSearchPage::Summa, c.sum);
        EXPECT_EQ(opened, TReestrSearchPage::Summa);
        EXPECT_EQ(w->qPlatBank.recNo(), c.lands) << c.sum << " from " << c.from;
    }
    // The number page sorts by number; a number no order has is told and
    // the cursor stays.
    search(1, TReestrSearchPage::NDoc, "000003");
    EXPECT_EQ(w->CurrentId(), 3);
    EXPECT_EQ(UpperCaseRus(w->grd->GetSortFieldName()), "NUMDOC");
    search(2, TReestrSearchPage::NDoc, "000009");
    EXPECT_EQ(opened, TReestrSearchPage::NDoc);
    EXPECT_EQ(boxes, std::vector<std::string>{"Элемент не найден"});
    EXPECT_EQ(w->CurrentId(), 2);
    // The payee page offers the banks' correspondents; the date page.
    search(1, TReestrSearchPage::Counterpart1, "3");
    EXPECT_EQ(w->CurrentId(), 2);
    EXPECT_EQ(UpperCaseRus(w->grd->GetSortFieldName()), "NAMETYPEPOL");
    search(1, TReestrSearchPage::DateDoc, "");
    EXPECT_EQ(w->CurrentId(), 4);
    EXPECT_EQ(UpperCaseRus(w->grd->GetSortFieldName()), "DATEDOC");
    EXPECT_TRUE(boxes.empty());
}

// The list's buttons: print and export follow right 24 when print rights
// are used; print gives the grid under the window's caption; preview and
// the report hot keys get the current order, its sum in words and the
// marked orders, and a report that asks for it has the list read again;
// the grid-mode button switches the grid's mode and shows pressed outside it.
TEST_F(BankPPTest, PrintPreviewHotKeysAndGridModeOfTheList) {
    order(1, "000001", 100);
    order(2, "000002", 250.50);
    shop->UseRightsOnPrint = true;
    const struct {
        const char* rights;
        bool locked;
    } cases[] = {{"2=,200,\r\n200=,1,2,3,4,\r\n", true}, {"2=,200,\r\n200=,1,2,3,4,24,\r\n", false}};
    for (const auto& c : cases) {
        user.Rights.SetText(c.rights);
        TfrmBankPPReestr* w = openFromMenu();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->nav->Buttons(nbPrint1)->visible());
        EXPECT_EQ(w->nav->Buttons(nbPrint1)->Locked(), c.locked) << c.rights;
        EXPECT_EQ(w->nav->Buttons(nbExcel1)->Locked(), c.locked) << c.rights;
        w->free();
    }
    shop->UseRightsOnPrint = false;

    exec("INSERT INTO ListReports (Id, Parent, Name, FileName, HotKey) VALUES (1001, 10, 'Платежка', 'p.frf', 'Ctrl+F6')");
    shop->UseHotKeyOnReports = true;
    user.ReportRights.SetText(",1001,");
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> printed;
    TShopNavigator::PrintReportHook = [&](qx::report::TfrReport& r) { printed.push_back(r.Title); };
    w->nav->Buttons(nbPrint1)->click();
    TShopNavigator::PrintReportHook = nullptr;
    EXPECT_EQ(printed, std::vector<std::string>{w->caption()});

    std::vector<std::string> previews;
    bool askRefresh = false;
    w->ReportPreview = [&](int id, const std::map<std::string, std::string>& v) {
        previews.push_back(std::to_string(id) + " " + v.at("IdDoc") + " " + v.at("Sum_word") + " " +
                           ReportVariables().Get("InsertRecordList").asString());
        if (askRefresh) {
            exec("UPDATE PlatBank SET NamePol = 'Другой' WHERE Id = 2");
            ReportVariables().Set("isRefreshReestr", ::Variant(true));
        }
    };
    w->SetMark(1, true);
    ASSERT_TRUE(w->qPlatBank.locate("ID", qx::db::Value(2)));
    w->nav->Buttons(nbPreview1)->click();
    const std::string words = MoneyInWords(Currency::fromDouble(250.50));
    MenuItem* reports = nullptr;
    for (MenuItem* m : w->ppp->items().items())
        if (m->caption() == "Дополнительно") reports = m;
    ASSERT_NE(reports, nullptr);
    ASSERT_EQ(reports->items().size(), 1u);
    EXPECT_EQ(reports->items()[0]->caption(), "Платежка");
    askRefresh = true;
    reports->items()[0]->click();
    EXPECT_EQ(previews, (std::vector<std::string>{"10 2 " + words + " 1,", "1001 2 " + words + " 1,"}));
    EXPECT_EQ(Trim(qx::db::textOf(w->qPlatBank, "NAMEPOL")), "Другой");
    EXPECT_EQ(w->CurrentId(), 2);

    const bool start = w->grd->GridMode();
    EXPECT_EQ(w->nav->Buttons(nbGridMode1)->down(), !start);
    w->nav->Buttons(nbGridMode1)->click();
    EXPECT_EQ(w->grd->GridMode(), !start);
    EXPECT_EQ(w->nav->Buttons(nbGridMode1)->down(), start);
    w->nav->Buttons(nbGridMode1)->click();
    EXPECT_EQ(w->grd->GridMode(), start);
}

// Marks made by the register itself are the grid's row marks: they show
// in the row marker, a mark for an order the list does not hold goes again
// at once, and the orders the status change changed lose their row mark.
TEST_F(BankPPTest, MarksMadeByTheRegisterAreTheGridsRowMarks) {
    order(1, "000001", 100);
    order(2, "000002", 200.50);
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->qPlatBank.locate("ID", qx::db::Value(1)));
    for (int id : {1, 2, 99}) w->SetMark(id, true);
    EXPECT_TRUE(w->InsertRecord->IsMarked(1));
    EXPECT_TRUE(w->InsertRecord->IsMarked(2));
    EXPECT_FALSE(w->InsertRecord->IsMarked(99));
    EXPECT_EQ(w->Marked, (std::set<int>{1, 2}));
    EXPECT_EQ(w->CurrentId(), 1);
    EXPECT_EQ(w->InsertRecord->GetMarkIconIndex(w->qPlatBank.recNo() - 1), 1);
    EXPECT_EQ(w->pnlInsert->caption(), "Отмечено документов: 2 на сумму: " + FormatMoney(Currency::fromDouble(300.50)));
    // Space on a mark made by the register takes it away.
    w->setActiveControl(w->grd);
    w->pressKey(qx::ui::vk::Space);
    EXPECT_FALSE(w->InsertRecord->IsMarked(1));
    EXPECT_EQ(w->MarkedSum(), Currency::fromDouble(200.50));
    w->SetMark(1, true);
    ASSERT_TRUE(w->qPlatBank.locate("ID", qx::db::Value(1)));
    answer = 2;  // "Отмеченные"
    w->itemStatusClick();
    EXPECT_EQ(w->InsertRecord->GetMarkedCount(), 0);
    EXPECT_TRUE(w->Marked.empty());
    EXPECT_FALSE(w->pnlInsert->visible());
}

// Two workstations pay one order: while the other one's change is not yet
// committed, this one is told the order changed elsewhere and writes no
// payment document of its own; the order ends paid once, with one document.
TEST_F(BankPPTest, OfTwoWorkstationsPayingOneOrderTheSecondIsToldAndWritesNothing) {
    order(1, "000001", 100);
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    SecondWorkstation other(shop->Connection());
    other.connection.StartGlobalTransaction();
    std::vector<std::string> otherErrors;
    EXPECT_EQ(ChangeBankPPStatus(other.shop, {1}, 1, otherErrors), std::vector<int>{1});
    EXPECT_TRUE(otherErrors.empty()) << otherErrors[0];
    ASSERT_TRUE(w->qPlatBank.locate("ID", qx::db::Value(1)));
    EXPECT_EQ(qx::db::intOf(w->qPlatBank, "STATUS"), 0);
    std::string memo;
    app().responder()
        .whenShown("TfrmInfoMemo")
        .action([&](Form& f) {
            memo = dynamic_cast<TfrmInfoMemo&>(f).Memo->text();
            // The batch's progress has gone before its errors are listed.
            for (Form* p : app().forms()) EXPECT_EQ(dynamic_cast<TfrmProgress*>(p), nullptr);
        })
        .result(mr::Ok);
    w->setActiveControl(w->grd);
    EXPECT_TRUE(qx::ui::test::clickPopupItem(*w->ppp, [](const MenuItem& m) { return m.caption() == "Изменить статус"; }));
    EXPECT_EQ(Trim(memo), "П/п № 000001 от 12.03.2024: Статус документа изменен на другой рабочей станции");
    other.connection.CommitGlobalTransaction();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), 1);
    EXPECT_EQ(orderInt(1, "Status"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE Id = :Id AND Status = 1", {{"Id", orderInt(1, "IdMain")}}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE TableName = 'PLATBANK' AND IdAction = 18"), 0);
    // Read again, the list shows it paid.
    w->Refresh();
    EXPECT_EQ(qx::db::intOf(w->qPlatBank, "STATUS"), 1);
}

// An order paid on another workstation while its card is open here: the
// card's change is refused, and the paid order keeps the sum its payment
// document was made of.
TEST_F(BankPPTest, ADraftPaidElsewhereWhileItsCardIsOpenIsNotWrittenOver) {
    exec("UPDATE Type_oper SET Type_spr = 0, IdSpr = 50, CorrOper = ',4,' WHERE Id = 5");
    exec("UPDATE Type_oper SET Type_spr = 0, IdSpr = 40 WHERE Id = 4");
    shop->IDOPERS = ",5,";
    order(1, "000001", 100);
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->qPlatBank.locate("ID", qx::db::Value(1)));
    bool stayedOpen = false;
    app().responder().whenShown("TfrmBankPP").action([&](Form& f) {
        auto& k = dynamic_cast<TfrmBankPP&>(f);
        SecondWorkstation other(shop->Connection());
        std::vector<std::string> otherErrors;
        EXPECT_EQ(ChangeBankPPStatus(other.shop, {1}, 1, otherErrors), std::vector<int>{1});
        stayedOpen = typeSumAndOk(k, "250");
        EXPECT_EQ(boxes, std::vector<std::string>{
                             "Ошибка при записи данных: <Статус документа изменен на другой рабочей станции>"});
        f.setModalResult(mr::Cancel);
    });
    w->navBtnEdit();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlatBank WHERE Id = 1 AND Summa = 100 AND Status = 1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE Id = :Id AND Summa = 100", {{"Id", orderInt(1, "IdMain")}}), 1);
}

// With the users' own layouts on, a column a user widened comes back with
// the next window for that user, also when another user had the window in
// between; the other user gets the register's own width.
TEST_F(BankPPTest, EachUserGetsBackTheColumnWidthsHeLeft) {
    order(1, "000001", 100);
    EXPECT_FALSE(TqxDBGrid::UseGridSetting());  // off until asked for
    const qx::test::UsersGridLayoutsOn on(settings);
    ASSERT_TRUE(on.Switched);
    const auto width = [](TfrmBankPPReestr* w) { return w->grd->ColumnByField("NAMEPOL")->width(); };
    // Closed, the window goes for good: the next one is made anew.
    const auto closeWindow = [](TfrmBankPPReestr* w) {
        w->close();
        app().processMessages();
        for (Form* f : app().forms()) ASSERT_EQ(dynamic_cast<TfrmBankPPReestr*>(f), nullptr);
    };
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->grd->RuntimePropEditor());
    const int own = width(w);
    w->grd->ColumnByField("NAMEPOL")->setWidth(own + 123);
    closeWindow(w);
    w = openFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(width(w), own + 123);
    w->grd->ColumnByField("NAMEPOL")->setWidth(own + 200);
    // Another user takes the open window: the first user's change is kept.
    w->hide();
    user.UserId = 2;
    w->show();
    EXPECT_EQ(width(w), own);
    closeWindow(w);
    w = openFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(width(w), own);
    closeWindow(w);
    user.UserId = 1;
    w = openFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(width(w), own + 200);
    EXPECT_EQ(w->qPlatBank.recordCount(), 1);
    closeWindow(w);
}

// Without the users' layouts the register's own columns come, sorted by
// the order's date, and the grid cannot be rearranged.
TEST_F(BankPPTest, WithoutTheUsersLayoutsTheListIsSortedByDate) {
    const struct {
        int id;
        const char* date;
    } orders[] = {{1, "20.03.2024"}, {2, "05.03.2024"}, {3, "12.03.2024"}};
    for (const auto& o : orders) {
        order(o.id, "00000" + std::to_string(o.id), 100);
        exec("UPDATE PlatBank SET DateDoc = :D WHERE Id = :Id", {{"D", o.date}, {"Id", o.id}});
    }
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->grd->RuntimePropEditor());
    EXPECT_EQ(UpperCaseRus(w->grd->GetSortFieldName()), "DATEDOC");
    std::vector<int> ids;
    for (w->qPlatBank.first(); !w->qPlatBank.eof(); w->qPlatBank.next()) ids.push_back(w->CurrentId());
    EXPECT_EQ(ids, (std::vector<int>{2, 3, 1}));
}

} // namespace
