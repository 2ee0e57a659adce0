/*
 * Runs dialog controls of the report through saving and loading, the designer, a running dialog,
 * scripts and the class registry. The tests build a dialog page around KindControl, a report
 * control that wraps whichever platform control its maker returns, and several repeat their steps
 * for each row of kinds(). Module hooks and the test classes are registered once for the suite,
 * before a template naming those classes can be loaded. The application is shared state and is
 * reset around each test. What a person does in a form is queued on its responder before
 * PrepareReport, because that call shows the form and returns only after it has closed.
 */
#include "reports/objects/StdControl.h"

#include "core/data/Module.h"
#include "core/report/Report.h"
#include "core/report/ReportDesign.h"
#include "core/report/ReportScript.h"
#include "core/script/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csDialogForm.h"
#include "ui/base/csMaskEdit.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qx::report;
using namespace qx::ui;

namespace {

using Maker = std::function<std::unique_ptr<Control>()>;

// A dialog control of the program over one kind of control of the form
// model, as the program's own controls are made.
class KindControl : public TfrStdControl {
public:
    // The body calls the member make_ and not the parameter, which has already been moved from at
    // this point. The platform control is attached before SetBounds, so the bounds are set on an
    // object that already has its control.
    KindControl(std::string kind, Maker make) : kind_(std::move(kind)), make_(std::move(make)) {
        AttachControl(make_());
        SetBounds(0, 0, 100, 21);
    }
    // This has to equal the name under which SetUpTestSuite registers the factory, "TfrTest" plus
    // the kind, such as "TfrTestEdit". With a different name a saved template could not be turned
    // back into a KindControl.
    std::string ClassName() const override { return "TfrTest" + kind_; }
    // The constructor runs the maker again, so the copy gets a platform control of its own before
    // CopyInto carries the values over. Two report objects therefore do not share one control.
    std::unique_ptr<TfrView> Clone() const override {
        auto copy = std::make_unique<KindControl>(kind_, make_);
        CopyInto(*copy);
        return copy;
    }
    // Counts the calls, so that the round trip test can tell exactly one call per load from none
    // or several.
    void AfterLoad() override { ++AfterLoads; }
    // The comparison is exact and in upper case, although the scripts below write lbStore.Items:
    // the name arrives here already in capitals. Other names get nullptr, which means the control
    // has no such list.
    std::vector<std::string>* Lines(std::string_view name) override { return name == "ITEMS" ? &Items : nullptr; }
    int AfterLoads = 0;
    std::vector<std::string> Items;

private:
    std::string kind_;
    Maker make_;
};

struct Kind {
    const char* name;
    Maker make;
    bool onChange;  // the script runs on a change of value, not on a click
};

// The list is built on the first call and lives until the program ends, so the references that
// kindNamed gives out stay valid. A row added here is picked up by the registration and by the
// tests that loop over the kinds.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> list = {
        {"Label", [] { return std::make_unique<Label>(); }, false},
        {"Edit", [] { return std::make_unique<Edit>(); }, false},
        {"Memo", [] { return std::make_unique<Memo>(); }, false},
        {"Button", [] { return std::make_unique<Button>(); }, false},
        {"CheckBox", [] { return std::make_unique<CheckBox>(); }, false},
        {"ListBox", [] { return std::make_unique<ListBox>(); }, false},
        {"ComboBox", [] { return std::make_unique<ComboBox>(); }, false},
        {"DateEdit", [] { return std::make_unique<TcsDateTimeEdit>(); }, true},
        {"TimeEdit", [] { return std::make_unique<DateTimeEdit>(nullptr, DateTimeEdit::Kind::Time); }, true},
        {"Lookup", [] { return std::make_unique<TcsLookupCombobox>(); }, true},
    };
    return list;
}

// The page takes ownership, and the returned pointer is good only while the report holding the
// page lives. The static_cast is right because the object handed to Add was made as a KindControl
// in the same expression.
KindControl* addKind(TfrPage& page, const Kind& kind, const std::string& name) {
    auto* c = static_cast<KindControl*>(page.Add(std::make_unique<KindControl>(kind.name, kind.make)));
    c->Name = name;
    return c;
}

// The match is exact and by case. A misspelt kind throws and so fails the test at once instead of
// running it on some other control.
const Kind& kindNamed(std::string_view name) {
    for (const Kind& k : kinds())
        if (name == k.name) return k;
    throw std::runtime_error("no kind");
}

