/*
 * Drives AMC-100 and AMC-200 cash registers through their automation library. Callers load the
 * library, connect to a port, pack lines and rows into fixed byte arrays and pass those to a print
 * function, which picks the road by the loaded kind. The AMC-100 road fills the library's buffers
 * and waits in a modal dialog for the register's event; the AMC-200 road sends ready blocks in one
 * call. The library, its kind and the flags of the wait live in the single state behind Amc(),
 * which the event handlers and the dialog share. Most failures are logged and turned into 0, false
 * or -1.
 */
#include "equipment/AmcRegister.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/csDialog.h"
#include "platform/devices/AmcLibrarySimulators.h"
#include "platform/devices/AutomationDriver.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Components.h"
#include "platform/ui/DisplayControls.h"
#include "platform/value/DateTime.h"
#include "trade/core/Shop.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using qx::devices::AutomationDriver;

// While this is empty, cashOut falls back to the shop's log folder and then to the system's
// temporary one.
std::string AmcLogDir;

// Created on first use and kept for the whole run. The library's event handlers get no context
// argument, so they reach the current wait through this state.
TAmcState& Amc() {
    static TAmcState state;
    return state;
}

// ---------------------------------------------------------------------------
// Arrays

TAmcLine AmcLine(std::string_view Text) {
    // Byte 0 holds the length and the text follows it without a terminator. The cut to 18 is made
    // after the conversion to CP1251, where a character is one byte, so no letter is split.
    TAmcLine l{};
    std::string bytes = qx::os::utf8ToCp1251(Text);
    if (bytes.size() > 18) bytes.resize(18);
    l[0] = static_cast<uint8_t>(bytes.size());
    std::memcpy(l.data() + 1, bytes.data(), bytes.size());
    return l;
}

namespace {

// Stores the low byte first whatever the machine's own order: 1.0 gives six zero bytes, then F0
// and 3F. getDouble reverses this.
void putDouble(uint8_t* At, double Value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &Value, 8);
    for (int i = 0; i < 8; ++i) At[i] = static_cast<uint8_t>((bits >> (8 * i)) & 0xFF);
}

double getDouble(const uint8_t* At) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(At[i]) << (8 * i);
    double v = 0;
    std::memcpy(&v, &bits, 8);
    return v;
}

std::string lineText(const TAmcLine& l) {
    // The length byte is capped at 18 so that a wrong one cannot lead the read past the text.
    return qx::os::cp1251ToUtf8(std::string(reinterpret_cast<const char*>(l.data()) + 1, std::min<size_t>(l[0], 18)));
}

} // namespace

// Row layout: three name parts of 17 bytes at 0, 17 and 34, the price at 51, the quantity at 59
// and the department at 67. Both fill functions below read these same offsets, so they must change
// together. A shorter part is followed by zero bytes, which the readers use to find its end.
TAmcRow AmcRow(const std::array<std::string, 3>& NameParts, double Price, double Quantity, int Department) {
    TAmcRow r{};
    for (size_t k = 0; k < 3; ++k) {
        std::string part = qx::os::utf8ToCp1251(NameParts[k]);
        if (part.size() > 17) part.resize(17);
        std::memcpy(r.data() + 17 * k, part.data(), part.size());
    }
    putDouble(r.data() + 51, Price);
    putDouble(r.data() + 59, Quantity);
    // The department has a single byte, so it can hold 0 to 255.
    r[67] = static_cast<uint8_t>(Department);
    return r;
}

// ---------------------------------------------------------------------------
// The library

namespace {

// Args is a copy, so values the library writes into its arguments are lost here. Methods with
// output arguments call the library directly with a vector of their own.
Variant callAmc(std::string_view Method, std::vector<Variant> Args = {}) {
    if (!Amc().Library) throw qx::devices::DeviceError("Библиотека ККМ не загружена");
    return Amc().Library->call(Method, Args);
}

// A value that is no integer counts as 0, which the callers testing for 1 take as a failure.
int amcIntOf(const Variant& v) { return static_cast<int>(v.asIntOr(0)); }

} // namespace

