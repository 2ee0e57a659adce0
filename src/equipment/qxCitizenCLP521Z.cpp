/*
 * Builds the text of a label and exchanges it with the printer over a serial line that is opened
 * on demand. AddImage turns each bitmap into a download, a placing and a delete command; LabelText
 * joins these with the bar code and the number of copies, and Print writes the result in one go.
 * Print, SendCommand and Query share one port, which stays open between calls. The graphic counter
 * runs on through Clear, so the next label's graphics get new names.
 */
#include "equipment/qxCitizenCLP521Z.h"

#include "core/data/Crc16.h"
#include "core/data/qxZip.h"
#include "platform/os/Base64.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

using qx::devices::DeviceError;
using qx::devices::SerialLine;
using qx::devices::SerialSettings;

namespace {

const char* const kZplEnd = "\r\n";
// Query takes an answer as finished when one step of this length brings no new bytes. A shorter
// step could cut a slow answer in two, a longer one delays each query.
constexpr int kQueryStepMs = 50;

char zplRotation(int r) {
    switch (r) {
    case 1: return 'R';
    case 2: return 'I';
    case 3: return 'B';
    default: return 'N';
    }
}

std::string zplHex4(uint16_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", unsigned(v));
    return buf;
}

bool zplAllOf(std::string_view text, std::string_view allowed) {
    return std::all_of(text.begin(), text.end(), [&](char c) { return allowed.find(c) != std::string_view::npos; });
}

} // namespace

// Ten pixels by three need (10 + 7) / 8 = 2 bytes a row, 6 in all, and start white. A negative
// size gives an empty buffer instead of a huge unsigned one.
LabelBitmap::LabelBitmap(int width, int height)
    : Width(width), Height(height), Bits(size_t(std::max(0, (width + 7) / 8)) * size_t(std::max(0, height)), 0) {}

// A point outside the picture reads as white and SetBlack ignores it, so drawing may run over the
// edges. Inside, x = 10 is byte 1 of its row with mask 0x80 >> 2 = 0x20.
bool LabelBitmap::Black(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return false;
    return Bits[size_t(y) * size_t(BytesPerRow()) + size_t(x / 8)] & (0x80 >> (x % 8));
}

void LabelBitmap::SetBlack(int x, int y, bool black) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return;
    uint8_t& b = Bits[size_t(y) * size_t(BytesPerRow()) + size_t(x / 8)];
    if (black) b |= uint8_t(0x80 >> (x % 8));
    else b &= uint8_t(~(0x80 >> (x % 8)));
}

std::string StrToHexStr(std::string_view S, bool Spaced, bool Upper) {
    static const char* upper = "0123456789ABCDEF";
    static const char* lower = "0123456789abcdef";
    const char* digits = Upper ? upper : lower;
    std::string out;
    out.reserve(S.size() * (Spaced ? 3 : 2));
    // The bytes must be unsigned: where char is signed, one from 0x80 up would give a negative
    // index into the digits.
    for (unsigned char c : S) {
        out += digits[c >> 4];
        out += digits[c & 15];
        if (Spaced) out += ' ';
    }
    return out;
}

std::string HexStrToStr(std::string_view S) {
    std::string out;
    int high = -1;
    for (char c : S) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else continue;
        // A high of -1 means that no digit waits for its partner. "41 4" gives the one byte 0x41,
        // as the blank is skipped and the last digit, left without a pair, is dropped.
        if (high < 0) {
            high = v;
        } else {
            out += static_cast<char>(high * 16 + v);
            high = -1;
        }
    }
    return out;
}

std::string MimeBase64(std::string_view Bytes) {
    return qx::os::EncodeBase64Lines(Bytes, 76);
}

std::string Z64Data(std::string_view Bytes) {
    std::vector<uint8_t> packed;
    CompressBuffer(Bytes.data(), Bytes.size(), packed, TZCompressionLevel::zcMax);
    const std::string text = MimeBase64(std::string_view(reinterpret_cast<const char*>(packed.data()), packed.size()));
    // The checksum covers the Base64 text as it is sent, line breaks included, not the compressed
    // bytes. Reformatting the text after this point would make the two disagree.
    return ":Z64:" + text + ":" + zplHex4(Crc16(text));
}

