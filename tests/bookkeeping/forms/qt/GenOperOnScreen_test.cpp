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
    template <class F>
    static F* shownForm(const char* Name) {
        for (Form* f : app().forms())
            if ((f->name() == Name || f->className() == Name) && f->visible()) return dynamic_cast<F*>(f);
        return nullptr;
    }
    // A dialog a failed step left open would wait for ever.
    static void cancelOpenForms() {
        for (Form* f : app().forms())
            if (f->visible() && f->modalResult() == mr::None) f->setModalResult(mr::Cancel);
    }
    // The whole text of the focused edit replaced by what is typed.
    void retype(Form& F, const char* Text) {
        strokeOnScreen(*presenter, F,
                       std::vector<KeyStroke>{stroke(Qt::Key_Home, vk::Home),
                                              stroke(Qt::Key_End, vk::End, Qt::ShiftModifier)} +
                           typed(QString::fromUtf8(Text)));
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
        retype(*d, "01.07.2024");
        strokeOnScreen(*presenter, *d, {stroke(Qt::Key_Return, vk::Return)});
        secondDateNext = d->activeControl() == d->dtpDate2;
        retype(*d, "31.07.2024");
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
