#include "equipment/csTerminal.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/csDialog.h"
#include "equipment/csScaner.h"
#include "core/data/StrProc.h"
#include "platform/devices/DataTerminal.h"
#include "platform/devices/TerminalDriverSimulators.h"
#include "platform/devices/SerialPort.h"
#include "platform/os/CodePage.h"
#include "platform/os/Folders.h"
#include "platform/ui/Application.h"
#include "ui/base/ProgressFormU.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

using qx::devices::DeviceError;

namespace {

// Speed codes of the vendors' software by the line's rate.
int baudCode578(int Rate) {
    switch (Rate) {
    case 9600: return 5;
    case 19200: return 4;
    case 38400: return 3;
    case 57600: return 2;
    default: return 1;
    }
}

int baudCode4(int Rate) {
    switch (Rate) {
    case 9600: return 4;
    case 19200: return 3;
    case 38400: return 2;
    case 57600: return 1;
    default: return 0;
    }
}

int baudRate6(int Rate) { return Rate == 2400 || Rate == 4800 ? 115200 : Rate; }

// CIPHER 720's dwSpeed; 0 when the rate is not one it takes.
int speed2(int Rate) {
    for (int r : {4800, 9600, 19200, 38400, 115200})
        if (r == Rate) return r;
    return 0;
}

int rateOf(const TComParams& P) { return P.BaudRate > 0 ? P.BaudRate : 9600; }

// The messages of the CitySoft server's results; other codes say nothing.
std::string citySoftMessage(int Code) {
    switch (Code) {
    case 1: return "Неверный параметр при настройке COM порта";
    case 2: return "Попытка вызвать метод обмена данными с ТСД без вызова InitComm";
    case 3: return "Ошибка COM-порта при операциях обмена";
    case 10: return "Терминал не отвечает";
    case 11: return "Неверный ответ от терминала";
    case 12: return "Ошибка CRC";
    case 13: return "Память терминала заполнена";
    case 14: return "Ошибка настройки ИК подставки";
    case 30: return "В файле на терминале нет данных";
    case 31: return "Файл на терминале не сществует";
    case 32: return "В файле БД в терминале нет ткого поля";
    case 33: return "Значение для занесения  поле превосходит размер поля";
    case 52: return "Файл выгрузки из терминала существует";
    case 53: return "Невозможно записать данные в файл выгрузки из терминала";
    case 90: return "Внутренняя ошибка";
    case 91: return "Ошибка загрузки библиотеки";
    default: return "";
    }
}

void showCitySoft(int Code) {
    const std::string text = citySoftMessage(Code);
    if (!text.empty()) ShowError(text);
}

const char* const kCipherLabErrors[] = {
    "COM порт не инициализирован!",
    "Невозможно открыть COM порт!",
    "Невозможно настроить COM порт!",
    "Невозможно настроить IR адаптер!",
    "Ошибка СОМ порта!",
    "Слишком короткие данные для передачи!",
    "Слишком длинные данные для передачи!",
    "Тайм - аут! Данные не переданы!",
    "Ошибка передачи данных! Данные не переданы!",
    "Формат Базы Данных не определен!",
    "Ответ терминала ACK не соответствует ожидаемому!",
    "Ответ терминала NAK не соответствует ожидаемому!",
    "Ответ терминала OVER не соответствует ожидаемому!",
    "Ответ терминала OK не соответствует ожидаемому!",
    "Ответ терминала ERR не соответствует ожидаемому!",
    "Неизвестный ответ терминала!",
    "Слишком длинные данные для приема!",
    "Невозможно прервести терминал в режим загрузки!",
    "Переполнение памяти!Завершено!",
    "Нет данных для передачи!",
    "Неверные настройки порта!",
    "Неверный диапазон базы (1..3)!",
    "Неверный диапазон документа (0..9)!",
};
constexpr int kCipherLabErrorCount = 23;

// The progress window of a reading.
class ReadProgress {
public:
    ReadProgress(const std::string& Connection, int Max, const std::string& File = {}) {
        std::vector<std::string> lines = {"Соединение:", Connection, "Прием данных с терминала"};
        // The driver writes the data to a file first; the file is read then.
        if (!File.empty()) lines.push_back("Чтение данных из файла \"" + File + "\"");
        form_.SetLines(lines);
        form_.Msg = "Принято %D позиций из %D ";
        form_.SetStepPositionRefresh(10);
        form_.SetMaxValue(Max);
        form_.Show();
    }
    ~ReadProgress() {
        try {
            form_.Close();
        } catch (...) {
            LogSwallowedError("closing the terminal's progress window");
        }
    }
    void SetMax(int Max) { form_.SetMaxValue(Max); }
    void Step(int Position) { form_.SetPosition(Position); }

private:
    TProgressForm form_;
};

std::string joined(const std::vector<std::string>& Fields, size_t Count, const char* Separator) {
    std::string s;
    for (size_t i = 0; i < Count && i < Fields.size(); ++i) s += (i ? Separator : "") + Fields[i];
    return s;
}

} // namespace

