#pragma once

// Characteristics: typed properties defined once (name, kind of value,
// group) and filled in for any record of any table. Their values live apart
// from the records, one row of PROPERTYVALUES per record and characteristic
// (one per ticked value for "several values of a list"), keyed by the host
// table's name and the record's Id.
//
// Kinds of value (PROPERTYDEFINES.KINDPROPERTY) and where a value is kept:
//   0 string VALUECHAR, 1 integer VALUEINT, 2 number VALUENUM, 3 date and
//   4 date and time VALUEDATE, 5 yes/no VALUEINT 1/0, 6 text DESCRIPTION,
//   7 list VALUEENUM, 8 several of a list one row per VALUEENUM, 9 list as
//   group VALUEENUM (-1 for a text that matches no value), 10 yes/no with a
//   string VALUEINT and VALUECHAR.

#include "core/data/ReadQuery.h"
#include "platform/ui/Containers.h"
#include "platform/ui/PropertyGrid.h"
#include "userfields/UserFieldFrames.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TShop;

// Creates the tables of characteristics where they are missing and writes
// the definitions of the six user-defined tables that edit them (groups,
// characteristics, list values, values, sets and set rows). Every DDL
// statement runs by itself: one that fails is reported and the next runs.
// With MakeTables the business object then makes the tables and columns the
// definitions describe (the reference-set installer does that once for all
// its tables). Running it again changes nothing.
void InstallPropertyTables(TShop& Shop, bool MakeTables = true);
// The same on the program's business object.
void InstallPropertyTables();

// One value of a list kind.
struct TPropertyEnum {
    int Id = 0;
    std::string ValueChar;
};

// The definitions, list values and set members, read once for the run of
// the program (characteristics added meanwhile appear after the next start).
// Definitions: every column of PROPERTYDEFINES with Status >= 0 and the
// group's name as GROUPNAME, by group order and own order.
const TSelectedRows& GetPropertyDefines();
// The list values of one characteristic (Status >= 0) by NORDER.
const std::vector<TPropertyEnum>& GetPropertyEnums(int IdProperty);
// The members of a set as "," + each id + "," (",," for a set without
// members).
std::string GetPropertySetIds(int IdPropertySet);
// Forgets the cache (a new enterprise database, tests).
void ResetPropertyCache();

// A row of one characteristic.
class TcsEditorRow : public qx::ui::PropertyGridRow {
public:
    TcsEditorRow() : PropertyGridRow(Kind::Editor) {}
    int Id = 0;
    int KindProperty = 0;
    std::vector<TPropertyEnum> Enums;
    // The value as loaded (grid text form).
    std::string LoadedValue;
    const std::string& Value() const { return editors.front().value; }
};

// A yes/no-with-string row: a check box and a text editor.
class TcsMultiEditorRow : public qx::ui::PropertyGridRow {
public:
    TcsMultiEditorRow() : PropertyGridRow(Kind::MultiEditor) {}
    int Id = 0;
    int KindProperty = 10;
    std::string LoadedCheck, LoadedText;
};

// The frame of characteristics of one record: a vertical grid with one row
// per characteristic under its group's category row.
class TfrmProperties : public qx::ui::Panel, public TcsUserFieldFrame {
public:
    explicit TfrmProperties(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmProperties"; }
    QX_ANCESTRY(TfrmProperties, Panel)

    qx::ui::PropertyGrid* grid = nullptr;
    // The host table kind as the card names it.
    std::string TableName;
    int IdRecord = 0;

    void BuildRows();
    void LoadValues() override;
    void ClearValues() override;
    // A copied record starts with empty characteristics.
    void CopyValuesFrom(int SourceId) override { (void)SourceId; }
    // Writes the rows that changed, in one transaction (the caller's when
    // one is open).
    void SaveValues() override;
    void SetRecordId(int Id) override { IdRecord = Id; }
    void SetEditable(bool Editable) override;
    // Shows only the characteristics of a set; 0 or less shows all.
    void SetPropertySet(int IdPropertySet);
    int PropertySet() const { return currentSet_; }
    bool SetScriptProperty(std::string_view Name, const qx::ui::Variant& Value) override;
    bool GetScriptProperty(std::string_view Name, qx::ui::Variant& Value) const override;

    // The row of a characteristic; null when it is not in the grid.
    qx::ui::PropertyGridRow* RowOf(int IdProperty) const;

private:
    std::map<std::string, qx::ui::PropertyGridRow*> rowIndex_;
    int currentSet_ = 0;
};

// Registers the frame for user fields of type 22 with the card builder.
void RegisterCharacteristicsFrame();
