// The card reacting to edits: change scripts once per real change, the
// queue of scripts set off by scripts, formula fields, dependent pickers,
// event scripts and the script functions of the card.

#include "userfields/csControlsFromBase.h"

#include "UserFieldsFixture.h"
#include "core/data/ReportVariables.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csMaskEdit.h"
#include "ui/base/csPanelFewCodeFromList.h"
#include "ui/grids/csPanelCode.h"

#include "userfields/GoodsPickerHook.h"

#include <gtest/gtest.h>

using namespace qx::ui;
using ScriptValue = ::Variant;

namespace {

// Builds a visible field on page 1, to which a test adds scripts, formulas or references. The
// control drawn from it is found by a prefix and the name: E_ for type 0, N_ for 3, B_ for 5, CHB_
// for 9, P_ for 2 and 6, G_ for 11.
TUserFieldDefinition eventField(const std::string& Name, int Type, const std::string& Length = "10") {
    TUserFieldDefinition d;
    d.TableName = "ANYTABLE";
    d.FieldName = Name;
    d.FieldNote = "Поле " + Name;
    d.FieldType = Type;
    d.FieldLength = Length;
    d.IsVisible = 1;
    d.PageNumber = 1;
    return d;
}

// Draws a card on a fresh form for each test. The raw pointers are not deleted here: the form
// comes from app(), which is reset before and after each test, so they must not be used past
// TearDown.
class CardEventsTest : public UserFieldsFixture {
protected:
    void SetUp() override {
        // The shop and the message capture are in place before the card is made. TearDown goes the
        // other way round, so the form is dropped while MainShop is still set.
        UserFieldsFixture::SetUp();
        app().reset();
        form = app().createForm<Form>("frmAnyTableSprKart");
        form->setCaption("Склад");
        box = form->add<ScrollBox>("sbFields");
        box->setBounds(0, 0, 700, 500);
        card = form->make<TcsControlsFromBase>("ControlsFromBase");
        card->HostForm = form;
    }
    void TearDown() override {
        app().reset();
        UserFieldsFixture::TearDown();
    }
    // Keeps the definitions in the member, so that the list which drew the card can be passed on
    // to ReadValues, WriteData and CheckData.
    void draw(std::vector<TUserFieldDefinition> Defs) {
        defs = std::move(Defs);
        int height = 0;
        Control* first = nullptr;
        card->DrawForm(defs, box, height, first);
    }
    // Gives null for a control that is missing and also for one of another class, so a wrong
    // control type shows up as a failed lookup.
    template <class T>
    T* byName(const std::string& Name) {
        return dynamic_cast<T*>(box->findComponent(Name));
    }

    Form* form = nullptr;
    ScrollBox* box = nullptr;
    TcsControlsFromBase* card = nullptr;
    std::vector<TUserFieldDefinition> defs;
};

// Each field's script appends its mark to the caption, so the caption
// tells which scripts ran and in which order.
TEST_F(CardEventsTest, ChangeScriptsRunOncePerRealChange) {
    TUserFieldDefinition name = eventField("NAME", 0), kind = eventField("KIND", 5), flag = eventField("FLAG", 9);
    name.OnChangeScript = "FORM.CAPTION := FORM.CAPTION + 'n';";
    kind.OnChangeScript = "FORM.CAPTION := FORM.CAPTION + 'k';";
    kind.ListValues = "a\r\nb";
    flag.OnChangeScript = "FORM.CAPTION := FORM.CAPTION + 'f';";
    draw({name, kind, flag});
    auto* edit = byName<TcsMaskEdit>("E_NAME");
    auto* combo = byName<ComboBox>("B_KIND");
    auto* check = byName<CheckBox>("CHB_FLAG");
    ASSERT_TRUE(edit && combo && check);

    // The steps act on one card and the caption grows from step to step, so an expected caption
    // holds only in this order.
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* caption;
    };
    // A text is compared without the blanks around it: " abc " after "abc" adds no mark, "abd"
    // does. The list and the check box run their scripts at each event, so choosing the same item
    // again adds a second k.
    const Step steps[] = {
        {"a text typed and left", [&] { edit->setText("abc"); edit->OnExit(edit); }, "Складn"},
        {"left again unchanged", [&] { edit->OnExit(edit); }, "Складn"},
        {"spaces around the same text", [&] { edit->setText(" abc "); edit->OnExit(edit); }, "Складn"},
        {"another text", [&] { edit->setText("abd"); edit->OnExit(edit); }, "Складnn"},
        {"a list item chosen", [&] { combo->setItemIndex(1); combo->OnChange(combo); }, "Складnnk"},
        {"the same item again", [&] { combo->OnChange(combo); }, "Складnnkk"},
        {"a check box clicked", [&] { check->OnClick(check); }, "Складnnkkf"},
        {"clicked again", [&] { check->OnClick(check); }, "Складnnkkff"},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(form->caption(), s.caption) << s.what;
    }
    // Loading a record runs every field's script once, even for equal values.
    form->setCaption("");
    // The values equal those already in the edits at least for NAME, which still holds abd, yet
    // its n appears again.
    card->ReadValues(defs, box, {"NAME=abd", "KIND=b", "FLAG=0"});
    EXPECT_EQ(form->caption(), "nkf");
    card->ReadValues(defs, box, {"NAME=abd", "KIND=b", "FLAG=0"});
    EXPECT_EQ(form->caption(), "nkfnkf");
}

