/*
 * Checks the controls of report dialog pages in three settings: as objects with named properties,
 * as templates saved to text and loaded again, and as live controls in a shown dialog. The helpers
 * build a dialog page, create objects through the registry by class name and read properties back
 * as variants. Tests that show a dialog must queue their responder steps before PrepareReport,
 * since that call runs the dialog and returns after it closes. The suite set-up installs the
 * module's hooks and classes once. The application and the global RoundMethod are shared by the
 * tests and put back after each one.
 */
#include "reports/objects/ReportControls.h"

#include "core/data/CommonUtil.h"
#include "core/data/Module.h"
#include "core/report/Report.h"
#include "core/report/ReportScript.h"
#include "core/script/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/value/Keys.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormKart.h"
#include "ui/base/csMaskEdit.h"
#include "core/report/ReportDesignerModel.h"
#include "reports/ReportDesigner.h"

#include <gtest/gtest.h>

namespace rp = qx::report;
using qx::ui::app;

// Named: the test programs of this folder compile in batches.
namespace report_controls_test {

namespace rc = qx::reports;

// The report owns the page, so the reference is good while the report lives. The size matters to
// the bevel test, which derives its expected numbers from it.
rp::TfrPage& dialogPage(rp::TfrReport& r, double width = 300, double height = 160) {
    rp::TfrPage& d = r.AddPage();
    d.Type = rp::PageType::Dialog;
    d.Caption = "Параметры";
    d.Width = width;
    d.Height = height;
    return d;
}

// An object of the class the registry makes for a template's class name.
template <class T>
T* addObject(rp::TfrPage& page, const std::string& className, const std::string& name) {
    // Ownership moves in two steps. The cast is tried while the smart pointer still holds the
    // object, so a wrong class is freed on the early return. After release() the page takes the
    // object over, and the pointer handed back is a borrowed one that must not be deleted.
    auto made = rp::ObjectRegistry::Instance().Create(className);
    auto* typed = dynamic_cast<T*>(made.get());
    EXPECT_NE(typed, nullptr) << className;
    if (!typed) return nullptr;
    made.release();
    page.Add(std::unique_ptr<rp::TfrView>(typed));
    typed->Name = name;
    return typed;
}

// An unknown property is a non-fatal failure: the test goes on with an unassigned variant, so a
// further mismatch reported after it may be just a consequence.
Variant prop(const rp::TfrView& v, std::string_view name) {
    Variant value;
    EXPECT_TRUE(v.GetProperty(name, value)) << name;
    return value;
}

Variant text(const char* s) { return Variant(std::string(s)); }
Variant num(std::int64_t v) { return Variant(v); }

class ReportControlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // What the program does at its start for this module.
        const qx::modules::Module* m = qx::modules::FindModule("reports_objects");
        ASSERT_NE(m, nullptr);
        for (const auto& h : m->ServiceHooks) h.Install();
        for (const auto& c : m->ScriptClasses) c.Install();
        for (const auto& h : m->WindowHooks) h.Install();
        // This comes after the hooks and classes are installed, so the global script unit is reset
        // with the module's classes already registered.
        qx::script::resetGlobalUnit();
    }
    void SetUp() override { app().reset(); }
    void TearDown() override {
        app().reset();
        // RoundMethod is a global which the number edit test leaves at 1. Without this line the
        // result of a later test would depend on the order of the run.
        RoundMethod = 0;
    }
};

// One write to a property and what must be read back. With an expected value given, the write is
// one the control does not take as it stands: Style 1 written to a combo box of Style 3 must read
// 3.
struct Change {
    const char* name;
    Variant value;
    Variant expected;  // unassigned: the value itself
};

// One class with the values it must have right after creation and the writes then made in the
// listed order. The order counts, because ItemIndex can only point at lines that Items has already
// added.
struct ClassRow {
    const char* className;
    std::vector<std::pair<const char*, Variant>> defaults;
    std::vector<Change> changes;
};

