/*
 * Describes the cost-price calculation as a process: its parameters, right code, help text and the
 * function that runs it. When run, it prepares a calculator, settles the group list, then the
 * period, and calculates one group per step. A missing group list or a group that fails ends the
 * run with an exception, and no dialog is opened here.
 */
#include "prices/CalcSum0Process.h"

#include "core/data/CommonSql.h"
#include "core/data/IdList.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "costing/ShopCalcSum0.h"
#include "prices/CalcSum0Kart.h"
#include "trade/core/Shop.h"

#include <stdexcept>

// Calling this only builds the description; the database and the calculator are first touched when
// Run is called with a context.
qx::modules::Process CalcSum0Process() {
    using namespace qx::modules;
    return {
        .Name = "CALCSUM0",
        .Caption = "Расчет себестоимости",
        .Params = {{.Name = "PERIOD", .Caption = "Период", .Kind = ParamKind::Period, .Required = true,
                    .Positional = true},
                   {.Name = "SHOPS", .Caption = "Группы объектов учета", .Kind = ParamKind::IdList},
                   {.Name = "EXCLUSIVE", .Caption = "Эксклюзивный режим работы", .Kind = ParamKind::Flag},
                   {.Name = "CHECKPERIOD", .Caption = "Начало по периодам себестоимости групп", .Kind = ParamKind::Flag}},
        .RightCode = 308,
        .Kind = ProcessKind::Stepped,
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
                // An installed factory decides which calculator is made; without one the plain
                // TShopCalcSum0 is used.
                std::unique_ptr<TShopCalcSum0> calc =
                    CalcSum0Factory() ? CalcSum0Factory()(C.Shop) : std::make_unique<TShopCalcSum0>();
                if (C.Shop.csCommonSetting) calc->ReadSettings(*C.Shop.csCommonSetting);
                calc->Exclusive = C.Values.Flag("EXCLUSIVE");
                calc->Protocol = C.Log;
                std::string groups = Trim(C.Values.Text("SHOPS"));
                // An empty SHOPS means the groups of the stored calculation order, and a given
                // list replaces that order.
                if (groups.empty() && C.Shop.csCommonSetting) groups = calc->GetShopsOrder(*C.Shop.csCommonSetting);
                const IdList ids = IdList::Parse(groups).KeepPositive();
                // Checked before the period because the query below appends the condition on these
                // ids straight after "and"; without ids there would be nothing to restrict it to.
                if (ids.Empty()) throw std::runtime_error("Настройте порядок расчета себестоимости");
                TDateTime from = C.Values.Begin("PERIOD"), to = C.Values.End("PERIOD");
                if (C.Values.Flag("CHECKPERIOD")) {
                    // The earliest start the groups' cost periods ask for; an
                    // empty table keeps the period given.
                    const TSqlCondition in = SQLWhereFromCommaString(ids.Joined(), "IDShop");
                    const qx::db::Value start = SelectOneValue(
                        C.Shop.DatabaseName(),
                        "select min(datebegin) as DateBegin from CALCSUM0PERIOD where not datebegin is null and " +
                            in.Text,
                        in.Params);
                    // min() returns one row even when nothing matches, with NULL in it, so the
                    // value has to be tested and not the presence of a row.
                    if (!start.isNull() && !start.asDateTime().isEmptyDate()) {
                        // Both ends change: a period of 01.03 to 10.03 with an earliest start of
                        // 15.01 becomes 15.01 to today.
                        from = start.asDateTime().datePart();
                        to = TDateTime::today();
                    }
                }
                C.Log("  ************  Период:        " + FormatDateTime("dd.mm.yyyy", from) + " - " +
                      FormatDateTime("dd.mm.yyyy", to));
                int done = 0;
                for (int64_t group : ids) {
                    // One id is passed at a time, so a false result belongs to that group alone.
                    // Throwing inside the step is what marks it as failed; a plain return would
                    // let it pass as done.
                    C.Step("группа " + std::to_string(group), [&] {
                        if (!calc->Run(std::to_string(group), to, from))
                            throw std::runtime_error("расчет себестоимости по группе " + std::to_string(group) +
                                                     " не выполнен");
                    });
                    // Progress is optional and counted after the step, so the second of three
                    // finished groups reports 2 of 3.
                    if (C.Progress) C.Progress(++done, int(ids.Size()));
                }
            },
    };
}
