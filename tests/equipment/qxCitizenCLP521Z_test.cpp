// The CLP-521Z label printer: the ZPL text of a label, the rendered
// patterns, the port search against pty printers and the device's port.

#include "equipment/qxCitizenCLP521Z.h"

#include "core/data/csDialog.h"
#include "equipment/CitizenCLP521ZSearch.h"
#include "equipment/LabelPatternCLP521Z.h"
#include "equipment/csLabelPrinter.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ListControls.h"
#include "support/FakeSerialPort.h"
#include "support/PtyPeer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

using qx::devices::DeviceError;
using qx::devices::SerialLine;
using qx::devices::SerialSettings;
using qx::test::FakeSerialPort;

namespace {

// A driver writing to a fake line, for the bytes of labels.
struct ZplFakeLine {
    // The opener lambda holds a pointer to this object, so the fixture must neither move nor die
    // while the driver may still open its port.
    explicit ZplFakeLine(TqxCitizenCLP521Z& p) {
        p.SetPortOpener([this](const std::string& name, const SerialSettings& s) {
            auto port = std::make_unique<FakeSerialPort>(name);
            port->configure(s);
            // Ownership of the port passes to the driver on return. The pointer kept here is
            // borrowed and is good just as long as the driver keeps that port.
            line = port.get();
            ++opens;
            return std::unique_ptr<SerialLine>(std::move(port));
        });
    }
    // Stays null until the driver asks for its port, so a test can tell a label refused early from
    // one that reached the line.
    FakeSerialPort* line = nullptr;
    int opens = 0;
};

// A line that tells when it is closed.
struct ZplTrackedLine final : SerialLine {
    // The event list is held by reference and the destructor writes to it, so the list must
    // outlive the line. The test declares it before the device for that reason.
    ZplTrackedLine(std::string n, std::vector<std::string>& e) : name_(std::move(n)), events(e) {}
    // Closing is seen as the destruction of the line object, so the event appears at the moment
    // the owner lets go of it.
    ~ZplTrackedLine() override { events.push_back("close " + name_); }
    const std::string& name() const override { return name_; }
    void configure(const SerialSettings& s) override { settings_ = s; }
    const SerialSettings& settings() const override { return settings_; }
    void setTimeouts(const qx::devices::SerialTimeouts& t) override { timeouts_ = t; }
    const qx::devices::SerialTimeouts& timeouts() const override { return timeouts_; }
    void write(std::string_view) override {}
    std::string read(size_t) override { return {}; }
    size_t bytesWaiting() override { return 0; }
    void purge(bool, bool) override {}
    void setDtr(bool) override {}
    void setRts(bool) override {}
    qx::devices::SerialLineErrors takeLineErrors() override { return {}; }
    std::string name_;
    std::vector<std::string>& events;
    SerialSettings settings_;
    qx::devices::SerialTimeouts timeouts_;
};

// Twenty pixels need three bytes a row, so three rows make the 9 and 3 of the "~DG" header. Row 0
// fills its first byte, pixel 19 falls into the third byte of row 1 and pixel 8 opens the second
// byte of row 2, so a slip in row width or bit order changes the encoded data.
LabelBitmap zplSampleBitmap() {
    LabelBitmap b(20, 3);
    for (int x = 0; x < 8; ++x) b.SetBlack(x, 0);
    b.SetBlack(19, 1);
    b.SetBlack(8, 2);
    return b;
}

TEST(qxCitizenCLP521Z, AFixedBitmapGivesTheGoldenLabel) {
    TqxCitizenCLP521Z p;
    ZplFakeLine fake(p);
    p.AddImage(zplSampleBitmap());
    p.BarCodeText = "460000000000";
    p.Print();
    EXPECT_EQ(fake.line->writes().size(), 1u);  // one write
    EXPECT_EQ(fake.line->settings().baudRate, 115200);
    EXPECT_TRUE(fake.line->settings().xonXoffOut && fake.line->settings().xonXoffIn);
    // The order matters to the printer: the graphic is downloaded with ~DG before the format
    // between ^XA and ^XZ recalls it with ^XG, and ^ID deletes it in a format of its own after the
    // label. The text is compared byte for byte, line ends included.
    EXPECT_EQ(fake.line->written(),
              "~DGR:SGF00001.GRF,9,3,\r\n"
              ":Z64:eNr7zwAEAgwNDAAKQAGQ:5DCD\r\n"
              "^XA\r\n"
              "^FO0,0\r\n^XGR:SGF00001.GRF,1,1^FS\r\n"
              "^FO10,10\r\n"
              "^BY2\r\n"
              "^BEN,100,Y,N\r\n"
              "^FD460000000000\r\n"
              "^FS\r\n"
              "^XZ\r\n"
              "^XA^IDR:SGF00001.GRF^XZ\r\n");
    EXPECT_EQ(StrToHexStr("\x01\xAB", true, false), "01 ab ");
    // Characters that are no hex digits are skipped, even inside a pair: the blank, the dash and
    // the "g" drop out and "1" joins "0" to give 0x10. The length 3 is spelled out because a plain
    // literal would end at the zero byte.
    EXPECT_EQ(HexStrToStr("FF 00-1g0"), std::string("\xFF\x00\x10", 3));
}

TEST(qxCitizenCLP521Z, TheNextLabelTakesANewGraphicAndCopiesAreAskedAboveOne) {
    TqxCitizenCLP521Z p;
    ZplFakeLine fake(p);
    p.AddImage(zplSampleBitmap());
    p.Copies = 1;
    EXPECT_EQ(p.LabelText().find("^PQ"), std::string::npos);
    p.Clear();
    p.AddImage(zplSampleBitmap());
    p.Copies = 3;
    p.BarCodeKind = TqxCitizenCLP521Z::Codabar;
    p.BarCodeText = "A1234B";
    const std::string text = p.LabelText();
    EXPECT_EQ(text.find("SGF00001"), std::string::npos);
    // The number in the graphic's name goes on counting over Clear, so the second label downloads,
    // recalls and deletes SGF00002 and nothing of the first is left in its text.
    EXPECT_NE(text.find("~DGR:SGF00002.GRF,9,3,"), std::string::npos);
    // The letters A and B travel inside the field data, while the start and stop parameters of ^BK
    // stay blank.
    EXPECT_NE(text.find("^BKN,N,100,Y,N,, , \r\n^FDA1234B\r\n"), std::string::npos);
    // The quantity must stand inside the format, before its ^XZ. The deletion of the graphic
    // follows once, after the copies.
    EXPECT_TRUE(text.ends_with("^PQ3,0,0,Y\r\n^XZ\r\n^XA^IDR:SGF00002.GRF^XZ\r\n")) << text;
}

TEST(qxCitizenCLP521Z, Base64LinesBreakAt76ColumnsWithCrLf) {
    const std::string text = MimeBase64(std::string(100, 'x'));
    ASSERT_EQ(text.find("\r\n"), 76u);
    // 100 bytes make 34 groups of three, the last one padded, so 34 * 4 = 136 characters: a line
    // of 76 and one of 60. The two extra characters are the single break between them, and the
    // last line gets none.
    EXPECT_EQ(text.size(), 136u + 2);
    EXPECT_EQ(text.find("\r\n", 77), std::string::npos);
}

TEST(qxCitizenCLP521Z, ABarCodeThatDoesNotFitItsKindRefusesTheLabel) {
    // Kind 0 takes 12 or 13 digits, so 11 digits or a letter among them fail. Kind 1 is tried with
    // letters at both ends and without a leading one, kind 2 with capitals and with small letters.
    struct Case {
        int kind;
        const char* text;
        bool ok;
    } cases[] = {{0, "460000000000", true}, {0, "4600000000008", true}, {0, "46000000000", false}, {0, "46000000000X", false},
                 {1, "A12-34B", true},      {1, "12X", false},           {2, "AB-12 $", true},      {2, "ab", false}};
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(TqxCitizenCLP521Z::CheckBarCode(c.kind, c.text, why), c.ok) << c.text;
        // The reason is filled exactly when the check refuses, so a caller may rely on either the
        // result or the text.
        EXPECT_EQ(why.empty(), c.ok) << c.text;
    }
    TqxCitizenCLP521Z p;
    ZplFakeLine fake(p);
    TPatternCLP521Z label = LabelPattern1();
    label.BarCodeText = "123";
    try {
        PrintLabelPattern(p, label);
        FAIL() << "printed";
    } catch (const DeviceError& e) {
        // The message joins the printing failure to the reason given by the bar code check, with
        // the offending text quoted.
        EXPECT_EQ(std::string(e.what()), "Этикетка не напечатана. Штрихкод EAN-13 \"123\": нужны 12 или 13 цифр");
    }
    EXPECT_EQ(fake.line, nullptr);  // nothing sent
    // The kind is guessed from the trimmed text: 13 digits between blanks are taken for EAN-13.
    // Twelve digits go to Codabar, although the EAN-13 check itself would accept them.
    EXPECT_EQ(LabelBarCodeKind(" 4600000000008 "), TqxCitizenCLP521Z::EAN13);
    EXPECT_EQ(LabelBarCodeKind("460000000000"), TqxCitizenCLP521Z::Codabar);
}