const std::vector<std::string>& CLP521ZBaudRates() {
    static const std::vector<std::string> rates = {"110",   "300",   "600",   "1200",   "2400",
                                                   "4800",  "9600",  "14400", "19200",  "38400",
                                                   "56000", "57600", "115200", "128000", "256000"};
    return rates;
}

TqxCitizenCLP521Z::TqxCitizenCLP521Z(qx::devices::DeviceClock& clock) : clock_(clock) {
    opener_ = [this](const std::string& name, const SerialSettings& settings) -> std::unique_ptr<SerialLine> {
        return std::make_unique<qx::devices::SerialPort>(name, qx::devices::serialDevicePath(name), settings, clock_);
    };
}

TqxCitizenCLP521Z::~TqxCitizenCLP521Z() = default;

void TqxCitizenCLP521Z::SetConnected(bool Value) {
    if (!Value) {
        port_.reset();
        return;
    }
    // An open port is kept as it is, so a changed name or speed needs SetConnected(false) first.
    if (port_) return;
    SerialSettings s;
    s.baudRate = baudRate_;
    // The printer paces the host with XON/XOFF while it renders.
    s.xonXoffOut = true;
    s.xonXoffIn = true;
    port_ = opener_(portName_, s);
}

const TLabelImage& TqxCitizenCLP521Z::AddImage(const LabelBitmap& Bitmap) {
    TLabelImage image;
    char name[16];
    std::snprintf(name, sizeof name, "SGF%05X.GRF", unsigned(++counter_));
    image.Name = name;
    const std::string bytes(Bitmap.Bits.begin(), Bitmap.Bits.end());
    // Both sizes describe the uncompressed picture: the total bytes, then the bytes of a row,
    // "6,2," for 10 by 3 pixels.
    image.Download = "~DGR:" + image.Name + "," + std::to_string(bytes.size()) + "," +
                     std::to_string(Bitmap.BytesPerRow()) + "," + kZplEnd + Z64Data(bytes);
    image.Place = std::string("^FO0,0") + kZplEnd + "^XGR:" + image.Name + ",1,1^FS";
    image.Delete = "^XA^IDR:" + image.Name + "^XZ";
    Images.push_back(std::move(image));
    // The reference points into Images; a later AddImage may move the elements and Clear destroys
    // them, so copy what must last longer.
    return Images.back();
}

