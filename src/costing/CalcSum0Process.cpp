/*
 * Defines two processes that calculate the cost price without a user: one for a given period and
 * groups, one for the full run. Both get their calculation object from the same helper, which may
 * refuse the run, and pass it to a second helper that runs it, stores the protocol and turns
 * failure into an exception. The first process also settles the groups and the period beforehand
 * and can copy the protocol to the run's log.
 */
#include "costing/CalcSum0Process.h"

#include "core/data/CalcSum0Period.h"
#include "core/data/CommonSql.h"
#include "core/data/IdList.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "costing/ShopCalcSum0.h"
#include "trade/core/Shop.h"

#include <fstream>
#include <stdexcept>

namespace {

using namespace qx::modules;

// The calculation object of an unattended run, its settings read; refused
// when the settings keep the calculation to the menu.
std::unique_ptr<TShopCalcSum0> unattendedCalc(ProcessContext& C) {
    // The order matters: UseCommandLine is tested after the settings are read, since they may
    // change it. Without common settings the object's own default decides.
    std::unique_ptr<TShopCalcSum0> calc = MakeCalcSum0(C.Shop);
    calc->Unattended = true;
    if (C.Shop.csCommonSetting) calc->ReadSettings(*C.Shop.csCommonSetting);
    if (!calc->UseCommandLine) throw ProcessRefused("Запрещен запуск расчета себестоимости из командной строки");
    calc->Protocol = C.Log;
    return calc;
}

// Runs the calculation and stores its protocol; a run that did not
// calculate every group fails.
void runAndStore(ProcessContext& C, TShopCalcSum0& Calc, const std::string& Caption,
                 const std::function<bool()>& Run) {
    // The error is held back until the protocol is stored, so a failed run can still be looked up.
    // ProtocolFileName is read after the run for the name the run left there. Exceptions not
    // derived from std::exception pass straight through, and nothing is stored then.
    const TDateTime start = TDateTime::now();
    bool ok = false;
    std::string error;
    try {
        ok = Run();
    } catch (const std::exception& e) {
        error = e.what();
    }
    C.Shop.WriteProtocolFileToBase(308, Caption, start, TDateTime::now(), Calc.ProtocolFileName, 0);
    if (!error.empty()) throw std::runtime_error(error);
    if (!ok) throw std::runtime_error("Расчет себестоимости завершен с ошибками. Ошибки - в протоколе");
}

} // namespace

