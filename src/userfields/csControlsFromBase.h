#pragma once

// `TcsControlsFromBase`: the component that gives a card form the fields the
// administrator defined for its kind. The host hands over the definition rows
// of one kind and a container; the component builds a page control with one
// page per page number and, on each page, a column of caption labels and a
// column of edit controls, placed row by row or where the designer stored
// them. Every control and label is owned by the container and named by its
// kind's prefix and the field name ("E_", "N_", "D_", "B_", "BB_", "CHB_",
// "P_", "btn_", "L_"), so the container finds any of them by name.

#include "core/data/CommonUtilDataSet.h"
#include "core/data/csControlsFromBase.h"
#include "platform/ui/Component.h"
#include "platform/value/Keys.h"
#include "reports/csInterpretator.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::db {
class DataSet;
}
class TcsDesigner;

namespace qx::ui {
class CardPageControl;
class Control;
class Form;
class Panel;
class TabSheet;
} // namespace qx::ui

// One row of DefineSprFields as the card reads it.
struct TUserFieldDefinition {
    int Id = 0;
    std::string TableName;
    int IdTypeSpr = 0;
    std::string FieldName;
    std::string FieldNote;
    std::string FieldHint;
    int FieldType = 0;
    std::string FieldLength;
    int TypeLetter = 0;
    std::string FieldSpr;
    std::string ParentFieldSpr;
    std::string RelationFieldForParent;
    std::string ListValues;
    int IsFormula = 0;
    std::string DefaultValue;
    int IsVisible = 0;
    int ShowInReestr = 0;
    int Is_Always = 0;
    int Status = 0;
    int PageNumber = 0;
    std::string InterfaceValues;
    std::string OnChangeScript;
    std::string AdditionTableName;
    int IsVirtual = 0;
    int IsUnique = 0;
    int ShowInPI = 0;
    int Nomer = 0;
};

// A text field whose value is a secret (a cashier's register password):
// typed behind asterisks and stored enciphered with the enterprise's key.
// "SECRET=N" among its interface values marks it, N the most characters
// typed (the column holds the longer enciphered text).
bool IsSecretField(const TUserFieldDefinition& Field);
int SecretFieldTypedLength(const TUserFieldDefinition& Field);

// The definitions of one card kind (kind word and id of its definition row)
// in the order of Nomer.
std::vector<TUserFieldDefinition> ReadFieldDefinitions(std::string_view KindWord, int IdTypeSpr);

// The order a card draws its fields in: the definitions' own (Nomer), or
// for the filter layout the tab order stored for it (FILTR_NOMER).
std::vector<TUserFieldDefinition> FilterLayoutOrder(const std::vector<TUserFieldDefinition>& Definitions,
                                                    bool FilterLayout);

// What a number field's FieldLength allows: "-10.2" (or "-10,2") gives
// negative values, ten digits before the point and two after it.
struct TNumberFieldLength {
    bool Negative = false;
    int Digits = 0;
    int Decimals = 0;
};
TNumberFieldLength ParseNumberFieldLength(std::string_view FieldLength);

// Deletes the blank lines of a script from the last to the first; a text
// that is then exactly "begin" and "end" becomes empty (case counts).
void StripEmptyScript(std::vector<std::string>& Lines);

// The change script of a field as the card keeps it: empty for an empty
// begin-end block, without blank lines, and wrapped in "begin" ... "end"
// when it is not a block already.
std::vector<std::string> PrepareChangeScript(std::string_view Text);

// The variable lines of a formula as a plain formula takes them: values
// between single quotes lose those quotes, unless the formula is a block in
// braces, which reads them as quoted literals.
void UnquoteFormulaValues(std::string_view Formula, std::vector<std::string>& Variables);

// Where a compile error of a script lies, from the engine's "line/column"
// position: line 0 and column 1 when the position says nothing.
struct TScriptErrorPosition {
    int Line = 0;
    int Column = 1;
};
TScriptErrorPosition ScriptErrorPosition(std::string_view Position);
// Compiles a script text as a card's interpreter would run it, KnownNames
// being the plain names (fields) the card answers; nothing on success, else
// the error with its line (from 1) and column.
struct TScriptSyntaxError {
    std::string Message;
    TScriptErrorPosition Position;
};
std::optional<TScriptSyntaxError> CheckScriptSyntax(const std::vector<std::string>& Lines,
                                                   const std::vector<std::string>& KnownNames = {});
