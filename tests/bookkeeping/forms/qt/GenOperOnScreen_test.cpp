// The entry generation dialog on screen through the Qt presenter (offscreen
// platform): the period typed key by key, Enter from one date to the next,
// Ctrl+Enter for OK, and the run's protocol shown in its own window.

#include "bookkeeping/forms/GenOperFixture.h"

#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace qx::ui::test;

namespace {

class GenOperOnScreen : public GenOperFixture {
protected:
    void SetUp() override {
        GenOperFixture::SetUp();
        presenter = std::make_unique<qt::QtPresenter>();
        app().reset();
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
        GenOperFixture::TearDown();
    }
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(GenOperOnScreen, ThePeriodTypedKeyByKeyIsRunAndItsProtocolShown) {
    bool onScreen = false, secondDateNext = false, stillOpen = false;
    std::string protocol;
    app().post([&] {
        auto* d = shownForm<TfrmGenOper>("frmGenOper");
        if (!d) return cancelOpenForms();
        onScreen = presenter->widgetOf(*d) != nullptr;
        // The first date has the focus when the dialog opens.
        if (d->activeControl() != d->dtpDate1) return cancelOpenForms();
        retypeOnScreen(*presenter, *d, "01.07.2024");
        strokeOnScreen(*presenter, *d, {stroke(Qt::Key_Return, vk::Return)});
        secondDateNext = d->activeControl() == d->dtpDate2;
        retypeOnScreen(*presenter, *d, "31.07.2024");
        // The protocol window opens over the dialog once the run is done.
        app().post([&] {
            auto* m = shownForm<TfrmInfoMemo>("TfrmInfoMemo");
            if (m && presenter->widgetOf(*m))
                for (const std::string& l : m->Memo->lines()) protocol += l + "\n";
            cancelOpenForms();
        });
        strokeOnScreen(*presenter, *d, {stroke(Qt::Key_Return, vk::Return, Qt::ControlModifier)});
        stillOpen = d->modalResult() == mr::None;
        cancelOpenForms();
    });
    openFromMenu();
    EXPECT_TRUE(onScreen);
    EXPECT_TRUE(secondDateNext);
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(withEntries(), (std::vector<int>{1081, 1082, 1084, 1085}));
    EXPECT_NE(protocol.find("Обработано документов: 4\n"), std::string::npos) << protocol;
}

} // namespace
