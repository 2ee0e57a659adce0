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

const char* const kDocuments = "Работа с документами";

int argInt(const Args& A, size_t I) { return static_cast<int>(toInt(A.at(I))); }
// Empty, Null and a text that is no number count as 0.
int safeInt(const Args& A, size_t I) { return static_cast<int>(VarToIntSafe(A.at(I))); }

// A report request with p1, p2, p3; its answer, empty when nobody answers
// the name.
Variant request(const char* Name, Variant P1 = Variant(0), Variant P2 = Variant(0), Variant P3 = Variant(0)) {
    std::vector<Variant> p{std::move(P1), std::move(P2), std::move(P3)};
    return qx::report::CallReportFunction(Name, p);
}

TShop& shop() {
    if (!MainShop) qx::script::raiseError("Документы недоступны: нет объекта торговли");
    return *MainShop;
}

// The text of the error being handled, as the error box would show it: the
// script's own exception inside an except part, else the program's.
std::string lastErrorText() {
    std::string message;
    if (qx::script::handlingScriptException(message))
        return GetErrorText(std::make_exception_ptr(std::runtime_error(message)));
    return GetErrorText();
}

bool orderClosing(bool Close, Args& A) {
    std::string error;
    bool done = false;
    if (!MainShop) {
        error = "Нет соединения с базой данных";
    } else {
        TShopInvoice& orders = MainShop->Service<TShopInvoice>();
        const int id = argInt(A, 0);
        done = Close ? orders.CloseOrder(id, error) : orders.ReopenOrder(id, error);
    }
    A.at(1) = Variant(error);
    return done;
}

bool genOperByDoc(int IdDoc) {
    const TDocPostingLinks& links = DocPostingLinks();
    // Without the bookkeeping there are no entries to make.
    if (!links.GenEntriesWhere) return false;
    return links.GenEntriesWhere(shop(), "Main.Id=" + std::to_string(IdDoc));
}

std::string docIdList(const std::string& FilterText) {
    std::string ids;
    bool redKol = false, recalc = false;
    if (!ShopDocOf(shop()).SelectDocIdList(FilterText, false, redKol, false, recalc, ids)) return {};
    return ids;
}


struct Function {
    const char* declaration;
    const char* category;
    const char* description;
    std::function<Variant(Args&)> call;
};