// Records the errors of a card script with its text in the action log, when
// text protocols are kept in the database; nothing otherwise.
void LogScriptErrors(std::string_view HostKind, int DefinitionId, const std::vector<std::string>& Script,
                     const std::vector<std::string>& Errors);

// Report commands that card scripts call (FR_PREVIEWREPORT,
// FR_PREVIEWREPORTBYFILENAME, FR_DESIGNREPORT): the report layer answers
// them when it installs itself here; without it the call is an error of the
// script that says so.
using TCardReportCommand = std::function<::Variant(const std::string& Name, std::vector<::Variant>& Args)>;
TCardReportCommand& CardReportCommandHook();

// A name=value list whose entries may carry a control; names compare
// without regard to case.
class TFieldList {
public:
    struct Entry {
        std::string Name;
        std::string Value;
        qx::ui::Control* Control = nullptr;
    };
    int IndexOf(std::string_view Name) const;
    bool Has(std::string_view Name) const { return IndexOf(Name) >= 0; }
    // Sets the entry of Name (appended when missing).
    void Set(std::string_view Name, std::string_view Value, qx::ui::Control* Control = nullptr);
    std::string Value(std::string_view Name) const;
    qx::ui::Control* ControlOf(std::string_view Name) const;
    const std::vector<Entry>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }
    bool Empty() const { return entries_.empty(); }

private:
    std::vector<Entry> entries_;
};

