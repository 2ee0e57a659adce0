/*
 * Keeps the rows of a free receipt in an owning list and gives scripts the row, the list and the
 * receipt printing functions. A script creates a list, adds rows and fills their properties, then
 * hands the list to a printing function, which passes it to the shop's TShop_KKM service. Objects
 * made by a script constructor go out through ownedObject, while rows reached through a list stay
 * the list's and are lent through hostObject. Arguments arrive as a positional vector, so the
 * indexes in the handlers must match the declared headers.
 */
#include "equipment/csKKMCheckRows.h"

#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/ScriptObjects.h"
#include "equipment/ShopKKM.h"
#include "trade/core/Shop.h"

// Each row has its own heap allocation, so the returned reference survives later growth of the
// vector and stays valid until that row is deleted, replaced or cleared.
TcsKKMCheckRow& TcsKKMCheckRows::Add() {
    rows_.push_back(std::make_unique<TcsKKMCheckRow>());
    return *rows_.back();
}

// Later rows move down by one: with three rows, Delete(0) makes the former row 1 the new row 0,
// while Delete(3) changes nothing and returns false.
bool TcsKKMCheckRows::Delete(int Index) {
    if (Index < 0 || Index >= Count()) return false;
    rows_.erase(rows_.begin() + Index);
    return true;
}

TcsKKMCheckRow* TcsKKMCheckRows::Rows(int Index) const {
    return Index < 0 || Index >= Count() ? nullptr : rows_[static_cast<size_t>(Index)].get();
}

// The copy is built before the old row is released, so Row may be the very element being replaced.
// Pointers taken earlier from Rows(Index) end with the old row.
bool TcsKKMCheckRows::SetRows(int Index, const TcsKKMCheckRow& Row) {
    if (Index < 0 || Index >= Count()) return false;
    rows_[static_cast<size_t>(Index)] = std::make_unique<TcsKKMCheckRow>(Row);
    return true;
}

