// Reading values into a card, checking them and writing them back, on goods
// items and analytic references with their user-field columns.

#include "userfields/csControlsFromBase.h"

#include "UserFieldsFixture.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/SettingSecret.h"
#include "core/data/ShopTransaction.h"
#include "core/data/csViewQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"

#include "core/data/ReportVariables.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Takes goods items and reference records through a card and back: ReadData fills the controls,
// CheckData looks for blank or repeated values, WriteData collects Name=value lines, and
// WriteAdditionTables stores fields kept in a separate table. Tests that need controls describe
// the fields with def() and draw them with build(), which also sets the defs and box that the
// other helpers use, so it has to come before readAndWrite() and byName(). The base fixture brings
// the connection, the user's rights and the list of warnings. Some tests also change rows of Label
// and report variables, which are shared beyond the card.
TUserFieldDefinition def(const std::string& Name, int Type, const std::string& Default = "") {
    TUserFieldDefinition d;
    d.Id = 1;
    d.TableName = "LABEL";
    d.IdTypeSpr = 5;
    d.FieldName = Name;
    d.FieldNote = "Поле " + Name;
    d.FieldType = Type;
    d.FieldLength = Type == 3 ? "10.3" : "20";
    d.IsVisible = 1;
    d.DefaultValue = Default;
    return d;
}

// Unlike a fixture with a ready card, this one leaves the card undrawn, so a test can set its
// properties and choose its fields first.
class CardValuesTest : public UserFieldsFixture {
protected:
    void SetUp() override {
        UserFieldsFixture::SetUp();
        app().reset();
        form = app().createForm<Form>("frmLabelKart");
        card = form->make<TcsControlsFromBase>("ControlsFromBase");
    }
    void TearDown() override {
        app().reset();
        UserFieldsFixture::TearDown();
    }
    // May be called again within a test. Each call draws into a new scroll box with its own number
    // in the name and moves box to it, so byName finds the controls of the latest drawing.
    void build(const std::vector<TUserFieldDefinition>& Defs) {
        defs = Defs;
        box = form->add<ScrollBox>("sb" + std::to_string(++builds));
        box->setBounds(0, 0, 600, 400);
        int height = 0;
        Control* first = nullptr;
        card->DrawForm(defs, box, height, first);
    }
    // Reads the goods item (0: a new one with defaults) and writes the card's values.
    std::string readAndWrite(int LabelId) {
        TcsViewQuery q;
        q.SetSQLConnection(conn);
        q.SetSQL("SELECT * FROM Label WHERE Id = :Id");
        q.ParamByName("Id") = qx::db::Value(LabelId);
        q.open();
        card->ReadData(defs, &q, LabelId == 0, box);
        TRecordStrings values;
        card->WriteData(defs, box, false, false, values);
        // Ends each line with a semicolon, so that a search for GRADE=1; does not also accept
        // GRADE=15, and OPENED=; matches only an empty value.
        std::string text;
        for (const TRecordStrings::Line& l : values.Lines()) text += l.Text + ";";
        return text;
    }
    Control* byName(const std::string& Name) { return dynamic_cast<Control*>(box->findComponent(Name)); }

    Form* form = nullptr;
    ScrollBox* box = nullptr;
    TcsControlsFromBase* card = nullptr;
    std::vector<TUserFieldDefinition> defs;
    int builds = 0;
};

// The three texts are the lines expected from Label 1, which has values, from Label 2, which has
// nulls, and from a new record.
struct TypeCase {
    TUserFieldDefinition Def;
    const char *WithValue, *WithNull, *NewWithDefault;
};

