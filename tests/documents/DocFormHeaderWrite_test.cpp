// The header of the document form checked and copied into its row: the
// sides and TypeMove, sections by id, header-only editing that keeps what
// it may not change, nothing in the database before the save; the options
// and values the additional fields' scripts reach by name.

#include "ReestrCommandsFixture.h"

#include "core/data/StrProc.h"
#include "documents/ShopDoc.h"
#include "documents/csDocument.h"
#include "documents/forms/DocHeader.h"
#include "documents/forms/FrmDoc.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "support/TempDir.h"
#include "platform/ui/Containers.h"

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

// Opens documents of kind 1 from the register and works on the form inside the responder's action,
// while the window is up. Results are copied to locals and compared after the window has closed.
// Those locals mostly start with a value the test does not expect, so a window that never appears
// fails the test.
class DocHeaderWriteTest : public ReestrCommandsFixture {
protected:
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        // IdRights 7 is the key under which SetUp gives the user rights below. CorrOper '3'
        // matches Id_Type 3 of the supplier added next, the type expected on the corresponding
        // side.
        exec("UPDATE Moves SET IdRights = 7, CorrOper = '3' WHERE Id = 1");
        // TearDown leaves this supplier in place, so the statement updates the row when a later
        // SetUp finds it there.
        exec("UPDATE OR INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (31, 3, '31', 'Поставщик Б') MATCHING (Id)");
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        // The key before the equals sign must equal the kind's IdRights. The codes that follow are
        // enclosed in commas.
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
    }
    void TearDown() override {
        // Only the two columns set by SetUp are put back here. A test that changes other columns
        // of the kind resets them itself.
        exec("UPDATE Moves SET IdRights = NULL, CorrOper = NULL WHERE Id = 1");
        // Unregistered before the reset, so DBTEMP does not name a destroyed database.
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        ReestrCommandsFixture::TearDown();
    }
    // Opens the register of kind 1, reads the kind into its Oper and connects OpenDoc to the real
    // document form. The handler keeps w and the fixture as plain pointers, so it must not be
    // called after either is gone. Returns null when the register does not open, which callers
    // check before use.
    TfrmReestr* writeRegister() {
        TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
        if (!w) return w;
        shop->ReadOpers(1, w->Oper);
        w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
        return w;
    }
    // Joins what header-only editing must keep into one string, so a single comparison covers it.
    // COALESCE is needed because joining a NULL makes the whole result NULL in SQL, and a change
    // in another column would then go unseen.
    static std::string storedSides(int Id) {
        return value("SELECT IdType1 || ';' || IdSpr1 || ';' || IdType2 || ';' || IdSpr2 || ';' || Summa || ';' || "
                     "Status || ';' || COALESCE(IdCurrency, 0) || ';' || COALESCE(CursV, 0) || ';' || "
                     "COALESCE(SummaV, 0) || ';' || IdMoves FROM Main WHERE Id = :Id",
                     {{"Id", Id}})
            .asString();
    }
    // The folder is declared first so that it outlives the database built on it.
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST(DocHeaderWriteRules, TypeMoveAndSectionsById) {
    // own and corr say which sides count. With own alone the kind's sign is taken as it is, with
    // corr alone it is reversed, and with both the result is "*". With neither, the last argument
    // comes back, here "=".
    const struct {
        int own, corr;
        const char* kind;
        const char* typeMove;
    } cases[] = {{1, 0, "-", "-"}, {1, 0, "+", "+"}, {1, 1, "-", "*"}, {0, 1, "+", "-"}, {0, 1, "-", "+"}, {0, 0, "+", "="}};
    for (const auto& k : cases) EXPECT_EQ(DocTypeMove(k.own, k.corr, k.kind, "="), k.typeMove) << k.own << k.corr << k.kind;
    // Whole numbers are compared, not text: 35 is not found in "3,5", and spaces around a number
    // do not matter. In "3,x" the wanted 3 stands first, yet the call throws, so a match does not
    // hide a malformed entry after it.
    EXPECT_FALSE(SectionListAllows("3,5", 35));
    EXPECT_TRUE(SectionListAllows("3,5", 5));
    EXPECT_TRUE(SectionListAllows(" 3, 5 ", 3));
    EXPECT_TRUE(SectionListAllows("", 35));
    EXPECT_THROW(SectionListAllows("3,x", 3), std::invalid_argument);
}

