/*
 * Offers the stock operations to reports and to scripts. Report requests arrive by name at one
 * dispatcher, while script calls go to lambdas bound to a declaration; for the batch check and the
 * spreading over places both routes end in the same two free functions. Cell editing and viewing
 * are offered to reports only and take part of their input from report variables. The two Register
 * functions have to run before reports or scripts can find any of this.
 */
#include "stock/StockReportFunctions.h"

#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/ReportFunctions.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "stock/EditCells.h"
#include "stock/ShopKartByBatch.h"
#include "stock/ShopKartByCell.h"
#include "trade/core/Shop.h"

#include <memory>

namespace {

// List and the branches of DoFunction must be kept in step: a listed name without a branch leaves
// value untouched, and a branch whose name is not listed is never registered.
class StockReportFunctions {
public:
    std::vector<std::string> List;
    StockReportFunctions() {
        List = {"SHOPCHECKKARTBYBATCHKOLTEK", "EDITCELLSBYROW", "SHOWCELLSBYROW", "EDITCELLSBYROWS",
                "SHOPMAKEDOCOUTBYCELL"};
    }
    void DoFunction(const std::string& name, std::vector<Variant>& args, Variant& value) {
        // A missing argument becomes an empty Variant instead of a read past the end of args.
        auto arg = [&](size_t i) { return i < args.size() ? args[i] : Variant(); };
        auto intArg = [&](size_t i) { return static_cast<int>(qx::script::toInt(arg(i))); };
        // The document form sets the current row's values as report variables.
        auto var = [](const char* Name) {
            // A variable that is not set counts as 0.
            return ReportVariables().Exists(Name) ? ReportVariables().Get(Name) : Variant(0);
        };
        if (name == "SHOPCHECKKARTBYBATCHKOLTEK") {
            value = Variant(RunBatchStockCheckUnattended());
        } else if (name == "EDITCELLSBYROW" || name == "SHOWCELLSBYROW") {
            const int idLabel = static_cast<int>(qx::script::toInt(var("IDLABEL")));
            const int idDoc = static_cast<int>(qx::script::toInt(var("IDDOC")));
            const int idRow = static_cast<int>(qx::script::toInt(var("IDROWDOC")));
            const double kol = qx::script::toFloat(var("KOLBYROW"));
            const std::string typeMove = Trim(qx::script::toText(arg(1)));
            value = Variant(name == "EDITCELLSBYROW" ? EditCellsByRow(idLabel, intArg(0), idDoc, idRow, typeMove, kol)
                                                     : ShowCellsByRow(idLabel, intArg(0), idDoc, idRow, typeMove, kol));
        } else if (name == "EDITCELLSBYROWS") {
            value = Variant(EditCellsByRows(intArg(0), Trim(qx::script::toText(arg(1))), qx::script::toText(arg(2))));
        } else if (name == "SHOPMAKEDOCOUTBYCELL") {
            // Only 1 asks for a rebuild; 2, for example, gives false.
            value = Variant(MakeDocOutByCell(intArg(0), intArg(1) == 1));
        }
    }
};

class StockScriptFunctions : public qx::script::Module {
public:
    // The lambdas capture nothing, so they keep no pointer to this module object.
    explicit StockScriptFunctions(qx::script::Unit& u) {
        u.setOwnerMark(this);
        u.addFunction(
            "function ShopMakeDocOutByCell(const IdDoc, RebuildTempCells : Integer) : Boolean",
            [](const ::Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<::Variant>& a) {
                // A missing document becomes 0, which MakeDocOutByCell turns into false without a
                // message. A missing second argument means no rebuild.
                const int id = a.empty() ? 0 : static_cast<int>(qx::script::toInt(a[0]));
                const bool rebuild = a.size() > 1 && qx::script::toInt(a[1]) == 1;
                return ::Variant(MakeDocOutByCell(id, rebuild));
            },
            "Склад", "Распределение расходного документа по местам хранения");
        u.addFunction(
            "function ShopCheckKartByBatchKolTek : Boolean",
            [](const ::Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<::Variant>&) {
                return ::Variant(RunBatchStockCheckUnattended());
            },
            "Склад", "Проверка текущих остатков в параллельной картотеке");
    }
};

} // namespace

// Without a business object or a positive document id the answer is false and nothing is shown.
// Otherwise the text left in error decides what the user sees: the drafts-only text as
// information, another text as an error, an empty one nothing.
bool MakeDocOutByCell(int IdDoc, bool RebuildTempCells) {
    if (!MainShop || IdDoc <= 0) return false;
    TShopKartByCell cells(MainShop->Connection());
    std::string error;
    if (cells.AssignCellsForDoc(IdDoc, RebuildTempCells, error)) return true;
    // A posted document is not a fault: the user is told what the command is for.
    if (error == TShopKartByCell::OnlyForDraftsText)
        ShowInfo(error);
    else if (!error.empty())
        ShowError(error);
    return false;
}

bool RunBatchStockCheckUnattended() {
    if (!MainShop) return false;
    TShopKartByBatch& batches = MainShop->Service<TShopKartByBatch>();
    // Without a batch card index there is nothing to check, and the caller gets success.
    if (!batches.UseKartByBatch) return true;
    std::string protocol;
    // The protocol text is dropped here, so true means that the check was run, not that the
    // balances agreed.
    batches.CheckKolTek(false, protocol, true);
    return true;
}

void RegisterStockReportFunctions() {
    // Static, so the registered lambdas can use it without capturing it and still find it when a
    // report calls them later.
    static StockReportFunctions library;
    static bool registered = false;
    // A second call returns here and registers no name twice.
    if (registered) return;
    registered = true;
    for (const std::string& name : library.List)
        qx::report::RegisterReportFunction(name, [name](std::vector<Variant>& Args, Variant& Value) {
            library.DoFunction(name, Args, Value);
        });
}

// Registers a factory, not an object: when it is called for a unit it builds a
// StockScriptFunctions, whose constructor adds the functions to that unit.
void RegisterStockScriptFunctions() {
    qx::script::registerModuleClass("TcsStockFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<StockScriptFunctions>(u); });
}
