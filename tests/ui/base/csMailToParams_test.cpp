/*
 * Opens the export window modally and checks that a double click on a format closes it with
 * mr::Ok, leaving the choices readable on the form.
 */
#include "ui/base/csMailToParams.h"

#include "platform/ui/Application.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

TEST(frmMailTo, ADoubleClickOnAFormatChoosesIt) {
    app().reset();
    auto* form = app().createForm<TfrmMailTo>();
    form->lbFormats->setItems({"PDF", "Excel", "RTF"});
    form->lbFormats->setItemIndex(0);
    app().responder().whenShown("TfrmMailTo").action([](Form& f) {
        auto& m = static_cast<TfrmMailTo&>(f);
        // The list starts at index 0, so finding 1 afterwards proves the choice came from inside
        // the window.
        m.lbFormats->setItemIndex(1);
        m.chbPack->setChecked(true);
        m.lbFormats->dblClick();
    });
    EXPECT_EQ(form->showModal(), mr::Ok);
    EXPECT_EQ(form->lbFormats->itemIndex(), 1);
    EXPECT_TRUE(form->chbPack->checked());
    EXPECT_EQ(form->caption(), "Параметры экспорта");
    app().reset();
}

} // namespace
