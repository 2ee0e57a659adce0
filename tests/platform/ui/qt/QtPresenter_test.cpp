/*
 * Drives a real Qt presenter over small model forms and checks both directions: a change in the
 * model must show in the widget, and a key or click sent to the widget must end up in the model.
 * Most tests build on one fixture form and look up the widget of a control through the presenter,
 * which they can do only while the presenter lives. Modal tests post their work before the call
 * that blocks, so that it runs inside the nested loop. A second, parameterised fixture types the
 * same keys with and without a screen and expects the same text.
 */
#include "platform/ui/qt/QtPresenter.h"

#include "platform/ui/qt/QtGrid.h"

#include "platform/db/ClientDataSet.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TreeView.h"

#include <QApplication>
#include <QBuffer>
#include <QCalendarWidget>
#include <QClipboard>
#include <QCursor>
#include <QPainter>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QWindow>

#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <gtest/gtest.h>

#include "support/KeyStrokes.h"
#include "support/QtTestEnvironment.h"

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Registered while globals are initialised, so it is in place before the tests run. GoogleTest
// owns the environment and deletes it; the pointer is there only to let the call stand at
// namespace scope.
const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment("platform_ui_qt_tests"));

// A small goods card: an edit, a combo box, a grid over a dataset, OK and Cancel.
struct Screen : ::testing::Test {
    std::unique_ptr<qt::QtPresenter> presenter;
    // The dataset must stay declared before the source that takes its address: members are built
    // in this order and destroyed in reverse.
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    Form* form = nullptr;
    Edit* name = nullptr;
    ComboBox* kind = nullptr;
    DataGrid* grid = nullptr;
    Button *ok = nullptr, *cancel = nullptr;

    void SetUp() override {
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("NAME", db::FieldType::String, 40);
        ds.addFieldDef("KOL", db::FieldType::Float);
        ds.addFieldDef("SUMMA", db::FieldType::Currency);
        ds.createDataSet();
        ds.appendRecord({1, "Молоко «Весёлый молочник» 3,2%", 2.0, Currency::fromRaw(1820000)});
        ds.appendRecord({2, "Хлеб ржаной", 1.0, Currency::fromRaw(305000)});
        ds.appendRecord({3, "Масло сливочное", 3.0, Currency::fromRaw(3603700)});
        ds["SUMMA"].setDisplayFormat("0.00");
        // Appending leaves the cursor on the last record; tests that move it count from the first
        // one.
        ds.first();

        form = app().createForm<Form>("frmGoods");
        form->setCaption("Карточка товара");
        form->setClientSize(520, 330);
        form->setKeyPreview(true);
        auto* lblName = form->add<Label>("lblName");
        lblName->setCaption("Наименование:");
        lblName->setBounds(12, 16, 110, 20);
        name = form->add<Edit>("edName");
        name->setBounds(130, 12, 370, 24);
        name->setText("Сметана 20%");
        auto* lblKind = form->add<Label>("lblKind");
        lblKind->setCaption("Вид:");
        lblKind->setBounds(12, 50, 110, 20);
        kind = form->add<ComboBox>("cbKind");
        kind->setStyle(ComboBox::Style::DropDownList);
        kind->setItems({"Товар", "Услуга", "Тара"});
        kind->setItemIndex(0);
        kind->setBounds(130, 46, 200, 24);
        grid = form->add<DataGrid>("grdRows");
        grid->setBounds(12, 84, 496, 170);
        grid->setDataSource(&src);
        grid->addColumn("NAME", "Наименование", 250);
        grid->addColumn("KOL", "Кол-во", 80);
        grid->addColumn("SUMMA", "Сумма", 110)->setFooterKind(FooterKind::Sum);
        grid->column(0)->setFooterKind(FooterKind::Count);
        grid->column(0)->setFooterFormat("Записей: ");
        grid->setShowFooter(true);
        ok = form->add<Button>("BtnOk1");
        ok->setCaption("Ok");
        ok->setModalResult(mr::Ok);
        ok->setBounds(300, 270, 96, 32);
        cancel = form->add<Button>("BtnCancel1");
        cancel->setCaption("Отмена");
        cancel->setModalResult(mr::Cancel);
        cancel->setBounds(408, 270, 96, 32);
    }
    void TearDown() override {
        // The application is reset while the presenter still exists, and both go before the
        // dataset and its source, which the grid points to and which live until the fixture itself
        // is destroyed.
        app().reset();
        presenter.reset();
    }
};

