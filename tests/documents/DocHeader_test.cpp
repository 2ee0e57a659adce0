// The header of the document form: the sides, the default corresponding
// object, the payment term, the reserve hour, the proposed numbers on a real
// counter, the user's default counterparty, the calculation model of the
// chosen object, and a counterparty typed into its panel.

#include "ReestrCommandsFixture.h"

#include "core/data/StrProc.h"
#include "documents/csDocument.h"
#include "documents/forms/DocHeader.h"
#include "documents/forms/FrmDoc.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/EditControls.h"
#include "support/TempDir.h"
#include "ui/base/ComboBoxCenaList.h"

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

class DocHeaderTest : public ReestrCommandsFixture {
protected:
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        // The outgoing kind gives to the suppliers.
        exec("UPDATE Moves SET IdRights = 7, CorrOper = '3' WHERE Id = 1");
        exec("UPDATE Type_oper SET Type_Spr = 3, CodeSprDefault = NULL WHERE Id = 3");
        exec("UPDATE OR INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (31, 3, '31', 'Поставщик Б') MATCHING (Id)");
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
    }
    void TearDown() override {
        exec("UPDATE Moves SET IdRights = NULL, CorrOper = NULL, MakeN = 0, ModelsCalc = NULL WHERE Id = 1");
        exec("UPDATE Type_oper SET Type_Spr = NULL, CodeSprDefault = NULL, MakeN1 = 0, MakeN2 = 0, UseSF = 0 WHERE Id IN (1, 3)");
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        ReestrCommandsFixture::TearDown();
    }
    TfrmReestr* headerRegister() {
        TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
        if (!w) return w;
        // The register's own object as the program reads it.
        shop->ReadOpers(1, w->Oper);
        w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
        return w;
    }
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST(DocHeaderRules, TheOwnSideAndTheDefaultCorrespondingObject) {
    Opers rows, noRows;
    rows.Id = 1;
    rows.Has_row = 1;
    noRows.Id = 1;
    noRows.Has_row = 0;
    Moves in, out, none;
    in.Id = 2;
    in.TypeMove = "+";
    out.Id = 1;
    out.TypeMove = "-";
    const struct {
        const Opers* own;
        const Moves* move;
        int idType1;
        const char* direction;
    } sides[] = {
        {&rows, &in, 1, "+"},   {&rows, &out, 3, "-"},  {&rows, &none, 1, "-"},
        {&noRows, &in, 3, "-"}, {&noRows, &out, 1, "+"}, {&noRows, &none, 1, "+"},
    };
    for (const auto& k : sides)
        EXPECT_EQ(DocDirection(*k.own, *k.move, k.idType1), k.direction) << k.own->Has_row << k.move->TypeMove << k.idType1;
    EXPECT_STREQ(DocSidesOf(true).CorrSpr, "IdSpr2");
    EXPECT_STREQ(DocSidesOf(false).CorrSpr, "IdSpr1");
    EXPECT_STREQ(DocSidesOf(false).OwnType, "IdType2");

    Opers own;
    own.CorrOperDefault1 = 4;
    Moves kind;
    kind.Id = 9;
    kind.CorrOperDefault = 6;
    EXPECT_EQ(DefaultCorrOper(own, kind, true, {3, 5}), 6);
    EXPECT_EQ(DefaultCorrOper(own, Moves{}, true, {3, 5}), 4);
    // No default for a "-" document of the object: the first allowed one.
    EXPECT_EQ(DefaultCorrOper(own, Moves{}, false, {3, 5}), 3);
    EXPECT_EQ(DefaultCorrOper(own, Moves{}, false, {}), 0);
}

TEST(DocHeaderRules, ThePaymentTermFollowsTheCounterpartyUntilOneIsTyped) {
    const TDateTime first = *TDateTime::tryFromDateTime(2024, 3, 1, 0, 0, 0);
    const TPaymentTerm term = ProposedPaymentTerm(first, 10, false);
    ASSERT_TRUE(term.Proposed);
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", term.Date), "11.03.2024");
    EXPECT_FALSE(ProposedPaymentTerm(first, 10, true).Proposed);
    EXPECT_FALSE(ProposedPaymentTerm(first, 0, false).Proposed);
}

