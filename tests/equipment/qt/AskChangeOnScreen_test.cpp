// The payment dialog on screen through the Qt presenter (offscreen
// platform): an amount typed key by key into the first kind, the last kind
// taking up the rest when the field is left, Ctrl+Enter confirming.

#include "equipment/FrmAskChange.h"

#include "platform/ui/Application.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "ui/base/EditCtrl.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

// The model is filled first, PrepareToPay then builds the fields from it, and only after that is
// the form shown and typed into. With 985 to pay, 600 typed as cash leaves 385 for the card.
TEST(AskChangeOnScreen, TheCashierTypesTheCashAndTheCardTakesTheRest) {
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto* f = app().createForm<TfrmAskChange>("frmAskChange");
    TAskChangeModel& m = f->Model;
    TAskChangeKind cash;
    cash.Id = 1;
    cash.Name = "Наличные";
    cash.ShortName = "Нал";
    cash.Cash = true;
    TAskChangeKind card;
    card.Id = 2;
    card.Name = "Карта";
    card.ShortName = "Карта";
    card.KindOfPayKKM = 1;
    m.Kinds = {cash, card};
    m.SummaCheck = *Currency::parse("985.00");
    m.KindCheck = 1;
    f->PrepareToPay();
    f->show();
    ASSERT_TRUE(presenter->widgetOf(*f));
    EXPECT_EQ(f->caption(), "Оплата (продажа)");
    f->Field(0)->setFocus();
    ASSERT_EQ(f->activeControl(), f->Field(0));
    // Eight Backspaces go ahead of the digits, so that the typed amount does not join on to text
    // the field may already hold.
    std::vector<KeyStroke> keys(8, stroke(Qt::Key_Backspace, vk::Back));
    // Each digit needs both a Qt key and a key code: '6' gives Qt::Key_0 + 6 and the code '6'.
    for (const char* digit : {"6", "0", "0"})
        keys.push_back(stroke(static_cast<Qt::Key>(Qt::Key_0 + (digit[0] - '0')), static_cast<KeyCode>('0' + (digit[0] - '0')),
                              Qt::NoModifier, QString::fromLatin1(digit)));
    // Tab takes the focus out of the first field; without it the second field would not yet have
    // been given 985 - 600 = 385.
    keys.push_back(stroke(Qt::Key_Tab, vk::Tab));
    strokeOnScreen(*presenter, *f, keys);
    EXPECT_EQ(f->Field(0)->GetCurrencyValue(), Currency(600));
    EXPECT_EQ(f->Field(1)->GetCurrencyValue(), Currency(385));
    EXPECT_EQ(f->lblPay->caption(), "985 р.00 к.");
    strokeOnScreen(*presenter, *f, {stroke(Qt::Key_Return, vk::Return, Qt::ControlModifier)});
    EXPECT_EQ(f->modalResult(), mr::Ok);
    // The card's entry starts with its Id 2 and its KindOfPayKKM 1, and carries the 385 it took
    // up, although nobody typed into its field.
    EXPECT_EQ(m.PayListResult, (std::vector<std::string>{"1,0=600.00,600.00", "2,1=385.00,385.00"}));
    app().reset();
    presenter.reset();
}

} // namespace