TEST_F(Screen, ShowsTheFormWithItsControlsAndSavesAScreenshot) {
    form->show();
    auto* le = qobject_cast<QLineEdit*>(presenter->widgetOf(*name));
    auto* cb = qobject_cast<QComboBox*>(presenter->widgetOf(*kind));
    // The grid is made of several table views: band 1 holds the data columns, band 0 the row
    // indicator.
    QTableView* tv = qt::gridBandView(presenter->widgetOf(*grid), 1);
    ASSERT_TRUE(le && cb && tv);
    EXPECT_EQ(le->text(), QString("Сметана 20%"));
    EXPECT_EQ(cb->currentText(), QString("Товар"));
    EXPECT_EQ(tv->model()->rowCount(), 3);
    EXPECT_EQ(tv->model()->data(tv->model()->index(2, 0)).toString(), QString("Масло сливочное"));
    EXPECT_EQ(tv->model()->headerData(0, Qt::Horizontal).toString(), QString("Наименование"));

    QPixmap shot = presenter->grab(*form);
    ASSERT_FALSE(shot.isNull());
    std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "ui_form_screenshot.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
    // A coarse check that the file holds a real picture and not just a header.
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

// A dialog of Qt's own (the file dialog) opened over a form takes the keys
// typed into it; the form under it hears none of them.
TEST_F(Screen, KeysTypedIntoAFileDialogStayInTheDialog) {
    form->show();
    name->setFocus();
    name->setText("Кефир");
    QFileDialog dlg(presenter->widgetOf(*form), "Сохранить");
    // Only Qt's own dialog is made of widgets, so only there can the file name edit be found and
    // typed into.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.show();
    auto* fileName = dlg.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(fileName);
    fileName->setFocus();
    for (QChar c : QString("отчет"))
        QTest::sendKeyEvent(QTest::Click, fileName, Qt::Key_unknown, QString(c), Qt::NoModifier);
    // Backspace carries the control character 8 as its text, as from a keyboard. It must delete a
    // letter, leaving "отче", and not be inserted.
    QTest::sendKeyEvent(QTest::Click, fileName, Qt::Key_Backspace, QString(QChar(8)), Qt::NoModifier);
    EXPECT_EQ(fileName->text(), QString("отче"));
    EXPECT_EQ(name->text(), "Кефир");
    dlg.reject();
}

TEST_F(Screen, ModelChangesReachTheWidgetsAndTypingReachesTheModel) {
    form->show();
    auto* le = qobject_cast<QLineEdit*>(presenter->widgetOf(*name));
    name->setText("Кефир");
    EXPECT_EQ(le->text(), QString("Кефир"));
    // The focus goes elsewhere first, so that the next line really enters the edit; selecting the
    // text is tied to entering it.
    kind->setFocus();
    name->setFocus();  // entering selects the text, in the widget too: typing replaces it
    EXPECT_EQ(le->selectedText(), QString("Кефир"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1");
    QCoreApplication::sendEvent(le, &press);
    QKeyEvent press2(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, "2");
    QCoreApplication::sendEvent(le, &press2);
    // The "1" replaces the selected "Кефир" and the "2" is added behind it, so the selection is
    // gone after the first key.
    EXPECT_EQ(name->text(), "12");
    // Tab is the model's: the focus moves in the tab order.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(le, &tab);
    // The label created between the two controls is passed over, as it takes no focus.
    EXPECT_EQ(form->activeControl(), kind);
    // Disabling in the model disables the widget.
    ok->setEnabled(false);
    EXPECT_FALSE(presenter->widgetOf(*ok)->isEnabled());
}

// A click right after typing lands: the edit typed into commits as it is
// left, and where its commit hides it (a grid's cell editor hides its site)
// the focus still moves to what was clicked, and the next keys go there.
TEST_F(Screen, AClickRightAfterTypingTakesTheFocusAndTheNextKeys) {
    auto* site = form->add<Panel>("pnlSite");
    site->setBounds(12, 300, 200, 26);
    auto* cell = site->add<Edit>("edCell");
    cell->setBounds(0, 0, 200, 24);
    std::string committed;
    // Runs in the middle of the mouse press on the other edit. It keeps the text before it hides
    // the panel, and with it the very control that is losing the focus.
    cell->OnExit = [&](Component*) {
        committed = cell->text();
        site->setVisible(false);
    };
    form->setClientSize(520, 340);
    form->show();
    QApplication::processEvents();
    cell->setFocus();
    auto* typedInto = qobject_cast<QLineEdit*>(presenter->widgetOf(*cell));
    ASSERT_TRUE(typedInto);
    QTest::keyClicks(typedInto, "45");
    EXPECT_EQ(cell->text(), "45");
    auto* clicked = qobject_cast<QLineEdit*>(presenter->widgetOf(*name));
    QTest::mouseClick(clicked, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QApplication::processEvents();
    EXPECT_EQ(committed, "45");
    EXPECT_EQ(form->activeControl(), name);
    EXPECT_TRUE(clicked->hasFocus());
    // The click has set a caret in the text, so everything is selected again for the keys to
    // replace "Сметана 20%".
    name->selectAll();
    // These events have key code 0 and carry the letter only as text, so the text alone must be
    // enough to type it.
    for (const QString& ch : {QStringLiteral("С"), QStringLiteral("ы"), QStringLiteral("р")}) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, ch);
        QCoreApplication::sendEvent(clicked, &key);
    }
    EXPECT_EQ(name->text(), "Сыр");
    // The edit left behind keeps "45": none of the later keys went to it.
    EXPECT_EQ(cell->text(), "45");
}

TEST_F(Screen, TheGridFollowsTheDatasetCursor) {
    form->show();
    // Two views of one grid are watched: the current record's mark is read from the vertical
    // header of band 0, the rows from band 1.
    QTableView* tv = qt::gridBandView(presenter->widgetOf(*grid), 1);
    QTableView* indicator = qt::gridBandView(presenter->widgetOf(*grid), 0);
    ds.next();
    EXPECT_EQ(indicator->model()->headerData(1, Qt::Vertical).toString(), QString("▶"));
    // Appending moves the cursor to the new record, so the mark goes to row 3, counted from 0,
    // without a call to move it.
    ds.appendRecord({4, "Соль", 1.0, Currency::fromRaw(150000)});
    EXPECT_EQ(tv->model()->rowCount(), 4);
    EXPECT_EQ(indicator->model()->headerData(3, Qt::Vertical).toString(), QString("▶"));
    QPoint at = tv->visualRect(tv->model()->index(0, 1)).center();
    // The rectangle of a cell is in viewport coordinates, and the viewport is what receives mouse
    // events in a table view. The press alone, without a release, must already move the dataset to
    // the first record.
    QMouseEvent press(QEvent::MouseButtonPress, at, tv->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(tv->viewport(), &press);
    EXPECT_EQ(ds["ID"].asInteger(), 1);
}

TEST_F(Screen, AModalFormRunsANestedLoopUntilAButtonGivesItsResult) {
    // Posted beforehand because showModal does not return until the form has its result. The
    // widget is looked up inside the job, when the form is on screen.
    app().post([this] { qobject_cast<QPushButton*>(presenter->widgetOf(*ok))->click(); });
    EXPECT_EQ(form->showModal(), mr::Ok);
    EXPECT_FALSE(presenter->widgetOf(*form)->isVisible());
}

// The windows the toolkit blocks behind a modal window, as they are told.
struct BlockedWindows : QObject {
    // Addresses for lookup only; they are never dereferenced, so an object destroyed meanwhile
    // does no harm.
    std::set<QObject*> blocked;
    // Keeps the set equal to the windows blocked at this moment: a block adds, the matching
    // unblock removes. It returns false so that the event still reaches its receiver.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::WindowBlocked) blocked.insert(o);
        else if (e->type() == QEvent::WindowUnblocked) blocked.erase(o);
        return false;
    }
};

// A window opened from a modal one (a document's print preview) stays above
// it and takes input while the modal window waits.
TEST_F(Screen, AWindowOpenedFromAModalOneStaysAboveItAndTakesInput) {
    BlockedWindows watch;
    // A filter on the application object sees the events of all objects in the main thread, so the
    // preview need not exist as a window yet.
    qApp->installEventFilter(&watch);
    Form* preview = app().createForm<Form>("frmPreview");
    preview->setCaption("Просмотр");
    preview->setClientSize(300, 120);
    auto* find = preview->add<Edit>("edFind");
    find->setBounds(10, 10, 200, 24);
    // Both start with the failing value, so a job that never ran can't pass the checks below.
    bool blocked = true, above = false;
    app().post([&] {
        preview->show();
        QApplication::processEvents();
        QWidget* pw = presenter->widgetOf(*preview);
        // Looks for the widget and for its native window object, since the block may be noted for
        // either of them.
        blocked = watch.blocked.count(pw) > 0 || watch.blocked.count(pw->windowHandle()) > 0;
        // The transient parent is what tells the window system to keep one window above another.
        above = pw->windowHandle()->transientParent() == presenter->widgetOf(*form)->windowHandle();
        qobject_cast<QPushButton*>(presenter->widgetOf(*ok))->click();
    });
    EXPECT_EQ(form->showModal(), mr::Ok);
    // From here on the set no longer matters, and the filter comes off before its object goes out
    // of scope.
    qApp->removeEventFilter(&watch);
    EXPECT_FALSE(blocked);
    EXPECT_TRUE(above);
    // Shown with no modal window up, a window is nobody's.
    preview->hide();
    // Hiding and showing again makes the presenter choose the parent anew, this time with no modal
    // window up.
    preview->show();
    QApplication::processEvents();
    EXPECT_EQ(presenter->widgetOf(*preview)->windowHandle()->transientParent(), nullptr);
}

TEST_F(Screen, WorkPostedFromAnotherThreadRunsInTheModalLoopOfTheMainThread) {
    // As a device's reader thread does: the modal loop wakes and runs it.
    const auto mainThread = std::this_thread::get_id();
    bool onMainThread = false;
    // The thread uses locals of this test by reference, so it has to be joined before the test
    // returns.
    std::thread reader([&] {
        // Gives the main thread time to enter the modal loop and go idle, so that the posted job
        // has to wake it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        app().postFromThread([&] {
            onMainThread = std::this_thread::get_id() == mainThread;
            qobject_cast<QPushButton*>(presenter->widgetOf(*ok))->click();
        });
    });
    EXPECT_EQ(form->showModal(), mr::Ok);
    // Without the join, the destructor of a running std::thread would end the whole program. The
    // flag is written on the main thread inside the modal loop, so it can be read here without a
    // lock.
    reader.join();
    EXPECT_TRUE(onMainThread);
}

TEST_F(Screen, AMessageBoxOnScreenReturnsThePressedButton) {
    MessageBoxRequest r;
    r.caption = "Внимание!";
    r.text = "Сохранить изменения?";
    r.buttons = {{"Да", 1, false}, {"Нет", 2, false}, {"Отмена", 3, true}};
    // The message box is a form of the model, created only by the call below, so the job finds it
    // by name among the open forms. The button "B_2" belongs to the value 2, which the call must
    // then return.
    app().post([this] {
        for (Form* f : app().openForms())
            if (f->name() == "MessageBox")
                if (auto* b = f->find<Button>("B_2")) b->click();
    });
    EXPECT_EQ(app().messageBox(r), 2);
}

