/*
 * Answers named report functions by driving the workstation's fiscal register.
 * RegisterCashReportFunctions puts the listed names into the report request table with closures
 * that call DoFunction, which picks a branch by name. Receipts, the pay form and the register's
 * reports go through the TShop_KKM service of MainShop, while free text, the header and the
 * register's numbers go straight to the TcsCash that WorkstationCash finds. Receipt options come
 * largely from the shared report variables, so a report has to set them before it calls a receipt
 * function.
 */
#include "equipment/CashReportFunctions.h"

#include "core/data/csDialog.h"
#include "core/report/ReportFunctions.h"
#include "core/data/ReportVariables.h"
#include "core/data/csViewQuery.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/TradeCoreHooks.h"
#include "equipment/ShopKKM.h"
#include "equipment/csCash.h"
#include "equipment/csScaner.h"
#include "trade/core/Shop.h"

CashReportFunctions::CashReportFunctions() {
    // KKMPRINTREPORT comes from the function library with the report
    // object's lines in place of its first argument.
    List = {"KKMPRINTREPORT", "KKMGETN_KKM", "KKMGETN_KL", "KKMGETN_POK", "KKMSHOWPAYFORM", "KKMSHOWPAYFORMCURRENTDOC",
            "KKMCLEARPAYDATA", "KKMPRINTCHEKBYDOC", "KKMPRINTCHEKBYDOCSUM",
            "KKMPRINTREPORT_X", "KKMPRINTREPORT_Z", "KKMPRINTREPORT_SECTION", "KKMPRINTREPORT_QUANTITY",
            "KKMPRINTREPORT_HOUR", "WRITEKLTOBASE", "KKMPRINTCHEK", "KKMPRINTHEADER"};
}

// The shop's own devices win over ProgramEquipment, which serves when there is no shop or the shop
// has none. A register with DeviceUse off counts as absent, so one null test is enough for
// callers. The pointer is borrowed: the equipment still owns the register.
TcsCash* WorkstationCash() {
    TcsEquipment* devices = MainShop && MainShop->Devices ? MainShop->Devices : ProgramEquipment;
    TcsCash* cash = devices ? devices->Cash.get() : nullptr;
    return cash && cash->DeviceUse ? cash : nullptr;
}

// Names are compared exactly, in upper case. The argument list may be short: a missing argument is
// read as zero or an empty text. The branches that use the service return before WorkstationCash
// is asked, so that lookup does not decide whether they run.
void CashReportFunctions::DoFunction(const std::string& name, std::vector<Variant>& args, Variant& value) {
    if (name == "KKMPRINTCHEK") {
        // Set first, so that a missing shop answers false instead of what the caller had in value.
        value = Variant(false);
        if (!MainShop) return;
        const TReportVariables& vars = ReportVariables();
        value = Variant(MainShop->Service<TShop_KKM>().PrintAnyCheck(
            args.empty() ? Currency() : args[0].toMoney(), vars.Get("KkmChek_Prim").asString(),
            args.size() > 1 ? static_cast<int>(args[1].asIntOr(0)) : 0, 0,
            args.size() > 2 ? args[2].asString() : std::string(),
            static_cast<int>(vars.Get("KkmChek_Department").asIntOr(0)), vars.Get("KkmChek_AskChange").asIntOr(0) == 1,
            vars.Get("Kkm_PayList").asString()));
        return;
    }
    // The trailing underscore keeps plain KKMPRINTREPORT out of this branch; that one prints text
    // and is handled further down.
    if (name.starts_with("KKMPRINTREPORT_") || name == "WRITEKLTOBASE") {
        // The reports leave the value as it was.
        if (!MainShop) return;
        TShop_KKM& kkm = MainShop->Service<TShop_KKM>();
        const std::string password = args.empty() ? std::string() : args[0].asString();
        // The last else takes whatever passed the test above, which among the listed names is
        // WRITEKLTOBASE. A new KKMPRINTREPORT_ name needs its own line here, or it would load the
        // control tape.
        if (name == "KKMPRINTREPORT_X") kkm.PrintReportX(password);
        else if (name == "KKMPRINTREPORT_Z") kkm.PrintReportZ(password);
        else if (name == "KKMPRINTREPORT_SECTION") kkm.PrintReportBySection(password);
        else if (name == "KKMPRINTREPORT_QUANTITY") kkm.PrintReportByQuantity(password);
        else if (name == "KKMPRINTREPORT_HOUR") kkm.PrintReportByHour(password);
        else kkm.LoadControlTape();
        return;
    }
    if (name == "KKMPRINTCHEKBYDOC" || name == "KKMPRINTCHEKBYDOCSUM") {
        value = Variant(false);
        const int idDoc = args.empty() ? 0 : static_cast<int>(args[0].asIntOr(0));
        const int kind = args.size() > 1 ? static_cast<int>(args[1].asIntOr(0)) : 0;
        if (!MainShop) return;
        TShop_KKM& kkm = MainShop->Service<TShop_KKM>();
        const TReportVariables& vars = ReportVariables();
        const bool ask = vars.Get("KkmChek_AskChange").asIntOr(0) == 1;
        // The sum variant returns before the tests of kind and id below, so PrintCheckByDocSum
        // receives both as the script gave them.
        if (name == "KKMPRINTCHEKBYDOCSUM") {
            value = Variant(kkm.PrintCheckByDocSum(idDoc, kind, args.size() > 2 ? args[2].asString() : std::string(),
                                                   vars.Get("KkmChek_Prim").asString(),
                                                   vars.Get("Kkm_PayList").asString(), false, false, ask,
                                                   static_cast<int>(vars.Get("KkmChek_Department").asIntOr(0))));
            return;
        }
        if (kind != 1 && kind != 2) {
            ShowError("KKMPRINTCHEKBYDOC: Не определен вид чека");
            return;
        }
        // A missing id has become 0 and ends here, with value still false and no message.
        if (idDoc <= 0) return;
        value = Variant(PrintCheckOfDocument(kkm, idDoc, kind, ask));
        return;
    }
    if (name == "KKMSHOWPAYFORM" || name == "KKMSHOWPAYFORMCURRENTDOC" || name == "KKMCLEARPAYDATA") {
        if (!MainShop) {
            value = Variant(false);
            return;
        }
        TShopAskChange& pay = MainShop->Service<TShop_KKM>().AskChange();
        if (name == "KKMCLEARPAYDATA") {
            pay.Clear();
            value = Variant(true);
            return;
        }
        const Currency sum = args.empty() ? Currency() : args[0].toMoney();
        const int kind = args.size() > 1 ? static_cast<int>(args[1].asIntOr(0)) : 0;
        if (kind != 1 && kind != 2) {
            // Both names say it under the first one's name.
            ShowError("KKMSHOWPAYFORM: Не определен вид чека");
            value = Variant(false);
            return;
        }
        if (sum <= Currency()) {
            value = Variant(false);
            return;
        }
        // The full sum is the sum to pay plus the discount: with 95 passed and
        // KkmChek_DiscountSumma at 5, SummaFullCheck is 100 and SummaCheck 95. The pay object is
        // the service's own, the one KKMCLEARPAYDATA clears, so these fields are set anew before
        // Execute.
        pay.SummaFullCheck = sum + ReportVariables().Get("KkmChek_DiscountSumma").toMoney();
        pay.SummaCheck = sum;
        pay.PayList = args.size() > 2 ? args[2].asString() : std::string();
        pay.KindCheck = kind;
        value = Variant(pay.Execute());
        return;
    }
    TcsCash* cash = WorkstationCash();
    if (name == "KKMPRINTREPORT") {
        if (!cash) {
            ShowWarning("KKMPRINTREPORT: ККМ не подключен");
            value = Variant(false);
            return;
        }
        if (!cash->Connected()) cash->SetConnected(true);
        cash->PrintText(args.empty() ? std::string() : args[0].asString());
        value = Variant(true);
        return;
    }
    // Without a register the numbers and the header leave the value as it was.
    if (!cash) return;
    if (name == "KKMPRINTHEADER") {
        if (!cash->Connected()) cash->SetConnected(true);
        value = Variant(cash->PrintHeader());
        return;
    }
    if (name == "KKMGETN_KKM") value = Variant(cash->GetRegNumber());
    else if (name == "KKMGETN_KL") value = Variant(cash->GetSessionNumber());
    else if (name == "KKMGETN_POK") value = Variant(cash->GetCheckNumber());
}

