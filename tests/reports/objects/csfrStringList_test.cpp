/*
 * Tests two string list objects for report scripts, one for report pages and one for dialog pages.
 * Most tests let a memo's script work on the list and write what it sees into the memo, and then
 * compare the memo's printed text in one string. Others call the same operations through
 * SetProperty and CallMethod, or save the report and load it again. The last two go through the
 * designer: the editor of the lines, and placing new objects from the palette by simulated clicks.
 */
#include "reports/objects/csfrStringList.h"

#include "core/data/Module.h"
#include "core/report/Report.h"
#include "core/report/ReportDesign.h"
#include "core/report/ReportDesignerModel.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Menus.h"
#include "reports/ReportDesigner.h"
#include "core/script/Registry.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "support/TempDir.h"
#include "ui/base/InfoMemo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace rp = qx::report;

// Named: the test programs of this folder compile in batches.
namespace string_list_test {

using qx::reports::TcsfrStringList;
using qx::reports::TcsFrStringList2;

// The registry hands out objects by class name. T is the type the test expects, and a mismatch is
// reported and returned as null before the page is touched.
template <class T>
T* addObject(rp::TfrPage& page, const std::string& className, const std::string& name) {
    auto made = rp::ObjectRegistry::Instance().Create(className);
    auto* typed = dynamic_cast<T*>(made.get());
    EXPECT_NE(typed, nullptr) << className;
    if (!typed) return nullptr;
    // From here until the next line nothing owns the object; the page takes it over there.
    made.release();
    page.Add(std::unique_ptr<rp::TfrView>(typed));
    typed->Name = name;
    return typed;
}

// Reads one property and fails the test if the name is unknown; the caller then gets the Variant
// as it stood after the call.
Variant prop(const rp::TfrView& v, std::string_view name) {
    Variant value;
    EXPECT_TRUE(v.GetProperty(name, value)) << name;
    return value;
}

class StringListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const qx::modules::Module* m = qx::modules::FindModule("reports_objects");
        ASSERT_NE(m, nullptr);
        for (const auto& h : m->ServiceHooks) h.Install();
        for (const auto& c : m->ScriptClasses) c.Install();
        // Needed after the class installs, so that scripts start from a global unit that knows the
        // list classes.
        qx::script::resetGlobalUnit();
    }
    void SetUp() override { qx::ui::app().reset(); }
    void TearDown() override { qx::ui::app().reset(); }

    // A report page with a string list and a memo in its title whose script
    // is `script`; the memo prints what the script puts into it.
    TcsFrStringList2* list(rp::TfrReport& r, const std::vector<std::string>& script) {
        rp::TfrPage& p = r.AddPage();
        auto* band = p.Add<rp::TfrBandView>("Title");
        band->Type = rp::BandType::ReportTitle;
        // The band is 40 high. The memo takes 0 to 20 and the list 10 to 27, so both lie within it
        // and would be printed if both were printable.
        band->SetBounds(0, 0, 700, 40);
        auto* sl = addObject<TcsFrStringList2>(p, "TcsFrStringList2", "SL");
        // Inside the band's area all the same: it is not printed.
        sl->SetBounds(300, 10, 40, 17);
        auto* memo = p.Add<rp::TfrMemoView>("Out");
        memo->SetBounds(10, 0, 600, 20);
        // The script runs when the memo is printed, so its results are available only after
        // PrepareReport.
        memo->Script = script;
        return sl;
    }

    // Runs the report and returns the text of Out on the first page, or an empty string if it was
    // not printed. On the way it checks that the list left no object of its own.
    static std::string printed(rp::TfrReport& r) {
        EXPECT_TRUE(r.PrepareReport());
        std::string out;
        for (const auto& o : r.Prepared.Pages.at(0).objects) {
            EXPECT_NE(o.name, "SL");
            if (o.name == "Out") out = o.text;
        }
        return out;
    }

    qx::test::TempDir dir;
};