TEST(DocHeaderRules, NumbersAreProposedByTheKindOrTheObjectsDirection) {
    Opers own;
    Moves kind;
    kind.Id = 1;
    const struct {
        bool kindMakeN, makeN1, makeN2, plus, withKind, proposed;
    } cases[] = {
        {true, false, false, false, true, true},   {false, false, false, true, true, false},
        {false, false, true, true, false, true},   {false, true, false, true, false, true},
        {false, true, false, false, false, false}, {false, false, false, true, false, false},
    };
    for (const auto& k : cases) {
        kind.MakeN = k.kindMakeN;
        own.MakeN1 = k.makeN1;
        own.MakeN2 = k.makeN2;
        EXPECT_EQ(ProposesNumber(k.withKind ? kind : Moves{}, own, k.plus), k.proposed)
            << k.kindMakeN << k.makeN1 << k.makeN2 << k.plus << k.withKind;
    }
}

TEST(DocHeaderRules, TheModelOfTheChosenObjectAndItsButton) {
    const struct {
        int object, model, mode;
    } cases[] = {{12, 5, 2}, {14, 6, 1}, {13, 0, -1}};
    for (const auto& k : cases) {
        int mode = 0, model = 0;
        TShop::GetModelCalcOfTypeOper("12=5,2;14=6,1", k.object, mode, model);
        EXPECT_EQ(model, k.model) << k.object;
        EXPECT_EQ(mode, k.mode) << k.object;
    }
    EXPECT_FALSE(ModelButtonOf(true, 2, true).Visible);
    EXPECT_TRUE(ModelButtonOf(false, 2, true).Visible);
    EXPECT_TRUE(ModelButtonOf(false, 2, true).TabStop);
    EXPECT_TRUE(ModelButtonOf(false, 1, true).Visible);
    EXPECT_FALSE(ModelButtonOf(false, 1, true).TabStop);
    EXPECT_FALSE(ModelButtonOf(false, 0, true).Visible);
    EXPECT_FALSE(ModelButtonOf(false, 2, false).Visible);
}

TEST_F(DocHeaderTest, TheReserveHourReadsTheFirstAndLastTwoCharacters) {
    const struct {
        const char* option;
        const char* time;
    } cases[] = {{"0230", "02:30"}, {"02:30", "02:30"}, {"xx", "00:00"}, {"", "00:00"}};
    for (const auto& k : cases) {
        exec("UPDATE Moves SET SettingValues = :V WHERE Id = 1",
             {{"V", std::string("RESERVATHOUR=1\r\nRESERVATHOURTIME=") + k.option}});
        Moves m;
        shop->ReadMoves(1, m);
        EXPECT_EQ(FormatDateTime("hh:nn", m.ReservatHourTime), k.time) << k.option;
    }
    exec("UPDATE Moves SET SettingValues = NULL WHERE Id = 1");
}

// A new document: the own object's MakeN2 proposes a number at opening and
// on entering the emptied number edit, drawn from a real counter; Ctrl+N
// gives the next one,
// Ctrl+Shift+N nothing; Ctrl+N in the invoice-number edit draws from the
// invoice counter.
TEST_F(DocHeaderTest, NumbersComeFromRealCountersOnEnteringAndOnCtrlN) {
    exec("UPDATE Type_oper SET MakeN1 = 0, MakeN2 = 1, UseSF = 1 WHERE Id = 1");
    TfrmReestr* w = headerRegister();
    ASSERT_NE(w, nullptr);
    std::string opened, proposed, next, unchanged, invoice, invoice2;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        opened = f.edNDoc->text();
        f.edNDoc->setText("");
        f.edtNumDocEnter();
        proposed = f.edNDoc->text();
        f.setActiveControl(f.edNDoc);
        f.pressKey(KeyCode('N'), shift::Ctrl);
        next = f.edNDoc->text();
        f.pressKey(KeyCode('N'), shift::Ctrl | shift::Shift);
        unchanged = f.edNDoc->text();
        ASSERT_TRUE(f.edtSF->visible());
        f.setActiveControl(f.edtSF);
        f.pressKey(KeyCode('N'), shift::Ctrl);
        invoice = f.edtSF->text();
        f.pressKey(KeyCode('N'), shift::Ctrl);
        invoice2 = f.edtSF->text();
        EXPECT_EQ(f.NumberCounter, "NDoc_Doc_1");
        EXPECT_EQ(Trim(f.datMain.dataSet()->fieldByName("NDoc").asString()), "000003");
    }).result(mr::Cancel);
    w->Commands->OnBtnInsertClick();
    EXPECT_EQ(opened, "000001");
    EXPECT_EQ(proposed, "000002");
    EXPECT_EQ(next, "000003");
    EXPECT_EQ(unchanged, "000003");
    EXPECT_EQ(invoice, "000001");
    EXPECT_EQ(invoice2, "000002");
    EXPECT_EQ(value("SELECT GEN_ID(DOC_SF2, 0) FROM RDB$DATABASE").asInt64(), 2);
}