TcsTerminal::~TcsTerminal() {
    try {
        if (connected_) SetConnected(false);
    } catch (...) {
        LogSwallowedError("disconnecting a data terminal");
    }
    UseTerminalForExchange(*this, false);
}

std::string TcsTerminal::ModelName(int Model) {
    switch (Model) {
    case 1: return "METEOR StartMemory";
    case 2: return "CIPHER 720";
    case 3: return "ZEBEX PDL";
    case 4: return "CIPHER 711 (RS232)";
    case 5: return "CIPHER 8000 (IR подставка)";
    case 6: return "CIPHER 8XXX (OleCPT.dll от СканСити)";
    case 7: return "CIPHER 8XXX IR(CitySoftWarehouseDos.dll)";
    case 8: return "CIPHER 8XXX Cable(CitySoftWarehouseDos.dll)";
    case 9: return "Opticon OPN 2001";
    case 10: return "Атол. Драйвер терминалов сбора данных";
    default: return "";
    }
}

int TcsTerminal::portNumber() const { return PortNumberOf(Params.Port); }

Variant TcsTerminal::call(const char* Method, std::vector<Variant> Args) { return Driver->call(Method, Args); }

Variant TcsTerminal::callRef(const char* Method, std::vector<Variant>& Args) { return Driver->call(Method, Args); }

void TcsTerminal::pause(int64_t Ms) {
    const int64_t end = Clock->nowMs() + Ms;
    for (;;) {
        // Lines of the port and the windows' work come in meanwhile.
        qx::ui::app().processMessages();
        const int64_t left = end - Clock->nowMs();
        if (left <= 0) break;
        Clock->waitReady(-1, 0, left);
    }
    qx::ui::app().processMessages();
}

void TcsTerminal::send(std::initializer_list<Command> Commands) {
    if (!port_ || !port_->Line()) throw DeviceError("Терминал не подключен");
    for (const Command& c : Commands) {
        port_->Line()->write(std::string(1, c.ch));
        pause(c.pauseMs);
    }
}

void TcsTerminal::EnterMode() {
    if (Model != 1) return;
    send({{' ', 55}, {'!', 55}, {'>', 200}, {' ', 50}, {'!', 50}, {'1', 200}, {' ', 50}, {'!', 50}, {'A', 400}});
}

void TcsTerminal::LeaveMode() {
    if (Model != 1) return;
    send({{' ', 50}, {'!', 50}, {'?', 200}});
}

// Connecting

namespace {

std::unique_ptr<qx::devices::AutomationDriver> makeTerminalDriver(const char* Name) {
    return qx::devices::DriverRegistry::instance().create(Name);
}

} // namespace

void TcsTerminal::SetConnected(bool Value) {
    if (!Value) {
        if (connected_ || Driver || port_) disconnect();
        return;
    }
    if (!DeviceUse) {
        ShowError("Терминал не подключен");
        return;
    }
    if (connected_) return;
    connect();
}