TEST_F(CardValuesTest, EveryTypeReadsValuesNullsAndDefaults) {
    ExecStatement(MainConnectionName,
                  "UPDATE Label SET PIONLY = 'Ящик', WEIGHT = 12.5, ISNEW = 1, GRADE = 1, OPENED = '14.12.2026', "
                  "TINT = 255, OLDF = 'Б' WHERE Id = 1");
    TUserFieldDefinition list = def("OLDF", 5, "А"), grade = def("GRADE", 10, "Второй");
    list.ListValues = "А\r\nБ";
    grade.ListValues = "Первый\r\nВторой";
    // A null comes back as an empty value, except for WEIGHT and ISNEW, which give 0. GRADE keeps
    // the position in its list, OLDF the text: Второй is the second item, so counted from zero its
    // line is GRADE=1, while А stays OLDF=А.
    const TypeCase cases[] = {
        {def("PIONLY", 0, "Коробка"), "PIONLY=Ящик", "PIONLY=", "PIONLY=Коробка"},
        {def("WEIGHT", 3, "2.25"), "WEIGHT=12.5", "WEIGHT=0", "WEIGHT=2.25"},
        {def("ISNEW", 9, "Да"), "ISNEW=1", "ISNEW=0", "ISNEW=1"},
        {grade, "GRADE=1", "GRADE=", "GRADE=1"},
        {list, "OLDF=Б", "OLDF=", "OLDF=А"},
        {def("OPENED", 4, "01.02.2026"), "OPENED=14.12.2026", "OPENED=", "OPENED=01.02.2026"},
        {def("TINT", 23, "16711680"), "TINT=255", "TINT=", "TINT=16711680"},
    };
    std::vector<TUserFieldDefinition> all;
    for (const TypeCase& c : cases) all.push_back(c.Def);
    build(all);
    // The initializers run from left to right, so the new record is read last; the check of
    // FormulaValues below depends on that and finds its default.
    const std::string withValue = readAndWrite(1), withNull = readAndWrite(2), fresh = readAndWrite(0);
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.Def.FieldName);
        EXPECT_NE(withValue.find(std::string(c.WithValue) + ";"), std::string::npos) << withValue;
        EXPECT_NE(withNull.find(std::string(c.WithNull) + ";"), std::string::npos) << withNull;
        EXPECT_NE(fresh.find(std::string(c.NewWithDefault) + ";"), std::string::npos) << fresh;
    }
    // Text is kept in quotes, ready to stand in a formula.
    EXPECT_EQ(card->FormulaValues.Value("PIONLY"), "'Коробка'");
    // A stored "no date" day shows as empty.
    ExecStatement(MainConnectionName, "UPDATE Label SET OPENED = '30.12.1899' WHERE Id = 2");
    EXPECT_NE(readAndWrite(2).find("OPENED=;"), std::string::npos);
    // A required date of a new record without a default shows today.
    TUserFieldDefinition required = def("OPENED", 4);
    required.Is_Always = 1;
    build({required});
    // Compares with the control's own text, so the test needs no date of its own. The read is done
    // before that text is taken, as C++17 evaluates the object of a call before its arguments.
    EXPECT_NE(readAndWrite(0).find("OPENED=" + dynamic_cast<DateTimeEdit*>(byName("D_OPENED"))->text()),
              std::string::npos);
    // Without this check an empty control would pass the one above, since the search would then be
    // for OPENED= alone.
    EXPECT_FALSE(dynamic_cast<DateTimeEdit*>(byName("D_OPENED"))->text().empty());
    EXPECT_TRUE(boxes.empty());
}

// A new record's default may take a report variable or a field read before
// it, and an expression default is computed.
TEST_F(CardValuesTest, DefaultsTakeReportVariablesAndExpressions) {
    // Report variables outlive the card, so the test sets this one back to null at its end.
    ReportVariables().Set("NameSection", ::Variant("Склад 1"));
    TUserFieldDefinition computed = def("PIONLY", 0, "'№' + '5'");
    // Marks the default as an expression: the two quoted pieces are joined and the control shows
    // №5. With the mark left out, as for OLDF, only the bracketed variable is replaced.
    computed.IsFormula = 2;
    build({def("OLDF", 0, "[FR.NameSection]"), computed});
    const std::string fresh = readAndWrite(0);
    EXPECT_NE(fresh.find("OLDF=Склад 1;"), std::string::npos) << fresh;
    EXPECT_EQ(dynamic_cast<Edit*>(byName("E_PIONLY"))->text(), "№5");
    // A stored value is shown as stored.
    ExecStatement(MainConnectionName, "UPDATE Label SET OLDF = '[FR.A]' WHERE Id = 1");
    EXPECT_NE(readAndWrite(1).find("OLDF=[FR.A];"), std::string::npos);
    ReportVariables().Set("NameSection", ::Variant::null());
}

