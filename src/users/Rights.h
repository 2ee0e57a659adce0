#pragma once

// Rights lists: name=value lines, each value a list of codes every one of
// which stands between commas (",1,2,4,"). A code is only ever searched
// enclosed in commas, so doubled commas left by a merge do no harm.
//
//   Rights on tasks:  "304=,1,2,3,"  actions 1 edit, 2 insert, 3 delete ... of task 304;
//                     "1=,101,104,"  the kind lines 1, 2 and 3 list allowed sections.
//   Rights on reports: any text in which ",<report id>," occurs.
//   Rights on input fields: "<DefineSprFields.Id>=,14,2,1,"  (14 view, 2 add, 1 change).

#include <string>
#include <string_view>
#include <vector>

class TRights {
public:
    TRights() = default;
    explicit TRights(std::string_view Text) { SetText(Text); }

    // The lines in their order ("name=value" or a bare text).
    const std::vector<std::string>& Lines() const { return lines_; }
    int Count() const { return static_cast<int>(lines_.size()); }
    void Clear() { lines_.clear(); }
    // Lines from a text (CR LF, LF or CR); empty lines are dropped.
    void SetText(std::string_view Text);
    // The lines, each ended by CR LF.
    std::string Text() const;
    void Add(std::string Line) { lines_.push_back(std::move(Line)); }

    // Name and value of line i.
    std::string NameAt(int Index) const;
    std::string ValueAt(int Index) const;
    // Index of the line of a name (exact, as the codes are digits); -1 when none.
    int IndexOfName(std::string_view Name) const;
    // The value of the line of a name; "" when there is none.
    std::string Value(std::string_view Name) const;
    // Sets the value of the line of a name, appending the line when missing.
    void SetValue(std::string_view Name, std::string_view Value);
    // Sorts the lines (as text).
    void Sort();

private:
    std::vector<std::string> lines_;
};

// ",<code>," occurs in Text.
bool CodeInCommaText(std::string_view Text, std::string_view Code);

// Fills the kind lines 1, 2 and 3 of the rights on tasks: every task line
// (named by a number above 3, with a non-empty list) is entered into the kind
// line of its first digit (4..9 counting as 3): a code of 100 and more by
// itself, a code from 4 to 99 by its value. A missing kind line is created
// holding the code.
void NormalizeRights(TRights& Rights);

// Merges a group's rights into gathered ones: a value that differs from the
// gathered value of that name is appended to it (a missing line is created).
void MergeGroupRights(TRights& Gathered, const TRights& Group);

// ---------------------------------------------------------------------------
// The check tree of the rights on input fields

struct TFieldRightsItem {
    std::string Key;        // "COMMONSPR", "COMMONSPR_12", "<field id>", "14"/"2"/"1"
    std::string ParentKey;  // "0" for a top item
    std::string Caption;
    bool Checked = false;
};

// The six kinds of user-defined fields with their captions, in tree order.
struct TFieldRightsKind {
    const char* Key;
    const char* Caption;
    const char* NamePiece;
    const char* JoinPiece;
    const char* ConditionPiece;
    const char* OrderPiece;
};
const std::vector<TFieldRightsKind>& FieldRightsKinds();
// "select f.tablename,f.id,f.idtypespr," followed by the four pieces.
std::string FieldRightsQueryText(const TFieldRightsKind& Kind);

// One row of a kind's query: the group id, its name, the field id and its note.
struct TFieldRightsRow {
    int IdTypeSpr = 0;
    std::string GroupName;
    int FieldId = 0;
    std::string FieldNote;
};

// Builds the tree: the top items, then per kind its rows (a group item the
// first time its key occurs, the field item, its three action items
// "Просмотр" 14, "Добавление" 2, "Изменение" 1), each action ticked when the
// rights have the field's line with that action. RowsOfKind gives a kind's rows.
template <class RowsOfKind>
std::vector<TFieldRightsItem> BuildFieldRightsTree(const TRights& FieldRights, RowsOfKind&& Rows);

// The rights rebuilt from the ticked action items in tree order (then sorted).
TRights FieldRightsFromTree(const std::vector<TFieldRightsItem>& Items);

// ---------------------------------------------------------------------------

void AppendFieldRightsItems(std::vector<TFieldRightsItem>& Items, const TRights& FieldRights,
                            const TFieldRightsKind& Kind, const std::vector<TFieldRightsRow>& Rows);

template <class RowsOfKind>
std::vector<TFieldRightsItem> BuildFieldRightsTree(const TRights& FieldRights, RowsOfKind&& Rows) {
    std::vector<TFieldRightsItem> items;
    for (const TFieldRightsKind& k : FieldRightsKinds()) items.push_back({k.Key, "0", k.Caption, false});
    for (const TFieldRightsKind& k : FieldRightsKinds()) AppendFieldRightsItems(items, FieldRights, k, Rows(k));
    return items;
}
