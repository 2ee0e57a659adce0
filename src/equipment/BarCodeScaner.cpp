/*
 * Turns the character stream of a serial scanner into whole codes. A reader thread posts each
 * chunk to the main thread, where Received joins it to the unfinished tail in buffer_, cuts at
 * TermChar and passes each code to deliver, which calls the handler. Input that can't be handled
 * yet is set aside: in held_ while a locking handler runs, in unread_ while there is no handler.
 * All three stores are touched only in the main thread, so they need no lock.
 */
#include "equipment/BarCodeScaner.h"

#include <fstream>

#include "core/data/csDialog.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/Application.h"
#include "platform/value/DateTime.h"

using qx::devices::SerialPort;
using qx::devices::SerialReader;
using qx::devices::SerialSettings;

namespace {

void removeLineFeeds(std::string& s) { std::erase(s, '\n'); }

} // namespace

TBarCodeScaner::TBarCodeScaner() : self_(std::make_shared<TBarCodeScaner*>(this)) {}

// The shared pointer is emptied before closing, so chunks already posted to the main thread find
// null and do nothing.
TBarCodeScaner::~TBarCodeScaner() {
    *self_ = nullptr;
    Close();
}

void TBarCodeScaner::Open(const std::string& Port, int BaudRate) {
    // baudRate_ keeps the rate as asked, not the 9600 put in its place, so a second Open("COM3",
    // 0) also matches and leaves the line alone.
    if (port_ && Port == portName_ && BaudRate == baudRate_) return;
    // Closing first also clears the name, so when opening the new port throws, the scanner is left
    // closed and the next Open tries again.
    Close();
    SerialSettings line;
    line.baudRate = BaudRate > 0 ? BaudRate : 9600;
    line.rtsCts = true;
    line.xonXoffIn = true;
    line.xonXoffOut = true;
    port_ = SerialPort::openShared(Port, line);
    portName_ = Port;
    baudRate_ = BaudRate;
    buffer_.clear();
    held_.clear();
    unread_.clear();
    port_->purge(true, false);
    // Both callbacks run on the reader's thread and hold only a weak pointer; members are touched
    // after the hop to the main thread, once the scanner is known to be alive.
    std::weak_ptr<TBarCodeScaner*> self = self_;
    reader_ = std::make_unique<SerialReader>(
        port_,
        [self](std::string chunk) {
            qx::ui::app().postFromThread([self, chunk = std::move(chunk)]() mutable {
                if (auto s = self.lock(); s && *s) (*s)->Received(std::move(chunk));
            });
        },
        [self](const std::string& message) {
            qx::ui::app().postFromThread([self, message] {
                if (auto s = self.lock(); s && *s) (*s)->log(message);
            });
        });
}

void TBarCodeScaner::Close() {
    // The reader goes before the scanner's hold on the port. The line itself stays open while
    // another holder, such as one that called Line(), still has it.
    reader_.reset();
    port_.reset();
    portName_.clear();
    baudRate_ = 0;
}

void TBarCodeScaner::PurgeBuffers() {
    held_.clear();
    if (port_) port_->purge(true, true);
}

void TBarCodeScaner::Received(std::string S) {
    if (busy_) {
        held_ += S;
        return;
    }
    if (!OnBarCode) {
        // Nothing is taken from the line: what came waits for a handler.
        unread_ += S;
        ShowError("Внимание!!! Серьезная ошибка. В текущем режиме обработка сканера не производится");
        return;
    }
    // What waited for a handler came earlier, so it goes in front of the new chunk.
    S = std::exchange(unread_, {}) + S;
    showLineErrors();
    if (WriteLogs) log("TBarCodeScaner.DoRxChar = " + maskedForLog(S));
    // With '\r' as TermChar, "46" in buffer_ and the chunk "07\r\n12\r3", the codes are "4607" and
    // "12", and "3" stays in buffer_. The line feed after the first terminator falls at the start
    // of the second piece and is removed there.
    size_t at = S.find(TermChar);
    if (at == std::string::npos) {
        buffer_ += S;
        return;
    }
    // Every terminated piece is a code; the unterminated tail waits.
    std::string code = std::exchange(buffer_, {}) + S.substr(0, at);
    S.erase(0, at + 1);
    removeLineFeeds(code);
    std::vector<std::string> codes{std::move(code)};
    while ((at = S.find(TermChar)) != std::string::npos) {
        code = S.substr(0, at);
        removeLineFeeds(code);
        codes.push_back(std::move(code));
        S.erase(0, at + 1);
    }
    // The tail is stored before any handler is called, because with LockBarCodeEvent at 0 a
    // handler that runs a message loop can bring Received in again.
    buffer_ = std::move(S);
    for (std::string& c : codes) deliver(std::move(c));
}

