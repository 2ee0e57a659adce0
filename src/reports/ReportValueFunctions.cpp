/*
 * Gives report formulas their functions for text, rounding, dates and command-line words. Each
 * function takes the argument list and returns one Variant, and registerAll wraps it into the form
 * the report function table expects. The readers arg, text, integer and date are shared by most of
 * them and bear arguments that were left out by putting an empty Variant in their place. Only
 * SUPERROUND asks the shop, and it can be called without one.
 */
#include "reports/ReportValueFunctions.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/IdList.h"
#include "core/data/MainConnectionName.h"
#include "core/data/RunningCommand.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/ReportFunctions.h"
#include "platform/os/Folders.h"
#include "script/library/csDataFunctions.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <iterator>

namespace valueFunctions {

using Args = std::vector<Variant>;

const Variant& arg(const Args& A, size_t I) {
    // Static because a reference to it is returned; a local Variant would be gone before the
    // caller reads it.
    static const Variant none;
    return I < A.size() ? A[I] : none;
}

std::string text(const Args& A, size_t I) {
    const Variant& v = arg(A, I);
    return v.isEmpty() ? std::string() : v.toString();
}

// "integer": the value's own conversion, which raises for junk.
int integer(const Args& A, size_t I) { return static_cast<int>(arg(A, I).toInt()); }

// "date": a date as it is, a text in the program's date form, a number of days.
TDateTime date(const Args& A, size_t I) {
    const Variant& v = arg(A, I);
    // The kinds are tried in order: a date, then text, and anything else is taken as a number of
    // days. Text that does not parse raises an error and is never read as a number.
    if (const TDateTime* d = v.asDate()) return *d;
    if (const std::string* t = v.asText()) {
        if (const auto d = ParseDateTime(Trim(*t))) return *d;
        throw EConvertError("'" + *t + "' не является датой");
    }
    return TDateTime(v.toFloat());
}

// 1 = Sunday ... 7 = Saturday.
int dayOfWeek(TDateTime D) { return static_cast<int>(std::chrono::weekday(D.days()).c_encoding()) + 1; }

// N counts from 1 and the array from 0, so month 3 reads Names[2]. A number outside the list, such
// as 13, or a value that gives no integer yields the question marks instead of reading past the
// array.
std::string listed(const char* const* Names, size_t Count, const Variant& N) {
    const std::int64_t n = N.asIntOr(0);
    return n >= 1 && static_cast<size_t>(n) <= Count ? std::string(Names[n - 1]) : std::string("????????????");
}

Variant accessDate(const Args& A) {
    // An empty date gives null, so date() is not asked to convert it.
    if (arg(A, 0).isEmpty()) return Variant::null();
    std::string s = FormatDateTime("dd/mm/yyyy", date(A, 0));
    // The "/" of the format may come out as the date separator in use; 01.03.2024 is brought back
    // to 01/03/2024.
    std::replace(s.begin(), s.end(), '.', '/');
    return Variant("#" + s);
}

Variant superRound(const Args& A) {
    double value = arg(A, 0).toFloat();
    const int scheme = integer(A, 1);
    std::string error;
    // The shop rounds the value in place and fills error when it fails. Without a shop done stays
    // false, so both failures are shown by the one message below, and the formula still gets a
    // number: without a shop, its own argument.
    const bool done = MainShop ? MainShop->RoundByScheme(value, scheme, error) : false;
    if (!MainShop) error = "нет соединения с базой данных";
    if (!done) ShowError("Ошибка при вычислении суммы: " + error);
    return Variant(value);
}

Variant applicationParameter(const Args& A) {
    const std::int64_t i = VarToIntSafe(arg(A, 0));
    const std::vector<std::string>& words = RunningCommandWords();
    // The words of the running command come first. With three words, index 2 gives the last of
    // them, and index 3 goes on to the parameters of the process.
    if (!words.empty() && i >= 0 && static_cast<size_t>(i) < words.size()) return Variant(words[static_cast<size_t>(i)]);
    // Clamped before the cast: a large 64-bit number cut down to int could turn into a valid
    // index. Negative numbers become -1, for which ProcessParameter gives empty text.
    return Variant(ProcessParameter(static_cast<int>(std::clamp<std::int64_t>(i, -1, 1 << 20))));
}

void registerAll() {
    using qx::report::RegisterReportFunction;
    // F is a plain function pointer, so the lambdas passed below must not capture anything.
    auto value = [](const char* Name, Variant (*F)(const Args&)) {
        RegisterReportFunction(Name, [F](Args& A, Variant& V) { V = F(A); });
    };
    value("POS", [](const Args& A) { return Variant(PosOfNth(text(A, 0), text(A, 1), 1)); });
    value("STRTRAN", [](const Args& A) { return Variant(ReplaceSubStr(text(A, 0), text(A, 1), text(A, 2))); });
    // The pad character is the first character of the third argument.
    value("PADR", [](const Args& A) {
        return Variant(PadRightStr(text(A, 0), integer(A, 1), StrLeft(text(A, 2), 1)));
    });
    value("PADL", [](const Args& A) {
        return Variant(PadLeftStr(text(A, 0), integer(A, 1), StrLeft(text(A, 2), 1)));
    });
    value("PADC", [](const Args& A) {
        return Variant(PadCenterStr(text(A, 0), integer(A, 1), StrLeft(text(A, 2), 1)));
    });
    value("ANSITOOEMSTR", [](const Args& A) { return Variant(AnsiToOemStr(text(A, 0))); });
    value("OEMTOANSISTR", [](const Args& A) { return Variant(OemToAnsiStr(text(A, 0))); });
    value("PRETTYEVERYWORD", [](const Args& A) { return Variant(CapitalizeWords(text(A, 0))); });
    value("SQLWhereFromCommaString", [](const Args& A) {
        return Variant(ScriptWhereFromCommaString(text(A, 0), text(A, 1)));
    });
    value("GetNameFromCommaString", [](const Args& A) {
        std::string names;
        try {
            names = GetNameFromCommaString(text(A, 0), MainConnectionName, text(A, 1), "ID", text(A, 2), ", ");
        } catch (const std::exception&) {
            // A table, field or list that does not fit gives no names.
            LogSwallowedError("GetNameFromCommaString");
        }
        return Variant(names);
    });
    value("ISNUMBERINLIST", [](const Args& A) {
        return Variant(IdInCommaList(VarToIntSafe(arg(A, 0)), text(A, 1)));
    });
    // A value as text, as the stored formulas write a counter's name
    // ("'NDOC_Cell' + Str(IdTypeOper)"); report scripts have it of their own.
    value("STR", [](const Args& A) { return Variant(arg(A, 0).toString()); });
    value("CURRROUND", [](const Args& A) { return Variant(RoundMoney(arg(A, 0).toMoney())); });
    // The formula gives the value first and the digits second; RoundToDigits takes them the other
    // way round.
    value("ANYROUND", [](const Args& A) { return Variant(RoundToDigits(integer(A, 1), arg(A, 0).toFloat())); });
    value("SUPERROUND", superRound);
    value("DAYOFWEEK", [](const Args& A) { return Variant(dayOfWeek(date(A, 0))); });
    value("RUSDAYOFWEEK", [](const Args& A) {
        const int d = dayOfWeek(date(A, 0));
        // Moves the week's start to Monday: Sunday 1 becomes 7, Monday 2 becomes 1 and Saturday 7
        // becomes 6.
        return Variant(d == 1 ? 7 : d - 1);
    });
    value("RUSDAYOFWEEKTEXT", [](const Args& A) {
        static const char* const days[] = {"Понедельник", "Вторник", "Среда",      "Четверг",
                                           "Пятница",     "Суббота", "Воскресенье"};
        // Takes a day number, not a date, counted from Monday as RUSDAYOFWEEK gives it. The 1 that
        // DAYOFWEEK gives for a Sunday would read as Monday here.
        return Variant(listed(days, std::size(days), arg(A, 0)));
    });
    value("RUSMONTHTEXT", [](const Args& A) {
        static const char* const months[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                             "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
        // The argument is the month's number from 1 to 12, not a date.
        return Variant(listed(months, std::size(months), arg(A, 0)));
    });
    value("ACCESSDATE", accessDate);
    value("NOW", [](const Args&) { return Variant(TDateTime::now()); });
    value("GETAPPLICATIONPARAMCOUNT", [](const Args&) {
        // Counts only the words of the running command, so it is 0 when there are none, although
        // GETAPPLICATIONPARAM then reads the parameters of the process. Indexes start at 0, so the
        // last word is at the count less one.
        return Variant(static_cast<std::int64_t>(RunningCommandWords().size()));
    });
    value("GETAPPLICATIONPARAM", applicationParameter);
}

} // namespace valueFunctions

std::string ProcessParameter(int I) {
    if (I < 0) return {};
    // Index 0 is the program's path from the system, not the first word of the command line.
    if (I == 0) return qx::os::executablePath();
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    // Read to the end as a stream, because files under /proc report no useful size. If the file
    // cannot be opened the text is empty and so is the answer.
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    // Each word ends with a zero byte. For "app", "-a", "b" and index 2 the loop passes words 0
    // and 1 and returns "b". Two zero bytes in a row are an empty parameter, which is counted like
    // the others.
    for (size_t from = 0; from < all.size(); ++n) {
        const size_t end = all.find('\0', from);
        // The last word may lack its zero byte; it then runs to the end of the text.
        const size_t stop = end == std::string::npos ? all.size() : end;
        if (n == I) return all.substr(from, stop - from);
        from = stop + 1;
    }
    return {};
}

// Has to run before a report formula uses one of these names.
void RegisterReportValueFunctions() { valueFunctions::registerAll(); }
