// The card as card scripts see it: names read and names written.

#include "userfields/csControlsFromBase.h"
#include "userfields/UserFieldFrames.h"
#include "userfields/CardDesignHook.h"
#include "userfields/GoodsPickerHook.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/CardPageControl.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "ui/base/csPanelFewCodeFromList.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csMaskEdit.h"
#include "ui/base/csPanelEditMemo.h"
#include "ui/base/csURLEdit.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qx::ui;
using ScriptValue = ::Variant;

namespace {

// Text shorter than the prefix is compared as it is and comes out unequal, because substr from
// position 0 cuts the length to what there is and does not throw.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Tells the user and returns without throwing. A reading caller then leaves Value unset, so
// GetScriptValue still asks OnGetValue, and a writing caller goes on to the script's next name.
void propertyMissing(const std::string& W, const Control& C) {
    ShowWarning("Свойство <" + W + "> не найдено у <" + C.name() + "> (ClassName=" + C.className() + ")");
}

// The separator stands between items and not after the last one: {"a", "b"} gives "a;b", and an
// empty list gives an empty text. splitItems reads the same form back when a script writes
// ITEMS.TEXT.
std::string joinItems(const std::vector<std::string>& Items) {
    std::string t;
    for (size_t i = 0; i < Items.size(); ++i) t += (i ? ";" : "") + Items[i];
    return t;
}
// Empty items in the middle are kept, an empty one at the end is not: "a;;b;" gives "a", "" and
// "b". The remainder after the last semicolon is added after the loop, and only if it holds
// something, so an empty text gives no items at all.
std::vector<std::string> splitItems(const std::string& Text) {
    std::vector<std::string> items;
    std::string cur;
    for (char c : Text) {
        if (c == ';') {
            items.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) items.push_back(cur);
    return items;
}

// The reference kind an analytic record's picker offers (its filter
// "Id_Type=N"); -1 for a picker of anything else.
int analyticKindOf(const TcsPanelCode& P) {
    // Table name and filter are both compared in upper case. For the filter "Id_Type=12 AND X=1"
    // the mark is found at 0, the number is read from the 8 characters further on, and atoi stops
    // at the blank: 12. The mark has to be written without a blank before the equals sign,
    // otherwise the answer is -1.
    if (UpperCaseRus(P.TableName) != "COMMONSPR") return -1;
    const std::string f = UpperCaseRus(P.FilterText());
    const size_t at = f.find("ID_TYPE=");
    if (at == std::string::npos) return -1;
    return std::atoi(f.c_str() + at + 8);
}

// Decides for reading and for writing whether a control's own text answers to TEXT. The match is
// on the exact class name, so a new edit class has to be added to this list before scripts can
// reach its text this way.
bool isTextClass(const Control& c) {
    static const char* const classes[] = {"TComboBox", "TqxCombobox", "TcsMaskEdit", "TcsTextEdit", "TLabel",
                                          "TcsDateTimeEdit", "TEditDate", "TEdit", "TcsURLEditor", "TcsEdit"};
    for (const char* n : classes)
        if (c.className() == n) return true;
    return false;
}

// The page number and property of a FORM.PAGE name.
void pagePart(const std::string& Name, int& Page, std::string& Property) {
    // "FORM.PAGE2.CAPTION" loses its beginning and leaves "2.CAPTION": the dot is at 1, so Page
    // becomes 2 and Property "CAPTION". Without a dot the whole rest is taken as the number and
    // Property stays empty.
    std::string rest = ReplaceSubStr("FORM.PAGE", UpperCaseRus(Name), "");
    const size_t dot = rest.find('.');
    Page = 0;
    try {
        // stoi throws when there are no digits or the number is too large. Page was set to 0
        // beforehand and keeps it, and both callers refuse 0 because their pages count from 1.
        Page = std::stoi(rest.substr(0, dot));
    } catch (...) {
        // A name without a page number stands on page 0.
    }
    Property = dot == std::string::npos ? std::string() : Trim(rest.substr(dot + 1));
}

} // namespace

// Looks a name up in a fixed order: the script's own variables, formula values, report variables,
// the card and its form, the screen, and last the property of a control. The first source that
// knows the name ends the search. N is compared with upper-case words as it stands, so it is
// expected in upper case. Some names act when read: SETFOCUS moves the focus or the page,
// MAKEEMPTY clears a picture.
void TcsControlsFromBase::GetScriptValue(const std::string& N, ScriptValue& Value) {
    // Tells whether the search below has put anything into Value; it is asked once the search is
    // over.
    auto answer = [&]() -> bool { return !Value.isEmpty(); };
    // The search is a lambda called on the spot, so that each return in it leaves the search alone
    // and the question to OnGetValue at the end of the method is still reached.
    [&] {
        // A variable the script has assigned comes first. Assignments reach the controls later, in
        // ApplyScriptValues, so without this a script would read back the old value of a property
        // it has just set.
        if (Interpreter.Variables.Exists(N)) {
            Value = Interpreter.Variables.Get(N);
            return;
        }
        if (FormulaValues.Has(N)) {
            // A text value may stand in quotes, and one is taken off at each end: 'abc' gives abc.
            // Emptiness is tested again before the second step because a value of a single quote
            // is already empty after the first, and back() on an empty string is undefined.
            std::string v = FormulaValues.Value(N);
            if (!v.empty() && v.front() == '\'') v.erase(0, 1);
            if (!v.empty() && v.back() == '\'') v.pop_back();
            Value = ScriptValue(v);
            return;
        }
        // The name is looked up among the report variables without its three leading characters.
        // One that is not there reads as Null.
        if (startsWith(N, "FR.")) {
            Value = ReportVariables().Exists(N.substr(3)) ? ReportVariables().Get(N.substr(3)) : ScriptValue::null();
            return;
        }
        if (N == "FORM.ISFILTR") {
            Value = ScriptValue(FilterMode ? 1 : 0);
            return;
        }
        if (N == "IDRECORD" || N == "FORM.IDRECORD") {
            Value = ScriptValue(RecordId);
            return;
        }
        // Needs a host form; without one the name goes on to the branches below. With one, this
        // branch ends the search even for a word it does not know, and Value is then left for
        // OnGetValue to fill.
        if (startsWith(N, "FORM.") && HostForm) {
            if (N == "FORM.LEFT") Value = ScriptValue(HostForm->left());
            else if (N == "FORM.TOP") Value = ScriptValue(HostForm->top());
            else if (N == "FORM.HEIGHT") Value = ScriptValue(HostForm->height());
            else if (N == "FORM.WIDTH") Value = ScriptValue(HostForm->width());
            else if (N == "FORM.ISNEWRECORD") Value = ScriptValue(IsNewRecord ? 1 : 0);
            else if (N == "FORM.IDRECORDCOPYFROM") Value = ScriptValue(CopySourceId);
            else if (N == "FORM.ISVIEW") Value = ScriptValue(ViewOnly ? 1 : 0);
            else if (N == "FORM.ISPACKETINPUT") Value = ScriptValue(PacketInputMode);
            else if (N == "FORM.CAPTION") Value = ScriptValue(HostForm->caption());
            else if (startsWith(N, "FORM.PAGE")) {
                // Null is put in before the checks, so a refused page number or an unknown page
                // property leaves Null behind after the warning.
                Value = ScriptValue::null();
                int page = 0;
                std::string property;
                pagePart(N, page, property);
                if (!PageControl) {
                    ShowWarning("Для формы не определены страницы");
                    return;
                }
                // The number has to fit both the card's own page count and the pages the control
                // really has, because it becomes an index just below: page 1 is pages()[0]. With
                // three pages, 0 and 4 are both refused.
                if (page < 1 || page > PageCount || page > PageControl->pageCount()) {
                    ShowWarning("Номер страницы " + std::to_string(page) + " не допустим. (Свойство: " + N + ")");
                    return;
                }
                TabSheet* sheet = PageControl->pages()[size_t(page - 1)];
                // SETFOCUS is a command in the form of a reading: it turns to the page and hands
                // the script the result of setActivePage.
                if (property == "CAPTION") Value = ScriptValue(sheet->caption());
                else if (property == "TABVISIBLE") Value = ScriptValue(sheet->tabVisible());
                else if (property == "SETFOCUS") Value = ScriptValue(PageControl->setActivePage(sheet));
            }
            return;
        }
        if (startsWith(N, "SCREEN.")) {
            if (N == "SCREEN.HEIGHT") Value = ScriptValue(app().screen().height);
            else if (N == "SCREEN.WIDTH") Value = ScriptValue(app().screen().width);
            return;
        }
        if (startsWith(N, "FORM.ALLCOMPONENTS.") || startsWith(N, "FORM.ALLLABELS.")) {
            ShowWarning(std::string("Свойство <") + (startsWith(N, "FORM.ALLLABELS.") ? "FORM.ALLLABELS" : "FORM.ALLCOMPONENTS") +
                        "> используется только для записи");
            return;
        }
        // A property name needs something before its first dot. A plain word such as "SUM", or a
        // name that begins with a dot, ends the search here with Value unset and is left to
        // OnGetValue.
        const size_t dot = N.find('.');
        if (dot == std::string::npos || dot == 0) return;
        const std::string name = N.substr(0, dot);
        // The host's controls go before the card's fields when both have the name.
        // ApplyScriptValues looks in the same order, so a property is read from the control it was
        // written to.
        Control* c = HostControls.ControlOf(name);
        if (!c) c = FieldControls.ControlOf(name);
        if (!c) return;
        // The split is at the first dot and the dot stays in prop: "E_SUM.LABEL.LEFT" gives the
        // name "E_SUM" and the property ".LABEL.LEFT". The substr(1) and substr(7) calls further
        // down count on that leading dot.
        const std::string prop = N.substr(dot);  // ".VISIBLE"
        // Each cast gives null when the control is of another kind. The branches below test these
        // pointers to choose between an answer and a warning that the property is missing.
        auto* combo = dynamic_cast<ComboBox*>(c);
        auto* number = dynamic_cast<TEditNumber*>(c);
        auto* panel = dynamic_cast<TcsPanelCode*>(c);
        // Place and size are asked of any control. A picker is a panel around its code edit, so
        // ENABLED is asked of the panel's own Enabled(), and TABSTOP of the code edit when there
        // is one.
        if (prop == ".LEFT") Value = ScriptValue(c->left());
        else if (prop == ".TOP") Value = ScriptValue(c->top());
        else if (prop == ".WIDTH") Value = ScriptValue(c->width());
        else if (prop == ".HEIGHT") Value = ScriptValue(c->height());
        else if (prop == ".ENABLED") Value = ScriptValue(panel ? panel->Enabled() : c->enabled());
        else if (prop == ".VISIBLE") Value = ScriptValue(c->visible());
        else if (prop == ".TABSTOP") Value = ScriptValue(panel && panel->CodeEdit() ? panel->CodeEdit()->tabStop() : c->tabStop());
        else if (prop == ".TABORDER") Value = ScriptValue(c->tabOrder());
        else if (prop == ".SETFOCUS") {
            // Reading this property tries to give the control the focus and answers whether that
            // worked, so a script can go on to another control when it gets false.
            bool done = false;
            Form* host = c->form();
            if (c->enabled() && c->visible() && host && host != c && !host->visible()) {
                // An activation runs before its card is shown: the card keeps
                // the choice and the control takes the focus as the card shows.
                bool seen = c->canHaveFocus() && c->enabledChain();
                // A control inside a hidden panel cannot be seen even if its own visible flag is
                // set, so every parent is checked up to the form, and the walk stops at the first
                // hidden one. The form itself is left out: it is hidden at this moment in any
                // case, since the card is not shown yet.
                for (const Control* p = c->parent(); seen && p && p != host; p = p->parent()) seen = p->visible();
                // When the control would not be seen, setActiveControl is not called at all, and
                // the form keeps the active control it had.
                done = seen && host->setActiveControl(c);
            } else if (c->enabled() && c->visible()) try {
                    // done is set after the call, so if setFocus throws it is still false and the
                    // script learns that the focus was not taken.
                    c->setFocus();
                    done = true;
                } catch (...) {
                    // A control that cannot take the focus is passed over for the next one.
                }
            Value = ScriptValue(done);
        } else if (prop == ".ITEMINDEX") {
            // Both the cast and the class name have to fit: a list derived from ComboBox that
            // reports another class name gets the warning instead of its index.
            if (combo && (c->className() == "TComboBox" || c->className() == "TqxCombobox")) Value = ScriptValue(combo->itemIndex());
            else propertyMissing("ItemIndex", *c);
        } else if (prop == ".ITEMS.COUNT") {
            if (combo) Value = ScriptValue(int(combo->items().size()));
            else propertyMissing("ITEMS.COUNT", *c);
        } else if (prop == ".ITEMS.TEXT") {
            // The items come as one text with semicolons between them, the form in which the
            // writing side takes ITEMS.TEXT.
            if (combo) Value = ScriptValue(joinItems(combo->items()));
            else propertyMissing("ITEMS.TEXT", *c);
        } else if (prop == ".TEXT") {
            // The order matters for composed controls. Plain edits give their own text, a memo
            // panel that of its inner memo, and a picker what stands in its code edit. A control
            // that is none of these and no set of records gets the warning.
            if (isTextClass(*c)) Value = ScriptValue(c->text());
            else if (auto* m = dynamic_cast<TcsPanelEditMemo*>(c); m && m->Memo) Value = ScriptValue(m->Memo->text());
            else if (panel && panel->CodeEdit()) Value = ScriptValue(panel->CodeEdit()->text());
            else if (auto* few = dynamic_cast<TcsPanelFewCode*>(c)) {
                // A set's text: the names of the chosen records.
                try {
                    Value = ScriptValue(GetNameFromCommaString(few->GetIdList(), few->DatabaseName, few->TableName,
                                                               few->GetFieldId(), few->FieldName(), ", "));
                } catch (const std::exception&) {
                    // A failed lookup of the names is logged and read as an empty text, so the
                    // script runs on instead of stopping at a display value.
                    LogSwallowedError("the names of a set");
                    Value = ScriptValue(std::string());
                }
            } else propertyMissing("TEXT", *c);
        } else if (prop == ".DECIMALCOUNT") {
            if (number) Value = ScriptValue(number->DecimalCount());
            else propertyMissing("DecimalCount", *c);
        } else if (prop == ".LETMINUS") {
            if (number) Value = ScriptValue(number->LetMinus());
            else propertyMissing("LetMinus", *c);
        } else if (prop == ".VALUE") {
            if (number) Value = ScriptValue(number->GetValue());
            else propertyMissing("Value", *c);
        } else if (prop == ".CAPTION") {
            if (dynamic_cast<Button*>(c) || dynamic_cast<Label*>(c)) Value = ScriptValue(c->caption());
            else propertyMissing("CAPTION", *c);
        } else if (prop == ".MAXLENGTH") {
            if (auto* e = dynamic_cast<Edit*>(c)) Value = ScriptValue(e->maxLength());
            else propertyMissing("MaxLength", *c);
        } else if (prop == ".ID") {
            // A picker may hold a negative id when nothing is chosen; scripts see 0 for it, so -1
            // reads as 0. In a filter, a control that is no picker gives no warning here, and
            // OnGetValue may still supply the value.
            if (panel) Value = ScriptValue(std::max(0, panel->IdValue()));
            else if (!FilterMode) propertyMissing("ID", *c);
        } else if (prop == ".CODE" || prop == ".CODETEXT") {
            // The text in the code edit goes first, since that is what stands on the screen;
            // CodeText answers for a panel without an edit. CODE and CODETEXT read alike and
            // differ only in the word used in the warning.
            if (panel) Value = ScriptValue(panel->CodeEdit() ? panel->CodeEdit()->text() : panel->CodeText());
            else propertyMissing(prop == ".CODE" ? "Code" : "CODETEXT", *c);
        } else if (prop == ".FILTERTEXT") {
            // The two special grids are tested before TcsListIdGrid because their script filter is
            // kept in AddFilterText and not in FilterText. ApplyScriptValues tests them in the
            // same order, so a filter is read back from the member it was written to.
            if (panel) Value = ScriptValue(panel->FilterText());
            else if (auto* few = dynamic_cast<TcsPanelFewCode*>(c)) Value = ScriptValue(few->FilterText());
            else if (auto* g = dynamic_cast<TShopAnyTableListIdGrid*>(c)) Value = ScriptValue(g->AddFilterText);
            else if (auto* g2 = dynamic_cast<TShopCommonSprListIdGrid*>(c)) Value = ScriptValue(g2->AddFilterText);
            else if (auto* g3 = dynamic_cast<TcsListIdGrid*>(c)) Value = ScriptValue(g3->FilterText);
            else propertyMissing("FilterText", *c);
        } else if (prop == ".KEYVALUE") {
            if (auto* l = dynamic_cast<LookupComboBox*>(c)) Value = l->keyValue();
            else propertyMissing("KeyValue", *c);
        } else if (prop == ".LISTID") {
            if (auto* few = dynamic_cast<TcsPanelFewCode*>(c)) Value = ScriptValue(few->GetIdList());
            else if (auto* g = dynamic_cast<TcsListIdGrid*>(c)) Value = ScriptValue(g->GetListId());
            else propertyMissing("ListId", *c);
        } else if (prop == ".IDTYPESPR") {
            // A reference grid knows its kind itself. For a picker the kind is taken out of its
            // filter, so "Id_Type=7" reads as 7; a picker over any other table gives -1 there and
            // falls through to the warning.
            if (auto* g = dynamic_cast<TShopCommonSprListIdGrid*>(c)) Value = ScriptValue(g->IdTypeSpr());
            else if (panel && analyticKindOf(*panel) >= 0) Value = ScriptValue(analyticKindOf(*panel));
            else propertyMissing("IdTypeSpr", *c);
        } else if (prop == ".DATE" || prop == ".DATETIME") {
            if (auto* d = dynamic_cast<TcsDateTimeEdit*>(c)) {
                // An empty edit reads as the empty date, day 0 (30.12.1899),
                // the value that empties it when written: scripts compare
                // dates with a threshold ("d1 > StrToDate('01.01.1901')") and
                // count with them, which a Null would turn into an error.
                Value = d->TextDate();
                if (Value.isNull() || Value.isUnassigned()) Value = ScriptValue(TDateTime(0));
            } else propertyMissing("DATE", *c);
        } else if (prop == ".EDITMASK") {
            if (auto* m = dynamic_cast<TcsMaskEdit*>(c)) Value = ScriptValue(m->editMask());
            else propertyMissing("EDITMASK", *c);
        } else if (prop == ".PASSWORDCHAR") {
            // The character is held as one code point and handed to the script as UTF-8 text; an
            // edit without one reads as an empty text. The last else belongs to the cast, because
            // the inner test already has an else of its own.
            if (auto* m = dynamic_cast<TcsMaskEdit*>(c))
                if (m->passwordChar()) {
                    std::string t;
                    appendUtf8(t, m->passwordChar());
                    Value = ScriptValue(t);
                } else {
                    Value = ScriptValue(std::string());
                }
            else propertyMissing("PASSWORDCHAR", *c);
        } else if (prop == ".CHECKED") {
            // layoutControlName calls a field of type 9 chb_ in the card and BB_ in the filter. A
            // BB_ control is a list whose item 1 stands for checked, so item 0 and an empty choice
            // both read as false.
            if (auto* cb = dynamic_cast<CheckBox*>(c)) Value = ScriptValue(cb->checked());
            else if (combo && startsWith(UpperCaseRus(c->name()), "BB_")) Value = ScriptValue(combo->itemIndex() == 1);
            else propertyMissing("Checked", *c);
        } else if (startsWith(prop, ".DATASET.")) {
            qx::db::DataSet* data = nullptr;
            // With an id above 0 the record chosen is read. Without one the picker's RecordQuery
            // is taken, and when that is absent or not open, GetSelectedRecord is asked after all,
            // so that there are fields to look in.
            if (panel) data = panel->IdValue() > 0 ? panel->GetSelectedRecord() : panel->RecordQuery();
            // Nothing chosen yet: the fields of the empty record read as
            // empty values of their type, so that a script comparing them
            // just finds no match.
            const bool noRecord = panel && panel->IdValue() <= 0;
            if (noRecord && (!data || !data->active())) data = panel->GetSelectedRecord();
            // The two steps above leave data null for a control that is no picker, and the warning
            // is given here before anything tries to use it.
            if (!panel) {
                propertyMissing("DataSet", *c);
            } else if (startsWith(prop, ".DATASET.FIELDEXISTS.")) {
                // This form has to be tested before the general one: ".DATASET.FIELDEXISTS.CODE"
                // also begins with ".DATASET.", and would otherwise be looked up as a field called
                // "FIELDEXISTS.CODE". A data set that is absent or not open answers false without
                // a warning, so a script can ask first and read afterwards.
                const std::string field = Trim(prop.substr(std::string(".DATASET.FIELDEXISTS.").size()));
                Value = ScriptValue(data && data->active() && data->findField(field) != nullptr);
            } else {
                const std::string field = Trim(prop.substr(std::string(".DATASET.").size()));
                qx::db::Field* f = data && data->active() ? data->findField(field) : nullptr;
                // The order of the cases carries the meaning. With nothing chosen and no row, a
                // numeric field gives 0 and another kind an empty text. That is decided before
                // isNull, so that the script does not get a Null there. A chosen record's Null
                // stays Null, and texts lose the blanks at their end.
                if (!f) ShowWarning("Поле <" + N + "> не найдено");
                else if (noRecord && data->isEmpty())
                    Value = qx::db::isNumericType(f->type()) ? ScriptValue(0) : ScriptValue(std::string());
                else if (f->isNull()) Value = ScriptValue::null();
                // Numbers and dates keep their kind: a script counts and compares with them.
                else if (qx::db::isNumericType(f->type())) Value = ScriptValue(f->asFloat());
                else if (qx::db::isDateType(f->type())) Value = ScriptValue(f->asDateTime());
                else Value = ScriptValue(TrimRight(f->value().asString()));
            }
        } else if (prop == ".FILENAME" || prop == ".MAKEEMPTY" || startsWith(prop, ".THUMB")) {
            auto* m = dynamic_cast<TcsPanelEditMemo*>(c);
            // A picture belongs to a memo panel that has a viewer. Any other control leaves v
            // null, and the FILENAME and THUMB names then end in a warning.
            TcsFrameImageViewer* v = m ? m->Viewer : nullptr;
            if (prop == ".MAKEEMPTY") {
                if (!m) propertyMissing("MAKEEMPTY", *c);
                else if (!v) Value = ScriptValue(0);
                else {
                    // Reading MAKEEMPTY does the clearing. The answer is 1 when no picture is left
                    // and 0 when one still stands; a memo panel without a viewer also answers 0.
                    v->ToolButtonClearClick();
                    Value = ScriptValue(v->HasPicture() ? 0 : 1);
                }
            } else if (!v) propertyMissing(prop.substr(1), *c);
            else if (prop == ".FILENAME") Value = ScriptValue(v->FileName());
            else if (prop == ".THUMBMAKE") Value = ScriptValue(v->ThumbMake);
            else if (prop == ".THUMBHEIGHT") Value = ScriptValue(v->ThumbHeight);
            else if (prop == ".THUMBWIDTH") Value = ScriptValue(v->ThumbWidth);
            else if (prop == ".THUMBINTERPOLATE") Value = ScriptValue(int(v->ThumbInterpolate));
            else if (prop == ".THUMBFILENAME") Value = ScriptValue(v->ThumbFileName);
            else propertyMissing(prop.substr(1), *c);
        } else if (auto* f = dynamic_cast<TcsUserFieldFrame*>(c); f && prop.size() > 1) {
            ::qx::ui::Variant v;
            // A frame's text stays text and any other value is handed on as a whole number. A
            // property the frame does not know leaves Value unset. The hooks below are not asked
            // about a frame, because this branch has already taken the name.
            if (f->GetScriptProperty(prop.substr(1), v))
                Value = v.isText() ? ScriptValue(v.asString()) : ScriptValue(int(v.asIntOr()));
        } else if (const auto& detail = UserFieldDetailHooks(); detail.GetProperty && detail.GetProperty(*c, prop.substr(1), Value)) {
        } else if (const auto& goods = UserFieldGoodsHooks(); goods.GetProperty && goods.GetProperty(*c, prop.substr(1), Value)) {
        } else if (prop == ".IDTYPE") {
            propertyMissing("IdType", *c);
        } else if (prop == ".CLEARDATA" || prop == ".REFRESH") {
            ShowWarning("Метод <Refresh> не найден у <" + c->name() + "> (ClassName=" + c->className() + ")");
        } else if (startsWith(prop, ".LABEL.")) {
            Control* label = nullptr;
            // The caption belonging to a field is called "L_" plus the field's control name. It is
            // sought first beside the control, under the same owner, and then among the host's
            // controls. A missing label ends the search without a warning.
            if (Component* owner = c->owner())
                label = dynamic_cast<Label*>(owner->findComponent("L_" + name));
            if (!label) label = dynamic_cast<Label*>(HostControls.ControlOf("L_" + name));
            if (!label) return;
            // ".LABEL." is 7 characters long, so ".LABEL.WIDTH" leaves "WIDTH".
            const std::string lp = prop.substr(7);
            if (lp == "LEFT") Value = ScriptValue(label->left());
            else if (lp == "TOP") Value = ScriptValue(label->top());
            else if (lp == "WIDTH") Value = ScriptValue(label->width());
            else if (lp == "HEIGHT") Value = ScriptValue(label->height());
            else if (lp == "CAPTION") Value = ScriptValue(label->caption());
            else if (lp == "VISIBLE") Value = ScriptValue(label->visible());
            else if (lp == "AUTOSIZE") Value = ScriptValue(static_cast<Label*>(label)->autoSize());
        }
    }();
    // The last resort for whatever the search left open: an unknown name, a property with no
    // value, and also a name for which a warning was already shown.
    if (!answer() && OnGetValue) OnGetValue(N, Value);
}

// Carries what a script has assigned over to the card. The script's variables are gone through one
// by one, and the beginning of the name decides the target: report variables, all components at
// once, the note panel, the form, a whole field, or one property of a control. Names that fit
// nothing pass without effect on the card, but OnSetValue is told of them too.
void TcsControlsFromBase::ApplyScriptValues() {
    ApplyingScriptValues = true;
    // The flag is lowered by a destructor, so it also falls when the method is left by an
    // exception. OnSetValue is called outside the try below and could cause one; a flag left
    // standing would keep later changes marked as coming from a script.
    struct Off {
        bool& flag;
        ~Off() { flag = false; }
    } off{ApplyingScriptValues};
    // A value set here only queues the field's change script; the caller
    // works the queue off once the script's values are all applied.
    auto queueChange = [&](Control* c) {
        // The control is sought by its address among the card's fields. A host control that is no
        // field has no entry here, so setting it queues nothing, and the return after the first
        // match keeps one setting from queuing twice.
        for (const TFieldList::Entry& e : FieldControls.Entries())
            if (e.Control == c) {
                FieldValueChanged(c);
                return;
            }
    };
    // A picker switched to another reference goes first, so that a record
    // the script chooses in it is looked up there.
    std::vector<std::string> names = Interpreter.Variables.Names();
    // The suffix is 10 characters long, and the test for more than 10 asks for a control name
    // before it. The partition is stable: "P_X.IDTYPESPR" moves ahead of "P_X.ID", while the
    // remaining names keep the order in which the interpreter lists them.
    std::stable_partition(names.begin(), names.end(), [](const std::string& Name) {
        const std::string u = UpperCaseRus(Name);
        return u.size() > 10 && u.compare(u.size() - 10, 10, ".IDTYPESPR") == 0;
    });
    for (const std::string& raw : names) {
        const std::string N = UpperCaseRus(raw);
        // The value is fetched under the name as the interpreter holds it; the upper-case copy
        // serves for the comparisons below.
        const ScriptValue V = Interpreter.Variables.Get(raw);
        try {
            if (startsWith(N, "FR.")) {
                ReportVariables().Set(N.substr(3), V);
            } else if (startsWith(N, "FORM.ALLCOMPONENTS.") || startsWith(N, "FORM.ALLLABELS.")) {
                const bool labels = startsWith(N, "FORM.ALLLABELS.");
                // The cut is the length of the prefix: 15 characters for "FORM.ALLLABELS." and 19
                // for "FORM.ALLCOMPONENTS.". This branch has to stand before the general "FORM."
                // one, which would take these names too.
                const std::string prop = N.substr(labels ? 15 : 19);
                if (FieldsParent)
                    for (Component* comp : FieldsParent->components()) {
                        auto* c = dynamic_cast<Control*>(comp);
                        if (!c) continue;
                        const bool isLabel = dynamic_cast<Label*>(c) != nullptr;
                        // Labels and other controls are kept strictly apart: hiding ALLCOMPONENTS
                        // leaves the labels showing until ALLLABELS is set as well.
                        if (labels != isLabel) continue;
                        // The frame of the pages stays: the tabs remain usable.
                        if (!labels && (dynamic_cast<Panel*>(c) || dynamic_cast<TabSheet*>(c) ||
                                        dynamic_cast<ScrollBox*>(c) || dynamic_cast<qx::ui::PageControl*>(c)) &&
                            !dynamic_cast<TcsPanelEditMemo*>(c) && !dynamic_cast<TcsPanelCode*>(c))
                            continue;
                        // Past the test above, labels also says that this control is a Label,
                        // which is what the cast for AUTOSIZE relies on. A value that cannot be
                        // read as a yes or no counts as false, and one that is no number as 0.
                        if (prop == "VISIBLE") c->setVisible(V.asBoolOr(false));
                        else if (prop == "ENABLED" && !labels) c->setEnabled(V.asBoolOr(false));
                        else if (prop == "TABSTOP" && !labels) c->setTabStop(V.asBoolOr(false));
                        else if (prop == "AUTOSIZE" && labels) static_cast<Label*>(c)->setAutoSize(V.asBoolOr(false));
                        else if (prop == "LEFT") c->setLeft(int(V.asIntOr(0)));
                        else if (prop == "TOP") c->setTop(int(V.asIntOr(0)));
                        else if (prop == "WIDTH") c->setWidth(int(V.asIntOr(0)));
                        else if (prop == "HEIGHT") c->setHeight(int(V.asIntOr(0)));
                    }
            } else if (startsWith(N, "FORM.PNLDOCNOTE.")) {
                // The host's note panel; its text is its first child label.
                if (Control* note = HostControls.ControlOf("FORM.PNLDOCNOTE")) {
                    const std::string prop = N.substr(16);
                    // A panel without children, or whose first child is no label, leaves text
                    // null. Its place and visibility can still be set, and the caption, font and
                    // background names are then passed over.
                    Label* text = !note->children().empty() ? dynamic_cast<Label*>(note->children().front()) : nullptr;
                    if (prop == "VISIBLE") note->setVisible(V.asBoolOr(false));
                    else if (prop == "LEFT") note->setLeft(int(V.asIntOr(0)));
                    else if (prop == "TOP") note->setTop(int(V.asIntOr(0)));
                    else if (prop == "WIDTH") note->setWidth(int(V.asIntOr(0)));
                    else if (prop == "HEIGHT") note->setHeight(int(V.asIntOr(0)));
                    else if (text && prop == "CAPTION") text->setCaption(V.toString());
                    else if (text && prop == "FONT.SIZE") {
                        // The font is copied, changed in one point and set back as a whole, so
                        // that its other features stay as they were. FONT.COLOR goes the same way.
                        Font f = text->font();
                        f.size = int(V.asIntOr(0));
                        text->setFont(f);
                    } else if (text && prop == "FONT.COLOR") {
                        Font f = text->font();
                        f.color = Color(uint32_t(V.asIntOr(0)));
                        text->setFont(f);
                    } else if (text && prop == "BACKGROUND.COLOR") text->setColor(Color(uint32_t(V.asIntOr(0))));
                }
            } else if (startsWith(N, "FORM.")) {
                if (HostForm) {
                    if (N == "FORM.LEFT") HostForm->setLeft(int(V.toInt()));
                    else if (N == "FORM.TOP") HostForm->setTop(int(V.toInt()));
                    else if (N == "FORM.HEIGHT") HostForm->setHeight(int(V.toInt()));
                    else if (N == "FORM.WIDTH") HostForm->setWidth(int(V.toInt()));
                    else if (N == "FORM.CAPTION") HostForm->setCaption(V.toString());
                    else if (startsWith(N, "FORM.PAGE")) {
                        int page = 0;
                        std::string property;
                        pagePart(N, page, property);
                        // The same bounds as in GetScriptValue, and for the same reason: the
                        // number becomes an index after subtracting 1. Here VISIBLE is accepted
                        // beside TABVISIBLE.
                        if (!PageControl) ShowWarning("Для формы не определены страницы");
                        else if (page < 1 || page > PageCount || page > PageControl->pageCount())
                            ShowWarning("Номер страницы " + std::to_string(page) + " не допустим. (Свойство: " + N + ")");
                        else if (property == "CAPTION") PageControl->pages()[size_t(page - 1)]->setCaption(V.toString());
                        else if (property == "TABVISIBLE" || property == "VISIBLE")
                            PageControl->pages()[size_t(page - 1)]->setTabVisible(V.toBool());
                    }
                }
            } else if (N.find('.') == std::string::npos || N.find('.') == 0) {
                // A name without a dot means the field's value as a whole and is sought only among
                // the card's fields. An ordinary working variable of the script finds no control,
                // and nothing on the card changes.
                Control* c = FieldControls.ControlOf(N);
                if (c) {
                    const std::string cls = c->className();
                    // The value is turned into whatever the kind of control holds. Edits take the
                    // text as it is. A number loses its blanks first, so "1 250" becomes 1250. A
                    // picker takes the value as a record id, a check box as yes or no, and a date
                    // edit parses the text by its own kind.
                    if (cls == "TcsMaskEdit" || cls == "TcsTextEdit" || cls == "TEdit" || cls == "TcsEdit" ||
                        cls == "TcsURLEditor" || cls == "TEditDate")
                        c->setText(V.toString());
                    else if (auto* m = dynamic_cast<TcsPanelEditMemo*>(c); m && m->Memo) m->Memo->setText(V.toString());
                    else if (auto* n = dynamic_cast<TEditNumber*>(c)) n->SetValue(ScriptValue(ReplaceSubStr(" ", V.toString(), "")).asDouble());
                    else if (auto* b = dynamic_cast<TqxCombobox*>(c)) {
                        const std::string t = V.toString();
                        int found = -1;
                        // The loop runs to the end, so of several equal items the last one is
                        // chosen.
                        for (size_t i = 0; i < b->items().size(); ++i)
                            if (b->items()[i] == t) found = int(i);
                        if (found < 0) {
                            try {
                                size_t used = 0;
                                const int i = std::stoi(t, &used);
                                // A text that matches no item may still be an index, if it is a
                                // number through and through and within the list: with three items
                                // "2" picks the last one, while "2x" (one character used of two)
                                // and "3" pick nothing. The text goes first, so in a list of "10"
                                // and "1" the value "1" picks the item of that name, which happens
                                // to be index 1 too.
                                if (used == t.size() && i >= 0 && i < int(b->items().size())) found = i;
                            } catch (...) {
                                // An index that is no number finds no item.
                            }
                        }
                        // When neither text nor index fits, the choice made before stays.
                        if (found >= 0) b->setItemIndex(found);
                    } else if (auto* p = dynamic_cast<TcsPanelCode*>(c)) p->SetIdValue(int(V.toInt()));
                    else if (auto* cb = dynamic_cast<CheckBox*>(c)) cb->setChecked(V.toBool());
                    else if (auto* d = dynamic_cast<DateTimeEdit*>(c)) d->setValue(DateTimeEdit::parse(V.toString(), d->kind()));
                    queueChange(c);
                }
            } else {
                const size_t dot = N.find('.');
                const std::string name = N.substr(0, dot);
                const std::string prop = N.substr(dot);
                Control* c = HostControls.ControlOf(name);
                // Only the host can lock a control against scripts, by the mark "R" beside it. The
                // mark is read before the card's own fields are tried, so a control found among
                // those counts as writable.
                const bool readOnly = c && HostControls.Value(name) == "R";
                if (!c) c = FieldControls.ControlOf(name);
                if (c) {
                    auto refuse = [&]() {
                        // One exception to the lock: the text of N_SF may be written when the card
                        // has a field of that name as well.
                        const bool nsf = name == "N_SF" && prop == ".TEXT" && FieldControls.Has("N_SF");
                        // False means go ahead. For a locked control the warning is shown here and
                        // true returned, so the callers simply skip their work and need no message
                        // of their own.
                        if (!readOnly || nsf) return false;
                        ShowWarning("Значение компонента <" + c->name() + "> запрещено к изменению. Свойство <" + N +
                                    "> только для чтения.");
                        return true;
                    };
                    auto* combo = dynamic_cast<ComboBox*>(c);
                    auto* number = dynamic_cast<TEditNumber*>(c);
                    auto* panel = dynamic_cast<TcsPanelCode*>(c);
                    auto* frame = dynamic_cast<TcsUserFieldFrame*>(c);
                    auto* memo = dynamic_cast<TcsPanelEditMemo*>(c);
                    TcsFrameImageViewer* viewer = memo ? memo->Viewer : nullptr;
                    const auto& detail = UserFieldDetailHooks();
                    const auto& goods = UserFieldGoodsHooks();
                    // The detail hook is asked before the built-in properties, and the goods hook
                    // soon after. Once one of them takes a property, the chain ends there. Neither
                    // is offered VISIBLE, which works alike for each control, and the goods hook
                    // is not offered ID and CODE either, so those reach the picker branches with
                    // their lock check.
                    if (prop != ".VISIBLE" && detail.SetProperty && detail.SetProperty(*c, prop.substr(1), V)) {
                        // A detail panel took it (its read-only switch, its packet input).
                    } else if (prop == ".IDTYPESPR" && readOnly && refuse()) {
                        // A read-only host picker keeps its reference kind.
                    } else if (prop != ".VISIBLE" && prop != ".ID" && prop != ".CODE" && goods.SetProperty &&
                               goods.SetProperty(*c, prop.substr(1), V)) {
                        // A goods picker took it (what its list shows).
                    } else if (prop == ".VISIBLE") c->setVisible(V.toBool());
                    else if (frame && prop == ".IDPROPERTYSET") {
                        if (!refuse()) {
                            frame->SetScriptProperty("IDPROPERTYSET", ::qx::ui::Variant(int(V.toInt())));
                            queueChange(c);
                        }
                    } else if (prop == ".MEDIAFILESPATH") {
                        // The conditions run from left to right: the lock is asked about only for
                        // a frame, and the change is queued only if the frame accepted the path.
                        if (frame && !refuse() && frame->SetScriptProperty("MEDIAFILESPATH", ScriptValue(V.toString())))
                            queueChange(c);
                    } else if (prop == ".FILENAME") {
                        // Only a file inside the picture folder is read.
                        if (viewer && !refuse()) {
                            // This name is the picture's file name and hides the control's name
                            // inside the block.
                            const std::string name = V.toString();
                            if (Trim(name).empty()) {
                                // A blank name means no picture: both the image and the remembered
                                // file name are emptied, and the field's change is queued as for a
                                // new picture.
                                viewer->ToolButtonClearClick();
                                viewer->SetFileName("");
                                queueChange(c);
                            } else if (std::optional<std::string> file = PictureFile(name)) {
                                // The picture is loaded from the path PictureFile found, but the
                                // name remembered is the one the script gave. It is set after
                                // loading, so that it stands whatever LoadFromFile does with the
                                // name. A name for which no file is found changes nothing.
                                viewer->LoadFromFile(*file);
                                viewer->SetFileName(name);
                                queueChange(c);
                            }
                        }
                    } else if (startsWith(prop, ".THUMB")) {
                        // These are settings for the small picture and not the field's value, so
                        // no change script is queued for them.
                        if (!viewer) propertyMissing(prop.substr(1), *c);
                        else if (prop == ".THUMBFILENAME") viewer->ThumbFileName = V.toString();
                        else if (prop == ".THUMBHEIGHT") viewer->ThumbHeight = int(V.asIntOr(0));
                        else if (prop == ".THUMBWIDTH") viewer->ThumbWidth = int(V.asIntOr(0));
                        else if (prop == ".THUMBMAKE") viewer->ThumbMake = V.asBoolOr(false);
                        else if (prop == ".THUMBINTERPOLATE") viewer->ThumbInterpolate = TThumbInterpolate(int(V.asIntOr(0)));
                    } else if (prop == ".LOOKUPITEMS.TEXT") {
                        if (c->className() == "TcsMaskEdit" || c->className() == "TcsTextEdit")
                            static_cast<Edit*>(c)->setLookupItems(splitItems(V.toString()));
                        else propertyMissing("LookupItems.Text", *c);
                    } else if (prop == ".ENABLED") {
                        // A picker is switched through its own SetEnabled, the counterpart of the
                        // Enabled() that GetScriptValue reads.
                        if (panel) panel->SetEnabled(V.toBool());
                        else c->setEnabled(V.toBool());
                    } else if (prop == ".TOP") c->setTop(int(V.asIntOr(0)));
                    else if (prop == ".LEFT") c->setLeft(int(V.asIntOr(0)));
                    else if (prop == ".WIDTH") c->setWidth(int(V.asIntOr(0)));
                    else if (prop == ".HEIGHT") c->setHeight(int(V.asIntOr(0)));
                    else if (prop == ".TABSTOP") {
                        // Within a picker the Tab key stops at the code edit, so the mark is set
                        // there; a panel without one takes it itself.
                        if (panel && panel->CodeEdit()) panel->CodeEdit()->setTabStop(V.toBool());
                        else c->setTabStop(V.toBool());
                    } else if (prop == ".TABORDER") c->setTabOrder(int(V.asIntOr(0)));
                    else if (prop == ".ITEMINDEX") {
                        // The pattern for values that can be locked: refuse() shows its warning
                        // and the rest is skipped. Otherwise the value is set and the field's
                        // change queued, or the missing property is reported.
                        if (!refuse()) {
                            if (combo) {
                                combo->setItemIndex(int(V.toInt()));
                                queueChange(c);
                            } else propertyMissing("ItemIndex", *c);
                        }
                    } else if (prop == ".ITEMS.TEXT") {
                        if (combo) {
                            combo->setItems(splitItems(V.toString()));
                            queueChange(c);
                        } else propertyMissing("Items.Text", *c);
                    } else if (prop == ".TEXT") {
                        if (!refuse()) {
                            if (combo) {
                                int found = -1;
                                for (size_t i = 0; i < combo->items().size(); ++i)
                                    if (combo->items()[i] == V.toString()) found = int(i);
                                // Unlike an assignment to the bare field name, a text that matches
                                // no item sets -1 and so empties the choice, and it is not tried
                                // as an index either.
                                combo->setItemIndex(found);
                                queueChange(c);
                            } else if (auto* d = dynamic_cast<DateTimeEdit*>(c)) {
                                // The text is parsed by the edit's own kind. This case stands
                                // before the text classes, whose list holds date edits too; there
                                // the text would be set without being parsed.
                                d->setValue(DateTimeEdit::parse(V.toString(), d->kind()));
                                queueChange(c);
                            } else if (isTextClass(*c)) {
                                c->setText(V.toString());
                                queueChange(c);
                            } else if (auto* m = dynamic_cast<TcsPanelEditMemo*>(c); m && m->Memo) {
                                m->Memo->setText(V.toString());
                                queueChange(c);
                            } else propertyMissing("Text", *c);
                        }
                    } else if (prop == ".CAPTION") {
                        if (dynamic_cast<Button*>(c) || dynamic_cast<Panel*>(c)) c->setCaption(V.toString());
                        else propertyMissing("Caption", *c);
                    } else if (prop == ".VALUE") {
                        if (!refuse()) {
                            if (number) {
                                number->SetValue(V.asDouble());
                                queueChange(c);
                            } else propertyMissing("Value", *c);
                        }
                    } else if (prop == ".DECIMALCOUNT") {
                        if (!refuse()) {
                            if (number) number->SetDecimalCount(int(V.toInt()));
                            else propertyMissing("DecimalCount", *c);
                        }
                    } else if (prop == ".LETMINUS") {
                        if (!refuse()) {
                            if (number) number->SetLetMinus(V.toBool());
                            else propertyMissing("LetMinus", *c);
                        }
                    } else if (prop == ".MAXLENGTH") {
                        if (!refuse()) {
                            // A number edit has a length setter of its own and is therefore tested
                            // before the general Edit.
                            if (number) number->SetMaxLength(int(V.toInt()));
                            else if (auto* e = dynamic_cast<Edit*>(c)) e->setMaxLength(int(V.toInt()));
                            else propertyMissing("MaxLength", *c);
                        }
                    } else if (prop == ".ID") {
                        if (!refuse()) {
                            if (panel) {
                                panel->SetIdValue(int(V.toInt()));
                                queueChange(c);
                            } else propertyMissing("ID", *c);
                        }
                    } else if (prop == ".CODE") {
                        if (!refuse()) {
                            if (panel) {
                                panel->SetCodeText(V.toString());
                                queueChange(c);
                            } else propertyMissing("Code", *c);
                        }
                    } else if (prop == ".CHECKED") {
                        if (!refuse()) {
                            if (auto* cb = dynamic_cast<CheckBox*>(c)) {
                                cb->setChecked(V.toBool());
                                queueChange(c);
                            } else if (combo && startsWith(UpperCaseRus(c->name()), "BB_")) {
                                // The counterpart of reading CHECKED from a BB_ list: true chooses
                                // item 1 and anything else item 0, so a script cannot bring back
                                // the empty choice through this property.
                                combo->setItemIndex(V.asBoolOr(false) ? 1 : 0);
                                queueChange(c);
                            } else propertyMissing("Checked", *c);
                        }
                    } else if (prop == ".EDITMASK") {
                        if (!refuse()) {
                            if (auto* m = dynamic_cast<TcsMaskEdit*>(c)) m->setEditMask(V.toString());
                            else propertyMissing("EditMask", *c);
                        }
                    } else if (prop == ".PASSWORDCHAR") {
                        if (!refuse()) {
                            if (auto* m = dynamic_cast<TcsMaskEdit*>(c)) {
                                // Only the first code point counts: "*#" sets the star. An empty
                                // text leaves the present character in place.
                                const std::u32string t = toCodePoints(V.toString());
                                if (!t.empty()) m->setPasswordChar(t.front());
                            } else propertyMissing("PASSWORDCHAR", *c);
                        }
                    } else if (prop == ".DATE" || prop == ".DATETIME") {
                        if (!refuse()) {
                            if (auto* d = dynamic_cast<TcsDateTimeEdit*>(c)) {
                                // An empty date (also 30.12.1899) empties the edit.
                                const TDateTime* day = V.asDate();
                                // Four values count as empty: one never assigned, the date with
                                // day number 0, a blank text and the number 0. Text and number are
                                // examined only when V holds no date. What is left goes to the
                                // edit unchanged.
                                const bool empty = V.isEmpty() || (day && day->Value == 0) ||
                                                   (!day && (V.isText() ? Trim(V.toString()).empty() : V.toFloat() == 0));
                                d->SetTextDate(empty ? ScriptValue::null() : V);
                                queueChange(c);
                            } else propertyMissing(prop == ".DATE" ? "DATE" : "DateTime", *c);
                        }
                    } else if (prop == ".IDTYPESPR" && panel && analyticKindOf(*panel) >= 0) {
                        // The picker of an analytic record switches to another
                        // reference; the record chosen stays.
                        const int chosen = panel->IdValue();
                        // The new kind is put into the filter before the queries are prepared, so
                        // they are prepared for the new reference. The id is then set again to
                        // have the record looked up there; an id of 0 or less means nothing was
                        // chosen, and nothing is restored.
                        panel->SetFilterText("Id_Type=" + std::to_string(int(V.asIntOr(0))));
                        panel->PrepareQueries();
                        if (chosen > 0) panel->SetIdValue(chosen);
                    } else if (prop == ".IDTYPE") {
                        // Only the analytic picker has an object of accounting.
                        propertyMissing("IdType", *c);
                    } else if (prop == ".DEFAULTORDER") {
                        if (panel) panel->DefaultOrder = V.toString();
                        else if (auto* few = dynamic_cast<TcsPanelFewCode*>(c)) few->DefaultOrder = V.toString();
                        else propertyMissing("DEFAULTORDER", *c);
                    } else if (prop == ".FILTERTEXT") {
                        if (!refuse()) {
                            if (panel && goods.SetExtraFilter && goods.SetExtraFilter(*panel, V.toString())) {
                                // The analytic picker keeps it beside its kind's filter.
                                panel->PrepareQueries();
                                // UserSetCode comes after the filter is in place and the queries
                                // are prepared, so the code standing in the panel meets the new
                                // filter. The case below keeps to the same order.
                                panel->UserSetCode();
                            } else if (panel) {
                                // Prepared first: a panel over a user table composes its
                                // filter from its definition there, which would drop the script's.
                                panel->PrepareQueries();
                                panel->SetFilterText(V.toString());
                                panel->UserSetCode();
                            } else if (auto* few = dynamic_cast<TcsPanelFewCode*>(c)) few->SetFilterText(V.toString());
                            else if (auto* g = dynamic_cast<TShopAnyTableListIdGrid*>(c)) g->AddFilterText = V.toString();
                            else if (auto* g2 = dynamic_cast<TShopCommonSprListIdGrid*>(c)) g2->AddFilterText = V.toString();
                            else if (auto* g3 = dynamic_cast<TcsListIdGrid*>(c)) g3->FilterText = V.toString();
                            else propertyMissing("FilterText", *c);
                        }
                    } else if (prop == ".KEYVALUE") {
                        if (!refuse()) {
                            if (auto* l = dynamic_cast<LookupComboBox*>(c)) {
                                l->setKeyValue(V);
                                queueChange(c);
                            } else propertyMissing("KeyValue", *c);
                        }
                    } else if (prop == ".LISTINDEX") {
                        if (auto* l = dynamic_cast<TcsPanelFewCodeFromList*>(c)) {
                            l->SetSelectedIndexes(V.toString());
                            queueChange(c);
                        } else propertyMissing("ListIndex", *c);
                    } else if (prop == ".LISTID") {
                        if (!refuse()) {
                            if (auto* few = dynamic_cast<TcsPanelFewCode*>(c)) {
                                few->SetIdList(V.toString());
                                queueChange(c);
                            } else if (auto* g = dynamic_cast<TcsListIdGrid*>(c)) {
                                g->SetListId(V.toString());
                                queueChange(c);
                            } else propertyMissing("ListId", *c);
                        }
                    } else if (prop == ".MAKEEMPTY") {
                        // A script clears a picture by reading this property in GetScriptValue, so
                        // an assignment to it is turned down even for a memo panel.
                        if (dynamic_cast<TcsPanelEditMemo*>(c)) ShowWarning("Свойство <MAKEEMPTY> только для чтения");
                        else propertyMissing("MAKEEMPTY", *c);
                    } else if (startsWith(prop, ".LABEL.")) {
                        Label* label = nullptr;
                        // The label is sought in the same two places as for reading. When there is
                        // none, the assignment passes without a message.
                        if (Component* owner = c->owner()) label = dynamic_cast<Label*>(owner->findComponent("L_" + name));
                        if (!label) label = dynamic_cast<Label*>(HostControls.ControlOf("L_" + name));
                        if (label) {
                            const std::string lp = prop.substr(7);
                            if (lp == "LEFT") label->setLeft(int(V.asIntOr(0)));
                            else if (lp == "TOP") label->setTop(int(V.asIntOr(0)));
                            else if (lp == "WIDTH") label->setWidth(int(V.asIntOr(0)));
                            else if (lp == "HEIGHT") label->setHeight(int(V.asIntOr(0)));
                            else if (lp == "CAPTION") label->setCaption(V.toString());
                            else if (lp == "VISIBLE") label->setVisible(V.toBool());
                            else if (lp == "AUTOSIZE") label->setAutoSize(V.toBool());
                        }
                    }
                    // A number shows its value anew under new decimals or sign rules.
                    if (number) number->SetValue(number->GetValue());
                }
            }
        } catch (...) {
            // A value that does not fit its name is passed over; the next one follows.
        }
        // Stands after the catch, so the host hears of each name and value, also when the card had
        // no use for it, refused it or failed to set it. The name is given in upper case.
        if (OnSetValue) OnSetValue(N, V);
    }
}

// Adds the card's own functions to the interpreter. Each call appends, so calling it twice would
// enter them all twice. The property functions hold a pointer to this object and may run only
// while it lives. Arguments are taken with at(), which throws when one is missing.
void TcsControlsFromBase::registerScriptFunctions() {
    // Works through GetScriptValue and so follows the same order of sources, including the names
    // that act when read. A name nobody knows gives back the variant as it was created, without a
    // value.
    Interpreter.Functions.push_back({"function GETPROPERTYVALUE(Name: String): Variant", [this](std::vector<ScriptValue>& A) {
        ScriptValue v;
        GetScriptValue(A.at(0).toString(), v);
        return v;
    }});
    // The value reaches the card with the script's other assignments.
    Interpreter.Functions.push_back({"function SETPROPERTYVALUE(Name: String; Value: Variant): Boolean",
                                     [this](std::vector<ScriptValue>& A) {
                                         // The answer true means that the assignment was noted,
                                         // not that a control took it: that happens in
                                         // ApplyScriptValues, where an unsuitable value is passed
                                         // over.
                                         Interpreter.Variables.Set(A.at(0).toString(), A.at(1));
                                         return ScriptValue(true);
                                     }});
    Interpreter.Functions.push_back(
        {"function SETARRAY(Name: String; Index: Integer; Value: Variant): Boolean", [this](std::vector<ScriptValue>& A) {
             // This one does not wait for the other assignments: the element is set at once. When
             // SetArrayProperty turns the name down, the script gets an error and not a false
             // result.
             if (!SetArrayProperty(A.at(0).toString(), int(A.at(1).toInt()), A.at(2).toString()))
                 throw std::runtime_error("Функция SETARRAY не определена для <" + A.at(0).toString() + ">");
             return ScriptValue(true);
         }});
    // The parts of a date, which the stored cards compare (a pay period lies within one month).
    const std::pair<const char*, int (*)(TDateTime)> dateParts[] = {
        {"YEAROF", [](TDateTime D) { return int(D.year()); }},
        {"MONTHOF", [](TDateTime D) { return int(D.month()); }},
        {"DAYOF", [](TDateTime D) { return int(D.day()); }}};
    for (const auto& [name, part] : dateParts) {
        // The function pointer is copied and captured by value, because the registered function
        // outlives dateParts, which is gone when this method returns.
        const auto of = part;
        Interpreter.Functions.push_back({std::string("function ") + name + "(Date: TDateTime): Integer",
                                         [of](std::vector<ScriptValue>& A) {
                                             // For 15.03.2024 YEAROF gives 2024, MONTHOF 3 and
                                             // DAYOF 15. The result is widened to 64 bits before
                                             // it becomes a script value.
                                             return ScriptValue(std::int64_t{of(VarToDateSafe(A.at(0)))});
                                         }});
    }
    for (const char* name : {"FR_PREVIEWREPORT", "FR_PREVIEWREPORTBYFILENAME", "FR_DESIGNREPORT"}) {
        // Each registered function keeps its own copy of the name, which it passes to the hook and
        // shows in its error.
        const std::string n = name;
        Interpreter.Functions.push_back(
            {"function " + n + "(P1: Variant = ''; P2: Variant = ''; P3: Variant = ''): Variant",
             [n](std::vector<ScriptValue>& A) {
                 // The hook is fetched at each call and not when the function is registered, so
                 // reports may be connected after the card was set up. Without a hook the script
                 // stops with an error that names the command. Parameters the script leaves out
                 // arrive as empty texts.
                 if (const TCardReportCommand& hook = CardReportCommandHook()) return hook(n, A);
                 throw std::runtime_error("Команда " + n + " недоступна: отчеты не подключены к программе");
             }});
    }
}

// The step that follows ApplyScriptValues: the changes queued there are worked off here, once all
// the values of the script are in place, so that a change script sees the finished card and not a
// half-filled one.
void TcsControlsFromBase::RunPendingChangeScripts() {
    RunPendingExecutes();
}
