/*
 * Drives the window that edits the kinds of movement against a test database, calling its click
 * handlers directly. SetUp seeds kind 1 (a receipt, '+') and kind 2 (an issue, '-') and opens the
 * window; a test moves to a row, starts an edit, changes query fields or controls, and presses OK
 * or cancel. The result is then read back with SQL, past the window. The fixture's answer is the
 * reply to the window's questions and must be set before the click that asks; boxes collects the
 * messages shown.
 */
#include "trade/core/MovesSet.h"

#include "TradeCoreFixture.h"
#include "core/data/SelectRows.h"
#include "platform/ui/Application.h"
#include "shell/SectionDispatcher.h"
#include "trade/core/ModelCalcPanelSetting.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/csListIdGrid.h"

using namespace qx::ui;

namespace {

// Each test gets a fresh window over the same two kinds, with no documents in Main. A test that
// needs a kind in use adds its own document.
class MovesSetTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        exec("DELETE FROM Main");
        exec("DELETE FROM Moves");
        exec("DELETE FROM TreeTask WHERE Id > 100");
        exec("INSERT INTO Moves (Id, Name, Status, TypeMove, IdTypeSection, IsInvoice, Nomer) "
             "VALUES (1, 'Приход', 0, '+', 5, 0, 1)");
        exec("INSERT INTO Moves (Id, Name, Status, TypeMove, IdTypeSection, IsInvoice, Nomer) "
             "VALUES (2, 'Расход', 0, '-', 5, 0, 2)");
        // Puts the generator past the seeded Ids, so a kind the window inserts does not collide
        // with 1 or 2.
        gen.SetGenerator("MOVES", 10);
        set = app().createForm<TfrmMovesSet>("frmMovesSet");
        set->Shop = shop.get();
        set->SetEnabledControl(false);
        set->InitQuery();
        answer = 2;  // "Нет" to the rights question unless a test says otherwise
    }
    void TearDown() override {
        // The window holds a raw pointer to the fixture's shop, so the windows go before the base
        // fixture is torn down.
        app().reset();
        TradeCoreFixture::TearDown();
    }
    // NULL reads as 0, so a check for 0 accepts a column that was never filled as well as a stored
    // zero.
    static int intValue(const std::string& sql) {
        const qx::db::Value v = value(sql);
        return v.isNull() ? 0 : int(v.asInt64());
    }
    // Makes the kind the current record, which the edit, copy, status and delete handlers then
    // work on.
    void go(int id) { ASSERT_TRUE(set->qMoves.locate("Id", qx::db::Value(id))); }
    // Not to be used after app().reset(), which drops the window it points to.
    TfrmMovesSet* set = nullptr;
};

// Takes kinds through their whole life in one run. The steps build on each other: the copy made of
// kind 1 is the one deleted at the end, since it has no documents.
TEST_F(MovesSetTest, KindsAreListedCreatedCopiedClosedAndDeleted) {
    EXPECT_EQ(set->qMoves.recordCount(), 2);
    set->navBtnInsert();
    const int id = set->CurrentId();
    EXPECT_GT(id, 2);
    EXPECT_EQ(set->qMoves["TypeMove"].asString(), "+");
    set->qMoves["Name"].setAsString("Перемещение");
    // The question about a rights group comes up while OK saves, so the reply is set just before
    // it. With "yes" the new kind gets an IdRights above 100; the copy below, saved with "no",
    // gets none.
    answer = 1;  // "Да": a rights group for the new kind
    ASSERT_TRUE(set->btnOkClick());
    EXPECT_EQ(value("SELECT Name FROM Moves WHERE Id = " + std::to_string(id)).asString(), "Перемещение");
    EXPECT_GT(intValue("SELECT IdRights FROM Moves WHERE Id = " + std::to_string(id)), 100);

    go(1);
    set->itemCopyRecordClick();
    const int copy = set->CurrentId();
    EXPECT_NE(copy, 1);
    answer = 2;
    ASSERT_TRUE(set->btnOkClick());
    EXPECT_EQ(value("SELECT Name FROM Moves WHERE Id = " + std::to_string(copy)).asString(), "Приход (Копия)");
    EXPECT_EQ(intValue("SELECT IdRights FROM Moves WHERE Id = " + std::to_string(copy)), 0);

    go(2);
    // The same item closes and reopens a kind: Status goes from 0 to -1, and the second click
    // brings it back to 0.
    set->itemStatusClick();
    EXPECT_EQ(intValue("SELECT Status FROM Moves WHERE Id = 2"), -1);
    set->itemStatusClick();
    EXPECT_EQ(intValue("SELECT Status FROM Moves WHERE Id = 2"), 0);

    exec("INSERT INTO Main (Id, IdMoves) VALUES (1, 2)");
    // The reply is "yes", so what keeps kind 2 is its one document and not a declined question.
    // The copy, deleted under the same reply, does go.
    answer = 1;
    set->navBtnDelete();
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM Moves WHERE Id = 2"), 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Удаление вида движения Расход\rНайдено 1 документов по этому виду движения. Удаление невозможно");
    go(copy);
    set->navBtnDelete();
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM Moves WHERE Id = " + std::to_string(copy)), 0);
}

