/*
 * Connects report formulas and scripts with document operations by entering handlers in two
 * tables, the report requests and the function library. A handler takes its arguments by position,
 * mostly passes them to a helper, and leaves the outcome in Value. Status changes and tax
 * recalculation check the id and the header here first, then go to the document service; messages
 * are shown here and the caller gets just the result. The handlers work on the global MainShop,
 * and those that need it test it before use.
 */
#include "documents/DocReportRequests.h"

#include "core/data/CommonUtil.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/report/ReportFunctions.h"
#include "core/script/Ops.h"
#include "documents/DocBatchFunctions.h"
#include "documents/ShopDoc.h"
#include "documents/ShopNumDoc.h"
#include "documents/csDocument.h"
#include "reports/TcsFunctionLibrary.h"
#include "reports/csReport.h"
#include "stock/EditCells.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "users/User.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Args = std::vector<Variant>;

const Variant& arg(const Args& A, size_t I) { return TcsFunctionLibrary::Arg(A, I); }

// An argument that must be a number: a text that is none raises to the caller.
int intArg(const Args& A, size_t I) { return static_cast<int>(qx::script::toInt(arg(A, I))); }

// The header fields these requests look at; no row when the document is not there.
struct Header {
    bool found = false;
    int status = 0;
    int idMoves = 0;
};

// A plain read that locks nothing, so the status may be out of date as soon as it is returned;
// changeStatus checks it again under its lock. The found flag is needed because status 0 is a
// valid one, the draft. MainShop must be set, which both callers test beforehand.
Header readHeader(int IdDoc) {
    Header h;
    const TSelectedRows r = SelectRows(MainShop->DatabaseName(), "SELECT Status, IdMoves FROM Main WHERE Id = :Id",
                                       {{"Id", qx::db::Value(IdDoc)}});
    if (r.Empty()) return h;
    h.found = true;
    h.status = static_cast<int>(r.Field(0, "Status").asInt64());
    h.idMoves = static_cast<int>(r.Field(0, "IdMoves").asInt64());
    return h;
}

// Posting (1) or un-posting (0) through the service. The header is locked in
// the status that was checked for the whole change, so that a change made
// meanwhile on another workstation is never turned back.
int changeStatus(const Args& A, int ToStatus) {
    const bool posting = ToStatus == 1;
    const int idDoc = intArg(A, 0);
    if (idDoc <= 0) {
        ShowWarning(posting ? "Функция ShopChangeDocStatus1. Ошибка при вычислении ID документа"
                            : "Функция ShopChangeDocStatus0. Ошибка при вычислении ID документа");
        return 0;
    }
    if (!MainShop) return 0;
    const Header h = readHeader(idDoc);
    if (!h.found) {
        ShowWarning(std::string(posting ? "Функция ShopChangeDocStatus1. Документ (IdDoc = "
                                        : "Функция ShopChangeDocStatus0. Документ (IdDoc = ") +
                    std::to_string(idDoc) + ") не найден");
        return 0;
    }
    // Each direction accepts exactly one starting status: posting goes from 0 to 1, un-posting
    // from 1 to 0. Posting a document that is already posted is thus refused with a warning and
    // returns 0.
    const int fromStatus = posting ? 0 : 1;
    const std::string statusWarning = posting ? "Функция ShopChangeDocStatus1. Документ должен быть в статусе <Черновик>"
                                              : "Функция ShopChangeDocStatus0. Документ должен быть в статусе <Чистовик>";
    if (h.status != fromStatus) {
        ShowWarning(statusWarning);
        return 0;
    }
    TqxSqlConnection& conn = MainShop->Connection();
    OwnGlobalTransaction tx(conn);
    std::string error;
    try {
        TcsViewQuery lock;
        lock.SetSQLConnection(&conn);
        // Setting Status to itself alters no data; the statement is there to hold the header row
        // until the transaction ends and to report how many rows matched. If another workstation
        // changed the status after readHeader, the condition matches no row and the count is 0.
        lock.SetSQL("UPDATE Main SET Status = Status WHERE Id = :Id AND Status = :Status");
        lock.ParamByName("Id") = qx::db::Value(idDoc);
        lock.ParamByName("Status") = qx::db::Value(fromStatus);
        if (lock.ExecSQL() == 0) {
            // Rolled back before the warning, so that no transaction stays open while the user
            // reads it.
            tx.rollback();
            ShowWarning(statusWarning);
            return 0;
        }
        Moves move;
        // A header without a kind of move goes on with a default Moves.
        if (h.idMoves > 0) MainShop->ReadMoves(h.idMoves, move);
        ShopDocOf(*MainShop).ChangeStatus(idDoc, 0, move, "FastReport форма", error, true);
    } catch (const std::exception& e) {
        // The lock held elsewhere: the document is being changed there.
        error = e.what();
    }
    // A refusal that the service wrote into error and an exception caught above both arrive here
    // as text. Either way the lock and any part of the change are undone together, and only then
    // is the message shown. The result -1 sets this case apart from the checks above, which return
    // 0.
    if (!error.empty()) {
        tx.rollback();
        ShowError(error);
        return -1;
    }
    tx.commit();
    return 1;
}