void TcsTerminal::connect() {
    auto created = [this](const char* Name, const std::string& Failure) {
        try {
            Driver = makeTerminalDriver(Name);
            return true;
        } catch (const std::exception& e) {
            ShowError(Failure + "\r" + e.what());
            DeviceUse = false;
            return false;
        }
    };
    auto loaded = [this](const char* Library, const char* Device) {
        Driver.reset();
        try {
            Driver = makeTerminalDriver(Library);
            return true;
        } catch (const std::exception&) {
            const std::string folder = qx::devices::DriverRegistry::instance().driversFolder();
            ShowInfo("Не найден файл \"" + folder + "/" + Library + "\", который необходим для работы терминала " +
                     Device);
            DeviceUse = false;
            return false;
        }
    };
    switch (Model) {
    case 1:
        if (PortIsScaner && Scaner && Scaner->Port) {
            port_ = Scaner->Port.get();
            SavedScanerEvent = port_->OnBarCode;
            savedTermChar_ = port_->TermChar;
            port_->TermChar = 13;
            port_->OnBarCode = [this](std::string& Code) { AddLine(Code); };
            try {
                if (!port_->Opened()) port_->Open(Scaner->Params.Port, Scaner->Params.BaudRate);
            } catch (const DeviceError&) {
                disconnect();
                ShowError("Ошибка подключения терминала. Порт " + portName());
                return;
            }
            connected_ = true;
            return;
        }
        SerialPort = std::make_unique<TBarCodeScaner>();
        SerialPort->TermChar = 13;
        SerialPort->OnBarCode = [this](std::string& Code) { AddLine(Code); };
        try {
            SerialPort->Open(Params.Port, rateOf(Params));
        } catch (const DeviceError&) {
            SerialPort.reset();
            ShowError("Ошибка подключения терминала. Порт " + portName());
            return;
        }
        port_ = SerialPort.get();
        connected_ = true;
        EnterMode();
        return;
    case 2:
        if (!created(qx::devices::kHspProgId, "Не удалось создать объект терминала Cipher!")) return;
        try {
            Driver->set("wComport", Variant(portNumber()));
            if (const int speed = speed2(rateOf(Params))) Driver->set("dwSpeed", Variant(speed));
            Driver->set("wSocket", Variant(1));
            call("Connect");
            call("Disconnect");
        } catch (const std::exception& e) {
            ShowError(std::string("Не удалось создать объект терминала Cipher!\r") + e.what());
            Driver.reset();
            DeviceUse = false;
            return;
        }
        connected_ = true;
        return;
    case 3:
        if (!created(qx::devices::kPdxProgId, "Не удалось создать объект терминала ZEBEX!")) return;
        Driver->set("ApplicationHandle", Variant(0));
        connected_ = true;
        return;
    case 4:
    case 5:
        if (!loaded(Model == 4 ? qx::devices::kExch7xxLibrary : qx::devices::kCipherLabLibrary, "Cipher")) return;
        connected_ = true;
        return;
    case 6:
        if (!created(qx::devices::kScCtProgId, "Не удалось создать объект терминала OleCpt.dll!")) return;
        connected_ = true;
        return;
    case 7:
    case 8:
        if (!created(qx::devices::kCitySoftProgId, "Не удалось создать объект терминала CitySoftWarehouseDOS.Cpt!")) return;
        connected_ = true;
        return;
    case 9:
        if (!loaded(qx::devices::kCsp2Library, "Opticon OPN 2001")) return;
        connected_ = true;
        return;
    case 10:
        if (!created(qx::devices::kAtolTerminalProgId, "Не удалось создать объект терминала Atol!")) return;
        Driver->set("ApplicationHandle", Variant(0));
        connected_ = true;
        return;
    default:
        ShowError("Неизвестный тип терминала - " + std::to_string(Model));
        return;
    }
}

void TcsTerminal::disconnect() {
    if (port_ && port_ != SerialPort.get()) {
        // The scanner gets its port back as it lent it.
        port_->OnBarCode = SavedScanerEvent;
        port_->TermChar = savedTermChar_;
        SavedScanerEvent = {};
    }
    port_ = nullptr;
    SerialPort.reset();
    Driver.reset();
    connected_ = false;
}

// Reading

int TcsTerminal::ReadData(std::vector<std::string>& List) {
    List.clear();
    Lines.clear();
    if (connected_) {
        switch (Model) {
        case 1: readMeteor(); break;
        case 2: readCipher720(); break;
        case 3: readZebex(); break;
        case 4: readExch7xx(); break;
        case 5: readCipherLab(); break;
        case 6: readScCt(); break;
        case 7:
        case 8: readCitySoft(); break;
        case 9: readOpticon(); break;
        case 10: readAtol(); break;
        default: break;
        }
    }
    List.insert(List.end(), Lines.begin(), Lines.end());
    return static_cast<int>(List.size());
}