class TcsControlsFromBase : public qx::ui::Component {
public:
    explicit TcsControlsFromBase(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsControlsFromBase"; }

    bool Loading = false;
    TFieldList FieldControls;   // FieldName -> main control
    TFieldList HostControls;    // the host's own controls for scripts: "N" editable, "R" read-only
    TFieldList FormulaResults;
    TFieldList Formulas;
    TFieldList FormulaValues;
    TFieldList LinkValues;
    TFieldList ParentFilterFormulas;
    TFieldList ParentFilterFields;
    std::map<std::string, std::vector<std::string>> ChangeScripts;  // upper-case FieldName -> lines
    std::vector<std::string> ActivateScript, CheckErrorScript, WriteDataScript, ChangeFocusScript;
    TFieldList PendingExecutes;
    std::vector<std::string> KindInterfaceValues;  // PAGECOUNT, WIDTH, HEIGHT
    TFieldList FieldPages;       // upper-case FieldName -> page number, with the control
    TFieldList PageFirstFields;  // page number -> upper-case FieldName, with the control
    TFieldList PageRows;         // page number -> label rows used, with the page's field panel
    TFieldList LastValues;

    qx::ui::Control* FirstFocusControl = nullptr;
    qx::ui::Control* FieldsParent = nullptr;
    qx::ui::CardPageControl* PageControl = nullptr;
    int PageCount = 0;
    std::string HostKind;
    std::string DataTableName;
    int DefinitionId = 0;
    qx::ui::Form* HostForm = nullptr;
    int RecordId = 0;
    int CopySourceId = 0;
    bool IsNewRecord = false;
    bool ViewOnly = false;
    int PacketInputMode = 0;
    std::string PacketInputField;
    std::vector<std::string> PacketInputOptions;
    std::string LockedField;
    bool FilterMode = false;
    bool DesignMode = false;
    bool ApplyingScriptValues = false;
    bool PrefixedFieldNames = false;
    std::string FieldNamePrefix;
    bool LayoutChanged = false;
    // The folder that picture files named in records are read from and
    // written to; a name leading outside it is refused.
    std::string PictureFolder;
    // The card's own interpreter: its unknown names are the card's names.
    TcsInterpretator Interpreter;
    // The host's answer for a name the card does not know.
    std::function<void(const std::string& Name, ::Variant& Value)> OnGetValue;
    // Tells the host of every script variable applied to the card.
    std::function<void(const std::string& Name, const ::Variant& Value)> OnSetValue;

    // Builds the card into FieldsParent; Height gets the height the fields
    // need, FirstControl the first enabled field control (null for none).
    void DrawForm(const std::vector<TUserFieldDefinition>& Definitions, qx::ui::Control* Container, int& Height,
                  qx::ui::Control*& FirstControl);
    // Loads the kind's window values (PAGECOUNT, WIDTH, HEIGHT) and its four
    // event scripts from its definition row.
    void FillFormScripts(std::string_view KindWord, int Id);
    // Ctrl+F3 goes to the next visible page (wrapping); Enter on the host's
    // OK button opens the next visible page when there is one.
    void HandleFormKeyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    // SETARRAY of card scripts: "CONTROL.ITEMS" sets an item's text,
    // "CONTROL.ITEMSDISABLED" switches an item off or on, on a combo box
    // found among the fields or the host's controls (the host's wins). False
    // for anything else.
    bool SetArrayProperty(std::string_view Name, int Index, const std::string& Value);

    // Fills the controls from the record (and the addition tables of the
    // fields kept apart), or, with UseDefaults, from the fields' defaults.
    // Record may be null (a filter layout: nothing is read).
    void ReadData(const std::vector<TUserFieldDefinition>& Definitions, qx::db::DataSet* Record, bool UseDefaults,
                  qx::ui::Control* Container);
    // Fills the controls from NAME=value lines.
    void ReadValues(const std::vector<TUserFieldDefinition>& Definitions, qx::ui::Control* Container,
                    const std::vector<std::string>& Values);
    // Hides fields the user may not see and locks those the user may not
    // fill in (new record) or change (existing one), while rights on fields
    // are switched on.
    void ApplyFieldRights(const std::vector<TUserFieldDefinition>& Definitions, qx::ui::Control* Container,
                          bool NewRecord);
    // Tests required and unique fields; the first control that failed (its
    // page made active), or null.
    qx::ui::Control* CheckData(const std::vector<TUserFieldDefinition>& Definitions, std::string_view HostTable,
                               qx::ui::Control* Container, int RecordId);
    // The values of unique fields the last CheckData found free. Another
    // workstation may take one before the record is written: the writer
    // counts them again in its transaction, under a claim of each value.
    struct TUniqueValue {
        TUserFieldDefinition Field;
        qx::db::Value Value;
    };
    std::vector<TUniqueValue> CheckedUniqueValues;
    // How many other records (not RecordId) of the table hold the value of
    // the unique field, counted in the main connection's transaction.
    static int64_t UniqueValueOthers(std::string_view HostTable, const TUserFieldDefinition& d,
                                     const qx::db::Value& Value, int RecordId);
    // The card's text for a value another record holds.
    static std::string UniqueRefusal(const TUserFieldDefinition& d);
    // The fields' values as NAME=value lines. A cleared field gives an
    // empty value (the record's column is then cleared, never kept).
    void WriteData(const std::vector<TUserFieldDefinition>& Definitions, qx::ui::Control* Container,
                   bool PicturesOnly, bool SaveDetailPanels, TRecordStrings& Values);
    // Writes the values of the fields kept in addition tables, one row per
    // table and record, in the main connection's global transaction that
    // holds the record's own write (std::logic_error without one). Database
    // errors propagate, so the caller's rollback leaves nothing written.
    bool WriteAdditionTables(int RecordId, const std::vector<TUserFieldDefinition>& Definitions,
                             std::string_view HostTable, const TRecordStrings& Values);
    // The exchange file takes the addition-table rows of a record after the
    // record itself, once its write is committed (TShop::WriteRecordToFile).
    void WriteAdditionTablesToFile(int RecordId, const std::vector<TUserFieldDefinition>& Definitions,
                                   std::string_view HostTable, int FileArgument);
    // Writes the rows of the card's whole-page frames (characteristics) for
    // the record Id: WriteData does it for a record that has its id, the
    // host calls this once a new record got one.
    void SaveFrameValues(int Id);

    // What a card script reads under Name: FORM.* and SCREEN.* values,
    // page properties, a field's value, a control's property. Value stays
    // unassigned when nothing answers; refusals are warnings.
    void GetScriptValue(const std::string& Name, ::Variant& Value);
    // Applies the variables of the script that just ran to the card: card
    // properties, field values, control properties (refused with a warning
    // on a host control marked "R"), FR. report variables. Fields set here
    // queue their change scripts, run afterwards by RunPendingChangeScripts.
    void ApplyScriptValues();
    // Runs the change script of every field queued while script values
    // were applied, each once, and applies what those scripts set.
    void RunPendingChangeScripts();
    // How many change scripts ran (for the host's status and the tests).
    int ChangeScriptRuns = 0;

    // A field's value may have changed: its value is recorded for formulas,
    // scripts and dependent pickers, its change script runs once per real
    // change (only queued while a script's values are applied), and the
    // formula fields are computed again.
    void FieldValueChanged(qx::ui::Control* Control);
    // Leaving a field's control: its change, then the change-focus script.
    void FieldControlExit(qx::ui::Component* Sender);
    // The same for a text that is first made "First letter upper, rest lower".
    void CapitalizedFieldExit(qx::ui::Component* Sender);
    // Before a dependent picker opens its list: the list is narrowed to the
    // rows whose relation column equals the parent's value.
    void ParentFilterBeforePick(qx::ui::Component* Sender);
    // The condition ParentFilterBeforePick applies for a field, nothing when
    // the parent has no value (the picker keeps its filter) or an id link
    // holds no whole number (after a message). Text values are written as
    // literals whose quotes are doubled.
    std::optional<std::string> ParentFilterCondition(std::string_view FieldName);
    // The card's event scripts and the queue of field-change scripts.
    void ClearScriptVariables();
    void RunPendingExecutes();
    void RunActivateScript();
    void RunWriteDataScript();
    void RunChangeFocusScript(std::string_view ControlName);
    // The check script: the control it names as wrong (a host control wins),
    // its name and the message ("Ошибка при вводе данных" when blank).
    void RunCheckErrorScript(qx::ui::Control*& ErrorControl, std::string& ErrorName, std::string& Message);
    // Computes the formula fields from the current values; field values
    // reach expressions as typed values, never as expression text.
    void CalcFormulaFields();
    // The value of a field's formula F: "{...}" an expression, else a text
    // template; [NAME] is a field's current value, [FR.NAME] a report variable.
    std::string EvaluateFieldFormula(const std::string& F, const std::string& FieldName);
    std::function<void(TcsControlsFromBase& Sender)> OnCalcFormulaFields;
    // Switches one page between editable and read-only by its first field.
    void SetPageEditable(int Page, bool Editable);
    // Key-up of the card: to a memo panel on the active page.
    void HandleFormKeyUp(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    // The designer working on the card (design mode).
    TcsDesigner* Designer = nullptr;
    // Stores the places of the fields' controls and labels and the tab order
    // the designer left: the card's under its own names and Nomer, the filter
    // layout (FilterMode) under FILTR_ names and FILTR_NOMER, so that neither
    // changes the other; the field area's size goes to the kind's row (WIDTH
    // and HEIGHT, or FILTR_WIDTH and FILTR_HEIGHT).
    void SaveLayout(const std::vector<TUserFieldDefinition>& Definitions, qx::ui::Control* Container);
    // The end of a design run of the card: the controls return to their
    // handles' places and, closed with OK and confirmed, the layout is stored.
    // The question is titled by the caller after what is being laid out.
    void FinishDesign(bool Ok, const std::vector<TUserFieldDefinition>& Definitions, qx::ui::Control* Container,
                      std::string_view QuestionCaption = "Настройка полей");
    // Whether script errors are shown on screen besides the protocol.
    bool ShowScriptErrors = true;
    // Results of the last open script (ERRORMESSAGE) for the host.
    std::string ActivateErrorMessage;

    // The name of a field's control ("E_NAME", "CHB_ACTIVE", ...).
    std::string ControlName(const TUserFieldDefinition& Definition) const;
    // The record column that holds a field (prefixed names cut to 25 characters).
    std::string RecordFieldName(const TUserFieldDefinition& Definition) const;
    // The full name of a picture file named in a record, when it lies inside
    // PictureFolder; nothing (after a warning) when it leads outside.
    std::optional<std::string> PictureFile(std::string_view Name) const;

private:
    // After a build: each field panel as high as its rows, the host card as
    // wide as the widest row of its pages.
    void fitTheRows();
    void registerScriptFunctions();
    void passValuesToChangeHandler();
    // The handlers a field's control gets: exit, and its change-like event.
    void wireField(qx::ui::Control* C, int Type, int TypeLetter);
    // Design mode: the controls and labels are dragged on their field panel.
    void wireDesignDrag(qx::ui::Control& C);
    void wireDesignDrop(qx::ui::Control& Container);
    // Runs one event script: variables in, run, values applied (not for the
    // check script), errors shown and logged.
    void runEventScript(const std::vector<std::string>& Script, bool Apply,
                        const std::function<void()>& Before = {});
    void reportScriptErrors(const std::vector<std::string>& Script);
    // The filters the pickers were built with, kept under the dependent
    // narrowing so that it is added to them rather than replacing them.
    std::map<std::string, std::string> pickerBaseFilters_;
    // Upper-case field name -> FieldType, of the fields built.
    std::map<std::string, int> fieldTypes_;
    qx::ui::TabSheet* addPage(int Number);
    qx::ui::Panel* fieldPanel(int Page);
};