// Recalculates the taxes of a draft or posted document, and with Mode 1 or 2 asks for the header
// sums as well. The checks run from the cheapest to the service call, and each refusal shows its
// own message and returns 0; without MainShop it returns 0 silently.
int recalcNalog(const Args& A) {
    const int idDoc = intArg(A, 0);
    int mode = 0;
    // A mode that can't be converted counts as 0, taxes only, whereas an id that is no number
    // raises to the caller.
    try {
        mode = static_cast<int>(VarToIntSafe(arg(A, 1)));
    } catch (const std::exception&) {
        mode = 0;
    }
    const bool updateSums = mode == 1 || mode == 2;
    if (idDoc <= 0) {
        ShowWarning("Функция ShopRecalcNalog. Ошибка при вычислении ID документа");
        return 0;
    }
    if (!MainShop) return 0;
    const Header h = readHeader(idDoc);
    if (!h.found) {
        ShowWarning("Функция ShopRecalcNalog. Документ (IdDoc = " + std::to_string(idDoc) + ") не найден");
        return 0;
    }
    if (h.status >= 2) {
        ShowWarning("Функция ShopRecalcNalog. Документ должен быть в статусе <Черновик> или <Чистовик>");
        return 0;
    }
    // For a posted document the three modes part here: mode 0 goes on with the taxes alone, mode 1
    // is refused at once, and mode 2 is passed on so that the service decides about the sums.
    if (h.status == 1 && updateSums && mode == 1) {
        ShowWarning("Функция ShopRecalcNalog. Обновление сумм по документу возможно только для документов в статусе <Черновик>");
        return 0;
    }
    // The service keeps the sums of a posted document as its stock, saldo and
    // entries were made from them; its refusal is told.
    std::string error;
    if (!ShopDocOf(*MainShop).RecalcNalog(idDoc, updateSums, error, true, true)) {
        ShowError(error);
        return 0;
    }
    return 1;
}

// Unlike the status requests, this one doesn't read the header first: whether the document may be
// deleted is left to the service. An id of 0 or below gives False without a message, and so does a
// refusal whose text is blank.
bool deleteDoc(const Args& A) {
    const int idDoc = static_cast<int>(VarToIntSafe(arg(A, 0)));
    if (!MainShop || idDoc <= 0) return false;
    std::string error;
    if (ShopDocOf(*MainShop).DeleteDoc(idDoc, 0, "FastRep.SHOPDELETEDOC(IDDOC)", error, false)) return true;
    if (!Trim(error).empty()) ShowError(Trim(error));
    return false;
}

