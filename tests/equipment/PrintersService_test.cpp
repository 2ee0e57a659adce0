// The receipt printer service: port search, logo pictures and a network
// printer's new address, against pty and loopback peers.

#include "equipment/PrintersService.h"

#include "core/data/csDialog.h"
#include "equipment/CitizenPrinterLogoUpload.h"
#include "equipment/NetPrinter.h"
#include "equipment/PrintServerSwitch.h"
#include "platform/devices/qxCitizenPrinter.h"
#include "platform/image/Picture.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "support/FakeSerialPort.h"
#include "support/LoopbackPeer.h"
#include "support/PopupClick.h"
#include "support/PtyPeer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using qx::devices::SerialLine;
using qx::devices::SerialSettings;
using qx::devices::TqxCitizenPrinter;
using qx::image::Picture;

namespace {

// In ESC/POS this is GS a with all eight bits set, which turns on automatic status back. The
// search test expects it right after the bell, and ServiceFakeLine::written() uses its length to
// cut off what opening a port has written.
const std::string kServiceAsb("\x1d\x61\xff", 3);
const std::string kServiceBell("\x1b\x1e", 2);
// The explicit length 4 matters here: built from the literal alone, the string would stop at the
// first zero byte and hold just \x10. This is the answer a pty peer gives when it plays a printer
// that is ready.
const std::string kServiceReady("\x10\x00\x00\x00", 4);

// Boxes shown while a test runs, as "caption: text", answered with Ok.
struct ServiceBoxes {
    // The handler is global and keeps this object's address, so a ServiceBoxes has to stay where
    // it was built and must outlive the boxes shown during the test. Returning 1 also answers the
    // yes-or-no questions with consent, which the address change test relies on.
    ServiceBoxes() {
        previous = SetMessageHandler([this](const MessageRequest& r) {
            shown.push_back(r.caption + ": " + r.text);
            return 1;
        });
    }
    // Puts back the handler that was there before, so that a box shown by a later test does not
    // reach a destroyed object.
    ~ServiceBoxes() { SetMessageHandler(previous); }
    std::vector<std::string> shown;
    MessageHandler previous;
};

// A driver on a fake line, for the bytes of picture operations.
struct ServiceFakeLine {
    // The opener hands the port's ownership to its caller and keeps just a plain pointer in line.
    // That pointer is for reading what was written and is good only as long as the port itself
    // lives.
    explicit ServiceFakeLine(TqxCitizenPrinter& p) {
        p.SetPortOpener([this](const std::string& name, const SerialSettings&) {
            auto port = std::make_unique<qx::test::FakeSerialPort>(name);
            line = port.get();
            return std::unique_ptr<SerialLine>(std::move(port));
        });
        // Opening at once gives line its value before a test calls written(). The name COM1 only
        // labels the fake port, no device is touched.
        p.OpenComPort("COM1");
    }
    // What was written after the port's opening.
    std::string written() const { return line->written().substr(kServiceAsb.size()); }
    qx::test::FakeSerialPort* line = nullptr;
};

Picture serviceWhitePicture(int width, int height) { return Picture::filled(width, height, 0xFFFFFFFFu); }

// Clears the first three bytes of the pixel and leaves the fourth as it was. The coordinates must
// lie inside the picture, nothing is checked here.
void serviceBlacken(Picture& p, int x, int y) {
    uint8_t* px = p.pixel(x, y);
    px[0] = px[1] = px[2] = 0;
}

TEST(PrintersService, APictureIsCutToWholeBytesAndPreviewedRowByRow) {
    Picture p = serviceWhitePicture(203, 2);
    // The pixels sit on the edges that matter: 0 and 8 open a byte, 199 is the last one kept, and
    // 200 and 202 lie in the part that is cut off and must leave no trace.
    for (int x : {0, 8, 199, 200, 202}) serviceBlacken(p, x, 0);
    serviceBlacken(p, 1, 1);
    const Picture cut = CutLogoToByteWidth(p);
    // 203 pixels hold 25 whole bytes, so the width falls to 25 * 8 = 200 and the three odd columns
    // are dropped.
    ASSERT_EQ(cut.width, 200);
    std::string row0(25, '\0'), row1(25, '\0');
    // The leftmost pixel is the highest bit of its byte. So x = 0 gives 0x80 in byte 0 and x = 8
    // gives 0x80 in byte 1, while x = 199 = 24 * 8 + 7 gives the lowest bit of byte 24.
    row0[0] = '\x80';
    row0[1] = '\x80';
    row0[24] = '\x01';
    row1[0] = '\x40';
    const auto writes = LogoPreviewWrites(cut);
    ASSERT_EQ(writes.size(), 5u);
    EXPECT_EQ(writes[0], "\n");
    // GS v 0 with the sizes low byte first: 0x19 = 25 bytes in a row and 2 rows. The rows follow
    // as writes of their own, between two line feeds.
    EXPECT_EQ(writes[1], std::string("\x1d\x76\x30\x00\x19\x00\x02\x00", 8));
    EXPECT_EQ(writes[2], row0);
    EXPECT_EQ(writes[3], row1);
    EXPECT_EQ(writes[4], "\n");
}

TEST(PrintersService, TheLogoWindowOpensAFileUploadsTheLeadingPicturesAndPrintsFromMemory) {
    qx::test::TempDir dir;
    Picture p = serviceWhitePicture(203, 16);
    serviceBlacken(p, 0, 0);
    // Row 9 lies in the second group of eight rows, so the upload below has to set a bit in the
    // second byte of the column.
    serviceBlacken(p, 0, 9);
    {
        std::ofstream f(dir / "logo.png", std::ios::binary);
        f << qx::image::encodePicture(p, qx::image::ImageFormat::Png);
    }
    ServiceBoxes boxes;
    TqxCitizenPrinter printer;
    ServiceFakeLine line(printer);
    auto w = qx::ui::makeForm<TfqxCitizenPrinterLogoUpload>(printer);
    EXPECT_EQ(w->StatusBar1->panels()[0].text, "Нет");
    // With no picture loaded the button must stop at a message. The full comparison of the written
    // bytes further down also proves that nothing went out here.
    w->btnUpload->click();
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"Нечего загружать: Задайте изображение"});
    // A page shows up only once the page before it has a picture: page 2 is hidden now, appears
    // after the first load, and page 3 stays hidden until page 2 is filled.
    EXPECT_FALSE(w->cxPageControl1->pages()[1]->tabVisible());
    ASSERT_TRUE(w->LoadPicture((dir / "logo.png").string()));
    EXPECT_EQ(w->StatusBar1->panels()[0].text, "200 x 16");
    EXPECT_TRUE(w->cxPageControl1->pages()[1]->tabVisible());
    EXPECT_FALSE(w->cxPageControl1->pages()[2]->tabVisible());
    // Page 3 cannot be reached past an empty page 2; a picture put there
    // by hand is not uploaded either.
    w->cxPageControl1->setActivePageIndex(2);
    EXPECT_EQ(w->ActiveIndex(), 0);
    // Written straight into the array, past LoadPicture, to leave a gap at index 1. Upload takes
    // the unbroken run from the start, so the count byte expected below is 1 and not 2.
    w->Pictures[2] = serviceWhitePicture(8, 8);
    w->btnUpload->click();
    // FS q, one picture, then width and height in units of eight dots, low byte first: 0x19 = 25
    // gives 200 dots and 2 gives 16. The data that follows goes column by column, 2 bytes for each
    // of the 200 columns.
    std::string expected("\n\x1c\x71\x01\x19\x00\x02\x00", 8);
    // Row 0 is the top bit of the first byte, 0x80. Row 9 is the second bit from the top of the
    // second byte, 0x40.
    expected += std::string("\x80\x40", 2);  // the first column: rows 0 and 9
    expected += std::string(199 * 2, '\0');
    expected += "\n";
    EXPECT_EQ(line.written(), expected);
    EXPECT_EQ(w->pb->position(), w->pb->max());
    EXPECT_TRUE(w->btnUpload->enabled());

    // Remembers how much the upload has written, so that the comparison below sees the print
    // commands alone.
    const size_t before = line.line->written().size();
    w->btnPrint->click();
    std::string print;
    // FS p with numbers 1 to 5, although one picture was uploaded: printing goes by the numbers
    // and not by what the window holds. The lengths are given because the mode byte after the
    // number is zero.
    for (char i = 1; i <= 5; ++i) print += std::string("\n\x1c\x70", 3) + i + std::string("\0\n", 2);
    EXPECT_EQ(line.line->written().substr(before), print);
}

