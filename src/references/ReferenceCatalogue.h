#pragma once

// Standard reference sets as data: the catalogue grammar, its parser and the
// hooks through which a catalogue reaches what only the running program
// knows. The built-in tables, the module installers and the designer's older
// sets are all written in it and read by the one parser here; the one writer
// of the lines (ReferenceCatalogueWriter.h) stores them.
//
// A catalogue is text, one record a line, columns separated by "|". Empty
// lines and lines beginning with "#" are comments. In the columns of K, T,
// F, B, R, M and O lines "\r", "\n" and "\\" stand for a carriage return, a
// line feed and a backslash; script lines (X, S, L) are taken verbatim.
//
//   K|No.|KEY|title|rule
//       A reference the installer offers under KEY (its Latin letters are
//       compared upper-cased), in the order of No. Rule: "marks" (the
//       dialog's marks become the writer's permissions), or "both" (written
//       with both permissions whatever the marks); "if=COND" offers the key
//       only while the condition holds. The title may name value hooks
//       ("{@NAME}"). The lines up to the next K belong to it; lines before
//       the first K belong to no key.
//   T|table|caption|name field|code field|alias|section|pages|style|options
//       A definition. Section: empty for the run's group, "#N" for group N,
//       else a group by name (made when missing). Style: "builder" (the
//       writer inserts what is missing and rewrites what differs) or "reg"
//       (registration: inserted as a system row when missing, else only its
//       caption and section corrected). Options: hide, virtual, system,
//       noadd, noedit, nodelete, readonly (all three), pi=FIELD[:SS] (packet
//       input by FIELD; SS the two space flags, "11" when left out),
//       statusdoc (the flag column IsStatusAsDocument), both (written with
//       both permissions), bothfields (the definition with the marks, its
//       fields with both permissions), template (written only by a step of the key,
//       once per value it binds), gen=G and idx=I:T:C (schema objects of the
//       built-in driver), protocol, filter=NAME (the definition's filter:
//       the text of the value hook NAME), if=COND; a "{@NAME}" among them
//       stands for the flags a value hook gives.
//   X|column|line
//       A line of an event script of the table before it (OnActivateScript,
//       OnChangeFocusScript, OnCheckErrorScript, OnWriteDataScript,
//       OnDeleteScript, OnShowReestrScript), or of its filter of records
//       (FilterText: the lines joined by spaces).
//   F|No.|field|type|length|caption|list|flags|hint|reference|default|items|parent|link
//   B|... the same columns
//       A field of the table before it: F registered (inserted when missing,
//       never changed afterwards), B through the writer. List: a width, "yes"
//       (listed, width 0), "no" or nothing (not listed), "no:W" (not listed,
//       width W).
//       Flags: req, uniq, uniq2, upper, low, pretty, subst (values offered),
//       formula (computed), hidden, page=N, pi (offered in packet input),
//       virtual, kind=N (FieldKind), add=TABLE (the table that stores the
//       value), secret=N (typed behind asterisks, at most N characters, and
//       stored enciphered), if=COND. Hint: empty is the caption for F fields
//       and nothing for B fields; "-" is none. Reference: "K,T" or "K;T"
//       with the separator kept: kind 3 the definition of table or alias T
//       (the first by Id; id 0 while T is not defined), kind 2 the pick list
//       over table T; "K,~Name" the pick list (kind 2) whose name starts with
//       Name or the attribute reference (kind 0) of that name; "K,@HOOK" the
//       id a value hook gives (no link when it gives none); "K,N" the digits
//       as they stand ("K,{@HOOK}": the digits the hook gives, the kind and
//       separator alone when it gives nothing); a trailing "?" leaves the
//       field out while its target is missing. Items: ";" between them (stored one a line), or the text
//       as it stands when it holds an escape; "@HOOK" the lines a hook gives.
//   S|line
//       A line of the change script of the field before it.
//   R|setting|kind|section|key|default|caption|extra
//       A setting read (and so made, with its default and caption, in the
//       run's group): kind bool, string, integer, date, choice (extra: the
//       ";"-separated items), table or set (extra: the table description).
//   R|picklist|match|name|table|field id|field name|field code|code length|order|is query|filter
//       A pick list (DefineAnySpr) made when none matches: match "name" (a
//       live one whose name starts with the name), "table" (a live one over
//       the table) or "tablenofilter" (a live one over the table without a
//       filter).
//   R|attribute|name
//       An attribute reference (DefineSprAttr) made when none has the name.
//   R|script|folder|name|description
//   L|line
//       A stored script (ListScripts) written only when no script of that
//       name exists; folder: a number (the parent's id) or the description
//       of a folder (a row without a name, made when missing). Its text is
//       the L lines that follow.
//   P|before|STEP, P|after|STEP
//       A named step of the key run before or after its definitions, in the
//       key's transaction.
//   P|run|STEP
//       A named step of the run, after the passes, in a transaction of its
//       own, when some row was marked.
//   M|alias|OLD      the definition's older alias OLD becomes the table's
//                    alias before the table is written (it is then updated
//                    in place);
//   M|obsolete|FIELD the field row FIELD of the definition is deleted;
//   M|flag|COLUMN    the definition's column COLUMN is set to 1;
//   M|setting|SECTION|KEY the obsolete setting is deleted.
//       Finishing statements of the table before them (the alias move is
//       run first); a table written with id 0 runs none of them. M|setting
//       before any T of a key runs after the key's tables.
//   O|generator|NAME, O|index|NAME|TABLE|COLUMNS, O|exception|NAME|TEXT
//       Schema objects, each created when the catalogue lacks it, after the
//       passes (and the structure check): those of a key when the key was
//       run, those before any K always.
//
// Run-time values are hooks of a closed list (the catalogue's own and those
// of its installer): "{@NAME}" in a text is the text a value hook gives (a
// script line whose value is empty is left out), a script line "{@@NAME}"
// stands for the lines a lines hook gives, "if=NAME" and "if=!NAME" ask a
// condition hook, "if=exists:TABLE" and "if=!exists:TABLE" whether the
// database has the table, P lines name step hooks. "{@TITLE}" is the key's
// title. A name that no hook of the list has is a parse error.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TReferenceSetWork;

