#include "equipment/ScaleUpload.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/DataSet.h"
#include "platform/devices/AutomationDriver.h"
#include "platform/devices/CasScaleSimulators.h"
#include "platform/os/CodePage.h"
#include "platform/report/Report.h"
#include "platform/script/HostObjects.h"
#include "platform/script/Ops.h"
#include "platform/script/Registry.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"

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
    if (second != std::string::npos && second >= 1) {
        const std::string n = a.Port.substr(second + 1);
        a.Number = IsNotNumberText(n) || Trim(n).empty() ? 1 : StrToIntSafe(n);
        a.Port.resize(second);
    }
    return a;
}

std::string TScaleGoods::CodePrefix() const { return SubStr(Code, 1, 2); }
std::string TScaleGoods::ItemCode() const { return SubStr(Code, 3, 7); }

namespace {

// A non-negative value scaled by 10,000 as text with Decimals decimals,
// rounded half away from zero.
std::string scaledText(int64_t Scaled4, int Decimals) {
    int64_t div = 1;
    for (int i = Decimals; i < 4; ++i) div *= 10;
    const bool negative = Scaled4 < 0;
    const int64_t v = negative ? -Scaled4 : Scaled4;
    const int64_t units = (v + div / 2) / div;
    int64_t unit = 1;
    for (int i = 0; i < Decimals; ++i) unit *= 10;
    std::string frac = std::to_string(units % unit);
    frac.insert(0, size_t(Decimals) - frac.size(), '0');
    return (negative && units ? "-" : "") + std::to_string(units / unit) + (Decimals ? "." + frac : "");
}

} // namespace

std::string TScaleGoods::LogLine() const {
    return "Товар: " + Fullname + " Plu: " + Plu + " Код: " + Code + " Цена: " + scaledText(Price, 2) +
           " Тара: " + scaledText(Tara, 3);
}

TScaleGoods ScaleGoodsOf(qx::db::DataSet& Goods) {
    TScaleGoods g;
    g.Plu = Trim(Goods.fieldByName("Plu").asString());
    g.Fullname = Goods.fieldByName("Fullname").asString();
    g.Price = Goods.fieldByName("Price").asCurrency();
    g.Tara = Goods.fieldByName("Tara").asCurrency();
    g.Code = Trim(Goods.fieldByName("Code").asString());
    if (qx::db::Field* life = Goods.findField("Life"); life && !life->isNull()) g.Life = life->asLargeInt();
    return g;
}

int64_t ScaleWholeUnits(int64_t Scaled4, int Digits, bool HalfToEven) {
    const int64_t div = Digits == 3 ? 10 : 100;
    const bool negative = Scaled4 < 0;
    const int64_t v = negative ? -Scaled4 : Scaled4;
    int64_t q = v / div;
    const int64_t r = v % div;
    if (r * 2 > div || (r * 2 == div && (!HalfToEven || q % 2 == 1))) ++q;
    return negative ? -q : q;
}

