#pragma once

// The module installer: the references of the restaurant, the resources
// and the receipt printers as one reference set (process RESTAURANTSPR).
// The reference designer offers it twice: "Формирование записей по
// справочникам (Ресторан)" with every reference of the set, and
// "Формирование справочников для чековых принтеров" with the receipt
// printers' three. Its entry makes the settings group 10 "Ресторан" current
// (and 11 "Отель" when the database holds the hotel), reads the module
// settings the definitions depend on, and after the passes writes the
// resources' references. Each group of references is a catalogue part of
// its own (catalogue/); a key is registered by the part that defines it.

#include "references/ReferenceSetRun.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TReferenceSetWork;
class TShop;

// What the entry read, for the definitions' hooks.
struct TRestaurantSprCreating {
    bool HotelMode = false;
    std::string FitnessModeName{};
    std::string SwimmingPoolModeName{};
    // One area a line.
    std::string SwimmingPoolAreas{};
    std::string CoachCaption{};
    std::string GroupCustomerCaption{};
    std::string GroupCustomersCaption{};
    std::string OrderPrim1Caption{};
    std::string OrderPrim2Caption{};
    bool IsUseBonus = false;
    bool IsSeparateDiscount = false;
    bool IsUseFriendCard = true;
    bool IsUseDelivery = false;
    bool IsUseTableGroups = false;
    bool IsUsePasswordForWaiter = false;
    bool IsUseKindOfMenu = false;
    bool IsUseShortName = true;
    bool UseResourceForPreAccount = true;
    bool IsCardByCabinets = true;
    bool IsUsePrimInOrder = false;

    // The module settings of the settings store's current group (made with
    // their defaults and captions when missing) and the hotel's presence.
    void ReadSettings(TReferenceSetWork& W);
    // The resources' six references (the settings group 11 and the prefix
    // "Отель. " in hotel mode, else group 10), written with both permissions.
    void CreateResourcesSpr(TReferenceSetWork& W) const;
};

// The set's declaration.
TReferenceSet RestaurantReferenceSet();
// The resources' references as the restaurant writes them outside hotel
// mode (group 10 "Ресторан", no prefix), in the transaction of another
// set's run; the counters of the writer count them for that run.
void CreateRestaurantResourcesSpr(TReferenceSetWork& W);
// The entry's state of the last run (the hooks read it).
const TRestaurantSprCreating& RestaurantSprCreating();

inline constexpr const char* kRestaurantProcess = "RESTAURANTSPR";
inline constexpr int kRestaurantSettingGroup = 10;
inline constexpr int kHotelSettingGroup = 11;
// The keys the receipt printers' item offers.
inline constexpr const char* kReceiptPrinterKeys[] = {"RESTAURANTSTATIONS", "RESTAURANTPRINTERS", "RESTAURANTPRINTQUEUE"};

// The designer's item "Формирование справочников для чековых принтеров".
void RegisterReceiptPrintersItem();
// Its work: the choice dialog with the receipt printers' references, then
// the process with the marks.
void RunReceiptPrintersDialog(TShop& Shop);

// A statement of the installers on rows that make no definition and
// rename none (the hotel's tasks, the settings groups): counted among the
// writers' statements as any is, but what the work looked for in vain stays
// so (TReferenceSetWork::Missing) and is not asked for again on its account.
// In the connection's global transaction; without one, as any statement of
// the work. Field rows are changed by the writers' ExecuteOnFields instead:
// a statement of another text on them drops every definition's kept rows.
void ExecInstallerRows(TReferenceSetWork& W, const std::string& Sql,
                       const std::vector<std::pair<std::string, qx::db::Value>>& Params = {});

// The hotel's task rows as one transaction of a work sees them: the tasks
// of a module read together, the functions of a task read together (those
// of the front desk's tasks with the tasks), each the first time it is
// asked for; what is added through it is added here too. An installer asks
// for the same tasks and functions many times, and finds them all there on
// every run but the first.
class THotelTaskRows {
public:
    explicit THotelTaskRows(TReferenceSetWork& W) : w_(W) {}
    THotelTaskRows(const THotelTaskRows&) = delete;
    THotelTaskRows& operator=(const THotelTaskRows&) = delete;
    bool HasTask(int Module, int Code);
    // The module's tasks read now, if they were not (with their functions
    // for the front desk, module 1).
    void ReadTasks(int Module) { tasks(Module); }
    // The task of the module and code (the first by Id); 0 when none.
    int64_t Task(int Module, int Code);
    // The task of the module and code as a read of the caller's found it
    // (the first by Id; none: the module has no task of the code): asked
    // for before the module's tasks are read, it stands for them.
    void KnownTask(int Module, int Code, std::optional<int64_t> Id);
    // Whether the task has a function of the code.
    bool HasFunction(int64_t Task, int Code);
    // A task was inserted with the id given, else its id is read back; one
    // its generator gave (New) has no functions yet.
    int64_t AddedTask(int Module, int Code, std::optional<int64_t> Id = std::nullopt, bool New = false);
    void AddedFunction(int64_t Task, int Code);

private:
    const std::map<int, int64_t>& tasks(int Module);
    const std::optional<int64_t>* known(int Module, int Code) const;
    TReferenceSetWork& w_;
    std::map<int, std::map<int, int64_t>> tasks_;
    std::map<int, std::map<int, std::optional<int64_t>>> known_;
    std::map<int64_t, std::set<int>> functions_;
};

// A user task of the hotel application with its rights functions, each row
// only when missing: module 1 the front desk ("ФронтДеск. "), 3 the
// references ("Справочники. "); other modules write nothing. The
// restrictions and the merge permission matter to module 3 only. Gives the
// number of rows it added.
// NewId: the id a missing task takes (drawn from its generator by the
// caller), else the generator gives it one as it is inserted.
int AddHotelUserTask(TReferenceSetWork& W, THotelTaskRows& Rows, int Module, int Code, const std::string& Name,
                     bool AllowMerge, bool RestrictDelete, bool RestrictAdd, bool RestrictEdit,
                     std::optional<int64_t> NewId = std::nullopt);
int AddHotelUserTask(TReferenceSetWork& W, int Module, int Code, const std::string& Name, bool AllowMerge,
                     bool RestrictDelete, bool RestrictAdd, bool RestrictEdit);