// In the order scripts find them in the function tree.
std::vector<Function> functions() {
    return {
        {"procedure SetFlagInCurrentOpenDoc(VarName: String; VarValue: Variant)", kDocuments,
         "Устанавливает значения переменных (флагов) в открытом на редактирование документе.",
         [](Args& a) {
             request("SETFLAGINCURRENTOPENDOC", a.at(0), a.at(1));
             return Variant();
         }},
        {"procedure SetMinDateDocView(MinDate: TDate)", kDocuments,
         "Устанавливает минимально разрешенную дату просмотра документов",
         [](Args& a) {
             // For the rest of the run; the stored setting stays.
             shop().MinDateDocView = toDate(a.at(0));
             return Variant();
         }},
        {"procedure SetDateDefaultFilterDoc(MinDate: TDate)", kDocuments,
         "Устанавливает дату фильтрации в реестрах документов",
         [](Args& a) {
             shop().DateFiltrDoc = toDate(a.at(0));
             return Variant();
         }},
        {"procedure ShopOpenDocView(IdDoc : Integer)", kDocuments, "Вызывает форму просмотра документа.",
         [](Args& a) {
             request("SHOPOPENDOCVIEW", Variant(argInt(a, 0)));
             return Variant();
         }},
        {"function csGetLastErrorText: String", "Exceptions", "Возвращает последнее сообщение об ошибке.",
         [](Args&) { return Variant(lastErrorText()); }},
        {"function GenOperByDoc(IdDoc: Integer): Boolean ", kDocuments, "Генерация проводок по документу.",
         [](Args& a) { return Variant(genOperByDoc(argInt(a, 0))); }},
        {"function RecalcNalogInCurrentOpenDoc : Boolean ", kDocuments,
         "Вызывает процедуру перерасчета налогов в открытом документе.",
         [](Args&) { return request("RECALCNALOGINCURRENTOPENDOC"); }},
        {"function CloseNoActualInvoice(IdDoc: Integer; var ErrorMessage: string): Boolean", kDocuments,
         "Закрывает не актуальный заказ", [](Args& a) { return Variant(orderClosing(true, a)); }},
        {"function OpenNoActualInvoice(IdDoc: Integer; var ErrorMessage: string): Boolean", kDocuments,
         "Открывает не актуальный заказ", [](Args& a) { return Variant(orderClosing(false, a)); }},
        {"function ShopRecalcNalog(IdDoc,Mode : Integer) : Boolean ", kDocuments,
         "Вызывает процедуру перерасчета налогов в открытом документе.",
         [](Args& a) { return request("SHOPRECALCNALOG", Variant(safeInt(a, 0)), Variant(safeInt(a, 1))); }},
        {"function RefreshCurrentOpenDoc : Boolean", kDocuments,
         "Вызывает процедуру обновления спецификации открытого документа.",
         [](Args&) { return request("REFRESHCURRENTOPENDOC"); }},
        {"procedure UnionRowInCurrentOpenDoc", kDocuments, "Вызывает процедуру объединения строк документов",
         [](Args&) {
             request("UNIONROWINCURRENTOPENDOC");
             return Variant();
         }},
        // The note goes over as it is: text, never an expression.
        {"function SetSkidkaNoteInCurrentOpenDoc(Note: String) : Boolean", kDocuments,
         "Устанавливает текст в примечание о скидке в открытом документе.",
         [](Args& a) { return request("SETSKIDKANOTEINCURRENTOPENDOC", Variant(toText(a.at(0)))); }},
        {"function CalcDiscountInCurrentOpenDoc(Discount : Double) : Boolean", kDocuments,
         "Вызывает процедуру расчета скидки открытого документа.",
         [](Args& a) { return request("CALCDISCOUNTINCURRENTOPENDOC", a.at(0)); }},
        {"function CalcDiscountBySummaInCurrentOpenDoc(Discount : Double) : Boolean", kDocuments,
         "Вызывает процедуру расчета скидки по сумме открытого документа.",
         [](Args& a) { return request("CALCDISCOUNTBYSUMMAINCURRENTOPENDOC", a.at(0)); }},
        {"function GETIDDOCLIST(FilterText: String; IdReestrFieldsList: String): String", kDocuments,
         "Вызывает форму выбора списка документов.", [](Args& a) { return Variant(docIdList(toText(a.at(0)))); }},
        {"function CurrencyGetCurs(IdCurrency: Integer; DateCurs: TDate): Real", kDocuments,
         "Возвращает курс валюты (IdCurrency) на дату (DateCurs)",
         [](Args& a) {
             return Variant(WithProgramCurrency([&](TcsCurrency& c) { return c.GetRate(argInt(a, 0), toDate(a.at(1))); }));
         }},
        {"function CurrencyCalcSum(SumV, Curs: Real; IdCurrency: Integer): Real", kDocuments,
         "Расчитывает сумму в основной валюте",
         [](Args& a) {
             return Variant(
                 WithProgramCurrency([&](TcsCurrency& c) { return c.ToBaseSum(argInt(a, 2), toFloat(a.at(0)), toFloat(a.at(1))); }));
         }},
        {"function CurrencyCalcSumV(Sum, Curs: Real; IdCurrency: Integer): Real", kDocuments,
         "Расчитывает сумму в валюте",
         [](Args& a) {
             return Variant(WithProgramCurrency(
                 [&](TcsCurrency& c) { return c.ToCurrencySum(argInt(a, 2), toFloat(a.at(0)), toFloat(a.at(1))); }));
         }},
        {"function CurrencyRoundSum(S: Real; IdCurrency: Integer): Real", kDocuments,
         "Округляет сумму в валюте по правилам установленным для валюты",
         [](Args& a) {
             return Variant(WithProgramCurrency([&](TcsCurrency& c) { return c.RoundSum(argInt(a, 1), toFloat(a.at(0))); }));
         }},
        {"function CurrencyCalcSumVOnDate(Sum : Real; IdCurrency: Integer; DateCurs : TDate): Real", kDocuments,
         "Расчитывает сумму в валюте по курсу на дату",
         [](Args& a) {
             return Variant(WithProgramCurrency([&](TcsCurrency& c) {
                 return c.ToCurrencySumByDate(argInt(a, 1), toFloat(a.at(0)), toDate(a.at(2)));
             }));
         }},
        {"function CurrencyCalcSumOnDate(SumV : Real; IdCurrency: Integer; DateCurs : TDate): Real", kDocuments,
         "Расчитывает сумму в основной валюте от суммы в валюте по курсу на дату",
         [](Args& a) {
             return Variant(WithProgramCurrency([&](TcsCurrency& c) {
                 return c.ToBaseSumByDate(argInt(a, 1), toFloat(a.at(0)), toDate(a.at(2)));
             }));
         }},
        // The lock's messages (who holds it, since when) are shown.
        {"function LockRecord(TableName: String; IdRecord: Integer; IsStatus: Integer): Boolean", kDocuments,
         "Устанавливает системную блокировку записи таблицы.",
         [](Args& a) { return Variant(shop().LockDoc(toText(a.at(0)), argInt(a, 1), true, argInt(a, 2))); }},
        {"procedure UnLockRecord(TableName: String; IdRecord: Integer)", kDocuments,
         "Снимает системную блокировку записи таблицы.",
         [](Args& a) {
             shop().UnLockDoc(toText(a.at(0)), argInt(a, 1));
             return Variant();
         }},
        {"procedure ShopCalcSum0(DateBegin,DateEnd : TDate; ShopList : String; Exclusive : Boolean) : Boolean ",
         kDocuments, "Запускает процедуру расчета себестоимости",
         [](Args& a) {
             request(qx::script::toBool(a.at(3)) ? "SHOPCALCSUM0EXCLUSIVE" : "SHOPCALCSUM0", a.at(0), a.at(1), a.at(2));
             return Variant();
         }},
        // The calculation of one goods item reads its period from the report
        // variables Dat1 and Dat2; it takes the item first, then the list of
        // sections. It has no exclusive mode.
        {"procedure ShopCalcSum0ByLabel(DateBegin,DateEnd : TDate; ShopList : String; IdLabel : Integer; Exclusive : "
         "Boolean)",
         kDocuments, "Запускает процедуру расчета себестоимости по одному товару",
         [](Args& a) {
             ReportVariables().Set("Dat1", a.at(0));
             ReportVariables().Set("Dat2", a.at(1));
             request("SHOPCALCSUM0BYLABEL", a.at(3), a.at(2));
             return Variant();
         }},
    };
}

} // namespace

TcsShopFunctions::TcsShopFunctions(qx::script::Unit& u) {
    u.setOwnerMark(this);
    for (Function& f : functions()) {
        auto call = f.call;
        u.addFunction(
            f.declaration,
            [call](const Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) { return call(a); },
            f.category, f.description);
    }
}

void RegisterShopScriptFunctionsOfDocuments() {
    qx::script::registerModuleClass("TcsShopFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<TcsShopFunctions>(u); });
}
