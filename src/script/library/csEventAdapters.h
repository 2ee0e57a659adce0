#pragma once

// The program's event adapters: each stands between an event of a class of
// the program (with its own typed parameters) and a script procedure that
// receives variants, and takes the var values back after the call. An
// object whose event a script binds gets the adapter's typed handler: the
// form model's fields directly (a field's OnGetText, a tree's OnChange),
// other classes of the program through ScriptEventHost.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/data/Variant.h"
#include "core/script/Events.h"

namespace csScriptEvents {
// Sort request of a grid: the field clicked, the current query text, the rewritten text, permission.
using SortHandler = std::function<void(const Variant& Field, const std::string& OldSQL, std::string& ParseSQL, bool& AllowSort)>;
using GetTableNameHandler = std::function<void(const Variant& Sender, const Variant& DataSet, std::string& TableName)>;
using InsertRecordHandler = std::function<void(std::int64_t IdRecord)>;
using GetIconIndexHandler = std::function<void(const Variant& Sender, const Variant& Column, int& Index)>;
// Button: 0 first, 1 prior, 2 next, 3 last, 4 separator, 5 insert, 6 copy, 7 delete, 8 edit, 9 post,
// 10 cancel, 11 refresh, 12 filter, 13 filter off, 14 print, 15 preview, 16 full window, 17 exit.
using NavigatorClickHandler = std::function<void(const Variant& Sender, int Button)>;
// Shift: 1 Shift, 2 Alt, 4 Ctrl, 8 left, 16 right, 32 middle button, 64 double click.
using MouseWheelUpDownHandler = std::function<void(const Variant& Sender, int Shift, int X, int Y, bool& Handled)>;
using MouseWheelHandler = std::function<void(const Variant& Sender, int Shift, int WheelDelta, int X, int Y, bool& Handled)>;
using ColumnClickHandler = std::function<void(const Variant& Sender, const Variant& Column)>;
using CompareHandler = std::function<void(const Variant& Sender, const Variant& Item1, const Variant& Item2, int Data, int& Compare)>;
using SelectItemHandler = std::function<void(const Variant& Sender, const Variant& Item, bool Selected)>;
using ValidateHandler = std::function<void(const Variant& Sender, Variant& DisplayValue, std::string& ErrorText, bool& Error)>;
} // namespace csScriptEvents

#define QX_SCRIPT_ADAPTER(Name)                                                                            \
    class Name : public qx::script::EventAdapterClass {                                                    \
    public:                                                                                                \
        Name() : EventAdapterClass(#Name) {}                                                               \
        void bind(const Variant& object, const qx::script::EventInfo& event,                              \
                  std::shared_ptr<qx::script::EventBinding> binding) const override;                       \
        static std::shared_ptr<const qx::script::EventAdapterClass> instance() {                           \
            static auto a = std::make_shared<const Name>();                                                \
            return a;                                                                                      \
        }                                                                                                  \
    }

QX_SCRIPT_ADAPTER(TcsBDBGridSortEvent);
QX_SCRIPT_ADAPTER(TcsFieldGetTextEvent);
QX_SCRIPT_ADAPTER(TcsGetTableNameEvent);
QX_SCRIPT_ADAPTER(TcsfsInsertRecordEvent);
QX_SCRIPT_ADAPTER(TcsBDBGridGetIconIndexEvent);
QX_SCRIPT_ADAPTER(TcsBDNavigatorClickEvent);
QX_SCRIPT_ADAPTER(TcsfsMouseWheelUpDownEvent);
QX_SCRIPT_ADAPTER(TcsfsMouseWheelEvent);
QX_SCRIPT_ADAPTER(TcsLVColumnClickEvent);
QX_SCRIPT_ADAPTER(TcsLVCompareEvent);
QX_SCRIPT_ADAPTER(TcsLVSelectItemEvent);
QX_SCRIPT_ADAPTER(TqxGridColumnPropertiesValidate);
QX_SCRIPT_ADAPTER(TcsTreeViewChangeEvent);

#undef QX_SCRIPT_ADAPTER