bool AmcLoadLibrary(int Kind) {
    // The old library is released before the new one is created. Kind is stored even if creation
    // then fails, so error texts already follow the newly chosen register.
    Amc().Library.reset();
    Amc().Kind = Kind;
    try {
        Amc().Library = qx::devices::DriverRegistry::instance().create(
            Kind == 1 ? qx::devices::kAmc100LibraryName : qx::devices::kAmc200LibraryName);
    } catch (const qx::devices::DeviceError&) {
        LogSwallowedError("loading the AMC register library");
        return false;
    }
    return true;
}

void AmcUnloadLibrary() { Amc().Library.reset(); }

namespace {

// Points to the dialog only while printOn100 is waiting and does not own it; null at other times,
// which amcQueryEvent checks.
TWaitForm* waitForm = nullptr;

// The AMC-100 library calls this when the register has answered. Done is what printOn100 takes as
// proof of a finished receipt; closing the dialog alone is not enough.
void amcQueryEvent() {
    if (waitForm && waitForm->visible()) waitForm->setModalResult(qx::ui::mr::Ok);
    Amc().Done = true;
    qx::ui::app().processMessages();
}

void amcErrorEvent(int Code, const std::string& Text) {
    // Set before the message box, so the flag already stands while the box is open. The receipt's
    // outcome is decided later, in printOn100.
    Amc().LibraryError = true;
    ShowMessage("<Chon100.dll> сгенерировала сообщение об ошибке.\nКод ошибки = " + std::to_string(Code) +
                "  Текст: " + Text);
}

} // namespace

// Returns the library's own result, or -1 when there is no library, the kind is unknown or a call
// throws.
int AmcConnect(int Port) {
    try {
        if (!Amc().Library) return -1;
        if (Amc().Kind == 1) {
            // The handlers are put in place before the library is told to raise events, so that an
            // early event finds them.
            qx::devices::AmcEvents().Query = amcQueryEvent;
            qx::devices::AmcEvents().Error = amcErrorEvent;
            callAmc("SetQueryEvent");
            callAmc("SetErrorEvent");
            return amcIntOf(callAmc("ConnectKKM", {Variant(Port)}));
        }
        if (Amc().Kind == 2) {
            // A port still held from an earlier connection is released first. AmcResetPort
            // swallows its own errors, so a failed reset does not keep SetPort from being tried.
            AmcResetPort();
            return amcIntOf(callAmc("SetPort", {Variant(Port)}));
        }
        ShowMessage("Не определен базовый тип ККМ: " + std::to_string(Amc().Kind));
    } catch (const std::exception&) {
        LogSwallowedError("connecting the AMC register");
    }
    return -1;
}

void AmcResetPort() {
    try {
        if (Amc().Kind == 2 && Amc().Library) callAmc("ResetPort");
    } catch (const std::exception&) {
        LogSwallowedError("resetting the AMC register's port");
    }
}

bool AmcGetNumbers(TAmcNumbers& Numbers) {
    // Cleared at once, so a caller that gets false does not see numbers from an earlier reading;
    // those read before the failing call do remain.
    Numbers = {};
    try {
        if (!Amc().Library) return false;
        const bool one = Amc().Kind == 1;
        const char* const calls[] = {one ? "GetKKMNum" : "GetKkmNumber", one ? "GetKLNum" : "GetKlNumber",
                                     one ? "GetSaleNum" : "GetCheckNumber"};
        int* const into[] = {&Numbers.KkmNumber, &Numbers.KlNumber, &Numbers.SaleNumber};
        for (int i = 0; i < 3; ++i) {
            // The number comes back through the argument, so the vector must outlive the call; the
            // return value only tells success on the AMC-100.
            std::vector<Variant> args{Variant(0)};
            const int result = amcIntOf(Amc().Library->call(calls[i], args));
            if (one && result != 1) {
                ShowInfo(AmcGetErrorMsg());
                return false;
            }
            *into[i] = amcIntOf(args[0]);
        }
        return true;
    } catch (const std::exception&) {
        LogSwallowedError("reading the AMC register's numbers");
        return false;
    }
}

