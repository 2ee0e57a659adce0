// A card of one field of each kind built from definitions, shown through the
// Qt presenter on the offscreen platform, typed into key by key and saved as
// a picture.

#include "userfields/csControlsFromBase.h"
#include "userfields/csDesigner.h"

#include "platform/ui/CardPageControl.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/qt/QtPresenter.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormKart.h"
#include "ui/base/csMaskEdit.h"
#include "userfields/UserFieldsFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

#include <filesystem>
#include <gtest/gtest.h>

#include "support/KeyStrokes.h"
#include "support/QtTestEnvironment.h"

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

// Registered during static initialisation, because googletest wants its environments before the
// tests are run. It takes ownership of the pointer, so nothing here deletes it.
const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment("userfields_qt_tests"));

// Fills in what the tests' definitions have in common: one table name, length 20 and visible.
// Whatever a kind needs beyond that is set on the returned copy before the card is drawn.
TUserFieldDefinition field(const std::string& Name, int Type, int Page, const std::string& Note) {
    TUserFieldDefinition d;
    d.TableName = "ANYTABLE";
    d.FieldName = Name;
    d.FieldNote = Note;
    d.FieldType = Type;
    d.FieldLength = "20";
    d.IsVisible = 1;
    d.PageNumber = Page;
    return d;
}

class CardOnScreen : public UserFieldsFixture {};

TEST_F(CardOnScreen, ACardOfEveryKindIsTypedIntoAndPaged) {
    // The presenter is made on an emptied application and before the form is created. Nothing
    // hands the form to it explicitly, yet widgetOf and grab later find the form's widgets through
    // it.
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto* form = app().createForm<TFormKart>("frmAnyTableSprKart");
    form->setCaption("Склад");
    form->setBounds(0, 0, 720, 420);
    auto* box = form->add<ScrollBox>("sbFields");
    box->setBounds(0, 0, 700, 330);
    auto* card = form->make<TcsControlsFromBase>("ControlsFromBase");
    card->HostForm = form;

    // These definitions have names because they need changes below. The vector copies its
    // elements, so the changes have to come before defs is built.
    TUserFieldDefinition name = field("NAME", 0, 1, "Наименование"), number = field("QTY", 3, 1, "Количество"),
                         list = field("KIND", 10, 1, "Вид"), supplier = field("SUPPLIER", 2, 1, "Поставщик"),
                         button = field("RUN", 13, 1, "Пересчитать"), memo = field("NOTE", 7, 3, "Примечание");
    name.TypeLetter = 1;
    number.FieldLength = "-10.2";
    // The items of the list are separated by CR LF, so this field offers two choices.
    list.ListValues = "Основной\r\nРезервный";
    supplier.FieldSpr = "1;3";
    // Nine fields go to page 1, two to page 2 and the memo alone to page 3. The highest page
    // number gives the three pages expected below.
    std::vector<TUserFieldDefinition> defs = {name,
                                              number,
                                              field("OPENED", 4, 1, "Открыт"),
                                              list,
                                              field("ACTIVE", 9, 1, "Действует"),
                                              field("SITE", 14, 1, "Сайт"),
                                              field("COLOR", 23, 1, "Цвет"),
                                              button,
                                              supplier,
                                              field("CHECKED", 19, 2, "Проверен"),
                                              field("SHIFT", 24, 2, "Начало смены"),
                                              memo};
    int height = 0;
    Control* first = nullptr;
    // DrawForm hands back the control that should get the focus in first, which is compared below
    // with the editor of the first definition.
    card->DrawForm(defs, box, height, first);
    // Page 2 and 3 lie beyond a card of one page: pages are added after the warnings.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(card->PageControl->pageCount(), 3);

    auto* ok = form->add<TBtnOk>("BtnOk1");
    ok->setBounds(520, 350, 90, 28);
    // The host hands its keys to the card before the dialog keys (Enter on
    // OK would close the card on its last page only).
    form->OnShortCut = [&](KeyCode key, ShiftState shift) {
        // Whether the key was used up is told by the page index alone. Enter on OK takes it from 0
        // to 1 and gives true; a letter leaves it unchanged and gives false, so typing still
        // reaches the focused editor.
        const int before = card->PageControl->activePageIndex();
        card->HandleFormKeyDown(key, shift);
        return card->PageControl->activePageIndex() != before;
    };
    form->show();
    // The editors are found by a prefix and the field name: E_ for the text field, N_ for the
    // number. This has to stop the test on a mismatch, as first is dereferenced next.
    ASSERT_EQ(first, box->findComponent("E_NAME"));
    first->setFocus();

    auto* tabs = qobject_cast<QTabWidget*>(presenter->widgetOf(*card->PageControl));
    ASSERT_TRUE(tabs);
    EXPECT_TRUE(tabs->tabBar()->isVisible());

    // Typed in small letters and expected in capitals: NAME is the definition given TypeLetter 1
    // above.
    strokeOnScreen(*presenter, *form, typed("ab"));
    EXPECT_EQ(dynamic_cast<Control*>(box->findComponent("E_NAME"))->text(), "AB");
    auto* qty = dynamic_cast<TEditNumber*>(box->findComponent("N_QTY"));
    qty->setFocus();
    // With everything selected, the first key replaces what the editor shows; otherwise the typed
    // characters would mix with the text already there.
    qty->selectAll();
    strokeOnScreen(*presenter, *form, typed("-12.5"));
    EXPECT_DOUBLE_EQ(qty->GetValue(), -12.5);
    auto* le = qobject_cast<QLineEdit*>(presenter->widgetOf(*qty));
    ASSERT_TRUE(le);

    // Enter on OK opens the next page; Ctrl+F3 from the last page wraps.
    ok->setFocus();
    // Each stroke pairs the Qt key with the platform's own key code. The page is checked twice, in
    // the control and in the Qt tab widget, since the two must stay in step.
    strokeOnScreen(*presenter, *form, {stroke(Qt::Key_Return, vk::Return)});
    EXPECT_EQ(card->PageControl->activePageIndex(), 1);
    EXPECT_EQ(tabs->currentIndex(), 1);
    // OK gets the focus anew before each key, so the result does not depend on where the page
    // change left it.
    ok->setFocus();
    strokeOnScreen(*presenter, *form, {stroke(Qt::Key_Return, vk::Return)});
    EXPECT_EQ(card->PageControl->activePageIndex(), 2);
    ok->setFocus();
    strokeOnScreen(*presenter, *form, {stroke(Qt::Key_F3, vk::F3, Qt::ControlModifier)});
    EXPECT_EQ(card->PageControl->activePageIndex(), 0);

    QPixmap shot = presenter->grab(*form);
    ASSERT_FALSE(shot.isNull());
    // The directory is fixed at build time and has to exist already, because QPixmap::save does
    // not create directories.
    const std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "userfields_card.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
    // A rough check that a real picture was written; its contents are not compared.
    EXPECT_GT(std::filesystem::file_size(file), 1000u);

    // The form goes while the presenter showing it is still alive. Left to the end of the body,
    // the local presenter would be destroyed first.
    app().reset();
    presenter.reset();
}

