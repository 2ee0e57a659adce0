// The picture buttons of the code panels, the formula field, the link edit,
// the memo panel's tool bar and the clear-filter button show their pictures
// on screen, never their hint texts as captions and never an empty face.

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/QtPresenter.h"
#include "platform/db/ClientDataSet.h"
#include "ui/base/MsgEditFormula.h"
#include "ui/base/csCommonBitmap.h"
#include "ui/base/csPanelEditMemo.h"
#include "ui/base/csPanelFewCodeFromList.h"
#include "ui/base/csURLEdit.h"
#include "ui/grids/PanelCode.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

using namespace qx::ui;

TEST(PictureButtonsOnScreen, EveryButtonShowsARegisteredPictureAndNoCaption) {
    app().reset();
    // Done before any control is created, so that the glyph names the buttons carry can be found
    // by findGlyph and drawn by the presenter.
    LoadCommonBitmaps();
    auto presenter = std::make_unique<qt::QtPresenter>();
    // The memo panel needs an open data set with a memo field. It is declared outside the loop so
    // that it outlives the forms that use it.
    qx::db::ClientDataSet notes;
    notes.addFieldDef("PRIM", qx::db::FieldType::Memo);
    notes.createDataSet();
    notes.appendRecord({"текст"});
    // Each case pairs a name for the failure trace with a function that adds one control to the
    // given form. The form owns the control, so the pointer is valid only until the form is
    // deleted.
    struct Case {
        const char* what;
        std::function<Control*(Form&)> make;
    } cases[] = {
        {"code panel", [](Form& f) { return f.add<TcsPanelCode>("pnlCode"); }},
        {"several codes panel", [](Form& f) { return f.add<TcsPanelFewCode>("pnlFewCode"); }},
        {"older code panel", [](Form& f) { return f.add<TPanelCode>("pnlOldCode"); }},
        {"formula field", [](Form& f) { return f.add<TcsEditFormula>("edFormula"); }},
        {"link edit", [](Form& f) { return f.add<TcsURLEdit>("edLink"); }},
        {"pick-from-list panel", [](Form& f) { return f.add<TcsPanelFewCodeFromList>("pnlFromList"); }},
        {"clear-filter button", [](Form& f) { return f.add<TDBClearFilterButton>("btnClearFilter"); }},
        {"memo panel", [&](Form& f) {
             // The data set and the field name are given before CreateControls, which builds the
             // panel's inner controls.
             auto* m = f.add<TcsPanelEditMemo>("pnlMemo");
             m->DataSet = &notes;
             m->FieldPrim = "PRIM";
             m->CreateControls();
             return m;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* form = app().createForm<Form>("frmPictures");
        Control* control = c.make(*form);
        // A low control is raised to 24 and a taller one keeps its height: 21 becomes 24, while 90
        // stays 90.
        control->setBounds(8, 8, 400, control == nullptr ? 24 : std::max(24, control->height()));
        form->setClientSize(420, 200);
        form->show();
        int pictures = 0;
        // The model: every edit button names a registered glyph and has no caption of its own.
        std::function<void(Component&)> walk = [&](Component& comp) {
            if (auto* be = dynamic_cast<ButtonEdit*>(&comp))
                for (const EditButton& b : be->buttons()) {
                    EXPECT_TRUE(b.caption.empty()) << b.caption;
                    EXPECT_NE(findGlyph(b.glyph), nullptr) << b.glyph << " (" << b.hint << ")";
                    ++pictures;
                }
            for (Component* child : comp.components()) walk(*child);
        };
        walk(*form);
        // The screen: buttons show a picture and no text.
        QWidget* w = presenter->widgetOf(*form);
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            EXPECT_TRUE(b->text().isEmpty()) << b->text().toStdString();
            EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
            ++pictures;
        }
        for (QToolButton* b : w->findChildren<QToolButton*>()) {
            // Buttons that would stay hidden even with the form shown are passed over, since
            // nobody sees their faces.
            if (!b->isVisibleTo(w)) continue;
            EXPECT_FALSE(b->icon().isNull()) << b->toolTip().toStdString();
            ++pictures;
        }
        // Without this count a control that made no buttons at all would pass, as the loops above
        // would have nothing to check.
        EXPECT_GT(pictures, 0);
        // Deleted in each round so that the next form can take the same name and its widget holds
        // just one control's buttons.
        delete form;
    }
    app().reset();
    presenter.reset();
}