TEST_F(Screen, TheMainMenuIsAMenuBarOverTheControls) {
    auto* mm = form->make<MainMenu>("mmMain");
    int refreshed = 0;
    // The first add returns the new top item, and the second one puts the command under it. The
    // shortcut text is turned into a key code on the way.
    mm->add("Файл")->add("Обновить", textToShortCut("F11"), [&](Component*) { ++refreshed; });
    form->setMenu(mm);
    form->show();
    QWidget* w = presenter->widgetOf(*form);
    auto* bar = w->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), QString("Файл"));
    // Triggering the Qt action stands for a click in the menu and must run the callback of the
    // model's item.
    bar->actions()[0]->menu()->actions()[0]->trigger();
    EXPECT_EQ(refreshed, 1);
    // The controls keep their places below the bar.
    EXPECT_EQ(presenter->widgetOf(*name)->geometry().top(), 12);
}

// A form with a menu bar shown where it was kept: its client area lands at
// the kept place, so a window does not creep down by the bar at every start.
TEST_F(Screen, AFormWithAMenuBarOpensWhereItWasKept) {
    auto* mm = form->make<MainMenu>("mmMain");
    mm->add("Файл")->add("Обновить", 0, [](Component*) {});
    form->setMenu(mm);
    // With this position the bounds set next decide where the form opens.
    form->setPosition(FormPosition::Designed);
    form->setBounds(120, 90, 520, 330);
    form->show();
    QApplication::processEvents();
    auto* fw = presenter->widgetOf(*form);
    ASSERT_TRUE(fw);
    QWidget* client = fw->findChild<QMenuBar*>()->parentWidget();
    ASSERT_TRUE(client);
    EXPECT_EQ(form->left(), 120);
    EXPECT_EQ(form->top(), 90);
    // The second showing catches a shift that adds up: an offset by the height of the bar would
    // show in the top once more each time.
    form->hide();
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(form->left(), 120);
    EXPECT_EQ(form->top(), 90);
}

// A window kept at a size larger than the screen it opens on (a layout
// stored on a bigger display) comes back whole on it: its frame, its title
// bar and close box, and the buttons at its bottom on the screen. Moved and
// closed, a window of its kind and title made anew opens where it was left.
TEST_F(Screen, AWindowKeptLargerThanTheScreenOpensWholeOnItAndAgainWhereItWasLeft) {
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // The numbers of this test are chosen for this screen size; on another one they would prove
    // nothing, so it stops here.
    ASSERT_EQ(avail.size(), QSize(800, 800));
    // The bottoms of the buttons lie at 1040 + 32 = 1072, just inside the kept height of 1080 and
    // far below an 800 pixel screen.
    ok->setBounds(300, 1040, 96, 32);
    cancel->setBounds(408, 1040, 96, 32);
    form->setPosition(FormPosition::Designed);
    form->setBounds(300, 200, 1440, 1080);
    form->setKeptPlace(true);
    form->show();
    QApplication::processEvents();
    QWidget* fw = presenter->widgetOf(*form);
    ASSERT_TRUE(fw);
    // The frame geometry includes the title bar and borders, so a client area that merely fits is
    // not enough.
    EXPECT_TRUE(avail.contains(fw->frameGeometry())) << fw->frameGeometry().x() << "," << fw->frameGeometry().y() << " "
                                                     << fw->frameGeometry().width() << "x" << fw->frameGeometry().height();
    EXPECT_LE(form->width(), avail.width());
    EXPECT_LE(form->height(), avail.height());
    // The model's form is the window's client area.
    const QPoint client = fw->mapToGlobal(QPoint(0, 0));
    // mapToGlobal of (0, 0) gives the corner of the client area; the position of the window itself
    // would include its frame.
    EXPECT_EQ(form->left(), client.x());
    EXPECT_EQ(form->top(), client.y());

    // Moved and made smaller by the person, closed, made anew: it opens
    // where it was left, as large.
    fw->setGeometry(avail.left() + 120, avail.top() + 90, 500, 400);
    QApplication::processEvents();
    // Taken as a copy before the form is closed and freed, since nothing can be asked of it
    // afterwards.
    const Rect left = form->bounds();
    form->close();
    form->free();
    // The new form has another name but the same class and caption, so those must be enough to
    // find the kept place.
    form = app().createForm<Form>("frmGoods2");
    form->setCaption("Карточка товара");
    // Asks for a width of 520, which the kept 500 must override.
    form->setClientSize(520, 330);
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(form->bounds(), left);
    EXPECT_EQ(form->width(), 500);
    EXPECT_TRUE(avail.contains(presenter->widgetOf(*form)->frameGeometry()));
}

// A window kept where it reaches beyond the screen (placed and sized on a
// larger one) opens whole on it: moved, and no larger than the screen
// where a person can size it; a dialog of its own size keeps its size.
TEST_F(Screen, AWindowKeptBeyondTheScreenOpensWholeOnIt) {
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        BorderStyle border;
        Rect kept;
        bool keepsSize;
    };
    // On an 800 by 800 screen the first case is a window of 1000 by 650 at (450, 306), reaching to
    // 1450 and 956; the second is a dialog of 300 by 200 at (700, 700), reaching to 1000 and 900.
    // The first must be moved and shrunk, the second only moved.
    for (const Case& c : {Case{BorderStyle::Sizeable, {450, 306, avail.width() + 200, avail.height() - 150}, false},
                          Case{BorderStyle::Dialog, {avail.width() - 100, avail.height() - 100, 300, 200}, true}}) {
        form->setBorderStyle(c.border);
        form->setPosition(FormPosition::Designed);
        form->setBounds(c.kept.left, c.kept.top, c.kept.width, c.kept.height);
        form->show();
        QApplication::processEvents();
        QWidget* w = presenter->widgetOf(*form);
        ASSERT_TRUE(w);
        EXPECT_TRUE(avail.contains(w->frameGeometry())) << int(c.border);
        if (c.keepsSize) {
            EXPECT_EQ(form->width(), c.kept.width);
            EXPECT_EQ(form->height(), c.kept.height);
        } else {
            // Only the width is checked, as it alone was larger than the screen.
            EXPECT_LE(form->width(), avail.width());
        }
        // The form is used again for the next case and must open afresh there, or its new bounds
        // would not go through the opening logic.
        form->hide();
        QApplication::processEvents();
    }
}

TEST_F(Screen, OpeningTheListOnScreenIsSeenByTheModel) {
    form->show();
    auto* cb = qobject_cast<QComboBox*>(presenter->widgetOf(*kind));
    // Opened and closed from the widget's side, as a person does it; the model must follow both.
    cb->showPopup();
    EXPECT_TRUE(kind->droppedDown());
    cb->hidePopup();
    EXPECT_FALSE(kind->droppedDown());
}

using qx::ui::test::KeyStroke;
using qx::ui::test::stroke;
using qx::ui::test::typed;

// One field on a small form, reached by Tab from the edit before it, and
// what the person types into it.
struct TypingCase {
    // Printed when a check fails, so it says in words what the case is about.
    const char* name;
    // Adds the field to the form it is given, which owns it, and returns it with its own settings;
    // the caller sets its bounds. It is a function because each case is built twice, on two
    // different forms.
    std::function<Edit*(Form&)> make;
    // Each stroke pairs a Qt key with the model's key code, so that one list serves both ways of
    // typing.
    std::vector<KeyStroke> keys;
    std::string expected;
};