// Draws a single field on page 1. The page control is still a QTabWidget then, only its tab bar is
// hidden.
TEST_F(CardOnScreen, ACardOfOnePageShowsNoTabBar) {
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto* form = app().createForm<TFormKart>("frmAnyTableSprKart");
    form->setBounds(0, 0, 500, 200);
    auto* box = form->add<ScrollBox>("sbFields");
    box->setBounds(0, 0, 480, 150);
    auto* card = form->make<TcsControlsFromBase>("ControlsFromBase");
    int height = 0;
    Control* first = nullptr;
    card->DrawForm({field("NAME", 0, 1, "Наименование")}, box, height, first);
    // Needed for the check below to mean anything: isVisible is false for every child of a window
    // that is not shown, so the tab bar would count as hidden in any case.
    form->show();
    auto* tabs = qobject_cast<QTabWidget*>(presenter->widgetOf(*card->PageControl));
    ASSERT_TRUE(tabs);
    EXPECT_FALSE(tabs->tabBar()->isVisible());
    app().reset();
    presenter.reset();
}

// A mouse event as the window system gives it to the widget.
void sendMouse(QWidget* W, QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held) {
    // Held lists the buttons down after the event: the left one for a press and a move, none for a
    // release. The global point is worked out from where the widget is now, so the same local
    // point lies elsewhere once the widget has moved.
    QMouseEvent e(Type, QPointF(At), QPointF(W->mapToGlobal(At)), Button, Held, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

TEST_F(CardOnScreen, AFieldDraggedAndWidenedWithTheMouseLandsWhereItWasDropped) {
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto* form = app().createForm<TFormKart>("frmAnyTableSprKart");
    form->setBounds(0, 0, 620, 320);
    auto* box = form->add<ScrollBox>("sbFields");
    box->setBounds(0, 0, 600, 280);
    auto* designer = form->make<TcsDesigner>("Designer");
    designer->CardForm = form;
    designer->FieldsBox = box;
    auto* card = form->make<TcsControlsFromBase>("ControlsFromBase");
    card->HostForm = form;
    // Design mode and the designer are set before DrawForm, and BeginDesign follows once the form
    // is shown. Only then is a handle asked for by the name of its control.
    card->DesignMode = true;
    card->Designer = designer;
    std::vector<TUserFieldDefinition> defs = {field("NAME", 0, 1, "Наименование"), field("QTY", 3, 1, "Количество")};
    int height = 0;
    Control* first = nullptr;
    card->DrawForm(defs, box, height, first);
    form->show();
    designer->BeginDesign();
    TcsSprDesignControl* handle = designer->HandleOf("E_NAME");
    ASSERT_TRUE(handle);
    // The handle shows the field as it was drawn, over the page's grid.
    EXPECT_FALSE(handle->pictureData().empty());
    QWidget* w = presenter->widgetOf(*handle);
    ASSERT_TRUE(w);
    const QObjectList siblings = w->parentWidget()->children();
    // The grid is recognised by size: a visible sibling at least 500 wide in a box of 600. The
    // handle itself is left out.
    const auto grid = std::find_if(siblings.begin(), siblings.end(), [&](QObject* o) {
        auto* iw = qobject_cast<QWidget*>(o);
        return iw && iw != w && iw->width() >= 500 && iw->isVisible();
    });
    ASSERT_NE(grid, siblings.end());
    // Qt keeps child widgets in stacking order, so a smaller index means that the grid lies
    // beneath the handle.
    EXPECT_LT(siblings.indexOf(*grid), siblings.indexOf(w));
    const int left = handle->left(), top = handle->top(), width = handle->width();

    // Dragged by 30 to the right and 15 down, in steps.
    sendMouse(w, QEvent::MouseButtonPress, {10, 5}, Qt::LeftButton, Qt::LeftButton);
    // Points are local to the handle, which moves along. Pressed at (10, 5), the move to (25, 12)
    // shifts it by 15 and 7; the next, to (25, 13), is again measured from the grabbed point and
    // adds 15 and 8. That makes 30 and 15, and the release adds nothing.
    sendMouse(w, QEvent::MouseMove, {25, 12}, Qt::NoButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, {25, 13}, Qt::NoButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, {25, 13}, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(handle->left(), left + 30);
    EXPECT_EQ(handle->top(), top + 15);
    EXPECT_EQ(w->x(), left + 30);
    // Selected by the press: its picture carries the marks.
    EXPECT_TRUE(handle->Selected());
    EXPECT_EQ(handle->pictureData(), handle->SelectedPicture);
    EXPECT_NE(handle->SelectedPicture, handle->NormalPicture);

    // Taken at its right edge and widened by 40.
    sendMouse(w, QEvent::MouseButtonPress, {width - 1, 5}, Qt::LeftButton, Qt::LeftButton);
    // The press on the last column takes hold of the edge instead of the whole handle. The left
    // side stays put, so local points do not shift and one move from width - 1 to width + 39
    // widens by 40.
    sendMouse(w, QEvent::MouseMove, {width + 39, 5}, Qt::NoButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, {width + 39, 5}, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(handle->left(), left + 30);
    EXPECT_EQ(handle->width(), width + 40);

    // Up to here only the handle was moved. After FinishDesign the field's own control must be
    // visible and have the bounds the handle was left with.
    card->FinishDesign(false, defs, box);
    auto* name = dynamic_cast<Control*>(box->findComponent("E_NAME"));
    EXPECT_TRUE(name->visible());
    EXPECT_EQ(name->left(), left + 30);
    EXPECT_EQ(name->top(), top + 15);
    EXPECT_EQ(name->width(), width + 40);
    app().reset();
    presenter.reset();
}

} // namespace
