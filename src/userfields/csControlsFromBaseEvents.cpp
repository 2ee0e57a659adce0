// What the card does when its fields are edited: values recorded for
// formulas, scripts and dependent pickers, change scripts run once per real
// change, formula fields computed, the card's four event scripts, and the
// small services around scripts (syntax check, error protocol).

#include "userfields/csControlsFromBase.h"
#include "userfields/CardDesignHook.h"
#include "userfields/GoodsPickerHook.h"
#include "userfields/UserFieldFrames.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/SqlText.h"
#include "platform/os/NameValue.h"
#include "core/script/Expression.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/CardPageControl.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csMaskEdit.h"
#include "ui/base/csPanelEditMemo.h"
#include "ui/base/csPanelFewCodeFromList.h"
#include "ui/base/csURLEdit.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"
#include "core/data/AppExceptionHandler.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

using namespace qx::ui;

namespace {

// "FR.<name>" of a formula is the report variable of that name (null while
// there is none).
bool reportVariable(const std::string& UpperName, ::Variant& V) {
    if (!UpperName.starts_with("FR.")) return false;
    const std::string name = UpperName.substr(3);
    V = ReportVariables().Exists(name) ? ReportVariables().Get(name) : ::Variant::null();
    return true;
}

// The field a control belongs to: its name after the first "_".
std::string fieldOfControl(const Component* C) {
    if (!C) return {};
    const std::string& n = C->name();
    const size_t u = n.find('_');
    if (u == std::string::npos) return {};
    return UpperCaseRus(Trim(n.substr(u + 1)));
}

std::string unquoted(std::string v) {
    if (!v.empty() && v.front() == '\'') v.erase(0, 1);
    if (!v.empty() && v.back() == '\'') v.pop_back();
    return v;
}

// A text as an SQL literal: inside single quotes, its own quotes doubled,
// so that no value can end the literal early.
std::string textLiteral(std::string_view Text) {
    std::string out = "'";
    for (char c : Text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

bool braced(std::string_view F) { return F.size() >= 2 && F.front() == '{' && F.back() == '}'; }

std::string formulaNumberText(double V) {
    if (std::isfinite(V) && V == std::floor(V) && std::fabs(V) < 1e15) return std::to_string(static_cast<long long>(V));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", V);
    return buf;
}

// The typed value of a field as formulas see it: a quoted text is a text,
// an unquoted text that reads as a number is that number.
::Variant typedFieldValue(const std::string& Text) {
    if (Text.size() >= 2 && Text.front() == '\'' && Text.back() == '\'') return ::Variant(Text.substr(1, Text.size() - 2));
    const std::string t = Trim(Text);
    if (!t.empty()) {
        long long i = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
        if (ec == std::errc() && p == t.data() + t.size()) return ::Variant(static_cast<std::int64_t>(i));
        double d = 0;
        const std::string dotted = ReplaceSubStr(",", t, ".");
        auto [p2, ec2] = std::from_chars(dotted.data(), dotted.data() + dotted.size(), d);
        if (ec2 == std::errc() && p2 == dotted.data() + dotted.size()) return ::Variant(d);
    }
    return ::Variant(Text);
}

std::string resultText(const ::Variant& V) {
    if (V.isEmpty()) return {};
    if (const double* d = V.asFloat()) return formulaNumberText(*d);
    return V.toString();
}

// Bracketed names of a text: "[A] + [B]" gives A, B (upper case).
std::vector<std::string> bracketedNames(std::string_view Text) {
    std::vector<std::string> names;
    size_t i = 0;
    while ((i = Text.find('[', i)) != std::string_view::npos) {
        const size_t j = Text.find(']', i + 1);
        if (j == std::string_view::npos) break;
        names.push_back(UpperCaseRus(Trim(Text.substr(i + 1, j - i - 1))));
        i = j + 1;
    }
    return names;
}

} // namespace

// ---------------------------------------------------------------------------

void UnquoteFormulaValues(std::string_view Formula, std::vector<std::string>& Variables) {
    if (braced(Formula)) return;
    for (std::string& line : Variables) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (!nv.hasEquals) continue;
        const std::string v(nv.value);
        if (v.empty() || v.front() != '\'' || v.back() != '\'') continue;
        qx::os::setValueOfLine(line, v.size() >= 2 ? v.substr(1, v.size() - 2) : std::string());
    }
}

TScriptErrorPosition ScriptErrorPosition(std::string_view Position) {
    // "Line 5/12: text" as error lines give it, or the engine's "5:12".
    TScriptErrorPosition p;
    auto number = [](std::string_view s, int& v) {
        size_t a = 0;
        while (a < s.size() && !std::isdigit(static_cast<unsigned char>(s[a]))) ++a;
        return a < s.size() && std::from_chars(s.data() + a, s.data() + s.size(), v).ec == std::errc();
    };
    const size_t slash = Position.find('/');
    const size_t colon = Position.find(':');
    if (slash != std::string_view::npos) {
        int line = 0, column = 1;
        if (!number(Position.substr(0, slash), line)) return p;
        const std::string_view rest = Position.substr(slash + 1);
        if (!number(rest.substr(0, rest.find(':')), column)) return p;
        p.Line = line;
        p.Column = column;
    } else if (colon != std::string_view::npos) {
        int line = 0, column = 1;
        if (number(Position.substr(0, colon), line) && number(Position.substr(colon + 1), column)) {
            p.Line = line;
            p.Column = column;
        }
    }
    return p;
}

std::optional<TScriptSyntaxError> CheckScriptSyntax(const std::vector<std::string>& Lines,
                                                   const std::vector<std::string>& KnownNames) {
    TcsControlsFromBase card;
    card.Interpreter.IsVariableName = [&](const std::string& Name) {
        for (const std::string& k : KnownNames)
            if (UpperCaseRus(k) == UpperCaseRus(Name)) return true;
        return false;
    };
    TScriptSyntaxError e;
    e.Message = card.Interpreter.CheckSyntax(Lines, e.Position.Line, e.Position.Column);
    if (e.Message.empty()) return std::nullopt;
    return e;
}

void LogScriptErrors(std::string_view HostKind, int DefinitionId, const std::vector<std::string>& Script,
                     const std::vector<std::string>& Errors) {
    if (!MainShop || !MainShop->DoWriteTextProtokolToBase) return;
    const std::string stars = std::string(69, '*') + " ";
    std::vector<std::string> lines{"Ошибки: "};
    lines.insert(lines.end(), Errors.begin(), Errors.end());
    lines.push_back(stars);
    lines.push_back("Текст скрипта: ");
    lines.push_back(stars);
    lines.insert(lines.end(), Script.begin(), Script.end());
    std::string label = "(Дополнительные справочники. ID=";
    if (HostKind == "USERREPORT") label = "(Дизайнер отчетов. ID=";
    else if (HostKind == "LABEL") label = "(Номенклатурный справочник. ID=";
    else if (HostKind == "COMMONSPR") label = "(Аналитический справочник. ID=";
    else if (HostKind == "MAIN") label = "(Дополнительные поля документов. ID=";
    else if (HostKind == "LABELBYBATCH") label = "(Параллельная картотека. ID=";
    const TDateTime now = TDateTime::now();
    MainShop->WriteBaseAction(0, "Ошибки интерпретатора скрипта. " + label + std::to_string(DefinitionId) + ")", now,
                              now, &lines, 0);
}

TCardReportCommand& CardReportCommandHook() {
    static TCardReportCommand hook;
    return hook;
}

// ---------------------------------------------------------------------------

void TcsControlsFromBase::FieldValueChanged(Control* C) {
    const std::string F = fieldOfControl(C);
    if (F.empty()) return;
    bool known = true;
    std::string D;
    if (auto* p = dynamic_cast<TcsPanelCode*>(C)) {
        const bool byName = fieldTypes_.count(F) && fieldTypes_[F] == 2;
        const bool nameShown = p->NameEdit() && p->NameEdit()->visible();
        const std::string shown =
            !nameShown || !byName || p->IdValue() < 1 ? p->EditCodeText() : p->EditNameText();
        FormulaValues.Set(F, "'" + Trim(shown) + "'");
        LinkValues.Set(F, std::to_string(std::max(0, p->IdValue())));
        D = std::to_string(p->IdValue()) + "," + UpperCaseRus(Trim(p->EditCodeText()));
    } else if (auto* few = dynamic_cast<TcsPanelFewCode*>(C)) {
        FormulaValues.Set(F, "'" + (few->Edit() ? few->Edit()->text() : std::string()) + "'");
        D = few->GetIdList();
        LinkValues.Set(F, D);
    } else if (auto* list = dynamic_cast<TcsPanelFewCodeFromList*>(C)) {
        D = list->GetSelectedIndexes();
        FormulaValues.Set(F, "'" + D + "'");
        LinkValues.Set(F, D);
    } else if (auto* n = dynamic_cast<TEditNumber*>(C)) {
        const std::string v = formulaNumberText(n->GetValue());
        FormulaValues.Set(F, v);
        LinkValues.Set(F, v);
        D = Trim(n->text());
    } else if (auto* d = dynamic_cast<DateTimeEdit*>(C)) {
        D = Trim(d->text());
        FormulaValues.Set(F, d->value() ? D : std::string());
        LinkValues.Set(F, D);
    } else if (auto* e = dynamic_cast<TcsMaskEdit*>(C)) {
        D = Trim(e->text());
        FormulaValues.Set(F, "'" + D + "'");
        LinkValues.Set(F, "'" + D + "'");
    } else {
        known = false;
    }

    // A goods field that feeds packet input, on a card of its own: the chosen
    // item with its price, stock and bar code goes to the constants the
    // detail card reads.
    if (auto* p = dynamic_cast<TcsPanelCode*>(C);
        p && MainShop && PacketInputMode <= 0 && !PacketInputField.empty() && F == UpperCaseRus(PacketInputField)) {
        double cena = 0, koltek = 0;
        std::string barCode;
        const int id = std::max(0, p->IdValue());
        if (const auto& goods = UserFieldGoodsHooks(); goods.Values && goods.Values(*p, id, cena, koltek, barCode)) {
            MainShop->SetConst("PI_" + PacketInputField, ::Variant(id));
            MainShop->SetConst("PI_Cena", ::Variant(cena));
            MainShop->SetConst("PI_Koltek", ::Variant(koltek));
            MainShop->SetConst("PI_BARCODE", ::Variant(barCode));
        }
    }

    if (ApplyingScriptValues) {
        if (PendingExecutes.Value(F).empty()) PendingExecutes.Set(F, "EXECUTE");
        return;
    }
    bool changed = true;
    if (known) {
        changed = !(LastValues.Has(F) && LastValues.Value(F) == D);
        LastValues.Set(F, D);
        if (Loading) changed = true;
    }
    const auto script = ChangeScripts.find(F);
    if (changed && script != ChangeScripts.end()) {
        if (!script->second.empty()) {
            ClearScriptVariables();
            Interpreter.Errors.clear();
            Interpreter.RunScript(script->second);
            ++ChangeScriptRuns;
            ApplyScriptValues();
            reportScriptErrors(script->second);
        }
        if (PendingExecutes.Value(F) != "EXECUTING") RunPendingExecutes();
    }
    CalcFormulaFields();
}

void TcsControlsFromBase::FieldControlExit(Component* Sender) {
    PendingExecutes.Clear();
    const std::string F = fieldOfControl(Sender);
    if (F.empty()) return;
    FieldValueChanged(dynamic_cast<Control*>(Sender));
    RunChangeFocusScript(F);
}

void TcsControlsFromBase::CapitalizedFieldExit(Component* Sender) {
    if (auto* e = dynamic_cast<Edit*>(Sender)) e->setText(CapitalizeFirst(e->text()));
    FieldControlExit(Sender);
}

std::optional<std::string> TcsControlsFromBase::ParentFilterCondition(std::string_view FieldName) {
    const std::string formula = ParentFilterFormulas.Value(FieldName);
    const std::string column = Trim(ParentFilterFields.Value(FieldName));
    if (formula.empty() || column.empty()) return std::nullopt;
    if (!qx::db::isPlainIdentifier(column)) {
        ShowWarning("Поле связи <" + column + "> поля " + std::string(FieldName) + " не является именем колонки");
        return std::nullopt;
    }
    // Every field the formula names must have a value; else the picker
    // keeps its previous filter.
    std::vector<std::string> vars;
    for (const TFieldList::Entry& e : LinkValues.Entries()) vars.push_back(UpperCaseRus(e.Name) + "=" + e.Value);
    vars.push_back("ID=" + std::to_string(RecordId));
    UnquoteFormulaValues(formula, vars);
    auto valueOf = [&](const std::string& Name, std::string& Out) {
        for (const std::string& l : vars)
            if (qx::os::nameOf(l) == Name) {
                Out = qx::os::valueOf(l);
                return true;
            }
        return false;
    };
    for (const std::string& name : bracketedNames(formula)) {
        if (name.starts_with("FR.")) continue;
        std::string v;
        if (!valueOf(name, v) || Trim(v).empty()) return std::nullopt;
    }
    std::string value;
    bool idLink = false;
    if (braced(formula)) {
        qx::script::Resolver r;
        r.value = [&](const std::string& Name, ::Variant& V) {
            const std::string n = UpperCaseRus(Name);
            if (reportVariable(n, V)) return true;
            if (n == "ID") {
                V = ::Variant(RecordId);
                return true;
            }
            if (!LinkValues.Has(n)) return false;
            V = typedFieldValue(LinkValues.Value(n));
            return true;
        };
        try {
            value = resultText(qx::script::Expression::calculate(formula.substr(1, formula.size() - 2), r));
        } catch (const std::exception& e) {
            ShowWarning("Ошибка в формуле связи поля " + std::string(FieldName) + ": " + e.what());
            return std::nullopt;
        }
    } else {
        const std::vector<std::string> names = bracketedNames(formula);
        // One parent picker: its link value is the chosen record's id.
        if (names.size() == 1 && Trim(formula) == "[" + names.front() + "]") {
            Control* parent = FieldControls.ControlOf(names.front());
            idLink = dynamic_cast<TcsPanelCode*>(parent) != nullptr;
        }
        value = formula;
        for (const std::string& name : names) {
            std::string v;
            if (name.starts_with("FR.")) v = ReportVariables().Exists(name.substr(3)) ? ReportVariables().Get(name.substr(3)).toString() : "";
            else valueOf(name, v);
            const size_t at = UpperCaseRus(value).find("[" + name + "]");
            if (at != std::string::npos) value = value.substr(0, at) + v + value.substr(at + name.size() + 2);
        }
    }
    value = Trim(value);
    long long id = 0;
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), id);
    const bool whole = !value.empty() && ec == std::errc() && p == value.data() + value.size();
    if (idLink && !whole) {
        ShowWarning("Значение поля связи для " + std::string(FieldName) + " не является кодом записи: " + value);
        return std::nullopt;
    }
    if (whole) return column + "=" + std::to_string(id);
    return column + "=" + textLiteral(value);
}