// Saving succeeds although two of the three changes are not taken: with a document present the
// sign stays '+' and the section 5, while the new name is stored.
TEST_F(MovesSetTest, EditingAKindWithDocumentsKeepsItsSignAndObject) {
    exec("INSERT INTO Main (Id, IdMoves) VALUES (1, 1)");
    go(1);
    set->navBtnEdit();
    set->qMoves["TypeMove"].setAsString("-");
    set->qMoves["IdTypeSection"].setAsInteger(6);
    set->qMoves["Name"].setAsString("Приход товара");
    ASSERT_TRUE(set->btnOkClick());
    EXPECT_EQ(value("SELECT TypeMove FROM Moves WHERE Id = 1").asString(), "+");
    EXPECT_EQ(intValue("SELECT IdTypeSection FROM Moves WHERE Id = 1"), 5);
    EXPECT_EQ(value("SELECT Name FROM Moves WHERE Id = 1").asString(), "Приход товара");
}

// Each option of the pages goes from its control into SettingValues and
// comes back into the control from the stored row.
TEST_F(MovesSetTest, EveryOptionControlRoundTripsThroughTheStoredRow) {
    // Field-name options are refused without the administrator right, and one refused value would
    // stop the save of all the others.
    user.Rights.SetValue("3", "," + std::to_string(AdministratorRightCode) + ",");
    go(1);
    set->navBtnEdit();
    // What was put into each control, by option key. It is compared twice: with the stored text,
    // then with what the controls show after a reload.
    std::map<std::string, std::string> written;
    for (const TMovesOption& o : MovesOptions()) {
        Control* c = set->OptionControl(o.Key);
        ASSERT_NE(c, nullptr) << o.Key;
        std::string v;
        if (auto* chk = dynamic_cast<CheckBox*>(c)) {
            // Checked, or cleared for the key whose absence reads checked.
            chk->setChecked(o.Kind != TMovesOptionKind::YesNoOn);
            v = chk->checked() ? "1" : "0";
        } else if (auto* cmb = dynamic_cast<ComboBox*>(c)) {
            // Picks the last item, so an option with four items expects "3" both in the stored
            // text and in the control.
            cmb->setItemIndex(int(o.Items.size()) - 1);
            v = std::to_string(o.Items.size() - 1);
        } else if (auto* e = dynamic_cast<Edit*>(c)) {
            using K = TMovesOptionKind;
            // The sample has to suit the option's kind, because OK checks the values. The two keys
            // named here need a column that exists in their own table; the remaining text options
            // take "PRICE".
            v = o.Kind == K::IdList      ? ",12,7,"
                : o.Kind == K::TokenList ? ",LASTCENA_P,"
                : o.Kind == K::Count || o.Kind == K::RecordId || o.Kind == K::ScriptId ||
                        o.Kind == K::CountPositive
                    ? "12"
                : o.Kind == K::Decimal             ? "2.5"
                : o.Kind == K::Time                ? "08:30"
                : o.Kind == K::ShortCut            ? "Alt+A"
                : o.Kind == K::MultiLine           ? "a\nb"
                : o.Key == "SKIDKAFROMSPRFIELDNAME" ? "NAME"
                : o.Key == "BARCODEFIELDNAMEFORSEARCH" ? "L.BarCode"
                                                     : "PRICE";
            e->setText(v);
        }
        written[o.Key] = v;
    }
    ASSERT_TRUE(set->btnOkClick());
    const TOptionLines stored(value("SELECT SettingValues FROM Moves WHERE Id = 1").asString());
    for (const TMovesOption& o : MovesOptions())
        EXPECT_EQ(ReadMovesOption(stored, o), written[o.Key]) << o.Key;
    // Leaving the row and coming back makes the window fill its controls from the stored row;
    // without it the loop below would only see what the test itself had set.
    go(2);
    go(1);
    for (const TMovesOption& o : MovesOptions()) {
        Control* c = set->OptionControl(o.Key);
        std::string shown;
        if (auto* chk = dynamic_cast<CheckBox*>(c)) shown = chk->checked() ? "1" : "0";
        else if (auto* cmb = dynamic_cast<ComboBox*>(c)) shown = std::to_string(cmb->itemIndex());
        else if (auto* e = dynamic_cast<Edit*>(c)) shown = e->text();
        EXPECT_EQ(shown, written[o.Key]) << o.Key;
    }
}

