/*
 * Checks that data-bound controls and their dataset keep each other up to date. In one direction,
 * moving, editing, cancelling or closing the dataset changes what the controls show. In the other,
 * typing opens the record for editing but writes the field when the focus leaves or the record is
 * posted, while check boxes and lookup lists write at once.
 */
#include "platform/ui/DataControls.h"

#include "UiTestSupport.h"
#include "platform/db/ClientDataSet.h"

using namespace qx::ui;
using qx::ui::test::UiTest;
namespace db = qx::db;

namespace {

struct DataControlsTest : UiTest {
    // Declared before the sources that point to them, so the datasets are destroyed after those
    // sources.
    db::ClientDataSet ds, kinds;
    db::DataSource src{&ds}, kindSrc{&kinds};
    Form* form = nullptr;

    void SetUp() override {
        UiTest::SetUp();
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("NAME", db::FieldType::String, 30);
        ds.addFieldDef("CENA", db::FieldType::Currency);
        ds.addFieldDef("ISUSLUGA", db::FieldType::Boolean);
        ds.addFieldDef("IDKIND", db::FieldType::Integer);
        ds.createDataSet();
        // Raw currency counts ten-thousandths: 455000 is 45.50, and the 1000000 of the next record
        // is 100.00.
        ds.appendRecord({1, "Молоко", Currency::fromRaw(455000), false, 10});
        ds.appendRecord({2, "Доставка", Currency::fromRaw(1000000), true, 20});
        // Puts the cursor back on the first record, from which the tests start.
        ds.first();
        kinds.addFieldDef("ID", db::FieldType::Integer);
        kinds.addFieldDef("NAME", db::FieldType::String, 30);
        kinds.createDataSet();
        kinds.appendRecord({10, "Товар"});
        kinds.appendRecord({20, "Услуга"});
        form = app().createForm<Form>("frmCard");
    }
    void TearDown() override {
        // Resets the application while the datasets and sources its controls point to still exist;
        // members of the fixture are destroyed after TearDown.
        app().reset();
        UiTest::TearDown();
    }
};

TEST_F(DataControlsTest, AnEditFollowsItsFieldThroughTheDataLink) {
    auto* name = form->add<DBEdit>("edName");
    name->setDataSource(&src);
    name->setDataField("NAME");
    EXPECT_EQ(name->text(), "Молоко");
    ds.next();
    EXPECT_EQ(name->text(), "Доставка");
    ds.edit();
    ds["NAME"].setAsString("Перевозка");
    // A field changed in code shows at once, before any post, and cancelling brings the stored
    // value back.
    EXPECT_EQ(name->text(), "Перевозка");
    ds.cancel();
    EXPECT_EQ(name->text(), "Доставка");
    ds.close();
    EXPECT_EQ(name->text(), "");
}

TEST_F(DataControlsTest, TypingPutsTheDatasetIntoEditAndLeavingWritesTheField) {
    auto* name = form->add<DBEdit>("edName");
    auto* other = form->add<Edit>("edOther");
    name->setDataSource(&src);
    name->setDataField("NAME");
    form->show();
    name->setFocus();  // selects the whole text: typing replaces it
    form->typeText("Кефиир");
    // Two steps back cut "Кефиир" to "Кефи", and the next typing makes it "Кефир!".
    form->pressKey(vk::Back);
    form->pressKey(vk::Back);
    form->typeText("р!");
    EXPECT_EQ(ds.state(), db::DataSetState::Edit);
    EXPECT_EQ(ds["NAME"].asString(), "Молоко");  // not written yet
    other->setFocus();
    EXPECT_EQ(ds["NAME"].asString(), "Кефир!");
    ds.post();
    EXPECT_EQ(ds["NAME"].asString(), "Кефир!");
}

TEST_F(DataControlsTest, PostWritesTheTextStillBeingTyped) {
    auto* name = form->add<DBEdit>("edName");
    name->setDataSource(&src);
    name->setDataField("NAME");
    form->show();
    name->setFocus();
    form->typeText("Сыр");
    // The focus has not moved, so the text is still in the control; posting has to collect it
    // first or it would be lost.
    ds.post();
    EXPECT_EQ(ds["NAME"].asString(), "Сыр");
}

TEST_F(DataControlsTest, AReadOnlyFieldTakesNoTyping) {
    auto* name = form->add<DBEdit>("edName");
    name->setDataSource(&src);
    name->setDataField("NAME");
    // The restriction is on the field and not on the control, yet typing is ignored and the
    // dataset is not even put into edit.
    ds["NAME"].setReadOnly(true);
    form->show();
    name->setFocus();
    form->typeText("x");
    EXPECT_EQ(name->text(), "Молоко");
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
}

TEST_F(DataControlsTest, ARefusedValueKeepsTheFocusInTheControl) {
    auto* cena = form->add<DBEdit>("edCena");
    auto* other = form->add<Edit>("edOther");
    cena->setDataSource(&src);
    cena->setDataField("CENA");
    ds["CENA"].setOnChange([](db::Field& f) {
        // Runs when the control writes its text on losing the focus. The exception therefore comes
        // out of other->setFocus(), and the focus stays where it was.
        if (f.asCurrency() < 0) throw db::DataSetError("Цена не может быть отрицательной");
    });
    form->show();
    cena->setFocus();
    cena->setText("");
    cena->dataLink().edit();
    form->typeText("-5");
    EXPECT_THROW(other->setFocus(), db::DataSetError);
    EXPECT_EQ(form->activeControl(), cena);
}

TEST_F(DataControlsTest, NumberCheckAndLookupControlsFollowTheirFields) {
    auto* cena = form->add<DBNumberEdit>("edCena");
    cena->setDecimalPlaces(2);
    cena->setDataSource(&src);
    cena->setDataField("CENA");
    auto* usl = form->add<DBCheckBox>("chUsl");
    usl->setDataSource(&src);
    usl->setDataField("ISUSLUGA");
    auto* kind = form->add<DBLookupComboBox>("cbKind");
    // The key of the list is matched with the bound field, and the list field of the record found
    // is shown: 10 gives "Товар".
    kind->setKeyField("ID");
    kind->setListField("NAME");
    kind->setListSource(&kindSrc);
    kind->setDataSource(&src);
    kind->setDataField("IDKIND");
    EXPECT_EQ(cena->text(), "45.50");
    EXPECT_FALSE(usl->checked());
    EXPECT_EQ(kind->text(), "Товар");
    ds.next();
    EXPECT_EQ(cena->text(), "100.00");
    EXPECT_TRUE(usl->checked());
    EXPECT_EQ(kind->text(), "Услуга");
    // Choosing in the controls writes the fields.
    form->show();
    kind->setFocus();
    form->pressKey(vk::Up);
    // The Up key moves from key 20 to key 10 and the field has it already, without leaving the
    // control.
    EXPECT_EQ(ds["IDKIND"].asInteger(), 10);
    usl->setFocus();
    // What the click handler reads of the record is the new value, once.
    std::vector<bool> seen;
    // Logs the field and not the control, which proves that the new value is written before the
    // handler runs and that each key press calls it once.
    usl->OnClick = [&](Component*) { seen.push_back(ds["ISUSLUGA"].asBoolean()); };
    form->pressKey(vk::Space);
    EXPECT_FALSE(ds["ISUSLUGA"].asBoolean());
    EXPECT_FALSE(usl->checked());
    EXPECT_EQ(seen, std::vector<bool>{false});
    form->pressKey(vk::Space);
    EXPECT_TRUE(ds["ISUSLUGA"].asBoolean());
    EXPECT_TRUE(usl->checked());
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    form->pressKey(vk::Space);
    // The handler refers to a local variable, so it is detached before the test ends and that
    // variable goes.
    usl->OnClick = nullptr;
    cena->setFocus();
    form->typeText("100.25");
    kind->setFocus();
    // Taking the focus selects the old text, so typing replaces it; leaving writes 100.25, which
    // is 1002500 raw.
    EXPECT_EQ(ds["CENA"].asCurrency(), 1002500);
}

}  // namespace
