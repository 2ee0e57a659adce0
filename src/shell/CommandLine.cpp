#include "shell/CommandLine.h"

#include "core/data/CommonUtil.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "platform/os/Paths.h"
#include "core/data/ReportVariables.h"
#include "script/library/csScripter.h"
#include "users/User.h"
#include "trade/core/Shop.h"

#include <filesystem>
#include <fstream>

namespace {

std::string upper(std::string_view s) { return UpperCaseRus(s); }

// One left-to-right pass replacing every From by To.
std::string replaceAll(std::string s, std::string_view From, std::string_view To) {
    std::string out;
    size_t i = 0;
    for (size_t at; (at = s.find(From, i)) != std::string::npos; i = at + From.size()) out += s.substr(i, at - i) + std::string(To);
    return out + s.substr(i);
}

bool hasSwitch(const std::vector<std::string>& Args, std::string_view Switch) {
    for (const auto& a : Args)
        if (upper(a) == Switch) return true;
    return false;
}

// Commands whose subsystem is part of the program later: parsed and checked
// now, refused with the subsystem's name.
struct Pending {
    const char* command;
    const char* subsystem;
};
const Pending kPending[] = {
    {"FR_PREVIEWREPORT", "отчеты"},       {"FR_SAVEPREVIEWTOBLOB", "отчеты"},
    {"FR_SAVEPREVIEWFRPTOBLOB", "отчеты"}, {"FR_SAVEPREVIEWRTFTOBLOB", "отчеты"},
    {"FR_BATCHREPORT", "отчеты"},         {"FR_SAVEREPORT", "отчеты"},
    {"RUNSCRIPT", ""},                    {"GENOPER", "генерация проводок"},
    {"CALCSUM0", "расчет себестоимости"}, {"IMPORTFROMTEXTFILE", "импорт из текстовых файлов"},
    {"CLOSENOACTUALINVOICE", "заказы"},   {"APPLYALLDOCPRICE", "распоряжения на изменение цен"},
    {"EXECUTETEST", "диагностика данных"},
};

const char* const kTestSteps[] = {"LABELIN",    "SALDOSPR",   "SUMMAOPLBYDOC",  "BACKDOC",        "KARTKOLTEK",
                                  "KARTBYBATCHKOLTEK", "LABELNAMEINKART", "FULLNAMEINLABEL", "LASTCENA_P",
                                  "TEMPKART",   "CALCSUM0KOL", "INVOICEDOC",    "INVOICE",        "SPRCONSTRAINTS",
                                  "TREETASK",   "GENERATORS", "CHECKFIELDSSETTING"};

} // namespace

