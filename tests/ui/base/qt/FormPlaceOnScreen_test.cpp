// A window that keeps its place, on screen through the Qt presenter: moved
// by the person, closed and opened again, it comes back where it was, with
// its menu bar, as often as it is reopened.

#include "platform/ui/qt/QtPresenter.h"
#include "platform/ui/qt/QtWidgetHelpers.h"
#include "platform/ui/Menus.h"
#include "ui/base/FormLayout.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include "support/QtTestEnvironment.h"
#include "support/TempDir.h"

using namespace qx::ui;

namespace {

class ProfileFolder : public TLayoutUser {
public:
    explicit ProfileFolder(std::string path) : path_(std::move(path)) {}
    int LayoutUserId() const override { return 3; }
    std::string LayoutProfilePath() const override { return path_; }

private:
    std::string path_;
};

class TfrmKeptPlace : public Form {
public:
    explicit TfrmKeptPlace(Component* owner) : Form(owner) {
        setName("frmKeptPlace");
        setCaption("Реестр документов");
        setBounds(40, 40, 420, 260);
        auto* mm = make<MainMenu>("mmMain");
        mm->add("Документ")->add("Обновить", 0, [](Component*) {});
        setMenu(mm);
        make<TFormLayout>("FormLayout1", true);
    }
};

TEST(FormPlaceOnScreen, AWindowMovedClosedAndOpenedAgainComesBackWhereItWas) {
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    qx::test::TempDir dir;
    ProfileFolder user(dir.path().string());
    FormLayoutDefaultUser = &user;
    // The client area where the window stands, as the screen has it.
    auto clientOnScreen = [&](Form& f) {
        auto* w = dynamic_cast<qt::FormWidget*>(presenter->widgetOf(f));
        return w ? w->client->mapToGlobal(QPoint(0, 0)) : QPoint(-1, -1);
    };
    {
        auto f = makeForm<TfrmKeptPlace>(nullptr);
        f->show();
        QApplication::processEvents();
        // The person drags the window.
        QWidget* w = presenter->widgetOf(*f);
        w->move(w->pos() + QPoint(110, 80));
        QApplication::processEvents();
        EXPECT_EQ(clientOnScreen(*f), QPoint(f->left(), f->top()));
    }
    const QPoint kept = [&] {
        auto f = makeForm<TfrmKeptPlace>(nullptr);
        return QPoint(f->left(), f->top());
    }();
    EXPECT_NE(kept, QPoint(40, 40));
    for (int again = 0; again < 3; ++again) {
        auto f = makeForm<TfrmKeptPlace>(nullptr);
        f->show();
        QApplication::processEvents();
        EXPECT_EQ(QPoint(f->left(), f->top()), kept) << "opened " << again + 2 << " times";
        EXPECT_EQ(clientOnScreen(*f), kept) << "opened " << again + 2 << " times";
        EXPECT_EQ(f->width(), 420);
    }
    FormLayoutDefaultUser = nullptr;
    app().reset();
}

} // namespace
