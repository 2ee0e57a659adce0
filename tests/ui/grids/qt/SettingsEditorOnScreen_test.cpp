// The settings editor on screen: a click on a section or the arrow keys in
// the section list show that section's settings on the right.

#include "core/data/MainConnectionName.h"
#include "core/data/CommonSql.h"
#include "core/data/Schema.h"
#include "platform/ui/qt/QtGrid.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "support/MainConnectionDatabase.h"
#include "ui/grids/SettingsEditor.h"

#include <QTableView>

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