std::vector<TypingCase> typingCases() {
    // Strokes that several cases share, each with both of its key codes.
    auto left = stroke(Qt::Key_Left, vk::Left), home = stroke(Qt::Key_Home, vk::Home),
         // Delete comes with the text a keyboard gives it (DEL, 0x7F).
         del = stroke(Qt::Key_Delete, vk::Delete, Qt::NoModifier, QString(QChar(0x7F))),
         back = stroke(Qt::Key_Backspace, vk::Back),
         up = stroke(Qt::Key_Up, vk::Up), shiftEnd = stroke(Qt::Key_End, vk::End, Qt::ShiftModifier);
    // The last three cases, traced: "abcd", Home, Right, Delete leaves "acd"; Left and "x" give
    // "xacd"; End and Backspace give "xac". "ADMNI", Left twice puts the caret after "ADM"; Delete
    // takes the N, then End and "N" give "ADMIN". "abcd", Home, Right, Shift+End selects "bcd",
    // which "Z" replaces: "aZ".
    return {
        {"a filled edit is replaced by what is typed",
         [](Form& f) {
             auto* e = f.add<Edit>("e");
             // The Tab that enters the field selects this text, so the first digit replaces it
             // all.
             e->setText("Кефир");
             return e;
         },
         typed("123"), "123"},
        {"MaxLength stops the typing",
         [](Form& f) {
             auto* e = f.add<Edit>("e");
             // Of "12345" the first three characters are taken and the other two dropped.
             e->setMaxLength(3);
             return e;
         },
         typed("12345"), "123"},
        {"CharCase makes capitals of Cyrillic too",
         [](Form& f) {
             auto* e = f.add<Edit>("e");
             e->setCharCase(CharCase::Upper);
             return e;
         },
         typed("ёлка"), "ЁЛКА"},
        {"a number edit refuses letters and a second separator",
         [](Form& f) {
             auto* e = f.add<NumberEdit>("e");
             // From "12ab,5.7" the letters fall out, the comma is taken and shown as a point, and
             // the later point is refused as a second separator: "12.57".
             e->setDecimalPlaces(2);
             return e;
         },
         typed("12ab,5.7"), "12.57"},
        {"a mask puts its literals between the digits",
         [](Form& f) {
             auto* e = f.add<MaskEdit>("e");
             // The eight digits fill the places and the points come by themselves, so the person
             // types no separator.
             e->setEditMask("##.##.####");
             return e;
         },
         typed("15032024"), "15.03.2024"},
        {"a spin edit steps with the arrows within its range",
         [](Form& f) {
             auto* e = f.add<SpinEdit>("e");
             // Three steps up with an upper bound of 2: the value stops there and does not wrap
             // around.
             e->setRange(0, 2);
             return e;
         },
         std::vector<KeyStroke>{up, up, up}, "2"},
        {"the caret keys and deletion edit in the middle",
         [](Form& f) { return f.add<Edit>("e"); },
         typed("abcd") + home + stroke(Qt::Key_Right, vk::Right) + del + left + typed("x") +
             stroke(Qt::Key_End, vk::End) + back,
         "xac"},
        {"Delete fixes a typo and puts no character of its own",
         [](Form& f) { return f.add<Edit>("e"); },
         typed("ADMNI") + left + left + del + stroke(Qt::Key_End, vk::End) + typed("N"), "ADMIN"},
        {"Shift selects and typing replaces the selection",
         [](Form& f) { return f.add<Edit>("e"); },
         typed("abcd") + home + stroke(Qt::Key_Right, vk::Right) + shiftEnd + typed("Z"), "aZ"},
    };
}

// The parameter is an index into the case list. No presenter is made in SetUp, because each test
// first needs a run without one.
struct TypingScreen : ::testing::TestWithParam<size_t> {
    void SetUp() override { app().reset(); }
    void TearDown() override { app().reset(); }

    // Makes the form, tabs into the field and types; returns the field's text.
    static std::string run(const TypingCase& c, qt::QtPresenter* presenter) {
        auto* form = app().createForm<Form>("frmTyping");
        form->setClientSize(300, 100);
        // Created before the field, so it comes first in the tab order and a single Tab leads into
        // the field.
        auto* before = form->add<Edit>("before");
        before->setBounds(10, 10, 200, 24);
        Edit* field = c.make(*form);
        field->setBounds(10, 40, 200, 24);
        form->show();
        before->setFocus();
        // The Tab is part of the typing: the field is entered as a person enters it, with what
        // entering does to its selection.
        auto keys = std::vector<KeyStroke>{stroke(Qt::Key_Tab, vk::Tab)} + c.keys;
        // Without a presenter the strokes go to the model's form; with one they go through the
        // widgets.
        if (presenter) qx::ui::test::strokeOnScreen(*presenter, *form, keys);
        else qx::ui::test::strokeHeadless(*form, keys);
        // EXPECT and not ASSERT, as the latter can't be used in a function that returns a value.
        EXPECT_EQ(form->activeControl(), field);
        // The text is copied out before the form, and the field with it, is freed.
        std::string text = field->text();
        form->free();
        return text;
    }
};

TEST_P(TypingScreen, TypingEndsTheSameOnScreenAndWithout) {
    // A copy, not a reference: the list is a temporary that is gone at the end of this statement.
    const TypingCase c = typingCases()[GetParam()];
    // The run without a screen comes before the presenter is made, since that is all that sets the
    // two runs apart.
    EXPECT_EQ(run(c, nullptr), c.expected) << c.name << " (without a screen)";
    auto presenter = std::make_unique<qt::QtPresenter>();
    EXPECT_EQ(run(c, presenter.get()), c.expected) << c.name << " (on screen)";
    // The presenter is a local that dies before TearDown, so the application is reset here, while
    // it still exists.
    app().reset();
}

// One test for each index. The list is built anew for every lookup, so it must give the same cases
// in the same order each time.
INSTANTIATE_TEST_SUITE_P(Cases, TypingScreen, ::testing::Range<size_t>(0, typingCases().size()));