TfrPage& dialogPage(TfrReport& r) {
    TfrPage& d = r.AddPage();
    d.Type = PageType::Dialog;
    d.Caption = "Параметры";
    d.Width = 300;
    d.Height = 160;
    return d;
}

TfrButtonControl* okButton(TfrPage& d) {
    auto* ok = d.Add<TfrButtonControl>("btnOk");
    ok->Caption = "OK";
    ok->ModalResult = 1;
    ok->SetBounds(200, 120, 80, 25);
    return ok;
}

// EXPECT_TRUE does not stop the test: when the property is unknown, the failure is recorded with
// its name and the value goes back as it was default constructed.
Variant prop(const TfrView& v, const char* name) {
    Variant value;
    EXPECT_TRUE(v.GetProperty(name, value)) << name;
    return value;
}

class StdControlTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The hooks and script classes go in first,
    // then the global script unit is reset, and the test kinds are registered last.
    static void SetUpTestSuite() {
        // What the program does at its start for this module.
        const qx::modules::Module* m = qx::modules::FindModule("reports_objects");
        ASSERT_NE(m, nullptr);
        for (const auto& h : m->ServiceHooks) h.Install();
        for (const auto& c : m->ScriptClasses) c.Install();
        for (const auto& h : m->WindowHooks) h.Install();
        qx::script::resetGlobalUnit();
        // Each factory captures its row by value, so it keeps its own copy of the name and the
        // maker and does not depend on the loop variable.
        for (const Kind& k : kinds())
            ObjectRegistry::Instance().Register(std::string("TfrTest") + k.name, [k] {
                return std::make_unique<KindControl>(k.name, k.make);
            });
    }
    void SetUp() override { app().reset(); }
    void TearDown() override { app().reset(); }
};

// For each kind the values are set by property name, saved, loaded into a second report and
// compared there. The platform control is checked beside the properties, since a value could be
// stored in the report object without ever reaching the control.
TEST_F(StdControlTest, ColourEnabledAndFontGoThroughTheTemplateForEveryControlKind) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        TfrReport r;
        TfrPage& d = dialogPage(r);
        KindControl* c = addKind(d, k, "ctl");
        // An enabled control writes no Enabled attribute.
        EXPECT_EQ(r.SaveToString().find("enabled="), std::string::npos);
        c->SetProperty("Color", Variant(std::int64_t(0x00FFFF)));
        c->SetProperty("Enabled", Variant(false));
        c->SetProperty("Font.Name", Variant(std::string("Liberation Serif")));
        c->SetProperty("Font.Size", Variant(std::int64_t(12)));
        c->SetProperty("Font.Style", Variant(std::int64_t(2 | 4)));  // bold, underline
        c->SetProperty("Font.Color", Variant(std::int64_t(0x0000FF)));
        EXPECT_TRUE(c->Control()->font().bold);
        EXPECT_FALSE(c->Control()->enabled());
        const std::string text = r.SaveToString();
        EXPECT_NE(text.find("enabled=\"false\""), std::string::npos);

        TfrReport back;
        back.LoadFromString(text, "controls.frf");
        auto* b = dynamic_cast<KindControl*>(back.FindObject("ctl"));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->AfterLoads, 1);
        // The property was set as "Color" and is read as "COLOR", so this line also checks that
        // the case of a property name does not matter.
        EXPECT_EQ(prop(*b, "COLOR").toInt(), 0x00FFFF);
        EXPECT_FALSE(prop(*b, "Enabled").toBool());
        EXPECT_EQ(prop(*b, "Font.Name").toString(), "Liberation Serif");
        EXPECT_EQ(prop(*b, "Font.Size").toInt(), 12);
        // The style is a sum of bits: 2 for bold and 4 for underline give 6. The flags of the
        // loaded font are checked below as well, including that italic and strike-out stay off.
        EXPECT_EQ(prop(*b, "Font.Style").toInt(), 6);
        EXPECT_EQ(prop(*b, "Font.Color").toInt(), 0x0000FF);
        const qx::ui::Font& f = b->Control()->font();
        EXPECT_TRUE(f.bold && f.underline && !f.italic && !f.strikeOut);
        EXPECT_FALSE(b->Control()->enabled());
        // Saving the loaded report has to give the same text to the last character. This catches a
        // value that is written but not read back, even one that the checks above do not name.
        EXPECT_EQ(back.SaveToString(), text);
        // The designer's copy has a control of its own with the same values.
        auto copy = b->Clone();
        EXPECT_NE(static_cast<KindControl*>(copy.get())->Control(), b->Control());
        EXPECT_EQ(prop(*copy, "Font.Style").toInt(), 6);
    }
}