// An outgoing kind from the warehouse to a supplier without rows: the own
// object on the credit side, TypeMove "-", the debit side without rows. The
// row is changed, the database only by the save.
TEST_F(DocHeaderWriteTest, TheSidesAreCopiedIntoTheRowAndTheDatabaseWaitsForTheSave) {
    addDoc(55, 1);
    TfrmReestr* w = writeRegister();
    ASSERT_NE(w, nullptr);
    std::string inRow, inBase;
    // Both start opposite to the expected outcome.
    bool written = false, debitWithRows = true;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // The document is stored with counterparty 30, so choosing 31 makes a difference that can
        // be followed from the row to the database.
        f.pnlKontrAgent->SetCodeText("31");
        written = f.WriteHeader(false, true, false);
        debitWithRows = f.IsDebitWithRows;
        qx::db::DataSet& h = *f.datMain.dataSet();
        // Side 1 is the debit side and side 2 the credit side. The expected "3;31;1;10" therefore
        // reads as supplier 31 of type 3 on debit and own object 10 of type 1 on credit. NameSpr1
        // is included to show that the name follows the new id.
        inRow = std::to_string(qx::db::intOf(h, "IdType1")) + ";" + std::to_string(qx::db::intOf(h, "IdSpr1")) + ";" +
                std::to_string(qx::db::intOf(h, "IdType2")) + ";" + std::to_string(qx::db::intOf(h, "IdSpr2")) + ";" +
                Trim(h.fieldByName("TypeMove").asString()) + ";" + Trim(h.fieldByName("NameSpr1").asString());
        // Read between WriteHeader and OK, the one moment when the row already holds 31 and Main
        // must still hold 30.
        inBase = value("SELECT IdSpr1 FROM Main WHERE Id = 55").asString();
        EXPECT_TRUE(f.BtnOkClick());
    });
    w->QueryReestr.locate("Id", qx::db::Value(55));
    w->Commands->OnBtnEditClick();
    EXPECT_TRUE(written);
    EXPECT_FALSE(debitWithRows);
    EXPECT_EQ(inRow, "3;31;1;10;-;Поставщик Б");
    EXPECT_EQ(inBase, "30");
    EXPECT_EQ(value("SELECT IdSpr1 FROM Main WHERE Id = 55").asInt64(), 31);
}

// Header-only editing changes the number and the note; the sides, sums,
// status and currency stay as stored.
TEST_F(DocHeaderWriteTest, HeaderOnlyEditingKeepsTheStoredSidesSumsStatusAndCurrency) {
    addDoc(56, 1);
    // Distinct non-zero values, so that a save which resets the currency, its rate or its sum
    // shows up in the comparison.
    exec("UPDATE Main SET IdCurrency = 2, CursV = 3, SummaV = 7 WHERE Id = 56");
    // Taken after the currency update, so it is the exact state the save must leave.
    const std::string before = storedSides(56);
    TfrmReestr* w = writeRegister();
    ASSERT_NE(w, nullptr);
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        EXPECT_EQ(f.DocState, dsHeader);
        // A change that this mode has to ignore: the save succeeds, yet the stored side stays as
        // it was. The note and the number set next are the changes that must get through.
        f.pnlKontrAgent->SetCodeText("31");
        f.pnlPrim->SetCodeText("поправка");
        f.datMain.dataSet()->fieldByName("NDoc").setAsString("56-А");
        EXPECT_TRUE(f.BtnOkClick()) << (boxes.empty() ? std::string() : boxes.back());
    });
    w->QueryReestr.locate("Id", qx::db::Value(56));
    w->Commands->itemEditHeaderClick();
    EXPECT_EQ(storedSides(56), before);
    EXPECT_EQ(Trim(value("SELECT Prim FROM Main WHERE Id = 56").asString()), "поправка");
    EXPECT_EQ(Trim(value("SELECT NDoc FROM Main WHERE Id = 56").asString()), "56-А");
}

// A corresponding object that needs a counterparty refuses the write
// without one, and the row in the base stays.
TEST_F(DocHeaderWriteTest, ACounterpartyIsRequiredWhereTheObjectHasAnAnalytic) {
    addDoc(57, 1);
    TfrmReestr* w = writeRegister();
    ASSERT_NE(w, nullptr);
    bool written = true;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        f.pnlKontrAgent->SetCodeText("");
        // Nothing is thrown on refusal: WriteHeader returns false and the reason goes to a message
        // box. The window is then cancelled, so the stored counterparty 30 must remain.
        written = f.WriteHeader(false, true, false);
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(57));
    w->Commands->OnBtnEditClick();
    EXPECT_FALSE(written);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Код контрагента необходимо выбрать из справочника"), boxes.end());
    EXPECT_EQ(value("SELECT IdSpr1 FROM Main WHERE Id = 57").asInt64(), 30);
}

