/*
 * Uploads the shop's goods to retail scales of several makes and offers the uploads to scripts and
 * reports. An upload walks a goods data set, reads each row with ScaleGoodsOf, lays it out as the
 * scale family takes it (lines of a file, a fixed-width line, a binary record or driver
 * properties) and passes it to an automation driver or a serial line. Prices and tares travel in
 * TScaleGoods as integers scaled by 10,000, so rounding is left to the step that builds the
 * device's format. CAS LP goes in two steps: one function writes a goods file, another reads it
 * back and sends it, so a ready file can be sent too. Message boxes and progress windows are
 * opened from here, so the caller must be where windows may be shown.
 */
#include "equipment/ScaleUpload.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/DataSet.h"
#include "platform/devices/AutomationDriver.h"
#include "platform/devices/CasScaleSimulators.h"
#include "platform/devices/ScaleDriverSimulators.h"
#include "equipment/WIPParser.h"
#include "platform/os/CodePage.h"
#include "core/report/Report.h"
#include "reports/TcsFunctionLibrary.h"
#include "core/script/HostObjects.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using qx::devices::AutomationDriver;
using qx::devices::DriverRegistry;

// ---------------------------------------------------------------------------
// Address and goods

TScaleAddress ParseScaleAddress(std::string_view Address) {
    TScaleAddress a;
    const size_t colon = Address.find(':');
    if (colon == std::string_view::npos) return a;  // no IP without its ":"
    a.Ip = std::string(Address.substr(0, colon));
    a.Port = std::string(Address.substr(colon + 1));
    // A further ":" (not right after the first) gives the scale's number.
    const size_t second = a.Port.find(':');
    // The search runs in what follows the first colon. For "1111:3" it finds position 4, so there
    // is a number; for ":3" it finds position 0, and the text is left whole as the port.
    if (second != std::string::npos && second >= 1) {
        const std::string n = a.Port.substr(second + 1);
        // A blank or non-numeric tail counts as scale 1. The tail is copied into n before the
        // resize below cuts it off the port.
        a.Number = IsNotNumberText(n) || Trim(n).empty() ? 1 : StrToIntSafe(n);
        a.Port.resize(second);
    }
    return a;
}

// SubStr counts from 1 and takes a length, so the two parts do not overlap: Code "221234567"
// splits into prefix "22" and item code "1234567". Characters after the ninth belong to neither.
std::string TScaleGoods::CodePrefix() const { return SubStr(Code, 1, 2); }
std::string TScaleGoods::ItemCode() const { return SubStr(Code, 3, 7); }

namespace {

// A non-negative value scaled by 10,000 as text with Decimals decimals,
// rounded half away from zero.
std::string scaledText(int64_t Scaled4, int Decimals) {
    // div drops the decimals that are not wanted, and adding half of it rounds. For 2 decimals div
    // is 100: raw 123456 (12.3456) gives (123456 + 50) / 100 = 1235, shown as "12.35". The calls
    // here use 2 and 3 decimals.
    int64_t div = 1;
    for (int i = Decimals; i < 4; ++i) div *= 10;
    // Rounding works on the magnitude, so a negative amount rounds the same distance from zero as
    // its positive twin.
    const bool negative = Scaled4 < 0;
    const int64_t v = negative ? -Scaled4 : Scaled4;
    const int64_t units = (v + div / 2) / div;
    int64_t unit = 1;
    for (int i = 0; i < Decimals; ++i) unit *= 10;
    std::string frac = std::to_string(units % unit);
    // The fraction is a plain number by now and has lost its leading zeros: for 12.05 it is 5,
    // which must be padded to "05" or the text would read 12.5.
    frac.insert(0, size_t(Decimals) - frac.size(), '0');
    // The minus goes only with a value that is still non-zero after rounding: raw -40 with 2
    // decimals becomes "0.00", not "-0.00".
    return (negative && units ? "-" : "") + std::to_string(units / unit) + (Decimals ? "." + frac : "");
}

} // namespace

std::string TScaleGoods::LogLine() const {
    // The log shows the amounts rounded half away from zero. A device format that rounds half to
    // even or cuts the fraction can differ from it in the last digit.
    return "Товар: " + Fullname + " Plu: " + Plu + " Код: " + Code + " Цена: " + scaledText(Price, 2) +
           " Тара: " + scaledText(Tara, 3);
}

// Reads the row the data set stands on and does not move it; the loops of the uploads do the
// stepping. Plu and Code are trimmed because they are later parsed as numbers and cut by position,
// where a leading blank would shift prefix and item code.
TScaleGoods ScaleGoodsOf(qx::db::DataSet& Goods) {
    TScaleGoods g;
    g.Plu = Trim(Goods.fieldByName("Plu").asString());
    g.Fullname = Goods.fieldByName("Fullname").asString();
    g.Price = Goods.fieldByName("Price").asCurrency();
    g.Tara = Goods.fieldByName("Tara").asCurrency();
    g.Code = Trim(Goods.fieldByName("Code").asString());
    // The shelf life is optional twice over: the query may lack the column, and the column may be
    // null. Life then stays unset, which is not the same as 0 days.
    if (qx::db::Field* life = Goods.findField("Life"); life && !life->isNull()) g.Life = life->asLargeInt();
    return g;
}

// Turns a raw amount into whole hundredths (Digits 2) or thousandths (Digits 3); a value of Digits
// other than 3 counts as 2. Raw 123456 becomes 1235 hundredths, since the remainder 56 is over
// half of 100.
int64_t ScaleWholeUnits(int64_t Scaled4, int Digits, bool HalfToEven) {
    const int64_t div = Digits == 3 ? 10 : 100;
    const bool negative = Scaled4 < 0;
    const int64_t v = negative ? -Scaled4 : Scaled4;
    int64_t q = v / div;
    const int64_t r = v % div;
    // Only an exact half depends on HalfToEven. Raw 123450 leaves q = 1234 and r = 50: half to
    // even keeps the even 1234, the other mode gives 1235. Comparing r * 2 with div keeps it all
    // in integers.
    if (r * 2 > div || (r * 2 == div && (!HalfToEven || q % 2 == 1))) ++q;
    return negative ? -q : q;
}

// Makes exactly eleven lines for an item. ScaleSendPLUToCAS cuts the file into groups of eleven
// and picks fields by position, so a line added, dropped or moved here must be matched there; that
// is also why empty fields still take a line.
std::vector<std::string> CasLpFileLines(const TScaleGoods& g) {
    // A shelf life outside 1 to 999, or none at all, leaves its line blank, and the reader of the
    // file sends a blank number as 0.
    const bool life = g.Life && *g.Life >= 1 && *g.Life <= 999;
    return {g.Plu,
            SubStr(g.Fullname, 1, 28),
            SubStr(g.Fullname, 29, 28),
            std::to_string(ScaleWholeUnits(g.Price, 2, false)),
            life ? std::to_string(*g.Life) : std::string(),
            scaledText(g.Tara, 3),
            g.ItemCode(),
            g.CodePrefix(),
            "0",
            "",
            "0"};
}

// Builds the one-line text that the ForCas server takes through SetPlu. Fields are found by
// position, so each piece must keep its width and its place.
std::string CasClPluLine(const TScaleGoods& g) {
    // padLeft only widens. A text already longer than the width comes back whole, which is why the
    // Plu is cut separately below.
    auto padLeft = [](std::string s, size_t width) {
        if (s.size() < width) s.insert(0, width - s.size(), '0');
        return s;
    };
    std::string plu = padLeft(g.Plu, 6);
    // Of a longer Plu the last six characters are kept: "1234567" goes as "234567".
    if (plu.size() > 6) plu = plu.substr(plu.size() - 6);
    // Thousandths of the tare, so a raw 2500 (0.250) is written as 0000000250.
    std::string tare = padLeft(std::to_string(ScaleWholeUnits(g.Tara, 3, false)), 10);
    auto name = [&](int from) {
        std::string s = SubStr(g.Fullname, from, 40);
        // The padding is counted in characters, not bytes, because a Cyrillic letter takes two
        // bytes in UTF-8 and s.size() would make the field too short. A name part has at most 40
        // characters, so the count of blanks stays at 14 or more and cannot wrap round.
        return s + std::string(size_t(54 - Utf8Length(s)), ' ');
    };
    // The long name is split over two fields, characters 1 to 40 and 41 to 80; what follows is
    // dropped. Price and tare are both ten digits wide.
    return "0001" + plu + "01" + "00" + padLeft(std::to_string(ScaleWholeUnits(g.Price, 2, false)), 10) + "00" +
           g.CodePrefix() + padLeft(g.ItemCode(), 13) + "0000" + tare + "000000" + "00" + RepeatStr("000000", 6) +
           "00" + RepeatStr("000000", 2) + RepeatStr("0000", 6) + RepeatStr("0000000000", 2) + "00" +
           std::string(8, ' ') + name(1) + name(41) + std::string(8, ' ');
}