// Two nulls are equal and a null equals nothing else, not even an empty string. Everything else is
// compared as text, so a number and a string that print alike count as the same.
bool same(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

TEST_F(ReportControlsTest, EveryClassKeepsItsDefaultsAndChangedPropertiesThroughTheTemplate) {
    // Some rows depend on their order. The number edit starts with no decimals and no minus sign,
    // so DecimalCount and LetMinus are raised before -12.5 is written. In the bevel row Shape 4 is
    // taken first, and the following 9 must leave it at 4.
    const std::vector<ClassRow> rows = {
        {"TfrLabelControl",
         {{"Caption", text("Label")}, {"Alignment", num(0)}, {"AutoSize", Variant(true)}, {"WordWrap", Variant(false)}},
         {{"AutoSize", Variant(false), {}}, {"Caption", text("Склад получателя"), {}}, {"Alignment", num(2), {}},
          {"WordWrap", Variant(true), {}}}},
        {"TfrEditControl",
         {{"Text", text("Edit")}, {"ReadOnly", Variant(false)}, {"Width", num(121)}, {"Height", num(21)}},
         {{"Text", text("Иванов И.И."), {}}, {"ReadOnly", Variant(true), {}}}},
        {"TfrMemoControl",
         {{"Text", text("Memo")}, {"Lines.Count", num(1)}, {"Width", num(185)}, {"Height", num(89)}},
         {{"Text", text("Первая\nВторая"), {}}, {"ReadOnly", Variant(true), {}}}},
        {"TfrButtonControl",
         {{"Caption", text("Button")}, {"ModalResult", num(0)}, {"Width", num(75)}, {"Height", num(25)}},
         {{"ModalResult", num(2), {}}, {"Caption", text("Отмена"), {}}}},
        {"TfrCheckBoxControl",
         {{"Caption", text("CheckBox")}, {"Checked", Variant(false)}, {"Alignment", num(0)}, {"Width", num(97)}},
         {{"Caption", text("Все склады"), {}}, {"Checked", Variant(true), {}}, {"Alignment", num(1), {}}}},
        {"TfrRadioButtonControl",
         {{"Caption", text("RadioButton")}, {"Checked", Variant(false)}, {"Width", num(113)}},
         {{"Caption", text("Розница"), {}}, {"Checked", Variant(true), {}}, {"Alignment", num(1), {}}}},
        {"TfrListBoxControl",
         {{"ItemIndex", num(-1)}, {"Items.Count", num(0)}, {"Width", num(121)}, {"Height", num(97)}},
         {{"Items", text("Склад 1\nСклад 2"), {}}, {"ItemIndex", num(1), {}}}},
        {"TfrComboBoxControl",
         {{"ItemIndex", num(-1)}, {"Style", num(0)}, {"Text", text("")}, {"Width", num(145)}},
         {{"Items", text("Основной;1\nРозничный;2"), {}}, {"Style", num(3), {}}, {"ItemIndex", num(1), {}},
          {"Style", num(1), num(3)}}},
        {"TfrDateEditControl",
         {{"DateFormat", num(0)}, {"Width", num(145)}},
         {{"Date", text("31.12.2024"), {}}, {"DateFormat", num(1), num(0)}}},
        {"TfrDateTimeControl",
         {{"Kind", num(0)}, {"DateFormat", num(0)}, {"DateMode", num(0)}, {"Width", num(90)}},
         {{"Kind", num(1), {}}, {"DateMode", num(1), num(0)}}},
        {"TcsfrBevel",
         {{"Align", num(0)}, {"Shape", num(1)}, {"Style", num(1)}, {"Width", num(200)}, {"Height", num(200)}},
         {{"Shape", num(4), {}}, {"Style", num(0), {}}, {"Shape", num(9), num(4)}}},
        {"TfrEditNumber",
         {{"Value", Variant(0.0)}, {"DecimalCount", num(0)}, {"LetMinus", Variant(false)}, {"Width", num(100)}},
         {{"DecimalCount", num(3), {}}, {"LetMinus", Variant(true), {}}, {"MaxLength", num(9), {}},
          {"Value", Variant(-12.5), {}}}},
    };
    for (const ClassRow& row : rows) {
        SCOPED_TRACE(row.className);
        rp::TfrReport r;
        rp::TfrPage& d = dialogPage(r);
        auto* c = addObject<TfrStdControl>(d, row.className, "ctl");
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->ClassName(), row.className);
        for (const auto& [name, value] : row.defaults) EXPECT_TRUE(same(prop(*c, name), value)) << name;
        // Collects what the reloaded object must show. An entry is never replaced, so if a row
        // writes the same property twice, both writes have to end in the same value; Shape 4
        // followed by the refused 9 gives 4 both times.
        std::vector<std::pair<const char*, Variant>> expected;
        for (const Change& ch : row.changes) {
            // Items go through the script's list of lines.
            if (std::string_view(ch.name) == "Items") {
                std::vector<Variant> args;
                Variant result;
                c->CallMethod("ITEMS.CLEAR", args, result);
                // The lambda cuts the value at line feeds: "Склад 1\nСклад 2" gives two items. For
                // the last piece nl is npos, and substr then takes the rest of the string. A text
                // without a line feed gives one item, even when it is empty.
                for (const std::string& line : [&] {
                         std::vector<std::string> out;
                         std::string all = ch.value.toString();
                         for (size_t at = 0;;) {
                             const size_t nl = all.find('\n', at);
                             out.push_back(all.substr(at, nl - at));
                             if (nl == std::string::npos) break;
                             at = nl + 1;
                         }
                         return out;
                     }()) {
                    args = {Variant(line)};
                    c->CallMethod("ITEMS.ADD", args, result);
                }
                // Items is not read back as a property. Its lines are covered by the ItemIndex
                // write that follows and by the comparison of the saved texts.
                continue;
            }
            c->SetProperty(ch.name, ch.value);
            // A change whose third member is {} holds an unassigned variant, which stands for "the
            // value just written".
            const Variant want = ch.expected.isUnassigned() ? ch.value : ch.expected;
            EXPECT_TRUE(same(prop(*c, ch.name), want)) << ch.name << " " << prop(*c, ch.name).toString();
            expected.push_back({ch.name, want});
        }
        const std::string saved = r.SaveToString();
        rp::TfrReport back;
        back.LoadFromString(saved, "controls.frf");
        rp::TfrView* b = back.FindObject("ctl");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->ClassName(), row.className);
        for (const auto& [name, value] : expected)
            EXPECT_TRUE(same(prop(*b, name), value)) << name << " " << prop(*b, name).toString();
        // Saving the loaded report must give the same text again. This also catches a loss in
        // properties that the row does not list.
        EXPECT_EQ(back.SaveToString(), saved);
    }
}

