/*
 * Checks ownership, lookup by name, and access to properties and methods by name, for plain
 * components and for the controls built on them. An owner creates components with make, keeps them
 * in its list and destroys them with itself; their names must differ within that owner by more
 * than case. Several tests write through a name and read through the typed getter, or the other
 * way round, to show that both reach the same value. The later tests need real forms and therefore
 * run on a fixture with an application.
 */
#include "platform/ui/Component.h"

#include "platform/ui/Application.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TreeView.h"

#include "UiTestSupport.h"

#include <algorithm>

using namespace qx::ui;

namespace {

// Writes its name to the log as it is destroyed, which makes the order of destruction visible. The
// log is borrowed, so it must outlive the component; the tests declare it before the owner for
// that reason. The name can still be read in this destructor because the base part is destroyed
// after it.
struct Tracked : Component {
    Tracked(Component* owner, std::vector<std::string>* log) : Component(owner), log_(log) {}
    ~Tracked() override { log_->push_back(name()); }
    std::vector<std::string>* log_;
};

TEST(Component, FreeingTheOwnerFreesEverythingItOwnsYoungestFirst) {
    std::vector<std::string> log;
    {
        auto owner = std::make_unique<Component>();
        auto* a = owner->make<Tracked>("a", &log);
        owner->make<Tracked>("b", &log);
        // Owned by a and not by the outer owner. The destructor body of a logs first, and its base
        // part then frees a1, so a1 comes after a.
        a->make<Tracked>("a1", &log);
    }
    // The owner's own list goes youngest first; each goes before what it owns.
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "a1"}));
}

TEST(Component, FreeingAnOwnedComponentTakesItOutOfItsOwner) {
    std::vector<std::string> log;
    Component owner;
    auto* a = owner.make<Tracked>("a", &log);
    // The component must leave its owner's list here, or the owner would destroy it a second time
    // at the end of the test.
    a->free();
    EXPECT_EQ(owner.components().size(), 0u);
    EXPECT_EQ(owner.findComponent("a"), nullptr);
}

TEST(Component, NamesAreFoundIgnoringCaseAndMustBeUniqueInTheirOwner) {
    Component owner;
    auto* e = owner.make<Edit>("edtName");
    EXPECT_EQ(owner.findComponent("EDTNAME"), e);
    EXPECT_THROW(owner.make<Edit>("EdtName"), UiError);
    // The refused name leaves nothing half-made behind: the owner still holds just the first edit.
    EXPECT_EQ(owner.components().size(), 1u);
}

TEST(Component, WatchReadsNullOnceTheComponentIsFreed) {
    Component owner;
    Watch<Edit> w(owner.make<Edit>("e"));
    EXPECT_TRUE(w);
    // Freed through the watch itself. The watch notices and turns false, where a plain pointer
    // would dangle.
    w->free();
    EXPECT_FALSE(w);
}

TEST(Component, PropertiesAreReachedByNameIgnoringCase) {
    Component owner;
    auto* e = owner.make<Edit>("PRICE");
    e->setProperty("visible", false);
    e->setProperty("TEXT", "12.5");
    // Values are converted to the type of the property: the string "40" arrives as the number 40.
    e->setProperty("Left", "40");
    EXPECT_FALSE(e->visible());
    EXPECT_EQ(e->text(), "12.5");
    EXPECT_EQ(e->left(), 40);
    EXPECT_EQ(e->property("CLASSNAME").asString(), "TEdit");
    EXPECT_THROW(e->property("NoSuch"), UiError);
    // ClassName can be read but not written, so setting it throws. The try variant below reports
    // an unknown name by returning false instead.
    EXPECT_THROW(e->setProperty("ClassName", "X"), UiError);
    EXPECT_FALSE(e->trySetProperty("NoSuch", 1));
}