TEST_F(Screen, TheLookAndFeelReachesEveryWindow) {
    auto* memo = form->add<Memo>("mmNote");
    memo->setBounds(12, 260, 200, 60);
    auto* fixed = form->add<Memo>("mmFixed");
    fixed->setBounds(220, 260, 60, 60);
    // Changing a copy and setting it back gives this memo a font of its own, unlike the other
    // memo.
    Font own = fixed->font();
    own.name = "DejaVu Sans Mono";
    fixed->setFont(own);
    form->show();
    // Noted before the change, to have something to compare with at the end.
    QString nativeStyle = QApplication::style()->name();

    LookAndFeel look;
    look.style = "flat";
    look.skinName = "Black";
    // The skin mixes colours of the palette with a whole style sheet; the checks below look for
    // each in its own place in the application.
    look.skin = {{"Window", "#202020"}, {"WindowText", "#F0F0F0"}, {"StyleSheet", "QLineEdit { color: #ff0000; }"}};
    look.memoFontName = "DejaVu Serif";
    look.memoFontSize = 14;
    app().setLookAndFeel(look);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#202020"));
    EXPECT_TRUE(qApp->styleSheet().contains("QLineEdit"));
    // Memos without a font of their own take the profile's.
    EXPECT_EQ(presenter->widgetOf(*memo)->font().family(), QString("DejaVu Serif"));
    EXPECT_EQ(presenter->widgetOf(*memo)->font().pointSize(), 14);
    EXPECT_EQ(presenter->widgetOf(*fixed)->font().family(), QString("DejaVu Sans Mono"));

    // A fresh look with the native style must undo everything. The style, palette and sheet belong
    // to the whole application, so what stayed behind would reach the later tests.
    look = LookAndFeel{};
    look.style = "native";
    app().setLookAndFeel(look);
    EXPECT_EQ(QApplication::style()->name(), nativeStyle);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST_F(Screen, AScrollBoxScrollsOnScreenAndItsBarsFollowTheChildren) {
    auto* box = form->add<ScrollBox>("sbxCard");
    box->setBounds(12, 84, 200, 120);
    // The box takes the place of the grid on the form, so the grid is put away.
    grid->setVisible(false);
    auto* inner = box->add<Panel>("pnlInner");
    // A height of 100 fits into the box of 120, so there must be no vertical bar yet.
    inner->setBounds(0, 0, 150, 100);
    form->show();
    auto* area = qobject_cast<QScrollArea*>(presenter->widgetOf(*box));
    ASSERT_TRUE(area);
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // A child that moves past the bottom brings the bar; the bar scrolls the model.
    inner->setTop(300);
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Lets the scroll area lay itself out; until then its bar may still have the old range, and a
    // slider cuts a value to its range.
    QCoreApplication::processEvents();
    area->verticalScrollBar()->setValue(100);
    EXPECT_EQ(box->scrollY(), 100);
    // The model scrolls the widget, and content that shrinks scrolls back.
    box->scrollTo(0, 40);
    EXPECT_EQ(area->verticalScrollBar()->value(), 40);
    inner->setTop(0);
    // All the content fits again, so the offset of 40 can't stay and goes back to 0.
    EXPECT_EQ(box->scrollY(), 0);
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The child's widget sits in the scrolled content.
    EXPECT_EQ(presenter->widgetOf(*inner)->parentWidget(), area->widget());
}

// The last panel of a status bar takes the rest of the bar; a whole path
// too long for it keeps its start and its file name, and its tip the whole.
TEST_F(Screen, TheLastStatusPanelTakesTheRestAndShortensALongPathInTheMiddle) {
    grid->setVisible(false);
    // The width of 520 leaves 520 - 200 = 320 pixels for the last panel, more than the 150 it asks
    // for.
    form->setBounds(120, 90, 520, 330);
    auto* bar = form->add<StatusBar>("sbStatus");
    bar->setAlign(Align::Bottom);
    bar->addPanel("Изменен", 100);
    bar->addPanel("1:2", 100);
    bar->addPanel("Накладная.frf", 150);
    form->show();
    QCoreApplication::processEvents();
    QWidget* frame = presenter->widgetOf(*bar);
    ASSERT_TRUE(frame);
    // Direct children only, so that a label nested deeper can't upset the count or the order of
    // the panels.
    const auto labels = frame->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(labels.size(), 3);
    QLabel* last = labels[2];
    // Leaves up to 3 pixels for spacing at the right edge.
    EXPECT_GE(last->geometry().right(), frame->contentsRect().right() - 3);
    EXPECT_EQ(last->text(), QString("Накладная.frf"));

    const std::string path = "/home/shop/quaxel/enterprises/second-shop/REPORTS/printed forms of the year/Накладная.frf";
    bar->setPanelText(2, path);
    QCoreApplication::processEvents();
    // The labels are fetched again after the change, so the test doesn't rely on the old label
    // object being kept.
    last = frame->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)[2];
    EXPECT_TRUE(last->isVisible());
    EXPECT_TRUE(last->text().startsWith("/home/")) << last->text().toStdString();
    EXPECT_TRUE(last->text().endsWith(".frf")) << last->text().toStdString();
    // Character 0x2026 is the ellipsis, which stands for the part cut out of the middle.
    EXPECT_TRUE(last->text().contains(QChar(0x2026)));
    // Measured with the label's own font: the shortened text must fit inside it, or it would be
    // cut off at the end.
    EXPECT_LE(last->fontMetrics().horizontalAdvance(last->text()), last->contentsRect().width());
    EXPECT_EQ(last->toolTip().toStdString(), path);
    // The first panels keep their widths.
    EXPECT_EQ(frame->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)[0]->width(), 100);
}

// A small picture: a filled square with a darker frame, as PNG bytes.
std::string iconSquare(QColor fill, int size = 16) {
    QPixmap pm(size, size);
    pm.fill(fill);
    QPainter p(&pm);
    p.setPen(fill.darker(180));
    // With a one pixel pen, drawRect covers one pixel more than the width given, so size - 1 keeps
    // the frame inside the picture.
    p.drawRect(0, 0, size - 1, size - 1);
    // The painter must let go of the pixmap before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    pm.save(&buf, "PNG");
    return bytes.toStdString();
}

// What a person's double click gives a widget: press, release, double click, release.
void doubleClick(QWidget* w, QPoint at) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
}