// A result of 0 can also mean that no library is loaded or that the code could not be read.
int AmcGetErrorCode() {
    try {
        if (!Amc().Library) return 0;
        return amcIntOf(callAmc(Amc().Kind == 1 ? "GetErrorCode" : "GetKkmError"));
    } catch (const std::exception&) {
        LogSwallowedError("reading the AMC register's error code");
        return 0;
    }
}

// Only the AMC-100 is asked for its text; for the AMC-200 the result is empty and AmcErrorText
// serves instead.
std::string AmcGetErrorMsg() {
    try {
        if (Amc().Library && Amc().Kind == 1) return callAmc("GetErrorMsg").asString();
    } catch (const std::exception&) {
        LogSwallowedError("reading the AMC register's error text");
    }
    return {};
}

// The two registers number their errors differently: code 2 is an interface error on the AMC-100
// and a wrong port number on the AMC-200. A code without an entry, such as 35 on the AMC-100,
// gives an empty text.
std::string AmcErrorText(int Code, int Kind) {
    static const std::map<int, std::string> amc100 = {
        {1, "Неверная версия ПО ККМ"},
        {2, "Ошибка интерфейса"},
        {3, "Есть покупки в контрольной памяти оплат"},
        {4, "Количество строк для прогона выходит за пределы допустимого"},
        {5, "Отсутствует бумага в ТПУ"},
        {6, "Невозможно создать файл с указанным именем"},
        {7, "ККМ не в исходном состоянии режима касса"},
        {8, "Ошибка открытия файла"},
        {9, "Неверная разраядность"},
        {10, "Попытка вторично внести сумму"},
        {11, "Все возможности снять выручку исчерпаны"},
        {12, "Бит не сбрасывается"},
        {13, "ККМ не готов"},
        {14, "Нет покупок для вывода контрольной ленты"},
        {15, "Отрицательный итог"},
        {16, "Не найден хвост буфера покупок"},
        {17, "Не верное число покупок"},
        {18, "Превышена разрядность покупки"},
        {19, "Получена нулевая покупка"},
        {20, "Получена сумма меньше рубля при установленном на ККМ режиме \"без копеек\" или Недостаточно наличных в кассе"},
        {21, "Нельзя вернуть такую сумму"},
        {22, "Нет покупок, которые можно повторить"},
        {23, "Неверный формат заголовка чека"},
        {24, "Ошибка связи с БФП"},
        {25, "Замечена не цифра после цены"},
        {26, "Нельзя снять такую сумму"},
        {27, "Необходимо вывести контрольную ленту"},
        {28, "Ошибка чтения РПЗУ"},
        {29, "Дата, вводимая с компьютера меньше даты ККМ"},
        {30, "Не проведен режим \"Начало смены\""},
        {31, "Неверное количество строк наименования покупки"},
        {32, "Режим \"Дубликат\" не запрограммирован на ККМ."},
        {33, "Нет чека, который можно дублировать"},
        {34, "Недостаточно наличных для выдачи чека"},
        {36, "Покупки с таким номером в КЛ нет"},
        {37, "В режиме работы ККМ «без копеек» недопустима дробная часть стоимости, отличная от нуля"},
    };
    static const std::map<int, std::string> amc200 = {
        {2, "Неверный номер порта"},
        {3, "Ошибка инициализации порта"},
        {4, "Невозможно открыть чековый буфер"},
        {5, "Не прошла команда выдачи чека"},
        {6, "Невозможно добавить покупку в чековый буфер"},
        {7, "Полученная сумма покупки меньше 1 копейки"},
        {8, "Превышена разрядность суммы покупки"},
        {9, "Количество покупок в чеке больше 40"},
        {10, "Количество покупок в чеке меньше 1"},
        {11, "Не прошла команда вывода X-отчета"},
        {12, "Не прошла команда вывода Z-отчета"},
        {13, "Номер слота базы меньше 1"},
        {14, "Номер слота базы больше 4000"},
        {15, "Получен некорректный номер ККМ"},
        {16, "Не прошла команда чтения слота базы"},
        {17, "Получены не цифровые данные из поля кода товара"},
        {18, "Получены не цифровые данные из поля цены товара"},
        {19, "Не прошла команда записи слота базы"},
        {20, "Не прошла команда чтения учета товара"},
        {21, "Не прошла команда очистки учета товара"},
        {22, "Ошибка чтения ОЗУ"},
        {23, "Неверное значение атрибута печати (ширины печати)"},
        {24, "Отсутствует разделитель строки (delimiter)"},
        {25, "Полученная сумма превышает значение параметра ККМ \"ОГРАНИЧЕНИЕ СУММ\""},
        {26, "Нет покупок для вывода Z-отчета"},
        {27, "Неверное значение отдела"},
        {28, "Отрицательный итог (возвращаемая сумма больше чем наличные в кассе)"},
        {30, "Переполнение буфера контрольной ленты. Необходимо вывести КЛ."},
        {31, "С момента вывод 1-го чека прошло 24 часа. Необходимо вывести КЛ."},
        {32, "Неверный тип X-отчета"},
        {33, "Неверное значение позиции для печати строк заголовка чека"},
        {34, "Неверное значение позиции для печати строк окончания чека"},
        {35, "Ошибка интерфейса с ККМ"},
        {36, "Необходима замена версии ПО ККМ на 1.0.4"},
        {37, "Необходимо вывести Z-отчет"},
        {38, "Нет достаточной суммы для снятия"},
        {40, "Не найден файл Check200.DBF"},
        {41, "Не удаеться открыть файл Check200.DBF"},
        {42, "Не найден файл Titl200.DBF"},
        {43, "Не удаеться открыть файл Titl200.DBF"},
        {44, "Не найден файл Bott200.DBF"},
        {45, "Не удаеться открыть файл Bott200.DBF"},
        {50, "Необходимо закончить вывод чека"},
        {51, "Необходимо закончить вывод КЛ"},
        {52, "Необходимо закончить вывод Х-отчета"},
        {53, "Необходимо закончить ввод наличных"},
        {54, "Необходимо закончить снятие наличных"},
        {55, "Необходимо закончить фискальный отчет"},
        {56, "Необходимо закончить печать установок"},
        {57, "Необходимо закончить квитанцию фискализации"},
        {60, "Не достаточно внесенных наличных"},
    };
    // Kind 0 stands for the register now loaded.
    const int kind = Kind ? Kind : Amc().Kind;
    const auto& table = kind == 2 ? amc200 : amc100;
    const auto it = table.find(Code);
    return it == table.end() ? std::string() : it->second;
}