// Collecting the values shows the first page again, unless the host marks
// its loading done (Form_IsLoaded).
TEST_F(CardValuesTest, WritingShowsTheFirstPageUnlessTheHostIsLoaded) {
    TUserFieldDefinition second = def("OLDF", 0);
    second.PageNumber = 2;
    build({def("PIONLY", 0), second});
    ASSERT_EQ(card->PageControl->pages().size(), 2u);
    // Not loaded: writing goes back to page index 0. Loaded: the page stays at index 1.
    for (auto [loaded, page] : {std::pair{false, 0}, {true, 1}}) {
        ReportVariables().Set("Form_IsLoaded", ::Variant(loaded));
        // Chosen anew in each round, because the write before may have moved the card to the first
        // page.
        card->PageControl->setActivePage(card->PageControl->pages()[1]);
        TRecordStrings values;
        card->WriteData(defs, box, false, false, values);
        EXPECT_EQ(card->PageControl->activePageIndex(), page) << loaded;
    }
    ReportVariables().Set("Form_IsLoaded", ::Variant::null());
}

TEST_F(CardValuesTest, PrefixedNamesAreCutTo25Characters) {
    card->PrefixedFieldNames = true;
    card->FieldNamePrefix = "Label_";
    TUserFieldDefinition apart = def("WEIGHT", 3), longName = def("AVERYLONGFIELDNAMEOFGOODS", 0);
    apart.AdditionTableName = "LABELADD";
    EXPECT_EQ(card->RecordFieldName(def("WEIGHT", 3)), "Label_WEIGHT");
    // The addition table's name takes the place of the common prefix.
    EXPECT_EQ(card->RecordFieldName(apart), "LABELADD_WEIGHT");
    // The limit counts the prefix: Label_ takes 6 characters, which leaves 19 of the field name's
    // 25.
    EXPECT_EQ(card->RecordFieldName(longName), "Label_AVERYLONGFIELDNAMEO");
    card->PrefixedFieldNames = false;
    // With prefixes off, the addition table's name is left out as well.
    EXPECT_EQ(card->RecordFieldName(apart), "WEIGHT");
}

TEST_F(CardValuesTest, RightsHideOrLockFields) {
    TUserFieldDefinition seen = def("PIONLY", 0), secret = def("SECRET", 0);
    // Rights are looked up by the field's Id, here under the key 10 used below; def() gives every
    // field the same Id, so the two need their own.
    seen.Id = 10;
    secret.Id = kSecretFieldId;
    build({seen, secret});
    card->ApplyFieldRights(defs, box, true);
    EXPECT_TRUE(byName("E_SECRET")->visible());  // rights on fields are off
    // Until this is on, ApplyFieldRights leaves even the secret field in view.
    shop->UseRightsOnFields = true;
    user.FieldRights.SetValue("10", ",14,1,");  // may see and change, not fill in a new record
    card->ApplyFieldRights(defs, box, false);
    EXPECT_TRUE(byName("E_PIONLY")->visible());
    EXPECT_TRUE(byName("E_PIONLY")->enabled());
    // A field the user may not see loses its label together with its editor.
    EXPECT_FALSE(byName("E_SECRET")->visible());
    EXPECT_FALSE(byName("L_SECRET")->visible());
    // The rights are the same as before; only the last argument, for a new record, differs, and it
    // turns the editor from enabled to disabled.
    card->ApplyFieldRights(defs, box, true);
    EXPECT_FALSE(byName("E_PIONLY")->enabled());
}