void TcsControlsFromBase::ParentFilterBeforePick(Component* Sender) {
    const std::string& n = Sender ? Sender->name() : std::string();
    const size_t u = n.find('_');
    if (u == std::string::npos || u + 1 >= n.size()) return;
    const std::string F = n.substr(u + 1);
    const std::optional<std::string> condition = ParentFilterCondition(F);
    if (!condition) return;
    const std::string base = pickerBaseFilters_[UpperCaseRus(F)];
    const std::string filter = base.empty() ? *condition : "(" + base + ") AND " + *condition;
    // A user-defined table's panel keeps its definition's filter itself and
    // takes the narrowing as its extra filter.
    if (auto* p = dynamic_cast<TcsPanelCode*>(Sender);
        p && UserFieldAnyTablePanelHooks().SetFilter && UserFieldAnyTablePanelHooks().SetFilter(*p, *condition))
        return;
    // So does the analytic picker, beside its kind's filter.
    if (auto* p = dynamic_cast<TcsPanelCode*>(Sender);
        p && UserFieldGoodsHooks().SetExtraFilter && UserFieldGoodsHooks().SetExtraFilter(*p, *condition))
        return;
    if (auto* p = dynamic_cast<TcsPanelCode*>(Sender)) {
        p->SetFilterText(filter);
        p->PrepareQueries();
    } else if (auto* few = dynamic_cast<TcsPanelFewCode*>(Sender)) {
        few->SetFilterText(filter);
    } else if (auto* grid = dynamic_cast<TcsListIdGrid*>(Sender)) {
        grid->FilterText = filter;
    }
}