TEST_F(StdControlTest, LeftMovesTheObjectInTheDesignerAndTheControlInARunningDialog) {
    TfrReport r;
    TfrPage& d = dialogPage(r);
    KindControl* edit = addKind(d, kindNamed("Edit"), "edtA");
    edit->SetBounds(10, 10, 100, 21);
    KindControl* move = addKind(d, kindNamed("Button"), "btnMove");
    move->SetBounds(10, 40, 80, 25);
    move->Script = {"edtA.Left := 120;"};
    okButton(d);
    {
        // The designer exists only inside this block and is gone before the report runs. While it
        // lives, a script's Left changes the report object's x to 50 and leaves the position of
        // the platform control alone.
        TfrDesigner designer(r);
        ReportScriptHost host(r);
        host.RunLines(&r, "test", {"edtA.Left := 50;"});
        EXPECT_EQ(edit->x, 50);
        EXPECT_NE(edit->Control()->left(), 50);
        // A click in the designer runs nothing.
        move->Control()->click();
        EXPECT_EQ(edit->x, 50);
    }
    // In the running dialog the control starts at the designed 50. The click then runs btnMove's
    // script, and both the report object and the control must move to 120.
    app().responder().whenShown("frDialogForm").action([&](Form& f) {
        Control* c = edit->Control();
        EXPECT_EQ(c->form(), &f);
        EXPECT_EQ(c->left(), 50);
        move->Control()->click();
        EXPECT_EQ(edit->x, 120);
        EXPECT_EQ(c->left(), 120);
    }).result(mr::Ok);
    ASSERT_TRUE(r.PrepareReport());
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // After the run the report is as it was designed, its controls back on the host form.
    EXPECT_EQ(edit->x, 50);
    EXPECT_EQ(edit->Control()->parent(), &DialogHostForm());
}

TEST_F(StdControlTest, TheScriptRunsOnTheControlsEventOnlyWhileTheReportRuns) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        // The reset gives each kind a fresh application, so nothing queued or logged for the kind
        // before it can affect this one.
        app().reset();
        TfrReport r;
        TfrPage& d = dialogPage(r);
        KindControl* c = addKind(d, k, "ctl");
        c->Script = {"ctl.Tag := ctl.Tag + 1;"};
        okButton(d);
        Control* control = c->Control();
        // Does what the event of this kind would do. Kinds marked onChange have their handler
        // called directly with the control as sender, and the others are clicked.
        auto fire = [&] {
            if (k.onChange) control->OnChange(control);
            else control->click();
        };
        // The control is bound by its kind: a click or a change of value.
        EXPECT_EQ(static_cast<bool>(control->OnChange), k.onChange);
        EXPECT_EQ(static_cast<bool>(control->OnClick), !k.onChange);
        fire();
        EXPECT_EQ(c->Tag, 0);
        // The starting value of -1 tells two failures apart: it stays -1 when the form was never
        // shown, and becomes 0 when the form was shown but the script did not run.
        int during = -1;
        app().responder().whenShown("frDialogForm").action([&](Form&) {
            fire();
            during = c->Tag;
        }).result(mr::Ok);
        ASSERT_TRUE(r.PrepareReport());
        EXPECT_EQ(during, 1);
        // The script raised Tag to 1 during the run, and the end of the run puts the designed 0
        // back. The last fire() then shows that the event has no effect again.
        EXPECT_EQ(c->Tag, 0);
        fire();
        EXPECT_EQ(c->Tag, 0);
    }
}