Process CalcSum0Process() {
    return {
        .Name = "CALCSUM0",
        .Caption = "Расчет себестоимости",
        .Params = {{.Name = "PERIOD", .Caption = "Период", .Kind = ParamKind::Period, .Required = true,
                    .Positional = true},
                   {.Name = "SHOPS", .Caption = "Группы объектов учета", .Kind = ParamKind::IdList},
                   {.Name = "EXCLUSIVE", .Caption = "Эксклюзивный режим работы", .Kind = ParamKind::Flag},
                   {.Name = "CHECKPERIOD", .Caption = "Начало по периодам себестоимости групп", .Kind = ParamKind::Flag}},
        .RightCode = 308,
        // The calculation keeps its own transactions: per goods item, or per
        // group in exclusive mode.
        .Kind = ProcessKind::Own,
        .Help = {"CALCSUM0 -  Расчет себестоимсоти",
                 "Параметры:",
                 "\t\t\tdat1 - Дата начала периода",
                 "\t\t\tdat2 - Дата конца периода",
                 "\tили ",
                 "\t   -days - Количество дней расчета",
                 "\t   -days+days - Количество дней расчета",
                 "/EXCLUSIVE - (необязательный параметр) ",
                 "/CHECKPERIOD - Определение глубины расчета себестоимости по минимальной дате в таблице "
                 "CALCSUM0PERIOD (необязательный параметр)  "},
        .Run =
            [](ProcessContext& C) {
                std::unique_ptr<TShopCalcSum0> calc = unattendedCalc(C);
                calc->Exclusive = C.Values.Flag("EXCLUSIVE");
                // The list given replaces the stored order; only its ids reach
                // the statements.
                std::string groups = Trim(C.Values.Text("SHOPS"));
                // A blank SHOPS falls back to the stored order, or to an empty list when there are
                // no common settings.
                groups = groups.empty() && C.Shop.csCommonSetting ? calc->GetShopsOrder(*C.Shop.csCommonSetting)
                                                                  : IdList::Parse(groups).KeepPositive().Joined();
                TCalcPeriod period{C.Values.Begin("PERIOD"), C.Values.End("PERIOD")};
                if (C.Values.Flag("CHECKPERIOD")) {
                    // The earliest start the groups' cost periods ask for; no
                    // table, or nothing in it, keeps the period given.
                    std::optional<TDateTime> start;
                    // Parsed again because the stored order arrives as plain text that has not
                    // been through the filter above.
                    const IdList ids = IdList::Parse(groups).KeepPositive();
                    const TSqlCondition in = SQLWhereFromCommaString(ids.Joined(), "IdShop", "Shop");
                    // With no groups neither query runs. The system table is asked first because a
                    // select from a table that does not exist would fail instead of returning
                    // nothing.
                    if (!in.Empty() &&
                        SelectOneValue(C.Shop.DatabaseName(), "select count(*) as cnt from rdb$relations r where "
                                                              "r.rdb$relation_name='CALCSUM0PERIOD'")
                                .asIntOr(0) > 0) {
                        // MIN over no matching rows gives one null, which leaves start unset. The
                        // time of day is cut off so that the period begins with a whole day.
                        const qx::db::Value v = SelectOneValue(
                            C.Shop.DatabaseName(),
                            "select min(datebegin) as DateBegin from CALCSUM0PERIOD where not datebegin is null and " +
                                in.Text,
                            in.Params);
                        if (!v.isNull()) start = v.asDateTime().datePart();
                    }
                    // The given period is replaced as a whole, its end included, by one worked out
                    // from today and the start found.
                    if (start) period = CalcSum0Period({}, TDateTime::today(), start);
                }
                // This is a normal return: the process does not fail, and no protocol is stored. A
                // period of a single day, with begin equal to end, goes on.
                if (period.Begin > period.End) {
                    C.Log("Начало периода расчета себестоимости (" + FormatDateTime("dd.mm.yyyy", period.Begin) +
                          ") позже его конца: расчет не выполнялся");
                    return;
                }
                // The protocol goes to the run's log too when the enterprise
                // wants to see it.
                const bool showProtocol =
                    C.Shop.csCommonSetting &&
                    C.Shop.csCommonSetting->ReadBool("СЕБЕСТОИМОСТЬ", "ProtokolInCommandLine", false,
                                                     "Показывать протокол при расчете себестоимости из командной строки");
                // The copying sits in a destructor so that it also happens when runAndStore
                // throws, which is when the protocol is needed most. File is a reference, so it
                // shows the name as it stands after the run. The object must be declared after
                // calc, because it is then destroyed first, while the name it refers to still
                // exists.
                struct ShowProtocol {
                    ProcessContext& C;
                    const std::string& File;
                    bool On;
                    ~ShowProtocol() {
                        if (!On || File.empty()) return;
                        // An exception leaving a destructor would end the program, so whatever
                        // reading or logging throws has to stop here.
                        try {
                            std::ifstream in(File, std::ios::binary);
                            for (std::string line; std::getline(in, line);) {
                                // Binary mode leaves the carriage return of a CRLF line end in
                                // place; it is removed before logging.
                                if (!line.empty() && line.back() == '\r') line.pop_back();
                                C.Log(line);
                            }
                        } catch (...) {
                            // The protocol stays in the base; the log is only a copy.
                        }
                    }
                } show{C, calc->ProtocolFileName, showProtocol};
                runAndStore(C, *calc, "Расчет себестоимости из командной строки",
                            [&] { return calc->Run(groups, false, period.Begin, period.End); });
            },
    };
}

// Takes no parameters: RunFull gets neither groups nor dates from here. The settings can refuse it
// just as they can refuse the process above.
Process FullCalcSum0Process() {
    return {
        .Name = "FULLCALCSUM0",
        .Caption = "Полный расчет себестоимости",
        .RightCode = 308,
        .Kind = ProcessKind::Own,
        .Help = {"FULLCALCSUM0 -  Расчет себестоимости с начала торгового периода по текущую дату по порядку "
                 "расчета групп объектов учета"},
        .Run =
            [](ProcessContext& C) {
                std::unique_ptr<TShopCalcSum0> calc = unattendedCalc(C);
                // A false result or an exception from RunFull reaches the caller as a
                // runtime_error, after the protocol is stored.
                runAndStore(C, *calc, "Расчет себестоимости из планировщика", [&] { return calc->RunFull(); });
            },
    };
}
