// The settings editor on screen: a click on a section or the arrow keys in
// the section list show that section's settings on the right.

#include "core/data/MainConnectionName.h"
#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/Schema.h"
#include "core/data/SettingSecret.h"
#include "platform/ui/qt/QtGrid.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "support/MainConnectionDatabase.h"
#include "ui/grids/SettingsEditor.h"
#include "ui/base/csPanelEditMemo.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csPanelFewCode.h"

#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

// Once the pick list of the panel is on screen, Enter takes its current row.
void chooseInList(TcsPanelFewCode* panel, qt::QtPresenter& presenter) {
    // The caller passes the result of a dynamic_cast, which is null when the editor is no
    // several-codes panel. Nothing is posted then.
    if (!panel) return;
    // Posts itself again until the list is visible, so the call has to be followed by a key that
    // opens the list.
    app().post([panel, &presenter] {
        TFormSprList* list = panel->List();
        if (!list || !list->Form->visible()) {
            chooseInList(panel, presenter);
            return;
        }
        strokeOnScreen(presenter, *list->Form, {stroke(Qt::Key_Return, vk::Return)});
    });
}

} // namespace

TEST(SettingsEditorOnScreen, TheSettingsFollowTheSectionClickedOrReachedWithTheArrows) {
    // Each section holds exactly one setting, so the name of the setting shown is enough to tell
    // which section is current.
    MainConnectionDatabase base({"INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, IdSettingGroup) "
                                 "VALUES (100001, 'АЛЬФА', 'A1', 1, 'a', 0)",
                                 "INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, IdSettingGroup) "
                                 "VALUES (100002, 'БЕТА', 'B1', 1, 'b', 0)",
                                 "INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, IdSettingGroup) "
                                 "VALUES (100003, 'ГАММА', 'C1', 1, 'c', 0)"},
                                {schema::coreDataSchema()});
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    // Declared before the form that is given it, and still there when app().reset() destroys the
    // form at the end.
    TcsCommonSetting store;
    store.DatabaseName = MainConnectionName;
    auto* f = app().createForm<TfrmModifySetting>("frmModifySetting", store);
    f->OpenQueries("");
    f->show();
    // Gives an empty string when the query is closed or has no rows, so a section without settings
    // fails the comparison instead of reading a missing record.
    auto shownSetting = [&] { return f->qPar.active() && !f->qPar.isEmpty() ? f->qPar["VARNAME"].asString() : ""; };
    EXPECT_EQ(shownSetting(), "A1");

    // The sections are looked for in the table view of band 1. The click goes to that view's
    // viewport because visualRect gives viewport coordinates.
    QTableView* sections = qt::gridBandView(presenter->widgetOf(*f->grdSection), 1);
    ASSERT_NE(sections, nullptr);
    // Rows count from 0, so row 1 is the second section, БЕТА, whose setting is B1.
    click(sections->viewport(), sections->visualRect(sections->model()->index(1, 0)).center());
    EXPECT_EQ(shownSetting(), "B1");
    // The offscreen platform gives no window the system focus, so the
    // keyboard focus the click would bring is given to the list directly.
    f->grdSection->setFocus();
    // From row 1 Down reaches ГАММА and shows C1, and Up then returns to B1. This also shows that
    // the click had moved the current row and not only the settings on the right.
    strokeOnScreen(*presenter, *f, {stroke(Qt::Key_Down, vk::Down)});
    EXPECT_EQ(shownSetting(), "C1");
    strokeOnScreen(*presenter, *f, {stroke(Qt::Key_Up, vk::Up)});
    EXPECT_EQ(shownSetting(), "B1");
    SetSettingSecretKey("");
    app().reset();
    presenter.reset();
}