TEST_F(Screen, ATreeShowsItsPicturesAndChecksAndFollowsTheMouse) {
    grid->setVisible(false);
    auto* icons = form->make<ImageList>("ilTree");
    icons->add("folder", iconSquare(QColor("#E8C060")));
    icons->add("open", iconSquare(QColor("#F0D890")));
    icons->add("item", iconSquare(QColor("#70A0E0")));
    auto* states = form->make<ImageList>("ilState");
    // State pictures come from a list of their own, so a state index and an image index of the
    // same number mean different pictures.
    states->add("locked", iconSquare(QColor("#D04040"), 16));
    auto* tv = form->add<TreeView>("tvGroups");
    tv->setBounds(12, 84, 300, 170);
    tv->setImages(icons);
    tv->setStateImages(states);
    tv->setCheckBoxes(true);
    TreeNode* goods = tv->add(nullptr, "Товары", 1);
    goods->setImageIndex(0);
    goods->setSelectedIndex(1);
    TreeNode* milk = tv->add(goods, "Молочные продукты", 11);
    milk->setImageIndex(0);
    milk->setSelectedIndex(1);
    milk->setCheckState(CheckState::Checked);
    for (const char* name : {"Сыры", "Кефир", "Сметана"}) {
        TreeNode* n = tv->add(milk, name);
        n->setImageIndex(2);
        n->setSelectedIndex(2);
    }
    // Gives the first child a state picture, while only the second one is checked.
    milk->child(0)->setStateIndex(0);
    milk->child(1)->setCheckState(CheckState::Checked);
    TreeNode* services = tv->add(nullptr, "Услуги", 2);
    services->setImageIndex(0);
    // Opens the whole branch, so that the children of the inner node have rows on screen to click
    // on.
    goods->expand(true);
    form->show();
    tv->setSelected(milk);

    auto* q = qobject_cast<QTreeWidget*>(presenter->widgetOf(*tv));
    ASSERT_TRUE(q);
    QTreeWidgetItem* milkItem = q->topLevelItem(0)->child(0);
    EXPECT_EQ(milkItem->text(0), QString("Молочные продукты"));
    EXPECT_EQ(milkItem->checkState(0), Qt::Checked);
    EXPECT_FALSE(milkItem->icon(0).isNull());
    EXPECT_EQ(q->currentItem(), milkItem);
    // Rows stand where the model has them: a click on the third row selects "Сыры".
    QRect row = q->visualItemRect(milkItem->child(0));
    // The model counts from the top of the control and the row rectangle from the top of the
    // viewport, so the viewport's offset is added.
    EXPECT_EQ(tv->nodeAt(40, row.center().y() + q->viewport()->y()), milk->child(0));
    QTest::mouseClick(q->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_EQ(tv->selected(), milk->child(0));
    // A double click opens and closes a node.
    int dbl = 0;
    tv->OnDblClick = [&](Component*) { ++dbl; };

    // The first click of the pair selects the node and the double click closes it. The handler
    // must be called once for the pair, not for each press.
    doubleClick(q->viewport(), q->visualItemRect(q->topLevelItem(0)).center());
    EXPECT_EQ(tv->selected(), goods);
    EXPECT_FALSE(goods->expanded());
    EXPECT_EQ(dbl, 1);
    doubleClick(q->viewport(), q->visualItemRect(q->topLevelItem(0)).center());
    EXPECT_TRUE(goods->expanded());

    // The clicks have moved the selection to the top node; it goes back for the picture.
    tv->setSelected(milk);
    QPixmap shot = presenter->grab(*form);
    std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "ui_tree_screenshot.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
}

TEST_F(Screen, TheMouseOnScreenReachesTheModelAndDragsBetweenControls) {
    grid->setVisible(false);
    auto* from = form->add<Panel>("pnlFrom");
    from->setBounds(12, 84, 150, 100);
    from->setDragMode(DragMode::Automatic);
    auto* to = form->add<Panel>("pnlTo");
    to->setBounds(200, 84, 150, 100);
    std::vector<std::string> log;
    from->OnMouseDown = [&](Component*, MouseButton b, ShiftState, int x, int y) {
        log.push_back("down " + std::to_string(int(b)) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    // Accepts only what comes from the first panel. That panel has no such handler itself, so
    // nothing can be dropped on it.
    to->OnDragOver = [&](Component*, DragObject& d, int, int, DragState, bool& accept) { accept = d.source() == from; };
    to->OnDragDrop = [&](Component*, DragObject&, int x, int y) {
        log.push_back("drop " + std::to_string(x) + "," + std::to_string(y));
    };
    to->setCursor(cursor::HandPoint);
    form->show();
    QWidget* fw = presenter->widgetOf(*from);
    QWidget* tw = presenter->widgetOf(*to);
    EXPECT_EQ(tw->cursor().shape(), Qt::PointingHandCursor);
    // The model's form stands where its window's client area is.
    EXPECT_EQ(from->clientToScreen({0, 0}), (Point{fw->mapToGlobal(QPoint(0, 0)).x(), fw->mapToGlobal(QPoint(0, 0)).y()}));
    QTest::mousePress(fw, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    // Moves 50 pixels with the button down, enough for the press to become a drag and not stay a
    // click.
    QTest::mouseMove(fw, QPoint(60, 20));
    EXPECT_TRUE(app().dragging());
    // The mouse is still over the source, which accepts nothing. The test for null keeps a missing
    // cursor a failed check and not a crash.
    EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
              Qt::ForbiddenCursor);
    // Over the other panel (the button still held in the first one).
    QPoint over = fw->mapFromGlobal(tw->mapToGlobal(QPoint(30, 40)));
    // While the button is held the first widget keeps getting the mouse, so the point is given in
    // its coordinates: (30, 40) in the panel at 200 is (218, 40) seen from the one at 12.
    QTest::mouseMove(fw, over);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::DragMoveCursor);
    QTest::mouseRelease(fw, Qt::LeftButton, Qt::NoModifier, over);
    EXPECT_FALSE(app().dragging());
    // The drag must take its cursor away again, as an override cursor holds for the whole
    // application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The drop is reported in the coordinates of the panel dropped on, though the release was sent
    // to the other widget.
    EXPECT_EQ(log, (std::vector<std::string>{"down 0 10,20", "drop 30,40"}));
}

// A combo box that checks, when its own destructor runs, that the screen
// has let go of it already.
struct WatchedCombo : ComboBox {
    using ComboBox::ComboBox;
    // Both pointers are set by the test; while either is null the destructor checks nothing.
    qt::QtPresenter* presenter = nullptr;
    bool* widgetLeftFirst = nullptr;
    // Runs before the base class is taken down, so the combo can still be used as a key to ask the
    // presenter for its widget.
    ~WatchedCombo() override {
        if (presenter && widgetLeftFirst) *widgetLeftFirst = presenter->widgetOf(*this) == nullptr;
    }
};

TEST_F(Screen, AFormFreedWithItsListOpenLetsGoOfTheWidgetsFirst) {
    // Must outlive the combo box, whose destructor writes to it.
    bool widgetLeftFirst = false;
    int closeUps = 0;
    auto* combo = form->add<WatchedCombo>("cbWatched");
    combo->setBounds(340, 46, 160, 24);
    combo->setItems({"Один", "Два"});
    combo->presenter = presenter.get();
    combo->widgetLeftFirst = &widgetLeftFirst;
    combo->OnCloseUp = [&](Component*) { ++closeUps; };
    form->show();
    combo->dropDown();
    // The test is about an open list, so it stops if the list did not come up.
    ASSERT_TRUE(qobject_cast<QComboBox*>(presenter->widgetOf(*combo))->view()->isVisible());
    form->free();
    EXPECT_TRUE(widgetLeftFirst);
    // Freeing the form is not the person closing the list, so the handler must stay silent.
    EXPECT_EQ(closeUps, 0);
    // The fixture's pointer would otherwise point to a freed form.
    form = nullptr;
}

TEST_F(Screen, AToolBarWithAComboADropDownButtonAndItsMenu) {
    // A list window of its own: the bar over a memo.
    form = app().createForm<Form>("frmList");
    form->setCaption("Прайс-лист");
    form->setClientSize(520, 110);
    auto* body = form->add<Memo>("mmBody");
    body->setAlign(Align::Client);
    body->setText("Молоко 3,2%\t65.00\nХлеб ржаной\t42.50");
    auto* icons = form->make<ImageList>("ilBar");
    icons->add("save", iconSquare(QColor("#50A050")));
    icons->add("print", iconSquare(QColor("#5070C0")));
    icons->add("excel", iconSquare(QColor("#30A030")));
    auto* bar = form->add<ToolBar>("tbMain");
    bar->setImages(icons);
    auto* save = bar->addButton("tbSave", "Сохранить", 0);
    save->setHint("Сохранить в файле");
    bar->addSeparator("sep1", 10);
    // This local hides the fixture's member of the same name; below it is the combo box on the
    // bar.
    auto* kind = bar->add<ComboBox>("cbPrice");
    kind->setWidth(150);
    kind->setStyle(ComboBox::Style::DropDownList);
    kind->setItems({"Розничная цена", "Оптовая цена", "Закупочная цена"});
    kind->setItemIndex(0);
    auto* copies = bar->add<SpinEdit>("spCopies");
    copies->setWidth(60);
    copies->setValue(2);
    auto* all = bar->add<CheckBox>("chAll");
    all->setCaption("Все");
    all->setWidth(50);
    bar->addSeparator("sep2", 10);
    auto* excel = bar->addButton("tbExcel", "Экспорт", 2);
    auto* menu = form->make<PopupMenu>("pmExport");
    menu->setImages(icons);
    menu->add("Экспорт таблицы в Excel")->setDefault(true);
    menu->items().items()[0]->setImageIndex(2);
    int dataExports = 0;
    menu->add("Экспорт данных в Excel", 0, [&](Component*) { ++dataExports; });
    int popups = 0;
    menu->OnPopup = [&](Component*) { ++popups; };
    excel->setDropdownMenu(menu);
    // With this style the button proper and its arrow are apart, which in Qt is the
    // MenuButtonPopup mode checked below.
    excel->setStyle(ToolButton::Style::DropDown);
    auto* print = bar->addButton("tbPrint", "Печать", 1);
    (void)print;
    form->show();

    auto* q = qobject_cast<QToolButton*>(presenter->widgetOf(*excel));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(q->geometry().left(), excel->left());
    // Announces the menu as Qt does when it opens it, but without showing it, so the test isn't
    // held up by an open menu.
    emit q->menu()->aboutToShow();
    EXPECT_EQ(popups, 1);
    ASSERT_EQ(q->menu()->actions().size(), 2);
    EXPECT_EQ(q->menu()->defaultAction(), q->menu()->actions()[0]);
    EXPECT_FALSE(q->menu()->actions()[0]->icon().isNull());
    q->menu()->actions()[1]->trigger();
    EXPECT_EQ(dataExports, 1);
    EXPECT_EQ(presenter->widgetOf(*save)->toolTip(), QString("Сохранить в файле"));
    // The combo on the bar works as anywhere: a choice on screen reaches the model.
    auto* cb = qobject_cast<QComboBox*>(presenter->widgetOf(*kind));
    ASSERT_TRUE(cb);
    EXPECT_EQ(cb->parentWidget(), presenter->widgetOf(*bar));
    // Qt sends this signal only when a person chooses an item; setting the current index from code
    // would not send it.
    emit cb->activated(1);
    EXPECT_EQ(kind->itemIndex(), 1);

    // The spin edit on the bar steps with its arrows.
    auto* spin = presenter->widgetOf(*copies);
    // The point is 6 pixels from the right edge and 4 from the top, on the upper arrow, so 2
    // becomes 3.
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, QPoint(spin->width() - 6, 4));
    EXPECT_EQ(copies->value(), 3);
    QPixmap shot = presenter->grab(*form);
    std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "ui_toolbar_screenshot.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
}

TEST_F(Screen, EditsWithPictureButtonsADateCalendarAndAColourBox) {
    grid->setVisible(false);
    // Makes the picture known under a name, by which the second button below refers to it.
    registerGlyph("TESTCLEAR", iconSquare(QColor("#C04040"), 16));
    auto* lookup = form->add<ButtonEdit>("edGroup");
    lookup->setBounds(12, 84, 250, 24);
    lookup->setButtons({EditButton{"...", "", -1, "Выбрать из справочника"},
                        EditButton{"", "TESTCLEAR", -1, "Очистить"}});
    // Starts at a value that is no button's index, so a click that goes unheard shows.
    int pressed = -1;
    lookup->OnButtonClick = [&](Component*, int i) { pressed = i; };
    auto* date = form->add<DateTimeEdit>("edDate");
    date->setBounds(12, 114, 120, 24);
    using namespace std::chrono;
    date->setValue(sys_days{2024y / March / 15d});
    auto* colour = form->add<ColorComboBox>("cbColour");
    colour->setBounds(12, 144, 160, 24);
    colour->setSelectedColor(color::Red);
    form->show();

    auto* le = qobject_cast<QLineEdit*>(presenter->widgetOf(*lookup));
    std::vector<QAction*> buttons;
    // A line edit can carry other actions too. The buttons are known by this property, which holds
    // their index in the model's list.
    for (QAction* a : le->actions())
        if (a->property("qxEditButton").isValid()) buttons.push_back(a);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[1]->toolTip(), QString("Очистить"));
    EXPECT_FALSE(buttons[1]->icon().isNull());
    buttons[1]->trigger();
    EXPECT_EQ(pressed, 1);
    lookup->setButtonVisible(1, false);
    // An action without the property reads as 0 here, so it can't be mistaken for button 1.
    for (QAction* a : le->actions())
        if (a->property("qxEditButton").toInt() == 1) {
            EXPECT_FALSE(a->isVisible());
        }

    // F4 in the date drops the calendar down; a day picked there is the value.
    date->setFocus();
    // The stroke goes through the screen, so that the key itself, and not a call, opens the
    // calendar.
    qx::ui::test::strokeOnScreen(*presenter, *form, {stroke(Qt::Key_F4, vk::F4)});
    ASSERT_TRUE(date->calendarOpen());
    auto* calendar = presenter->widgetOf(*date)->findChild<QCalendarWidget*>();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 15));
    // Sends the signal of a click on a day: the date is taken over into the text and the calendar
    // closes at once.
    emit calendar->clicked(QDate(2024, 3, 20));
    EXPECT_EQ(date->text(), "20.03.2024");
    EXPECT_FALSE(date->calendarOpen());

    auto* cb = qobject_cast<QComboBox*>(presenter->widgetOf(*colour));
    EXPECT_EQ(cb->currentIndex(), 9);
    EXPECT_FALSE(cb->itemIcon(9).isNull());
}