// Leaving a new document without a save under BACK_NUM_BY_ESCAPE gives the
// number back to its counter, which never steps back for it.
TEST_F(DocHeaderTest, ANumberGivenBackOnCancelLeavesTheCounterWhereItIs) {
    exec("UPDATE Type_oper SET MakeN1 = 0, MakeN2 = 1 WHERE Id = 1");
    ASSERT_TRUE(shop->csCommonSetting->WriteValue("ДОКУМЕНТ", "BACK_NUM_BY_ESCAPE", "1", ""));
    TfrmReestr* w = headerRegister();
    ASSERT_NE(w, nullptr);
    int taken = 0;
    app().responder().whenShown("frmDoc").action([&](Form& shown) {
        auto& f = dynamic_cast<TfrmDoc&>(shown);
        f.edNDoc->setText("");
        f.edtNumDocEnter();
        taken = f.NumberValue;
    }).result(mr::Cancel);
    w->Commands->OnBtnInsertClick();
    EXPECT_GT(taken, 0);
    EXPECT_EQ(value("SELECT GEN_ID(NDoc_Doc_1, 0) FROM RDB$DATABASE").asInt64(), taken);
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
    shop->csCommonSetting->WriteValue("ДОКУМЕНТ", "BACK_NUM_BY_ESCAPE", "0", "");
}

// The user's default counterparty by script constant; a blank constant
// falls back to the object's default code.
TEST_F(DocHeaderTest, ANewDocumentTakesTheUsersDefaultCounterparty) {
    exec("UPDATE Type_oper SET CodeSprDefault = '30' WHERE Id = 3");
    TfrmReestr* w = headerRegister();
    ASSERT_NE(w, nullptr);
    for (const auto& [constant, expected] : std::vector<std::pair<std::string, int>>{{"31", 31}, {"  ", 30}}) {
        SCOPED_TRACE(constant);
        shop->SetConst("USER_ANALITDEFAULT_POST", Variant(constant));
        int shownId = -1, headerId = -1;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            shownId = f.pnlKontrAgent->IdValue();
            headerId = qx::db::intOf(*f.datMain.dataSet(), "IdSpr1");
        }).result(mr::Cancel);
        w->Commands->OnBtnInsertClick();
        EXPECT_EQ(shownId, expected);
        EXPECT_EQ(headerId, expected);
    }
}

// The model of the corresponding object is loaded once: choosing the same
// object again reloads nothing.
TEST_F(DocHeaderTest, TheSameCorrespondingObjectTwiceLoadsItsModelOnce) {
    for (const char* t : {"ModelCalcValue", "ModelCalcParam", "ModelCalc"}) exec(std::string("DELETE FROM ") + t);
    exec("INSERT INTO ModelCalc (Id, Name, AutoCalcScript) VALUES (5, 'Модель', 'begin end')");
    exec("UPDATE Moves SET ModelsCalc = '3=5,2;14=6,1' WHERE Id = 1");
    TfrmReestr* w = headerRegister();
    ASSERT_NE(w, nullptr);
    int loadsAtOpening = -1, loadsAfter = -1, model = -1;
    bool button = true;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        loadsAtOpening = f.ModelCalcLoads;
        model = qx::db::intOf(*f.datMain.dataSet(), "IdModelCalc");
        f.OnCorrOperChosen();
        f.OnCorrOperChosen();
        loadsAfter = f.ModelCalcLoads;
        button = f.btnModelCalc->visible();
    }).result(mr::Cancel);
    w->Commands->OnBtnInsertClick();
    EXPECT_EQ(model, 5);
    EXPECT_EQ(loadsAtOpening, 1);
    EXPECT_EQ(loadsAfter, 1);
    // A document with a kind never shows the button.
    EXPECT_FALSE(button);
}

