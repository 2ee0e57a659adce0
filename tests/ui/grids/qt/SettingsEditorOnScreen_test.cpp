// The settings editor on screen: a click on a section or the arrow keys in
// the section list show that section's settings on the right.

#include "core/data/MainConnectionName.h"
#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/Schema.h"
#include "platform/ui/qt/QtGrid.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "support/MainConnectionDatabase.h"
#include "ui/grids/SettingsEditor.h"
#include "ui/base/csPanelEditMemo.h"

#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qx::ui;
using namespace qx::ui::test;

TEST(SettingsEditorOnScreen, TheSettingsFollowTheSectionClickedOrReachedWithTheArrows) {
    MainConnectionDatabase base({"INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, IdSettingGroup) "
                                 "VALUES (100001, 'АЛЬФА', 'A1', 1, 'a', 0)",
                                 "INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, IdSettingGroup) "
                                 "VALUES (100002, 'БЕТА', 'B1', 1, 'b', 0)",
                                 "INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, IdSettingGroup) "
                                 "VALUES (100003, 'ГАММА', 'C1', 1, 'c', 0)"},
                                {schema::coreDataSchema()});
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    TcsCommonSetting store;
    store.DatabaseName = MainConnectionName;
    auto* f = app().createForm<TfrmModifySetting>("frmModifySetting", store);
    f->OpenQueries("");
    f->show();
    auto shownSetting = [&] { return f->qPar.active() && !f->qPar.isEmpty() ? f->qPar["VARNAME"].asString() : ""; };
    EXPECT_EQ(shownSetting(), "A1");

    QTableView* sections = qt::gridBandView(presenter->widgetOf(*f->grdSection), 1);
    ASSERT_NE(sections, nullptr);
    click(sections->viewport(), sections->visualRect(sections->model()->index(1, 0)).center());
    EXPECT_EQ(shownSetting(), "B1");
    // The offscreen platform gives no window the system focus, so the
    // keyboard focus the click would bring is given to the list directly.
    f->grdSection->setFocus();
    strokeOnScreen(*presenter, *f, {stroke(Qt::Key_Down, vk::Down)});
    EXPECT_EQ(shownSetting(), "C1");
    strokeOnScreen(*presenter, *f, {stroke(Qt::Key_Up, vk::Up)});
    EXPECT_EQ(shownSetting(), "B1");
    app().reset();
    presenter.reset();
}

// The card of a multi-line text: the memo under its tool bar has room for
// several lines, the typed lines reach the row when the card is saved.
TEST(SettingsEditorOnScreen, AMultiLineTextIsTypedIntoItsCard) {
    MainConnectionDatabase base({"INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, VarInfo, "
                                 "IdSettingGroup) VALUES (100001, 'АЛЬФА', 'M1', 9, '', 'было', 0)"},
                                {schema::coreDataSchema()});
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    TcsCommonSetting store;
    store.DatabaseName = MainConnectionName;
    auto* f = app().createForm<TfrmModifySetting>("frmModifySetting", store);
    f->OpenQueries("");
    f->show();
    int memoHeight = 0, lineHeight = 0;
    bool done = false;
    QTimer::singleShot(50, [&] {
        auto* card = dynamic_cast<TfrmModifySettingKart*>(app().activeForm());
        if (!card) return;
        auto* panel = dynamic_cast<TcsPanelEditMemo*>(card->findComponent("ValueEditor"));
        if (!panel || !panel->Memo) {
            card->setModalResult(mr::Cancel);
            return;
        }
        QWidget* memo = presenter->widgetOf(*panel->Memo);
        memoHeight = memo->height();
        lineHeight = memo->fontMetrics().height();
        ASSERT_EQ(card->activeControl(), panel->Memo);
        strokeOnScreen(*presenter, *card,
                       std::vector<KeyStroke>{stroke(Qt::Key_End, vk::End, Qt::ControlModifier),
                                              stroke(Qt::Key_Return, vk::Return)} +
                           typed(QStringLiteral("стало")));
        done = true;
        card->BtnOk1->click();
    });
    f->DBNavigator11BtnEdit();
    EXPECT_TRUE(done);
    EXPECT_GE(memoHeight, 4 * lineHeight);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT VarInfo FROM CommonSetting WHERE VarName = 'M1'").asString(),
              "было\r\nстало");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT VarText FROM CommonSetting WHERE VarName = 'M1'").asString(),
              "было ...");
    app().reset();
    presenter.reset();
}