TEST(qxCitizenCLP521Z, ThePanelsCaptionTurnsTheBarCode) {
    struct Case {
        const char* caption;
        const char* line;
    } cases[] = {{"", "^BEN,119,Y,N"}, {"90", "^BER,217,Y,N"}, {"180", "^BEI,119,Y,N"}, {"270", "^BEB,217,Y,N"}};
    for (const Case& c : cases) {
        // The form is copied so that the pattern's own caption stays as it is. The label just
        // points to the copy, which therefore has to live until the printing is done.
        TfLabelPattern form = *LabelPattern1().Form;
        form.BarCodeCaption = c.caption;
        TPatternCLP521Z label = LabelPattern1();
        label.Form = &form;
        label.BarCodeText = "4600000000008";
        // A new driver for each caption starts the graphic numbers again, which is why each case
        // can expect SGF00001.
        TqxCitizenCLP521Z p;
        ZplFakeLine fake(p);
        PrintLabelPattern(p, label);
        const std::string text = fake.line->written();
        EXPECT_NE(text.find("^FO8,100\r\n^BY2\r\n" + std::string(c.line) + "\r\n^FD4600000000008\r\n"), std::string::npos)
            << c.caption;
        // The rendered picture: ceil(387 / 8) bytes a row, 234 rows.
        EXPECT_NE(text.find("~DGR:SGF00001.GRF," + std::to_string(49 * 234) + ",49,"), std::string::npos);
    }
}