TEST_F(CardEventsTest, AFieldSetByAnotherFieldsScriptRunsItsScriptOnceAfterIt) {
    TUserFieldDefinition a = eventField("A", 0), b = eventField("B", 0);
    // The order of the two statements matters to the test: if B's script ran at the assignment
    // itself, the caption would end in BA and not in AB.
    a.OnChangeScript = "B := 'от A'; FORM.CAPTION := FORM.CAPTION + 'A';";
    b.OnChangeScript = "FORM.CAPTION := FORM.CAPTION + 'B';";
    draw({a, b});
    auto* ea = byName<TcsMaskEdit>("E_A");
    ea->setText("x");
    ea->OnExit(ea);
    // B's script runs after A's has ended and its values are applied, once.
    EXPECT_EQ(form->caption(), "СкладAB");
    EXPECT_EQ(byName<TcsMaskEdit>("E_B")->text(), "от A");
    // One run for A and one for B: applying B's new value must not set off a further round.
    EXPECT_EQ(card->ChangeScriptRuns, 2);
    EXPECT_TRUE(card->PendingExecutes.Empty());
}

TEST_F(CardEventsTest, FormulaFieldsTakeTheValuesAsTypedValues) {
    TUserFieldDefinition qty = eventField("QTY", 3), price = eventField("PRICE", 3, "10.2"), sum = eventField("SUM", 3),
                         num = eventField("NUM", 0, "40"), title = eventField("TITLE", 0, "40"),
                         shortT = eventField("SHORT", 0, "5"), whole = eventField("WHOLE", 0, "0"),
                         joined = eventField("JOINED", 0, "80");
    // IsFormula 2 marks an expression that is calculated, IsFormula 1 a template in which
    // bracketed names are replaced by values. The same [NUM] therefore needs no quotes in either
    // kind.
    sum.IsFormula = 2;
    sum.DefaultValue = "[QTY]*[PRICE]";
    title.IsFormula = 1;
    title.DefaultValue = "No. [NUM]";
    shortT.IsFormula = 1;
    shortT.DefaultValue = "No. [NUM]";
    whole.IsFormula = 1;
    whole.DefaultValue = "No. [NUM]";
    joined.IsFormula = 2;
    joined.DefaultValue = "[NUM] + '!'";
    draw({qty, price, sum, num, title, shortT, whole, joined});
    auto* q = byName<TEditNumber>("N_QTY");
    auto* p = byName<TEditNumber>("N_PRICE");
    auto* n = byName<TcsMaskEdit>("E_NUM");
    q->SetValue(2);
    p->SetValue(3);
    // The values were set from code, so the test reports the changes itself. After the second
    // report both factors are known and SUM becomes 2 * 3 = 6.
    card->FieldValueChanged(q);
    card->FieldValueChanged(p);
    EXPECT_DOUBLE_EQ(byName<TEditNumber>("N_SUM")->GetValue(), 6);

    struct Case {
        const char* typed;
        const char* title;  // the template
        const char* shortText;
        const char* joinedText;  // the expression over a text
    };
    // SHORT holds five characters, so "No. 15" is cut to "No. 1". In JOINED the typed text must
    // enter the expression as a value: pasted between quotes, a'+'b would be calculated to ab!
    // instead of a'+'b!.
    const Case cases[] = {
        {"15", "No. 15", "No. 1", "15!"},
        // Quotes, braces and bracketed names typed by a user stay text.
        {"a'+'b", "No. a'+'b", "No. a", "a'+'b!"},
        {"{[QTY]}", "No. {[QTY]}", "No. {", "{[QTY]}!"},
        {"'); x := (1", "No. '); x := (1", "No. '", "'); x := (1!"},
    };
    for (const Case& c : cases) {
        n->setText(c.typed);
        card->FieldValueChanged(n);
        EXPECT_EQ(byName<TcsMaskEdit>("E_TITLE")->text(), c.title) << c.typed;
        EXPECT_EQ(byName<TcsMaskEdit>("E_SHORT")->text(), c.shortText) << c.typed;
        // A text field without a maximum length shows the whole result.
        EXPECT_EQ(byName<TcsMaskEdit>("E_WHOLE")->text(), c.title) << c.typed;
        EXPECT_EQ(byName<TcsMaskEdit>("E_JOINED")->text(), c.joinedText) << c.typed;
    }
    // The result is kept as text under the field's name, and the changes of NUM have left it
    // alone.
    EXPECT_EQ(card->FormulaResults.Value("SUM"), "6");
}

