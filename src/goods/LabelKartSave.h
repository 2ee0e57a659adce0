#pragma once

// What the goods card does when OK is pressed, apart from its controls: the
// checks that refuse a save, the value list that feeds the save statement and
// the full-name formula, and the save itself. The card fills a
// TLabelKartState from its controls and user fields and hands it over; tests
// do the same without a screen.
//
//   TLabelKartSave save(shop, goods);
//   std::string message;
//   TLabelKartField focus;
//   if (!save.Check(state, message, focus)) show(message), focus on it;
//   else if (!save.Save(state, message)) show(message);   // nothing written
//
// The whole save (item row, addition tables, the batch family, bar codes) is
// one transaction: a database error rolls every part back and is raised.

#include "core/data/CommonUtilDataSet.h"
#include "userfields/csControlsFromBase.h"

#include <functional>
#include <string>
#include <vector>

class TShop;
class TShopLabel;

// The card's values when OK is pressed.
struct TLabelKartState {
    bool IsNew = false;
    // The id the saved row carries: a new item's id taken when the card
    // opened, else the item's own id.
    int RecordId = 0;
    // The parent of a new batch item (0 for others).
    int TemplateId = 0;
    // An existing item's own IdParent.
    int IdParent = 0;
    int IdCategory = 0;
    std::string CategoryName;

    std::string Code, BarCode, Ed, EdLarge;
    // Code holds the generated code the card proposed: the code is taken from
    // the generator only once the item is about to be stored, so a refused or
    // abandoned card uses none up. Cleared once it is taken.
    bool CodeProposed = false;
    double NP = 0, NDS = 0, Nacenka = 0, Nacenka1 = 0, Nacenka2 = 0, LargeKoef = 0, PartiaKoef = 0;
    bool IsAlcohol = false;
    // Discount types in use: the chosen type's id and its mark in the name.
    bool UseSkidka = false;
    bool SkidkaChosen = true;
    int IdSkidka = 0;
    std::string SkidkaSymbol;
    // The unit was chosen from the units table (asked with USEEDLISTSPR).
    bool UnitFromList = true;
    bool UnitPickerShown = false;
    // The bar-code edit is visible and enabled: its checks apply.
    bool BarCodeEditable = false;
    // The lines of the bar-code memo (several codes per item).
    std::vector<std::string> BarCodeLines;

    // A formula a script set in place of the category's.
    std::string FormulaOverride;
    // The category's user fields and their values (NAME=value).
    std::vector<TUserFieldDefinition> Fields;
    TRecordStrings UserValues;
};

// A new item's defaults from its category's row (DefaultEd, DefaultEdLarge,
// DefaultNP, DefaultNds, DefaultNacenka, DefaultNacenka1, DefaultNacenka2).
void ApplyCategoryDefaults(TShopLabel& Goods, TLabelKartState& State);

// Where a refused check puts the focus.
enum class TLabelKartField { None, Category, Unit, Skidka, Code, BarCode };

// The columns the item statements write: the fixed ones in capitals, then
// every open, stored, visible user field of the category that lives in the
// item row (no addition table, not of type 12), without repeats.
std::vector<std::string> LabelKartColumns(const std::vector<TUserFieldDefinition>& Fields);
// "UPDATE Label SET  C = :C, ... WHERE id = :Id" and the INSERT with Id first
// and DATESEB added, over those columns.
std::string LabelKartUpdateSql(const std::vector<std::string>& Columns);
std::string LabelKartInsertSql(const std::vector<std::string>& Columns);

// The uniqueness rule of a bar code (ШТРИХКОД/UNIQUE: 0 not unique, 1
// warning, 2 unique and required, 3 unique when given) for a code that
// OtherCount other items already have. Message is what the card shows;
// Stop says whether the save ends there.
struct TBarCodeVerdict {
    bool Stop = false;
    std::string Message;
};
TBarCodeVerdict BarCodeUniqueRule(int Unique, const std::string& Code, int OtherCount,
                                  const std::string& BarCodeName);

// The further bar codes of an item: the stored rows whose code is no longer
// listed are deleted, and the listed codes that no row has are added. The
// list is the distinct non-empty trimmed memo lines plus the main code.
struct TBarCodeRow {
    int Id = 0;
    std::string BarCode;
};
struct TBarCodeChanges {
    std::vector<int> Delete;
    std::vector<std::string> Insert;
    bool Empty() const { return Delete.empty() && Insert.empty(); }
};
TBarCodeChanges BarCodeChanges(const std::vector<TBarCodeRow>& Stored, const std::vector<std::string>& MemoLines,
                               const std::string& MainCode);
// The further bar codes of an item as stored (LabelBarCode).
std::vector<TBarCodeRow> StoredBarCodes(int IdLabel);
// The lines of the card's code list: the stored codes once each, the main
// code first when the list lacks it.
std::vector<std::string> BarCodeLines(const std::vector<TBarCodeRow>& Stored, const std::string& MainCode);

// The full name by the formula: bracketed names ([NAME]) take the user-field
// values first (their enclosing single quotes removed unless the formula is
// an expression in "{" "}"), then the card's value list, else nothing. A
// formula in braces is then calculated with the values bound as typed
// values. Double spaces collapse with ReplaceDoubleSpaces; the name is
// trimmed.
std::string LabelKartFullName(const std::string& Formula, const TRecordStrings& UserValues, const TFieldList& Values,
                              bool ReplaceDoubleSpaces);

class TLabelKartSave {
public:
    TLabelKartSave(TShop& Shop, TShopLabel& Goods) : shop_(Shop), goods_(Goods) {}

    // The refusals before anything is written: category, unit, discount type,
    // code (required and unique, compared as typed), bar code (check digit and
    // uniqueness). A bar-code warning that lets the save go on is added to
    // Warnings. False with the message and the field to focus.
    bool Check(const TLabelKartState& State, std::string& Message, TLabelKartField& Focus);
    std::vector<std::string> Warnings;

    // The value list of the save statement (IDCATEGORY, CODE, ... and for a
    // new item ID and DATESEB), built from the state.
    void BuildValues(const TLabelKartState& State);
    TFieldList Values;
    // The name the saved row got.
    std::string FullName;

    // Writes the item. False (nothing written) when the formula gives an
    // empty name, with "Пустое наименование ТМЦ!" (and where the category's
    // formula is set) in Message, or when the code is taken or being saved
    // on another workstation (counted again under the code's claim). A database error rolls the whole save back
    // and is raised. After the commit the
    // item's lines are appended to the exchange file when WriteToFile is set.
    bool Save(TLabelKartState& State, std::string& Message);
    bool WriteToFile = false;
    // Writes the addition tables of the user fields inside the save's
    // transaction (the card hands its user-field component's writer).
    std::function<void(int RecordId, const TLabelKartState& State)> WriteAdditionTables;
    // After the commit, with WriteToFile: the addition-table rows of the item
    // to the exchange file.
    std::function<void(int RecordId, const TLabelKartState& State)> WriteAdditionTablesToFile;
    // Called at the save's steps ("code counted": the code is claimed and
    // found free, nothing is written yet).
    std::function<void(const char* Step)> StepProbe;

private:
    // The items other than this one with the state's code.
    int codeOtherCount(const TLabelKartState& State);
    int barCodeOtherCount(const std::string& Code, int IdLabel);
    void bindAndRun(const std::string& Sql, const std::vector<std::string>& Columns, const TLabelKartState& State);
    void updateFamily(int IdLabel);
    void writeBarCodes(int IdLabel, const TLabelKartState& State);

    TShop& shop_;
    TShopLabel& goods_;
};
