#pragma once

// TGenId: record ids from the database's generators. Every table has its
// generator of the same name (table Main, generator MAIN); document number
// counters use generators whose names begin with NDOC. A generator that does
// not exist yet is created on the fly: a table's generator just above the
// table's largest Id, an NDOC counter at 0.
//
// Generators only ever move forward: an id that was taken and not used is
// simply not used again (another workstation may already hold the next one).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

class TcsViewQuery;

class TGenId {
public:
    TGenId();
    ~TGenId();
    TGenId(const TGenId&) = delete;
    TGenId& operator=(const TGenId&) = delete;

    std::string FilesPath;
    // The connection ("RADerovi" for the main one).
    std::string DataBaseName;
    // The one-row table the id statement reads from.
    std::string TableNameForSelect = "rdb$database";
    int Retrieve = 1;

    // The last value returned.
    int LastId = 0;
    // Copied into the id query before each read.
    int16_t TransactionLevel = 0;

    // Asks whether to try again after an id could not be taken: gets the
    // caption and the text, returns the button pressed: 1 "Повтор", anything
    // else ("Отмена", Esc, a closed box) gives up. Without one installed the
    // general dialog asks, "Повтор" being its default and Esc "Отмена".
    std::function<int(const std::string& Caption, const std::string& Text)> AskRetry;
    // The question is asked at most this many times in one call, so that a
    // run without a screen, which always takes the default, ends.
    static constexpr int kMaxRetryQuestions = 20;

    // Reserves Increment values of the generator and returns the first of
    // them; with Increment 0 (or less) the current value; -1 when the
    // generator yields 0 or less. A generator that cannot be read even after
    // it was created is reported (error log and box) and the error raised.
    int GetNextId(std::string_view GenName, int Increment, bool Flag = false);
    int NextId(std::string_view TableName) { return GetNextId(TableName, 1); }
    int NextIdFlagged(std::string_view GenName) { return GetNextId(GenName, 1, true); }
    int CurrentId(std::string_view GenName) { return GetNextId(GenName, 0); }
    // GetNextId; on failure asks whether to try again (AskRetry). A negative
    // result means the user gave up (or the questions ran out).
    int NextIdAsk(std::string_view GenName, int Increment);

    // Gives back an id that was not used. The generator is not stepped back;
    // the current value is returned (and kept in LastId), -1 when DataBaseName
    // is blank or the generator cannot be read.
    int ReturnId(std::string_view GenName, int Id);
    int ReturnIdFlagged(std::string_view GenName, int Id) { return ReturnId(GenName, Id); }

    // Sets the generator (creating it when missing); returns Value, or -1 when
    // DataBaseName is blank or the generator could not be set.
    int SetGenerator(std::string_view GenName, int Value);

    // The text of the id query.
    std::string SQLText() const;

private:
    // Reads "Select GEN_ID(name, increment) as Id from TableNameForSelect".
    int64_t readGenerator(const std::string& name, int increment);
    // Creates a missing generator: an NDOC counter at 0, a table's generator
    // at its largest Id + Increment, any other at 0. False when it failed.
    bool createGenerator(const std::string& name, int increment);
    std::string selectTable() const;
    // The tables read from (upper-cased) that turned out to hold more rows
    // than one.
    std::set<std::string> manyRows_;

    std::unique_ptr<TcsViewQuery> query_;
    // The id queries of other generators drawn from before, kept prepared:
    // a writer that takes ids of two tables in turn prepares each once.
    std::map<std::string, std::unique_ptr<TcsViewQuery>> kept_;
};