TEST_F(CardEventsTest, ADependentPickerIsNarrowedByItsParentsValue) {
    // SUP picks an analytic record; DEP lists the records whose IDPARENT is
    // SUP's id; TDEP those whose NAME is the text field TXT.
    TUserFieldDefinition sup = eventField("SUP", 2), dep = eventField("DEP", 2), txt = eventField("TXT", 0, "40"),
                         tdep = eventField("TDEP", 2);
    // All three pickers list the same kind of records, so a difference in their filters can come
    // only from the parent settings below.
    sup.FieldSpr = dep.FieldSpr = tdep.FieldSpr = "1;3";
    dep.ParentFieldSpr = "SUP";
    dep.RelationFieldForParent = "IDPARENT";
    tdep.ParentFieldSpr = "TXT";
    tdep.RelationFieldForParent = "NAME";
    draw({sup, dep, txt, tdep});
    auto* depPicker = byName<TcsPanelCode>("P_DEP");
    ASSERT_TRUE(depPicker);
    // The picker's own filter as drawn, the base for both checks at the end.
    const std::string before = depPicker->FilterText();

    // An empty condition means the list is not narrowed; warns tells whether a message must appear
    // as well.
    struct Case {
        const char* field;
        const char* parent;
        std::optional<std::string> value;  // the parent's link value; nothing: none recorded
        std::optional<std::string> condition;
        bool warns;
    };
    // A number goes into the condition as it is, and 0 counts as a value, unlike an empty text.
    // "12 OR 1=1" is neither a number nor a quoted text, so it gives a message and no condition.
    // In a quoted text the outer quotes are taken off and the inner ones doubled, so 'O'Neil' OR
    // ''=' stays one literal.
    const Case cases[] = {
        {"DEP", "SUP", "12", "IDPARENT=12", false},
        {"DEP", "SUP", "0", "IDPARENT=0", false},
        {"DEP", "SUP", std::nullopt, std::nullopt, false},
        {"DEP", "SUP", "", std::nullopt, false},
        {"DEP", "SUP", "12 OR 1=1", std::nullopt, true},
        {"TDEP", "TXT", "'Тверь'", "NAME='Тверь'", false},
        {"TDEP", "TXT", "'O'Neil' OR ''='", "NAME='O''Neil'' OR ''''='", false},
    };
    for (const Case& c : cases) {
        // Each case starts without link values, so a value of the case before cannot narrow this
        // one.
        card->LinkValues.Clear();
        if (c.value) card->LinkValues.Set(c.parent, *c.value);
        boxes.clear();
        EXPECT_EQ(card->ParentFilterCondition(c.field), c.condition) << c.field << " " << c.value.value_or("-");
        EXPECT_EQ(!boxes.empty(), c.warns) << c.field << " " << c.value.value_or("-");
    }
    // Opening the list adds the condition to the picker's own filter; with
    // no parent value it keeps the filter it had.
    card->LinkValues.Clear();
    depPicker->BeforeButtonClick(depPicker);
    EXPECT_EQ(depPicker->FilterText(), before);
    card->LinkValues.Set("SUP", "12");
    // The own filter is put in brackets, so an OR inside it cannot escape the added condition.
    depPicker->BeforeButtonClick(depPicker);
    // The analytic picker of the goods module keeps it as its extra filter.
    EXPECT_EQ(depPicker->FilterText(), UserFieldGoodsHooks().SetExtraFilter ? "(" + before + ") and (IDPARENT=12)"
                                                                           : "(" + before + ") AND IDPARENT=12");
}

