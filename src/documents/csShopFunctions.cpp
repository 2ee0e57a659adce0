/*
 * Adds ready-made functions to a script unit: work with open and stored documents, closing and
 * reopening of orders, currency sums, record locks and cost calculation. One table pairs each
 * script declaration with a lambda, and the TcsShopFunctions constructor registers the table entry
 * by entry. A call then goes one of a few ways: straight to the shared MainShop and its services,
 * to the program's currency object, or as a named report request that may go unanswered. Where
 * MainShop is missing, shopFnShop raises a script error, while closing and reopening an order
 * reports it through ErrorMessage.
 */
#include "documents/csShopFunctions.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/ReportVariables.h"
#include "core/report/ReportFunctions.h"
#include "core/script/Ops.h"
#include "core/script/Script.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocPost.h"
#include "documents/ShopInvoice.h"
#include "references/CurrencyLibraryFunctions.h"
#include "references/csCurrency.h"
#include "trade/core/Shop.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Args = std::vector<Variant>;
using qx::script::toDate;
using qx::script::toFloat;
using qx::script::toInt;
using qx::script::toText;

const char* const kShopFnCategory = "Работа с документами";

// Takes the argument by its position in the declaration; a missing one throws std::out_of_range.
int shopFnInt(const Args& A, size_t I) { return static_cast<int>(toInt(A.at(I))); }
// Empty, Null and a text that is no number count as 0.
int shopFnSafeInt(const Args& A, size_t I) { return static_cast<int>(VarToIntSafe(A.at(I))); }

// A report request with p1, p2, p3; its answer, empty when nobody answers
// the name.
Variant shopFnRequest(const char* Name, Variant P1 = Variant(0), Variant P2 = Variant(0), Variant P3 = Variant(0)) {
    // Three parameters go out each time, and those not given are 0: a request with only a document
    // id sends the id, 0 and 0.
    std::vector<Variant> p{std::move(P1), std::move(P2), std::move(P3)};
    return qx::report::CallReportFunction(Name, p);
}

// Raises a script error instead of returning when there is no trade object, so callers can use the
// reference without a check of their own.
TShop& shopFnShop() {
    if (!MainShop) qx::script::raiseError("Документы недоступны: нет объекта торговли");
    return *MainShop;
}

// The text of the error being handled, as the error box would show it: the
// script's own exception inside an except part, else the program's.
std::string shopFnLastErrorText() {
    std::string message;
    // The script's message is wrapped in a runtime_error so that GetErrorText shapes it the same
    // way as an error of the program.
    if (qx::script::handlingScriptException(message))
        return GetErrorText(std::make_exception_ptr(std::runtime_error(message)));
    return GetErrorText();
}

// Serves both the closing and the reopening, chosen by Close. A missing trade object does not
// raise a script error here: the function returns False and the reason goes into the var argument.
bool shopFnOrderClosing(bool Close, Args& A) {
    std::string error;
    bool done = false;
    if (!MainShop) {
        error = "Нет соединения с базой данных";
    } else {
        TShopInvoice& orders = MainShop->Service<TShopInvoice>();
        const int id = shopFnInt(A, 0);
        done = Close ? orders.CloseOrder(id, error) : orders.ReopenOrder(id, error);
    }
    // Stored on success too, so the script's variable does not keep an older message.
    A.at(1) = Variant(error);
    return done;
}

bool shopFnGenOperByDoc(int IdDoc) {
    const TDocPostingLinks& links = DocPostingLinks();
    // Without the bookkeeping there are no entries to make.
    if (!links.GenEntriesWhere) return false;
    // For IdDoc 15 the condition is Main.Id=15, which limits the entries to one document. The
    // trade object is asked for only now, so without bookkeeping the answer is False even when
    // MainShop is missing.
    return links.GenEntriesWhere(shopFnShop(), "Main.Id=" + std::to_string(IdDoc));
}

std::string shopFnDocIdList(const std::string& FilterText) {
    std::string ids;
    bool redKol = false, recalc = false;
    // An unsuccessful selection gives an empty string, so a script cannot tell it from an empty
    // list. The two flags are needed for the call only and are not passed on.
    if (!ShopDocOf(shopFnShop()).SelectDocIdList(FilterText, false, redKol, false, recalc, ids)) return {};
    return ids;
}


// One row of the table. The category and description go to the unit with the declaration, and call
// receives the arguments by reference so that it can write var arguments back.
struct ShopFunction {
    const char* declaration;
    const char* category;
    const char* description;
    std::function<Variant(Args&)> call;
};