// ---------------------------------------------------------------------------

void TcsControlsFromBase::ClearScriptVariables() { Interpreter.Variables.Clear(); }

void TcsControlsFromBase::reportScriptErrors(const std::vector<std::string>& Script) {
    if (Interpreter.Errors.empty()) return;
    const bool show = MainShop ? MainShop->ShowInterpretateErrors : ShowScriptErrors;
    if (show && ShowScriptErrors) ShowInfoMemo(Interpreter.Errors, "Ошибки при выполнении скрипта");
    LogScriptErrors(HostKind, DefinitionId, Script, Interpreter.Errors);
}

void TcsControlsFromBase::runEventScript(const std::vector<std::string>& Script, bool Apply,
                                         const std::function<void()>& Before) {
    if (Script.empty()) return;
    const std::vector<std::string> lines = Script;
    Interpreter.Errors.clear();
    ClearScriptVariables();
    if (Before) Before();
    Interpreter.RunScript(lines);
    if (Apply) ApplyScriptValues();
}

void TcsControlsFromBase::RunPendingExecutes() {
    // Each field runs at most once per pass; a pass ends when no field is due.
    for (size_t guard = 0; guard < 1000; ++guard) {
        std::string field;
        for (const TFieldList::Entry& e : PendingExecutes.Entries())
            if (e.Value == "EXECUTE") {
                field = e.Name;
                break;
            }
        if (field.empty()) break;
        if (Control* c = FieldControls.ControlOf(field)) {
            PendingExecutes.Set(field, "EXECUTING");
            FieldValueChanged(c);
        }
        PendingExecutes.Set(field, "EXECUTED");
    }
    PendingExecutes.Clear();
}