TEST_F(CardEventsTest, UnquoteFormulaValuesKeepsQuotesOnlyForBlocks) {
    struct Case {
        const char* formula;
        const char* value;
        const char* result;
    };
    // In a plain template the quotes around a text would be shown, so they go; inside braces the
    // value is part of an expression and needs them to remain a text. A lone quote becomes empty,
    // while a text with just an opening quote is left as it is.
    const Case cases[] = {
        {"No. [A]", "'abc'", "abc"},     {"{[A] + 'x'}", "'abc'", "'abc'"}, {"[A]", "'", ""},
        {"[A]", "''", ""},               {"[A]", "12", "12"},               {"[A]", "'a", "'a"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines{"A=" + std::string(c.value), "B=1"};
        // Changes the lines in place. B does not occur in the formula and must come out untouched.
        UnquoteFormulaValues(c.formula, lines);
        EXPECT_EQ(lines[0], "A=" + std::string(c.result)) << c.formula << " " << c.value;
        EXPECT_EQ(lines[1], "B=1");
    }
}

TEST_F(CardEventsTest, ScriptErrorsGiveTheirLineAndColumn) {
    struct Case {
        const char* position;
        int line, column;
    };
    const Case cases[] = {{"Line 5/12: Undeclared identifier", 5, 12}, {"3:7", 3, 7}, {"Ошибка", 0, 1}, {"", 0, 1}};
    for (const Case& c : cases) {
        const TScriptErrorPosition p = ScriptErrorPosition(c.position);
        EXPECT_EQ(p.Line, c.line) << c.position;
        EXPECT_EQ(p.Column, c.column) << c.position;
    }
    // PRICE is passed as a known name, and a correct script gives an empty result.
    EXPECT_FALSE(CheckScriptSyntax({"begin", "  PRICE := FORM.CAPTION;", "end"}, {"PRICE"}));
    const std::optional<TScriptSyntaxError> e = CheckScriptSyntax({"begin", "  if then", "end"});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Position.Line, 2);
    EXPECT_GE(e->Position.Column, 3);
}

TEST_F(CardEventsTest, EventScriptsRunAtTheirMoments) {
    TUserFieldDefinition price = eventField("PRICE", 3);
    draw({price});
    // The script names the control in lower case and gives no message. The card still finds the
    // field, reports its name in upper case and supplies a general message.
    card->CheckErrorScript = PrepareChangeScript("FORM.ERRORCONTROL := 'price';");
    Control* failed = nullptr;
    std::string name, message;
    card->RunCheckErrorScript(failed, name, message);
    EXPECT_EQ(failed, byName<Control>("N_PRICE"));
    EXPECT_EQ(name, "PRICE");
    EXPECT_EQ(message, "Ошибка при вводе данных");
    boxes.clear();
    // CheckData runs the same script, returns the control to go to and shows the message with the
    // field's note in front.
    EXPECT_EQ(card->CheckData(defs, "ANYTABLE", box, 0), byName<Control>("N_PRICE"));
    EXPECT_EQ(boxes, std::vector<std::string>{"Параметр <Поле PRICE>: Ошибка при вводе данных"});

    // CURRENTCONTROL holds the control's name in upper case, so edNDoc arrives as EDNDOC.
    card->ChangeFocusScript = PrepareChangeScript("FORM.CAPTION := CURRENTCONTROL;");
    card->RunChangeFocusScript("edNDoc");
    EXPECT_EQ(form->caption(), "EDNDOC");

    // A message set by the activation script counts as an error even though the script itself ran
    // through. The blanks around it are cut before it is kept and shown.
    card->ActivateScript = PrepareChangeScript("ERRORMESSAGE := ' нет цены ';");
    boxes.clear();
    card->RunActivateScript();
    EXPECT_EQ(card->ActivateErrorMessage, "нет цены");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), "При выполнении <скрипта на загрузку формы> возникла ошибка: нет цены");
    // The change-focus script ran last, with no control.
    EXPECT_EQ(form->caption(), "");
}