TEST(PrintersService, TheNetworkCommandsCarryTheCodeAndTheAddress) {
    const auto address = ParseNetPrinterAddress("192.168.0.77");
    // The command is 7 bytes, followed by the address as four raw bytes in the order it is read:
    // c0 a8 00 4d is 192.168.0.77.
    EXPECT_EQ(NetPrinterSetAddressCommand(&address), std::string("\x1f\x1b\x1f\x91\x00\x49\x50\xc0\xa8\x00\x4d", 11));
    // A null address gives the bare 7 bytes. The window sends this form as well, after the one
    // with the address, as the next test shows.
    EXPECT_EQ(NetPrinterSetAddressCommand(nullptr), std::string("\x1f\x1b\x1f\x91\x00\x49\x50", 7));
    EXPECT_EQ(NetPrinterServiceModeCommand("p7Lq2Xv9Rt4Wm8Ns"),
              std::string("\x1f\x1b\x1f\x03\x04\x05\x06\x10", 8) + "p7Lq2Xv9Rt4Wm8Ns");
    // Too few parts, a part above 255, too many parts, letters, an empty part and an empty text.
    // The parser has to throw for them, since its result goes to the printer as raw bytes.
    for (const char* bad : {"192.168.0", "192.168.0.256", "1.2.3.4.5", "a.b.c.d", "1..2.3", ""})
        EXPECT_THROW(ParseNetPrinterAddress(bad), std::invalid_argument) << bad;
}