void TcsControlsFromBase::RunActivateScript() {
    PendingExecutes.Clear();
    ActivateErrorMessage.clear();
    struct FocusScript {
        TcsControlsFromBase& card;
        ~FocusScript() {
            try {
                card.RunChangeFocusScript("");
            } catch (...) {
                LogSwallowedError("the script of a change of focus");
            }
        }
    } focus{*this};
    if (ActivateScript.empty()) return;
    // The refusal is the form's (Form.ErrorMessage) or, in older scripts, a plain ErrorMessage.
    runEventScript(ActivateScript, true, [&] {
        Interpreter.Variables.Set("ERRORMESSAGE", ::Variant(""));
        Interpreter.Variables.Set("FORM.ERRORMESSAGE", ::Variant(""));
    });
    ActivateErrorMessage = Trim(Interpreter.Variables.Get("FORM.ERRORMESSAGE").toString());
    if (ActivateErrorMessage.empty()) ActivateErrorMessage = Trim(Interpreter.Variables.Get("ERRORMESSAGE").toString());
    if (!ActivateErrorMessage.empty())
        ShowError("При выполнении <скрипта на загрузку формы> возникла ошибка: " + ActivateErrorMessage);
    reportScriptErrors(ActivateScript);
    RunPendingExecutes();
    PendingExecutes.Clear();
}

