// The card as its scripts read and write it.

#include "userfields/csControlsFromBase.h"

#include "UserFieldsFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/CardPageControl.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csMaskEdit.h"

#include "ui/base/csPanelFewCodeFromList.h"

#include <gtest/gtest.h>

using namespace qx::ui;
using ScriptValue = ::Variant;

namespace {

// Drives a drawn card through names such as FORM.CAPTION or KIND.ITEMS.TEXT, the way its scripts
// do, and compares the values, control states and warnings that result. SetUp draws one card with
// five fields on two pages and adds two controls of the host form. read() asks the card for a
// name, while apply() puts values into the interpreter's variables and has the card carry them
// out. Warnings collect in boxes, which has to be cleared before a check that counts them. Tests
// that need a picture field or a filter draw a second card on a form of their own.
TUserFieldDefinition scriptField(const std::string& Name, int Type, int Page = 1) {
    TUserFieldDefinition d;
    d.TableName = "ANYTABLE";
    d.FieldName = Name;
    d.FieldNote = "Поле " + Name;
    d.FieldType = Type;
    d.FieldLength = "10";
    d.IsVisible = 1;
    d.PageNumber = Page;
    return d;
}

class CardScriptTest : public UserFieldsFixture {
protected:
    void SetUp() override {
        UserFieldsFixture::SetUp();
        // The application is reset after the base set-up here and before the base tear-down below,
        // so the forms come last and go first.
        app().reset();
        form = app().createForm<Form>("frmAnyTableSprKart");
        form->setCaption("Склад");
        box = form->add<ScrollBox>("sbFields");
        box->setBounds(0, 0, 600, 400);
        card = form->make<TcsControlsFromBase>("ControlsFromBase");
        card->HostForm = form;
        // This flag is what FORM.ISNEWRECORD answers, as 1; FilterMode is left alone, and
        // FORM.ISFILTR answers 0.
        card->IsNewRecord = true;
        TUserFieldDefinition kind = scriptField("KIND", 5), sup = scriptField("SUP", 2), name = scriptField("NAME", 0);
        kind.ListValues = "a\r\nb\r\nc";
        sup.FieldSpr = "1;3";
        TUserFieldDefinition price = scriptField("PRICE", 3);
        price.FieldLength = "10.2";
        name.OnChangeScript = "FORM.CAPTION := 'Изменено';";
        // defs takes copies, so a definition has to be finished before this line. NOTE alone is on
        // page 2, which gives the card two pages: FORM.PAGE2 has a caption and FORM.PAGE3 is out
        // of range.
        defs = {price, name, kind, sup, scriptField("NOTE", 0, 2)};
        int height = 0;
        Control* first = nullptr;
        card->DrawForm(defs, box, height, first);
        // The host's own controls: NAME under the field's name, NDOC read-only.
        hostName = form->add<TcsMaskEdit>("edName");
        // This text differs from the formula value set for NAME below, so a test can tell which
        // source answered: NAME.TEXT gives the host's text, plain NAME gives abc.
        hostName->setText("из формы");
        card->HostControls.Set("NAME", "N", hostName);
        hostDoc = form->add<TcsMaskEdit>("edNDoc");
        card->HostControls.Set("NDOC", "R", hostDoc);
        // The value carries its own quotes, as a string does in a formula; a script that reads
        // NAME gets abc without them.
        card->FormulaValues.Set("NAME", "'abc'");
    }
    void TearDown() override {
        app().reset();
        UserFieldsFixture::TearDown();
    }
    // The value starts out unassigned, so a name the card leaves unanswered compares equal to
    // ScriptValue() in the tables below.
    ScriptValue read(const std::string& Name) {
        ScriptValue v;
        card->GetScriptValue(Name, v);
        return v;
    }
    // Clears the variables first, so that an earlier call's values are not applied a second time.
    // Change scripts of the fields set here stay pending until RunPendingChangeScripts.
    void apply(std::initializer_list<std::pair<const char*, ScriptValue>> Values) {
        card->Interpreter.Variables.Clear();
        for (const auto& [n, v] : Values) card->Interpreter.Variables.Set(n, v);
        card->ApplyScriptValues();
    }
    // Looks among the drawn controls, whose names put a prefix before the field name: N_PRICE is
    // the editor and L_PRICE its label. Gives null for a missing name, and most callers use the
    // result unchecked.
    Control* byName(const std::string& Name) { return dynamic_cast<Control*>(box->findComponent(Name)); }