TEST_F(MovesSetTest, AFieldNameWithSqlIsRefusedAndTheCounterNeedsANumber) {
    user.Rights.SetValue("3", "," + std::to_string(AdministratorRightCode) + ",");
    go(1);
    set->navBtnEdit();
    static_cast<Edit*>(set->OptionControl("PRICE1FIELDNAME"))->setText("X; drop");
    EXPECT_FALSE(set->btnOkClick());
    EXPECT_EQ(boxes.back(), "Недопустимое имя поля <X; drop>");
    // Ends the refused edit. SettingValues is still empty, so the refusal left nothing
    // half-written before the counter part begins.
    set->BtnCancel1Click();
    EXPECT_EQ(value("SELECT SettingValues FROM Moves WHERE Id = 1").asString(), "");

    // Stands in for the input dialog: it checks the prompt and the default offered, then returns
    // the text a user would have typed.
    set->AskText = [](const std::string&, const std::string& prompt, const std::string& def) {
        EXPECT_EQ(prompt, "Введите номер документа");
        EXPECT_EQ(def, "000000");
        return std::optional<std::string>("12a");
    };
    set->itemSetNDocClick();
    // rfind with position 0 finds the text only at the very start, so this checks how the message
    // begins.
    EXPECT_EQ(boxes.back().rfind("Номер документа должен быть целым числом", 0), 0u);
    set->AskText = [](const std::string&, const std::string&, const std::string&) {
        return std::optional<std::string>("000250");
    };
    set->itemSetNDocClick();
    // GEN_ID with a step of 0 reads the counter without advancing it. The leading zeros of
    // "000250" are dropped on the way.
    EXPECT_EQ(intValue("SELECT GEN_ID(ndoc_Doc_1, 0) FROM RDB$DATABASE"), 250);
}

TEST_F(MovesSetTest, ColumnsOfThePagesAreWrittenFromTheirControls) {
    go(2);
    set->navBtnEdit();
    auto* typeCena = static_cast<ComboBox*>(set->ColumnControl("TypeCena1"));
    typeCena->setItemIndex(3);
    // The handler is called by hand, as a user's pick would call it.
    typeCena->OnSelect(typeCena);
    auto* zatrat = static_cast<ComboBox*>(set->ColumnControl("UseZatrat"));
    zatrat->setItemIndex(2);
    zatrat->OnSelect(zatrat);
    static_cast<TcsListIdGrid*>(set->ColumnControl("PrintFormsInDoc"))->SetListId(",41,");
    ASSERT_TRUE(set->btnOkClick());
    EXPECT_EQ(intValue("SELECT TypeCena1 FROM Moves WHERE Id = 2"), 3);
    EXPECT_EQ(intValue("SELECT UseZatrat FROM Moves WHERE Id = 2"), 2);
    EXPECT_EQ(value("SELECT PrintFormsInDoc FROM Moves WHERE Id = 2").asString(), ",41,");
    // Pins the number of pages; adding or removing a page means changing it here.
    EXPECT_EQ(MovesPages().size(), 15u);
}