void TBarCodeScaner::deliver(std::string Code) {
    if (WriteLogs) log("TBarCodeScaner.onBarCodeEvent(" + maskedForLog(Code) + ")");
    // Asked again for each code, since the handler of an earlier code in the same batch may have
    // cleared it.
    if (!OnBarCode) return;
    // Decided once before the call, so busy_ is released below even when the handler sets
    // LockBarCodeEvent to 0 meanwhile.
    const bool lock = LockBarCodeEvent > 0;
    if (lock) busy_ = true;
    TBarCodeEvent handler = OnBarCode;  // the handler may switch the scanner to another
    try {
        handler(Code);
    } catch (...) {
        busy_ = false;
        throw;
    }
    if (!lock) return;
    // Empties held_ ahead of the test below, so in mode 2 there is nothing left to post.
    if (LockBarCodeEvent == 2) PurgeBuffers();
    busy_ = false;
    if (!held_.empty()) {
        // What came while the handler ran is read now.
        std::weak_ptr<TBarCodeScaner*> self = self_;
        // Posted instead of called directly, so the remaining codes of the current batch are
        // delivered before the later input.
        qx::ui::app().post([self, held = std::exchange(held_, {})]() mutable {
            if (auto s = self.lock(); s && *s) (*s)->Received(std::move(held));
        });
    }
}

// Judges each piece between terminators on its own, with carriage returns and line feeds left out
// of the question. A secret "12345678" is logged as "****5678"; a piece of four characters or
// fewer is not masked.
std::string TBarCodeScaner::maskedForLog(const std::string& Text) const {
    if (!IsSecretCode) return Text;
    std::string out;
    size_t start = 0;
    while (start <= Text.size()) {
        size_t end = Text.find(TermChar, start);
        if (end == std::string::npos) end = Text.size();
        std::string piece = Text.substr(start, end - start);
        std::string code = piece;
        std::erase(code, '\n');
        std::erase(code, '\r');
        if (!code.empty() && IsSecretCode(code)) {
            for (size_t i = 0; i + 4 < piece.size(); ++i)
                if (piece[i] != '\r' && piece[i] != '\n') piece[i] = '*';
        }
        out += piece;
        if (end < Text.size()) out += Text[end];
        start = end + 1;
    }
    return out;
}

void TBarCodeScaner::log(const std::string& What) {
    // The file is opened anew for each line and appended to; binary mode keeps the written "\r\n"
    // as it is.
    if (!WriteLogs || WriteLogsPath.empty()) return;
    std::ofstream f(WriteLogsPath, std::ios::app | std::ios::binary);
    f << FormatDateTime("dd.mm.yyyy hh.nn.ss", TDateTime::now()) << ' ' << What << "\r\n";
}

std::vector<std::string> BarCodeLineErrorTexts(const qx::devices::SerialLineErrors& E) {
    std::vector<std::string> out;
    if (E.framing) out.push_back("The hardware detected a framing error.");
    if (E.overrun) out.push_back("A charachter buffer overrun has occured.\r\nThe next charachter is lost.");
    if (E.parity) out.push_back("The hardware detected a parity error.");
    if (E.breakSeen) out.push_back("The hardware detected a break condition.");
    if (E.inputOverflow) out.push_back("An input buffer overflow has occured.");
    return out;
}

void TBarCodeScaner::showLineErrors() {
    if (!port_) return;
    for (const std::string& text : BarCodeLineErrorTexts(port_->takeLineErrors())) ShowMessageCaption(text, "Ошибка", 0);
}