// What the additional fields' scripts read and set by name.
TEST_F(DocHeaderWriteTest, ScriptsReadValuesAndSetOptionsByName) {
    addDoc(58, 1);
    // Two price columns make 1 - 2 the permitted range of NPRICECOLUMNINDOC, which the messages
    // below quote.
    shop->NPrice = 2;
    TfrmReestr* w = writeRegister();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> read;
    std::vector<bool> accepted;
    int useSkidka = -1;
    bool kolByRow = true;
    std::string field;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        for (const char* name : {"MAIN.IDSPR1.Code", "main.ndoc", "MAIN.IDTYPE2.Name", "MAIN.ISKOLEDITEDBYROW", "MAIN.NOSUCH"}) {
            // The dash marks a value that was not filled in: MAIN.NOSUCH leaves it as it is.
            // "main.ndoc" shows that the case of a name does not matter.
            Variant v("-");
            f.GetAnyFieldInterprValue(name, v);
            read.push_back(Trim(v.toString()));
        }
        // A script brings a page to the front.
        for (const auto& [name, page] : {std::pair{"FormDocRow.Page2.SetFocus", dpRows}, std::pair{"FORMDOCROW.PAGE1.SETFOCUS", dpHeader}}) {
            // Rows come first and the header second, so each call has to switch the page rather
            // than find it already open.
            Variant v;
            EXPECT_TRUE(f.GetAnyFieldInterprValue(name, v));
            EXPECT_EQ(f.ShownPage(), page) << name;
        }
        // Starts at 1, so the 2 read at the end can come only from the accepted assignment.
        f.Move.UseSkidka = 1;
        f.Move.LetSelectTypeCena = true;
        // Each pair lines up with one entry of the expected accepted list. USESKIDKA takes 0 to 3,
        // so 4 is refused and 2 is taken. Of the price columns 0, 3 and 2, the last is accepted
        // and turns FieldCenaInDoc into CENAPRICE2. An unknown name is refused too.
        const std::pair<const char*, const char*> sets[] = {
            {"IsKolEditedByRow", "0"}, {"USESKIDKA", "4"}, {"USESKIDKA", "2"}, {"NPRICECOLUMNINDOC", "0"},
            {"NPRICECOLUMNINDOC", "3"}, {"NPRICECOLUMNINDOC", "2"}, {"NoSuchOption", "1"}};
        for (const auto& [name, v] : sets) accepted.push_back(f.boxReestrFieldsOnSetValue(name, v));
        useSkidka = f.Move.UseSkidka;
        kolByRow = f.State.IsKolEditedByRow;
        field = f.State.FieldCenaInDoc;
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(58));
    w->Commands->itemEnterClick();
    EXPECT_EQ(read, (std::vector<std::string>{"30", "58", "Склад 1", "1", "-"}));
    EXPECT_EQ(accepted, (std::vector<bool>{true, false, true, false, false, true, false}));
    EXPECT_EQ(useSkidka, 2);
    EXPECT_FALSE(kolByRow);
    EXPECT_EQ(field, "CENAPRICE2");
    for (const char* text : {"Переменная <USESKIDKA> не может иметь значение \"4\".\rДопустимый диапазон: 0 - 3",
                             "Переменная <NPRICECOLUMNINDOC> не может иметь значение \"0\".\rДопустимый диапазон: 1 - 2",
                             "Переменная <NPRICECOLUMNINDOC> не может иметь значение \"3\".\rДопустимый диапазон: 1 - 2"})
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), text), boxes.end()) << text;
}