TEST_F(Screen, AnOwnerDrawnListIsPaintedByTheModel) {
    grid->setVisible(false);
    auto* list = form->add<ListBox>("lbStatus");
    list->setBounds(12, 84, 200, 100);
    list->setItems({"Проведен", "Черновик", "Удален"});
    list->setStyle(ListBox::Style::OwnerDrawFixed);
    list->setItemHeight(20);
    // The handler paints the whole row, background first and then the text, and the third row
    // alone in red, so that a single pixel tells which row was drawn.
    list->OnDrawItem = [](Component*, int i, Canvas& c, const Rect& r, ListBox::DrawState) {
        c.brushColor = i == 2 ? color::Red : color::White;
        c.fillRect(r);
        c.font.color = color::Black;
        c.textRect(r, i == 0 ? "Проведен" : i == 1 ? "Черновик" : "Удален", {Alignment::Center, true});
    };
    form->show();
    auto* lw = qobject_cast<QListWidget*>(presenter->widgetOf(*list));
    ASSERT_TRUE(lw);
    QImage face = lw->viewport()->grab().toImage();
    QRect third = lw->visualItemRect(lw->item(2));
    EXPECT_EQ(third.height(), 20);
    // Three pixels in from the corner is background, clear of the centred text.
    EXPECT_EQ(QColor(face.pixel(third.left() + 3, third.top() + 3)), QColor(Qt::red));
    // 17 pixels above the top of the third row is 3 pixels into the second one, as rows are 20
    // high.
    EXPECT_EQ(QColor(face.pixel(third.left() + 3, third.top() - 17)), QColor(Qt::white));
}

TEST_F(Screen, AMemoOnScreenTypesAtItsCaretAndPastesThroughTheModel) {
    grid->setVisible(false);
    auto* memo = form->add<Memo>("mmNote");
    memo->setBounds(12, 84, 300, 120);
    memo->setMaxLength(30);
    memo->setLines({"первая", "третья"});
    form->show();
    memo->setFocus();
    // The caret stands after the sixth letter of the first line, at its end, so Return opens a new
    // line between the two.
    memo->setCaret(6, 0);
    qx::ui::test::strokeOnScreen(*presenter, *form, std::vector{stroke(Qt::Key_Return, vk::Return)} + typed("вторая"));
    EXPECT_EQ(memo->lines(), (std::vector<std::string>{"первая", "вторая", "третья"}));
    auto* pe = qobject_cast<QPlainTextEdit*>(presenter->widgetOf(*memo));
    EXPECT_EQ(pe->toPlainText(), QString("первая\nвторая\nтретья"));
    // Six letters, a line break and six letters: the widget's cursor is at 6 + 1 + 6 = 13, where
    // the model's caret is.
    EXPECT_EQ(pe->textCursor().position(), 13);
    // The paste goes through the model's rules: the length limit cuts it.
    QGuiApplication::clipboard()->setText("\nочень длинная вставка");
    qx::ui::test::strokeOnScreen(*presenter, *form, {stroke(Qt::Key_V, 'V', Qt::ControlModifier)});
    // The text had 20 characters with its line breaks, and the limit is 30, so 10 of the pasted
    // ones fit: the break and "очень дли".
    EXPECT_EQ(memo->text(), "первая\nвторая\nочень дли\nтретья");
    // A selection made on the widget is the model's.
    QTextCursor cur = pe->textCursor();
    cur.setPosition(0);
    // Keeping the anchor at 0 while the cursor goes to 6 is what makes this a selection.
    cur.setPosition(6, QTextCursor::KeepAnchor);
    pe->setTextCursor(cur);
    EXPECT_EQ(memo->selText(), "первая");
    EXPECT_TRUE(memo->find("третья"));
    EXPECT_EQ(pe->textCursor().selectedText(), QString("третья"));
}

// A date typed on screen after the date an edit holds is no date: the edit
// reads only a whole date, so the run of digits is not the year 202601.
TEST_F(Screen, ADateTypedAfterTheDateOfAnEditOnScreenReadsAsNoDate) {
    grid->setVisible(false);
    auto* date = form->add<DateTimeEdit>("edDate");
    date->setBounds(12, 84, 120, 24);
    using namespace std::chrono;
    date->setValue(sys_days{2026y / March / 1d});
    form->show();
    date->setFocus();
    // End drops the selection made on entering; without it the new date would replace the old one
    // and read well.
    qx::ui::test::strokeOnScreen(*presenter, *form, std::vector{stroke(Qt::Key_End, vk::End)} + typed("01.03.2026"));
    auto* le = qobject_cast<QLineEdit*>(presenter->widgetOf(*date));
    ASSERT_TRUE(le);
    EXPECT_EQ(le->text().toStdString(), date->text());
    EXPECT_EQ(date->text(), "01.03.202601.03.2026");
    // The edit holds an empty value, not the last good date.
    EXPECT_FALSE(date->value());
    // Typed whole again, it reads.
    qx::ui::test::strokeOnScreen(*presenter, *form,
                                 std::vector{stroke(Qt::Key_A, 'A', Qt::ControlModifier)} + typed("15.03.2026"));
    EXPECT_EQ(date->value(), std::optional<DateTimeEdit::Moment>(sys_days{2026y / March / 15d}));
}