TEST_F(StringListTest, ASortedListWithDuplicatesKeepsItsSettingsAndLinesThroughTheTemplate) {
    rp::TfrReport r;
    TcsFrStringList2* sl = list(r, {});
    ASSERT_TRUE(sl->SetProperty("Sorted", Variant(true)));
    // In this object false keeps repeated lines and true ignores them, as the two halves of the
    // test show.
    ASSERT_TRUE(sl->SetProperty("CanDuplicates", Variant(false)));
    std::vector<Variant> args{Variant(std::string("b"))};
    Variant result;
    for (const char* s : {"b", "a", "b", "В", "Б"}) {
        args = {Variant(std::string(s))};
        ASSERT_TRUE(sl->CallMethod("STRINGS.ADD", args, result));
    }
    // All five additions are kept, the second b included, and the list is ordered on each
    // insertion: Latin letters come before Cyrillic ones, and Б before В although it was added
    // later.
    EXPECT_EQ(sl->Strings.lines(), (std::vector<std::string>{"a", "b", "b", "Б", "В"}));

    rp::TfrReport loaded;
    loaded.LoadFromString(r.SaveToString());
    auto* back = dynamic_cast<TcsFrStringList2*>(loaded.FindObject("SL"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(prop(*back, "Sorted").toBool());
    EXPECT_FALSE(prop(*back, "CanDuplicates").toBool());
    EXPECT_EQ(back->Strings.lines(), sl->Strings.lines());

    // Ignoring duplicates: adding a line the list holds does nothing.
    back->SetProperty("CanDuplicates", Variant(true));
    args = {Variant(std::string("a"))};
    back->CallMethod("STRINGS.ADD", args, result);
    // The list already holds a, so the count stays at the five lines that were loaded.
    EXPECT_EQ(prop(*back, "Count").toInt(), 5);
    // A new list: not sorted, duplicates ignored.
    TcsFrStringList2 fresh;
    EXPECT_FALSE(prop(fresh, "Sorted").toBool());
    EXPECT_TRUE(prop(fresh, "CanDuplicates").toBool());
}

TEST_F(StringListTest, CommaTextAndDelimitedTextWithAQuoteChar) {
    rp::TfrReport r;
    // Quote and delimiter have to be set before DelimitedText, which is split by them at the
    // moment of assignment. In script text '''' is a single quote character.
    list(r, {"SL.QuoteChar := '''';", "SL.Delimiter := ';';",
             "SL.DelimitedText := 'a;''b c'';d';",
             "Out.Memo := IntToStr(SL.Count) + '|' + SL.Strings[1] + '|' + SL.DelimitedText;",
             "SL.CommaText := 'x,\"y z\",w';",
             "Out.Memo := Out.Memo + '|' + SL.Strings[1] + '|' + SL.CommaText + '|' + SL.QuoteChar;"});
    // The first part splits a;'b c';d into 3 lines, with the blank kept inside the quotes, and
    // writes the quotes again on reading back. CommaText works with commas and double quotes
    // whatever was set before, and it leaves QuoteChar as it was.
    EXPECT_EQ(printed(r), "3|b c|a;'b c';d|y z|x,\"y z\",w|'");
}

TEST_F(StringListTest, IndexOfNameValuesNamesAndIndexOfAnswerScriptsAndExpressions) {
    rp::TfrReport r;
    TcsFrStringList2* sl = list(r, {"SL.Values['a'] := '1';", "SL.Values['b'] := '2';", "SL.Values['a'] := '3';",
                                    "SL.Strings.Add('plain');",
                                    "Out.Memo := SL.Values['a'] + SL.Values['b'] + '|' + IntToStr(SL.IndexOfName('b')) +"
                                    " '|' + SL.Names[0] + '|' + IntToStr(SL.IndexOf('plain')) + '|' +"
                                    " IntToStr(SL.IndexOf('none')) + '|' + SL.Values['none'] + '|[SL.Count]';"});
    // Setting a twice replaces its value, so 3 and 2 print as 32. Then come index 1 for b, the
    // name a, index 2 for the line without a value, -1 for a line not found, and nothing for an
    // unknown name. The bracketed count is expanded when the memo prints.
    EXPECT_EQ(printed(r), "32|1|a|2|-1||3");
    // The designed lines are back after the run.
    EXPECT_TRUE(sl->Strings.lines().empty());
    std::vector<Variant> args{Variant(std::string("x=5"))};
    Variant result;
    sl->CallMethod("STRINGS.ADD", args, result);
    args = {Variant(std::string("x"))};
    ASSERT_TRUE(sl->CallMethod("VALUES.GET", args, result));
    EXPECT_EQ(result.toString(), "5");
    ASSERT_TRUE(sl->CallMethod("INDEXOFNAME", args, result));
    // The run emptied the list, so the line just added is at index 0.
    EXPECT_EQ(result.toInt(), 0);
}

TEST_F(StringListTest, LoadAndSaveFilesRelativeToTheReport) {
    std::filesystem::create_directories(dir / "lists");
    // A file of the single-byte world.
    std::ofstream(dir / "lists" / "codes.txt", std::ios::binary) << qx::os::utf8ToCp1251("001=Хлеб\r\n002=Молоко\r\n");
    rp::TfrReport r;
    // Both kinds of slash are used on purpose: the backslash has to work as a folder separator
    // too.
    list(r, {"SL.LoadFromFile('lists\\codes.txt');", "SL.Values['003'] := 'Сыр';", "SL.SaveToFile('lists/out.txt');",
             "Out.Memo := SL.Values['002'] + '|' + IntToStr(SL.Count);"});
    // The report is saved and loaded from disk because the list's file names are resolved against
    // the folder of the report file.
    r.SaveToFile((dir / "report.frf").string());
    rp::TfrReport loaded;
    loaded.LoadFromFile((dir / "report.frf").string());
    EXPECT_EQ(printed(loaded), "Молоко|3");
    std::ifstream in(dir / "lists" / "out.txt", std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    // The input was single-byte Cyrillic, but the saved file is UTF-8 with \r\n after each line,
    // the last one included. The value set for an unknown name became a new third line.
    EXPECT_EQ(saved.str(), "001=Хлеб\r\n002=Молоко\r\n003=Сыр\r\n");

    // A missing file is the script's error.
    rp::TfrReport missing;
    list(missing, {"SL.LoadFromFile('nothing.txt');"});
    EXPECT_THROW(missing.PrepareReport(), rp::ReportError);
}

TEST_F(StringListTest, TheDialogStringListIsAHiddenControlWithItsLinesInTheTemplate) {
    rp::TfrReport r;
    rp::TfrPage& d = r.AddPage();
    d.Type = rp::PageType::Dialog;
    auto* sl = addObject<TcsfrStringList>(d, "TcsfrStringList", "Codes");
    ASSERT_NE(sl, nullptr);
    // The list has a control, as other dialog objects do, but it must not appear in the running
    // dialog, neither when new nor after loading.
    EXPECT_FALSE(sl->Control()->visible());
    EXPECT_EQ(sl->dx, 40);
    EXPECT_EQ(sl->dy, 17);
    // Text is split at line breaks, so this gives two lines.
    ASSERT_TRUE(sl->SetProperty("Text", Variant(std::string("k1=v1\nk2=v2"))));
    EXPECT_EQ(prop(*sl, "Count").toInt(), 2);

    rp::TfrReport loaded;
    loaded.LoadFromString(r.SaveToString());
    auto* back = dynamic_cast<TcsfrStringList*>(loaded.FindObject("Codes"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Strings.lines(), (std::vector<std::string>{"k1=v1", "k2=v2"}));
    EXPECT_FALSE(back->Control()->visible());
    std::vector<Variant> args{Variant(std::string("k2"))};
    Variant result;
    // Here the value is asked for as VALUES, without the .GET suffix used for the other list
    // above.
    ASSERT_TRUE(back->CallMethod("VALUES", args, result));
    EXPECT_EQ(result.toString(), "v2");
    // The designer offers the list's own properties only.
    std::vector<rp::TfrPropertyInfo> props;
    back->DesignProperties(props);
    std::vector<std::string> names;
    for (const auto& p : props) names.push_back(p.Name);
    // Compared in order, and position and size are not among them.
    EXPECT_EQ(names, (std::vector<std::string>{"Strings", "Count", "Text", "Name"}));
}

TEST_F(StringListTest, TheStringsEditorPutsTheEditedLinesBackUnlessTheObjectMayNotBeModified) {
    rp::TfrReport r;
    TcsFrStringList2* sl = list(r, {});
    sl->Strings.setLines({"old"});
    std::vector<rp::TfrPropertyInfo> props;
    sl->DesignProperties(props);
    ASSERT_FALSE(props.empty());
    ASSERT_EQ(props.front().Name, "Strings");
    ASSERT_TRUE(props.front().Editor);
    // Opens the editor with a prepared user who replaces the lines and answers with the given
    // result. A new designer is made for each call, so the returned Modified flag tells about this
    // edit alone.
    const auto edit = [&](qx::ui::ModalResult answer, std::vector<std::string>* shown) {
        // Has to be registered before the editor is called, since the window is modal and the
        // action runs inside that call.
        qx::ui::app().responder().whenShown("TfrmInfoMemo").action([answer, shown](qx::ui::Form& f) {
            auto& m = static_cast<TfrmInfoMemo&>(f);
            // Taken before the lines are overwritten, so it holds what the editor was opened with.
            if (shown) *shown = m.Memo->lines();
            m.Memo->setLines({"Склад 1", "Склад 2"});
            m.setModalResult(answer);
        });
        rp::TfrDesigner d(r);
        props.front().Editor(d, *sl);
        return d.Modified;
    };
    std::vector<std::string> shown;
    EXPECT_FALSE(edit(qx::ui::mr::Cancel, &shown));
    EXPECT_EQ(shown, std::vector<std::string>{"old"});
    // Cancel drops the typed lines, and the report is not marked as modified.
    EXPECT_EQ(sl->Strings.lines(), std::vector<std::string>{"old"});
    EXPECT_TRUE(edit(qx::ui::mr::Ok, nullptr));
    EXPECT_EQ(sl->Strings.lines(), (std::vector<std::string>{"Склад 1", "Склад 2"}));
    sl->Restrictions = rp::frrfDontModify;
    EXPECT_FALSE(edit(qx::ui::mr::Ok, nullptr));
    // After the earlier Ok the list already equals what the prepared user types, so an unwanted
    // write would not show. A different line makes it visible.
    sl->Strings.setLines({"kept"});
    EXPECT_FALSE(edit(qx::ui::mr::Ok, nullptr));
    EXPECT_EQ(sl->Strings.lines(), std::vector<std::string>{"kept"});
}

// Placed from the designer's palette, a string list of either kind is
// "StringList" and a number, 40 x 17.
TEST_F(StringListTest, TheDesignerNamesAndSizesANewStringList) {
    rp::TfrReport report;
    auto* d = qx::ui::app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
    d->show();
    // Places an object as a user does: a click on the palette button of the class, then a click on
    // the page at x, y. It relies on PaletteButtons having the same order as the model's palette.
    auto place = [&](const std::string& className, double x, double y) -> rp::TfrView* {
        const auto items = d->Model().Palette();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].ClassName == className) {
                qx::ui::ToolButton& b = *d->PaletteButtons.at(i);
                // The button's centre is taken through screen coordinates to the form's own,
                // because clickAt works on the form.
                const qx::ui::Point at = d->screenToClient(b.clientToScreen({b.width() / 2, b.height() / 2}));
                d->clickAt(at.x, at.y);
                const qx::ui::Point p = d->FormPointOf(x, y);
                d->clickAt(p.x, p.y);
                const auto& objects = d->Model().Page()->Objects();
                // The new object is the last one of the current page.
                return objects.empty() ? nullptr : objects.back().get();
            }
        ADD_FAILURE() << className << " is not on the palette";
        return nullptr;
    };
    rp::TfrView* second = place("TcsFrStringList2", 100, 100);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Name, "StringList1");
    EXPECT_EQ(second->dx, 40);
    EXPECT_EQ(second->dy, 17);
    // Makes a dialog page the current one, which the dialog kind of list needs.
    d->miNewDialog->click();
    rp::TfrView* first = place("TcsfrStringList", 60, 60);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ClassName(), "TcsfrStringList");
    // Number 2 although the page is new: both kinds share the prefix, and the numbering covers the
    // whole report.
    EXPECT_EQ(first->Name, "StringList2");
    EXPECT_EQ(first->dx, 40);
    EXPECT_EQ(first->dy, 17);
    d->free();
}

} // namespace string_list_test