// Needs MainShop, which DoFunction has tested, and a Kind of 1 or 2, since anything but 1 prints a
// return. The movement kind is read into a local copy and its receipt options are replaced there,
// so they hold for this receipt alone.
bool PrintCheckOfDocument(TShop_KKM& Kkm, int IdDoc, int Kind, bool AskChange) {
    TcsViewQuery& header = MainShop->Documents().OpenHeader(IdDoc);
    if (header.isEmpty()) return false;
    Moves move;
    MainShop->ReadMoves(qx::db::intOf(header, "IdMoves"), move);
    const TReportVariables& vars = ReportVariables();
    move.KKM_PrintOnlySumma = vars.Get("KKM_PRINTONLYSUMMA").asIntOr(0) == 1;
    move.KKM_PrintCheckAfterClose = true;
    move.KKM_PrintRates = static_cast<int>(vars.Get("KKM_PRINTRATES").asIntOr(0));
    const std::string rates = vars.Get("KKM_RATESFORMULA").asString();
    // A formula is passed on in single quotes, so A+B becomes 'A+B'. An empty one stays empty and
    // does not turn into a pair of quotes.
    move.KKM_RatesFormula = rates.empty() ? std::string() : "'" + rates + "'";
    move.KKM_PayList = vars.Get("KkmChek_PayList").asString();
    const std::string departments = vars.Get("KKM_NOTDELFORMULA").asString();
    move.KKM_NotDel = departments.empty() ? std::string() : "'" + departments + "'";
    // The rows take their register departments from that formula first.
    MainShop->Documents().RecalcDepartmentNumbers(IdDoc, move.KKM_NotDel);
    move.IsKKM = 2;
    move.KindChekKKM = Kind;
    const int section = qx::db::intOf(header, "IdSpr2");
    // Stays 0 unless the movement splits documents by subject.
    const int subject = move.SplitDocByIdSubject ? qx::db::intOf(header, "IdSubject") : 0;
    return Kind == 1 ? Kkm.PrintCheckByDoc(section, IdDoc, 1, move, AskChange, subject)
                     : Kkm.PrintReturnCheckByDoc(section, IdDoc, move, AskChange, subject);
}

void RegisterCashReportFunctions() {
    // Static because the registered closures use the library long after this function has
    // returned. The flag makes a second call do nothing.
    static CashReportFunctions library;
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Each closure keeps its own copy of the name, which DoFunction needs to choose the branch.
    for (const std::string& name : library.List)
        qx::report::RegisterReportFunction(name, [name](std::vector<Variant>& Args, Variant& Value) {
            library.DoFunction(name, Args, Value);
        });
}