// Why is written only when the text is refused.
bool TqxCitizenCLP521Z::CheckBarCode(int Kind, std::string_view Text, std::string& Why) {
    static const std::string_view digits = "0123456789";
    switch (Kind) {
    case EAN13:
        if ((Text.size() == 12 || Text.size() == 13) && zplAllOf(Text, digits)) return true;
        Why = "Штрихкод EAN-13 \"" + std::string(Text) + "\": нужны 12 или 13 цифр";
        return false;
    case Codabar:
        // zplAllOf accepts an empty text, so emptiness has to be refused separately here and for
        // Code 39; the length test does it for EAN-13.
        if (!Text.empty() && zplAllOf(Text, "0123456789-$:/.+ABCDabcd")) return true;
        Why = "Штрихкод Codabar \"" + std::string(Text) + "\": допустимы цифры, знаки - $ : / . + и буквы A-D";
        return false;
    case Code39:
        if (!Text.empty() && zplAllOf(Text, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -.$/+%")) return true;
        Why = "Штрихкод Code 39 \"" + std::string(Text) + "\": допустимы цифры, заглавные латинские буквы, пробел и - . $ / + %";
        return false;
    default:
        Why = "Неизвестный вид штрихкода " + std::to_string(Kind);
        return false;
    }
}

// The downloads come before "^XA" because the placings inside the label refer to them by name.
// With no bar code text the bar code is left out and its kind is not checked.
std::string TqxCitizenCLP521Z::LabelText() const {
    std::vector<std::string> lines;
    for (const TLabelImage& i : Images) lines.push_back(i.Download);
    lines.push_back("^XA");
    for (const TLabelImage& i : Images) lines.push_back(i.Place);
    if (!BarCodeText.empty()) {
        std::string why;
        if (!CheckBarCode(BarCodeKind, BarCodeText, why)) throw DeviceError("Этикетка не напечатана. " + why);
        const std::string r(1, zplRotation(BarCodeRotation));
        const std::string h = std::to_string(BarCodeHeight);
        lines.push_back("^FO" + std::to_string(BarCodeX) + "," + std::to_string(BarCodeY));
        lines.push_back("^BY" + std::to_string(ModuleWidth));
        if (BarCodeKind == EAN13) lines.push_back("^BE" + r + "," + h + ",Y,N");
        else if (BarCodeKind == Codabar) lines.push_back("^BK" + r + ",N," + h + ",Y,N,, , ");
        else lines.push_back("^B3" + r + ",N," + h + ",Y,N");
        lines.push_back("^FD" + BarCodeText);
        lines.push_back("^FS");
    }
    // Copies of 0 and 1 both leave the command out and print one label.
    if (Copies > 1) lines.push_back("^PQ" + std::to_string(Copies) + ",0,0,Y");
    lines.push_back("^XZ");
    for (const TLabelImage& i : Images) lines.push_back(i.Delete);
    std::string text;
    for (const std::string& l : lines) text += l + kZplEnd;
    return text;
}

void TqxCitizenCLP521Z::Print() {
    // The text is built before the port is touched, so a bar code that does not fit raises with
    // nothing sent.
    const std::string text = LabelText();
    SetConnected(true);
    port_->write(text);
}

void TqxCitizenCLP521Z::SendCommand(std::string_view Text) {
    SetConnected(true);
    port_->write(Text);
}

std::string TqxCitizenCLP521Z::Query(std::string_view Command, int TimeoutMs) {
    SetConnected(true);
    // Old input goes; output is left alone, as it may still hold a command
    // just written (a speed change) that would be lost unsent.
    port_->purge(true, false);
    port_->write(Command);
    const int64_t sent = clock_.nowMs();
    size_t previous = 0;
    // Looks that find 0, 20, 45 and 45 bytes end the wait at the fourth. The time limit is tested
    // after a step, so the wait can run over TimeoutMs by about one step.
    for (;;) {
        clock_.waitReady(-1, 0, kQueryStepMs);
        const size_t now = port_->bytesWaiting();
        // Once the answer has begun, a look that finds nothing new ends it.
        if (now > 0 && now <= previous) break;
        previous = now;
        if (clock_.nowMs() - sent > TimeoutMs) break;
    }
    // The second look catches bytes that came in after the last step.
    if (previous == 0 && port_->bytesWaiting() == 0) return {};
    qx::devices::SerialTimeouts t;
    t.readInterval = qx::devices::SerialTimeouts::kMax;
    port_->setTimeouts(t);
    return port_->read(port_->bytesWaiting());
}

// A printer that does not answer gives an empty text and so counts as another model.
bool TqxCitizenCLP521Z::IsCLP521Z() { return GetHostInfo().find("CLP-521Z") != std::string::npos; }

bool TqxCitizenCLP521Z::ProgramBaudRate(int Rate, bool Follow) {
    const auto& rates = CLP521ZBaudRates();
    const std::string text = std::to_string(Rate);
    if (std::find(rates.begin(), rates.end(), text) == rates.end()) return false;
    SendCommand("^XA^SC" + text + ",8,N,1,X,Z^JUS^XZ");
    // The command went out at the old speed. The port takes its speed only when it opens, hence
    // the closing and reopening; without Follow it comes back at the old one.
    SetConnected(false);
    if (Follow) baudRate_ = Rate;
    SetConnected(true);
    return true;
}

std::vector<std::string> TqxCitizenCLP521Z::ListPorts() {
    std::vector<std::string> names;
    for (const auto& p : qx::devices::ListSerialPorts()) names.push_back(p.name);
    return names;
}
