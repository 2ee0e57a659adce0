// Dialogs of the shell come back where the user left them, per user.

#include "platform/ui/Application.h"
#include "shell/HelpForm.h"
#include "shell/SetDateActual.h"
#include "support/TempDir.h"
#include "ui/base/FormLayout.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qx::ui;

namespace {

// Stands in for a logged-in user: a fixed id and a profile folder inside the test's temporary
// directory.
class ProfileOf : public TLayoutUser {
public:
    explicit ProfileOf(std::string path) : path_(std::move(path)) {}
    int LayoutUserId() const override { return 3; }
    std::string LayoutProfilePath() const override { return path_; }

private:
    std::string path_;
};

TEST(KeptPlaces, TheDateDialogAndTheHelpWindowComeBackWhereTheyWereLeft) {
    app().reset();
    app().setScreen({1920, 1080, 96});
    qx::test::TempDir dir;
    ProfileOf user(dir.path().string());
    struct Case {
        const char* name;
        // A factory rather than a form, because a fresh window can only show the old position if
        // it was stored.
        std::function<std::unique_ptr<Form>()> make;
    } cases[] = {
        {"date dialog", [] { return std::unique_ptr<Form>(makeForm<TfrmSetDateActual>(nullptr).release()); }},
        {"help", [] { return std::unique_ptr<Form>(makeForm<TfrmHelp>(nullptr).release()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormLayoutDefaultUser = nullptr;
        auto unkept = c.make();
        // The designed position is taken with no user set, as the baseline for the last check.
        const int designedLeft = unkept->left();
        unkept.reset();
        FormLayoutDefaultUser = &user;
        {
            // The inner scope destroys this form, and its place has to be kept by then, before the
            // second one is built.
            auto first = c.make();
            first->setBounds(311, 207, first->width(), first->height());
        }
        auto second = c.make();
        EXPECT_EQ(second->left(), 311);
        EXPECT_EQ(second->top(), 207);
        // Destroyed while the user is still set; the user is then cleared, so the next form must
        // open at designedLeft although 311 was kept. Clearing it also leaves no pointer to the
        // local user after the loop.
        second.reset();
        // Without a logged-in user nothing is read or kept.
        FormLayoutDefaultUser = nullptr;
        EXPECT_EQ(c.make()->left(), designedLeft);
    }
    app().reset();
}

} // namespace
