// The several-codes panel's list window on screen: letters typed into the
// list's grid narrow it to the names that begin with them and the grid
// stands on the first; Enter with nothing marked takes that record.

#include "core/data/CommonSql.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "core/data/Schema.h"
#include "references/ReferencesSchema.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "support/MainConnectionDatabase.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csInsBDBGrid.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

// Runs Fn once the list window of the panel is on screen.
void whenListShown(TcsPanelFewCode* panel, std::function<void(TFormSprList&)> fn) {
    // The step captures a copy of fn, so the caller's function object may go, but whatever fn
    // itself refers to must live until the list has been shown.
    app().post([panel, fn] {
        TFormSprList* list = panel->List();
        // A list kept from an earlier opening is not null but may be hidden, so the visibility
        // test is what stops fn from running too early. Until both hold, the step posts itself
        // again.
        if (!list || !list->Form->visible()) {
            whenListShown(panel, fn);
            return;
        }
        fn(*list);
    });
}

} // namespace

TEST(PanelFewCodeOnScreen, TypedLettersMoveTheListToTheFirstMatch) {
    MainConnectionDatabase base({"INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (3, 1, '103', 'Кефир')",
                                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (5, 1, '105', 'Молоко')",
                                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (7, 1, '107', 'Хлеб')",
                                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (9, 1, '109', 'Масло')"},
                                {schema::coreDataSchema(), schema::referencesSchema()});
    // By name the records run Кефир, Масло, Молоко, Хлеб. One letter "м" therefore stops at Масло,
    // id 9, and "мо" passes it for Молоко, id 5. In the third case Backspace turns "мол" into
    // "мо", so it must end where the second does.
    struct Case {
        std::vector<KeyStroke> keys;
        const char* current;  // the grid's record after the search
        const char* ids;      // after Enter
    } cases[] = {
        {typed("м"), "Масло", ",9,"},
        {typed("мо"), "Молоко", ",5,"},
        {typed("мол") + stroke(Qt::Key_Backspace, vk::Back), "Молоко", ",5,"},
        {typed("х"), "Хлеб", ",7,"},
    };
    GlobalLikeSymbol = "%";
    // Each case gets its own form and presenter, so no search text or chosen id carries over from
    // the one before.
    for (const Case& c : cases) {
        app().reset();
        // With the manual clock time moves only through advanceClock, so the result does not
        // depend on how fast the test runs.
        app().useManualClock(true);
        auto presenter = std::make_unique<qt::QtPresenter>();
        Form* form = app().createForm<Form>("frmCard");
        form->setClientSize(320, 60);
        auto* panel = form->add<TcsPanelFewCode>("pfcGroups");
        panel->setBounds(8, 8, 300, 23);
        panel->TableName = "CommonSpr";
        panel->SetFieldCode("Code");
        panel->SetFieldName("Name");
        panel->DefaultOrder = "Name";
        // The cases type small letters while the names begin with a capital, so the search has to
        // match them regardless of case.
        panel->DoUpperSearch = true;
        form->show();

        // Filled by the callback below while ChooseDialog runs, so both must be declared outside
        // it to be compared afterwards.
        std::string current, focused;
        whenListShown(panel, [&](TFormSprList& list) {
            focused = list.Form->activeControl() ? list.Form->activeControl()->name() : "";
            strokeOnScreen(*presenter, *list.Form, c.keys);
            // The search acts on typed letters after a pause, and the manual clock does not pass
            // that pause by itself. This step has to stand between the typing and the reading of
            // the current record.
            app().advanceClock(400);
            current = list.DataSource.dataSet()->fieldByName("NAME").asString();
            strokeOnScreen(*presenter, *list.Form, {stroke(Qt::Key_Return, vk::Return)});
        });
        // The callback is queued first because ChooseDialog comes back only when the list has been
        // closed, here by the Enter sent inside the callback.
        panel->ChooseDialog();
        const std::string trace = std::to_string(c.keys.size()) + " keys, " + c.ids;
        // The focus was noted before any key was sent, so this shows that the list opens with its
        // grid focused and needs no click before typing.
        EXPECT_EQ(focused, panel->List()->Grid->name()) << trace;
        EXPECT_EQ(current, c.current) << trace;
        EXPECT_EQ(panel->GetIdList(), c.ids) << trace;
        EXPECT_EQ(panel->Edit()->text(), c.current) << trace;
        app().reset();
        presenter.reset();
    }
    // The application object is shared by the tests in the process, so the clock is handed back to
    // real time.
    app().useManualClock(false);
}

// The list opened again after a record was added elsewhere lists it: typed
// letters find it and Enter takes it, with no refresh asked for.
TEST(PanelFewCodeOnScreen, ARecordAddedSinceTheLastOpeningIsListed) {
    MainConnectionDatabase base({"INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (3, 1, '103', 'Кефир')"},
                                {schema::coreDataSchema(), schema::referencesSchema()});
    GlobalLikeSymbol = "%";
    app().reset();
    app().useManualClock(true);
    auto presenter = std::make_unique<qt::QtPresenter>();
    Form* form = app().createForm<Form>("frmCard");
    form->setClientSize(320, 60);
    auto* panel = form->add<TcsPanelFewCode>("pfcGroups");
    panel->setBounds(8, 8, 300, 23);
    panel->TableName = "CommonSpr";
    panel->SetFieldCode("Code");
    panel->SetFieldName("Name");
    panel->DefaultOrder = "Name";
    panel->DoUpperSearch = true;
    form->show();

    // No record count can be -1, so the check below also fails if the list never opened.
    int listed = -1;
    whenListShown(panel, [&](TFormSprList& list) {
        listed = list.DataSource.dataSet()->recordCount();
        // Escape closes the list without a choice, and the panel's id list stays empty.
        strokeOnScreen(*presenter, *list.Form, {stroke(Qt::Key_Escape, vk::Escape)});
    });
    panel->ChooseDialog();
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(panel->GetIdList(), "");

    // The record goes in through the connection and not through the panel, so nothing tells the
    // panel that its table has changed.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (5, 1, '105', 'Молоко')"));
    std::string current;
    whenListShown(panel, [&](TFormSprList& list) {
        listed = list.DataSource.dataSet()->recordCount();
        strokeOnScreen(*presenter, *list.Form, typed("мо"));
        app().advanceClock(400);
        current = list.DataSource.dataSet()->fieldByName("NAME").asString();
        strokeOnScreen(*presenter, *list.Form, {stroke(Qt::Key_Return, vk::Return)});
    });
    // This is the second opening on the same panel. A count of 2 shows that the rows were read
    // again and not kept from the first opening.
    panel->ChooseDialog();
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(current, "Молоко");
    EXPECT_EQ(panel->GetIdList(), ",5,");
    app().reset();
    presenter.reset();
    app().useManualClock(false);
}
