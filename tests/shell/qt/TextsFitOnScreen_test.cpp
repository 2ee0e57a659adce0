// Every window the program shows, on screen through the Qt presenter: the
// message boxes, the start-up (the enterprise's first login with its
// confirmation row) and each window of the main menu. A caption, label or
// button whose text does not fit its control (or is cut by the control's
// parents) fails the test with the window, the control and the text.

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/csDialog.h"
#include "shell/qt/TextFitWalk.h"
#include "support/QtTestEnvironment.h"
#include "support/TempDir.h"
#include "ui/base/MessageBoxForms.h"
#include "ui/base/MsgInfo.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace qx::ui;

namespace {

using namespace qx::test::fits;

class TextsFitOnScreen : public FitTest {
protected:
    TextsFitOnScreen() : FitTest("quaxel-texts-fit") {}
};

TEST_F(TextsFitOnScreen, MessageBoxesFitTheirTextsAndShowTheirPictures) {
    FitChecker checker(*presenter);
    std::vector<std::string> blankPictures;
    ModalAnswerer answerer(checker);
    answerer.special = [&](Form& f) {
        // The picture of the box's kind is drawn (not an empty square).
        for (const char* name : {"Image1", "Image2"})
            if (Control* c = f.findControl(name); c && c->visible())
                if (QWidget* w = presenter->widgetOf(*c)) {
                    const QImage shot = w->grab().toImage();
                    const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2 - 2);
                    const QColor corner = shot.pixelColor(1, 1);
                    if (middle == corner) blankPictures.push_back(f.className() + " " + name);
                }
        return false;
    };
    const std::string longLine =
        "Отказ в регистрации: учетная запись заблокирована администратором, обратитесь к нему за новым паролем";
    ShowInfo("Отказ в регистрации");
    ShowInfo("Ошибка при вводе пароля - Пустой пароль");
    ShowInfo(longLine);
    ShowError("Потеряна связь с сервером БД");
    ShowWarning("Документ уже проведен\rПовторное проведение невозможно");
    ShowInfo(longLine + longLine + longLine);
    ShowQuest("Удалить выбранную запись?");
    ShowQuestOneAllCancel("Удалить отмеченные записи справочника товаров?");
    ShowQuest("Сохранить изменения в документе перед закрытием окна?\rИзменения будут потеряны");
    AnyDialog("Внимание!", "Выберите действие для всех отмеченных строк документа", "Провести;!Отложить;Отмена");
    EXPECT_GE(checker.windows(), 10);
    qx::test::fits::expectEveryWindowPassed(checker);
    EXPECT_TRUE(blankPictures.empty()) << joined(blankPictures);
}

TEST_F(TextsFitOnScreen, TheStartAndEveryWindowOfTheMainMenuFitTheirTexts) {
    const fs::path home = dir / "home";
    makeDemoWithAnna(home);
    ASSERT_FALSE(HasFatalFailure());
    app().reset();
    qx::modules::InstallModuleWindowHooks(true);

    FitChecker checker(*presenter);
    ModalAnswerer answerer(checker);
    bool confirmShown = false;
    answerAnnasLogin(*presenter, checker, answerer, confirmShown);
    HomeDir = home.string();
    Watch<TfrmMain> form(app().createForm<TfrmMain>("frmMain"));
    app().setMainForm(form.get());
    form->show();
    QApplication::processEvents();
    ASSERT_EQ(form->StartResult, TStartResult::Started) << form->FailureText;
    ASSERT_TRUE(form->User.IsLogged);
    EXPECT_TRUE(confirmShown);
    // A first start places the window off the screen's corner (the menu bar
    // is checked below with the other texts).
    EXPECT_GT(form->top(), 0);
    EXPECT_GE(form->width(), std::min(1024, app().screen().width));
    checker.check(*form.get());

    const FileDialogsCancelled cancelled;
    const std::vector<MenuItem*> items = menuBarLeaves(*form.get());
    auto checkOpened = [&] { checkAndCloseOpened(checker, form.get()); };
    std::vector<std::string> failures;
    for (MenuItem* item : items) {
        const std::string caption = item->caption();
        try {
            item->click();
        } catch (const std::exception& e) {
            failures.push_back(caption + ": " + e.what());
        }
        checkOpened();
        if (!form) break;
    }
    ASSERT_TRUE(form);
    // F1 in the main window: the help window.
    key(presenter->widgetOf(*form.get()), Qt::Key_F1);
    checkOpened();
    SCOPED_TRACE(joined(checker.checked()));
    EXPECT_GE(checker.windows(), 10);
    EXPECT_TRUE(failures.empty()) << joined(failures);
    qx::test::fits::expectEveryWindowPassed(checker);
    form->close();
    if (TfrmMain* f = form.get()) f->free();
}

} // namespace