// The run-time values a catalogue may name.
struct TReferenceCatalogueHooks {
    std::map<std::string, std::function<std::string(TReferenceSetWork&)>, std::less<>> Values{};
    std::map<std::string, std::function<bool(TReferenceSetWork&)>, std::less<>> Conditions{};
    std::map<std::string, std::function<std::vector<std::string>(TReferenceSetWork&)>, std::less<>> Lines{};
    std::map<std::string, std::function<void(TReferenceSetWork&)>, std::less<>> Steps{};
    // Adds the other's hooks; a name given twice is an error.
    void Merge(const TReferenceCatalogueHooks& Other, std::string_view Origin);
};

// A line of a catalogue that cannot be read.
struct TReferenceCatalogueError : std::logic_error {
    using std::logic_error::logic_error;
};

struct TRefSetField {
    bool Builder = true;
    int Nomer = 0;
    std::string Name{}, Type{}, Length{}, Caption{}, List{}, Flags{}, Hint{}, Ref{}, Default{}, Items{}, Parent{}, Link{};
    std::vector<std::string> Script{};
};

struct TRefSetStatement {
    enum class Kind { Alias, Obsolete, Flag, Setting };
    Kind What = Kind::Flag;
    std::string A{}, B{};
};

struct TRefSetTable {
    std::string Table{}, Caption{}, NameField{}, CodeField{}, Alias{}, Section{};
    int Pages = 0;
    bool Builder = true;
    std::string Options{};
    std::vector<TRefSetField> Fields{};
    // Event scripts by column, in the order the catalogue names them.
    std::vector<std::pair<std::string, std::vector<std::string>>> Scripts{};
    std::vector<TRefSetStatement> Statements{};
};

struct TRefSetRow {
    enum class Kind { Setting, PickList, Attribute, Script };
    Kind What = Kind::Setting;
    std::vector<std::string> Columns{};  // after the kind
    std::vector<std::string> Lines{};    // the text of a stored script
};

struct TRefSetObject {
    enum class Kind { Generator, Index, Exception };
    Kind What = Kind::Generator;
    std::string Name{}, Table{}, Columns{}, Text{};
};

struct TRefSetKey {
    int No = 0;
    std::string Key{};    // as written
    std::string Title{};
    bool BothMarks = false;
    std::string Condition{};
    std::vector<std::string> StepsBefore{}, StepsAfter{};
    std::vector<TRefSetRow> Rows{};
    std::vector<TRefSetTable> Tables{};
    std::vector<TRefSetStatement> Statements{};  // M|setting of the key
    std::vector<TRefSetObject> Objects{};
    std::string Origin{};
};

// One installer's catalogue, gathered from its parts (a part: one group of
// references, in a file of its own).
class TReferenceCatalogue {
public:
    // A part's text with the hooks only it names.
    void Add(std::string Origin, std::string_view Text, TReferenceCatalogueHooks Hooks = {});
    // Hooks every part may name (the installer's).
    void AddHooks(const TReferenceCatalogueHooks& Hooks, std::string_view Origin = "installer");
    // Reads every part added since the last call; throws
    // TReferenceCatalogueError naming the part and the line.
    void Build();

    // The keys in the order of their numbers.
    const std::vector<TRefSetKey>& Keys() const { return keys_; }
    // The key whose upper-cased Latin letters equal Key's; nullptr when none.
    const TRefSetKey* FindKey(std::string_view Key) const;
    // The tables of no key, in catalogue order.
    const std::vector<TRefSetTable>& Tables() const { return tables_; }
    const TRefSetTable* FindTable(std::string_view TableName) const;
    const std::vector<std::string>& RunSteps() const { return runSteps_; }
    const std::vector<TRefSetObject>& Objects() const { return objects_; }
    const TReferenceCatalogueHooks& Hooks() const { return hooks_; }

private:
    struct Part {
        std::string Origin;
        std::string Text;
    };
    void parse(const Part& P);

    std::vector<Part> pending_;
    TReferenceCatalogueHooks hooks_;
    std::vector<TRefSetKey> keys_;
    std::vector<TRefSetTable> tables_;
    std::vector<std::string> runSteps_;
    std::vector<TRefSetObject> objects_;
};

// Whether a flag list ("req uniq page=2") holds Flag, and the value of a
// "name=value" flag (empty when absent).
bool CatalogueHasFlag(std::string_view Flags, std::string_view Flag);
std::string CatalogueFlagValue(std::string_view Flags, std::string_view Name);
// Catalogue lines of one kind made in code: each of Lines after Head (and
// Indent), one to a line ("S|" and a field script's lines).
std::string CatalogueLines(std::string_view Head, const std::vector<std::string>& Lines, std::string_view Indent = {});
