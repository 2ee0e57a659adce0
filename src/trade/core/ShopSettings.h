#pragma once

// The common settings of the trade core as members of the business object,
// and the table that describes them: section, key, kind, default, caption,
// the list or table a value is chosen from, and the member that receives the
// value. TShop::LoadSettingsAndModules reads them in the table's order; a
// setting that does not exist yet is created with its default and caption.

#include "core/data/Currency.h"
#include "core/data/DateTime.h"

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

// The settings the trade core reads itself, those a lower module needs, and
// the switches of subsystems many modules ask; a setting only one subsystem
// reads is that subsystem's (see ShopSettingsPart.h).
struct TShopSettingValues {
    // ОСНОВНАЯ_НАСТРОЙКА (the managers' reference and the server-side change
    // of status are the documents module's)
    int CodeShop = 0;
    bool AskShop = false;
    bool ExcludeIndexInOrder = false;
    TDateTime MinDateDocView;
    int IdTypeSprOfOwners = 12;
    std::string LikeSymbol = "%";
    bool UseSTPForUpdateKart = false;
    bool RedKolCheck = false;
    bool RedKolAllowed = true;
    // ИНТЕРФЕЙС (hiding the items of the main menu is the shell's)
    bool isReportActivateLastForm = true;
    bool UseRightsOnFields = false;
    bool UseRightsOnPrint = false;
    bool ShowInterpretateErrors = true;
    bool UseGridSetting = false;
    bool MovesKartAllowed = true;
    bool UseHotKeyOnReports = false;
    bool UseRecordFont = false;
    std::string ExtTextEditor;
    // ДОКУМЕНТ (the rest of it is the documents module's): quick entry of a
    // document is a right of its own for each kind of movement.
    bool UseQuickInterface = false;
    std::string MovesForUseDocCheck;
    std::string MovesForUseScannerAccept;
    // КАРТОТЕКА (the stock service's address is the trade core's windows')
    int IdSprIn = 0;
    bool UseKol0InKart = true;
    int CenaInKart = 2;
    // РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ (what the document form does in the cash-desk
    // mode is the documents module's, the return's dialog, the rounding and
    // the display's texts the equipment's)
    int KPM_PRINTCHECKBYIDSUBJECT = 0;
    bool KPM_SHOWONLYMAINCOL = false;
    bool KPM_WriteLogs = false;
    int KPM_LockBarCodeEvent = 0;
    std::string KPM_BeepIfFound;
    bool KPM_PrintRowWithZeroPrice = true;
    bool ByEnterAddRow = true;
    // Handed to the receipt object when it exists.
    bool isAlwaysWRITEPAYLISTBYDOC = false;
    int IdScriptBeforeReport_Z = 0;
    // ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ (the rest of it is the payments module's)
    std::string IDOPERS;
    int IDREESTRFIELDS = 0;
    // ДОГОВОРА, ЛОГИСТИКА (the rest of it is the logistics module's)
    bool UseContracts = false;
    bool UseStoreHouse = false;
    // ПРАЙС (the markup in the card index is the goods module's)
    bool UseDocPrice = false;
    // ",id,id,": the kinds of movement whose documents refuse goods blocked
    // by a price-change document (Label.Status -10); read with UseDocPrice.
    std::string MovesForLock;
    bool MovesRefuseBlockedGoods(int IdMoves) const {
        return UseDocPrice && MovesForLock.find("," + std::to_string(IdMoves) + ",") != std::string::npos;
    }
    bool UsePriceGroups = false;
    bool PriceByIdShop = false;
    bool ShowSebInCtrlP = false;
    // НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК
    bool UseLabelAnalog = false;
    bool RememberLastSearchLabel = false;
    bool UseDateSebInLabel = false;
    bool UseCategoryBySection = false;
    // СЕБЕСТОИМОСТЬ (its two fields are the import's)
    bool WriteShortProtocol = false;
    // СПРАВОЧНИКИ (the rest of it is the references module's)
    std::string FormulaTXTFileName;
    std::string PathToWriteDocInTXT;
    // SMS, FTP (the passwords are kept enciphered in the settings; SMTP is the
    // reports' mail)
    int SMSPROVIDER = 0;
    std::string SMSLOGIN;
    std::string SMSPASS;
    std::string SMSSENDERNAME;
    std::string FTP_SERVER;
    std::string FTP_LOGIN;
    std::string FTP_Pass;
    // ОБОРУДОВАНИЕ (РЕЕСТРЫ_ДОКУМЕНТОВ and the scanner's port are the
    // documents module's, ЭКСПЕДИЦИЯ the logistics')
    bool UseKKM = false;
    // МЕСТА_ХРАНЕНИЯ, ЗАКАЗ (ПЕЧАТЬ_ЦЕННИКОВ is the prices module's)
    bool UseKartByCell = false;
    std::string CELLGETIDSECTIONSQLTEXT;
    bool UseInvoice = true;
    // АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ (filtering and closed records are the
    // references module's)
    int KreditorSaldoKoef = 1;
    std::string ListSprForSaldo;
    // ПЕРЕОЦЕНКА, ПЕЧАТНЫЕ ФОРМЫ, БЮДЖЕТИРОВАНИЕ, ПРОТОКОЛЫ (the goods' and
    // the documents' protocols are theirs), КАЛЬКУЛЯЦИИ
    bool UseRevaluation = false;
    bool UseInsertDoc = true;
    bool ISUSEBUDGET = false;
    bool DoProtokolPlatByDoc = true;
    bool DoWriteTextProtokolToBase = false;
    std::string MFCALCPRICEPROCEDURE;
    std::string MFCALCPRICEFIELDNAME;