// Does nothing on an AMC-200 and returns 0.
int AmcSetLinesInSale(int Count) {
    try {
        if (Amc().Library && Amc().Kind == 1) return amcIntOf(callAmc("cbSetLinesInSale", {Variant(Count)}));
    } catch (const std::exception&) {
        LogSwallowedError("setting the AMC register's lines per sale");
    }
    return 0;
}

int AmcReadSaleFromKL(int SaleNumber, std::array<Variant, 4>& Out) {
    try {
        if (!Amc().Library || Amc().Kind != 1) return 0;
        // Argument 0 carries the sale number in; the four empty ones are filled by the library and
        // copied to Out whatever the result, so callers must test for 1 before using them.
        std::vector<Variant> args{Variant(SaleNumber), Variant(), Variant(), Variant(), Variant()};
        const int result = amcIntOf(Amc().Library->call("ReadSaleFromKL", args));
        for (size_t i = 0; i < 4; ++i) Out[i] = args[i + 1];
        return result;
    } catch (const std::exception&) {
        LogSwallowedError("reading a sale from the AMC register's control tape");
        return 0;
    }
}

namespace {

std::string amcNumberText(int N) {
    std::string s = std::to_string(N);
    return s.size() < 4 ? std::string(4 - s.size(), '0') + s : s;
}

} // namespace