std::vector<std::string> CasLpFileLines(const TScaleGoods& g) {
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

std::string CasClPluLine(const TScaleGoods& g) {
    auto padLeft = [](std::string s, size_t width) {
        if (s.size() < width) s.insert(0, width - s.size(), '0');
        return s;
    };
    std::string plu = padLeft(g.Plu, 6);
    if (plu.size() > 6) plu = plu.substr(plu.size() - 6);
    std::string tare = padLeft(std::to_string(ScaleWholeUnits(g.Tara, 3, false)), 10);
    auto name = [&](int from) {
        std::string s = SubStr(g.Fullname, from, 40);
        return s + std::string(size_t(54 - Utf8Length(s)), ' ');
    };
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
        n = std::stoll(t, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (t.empty() || used != t.size()) throw std::invalid_argument("'" + t + "' is not a valid integer value (" + What + ")");
    return n;
}

void putLe(std::string& Out, int64_t Value, int Bytes) {
    const auto v = static_cast<uint64_t>(Value);
    for (int i = 0; i < Bytes; ++i) Out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

std::string MassaGoodsRecord(const TScaleGoods& g) {
    std::string r;
    r += '\0';
    putLe(r, wholeNumber(g.CodePrefix(), "Code"), 1);
    putLe(r, wholeNumber(StrRight(g.Code, 3), "Code"), 3);
    putLe(r, ScaleWholeUnits(g.Price, 2, true), 3);
    putLe(r, ScaleWholeUnits(g.Tara, 3, true), 2);
    r.append(3, '\0');
    for (int from : {1, 25}) {
        std::string line = qx::os::utf8ToCp866(SubStr(g.Fullname, from, 24));
        line.resize(24, '\0');
        r += line;
    }
    return r;
}

// ---------------------------------------------------------------------------
// Folders and logs

TScaleUploadFolders& ScaleUploadFolders() {
    static TScaleUploadFolders folders;
    return folders;
}

std::string ScaleSafeFileName(std::string_view Name) {
    std::string out;
    for (unsigned char c : Name)
        out += (std::isalnum(c) || c == '-' || c == '_' || c >= 0x80) ? static_cast<char>(c) : '_';
    return out;
}

namespace {

fs::path folderOf(const std::string& Own, bool Log) {
    if (!Own.empty()) return Own;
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
    TScaleLog(const std::string& FileName, bool On, bool DeleteFirst) : path_(logPath(FileName)), on_(On) {
        std::error_code ec;
        if (DeleteFirst) fs::remove(path_, ec);
    }
    void Add(const std::string& Line) {
        if (!on_) return;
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
    std::string out;
    for (unsigned char c : Bytes)
        out += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : "#" + std::to_string(c);
    return out;
}

bool openFirst(qx::db::DataSet* Goods) {
    if (!Goods) return false;
    if (!Goods->active()) Goods->open();
    if (Goods->isEmpty()) return false;
    Goods->first();
    return true;
}

Variant callDriver(AutomationDriver& d, std::string_view Method, std::vector<Variant> Args = {}) {
    return d.call(Method, Args);
}

int intOf(const Variant& v) { return static_cast<int>(v.asIntOr(0)); }

} // namespace

std::function<void(int Ms)> ScaleUploadPause = [](int Ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
};

std::function<std::unique_ptr<qx::devices::SerialLine>(const std::string&, const qx::devices::SerialSettings&)>
    MassaScaleLineOpener = [](const std::string& PortName, const qx::devices::SerialSettings& Settings) {
        return std::unique_ptr<qx::devices::SerialLine>(
            std::make_unique<qx::devices::SerialPort>(PortName, qx::devices::serialDevicePath(PortName), Settings));
    };

// ---------------------------------------------------------------------------
// CAS LP: the PLU file through the CAS TCP server

namespace {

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
        return "Ошибка ожидания ответа от весов. Может возникать при отсутствии связи, неправильной настройке "
               "внутренних параметров весов";
    case 2: return "Ошибка обмена";
    case 3: return "Нет соединения с устройством прослушивания сети";
    case 4: return "Неизвестная ошибка, неправильный формат данных и т.д.";
    default: return "Ошибка записи ПЛУ " + std::to_string(Code);
    }
}

// The number of a line of the file: a whole number, else 0.
int64_t lineNumber(const std::string& Line) {
    const std::string t = Trim(Line);
    size_t used = 0;
    int64_t n = 0;
    try {
        n = std::stoll(t, &used);
    } catch (const std::exception&) {
        return 0;
    }
    return used == t.size() ? n : 0;
}

} // namespace

int ScaleSendPLUToCAS(const std::string& Model, const std::string& Address, const std::string& FileName) {
    int result = -1;
    TScaleAddress a = ParseScaleAddress(Address);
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
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(qx::os::cp1251ToUtf8(l));
        }
    }
    if (lines.empty()) return result;
    TScaleLog log("SendPLU_.log", true, false);
    TProgressForm progress;
    try {
        std::unique_ptr<AutomationDriver> server = DriverRegistry::instance().create(qx::devices::kCasTcpServerName);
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
        const int groups = static_cast<int>(lines.size() / 11);
        progress.SetMaxValue(static_cast<int>(std::lround(lines.size() / 11.0)));
        progress.SetLines({"Загрузка справочника товара в весы CAS", "Весы: " + Model});
        progress.Msg = "%d из %d";
        progress.Show();
        bool stopped = false;
        for (int g = 0; g < groups && !stopped; ++g) {
            std::vector<std::string> item(lines.begin() + g * 11, lines.begin() + g * 11 + 11);
            for (std::string& l : item) l = Trim(l);
            for (;;) {
                // The tare line is kilograms with decimals: the scales take grams.
                const int64_t tare = ScaleWholeUnits(
                    Currency::parse(item[5].empty() ? "0" : item[5]).value_or(Currency()).raw(), 3, false);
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
                if (answer == 0) break;
                std::vector<std::string> question{"Возникла ошибка при передаче информации о товаре:"};
                question.insert(question.end(), item.begin(), item.end());
                question.push_back("Текст ошибки:" + casLpErrorText(answer));
                question.push_back("");
                question.push_back("Повторить попытку передачи?");
                if (ShowQuestMemo(question) != 1) stopped = true;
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
    if (!openFirst(Goods)) return 0;
    const std::string safe = ScaleSafeFileName(Name);
    TScaleLog log("SendPLUToCASLPTCPScale_" + safe + ".log", WriteLog, true);
    log.Add("Устанавливаем параметры");
    const fs::path file = tempPath("SendPLUToCASLPTCPScale_" + safe + ".txt");
    std::error_code ec;
    fs::remove(file, ec);
    TProgressForm progress;
    progress.SetMaxValue(Goods->recordCount());
    progress.Msg = "%d из %d";
    progress.SetLines({"Подготовка файла для выгрузки"});
    progress.Show();
    try {
        std::ofstream out(file, std::ios::binary);
        for (Goods->first(); !Goods->eof(); Goods->next()) {
            const TScaleGoods g = ScaleGoodsOf(*Goods);
            for (const std::string& l : CasLpFileLines(g)) out << qx::os::utf8ToCp1251(l) << "\r\n";
            log.Goods(g);
            progress.SetPosition(progress.Position() + 1);
        }
    } catch (...) {
        progress.Close();
        throw;
    }
    log.Add("Загрузка справочника товара в весы");
    progress.SetLines({"Загрузка справочника товара в весы"});
    progress.Close();
    return ScaleSendPLUToCAS(Name, Address, file.string());
}

// ---------------------------------------------------------------------------
// CAS CL-5000JR through the ForCas server

int ScaleSendPLUToCASCLTCP(const std::string& Name, const std::string& Address, qx::db::DataSet* Goods,
                           bool WriteLog) {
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
    auto failed = [&](const std::string& Text) {
        log.Add(Text);
        ShowError(Text);
        release();
        return 0;
    };
    try {
        callDriver(*server, "Init");
    } catch (const std::exception&) {
        return failed("Ошибка при вызове метода ForCas.Init");
    }
    try {
        callDriver(*server, "Connection", {Variant(a.Ip), Variant(StrToIntSafe(a.Port)), Variant(a.Number), Variant(5010)});
    } catch (const std::exception&) {
        return failed("Ошибка при вызове метода ForCas.Connection\nIP: " + a.Ip + "\nPort: " + a.Port + "\nMode: 5010");
    }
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
        release();
        throw;
    }
    try {
        log.Add("Загрузка справочника товара в весы");
        progress.SetLines({"Загрузка справочника товара в весы"});
        callDriver(*server, "SendPlu");
        ScaleUploadPause(1000);
        auto state = [&] {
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
    if (!openFirst(Goods)) return 0;
    TScaleLog log("SendPLUToMassa.log", WriteLog, true);
    const std::string portName = "COM" + std::to_string(Port);
    log.Add("Закрываем порт");
    log.Add("Устанавливаем номер порта");
    log.Add(portName);
    log.Add("Устанавливаем параметры порта");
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
        if (g.Price <= 10) continue;  // 0.001 or less
        line->configure(mark);
        log.Goods(g);
        const std::string scale(1, static_cast<char>(Nomer & 0xFF));
        log.Add("Пишем Номер весов: " + bytesText(scale));
        if (answer(scale) != 0x77) {
            refused("Ошибка синхронизации");
            continue;
        }
        line->configure(space);
        log.Add("Пишем: #05");
        if (answer(std::string(1, '\x05')) != 0x01) {
            refused("Команда не прошла");
            continue;
        }
        std::string plu;
        putLe(plu, wholeNumber(g.Plu, "Plu"), 2);
        plu += '!';
        log.Add("Пишем PLU: " + bytesText(plu));
        if (answer(plu) != 0x01) {
            refused("Номер товара не прошёл");
            continue;
        }
        const std::string record = MassaGoodsRecord(g);
        log.Add("Пишем: " + bytesText(record));
        if (answer(record) == 0x10) ++stored;
        else refused("Неудачное занесение товара");
    }
    return stored;
}

// ---------------------------------------------------------------------------
// Scripts and reports

void RegisterScaleUploadScriptFunctions() {
    struct Functions : qx::script::Module {
        explicit Functions(qx::script::Unit& u) {
            using qx::script::toBool;
            using qx::script::toInt;
            using qx::script::toText;
            u.setOwnerMark(this);
            const char* const category = "Торговое оборудование";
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
        }
    };
    qx::script::registerModuleClass("TScaleUploadFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<Functions>(u); });
}

namespace {

class ScaleUploadReportFunctions : public qx::report::TfrFunctionLibrary {
public:
    ScaleUploadReportFunctions() { List = {"SENDPLU"}; }
    void DoFunction(const std::string& name, std::vector<Variant>& args, Variant& value) override {
        if (name != "SENDPLU") return;
        auto arg = [&](size_t i) { return i < args.size() ? args[i].asString() : std::string(); };
        value = Variant(ScaleSendPLUToCAS(arg(0), arg(1), arg(2)));
    }
};

} // namespace

void RegisterScaleUploadReportFunctions() {
    static ScaleUploadReportFunctions library;
    qx::report::frRegisterFunctionLibrary(&library);
}