// The card of each kind of setting opened for editing: the keys typed go
// into the value's editor, which has room for its text, and OK stores what
// was typed in the setting's row.
TEST(SettingsEditorOnScreen, EachKindOfSettingIsTypedIntoItsCard) {
    // One kind of setting, from its starting row to the text expected after OK. The kind also
    // supplies the row's id and name, info fills VarInfo with the choices, the table description
    // or the memo text, and column names the field read back. An empty column marks the password,
    // which is checked another way.
    struct Case {
        int kind;
        const char* value;
        const char* info;
        std::vector<KeyStroke> keys;
        const char* column;
        std::string stored;
        // The keys open a pick list, where Enter takes the current row.
        bool picks = false;
    };
    // Typed first where the value already has text, so that the new text replaces it: 7 becomes 42
    // and not a mix of both.
    const KeyStroke selectAll = stroke(Qt::Key_A, KeyCode('A'), Qt::ControlModifier);
    // The keys fit the starting value of each row. Space turns "Нет" into "Да", the date is typed
    // as digits only and is stored with its dots, and one Down from choice 0 passes "один" and
    // lands on "два".
    const std::vector<Case> cases = {
        {skBool, "Нет", "", {stroke(Qt::Key_Space, vk::Space, Qt::NoModifier, QStringLiteral(" "))}, "VarValue", "Да"},
        {skString, "", "", typed(QStringLiteral("Склад 2")), "VarValue", "Склад 2"},
        {skInteger, "7", "", std::vector<KeyStroke>{selectAll} + typed(QStringLiteral("42")), "VarValue", "42"},
        {skCurrency, "0", "", std::vector<KeyStroke>{selectAll} + typed(QStringLiteral("12.5")), "VarValue", "12.5"},
        {skFloat, "0", "", std::vector<KeyStroke>{selectAll} + typed(QStringLiteral("0.125")), "VarValue", "0.125"},
        {skDate, "", "", typed(QStringLiteral("01022026")), "VarValue", "01.02.2026"},
        // A closed list leaves the card's field on Down: the list is opened first.
        {skChoice, "0", "один\r\nдва\r\nтри",
         {stroke(Qt::Key_Down, vk::Down, Qt::AltModifier), stroke(Qt::Key_Down, vk::Down),
          stroke(Qt::Key_Return, vk::Return)},
         "VarText", "два"},
        {skTableValue, "0", "TableName=SettingGroup\r\nFieldId=Id\r\nFieldCode=Id\r\nFieldName=Name",
         typed(QStringLiteral("5")) + stroke(Qt::Key_Return, vk::Return), "VarText", "Склад"},
        {skTableSet, "", "TableName=SettingGroup\r\nFieldId=Id\r\nFieldCode=Id\r\nFieldName=Name",
         {stroke(Qt::Key_F2, vk::F2)}, "VarValue", ",5,", true},
        {skMemo, "", "было",
         std::vector<KeyStroke>{stroke(Qt::Key_End, vk::End, Qt::ControlModifier), stroke(Qt::Key_Return, vk::Return)} +
             typed(QStringLiteral("стало")),
         "VarInfo", "было\r\nстало"},
        {skFormula, "", "", typed(QStringLiteral("2+3")), "VarInfo", "2+3"},
        {skColor, "0", "",
         {stroke(Qt::Key_Down, vk::Down, Qt::AltModifier), stroke(Qt::Key_Down, vk::Down),
          stroke(Qt::Key_Return, vk::Return)},
         "VarValue", "128"},
        {skTime, "", "", std::vector<KeyStroke>{selectAll} + typed(QStringLiteral("12:30")), "VarValue", "12:30"},
        {skPassword, "", "", typed(QStringLiteral("Секрет1")), "", "Секрет1"},
    };
    // The only group in the table. Code 5 typed into the table value finds it and stores its name
    // "Склад", and the pick list of the table set has it as its current row, giving ",5,".
    std::vector<std::string> setup = {"INSERT INTO SettingGroup (Id, Name) VALUES (5, 'Склад')"};
    // Id and VarName are made from the kind: kind 3 would give 100003 and V3. Two cases of the
    // same kind would clash on the id, so each kind may appear once.
    for (const Case& c : cases)
        setup.push_back("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, VarInfo, IdSettingGroup) "
                        "VALUES (" + std::to_string(100000 + c.kind) + ", 'АЛЬФА', 'V" + std::to_string(c.kind) +
                        "', " + std::to_string(c.kind) + ", '" + c.value + "', '" + c.info + "', 0)");
    MainConnectionDatabase base({}, {schema::coreDataSchema()});
    // Set before any card is opened, because the password is enciphered when its card is saved and
    // is read back with the same key at the end.
    SetSettingSecretKey(std::string(32, 'k'));
    for (const std::string& sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    TcsCommonSetting store;
    store.DatabaseName = MainConnectionName;
    auto* f = app().createForm<TfrmModifySetting>("frmModifySetting", store);
    f->OpenQueries("");
    f->show();
    for (const Case& c : cases) {
        const std::string name = "V" + std::to_string(c.kind);
        SCOPED_TRACE(name);
        // The card opens for the query's current record, so the wanted setting has to be made
        // current first.
        ASSERT_TRUE(f->qPar.locate("VARNAME", qx::db::Value(name)));
        int editorHeight = 0, lineHeight = 0;
        bool typedIn = false;
        // The timer is started before the card is opened, since DBNavigator11BtnEdit returns only
        // after the card has closed. The lambda runs inside that call, so the locals it holds by
        // reference are still alive.
        QTimer::singleShot(50, [&] {
            auto* card = dynamic_cast<TfrmModifySettingKart*>(app().activeForm());
            // If some other form or none is active, typedIn stays false and the check after the
            // call reports it.
            if (!card) return;
            // The keys go where the card put the focus: into the value's editor.
            Control* focused = card->activeControl();
            Component* editor = card->findComponent("ValueEditor");
            bool inEditor = false;
            // The focus may sit on an inner edit of a compound editor. Both chains are climbed
            // from the focused control, first by owner and then by parent, and meeting the value
            // editor in either one is enough. The editor itself counts too, as both loops start at
            // the focused control.
            for (Component* o = focused; o; o = o->owner()) inEditor = inEditor || o == editor;
            for (Control* p = focused; p; p = p->parent()) inEditor = inEditor || p == editor;
            if (focused && inEditor) {
                QWidget* w = presenter->widgetOf(*focused);
                // Measured while the card is on screen, because the widget is gone once the card
                // closes.
                editorHeight = w->height();
                lineHeight = w->fontMetrics().height();
                // Queued before the keys, as F2 among them opens the pick list and the list needs
                // its Enter while that key is still being handled.
                if (c.picks) chooseInList(dynamic_cast<TcsPanelFewCode*>(editor), *presenter);
                strokeOnScreen(*presenter, *card, c.keys);
                typedIn = true;
            }
            // OK is pressed even when no keys were sent, so that the card closes and the call that
            // opened it can return.
            card->BtnOk1->click();
        });
        f->DBNavigator11BtnEdit();
        EXPECT_TRUE(typedIn);
        EXPECT_GE(editorHeight, lineHeight);
        if (c.kind == skMemo) {
            // A memo needs room for several lines: with a line height of 16 its editor must be at
            // least 64 high.
            EXPECT_GE(editorHeight, 4 * lineHeight);
        }
        const TSqlParamValues key = {{"N", qx::db::Value(name)}};
        // A column name cannot be a query parameter, so it is joined into the text, while the
        // setting's name is passed as N.
        if (*c.column) {
            const qx::db::Value v = SelectOneValue(
                MainConnectionName, "SELECT " + std::string(c.column) + " FROM CommonSetting WHERE VarName = :N", key);
            EXPECT_EQ(v.isNull() ? "" : v.asString(), c.stored);
        } else {
            // A password is kept enciphered; the editor reads it back as typed.
            const std::string kept =
                SelectOneValue(MainConnectionName, "SELECT VarValue FROM CommonSetting WHERE VarName = :N", key)
                    .asString();
            EXPECT_NE(kept, c.stored);
            EXPECT_EQ(store.EditableValue("АЛЬФА", name, skPassword, kept), c.stored);
        }
    }
    SetSettingSecretKey("");
    app().reset();
    presenter.reset();
}
