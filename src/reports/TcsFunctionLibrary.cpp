#include "reports/TcsFunctionLibrary.h"

#include "core/data/CommonUtil.h"
#include "core/data/ReportFunctionDescriptions.h"
#include "core/data/StrProc.h"
#include "core/report/ReportFunctions.h"
#include "platform/os/CodePage.h"
#include "platform/os/Paths.h"

#include <openssl/evp.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace {

using Way = TcsFunctionLibrary::Way;

struct Entry {
    const char* name;
    Way way;
};

// The name list in its order: a function's position is its number.
constexpr Entry kFunctions[] = {
    {"ACCESSDATE", Way::Family},
    {"ANSITOOEMSTR", Way::Own},
    {"ANYROUND", Way::Own},
    {"APPEND", Way::HandedOn},
    {"ASSIGNFILE", Way::HandedOn},
    {"BYTEFILEASSIGN", Way::HandedOn},
    {"BYTEFILECLOSE", Way::HandedOn},
    {"BYTEFILECLOSEALL", Way::HandedOn},
    {"BYTEFILEEOF", Way::HandedOn},
    {"BYTEFILEREAD", Way::HandedOn},
    {"BYTEFILEREADLN", Way::HandedOn},
    {"BYTEFILERESET", Way::HandedOn},
    {"BYTEFILEREWRITE", Way::HandedOn},
    {"BYTEFILESEEK", Way::HandedOn},
    {"BYTEFILESEEKEOF", Way::HandedOn},
    {"BYTEFILESEEKEOLN", Way::HandedOn},
    {"BYTEFILEWRITE", Way::HandedOn},
    {"BYTEFILEWRITELN", Way::HandedOn},
    {"CALLFUNCTIONFROMSCRIPT", Way::HandedOn},
    {"CHANGEFILEEXT", Way::Family},
    {"CHECKBARCODE", Way::HandedOn},
    {"CLOSEALLFILES", Way::HandedOn},
    {"CLOSEFILE", Way::HandedOn},
    {"COMMONQUERY", Way::Family},
    {"COPYFILE", Way::Family},
    {"CREATEDIR", Way::Family},
    {"CREATEINDEXFORTABLE", Way::Family},
    {"CREATENEW", Way::HandedOn},
    {"CREATENEWCONTROL", Way::HandedOn},
    {"CREATETABLEFROM", Way::Family},
    {"CREATETABLQUERY", Way::Family},
    {"CURRENCYCALCSUM", Way::Family},
    {"CURRENCYCALCSUMONDATE", Way::Family},
    {"CURRENCYCALCSUMV", Way::Family},
    {"CURRENCYCALCSUMVONDATE", Way::Family},
    {"CURRENCYGETCURS", Way::Family},
    {"CURRENCYROUNDSUM", Way::Family},
    {"CURRROUND", Way::Own},
    {"DATEWORD", Way::Own},
    {"DAYOFWEEK", Way::HandedOn},
    {"DBFCPZERO", Way::Family},
    {"DELETEFILE", Way::Family},
    {"DELETEFILESBYMASK", Way::Family},
    {"DIRECTORYEXISTS", Way::Family},
    {"EDITCELLSBYROW", Way::Family},
    {"EDITCELLSBYROWS", Way::Family},
    {"EDITSCRIPTBYID", Way::HandedOn},
    {"EOF", Way::HandedOn},
    {"EXECQUERY", Way::Family},
    {"EXTRACTFILENAME", Way::Family},
    {"EXTRACTFILEDIR", Way::Family},
    {"FILEEXECUTE", Way::Family},
    {"FILEEXISTS", Way::Family},
    {"FLUSH", Way::HandedOn},
    {"FORCEDIRECTORIES", Way::Family},
    {"GETAPPLICATIONPARAM", Way::HandedOn},
    {"GETAPPLICATIONPARAMCOUNT", Way::HandedOn},
    {"GETBUHSCHETBYID", Way::Family},
    {"GETCONTROLSUMFORBARCODE", Way::HandedOn},
    {"GETFILENAME", Way::Family},
    {"GETFILENAMES", Way::Family},
    {"GETIDDOCLIST", Way::Family},
    {"GETIDVALUE", Way::HandedOn},
    {"GETNAMEFROMCOMMASTRING", Way::Family},
    {"GETNEXTLOCALBARCODE", Way::HandedOn},
    {"GETQUERYPARAM", Way::Family},
    {"GETQUERYSQL", Way::Family},
    {"GETSALARYREPORTSETTINGVALUE", Way::HandedOn},
    {"GETSALARYSETTINGVALUE", Way::HandedOn},
    {"GETSEARCHSTRING", Way::Family},
    {"CHECKUSERRIGHTS", Way::Family},
    {"CHECKUSERRIGHTSONFIELDS", Way::Family},
    {"CHECKUSERRIGHTSONREPORTS", Way::Family},
    {"IMPORTDOCFROMTXT", Way::HandedOn},
    {"INTEGERWORD", Way::Own},
    {"INTTOSTR", Way::Own},
    {"KKMCLEARPAYDATA", Way::HandedOn},
    {"KKMGETN_KKM", Way::HandedOn},
    {"KKMGETN_KL", Way::HandedOn},
    {"KKMGETN_POK", Way::HandedOn},
    {"KKMPRINTCHEK", Way::HandedOn},
    {"KKMPRINTCHEKBYDOC", Way::HandedOn},
    {"KKMPRINTCHEKBYDOCSUM", Way::HandedOn},
    {"KKMPRINTHEADER", Way::HandedOn},
    {"KKMPRINTREPORT", Way::ReportObject},
    {"KKMPRINTREPORT_HOUR", Way::HandedOn},
    {"KKMPRINTREPORT_SECTION", Way::HandedOn},
    {"KKMPRINTREPORT_QUANTITY", Way::HandedOn},
    {"KKMPRINTREPORT_X", Way::HandedOn},
    {"KKMPRINTREPORT_Z", Way::HandedOn},
    {"KKMSHOWPAYFORM", Way::HandedOn},
    {"KKMSHOWPAYFORMCURRENTDOC", Way::HandedOn},
    {"LOADDATAFROMTERMINAL", Way::HandedOn},
    {"LOADDATAINTOTERMINAL", Way::HandedOn},
    {"MD5FILE", Way::Own},
    {"MD5STRING", Way::Own},
    {"NOW", Way::Own},
    {"NOWFILENAME", Way::Family},
    {"NOWFILENAMESHORT", Way::Family},
    {"OEMTOANSISTR", Way::Own},
    {"PACKFILE", Way::Family},
    {"PADC", Way::Own},
    {"PADL", Way::Own},
    {"PADR", Way::Own},
    {"PRINTQUEUESTART", Way::HandedOn},
    {"READ", Way::HandedOn},
    {"READLN", Way::HandedOn},
    {"RECALCNALOGINCURRENTOPENDOC", Way::HandedOn},
    {"REFRESHCURRENTOPENDOC", Way::HandedOn},
    {"REPAIRLABELFULLNAME", Way::HandedOn},
    {"RESET", Way::HandedOn},
    {"REWRITE", Way::HandedOn},
    {"RUNPROCESSBYIDRIGHTS", Way::HandedOn},
    {"RUNSCRIPT", Way::HandedOn},
    {"RUNSCRIPTINDEBUG", Way::HandedOn},
    {"RUSDAYOFWEEK", Way::HandedOn},
    {"RUSDAYOFWEEKTEXT", Way::HandedOn},
    {"RUSMONTHTEXT", Way::HandedOn},
    {"QUERYREFRESH", Way::Family},
    {"SALARYSHOWREPORTSETTING", Way::HandedOn},
    {"SALARYSHOWSETTING", Way::HandedOn},
    {"SEEK", Way::HandedOn},
    {"SELECTDIR", Way::Family},
    {"SENDFILE", Way::Family},
    {"SENDPLU", Way::Family},
    {"SETBASICCENA", Way::HandedOn},
    {"SETQUERYPARAM", Way::Family},
    {"SETQUERYSQL", Way::Family},
    {"SHOPCALCSUM0", Way::HandedOn},
    {"SHOPCALCSUM0EXCLUSIVE", Way::HandedOn},
    {"SHOPCALCSUM0BYLABEL", Way::HandedOn},
    {"SHOPCHANGEDOCSTATUS0", Way::HandedOn},
    {"SHOPCHANGEDOCSTATUS1", Way::HandedOn},
    {"SHOPCHECKKARTBYBATCHKOLTEK", Way::HandedOn},
    {"SHOPCHECKKARTKOLTEK", Way::HandedOn},
    {"SHOPDELETEDOC", Way::HandedOn},
    {"SHOPGETDATEACTUAL", Way::HandedOn},
    {"SHOPGETNEXTNDOC", Way::HandedOn},
    {"SHOPINSERTDOCACTION", Way::HandedOn},
    {"SHOPMAKEDOCOUTBYBATCH", Way::HandedOn},
    {"SHOPOPENDOCVIEW", Way::HandedOn},
    {"SHOPRECALCNALOG", Way::HandedOn},
    {"SHOPSETCENA", Way::HandedOn},
    {"SHOPWRITECENA", Way::HandedOn},
    {"SHOWCELLSBYROW", Way::Family},
    {"SHOWERROR", Way::Family},
    {"SHOWINFO", Way::Family},
    {"SHOWINFOMEMO", Way::Family},
    {"SHOWQUEST", Way::Family},
    {"SQLEXECUTE", Way::Family},
    {"SQLSELECT", Way::Family},
    {"SQLWHEREFROMCOMMASTRING", Way::Family},
    {"STRLEFT", Way::Own},
    {"STRRIGHT", Way::Own},
    {"STRTOINT", Way::Own},
    {"STRTRAN", Way::Own},
    {"SUMWORD", Way::Own},
    {"SUPERROUND", Way::HandedOn},
    {"UNPACKFILE", Way::Family},
    {"VARISNULL", Way::Own},
    {"WAITBARCODE", Way::HandedOn},
    {"WRITE", Way::HandedOn},
    {"WRITEFROMFILE", Way::HandedOn},
    {"WRITELN", Way::HandedOn},
    {"WRITELNSAVE", Way::Family},
};

