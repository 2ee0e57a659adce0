/*
 * Runs the cost-price calculation on request from report formulas, either over groups of objects
 * of accounting or for one goods item. The registration at the end ties the script names to two
 * handlers, which share the argument readers and the calculator factory. The group handler hands
 * the whole period to a single run of the calculator, while the item handler writes its own
 * protocol header and then drives the calculator group by group. Both work on the global MainShop
 * and do nothing when it is not set.
 */
#include "costing/CalcSum0Requests.h"

#include "core/data/CommonSql.h"
#include "core/data/FileUtils.h"
#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/ReportFunctions.h"
#include "costing/ShopCalcSum0.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <filesystem>
#include <string>
#include <vector>

namespace calcSum0Requests {

using Args = std::vector<::Variant>;

// A missing argument reads as empty text, so a formula may leave out trailing arguments.
std::string text(const Args& A, size_t I) { return I < A.size() ? A[I].asString() : std::string(); }

// A date argument; a text that is no date raises as a conversion does.
TDateTime dateOf(const Args& A, size_t I) {
    if (I >= A.size() || A[I].isEmpty()) throw EConvertError("Не задана дата");
    return A[I].asDateTime();
}

// The settings are read only when the shop has them; otherwise the calculator keeps the state it
// was made with.
std::unique_ptr<TShopCalcSum0> makeCalc(TShop& Shop) {
    std::unique_ptr<TShopCalcSum0> calc = MakeCalcSum0(Shop);
    if (Shop.csCommonSetting) calc->ReadSettings(*Shop.csCommonSetting);
    return calc;
}

void calcGroups(Args& A, bool Exclusive) {
    if (!MainShop) return;
    std::unique_ptr<TShopCalcSum0> calc = makeCalc(*MainShop);
    // Set after the settings are read, so the mode the formula asked for is the one in force when
    // the run starts.
    calc->Exclusive = Exclusive;
    const TDateTime from = dateOf(A, 0);
    const TDateTime to = dateOf(A, 1);
    // A new protocol file of this run.
    calc->ProtocolFileName.clear();
    calc->Run(text(A, 2), false, from, to);
}

std::string replaced(std::string S, char From, char To) {
    for (char& c : S)
        if (c == From) c = To;
    return S;
}

// The groups of a list separated by ";" or ",", in its order; parts that
// are no group id are passed over.
std::vector<int> groupList(const std::string& Groups) {
    std::vector<int> list;
    // Both separators end up as line breaks: "3;1" becomes "3,1", then two lines, giving 3 and 1.
    // A repeated id stays repeated.
    for (const std::string& part : SplitTextLines(replaced(replaced(Groups, ';', ','), ',', '\n')))
        if (const int id = int(::Variant(Trim(part)).asIntOr(0)); id > 0) list.push_back(id);
    return list;
}

// Rebuilds the list with commas only, for the name lookup: "3; 1" gives "3,1", and a list without
// ids gives an empty string.
std::string groupIds(const std::string& Groups) {
    std::string ids;
    for (const int id : groupList(Groups)) ids += (ids.empty() ? "" : ",") + std::to_string(id);
    return ids;
}

void calcLabel(Args& A, ::Variant& Value) {
    // Set before the checks, so the formula gets True even when nothing is calculated.
    Value = ::Variant(true);
    if (!MainShop) return;
    TShop& shop = *MainShop;
    const ::Variant dat1 = ReportVariables().Get("Dat1");
    const ::Variant dat2 = ReportVariables().Get("Dat2");
    if (dat1.isEmpty() || dat2.isEmpty()) {
        ShowWarning("Функция SHOPCALCSUM0BYLABEL: не задан период (переменные Dat1 и Dat2)");
        return;
    }
    const TDateTime from = dat1.asDateTime();
    const TDateTime to = dat2.asDateTime();
    const int idLabel = A.empty() ? 0 : int(A[0].asIntOr(0));
    std::string groups = Trim(text(A, 1));
    // "0" stands for no list, just like an empty argument: the calculation order is then used
    // below.
    if (groups == "0") groups.clear();
    if (idLabel <= 0) return;

    const std::string file =
        UnusedFileName((std::filesystem::path(shop.LogDir.empty() ? "." : shop.LogDir) / ("CS_" + NowFileStamp() + ".PRT")).string());
    const qx::db::Value codeValue =
        SelectOneValue(shop.DatabaseName(), "SELECT Code FROM Label WHERE Id = :Id", {{"Id", qx::db::Value(idLabel)}});
    const std::string code = codeValue.isNull() ? std::string() : codeValue.asString();
    // Only the ids of the list are named: a word among them is passed over
    // here as the calculation passes it over.
    const std::string ids = groupIds(groups);
    const std::string names =
        ids.empty() ? std::string() : GetNameFromCommaString(ids, shop.DatabaseName(), "Shops", "Id", "Name", ",");
    const TDateTime started = TDateTime::now();
    for (const std::string& line : {
             "    ************    Запуск  программы  расчета  себестоимости:    " +
                 FormatDateTime("dd.mm.yyyy hh:nn:ss", started),
             "    ************    Компьютер:          " + shop.ComputerName,
             "    ************    Пользователь:    " + (shop.User ? shop.User->UserName : std::string()),
             "    ************    Период:                " + FormatDateTime("dd.mm.yyyy", from) + "  -  " +
                 FormatDateTime("dd.mm.yyyy", to),
             "    ************    Товар:                 " + code,
             "    ************    Группы объектов учета:  " + names,
         })
        AppendToLog(file, line);
    // Records the launch, before any group is calculated, so the end time given here does not
    // cover the calculation.
    shop.WriteProtocolFileToBase(308, "Запущен расчет себестоимости по одному товару", started, TDateTime::now(), file, 0);

    std::unique_ptr<TShopCalcSum0> calc = makeCalc(shop);
    // The calculator gets the file that already holds the header, so both belong to one protocol.
    calc->ProtocolFileName = file;
    if (groups.empty() && shop.csCommonSetting) groups = calc->GetShopsOrder(*shop.csCommonSetting);
    for (const int idShop : groupList(groups)) {
        // Within each group the item's old results from the start date go first, then the document
        // and balance queries are prepared for this group and item, and only then is the item
        // calculated. An empty list leaves the loop without work.
        calc->DeleteOldResults(idLabel, idShop, from);
        calc->PrepareDocQueries(idShop, idLabel);
        calc->PrepareRestQueries(idShop, idLabel);
        calc->CalcLabel(idLabel, 0, idShop, from, to);
    }
}

} // namespace calcSum0Requests

void RegisterCalcSum0Requests() {
    using namespace calcSum0Requests;
    using qx::report::RegisterReportFunction;
    RegisterReportFunction("SHOPCALCSUM0", [](Args& A, ::Variant&) { calcGroups(A, false); });
    RegisterReportFunction("SHOPCALCSUM0EXCLUSIVE", [](Args& A, ::Variant&) { calcGroups(A, true); });
    RegisterReportFunction("SHOPCALCSUM0BYLABEL", calcLabel);
}
