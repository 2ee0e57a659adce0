#pragma once

// Modules: every subsystem is one folder, one library and one descriptor that
// says what the subsystem brings to the program: its schema units, its
// settings, its sections (with their menu items, openers and places in the
// rights tree), its groups of the rights tree, its conditions, its unattended
// commands, the commands it adds to the document registers, the steps it adds
// to posting, saving and deleting documents, its script classes, its windows
// and its start-up steps. The descriptor is registered by the subsystem
// itself (its Module.cpp); the build calls the register function of every
// module an executable links, so no central list names them.
//
// Everything that needs an order (the schema, the menus, the dispatcher, the
// command table, the script catalogue, the windows) takes the modules in the
// order of their declared dependencies: a module comes after the modules it
// names, modules that do not depend on each other by name. A cycle is an
// error; a dependency on a module the program does not link is passed over.

#include "core/data/DateTime.h"
#include "core/data/Schema.h"

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TcsCommonSetting;
class TShop;
class TfrmReestr;
struct Moves;
namespace qx::db {
class DataSet;
}

// What the section dispatcher hands the opener of a section.
struct TSectionRequest {
    int Code = 0;
    std::string Caption;
    // The clicked component's name, or "uu_" + the code without one.
    std::string Name;
    // Ids of the rights-tree row of a range code (TreeTask.Id1, Id2).
    int Id1 = 0;
    int Id2 = 0;
    // The rights id of a kind of movement (packet input of a new document).
    int RightsId = 0;
    // The kind of movement's Moves.Id found for RightsId.
    int MoveId = 0;
    // The opener's name (the handler or service the code stands for).
    std::string Opener;
    // The user-defined table a list opener shows, when the caller names it.
    std::string TableName;
};

using TSectionOpener = std::function<void(const TSectionRequest&)>;

