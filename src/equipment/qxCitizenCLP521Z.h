#pragma once

// TqxCitizenCLP521Z: a Citizen CLP-521Z label printer on a serial line, in
// its Zebra-compatible command language. A label is a black-and-white
// picture downloaded as a compressed graphic, placed at the label's corner,
// plus a bar code the printer draws itself; the graphic is deleted after the
// label so the printer's memory does not fill up.
//
//   TqxCitizenCLP521Z p;
//   p.SetPort("COM2");
//   p.SetConnected(true);
//   p.Clear();
//   p.AddImage(bitmap);
//   p.BarCodeText = "4600000000008";
//   p.Copies = 3;
//   p.Print();

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/DeviceClock.h"
#include "platform/devices/SerialPort.h"

// A black-and-white picture: rows of ceil(width / 8) bytes, eight pixels a
// byte, the leftmost in the highest bit; 1 prints.
struct LabelBitmap {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Bits;

    LabelBitmap() = default;
    LabelBitmap(int width, int height);
    int BytesPerRow() const { return (Width + 7) / 8; }
    bool Black(int x, int y) const;
    void SetBlack(int x, int y, bool black = true);
};

// The three commands of one graphic of a label.
struct TLabelImage {
    std::string Name;      // "SGF00001.GRF"
    std::string Download;  // "~DGR:..." with its ":Z64:" data line
    std::string Place;     // "^FO0,0" and "^XGR:...^FS"
    std::string Delete;    // "^XA^IDR:...^XZ"
};

// Each byte as two hexadecimal digits (a blank after each when Spaced).
std::string StrToHexStr(std::string_view S, bool Spaced = false, bool Upper = true);
// The pairs of hexadecimal digits among the characters of S as bytes; other
// characters are skipped.
std::string HexStrToStr(std::string_view S);
// Base64 in lines of 76 characters joined by CR LF, as mail writes it.
std::string MimeBase64(std::string_view Bytes);
// The graphic's download data: ":Z64:" + the MIME Base64 of the zlib (level
// 9) compressed bytes + ":" + the CRC-16 of that text in four hex digits.
std::string Z64Data(std::string_view Bytes);

// Speeds the printer can be set to.
const std::vector<std::string>& CLP521ZBaudRates();

class TqxCitizenCLP521Z {
public:
    enum BarCode { EAN13 = 0, Codabar = 1, Code39 = 2 };
    using PortOpener = std::function<std::unique_ptr<qx::devices::SerialLine>(
        const std::string& portName, const qx::devices::SerialSettings& settings)>;

    explicit TqxCitizenCLP521Z(qx::devices::DeviceClock& clock = qx::devices::systemClock());
    ~TqxCitizenCLP521Z();

    void SetPortOpener(PortOpener opener) { opener_ = std::move(opener); }
    const std::string& GetPort() const { return portName_; }
    // A new name or speed takes effect at the next opening.
    void SetPort(const std::string& Name) { portName_ = Name; }
    int BaudRate() const { return baudRate_; }
    void SetBaudRate(int Rate) { baudRate_ = Rate; }
    bool GetConnected() const { return port_ != nullptr; }
    // Opens (raises DeviceError when the port cannot be opened) or closes.
    void SetConnected(bool Value);
    qx::devices::SerialLine* Port() const { return port_.get(); }

    int BarCodeKind = EAN13;
    std::string BarCodeText;
    int BarCodeX = 10, BarCodeY = 10;
    int BarCodeRotation = 0;  // 0 N, 1 R (90), 2 I (180), 3 B (270)
    int BarCodeHeight = 100;
    int ModuleWidth = 2;
    int Copies = 0;
    std::vector<TLabelImage> Images;
    int GraphicCounter() const { return counter_; }

    // Forgets the images of the last label.
    void Clear() { Images.clear(); }
    // Adds a picture of the next label under the next graphic name.
    const TLabelImage& AddImage(const LabelBitmap& Bitmap);
    // Whether the bar code text fits its kind; the reason when not.
    static bool CheckBarCode(int Kind, std::string_view Text, std::string& Why);
    // The label's text: the downloads, "^XA", the placings, the bar code,
    // copies, "^XZ", the deletes; each line ended by CR LF. Raises
    // DeviceError naming the reason when the bar code does not fit its kind.
    std::string LabelText() const;
    // Sends the label in one write (opening the port when closed).
    void Print();
    void SendCommand(std::string_view Text);
    // Writes Command and collects the answer until the line is quiet, at
    // most TimeoutMs; "" when nothing came.
    std::string Query(std::string_view Command, int TimeoutMs);
    std::string GetHostInfo() { return Query("~HI", 500); }
    bool IsCLP521Z();
    // Sets the printer's speed and saves it; with Follow the port follows.
    // A speed it cannot take does nothing (false).
    bool ProgramBaudRate(int Rate, bool Follow);
    static std::vector<std::string> ListPorts();

private:
    qx::devices::DeviceClock& clock_;
    PortOpener opener_;
    std::unique_ptr<qx::devices::SerialLine> port_;
    std::string portName_ = "COM1";
    int baudRate_ = 115200;
    int counter_ = 0;
};