TEST(PrintersService, ANewAddressIsConfirmedSentAndCheckedThere) {
    qx::test::LoopbackPeer peer;
    const std::string code = "0123456789abcdef";
    // The old and the new address are both the loopback one. The check after the change then
    // reaches the same peer that received the commands.
    const auto address = ParseNetPrinterAddress("127.0.0.1");
    // The order is part of the contract: service mode with the code first, then the new address,
    // then the bare command.
    peer.expect(NetPrinterServiceModeCommand(code) + NetPrinterSetAddressCommand(&address) +
                NetPrinterSetAddressCommand(nullptr));
    peer.start();
    ServiceBoxes boxes;
    TqxCitizenPrinter printer;
    // The window takes the port from the printer object, so setting it here leads its connections
    // to the peer.
    printer.NetPort = peer.port();
    auto w = qx::ui::makeForm<TfNetPrinter>(printer, code);
    // Replaces the wait between the steps, so the test does not spend real time on it.
    w->Pause = [](int) {};
    // The spaces are there on purpose. The boxes below show the address without them, so the
    // window trims what was typed.
    w->textEthernetHost->setText(" 127.0.0.1 ");
    EXPECT_TRUE(w->cxButton1Click());
    w->textNewIp->setText("127.0.0.1");
    EXPECT_TRUE(w->cxButton2Click());
    EXPECT_TRUE(peer.finish());
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{"Внимание!: Соединение установлено",
                                                     "Внимание!: Сменить сетевой адрес принтера 127.0.0.1 на 127.0.0.1?",
                                                     "Внимание!: Принтер отвечает по адресу 127.0.0.1"}));
}