// The first report is built from the engine's own classes and is used only for its saved text.
// Loading creates objects through the registry by class name, and the same names now give this
// module's classes, which the casts below confirm. Stored values must also reach the live
// controls: ItemIndex 1 over two lines reads as "Склад 2".
TEST_F(ReportControlsTest, ATemplateOfTheEnginesPlainControlsLoadsIntoTheProgramsClasses) {
    rp::TfrReport plain;
    rp::TfrPage& d = dialogPage(plain);
    d.Add<rp::TfrEditControl>("edtWho")->SetMemoText("Петров");
    auto* ok = d.Add<rp::TfrButtonControl>("btnOk");
    ok->Caption = "OK";
    ok->ModalResult = 1;
    auto* combo = d.Add<rp::TfrComboBoxControl>("cbStore");
    combo->Memo = {"Склад 1", "Склад 2"};
    combo->ItemIndex = 1;
    d.Add<rp::TfrCheckBoxControl>("chkAll")->Checked = true;
    d.Add<rp::TfrDateEditControl>("deFrom")->SetMemoText("01.02.2025");

    rp::TfrReport r;
    r.LoadFromString(plain.SaveToString(), "plain.frf");
    auto* edit = dynamic_cast<rc::TfrEditControl*>(r.FindObject("edtWho"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->edit().text(), "Петров");
    auto* button = dynamic_cast<rc::TfrButtonControl*>(r.FindObject("btnOk"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->button().modalResult(), qx::ui::mr::Ok);
    EXPECT_EQ(button->button().glyph(), "CSBBOK");
    auto* c = dynamic_cast<rc::TfrComboBoxControl*>(r.FindObject("cbStore"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(prop(*c, "Text").toString(), "Склад 2");
    EXPECT_TRUE(prop(*r.FindObject("chkAll"), "Checked").toBool());
    auto* date = dynamic_cast<rc::TfrDateEditControl*>(r.FindObject("deFrom"));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->dateEdit().text(), "01.02.2025");
}

// Three things follow from ModalResult: the glyph, the caption as long as it is a stock one, and
// whether the host form's OkButton points at this button. A caption of the designer's own is left
// alone.
TEST_F(ReportControlsTest, TheButtonsModalResultGivesGlyphCaptionAndTheFormsOkButton) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    auto* b = addObject<rc::TfrButtonControl>(d, "TfrButtonControl", "btn");
    auto* kart = dynamic_cast<TFormKart*>(&rp::DialogHostForm());
    ASSERT_NE(kart, nullptr);
    // The steps act on one button, each starting from the state the last one left. Result 2 turns
    // the caption "OK" or "Button" of a fresh button into "Отмена", 1 turns that into "OK", and 0
    // and 7 keep "OK" but drop the glyph and the OkButton link.
    const struct {
        int result;
        const char* caption;
        const char* glyph;
        bool cancel;
        bool ok;
    } steps[] = {
        {2, "Отмена", "CSBBCANCEL", true, false},
        {1, "OK", "CSBBOK", false, true},
        {0, "OK", "", false, false},
        {7, "OK", "", false, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.result);
        b->SetProperty("ModalResult", num(s.result));
        EXPECT_EQ(prop(*b, "Caption").toString(), s.caption);
        EXPECT_EQ(b->button().caption(), s.caption);
        EXPECT_EQ(b->button().glyph(), s.glyph);
        EXPECT_EQ(b->button().isCancel(), s.cancel);
        EXPECT_FALSE(b->button().isDefault());
        EXPECT_EQ(kart->OkButton.get() == &b->button(), s.ok);
    }
    // The designer's own caption survives every change and the template.
    b->SetProperty("Caption", text("Печать"));
    // The round passes through both results that set a caption and through 0, and ends on a
    // repeated 2.
    for (int v : {2, 1, 0, 2}) b->SetProperty("ModalResult", num(v));
    EXPECT_EQ(prop(*b, "Caption").toString(), "Печать");

    // Captions as stored and as shown after loading. "Button" with result 2 becomes "Отмена" and
    // "Cancel" with result 1 becomes "OK", while "OK" with result 2 and "Печать" stay as they were
    // saved.
    const struct {
        const char* caption;
        int result;
        const char* readBack;
    } saved[] = {{"Button", 2, "Отмена"}, {"OK", 2, "OK"}, {"Печать", 1, "Печать"}, {"Cancel", 1, "OK"}};
    for (const auto& s : saved) {
        SCOPED_TRACE(s.caption);
        rp::TfrReport w;
        auto* sb = addObject<rc::TfrButtonControl>(dialogPage(w), "TfrButtonControl", "btn");
        // The result is set first because setting it can rewrite the caption. In the other order
        // "Button" would already be "Отмена" before the template is saved, and loading would have
        // nothing to convert.
        sb->SetProperty("ModalResult", num(s.result));
        sb->SetProperty("Caption", text(s.caption));
        rp::TfrReport back;
        back.LoadFromString(w.SaveToString(), "b.frf");
        auto* bb = dynamic_cast<rc::TfrButtonControl*>(back.FindObject("btn"));
        ASSERT_NE(bb, nullptr);
        EXPECT_EQ(bb->button().caption(), s.readBack);
        EXPECT_EQ(bb->button().isCancel(), s.result == 2);
    }
}

// In Style 3 the Text property gives only the part after the semicolon, in the other styles tested
// here the whole item. In Styles 2 and 3 Delete and Backspace clear the choice, while in Style 0
// Backspace edits the text.
TEST_F(ReportControlsTest, TheComboBoxsStylesDecideTextAndWhatDeleteAndBackspaceDo) {
    const struct {
        int style;
        qx::ui::KeyCode key;
        const char* text;   // Text with "Склад ; 12" chosen
        bool cleared;  // else the key edits the text
    } rows[] = {
        {3, qx::ui::vk::Back, "12", true},
        {3, qx::ui::vk::Delete, "12", true},
        {2, qx::ui::vk::Back, "Склад ; 12", true},
        {2, qx::ui::vk::Delete, "Склад ; 12", true},
        {0, qx::ui::vk::Back, "Склад ; 12", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.style);
        // SetUp runs once for the whole test, so each row clears the application itself and starts
        // without the previous row's dialog and responder.
        app().reset();
        rp::TfrReport r;
        rp::TfrPage& d = dialogPage(r);
        auto* c = addObject<rc::TfrComboBoxControl>(d, "TfrComboBoxControl", "cbStore");
        c->SetBounds(10, 10, 145, 21);
        // The item has spaces around the semicolon and a tab at its end. Style 3 must give a bare
        // "12", with both trimmed off; the other styles keep the tab, which the comparison further
        // down adds back.
        std::vector<Variant> args{text("Склад ; 12\t")};
        Variant result;
        c->CallMethod("ITEMS.ADD", args, result);
        args = {text("Розница;7")};
        c->CallMethod("ITEMS.ADD", args, result);
        c->SetProperty("Style", num(row.style));
        c->SetProperty("ItemIndex", num(1));
        EXPECT_EQ(prop(*c, "Text").toString(), row.style == 3 ? "7" : "Розница;7");
        c->SetProperty("ItemIndex", num(0));
        EXPECT_EQ(prop(*c, "Text").toString(), std::string(row.text) + (row.style == 3 ? "" : "\t"));
        auto* ok = addObject<rc::TfrButtonControl>(d, "TfrButtonControl", "btnOk");
        ok->SetProperty("ModalResult", num(1));
        // Starts at -2 because -1 is a real answer, "nothing chosen". If the action never ran, the
        // empty textAfter alone would look like a cleared box.
        int after = -2;
        std::string textAfter;
        // The action is only queued here and runs inside PrepareReport below, while the locals it
        // captures by reference are still alive. The focus is set first so that the key pressed on
        // the form reaches the combo box. Result Ok then closes the dialog.
        app().responder().whenShown("frDialogForm").action([&](qx::ui::Form& f) {
            c->combo().setFocus();
            f.pressKey(row.key);
            after = c->combo().itemIndex();
            textAfter = c->combo().text();
        }).result(qx::ui::mr::Ok);
        ASSERT_TRUE(r.PrepareReport());
        // In the editable style the item's last character is the tab, so one Backspace turns
        // "Склад ; 12\t" into "Склад ; 12".
        if (row.cleared) {
            EXPECT_EQ(after, -1);
            EXPECT_EQ(textAfter, "");
        } else {
            // The typed text loses its last character.
            EXPECT_EQ(textAfter, "Склад ; 12");
        }
    }
}

// The control holds a date editor and a time editor, and Kind decides which one is visible and
// which one Control() returns. Text and the script's change event follow that editor.
TEST_F(ReportControlsTest, TheDateTimeControlsKindChoosesTheEditorAndItsText) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    auto* c = addObject<rc::TfrDateTimeControl>(d, "TfrDateTimeControl", "dtWhen");
    EXPECT_EQ(c->Control(), &c->dateEdit());
    EXPECT_EQ(prop(*c, "Date").toString(), Variant::date(TDateTime::today(), DatePart::Date).toString());
    // The time of day 15:30 is given on purpose: the Date property must drop it and read back as
    // the plain date.
    c->SetProperty("Date", Variant::date(TDateTime::fromDateTime(2024, 12, 31, 15, 30, 0), DatePart::DateTime));
    EXPECT_EQ(prop(*c, "Text").toString(), "31.12.2024");
    EXPECT_EQ(prop(*c, "Date").toString(), Variant::date(TDateTime::fromDate(2024, 12, 31), DatePart::Date).toString());
    // Text is not written.
    c->SetProperty("Text", text("01.01.2000"));
    EXPECT_EQ(prop(*c, "Text").toString(), "31.12.2024");
    // A time is a fraction of a day: 13:05:09 is 47109 seconds of 86400. It is written while the
    // date editor is the active one, and has to be there when Kind 1 brings up the time editor.
    c->SetProperty("Time", Variant((13 * 3600 + 5 * 60 + 9) / 86400.0));
    c->SetProperty("Kind", num(1));
    EXPECT_EQ(c->Control(), &c->timeEdit());
    EXPECT_TRUE(c->timeEdit().visible());
    EXPECT_FALSE(c->dateEdit().visible());
    EXPECT_EQ(prop(*c, "Text").toString(), "13:05:09");
    // Kind 2 hides both and binds the time editor.
    c->SetProperty("Kind", num(2));
    EXPECT_FALSE(c->timeEdit().visible());
    EXPECT_FALSE(c->dateEdit().visible());
    EXPECT_EQ(c->Control(), &c->timeEdit());

    // A template of kind time binds the time editor's change to the script.
    c->SetProperty("Kind", num(1));
    // The script counts its own runs in Tag, so one change must take Tag from 0 to 1.
    c->Script = {"dtWhen.Tag := dtWhen.Tag + 1;"};
    auto* ok = addObject<rc::TfrButtonControl>(d, "TfrButtonControl", "btnOk");
    ok->SetProperty("ModalResult", num(1));
    rp::TfrReport back;
    back.LoadFromString(r.SaveToString(), "dt.frf");
    auto* b = dynamic_cast<rc::TfrDateTimeControl*>(back.FindObject("dtWhen"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Kind(), 1);
    EXPECT_EQ(b->Control(), &b->timeEdit());
    EXPECT_TRUE(b->timeEdit().visible());
    EXPECT_TRUE(static_cast<bool>(b->timeEdit().OnChange));
    // Just the editor that Control() returns gets the handler. With both bound, a change in the
    // hidden date editor could run the script too.
    EXPECT_FALSE(static_cast<bool>(b->dateEdit().OnChange));
    int during = -1;
    app().responder().whenShown("frDialogForm").action([&](qx::ui::Form&) {
        // The handler is called directly, standing in for a user's change, and while the dialog is
        // shown. The -1 in "during" would remain if the dialog had not appeared.
        b->timeEdit().OnChange(&b->timeEdit());
        during = b->Tag;
    }).result(qx::ui::mr::Ok);
    ASSERT_TRUE(back.PrepareReport());
    EXPECT_EQ(during, 1);
}

// Placing a bevel only shrinks it. The numbers here leave 10 free at the right and 40 at the
// bottom: on the page of 300 by 260, a bevel put at (160, 120) becomes 300 - 160 - 10 = 130 wide
// and 260 - 120 - 40 = 100 high.
TEST_F(ReportControlsTest, TheBevelFitsThePageAndItsAlignTakesThePlaceTheFormWouldGive) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r, 300, 260);
    // Put from the designer's palette near the right edge: "Bevel1", as
    // wide and high as the page leaves from that point.
    rc::TcsfrBevel* bevel = nullptr;
    {
        auto* designer = app().createForm<TfrmReportDesigner>("frmReportDesigner", r);
        designer->show();
        const auto items = designer->Model().Palette();
        // PaletteButtons runs parallel to the palette list, so one index serves both. The first
        // click on the button's centre picks the class, the second one on the page puts the object
        // there.
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].ClassName == "TcsfrBevel") {
                qx::ui::ToolButton& b = *designer->PaletteButtons.at(i);
                const qx::ui::Point at = designer->screenToClient(b.clientToScreen({b.width() / 2, b.height() / 2}));
                designer->clickAt(at.x, at.y);
                const qx::ui::Point p = designer->FormPointOf(160, 120);
                designer->clickAt(p.x, p.y);
            }
        ASSERT_FALSE(d.Objects().empty());
        bevel = dynamic_cast<rc::TcsfrBevel*>(d.Objects().back().get());
        // The designer is freed before the checks go on. The bevel belongs to the page of r, so
        // the pointer taken above stays good.
        designer->free();
    }
    ASSERT_NE(bevel, nullptr);
    EXPECT_EQ(bevel->Name, "Bevel1");
    EXPECT_EQ(bevel->x, 160);
    EXPECT_EQ(bevel->dx, 130);
    EXPECT_EQ(bevel->dy, 100);
    bevel->PlaceOn(d, 150, 20);
    // At x 150 there is room for 140, and the bevel of 130 is not widened to fill it. After being
    // reset to 200 by 200 it is cut to 140 wide, while its height of 200 just fits: 260 - 20 - 40.
    EXPECT_EQ(bevel->dx, 130);
    bevel->dx = bevel->dy = 200;
    bevel->PlaceOn(d, 150, 20);
    EXPECT_EQ(bevel->dx, 140);
    EXPECT_EQ(bevel->dy, 200);
    auto* low = addObject<rc::TcsfrBevel>(d, "TcsfrBevel", "bvlLow");
    low->PlaceOn(d, 10, 100);
    EXPECT_EQ(low->dy, 120);

    // Align 5 fills the page from corner to corner, without the margins that placing leaves. Going
    // back to 0 afterwards keeps these bounds and does not bring back the earlier ones.
    bevel->SetProperty("Align", num(5));
    EXPECT_EQ(bevel->x, 0);
    EXPECT_EQ(bevel->y, 0);
    EXPECT_EQ(bevel->dx, 300);
    EXPECT_EQ(bevel->dy, 260);
    bevel->SetProperty("Align", num(0));
    EXPECT_EQ(bevel->dx, 300);
    EXPECT_EQ(bevel->dy, 260);

    // Scripts use the constants; a template keeps the alignment without moving the object.
    low->dx = 50;
    rp::ReportScriptHost host(r);
    // The script's names must resolve to numbers: alTop to 1, bsLeftLine to 4, bsLowered to 0.
    // Setting the alignment also stretches the bevel from 50 to the page's width of 300.
    host.RunLines(&r, "test", {"bvlLow.Align := alTop; bvlLow.Shape := bsLeftLine; bvlLow.Style := bsLowered;"});
    EXPECT_EQ(low->Align(), 1);
    EXPECT_EQ(low->Shape(), 4);
    EXPECT_EQ(low->BevelStyle(), 0);
    // The wrapped bevel draws a lowered left line.
    EXPECT_EQ(low->bevel().shape(), qx::ui::BevelShape::LeftLine);
    EXPECT_EQ(low->bevel().style(), qx::ui::Bevel::Lowered);
    EXPECT_EQ(low->dx, 300);
    // The bounds now disagree with the top alignment. If loading applied Align again, x would come
    // back as 0 and dx as 300 instead of 5 and 70.
    low->SetBounds(5, 6, 70, 80);
    rp::TfrReport back;
    back.LoadFromString(r.SaveToString(), "bevel.frf");
    auto* b = dynamic_cast<rc::TcsfrBevel*>(back.FindObject("bvlLow"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Align(), 1);
    EXPECT_EQ(b->x, 5);
    EXPECT_EQ(b->dx, 70);
    EXPECT_EQ(b->bevel().style(), qx::ui::Bevel::Lowered);
    EXPECT_EQ(b->bevel().shape(), qx::ui::BevelShape::LeftLine);
}