// Headless: a kind with additional fields; "Редактирование", a value typed
// into the drawn field, the header page left towards OK: the header row
// holds it and Main waits for the save.
TEST_F(DocHeaderWriteTest, AnAdditionalFieldTypedOnTheHeaderReachesTheRowAndTheSave) {
    // The column stays in Main after a test, and two tests here use it, so it is added only when
    // missing: a second ALTER TABLE would fail. The catalogue keeps unquoted names in upper case,
    // hence 'DOPGRUZ'.
    if (value("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'MAIN' AND "
              "RDB$FIELD_NAME = 'DOPGRUZ'")
            .asInt64() == 0)
        exec("ALTER TABLE Main ADD DOPGRUZ VARCHAR(40)");
    // Definitions left for Main would be drawn as well, so the list is emptied to hold just the
    // field added next.
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN'");
    // IdTypeSpr 6 is the value the kind's IdReestrFieldsInDoc gets below; the two must agree for
    // the form to show the field. FieldLength matches the column's 40 characters.
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, IsVisible, "
         "Status, Nomer) VALUES (902, 'MAIN', 6, 'DOPGRUZ', 'Груз', 0, '40', 1, 0, 1)");
    exec("UPDATE Moves SET IdReestrFieldsInDoc = 6 WHERE Id = 1");
    makeShop();
    // MainShop is a plain pointer and TempDir belongs to the shop object, so both are set again
    // after makeShop.
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    addDoc(59, 1);
    exec("UPDATE Main SET DOPGRUZ = 'было' WHERE Id = 59");
    TfrmReestr* w = writeRegister();
    ASSERT_NE(w, nullptr);
    std::string shown, inRow, inBase;
    bool left = false, editable = false;
    int draws = -1;
    app().responder()
        .whenShown("frmDoc")
        .action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            ASSERT_NE(f.boxReestrFields, nullptr);
            // The editor is found by name, "E_" followed by the field name.
            auto* e = dynamic_cast<Control*>(f.boxReestrFields->findComponent("E_DOPGRUZ"));
            ASSERT_NE(e, nullptr);
            shown = e->text();
            editable = f.boxReestrFields->enabled();
            // The text typed in the next step goes to the focused control, so the focus must be
            // here first.
            f.setActiveControl(e);
            e->setText("");
        })
        .type("хрупкое")
        .action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            // Leaving the page is what moves the typed text into the header row. The row is read
            // after it and the database before OK, so the two must differ at this point.
            left = f.LeaveHeaderPage(true);
            inRow = Trim(f.datMain.dataSet()->fieldByName("DOPGRUZ").asString());
            inBase = Trim(value("SELECT DOPGRUZ FROM Main WHERE Id = 59").asString());
            // The same fields again are not drawn again.
            f.DrawReestrFields();
            // Still 1 after the explicit second call: the drawing done at opening is the one
            // counted.
            draws = f.ReestrFieldsDraws;
            EXPECT_TRUE(f.BtnOkClick()) << (boxes.empty() ? std::string() : boxes.back());
        });
    w->QueryReestr.locate("Id", qx::db::Value(59));
    w->Commands->OnBtnEditClick();
    EXPECT_EQ(shown, "было");
    EXPECT_TRUE(editable);
    EXPECT_TRUE(left);
    EXPECT_EQ(inRow, "хрупкое");
    EXPECT_EQ(inBase, "было");
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(Trim(value("SELECT DOPGRUZ FROM Main WHERE Id = 59").asString()), "хрупкое");
    // Viewing: the fields are read-only.
    bool viewEditable = true;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        viewEditable = dynamic_cast<TfrmDoc&>(form).boxReestrFields->enabled();
    }).result(mr::Cancel);
    // The same document is opened again from the same register, now for viewing.
    w->Commands->itemEnterClick();
    EXPECT_FALSE(viewEditable);
    // TearDown does not reset this column, and the link would make later tests draw additional
    // fields.
    exec("UPDATE Moves SET IdReestrFieldsInDoc = NULL WHERE Id = 1");
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN'");
}


