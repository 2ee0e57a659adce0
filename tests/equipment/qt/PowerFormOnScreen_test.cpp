// The power-relay controller's window on screen (offscreen platform): the
// access code typed key by key is written to the controller only when it
// fits its eight characters.

#include "core/data/csDialog.h"
#include "equipment/csScaner.h"
#include "equipment/qxPowerForm.h"
#include "platform/devices/PowerRelay.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "support/PtyPeer.h"

#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qx::ui;
namespace pwr = qx::devices::pwr;

namespace {

// Builds a binary string from byte values. Zero bytes are kept, which a plain C string would lose:
// {7, 0} gives two characters, not one.
std::string powerScreenBytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

// The peer plays the controller at the other end of a pseudo-terminal. Its script fixes which
// frames the window may send and in what order: the read on opening, the switching of the picked
// cells, then one setup sequence.
TEST(PowerFormOnScreen, TheAccessCodeTypedOnScreenIsWrittenWhenItFits) {
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    // The same empty reply with code 0 answers every command except the channel read, whose reply
    // carries a byte of data.
    const std::string ok = pwr::frame(0, {});
    qx::test::PtyPeer peer;
    peer.expect(pwr::frame(pwr::ReadChannels, {})).answer(pwr::frame(0, powerScreenBytes({0x00})));
    // The block of cells 2, 3 and 4 goes out as its first index, 2, and a mask with one bit for
    // each cell in it: three cells give binary 111, which is 0x07.
    peer.expect(pwr::frame(pwr::ChannelsOn, powerScreenBytes({2, 0x07}))).answer(ok);
    peer.expect(pwr::frame(pwr::BeginSetup, {})).answer(ok);
    peer.expect(pwr::frame(pwr::WriteInterface, powerScreenBytes({7, 0}))).answer(ok);
    // The last eight bytes are the access code "42": its digits as the numbers 4 and 2, not as
    // characters, then zeros up to the full eight.
    peer.expect(pwr::frame(pwr::WriteConfig, powerScreenBytes({0, 50, 4, 2, 0, 0, 0, 0, 0, 0}))).answer(ok);
    peer.expect(pwr::frame(pwr::EndSetup, {})).answer(ok);
    // The script has to be complete and running before btnOpen is clicked, since opening the port
    // already sends the first frame.
    peer.start();
    std::vector<std::string> boxes;
    MessageHandler saved = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        return DefaultAnswer(r);
    });

    // The section's opener: a new window, modeless.
    TcsEquipment::ShowPowerForm();
    TqxPowerForm* form = nullptr;
    // ShowPowerForm hands back no pointer here, so the window is found among the application's
    // forms by its type.
    for (Form* f : app().forms())
        if (auto* p = dynamic_cast<TqxPowerForm*>(f)) form = p;
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->visible());
    // The port list is replaced by the peer's device, so the window opens the pseudo-terminal and
    // no real port.
    form->cbPort->setItems({peer.device()});
    form->cbPort->setItemIndex(0);
    qobject_cast<QPushButton*>(presenter->widgetOf(*form->btnOpen))->click();
    ASSERT_TRUE(form->PagesShown());
    // A block of cells picked with the mouse, switched on from the popup.
    ASSERT_EQ(form->Cells.size(), 8u);
    test::click(presenter->widgetOf(*form->Cells[2]), QPoint(5, 5));
    // Shift extends the selection from cell 2 to cell 4, taking in cell 3, which was never
    // clicked.
    test::click(presenter->widgetOf(*form->Cells[4]), QPoint(5, 5), Qt::ShiftModifier);
    EXPECT_EQ(form->SelectedChannels(), (std::vector<int>{2, 3, 4}));
    form->itemOn->click();
    form->pcMain->setActivePage(form->tsParams);

    form->edCode->setFocus();
    // Nine characters are one too many. The field accepts them, and the refusal comes only on
    // btnSetParam, before any setup frame is sent.
    test::strokeOnScreen(*presenter, *form, test::typed(QString::fromUtf8("123456789")));
    EXPECT_EQ(form->edCode->text(), "123456789");
    qobject_cast<QPushButton*>(presenter->widgetOf(*form->btnSetParam))->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Ошибка в строке кода доступа!"});

    form->edCode->setText("");
    form->edCode->setFocus();
    test::strokeOnScreen(*presenter, *form, test::typed(QString::fromUtf8("42")));
    qobject_cast<QPushButton*>(presenter->widgetOf(*form->btnSetParam))->click();
    // Still the one box from the refused code, so the second attempt raised no message.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(peer.finish(5000)) << peer.failure();
    EXPECT_FALSE(form->PagesShown());
    SetMessageHandler(saved);
    // Closing frees the window; the port went with the parameters already.
    form->close();
    // Lets the work left by close() run before the application is reset; form must not be used
    // from here on.
    app().processMessages();
    app().reset();
    presenter.reset();
}

} // namespace