TEST_F(ReportControlsTest, TheNumberEditRoundsByTheRoundingMethodAndReadsEitherSeparator) {
    const struct {
        std::int16_t method;
        double shown;
    } rows[] = {{0, 1.12}, {1, 1.13}};
    // 1.125 has an exact binary form, so it is a true tie at two decimals and the method alone
    // decides: 0 gives 1.12 and 1 gives 1.13.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method);
        RoundMethod = row.method;
        rp::TfrReport r;
        auto* n = addObject<rc::TfrEditNumber>(dialogPage(r), "TfrEditNumber", "edNum");
        n->SetProperty("DecimalCount", num(2));
        n->SetProperty("Value", Variant(1.125));
        EXPECT_DOUBLE_EQ(prop(*n, "Value").toFloat(), row.shown);
    }
    const struct {
        const char* stored;
        double value;
    } texts[] = {{"12,5", 12.5}, {" 12.5 ", 12.5}, {"0", 0}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.stored);
        rp::TfrReport w;
        auto* n = addObject<rc::TfrEditNumber>(dialogPage(w), "TfrEditNumber", "edNum");
        n->SetProperty("DecimalCount", num(2));
        std::string saved = w.SaveToString();
        // The stored text is patched by hand, since saving writes a point and would not produce
        // the comma or the blanks. A new number edit saves value="0", which is the piece replaced.
        const std::string was = "value=\"0\"";
        ASSERT_NE(saved.find(was), std::string::npos);
        saved.replace(saved.find(was), was.size(), std::string("value=\"") + t.stored + "\"");
        rp::TfrReport back;
        back.LoadFromString(saved, "n.frf");
        EXPECT_DOUBLE_EQ(prop(*back.FindObject("edNum"), "Value").toFloat(), t.value);
    }
    rp::TfrReport w;
    auto* n = addObject<rc::TfrEditNumber>(dialogPage(w), "TfrEditNumber", "edNum");
    n->SetProperty("DecimalCount", num(1));
    n->SetProperty("Value", Variant(12.5));
    EXPECT_NE(w.SaveToString().find("value=\"12.5\""), std::string::npos);
}