// Reads the sales one by one. False with records present means that some sales could not be read;
// the others are still returned.
bool ReadAmcControlTape(std::vector<TAmcTapeRecord>& Records, std::string& NKKM, std::string& NKL) {
    Records.clear();
    TAmcNumbers n;
    if (!AmcGetNumbers(n)) return false;
    NKKM = amcNumberText(n.KkmNumber);
    NKL = amcNumberText(n.KlNumber);
    bool all = true;
    // SaleNumber is the number of the coming sale, so the last one on the tape is one less: 5
    // means sales 1 to 4, and 1 means an empty tape, which counts as success.
    for (int sale = 1; sale <= n.SaleNumber - 1; ++sale) {
        std::array<Variant, 4> out;
        if (AmcReadSaleFromKL(sale, out) != 1) {
            all = false;
            continue;
        }
        TAmcTapeRecord r;
        r.Number = amcNumberText(sale);
        r.Department = int(out[0].asIntOr(0));
        r.KindPay = int(out[1].asIntOr(0));
        r.Summa = out[2].asDouble();
        r.Percents = out[3].asDouble();
        Records.push_back(r);
    }
    return all;
}

// Returns 0 when everything was accepted, otherwise the register's error code. The buffers belong
// to the library and keep their content between receipts, so they are cleared first.
int AmcFillChon100Buffers(const std::vector<TAmcLine>& Titles, const std::vector<TAmcRow>& Rows,
                          const std::vector<TAmcLine>& Footers, double Cash) {
    auto ok = [](const Variant& v) { return amcIntOf(v) == 1; };
    // Each step runs only while the earlier ones succeeded, so the error code read at the end
    // comes from the step that failed.
    bool good = ok(callAmc("cbClearTitle")) && ok(callAmc("cbClearSales")) && ok(callAmc("cbClearBottom"));
    for (size_t i = 0; good && i < Titles.size(); ++i) good = ok(callAmc("cbAddTitleLine", {Variant(lineText(Titles[i]))}));
    for (size_t i = 0; good && i < Rows.size(); ++i) {
        const TAmcRow& r = Rows[i];
        // The first 19 bytes of the row as a zero-terminated text.
        std::string name(reinterpret_cast<const char*>(r.data()), 19);
        // Cuts at the first zero byte: a row with only its first part filled has a zero at byte 17
        // and gives a name of 17 characters.
        name.resize(std::strlen(name.c_str()));
        good = ok(callAmc("cbAddSale", {Variant(qx::os::cp1251ToUtf8(name)), Variant(getDouble(r.data() + 51)),
                                        Variant(getDouble(r.data() + 59)), Variant(int(r[67]))}));
    }
    for (size_t i = 0; good && i < Footers.size(); ++i)
        good = ok(callAmc("cbAddBottomLine", {Variant(lineText(Footers[i]))}));
    // Credit and return receipts come with Cash 0 and skip this call.
    if (good && Cash > 0) good = ok(callAmc("cbSetCash", {Variant(Cash)}));
    return good ? 0 : AmcGetErrorCode();
}