TEST_F(CardValuesTest, ChecksFindBlankRequiredAndRepeatedValues) {
    TUserFieldDefinition city = def("CITY", 0);
    city.TableName = "COMMONSPR";
    city.IdTypeSpr = 3;
    city.IsUnique = 1;
    TUserFieldDefinition must = def("NAME2", 0);
    must.TableName = "COMMONSPR";
    must.IdTypeSpr = 3;
    must.Is_Always = 1;
    // Replaces the name given to def(), so the control drawn for this field is E_CODE.
    must.FieldName = "CODE";
    must.FieldNote = "Код";
    build({must, city});
    struct Case {
        const char *City, *Code;
        int RecordId, IdType;
        const char* Warning;
    };
    // The first case breaks both rules, as the blank code comes with the city that the second case
    // finds repeated, yet one warning is expected. Spaces alone count as blank.
    const Case cases[] = {
        {"Тверь", "  ", 99, 3, "Параметр <Код> обязателен для заполнения"},
        {"Тверь", "7", 99, 3, "Параметр <Поле CITY> нарушает условие уникальности"},
        {"Тверь", "7", 31, 3, nullptr},  // its own record
        {"Тверь", "7", 99, 4, nullptr},  // another reference kind
        {"", "7", 99, 3, nullptr},       // an empty value is not compared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.City) + "/" + c.Code + "/" + std::to_string(c.RecordId));
        boxes.clear();
        // CheckData gets the definitions as an argument, so the reference kind can change between
        // cases without drawing the card again.
        for (TUserFieldDefinition& d : defs) d.IdTypeSpr = c.IdType;
        dynamic_cast<Edit*>(byName("E_CITY"))->setText(c.City);
        dynamic_cast<Edit*>(byName("E_CODE"))->setText(c.Code);
        // Returns the control whose value failed, or null when every check passes.
        Control* failed = card->CheckData(defs, "CommonSpr", box, c.RecordId);
        if (c.Warning) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.Warning);
            EXPECT_NE(failed, nullptr);
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(failed, nullptr);
        }
    }
}

