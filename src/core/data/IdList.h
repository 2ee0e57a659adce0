#pragma once

// A list of record ids as the program keeps it in columns, settings and
// check trees. Three texts stand for one list:
//   Edged  ",5,7,"   a comma before and after every id (list columns; a
//                    plain text search for ",7," finds an id)
//   Joined "5,7"     what the choice windows answer and settings hold
//   Lines  "5" CR LF "7"  one id per line (lists of chosen rows)
// Parse reads any of them: "," ";" CR and LF separate, blanks around an id
// and empty items are skipped. An item that is no integer is skipped too
// (Parse) or raises std::invalid_argument naming it (ParseStrict, for lists
// that go into statements, where a typing error must not widen a choice).
// The order of the ids is kept; Add appends an id only when it is missing.
//
//   IdList l = IdList::Parse(" ,5, 7,");   // 5 7
//   l.Add(9);                              // ",5,7,9,"
//   l.Remove(5);  l.Joined();              // "7,9"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class IdList {
public:
    IdList() = default;
    IdList(std::initializer_list<int64_t> Ids) : ids_(Ids) {}
    explicit IdList(std::vector<int64_t> Ids) : ids_(std::move(Ids)) {}

    static IdList Parse(std::string_view Text);
    static IdList ParseStrict(std::string_view Text);

    // Texts of the list; an empty list gives "" in every form.
    std::string Edged() const;
    std::string Joined() const;
    std::string Lines() const;

    // Appends Id unless it is in the list; true when it was appended.
    bool Add(int64_t Id);
    void Add(const IdList& Ids);
    // Drops every occurrence of Id; true when one was there.
    bool Remove(int64_t Id);
    void Remove(const IdList& Ids);
    // Drops the ids below 1 (the "none" and "all" marks of the choice windows).
    IdList& KeepPositive();
    bool Contains(int64_t Id) const;
    bool ContainsAny(const IdList& Ids) const;
    bool Empty() const { return ids_.empty(); }
    size_t Size() const { return ids_.size(); }

    const std::vector<int64_t>& Ids() const { return ids_; }
    auto begin() const { return ids_.begin(); }
    auto end() const { return ids_.end(); }
    bool operator==(const IdList&) const = default;

private:
    std::vector<int64_t> ids_;
};

// The membership test of a list as it is written: "," + Id + "," occurs in
// "," + List + ",". Elements are compared as they stand, with no trimming
// or reading as numbers: 5 is not in "1, 5, 9" and 7 is not in "07", as a
// stored row's LIKE '%,7,%' would not find them either.
bool IdInCommaList(int64_t Id, std::string_view List);