TEST(PrintersService, SearchFindsTheAnsweringPortAndACancelKeepsTheResults) {
    qx::test::PtyPeer answering, silent;
    // One round is a bell, the status request and the ready answer. Two rounds are prepared
    // because the port will be tried at two baud rates.
    for (int i = 0; i < 2; ++i) answering.expect(kServiceBell).expect(kServiceAsb).answer(kServiceReady);
    answering.start();
    silent.start();
    ServiceBoxes boxes;
    auto w = qx::ui::makeForm<TfrmPrintersService>();
    w->SetPorts({{answering.device(), answering.device()}, {silent.device(), silent.device()}});
    // The list may start with rates already ticked, and an extra one would add tries that the peer
    // has no script for.
    for (int i = 0; i < int(w->clbBaudRate->items().size()); ++i) w->clbBaudRate->setSelected(i, false);
    w->clbBaudRate->setSelected(6, true);  // 9600
    w->clbBaudRate->setSelected(8, true);  // 19200
    std::vector<std::string> tries;
    // The search calls this hook once for a try, after it has put the port and the rate into the
    // label. Collecting the label text therefore records the order of the tries.
    w->ProcessMessages = [&] { tries.push_back(w->cxLabel1->caption()); };
    w->bSearch->click();
    EXPECT_TRUE(answering.finish()) << answering.failure();
    // Ports are the outer loop and rates the inner one: both rates on the first port, then both on
    // the second.
    EXPECT_EQ(tries, (std::vector<std::string>{answering.device() + "  :  9600", answering.device() + "  :  19200",
                                               silent.device() + "  :  9600", silent.device() + "  :  19200"}));
    EXPECT_EQ(w->lbPrinterOK->items(), (std::vector<std::string>{"OK", ""}));
    // The port answered at 9600 and at 19200, and the later success is the one that stays in the
    // list. The silent port keeps empty cells, so the columns stay in line with the list of ports.
    EXPECT_EQ(w->lbCOMBaudRate->items(), (std::vector<std::string>{"19200", ""}));
    EXPECT_EQ(w->lbCOMList->itemIndex(), 0);
    EXPECT_EQ(w->cxLabel1->caption(), "Готово");
    EXPECT_FALSE(w->bCancel->enabled());

    // Once more, cancelled before the silent port's first try.
    qx::test::PtyPeer again;
    again.expect(kServiceBell).expect(kServiceAsb).answer(kServiceReady);
    again.start();
    w->SetPorts({{again.device(), again.device()}, {silent.device(), silent.device()}});
    w->clbBaudRate->setSelected(8, false);
    tries.clear();
    w->ProcessMessages = [&] {
        tries.push_back(w->cxLabel1->caption());
        // With one rate left ticked, the first entry is the answering port and the second is the
        // silent one. Cancelling at size 2 thus stops the search after one port is finished and
        // before the other is tried.
        if (tries.size() == 2) w->bCancel->click();
    };
    w->bSearch->click();
    EXPECT_EQ(tries.size(), 2u);
    // What was found before the cancel stays in the lists, and the port that was not reached has
    // empty cells.
    EXPECT_EQ(w->lbPrinterOK->items(), (std::vector<std::string>{"OK", ""}));
    EXPECT_EQ(w->lbCOMBaudRate->items(), (std::vector<std::string>{"9600", ""}));
    EXPECT_EQ(w->cxLabel1->caption(), "Отменено");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(PrintersService, TheTestOfASilentPortSaysThePrinterIsNotFoundAndTheStatusBoxesFollowTheFlags) {
    qx::test::PtyPeer silent;
    silent.start();
    ServiceBoxes boxes;
    auto w = qx::ui::makeForm<TfrmPrintersService>();
    w->SetPorts({{silent.device(), silent.device()}});
    // The test button needs a chosen port: it is off right after the ports are set and comes on
    // with the selection.
    EXPECT_FALSE(w->bTest->enabled());
    w->lbCOMList->setItemIndex(0);
    EXPECT_TRUE(w->bTest->enabled());
    w->bTest->click();
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"ошибка: Принтер не найден"});
    EXPECT_FALSE(w->btnUploadLogo->enabled());
    // Feeds a status in directly, since the silent port will not send one. Three bits are set,
    // 0x08 in the first byte and 0x04 with 0x08 in the third, and three boxes are ticked below: 1,
    // 10 and 11.
    w->Printer().ApplySerialStatus(std::string("\x08\x00\x0c\x00", 4));
    w->ShowStatus();
    std::vector<bool> ticked;
    for (auto* box : w->StatusBoxes) ticked.push_back(box->checked());
    EXPECT_EQ(ticked, (std::vector<bool>{false, true, false, false, false, false, false, false, false, false, true, true}));
    EXPECT_EQ(w->StatusBoxes[1]->caption(), "Нет связи");
    // A position without a visible box still has its place in StatusBoxes, so the indexes of the
    // boxes after it do not shift.
    EXPECT_FALSE(w->StatusBoxes[9]->visible());
}

