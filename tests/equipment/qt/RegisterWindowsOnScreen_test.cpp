// The register windows on screen through the Qt presenter (offscreen
// platform): an amount typed key by key into the cash prompt and into the
// administrator window, where the keypad's "00" multiplies it.

#include "equipment/FelixControl.h"
#include "equipment/RstKKMMenu.h"

#include "platform/ui/Application.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/VirtualNumKeyboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

// Turns an amount into key strokes. Text may hold only digits and '.', because any other character
// would give a wrong key from c - '0'. For '5' the result is Qt::Key_5, the code '5' and the text
// "5".
std::vector<KeyStroke> registerDigits(const std::string& Text) {
    std::vector<KeyStroke> keys;
    for (char c : Text) {
        if (c == '.')
            keys.push_back(stroke(Qt::Key_Period, vk::Decimal, Qt::NoModifier, QStringLiteral(".")));
        else
            keys.push_back(stroke(static_cast<Qt::Key>(Qt::Key_0 + (c - '0')), static_cast<KeyCode>(c), Qt::NoModifier,
                                  QString(QChar(c))));
    }
    return keys;
}

// Types "-150.25" and expects 150.25: the minus has to be dropped without spoiling the digits
// after it.
TEST(RegisterWindowsOnScreen, TheCashierTypesAnAmount) {
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto* f = app().createForm<TfrmCashSumm>("frmCashSumm");
    f->show();
    ASSERT_TRUE(presenter->widgetOf(*f));
    f->edSumm->setFocus();
    auto keys = registerDigits("150.25");
    // No minus in an amount of cash.
    keys.insert(keys.begin(), stroke(Qt::Key_Minus, vk::Subtract, Qt::NoModifier, QStringLiteral("-")));
    strokeOnScreen(*presenter, *f, keys);
    EXPECT_EQ(f->edSumm->GetCurrencyValue(), *Currency::parse("150.25"));
    // Plain Enter is not what is tested here: the prompt is confirmed with Ctrl held down.
    strokeOnScreen(*presenter, *f, {stroke(Qt::Key_Return, vk::Return, Qt::ControlModifier)});
    EXPECT_EQ(f->modalResult(), mr::Ok);
    app().reset();
    presenter.reset();
}

TEST(RegisterWindowsOnScreen, TheReportsWindowShowsItsButtons) {
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    // An empty set of devices is enough to show the window, so no register or simulator is set up.
    auto f = makeForm<TfrmFelixControl>(nullptr, TRegisterWindowDevices{});
    f->show();
    ASSERT_TRUE(presenter->widgetOf(*f));
    const QPixmap shot = presenter->grab(*f);
    ASSERT_FALSE(shot.isNull());
    // save() returns false when the file cannot be written, so a missing or read-only picture
    // folder fails the test too.
    EXPECT_TRUE(shot.save(QString::fromStdString(
        (std::filesystem::path(QX_SCREENSHOT_DIR) / "register_reports.png").string()), "PNG"));
    f.reset();
    app().reset();
    presenter.reset();
}

// Goes from typed keys to keypad buttons on one field, so each expected value builds on the one
// before: 12.5, 1250, 1249.
TEST(RegisterWindowsOnScreen, TheKeypadDoubleZeroOnATypedAmount) {
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto* f = app().createForm<TfrmRstKKMMenu>("frmRstKKMMenu");
    f->show();
    ASSERT_TRUE(presenter->widgetOf(*f));
    f->edSumma->setFocus();
    strokeOnScreen(*presenter, *f, registerDigits("12.5"));
    EXPECT_EQ(f->edSumma->GetCurrencyValue(), *Currency::parse("12.5"));
    // "00" multiplies the value by 100: 12.5 becomes 1250. Adding two zeros to the text "12.5"
    // would have left the amount as it was.
    f->NumKeyBoard->btn_00->click();
    EXPECT_EQ(f->edSumma->GetCurrencyValue(), Currency(1250));
    // The minus button acts on mouse down, so its handler is called directly with the button as
    // sender. It takes one off the amount, 1250 to 1249, and does not change the sign.
    f->NumKeyBoard->btn_minus->OnMouseDown(f->NumKeyBoard->btn_minus);
    EXPECT_EQ(f->edSumma->GetCurrencyValue(), Currency(1249));
    const QPixmap shot = presenter->grab(*f);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString::fromStdString(
        (std::filesystem::path(QX_SCREENSHOT_DIR) / "register_admin.png").string()), "PNG"));
    app().reset();
    presenter.reset();
}

} // namespace
