#include "platform/ui/Component.h"

#include "UiTestSupport.h"
#include "platform/ui/StdControls.h"

using namespace qx::ui;

namespace {

struct Tracked : Component {
    Tracked(Component* owner, std::vector<std::string>* log) : Component(owner), log_(log) {}
    ~Tracked() override { log_->push_back(name()); }
    std::vector<std::string>* log_;
};

} // namespace

TEST(Component, FreeingTheOwnerFreesEverythingItOwnsYoungestFirst) {
    std::vector<std::string> log;
    {
        auto owner = std::make_unique<Component>();
        auto* a = owner->make<Tracked>("a", &log);
        owner->make<Tracked>("b", &log);
        a->make<Tracked>("a1", &log);
    }
    // The owner's own list goes youngest first; each goes before what it owns.
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "a1"}));
}

TEST(Component, FreeingAnOwnedComponentTakesItOutOfItsOwner) {
    std::vector<std::string> log;
    Component owner;
    auto* a = owner.make<Tracked>("a", &log);
    a->free();
    EXPECT_EQ(owner.components().size(), 0u);
    EXPECT_EQ(owner.findComponent("a"), nullptr);
}

TEST(Component, NamesAreFoundIgnoringCaseAndMustBeUniqueInTheirOwner) {
    Component owner;
    auto* e = owner.make<Edit>("edtName");
    EXPECT_EQ(owner.findComponent("EDTNAME"), e);
    EXPECT_THROW(owner.make<Edit>("EdtName"), UiError);
    EXPECT_EQ(owner.components().size(), 1u);
}

TEST(Component, WatchReadsNullOnceTheComponentIsFreed) {
    Component owner;
    Watch<Edit> w(owner.make<Edit>("e"));
    EXPECT_TRUE(w);
    w->free();
    EXPECT_FALSE(w);
}

TEST(Component, PropertiesAreReachedByNameIgnoringCase) {
    Component owner;
    auto* e = owner.make<Edit>("PRICE");
    e->setProperty("visible", false);
    e->setProperty("TEXT", "12.5");
    e->setProperty("Left", "40");
    EXPECT_FALSE(e->visible());
    EXPECT_EQ(e->text(), "12.5");
    EXPECT_EQ(e->left(), 40);
    EXPECT_EQ(e->property("CLASSNAME").asString(), "TEdit");
    EXPECT_THROW(e->property("NoSuch"), UiError);
    EXPECT_THROW(e->setProperty("ClassName", "X"), UiError);
    EXPECT_FALSE(e->trySetProperty("NoSuch", 1));
}

TEST(Component, MethodsAndListPropertiesAreReachedByName) {
    Component owner;
    auto* c = owner.make<ComboBox>("KIND");
    c->setProperty("ITEMS", "Товар\nУслуга\r\nТара");
    EXPECT_EQ(c->items().size(), 3u);
    EXPECT_EQ(c->items()[1], "Услуга");
    c->setProperty("ItemIndex", 2);
    EXPECT_EQ(c->property("TEXT").asString(), "Тара");
    auto* e = owner.make<Edit>("PASS");
    e->setProperty("PasswordChar", "*");
    e->setText("секрет");
    e->callMethod("clear");
    EXPECT_EQ(e->text(), "");
    EXPECT_EQ(e->passwordChar(), U'*');
    EXPECT_TRUE(e->hasMethod("SETFOCUS"));
    EXPECT_THROW(e->callMethod("Explode"), UiError);
}