TEST(PrintersService, TheSectionsWindowSwitchesThePrintServerOffUntilItCloses) {
    std::vector<bool> switched;
    // The hook keeps a reference to the local vector, which is why the last line of the test takes
    // it out again.
    SetPrintServerSwitch([&](bool off) { switched.push_back(off); });
    ShowPrintersService();
    auto* w = qx::ui::app().findForm("frmPrintersService");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->visible());
    EXPECT_TRUE(PrintServerDisabled());
    // Opening it again replaces the open one.
    ShowPrintersService();
    // Looked up anew, because the pointer from before belongs to the window that has just been
    // replaced.
    w = qx::ui::app().findForm("frmPrintersService");
    ASSERT_NE(w, nullptr);
    w->close();
    // The closed form is checked for only after the queued messages have run, and the switch back
    // is checked after that too.
    qx::ui::app().processMessages();
    EXPECT_EQ(qx::ui::app().findForm("frmPrintersService"), nullptr);
    EXPECT_FALSE(PrintServerDisabled());
    // The replaced window switches the server on again before the new one switches it off, hence
    // four entries: off, on for the first window and off, on for the second.
    EXPECT_EQ(switched, (std::vector<bool>{true, false, true, false}));
    SetPrintServerSwitch({});
}

} // namespace

namespace {

// The pages' popup: "Очистить" for a loaded picture past the first, the
// preview for any loaded one; clearing a picture hides the page after it.
TEST(PrintersService, ThePagesPopupClearsALaterPictureOnly) {
    qx::test::TempDir dir;
    {
        std::ofstream f(dir / "logo.png", std::ios::binary);
        f << qx::image::encodePicture(serviceWhitePicture(16, 8), qx::image::ImageFormat::Png);
    }
    const std::string file = (dir / "logo.png").string();
    TqxCitizenPrinter printer;
    ServiceFakeLine line(printer);
    auto w = qx::ui::makeForm<TfqxCitizenPrinterLogoUpload>(printer);
    // Opens the popup with a hook that looks at the items at the moment they would be shown. An
    // item that is missing, hidden or disabled gives the same answer, false.
    auto shown = [&](const char* Caption) {
        bool enabled = false;
        w->PopupMenu1->showHook = [&](qx::ui::PopupMenu& m, int, int) {
            for (qx::ui::MenuItem* item : m.items().items())
                if (item->caption() == Caption) enabled = item->visible() && item->enabled();
        };
        w->PopupMenu1->popup(10, 10);
        // The hook refers to locals of this call, so it must be gone before the lambda returns.
        w->PopupMenu1->showHook = nullptr;
        return enabled;
    };
    EXPECT_FALSE(shown("Предпросмотр на принтере"));
    EXPECT_FALSE(shown("Очистить"));
    ASSERT_TRUE(w->LoadPicture(file));
    EXPECT_TRUE(shown("Предпросмотр на принтере"));
    // The first page has a picture and still offers no clearing, while the preview is offered for
    // it.
    EXPECT_FALSE(shown("Очистить"));
    w->cxPageControl1->setActivePageIndex(1);
    ASSERT_TRUE(w->LoadPicture(file));
    ASSERT_TRUE(w->cxPageControl1->pages()[2]->tabVisible());
    EXPECT_TRUE(shown("Очистить"));
    EXPECT_TRUE(qx::ui::test::clickPopupItem(*w->PopupMenu1,
                                             [](const qx::ui::MenuItem& i) { return i.caption() == "Очистить"; }));
    EXPECT_TRUE(w->Pictures[1].empty());
    EXPECT_FALSE(w->cxPageControl1->pages()[2]->tabVisible());
    // The second page is still the active one, so the status bar now describes its empty picture.
    EXPECT_EQ(w->StatusBar1->panels()[0].text, "Нет");
}

} // namespace