// The page script runs before the form would be shown, and a result set there takes the place of
// the person's answer. mrOk lets the report be built, while mrCancel, or 2 set through the page's
// name, makes PrepareReport return false with no prepared pages.
TEST_F(StdControlTest, APageScriptsModalResultEndsThePageUnshown) {
    const struct {
        const char* script;
        bool built;
    } rows[] = {
        {"ModalResult := mrCancel;", false},
        {"ModalResult := mrOk;", true},
        {"Page1.ModalResult := 2;", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.script);
        TfrReport r;
        TfrPage& d = dialogPage(r);
        addKind(d, kindNamed("Edit"), "edtA");
        okButton(d);
        d.Script = {row.script};
        // The second page carries a title band, so there is something to print once the dialog is
        // accepted. That is why an accepted run is expected to give exactly one prepared page.
        TfrPage& p = r.AddPage();
        auto* b = p.Add<TfrBandView>("Title");
        b->Type = BandType::ReportTitle;
        b->SetBounds(0, 0, 500, 20);
        // No answer is queued: a form shown would fail the run.
        EXPECT_EQ(r.PrepareReport(), row.built);
        EXPECT_EQ(r.Prepared.PageCount(), row.built ? 1 : 0);
        EXPECT_TRUE(app().responder().log().empty());
    }
}

TEST_F(StdControlTest, ADialogPageIsTheProgramsDialogFormAndCtrlEnterPressesItsOkButton) {
    TfrReport r;
    TfrPage& d = dialogPage(r);
    KindControl* edit = addKind(d, kindNamed("Edit"), "edtA");
    edit->SetBounds(10, 10, 100, 21);
    okButton(d);
    d.Script = {"edtA.Font.Style := 2;", "edtA.Color := 255;"};
    app().responder().whenShown("frDialogForm").action([&](Form& f) {
        auto* form = dynamic_cast<TcsForm*>(&f);
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->OkButton.get(), nullptr);
        EXPECT_EQ(form->OkButton->name(), "btnOk");
        // The page's script ran before the form showed, through the script class.
        EXPECT_TRUE(edit->Control()->font().bold);
        EXPECT_EQ(edit->Control()->color(), 255u);
        // The focus is put on the edit control so that Ctrl+Enter is pressed there and not on the
        // OK button itself. The form must still find its OkButton, otherwise the run would not end
        // with true.
        edit->Control()->setFocus();
    }).key(vk::Return, shift::Ctrl);
    EXPECT_TRUE(r.PrepareReport());
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // Bold came from the page script during the run, so it must be gone afterwards, as the
    // designed font is not bold.
    EXPECT_FALSE(edit->Control()->font().bold);
}

TEST_F(StdControlTest, ListMethodsAndSetFocusAnswerScripts) {
    TfrReport r;
    TfrPage& d = dialogPage(r);
    KindControl* list = addKind(d, kindNamed("ListBox"), "lbStore");
    KindControl* edit = addKind(d, kindNamed("Edit"), "edtA");
    edit->SetBounds(10, 100, 100, 21);
    KindControl* focus = addKind(d, kindNamed("Button"), "btnFocus");
    focus->SetBounds(120, 100, 80, 25);
    focus->Script = {"edtA.SetFocus;"};
    okButton(d);
    list->Items = {"Склад 1"};
    // From "Склад 1" the two additions make three lines, and Delete(0) leaves "Склад 2" and "Склад
    // 3". The first then gets its exclamation mark. IndexOf counts from 0 and gives 1 for "Склад
    // 3", so Tag becomes 1 * 10 + 2 = 12.
    d.Script = {"lbStore.Items.Add('Склад 2');", "lbStore.Items.Add('Склад 3');", "lbStore.Items.Delete(0);",
                "lbStore.Items[0] := lbStore.Items[0] + '!';",
                "lbStore.Tag := lbStore.Items.IndexOf('Склад 3') * 10 + lbStore.Items.Count;"};
    std::vector<std::string> seen;
    int tag = 0;
    bool focused = false;
    // The list and the tag are read while the form is open, because values changed by scripts go
    // back to the designed ones when the run ends.
    app().responder().whenShown("frDialogForm").action([&](Form&) {
        seen = list->Items;
        tag = list->Tag;
        // The button takes the focus first, so the edit control can be focused afterwards only if
        // the script's SetFocus moved it there.
        focus->Control()->setFocus();
        focus->Control()->click();
        focused = edit->Control()->focused();
    }).result(mr::Ok);
    ASSERT_TRUE(r.PrepareReport());
    EXPECT_EQ(seen, (std::vector<std::string>{"Склад 2!", "Склад 3"}));
    EXPECT_EQ(tag, 12);
    EXPECT_TRUE(focused);
    // A name no level knows leaves the result unassigned.
    std::vector<Variant> args;
    Variant result;
    EXPECT_FALSE(edit->CallMethod("NOSUCHMETHOD", args, result));
    EXPECT_TRUE(result.isEmpty());
}

