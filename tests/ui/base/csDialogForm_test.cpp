/*
 * Shows an image in a modal window through ShowControlModal and checks that the window becomes the
 * image's parent, stretches it over the client area and carries the given title.
 */
#include "ui/base/csDialogForm.h"

#include "platform/ui/Application.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

TEST(csForm, ShowControlModalFillsAWindowWithTheControl) {
    app().reset();
    auto* holder = app().createForm<TcsForm>("frmHolder");
    EXPECT_EQ(holder->caption(), "frmcsForm");
    EXPECT_TRUE(holder->keyPreview());
    auto* picture = holder->make<Image>("imgPicture");
    std::string shownCaption;
    // The responder is registered before the call because ShowControlModal returns once the window
    // has a modal result.
    app().responder().whenShown("TcsForm").action([&](Form& f) {
        shownCaption = f.caption();
        f.setModalResult(mr::Cancel);
    });
    TcsForm* window = ShowControlModal(picture, "Фото товара");
    EXPECT_EQ(shownCaption, "Фото товара");
    EXPECT_EQ(picture->parent(), window);
    EXPECT_EQ(picture->align(), Align::Client);
    app().reset();
}

} // namespace