    // Values of the old settings row and of the database.
    TDateTime DateActual;
    TDateTime DateFiltrDoc;
    TDateTime MinDate;
    // The grid font as the old settings row describes it.
    std::string GridFont;
    std::string KPMLogFileName;
    int IdOwnerBase = 0;
    std::vector<std::string> StockTypeOpers;
    bool HasShopsKindCena0 = false;
    int LabelFullNameLength = 0;
};

// ---------------------------------------------------------------------------
// The table

enum class TShopSettingKind { Bool, String, Integer, Money, Date, Choice, RowId, IdList, Lines, Password };

// When a setting is read (Always: in its section's turn).
enum class TShopSettingWhen {
    Always,
    WhenDocPrice,    // only when UseDocPrice (else the member is false)
    Separately,      // read by the loader at its own point
    WhenDue,         // only when the definition's Due says so
};

// What is done with a value after it is read.
enum class TShopSettingThen { Keep, Trim, CommaWrap, TrailingBackslash, TrailingSemicolon, Upper };

class TShop;

// A setting of a settings object S (the trade core's TShopSettingValues, or
// the settings object of a subsystem) and the member of S that receives it.
// The member of S a setting goes to (none: the loader uses the value itself).
template <class S>
struct TShopSettingTarget
    : std::variant<std::monostate, bool S::*, int S::*, std::string S::*, Currency S::*, TDateTime S::*> {
    using Base = std::variant<std::monostate, bool S::*, int S::*, std::string S::*, Currency S::*, TDateTime S::*>;
    using Base::Base;
    TShopSettingTarget() noexcept : Base() {}
};

template <class S>
struct TShopSettingDefOf {
    using Target = TShopSettingTarget<S>;
    std::string_view Section;
    std::string_view Key;
    TShopSettingKind Kind;
    std::string_view Default;  // as text: "1"/"0" for Booleans, "30.12.1899" for no date
    std::string_view Caption;
    std::string_view Info = {};  // the choices, or the table spec
    Target Held = {};
    // The column of the old settings row Setting whose value, when the row
    // has the column, is the default instead.
    std::string_view SettingColumn = {};
    TShopSettingWhen When = TShopSettingWhen::Always;
    TShopSettingThen Then = TShopSettingThen::Keep;
    // With WhenDue: whether the setting is read this time.
    bool (*Due)(const TShop&, const S&) = nullptr;
};

using TShopSettingDef = TShopSettingDefOf<TShopSettingValues>;

// What the reader needs of a definition (no member).
struct TShopSettingSpec {
    std::string_view Section;
    std::string_view Key;
    TShopSettingKind Kind;
    std::string_view Default;
    std::string_view Caption;
    std::string_view Info = {};
    std::string_view SettingColumn = {};
    TShopSettingThen Then = TShopSettingThen::Keep;
};

template <class S>
TShopSettingSpec ShopSettingSpec(const TShopSettingDefOf<S>& d) {
    return {d.Section, d.Key, d.Kind, d.Default, d.Caption, d.Info, d.SettingColumn, d.Then};
}

// A value as read, in each of the forms a member may take.
struct TShopSettingRead {
    bool b = false;
    int n = 0;
    std::string text;
    Currency money;
    TDateTime date;
};

// Puts a value read into the member a definition names.
template <class S>
void PutShopSetting(S& Values, const typename TShopSettingDefOf<S>::Target& Held, const TShopSettingRead& r) {
    std::visit(
        [&](auto member) {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, bool S::*>) Values.*member = r.b;
            else if constexpr (std::is_same_v<M, int S::*>) Values.*member = r.n;
            else if constexpr (std::is_same_v<M, std::string S::*>) Values.*member = r.text;
            else if constexpr (std::is_same_v<M, Currency S::*>) Values.*member = r.money;
            else if constexpr (std::is_same_v<M, TDateTime S::*>) Values.*member = r.date;
        },
        static_cast<const typename TShopSettingTarget<S>::Base&>(Held));
}

// Reads one setting from the common settings (its section, choices or
// default may be given anew); a setting that does not exist yet is created
// with its default and caption.
TShopSettingRead ReadShopSetting(TShop& Shop, const TShopSettingSpec& Spec, std::string_view Section = {},
                                 std::string_view Info = {}, const std::string* DefaultText = nullptr);

// ---------------------------------------------------------------------------
// Parts of the common settings that subsystems read into settings objects of
// their own (see ShopSettingsPart.h). A part is read in a turn of the load:
// the turn of the section the trade core reads it at, so that a database
// made before reads the same values and a new one gets its settings created
// in the same order; a part whose turn the load does not know is read after
// the others. A turn is a section (the part comes after the trade core's own
// settings of it) or SECTION/KEY (the part comes right before the trade
// core's own setting KEY of that section), for a part whose settings lie
// between two of the trade core's.

struct TShopSettingsPart {
    std::string Name;
    std::string Turn;
    // Reads the part into its settings object.
    std::function<void(TShop&)> Read;
};

// Registers a part; a second registration of a name replaces the first.
void RegisterShopSettingsPart(TShopSettingsPart Part);
// Takes a part back (tests that add one of their own).
void UnregisterShopSettingsPart(std::string_view Name);
// The parts in the order they were registered.
const std::vector<TShopSettingsPart>& ShopSettingsParts();

// Every setting of the trade core, in the order they are read.
const std::vector<TShopSettingDef>& ShopSettingTable();
// The definition of a setting of the trade core; nullptr when it has none.
const TShopSettingDef* FindShopSetting(std::string_view Section, std::string_view Key);