TEST_F(CardEventsTest, ScriptsReachTheCardThroughItsFunctions) {
    TUserFieldDefinition name = eventField("NAME", 0);
    draw({name});
    card->ShowScriptErrors = false;
    // RunScript gives 0 on success. The error text after the check is read only when the check
    // fails, when the list of errors has an entry. FR.TITLE takes the caption as it was before the
    // script, and the new caption waits among the variables.
    ASSERT_EQ(card->Interpreter.RunScript({"begin", "  FR.TITLE := GETPROPERTYVALUE('FORM.CAPTION');",
                                           "  SETPROPERTYVALUE('FORM.CAPTION', 'Новое');", "end"}),
              0)
        << card->Interpreter.Errors.front();
    // Set through the function, the caption changes with the other values.
    EXPECT_EQ(form->caption(), "Склад");
    card->ApplyScriptValues();
    // Applying moves the waiting caption to the form, while the report variable keeps the old one
    // under TITLE, without the FR prefix.
    EXPECT_EQ(form->caption(), "Новое");
    EXPECT_EQ(ReportVariables().Get("TITLE").toString(), "Склад");

    // Report commands: an error of their own while no report layer answers
    // them, the report layer's answer once it does.
    card->Interpreter.Variables.Clear();
    EXPECT_EQ(card->Interpreter.RunScript({"begin", "  FR_PREVIEWREPORT(4566);", "end"}), 1);
    EXPECT_NE(card->Interpreter.Errors.front().find("FR_PREVIEWREPORT"), std::string::npos);
    std::vector<std::string> calls;
    // The hook is shared by all cards and this one refers to the local calls, so it has to be
    // cleared before the test ends. The check in between is an EXPECT, which lets the test go on
    // to that line even when it fails.
    CardReportCommandHook() = [&](const std::string& Name, std::vector<ScriptValue>& Args) {
        calls.push_back(Name + " " + Args.at(0).toString());
        return ScriptValue(true);
    };
    EXPECT_EQ(card->Interpreter.RunScript({"begin", "  FR_DESIGNREPORT('Остатки.frf');", "end"}), 0);
    CardReportCommandHook() = nullptr;
    EXPECT_EQ(calls, std::vector<std::string>{"FR_DESIGNREPORT Остатки.frf"});
}



TEST_F(CardEventsTest, SeveralReferencesAndIdListsKeepTheirIdLists) {
    // Types 6 and 11 both hold several ids as one text with commas at both ends, such as ",31,".
    TUserFieldDefinition groups = eventField("GROUPS", 6), list = eventField("LIST", 11), goods = eventField("GOODS", 11),
                         after = eventField("AFTER", 0);
    groups.FieldSpr = list.FieldSpr = "1;3";
    goods.FieldSpr = "4;0";
    list.PageNumber = 2;
    goods.PageNumber = 3;
    // AFTER comes behind the refused field in the list, so its control proves that drawing went
    // on.
    after.PageNumber = 1;
    boxes.clear();
    draw({groups, list, goods, after});
    // A list of goods is refused with a warning; the card goes on (the
    // pages beyond the kind's count are warned of and added).
    ASSERT_FALSE(boxes.empty());
    // Only the last message is compared, because the warnings about pages come before it.
    EXPECT_EQ(boxes.back(), "Для поля GOODS указан не поддерживаемый тип - \"Номенклатурный справочник\"");
    EXPECT_EQ(box->findComponent("G_GOODS"), nullptr);
    ASSERT_TRUE(byName<Control>("E_AFTER"));
    ASSERT_TRUE(byName<Control>("P_GROUPS"));
    ASSERT_TRUE(byName<Control>("G_LIST"));

    // Id 31 is the supplier the fixture stores, so the lists point at a real record.
    card->ReadValues(defs, box, {"GROUPS=,31,", "LIST=,31,"});
    EXPECT_EQ(card->LinkValues.Value("GROUPS"), ",31,");
    TRecordStrings values;
    card->WriteData(defs, box, false, false, values);
    std::string text;
    // Each line is closed with a semicolon, so the searches below also prove that nothing follows
    // the last comma of a list.
    for (const TRecordStrings::Line& l : values.Lines()) text += l.Text + ";";
    EXPECT_NE(text.find("GROUPS=,31,;"), std::string::npos) << text;
    EXPECT_NE(text.find("LIST=,31,;"), std::string::npos) << text;
}