TEST_F(CardValuesTest, AnEmptyOptionalDateIsNotComparedAsADate) {
    // This stored day is how "no date" is kept. If the card's empty date were turned into the same
    // day for the comparison, record 2 would seem to repeat record 1 and the check would fail.
    ExecStatement(MainConnectionName, "UPDATE Label SET OPENED = '30.12.1899' WHERE Id = 1");
    TUserFieldDefinition opened = def("OPENED", 4);
    opened.IsUnique = 1;
    build({opened});
    dynamic_cast<DateTimeEdit*>(byName("D_OPENED"))->setValue(std::nullopt);
    EXPECT_EQ(card->CheckData(defs, "Label", box, 2), nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CardValuesTest, AdditionTableFieldsAreWrittenWithTheRecordOrNotAtAll) {
    TUserFieldDefinition extra = def("EXTRA", 0), extra2 = def("EXTRA2", 3);
    extra.AdditionTableName = extra2.AdditionTableName = "LabelExtra";
    const std::vector<TUserFieldDefinition> both = {extra, extra2};
    // Removes any row left for this record, so the first write has to create it.
    ExecStatement(MainConnectionName, "DELETE FROM LabelExtra WHERE Id = 2");
    // Writes the record and its addition fields inside one transaction. If WriteAdditionTables
    // throws, commit is not reached and the update of Label is undone with it.
    auto write = [&](const char* Extra2) {
        TRecordStrings values;
        values.Add("EXTRA=Полка");
        values.Add(std::string("EXTRA2=") + Extra2);
        OwnGlobalTransaction tx(*conn);
        ExecStatement(MainConnectionName, "UPDATE Label SET PIONLY = :P WHERE Id = 2", {{"P", Extra2}});
        card->WriteAdditionTables(2, both, "Label", values);
        tx.commit();
    };
    // Two fields of one table: one row with both values.
    write("7");
    const TSelectedRows rows = SelectRows(MainConnectionName, "SELECT EXTRA, EXTRA2 FROM LabelExtra WHERE Id = 2");
    // One row shows that the second field joined the row of the first instead of adding another.
    ASSERT_EQ(rows.Rows.size(), 1u);
    EXPECT_EQ(Trim(rows.Rows[0][0].asString()), "Полка");
    EXPECT_EQ(rows.Rows[0][1].asInt64(), 7);
    // A value the addition table refuses: the record's own write is undone too.
    EXPECT_ANY_THROW(write("семь"));
    // PIONLY got its 7 from the first write; had the failed one been kept, it would read семь.
    EXPECT_EQ(Trim(SelectOneValue(MainConnectionName, "SELECT PIONLY FROM Label WHERE Id = 2").asString()), "7");
    // A cleared number clears its column.
    write("");
    EXPECT_TRUE(SelectOneValue(MainConnectionName, "SELECT EXTRA2 FROM LabelExtra WHERE Id = 2").isNull());
    // Without the record's transaction nothing is written.
    TRecordStrings values;
    values.Add("EXTRA=x");
    // The transaction opened in write() ended with that call, so none is open here and the method
    // throws before it stores anything.
    EXPECT_THROW(card->WriteAdditionTables(2, both, "Label", values), std::logic_error);
}

TEST_F(CardValuesTest, PictureNamesLeadingOutsideThePictureFolderAreRefused) {
    card->PictureFolder = "/tmp/pictures";
    EXPECT_EQ(card->PictureFile("goods/a.png"), std::optional<std::string>("/tmp/pictures/goods/a.png"));
    // An empty name is accepted and stays empty, without the folder in front; a refused name gives
    // nullopt instead.
    EXPECT_EQ(card->PictureFile(""), std::optional<std::string>(""));
    // The last name starts inside the folder but leaves it: goods, back to /tmp/pictures, up to
    // /tmp, then x. Each refusal shows one message.
    for (const char* bad : {"../x", "/etc/passwd", "goods/../../x"}) {
        boxes.clear();
        EXPECT_EQ(card->PictureFile(bad), std::nullopt) << bad;
        EXPECT_EQ(boxes.size(), 1u) << bad;
    }
}

TEST_F(CardValuesTest, ASecretFieldIsTypedBehindAsterisksAndKeptEnciphered) {
    SetSettingSecretKey(std::string(32, 'k'));
    TUserFieldDefinition d = def("KKMPASS", 0);
    // The column's length has to hold the enciphered text, while SECRET=10 limits what can be
    // typed.
    d.FieldLength = "80";
    d.InterfaceValues = "SECRET=10";
    build({d});
    auto* edit = dynamic_cast<Edit*>(byName("E_KKMPASS"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->passwordChar(), U'*');
    EXPECT_EQ(edit->maxLength(), 10);
    // Read: the stored text opens to the password.
    TcsViewQuery q;
    q.SetSQLConnection(conn);
    // Makes a single row out of the enciphered text without touching a stored table. The cast
    // gives the parameter a type, which Firebird needs for a parameter in the select list.
    q.SetSQL("SELECT CAST(:V AS VARCHAR(120)) AS KKMPASS, 1 AS Id FROM rdb$database");
    // The context is made from the field name and must be the same for enciphering and opening.
    q.ParamByName("V") = qx::db::Value(ProtectSettingSecret("7788", SecretFieldContext("KKMPASS")));
    q.open();
    card->ReadData(defs, &q, false, box);
    EXPECT_EQ(edit->text(), "7788");
    // Written: enciphered, never the typed text.
    edit->setText("4321");
    TRecordStrings values;
    card->WriteData(defs, box, false, false, values);
    const std::string stored = values.Values("KKMPASS");
    EXPECT_TRUE(IsProtectedSettingSecret(stored)) << stored;
    EXPECT_EQ(RevealSettingSecret(stored, SecretFieldContext("KKMPASS")), std::optional<std::string>("4321"));
    // The text opens only under its own field's context, so a value copied to another field cannot
    // be read there.
    EXPECT_EQ(RevealSettingSecret(stored, SecretFieldContext("OTHER")), std::nullopt);
    // Without the enterprise key nothing is written.
    SetSettingSecretKey("");
    TRecordStrings none;
    // The editor still holds 4321, so there is a value to write when this call throws.
    EXPECT_THROW(card->WriteData(defs, box, false, false, none), EQxBsError);
}

} // namespace