// Headless: "Новый" in the register, the counterparty's code typed into its
// panel and the panel left: the header row holds it.
TEST_F(DocHeaderTest, ACounterpartyTypedIntoItsPanelReachesTheHeader) {
    TfrmReestr* w = headerRegister();
    ASSERT_NE(w, nullptr);
    int header = -1;
    std::string name;
    app().responder()
        .whenShown("frmDoc")
        .action([](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            ASSERT_TRUE(f.pnlKontrAgent->visible());
            f.setActiveControl(f.pnlKontrAgent->CodeEdit());
        })
        .type("31")
        .key(vk::Tab)
        .action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            header = qx::db::intOf(*f.datMain.dataSet(), "IdSpr1");
            name = Trim(f.datMain.dataSet()->fieldByName("NameSpr1").asString());
        })
        .result(mr::Cancel);
    w->Commands->OnBtnInsertClick();
    EXPECT_EQ(header, 31);
    EXPECT_EQ(name, "Поставщик Б");
}

// The counterparty's own fields: its payment term days and its price
// column. A column outside the price list warns and gives no discount; the
// counterparty stays chosen. A typed payment term is kept.
TEST_F(DocHeaderTest, TheCounterpartysTermAndPriceColumnComeWithIt) {
    // The payment term is a field of the enterprise's own (nPrice is one of
    // the reference's columns).
    exec("ALTER TABLE CommonSpr ADD SrokOpl INTEGER");
    exec("UPDATE CommonSpr SET SrokOpl = 10, nPrice = 5 WHERE Id = 31");
    exec("UPDATE CommonSpr SET SrokOpl = 3, nPrice = 1 WHERE Id = 30");
    exec("UPDATE Moves SET UseCena1 = 1, UseSkidka = 2, TypeCena1 = 4 WHERE Id = 1");
    // The kinds are read again by a new business object.
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    shop->NPrice = 2;
    TfrmReestr* w = headerRegister();
    ASSERT_NE(w, nullptr);
    double termDays = -1, keptDays = -1;
    int column = -1, columnOfOther = -1, chosen = -1;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        qx::db::DataSet& h = *f.datMain.dataSet();
        const TDateTime date = h.fieldByName("DateDoc").asDateTime();
        // Setting the code runs the panel's after-choice handler.
        f.pnlKontrAgent->SetCodeText("31");
        termDays = h.fieldByName("SrokOpl").asDateTime().Value - date.Value;
        column = f.Move.DiscountPriceColumn;
        chosen = qx::db::intOf(h, "IdSpr1");
        // The user typed a term: another counterparty keeps it.
        f.State.SrokOplTyped = true;
        f.pnlKontrAgent->SetCodeText("30");
        keptDays = h.fieldByName("SrokOpl").asDateTime().Value - date.Value;
        columnOfOther = f.Move.DiscountPriceColumn;
    }).result(mr::Cancel);
    w->Commands->OnBtnInsertClick();
    exec("UPDATE Moves SET UseCena1 = 0, UseSkidka = 0, TypeCena1 = 0 WHERE Id = 1");
    EXPECT_EQ(termDays, 10);
    EXPECT_EQ(keptDays, 10);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(chosen, 31);
    EXPECT_EQ(columnOfOther, 1);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Определите колонку прайса для расчета скидки из справочника клиента"), 1);
}

// A kind that takes the discount from the client's reference: every
// edited document of the cached form takes its counterparty's percent, the
// second one too, though it has the same counterparty as the first.
TEST_F(DocHeaderTest, EachOpenedDocumentTakesItsCounterpartysDiscount) {
    if (value("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'COMMONSPR' AND "
              "RDB$FIELD_NAME = 'SKIDKA_T'")
            .asInt64() == 0)
        exec("ALTER TABLE CommonSpr ADD SKIDKA_T NUMERIC(9, 2)");
    exec("UPDATE CommonSpr SET SKIDKA_T = 7.5 WHERE Id = 30");
    exec("UPDATE Moves SET UseCena1 = 1, UseSkidka = 3, TypeCena1 = 0, SettingValues = 'SKIDKAFROMSPRFIELDNAME=SKIDKA_T' WHERE Id = 1");
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    addDoc(71, 1);
    addDoc(72, 1);
    TfrmReestr* w = headerRegister();
    ASSERT_NE(w, nullptr);
    for (int id : {71, 72}) {
        SCOPED_TRACE(id);
        double percent = -1;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            percent = dynamic_cast<TfrmDoc&>(form).Move.PercentDiscount;
        }).result(mr::Cancel);
        w->QueryReestr.locate("Id", qx::db::Value(id));
        w->Commands->OnBtnEditClick();
        EXPECT_DOUBLE_EQ(percent, 7.5);
    }
    exec("UPDATE Moves SET UseCena1 = 0, UseSkidka = 0, SettingValues = NULL WHERE Id = 1");
}