constexpr int kCount = static_cast<int>(std::size(kFunctions));

int numberOf(std::string_view Name) {
    const std::string key = UpperCaseRus(Trim(Name));
    for (int i = 0; i < kCount; ++i)
        if (key == kFunctions[i].name) return i;
    return -1;
}

// The families' functions by number.
std::map<int, TcsFunctionLibrary::Function>& installed() {
    static std::map<int, TcsFunctionLibrary::Function> functions;
    return functions;
}

// ---- arguments

const Variant& arg(const std::vector<Variant>& Args, size_t I) { return TcsFunctionLibrary::Arg(Args, I); }

std::string text(const std::vector<Variant>& Args, size_t I) { return TcsFunctionLibrary::TextArg(Args, I); }

int integer(const std::vector<Variant>& Args, size_t I) { return static_cast<int>(arg(Args, I).toInt()); }

TDateTime dateTime(const std::vector<Variant>& Args, size_t I) {
    const Variant& v = arg(Args, I);
    if (const TDateTime* d = v.asDate()) return *d;
    if (v.isEmpty()) throw EConvertError("Значение Null не может быть преобразовано в дату");
    if (const std::string* t = v.asText()) {
        if (const auto d = ParseDateTime(Trim(*t))) return *d;
        throw EConvertError("'" + *t + "' не является датой");
    }
    return TDateTime(v.toFloat());
}

// The fill of the padding functions: the first character of the text, none
// when it is empty.
std::string fillOf(const std::vector<Variant>& Args) { return StrLeft(text(Args, 2), 1); }

// ---- MD5

// 32 lower-case hexadecimal digits.
std::string hexOf(const unsigned char* Digest, unsigned int Size) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < Size; ++i) {
        out += hex[Digest[i] >> 4];
        out += hex[Digest[i] & 15];
    }
    return out;
}