TEST(Component, MethodsAndListPropertiesAreReachedByName) {
    Component owner;
    auto* c = owner.make<ComboBox>("KIND");
    // Both kinds of line ending separate items. If the carriage return were kept, the second item
    // would not equal "Услуга".
    c->setProperty("ITEMS", "Товар\nУслуга\r\nТара");
    EXPECT_EQ(c->items().size(), 3u);
    EXPECT_EQ(c->items()[1], "Услуга");
    c->setProperty("ItemIndex", 2);
    // The index counts from zero, so 2 selects the third item, and the text follows the selection.
    EXPECT_EQ(c->property("TEXT").asString(), "Тара");
    auto* e = owner.make<Edit>("PASS");
    e->setProperty("PasswordChar", "*");
    e->setText("секрет");
    e->callMethod("clear");
    EXPECT_EQ(e->text(), "");
    // Clearing empties the text but leaves the masking character, which was set from a string of
    // one character.
    EXPECT_EQ(e->passwordChar(), U'*');
    EXPECT_TRUE(e->hasMethod("SETFOCUS"));
    EXPECT_THROW(e->callMethod("Explode"), UiError);
}

// A control that publishes a property and a method under names every
// control has.
struct OwnCaption : Control {
    explicit OwnCaption(Component* owner) : Control(owner) {
        // Given a getter and no setter, the property is read-only. The test relies on that to tell
        // this definition from the common one.
        defineProperty("Caption", [] { return Variant(std::string("своя")); });
        defineMethod("Click", [this](const std::vector<Variant>&) {
            ++clicks;
            return Variant();
        });
    }
    int clicks = 0;
};

TEST(Component, AClassOwnDefinitionOfACommonNameWinsOverTheCommonOne) {
    Component owner;
    auto* c = owner.make<OwnCaption>("OWN");
    EXPECT_EQ(c->property("caption").asString(), "своя");
    EXPECT_FALSE(c->isPropertyWritable("Caption"));
    c->callMethod("CLICK");
    EXPECT_EQ(c->clicks, 1);
    // The common ones are all there beside it, each name once.
    c->setProperty("Left", 7);
    EXPECT_EQ(c->left(), 7);
    EXPECT_EQ(c->property("Name").asString(), "OWN");
    EXPECT_TRUE(c->hasMethod("Repaint"));
    const std::vector<std::string> names = c->propertyNames();
    // A redefined name replaces the common one in the list and is not added beside it.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Caption"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Left"), 1);
}

// One of each control, on a form with a popup menu.
struct Reflection : qx::ui::test::UiTest {};

// Gives every control type the same function signature, so that instances for different types fit
// into one list and can be called in a loop.
template <class T>
Control* makeOn(Form* f) {
    return f->add<T>();
}

TEST_F(Reflection, EveryPublishedPropertyReadsAndTakesItsOwnValueBack) {
    auto* f = app().createForm<Form>("frmAll");
    f->make<PopupMenu>("pmMain");
    auto* host = f->add<Panel>("pnlHost");
    std::vector<Control*> controls{f};
    for (auto make : {makeOn<Label>, makeOn<Button>, makeOn<Edit>, makeOn<MaskEdit>, makeOn<ButtonEdit>,
                      makeOn<NumberEdit>, makeOn<CurrencyEdit>, makeOn<DateTimeEdit>, makeOn<SpinEdit>,
                      makeOn<Memo>, makeOn<CheckBox>, makeOn<RadioGroup>, makeOn<ComboBox>, makeOn<ColorComboBox>,
                      makeOn<LookupComboBox>, makeOn<ListBox>, makeOn<ProgressBar>, makeOn<Image>, makeOn<Panel>,
                      makeOn<GroupBox>, makeOn<ScrollBox>, makeOn<Splitter>, makeOn<PageControl>,
                      makeOn<StatusBar>, makeOn<ToolBar>, makeOn<ToolButton>, makeOn<TreeView>})
        controls.push_back(make(f));
    // Starts at 1 because index 0 is the form, which cannot be placed in a panel it contains.
    for (size_t i = 1; i < controls.size(); ++i) controls[i]->setParent(host);
    for (Control* c : controls) {
        for (const std::string& name : c->propertyNames()) {
            Variant v = c->property(name);
            // Read-only properties have already been read on the line above, so a getter that
            // throws is still caught; just the write is skipped.
            if (!c->isPropertyWritable(name)) continue;
            c->setProperty(name, v);
            // Compared as strings, so the stored type may change on the way. The class and
            // property are printed because one failing line stands for many combinations.
            EXPECT_EQ(c->property(name).asString(), v.asString()) << c->className() << "." << name;
        }
    }
}