// Both buttons are checked through the property, with no dialog shown, so the exclusion must work
// on the page's objects already at design time.
TEST_F(ReportControlsTest, CheckingARadioButtonUnchecksTheOthersOfItsPage) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    auto* a = addObject<rc::TfrRadioButtonControl>(d, "TfrRadioButtonControl", "rbA");
    auto* b = addObject<rc::TfrRadioButtonControl>(d, "TfrRadioButtonControl", "rbB");
    a->SetProperty("Checked", Variant(true));
    b->SetProperty("Checked", Variant(true));
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
}

// Follows typed input the whole way: the live editors, the objects' properties, and the bracketed
// expressions of a memo on the report page, which are worked out after the dialog has closed.
TEST_F(ReportControlsTest, WhatIsTypedIntoTheDateTimeAndNumberEditsReachesTheReport) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    auto* when = addObject<rc::TfrDateTimeControl>(d, "TfrDateTimeControl", "dtProxy");
    when->SetBounds(10, 10, 100, 21);
    auto* places = addObject<rc::TfrEditNumber>(d, "TfrEditNumber", "edPlaces");
    places->SetBounds(10, 40, 100, 21);
    auto* ok = addObject<rc::TfrButtonControl>(d, "TfrButtonControl", "btnOk");
    ok->SetProperty("ModalResult", num(1));
    ok->SetBounds(200, 120, 80, 25);
    rp::TfrPage& p = r.AddPage();
    auto* b = p.Add<rp::TfrBandView>("Title");
    b->Type = rp::BandType::ReportTitle;
    b->SetBounds(0, 0, 500, 20);
    p.Add<rp::TfrMemoView>("Caption")->SetBounds(0, 0, 480, 20);
    r.FindObject("Caption")->SetMemoText("Дата доверенности [dtProxy.Text], мест [edPlaces.Value]");

    // The steps run in order once the dialog appears. The focus must start in the date editor, Tab
    // must lead to the number, and Ctrl+Enter closes the dialog as its OK button would, so the
    // report is prepared.
    app().responder()
        .whenShown("frDialogForm")
        .action([&](qx::ui::Form& f) {
            EXPECT_EQ(f.activeControl(), &when->dateEdit());
            // The whole date is selected on entry: typing replaces it.
            when->dateEdit().selectAll();
        })
        .type("05.01.2027")
        .key(qx::ui::vk::Tab)
        .action([&](qx::ui::Form& f) { EXPECT_EQ(f.activeControl(), &places->number()); })
        .type("12")
        .key(qx::ui::vk::Return, qx::ui::shift::Ctrl);
    ASSERT_TRUE(r.PrepareReport());
    // No script left over means the dialog was really shown. Otherwise the expectations inside the
    // actions would have been skipped without a failure.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    std::string caption;
    // The dialog page was added first but gives no prepared page, so the report page is at index
    // 0. If the memo were missing, caption would stay empty and the comparison would fail.
    for (const auto& o : r.Prepared.Pages.at(0).objects)
        if (o.name == "Caption") caption = o.text;
    EXPECT_EQ(caption, "Дата доверенности 05.01.2027, мест 12");
}

} // namespace report_controls_test