std::string md5Hex(std::string_view Bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(Bytes.data(), Bytes.size(), digest, &size, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 недоступен");
    return hexOf(digest, size);
}

std::string fileMd5(const std::string& Name) {
    const std::string path = qx::os::toNativePath(Name);
    std::error_code ec;
    std::ifstream in;
    if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
    if (!in.is_open()) throw std::runtime_error("Не удается открыть файл \"" + Name + "\"");
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx || EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx);
        throw std::runtime_error("MD5 недоступен");
    }
    std::array<char, 65536> buffer;
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0)
        EVP_DigestUpdate(ctx, buffer.data(), static_cast<size_t>(in.gcount()));
    const bool failed = in.bad();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(ctx, digest, &size);
    EVP_MD_CTX_free(ctx);
    if (failed) throw std::runtime_error("Ошибка чтения файла \"" + Name + "\"");
    return hexOf(digest, size);
}

// A date as printed forms write it: the two-digit day, the month's name in
// the genitive, the year and "г." after two blanks ("05 марта 2024  г."),
// the same on every machine whatever its language settings.
std::string dateInWords(TDateTime Date) {
    static constexpr std::array<const char*, 12> months = {"января", "февраля", "марта",    "апреля",
                                                           "мая",    "июня",    "июля",     "августа",
                                                           "сентября", "октября", "ноября", "декабря"};
    return FormatDateTime("dd ", Date) + months[static_cast<size_t>(Date.month() - 1)] +
           FormatDateTime(" yyyy", Date) + "  г.";
}

// ---- the texts, numbers and dates that run here

bool runOwn(std::string_view Name, std::vector<Variant>& Args, Variant& Value) {
    if (Name == "ANSITOOEMSTR") Value = Variant(AnsiToOemStr(text(Args, 0)));
    else if (Name == "OEMTOANSISTR") Value = Variant(OemToAnsiStr(text(Args, 0)));
    else if (Name == "ANYROUND") Value = Variant(RoundToDigits(integer(Args, 1), arg(Args, 0).toFloat()));
    else if (Name == "CURRROUND") Value = Variant(RoundMoney(arg(Args, 0).toMoney()));
    else if (Name == "DATEWORD") Value = Variant(dateInWords(dateTime(Args, 0)));
    else if (Name == "INTEGERWORD") Value = Variant(NumberInWords(arg(Args, 0).toInt()));
    else if (Name == "INTTOSTR") Value = Variant(std::to_string(arg(Args, 0).toInt()));
    else if (Name == "STRTOINT") Value = Variant(StrToIntSafe(text(Args, 0)));
    else if (Name == "SUMWORD") Value = Variant(MoneyInWords(arg(Args, 0).toMoney()));
    else if (Name == "VARISNULL") Value = Variant(!Args.empty() && Args[0].isNull());
    else if (Name == "PADC") Value = Variant(PadCenterStr(text(Args, 0), integer(Args, 1), fillOf(Args)));
    else if (Name == "PADL") Value = Variant(PadLeftStr(text(Args, 0), integer(Args, 1), fillOf(Args)));
    else if (Name == "PADR") Value = Variant(PadRightStr(text(Args, 0), integer(Args, 1), fillOf(Args)));
    else if (Name == "STRLEFT") Value = Variant(StrLeft(text(Args, 0), integer(Args, 1)));
    else if (Name == "STRRIGHT") Value = Variant(StrRight(text(Args, 0), integer(Args, 1)));
    else if (Name == "STRTRAN") Value = Variant(ReplaceSubStr(text(Args, 0), text(Args, 1), text(Args, 2)));
    else if (Name == "NOW") Value = Variant(TDateTime::now());
    // The digest of the text as the single-byte program wrote it: code page 1251.
    else if (Name == "MD5STRING") Value = Variant(md5Hex(qx::os::utf8ToCp1251(text(Args, 0))));
    else if (Name == "MD5FILE") Value = Variant(fileMd5(text(Args, 0)));
    else return false;
    return true;
}

// The descriptions: name as the list shows it, category, "syntax/description".
struct Description {
    const char* name;
    const char* category;
    const char* text;
};