    // Plain pointers that the fixture never deletes; SetUp fills them again for each test.
    Form* form = nullptr;
    ScrollBox* box = nullptr;
    TcsControlsFromBase* card = nullptr;
    TcsMaskEdit *hostName = nullptr, *hostDoc = nullptr;
    std::vector<TUserFieldDefinition> defs;
};

// A null Warning means that no message may appear; otherwise exactly one must, with this text.
struct ReadCase {
    const char* Name;
    ScriptValue Value;
    const char* Warning;
};

TEST_F(CardScriptTest, ScriptsReadTheCardByName) {
    // Letter case counts in the property part: price.VISIBLE answers true, while PRICE.visible
    // stays unassigned without a warning. Null, the answer for page 3, is not the same as
    // unassigned.
    const ReadCase cases[] = {
        {"price.VISIBLE", ScriptValue(true), nullptr},
        {"PRICE.visible", ScriptValue(), nullptr},
        {"NAME", ScriptValue("abc"), nullptr},
        {"NAME.TEXT", ScriptValue("из формы"), nullptr},  // the host's control wins
        {"FORM.ISNEWRECORD", ScriptValue(1), nullptr},
        {"FORM.ISVIEW", ScriptValue(0), nullptr},
        {"FORM.ISFILTR", ScriptValue(0), nullptr},
        {"FORM.CAPTION", ScriptValue("Склад"), nullptr},
        {"FORM.PAGE2.CAPTION", ScriptValue("  2  "), nullptr},
        {"FORM.PAGE3.CAPTION", ScriptValue::null(), "Номер страницы 3 не допустим. (Свойство: FORM.PAGE3.CAPTION)"},
        {"KIND.ITEMS.TEXT", ScriptValue("a;b;c"), nullptr},
        {"KIND.ITEMS.COUNT", ScriptValue(3), nullptr},
        {"SUP.ID", ScriptValue(0), nullptr},
        {"SUP.DATASET.FIELDEXISTS.INN", ScriptValue(false), nullptr},
        {"SUP.DATASET.INN", ScriptValue(), "Поле <SUP.DATASET.INN> не найдено"},
        {"PRICE.ID", ScriptValue(), "Свойство <ID> не найдено у <N_PRICE> (ClassName=TEditNumber)"},
        // Only a list of detail rows refreshes or clears its rows.
        {"PRICE.REFRESH", ScriptValue(), "Метод <Refresh> не найден у <N_PRICE> (ClassName=TEditNumber)"},
        {"PRICE.CLEARDATA", ScriptValue(), "Метод <Refresh> не найден у <N_PRICE> (ClassName=TEditNumber)"},
        {"FORM.ALLLABELS.VISIBLE", ScriptValue(), nullptr},
        {"SCREEN.WIDTH", ScriptValue(app().screen().width), nullptr},
        {"PRICE.LABEL.CAPTION", ScriptValue("Поле PRICE"), nullptr},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        boxes.clear();
        EXPECT_EQ(read(c.Name), c.Value);
        if (c.Warning) {
            // Stops the test here if there is no message, since the next line reads the first one.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.Warning);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
    // Without a host form the bulk names are for writing only.
    card->HostForm = nullptr;
    boxes.clear();
    EXPECT_TRUE(read("FORM.ALLLABELS.VISIBLE").isUnassigned());
    EXPECT_EQ(boxes, (std::vector<std::string>{"Свойство <FORM.ALLLABELS> используется только для записи"}));
}

// Running a script only leaves its assignments in the interpreter's variables; the form keeps its
// old caption until ApplyScriptValues.
TEST_F(CardScriptTest, ScriptValuesReachTheCardAfterTheScript) {
    ASSERT_EQ(card->Interpreter.RunScript({"begin", "FORM.CAPTION := 'Новый склад';", "end"}), 0)
        << card->Interpreter.Errors.front();
    EXPECT_EQ(form->caption(), "Склад");  // not yet
    card->ApplyScriptValues();
    EXPECT_EQ(form->caption(), "Новый склад");

    auto* kind = dynamic_cast<ComboBox*>(byName("B_KIND"));
    // The item's text is tried first: c is the third item, so the index counted from zero is 2.
    apply({{"KIND", ScriptValue("c")}});
    EXPECT_EQ(kind->itemIndex(), 2);
    apply({{"KIND", ScriptValue("1")}});  // no item "1": the index
    EXPECT_EQ(kind->itemIndex(), 1);

    boxes.clear();
    // An unknown field is passed over in silence. price.value works in lower case, unlike the
    // property part in reading, and x;y is split at the semicolon and replaces all three old
    // items.
    apply({{"NOSUCHFIELD", ScriptValue(5)}, {"price.value", ScriptValue(12.5)}, {"KIND.ITEMS.TEXT", ScriptValue("x;y")}});
    EXPECT_TRUE(boxes.empty());
    EXPECT_DOUBLE_EQ(dynamic_cast<TEditNumber*>(byName("N_PRICE"))->GetValue(), 12.5);
    EXPECT_EQ(kind->items(), (std::vector<std::string>{"x", "y"}));

    // NDOC was registered with R, so the write is refused with one warning and the control stays
    // empty. boxes has not been cleared since the check above, which found it empty.
    apply({{"NDOC.TEXT", ScriptValue("77")}});
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Значение компонента <edNDoc> запрещено к изменению. Свойство <NDOC.TEXT> только для чтения."}));
    EXPECT_EQ(hostDoc->text(), "");

    // The bulk name reaches the editors but leaves the page control, the page and the labels
    // enabled.
    apply({{"FORM.ALLCOMPONENTS.ENABLED", ScriptValue(false)}});
    EXPECT_FALSE(byName("N_PRICE")->enabled());
    EXPECT_FALSE(byName("B_KIND")->enabled());
    EXPECT_TRUE(card->PageControl->enabled());
    EXPECT_TRUE(card->PageRows.ControlOf("1")->enabled());
    EXPECT_TRUE(byName("L_PRICE")->enabled());
    apply({{"FORM.ALLLABELS.VISIBLE", ScriptValue(false)}});
    EXPECT_FALSE(byName("L_PRICE")->visible());
    EXPECT_TRUE(byName("N_PRICE")->visible());

    std::vector<std::string> heard;
    // The handler keeps a reference to the local list, so it is valid only while this test body
    // runs.
    card->OnSetValue = [&](const std::string& Name, const ScriptValue&) { heard.push_back(Name); };
    apply({{"FORM.ISNEWRECORD", ScriptValue(0)}});
    EXPECT_EQ(heard, (std::vector<std::string>{"FORM.ISNEWRECORD"}));
}

TEST_F(CardScriptTest, LookupItemsAndPictureViewersThroughScripts) {
    // The semicolon at the end adds no empty item: two names come out.
    apply({{"NOTE.LOOKUPITEMS.TEXT", ScriptValue("Москва;Минск;")}});
    EXPECT_EQ(dynamic_cast<Edit*>(byName("E_NOTE"))->lookupItems(), (std::vector<std::string>{"Москва", "Минск"}));
    boxes.clear();
    // Of these two names only the first brings a warning, because a number editor has no lookup
    // items; the second passes without one.
    apply({{"PRICE.LOOKUPITEMS.TEXT", ScriptValue("x")}, {"PRICE.PI.SHOWCENA", ScriptValue("1")}});
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Свойство <LookupItems.Text> не найдено у <N_PRICE> (ClassName=TEditNumber)"}));

    // A card with a picture file: its viewer's thumbnail settings and file.
    Form* other = app().createForm<Form>("frmPictureCard");
    auto* otherBox = other->add<ScrollBox>("sbFields");
    otherBox->setBounds(0, 0, 600, 400);
    auto* pictures = other->make<TcsControlsFromBase>("ControlsFromBase");
    pictures->HostForm = other;
    // The folder must be known before a file name is applied, since names are checked against it.
    pictures->PictureFolder = "/tmp/pictures";
    int height = 0;
    Control* first = nullptr;
    pictures->DrawForm({scriptField("PIC", 15)}, otherBox, height, first);
    pictures->Interpreter.Variables.Clear();
    pictures->Interpreter.Variables.Set("PIC.THUMBWIDTH", ScriptValue(120));
    pictures->Interpreter.Variables.Set("PIC.THUMBMAKE", ScriptValue(true));
    pictures->Interpreter.Variables.Set("PIC.THUMBFILENAME", ScriptValue("small.jpg"));
    // From /tmp/pictures the two steps up end at the root, so the name leads to /etc/passwd. It is
    // refused with one warning, FILENAME then reads as empty, and the thumbnail settings applied
    // along with it still hold.
    pictures->Interpreter.Variables.Set("PIC.FILENAME", ScriptValue("../../etc/passwd"));
    boxes.clear();
    pictures->ApplyScriptValues();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Файл ../../etc/passwd находится вне папки рисунков"}));
    pictures->Interpreter.Variables.Clear();  // what the card answers, not the script's own variables
    struct Case {
        const char* Name;
        ScriptValue Value;
    };
    const Case cases[] = {
        {"PIC.THUMBWIDTH", ScriptValue(120)},     {"PIC.THUMBMAKE", ScriptValue(true)},
        {"PIC.THUMBFILENAME", ScriptValue("small.jpg")}, {"PIC.FILENAME", ScriptValue("")},
        {"PIC.MAKEEMPTY", ScriptValue(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScriptValue v;
        pictures->GetScriptValue(c.Name, v);
        EXPECT_EQ(v, c.Value);
    }
}

TEST_F(CardScriptTest, AFieldSetByAScriptRunsItsChangeScriptOnceAfterwards) {
    // NAME is set twice under two names, yet its change script runs once. NAME.TEXT belongs to the
    // host's control in reading too, and E_NAME ends up with the value given to plain NAME.
    apply({{"NAME", ScriptValue("Новое")}, {"NAME.TEXT", ScriptValue("x")}});
    EXPECT_EQ(card->ChangeScriptRuns, 0);
    EXPECT_EQ(form->caption(), "Склад");
    // The script's own assignment to FORM.CAPTION takes effect within this call, with no further
    // ApplyScriptValues.
    card->RunPendingChangeScripts();
    EXPECT_EQ(card->ChangeScriptRuns, 1);
    EXPECT_EQ(form->caption(), "Изменено");
    EXPECT_EQ(byName("E_NAME")->text(), "Новое");
}

TEST_F(CardScriptTest, ListIndexesOfAFilterListAndKeyValuesThroughScripts) {
    Form* filter = app().createForm<Form>("frmFilter");
    auto* filterBox = filter->add<ScrollBox>("sbFields");
    filterBox->setBounds(0, 0, 600, 400);
    auto* controls = filter->make<TcsControlsFromBase>("ControlsFromBase");
    controls->HostForm = filter;
    // Set before drawing, because it decides the control: the same list field that gives a combo
    // box B_KIND on an ordinary card becomes the panel P_KIND here.
    controls->FilterMode = true;
    TUserFieldDefinition kind = scriptField("KIND", 5);
    kind.ListValues = "a\r\nb\r\nc";
    int height = 0;
    Control* first = nullptr;
    controls->DrawForm({kind}, filterBox, height, first);
    auto* list = dynamic_cast<TcsPanelFewCodeFromList*>(filterBox->findComponent("P_KIND"));
    ASSERT_NE(list, nullptr);
    controls->Interpreter.Variables.Clear();
    // Several indexes are given as text, counted from zero and parted by commas: 0,2 selects a and
    // c.
    controls->Interpreter.Variables.Set("KIND.LISTINDEX", ScriptValue("0,2"));
    controls->ApplyScriptValues();
    EXPECT_EQ(list->GetSelectedIndexes(), "0,2");
    // Key values belong to lookup boxes only.
    boxes.clear();
    // This goes to the card from SetUp, not to the filter card above.
    apply({{"PRICE.KEYVALUE", ScriptValue(3)}});
    EXPECT_EQ(boxes, (std::vector<std::string>{"Свойство <KeyValue> не найдено у <N_PRICE> (ClassName=TEditNumber)"}));
}

TEST_F(CardScriptTest, APropertyWrittenInABranchNotTakenIsNotAsked) {
    boxes.clear();
    // FORM.ISFILTR is 0 on this card, so only SUP.Id is assigned. SUP.ListId stands in the other
    // branch, and its mere presence in the text must not bring a warning.
    ASSERT_EQ(card->Interpreter.RunScript({"begin", "  if (Form.IsFiltr = 0) then begin", "    SUP.Id := 0;",
                                           "  end else begin", "    SUP.ListId := '';", "  end;", "end"}),
              0)
        << card->Interpreter.Errors.front();
    card->ApplyScriptValues();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

} // namespace