TEST_F(CardEventsTest, DatesIdListsMasksAndTheNotePanelAreReachedByName) {
    TUserFieldDefinition signedOn = eventField("SIGNED", 4), groups = eventField("GROUPS", 6), name = eventField("NAME", 0);
    groups.FieldSpr = "1;3";
    draw({signedOn, groups, name});
    // The note panel is no field of the card, so it is registered by hand under the upper-case
    // path by which scripts address it.
    auto* note = form->add<Panel>("pnlDocNote");
    auto* noteText = note->add<Label>("lblDocNote");
    card->HostControls.Set("FORM.PNLDOCNOTE", "N", note);
    const TDateTime day = TDateTime::fromDate(2026, 12, 15);

    // Starts from no variables, so that the five set here are the ones applied.
    card->Interpreter.Variables.Clear();
    card->Interpreter.Variables.Set("FORM.PNLDOCNOTE.CAPTION", ScriptValue("Внимание"));
    card->Interpreter.Variables.Set("FORM.PNLDOCNOTE.FONT.SIZE", ScriptValue(14));
    card->Interpreter.Variables.Set("GROUPS.LISTID", ScriptValue(",31,"));
    card->Interpreter.Variables.Set("SIGNED.DATE", ScriptValue(day));
    card->Interpreter.Variables.Set("NAME.PASSWORDCHAR", ScriptValue("*"));
    card->ApplyScriptValues();
    // The caption and the font size were set on the panel's name but take effect on the label
    // inside it.
    EXPECT_EQ(noteText->caption(), "Внимание");
    EXPECT_EQ(noteText->font().size, 14);

    card->Interpreter.Variables.Clear();
    // The variables were cleared just before, so what comes back is read from the controls and not
    // left over from the values set above.
    auto read = [&](const std::string& Name) {
        ScriptValue v;
        card->GetScriptValue(Name, v);
        return v;
    };
    EXPECT_EQ(read("GROUPS.LISTID").toString(), ",31,");
    ASSERT_TRUE(read("SIGNED.DATE").asDate());
    EXPECT_EQ(read("SIGNED.DATE").asDate()->Value, day.Value);
    EXPECT_EQ(read("NAME.PASSWORDCHAR").toString(), "*");
    // The date field's value reached the formulas and scripts too.
    EXPECT_EQ(card->FormulaValues.Value("SIGNED"), "15.12.2026");

    // The empty date (day 0) empties the edit, and the empty edit reads as
    // that date again.
    card->Interpreter.Variables.Set("SIGNED.DATE", ScriptValue(TDateTime(0)));
    card->ApplyScriptValues();
    card->Interpreter.Variables.Clear();
    // The emptied edit may still show the characters of its mask, so the check looks for digits
    // and not for an empty text.
    EXPECT_EQ(card->FieldControls.ControlOf("SIGNED")->text().find_first_of("0123456789"), std::string::npos);
    ASSERT_TRUE(read("SIGNED.DATE").asDate());
    EXPECT_EQ(read("SIGNED.DATE").asDate()->Value, 0.0);
}



TEST_F(CardEventsTest, AListFieldOfTheFilterLayoutTakesSeveralValues) {
    TUserFieldDefinition kind = eventField("KIND", 10);
    kind.ListValues = "Основной\r\nРезервный\r\nАрхив";
    kind.OnChangeScript = "FORM.CAPTION := 'выбрано';";
    // Has to be set before drawing, since the layout decides which control a field gets: here a
    // panel for several values in place of a single choice.
    card->FilterMode = true;
    draw({kind});
    auto* p = byName<TcsPanelFewCodeFromList>("P_KIND");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Items.size(), 3u);
    // The items are numbered from 1, so ",1,3," selects Основной and Архив.
    card->ReadValues(defs, box, {"KIND=,1,3,"});
    EXPECT_EQ(p->GetSelectedNumbers(), ",1,3,");
    // The link value holds the selection in the panel's index form, while the record below gets
    // back the numbers it was loaded with.
    EXPECT_EQ(card->LinkValues.Value("KIND"), p->GetSelectedIndexes());
    EXPECT_EQ(form->caption(), "выбрано");
    TRecordStrings values;
    card->WriteData(defs, box, false, false, values);
    ASSERT_EQ(values.Lines().size(), 1u);
    EXPECT_EQ(values.Lines()[0].Text, "KIND=,1,3,");
}

}  // namespace