void TcsTerminal::readMeteor() {
    EnterMode();
    send({{' ', 50}, {'!', 50}, {'E', 100}});
    pause(100);
    send({{' ', 50}, {'!', 50}, {'G', 100}});
    pause(100);
    // What came so far is the terminal's answer about its memory, never a
    // record: it does not reach the caller.
    const std::vector<std::string> answer = std::exchange(Lines, {});
    if (answer.size() != 1) {
        ShowWarning("В памяти нет данных, или нет связи");
        return;
    }
    // A number of free bytes, or the answer is refused as it came: a
    // negative or garbled one would read records that are not there.
    const std::string told = Trim(answer.front());
    const bool number = !told.empty() && told.size() <= 9 &&
                        std::all_of(told.begin(), told.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    if (!number) {
        ShowWarning("Неверный ответ терминала о свободной памяти: " + told);
        return;
    }
    const int free = StrToIntSafe(told);
    if (free > 32000) {
        ShowWarning("Объем памяти больше 32000");
        return;
    }
    // 19 bytes a record.
    const int records = static_cast<int>(std::lround((32000 - free) / 19.0));
    ReadProgress progress("  Порт: " + portName() + " Тип связи: RS232", records);
    send({{' ', 50}, {'!', 50}, {'7', 50}});
    for (int i = 0; i < records; ++i) {
        send({{'1', 50}});
        progress.Step(i + 1);
    }
    // The last records may still be on their way.
    const int64_t until = Clock->nowMs() + 1000;
    while (Lines.size() < static_cast<size_t>(records) && Clock->nowMs() < until) pause(10);
}

void TcsTerminal::readCipher720() {
    const int speed = speed2(rateOf(Params));
    ReadProgress progress("  Порт: " + portName() + " Скорость: " + std::to_string(speed) + " Тип связи: RS232", 0);
    call("Connect");
    const int count = static_cast<int>(call("DataGetCount").toInt());
    progress.SetMax(count);
    const Variant format = call("GetExtendedFormat", {Variant(0)});
    call("DBFileMoveFirst", {Variant(0)});
    for (int i = 0; i < count; ++i) {
        std::vector<Variant> args{Variant(0), format};
        args.resize(10, Variant(""));
        callRef("DBFileGetRecordset", args);
        Lines.push_back(args[2].toString());
        call("DBFileMoveNext", {Variant(0)});
        progress.Step(i + 1);
    }
    call("Disconnect");
}

void TcsTerminal::readZebex() {
    if (!Driver->get("DeviceEnabled").toBool()) Driver->set("DeviceEnabled", Variant(true));
    call("BeginReport");
    const int fields = static_cast<int>(Driver->get("FormFieldCount").toInt());
    while (call("GetRecord").toInt() == 0) {
        std::string line = Driver->get("Field1").toString();
        if (fields == 2 || fields == 3) line += ";" + Driver->get("Field2").toString();
        if (fields == 3) line += ";" + Driver->get("Field3").toString();
        Lines.push_back(line);
    }
    call("EndReport");
    Driver->set("DeviceEnabled", Variant(false));
}

std::string TcsTerminal::tempFileName() const {
    // Unique within the user's own folder: two readings never meet.
    static std::atomic<int> serial{0};
    return qx::os::privateRuntimeFolder("quaxel-terminals") + "/Term_" + NowFileStamp() + "_" +
           std::to_string(::getpid()) + "_" + std::to_string(++serial) + ".txt";
}

bool TcsTerminal::takeFile(const std::string& FileName) {
    std::ifstream f(FileName, std::ios::binary);
    if (!f) return false;
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string text = qx::os::cp1251ToUtf8(line);
        std::replace(text.begin(), text.end(), ',', ';');
        Lines.push_back(std::move(text));
    }
    f.close();
    std::error_code ignored;
    std::filesystem::remove(FileName, ignored);
    return true;
}