// Packs the receipt into three fixed blocks. Title and footer are 4 bytes plus two entries of 19;
// the rows are 40 slots of 40 bytes.
TAmcA200Blocks AmcFillA200Blocks(const std::vector<TAmcLine>& Titles, const std::vector<TAmcRow>& Rows,
                                 const std::vector<TAmcLine>& Footers) {
    // Checked before anything is written, because slot 41 would lie past the end of the block. On
    // the printing road printOn200 catches this and returns 0.
    if (Rows.size() > 40) throw std::length_error("Количество покупок в чеке больше 40");
    auto lines = [](const std::vector<TAmcLine>& Source) {
        // The explicit length is needed, since the literal contains zero bytes and would otherwise
        // end after the first one.
        std::string block("\x01\x00\x00\x00", 4);
        block.append(2 * 19, '\0');
        for (size_t i = 0; i < Source.size() && i < 2; ++i) {
            const TAmcLine& l = Source[i];
            char* e = block.data() + 4 + 19 * i;
            // The first letter of a line is a mark, not text. Only lines that start with C or W
            // carry text into the block; for others the text stays zero.
            const char first = l[0] > 0 ? static_cast<char>(l[1]) : '\0';
            e[0] = first == 'W' ? 2 : 1;
            if (first != 'C' && first != 'W') continue;
            e[1] = 17;
            // Skips the length byte and the mark: for a line of 6 bytes it takes the 5 after the
            // mark and pads them to 16 with spaces.
            std::string text(reinterpret_cast<const char*>(l.data()) + 2, l[0] > 1 ? std::min<size_t>(l[0] - 1, 16) : 0);
            text.resize(16, ' ');
            std::memcpy(e + 2, text.data(), 16);
            e[18] = 0;
        }
        return block;
    };
    TAmcA200Blocks b;
    b.Title = lines(Titles);
    b.Footer = lines(Footers);
    b.Rows.assign(40 * 40, '\0');
    for (size_t i = 0; i < Rows.size(); ++i) {
        const TAmcRow& r = Rows[i];
        // Slot i starts at 40 * i, so the third row begins at byte 80. Price takes bytes 0 to 7,
        // quantity 8 to 15, the department 16, the name length 18 and the name 19 to 34.
        uint8_t* e = reinterpret_cast<uint8_t*>(b.Rows.data()) + 40 * i;
        std::memcpy(e, r.data() + 51, 8);
        std::memcpy(e + 8, r.data() + 59, 8);
        e[16] = r[67];
        e[17] = 0;
        // A row without a name keeps length 0. A name of spaces only still counts as one, because
        // its bytes are not zero.
        bool any = false;
        for (int k = 0; k < 16; ++k) any = any || r[size_t(k)] != 0;
        if (any) {
            e[18] = 16;
            std::memcpy(e + 19, r.data(), 16);
        }
    }
    return b;
}

// ---------------------------------------------------------------------------
// The receipts