// Takes no arguments: the formulas and ids come from the report variables, which must be filled
// before the request is called. Without MainShop the number is an empty string.
std::string nextNumber() {
    if (!MainShop) return {};
    const TReportVariables& vars = ReportVariables();
    auto id = [&](const char* Name) { return static_cast<int>(VarToIntSafe(vars.Get(Name))); };
    TShopNumDoc num(*MainShop);
    num.SetNumberFormula(vars.Get("NDocFormula").asString());
    num.SetGeneratorFormula(vars.Get("NDocGeneratorFormula").asString());
    num.IdMoves = id("IdMoves");
    num.IdType = id("IdType");
    num.IdType1 = id("IdType1");
    num.IdType2 = id("IdType2");
    num.IdSpr1 = id("IdSpr1");
    num.IdSpr2 = id("IdSpr2");
    // CalcNumber takes no parameters and leaves its result in NumDoc, so the formulas and ids
    // above must be set before it.
    num.CalcNumber();
    return num.NumDoc;
}

// Starts from the enterprise's date and lets the object and the analytic record only move it
// later. With 1 March for the enterprise, 10 March for the object and 5 March for the record, the
// result is 10 March. An id of 0 or below is left out of the comparison. MainShop must be set; the
// handler that calls this tests it.
TDateTime dateActual(const Args& A) {
    TShopDoc& doc = ShopDocOf(*MainShop);
    const int idType = static_cast<int>(VarToIntSafe(arg(A, 0)));
    const int idSpr = static_cast<int>(VarToIntSafe(arg(A, 1)));
    TDateTime date = doc.GetGlobalDateActual();
    if (idType > 0) date = std::max(date, doc.GetTypeOperDateActual(idType));
    if (idSpr > 0) date = std::max(date, doc.GetCommonSprDateActual(idSpr));
    return date;
}

void registerRequests() {
    using qx::report::RegisterReportFunction;
    RegisterReportFunction("SHOPGETNEXTNDOC", [](Args&, Variant& Value) { Value = Variant(nextNumber()); });
    RegisterReportFunction("SHOPCHANGEDOCSTATUS1", [](Args& A, Variant& Value) { Value = Variant(changeStatus(A, 1)); });
    RegisterReportFunction("SHOPCHANGEDOCSTATUS0", [](Args& A, Variant& Value) { Value = Variant(changeStatus(A, 0)); });
    RegisterReportFunction("SHOPRECALCNALOG", [](Args& A, Variant& Value) { Value = Variant(recalcNalog(A)); });
    RegisterReportFunction("SHOPDELETEDOC", [](Args& A, Variant& Value) { Value = Variant(deleteDoc(A)); });
    RegisterReportFunction("SHOPINSERTDOCACTION", [](Args& A, Variant& Value) {
        // The result is 0 whether or not a row was logged; with nobody logged in, nothing is
        // written.
        Value = Variant(0);
        const int idDoc = intArg(A, 0);
        const int idAction = intArg(A, 1);
        const std::string table = arg(A, 2).asString();
        if (MainShop && MainShop->User) MainShop->User->WriteDocAction(0, idDoc, idAction, table, "FastReport", 0);
    });
    RegisterReportFunction("SHOPOPENDOCVIEW", [](Args& A, Variant& Value) {
        // The result stays 0 on every path, so a template can't tell from it whether the form was
        // shown.
        Value = Variant(0);
        const int idDoc = intArg(A, 0);
        if (idDoc <= 0) {
            ShowWarning("Функция ShopOpenDocView. Ошибка при вычислении ID документа");
            return;
        }
        if (!MainShop) return;
        // The document object tells its own refusals (not found, no form).
        TcsDocument doc(*MainShop);
        doc.SetIdDocument(idDoc);
        doc.InteractiveViewDocument();
    });
    RegisterReportFunction("SHOPGETDATEACTUAL", [](Args& A, Variant& Value) {
        // A number, as templates compare and format dates.
        Value = MainShop ? Variant(dateActual(A).Value) : Variant(0.0);
    });
    RegisterReportFunction("SHOPCHECKKARTKOLTEK", [](Args&, Variant& Value) {
        // Stays True whatever the check finds; the protocol text is collected in a local variable
        // and not passed on.
        Value = Variant(true);
        if (!MainShop) return;
        // Nobody is asked; the stock is read again before each fix, as
        // other workstations go on posting meanwhile.
        std::string protocol;
        MainShop->Service<TShopKart>().CheckKolTek(false, 0, protocol, false);
    });
    // The batch re-forming of one outgoing document, for reports, formulas
    // and interpreter scripts alike.
    RegisterReportFunction("SHOPMAKEDOCOUTBYBATCH", [](Args& A, Variant& Value) {
        std::string error;
        const bool done = MakeDocOutByBatchFunction(static_cast<int>(VarToIntSafe(arg(A, 0))), error,
                                                    "FastRep. Формирование параллельной картотеки по документам расхода");
        if (!done && !error.empty()) ShowError(error);
        Value = Variant(done);
    });
}

