// A card built from the program's edit controls, shown through the Qt
// presenter on the offscreen platform and saved as a picture.

#include "platform/ui/qt/QtPresenter.h"
#include "ui/base/DbNavButton.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormKart.h"
#include "ui/base/StatusBarForGrid.h"
#include "ui/base/VirtualNumKeyboard.h"
#include "ui/base/csCommonBitmap.h"
#include "ui/base/csMaskEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>

#include <filesystem>
#include <gtest/gtest.h>

#include "support/KeyStrokes.h"
#include "support/QtTestEnvironment.h"

using namespace qx::ui;

namespace {

// Puts a label in the left column, three units below the given top, so that its text lines up with
// the field beside it: for a field at 12 the label stands at 15.
Label* caption(Form* form, const char* text, int top) {
    auto* l = form->add<Label>();
    l->setCaption(text);
    l->setBounds(12, top + 3, 130, 20);
    return l;
}

TEST(CardOnScreen, ShowsTheEditControlsAndSavesAScreenshot) {
    app().reset();
    LoadCommonBitmaps();
    auto presenter = std::make_unique<qt::QtPresenter>();

    auto* form = app().createForm<TFormKart>("frmGoodsCard");
    form->setCaption("Карточка товара");
    form->setBounds(0, 0, 440, 330);

    caption(form, "Наименование", 12);
    auto* name = form->add<TcsTextEdit>("edName");
    name->setBounds(150, 12, 270, 22);
    name->setText("Сметана 20%");
    name->setHint("Полное наименование товара");

    caption(form, "Вид", 42);
    auto* kind = form->add<TqxCombobox>("cbKind");
    kind->setBounds(150, 42, 170, 22);
    kind->setStyle(ComboBox::Style::DropDownList);
    kind->setItems({"Товар", "Услуга", "Тара (закрыт)", "Комплект"});
    // Items count from zero, so 2 is the third one, "Тара (закрыт)". The checks below look at it
    // and at its neighbour 3, to see that just the one is disabled.
    kind->SetItemDisabled(2, true);
    kind->setItemIndex(0);

    caption(form, "Цена", 72);
    auto* price = form->add<TEditNumber>("edPrice");
    price->setLeft(150);
    price->setTop(72);
    // Two decimals and a space between thousands turn 1234.5 into "1 234.50" on screen.
    price->SetDecimalCount(2);
    price->SetValue(1234.5);

    caption(form, "Дата прихода", 102);
    auto* date = form->add<TEditDate>("edDate");
    date->setBounds(150, 102, 100, 22);
    date->SetDate(::Variant(TDateTime::fromDate(2026, 12, 14)));

    caption(form, "Округление", 132);
    auto* exact = form->add<TComboExact>("cbExact");
    exact->setBounds(150, 132, 170, 22);
    // The value 2 is shown as the choice "До сотых", that is, to hundredths.
    exact->SetExact(2);

    auto* active = form->add<TcsCheckBox>("chkActive");
    active->setCaption("Продается");
    active->setBounds(150, 164, 200, 20);
    active->setChecked(true);

    auto* ok = form->add<TBtnOk>("BtnOk1");
    ok->setBounds(238, 200, 90, 28);
    auto* cancel = form->add<TBtnCancel>("BtnCancel1");
    cancel->setBounds(334, 200, 90, 28);
    form->OkButton = ok;
    form->SetShowHintBar(true);

    form->show();
    // The focus decides what the hint bar shows: the name field's hint is expected in its first
    // panel further down.
    name->setFocus();

    auto* le = qobject_cast<QLineEdit*>(presenter->widgetOf(*price));
    auto* cb = qobject_cast<QComboBox*>(presenter->widgetOf(*exact));
    auto* pb = qobject_cast<QPushButton*>(presenter->widgetOf(*ok));
    // A cast to the wrong widget class gives null, so this checks the kind of each widget as well
    // as its presence.
    ASSERT_TRUE(le && cb && pb);
    EXPECT_EQ(le->text(), QString("1 234.50"));
    EXPECT_EQ(cb->currentText(), QString("До сотых"));
    EXPECT_FALSE(pb->icon().isNull());
    // A disabled item of the kind list is greyed out.
    auto* kinds = qobject_cast<QStandardItemModel*>(qobject_cast<QComboBox*>(presenter->widgetOf(*kind))->model());
    ASSERT_TRUE(kinds);
    EXPECT_FALSE(kinds->item(2)->isEnabled());
    EXPECT_TRUE(kinds->item(3)->isEnabled());
    EXPECT_EQ(form->HintBar()->panels().at(0).text, "Полное наименование товара");

    QPixmap shot = presenter->grab(*form);
    ASSERT_FALSE(shot.isNull());
    // The file name is fixed, so a new run writes over the picture of the last one.
    std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "ui_base_card.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
    // A lower bound on the size tells a real picture from an empty or cut-off file without
    // comparing pixels.
    EXPECT_GT(std::filesystem::file_size(file), 1000u);

    app().reset();
    // The presenter is let go after the application is reset, so it still stands while the
    // application is being cleared.
    presenter.reset();
}

// The button clicks once on the press itself, then repeats for as long as it is held, and stops on
// release.
TEST(CardOnScreen, HoldingANavigatorButtonRepeatsItsClick) {
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto* form = app().createForm<TFormKart>("frmList");
    auto* bar = form->add<ToolBar>("tbNavigator");
    bar->setAlign(Align::Top);
    auto* next = bar->add<TDbNavButton>("btnNext");
    next->NavStyle = nsAllowTimer;
    int clicks = 0;
    next->OnClick = [&](Component*) { ++clicks; };
    form->show();
    auto* q = qobject_cast<QToolButton*>(presenter->widgetOf(*next));
    ASSERT_TRUE(q);
    // The clock is switched to manual before the press, so the repeats depend on the steps below
    // and not on how fast the machine runs.
    app().useManualClock(true);
    QTest::mousePress(q, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    app().advanceClock(500);
    // One click from the press and two repeats within the 500 that passed.
    EXPECT_EQ(clicks, 3);
    QTest::mouseRelease(q, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    app().advanceClock(500);
    // The same stretch of time after the release adds nothing, so the count stays at 3.
    EXPECT_EQ(clicks, 3);
    app().reset();
    presenter.reset();
}

TEST(CardOnScreen, KeypadPlusActsTheMomentItIsPressed) {
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto* form = app().createForm<TFormKart>("frmCash");
    auto* qty = form->add<Edit>("edtQty");
    qty->setBounds(0, 0, 100, 21);
    auto* pad = form->make<TNumKeyBoard>("pad");
    pad->setParent(form);
    // The edit ends at 21, so a top of 30 keeps the pad clear of it.
    pad->setTop(30);
    std::vector<std::string> raised;
    pad->OnBtnClick = [&](Component* sender) { raised.push_back(sender->name()); };
    form->show();
    qty->setFocus();
    auto* plus = qobject_cast<QPushButton*>(presenter->widgetOf(*pad->btn_plus));
    auto* seven = qobject_cast<QPushButton*>(presenter->widgetOf(*pad->btn_7));
    ASSERT_TRUE(plus && seven);
    // What the button tells of a mouse press, then of the release.
    emit plus->pressed();
    EXPECT_EQ(raised, std::vector<std::string>{"btn_plus"});  // before the release
    emit plus->released();
    emit plus->clicked();
    EXPECT_EQ(raised, std::vector<std::string>{"btn_plus"});  // and not again on it
    emit seven->pressed();
    emit seven->released();
    emit seven->clicked();
    // The digit lands in the edit that was given the focus, not in the pad.
    EXPECT_EQ(qty->text(), "7");
    app().reset();
    presenter.reset();
}

using qx::ui::test::stroke;
using qx::ui::test::typed;

// A goods card typed into key by key on screen, as a person fills it in:
// the name field holds a text when it is entered, the price takes digits
// only, the date its mask, and Enter moves on.
TEST(CardOnScreen, TypingIntoACardKeyByKey) {
    app().reset();
    LoadCommonBitmaps();
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto* form = app().createForm<TFormKart>("frmGoodsCard");
    form->setCaption("Карточка товара");
    form->setBounds(0, 0, 440, 170);
    caption(form, "Код", 12);
    auto* code = form->add<TcsTextEdit>("edCode");
    code->setBounds(150, 12, 100, 22);
    code->setText("1001");
    caption(form, "Наименование", 42);
    auto* name = form->add<TcsTextEdit>("edName");
    name->setBounds(150, 42, 270, 22);
    name->setText("Сметана 20%");
    caption(form, "Цена", 72);
    auto* price = form->add<TEditNumber>("edPrice");
    price->setLeft(150);
    price->setTop(72);
    price->SetDecimalCount(2);
    caption(form, "Дата прихода", 102);
    auto* date = form->add<TEditDate>("edDate");
    date->setBounds(150, 102, 100, 22);
    auto* ok = form->add<TBtnOk>("BtnOk1");
    ok->setBounds(330, 130, 90, 28);
    form->OkButton = ok;
    form->show();
    // Typing starts from the code field, so the first Tab is what enters the name field and
    // selects its old text.
    code->setFocus();

    // A stroke pairs the Qt key with the program's own key code for it.
    auto enter = stroke(Qt::Key_Return, vk::Return);
    // The strokes form one run. Tab goes to the name, whose old text is replaced, and Enter goes
    // on to the price. There "89ab,9" loses its letters and the comma is taken as the decimal
    // sign, which gives 89.9. Enter then goes to the date, where the mask puts the dots into the
    // eight digits: 15032024 becomes 15.03.2024.
    qx::ui::test::strokeOnScreen(*presenter, *form,
                                 std::vector{stroke(Qt::Key_Tab, vk::Tab)} + typed("Кефир 2,5%") + enter +
                                     typed("89ab,9") + enter + typed("15032024"));
    EXPECT_EQ(name->text(), "Кефир 2,5%");
    EXPECT_EQ(price->GetValue(), 89.9);
    EXPECT_EQ(date->text(), "15.03.2024");
    EXPECT_EQ(date->GetDate(), ::Variant(TDateTime::fromDate(2024, 3, 15)));
    auto* le = qobject_cast<QLineEdit*>(presenter->widgetOf(*name));
    ASSERT_TRUE(le);
    // The control and its widget hold the text separately, so both are compared.
    EXPECT_EQ(le->text(), QString("Кефир 2,5%"));

    // Back in the name field: entered again it is selected whole, typing replaces it.
    name->setFocus();
    qx::ui::test::strokeOnScreen(*presenter, *form, typed("Кефир"));
    EXPECT_EQ(name->text(), "Кефир");
    QPixmap shot = presenter->grab(*form);
    std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "ui_base_card_typed.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));

    app().reset();
    presenter.reset();
}

// A hook that handles Tab keeps the focus, and the key still reaches the
// form's key handler and the field, on screen as without it.
TEST(CardOnScreen, ADialogKeyHookLetsTheKeyGoOn) {
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto* form = app().createForm<TFormKart>("frmHook");
    auto* first = form->add<TcsTextEdit>("edFirst");
    first->setBounds(10, 10, 100, 22);
    auto* second = form->add<TcsTextEdit>("edSecond");
    second->setBounds(10, 40, 100, 22);
    // Returning true tells the form that the key was handled, here for Tab alone; other keys take
    // their usual way.
    form->OnDialogKey = [](Component*, KeyCode k, ShiftState) { return k == vk::Tab; };
    int formSaw = 0, fieldSaw = 0;
    // The comparison adds 1 for a Tab and 0 for another key, so the counter also shows a Tab
    // delivered twice.
    form->OnKeyDown = [&](Component*, KeyCode& k, ShiftState) { formSaw += k == vk::Tab; };
    first->OnKeyDown = [&](Component*, KeyCode& k, ShiftState) { fieldSaw += k == vk::Tab; };
    form->show();
    first->setFocus();
    qx::ui::test::strokeOnScreen(*presenter, *form, {stroke(Qt::Key_Tab, vk::Tab)});
    // Without the hook, Tab would have moved the focus on to the second field.
    EXPECT_EQ(form->activeControl(), first);
    EXPECT_EQ(formSaw, 1);
    EXPECT_EQ(fieldSaw, 1);
    app().reset();
    presenter.reset();
}

} // namespace
