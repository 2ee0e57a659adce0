#pragma once

// What reading one file or answer from outside may cost, and what it has
// cost so far. Files and answers come from anywhere, and a few bytes can ask
// for gigabytes (a packed part that inflates without end, one long text in
// every cell, a count of records that the bytes never hold): every reader of
// such bytes takes a ReadLimits, checks each size or count it reads against
// what the input can hold and against the budget before it allocates for
// it, and refuses the input once a limit is passed.
//
//   ReadBudget budget(limits);
//   budget.cells(fieldCount);            // before the record's values are made
//   budget.text(value.size());
//
// A limit passed raises ReadLimitError, whose text names the limit ("ячеек
// больше 10000000"). It never leaves a reader as it is: the reader catches it
// at its boundary and raises its own error with this text (or its own
// message where its format has one).

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace qx::os {

struct ReadLimits {
    // The bytes of the file or answer as they come.
    std::size_t MaxFileBytes = std::size_t{512} << 20;
    // What packed parts inflate to, all together.
    std::size_t MaxUnpackedBytes = std::size_t{512} << 20;
    // Values read: cells of a sheet, fields of records, styled cells.
    std::size_t MaxCells = 10'000'000;
    // The texts of all values together; a text shown by several values
    // counts in every one of them.
    std::size_t MaxTextBytes = std::size_t{256} << 20;
    // How deep elements nest.
    std::size_t MaxNesting = 512;
    // Named parts: sheets of a workbook, members of a container.
    int MaxMembers = 1024;
};

// A limit of a ReadLimits passed; the text says which.
class ReadLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ReadBudget {
public:
    explicit ReadBudget(const ReadLimits& limits = {}) : limits_(limits) {}

    const ReadLimits& limits() const { return limits_; }

    // Refuses an input of more than MaxFileBytes ("файл больше N байт").
    void file(std::uint64_t bytes) const;
    // Takes bytes inflated from packed parts.
    void unpacked(std::uint64_t bytes);
    // Takes `count` values.
    void cells(std::uint64_t count = 1);
    // Takes the bytes of a text.
    void text(std::uint64_t bytes);
    // Refuses elements nested deeper than MaxNesting.
    void nesting(std::size_t depth) const;
    // Takes one more named part ("частей больше N").
    void member();

    std::uint64_t cellsTaken() const { return cells_; }
    std::uint64_t textTaken() const { return text_; }
    std::uint64_t unpackedTaken() const { return unpacked_; }
    int membersTaken() const { return members_; }

private:
    ReadLimits limits_;
    std::uint64_t cells_ = 0, text_ = 0, unpacked_ = 0;
    int members_ = 0;
};

} // namespace qx::os
