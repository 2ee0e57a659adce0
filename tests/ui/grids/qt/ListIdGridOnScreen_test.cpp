// The id-list grid on screen through the Qt presenter: the keys that change
// the list reach it from the table widget.

#include "platform/ui/Application.h"
#include "core/data/MainConnectionName.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/QtPresenter.h"
#include "core/data/Schema.h"
#include "references/ReferencesSchema.h"
#include "support/MainConnectionDatabase.h"
#include "support/QtTestEnvironment.h"
#include "ui/grids/csListIdGrid.h"

#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// The event goes out with sendEvent, so the grid has handled it before press returns and the next
// check sees the result. Qt takes no ownership of an event sent this way, which is why it can live
// on the stack. No key release follows.
void press(QWidget* w, int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, m);
    QCoreApplication::sendEvent(w, &e);
}

TEST(ListIdGridOnScreen, DeleteAndCtrlDeleteTypedIntoTheGrid) {
    MainConnectionDatabase base({"INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (1, 12, '01', 'Основной')",
                                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (2, 12, '02', 'Магазин')"},
                                {schema::coreDataSchema(), schema::referencesSchema()});
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto* form = app().createForm<Form>("frmSetting");
    form->setBounds(0, 0, 460, 240);
    auto* grid = form->add<TcsListIdGrid>("grdSklad");
    grid->setBounds(0, 0, 440, 200);
    grid->DatabaseName = MainConnectionName;
    grid->TableName = "CommonSpr";
    grid->FieldCode = "Code";
    grid->FieldName = "Name";
    grid->Caption = "Склады";
    // The id list is text with a comma on both sides of each id, so ids 1 and 2 are written as
    // ",1,2,".
    grid->SetListId(",1,2,");
    form->show();
    QWidget* w = presenter->widgetOf(*grid);
    ASSERT_NE(w, nullptr);
    grid->setFocus();
    // Delete acts on the current record, so the cursor is put on id 1 first, and ",2," remains.
    grid->Query().first();
    press(w, Qt::Key_Delete);
    EXPECT_EQ(grid->GetListId(), ",2,");
    press(w, Qt::Key_Delete, Qt::ControlModifier);
    // An emptied list is an empty string, with no commas left over.
    EXPECT_EQ(grid->GetListId(), "");
    form->hide();
    presenter.reset();
    app().reset();
}

} // namespace