// ---- run by the function library

Variant reportVariable(const char* Name) {
    // An absent variable reads as 0, so the conversions in cellsByRow get a number in its place.
    return ReportVariables().Exists(Name) ? ReportVariables().Get(Name) : Variant(0);
}

// The document row is described by report variables and not by arguments, so the report has to
// stand on that row, with KOLBYROW filled, when the function is called. Only the section and the
// sign of the move are passed in. Edit chooses between the editing and the viewing call, which
// take the same values.
int cellsByRow(const Args& A, bool Edit) {
    const int idLabel = static_cast<int>(VarToIntSafe(reportVariable("IDLABEL")));
    const int idDoc = static_cast<int>(VarToIntSafe(reportVariable("IDDOC")));
    const int idRow = static_cast<int>(VarToIntSafe(reportVariable("IDROWDOC")));
    const double kol = VarToFloatSafe(reportVariable("KOLBYROW"));
    const int idSection = static_cast<int>(qx::script::toInt(arg(A, 0)));
    const std::string typeMove = Trim(arg(A, 1).asString());
    return Edit ? EditCellsByRow(idLabel, idSection, idDoc, idRow, typeMove, kol)
                : ShowCellsByRow(idLabel, idSection, idDoc, idRow, typeMove, kol);
}

void installLibraryFunctions() {
    using L = TcsFunctionLibrary;
    // One handler serves both names below. With no shop or no logged-in user the answer is False,
    // and the arguments are then not even read.
    auto userRight = [](L&, Args& A, Variant& Value) {
        const TUser* user = MainShop ? MainShop->User : nullptr;
        Value = Variant(user != nullptr && user->HasRight(intArg(A, 0), intArg(A, 1)));
    };
    L::RegisterLibraryFunction("CHECKUSERRIGHTS", userRight);
    L::RegisterLibraryFunction("CHECKUSERRIGHTSONFIELDS", userRight);
    L::RegisterLibraryFunction("CHECKUSERRIGHTSONREPORTS", [](L& Library, Args& A, Variant& Value) {
        // The report manager's rule, without its messages; with no manager
        // there is no list of rights and every report is allowed.
        TcsReport* manager = Library.ReportManager ? Library.ReportManager : MainReport();
        // Read before the manager is tested, so an id that is no number raises even where every
        // report is allowed.
        const int id = intArg(A, 0);
        Value = Variant(manager == nullptr || manager->CheckReportRight(id, false));
    });
    L::RegisterLibraryFunction("EDITCELLSBYROW",
                               [](L&, Args& A, Variant& Value) { Value = Variant(cellsByRow(A, true)); });
    L::RegisterLibraryFunction("SHOWCELLSBYROW",
                               [](L&, Args& A, Variant& Value) { Value = Variant(cellsByRow(A, false)); });
    // Works on several rows at once: the row ids come as text in the third argument, and no report
    // variable is used.
    L::RegisterLibraryFunction("EDITCELLSBYROWS", [](L&, Args& A, Variant& Value) {
        Value = Variant(EditCellsByRows(static_cast<int>(qx::script::toInt(arg(A, 0))), Trim(arg(A, 1).asString()),
                                        arg(A, 2).asString()));
    });
}

} // namespace

void RegisterDocReportRequests() {
    // The flag lives as long as the program, so a second call returns without entering the same
    // names again.
    static bool registered = false;
    if (registered) return;
    registered = true;
    registerRequests();
    installLibraryFunctions();
}