namespace {

// Appends one line per receipt. Second is the fill result on the AMC-100 and the error code on the
// AMC-200.
void cashOut(int Result, int Second) {
    fs::path folder = !AmcLogDir.empty()                      ? fs::path(AmcLogDir)
                      : MainShop && !MainShop->LogDir.empty() ? fs::path(MainShop->LogDir)
                                                              : fs::temp_directory_path();
    std::string stamp = FormatDateTime("dd.mm.yyyy hh:nn:ss", TDateTime::now());
    stamp.resize(std::max<size_t>(stamp.size(), 20), ' ');
    // Binary mode keeps the written line end as it is; text mode on Windows would add a second
    // carriage return.
    std::ofstream f(folder / "Cash.Out", std::ios::app | std::ios::binary);
    f << stamp << " OutCheck: " << Result << " / " << Second << "\r\n";
}

enum class AmcReceipt { Cash, NonCash, Return };

// Fills the buffers, starts the library's waiting and blocks in the modal dialog until the
// register answers or the user cancels. Returns 1 for a printed receipt and 0 otherwise.
int printOn100(const std::vector<TAmcLine>& Titles, const std::vector<TAmcRow>& Rows,
               const std::vector<TAmcLine>& Footers, double Received, AmcReceipt Kind) {
    const int filled = AmcFillChon100Buffers(Titles, Rows, Footers, Kind == AmcReceipt::Cash ? Received : 0);
    if (filled != 0) {
        ShowInfo("Возникла ошибка на ККМ: " + AmcGetErrorMsg());
        cashOut(0, filled);
        return 0;
    }
    // Both modes are set for each receipt, on or off, so that one left from the previous receipt
    // does not carry over.
    callAmc("cbSetCreditMode", {Variant(Kind == AmcReceipt::NonCash ? 1 : 0)});
    callAmc("cbSetReturnMode", {Variant(Kind == AmcReceipt::Return ? 1 : 0)});
    TAmcNumbers before;
    // Kept for the comparison after an error; without this reading the sale number proves nothing
    // and the receipt counts as not printed.
    const bool counted = AmcGetNumbers(before);
    auto form = qx::ui::makeForm<TWaitForm>(nullptr);
    waitForm = form.get();
    // The flags are cleared before StartWaiting, since events may come as soon as the library
    // waits.
    Amc().LibraryError = false;
    Amc().Done = false;
    Amc().Cancelled = false;
    callAmc("StartWaiting", {Variant(1)});
    try {
        form->showModal();
    } catch (...) {
        // The form is destroyed as the exception leaves, so the pointer must be cleared first or a
        // late event would use a dead dialog.
        waitForm = nullptr;
        callAmc("StopWaiting");
        throw;
    }
    waitForm = nullptr;
    callAmc("StopWaiting");
    int result = 1;
    if (Amc().Cancelled || !Amc().Done || Amc().LibraryError) {
        result = 0;
        // The register may have printed before it complained: its sale
        // number tells.
        TAmcNumbers after;
        // If the sale number was 12 before and is 13 now, the receipt went through despite the
        // error. A cancel by the button is never put to this test.
        if (Amc().LibraryError && !Amc().Cancelled && counted && AmcGetNumbers(after) &&
            after.SaleNumber > before.SaleNumber)
            result = 1;
        else ShowInfo("Вывод чека был отменен.");
    }
    cashOut(result, filled);
    return result;
}

// Works in one blocking call without a dialog; the library's result is returned as it is, and an
// exception becomes 0.
int printOn200(const std::vector<TAmcLine>& Titles, const std::vector<TAmcRow>& Rows,
               const std::vector<TAmcLine>& Footers, double Received, AmcReceipt Kind) {
    int result = 0;
    try {
        const TAmcA200Blocks b = AmcFillA200Blocks(Titles, Rows, Footers);
        // The cash received must reach the register before OutCheck, which has no argument for it.
        if (Kind == AmcReceipt::Cash) callAmc("SetVnNal", {Variant(Received)});
        const char* call = Kind == AmcReceipt::Cash ? "OutCheck" : Kind == AmcReceipt::NonCash ? "OutBezNal" : "ReturnP";
        // The row count goes separately, because the block has 40 slots however many are filled.
        result = amcIntOf(callAmc(call, {Variant::blob(b.Title), Variant::blob(b.Rows), Variant(int(Rows.size())),
                                      Variant::blob(b.Footer)}));
    } catch (const std::exception&) {
        LogSwallowedError("printing a receipt on the AMC-200");
        result = 0;
    }
    cashOut(result, AmcGetErrorCode());
    return result;
}

// The common entry of the three receipt kinds. No exception derived from std::exception leaves it:
// a failure is logged and gives 0, as do a missing library and an unknown kind.
int print(const std::vector<TAmcLine>& Titles, const std::vector<TAmcRow>& Rows, const std::vector<TAmcLine>& Footers,
          double Received, AmcReceipt Kind) {
    try {
        if (!Amc().Library) return 0;
        if (Amc().Kind == 1) return printOn100(Titles, Rows, Footers, Received, Kind);
        if (Amc().Kind == 2) return printOn200(Titles, Rows, Footers, Received, Kind);
    } catch (const std::exception&) {
        LogSwallowedError("printing a receipt on the AMC register");
    }
    return 0;
}

} // namespace