namespace {

using Args = std::vector<Variant>;
using qx::script::ClassInfo;

// The dereference relies on raiseError leaving by an exception, so a handler that calls this gets
// a real row or does not go on.
TcsKKMCheckRow& checkRowOf(const Variant& v) {
    auto* r = qx::script::objectAs<TcsKKMCheckRow>(v);
    if (!r) qx::script::raiseError("Строка чека не создана", "EAccessViolation");
    return *r;
}

TcsKKMCheckRows& checkRowsOf(const Variant& v) {
    auto* r = qx::script::objectAs<TcsKKMCheckRows>(v);
    if (!r) qx::script::raiseError("Список строк чека не создан", "EAccessViolation");
    return *r;
}

int intArg(const Variant& v) { return static_cast<int>(qx::script::toInt(v)); }

class CheckRowsScriptModule : public qx::script::Module {
public:
    explicit CheckRowsScriptModule(qx::script::Unit& u) {
        u.setOwnerMark(this);
        if (ClassInfo* c = u.addClass("TcsKKMCheckRow", "TObject")) {
            // A row made this way belongs to no list. Assigning it to Rows[i] stores a copy, so
            // later changes to the script's own row do not reach the list.
            u.addConstructor(c, "constructor Create", [](const Variant&, const ClassInfo*, const std::string&, Args&) {
                return qx::script::ownedObject(std::make_unique<TcsKKMCheckRow>(), "TcsKKMCheckRow");
            });
            u.addProperty(
                c, "Quantity", "Extended",
                [](const Variant& s, const ClassInfo*, const std::string&) { return Variant(checkRowOf(s).Quantity); },
                [](const Variant& s, const ClassInfo*, const std::string&, const Variant& v) {
                    checkRowOf(s).Quantity = qx::script::toFloat(v);
                });
            u.addProperty(
                c, "Price", "Currency",
                [](const Variant& s, const ClassInfo*, const std::string&) { return Variant(checkRowOf(s).Price); },
                [](const Variant& s, const ClassInfo*, const std::string&, const Variant& v) {
                    checkRowOf(s).Price = v.toMoney();
                });
            // Read back as the receipt prints it.
            u.addProperty(
                c, "Name", "String",
                [](const Variant& s, const ClassInfo*, const std::string&) {
                    return Variant(checkRowOf(s).GetPrintName());
                },
                [](const Variant& s, const ClassInfo*, const std::string&, const Variant& v) {
                    // Writing stores the text as given, while reading goes through GetPrintName,
                    // so a script that reads the name and writes it back stores the printed form.
                    checkRowOf(s).Name = qx::script::toText(v);
                });
            u.addProperty(
                c, "Department", "Integer",
                [](const Variant& s, const ClassInfo*, const std::string&) { return Variant(checkRowOf(s).Department); },
                [](const Variant& s, const ClassInfo*, const std::string&, const Variant& v) {
                    checkRowOf(s).Department = intArg(v);
                });
            // The width is the register's: scripts read it, a write changes nothing.
            u.addProperty(
                c, "SizePrintStr", "Integer",
                [](const Variant& s, const ClassInfo*, const std::string&) { return Variant(checkRowOf(s).SizePrintStr); },
                [](const Variant& s, const ClassInfo*, const std::string&, const Variant&) { checkRowOf(s); });
        }
        if (ClassInfo* c = u.addClass("TcsKKMCheckRows", "TObject")) {
            u.addConstructor(c, "constructor Create", [](const Variant&, const ClassInfo*, const std::string&, Args&) {
                return qx::script::ownedObject(std::make_unique<TcsKKMCheckRows>(), "TcsKKMCheckRows");
            });
            u.addMethod(c, "function  Add : TcsKKMCheckRow",
                        [](const Variant& s, const ClassInfo*, const std::string&, Args&) {
                            // Lends the pointer of the new row, so property writes by the script
                            // change the row inside the list, with no need to assign it back.
                            return qx::script::hostObject(&checkRowsOf(s).Add(), "TcsKKMCheckRow");
                        });
            u.addMethod(c, "procedure Clear", [](const Variant& s, const ClassInfo*, const std::string&, Args&) {
                checkRowsOf(s).Clear();
                return Variant();
            });
            u.addMethod(c, "procedure Delete(Index: Integer)",
                        [](const Variant& s, const ClassInfo*, const std::string&, Args& a) {
                            if (!checkRowsOf(s).Delete(intArg(a.at(0))))
                                qx::script::raiseError("Индекс списка вне границ", "EListError");
                            return Variant();
                        });
            u.addProperty(c, "Count", "Integer", [](const Variant& s, const ClassInfo*, const std::string&) {
                return Variant(checkRowsOf(s).Count());
            });
            u.addIndexProperty(
                c, "Rows", "Integer", "TcsKKMCheckRow",
                [](const Variant& s, const ClassInfo*, const std::string& name, Args& a) {
                    TcsKKMCheckRows& rows = checkRowsOf(s);
                    const int index = intArg(a.at(0));
                    // One handler serves both directions: a name ending in .SET marks a write,
                    // with the index in a[0] and the new row in a[1]; a read uses only the index.
                    if (name.ends_with(".SET")) {
                        auto* row = qx::script::objectAs<TcsKKMCheckRow>(a.at(1));
                        if (!row || !rows.SetRows(index, *row))
                            qx::script::raiseError("Индекс списка вне границ", "EListError");
                        return Variant();
                    }
                    TcsKKMCheckRow* row = rows.Rows(index);
                    if (!row) qx::script::raiseError("Индекс списка вне границ", "EListError");
                    return qx::script::hostObject(row, "TcsKKMCheckRow");
                });
        }
        // MainShop is looked up when a function is called, so registration works before a shop
        // exists and a call without one raises a script error.
        auto kkm = []() -> TShop_KKM& {
            if (!MainShop) qx::script::raiseError("Нет объекта торговли");
            return MainShop->Service<TShop_KKM>();
        };
        // PrintAnyCheck takes its arguments in another order than the script header: items 3 to 6
        // (PayList, AskChange, Department, RatesString) go last and in reverse, 6, 5, 4, 3, after
        // the subject. Swapping PayList and RatesString would still compile, since both are text.
        auto anyCheck = [kkm](Args& a, int Subject) {
            return Variant(kkm().PrintAnyCheck(a.at(0).toMoney(), qx::script::toText(a.at(1)), intArg(a.at(2)), Subject,
                                               qx::script::toText(a.at(6)), intArg(a.at(5)), qx::script::toBool(a.at(4)),
                                               qx::script::toText(a.at(3))));
        };
        u.addFunction(
            "function PrintAnyCheck(Summa: Currency; Prim: String; KindChek: Integer; PayList: String; AskChange: "
            "Boolean; Department: Integer; RatesString: String): Boolean;",
            [anyCheck](const Variant&, const ClassInfo*, const std::string&, Args& a) { return anyCheck(a, 0); }, "KKM",
            "Печать чека на ККМ (на общую сумму)");
        u.addFunction(
            "function PrintAnyCheckBySubject(Summa: Currency; Prim: String; KindChek: Integer; PayList: String; "
            "AskChange: Boolean; Department: Integer; RatesString: String;IdSubject : Integer): Boolean;",
            [anyCheck](const Variant&, const ClassInfo*, const std::string&, Args& a) {
                // IdSubject is the eighth script argument, so its index is 7; the function without
                // it passes 0.
                return anyCheck(a, intArg(a.at(7)));
            },
            "KKM", "Печать чека на ККМ (на общую сумму), по СХ");
        // The tail is reversed here too: after the subject come SummaDiscount (5), RatesString
        // (4), AskChange (3) and PayList (2).
        auto detail = [kkm](Args& a, int Subject) {
            return Variant(kkm().PrintAnyCheckWDetail(checkRowsOf(a.at(0)), intArg(a.at(1)), Subject,
                                                      a.at(5).toMoney(), qx::script::toText(a.at(4)),
                                                      qx::script::toBool(a.at(3)), qx::script::toText(a.at(2))));
        };
        u.addFunction(
            "function PrintAnyCheckWDetail(CheckRows : TcsKKMCheckRows; KindChek: Integer; PayList: String; AskChange: "
            "Boolean; RatesString : String; SummaDiscount : Currency): Boolean",
            [detail](const Variant&, const ClassInfo*, const std::string&, Args& a) { return detail(a, 0); }, "KKM",
            "Печать чека  на ККМ");
        u.addFunction(
            "function PrintAnyCheckWDetailBySubject(CheckRows : TcsKKMCheckRows; KindChek: Integer; PayList: String; "
            "AskChange: Boolean; RatesString : String; SummaDiscount : Currency;IdSubject : Integer): Boolean",
            [detail](const Variant&, const ClassInfo*, const std::string&, Args& a) {
                return detail(a, intArg(a.at(6)));
            },
            "KKM", "Печать чека  на ККМ, по СХ");
    }
};

} // namespace

void RegisterCheckRowsScriptClasses() {
    // The module's constructor does all the registering, so making the module for a unit is enough
    // to fill it.
    qx::script::registerModuleClass("TcsKKMCheckRows",
                                    [](qx::script::Unit& u) { return std::make_unique<CheckRowsScriptModule>(u); });
}