// In the order scripts find them in the function tree.
std::vector<ShopFunction> shopFunctions() {
    // Entries that return shopFnRequest directly pass the answer on unchanged, so a function
    // declared Boolean yields an empty value when nobody answers. Procedures drop the answer and
    // return an empty Variant.
    return {
        {"procedure SetFlagInCurrentOpenDoc(VarName: String; VarValue: Variant)", kShopFnCategory,
         "Устанавливает значения переменных (флагов) в открытом на редактирование документе.",
         [](Args& a) {
             shopFnRequest("SETFLAGINCURRENTOPENDOC", a.at(0), a.at(1));
             return Variant();
         }},
        {"procedure SetMinDateDocView(MinDate: TDate)", kShopFnCategory,
         "Устанавливает минимально разрешенную дату просмотра документов",
         [](Args& a) {
             // For the rest of the run; the stored setting stays.
             shopFnShop().MinDateDocView = toDate(a.at(0));
             return Variant();
         }},
        {"procedure SetDateDefaultFilterDoc(MinDate: TDate)", kShopFnCategory,
         "Устанавливает дату фильтрации в реестрах документов",
         [](Args& a) {
             // Changes the trade object in memory, so it affects whatever reads DateFiltrDoc from
             // MainShop afterwards.
             shopFnShop().DateFiltrDoc = toDate(a.at(0));
             return Variant();
         }},
        {"procedure ShopOpenDocView(IdDoc : Integer)", kShopFnCategory, "Вызывает форму просмотра документа.",
         [](Args& a) {
             shopFnRequest("SHOPOPENDOCVIEW", Variant(shopFnInt(a, 0)));
             return Variant();
         }},
        {"function csGetLastErrorText: String", "Exceptions", "Возвращает последнее сообщение об ошибке.",
         [](Args&) { return Variant(shopFnLastErrorText()); }},
        {"function GenOperByDoc(IdDoc: Integer): Boolean ", kShopFnCategory, "Генерация проводок по документу.",
         [](Args& a) { return Variant(shopFnGenOperByDoc(shopFnInt(a, 0))); }},
        {"function RecalcNalogInCurrentOpenDoc : Boolean ", kShopFnCategory,
         "Вызывает процедуру перерасчета налогов в открытом документе.",
         [](Args&) { return shopFnRequest("RECALCNALOGINCURRENTOPENDOC"); }},
        {"function CloseNoActualInvoice(IdDoc: Integer; var ErrorMessage: string): Boolean", kShopFnCategory,
         "Закрывает не актуальный заказ", [](Args& a) { return Variant(shopFnOrderClosing(true, a)); }},
        {"function OpenNoActualInvoice(IdDoc: Integer; var ErrorMessage: string): Boolean", kShopFnCategory,
         "Открывает не актуальный заказ", [](Args& a) { return Variant(shopFnOrderClosing(false, a)); }},
        {"function ShopRecalcNalog(IdDoc,Mode : Integer) : Boolean ", kShopFnCategory,
         "Вызывает процедуру перерасчета налогов в открытом документе.",
         [](Args& a) { return shopFnRequest("SHOPRECALCNALOG", Variant(shopFnSafeInt(a, 0)), Variant(shopFnSafeInt(a, 1))); }},
        {"function RefreshCurrentOpenDoc : Boolean", kShopFnCategory,
         "Вызывает процедуру обновления спецификации открытого документа.",
         [](Args&) { return shopFnRequest("REFRESHCURRENTOPENDOC"); }},
        {"procedure UnionRowInCurrentOpenDoc", kShopFnCategory, "Вызывает процедуру объединения строк документов",
         [](Args&) {
             shopFnRequest("UNIONROWINCURRENTOPENDOC");
             return Variant();
         }},
        // The note goes over as it is: text, never an expression.
        {"function SetSkidkaNoteInCurrentOpenDoc(Note: String) : Boolean", kShopFnCategory,
         "Устанавливает текст в примечание о скидке в открытом документе.",
         [](Args& a) { return shopFnRequest("SETSKIDKANOTEINCURRENTOPENDOC", Variant(toText(a.at(0)))); }},
        {"function CalcDiscountInCurrentOpenDoc(Discount : Double) : Boolean", kShopFnCategory,
         "Вызывает процедуру расчета скидки открытого документа.",
         [](Args& a) { return shopFnRequest("CALCDISCOUNTINCURRENTOPENDOC", a.at(0)); }},
        {"function CalcDiscountBySummaInCurrentOpenDoc(Discount : Double) : Boolean", kShopFnCategory,
         "Вызывает процедуру расчета скидки по сумме открытого документа.",
         [](Args& a) { return shopFnRequest("CALCDISCOUNTBYSUMMAINCURRENTOPENDOC", a.at(0)); }},
        {"function GETIDDOCLIST(FilterText: String; IdReestrFieldsList: String): String", kShopFnCategory,
         "Вызывает форму выбора списка документов.", [](Args& a) { return Variant(shopFnDocIdList(toText(a.at(0)))); }},
        {"function CurrencyGetCurs(IdCurrency: Integer; DateCurs: TDate): Real", kShopFnCategory,
         "Возвращает курс валюты (IdCurrency) на дату (DateCurs)",
         [](Args& a) {
             // The arguments are converted inside the callback, which can refer to them by
             // reference because it yields the result before this call returns.
             return Variant(WithProgramCurrency([&](TcsCurrency& c) { return c.GetRate(shopFnInt(a, 0), toDate(a.at(1))); }));
         }},
        {"function CurrencyCalcSum(SumV, Curs: Real; IdCurrency: Integer): Real", kShopFnCategory,
         "Расчитывает сумму в основной валюте",
         [](Args& a) {
             // The script gives sum, rate, currency, while TcsCurrency takes the currency first,
             // hence the positions 2, 0, 1.
             return Variant(
                 WithProgramCurrency([&](TcsCurrency& c) { return c.ToBaseSum(shopFnInt(a, 2), toFloat(a.at(0)), toFloat(a.at(1))); }));
         }},
        {"function CurrencyCalcSumV(Sum, Curs: Real; IdCurrency: Integer): Real", kShopFnCategory,
         "Расчитывает сумму в валюте",
         [](Args& a) {
             return Variant(WithProgramCurrency(
                 [&](TcsCurrency& c) { return c.ToCurrencySum(shopFnInt(a, 2), toFloat(a.at(0)), toFloat(a.at(1))); }));
         }},
        {"function CurrencyRoundSum(S: Real; IdCurrency: Integer): Real", kShopFnCategory,
         "Округляет сумму в валюте по правилам установленным для валюты",
         [](Args& a) {
             return Variant(WithProgramCurrency([&](TcsCurrency& c) { return c.RoundSum(shopFnInt(a, 1), toFloat(a.at(0))); }));
         }},
        {"function CurrencyCalcSumVOnDate(Sum : Real; IdCurrency: Integer; DateCurs : TDate): Real", kShopFnCategory,
         "Расчитывает сумму в валюте по курсу на дату",
         [](Args& a) {
             return Variant(WithProgramCurrency([&](TcsCurrency& c) {
                 // The date takes the place of the rate, so the script need not call
                 // CurrencyGetCurs first.
                 return c.ToCurrencySumByDate(shopFnInt(a, 1), toFloat(a.at(0)), toDate(a.at(2)));
             }));
         }},
        {"function CurrencyCalcSumOnDate(SumV : Real; IdCurrency: Integer; DateCurs : TDate): Real", kShopFnCategory,
         "Расчитывает сумму в основной валюте от суммы в валюте по курсу на дату",
         [](Args& a) {
             return Variant(WithProgramCurrency([&](TcsCurrency& c) {
                 return c.ToBaseSumByDate(shopFnInt(a, 1), toFloat(a.at(0)), toDate(a.at(2)));
             }));
         }},
        // The lock's messages (who holds it, since when) are shown.
        {"function LockRecord(TableName: String; IdRecord: Integer; IsStatus: Integer): Boolean", kShopFnCategory,
         "Устанавливает системную блокировку записи таблицы.",
         [](Args& a) { return Variant(shopFnShop().LockDoc(toText(a.at(0)), shopFnInt(a, 1), true, shopFnInt(a, 2))); }},
        {"procedure UnLockRecord(TableName: String; IdRecord: Integer)", kShopFnCategory,
         "Снимает системную блокировку записи таблицы.",
         [](Args& a) {
             // Takes the same table name and record id as LockRecord. Nothing is returned, so the
             // script does not learn whether a lock was there.
             shopFnShop().UnLockDoc(toText(a.at(0)), shopFnInt(a, 1));
             return Variant();
         }},
        {"procedure ShopCalcSum0(DateBegin,DateEnd : TDate; ShopList : String; Exclusive : Boolean) : Boolean ",
         kShopFnCategory, "Запускает процедуру расчета себестоимости",
         [](Args& a) {
             // The dates and the section list fill all three parameters, so the exclusive mode is
             // told by the request name instead.
             shopFnRequest(qx::script::toBool(a.at(3)) ? "SHOPCALCSUM0EXCLUSIVE" : "SHOPCALCSUM0", a.at(0), a.at(1), a.at(2));
             return Variant();
         }},
        // The calculation of one goods item reads its period from the report
        // variables Dat1 and Dat2; it takes the item first, then the list of
        // sections. It has no exclusive mode.
        {"procedure ShopCalcSum0ByLabel(DateBegin,DateEnd : TDate; ShopList : String; IdLabel : Integer; Exclusive : "
         "Boolean)",
         kShopFnCategory, "Запускает процедуру расчета себестоимости по одному товару",
         [](Args& a) {
             // Both variables must be set before the request, and nothing here puts their former
             // values back, so they keep these dates after the call.
             ReportVariables().Set("Dat1", a.at(0));
             ReportVariables().Set("Dat2", a.at(1));
             shopFnRequest("SHOPCALCSUM0BYLABEL", a.at(3), a.at(2));
             return Variant();
         }},
    };
}

} // namespace

TcsShopFunctions::TcsShopFunctions(qx::script::Unit& u) {
    u.setOwnerMark(this);
    for (ShopFunction& f : shopFunctions()) {
        // shopFunctions() returns a temporary that dies after the loop, so the lambda holds its
        // own copy of the function.
        auto call = f.call;
        // These are plain functions, so the object, class and name the engine passes are ignored
        // and only the arguments go on.
        u.addFunction(
            f.declaration,
            [call](const Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) { return call(a); },
            f.category, f.description);
    }
}

void RegisterShopScriptFunctionsOfDocuments() {
    // The unit is filled by the constructor each time this factory is called.
    qx::script::registerModuleClass("TcsShopFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<TcsShopFunctions>(u); });
}