// Headless: a required additional field emptied on the header page; Ctrl+F3
// keeps the header with the field focused and its warning shown; with the
// fields checked only at saving the rows page opens.
TEST_F(DocHeaderWriteTest, ARequiredAdditionalFieldKeepsTheHeaderPageUnlessCheckedOnlyAtSaving) {
    if (value("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'MAIN' AND "
              "RDB$FIELD_NAME = 'DOPGRUZ'")
            .asInt64() == 0)
        exec("ALTER TABLE Main ADD DOPGRUZ VARCHAR(40)");
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN'");
    // Is_Always 1 makes the field required; otherwise the definition equals that of the previous
    // test apart from its Id.
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, IsVisible, "
         "Status, Nomer, Is_Always) VALUES (903, 'MAIN', 6, 'DOPGRUZ', 'Груз', 0, '40', 1, 0, 1, 1)");
    exec("UPDATE Moves SET IdReestrFieldsInDoc = 6 WHERE Id = 1");
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    addDoc(59, 1);
    exec("UPDATE Main SET DOPGRUZ = 'было' WHERE Id = 59");
    TfrmReestr* w = writeRegister();
    ASSERT_NE(w, nullptr);
    int refused = -1, onlyAtSave = -1;
    std::string focused, priceColumn;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        auto* e = dynamic_cast<Control*>(f.boxReestrFields->findComponent("E_DOPGRUZ"));
        ASSERT_NE(e, nullptr);
        f.ShowPage(dpHeader);
        e->setText("");
        // The focus is moved away on purpose, so that finding it on E_DOPGRUZ afterwards proves
        // that the refusal put it there.
        f.setActiveControl(f.edNDoc);
        f.pressKey(vk::F3, shift::Ctrl);
        // Read at once, because the second Ctrl+F3 below changes the page.
        refused = f.ActivePage;
        focused = f.activeControl() ? f.activeControl()->name() : "";
        // The flag belongs to the shop, not to the form, so it would outlast this window; it is
        // switched back right after the check. The field is left as it was, so only the flag can
        // explain the different outcome of the same key.
        ShopDocOf(f.Document->Shop()).IsCheckValueOnlyinSave = true;
        f.pressKey(vk::F3, shift::Ctrl);
        onlyAtSave = f.ActivePage;
        ShopDocOf(f.Document->Shop()).IsCheckValueOnlyinSave = false;
        // The price-column chooser of a kind that lets it be chosen is
        // editable for the user fields.
        f.Move.LetSelectTypeCena = true;
        // The price types are filled and the form drawn again after LetSelectTypeCena changes, so
        // that the control list reflects the new setting. "N" is the state expected for an
        // editable chooser.
        f.FillTypeCena();
        f.DrawForm();
        for (const auto& [name, state] : f.FillControlList())
            if (name == "NPRICECOLUMNINDOC") priceColumn = state;
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(59));
    w->Commands->OnBtnEditClick();
    EXPECT_EQ(refused, dpHeader);
    EXPECT_EQ(focused, "E_DOPGRUZ");
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Параметр <Груз> обязателен для заполнения"), boxes.end());
    EXPECT_EQ(onlyAtSave, dpRows);
    EXPECT_EQ(priceColumn, "N");
    exec("UPDATE Moves SET IdReestrFieldsInDoc = NULL WHERE Id = 1");
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN'");
}

// Headless: the date's caption is the kind's own when it names one, "Дата"
// otherwise.
TEST_F(DocHeaderWriteTest, TheDateCaptionIsTheKindsOwn) {
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    addDoc(59, 1);
    const struct {
        const char* settings;
        const char* caption;
    } cases[] = {{"DATEDOCCAPTION=Дата отгрузки", "Дата отгрузки"}, {"", "Дата"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        // The setting is changed without building a new shop: each case opens its own register,
        // and writeRegister reads the kind into Oper again.
        exec("UPDATE Moves SET SettingValues = :S WHERE Id = 1", {{"S", std::string(c.settings)}});
        TfrmReestr* w = writeRegister();
        ASSERT_NE(w, nullptr);
        std::string caption;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            auto* l = dynamic_cast<Label*>(f.findComponent("lblDateDoc"));
            // A missing label gives readable text in the failure instead of a null dereference.
            caption = l ? l->caption() : "no label";
            // The user fields' scripts reach the same label by its name.
            EXPECT_EQ(f.HeaderControlOf("L_DATEDOC"), l);
            EXPECT_NE(f.HeaderControlOf("L_NDOC"), nullptr);
        }).result(mr::Cancel);
        w->QueryReestr.locate("Id", qx::db::Value(59));
        w->Commands->OnBtnEditClick();
        // Messages shown meanwhile are joined and printed with a wrong caption, since a form that
        // failed to open would explain itself there.
        std::string shownBoxes;
        for (const std::string& b : boxes) shownBoxes += b + " | ";
        EXPECT_EQ(caption, c.caption) << shownBoxes;
        // Freed so that the next case starts from a new register window with the changed kind.
        w->free();
    }
    // Not covered by TearDown, so the kind's own caption would otherwise reach later tests.
    exec("UPDATE Moves SET SettingValues = NULL WHERE Id = 1");
}

} // namespace