void TcsTerminal::readExch7xx() {
    const std::string file = tempFileName();
    const int r = static_cast<int>(call("ReadDataFile", {Variant(portNumber()), Variant(1), Variant(baudCode4(rateOf(Params))),
                                                         Variant(0), Variant(file)})
                                       .toInt());
    switch (r) {
    case -6: ShowError("Ошибка настройки Com порта"); return;
    case -5: ShowError("Ошибка настройки Ir адаптера"); return;
    case -4: ShowError("Превышено время ожидания"); return;
    case -3: ShowError("Нет связи с терминалом"); return;
    case -2: ShowError("Ошибка открытия файла: \"" + file + "\""); return;
    case -1: ShowError("Файл \"" + file + "\" не существует"); return;
    default: break;
    }
    if (r < 0) return;
    ReadProgress progress("  Порт: " + portName() + " Скорость: 115200 Тип связи: RS232", r);
    if (!takeFile(file)) ShowError("Ошибка при загрузке данных");
}

void TcsTerminal::libraryError() {
    std::vector<Variant> args{Variant(std::string(256, ' '))};
    const int code = static_cast<int>(callRef("GetError", args).toInt());
    if (code == 0) return;
    if (code >= 1 && code <= kCipherLabErrorCount) throw ETerminalLibraryError(kCipherLabErrors[code - 1]);
    char text[512];
    std::snprintf(text, sizeof text, "Код ошибки %d не в диапазхоне 1..%d. Вот описание ошибки из библиотеки:\r\n%s", code,
                  kCipherLabErrorCount, Trim(args[0].toString()).c_str());
    throw ETerminalLibraryError(text);
}

void TcsTerminal::readCipherLab() {
    if (!call("OpenComm", {Variant(portNumber()), Variant(baudCode578(rateOf(Params))), Variant(1)}).toBool()) {
        libraryError();
        return;
    }
    struct Closer {
        TcsTerminal* t;
        ~Closer() {
            try {
                t->call("CloseComm");
            } catch (...) {
                LogSwallowedError("closing the terminal's line");
            }
        }
    } closer{this};
    if (!call("CheckComm").toBool()) return;
    call("delimiter", {Variant(44), Variant(44)});
    if (!call("CheckComm").toBool()) {
        ShowWarning("Терминал не готов");
        return;
    }
    if (!call("GetCurrentState").toBool()) {
        ShowWarning("Терминал не находится в основном меню.");
        return;
    }
    const int count = static_cast<int>(call("GetDataCount", {Variant(0)}).toInt());
    if (count < 1) return;
    for (;;) {
        std::vector<Variant> args{Variant(0)};
        args.resize(9, Variant(std::string()));
        const int r = static_cast<int>(callRef("ReadData", args).toInt());
        if (r == 1) {
            std::vector<std::string> fields;
            for (size_t i = 1; i < 9; ++i) fields.push_back(args[i].toString());
            Lines.push_back(joined(fields, 8, ","));
        } else {
            if (r < 0) Lines.push_back("Ошибка - " + std::to_string(r));
            break;
        }
    }
}

void TcsTerminal::readScCt() {
    const std::string file = tempFileName();
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    const int rate = baudRate6(rateOf(Params));
    std::vector<Variant> args{Variant(portName()), Variant(rate), Variant(8), Variant(0), Variant(0)};
    if (callRef("SetCommPort", args).toInt() != 0) return;
    const int r = static_cast<int>(call("Read", {Variant(file), Variant(1), Variant(1)}).toInt());
    const char* messages[] = {"Ошибка порта", "Ошибка файла", "Нет данных от терминала", "Неверные данные от терминала",
                              "Ошибка контрольной суммы при обмене данными", "Ошибка памяти ПК",
                              "Закончилась память терминала"};
    if (r != 0) {
        if (r >= 1 && r <= 7) ShowError(messages[r - 1]);
        return;
    }
    ReadProgress progress("  Порт: " + portName() + " Скорость: " + std::to_string(rate) + " Тип связи: Подставка", 0, file);
    if (!takeFile(file)) ShowError("Ошибка при загрузке данных - не найден файл \"" + file + "\"");
}

void TcsTerminal::setCitySoft() {
    Driver->set("Baudrate", Variant(baudCode578(rateOf(Params))));
    Driver->set("Port", Variant(portNumber()));
    Driver->set("ConnectionType", Variant(Model == 7 ? 0 : 1));
    Driver->set("LookupDelimiter", Variant(59));
    Driver->set("FileDelimiter", Variant(59));
}