TTaskLine ParseTaskFileLine(std::string_view Line) {
    TTaskLine t;
    const std::string trimmed = Trim(Line);
    if (trimmed.empty() || trimmed.rfind("//", 0) == 0) return t;
    const size_t eq = Line.find('=');
    if (upper(Line.substr(0, 3)) == "FR." && eq != std::string_view::npos && eq > 3) {
        std::string s = replaceAll(std::string(Line), "= ", "=");
        s = replaceAll(s, " =", "=");
        const size_t e = s.find('=');
        t.kind = TTaskLine::Variable;
        t.Name = s.substr(3, e - 3);
        t.Value = s.substr(e + 1);
        return t;
    }
    const std::string s = Trim(replaceAll(std::string(Line), "  ", " "));
    std::string cur;
    bool quoted = false;
    for (char c : s) {
        if (quoted) {
            cur += c;
            if (c == '"') {
                t.Args.push_back(cur);
                cur.clear();
                quoted = false;
            }
        } else if (c == ' ') {
            t.Args.push_back(cur);
            cur.clear();
        } else if (c == '"') {
            quoted = true;
            cur += c;
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) t.Args.push_back(cur);
    if (t.Args.empty() || upper(t.Args[0]) == "REM") return {};
    t.kind = TTaskLine::Command;
    return t;
}

int ResolveReportArg(std::string_view Text, bool UpperSearch) {
    const std::string u = upper(Text);
    if (u.rfind("REPORTFILENAME=", 0) == 0) {
        // The name keeps its case unless the search is upper-cased on both sides.
        const std::string name = std::string(Text.substr(15));
        const qx::db::Value id =
            UpperSearch ? SelectOneValue("RADerovi", "SELECT Id FROM ListReports WHERE Upper(FileName) = Upper(:Name)",
                                         {{"Name", qx::db::Value(name)}})
                        : SelectOneValue("RADerovi", "SELECT Id FROM ListReports WHERE FileName = :Name",
                                         {{"Name", qx::db::Value(name)}});
        return id.isNull() ? 0 : static_cast<int>(id.asInt64());
    }
    try {
        size_t used = 0;
        const int v = std::stoi(Trim(u), &used);
        return used == Trim(u).size() ? v : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

int SaveReportAction(std::string_view FileName) {
    const std::string u = upper(FileName);
    const std::string ext = u.size() >= 4 ? u.substr(u.size() - 4) : u;
    return ext == ".FRP" ? 4 : ext == ".TXT" ? 3 : ext == ".XLS" ? 12 : 0;
}

TCalcPeriod CalcSum0Period(const std::vector<std::string>& DateArgs, TDateTime Today,
                           std::optional<TDateTime> CheckPeriodBegin) {
    TCalcPeriod p;
    if (DateArgs.size() == 1) {
        std::string a = DateArgs[0];
        if (a.empty() || a[0] != '-') {
            p.Begin = StrToDateSafe(a);
            p.End = Today;
        } else {
            p.End = Today;
            if (const size_t plus = a.find('+', 1); plus != std::string::npos) {
                p.End = Today + std::atoi(a.substr(plus + 1).c_str());
                a = a.substr(0, plus);
            }
            p.Begin = Today - std::atoi(a.substr(1).c_str());
        }
    } else if (DateArgs.size() == 2) {
        p.Begin = StrToDateSafe(DateArgs[0]);
        p.End = StrToDateSafe(DateArgs[1]);
    }
    // An empty period table keeps the period given.
    if (CheckPeriodBegin && !CheckPeriodBegin->isEmptyDate()) {
        p.Begin = *CheckPeriodBegin;
        p.End = Today;
    }
    return p;
}

int CommandRightCode(std::string_view Command) {
    const std::string c = upper(Command);
    if (c == "RUNSCRIPT") return 375;
    if (c == "GENOPER") return 322;
    if (c == "CALCSUM0") return 308;
    if (c == "IMPORTFROMTEXTFILE") return 393;
    if (c == "CLOSENOACTUALINVOICE") return 99;
    if (c == "APPLYALLDOCPRICE") return 315;
    if (c == "EXECUTETEST") return 377;
    return 0;
}

std::vector<std::string> CommandLineHelp(bool WithBatchStock) {
    const std::string stars(50, '*');
    std::vector<std::string> h = {
        stars,
        "RUNSCRIPT  -  Запуск скрипа FSScript",
        "Параметры:",
        "\tIdScript - Id скрипта",
        "\t\t\t",
        "Н-р: Quaxel.exe RUNSCRIPT 109",
        "FR_PREVIEWREPORT  -  Предварительный просмотр печатной формы",
        "Параметры:",
        "\tIdReport - код печатной формы из настройки печатных форм",
        "\t\t\tили ReportFileName=<название файла печатной формы> ",
        "\t\t\t(печатная форма должна быть определена в настройке печатных форм ",
        "Н-р: Quaxel.exe FR_PREVIEWREPORT 4566",
        stars,
        "FR_BATCHREPORT -  Запуск печатной формы с выполнением внешней программы",
        "Параметры:",
        "\tIdReport - код печатной формы из настройки печатных форм",
        "\t\t\tили ReportFileName=<название файла печатной формы> ",
        "\t\t\t(печатная форма должна быть определена в настройке печатных форм ",
        "Н-р: Quaxel.exe FR_BATCHREPORT 4566",
        stars,
        "FR_SAVEREPORT -  Сохранение полученного отчета в файле",
        "Параметры:",
        "\tIdReport - код печатной формы из настройки печатных форм ",
        "\t\t\tили ReportFileName=<название файла печатной формы> ",
        "\t\t\t(печатная форма должна быть определена в настройке печатных форм ",
        "\tFileName - имя файла, куда сохранять полученный отчет. Поддерживаемые типы: FRP и TXT",
        "Н-р: Quaxel.exe FR_SAVEREPORT 4566 Остатки на 27022002.FRP",
        stars,
        "FR_SAVEPREVIEWTOBLOB  -  Сохранение текста полученного отчета в таблице PREVIEWREPORTLIST",
        "Параметры:",
        "\tIdReport - код печатной формы из настройки печатных форм",
        "\t\t\tили ReportFileName=<название файла печатной формы> ",
        "\t\t\t(печатная форма должна быть определена в настройке печатных форм ",
        "Н-р: Quaxel.exe FR_SAVEPREVIEWTOBLOB 4566",
        stars,
        "GENOPER -  Генерация проводок",
        "Параметры:",
        "\tdat1 - Дата начала периода",
        "\tdat2 - Дата конца периода",
        "\t/TypeOperList - (необязательный параметр) перечень ID объектов учета",
        "\t/Filter       - Дополнительный фильтр к списку документов",
        "/EXCLUSIVE - (необязательный параметр) ",
        "Н-р: Quaxel.exe GENOPER 01.03.2002 31.03.2002 /Filter=BuhState=0 /TypeOperList=35,435,2,3434,231",
        stars,
        "CALCSUM0 -  Расчет себестоимсоти",
        "Параметры:",
        "\t\t\tdat1 - Дата начала периода",
        "\t\t\tdat2 - Дата конца периода",
        "\tили ",
        "\t   -days - Количество дней расчета",
        "\t   -days+days - Количество дней расчета",
        "/EXCLUSIVE - (необязательный параметр) ",
        "/CHECKPERIOD - Определение глубины расчета себестоимости по минимальной дате в таблице CALCSUM0PERIOD "
        "(необязательный параметр)  ",
        stars,
        "IMPORTFROMTEXTFILE -  Импорт из текстового файла",
        "Параметры:",
        "\tFileName - имя файла для импорта или маска",
        "\t/NoShow  - (необязательный параметр) - подавление вывода протокола на экран",
        "\t/DELETEAFTERIMPORT - (необязательный параметр) - удаление файлов после импорта",
        "\t/MOVEAFTERIMPORT DirName IfExists - (необязательный параметр) - перемещение файлов после импорта в "
        "указанный каталог",
        "Н-р: Quaxel.exe IMPORTFROMTEXTFILE C:\\Продажи магазина январь.TXT /NoShow ",
        "Н-р: Quaxel.exe IMPORTFROMTEXTFILE C:\\MAIL\\IN\\*.TXT /NoShow /DELETEAFTERIMPORT",
        "Н-р: Quaxel.exe IMPORTFROMTEXTFILE C:\\MAIL\\IN\\*.TXT /NoShow /MOVEAFTERIMPORT C:\\MAIL\\IN\\COPY\\ REPLACE",
        "Н-р: Quaxel.exe IMPORTFROMTEXTFILE C:\\MAIL\\IN\\*.TXT /NoShow /MOVEAFTERIMPORT C:\\MAIL\\IN\\COPY\\ SKIP",
        "Н-р: Quaxel.exe IMPORTFROMTEXTFILE C:\\MAIL\\IN\\*.TXT /NoShow /MOVEAFTERIMPORT C:\\MAIL\\IN\\COPY\\ "
        "DELETESOURCE",
        stars,
        "CLOSENOACTUALINVOICE -  Автозакрытие неактуальных на текущую дату заказов",
        "Н-р: Quaxel.exe CLOSENOACTUALINVOICE",
        stars,
        "EXECUTETEST -  Запуск режимов диагностики данных",
        "\tLABELIN           - Восстановление сводной базы приходов",
        "\tSALDOSPR          - Проверка сальдо в аналитических справочниках",
        "\tSUMMAOPLBYDOC     - Проверка сумм оплачено и разнесено в документах.",
        "\t\tДополнительные параметры: Даты периода",
        "\t\tН-р: Quaxel.exe EXECUTETEST SUMMAOPLBYDOC 01.01.2002 31.03.2002",
        "\tBACKDOC           - Проверка накопительных данных в накладных возврата",
        "\tKARTKOLTEK        - Проверка текущего количества в картотеке",
    };
    if (WithBatchStock) h.push_back("\tKARTBYBATCHKOLTEK - Проверка текущего количества в параллельной картотеке");
    const std::vector<std::string> tail = {
        "\tLABELNAMEINKART   - Восстановление наименований ТМЦ в картотеке",
        "\tFULLNAMEINLABEL   - Восстановление наименований ТМЦ по заданным формулам в номенклатурном справочнике",
        "\tLASTCENA_P        - Восстановление цены последнего прихода",
        "\tTEMPKART          - Восстановление резерва ТМЦ по документам-черновикам",
        "\tCALCSUM0KOL       - Проверка количества отгружено в базе себестоимости",
        "\tINVOICEDOC        - Проверка документов - заказов",
        "\tINVOICE           - Проверка резерва по заказам в картотеке",
        "\tSPRCONSTRAINTS    - Восстановление таблицы связей",
        "\tTREETASK          - Восстановление дерева прав",
        "\tGENERATORS        - Восстановление значений генераторов ID",
        "\tCHECKFIELDSSETTING- Диагностика правильности настройки дополнительных (произвольных) полей ",
        stars,
        "EXECUTE -  выполнение файла задач",
        "Параметры:",
        "\tFileName - имя файла ",
        "Н-р: Quaxel.exe EXECUTE c:\\quaxel\\tasks.qx",
        "     Содержимое файла c:\\quaxel\\tasks.qx",
        "     Пример 1:",
        "     \tfr.dat1=01.02.2002",
        "     \tfr_savereport 9784 c:\\rr.txt",
        "     Пример 2:",
        "     \tCalcSum0 01.01.2002 31.03.2002",
        "     \tGenOper 01.01.2002 31.03.2002",
        stars,
        "APPLYALLDOCPRICE - Проводит все распоряжения на изменение цен, у которых дата ввода меньше",
        " или равна текущей дате",
    };
    h.insert(h.end(), tail.begin(), tail.end());
    return h;
}

bool ExecuteFromCommandLine(std::vector<std::string> Args, std::vector<std::string>& Protocol, TUser& User) {
    if (Args.empty()) return false;
    const std::string command = upper(Args[0]);
    const std::string line = [&] {
        std::string s;
        for (const auto& a : Args) s += (s.empty() ? "" : " ") + a;
        return s;
    }();
    auto fail = [&](const std::string& why) {
        Protocol.push_back("ОШИБКА: " + line + ": " + why);
        return false;
    };
    const Pending* pending = nullptr;
    for (const Pending& p : kPending)
        if (command == p.command) pending = &p;
    if (!pending) {
        const std::vector<std::string> help = CommandLineHelp();
        Protocol.insert(Protocol.end(), help.begin(), help.end());
        return fail("неизвестная команда");
    }
    if (command == "EXECUTETEST") {
        bool known = false;
        if (Args.size() >= 2)
            for (const char* step : kTestSteps) known = known || Args[1] == step;
        if (!known) {
            const std::vector<std::string> help = CommandLineHelp();
            Protocol.insert(Protocol.end(), help.begin(), help.end());
            return fail("неизвестный режим диагностики");
        }
    }
    // The account's rights come before anything runs.
    if (const int code = CommandRightCode(command); code > 0 && !User.HasRight(3, code))
        return fail("Проверьте свои права на работу в разделе: " + std::to_string(code));
    // A /FILTER condition is SQL: only an administrator of the users may give one.
    for (const auto& a : Args)
        if (upper(a).rfind("/FILTER=", 0) == 0 && !User.HasRight(3, 379))
            return fail("условие /FILTER= разрешено только администратору пользователей");
    if (command.rfind("FR_", 0) == 0) {
        if (Args.size() < 2) return fail("не указана печатная форма");
        const int id = ResolveReportArg(Args[1]);
        if (id <= 0) return fail("печатная форма <" + Args[1] + "> не найдена");
        if (!CodeInCommaText(User.ReportRights.Text(), std::to_string(id)) && !User.HasRight(3, 380))
            return fail("нет прав на печатную форму " + std::to_string(id));
        if (command == "FR_SAVEREPORT" && (Args.size() < 3 || SaveReportAction(Args[2]) == 0))
            return fail("не указан файл отчета с расширением FRP, TXT или XLS");
    }
    if (command == "RUNSCRIPT") {
        const int id = Args.size() < 2 ? 0 : ResolveReportArg(Args[1]);
        if (id <= 0) return fail("не указан скрипт");
        if (!MainShop) return fail("предприятие не открыто");
        try {
            TcsScripter& scripter = MainShop->scripter();
            if (!scripter.RunScriptById(id)) return fail("скрипт " + std::to_string(id) + ": " + scripter.ErrorMessage);
        } catch (const std::exception& e) {
            return fail("скрипт " + std::to_string(id) + ": " + e.what());
        }
        return true;
    }
    return fail("раздел <" + std::string(pending->subsystem) + "> в этой версии программы не подключен");
}

bool ExecuteParamCommands(const std::vector<std::string>& ProgramArgs, std::vector<std::string>& Protocol,
                          TUser& User) {
    if (ProgramArgs.empty()) return true;
    if (upper(ProgramArgs[0]) != "EXECUTE") {
        // Command and switch names are compared without case; the
        // arguments (file names, paths) keep theirs.
        std::vector<std::string> args = ProgramArgs;
        args[0] = upper(args[0]);
        const bool ok = ExecuteFromCommandLine(args, Protocol, User);
        Protocol.push_back((ok ? "выполнено: " : "не выполнено: ") + args[0]);
        return ok;
    }
    if (ProgramArgs.size() < 2 || !std::filesystem::is_regular_file(ProgramArgs[1])) {
        Protocol.push_back("ОШИБКА: Файл <" + (ProgramArgs.size() < 2 ? std::string() : ProgramArgs[1]) +
                           "> не найден");
        return false;
    }
    std::ifstream in(ProgramArgs[1], std::ios::binary);
    std::string line;
    bool all = true;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const TTaskLine t = ParseTaskFileLine(line);
        if (t.kind == TTaskLine::Variable) {
            ReportVariables().Set(t.Name, t.Value);
        } else if (t.kind == TTaskLine::Command) {
            const bool ok = ExecuteFromCommandLine(t.Args, Protocol, User);
            Protocol.push_back((ok ? "выполнено: строка " : "не выполнено: строка ") + std::to_string(number) + ": " +
                               Trim(line));
            all = all && ok;
        }
    }
    return all;
}