constexpr Description kDescriptions[] = {
        {"ACCESSDATE", "Работа с данными",
         "ACCESSDATE(<Строка>)/Преобразует строку в дату для ACCESS."},
        {"ANSITOOEMSTR", "Преобразование",
         "ANSITOOEMSTR(<Строка>)/Преобразует ANSI в OEM."},
        {"ANYROUND", "Преобразование",
         "ANYROUND(<Число>,<Число>)/Округление."},
        {"APPEND", "Работа с файлами",
         "APPEND(<Идентификатор файла>)/Подготавливает открытый файл для добавления строки в конец файла."},
        {"ASSIGNFILE", "Работа с файлами",
         "ASSIGNFILE(<Идентификатор файла>,<Имя файла>)/Сопоставляет внешнему текстовому файлу файловую переменную для дальнейшего обращения к файлу."},
        {"BYTEFILEASSIGN", "Работа с файлами",
         "BYTEFILEASSIGN(<Идентификатор файла>,<Имя файла>)/Сопоставляет внешнему файлу файловую переменную для дальнейшего обращения к файлу."},
        {"BYTEFILECLOSE", "Работа с файлами",
         "BYTEFILECLOSE(<Идентификатор файла>)/Закрывает файл"},
        {"BYTEFILECLOSEALL", "Работа с файлами",
         "BYTEFILECLOSEALL(<Идентификатор файла>)/Закрывает все открытые в сеансах работы с FastRep файлы"},
        {"BYTEFILEEOF", "Работа с файлами",
         "BYTEFILEEOF(<Идентификатор файла>)/Возвращает True если текущая позиция - конец открытого файла"},
        {"BYTEFILEREAD", "Работа с файлами",
         "BYTEFILEREAD(<Идентификатор файла>,<Количество байт>)/Возвращает строку из файла"},
        {"BYTEFILEREADLN", "Работа с файлами",
         "BYTEFILEREADLN(<Идентификатор файла>)/Возвращает строку из файла"},
        {"BYTEFILERESET", "Работа с файлами",
         "RESET(<Идентификатор файла>)/Открывает файл"},
        {"BYTEFILEREWRITE", "Работа с файлами",
         "REWRITE(<Идентификатор файла>)/Переписывает файл"},
        {"BYTEFILESEEK", "Работа с файлами",
         "BYTEFILESEEK(<Идентификатор файла>,<Количество байт>)/Перемещает указатель на указанное число"},
        {"BYTEFILESEEKEOF", "Работа с файлами",
         "BYTEFILESEEKEOF(<Идентификатор файла>)/Перемещает указатель на конец файла"},
        {"BYTEFILESEEKEOLN", "Работа с файлами",
         "BYTEFILESEEKEOLN(<Идентификатор файла>)/Перемещает указатель на конец строки"},
        {"BYTEFILEWRITE", "Работа с файлами",
         "BYTEFILEWRITE(<Идентификатор файла>, <Строка>)/Добавляет строку в открытый файл."},
        {"BYTEFILEWRITELN", "Работа с файлами",
         "BYTEFILEWRITELN(<Идентификатор файла>, <Строка>)/Добавляет строку в открытый файл."},
        {"CALLFUNCTIONFROMSCRIPT", "Работа с FastScript",
         "CALLFUNCTIONFROMSCRIPT(<Имя скрипта>,<Имя функции>,<Массив параметров>)/Возвращает результат выполнения функции."},
        {"CHANGEFILEEXT", "Работа с файлами",
         "CHANGEFILEEXT(<Имя файла>,<Новое расширение>)/Возвращает строку, с именем файла у которого измененено расширение."},
        {"CHECKBARCODE", "Штрихкод",
         "CHECKBARCODE(<Штрихкод>)/Возвращает True если штрихкод корректный (проверяет контрольную сумму)."},
        {"CLOSEALLFILES", "Работа с файлами",
         "CLOSEALLFILES/Закрывает все открытые в сеансах работы с FastRep текстовые файлы"},
        {"CLOSEFILE", "Работа с файлами",
         "CLOSEFILE(<Идентификатор файла>)/Закрывает текстовый файл"},
        {"COMMONQUERY", "Работа с данными",
         "COMMONQUERY(<База данных>,<SQL текст>)/Выполняет SQL."},
        {"COPYFILE", "Работа с файлами",
         "COPYFILE(<Что копируем>,<Куда копируем>,<Перезаписать если есть>)/Копирует указанный файл, возвращает True если копирование завершено."},
        {"CREATEDIR", "Работа с файлами",
         "CREATEDIR(<Имя каталога)/Создает указанные каталог. Возвращает True если успешно)."},
        {"CREATEINDEXFORTABLE", "Работа с данными",
         "CREATEINDEXFORTABLE(<Имя Набора данных>,<Имя интекса>,<Поля для индекса>)/Создает индекс для TfrTable (названия полей должны быть перечислены через \";\")."},
        {"CREATENEW", "Создание объектов",
         "CREATENEW(<Имя Класса>,<Имя объекта>)/Создает новый экземпляр невизуального объекта. \"Имя класса\" зависит от регистра."},
        {"CREATENEWCONTROL", "Создание объектов",
         "CREATENEWCONTROL(<Имя Класса>,<Имя объекта>)/Создает новый экземпляр визуального объекта. \"Имя класса\" зависит от регистра."},
        {"CREATETABLEFROM", "Работа с данными",
         "CREATETABLEFROM(<Имя базы>,<Имя Набора данных>,<Имя таблицы>)/Создает в базе таблицу (если имя пустое, генерирует уникальное. Тип таблицы (\".db\"-ttParadox,\".dbf\"-ttFoxpro, остальные-ttDefault) и копирует в эту таблицу все записи. Возвращает имя таблицы."},
        {"CREATETABLEQUERY", "Работа с данными",
         "CREATETABLEQUERY(<Имя базы данных>,<Имя файда>,<Запрос на создание>)/Создает в указанной локальной базе данных таблицу и проверяет наличие файла таблицы"},
        {"CURRENCYCALCSUM", "Работа с документами",
         "CURRENCYCALCSUM(<SUMV>,<CURS>,<IDCURRENCY>)"},
        {"CURRROUND", "Преобразование",
         "CURRROUND(<Число>)/Преобразование в Currency."},
        {"DATEWORD", "Преобразование",
         "DATEWORD(<Дата>)/Возвращает дату в виде строки прописью."},
        {"DAYOFWEEK", "Дата и время",
         "DAYOFWEEK(<Дата>)/Возвращает число - номер дня недели (1-Воскресенье)."},
        {"DBFCPZERO", "Работа с файлами",
         "DBFCPZERO(<Имя файла .dbf>)/Стирает информацию о кодовой странице в заголовке файла."},
        {"DELETEFILE", "Работа с файлами",
         "DELETEFILE(<Имя файла>)/Удаляет файл."},
        {"DELETEFILESBYMASK", "Работа с файлами",
         "DELETEFILESBYMASK(<Каталог>,<Маска>)/Удаляет все файлы в каталоге по маске."},
        {"DIRECTORYEXISTS", "Работа с файлами",
         "DIRECTORYEXISTS(<Каталог>)/Проверяет наличие каталога. Возвращает True если каталог найден."},
        {"EDITCELLSBYROW", "Работа с документами",
         "EDITCELLSBYROW(<IDSECTION - число>,<TYPEMOVE - (\"+\" приход \"-\" расход)>/Вызывает диалог редактирования мест хранения по строке документа, для указанной секции."},
        {"EDITCELLSBYROWS", "Работа с документами",
         "EDITCELLSBYROW(<IDSECTION - число>,<TYPEMOVE - (\"+\" приход \"-\" расход)>,<LISTIDROW - Список doc.Id, разделитель запятая>/Устанавливает одно место хранения для списка строк."},
        {"EDITSCRIPTBYID", "Работа с FastScript",
         "EDITSCRIPTBYID(<ID скрипта>)/Редактирование скриптов по ID."},
        {"EOF", "Работа с файлами",
         "EOF(<Идентификатор файла>)/Возвращает True если текущая позиция - конец открытого текстового файла"},
        {"EXECQUERY", "Работа с данными",
         "EXECQUERY(<База данных>,<SQL текст>,<Количество попыток>)/Выполняет SQL запрос, возвращает True если успешно."},
        {"EXTRACTFILENAME", "Работа с файлами",
         "EXTRACTFILENAME(<Полное имя файла>)/Выделяет из полного пути имя файла"},
        {"EXTRACTFILEDIR", "Работа с файлами",
         "EXTRACTFILEDIR(<Полное имя файла>)/Выделяет из полного пути имя каталога"},
        {"FILEEXECUTE", "Работа с файлами",
         "FILEEXECUTE(<Полное имя файла>,<Пврвметры>,<Каталог запуска>)/Возвращает код завершения (-1 если не успешно)."},
        {"FILEEXISTS", "Работа с файлами",
         "FILEEXISTS(<Полное имя файла>)/Возвращает True если файл существует."},
        {"FLUSH", "Работа с файлами",
         "FLUSH(<Идентификатор файла>)/Записывает все измененя в текстовый файл и очищает буфер."},
        {"FORCEDIRECTORIES", "Работа с файлами",
         "FORCEDIRECTORIES(<Каталог>)/Создает структуру каталогов. Возращает True если успешно"},
        {"GETAPPLICATIONPARAM", "Работа с данными",
         "GETAPPLICATIONPARAM/Возвращает строку - параметры, с которыми была запущено программа."},
        {"GETAPPLICATIONPARAMCOUNT", "Работа с данными",
         "GETAPPLICATIONPARAMCOUNT/Возвращает число параметров, с которыми была запущено программа."},
        {"GETBUHSCHETBYID", "Генерация проводок",
         "GETBUHSCHETBYID/Возвращает счет бухгалтерского учета по его Id."},
        {"GETCONTROLSUMFORBARCODE", "Штрихкод",
         "GETCONTROLSUMFORBARCODE(<Штрихкод>)/Возвращает контрольную сумму для штрихкода."},
        {"GETFILENAME", "Работа с файлами",
         "GETFILENAME(<Заголовок диалога>,<Начальный каталог>,<Фильтр>)/Вызывает диалог выбора файла, возвращает строку - полное имя файла."},
        {"GETFILENAMES", "Работа с файлами",
         "GETFILENAMES(<Заголовок диалога>,<Начальный каталог>,<Фильтр>)/Вызывает диалог выбора нескольких файлов, возвращает текст - список полных имен файлов (OPENDIALOG.FILES.TEXT)."},
        {"GETIDDOCLIST", "Работа с данными",
         "GETIDDOCLIST(<Текст фильтра>,<Список реестров дополнительных полей>)/Вызывает форму выбора списка документов и возвращает ID отмеченных документов."},
        {"GETIDTYPEBYIDSECTION", "Работа с данными",
         "GETIDTYPEBYIDSECTION(<Число - Id секции>)/Возвращает Id Объекта учета к которому подключен данный справочник складов."},
        {"GETIDVALUE", "Работа с данными",
         "GETIDVALUE(<Строка - Имя таблицы>)/Возвращает следующий уникальный номер для таблицы."},
        {"GetNameFromCommaString", "Работа с данными",
         "GetNameFromCommaString(<Строка - Множество Id>,<Строка Имя таблицы>,<Строка Имя поля Name>)/Возвращает множество наименований из указанной таблицы."},
        {"GETNEXTLOCALBARCODE", "Штрихкод",
         "GETNEXTLOCALBARCODE/Возвращает следующий по порядку локальный штриховой код."},
        {"GETQUERYPARAM", "Работа с данными",
         "GETQUERYPARAM(<Имя TQuery>,<Имя параметра>)/Возвращает значение параметра запроса TQuery."},
        {"GETQUERYSQL", "Работа с данными",
         "GETQUERYSQL(<Имя TQuery>)/Возвращает текст SQL запроса TQuery."},
        {"GETSALARYREPORTSETTINGVALUE", "Управление персоналом",
         "GETSALARYSETTINGVALUE(<Название настройки>))/Возвращает значение настройки отчетов"},
        {"GETSALARYSETTINGVALUE", "Управление персоналом",
         "GETSALARYSETTINGVALUE(<Название настройки>))/Возвращает значение настройки из общих параметров системы."},
        {"GETSEARCHSTRING", "Работа с данными",
         "GETSEARCHSTRING(<Имя поля>,<Строка поиска>)/Формирует строку поиска LIKE для условия \"WHERE\" SQL запроса"},
        {"CHECKUSERRIGHTS", "Работа с документами",
         "CHECKUSERRIGHTS(<Id Ветки дерева разделов (TreeTask)>,<Id функции (Tasks)>)/Проверяет права текущего пользователя на документ"},
        {"CHECKUSERRIGHTSONFIELDS", "Работа с документами",
         "CHECKUSERRIGHTSONFIELDS(<Id поля (DeFineSprFields)>,<Id функции (Tasks)>)/Проверяет права текущего пользователя на поле ввода"},
        {"CHECKUSERRIGHTSONREPORTS", "Работа с документами",
         "CHECKUSERRIGHTSONFIELDS(<Id отчета (ListReports)>)/Проверяет права текущего пользователя на отчет"},
        {"IMPORTDOCFROMTXT", "Работа с документами",
         "IMPORTDOCFROMTXT(<Имя файла>))/Запускает процедуру импорта документов из текстового файла."},
        {"INTEGERWORD", "Преобразование",
         "INTEGERWORD(<Число>)/Возвращает число прописью."},
        {"INTTOSTR", "Преобразование",
         "INTTOSTR(<Число>)/Возвращает строку."},
        {"KKMCLEARPAYDATA", "ККМ",
         "KKMCLEARPAYDATA()/Очистка данных о последней введенной оплате"},
        {"KKMGETN_KKM", "ККМ",
         "KKMGETN_KKM()/Получение номера ККМ"},
        {"KKMGETN_KL", "ККМ",
         "KKMGETN_KL()/Получение номера контрольной ленты"},
        {"KKMGETN_POK", "ККМ",
         "KKMGETN_POK()/Получение номера покупки"},
        {"KKMPRINTCHEK", "ККМ",
         "KKMPRINTCHEK(<Сумма>, <Тип чека (1-продажа, 2-возврат)>, Строка с налогами)/Печать кассового чека на ККМ"},
        {"KKMPRINTCHEKBYDOC", "ККМ",
         "KKMPRINTCHEKBYDOC(<ID документа>, <Тип чека (1-продажа, 2-возврат)>)/Печать кассового чека на ККМ по документу"},
        {"KKMPRINTCHEKBYDOCSUM", "ККМ",
         "KKMPRINTCHEKBYDOCSUM(<ID документа>, <Тип чека (1-продажа, 2-возврат)>, Строка с налогами)/Печать кассового чека на ККМ по суммовому документу"},
        {"KKMPRINTHEADER", "ККМ",
         "KKMPRINTHEADER/Печать заголовка чека на ККМ"},
        {"KKMPRINTREPORT", "ККМ",
         "KKMPRINTREPORT(<StringList>)/Печать отчета на ККМ"},
        {"KKMPRINTREPORT_HOUR", "ККМ",
         "KKMPRINTREPORT_HOUR(<Пароль администратора>)/Печать почасового отчета на ККМ."},
        {"KKMPRINTREPORT_SECTION", "ККМ",
         "KKMPRINTREPORT_SECTION(<Пароль администратора>)/Печать отчета по секциям на ККМ."},
        {"KKMPRINTREPORT_QUANTITY", "ККМ",
         "KKMPRINTREPORT_QUANTITY(<Пароль администратора>)/Печать отчета количеств на ККМ."},
        {"KKMPRINTREPORT_X", "ККМ",
         "KKMPRINTREPORT_X(<Пароль администратора>)/Печать X отчета на ККМ."},
        {"KKMPRINTREPORT_Z", "ККМ",
         "KKMPRINTREPORT_Z(<Пароль администратора>)/Печать Z отчета на ККМ."},
        {"KKMSHOWPAYFORM", "ККМ",
         "KKMSHOWPAYFORM(<Сумма>, <Тип чека (1-продажа, 2-возврат)>, Список допустимых видов оплат)/Ввод оплаты для печати чека."},
        {"LOADDATAFROMTERMINAL", "Оборудование",
         "LOADDATAFROMTERMINAL/Загружает данные из терминала для сбора данных, возвращает текст"},
        {"LOADDATAINTOTERMINAL", "Оборудование",
         "LOADDATAINTOTERMINAL(<Текст>)/Загружает базу товаров в терминал для сбора данных"},
        {"NOW", "Дата и время",
         "NOW/Возвращает текущую дату и время."},
        {"NOWFILENAME", "Работа с файлами",
         "NOWFILENAME/Возвращает строку - имя файла по маске \"ddmmyyyy_hhnnss\"."},
        {"NOWFILENAMESHORT", "Работа с файлами",
         "NOWFILENAMESHORT/Возвращает строку - имя файла по маске \"ddhhnnss\"."},
        {"OEMTOANSISTR", "Преобразование",
         "OEMTOANSISTR(<Строка>)/Преобразует OEM в ANSI."},
        {"PACKFILE", "Работа с файлами",
         "PACKFILE(<ИмяФайла>,<ИмяАрхива>,<Параметры>)/Упаковывает файл в архив, возвращает строку - полное имя файла архива. Имена файлов будут дополнены \" \"."},
        {"PADC", "Строковые",
         "PADC(<Строка>,<Число>,<Символ>)/Дополняет строку указанными символами."},
        {"PADL", "Строковые",
         "PADL(<Строка>,<Число>,<Символ>)/Дополняет строку указанными символами."},
        {"PADR", "Строковые",
         "PADR(<Строка>,<Число>,<Символ>)/Дополняет строку указанными символами."},
        {"READ", "Работа с файлами",
         "READ(<Идентификатор файла>)/Возвращает строку из текстового файла"},
        {"READLN", "Работа с файлами",
         "READLN(<Идентификатор файла>)/Возвращает строку из текстового файла"},
        {"RECALCNALOGINCURRENTOPENDOC", "Работа с документами",
         "RECALCNALOGINCURRENTOPENDOC/Запускает процедуру перерасчета налогов в открытом документе."},
        {"REFRESHCURRENTOPENDOC", "Работа с документами",
         "REFRESHCURRENTOPENDOC/Запускает процедуру обновления спецификации открытого документа."},
        {"REPAIRLABELFULLNAME", "Работа с прайсами",
         "REPAIRLABELFULLNAME(<Идентификатор записи в таблице Label>)/Формирует новое наименование товара по формуле для категории ТМЦ"},
        {"RESET", "Работа с файлами",
         "RESET(<Идентификатор файла>)/Открывает текстовый файл"},
        {"REWRITE", "Работа с файлами",
         "REWRITE(<Идентификатор файла>)/Переписывает текстовый файл"},
        {"RUNPROCESSBYIDRIGHTS", "Работа с данными",
         "RUNPROCESSBYIDRIGHTS(<IdRights>)/Запускает процесс, сопоставленный ветке прав"},
        {"RUNSCRIPT", "Работа с FastScript",
         "RUNSCRIPT(<Имя скрипта>)/Возвращает True если скрипт выполнен без ошибок."},
        {"RUNSCRIPTINDEBUG", "Работа с FastScript",
         "RUNSCRIPTINDEBUG(<Имя скрипта>)/Запускает скрипт на выполнение в окне отладчика."},
        {"RUSDAYOFWEEK", "Дата и время",
         "RUSDAYOFWEEK(<Дата>)/Возвращает число - номер дня недели (1-Понедельник)."},
        {"RUSDAYOFWEEKTEXT", "Дата и время",
         "RUSDAYOFWEEKTEXT(<Число>)/Возвращает название дня недели на русском языке (1-Понедельник)."},
        {"RUSMONTHTEXT", "Дата и время",
         "RUSMONTHTEXT(<Число>)/Возвращает название месяца на русском языке."},
        {"QUERYREFRESH", "Работа с данными",
         "QUERYREFRESH(<Query>,<Позиционироваться на записи>)/Обновляет запрос."},
        {"SALARYSHOWREPORTSETTING", "Управление персоналом",
         "SALARYSHOWREPORTSETTING(<SectionName-Название раздела>,<WhereText-условие в текст SQL запроса>)/Показ для редактирования настроек отчета."},
        {"SALARYSHOWSETTING", "Управление персоналом",
         "SALARYSHOWSETTING(<WhereText-условие в текст SQL запроса>)/Показ для редактирования раздела настроек общих параметров системы."},
        {"SEEK", "Работа с файлами",
         "SEEK/SEEK"},
        {"SELECTDIR", "Работа с файлами",
         "SELECTDIR(<Caption>,<Directory>)/Вызывает диалог выбора каталога. Возвращает имя каталога"},
        {"SENDFILE", "Работа с файлами",
         "SENDFILE(<Адрес>,<Имя файла>,<Флаги (SHOWDIALOG,PACKFILE,HIDEERROR)>)/Отправляет файл по электронной почте."},
        {"SENDPLU", "Оборудование",
         "SENDPLU(<Модель>,<IP Адрес:Port>,<Имя файла>)/Отправляет файл на электронные весы по указанному адресу."},
        {"SETBASICCENA", "Работа с прайсами",
         "SETBASICCENA(<IDSHOP>,<IDLABEL>,<CENA>)/Запускает алгоритм изменения базовой цены (с проверкой диапазона рекомендуемой наценки)."},
        {"SETQUERYPARAM", "Работа с данными",
         "SETQUERYPARAM(<Имя TQuery>,<Имя параметра>,<Значение>)/Устанавливает значение параметра запроса TQuery."},
        {"SETQUERYSQL", "Работа с данными",
         "SETQUERYSQL(<Имя TQuery>,<SQL.Text>)/Изменяет значение SQL.Text запроса TQuery."},
        {"SHOPCALCSUM0", "Работа с документами",
         "SHOPCALCSUM0(<DATEBEGIN - дата>,<DATEEND - дата>,<SHOPLIST - строка>))/Запускает процедуру расчета себестоимости."},
        {"SHOPCALCSUM0EXCLUSIVE", "Работа с документами",
         "SHOPCALCSUM0BYEXCLUSIVE(<DATEBEGIN - дата>,<DATEEND - дата>,<SHOPLIST - строка>))/Запускает процедуру расчета себестоимости в эксклюзивном режиме."},
        {"SHOPCALCSUM0BYLABEL", "Работа с документами",
         "SHOPCALCSUM0BYLABEL(<IDLABEL - число>,<SHOPLIST - строка>))/Запускает процедуру расчета себестоимости по одному товару. Перед вызовом необходимо объявить FR переменные DAT1 и DAT2 дата начала и окончания периода. Параметр SHOPLIST не обязателен"},
        {"SHOPCHANGEDOCSTATUS0", "Работа с документами",
         "SHOPCHANGEDOCSTATUS0(<IDDOC>))/Изменяет статус документа на \"Черновик\"."},
        {"SHOPCHANGEDOCSTATUS1", "Работа с документами",
         "SHOPCHANGEDOCSTATUS1(<IDDOC>))/Изменяет статус документа на \"Чистовик\"."},
        {"SHOPCHECKKARTBYBATCHKOLTEK", "Работа с данными",
         "SHOPCHECKKARTBYBATCHKOLTEK/Восстановление текущих остатков в параллельной картотеке."},
        {"SHOPCHECKKARTKOLTEK", "Работа с данными",
         "SHOPCHECKKARTKOLTEK/Восстановление текущих остатков в картотеке."},
        {"SHOPDELETEDOC", "Работа с документами",
         "SHOPDELETEDOC(<IDDOC>)/Удаление документа."},
        {"SHOPGETDATEACTUAL", "Работа с документами",
         "SHOPGETDATEACTUAL(<IdTypeOper>, <IdAnalit>)/Возвращает дату актуальности по объекту учета или аналитики."},
        {"SHOPGETNEXTNDOC", "Работа с документами",
         "SHOPGETNEXTNDOC/Получение следующего по порядку номера документа."},
        {"SHOPINSERTDOCACTION", "Работа с документами",
         "SHOPINSERTDOCACTION(<IDDOC>,<IDACTION - число>,<TABLENAME - строка>)/Формирует запись в истории изменения доумента."},
        {"SHOPMAKEDOCOUTBYBATCH", "Работа с документами",
         "SHOPMAKEDOCOUTBYBATCH(<IDDOC>)/Переформирует документ параллельной картотеки по расходу."},
        {"SHOPOPENDOCVIEW", "Работа с документами",
         "SHOPOPENDOCVIEW(<IDDOC>))/Вызывает форму просмотра документа."},
        {"SHOPRECALCNALOG", "Работа с документами",
         "SHOPRECALCNALOG(<IDDOC>,<ISCHANGESUM>))/Запускает процедуру перерасчета налогов в документе. Если <ISCHANGESUM>=1, тогда будет пересчитана и сумма по документу.Если <ISCHANGESUM>=2 то пересчет пройдет и по документам \"Чистовикам\"."},
        {"SHOPSETCENA", "Работа с прайсами",
         "SHOPSETCENA(<IDSHOP;IDLABEL;FIELDCENA>,<CENA>,<Примечание>)/Устанавливает новую цену с пересчетом зависимых от нее цен."},
        {"SHOPWRITECENA", "Работа с прайсами",
         "SHOPWRITECENA(<IDSHOP;IDLABEL;FIELDCENA>,<CENA>,<Примечание>)/Устанавливает новую цену без пересчета зависимых от нее цен."},
        {"SHOWCELLSBYROW", "Работа с документами",
         "SHOWCELLSBYROW(<IDSECTION - число>,<TYPEMOVE - (\"+\" приход \"-\" расход)>/Вызывает диалог редактирования мест хранения по строке документа для указанной секции."},
        {"SHOWERROR", "Диалоги",
         "SHOERROR(<Текст сообщения>)/Выводит стандартный диалог с текстом сообщения."},
        {"SHOWINFO", "Диалоги",
         "SHOWINFO(<Текст сообщения>)/Выводит стандартный диалог с текстом сообщения."},
        {"SHOWINFOMEMO", "Диалоги",
         "SHOWINFOMEMO(<Текст сообщения>,<Заголовок формы>)/Выводит стандартный диалог с текстом сообщения в МЕМО."},
        {"SHOWQUEST", "Диалоги",
         "SHOWQUEST(<Текст вопроса>)/Выводит стандартный диалог с текстом сообщения. Возвращает ModalResult."},
        {"SQLEXECUTE", "Работа с данными",
         "SQLEXECUTE(<Текст запроса>)/Выполняет запрос к основной базе"},
        {"SQLSELECT", "Работа с данными",
         "SQLSELECT(<Текст запроса>)/Выполняет запрос к основной базе и возвращает значение первого поля первой записи."},
        {"SQLWHEREFROMCOMMASTRING", "Работа с данными",
         "SQLWHEREFROMCOMMASTRING(<Строка значений с разелителями \",\">,<Имя поля>)/Формирует строку для условия \"WHERE\" SQL запроса"},
        {"STRLEFT", "Строковые",
         "STRLEFT(<Строка>,<Число>)/Возвращает подстроку."},
        {"STRRIGHT", "Строковые",
         "STRRIGHT(<Строка>,<Число>)/Возвращает подстроку."},
        {"STRTOINT", "Преобразование",
         "STRTOINT(<Строка>)/Преобразует строку в число."},
        {"STRTRAN", "Строковые",
         "STRTRAN(<Подстрока1>,<Строка>,<Подстрока2>)/Заменяет в строке <Строка> все вхождения подстроки <Подстрока1> на подстроку <Подстрока2> и возвращает результат"},
        {"SUMWORD", "Преобразование",
         "SUMWORD(<Число>)/Возвращает сумму прописью."},
        {"SUPERROUND", "Преобразование",
         "SUPERROUND(<Число>,<ID схемы округления>)/Обработка числа интерпретатором, согласно указанной схемы округления (таблица ROUNDSCHEME)"},
        {"UNPACKFILE", "Работа с файлами",
         R"(UNPACKFILE(<ИмяАрхива>,<Параметры>)/Распаковывает архив в каталог TEMP\FILES. Все файлы из этого каталога будут удалены.)"},
        {"VARISNULL", "Преобразование",
         "ISNULL(<Variant>)/Возвращает Тrue если параметр null."},
        {"WAITBARCODE", "Штрихкод",
         "WAITBARCODE(<Заголовок формы>)/Выводит диалог ввода штрихового кода."},
        {"WRITE", "Работа с файлами",
         "WRITE(<Идентификатор файла>, <Строка>)/Добавляет строку в открытый текстовый файл."},
        {"WRITEFROMFILE", "Работа с файлами",
         "WRITEFROMFILE(<Идентификатор файла>, <Название второго файла>)/Добавляет содержимое второго файла в открытый текстовый файл."},
        {"WRITELN", "Работа с файлами",
         "WRITELN(<Идентификатор файла>, <Строка>)/Добавляет строку в открытый текстовый файл."},
        {"WRITELNSAVE", "Работа с файлами",
         "WRITELNSAVE(<Имя файла>,<Строка>)/Добавляет строку в конец файла."},
};

} // namespace