TEST(qxCitizenCLP521Z, ALongNameWrapsInsideItsLabelAndNothingPrintsOutsideTheLabels) {
    TPatternCLP521Z label = LabelPattern1();
    label.Texts = {"ООО Покупатель", "Молоко пастеризованное 3,2% жирности в пакете с крышкой, фасовка 0,9 литра",
                   "K-1001", "", "123.45", ""};
    const LabelBitmap b = RenderLabelPattern(label);
    ASSERT_EQ(b.Width, 387);
    ASSERT_EQ(b.Height, 234);
    const auto& f = *label.Form;
    int outside = 0, secondLineOfName = 0;
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x) {
            if (!b.Black(x, y)) continue;
            // A black pixel may lie in any of the labels. The right and bottom edges are
            // exclusive, so a pixel at Left + Width already counts as outside.
            bool inside = false;
            for (const auto& l : f.Labels)
                inside = inside || (x >= l.Left && x < l.Left + l.Width && y >= l.Top && y < l.Top + l.Height);
            if (!inside) ++outside;
            const auto& name = f.Labels[1];
            // Ink 30 rows or more below the top of the name's label is taken as belonging to a
            // wrapped line.
            if (x >= name.Left && x < name.Left + name.Width && y >= name.Top + 30 && y < name.Top + name.Height)
                ++secondLineOfName;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(secondLineOfName, 20);  // the name went on below its first line
}

// The far end of a serial line that answers "~HI" only while the line is
// set to one speed, as a printer listening at that speed would.
class SpeedPrinterPty {
public:
    explicit SpeedPrinterPty(speed_t answersAt) : speed_(answersAt) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(master_);
        ::unlockpt(master_);
        device_ = ::ptsname(master_);
        // The test's own handle on the device end keeps the pty from hanging up when the driver
        // closes its port between tries, and it lets speed() read the line settings.
        slave_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY);
        // The thread starts last, in the constructor's body, because it uses the descriptors
        // opened above and the flag, lock and text declared after it.
        thread_ = std::thread([this] { run(); });
    }
    ~SpeedPrinterPty() {
        // The flag is set first, then the thread is joined, and the descriptors are closed after
        // that, since the thread still polls and reads them until it ends.
        stop_ = true;
        thread_.join();
        ::close(slave_);
        ::close(master_);
    }
    const std::string& device() const { return device_; }
    std::string received() {
        // The thread appends to the text while the test reads it, so a copy is made under the
        // lock.
        std::lock_guard guard(lock_);
        return received_;
    }
    // A pty carries bytes whatever the speed, so a wrong speed has to be noticed by reading the
    // terminal settings that the driver last applied.
    speed_t speed() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return ::cfgetospeed(&t);
    }

