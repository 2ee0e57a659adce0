#pragma once

// Moving values between datasets, texts and records: typed assignment of a
// field from text or a variant, copying a record into another dataset, a
// record's snapshot as "NAME=value" lines, writing cached changes with one
// error message, and reopening a dataset without losing the user's place.
// They belong with the CommonUtil routines; they live in a unit of their own
// because they need the query classes.

#include "core/data/Variant.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TcsBDEQuery;
class TcsTable;

// What may hang on a line of a record snapshot: the text of a string list
// (goes to a blob or memo field as text) or the bytes of a memory stream
// (loaded into a blob field).
struct TRecordAttachment {
    enum class Kind { Strings, Stream };
    Kind kind = Kind::Strings;
    std::string data;

    static std::shared_ptr<TRecordAttachment> strings(std::string text) {
        return std::make_shared<TRecordAttachment>(TRecordAttachment{Kind::Strings, std::move(text)});
    }
    static std::shared_ptr<TRecordAttachment> stream(std::string bytes) {
        return std::make_shared<TRecordAttachment>(TRecordAttachment{Kind::Stream, std::move(bytes)});
    }
};

// A record snapshot: lines "NAME=value", each with an optional attachment.
// Names compare with case ignored; the first line of a name counts.
class TRecordStrings {
public:
    struct Line {
        std::string Text;
        std::shared_ptr<TRecordAttachment> Object;
    };

    void Add(std::string Text, std::shared_ptr<TRecordAttachment> Object = nullptr) {
        lines_.push_back({std::move(Text), std::move(Object)});
    }
    void Clear() { lines_.clear(); }
    int Count() const { return static_cast<int>(lines_.size()); }
    const Line& operator[](int i) const { return lines_.at(static_cast<size_t>(i)); }
    const std::vector<Line>& Lines() const { return lines_; }

    // Index of the first line of that name, or -1.
    int IndexOfName(std::string_view Name) const;
    // The value of the first line of that name ("" when none).
    std::string Values(std::string_view Name) const;
    static std::string NameOf(const std::string& Text);
    static std::string ValueOf(const std::string& Text);

private:
    std::vector<Line> lines_;
};

// Lets go of every object attached to the lines of List (an object still
// held elsewhere stays alive there), then empties the list. Nothing for null;
// never raises.
void ClearListObjects(TRecordStrings* List) noexcept;

// ---- typed assignment and reading ---------------------------------------------------

// A number as the pattern "0.00####" writes it: at least two and at most six decimals.
std::string FormatFloatTwoToSix(double X);

void SetFieldFromStr(qx::db::Field& Field, std::string_view Text);
// Assigns only when the value differs and then sets Changed (never clears
// it): numbers compare as "0.00####" texts, strings with the trimmed current
// text, dates as date-times; blob and other fields are always assigned.
void SetFieldFromStrIfChanged(qx::db::Field& Field, std::string_view Text, bool& Changed);
void SetFieldFromVariant(qx::db::Field& Field, const Variant& V);
void FieldToVariant(const qx::db::Field& Field, Variant& V);
// The text written for a field into exchange files.
std::string FieldToDisplayStr(const qx::db::Field& Field);
bool FieldAsBool(const qx::db::Field& Field);
// Warns when a string field is too short for the trimmed value.
void WarnFieldTruncation(const qx::db::Field& Field, std::string_view Value, std::string_view Caption);
// In edit or insert state: Null integer, float and money fields become 0.
void NullNumericFieldsToZero(qx::db::DataSet& DataSet);
// In edit or insert state: Null string fields become the empty string.
void ClearEmptyStringFields(qx::db::DataSet& DataSet);

// ---- copying between datasets --------------------------------------------------------

// Every field of Source that Dest also has; an error on one field is
// swallowed and the next one copied.
void CopySameNamedFields(const qx::db::DataSet& Source, qx::db::DataSet& Dest);
// Only when Dest is editing; memo fields are not copied.
void CopyRecordFields(const qx::db::DataSet& Source, qx::db::DataSet& Dest);
// Upper-cased names of Query1's fields that Query2 has, then Query2's that
// Query1 has and are not listed yet.
std::vector<std::string> CommonFieldNames(const qx::db::DataSet& Query1, const qx::db::DataSet& Query2);
// False (with the message "<name> должен находиться в режиме редактирования")
// when Dest is not editing.
bool CopyFieldsByList(const qx::db::DataSet& Source, TcsQuery& Dest, const std::vector<std::string>& Names);

// ---- snapshots ---------------------------------------------------------------------

// One line per field: NAME upper-cased, "=", the field's text; blob and memo
// fields give "NAME=" with their text attached.
void RecordToStrings(const qx::db::DataSet& DataSet, TRecordStrings& List);
// Writes the lines into the fields of the same name (the dataset must be
// editing); errors of a plain field's assignment are swallowed.
void StringsToRecord(qx::db::DataSet& DataSet, const TRecordStrings& List);
// The same, writing only what differs; true when anything was written.
bool StringsToRecordIfChanged(TcsQuery& Query, const TRecordStrings& List);
// Typed: dates by StrToDateTimeSafe with the empty date as Null; integers
// by StrToIntSafe with "NOTDEFINE" as Null; floats by StrToFloatSafe. A
// field without a line gets "" when it is a Null string field.
void ValuesToRecord(qx::db::DataSet& DataSet, const TRecordStrings& List);

// Closes the query and checks its columns anew; a column of a kind that
// the program does not handle shows "Тип поля '<name>' не найден" and stops.
void RecreateQueryFields(TcsQuery& Query);

// ---- writing cached changes -----------------------------------------------------

// Applies (and commits with Commit). On an error shows "Ошибка при записи
// данных: <text>", keeps every change so that the user can correct and try
// again, and returns false with the text in Error.
bool ApplyQueryUpdates(TqxQuery& Query, bool Commit, std::string* Error = nullptr);
bool ApplyBDEQueryUpdates(TcsBDEQuery& Query, bool Commit, std::string* Error = nullptr);

// ---- reopening without losing the place ------------------------------------------
// Each ends by enabling the dataset's controls fully.

// Back to the record with the same integer "Id" (the first record when it is gone).
void RefreshQueryById(TcsQuery& Query);
void RefreshBDEQueryById(TcsBDEQuery& Query);
void RefreshDataSetByKey(qx::db::DataSet& DataSet, std::string_view KeyField);
void RefreshDataSetByStrKey(TcsQuery& Query, std::string_view KeyField);
void RefreshDataSet(qx::db::DataSet& DataSet);
void RefreshDataSetAtBookmark(qx::db::DataSet& DataSet);
void RefreshDataSetSafe(TcsTable& Table);