const Variant& TcsFunctionLibrary::Arg(const std::vector<Variant>& Args, size_t I) {
    static const Variant empty{std::string()};
    return I < Args.size() ? Args[I] : empty;
}

TcsFunctionLibrary::TcsFunctionLibrary() {
    List.reserve(kCount);
    for (const Entry& e : kFunctions) List.emplace_back(e.name);
    RegisterDescriptions();
}

void TcsFunctionLibrary::RegisterDescriptions() {
    for (const Description& d : kDescriptions) frAddFunctionDesc(d.name, d.category, d.text);
}

void TcsFunctionLibrary::DoFunction(const std::string& name, std::vector<Variant>& args, Variant& value) {
    const int number = numberOf(name);
    if (number < 0) return;
    DoFunction(number, args, value);
}

void TcsFunctionLibrary::DoFunction(int Number, std::vector<Variant>& Args, Variant& Value) {
    Value = Variant(0);
    if (Number < 0 || Number >= kCount) return;
    const Entry& e = kFunctions[Number];
    switch (e.way) {
    case Way::Own:
        runOwn(e.name, Args, Value);
        return;
    case Way::HandedOn:
        // Nobody registered: the value stays 0.
        qx::report::CallReportFunction(e.name, Args, Value);
        return;
    case Way::Family:
    case Way::ReportObject:
        // A family not installed yet gives 0. KKMPRINTREPORT's lookup comes
        // with the report's string-list object; without it no object is found
        // and, as for a report that holds none, nothing is printed.
        if (auto it = installed().find(Number); it != installed().end()) {
            const Function f = it->second;
            f(*this, Args, Value);
        }
        return;
    }
}

TcsFunctionLibrary::Way TcsFunctionLibrary::WayOf(std::string_view Name) {
    const int number = numberOf(Name);
    if (number < 0) throw std::logic_error("Функция " + std::string(Name) + " не входит в библиотеку функций");
    return kFunctions[number].way;
}

void TcsFunctionLibrary::RegisterLibraryFunction(std::string_view Name, Function F) {
    const int number = numberOf(Name);
    if (number < 0 || !F || (kFunctions[number].way != Way::Family && kFunctions[number].way != Way::ReportObject))
        throw std::logic_error("Функция " + std::string(Name) + " не устанавливается в библиотеку функций");
    if (!installed().emplace(number, std::move(F)).second)
        throw std::logic_error("Функция " + std::string(Name) + " установлена в библиотеку функций дважды");
}

TcsFunctionLibrary::Function TcsFunctionLibrary::UnregisterLibraryFunction(std::string_view Name) {
    auto it = installed().find(numberOf(Name));
    if (it == installed().end()) return {};
    Function f = std::move(it->second);
    installed().erase(it);
    return f;
}