private:
    void run() {
        // Gathers bytes over several reads, so a "~HI" that arrives in pieces is still found.
        std::string pending;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            // The short wait lets the loop look at the stop flag again even when nothing arrives.
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) continue;
            {
                std::lock_guard guard(lock_);
                received_.append(buf, size_t(n));
            }
            pending.append(buf, size_t(n));
            if (pending.find("~HI") == std::string::npos) continue;
            pending.clear();
            // A speed of 0 makes a silent peer: it reads and records what comes but does not
            // answer.
            if (speed_ != 0 && speed() == speed_) {
                // The literal is split after \x02 because a hex escape swallows all hex digits
                // that follow, and the "C" of the name is one.
                const std::string answer = "\x02" "CLP-521Z,V1.2,8,2048KB\x03\r\n";
                (void)!::write(master_, answer.data(), answer.size());
            }
        }
    }
    speed_t speed_;
    int master_ = -1, slave_ = -1;
    std::string device_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::string received_;
};

TEST(qxCitizenCLP521Z, TheSearchFindsThePrinterAtItsSpeedOnly) {
    SpeedPrinterPty printer(B115200), silent(0);
    std::vector<std::string> boxes;
    // Each box is recorded and answered with 1, so no window waits for a user and the question
    // about the new speed is taken as agreed.
    const MessageHandler previous = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.caption + ": " + r.text);
        return 1;
    });
    TqxCitizenCLP521Z driver;
    auto w = qx::ui::makeForm<TfCitizenCLP521ZSearch>(driver);
    w->ProcessMessages = {};
    w->SetPorts({printer.device(), silent.device()});
    for (int i = 0; i < int(w->clbBauds->items().size()); ++i) w->clbBauds->setSelected(i, i < 2);  // 9600, 115200
    w->btSearch->click();
    ASSERT_EQ(w->lbFound->items().size(), 2u);
    // The row shows port, speed and answer. The framing bytes 0x02 and 0x03 and the closing line
    // end of the answer are gone.
    EXPECT_EQ(w->lbFound->items()[1], printer.device() + " : 115200   \n\rCLP-521Z,V1.2,8,2048KB");
    EXPECT_EQ(w->lStatus->caption(), "поиск завершен");
    // Choosing a found row copies its speed and port into the two boxes, and the check that
    // follows gets its answer from that printer.
    w->lbFound->setItemIndex(1);
    EXPECT_EQ(w->cbBauds->items()[size_t(w->cbBauds->itemIndex())], "115200");
    EXPECT_EQ(w->cbCOMPorts->items()[size_t(w->cbCOMPorts->itemIndex())], printer.device());
    EXPECT_TRUE(w->bCheckClick());

    // The printer is set to 19200: the port follows and it answers there no more
    // (this printer keeps listening at 115200).
    boxes.clear();
    EXPECT_FALSE(w->ProgramSpeed(19200));
    // ^SC sets the printer's serial line and ^JUS stores the setting. The command has to go out at
    // the old speed, before the port changes over.
    EXPECT_NE(printer.received().find("^XA^SC19200,8,N,1,X,Z^JUS^XZ"), std::string::npos);
    EXPECT_EQ(printer.speed(), speed_t(B19200));
    EXPECT_EQ(driver.BaudRate(), 19200);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Внимание!: Установить принтеру скорость обмена 19200?",
                                               "Внимание!: Принтер не отвечает на скорости 19200"}));
    SetMessageHandler(previous);
}

TEST(qxCitizenCLP521Z, TheDeviceReopensAStrayPortAtItsSpeedAndClosesItBeforeFreeingTheDriver) {
    std::vector<std::string> events;
    TcsLabelPrinter device;
    device.PortOpener = [&events](const std::string& name, const SerialSettings& s) {
        events.push_back("open " + name + " " + std::to_string(s.baudRate));
        return std::unique_ptr<SerialLine>(new ZplTrackedLine(name, events));
    };
    device.Params.Port = "COM4";
    device.Params.BaudRate = 19200;
    device.SetConnected(true);  // not present: nothing
    EXPECT_FALSE(device.GetConnected());
    device.SetPresent(true);
    // The search window left the driver's port open at another speed.
    device.Printer->SetPort("COM7");
    // The driver is set by hand to a port and speed that differ from Params, so the next
    // connection must notice the mismatch and not take an open port as good enough.
    device.Printer->SetBaudRate(9600);
    device.Printer->SetConnected(true);
    device.SetConnected(true);
    EXPECT_TRUE(device.GetConnected());
    device.SetConnected(true);  // connected already: nothing
    device.SetPresent(false);
    EXPECT_EQ(device.Printer, nullptr);
    // One opening of COM4 shows that the repeated connection did nothing. The stray COM7 is closed
    // before COM4 is opened, and COM4 is closed in the course of SetPresent(false).
    EXPECT_EQ(events, (std::vector<std::string>{"open COM7 9600", "close COM7", "open COM4 19200", "close COM4"}));
}

} // namespace