int TcsTerminal::pollBusy(int Code, int BusyCode) {
    const int64_t until = Clock->nowMs() + BusyLimitMs;
    while (Code == BusyCode) {
        if (Clock->nowMs() >= until) {
            ShowError(citySoftMessage(10));
            return Code;
        }
        pause(100);
        Code = static_cast<int>(Driver->get("State").toInt());
    }
    return Code;
}

void TcsTerminal::readCitySoft() {
    const std::string file = tempFileName();
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    setCitySoft();
    int r = static_cast<int>(call("InitComm").toInt());
    if (r == 0) r = pollBusy(static_cast<int>(call("Read", {Variant(file), Variant(0), Variant(0), Variant(1), Variant(1)}).toInt()), 81);
    call("CloseComm");
    if (r != 0) {
        if (r != 81) showCitySoft(r);
        return;
    }
    ReadProgress progress("  Порт: " + portName() + " Тип связи: Подставка", 0, file);
    if (!takeFile(file)) ShowError("Ошибка при загрузке данных - не найден файл \"" + file + "\"");
}

void TcsTerminal::readOpticon() {
    if (call("csp2InitEx", {Variant(portNumber())}).toInt() != 0) {
        ShowError("Ошибка подключения терминала. Порт " + portName());
        return;
    }
    struct Restorer {
        TcsTerminal* t;
        ~Restorer() {
            try {
                if (t->call("csp2Restore").toInt() != 0) ShowError("Ошибка закрытия порта");
            } catch (...) {
                LogSwallowedError("closing the Opticon terminal's port");
            }
        }
    } restorer{this};
    if (call("csp2DataAvailable").toInt() > 0) {
        ShowInfo("В терминале нет данных");
        return;
    }
    const int count = static_cast<int>(call("csp2ReadData").toInt());
    if (count < 0) {
        ShowError("Ошибка");
        return;
    }
    for (int i = 0; i < count; ++i) {
        std::vector<Variant> args{Variant(std::string()), Variant(i), Variant(257)};
        const bool got = callRef("csp2GetPacket", args).toInt() > 0;
        const std::string packet = args[0].toString();
        // Length byte, code type, the code, and five bytes of frame in all.
        const size_t length = packet.empty() ? 0 : static_cast<unsigned char>(packet[0]);
        if (!got || length < 5 || packet.size() < length - 3) {
            ShowError("Ошибка при получении ШК № " + std::to_string(i + 1));
            break;
        }
        Lines.push_back(packet.substr(2, length - 5));
    }
}

void TcsTerminal::readAtol() {
    Driver->set("DeviceEnabled", Variant(true));
    Driver->set("FormNumber", Variant(ReadFormNumber));
    call("OpenReport");
    const int count = static_cast<int>(Driver->get("415").toInt());
    for (int i = 0; i < count; ++i) {
        call("NextRecord");
        const int fields = static_cast<int>(Driver->get("513").toInt());
        std::string line;
        for (int f = 0; f < 3 && (f == 0 || f < fields); ++f) {
            Driver->set("ReportFieldIndex", Variant(f));
            line += (f ? ";" : "") + Driver->get("ReportField").toString();
        }
        Lines.push_back(line);
    }
    Driver->set("DeviceEnabled", Variant(false));
}

// Clearing, writing, settings

void TcsTerminal::ClearMemory() {
    if (!connected_) return;
    switch (Model) {
    case 1:
        EnterMode();
        pause(150);
        send({{' ', 50}, {'!', 50}, {'6', 200}});
        return;
    case 2:
        call("Connect");
        call("DataErase");
        call("Disconnect");
        return;
    case 3:
        if (!Driver->get("DeviceEnabled").toBool()) Driver->set("DeviceEnabled", Variant(true));
        call("Clear");
        return;
    case 4: ShowInfo("Функция не поддерживается в текущей версии драйвера"); return;
    case 5: {
        if (!call("OpenComm", {Variant(portNumber()), Variant(baudCode578(rateOf(Params))), Variant(1)}).toBool()) {
            libraryError();
            return;
        }
        if (call("CheckComm").toBool()) call("ClearDoc", {Variant(0)});
        call("CloseComm");
        return;
    }
    case 7:
    case 8: {
        setCitySoft();
        int r = static_cast<int>(call("InitComm").toInt());
        if (r == 0) r = pollBusy(static_cast<int>(call("DeleteData", {Variant(0), Variant(1)}).toInt()), 81);
        call("CloseComm");
        if (r != 0 && r != 81) showCitySoft(r);
        return;
    }
    case 9:
        if (call("csp2InitEx", {Variant(portNumber())}).toInt() != 0) {
            ShowError("Ошибка подключения терминала. Порт: " + portName());
            return;
        }
        if (call("csp2DataAvailable").toInt() <= 0 && call("csp2ClearData").toInt() != 0) ShowError("Ошибка очистки данных");
        if (call("csp2Restore").toInt() != 0) ShowError("Ошибка закрытия порта");
        return;
    case 10:
        Driver->set("DeviceEnabled", Variant(true));
        call("ClearData");
        Driver->set("DeviceEnabled", Variant(false));
        return;
    default: return;
    }
}