// Another corresponding object looks the counterparty's code up again in
// its own reference: the same code there is another record, a code it does
// not hold chooses none; the header of the new document follows the panel.
TEST_F(DocHeaderTest, AnotherCorrespondingObjectLooksTheCounterpartyUpInItsReference) {
    exec("UPDATE OR INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (4, 'POK', 'Покупатели', 0, "
         "0, 4) MATCHING (Id)");
    exec("UPDATE OR INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (41, 4, '31', 'Покупатель') MATCHING (Id)");
    exec("UPDATE Moves SET CorrOper = '3,4' WHERE Id = 1");
    TfrmReestr* w = headerRegister();
    ASSERT_NE(w, nullptr);
    const struct {
        const char* code;
        int expected;
    } cases[] = {{"31", 41}, {"30", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        int shown = -1, header = -1;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            ASSERT_NE(f.cmbCorrOper, nullptr);
            const auto at = [&](int Id) {
                return static_cast<int>(std::find(f.CorrOperIds.begin(), f.CorrOperIds.end(), Id) - f.CorrOperIds.begin());
            };
            f.cmbCorrOper->selectByUser(at(3));
            f.pnlKontrAgent->SetCodeText(c.code);
            ASSERT_GT(f.pnlKontrAgent->IdValue(), 0);
            f.cmbCorrOper->selectByUser(at(4));
            shown = f.pnlKontrAgent->IdValue();
            header = qx::db::intOf(*f.datMain.dataSet(), "IdSpr1");
        }).result(mr::Cancel);
        w->Commands->OnBtnInsertClick();
        EXPECT_EQ(shown, c.expected);
        EXPECT_EQ(header, c.expected);
    }
    exec("UPDATE Moves SET CorrOper = '3' WHERE Id = 1");
    exec("DELETE FROM CommonSpr WHERE Id = 41");
    exec("DELETE FROM Type_oper WHERE Id = 4");
}

// For the client's own price list a counterparty chosen after a price-list
// column names the document's column again.
TEST_F(DocHeaderTest, ACounterpartyOfTheClientsPriceListNamesTheColumnAgain) {
    exec("UPDATE CommonSpr SET nPrice = 1 WHERE Id = 31");
    exec("UPDATE Moves SET UseCena1 = 1, TypeCena1 = 4, LetSelectTypeCena = 1, "
         "SettingValues = 'LISTTYPECENAFORSELECT=,CENAPRICE1,CENAPRICE2,' WHERE Id = 1");
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    shop->NPrice = 2;
    TfrmReestr* w = headerRegister();
    ASSERT_NE(w, nullptr);
    std::string chosen, afterCounterparty;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_NE(f.cmbTypeCena, nullptr);
        for (size_t i = 0; i < f.cmbTypeCena->Codes.size(); ++i)
            if (UpperCaseRus(f.cmbTypeCena->Codes[i]) == "CENAPRICE2") f.cmbTypeCena->selectByUser(int(i));
        chosen = UpperCaseRus(f.PriceListField());
        f.pnlKontrAgent->SetCodeText("31");
        afterCounterparty = UpperCaseRus(f.PriceListField());
    }).result(mr::Cancel);
    w->Commands->OnBtnInsertClick();
    exec("UPDATE Moves SET UseCena1 = 0, TypeCena1 = 0, LetSelectTypeCena = 0, SettingValues = NULL WHERE Id = 1");
    EXPECT_EQ(chosen, "CENAPRICE2");
    EXPECT_EQ(afterCounterparty, "CENAPRICE1");
}

} // namespace