// Four controls cover the cases: the first two are selected and free to change, the third is
// selected but restricted, and the fourth is not selected. Only the first two may take the new
// font.
TEST_F(StdControlTest, TheFontEditorChangesTheSelectedControlsThatMayBeModified) {
    TfrReport r;
    TfrPage& d = dialogPage(r);
    std::vector<KindControl*> c;
    for (const char* name : {"edtA", "edtB", "edtC", "edtD"}) c.push_back(addKind(d, kindNamed("Edit"), name));
    for (int i = 0; i < 3; ++i) c[size_t(i)]->Selected = true;  // edtD is not selected
    c[2]->Restrictions = frrfDontModify;
    const qx::ui::Font before = c[0]->Control()->font();
    TfrDesigner designer(r);
    designer.Page = &d;
    int changes = 0;
    designer.OnAfterChange = [&changes] { ++changes; };
    // Stands in for the font dialog and accepts at once with a fixed font. The call returns the
    // runner that was set before, which is put back after the editor has run.
    auto previous = setFontDialogRunner([](FontDialogRequest& q) {
        q.font.name = "Liberation Serif";
        q.font.size = 14;
        q.font.bold = true;
        return true;
    });
    std::vector<TfrPropertyInfo> props;
    c[0]->DesignProperties(props);
    auto font = std::find_if(props.begin(), props.end(), [](const auto& p) { return p.Name == "Font"; });
    ASSERT_NE(font, props.end());
    EXPECT_EQ(font->Kind, unsigned(frdtHasEditor));
    // The editor is started from the first control but works on the whole selection. The handler
    // must still count a single change, not one per control.
    font->Editor(designer, *c[0]);
    setFontDialogRunner(previous);
    for (int i = 0; i < 4; ++i) {
        const qx::ui::Font& f = c[size_t(i)]->Control()->font();
        const bool changed = i < 2;
        EXPECT_EQ(f.name == "Liberation Serif" && f.size == 14 && f.bold, changed) << c[size_t(i)]->Name;
        if (!changed) {
            EXPECT_EQ(f, before);
        }
    }
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(designer.Modified);
}

// Odd numbers register their hint as a string number that HintText resolves, and even ones as
// plain text that is returned unchanged. A second registration of TfrMany7 has to be ignored, so
// the count grows by 100 and not 101, and its picture stays FR_MANY.
TEST_F(StdControlTest, AHundredRegistrationsResolveAndTheFirstOfAClassStays) {
    auto& reg = ObjectRegistry::Instance();
    const size_t before = reg.AddIns().size();
    for (int i = 1; i <= 100; ++i) {
        const std::string cls = "TfrMany" + std::to_string(i);
        reg.RegisterAddIn({cls, "FR_MANY", i % 2 ? "55451" : "Вставить объект " + std::to_string(i), true},
                          [] { return std::make_unique<KindControl>("Edit", kindNamed("Edit").make); });
    }
    reg.RegisterAddIn({"TfrMany7", "OTHER", "другая подсказка", false}, [] { return std::make_unique<TfrMemoView>(); });
    ASSERT_EQ(reg.AddIns().size(), before + 100);
    for (int i = 1; i <= 100; ++i) {
        const std::string cls = "TfrMany" + std::to_string(i);
        ASSERT_NE(reg.Create(cls), nullptr) << cls;
        const TfrAddInObject* a = reg.FindAddIn(cls);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->HintText(), i % 2 ? "Вставить элемент управления 'Edit'" : "Вставить объект " + std::to_string(i));
    }
    EXPECT_EQ(reg.FindAddIn("TfrMany7")->Picture, "FR_MANY");
    EXPECT_NE(dynamic_cast<TfrStdControl*>(reg.Create("TfrMany7").get()), nullptr);
    // The registry is shared by the whole program, so the test takes its classes out again and
    // checks that the count is back to where it began.
    for (int i = 1; i <= 100; ++i) reg.Unregister("TfrMany" + std::to_string(i));
    EXPECT_EQ(reg.AddIns().size(), before);
    // The module's designer tool is there under its string.
    auto tool = std::find_if(frTools().begin(), frTools().end(), [](const TfrTool& t) { return t.Caption == "59106"; });
    ASSERT_NE(tool, frTools().end());
    EXPECT_EQ(tool->CaptionText(), "Порядок перехода фокуса");
}

} // namespace