int AmcPrintCashSale(const std::vector<TAmcLine>& Titles, const std::vector<TAmcRow>& Rows,
                     const std::vector<TAmcLine>& Footers, double Received) {
    // Only a cash sale passes on the money received; the other two send 0.
    return print(Titles, Rows, Footers, Received, AmcReceipt::Cash);
}

int AmcPrintNonCashSale(const std::vector<TAmcLine>& Titles, const std::vector<TAmcRow>& Rows,
                        const std::vector<TAmcLine>& Footers) {
    return print(Titles, Rows, Footers, 0, AmcReceipt::NonCash);
}

int AmcPrintReturn(const std::vector<TAmcLine>& Titles, const std::vector<TAmcRow>& Rows,
                   const std::vector<TAmcLine>& Footers) {
    return print(Titles, Rows, Footers, 0, AmcReceipt::Return);
}

// ---------------------------------------------------------------------------
// The wait dialog

TWaitForm::TWaitForm(qx::ui::Component* owner) : qx::ui::Form(owner) {
    using namespace qx::ui;
    setName("WaitForm");
    setCaption("Внимание!");
    setClientSize(420, 130);
    setPosition(FormPosition::ScreenCenter);
    setFormStyle(FormStyle::StayOnTop);
    // Without title bar buttons the user leaves by the Cancel button or Escape.
    setBorderIcons(0);
    lblPress = add<Label>("lblPress");
    lblPress->setCaption("Нажмите ФЦ - ВВ на кассовом аппарате или ");
    lblPress->setBounds(20, 16, 390, 18);
    {
        Font f = lblPress->font();
        f.bold = true;
        lblPress->setFont(f);
    }
    lblCancel = add<Label>("lblCancel");
    lblCancel->setCaption("кнопку \"Отмена\" для отказа от печати чека");
    lblCancel->setBounds(20, 40, 390, 18);
    {
        Font f = lblCancel->font();
        f.bold = true;
        lblCancel->setFont(f);
    }
    CancelButton = add<Button>("CancelButton");
    CancelButton->setCaption("Отмена");
    CancelButton->setBounds(160, 86, 100, 28);
    CancelButton->OnClick = [this](Component*) { CancelButtonClick(); };
    // Escape leaves Cancelled unset, but Done is still false then, so printOn100 does not take the
    // closing as a finished receipt.
    CancelButton->OnKeyDown = [this](Component*, KeyCode& key, ShiftState) {
        if (key == vk::Escape) {
            callAmc("StopWaiting");
            setModalResult(mr::Cancel);
        }
    };
    // The register's answer is asked for while the dialog runs in the
    // user interface's loop.
    tmWaiting = make<Timer>("tmWaiting");
    // Asks ten times a second. The timer runs in the dialog's message loop, so the Cancel button
    // keeps working meanwhile.
    tmWaiting->setInterval(100);
    tmWaiting->OnTimer = [this](Component*) {
        // Status 1 means still waiting. The test for an empty modal result keeps the timer from
        // replacing an answer already given by Cancel or by the event.
        if (Amc().Library && amcIntOf(callAmc("WaitingStatus")) != 1 && modalResult() == mr::None)
            setModalResult(mr::Ok);
    };
    OnShow = [](Component*) { Amc().Done = false; };
    OnActivate = [this](Component*) {
        Amc().Cancelled = false;
        // Escape is handled by the button's own key event, so the button needs the focus for it to
        // work.
        if (CancelButton->canFocus()) CancelButton->setFocus();
    };
    OnClose = [](Component*, CloseAction&) {
        // Ends the waiting however the dialog was closed. The library is tested first because
        // callAmc throws without one.
        if (Amc().Library) callAmc("StopWaiting");
    };
}

void TWaitForm::CancelButtonClick() {
    // Set before the dialog closes, because printOn100 reads it as soon as showModal returns.
    Amc().Cancelled = true;
    callAmc("StopWaiting");
    setModalResult(qx::ui::mr::Cancel);
}