// Formatting keys in a rich edit reach the model, and the widget shows the
// model's runs: bold typing, an italic selection, undo.
TEST_F(Screen, ARichEditOnScreenFormatsWhatIsTypedKeyByKey) {
    grid->setVisible(false);
    auto* re = form->add<RichEdit>("reNote");
    re->setBounds(12, 84, 300, 120);
    form->show();
    re->setFocus();
    auto* te = qobject_cast<QTextEdit*>(presenter->widgetOf(*re));
    ASSERT_TRUE(te);
    using qx::ui::test::strokeOnScreen;
    strokeOnScreen(*presenter, *form,
                   typed("ab") + std::vector{stroke(Qt::Key_B, 'B', Qt::ControlModifier)} + typed("cd") +
                       std::vector{stroke(Qt::Key_Return, vk::Return)} + typed("ef") +
                       std::vector{stroke(Qt::Key_Left, vk::Left, Qt::ShiftModifier),
                                   stroke(Qt::Key_Left, vk::Left, Qt::ShiftModifier),
                                   stroke(Qt::Key_I, 'I', Qt::ControlModifier)});
    EXPECT_EQ(re->text(), "abcd\nef");
    EXPECT_EQ(te->toPlainText(), QString("abcd\nef"));
    // Positions count the paragraph break: "ab" is 0 and 1, "cd" 2 and 3, the break 4, "ef" 5 and
    // 6.
    auto formatAt = [&](int pos) {
        QTextCursor c(te->document());
        c.setPosition(pos + 1);  // the format of the character before the cursor
        return c.charFormat();
    };
    EXPECT_NE(formatAt(0).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(2).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(3).fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt(5).fontItalic());
    EXPECT_TRUE(formatAt(6).fontItalic());
    EXPECT_FALSE(formatAt(3).fontItalic());
    EXPECT_EQ(te->textCursor().selectedText(), QString("ef"));
    // One undo takes back only the italics; the bold typed earlier stays.
    strokeOnScreen(*presenter, *form, {stroke(Qt::Key_Z, 'Z', Qt::ControlModifier)});
    EXPECT_FALSE(formatAt(5).fontItalic());
    EXPECT_FALSE(re->document().paragraphs[1].runs[0].font.italic);
    // The first paragraph has two runs, the plain "ab" and the bold "cd"; a run ends where the
    // format changes.
    EXPECT_TRUE(re->document().paragraphs[0].runs[1].font.bold);
}

// A login window's pieces on screen: the password shows the edit's own mask
// character, a click on a picture reaches the model, and a key that never
// takes the focus leaves it in the edit it types into.
TEST_F(Screen, PasswordMaskPictureClicksAndKeysWithoutFocus) {
    grid->setVisible(false);
    name->setPasswordChar(U'*');
    // Starts empty, so the number of mask characters is the number of keys typed.
    name->setText("");
    auto* flag = form->add<Image>("imgFlag");
    flag->setPictureData(iconSquare(QColor("#D04040"), 24));
    flag->setBounds(12, 100, 24, 24);
    std::vector<std::string> heard;
    flag->OnMouseDown = [&](Component*, MouseButton, ShiftState, int x, int y) {
        heard.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    };
    flag->OnClick = [&](Component*) { heard.push_back("click"); };
    struct KeyButton : Button {
        using Button::Button;
        // The model's answer must become the widget's focus policy, or Qt itself would move the
        // focus on a click.
        bool canHaveFocus() const override { return false; }
    };
    auto* digit = form->add<KeyButton>("btn7");
    digit->setCaption("7");
    digit->setBounds(50, 100, 32, 32);
    digit->OnClick = [&](Component*) { name->setText(name->text() + "7"); };
    form->show();
    name->setFocus();
    auto* le = qobject_cast<QLineEdit*>(presenter->widgetOf(*name));
    ASSERT_TRUE(le);
    QWidget* window = presenter->widgetOf(*form);
    window->activateWindow();
    // A widget has the keyboard focus only in the active window, and activation may come later, so
    // the test waits for it before it relies on the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_TRUE(le->hasFocus());
    test::strokeOnScreen(*presenter, *form, test::typed("пар"));
    // The model keeps the real text; only what the widget displays is masked.
    EXPECT_EQ(name->text(), "пар");
    EXPECT_EQ(le->displayText(), QString("***"));

    QWidget* fw = presenter->widgetOf(*flag);
    QTest::mouseClick(fw, Qt::LeftButton, Qt::NoModifier, QPoint(5, 7));
    // The press comes before the click, with coordinates counted from the corner of the picture.
    EXPECT_EQ(heard, (std::vector<std::string>{"down 5,7", "click"}));

    QWidget* bw = presenter->widgetOf(*digit);
    EXPECT_EQ(bw->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(bw, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(name->text(), "пар7");
    EXPECT_EQ(form->activeControl(), name);
    // The click on the key has changed the text but left the focus alone, both in the model and in
    // the widget.
    EXPECT_TRUE(le->hasFocus());
    EXPECT_EQ(le->displayText(), QString("****"));
}

// The share of a picture's pixels that are not black.
double paintedShare(const QImage& image) {
    if (image.isNull()) return 0;
    long painted = 0, all = 0;
    // Looks at every second pixel in both directions, a quarter of the picture, which is enough
    // for a share.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            ++all;
            const QRgb c = image.pixel(x, y);
            // A pixel counts when it isn't fully transparent and its colours add up to more than
            // 30: #202020 gives 96 and counts, pure black doesn't.
            if (qAlpha(c) > 0 && qRed(c) + qGreen(c) + qBlue(c) > 30) ++painted;
        }
    return all ? double(painted) / double(all) : 0;
}

// The first window of the program, shown modally before the main loop runs,
// is drawn on the screen at once: what the window system holds of it (not a
// fresh rendering of the widgets) is painted before any key is pressed.
TEST_F(Screen, TheFirstWindowIsPaintedOnTheScreenBeforeAnyKey) {
    // Shown as the start-up shows its splash, the model going on at once.
    form->show();
    QWidget* shown = presenter->widgetOf(*form);
    ASSERT_TRUE(shown);
    // Reads what the window system holds, and no events are processed by the test in between, so
    // showing the form must itself get it painted.
    EXPECT_GT(paintedShare(shown->screen()->grabWindow(shown->winId()).toImage()), 0.9);
    form->hide();

    // A share can't be negative, so this value shows that the job never measured.
    double share = -1;
    app().post([&] {
        QWidget* w = presenter->widgetOf(*form);
        ASSERT_TRUE(w && w->windowHandle());
        // Measured inside the modal loop, before the click that ends it and hides the form.
        share = paintedShare(w->screen()->grabWindow(w->winId()).toImage());
        qobject_cast<QPushButton*>(presenter->widgetOf(*ok))->click();
    });
    EXPECT_EQ(form->showModal(), mr::Ok);
    EXPECT_GT(share, 0.9);
}

}  // namespace

namespace {

// A translucent form is drawn so on the screen, and opaque again when told.
TEST_F(Screen, AFormsAlphaBlendValueIsItsWindowsOpacity) {
    form->setAlphaBlendValue(180);
    form->show();
    QWidget* w = presenter->widgetOf(*form);
    ASSERT_NE(w, nullptr);
    // 180 / 255 is about 0.706. The tolerance is a little more than one step of 1 / 255, so
    // rounding to a byte on the way does no harm.
    EXPECT_NEAR(w->windowOpacity(), 180 / 255.0, 0.005);
    form->setAlphaBlendValue(255);
    // Lets pending work run, so the change on a form already shown has reached its window before
    // it is read.
    app().processMessages();
    EXPECT_NEAR(w->windowOpacity(), 1.0, 0.005);
}

} // namespace
