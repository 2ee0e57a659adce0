#pragma once

// Reference sets: an installer's catalogue (ReferenceCatalogue.h) run by the
// one driver. A module declares its set once (ReferenceSetProcess): the
// process (its unattended command, task line and script function, with the
// keys to add and to change and the structure check as parameters) and the
// reference designer's item that asks for the marks in the choice dialog
// and runs the same process with them.
//
// The run goes twice over the marked rows in the dialog's order, so that a
// link to a reference written later in the first pass (stored with id 0)
// gets its id in the second. Each row is written in a transaction of its
// own per pass: a failure takes that row back, is reported, and the run
// goes on. A run that ends early (a kill) leaves whole rows only; the next
// run with the marks the dialog proposes finishes the rest.
//
//   m.Processes.push_back(ReferenceSetProcess({.Process = "SALARYSPR", ...}));

#include "core/data/Module.h"
#include "references/ReferenceCatalogue.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TShop;
class TReferenceSetWork;

// The row of ProcessesList one reference-set run at a time holds, whatever
// its set: every run looks a definition, a pick list, an attribute or a
// script up before it adds it, so two at once (of one set, or of two that
// share a pick list) would both find none and both add it.
inline constexpr int kReferenceSetProcess = 4;

struct TReferenceSet {
    // The command word and script function.
    std::string Process{};
    std::string Caption{};
    // The reference designer's item (none without a name).
    std::string ItemName{};
    std::string ItemCaption{};
    bool AnyTableOnly = true;
    std::function<bool(TShop&)> Usable{};
    // The choice dialog's caption; the progress's and the report's.
    std::string DialogCaption{};
    std::string ProgressCaption{};
    // The settings group made current while the set runs (0: none); the
    // group of definitions whose section is left empty.
    std::function<int(TShop&)> SettingGroup{};
    // Once before the passes, in a transaction of its own (settings the
    // hooks read).
    std::function<void(TReferenceSetWork&)> Prepare{};
    // After everything, outside any transaction (what the program reads
    // again, the rights tree), told whether a definition was added or
    // changed; lines it adds go into the report.
    std::function<void(TShop&, bool Changed, std::vector<std::string>& Report)> Finish{};
    // Adds the catalogue's parts.
    std::function<void(TReferenceCatalogue&)> Catalogue{};
    // The hooks every part may name.
    TReferenceCatalogueHooks Hooks{};
    // What the report calls a step of the run (its hook's name when none).
    std::map<std::string, std::string, std::less<>> StepCaptions{};
    // The section whose right (kind 3) the run needs.
    int RightCode = 394;
};

// Adds a set, or replaces the one of the same process.
void RegisterReferenceSet(TReferenceSet Set);
// Takes a set and its designer item away.
void UnregisterReferenceSet(std::string_view Process);
const TReferenceSet* FindReferenceSet(std::string_view Process);
std::vector<const TReferenceSet*> ReferenceSets();
// The set's catalogue, read on first use (a catalogue that cannot be read
// raises TReferenceCatalogueError).
const TReferenceCatalogue& ReferenceSetCatalogue(const TReferenceSet& Set);

// The set registered, its designer item offered, and its process.
qx::modules::Process ReferenceSetProcess(TReferenceSet Set);
class TReferenceSetRun;
// A prepared run as a process does it: run, its report lines in the
// process's log and on screen, and the run failed (with its errors) when a
// reference or a step could not be written.
void RunReferenceSetInProcess(TReferenceSetRun& Run, qx::modules::ProcessContext& C);
// The designer item's work: the dialog, then the process with its marks.
// Offered: the keys the dialog lists (all of the set's when empty), for an
// item that installs part of a set.
void RunReferenceSetDialog(TShop& Shop, const std::string& Process,
                           const std::function<bool(const std::string& Key)>& Offered = {});

struct TReferenceSetRow {
    std::string Key{};
    std::string Title{};
    bool IsInsert = false;
    bool IsEdit = false;
};

class TReferenceSetRun {
public:
    TReferenceSetRun(TShop& Shop, const TReferenceSet& Set);

    // The offered references as "KEY=title" (the Latin letters of the
    // whole text upper-cased), in the catalogue's order.
    std::vector<std::string> SprList();
    // One row per title (a title given twice keeps the later key), in the
    // order of the titles, both marks set.
    static std::vector<TReferenceSetRow> DialogRows(const std::vector<std::string>& SprList);

    std::vector<TReferenceSetRow> Rows{};
    bool Check = false;
    // Done of Total (twice the rows); may throw to stop between rows.
    std::function<void(int Done, int Total)> Progress{};
    // After each pass (1, 2); what it throws ends the run there.
    std::function<void(int Pass)> OnPassDone{};

    // Holds the claim of reference-set runs (kReferenceSetProcess) from
    // start to end: a run while another workstation's holds it writes
    // nothing, and Busy() says so with the holder in Errors().
    void Run();
    bool Busy() const { return busy_; }

    // "Добавлен справочник: " and "Изменен справочник: " lines.
    const std::vector<std::string>& Result() const { return result_; }
    // "Ошибка: " lines.
    const std::vector<std::string>& Errors() const { return errors_; }
    // What the report shows: the result, the structure check's findings,
    // the errors and what the set's end added.
    std::vector<std::string> ReportLines() const;
    // The structure check's "Тест закончен. Ошибок не найдено" when it ran
    // and found nothing, then "Не найдено справочников для обновления" or
    // the lines under the progress caption.
    void ShowReport() const;

private:
    void runRow(TReferenceSetWork& Work, const TReferenceSetRow& Row, const TRefSetKey& Key);

    TShop& shop_;
    const TReferenceSet& set_;
    std::vector<std::string> result_, errors_, findings_, finish_;
    bool checked_ = false;
    bool busy_ = false;
};