namespace {

// A whole number of the line; not one raises as the conversion of a
// script would.
int64_t wholeNumber(const std::string& Text, const char* What) {
    const std::string t = Trim(Text);
    size_t used = 0;
    int64_t n = 0;
    try {
        // stoll stops at the first character that is no digit and reports how far it came, so
        // "12a" gives 12 with used = 2. Comparing used with the length is what turns such a text
        // down.
        n = std::stoll(t, &used);
    } catch (const std::exception&) {
        // Covers a text without digits and a number too large for 64 bits alike: with used at 0 a
        // non-empty text fails the check below, and an empty one is caught by its own test.
        used = 0;
    }
    if (t.empty() || used != t.size()) throw std::invalid_argument("'" + t + "' is not a valid integer value (" + What + ")");
    return n;
}

// Appends the low byte first: 1234 (hex 04D2) in three bytes becomes D2 04 00. Bytes above the
// asked width are dropped, so the caller must choose a width the value fits.
void putLe(std::string& Out, int64_t Value, int Bytes) {
    const auto v = static_cast<uint64_t>(Value);
    for (int i = 0; i < Bytes; ++i) Out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

// Packs an item into a fixed 61 bytes: a zero, prefix (1), code (3), price (3), tare (2), three
// zeros and two name lines of 24. A prefix or code that is no whole number raises
// std::invalid_argument, so no half-built record is returned.
std::string MassaGoodsRecord(const TScaleGoods& g) {
    std::string r;
    r += '\0';
    putLe(r, wholeNumber(g.CodePrefix(), "Code"), 1);
    putLe(r, wholeNumber(StrRight(g.Code, 3), "Code"), 3);
    // Price and tare round half to even here, unlike in the CAS formats: a price of 12.345 goes as
    // 1234, where CAS gets 1235.
    putLe(r, ScaleWholeUnits(g.Price, 2, true), 3);
    putLe(r, ScaleWholeUnits(g.Tara, 3, true), 2);
    r.append(3, '\0');
    for (int from : {1, 25}) {
        // The text is converted before it is brought to 24 bytes. CP866 has one byte for a
        // character, so 24 characters fit; cutting the UTF-8 text by bytes instead would lose half
        // of a Cyrillic name or split a letter.
        std::string line = qx::os::utf8ToCp866(SubStr(g.Fullname, from, 24));
        line.resize(24, '\0');
        r += line;
    }
    return r;
}

// ---------------------------------------------------------------------------
// Folders and logs

TScaleUploadFolders& ScaleUploadFolders() {
    // One set of folders for the whole program, made on first use and returned by reference, so a
    // caller redirects later logs and files by assigning to it.
    static TScaleUploadFolders folders;
    return folders;
}

// Makes a scale's name usable inside a file name: "Бар 1/2" becomes "Бар_1_2". Bytes from 0x80 up
// are kept, so UTF-8 Cyrillic letters survive. Names that differ only in replaced characters, such
// as "A/1" and "A 1", share one file.
std::string ScaleSafeFileName(std::string_view Name) {
    std::string out;
    for (unsigned char c : Name)
        out += (std::isalnum(c) || c == '-' || c == '_' || c >= 0x80) ? static_cast<char>(c) : '_';
    return out;
}

namespace {

// Looks for a folder in three places: the one set by the program, then the shop's own (LogDir or
// TempDir), then the system's temporary folder. It is worked out anew for each path, so a changed
// setting takes effect with the next log or file.
fs::path folderOf(const std::string& Own, bool Log) {
    if (!Own.empty()) return Own;
    // MainShop may be null, and its folder may be empty; both cases fall through to the temporary
    // folder.
    if (MainShop) {
        const std::string& shop = Log ? MainShop->LogDir : MainShop->TempDir;
        if (!shop.empty()) return shop;
    }
    return fs::temp_directory_path();
}

fs::path logPath(const std::string& FileName) { return folderOf(ScaleUploadFolders().LogDir, true) / FileName; }
fs::path tempPath(const std::string& FileName) { return folderOf(ScaleUploadFolders().TempDir, false) / FileName; }

// A text log written line by line (when on).
class TScaleLog {
public:
    // DeleteFirst acts even when the log is off, so that no old log is left to be taken for the
    // one of this upload. The error code keeps a missing or locked file from raising.
    TScaleLog(const std::string& FileName, bool On, bool DeleteFirst) : path_(logPath(FileName)), on_(On) {
        std::error_code ec;
        if (DeleteFirst) fs::remove(path_, ec);
    }
    void Add(const std::string& Line) {
        if (!on_) return;
        // The file is opened and closed for each line, so the lines before a driver call that
        // hangs are already on disk. Binary mode keeps the explicit "\r\n" as it is. If the file
        // cannot be opened the line is lost and the upload goes on.
        std::ofstream f(path_, std::ios::app | std::ios::binary);
        f << Line << "\r\n";
    }
    void Goods(const TScaleGoods& g) {
        Add("########################");
        Add(g.LogLine());
    }

private:
    fs::path path_;
    bool on_;
};

// Bytes of a device conversation as log text: printable ones as they are,
// the others as "#" and their code.
std::string bytesText(std::string_view Bytes) {
    // The bytes 05 and "!" come out as "#5!". The loop variable is unsigned so that bytes from
    // 0x80 up give codes of 128 to 255 and not negative numbers.
    std::string out;
    for (unsigned char c : Bytes)
        out += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : "#" + std::to_string(c);
    return out;
}

// The common start of the uploads that accept a closed data set: it opens the set if need be and
// leaves it open. False for a null or empty set, on which those uploads return 0 before they touch
// a device.
bool openFirst(qx::db::DataSet* Goods) {
    if (!Goods) return false;
    if (!Goods->active()) Goods->open();
    if (Goods->isEmpty()) return false;
    Goods->first();
    return true;
}

// Args is a copy, so whatever a driver writes back into its arguments is dropped here. Calls that
// need such answers (GetState, GetTransStatus) go to the driver directly with a vector of their
// own.
Variant callDriver(AutomationDriver& d, std::string_view Method, std::vector<Variant> Args = {}) {
    return d.call(Method, Args);
}

int intOf(const Variant& v) { return static_cast<int>(v.asIntOr(0)); }

} // namespace

// The wait is a replaceable function, so polling in the CL-5000JR upload can be run without real
// delays. Whatever replaces it must return for the polling to go on.
std::function<void(int Ms)> ScaleUploadPause = [](int Ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
};

// Opens the serial line of the Massa-K upload; the caller owns what it returns. Being a variable,
// it can be given another line to talk to in place of a real port.
std::function<std::unique_ptr<qx::devices::SerialLine>(const std::string&, const qx::devices::SerialSettings&)>
    MassaScaleLineOpener = [](const std::string& PortName, const qx::devices::SerialSettings& Settings) {
        return std::unique_ptr<qx::devices::SerialLine>(
            std::make_unique<qx::devices::SerialPort>(PortName, qx::devices::serialDevicePath(PortName), Settings));
    };

// ---------------------------------------------------------------------------
// CAS LP: the PLU file through the CAS TCP server

namespace {

// Tells the user what is missing and leaves the return value to the caller, which differs between
// uploads (-1 or 0). Only emptiness is checked: whether the port is a number is not looked at
// here.
bool checkAddress(const TScaleAddress& a) {
    if (a.Ip.empty()) {
        ShowError("Ошибка в параметрах: Не указан IP адрес весов");
        return false;
    }
    if (a.Port.empty()) {
        ShowError("Ошибка в параметрах: Не указан Порт весов");
        return false;
    }
    return true;
}

std::string casLpErrorText(int Code) {
    switch (Code) {
    case 1:
        return "Ошибка ожидания ответа от весов. Может возникать при отсутствии связи, неправильной настройке внутренних параметров весов";
    case 2: return "Ошибка обмена";
    case 3: return "Нет соединения с устройством прослушивания сети";
    case 4: return "Неизвестная ошибка, неправильный формат данных и т.д.";
    // The number is shown for codes without a text, so that the message still says what the server
    // answered.
    default: return "Ошибка записи ПЛУ " + std::to_string(Code);
    }
}

// The number of a line of the file: a whole number, else 0.
int64_t lineNumber(const std::string& Line) {
    const std::string t = Trim(Line);
    size_t used = 0;
    int64_t n = 0;
    try {
        // Unlike wholeNumber this does not raise: a blank line, such as a missing shelf life, goes
        // to the scales as 0, and so does a number too large for 64 bits.
        n = std::stoll(t, &used);
    } catch (const std::exception&) {
        return 0;
    }
    return used == t.size() ? n : 0;
}

} // namespace

int ScaleSendPLUToCAS(const std::string& Model, const std::string& Address, const std::string& FileName) {
    // The result stays -1 until the first item has been worked through, so a bad address, a
    // missing file or scales out of reach can be told from an upload that got under way.
    int result = -1;
    TScaleAddress a = ParseScaleAddress(Address);
    // A scale number of 0 is replaced by 1 before it is used in the calls below.
    if (a.Number == 0) a.Number = 1;
    if (!checkAddress(a)) return result;
    if (!fs::is_regular_file(FileName)) {
        ShowError("Файл с именем \"" + FileName + "\" не найден");
        return result;
    }
    std::vector<std::string> lines;
    {
        std::ifstream f(FileName, std::ios::binary);
        for (std::string l; std::getline(f, l);) {
            // getline splits at "\n" only, so the "\r" of a Windows line end would otherwise stick
            // to the last character of each field.
            if (!l.empty() && l.back() == '\r') l.pop_back();
            // The file is CP1251, as ScaleSendPLUToCASLPTCP writes it; program strings are UTF-8.
            lines.push_back(qx::os::cp1251ToUtf8(l));
        }
    }
    if (lines.empty()) return result;
    // This log is always on and is appended to, so it holds the calls of earlier uploads as well.
    TScaleLog log("SendPLU_.log", true, false);
    TProgressForm progress;
    try {
        std::unique_ptr<AutomationDriver> server = DriverRegistry::instance().create(qx::devices::kCasTcpServerName);
        // Pings the scales and opens the connection; 1 means success for both calls. The user has
        // already been told when it returns false. It runs before the first item and again after a
        // refused one.
        auto reach = [&]() {
            log.Add("Ping(500," + a.Ip + ")");
            if (intOf(callDriver(*server, "Ping", {Variant(500), Variant(a.Ip)})) != 1) {
                ShowError("Возникла ошибка:\nВесы по IP адресу " + a.Ip + " не обнаружены");
                return false;
            }
            log.Add("OpenConnection(500," + a.Ip + "," + a.Port + ")");
            if (intOf(callDriver(*server, "OpenConnection", {Variant(500), Variant(a.Ip), Variant(a.Port)})) != 1) {
                ShowError("Возникла ошибка при попытке открыть порт весов.\nIP Адрес: " + a.Ip + " Порт: " + a.Port);
                return false;
            }
            return true;
        };
        if (!reach()) return result;
        // Whole groups only: of 25 lines two items are sent and the last three lines are ignored,
        // so the iterators below never pass the end.
        const int groups = static_cast<int>(lines.size() / 11);
        progress.SetMaxValue(static_cast<int>(std::lround(lines.size() / 11.0)));
        progress.SetLines({"Загрузка справочника товара в весы CAS", "Весы: " + Model});
        progress.Msg = "%d из %d";
        progress.Show();
        bool stopped = false;
        for (int g = 0; g < groups && !stopped; ++g) {
            std::vector<std::string> item(lines.begin() + g * 11, lines.begin() + g * 11 + 11);
            // The fields are trimmed because a blank name or tare is recognised by being empty.
            for (std::string& l : item) l = Trim(l);
            for (;;) {
                // The tare line is kilograms with decimals: the scales take grams.
                const int64_t tare = ScaleWholeUnits(
                    Currency::parse(item[5].empty() ? "0" : item[5]).value_or(Currency()).raw(), 3, false);
                // The positions are those of CasLpFileLines: 0 the Plu, 1 and 2 the name, 3 the
                // price, 4 the shelf life, 5 the tare, 6 the item code, 7 the prefix. A tare line
                // "0.250" is parsed to raw 2500 and goes as 250; one that cannot be parsed goes as
                // 0.
                std::vector<Variant> args{Variant(500),
                                          Variant(a.Number),
                                          Variant(lineNumber(item[0])),
                                          Variant(item[1]),
                                          Variant(item[2]),
                                          Variant(lineNumber(item[3])),
                                          Variant(lineNumber(item[4])),
                                          Variant(tare),
                                          Variant(lineNumber(item[6])),
                                          Variant(lineNumber(item[7])),
                                          Variant(lineNumber(item[8])),
                                          Variant(item[9]),
                                          Variant(lineNumber(item[10]))};
                const int answer = intOf(server->call("LP16TCPSendPLU", args));
                log.Add("LP16TCPSendPLU(500," + std::to_string(a.Number) + "," + std::to_string(lineNumber(item[0])) +
                        ")");
                // 0 is the one answer that ends the attempts for an item by itself. Otherwise the
                // loop repeats the same item until it is taken, the operator declines or the
                // scales are out of reach.
                if (answer == 0) break;
                std::vector<std::string> question{"Возникла ошибка при передаче информации о товаре:"};
                // The eleven fields are shown as sent, so the operator can see which value the
                // scales may have objected to.
                question.insert(question.end(), item.begin(), item.end());
                question.push_back("Текст ошибки:" + casLpErrorText(answer));
                question.push_back("");
                question.push_back("Повторить попытку передачи?");
                if (ShowQuestMemo(question) != 1) stopped = true;
                // The connection is set up anew before the item is repeated. If that fails, the
                // whole upload stops, since the items after it would meet the same scales.
                if (!reach()) stopped = true;
                if (stopped) break;
            }
            progress.SetPosition(progress.Position() + 1);
            result = progress.Position();
        }
        progress.Close();
        callDriver(*server, "CloseConnection");
    } catch (const std::exception&) {
        progress.Close();
        LogSwallowedError("the CAS TCP server");
        ShowMessageCaption("Не удалось создать объект TCPServer!", ApplicationTitle, 1);
    }
    return result;
}

int ScaleSendPLUToCASLPTCP(const std::string& Name, const std::string& Address, qx::db::DataSet* Goods,
                           bool WriteLog) {
    // Works in two steps: the data set is written to a text file, and only a complete file goes on
    // to ScaleSendPLUToCAS, whose result is returned. A null or empty data set gives 0.
    if (!openFirst(Goods)) return 0;
    const std::string safe = ScaleSafeFileName(Name);
    TScaleLog log("SendPLUToCASLPTCPScale_" + safe + ".log", WriteLog, true);
    log.Add("Устанавливаем параметры");
    // The name of the scales is part of the file name, so uploads to differently named scales do
    // not overwrite each other's goods.
    const fs::path file = tempPath("SendPLUToCASLPTCPScale_" + safe + ".txt");
    std::error_code ec;
    // A file of an earlier upload is removed first, so that it cannot be left in place if the new
    // one fails to open. A missing file is no error.
    fs::remove(file, ec);
    TProgressForm progress;
    progress.SetMaxValue(Goods->recordCount());
    progress.Msg = "%d из %d";
    progress.SetLines({"Подготовка файла для выгрузки"});
    progress.Show();
    // A file that cannot be written whole is not handed to the scales: every
    // item of it stays unsent, and the cashier is told which.
    std::vector<std::string> goods;
    bool written = false;
    try {
        std::ofstream out(file, std::ios::binary);
        for (Goods->first(); !Goods->eof(); Goods->next()) {
            const TScaleGoods g = ScaleGoodsOf(*Goods);
            goods.push_back(Trim(g.Plu + " " + g.Fullname));
            // The encoding and the line ends must match what ScaleSendPLUToCAS reads back.
            for (const std::string& l : CasLpFileLines(g)) out << qx::os::utf8ToCp1251(l) << "\r\n";
            log.Goods(g);
            progress.SetPosition(progress.Position() + 1);
        }
        // close() comes before the check because buffered text may reach the disk only then, so a
        // full disk would otherwise go unnoticed. fail() is also set when the file could not be
        // opened at all.
        out.close();
        written = !out.fail();
    } catch (...) {
        // The window is closed before the exception goes on, since the caller knows nothing of it.
        progress.Close();
        throw;
    }
    if (!written) {
        progress.Close();
        // Keeps the message box readable: with 23 items it names 20 and adds "... и еще 3".
        constexpr size_t Named = 20;
        std::string names;
        for (size_t i = 0; i < goods.size() && i < Named; ++i) names += "\r" + goods[i];
        if (goods.size() > Named) names += "\r... и еще " + std::to_string(goods.size() - Named);
        const std::string text = "Не удалось записать файл выгрузки " + file.string() + ". Товары не переданы в весы:" + names;
        log.Add(text);
        ShowError(text);
        return 0;
    }
    log.Add("Загрузка справочника товара в весы");
    progress.SetLines({"Загрузка справочника товара в весы"});
    // ScaleSendPLUToCAS shows a progress window of its own, so this one goes first.
    progress.Close();
    return ScaleSendPLUToCAS(Name, Address, file.string());
}

// ---------------------------------------------------------------------------
// CAS CL-5000JR through the ForCas server

int ScaleSendPLUToCASCLTCP(const std::string& Name, const std::string& Address, qx::db::DataSet* Goods,
                           bool WriteLog) {
    // The address is checked before the data set is opened, so a wrong setting costs no query.
    const TScaleAddress a = ParseScaleAddress(Address);
    if (!checkAddress(a)) return 0;
    if (!openFirst(Goods)) return 0;
    TScaleLog log("SendPLUToCASCLTCPScale_" + ScaleSafeFileName(Name) + ".log", WriteLog, true);
    log.Add("Устанавливаем параметры");
    TProgressForm progress;
    progress.SetMaxValue(Goods->recordCount());
    progress.SetStepPositionRefresh(10);
    progress.Msg = "%d из %d";
    progress.SetLines({"Инициализация драйвера весов CAS CL-5000JR"});
    progress.Show();
    std::unique_ptr<AutomationDriver> server;
    try {
        server = DriverRegistry::instance().create(qx::devices::kCasForCasName);
    } catch (const std::exception& e) {
        progress.Close();
        ShowError(e.what());
        return 0;
    }
    // Ends the work with the server on success and on failure. Each of the two calls has its own
    // try, so a failed Disconnect does not keep Close from running, and neither hides the error
    // that led here.
    auto release = [&] {
        progress.Close();
        for (const char* m : {"Disconnect", "Close"}) {
            try {
                callDriver(*server, m);
            } catch (const std::exception&) {
                LogSwallowedError("closing the ForCas server");
            }
        }
    };
    // Returns 0 itself, so that a failure is logged, shown and released in one return statement.
    // The error box comes before the release.
    auto failed = [&](const std::string& Text) {
        log.Add(Text);
        ShowError(Text);
        release();
        return 0;
    };
    try {
        // Init comes first, then Connection, then the items. Each step has its own try so that the
        // message can name the call that failed.
        callDriver(*server, "Init");
    } catch (const std::exception&) {
        return failed("Ошибка при вызове метода ForCas.Init");
    }
    try {
        callDriver(*server, "Connection", {Variant(a.Ip), Variant(StrToIntSafe(a.Port)), Variant(a.Number), Variant(5010)});
    } catch (const std::exception&) {
        return failed("Ошибка при вызове метода ForCas.Connection\nIP: " + a.Ip + "\nPort: " + a.Port + "\nMode: 5010");
    }
    // Counts the items SetPlu took without raising. They are only gathered in the driver at that
    // point; the single SendPlu below starts the transfer.
    int handed = 0;
    try {
        progress.SetLines({"Добавление товаров в драйвер"});
        for (Goods->first(); !Goods->eof(); Goods->next()) {
            const TScaleGoods g = ScaleGoodsOf(*Goods);
            const std::string line = CasClPluLine(g);
            log.Goods(g);
            log.Add(line);
            callDriver(*server, "SetPlu", {Variant(line)});
            ++handed;
            progress.SetPosition(progress.Position() + 1);
        }
    } catch (...) {
        // An error while reading or adding goods is passed on to the caller after the release,
        // unlike a failed server call in the other steps, which is shown and gives 0.
        release();
        throw;
    }
    try {
        log.Add("Загрузка справочника товара в весы");
        progress.SetLines({"Загрузка справочника товара в весы"});
        // SendPlu returns before the transfer is over, so the state is polled afterwards.
        callDriver(*server, "SendPlu");
        ScaleUploadPause(1000);
        auto state = [&] {
            // The driver writes its answer into the argument, so the vector has to outlive the
            // call; callDriver would lose it.
            std::vector<Variant> out{Variant(0)};
            server->call("GetState", out);
            return intOf(out[0]);
        };
        auto status = [&] {
            std::vector<Variant> out{Variant(a.Ip), Variant(std::string())};
            server->call("GetTransStatus", out);
            return out[1].asString();
        };
        log.Add("GetState : " + std::to_string(state()));
        log.Add("GetTransStatus : " + status());
        int s = state();
        // Ends at state 99 or 55, or after 120 rounds. With the default pause of a second that is
        // about two minutes at most, so scales that stop answering cannot hold the program for
        // good.
        for (int pass = 0; s != 99 && s != 55 && pass < 120; ++pass) {
            log.Add("GetState : " + std::to_string(s));
            log.Add("GetTransStatus : " + status());
            ScaleUploadPause(1000);
            s = state();
        }
    } catch (const std::exception&) {
        return failed("Ошибка при вызове метода ForCas.SendPlu");
    }
    release();
    return handed;
}

// ---------------------------------------------------------------------------
// Massa-K on a serial line

int ScaleSendPLUToMASSA(int Port, int Nomer, qx::db::DataSet* Goods, bool WriteLog) {
    using namespace qx::devices;
    // The exchange for an item is four messages, each answered by one byte: the scale number, a
    // command byte, the Plu and the goods record. An unexpected answer shows a box and moves on to
    // the next item; the result counts the records confirmed.
    if (!openFirst(Goods)) return 0;
    TScaleLog log("SendPLUToMassa.log", WriteLog, true);
    const std::string portName = "COM" + std::to_string(Port);
    log.Add("Закрываем порт");
    log.Add("Устанавливаем номер порта");
    log.Add(portName);
    log.Add("Устанавливаем параметры порта");
    // Two settings that differ in parity only. Mark sends the parity bit as 1 and goes with the
    // scale number; space sends it as 0 and goes with the bytes after it.
    SerialSettings mark;
    mark.baudRate = 9600;
    mark.dataBits = 8;
    mark.stopBits = StopBits::One;
    mark.parity = Parity::Mark;
    mark.dtr = true;
    mark.rts = false;
    SerialSettings space = mark;
    space.parity = Parity::Space;
    log.Add("Открываем порт");
    // The line is held by a unique_ptr, so it is given up on each way out, also when a bad Plu
    // raises in the loop.
    const std::unique_ptr<SerialLine> line = MassaScaleLineOpener(portName, mark);
    SerialTimeouts t;
    t.readInterval = 500;
    t.readTotalMultiplier = 0;
    t.readTotalConstant = 1500;
    t.writeTotalMultiplier = 4;
    t.writeTotalConstant = 250;
    line->setTimeouts(t);
    line->setDtr(true);
    line->setRts(false);
    log.Add("Номер весов " + std::to_string(Nomer));
    auto refused = [](const char* Text) { ShowMessageCaption(Text, "Ошибка", 1); };
    // Writes and then waits for one byte. Silence gives -1, which no byte can equal; the cast to
    // unsigned char keeps answers from 0x80 up positive, so they compare correctly with the hex
    // constants.
    auto answer = [&](std::string_view Bytes) {
        line->write(Bytes);
        log.Add("Читаем : ");
        const std::string got = line->read(1);
        log.Add("Прочитали: " + bytesText(got));
        return got.empty() ? -1 : static_cast<unsigned char>(got[0]);
    };
    int stored = 0;
    for (Goods->first(); !Goods->eof(); Goods->next()) {
        const TScaleGoods g = ScaleGoodsOf(*Goods);
        // Goods with next to no price are passed over without a message and are not counted. Price
        // is raw, so 10 stands for 0.001.
        if (g.Price <= 10) continue;  // 0.001 or less
        // Needed for each item, because the one before it may have left the line at space parity.
        line->configure(mark);
        log.Goods(g);
        // One byte on the wire, so only the low eight bits of the number are sent.
        const std::string scale(1, static_cast<char>(Nomer & 0xFF));
        log.Add("Пишем Номер весов: " + bytesText(scale));
        if (answer(scale) != 0x77) {
            refused("Ошибка синхронизации");
            continue;
        }
        // The switch comes after the scale number has been answered and holds for the rest of this
        // item.
        line->configure(space);
        log.Add("Пишем: #05");
        if (answer(std::string(1, '\x05')) != 0x01) {
            refused("Команда не прошла");
            continue;
        }
        std::string plu;
        // Plu 1234 goes as the bytes D2 04 followed by "!", which the log shows as "#210#4!". Two
        // bytes hold numbers up to 65535. A Plu that is no whole number raises and ends the
        // upload.
        putLe(plu, wholeNumber(g.Plu, "Plu"), 2);
        plu += '!';
        log.Add("Пишем PLU: " + bytesText(plu));
        if (answer(plu) != 0x01) {
            refused("Номер товара не прошёл");
            continue;
        }
        const std::string record = MassaGoodsRecord(g);
        log.Add("Пишем: " + bytesText(record));
        // Only the answer 0x10 to the record itself counts the item as stored; the
        // acknowledgements before it do not.
        if (answer(record) == 0x10) ++stored;
        else refused("Неудачное занесение товара");
    }
    return stored;
}

// ---------------------------------------------------------------------------
// The items an upload leaves out

namespace {

// A whole number, or nothing.
std::optional<int64_t> wholeOf(const std::string& Text) {
    const std::string t = Trim(Text);
    size_t used = 0;
    int64_t n = 0;
    try {
        n = std::stoll(t, &used);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (t.empty() || used != t.size()) return std::nullopt;
    return n;
}

// The drivers' numbers: a Plu, item code or code prefix that is no whole
// number goes to the scales as 2, as the scales' own software expects.
int64_t driverNumber(const std::string& Text) { return wholeOf(Text).value_or(2); }

// The items left out, named in the log as they come and once at the end.
class TSkippedGoods {
public:
    // The log line depends on the log being on, while the name is kept in any case, so the
    // operator hears of the item even without a log.
    void Add(TScaleLog& Log, const TScaleGoods& g, const std::string& Why) {
        Log.Add("Пропущен товар: " + g.Fullname + " Plu: " + g.Plu + " Код: " + g.Code + " (" + Why + ")");
        names_.push_back(g.Fullname + " (" + Why + ")");
    }
    // One box for all items, not one each, and none when nothing was left out.
    void Tell() const {
        if (names_.empty()) return;
        std::string all;
        for (const std::string& n : names_) all += (all.empty() ? "" : ", ") + n;
        ShowWarning("Пропущены товары: " + all);
    }

private:
    std::vector<std::string> names_;
};

} // namespace

// ---------------------------------------------------------------------------
// Massa-K VPM through the WIP library

std::string WipErrorText(int Code) {
    switch (Code) {
    case -1: return "Неправильные аргументы вызова!";
    case -2: return "Весы не отвечают либо ошибка открытия COM-порта!";
    case -3: return "Не установлено соединение с весами!";
    case -4: return "Ошибка обмена данными с весами!";
    case -5: return "Ошибка открытия файла!";
    case -6: return "Ошибка чтения файла: неправильный формат файла!";
    case -7: return "Весы сообщили об ошибке обращения к файлу!";
    default: return "Недокументированная ошибка: ERROR CODE = " + std::to_string(Code) + "!";
    }
}

namespace {

// The lines of a composition or information text: 54 characters each as
// many as the trimmed text needs; one empty line for a blank text.
std::vector<std::string> wipTextLines(const std::string& Text) {
    // The length is counted in characters, and k * 54 < length rounds the number of lines up: 120
    // characters give lines of 54, 54 and 12. A blank text gives no line at all, which
    // layOutSection deals with.
    const int length = Utf8Length(Trim(Text));
    std::vector<std::string> lines;
    for (int k = 0; k * 54 < length; ++k) lines.push_back(SubStr(Text, 54 * k + 1, 54));
    return lines;
}

void layOutSection(TWIPParser& p, TWIPParser::Section S, qx::db::DataSet& Goods, const char* Field,
                   const char* Fallback) {
    // The two sections differ only in the setters they use. These two lambdas pick them, so the
    // rules below hold for both.
    auto setCount = [&](int n) {
        if (S == TWIPParser::Section::Sostav) p.SetSostavLineCount(n);
        else p.SetInfoLineCount(n);
    };
    auto setLine = [&](int line, uint8_t font, const std::string& text) {
        if (S == TWIPParser::Section::Sostav) {
            p.SetSostavFontSize(line, font);
            p.SetSostav(line, text);
        } else {
            p.SetInfoFontSize(line, font);
            p.SetInfo(line, text);
        }
    };
    // Without the column in the query the section gets one line with its fallback caption. A
    // column that is there but blank is a different case, handled further down.
    qx::db::Field* f = Goods.findField(Field);
    if (!f) {
        setCount(1);
        setLine(1, 0, Fallback);
        return;
    }
    const std::vector<std::string> lines = wipTextLines(f->asString());
    // The check comes before the first setter is called for this section. ScaleSendPLUToMassaVPM
    // catches this exception type, clears the record and lists the item as skipped with this text
    // as the reason.
    if (lines.size() > size_t(TWIPParser::kLines))
        throw std::length_error(std::string("в разделе ") + (S == TWIPParser::Section::Sostav ? "состава" : "информации") +
                                " больше " + std::to_string(TWIPParser::kLines) + " строк");
    // The column exists, so an empty text is taken at its word: one empty line, not the fallback
    // caption.
    if (lines.empty()) {
        setCount(1);
        setLine(1, 0, "");
        return;
    }
    setCount(int(lines.size()));
    // The parser numbers its lines from 1, the vector from 0.
    for (size_t k = 0; k < lines.size(); ++k) setLine(int(k) + 1, 2, lines[k]);
}

} // namespace

// Fills the record the parser's Index points at from the current row, so Index must be set
// beforehand. It may throw half way, when a text section is too long; the caller then has to clear
// the record. Nothing is sent from here.
void BuildWipRecord(TWIPParser& p, qx::db::DataSet& Goods) {
    const TScaleGoods g = ScaleGoodsOf(Goods);
    // The prefix is stored in two places with different values for a prefix that is no number: 2
    // in the word and 20 in the byte. An item code or Plu that is no number is stored as 0.
    const std::optional<int64_t> prefix = wholeOf(g.CodePrefix());
    p.SetItemCode(static_cast<uint32_t>(wholeOf(g.ItemCode()).value_or(0)));
    p.SetPlu(static_cast<uint32_t>(wholeOf(g.Plu).value_or(0)));
    p.SetCodePrefixWord(static_cast<uint16_t>(prefix.value_or(2)));
    layOutSection(p, TWIPParser::Section::Info, Goods, "Info", "Информация");
    layOutSection(p, TWIPParser::Section::Sostav, Goods, "Sostav", "Состав:");
    p.SetTovarNameLineCount(3);
    p.SetByte6(1);
    p.SetByte9(1);
    p.SetByte7(0);
    p.SetCodePrefixByte(static_cast<uint8_t>(prefix.value_or(20)));
    qx::db::Field* format = Goods.findField("FormatLabel");
    // Label format 1 is used when the query has no such column or the value is null.
    p.SetFormatLabel(static_cast<uint8_t>(format && !format->isNull() ? format->asInteger() : 1));
    // The name fills three lines of 26 characters: 1 to 26, 27 to 52 and 53 to 78. The rest of a
    // longer name is dropped.
    for (int line = 1; line <= 3; ++line) {
        p.SetTovarNameFontSize(line, 0);
        p.SetTovarName(line, SubStr(g.Fullname, 26 * (line - 1) + 1, 26));
    }
    // The fraction is cut off, not rounded.
    p.SetPrice(static_cast<uint32_t>(std::max<int64_t>(0, g.Price) / 100));
    // Negative amounts are raised to 0 before the cast, as they would wrap to huge unsigned
    // numbers. A raw price of 123456 is stored as 1234 and a raw tare of 2509 as 250.
    p.SetTare(static_cast<uint32_t>(std::max<int64_t>(0, g.Tara) / 10));
}

int ScaleSendPLUToMassaVPM(const std::string& Name, const std::string& Address, qx::db::DataSet* Goods,
                           bool WriteLog, bool SendByOnePLU) {
    // This upload does not open the data set itself: a null or closed one raises, where most of
    // the others open it.
    if (!Goods || !Goods->active()) throw std::invalid_argument("Набор данных товаров не открыт");
    std::unique_ptr<AutomationDriver> wip;
    try {
        wip = DriverRegistry::instance().create(qx::devices::kWipLibraryName);
    } catch (const qx::devices::DeviceError&) {
        // The path is put together as text for the message, so the operator can see which file has
        // to be put where.
        const std::string path = (fs::path(DriverRegistry::instance().driversFolder()) /
                                  DriverRegistry::pluginFileName(qx::devices::kWipLibraryName))
                                     .string();
        ShowInfo("Не найден файл \"" + path + "\", который необходим для работы весов Масса-К ВПМ");
        return 0;
    }
    const std::string safe = ScaleSafeFileName(Name);
    const fs::path file = tempPath("SendPLUToMASSAVPMScale_" + safe + ".txt");
    std::error_code ec;
    fs::remove(file, ec);
    TScaleLog log("SendPLUToMASSAVPMScale_" + safe + ".log", WriteLog, true);
    // The library keeps its own log whatever WriteLog says. It is set up before the device is
    // made.
    callDriver(*wip, "Wip_LogSetup", {Variant(logPath("MASSA-VPM.log").string())});
    int result = -1;
    const TScaleAddress a = ParseScaleAddress(Address);
    if (!checkAddress(a)) return result;
    const std::string target = a.Ip + ":" + a.Port;
    // From a non-zero handle on, each way out has to call Wip_DestroyDevice, including the failed
    // set-up steps and the exception path.
    const int handle = intOf(callDriver(*wip, "Wip_CreateDevice"));
    if (handle == 0) {
        ShowMessage("Критическая ошибка библиотеки");
        return result;
    }
    auto box = [&](const std::string& Step, int Code) {
        ShowMessage("Весы: " + Name + "\nАдрес: " + Address + "\n" + Step + "\n" + WipErrorText(Code));
    };
    // A step with a null name is one whose outcome is not checked. The others report the name and
    // the library's code when it is not 0.
    struct Step {
        const char* name;
        std::function<int()> run;
    };
    const Step steps[] = {
        {"Wip_IsDeviceConnected:",
         [&] { return intOf(callDriver(*wip, "Wip_IsDeviceConnected", {Variant("LAN:UDP"), Variant("TO:" + target), Variant(500)})); }},
        {nullptr,
         [&] {
             callDriver(*wip, "Wip_SetID", {Variant(handle), Variant("CONNECT:" + target), Variant(1)});
             return 0;
         }},
        {"Wip_Setup: ",
         [&] { return intOf(callDriver(*wip, "Wip_Setup", {Variant(handle), Variant("LAN:TCP"), Variant("CONNECT:" + target)})); }},
        {"Wip_Connect: ", [&] { return intOf(callDriver(*wip, "Wip_Connect", {Variant(handle), Variant(0), Variant(1026)})); }},
    };
    // The steps run in order and the first failure ends the upload with -1. Only the device is
    // destroyed then; the disconnect belongs to an upload whose connection was made.
    for (const Step& s : steps)
        if (const int code = s.run(); code != 0 && s.name) {
            box(s.name, code);
            callDriver(*wip, "Wip_DestroyDevice", {Variant(handle)});
            return result;
        }
    TWIPParser parser;
    TProgressForm progress;
    TSkippedGoods skipped;
    progress.SetMaxValue(Goods->recordCount());
    progress.SetLines({SendByOnePLU ? "Загрузка справочника товара в весы Масса-К ВПМ" : "Формирование файла справочника товаров",
                       "Весы: " + Name});
    progress.Msg = "%d из %d";
    progress.SetStepPositionRefresh(50);
    progress.StepTimeRefresh = 3;
    progress.Show();
    int built = 0, sent = 0;
    bool stopped = false, failed = false;
    try {
        for (Goods->first(); !Goods->eof() && !stopped; Goods->next()) {
            const TScaleGoods g = ScaleGoodsOf(*Goods);
            std::string why;
            // Once the slots are used up the loop still goes on, so that each item left out is
            // named with the reason.
            if (built >= TWIPParser::kSlots - 1) why = "больше 20000 товаров";
            std::string packet;
            if (why.empty()) {
                // The slot follows the number of items built, not the row number, so skipped items
                // leave no gaps.
                parser.Index = built;
                try {
                    BuildWipRecord(parser, *Goods);
                    why = parser.CapacityProblem();
                } catch (const std::length_error& e) {
                    // Only a text that is too long is a reason to skip the item. Any other
                    // exception goes to the outer handler, which releases the device and ends the
                    // upload.
                    why = e.what();
                }
                if (why.empty()) packet = parser.PreparePacket();
                else parser.ClearRecord();  // the slot is the next item's
            }
            if (!why.empty()) {
                skipped.Add(log, g, why);
                continue;
            }
            ++built;
            if (SendByOnePLU) {
                int tries = 0;
                // The same item is repeated until it goes through. The first failure shows a
                // message and tries again at once; from the second on the operator is asked, and
                // answering yes repeats this item while anything else stops the upload.
                for (;;) {
                    // The packet is binary, so it is passed as a blob along with its length and
                    // not as text.
                    const int code = intOf(
                        callDriver(*wip, "Wip_SendPLU", {Variant(handle), Variant::blob(packet), Variant(int(packet.size()))}));
                    if (code == 0) {
                        ++sent;
                        break;
                    }
                    if (tries++ == 0) {
                        ShowMessage("Весы: " + Name + "\nАдрес: " + Address + "\nОшибка при работе с весами\nSendPLU: \n" +
                                    WipErrorText(code));
                        log.Add("Ошибка при работе с весами: \nSendPLU: " + std::to_string(code));
                        continue;
                    }
                    if (ShowQuest("Ошибка при выгрузке товара \n" + g.Fullname + "\nПродолжить выгрузку?") != 1) {
                        stopped = true;
                        break;
                    }
                }
            }
            progress.SetPosition(progress.Position() + 1);
        }
        // In file mode the loop only fills the parser's slots; here they are saved and sent with
        // one call. Nothing is written when no item was built.
        if (!SendByOnePLU && built > 0) {
            parser.SaveToFile(file);
            const int code = intOf(callDriver(*wip, "Wip_SendFile",
                                              {Variant(handle), Variant(file.string()), Variant(1), Variant(0), Variant(1030)}));
            if (code != 0) {
                failed = true;
                ShowMessage("Весы: " + Name + "\nАдрес: " + Address + "\nОшибка при работе с весами\nSendPLU: \n" +
                            WipErrorText(code));
            }
        }
    } catch (...) {
        // The same release as after a normal end, connection first and device second, before the
        // exception goes on.
        progress.Close();
        callDriver(*wip, "Wip_Disconnect", {Variant(handle), Variant(0), Variant(1027)});
        callDriver(*wip, "Wip_DestroyDevice", {Variant(handle)});
        throw;
    }
    progress.Close();
    callDriver(*wip, "Wip_Disconnect", {Variant(handle), Variant(0), Variant(1027)});
    callDriver(*wip, "Wip_DestroyDevice", {Variant(handle)});
    // Told only after the device is released, so the connection is not held while the operator
    // reads the box.
    skipped.Tell();
    // Nothing could be built, so nothing was sent: that stays -1, while 0 means that items were
    // there but none was taken.
    if (built == 0) return result;
    // Sent one by one, each item is stored as it goes; a file is all or nothing.
    return SendByOnePLU ? sent : failed ? 0 : built;
}

// ---------------------------------------------------------------------------
// The Atol and Shtrih-M scale drivers

int AtolBaudRateCode(int BaudRate) {
    // The driver wants an index, not the speed. A speed without a case of its own, 9600 among
    // them, gets 7.
    switch (BaudRate) {
    case 2400: return 4;
    case 4800: return 5;
    case 19200: return 10;
    default: return 7;
    }
}

namespace {

// The driver's error in a box and in the log.
void reportDriverError(AutomationDriver& d, const char* Description, TScaleLog& Log) {
    // Reading the description can itself raise, and then the bare result code is shown. The line
    // is logged before the box opens, so it is on record while the box waits.
    std::string text;
    try {
        text = d.get(Description).asString();
    } catch (const std::exception&) {
        text = "код " + std::to_string(d.resultCode());
    }
    Log.Add("Ошибка при работе с весами: \n" + text);
    ShowError("Ошибка при работе с весами: \n" + text);
}

} // namespace

// Runs the driver through a fixed order: set the port, switch the device on, BeginAdd, one
// SetRecord for a row, EndAdd, switch it off. The driver reports refusals through its result code
// and not by an exception, so the code has to be checked after each of these steps that can fail.
int ScaleSendPLUToAtol(int Model, int Port, int BaudRate, int PortIP, qx::db::DataSet* Goods, bool WriteLog,
                       int FontSize) {
    (void)PortIP;  // the driver takes the model, the port and the speed only
    if (!openFirst(Goods)) return 0;
    TScaleLog log("SendPLUToAtolScale_" + std::to_string(Port) + ".log", WriteLog, true);
    log.Add("Устанавливаем параметры");
    TProgressForm progress;
    progress.SetMaxValue(Goods->recordCount());
    progress.Msg = "%d из %d";
    progress.SetLines({"Устанавливаем параметры"});
    progress.Show();
    std::unique_ptr<AutomationDriver> d;
    try {
        d = DriverRegistry::instance().create(qx::devices::kAtolScaleDriverName);
    } catch (const qx::devices::DeviceError& e) {
        progress.Close();
        ShowError(e.what());
        return 0;
    }
    int count = 0;
    // A refused record stops the loop; a refused switch ends with nothing.
    bool failed = false, ended = false;
    auto fail = [&] {
        reportDriverError(*d, "ResultDescription", log);
        failed = true;
    };
    try {
        // The device is switched off first, because model, port and speed are set before it is
        // switched on again, which opens the port.
        d->set("DeviceEnabled", Variant(false));
        d->set("Model", Variant(Model));
        d->set("PortNumber", Variant(Port));
        d->set("BaudRate", Variant(AtolBaudRateCode(BaudRate)));
        log.Add("Модель " + d->get("Model").asString());
        log.Add("Порт " + d->get("PortNumber").asString());
        log.Add("Скорость " + std::to_string(BaudRate));
        log.Add("Открываем порт");
        d->set("DeviceEnabled", Variant(true));
        if (d->resultCode() != 0) {
            fail();
            ended = true;
        } else {
            d->set("ShowProgress", Variant(true));
            callDriver(*d, "BeginAdd");
            progress.SetLines({"Подготовка справочника товара"});
            for (Goods->first(); !Goods->eof() && !failed; Goods->next()) {
                // g is declared outside the try so that the log can still be written for a row
                // that raised an exception.
                TScaleGoods g;
                try {
                    g = ScaleGoodsOf(*Goods);
                    d->set("ICode", Variant(driverNumber(g.ItemCode())));
                    d->set("Plu", Variant(driverNumber(g.Plu)));
                    d->set("Name", Variant(SubStr(g.Fullname, 1, 24)));
                    d->set("Name2", Variant(SubStr(g.Fullname, 25, 24)));
                    // The driver takes amounts as floating point: raw 125000 goes as 12.5. No
                    // rounding is done here.
                    d->set("Price", Variant(double(g.Price) / 10000));
                    d->set("Tare", Variant(double(g.Tara) / 10000));
                    d->set("GCode", Variant(driverNumber(g.CodePrefix())));
                    d->set("WareType", Variant(0));
                    d->set("LabelFont", Variant(FontSize));
                    callDriver(*d, "SetRecord");
                    if (d->resultCode() != 0) fail();
                } catch (const std::exception& e) {
                    log.Add(std::string("Ошибка: <") + e.what() + ">");
                }
                progress.SetPosition(progress.Position() + 1);
                ++count;
                log.Goods(g);
            }
            // After a refused record EndAdd is not called; the code goes straight to switching the
            // device off.
            if (!failed) {
                log.Add("Загрузка справочника товара в весы");
                progress.SetLines({"Загрузка справочника товара в весы"});
                callDriver(*d, "EndAdd");
                if (d->resultCode() != 0) {
                    fail();
                    ended = true;
                }
            }
        }
        d->set("DeviceEnabled", Variant(false));
        // The switch-off also runs after a failed opening. ended and failed keep the operator from
        // getting a second box about an upload already reported, and a refused switch-off makes
        // the result 0.
        if (d->resultCode() != 0 && !ended) {
            if (!failed) reportDriverError(*d, "ResultDescription", log);
            ended = true;
        }
    } catch (...) {
        progress.Close();
        throw;
    }
    progress.Close();
    // A record the scales refused ends the upload after it: what was handed
    // over up to it counts.
    return ended ? 0 : count;
}

int ScaleSendPLUToShtrih(const std::string& Name, const std::string& Address, qx::db::DataSet* Goods, bool WriteLog) {
    if (!openFirst(Goods)) return 0;
    TScaleLog log("SendPLUToShtrihScale_" + ScaleSafeFileName(Name) + ".log", WriteLog, true);
    log.Add("Устанавливаем параметры");
    TProgressForm progress;
    progress.SetMaxValue(Goods->recordCount());
    progress.Msg = "%d из %d";
    progress.SetLines({"Устанавливаем параметры"});
    progress.Show();
    std::unique_ptr<AutomationDriver> d;
    try {
        d = DriverRegistry::instance().create(qx::devices::kShtrihScaleDriverName);
    } catch (const qx::devices::DeviceError&) {
        progress.Close();
        ShowError("Драйвер не установлен");
        return 0;
    }
    // A driver that lacks the property counts as version 0, which fails the check below and so
    // leads to the request for a newer driver.
    auto version = [&](const char* Property) {
        try {
            return static_cast<uint32_t>(d->get(Property).asIntOr(0));
        } catch (const std::exception&) {
            return uint32_t(0);
        }
    };
    const uint32_t ms = version("FileVersionMS"), ls = version("FileVersionLS");
    // A Windows file version is held in two 32-bit numbers with two parts each. MS 0x00010001 and
    // LS 0x00030000 unpack to 1, 1, 3, 0, which is just enough.
    const std::array<uint32_t, 4> have{ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF};
    if (have < std::array<uint32_t, 4>{1, 1, 3, 0}) {
        progress.Close();
        ShowError("Установлена старая версия драйвера\nУстановите драйвер версии A.1.3 или выше");
        return 0;
    }
    int count = 0;
    bool failed = false, disconnected = true;
    try {
        // The scales' access password is the one the driver holds by default.
        const Variant password = d->get("Password");
        // The whole address is the host when it has no colon, so this upload also accepts a bare
        // IP. Only the host is taken from it; the ports come from the table below.
        const size_t colon = Address.find(':');
        const std::string host = colon == std::string::npos ? Trim(Address) : Address.substr(0, colon);
        const std::pair<const char*, Variant> connection[] = {
            {"ComNumber", Variant(2)},         {"Timeout", Variant(200)},        {"BaudRate", Variant(2)},
            {"DeviceInterface", Variant(1)},   {"RemoteHost", Variant(host)},    {"RemotePort", Variant(1111)},
            {"LocalPort", Variant(2000)},      {"TimeoutUDP", Variant(500)},     {"BroadcastPause", Variant(500)},
            {"Synchronize", Variant(false)}};
        for (const auto& [property, value] : connection) d->set(property, value);
        // The values are read back from the driver, so the log and the error box show what it
        // really holds. They are fetched before Connect because the box needs them when the
        // connection fails.
        const std::string remote = "IP адрес " + d->get("RemoteHost").asString();
        const std::string remotePort = "UDP порт (Remote) " + d->get("RemotePort").asString();
        const std::string localPort = "UDP порт (Local) " + d->get("LocalPort").asString();
        log.Add(remote);
        log.Add(remotePort);
        log.Add(localPort);
        log.Add("TimeoutUDP " + d->get("TimeoutUDP").asString());
        log.Add("Открываем порт");
        callDriver(*d, "Connect");
        if (d->resultCode() != 0) {
            const std::string text = d->get("ResultCodeDescription").asString();
            log.Add("Ошибка при работе с весами: \n" + text);
            ShowError("Ошибка при работе с весами: \n" + text + "\nПараметры подключения: \n" + remote + "\n" + remotePort +
                      "\n" + localPort);
            progress.Close();
            return 0;
        }
        progress.SetLines({"Загрузка  справочника товара в весы: " + Address});
        // Whether the query has the column cannot change from row to row, so it is looked up once.
        const bool hasMessage = Goods->findField("MessageNumber") != nullptr;
        for (Goods->first(); !Goods->eof() && !failed; Goods->next()) {
            TScaleGoods g;
            try {
                g = ScaleGoodsOf(*Goods);
                // The password is given again with each record, ahead of the call that stores it.
                d->set("Password", password);
                d->set("PLUNumber", Variant(driverNumber(g.Plu)));
                d->set("ItemCode", Variant(driverNumber(g.ItemCode())));
                d->set("NameFirst", Variant(SubStr(g.Fullname, 1, 24)));
                d->set("NameSecond", Variant(SubStr(g.Fullname, 25, 24)));
                // The price goes over as an exact currency value, the tare as floating point: raw
                // 2500 becomes 0.25.
                d->set("Price", Variant(Currency::fromRaw(g.Price)));
                d->set("Tare", Variant(double(g.Tara) / 10000));
                d->set("GroupCode", Variant(driverNumber(g.CodePrefix())));
                if (hasMessage) d->set("MessageNumber", Variant(Goods->fieldByName("MessageNumber").asLargeInt()));
                d->set("GoodsType", Variant(0));
                callDriver(*d, "SetPLUDataEx");
                if (d->resultCode() != 0) {
                    reportDriverError(*d, "ResultCodeDescription", log);
                    failed = true;
                }
            } catch (const std::exception& e) {
                log.Add(std::string("Ошибка: <") + e.what() + ">");
            }
            progress.SetPosition(progress.Position() + 1);
            ++count;
            log.Goods(g);
        }
        // Runs after a refused record as well, so the connection is closed in both cases.
        callDriver(*d, "Disconnect");
        if (d->resultCode() != 0) {
            reportDriverError(*d, "ResultCodeDescription", log);
            disconnected = false;
        }
    } catch (...) {
        progress.Close();
        throw;
    }
    progress.Close();
    // A record the scales refused ends the upload after it: what was handed
    // over up to it counts once the scales let go.
    return disconnected ? count : 0;
}

// ---------------------------------------------------------------------------
// Scripts and reports

void RegisterScaleUploadScriptFunctions() {
    // Each script function is a thin wrapper: it converts the arguments by position and returns
    // the upload's number. The order in a signature text must match the indices in its lambda, as
    // nothing but these two ties them together; a missing argument makes at() raise.
    struct Functions : qx::script::Module {
        explicit Functions(qx::script::Unit& u) {
            using qx::script::toBool;
            using qx::script::toInt;
            using qx::script::toText;
            u.setOwnerMark(this);
            const char* const category = "Торговое оборудование";
            // The callbacks hold this helper by value. They are kept after the constructor has
            // returned, when a reference to a local would no longer be valid.
            auto dataSet = [](const Variant& v) { return qx::script::dataSetOf(v); };
            u.addFunction(
                "function ScaleSendPLUToCASLPTCP(Name,Address : String; DataSet : TDataSet; WriteLog : Boolean) : "
                "Integer",
                [dataSet](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                    return Variant(
                        ScaleSendPLUToCASLPTCP(toText(a.at(0)), toText(a.at(1)), dataSet(a.at(2)), toBool(a.at(3))));
                },
                category, "Выгрузка на весы CAS LP 1.6 TCP справочника товаров. Адрес в формате IP:Port");
            u.addFunction(
                "function ScaleSendPLUToCAS(Model,Address,FileName : String) : Integer",
                [](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                    return Variant(ScaleSendPLUToCAS(toText(a.at(0)), toText(a.at(1)), toText(a.at(2))));
                },
                category, "Выгрузка на весы CAS справочника товаров");
            u.addFunction(
                "function ScaleSendPLUToCASCLTCP(Name,Address : String; DataSet : TDataSet; WriteLog : Boolean) : "
                "Integer",
                [dataSet](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                    return Variant(
                        ScaleSendPLUToCASCLTCP(toText(a.at(0)), toText(a.at(1)), dataSet(a.at(2)), toBool(a.at(3))));
                },
                category, "Выгрузка на весы CAS CL 5000JR TCP справочника товаров. Адрес в формате IP:Port");
            u.addFunction(
                "function ScaleSendPLUToMASSA(Port,Nomer : Integer; DataSet : TDataSet; WriteLog : Boolean) : Integer",
                [dataSet](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                    return Variant(ScaleSendPLUToMASSA(int(toInt(a.at(0))), int(toInt(a.at(1))), dataSet(a.at(2)),
                                                       toBool(a.at(3))));
                },
                category, "Выгрузка на весы CAS справочника товаров");
            u.addFunction(
                "function ScaleSendPLUToMassaVPM(Name,Address : String; DataSet : TDataSet; WriteLog,SendByOnePLU : "
                "Boolean) : Integer",
                [dataSet](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                    return Variant(ScaleSendPLUToMassaVPM(toText(a.at(0)), toText(a.at(1)), dataSet(a.at(2)),
                                                          toBool(a.at(3)), toBool(a.at(4))));
                },
                category, "Выгрузка на весы Масса-К ВПМ справочника товаров. Адрес в формате IP:Port");
            // Shared by the two Atol functions, which have the first six arguments in common. They
            // differ in the font: 9 for the plain one, the seventh argument for the other.
            auto atol = [dataSet](std::vector<Variant>& a, int FontSize) {
                return Variant(ScaleSendPLUToAtol(int(toInt(a.at(0))), int(toInt(a.at(1))), int(toInt(a.at(2))),
                                                  int(toInt(a.at(3))), dataSet(a.at(4)), toBool(a.at(5)), FontSize));
            };
            u.addFunction(
                "function ScaleSendPLUToAtol(Model,Port,BaudRate,PortIP : Integer; DataSet : TDataSet; WriteLog : "
                "Boolean) : Integer",
                [atol](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                    return atol(a, 9);
                },
                category, "Выгрузка на весы (драйвер от Атол) справочника товаров");
            u.addFunction(
                "function ScaleSendPLUToAtolWFont(Model,Port,BaudRate,PortIP : Integer; DataSet : TDataSet; WriteLog : "
                "Boolean;FontSize : Integer) : Integer",
                [atol](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                    return atol(a, int(toInt(a.at(6))));
                },
                category, "Выгрузка на весы (драйвер от Атол) справочника товаров");
            u.addFunction(
                "function ScaleSendPLUToShtrih(Name,Address : String; DataSet : TDataSet; WriteLog : Boolean) : Integer",
                [dataSet](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                    return Variant(
                        ScaleSendPLUToShtrih(toText(a.at(0)), toText(a.at(1)), dataSet(a.at(2)), toBool(a.at(3))));
                },
                category, "Выгрузка на весы Штрих-Принт (драйвер от Штрих-М) справочника товаров");
        }
    };
    // Only the class is registered here. The lambda builds a new Functions object for the unit it
    // is given, and the functions are added in its constructor.
    qx::script::registerModuleClass("TScaleUploadFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<Functions>(u); });
}

// SENDPLU of the report function library: the goods file uploaded to the
// scales at the address; the upload's result.
void RegisterScaleUploadReportFunctions() {
    // Takes three text arguments in the order model, address, file name. The upload's boxes appear
    // while the report runs, and its number, -1 when nothing was worked through, becomes the value
    // of the function.
    TcsFunctionLibrary::RegisterLibraryFunction(
        "SENDPLU", [](TcsFunctionLibrary&, std::vector<Variant>& Args, Variant& Value) {
            Value = Variant(ScaleSendPLUToCAS(TcsFunctionLibrary::TextArg(Args, 0), TcsFunctionLibrary::TextArg(Args, 1),
                                              TcsFunctionLibrary::TextArg(Args, 2)));
        });
}