TEST_F(Reflection, PropertiesByNameReachTheControlAndOtherComponentsGoByName) {
    auto* f = app().createForm<Form>("frmCard");
    auto* menu = f->make<PopupMenu>("pmEdit");
    auto* panel = f->add<Panel>("pnlTop");
    auto* e = f->add<Edit>("edName");
    // Dotted names reach into the font, while Parent and PopupMenu take the name of another
    // component on the form and look it up.
    const std::pair<const char*, Variant> writes[] = {
        {"Left", 12},         {"width", 200},       {"TEXT", "Кефир"},     {"MaxLength", 20},
        {"Font.Bold", true},  {"Font.Size", 11},    {"Color", int64_t(color::Yellow)},
        {"Parent", "pnlTop"}, {"PopupMenu", "pmEdit"}, {"Cursor", cursor::HandPoint}, {"Hint", "Наименование"}};
    for (const auto& [name, value] : writes) e->setProperty(name, value);
    EXPECT_EQ(e->left(), 12);
    EXPECT_EQ(e->width(), 200);
    EXPECT_EQ(e->text(), "Кефир");
    EXPECT_EQ(e->maxLength(), 20);
    EXPECT_TRUE(e->font().bold);
    EXPECT_EQ(e->font().size, 11);
    EXPECT_EQ(e->color(), color::Yellow);
    EXPECT_EQ(e->parent(), panel);
    EXPECT_EQ(e->popupMenu(), menu);
    EXPECT_EQ(e->cursor(), cursor::HandPoint);
    EXPECT_EQ(e->property("Parent").asString(), "pnlTop");
    // A name that finds no component is an error; it does not silently clear the parent.
    EXPECT_THROW(e->setProperty("Parent", "pnlNone"), UiError);
    EXPECT_THROW(e->setProperty("Focused", true), UiError);  // read-only
    EXPECT_FALSE(e->isPropertyWritable("Focused"));
    EXPECT_THROW(e->property("NoSuchProperty"), UiError);
}

TEST_F(Reflection, TheAncestryOfClassNamesRunsFromTheRootToTheClass) {
    auto* f = app().createForm<Form>("frm");
    EXPECT_EQ(f->add<CurrencyEdit>()->classAncestry(),
              (std::vector<std::string>{"TComponent", "TControl", "TEdit", "TNumberEdit", "TCurrencyEdit"}));
    EXPECT_EQ(f->classAncestry(), (std::vector<std::string>{"TComponent", "TControl", "TForm"}));
    auto* t = f->make<Timer>();
    EXPECT_TRUE(t->inheritsFrom("tcomponent"));
    EXPECT_FALSE(t->inheritsFrom("TControl"));
    // A class that names itself without joining the ancestry still ends it.
    struct TMyPanel : Panel {
        using Panel::Panel;
        // Overriding className alone is enough: the ancestry adds the name after TPanel, the last
        // class that did register.
        std::string className() const override { return "TMyPanel"; }
    };
    auto* p = f->add<TMyPanel>();
    EXPECT_EQ(p->classAncestry(), (std::vector<std::string>{"TComponent", "TControl", "TPanel", "TMyPanel"}));
    EXPECT_TRUE(p->inheritsFrom("TPanel"));
}

}  // namespace