namespace qx::modules {

// One key of a settings group, with the value it has until someone sets it
// ("true" or "false" for a flag).
enum class SettingKind { Text, Flag, Number };

struct SettingKey {
    std::string Key{};
    SettingKind Kind = SettingKind::Text;
    std::string Default{};
    std::string Caption{};
};

struct SettingsGroup {
    std::string Group{};
    std::vector<SettingKey> Keys{};
};

// Where a section's menu item goes: under the main menu's item named Place,
// at Order among its siblings (the items of the main window itself and of
// every module sorted together).
struct MenuPlace {
    std::string Place{};
    std::string ItemName{};
    std::string Caption{};
    int Order = 0;
    // The caption the enterprise gives the item (a setting read by the
    // business object); empty text or no function: Caption.
    std::function<std::string(TShop&)> CaptionOf{};
};

// A node of the rights tree (TreeTask): the code the users' rights name, the
// node it hangs under (0 for a root), its caption, the operations (Tasks ids)
// a right on it may list, whether it stands for a menu item, and the module
// condition without which it is left out of the tree. Stored rights refer to
// the code, so a node keeps its code for good.
struct RightsNode {
    int Code = 0;
    int Parent = 0;
    std::string Caption{};
    std::vector<int> Operations{};
    bool MenuItem = true;
    std::string Condition{};
};

// A section's own node in the rights tree (its code is the section's).
struct RightsPlace {
    // The node it hangs under; -1 when the section has no node of its own.
    int Parent = -1;
    std::string Caption{};
    std::vector<int> Operations{};
    bool MenuItem = true;
    // Without it the node is left out of the tree (empty: always there).
    std::string Condition{};
};

// A condition a module's sections and rights nodes may name: the module's
// own predicate over the enterprise it runs in (a part switched on by the
// common settings, "UseContracts"). A name no module declares never holds.
struct Condition {
    std::string Name{};
    std::function<bool(TShop&)> Holds{};
};

// Which rights-tree ids a range code hands its opener.
enum class SectionIds { TreeTask, DefineSpr, None };

// A section: one code, or a range of codes of user-defined objects (CodeTo
// set), and the opener it reaches.
struct Section {
    int Code = 0;
    // The last code of a range; 0 for a single code.
    int CodeTo = 0;
    // The opener's name; Open, when given, is registered under it.
    std::string Opener{};
    TSectionOpener Open{};
    // The caption shown for the opener when its section is not part of the
    // program yet ("Раздел <...> ... не подключен").
    std::string OpenerCaption{};
    // The kind of right asked (the code's own kind when 0).
    int RightKind = 0;
    // The condition (a module's, by name) that must hold for the code to
    // open; empty: always.
    std::string Condition{};
    // The text shown instead when the condition does not hold.
    std::string ConditionOffText{};
    // While the condition does not hold (a setting of the module holds the
    // section back) its items stay in their places in the page menu and
    // say ConditionOffText instead of opening.
    bool KeepWhenOff = false;
    SectionIds Ids = SectionIds::TreeTask;
    // The main-menu item of the section (no Place: none).
    MenuPlace Menu{};
    // Its node in the rights tree (a single code only).
    RightsPlace Rights{};
};

// An unattended command ("CALCSUM0 01.01.2002 31.03.2002").
struct Command {
    std::string Name{};
    // The section code whose right the command needs (0: none or its own check).
    int RightCode = 0;
    // The subsystem's name, told when the command cannot run in this version.
    std::string Subsystem{};
    // The lines of the command's help text.
    std::vector<std::string> Help{};
    // Runs the command (Args[0] its name); appends to Protocol; true on
    // success. Empty: the command is known and checked, then refused.
    std::function<bool(const std::vector<std::string>& Args, std::vector<std::string>& Protocol)> Run{};
};

// A process: a run over the enterprise's data (a closing, a calculation,
// a generation, an import) declared once. The program makes every way to
// start it from the declaration: the unattended command and its help lines,
// the task-file line, the menu item with a parameters card (progress bar and
// Cancel) and the script function. Every way goes through one runner, which
// checks the right, keeps the transaction rule and writes one line of the
// action log.
enum class ParamKind {
    // "dd.mm.yyyy".
    Date,
    // Two dates; on the command line also one date (to today) or "-N" days
    // back with an optional "+M" days ahead.
    Period,
    // One id picked from a reference (Table's Id and Name).
    Reference,
    // Ids ("1,2,5").
    IdList,
    // On or off ("/NAME" on the command line).
    Flag,
    // A file name or mask.
    File,
    Text,
};

struct ProcessParam {
    // The key of its value and its switch on the command line ("/NAME=v",
    // "/NAME" for a flag); compared without case.
    std::string Name{};
    std::string Caption{};
    ParamKind Kind = ParamKind::Text;
    // Taken when the value is not given ("1" turns a flag on; a period's
    // two dates as "dd.mm.yyyy-dd.mm.yyyy"; "TODAY" stands for the day of
    // the run).
    std::string Default{};
    bool Required = false;
    // Given by its place on the command line (in the order of the
    // parameters) as well as by its switch.
    bool Positional = false;
    // Reference: the table whose rows are offered (Id, Name).
    std::string Table{};
    // A value given only by a holder of this section's right (a text that
    // goes into a query as a condition).
    int Right = 0;
    // Its own check of a given value: the reason it is refused, or empty.
    std::function<std::string(const std::string& Value)> Check{};
    // File: the window in which the person picks the file (its name, or
    // empty when cancelled). The card offers it beside the field; a card
    // whose one required parameter has a picker opens the picker at once
    // and runs with what was picked.
    std::function<std::string(TShop& Shop)> Picker{};
};

// The values of a run, by the parameters' names; every value is text as
// the user or the command line gave it (a period "begin-end").
class ProcessValues {
public:
    void Set(std::string_view Name, std::string Value);
    bool Has(std::string_view Name) const;
    std::string Text(std::string_view Name) const;
    TDateTime Date(std::string_view Name) const;
    TDateTime Begin(std::string_view Name) const;
    TDateTime End(std::string_view Name) const;
    bool Flag(std::string_view Name) const;
    int Id(std::string_view Name) const;
    std::vector<int> Ids(std::string_view Name) const;
    // "NAME=value; ..." in the order of the names: what the action log and
    // the resume of a stepped run know a run by.
    std::string Describe() const;
    const std::map<std::string, std::string, std::less<>>& All() const { return values_; }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

// A run refused (a check of its values) or stopped on the user's Cancel.
struct ProcessRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ProcessContext {
    TShop& Shop;
    const ProcessValues& Values;
    // Done of Total; the card's progress bar (the command line ignores it).
    std::function<void(int Done, int Total)> Progress{};
    // A line of the run's protocol.
    std::function<void(const std::string&)> Log{};
    // The user has pressed Cancel: the process stops (throws ProcessRefused).
    std::function<bool()> Cancelled{};
    // Stepped kind: runs a named step in its own transaction, committed at
    // its end, unless a run with the same values has done it already (the
    // run then resumes after its last step). One-transaction kind: runs it
    // in the run's transaction.
    std::function<void(const std::string& Step, const std::function<void()>& Work)> Step{};
};

enum class ProcessKind {
    // Everything in one transaction: a failure anywhere leaves nothing.
    OneTransaction,
    // Steps committed one by one; a failed run is resumed by running it
    // again with the same values. The process opens its own transactions
    // only through Step.
    Stepped,
    // The process keeps its own transactions (a file import that commits
    // per file, a calculation with its own protocol).
    Own,
};

struct Process {
    // The command word ("GENOPER") and the script function's name.
    std::string Name{};
    std::string Caption{};
    std::vector<ProcessParam> Params{};
    // The section whose right (kind 3) the run needs (0: none) and whose
    // code the action-log line carries.
    int RightCode = 0;
    ProcessKind Kind = ProcessKind::OneTransaction;
    // The lines of help after the parameters' own (examples).
    std::vector<std::string> Help{};
    // The menu item of its card (no Place: none), with the section's node
    // in the rights tree; the section's code is RightCode.
    MenuPlace Menu{};
    RightsPlace Rights{};
    // The module condition without which the section is hidden.
    std::string Condition{};
    std::function<void(ProcessContext&)> Run{};
};

// The opener name of a process's card section.
std::string ProcessOpenerName(std::string_view Process);

// A script class the script engine instantiates into every global unit:
// Install puts it into the engine's list of module classes.
struct ScriptClass {
    std::string Name{};
    std::function<void()> Install{};
};

// A hook of a lower layer that one of the module's windows answers, installed
// at the program's start.
struct WindowHook {
    std::string Name{};
    std::function<void()> Install{};
    // Also without a screen (the message boxes answered by their defaults).
    bool Unattended = false;
};

// A service a module puts into a hook of a lower layer (the document
// service into the business object, a module's answers into the documents'
// hook tables). The main window installs every linked module's services, in
// the modules' order, when it is made; so does a test program that works
// with a business object without the main window.
struct ServiceHook {
    std::string Name{};
    std::function<void()> Install{};
};

// A step a module adds to an operation on a document. It runs inside the
// operation's one transaction, in the order of the steps' numbers; the
// document's own work (posting: stock, reservations, balances; saving: the
// header, the rows and what hangs on them; deleting: the document with
// everything that hangs on it) stands at 50, so a lower number runs before
// it and a higher one (50 too) after. A step that fails throws (its text is
// what the user reads) and the whole operation rolls back. Deleting runs its
// steps once the document's refusals have let it go. Recalculating a draft's
// taxes (when it checks the dates of actuality) and writing a header an
// exchange file brings run only the steps after their own work, before
// they read those dates again.
enum class DocumentOperation { Post, Unpost, Save, Delete, Recalc, Import };

struct DocumentStepContext {
    TShop& Shop;
    int IdDoc = 0;
    // The document's header (Main's columns): as the operation read it
    // before its own work; for the steps after saving, as the save wrote it.
    const qx::db::DataSet& Header;
};

struct DocumentStep {
    DocumentOperation Operation = DocumentOperation::Post;
    int Order = 0;
    // The step's name (what a failure probe of the tests names).
    std::string Name{};
    std::function<void(DocumentStepContext&)> Run{};
};

// What a command a module adds to the document registers sees of the
// register it runs in.
struct ReestrCommandContext {
    TShop& Shop;
    // The kind of movement of the register, or of the current row in a
    // register of an object of accounting (Id 0: none).
    const Moves& Kind;
    // The current document (0: none) and the marked documents, else the
    // current one ("12,15", digits only).
    int IdDoc = 0;
    std::string DocList{};
    // Whether the user holds an operation of the register's rights node,
    // and a section of the program (a rights code of kind 3).
    std::function<bool(int Operation)> HasRight{};
    std::function<bool(int Code)> HasSection{};
    // The register window itself, for a module above the documents whose
    // commands work with its object, its rights, its grid and its marks.
    TfrmReestr* Reestr = nullptr;
};

// Where a register command shows: an item of the register's popup menu or
// a button of its bar (after the register's own, in the modules' order).
enum class ReestrPlace { Popup, Bar };

inline constexpr int kReestrCommandOrder = 50;

struct ReestrCommand {
    // The component's name ("itemRecalcPrice1") and what the user reads.
    std::string Name{};
    std::string Caption{};
    ReestrPlace Place = ReestrPlace::Popup;
    // The operation of the register's rights node the command needs (0:
    // none).
    int Right = 0;
    // Asked on every move of the current row, with the right held; empty:
    // shown whenever the right is held.
    std::function<bool(const ReestrCommandContext&)> Visible{};
    std::function<void(ReestrCommandContext&)> Run{};
    // The popup's submenu the item goes into (its component name) and the
    // submenu's caption, taken from its first command; empty: the popup
    // itself. The submenu shows while one of its items does.
    std::string Submenu{};
    std::string SubmenuCaption{};
    // The place among the register's commands: the register's own stand at
    // fixed numbers (the document's commands 10, the warehouse orders 20,
    // the bar's own buttons and the document versions 30, the orders 35); a
    // command goes after the register's own of a number not above its own,
    // by the numbers (the modules' order for equal ones). The default comes
    // after all of the register's own.
    int Order = kReestrCommandOrder;
};

// A step of the system objects' start-up.
struct StartContext {
    bool FullStart = true;
    bool Unattended = false;
    // The schema upgrade of this start created something (a new database,
    // or a new version's tables and columns).
    bool SchemaChanged = false;
    // Shows a step on the splash window (and in the start protocol).
    std::function<void(const std::string&)> Progress{};
    // Notes a step whose part of the subsystem is not built yet.
    std::function<void(const std::string&)> Skip{};
};

struct StartStep {
    // When it runs: "components" (the module objects, after the login),
    // "payments" (after the common settings are read), "checks" (the checks
    // of a full start on screen).
    std::string Phase{};
    // The place among the steps of the phase (the modules' order for equal
    // numbers), so that a phase keeps the order its steps depend on.
    int Order = 0;
    // Shown on the splash window (and in the start protocol) before the step.
    std::string Caption{};
    std::function<void(StartContext&)> Run{};
};

class RightsTreeBuild;

// A family of sections defined by the module's data (a node of the rights
// tree per row of one of its tables, a node per kind of warehouse order),
// run by every rebuild of the rights tree in the order of Order.
struct DataSectionFamily {
    // What the please-wait window of the rebuild says meanwhile.
    std::string Name{};
    int Order = 0;
    // The module condition without which the family makes nothing.
    std::string Condition{};
    // Reads the slots its objects keep (before the old tree goes).
    std::function<void(RightsTreeBuild&)> Collect{};
    // Adds its nodes.
    std::function<void(RightsTreeBuild&)> Build{};
    // Writes the slots given back to the objects' rows.
    std::function<void(RightsTreeBuild&)> Store{};
    // The tables whose rows define its sections: a row written there (a kind
    // added in its list) makes the tree again.
    std::vector<std::string> Tables{};
    // The page of the page menu on which its sections are offered (empty:
    // none) and the codes they take there (From < code < To).
    std::string Page{};
    int CodeFrom = 0;
    int CodeTo = 0;
    // Which of those codes the page offers (empty: all of them).
    std::function<bool(int Code)> Offered{};
};

// An operation (Tasks row) the rights tree needs in the catalogue of
// operations; the rebuild adds the missing ones.
struct TreeOperation {
    int Id = 0;
    std::string Name{};
    std::string Prim{};
};

struct Module {
    std::string Name{};
    std::vector<std::string> Depends{};
    std::vector<std::function<schema::Unit()>> Schema{};
    std::vector<SettingsGroup> Settings{};
    std::vector<Section> Sections{};
    // Nodes of the rights tree that are no section of the module: the groups
    // its sections hang under and rights asked inside its windows.
    std::vector<RightsNode> RightsNodes{};
    std::vector<DataSectionFamily> DataSections{};
    std::vector<TreeOperation> TreeOperations{};
    std::vector<Condition> Conditions{};
    std::vector<Command> Commands{};
    std::vector<Process> Processes{};
    std::vector<DocumentStep> DocumentSteps{};
    std::vector<ReestrCommand> ReestrCommands{};
    std::vector<ScriptClass> ScriptClasses{};
    std::vector<WindowHook> WindowHooks{};
    std::vector<ServiceHook> ServiceHooks{};
    std::vector<StartStep> StartSteps{};
};

// Registers a module's descriptor; a second registration of a name replaces
// the first.
void RegisterModule(Module Descriptor);
// Takes a module back (tests that add one of their own).
void UnregisterModule(std::string_view Name);
const Module* FindModule(std::string_view Name);

// The registered modules ordered by their dependencies (ties by name).
// Throws std::logic_error on a cycle, when two sections claim a code, when
// two rights nodes claim a code or when two modules declare a condition.
std::vector<const Module*> OrderedModules();
// The order alone, for a set of descriptors (the same rules).
std::vector<const Module*> OrderModules(const std::vector<const Module*>& Modules);

// What is derived from the ordered modules.
std::vector<schema::Unit> ModuleSchemaUnits();
std::vector<std::pair<const Module*, const Section*>> ModuleSections();
std::vector<std::pair<const Module*, const Command*>> ModuleCommands();
// The processes of the modules; throws std::logic_error when two claim a
// name (also a command's).
std::vector<std::pair<const Module*, const Process*>> ModuleProcesses();
const Process* FindProcess(std::string_view Name);
// The steps the modules add to an operation on documents, by their order
// numbers (the modules' order for equal numbers).
std::vector<const DocumentStep*> ModuleDocumentSteps(DocumentOperation Operation);
// The commands the modules add to the document registers, by their order
// numbers (the modules' order for equal numbers). Throws std::logic_error when two modules name the same command.
std::vector<const ReestrCommand*> ModuleReestrCommands();
// Every rights node the modules declare (their groups and their sections'
// nodes), in the modules' order.
std::vector<RightsNode> ModuleRightsNodes();
// The modules' data-defined section families by their order numbers (the
// modules' order for equal numbers).
std::vector<const DataSectionFamily*> ModuleDataSections();
// True when a row written to the table defines sections of some family.
bool TableDefinesSections(std::string_view Table);
std::vector<TreeOperation> ModuleTreeOperations();
// The names of the modules' conditions that hold (a name no module
// declares never does).
std::set<std::string, std::less<>> HoldingConditions(TShop& Shop);
std::vector<std::string> ScriptCatalogue();
// Puts every module's script classes into the script engine's list.
void InstallModuleScriptClasses();
// Installs every module's window hooks (only those for unattended runs when
// Screen is false).
void InstallModuleWindowHooks(bool Screen);
// Installs every module's services (see ServiceHook).
void InstallModuleServiceHooks();
// Runs the start-up steps of one phase by their order numbers.
void RunModuleStartSteps(std::string_view Phase, StartContext& Context);
// Creates every setting the modules declare that the enterprise does not
// have yet, with its default and caption (the start-up does it once the
// common settings are read).
void CreateModuleSettings(TcsCommonSetting& Settings);
// The default of a module's setting (empty when no module declares it).
std::string ModuleSettingDefault(std::string_view Group, std::string_view Key);

} // namespace qx::modules