int TcsTerminal::WriteData(const std::string& Text) {
    if (!DeviceUse) return -1;
    if (Model != 7 && Model != 8 && Model != 10) {
        ShowError("Не поддерживается для данной модели");
        return -1;
    }
    SetConnected(true);
    if (!connected_) return -1;
    int r = 0;
    try {
        if (Model == 10) {
            Driver->set("DeviceEnabled", Variant(true));
            Driver->set("FormNumber", Variant(WriteFormNumber));
            r = static_cast<int>(call("LoadData", {Variant(Text), Variant(true)}).toInt());
            if (r != 0) ShowError("Ошибка загрузки данных в терминал: \r" + Driver->get("2").toString());
            Driver->set("DeviceEnabled", Variant(false));
        } else {
            setCitySoft();
            r = static_cast<int>(call("InitComm").toInt());
            if (r == 0) {
                Driver->set("CodePage", Variant(0));
                r = pollBusy(static_cast<int>(call("Write", {Variant(Text), Variant(0), Variant(1)}).toInt()), 80);
            }
            call("CloseComm");
            if (r != 0 && r != 80) showCitySoft(r);
        }
    } catch (...) {
        SetConnected(false);
        throw;
    }
    SetConnected(false);
    return r;
}

int TcsTerminal::UploadFile(const std::string& FileName) {
    std::ifstream f(FileName, std::ios::binary);
    if (!f) {
        ShowError("Файл \"" + FileName + "\" не существует");
        return -1;
    }
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return WriteData(qx::os::cp1251ToUtf8(text));
}

void TcsTerminal::ShowSettings() {
    if (Model != 3 && Model != 10) return;
    SetConnected(true);
    if (!Driver) return;
    if (!Driver->get("DeviceEnabled").toBool()) Driver->set("DeviceEnabled", Variant(true));
    call("ShowProperties");
    Driver->set("DeviceEnabled", Variant(false));
}

// The exchanges' terminal

namespace {

class TerminalLines : public qx::devices::DataTerminal {
public:
    explicit TerminalLines(TcsTerminal& T) : t(T) {}
    std::string Name() const override { return TcsTerminal::ModelName(t.Model); }
    bool ReadLines(std::vector<std::string>& Lines, std::string& Error) override {
        Lines.clear();
        if (!t.DeviceUse) {
            Error = "Терминал не подключен";
            return false;
        }
        try {
            t.SetConnected(true);
            if (!t.GetConnected()) {
                Error = "Терминал не подключен";
                return false;
            }
            t.ReadData(Lines);
            t.LeaveMode();
        } catch (const std::exception& e) {
            // The vendor's failure is shown once, by the exchange.
            Error = e.what();
            t.SetConnected(false);
            return false;
        }
        t.SetConnected(false);
        return true;
    }
    void ClearMemory() override {
        t.SetConnected(true);
        try {
            t.ClearMemory();
        } catch (...) {
            t.SetConnected(false);
            throw;
        }
        t.SetConnected(false);
    }
    TcsTerminal& t;
};

} // namespace

void UseTerminalForExchange(TcsTerminal& Terminal, bool Use) {
    auto* current = dynamic_cast<TerminalLines*>(qx::devices::CurrentDataTerminal());
    const bool ours = current && &current->t == &Terminal;
    if (!Use) {
        if (ours) qx::devices::SetDataTerminal(nullptr);
        return;
    }
    if (!ours) qx::devices::SetDataTerminal(std::make_shared<TerminalLines>(Terminal));
}
