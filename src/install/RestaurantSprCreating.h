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

#include <string>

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

// A user task of the hotel application with its rights functions, each row
// only when missing: module 1 the front desk ("ФронтДеск. "), 3 the
// references ("Справочники. "); other modules write nothing. The
// restrictions and the merge permission matter to module 3 only. Gives the
// number of rows it added.
int AddHotelUserTask(TReferenceSetWork& W, int Module, int Code, const std::string& Name, bool AllowMerge,
                      bool RestrictDelete, bool RestrictAdd, bool RestrictEdit);
