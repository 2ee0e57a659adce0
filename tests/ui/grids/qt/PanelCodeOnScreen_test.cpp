// Typing a code into the code panel on screen: the panel finds the record
// when the code edit is left and shows its name.

#include "platform/ui/Form.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "core/data/CommonSql.h"
#include "core/data/Schema.h"
#include "references/ReferencesSchema.h"
#include "support/MainConnectionDatabase.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csPanelCode.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace qx::ui;
using namespace qx::ui::test;

TEST(PanelCodeOnScreen, ATypedCodeShowsItsRecordWhenTheEditIsLeft) {
    // The code typed below belongs to the second record, so getting id 2 shows that the code was
    // looked up and not that the first row was taken.
    MainConnectionDatabase base({"INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (1, 1, '105', 'Штука')",
                                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (2, 1, '106', 'Ящик')"},
                                {schema::coreDataSchema(), schema::referencesSchema()});
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    Form* form = app().createForm<Form>("frmCard");
    form->setClientSize(420, 80);
    auto* panel = form->add<TcsPanelCode>("pcSpr");
    panel->setBounds(8, 8, 400, 24);
    panel->TableName = "CommonSpr";
    panel->SetFieldCode("Code");
    panel->SetFieldName("Name");
    // One event is expected for the whole entry, since the three characters typed and the exit
    // from the edit make a single choice by the user.
    int events = 0;
    panel->AfterUserSetCode = [&](Component*) { ++events; };
    // Gives Tab another control to move to, since the lookup starts only when the code edit loses
    // focus.
    auto* next = form->add<Edit>("edtNote");
    next->setBounds(8, 40, 200, 22);
    form->show();
    panel->CodeEdit()->setFocus();

    strokeOnScreen(*presenter, *form, typed("106"));
    EXPECT_EQ(panel->IdValue(), 0);  // nothing is looked up while typing
    strokeOnScreen(*presenter, *form, {stroke(Qt::Key_Tab, vk::Tab)});
    EXPECT_NE(form->activeControl(), panel->CodeEdit());
    EXPECT_EQ(panel->IdValue(), 2);
    EXPECT_EQ(events, 1);
    // The text is read from the Qt widget and not from the panel, to show that the found name was
    // also passed on to the screen.
    auto* shown = qobject_cast<QLineEdit*>(presenter->widgetOf(*panel->NameEdit()));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text().toStdString(), "Ящик");

    // A code that is not there empties the panel.
    panel->CodeEdit()->setFocus();
    // Whether Backspace takes one character or a selected text, the edit ends up with 109 or 9,
    // and neither code is in the table.
    strokeOnScreen(*presenter, *form,
                   std::vector<KeyStroke>{stroke(Qt::Key_Backspace, vk::Back)} + typed("9") + stroke(Qt::Key_Tab, vk::Tab));
    // Id 0 stands for no record, and the name edit then shows the NoValue text instead of the last
    // name found.
    EXPECT_EQ(panel->IdValue(), 0);
    EXPECT_EQ(panel->EditNameText(), TcsPanelCode::NoValue);
    app().reset();
    presenter.reset();
}

namespace {

// Once the panel's list is on screen, the keys go to it.
void inList(TcsPanelCode* panel, qt::QtPresenter& presenter, std::vector<KeyStroke> keys) {
    // The posted step posts itself again until the list is visible, so something must open the
    // list after this call. The keys are captured by value because the caller's vector is gone by
    // the time the step runs; the presenter is captured by reference and has to outlive it.
    app().post([panel, &presenter, keys] {
        TFormSprList* list = panel->ListForm();
        if (!list || !list->Form->visible()) {
            inList(panel, presenter, keys);
            return;
        }
        strokeOnScreen(presenter, *list->Form, keys);
    });
}

} // namespace

// F2 in the code edit opens the list; Down and Enter there choose the next
// record, which the panel then shows.
TEST(PanelCodeOnScreen, F2OpensTheListWhereEnterChoosesTheRecord) {
    MainConnectionDatabase base({}, {schema::coreDataSchema()});
    for (const char* sql : {"INSERT INTO CommonSetting (Id, Section, VarName, VarNote, VarType) "
                            "VALUES (1, 'СКЛАД', 'P1', 'Первая', 1)",
                            "INSERT INTO CommonSetting (Id, Section, VarName, VarNote, VarType) "
                            "VALUES (2, 'СКЛАД', 'P2', 'Вторая', 1)"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    Form* form = app().createForm<Form>("frmCard");
    form->setClientSize(420, 80);
    auto* panel = form->add<TcsPanelCode>("pcSetting");
    panel->setBounds(8, 8, 400, 24);
    panel->TableName = "CommonSetting";
    panel->SetFieldCode("VarName");
    panel->SetFieldName("VarNote");
    // Sorting by VarName puts P1 on the first row and P2 on the second, so a single Down leads to
    // id 2.
    panel->DefaultOrder = "VarName";
    panel->PrepareQueries();
    form->show();
    panel->CodeEdit()->setFocus();

    // Queued before F2 is sent, because the checks straight after that stroke expect the choice to
    // be made already. The list therefore has to get its keys while F2 is still being handled.
    inList(panel, *presenter, {stroke(Qt::Key_Down, vk::Down), stroke(Qt::Key_Return, vk::Return)});
    strokeOnScreen(*presenter, *form, {stroke(Qt::Key_F2, vk::F2)});
    EXPECT_EQ(panel->IdValue(), 2);
    EXPECT_EQ(panel->CodeText(), "P2");
    auto* shown = qobject_cast<QLineEdit*>(presenter->widgetOf(*panel->NameEdit()));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text().toStdString(), "Вторая");
    app().reset();
    presenter.reset();
}