void TcsControlsFromBase::RunWriteDataScript() {
    if (WriteDataScript.empty()) return;
    runEventScript(WriteDataScript, true);
    reportScriptErrors(WriteDataScript);
}

void TcsControlsFromBase::RunChangeFocusScript(std::string_view ControlName) {
    if (ChangeFocusScript.empty()) return;
    const std::string name = UpperCaseRus(ControlName);
    runEventScript(ChangeFocusScript, true, [&] { Interpreter.Variables.Set("CURRENTCONTROL", ::Variant(name)); });
    reportScriptErrors(ChangeFocusScript);
    RunPendingExecutes();
    PendingExecutes.Clear();
}

void TcsControlsFromBase::RunCheckErrorScript(Control*& ErrorControl, std::string& ErrorName, std::string& Message) {
    ErrorControl = nullptr;
    ErrorName.clear();
    Message.clear();
    if (CheckErrorScript.empty()) return;
    runEventScript(CheckErrorScript, false);
    const std::string name = UpperCaseRus(Trim(Interpreter.Variables.Get("FORM.ERRORCONTROL").toString()));
    const std::string message = Trim(Interpreter.Variables.Get("FORM.ERRORCONTROLMESSAGE").toString());
    if (!name.empty()) {
        Control* c = HostControls.ControlOf(name);
        if (!c) c = FieldControls.ControlOf(name);
        if (c) {
            ErrorControl = c;
            ErrorName = name;
            Message = message.empty() ? "Ошибка при вводе данных" : message;
        }
    }
    reportScriptErrors(CheckErrorScript);
}