TEST_F(MovesSetTest, TheMenuItemOpensOneWindow) {
    // Drops the window SetUp opened, so that the one counted below comes from the menu item.
    app().reset();
    MainShop = shop.get();
    RegisterModuleSectionOpeners();
    TSectionRequest r;
    r.Opener = "itemSetMovesClick";
    ASSERT_TRUE(RunSectionOpener(r));
    ASSERT_TRUE(RunSectionOpener(r));
    int windows = 0;
    // The cast gives null for a form of another class, so each form adds 0 or 1. The opener ran
    // twice, and a total of 1 shows that the second run made no second window.
    for (Form* f : app().forms()) windows += dynamic_cast<TfrmMovesSet*>(f) != nullptr;
    EXPECT_EQ(windows, 1);
    MainShop = nullptr;
}

} // namespace

namespace {

TEST_F(MovesSetTest, RulesOfThePacketInputQuantityAndReceiptPages) {
    go(2);
    set->navBtnEdit();
    // Sets the box and then calls its handler, where the rules between options are applied. The
    // control passed in must be a CheckBox, as the cast is not checked.
    auto click = [](Control* c, bool on) {
        auto* chk = static_cast<CheckBox*>(c);
        chk->setChecked(on);
        chk->OnClick(chk);
    };
    // A receipt of the sum only is printed after it is closed, and that box locks.
    click(set->OptionControl("KKM_PRINTONLYSUMMA"), true);
    EXPECT_TRUE(static_cast<CheckBox*>(set->OptionControl("KKM_PRINTCHECKAFTERCLOSE"))->checked());
    EXPECT_FALSE(set->OptionControl("KKM_PRINTCHECKAFTERCLOSE")->enabled());
    // Options already holds the forced value before OK, so the rule writes the option as well as
    // ticking the box.
    EXPECT_TRUE(set->Options.ReadFlag("KKM_PRINTCHECKAFTERCLOSE"));

    // Clearing "Вводить пачки" while packs are split clears the splitting.
    set->qMoves["AutoMakeLarge"].setAsInteger(1);
    click(set->OptionControl("NOUSELARGEED"), false);
    EXPECT_EQ(set->qMoves["AutoMakeLarge"].asInteger(), 0);
    EXPECT_EQ(boxes.back().rfind("Несовместимые настройки", 0), 0u);
    // The key is worded the other way round from its box: a cleared box is stored as 1.
    EXPECT_EQ(set->Options.Read("NOUSELARGEED"), "1");

    // An empty suffix takes the usual one when the edit is left.
    auto* suffix = static_cast<Edit*>(set->OptionControl("DOFIELDNAMESUFFIKS"));
    suffix->setText("");
    // Calls the exit handler directly, as leaving the field would; that is where the usual suffix
    // is filled in.
    suffix->OnExit(suffix);
    EXPECT_EQ(set->Options.Read("DOFIELDNAMESUFFIKS"), "DocOsn");

    auto* typeKart = static_cast<ComboBox*>(set->ColumnControl("TypeKart"));
    typeKart->setItemIndex(1);
    typeKart->OnSelect(typeKart);
    EXPECT_FALSE(set->ColumnControl("ShowCloseLabel")->visible());
    EXPECT_TRUE(set->OptionControl("SHOWZEROQUANTITY")->visible());

    // Saving must keep what the rules filled in too: neither the receipt flag nor the suffix was
    // typed in by the test.
    ASSERT_TRUE(set->btnOkClick());
    const TOptionLines stored(value("SELECT SettingValues FROM Moves WHERE Id = 2").asString());
    EXPECT_TRUE(stored.ReadFlag("KKM_PRINTCHECKAFTERCLOSE"));
    EXPECT_EQ(stored.Read("DOFIELDNAMESUFFIKS"), "DocOsn");
    EXPECT_EQ(intValue("SELECT TypeKart FROM Moves WHERE Id = 2"), 1);
}

} // namespace