std::string TcsControlsFromBase::EvaluateFieldFormula(const std::string& F, const std::string& FieldName) {
    std::string R;
    if (braced(F)) {
        // The values are bound to the names; the expression text stays
        // the administrator's own.
        qx::script::Resolver r;
        r.value = [&](const std::string& Name, ::Variant& V) {
            const std::string n = UpperCaseRus(Name);
            if (reportVariable(n, V)) return true;
            if (!FormulaValues.Has(n)) return false;
            V = typedFieldValue(FormulaValues.Value(n));
            return true;
        };
        try {
            R = resultText(qx::script::Expression::calculate(F.substr(1, F.size() - 2), r));
        } catch (const std::exception& e) {
            WriteErrorLog("Формула поля " + FieldName + " (" + F + "): " + e.what());
            R.clear();
        }
    } else {
        // A text template: the values are written in as text, once.
        R = F;
        for (const std::string& name : bracketedNames(F)) {
            std::string v;
            if (name.starts_with("FR."))
                v = ReportVariables().Exists(name.substr(3)) ? ReportVariables().Get(name.substr(3)).toString() : "";
            else v = unquoted(FormulaValues.Value(name));
            std::string out;
            size_t from = 0;
            const std::string upperR = UpperCaseRus(R);
            const std::string key = "[" + name + "]";
            size_t at = upperR.find(key);
            if (at == std::string::npos) continue;
            out = R.substr(0, at) + v;
            from = at + key.size();
            R = out + R.substr(from);
        }
    }
    return R;
}

void TcsControlsFromBase::CalcFormulaFields() {
    for (const TFieldList::Entry& field : FieldControls.Entries()) {
        const std::string F = Formulas.Value(field.Name);
        if (F.empty()) continue;
        const std::string R = EvaluateFieldFormula(F, field.Name);
        FormulaResults.Set(field.Name, R);
        Control* c = field.Control;
        try {
            const std::string cls = c ? c->className() : std::string();
            if (cls == "TcsMaskEdit" || cls == "TcsTextEdit" || cls == "TEdit" || cls == "TcsEdit" ||
                cls == "TcsURLEditor") {
                auto* e = static_cast<Edit*>(c);
                // A maximum length of 0 sets no limit.
                const int L = e->maxLength();
                e->setText(L > 0 ? SubStr(R, 1, L) : R);
                FormulaValues.Set(field.Name, "'" + e->text() + "'");
            } else if (auto* n = dynamic_cast<TEditNumber*>(c); n && cls == n->className()) {
                n->SetValue(StrToFloatSafe(R));
                FormulaValues.Set(field.Name, formulaNumberText(n->GetValue()));
            }
        } catch (...) {
            LogSwallowedError("the value of the formula field " + field.Name);
        }
    }
    if (OnCalcFormulaFields) OnCalcFormulaFields(*this);
}

void TcsControlsFromBase::SetPageEditable(int Page, bool Editable) {
    const std::string key = std::to_string(Page);
    for (const TFieldList::Entry& e : FieldPages.Entries()) {
        if (e.Value != key || !e.Control) continue;
        if (auto* m = dynamic_cast<TcsPanelEditMemo*>(e.Control)) {
            if (m->ReadOnly() == Editable) m->SetReadOnly(!Editable);
        } else if (auto* g = dynamic_cast<TcsListIdGrid*>(e.Control)) {
            g->ListIdReadOnly = !Editable;
        } else if (auto* f = dynamic_cast<TcsUserFieldFrame*>(e.Control)) {
            f->SetEditable(Editable);
        } else if (const auto& detail = UserFieldDetailHooks().SetEditable; detail && detail(*e.Control, Editable)) {
            // The rows of a detail table stay in sight, read-only.
        } else if (Control* parent = e.Control->parent()) {
            if (parent->enabled() != Editable) parent->setEnabled(Editable);
        }
        return;
    }
}

void TcsControlsFromBase::HandleFormKeyUp(KeyCode& Key, ShiftState Shift) {
    if (!PageControl) return;
    try {
        TabSheet* page = PageControl->activePage();
        if (!page) return;
        const int n = PageControl->activePageIndex() + 1;
        Panel* panel = fieldPanel(n);
        if (!panel) return;
        const std::vector<Control*>& children = panel->children();
        if (children.size() >= 2)
            if (auto* m = dynamic_cast<TcsPanelEditMemo*>(children[1])) m->keyUp(Key, Shift);
    } catch (...) {
        LogSwallowedError("a key of a memo field");
    }
}
