// Kinds of movement: TShop::ReadMoves.

#include "trade/core/Shop.h"
#include "platform/os/NameValue.h"
#include "core/data/IdList.h"
#include "trade/core/ShopColumns.h"
#include "trade/core/OptionLines.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "users/User.h"

#include <map>
#include <variant>

namespace {

using namespace shopcolumns;

// ---------------------------------------------------------------------------
// Options kept as key=value lines in SettingValues.

enum class KeyRule {
    IsOne,          // the value is exactly "1"
    Positive,       // the value as an integer is above 0
    Integer,        // the trimmed value as an integer, 0 when none
    IntegerOrNone,  // the same, -1 when missing or not a number
    Text,           // as it stands
    Trimmed,
    Upper,
    UpperIsTrue,    // upper-cased equals "TRUE"
    CommaWrapped,   // "," + value + ","
};

// Ties a key to a member of Moves. The type of the member pointer selects the branch in applyKeys
// and Rule is interpreted inside it, so the two must fit: a text rule on a bool field would leave
// the field unset, and Positive on an int field would store the plain number.
struct KeyDef {
    const char* Key;
    KeyRule Rule;
    std::variant<bool Moves::*, int Moves::*, std::string Moves::*> Field;
};

// Options that can be copied by key alone. Those that depend on a column, on the shop or on
// another option, or that need a shape no rule gives, are read one by one in ReadMoves after
// applyKeys. A new plain option needs its field in Moves and one row here.
const KeyDef kKeys[] = {
    {"ASKFILTRINREESTR", KeyRule::IsOne, &Moves::AskFiltrInReestr},
    {"AUTOEDITDOCBYCELL", KeyRule::Positive, &Moves::AutoEditDocByCell},
    {"AUTOEDITDOCBYCELL2", KeyRule::Positive, &Moves::AutoEditDocByCell2},
    {"BACKCOUNTDAY", KeyRule::Integer, &Moves::BackCountDay},
    {"IDSCRIPTINLARGEKART", KeyRule::IntegerOrNone, &Moves::IdScriptInLargeKart},
    {"IDSCRIPTINLARGEKART2", KeyRule::IntegerOrNone, &Moves::IdScriptInLargeKart2},
    {"BACKFIELDNAME", KeyRule::Text, &Moves::BackFieldName},
    {"BACKTYPEOFSROK", KeyRule::Integer, &Moves::BackTypeOfSrok},
    {"CHANGECENAIFOUTNP", KeyRule::IsOne, &Moves::ChangeCenaIfOutNP},
    {"DISCOUNTLIST", KeyRule::Text, &Moves::DiscountList},
    {"DATEDOCCAPTION", KeyRule::Text, &Moves::DateDocCaption},
    {"KINROUNDSUMMADOC", KeyRule::Integer, &Moves::KInRoundSummaDoc},
    {"ISAUTOPACKETVVOD", KeyRule::IsOne, &Moves::IsAutoPacketVvod},
    {"KKM_CHEKPRINTFORMS", KeyRule::Text, &Moves::KKM_ChekPrintForms},
    {"KKM_PAYLIST", KeyRule::Text, &Moves::KKM_PayList},
    {"KKM_PRINTCHECKAFTERCLOSE", KeyRule::IsOne, &Moves::KKM_PrintCheckAfterClose},
    {"KKM_PRINTBARCODEID", KeyRule::IsOne, &Moves::KKM_PrintBarCodeId},
    {"KKM_PRINTONLYSUMMA", KeyRule::IsOne, &Moves::KKM_PrintOnlySumma},
    {"KKM_REGISTERONLYSUMMA", KeyRule::IsOne, &Moves::KKM_RegisterOnlySumma},
    {"CASHACTION", KeyRule::Integer, &Moves::CashAction},
    {"KKM_WRITEPAYLISTBYDOC", KeyRule::IsOne, &Moves::KKM_WritePayListByDoc},
    {"KOLFONTSIZE", KeyRule::Integer, &Moves::KolFontSize},
    {"LABELFILTERTEXT", KeyRule::Text, &Moves::LabelFilterText},
    {"NACENKANAME", KeyRule::Text, &Moves::NacenkaName},
    {"PRICE1FIELDNAME", KeyRule::Trimmed, &Moves::Price1FieldName},
    {"PRICE2FIELDNAME", KeyRule::Trimmed, &Moves::Price2FieldName},
    {"PRICEPROCEDURENAME", KeyRule::Trimmed, &Moves::PriceProcedureName},
    {"RECALCCENAINCOPYDOC", KeyRule::IsOne, &Moves::RecalcCenaInCopyDoc},
    {"SECTIONCODEDEFAULT", KeyRule::Text, &Moves::SectionCodeDefault},
    {"FIELDSFORSUMMINREESTR", KeyRule::Text, &Moves::FieldsForSummInReestr},
    {"SHOWDOCROWINDOCLARGEKART", KeyRule::IsOne, &Moves::ShowDocRowInDocLargeKart},
    {"BARCODEFIELDNAMEFORSEARCH", KeyRule::Trimmed, &Moves::BarCodeFieldNameForSearch},
    {"SUMMA_NACNAME", KeyRule::Text, &Moves::SummaNacName},
    {"SUMMA_ALLNAME", KeyRule::Text, &Moves::SummaAllName},
    {"SUMMA_NAME", KeyRule::Text, &Moves::SummaName},
    {"NOTSHOWNAC", KeyRule::UpperIsTrue, &Moves::NotShowNac},
    {"NOTSHOWSUMMA", KeyRule::UpperIsTrue, &Moves::NotShowSumma},
    {"NOTSHOWSUMMA_NAC", KeyRule::UpperIsTrue, &Moves::NotShowSummaNac},
    {"NOTSHOWSUMMA_ALL", KeyRule::UpperIsTrue, &Moves::NotShowSummaAll},
    {"USERESTRICTKPM", KeyRule::IsOne, &Moves::UseRestrictKPM},
    {"USEQUICKINPUT", KeyRule::IsOne, &Moves::UseQuickInput},
    {"AUTOPRESSBUTTONOK", KeyRule::IsOne, &Moves::AutoPressButtonOk},
    {"ASKCHANGEINQUICKINPUT", KeyRule::IsOne, &Moves::AskChangeInQuickInput},
    {"SHOPLISTINRECALCPRICE", KeyRule::Text, &Moves::ShopListInRecalcPrice},
    {"ITOGKOL1", KeyRule::IsOne, &Moves::ItogKol1},
    {"ITOGKOL2", KeyRule::IsOne, &Moves::ItogKol2},
    {"ITOGSUMMANDS", KeyRule::IsOne, &Moves::ItogSummaNDS},
    {"ITOGWEIGHT", KeyRule::IsOne, &Moves::ItogWeight},
    {"ITOGVOLUME", KeyRule::IsOne, &Moves::ItogVolume},
    {"RESERVATHOUR", KeyRule::Positive, &Moves::ReservatHour},
    {"SAVECENAPRICEWUSENACENKA", KeyRule::IsOne, &Moves::SaveCenaPriceWUseNacenka},
    {"INHIBITCHANGECENAINPOCKET", KeyRule::IsOne, &Moves::InhibitChangeCenaInPocket},
    {"APPLYDISCOUNTALLCENA", KeyRule::IsOne, &Moves::ApplyDiscountAllCena},
    {"SHOWCENAPRICEWITHDISCOUNT", KeyRule::IsOne, &Moves::ShowCenaPriceWithDiscount},
    {"PDISCOUNTNOTRECALCROW", KeyRule::IsOne, &Moves::PDiscountNotRecalcRow},
    {"CENAROUNDSCHEME", KeyRule::Integer, &Moves::CenaRoundScheme},
    {"CENA1ROUNDSCHEME", KeyRule::Integer, &Moves::Cena1RoundScheme},
    {"CENA2ROUNDSCHEME", KeyRule::Integer, &Moves::Cena2RoundScheme},
    {"DOUSE", KeyRule::IsOne, &Moves::DoUse},
    {"DOBACK", KeyRule::IsOne, &Moves::DoBack},
    {"DOONLY", KeyRule::IsOne, &Moves::DoOnly},
    {"DOKOLLIMIT", KeyRule::IsOne, &Moves::DoKolLimit},
    {"DODATELIMIT", KeyRule::Integer, &Moves::DoDateLimit},
    {"DODAYCOUNT", KeyRule::Integer, &Moves::DoDayCount},
    {"DODAYCOUNTFIELDNAME", KeyRule::Text, &Moves::DoDayCountFieldName},
    {"DOFIELDNAMESUFFIKS", KeyRule::Upper, &Moves::DoFieldNameSuffiks},
    {"DOKEY", KeyRule::Text, &Moves::DoKey},
    {"DONAME", KeyRule::Text, &Moves::DoName},
    {"DOPRIM", KeyRule::Text, &Moves::DoPrim},
    {"SHOWCOLUMNSKIDKABYROW", KeyRule::IsOne, &Moves::ShowColumnSkidkaByRow},
    {"RUNSCRIPTAFTERSAVEDOC", KeyRule::IntegerOrNone, &Moves::RunScriptAfterSaveDoc},
    {"RUNSCRIPTAFTERPAY", KeyRule::IntegerOrNone, &Moves::RunScriptAfterPay},
    {"RUNSCRIPTBEFOREINPUTMONEY", KeyRule::IntegerOrNone, &Moves::RunScriptBeforeInputMoney},
    {"RUNSCRIPTBEFORESHOWINPUTMONEY", KeyRule::IntegerOrNone, &Moves::RunScriptBeforeShowInputMoney},
    {"RUNSCRIPTBEFORECHANGESTATUS", KeyRule::IntegerOrNone, &Moves::RunScriptBeforeChangeStatus},
    {"SHOWPLATBYDOCDIALOG", KeyRule::IsOne, &Moves::ShowPlatByDocDialog},
    {"RESTRICTSELECTLABELONBACKDOC", KeyRule::IsOne, &Moves::RestrictSelectLabelOnBackDoc},
    {"KKM_SHORTCHECK", KeyRule::IsOne, &Moves::KKM_ShortCheck},
    {"ALWAYSCHANGECENAFORCATEGORY", KeyRule::CommaWrapped, &Moves::AlwaysChangeCenaForCategory},
    {"UNIONDOCROWBEFORESAVE", KeyRule::IsOne, &Moves::UnionDocRowBeforeSave},
    {"SHOWPRETENSION", KeyRule::IsOne, &Moves::ShowPretension},
    {"BEGINNEWDOCFROMPI", KeyRule::IsOne, &Moves::BeginNewDocFromPI},
    {"CATEGORYFORALWAYSADDITEMINDOC", KeyRule::CommaWrapped, &Moves::CategoryForAlwaysAddItemInDoc},
    {"USECUSTOMDOCROWDIALOGFORCATEGORY", KeyRule::CommaWrapped, &Moves::UseCustomDocRowDialogForCategory},
    {"SHOWZEROQUANTITY", KeyRule::IsOne, &Moves::ShowZeroQuantity},
    {"AUTOEXITINQUICKINPUT", KeyRule::IsOne, &Moves::AutoExitInQuickInput},
    {"ISUSECURRENTCENA_R", KeyRule::IsOne, &Moves::IsUseCurrentCena_R},
    {"SPLITDOCBYIDSUBJECT", KeyRule::IsOne, &Moves::SplitDocByIdSubject},
    {"USEPRINTQUEUE", KeyRule::IsOne, &Moves::UsePrintQueue},
    {"GETNDSFROMCORRANALIT", KeyRule::IsOne, &Moves::GetNDSFromCorrAnalit},
    {"USEQUAXELBONUS", KeyRule::IsOne, &Moves::UseQuaxelBonus},
    {"USEQUAXELBONUSLOCAL", KeyRule::IsOne, &Moves::UseQuaxelBonusLocal},
    {"SAVECENATOCENAFORBONUS", KeyRule::IsOne, &Moves::SaveCenaToCenaForBonus},
    {"USECUSTOMERDISPLAY", KeyRule::IsOne, &Moves::UseCustomerDisplay},
    {"ISGETCENAFORZEROCENAPRICE", KeyRule::IsOne, &Moves::IsGetCenaForZeroCenaPrice},
    {"DOCLARGEKARTDBLCLICKINKARTASSPACE", KeyRule::IsOne, &Moves::DocLargeKartDblClickInKartAsSpace},
    {"DOCLARGEKARTGROUPPANEL", KeyRule::Integer, &Moves::DocLargeKartGroupPanel},
};

// The SettingValues lines (the first line of a key counts).
using Keys = TOptionLines;

Keys parseKeys(std::string_view Text) { return TOptionLines(Text); }

// A missing key gives nullopt, so each caller picks its own default with value_or. A line that is
// present gives its value even when that is empty, and the default then does not apply.
std::optional<std::string> key(const Keys& keys, std::string_view name) {
    if (!keys.Has(name)) return std::nullopt;
    return keys.Read(name);
}

// Missing, blank and non-numeric values all come back as nullopt, so that 0 is returned only for a
// number really written there. " 15 " gives 15, "abc" gives nothing.
std::optional<int> keyInteger(const Keys& keys, std::string_view name) {
    const auto v = key(keys, name);
    if (!v) return std::nullopt;
    const std::string t = Trim(*v);
    if (t.empty() || IsNotNumberText(t)) return std::nullopt;
    return StrToIntSafe(t);
}

// Writes every field named in kKeys, whether its key is present or not, so whatever the record
// held there before is lost. ReadMoves therefore calls it before it derives anything from these
// fields and before it makes its own corrections.
void applyKeys(Moves& M, const Keys& keys) {
    for (const KeyDef& d : kKeys) {
        const std::optional<std::string> v = key(keys, d.Key);
        // A missing key is treated as empty text: flags become false, texts empty, and a
        // CommaWrapped field becomes ",,".
        const std::string text = v.value_or("");
        std::visit(
            [&](auto field) {
                using F = decltype(field);
                // The branch is chosen at compile time, because the assignments for one field type
                // would not compile for another.
                if constexpr (std::is_same_v<F, bool Moves::*>) {
                    switch (d.Rule) {
                    case KeyRule::IsOne: M.*field = text == "1"; break;
                    case KeyRule::Positive: M.*field = keyInteger(keys, d.Key).value_or(0) > 0; break;
                    case KeyRule::UpperIsTrue: M.*field = UpperCaseRus(text) == "TRUE"; break;
                    default: break;
                    }
                } else if constexpr (std::is_same_v<F, int Moves::*>) {
                    const std::optional<int> n = keyInteger(keys, d.Key);
                    // Only IntegerOrNone tells "not set" (-1) from a written 0; under Integer both
                    // end as 0.
                    M.*field = d.Rule == KeyRule::IntegerOrNone ? n.value_or(-1) : n.value_or(0);
                } else {
                    switch (d.Rule) {
                    case KeyRule::Trimmed: M.*field = Trim(text); break;
                    case KeyRule::Upper: M.*field = UpperCaseRus(text); break;
                    // The outer commas let a code be searched for whole: "5,17" is kept as
                    // ",5,17,", where ",7," is not found although 17 ends in 7.
                    case KeyRule::CommaWrapped: M.*field = "," + text + ","; break;
                    default: M.*field = text; break;
                    }
                }
            },
            d.Field);
    }
}

// ---------------------------------------------------------------------------
// Options that cannot work together: the finding, its message after the
// kind's name, and the repair of the record.

struct MovesCheck {
    // Together with the kind's id this marks a message as already shown, so it has to be unique
    // within kChecks and should stay with its check.
    int No;
    // The shop is passed for settings that are not part of the record, such as ByEnterAddRow.
    bool (*Finds)(const Moves&, const TShop&);
    // Appended directly to the kind's name, hence the colon at the start of each text.
    const char* Message;
    // Null when there is no repair to make: the conflict is reported and the record stays as it
    // was read.
    void (*Repair)(Moves&);
};

bool ratesFormulaEmpty(const Moves& m) { return IsEmptyStr(m.KKM_RatesFormula); }

// Run from top to bottom, each check seeing the repairs of those above it, so the order decides
// which messages appear. With IsKKM 1, KKM_PrintOnlySumma on, KKM_PrintRates 1 and
// KKM_PrintCheckAfterClose off, check 3 turns the last one on, check 4 then finds nothing, and
// check 7 (given a formula, so that 5 is silent) changes KKM_PrintRates to 2.
const MovesCheck kChecks[] = {
    {1, [](const Moves& m, const TShop&) { return m.DoUse && m.UseBack; },
     ": Несовместимые настройки: <Использовать возврат> и <Использовать ввод на основании документов>",
     [](Moves& m) { m.DoUse = false; }},
    {2, [](const Moves& m, const TShop& s) { return m.UseRestrictKPM && s.ByEnterAddRow && m.IsIdLabelUnique; },
     ": Несовместимые настройки: <товар в документе может не более одного раза> и <Режим ограничения КПМ - всегда "
     "добавлять товар при вводе>",
     [](Moves& m) { m.IsIdLabelUnique = false; }},
    {3, [](const Moves& m, const TShop&) { return m.IsKKM > 0 && m.KKM_PrintOnlySumma && !m.KKM_PrintCheckAfterClose; },
     ": При печати в чеке только общей суммы необходима настройка <Печать чека после его закрытия>",
     [](Moves& m) { m.KKM_PrintCheckAfterClose = true; }},
    {4, [](const Moves& m, const TShop&) { return m.IsKKM > 0 && m.KKM_PrintRates == 1 && !m.KKM_PrintCheckAfterClose; },
     ": Печать налогов после каждой строки возможна только при печати чека после его закрытия",
     [](Moves& m) { m.KKM_PrintCheckAfterClose = true; }},
    {5, [](const Moves& m, const TShop&) { return m.IsKKM > 0 && m.KKM_PrintRates > 0 && ratesFormulaEmpty(m); },
     ": Для печати налогов в чеке нужно задать формулу", [](Moves& m) { m.KKM_PrintRates = 0; }},
    {6, [](const Moves& m, const TShop&) { return m.IsKKM > 0 && !m.KKM_SystemCheckPrint && !m.KKM_PrintCheckAfterClose; },
     ": При использовании несистемных функций печати чека чек разрешается печатать только после его закрытия",
     [](Moves& m) { m.KKM_PrintCheckAfterClose = true; }},
    {7, [](const Moves& m, const TShop&) { return m.IsKKM > 0 && m.KKM_PrintOnlySumma && m.KKM_PrintRates == 1; },
     ": Для печати налогов после каждой строки недопустима печать только общей суммы чека",
     [](Moves& m) { m.KKM_PrintRates = 2; }},
    {8, [](const Moves& m, const TShop&) { return m.UseNP && m.NPInCena == 0 && m.NalogFromCena2; },
     ": При расчете налогов от цены с наценкой налог с продаж должен входить в цену", [](Moves& m) { m.NPInCena = 1; }},
    {9, [](const Moves& m, const TShop&) { return m.NalogFromCena2 && !m.UseCena2; },
     ": При расчете налогов от цены с наценкой должна использоваться вторая цена",
     [](Moves& m) { m.NalogFromCena2 = false; }},
    {10, [](const Moves& m, const TShop&) { return m.UseSkidka == 0 && m.UseSkidkaFromCenaInDoc; },
     ": Несовместимые настройки: \r <Не разрешается делать скидки по документу> и \r<Скидка от цены прайса, "
     "запомненной в документе>",
     [](Moves& m) { m.UseSkidkaFromCenaInDoc = false; }},
    {11, [](const Moves& m, const TShop&) { return m.UseSkidka == 2 && m.IdScaleForAutoSkidkaByDocSum > 0; },
     ": Несовместимые настройки: \r <Скидка из справочника> и \r<Шкала авторасчета процента скидки>",
     [](Moves& m) { m.IdScaleForAutoSkidkaByDocSum = 0; }},
    {12, [](const Moves& m, const TShop&) { return m.AskSkidkaOnExitDoc && m.IdScaleForAutoSkidkaByDocSum > 0; },
     ": Несовместимые настройки: \r <Спрашивать скидку при сохранении документа> и \r<Шкала авторасчета процента "
     "скидки>",
     [](Moves& m) { m.IdScaleForAutoSkidkaByDocSum = 0; }},
    {13, [](const Moves& m, const TShop&) { return m.ShowPlatByDocDialog && m.DefaultStatus == 0; },
     ": Несовместимые настройки: \r<Статус документа по умолчанию \"Черновик\"> и \r<Вызывать диалог разноски "
     "платежа после сохранения документа>",
     nullptr},
    {14, [](const Moves& m, const TShop&) { return m.IsKKM > 0 && m.KindChekKKM < 1; },
     ": Определите вид печатаемого чека на ККМ", nullptr},
};

} // namespace

using namespace shopcolumns;

// Builds the record in a local M in a fixed order: columns of the row, lines of SettingValues,
// values derived from both, then the checks with their repairs. Many fields are switched off by
// fields assigned earlier, so moving an assignment up can make it read a default. The result says
// whether the row exists; Move is replaced in either case, so a caller has to look at the result
// before relying on the record.
bool TShop::ReadMoves(int IdMove, Moves& Move) {
    if (!MovesQuery) {
        MovesQuery = std::make_unique<TcsViewQuery>();
        MovesQuery->SetSQLConnection(&Connection());
        MovesQuery->SetSQL("SELECT * FROM Moves WHERE id = :IdMove");
    }
    TcsViewQuery& q = *MovesQuery;
    OpenByParam(&q, "IdMove", Variant(IdMove));
    // Kept prepared from the first reading on: a register asks at every
    // scroll to a document of another kind.
    if (!q.Prepared()) q.Prepare();
    // These three read from the row the query stands on, so every use of them has to come before
    // q.close().
    auto I = [&](std::string_view n) { return asInt(column(q, n)); };
    auto B = [&](std::string_view n) { return asBool(column(q, n)); };
    auto S = [&](std::string_view n) {
        const qx::db::Value v = column(q, n);
        return v.isNull() ? std::string() : v.asString();
    };

    ReadPriceSetting(I("IdShop"));

    // Fields the document forms fill themselves are kept as the caller has them.
    Moves M;
    M.LabelFilterCondition = Move.LabelFilterCondition;
    M.DiscountBaseSum = Move.DiscountBaseSum;
    M.DocWorkValue = Move.DocWorkValue;
    M.DiscountCaption = Move.DiscountCaption;
    M.DocWorkByte = Move.DocWorkByte;

    // Only the first character counts. A kind that is neither "+" nor "-" leaves both flags false,
    // which is why "not incoming" and "outgoing" are different conditions further down.
    M.TypeMove = SubStr(Trim(S("TypeMove")), 1, 1);
    const bool incoming = M.TypeMove == "+";
    const bool outgoing = M.TypeMove == "-";
    M.Id = I("ID");
    M.Name = Trim(S("Name"));
    M.Status = I("Status");
    M.IdRights = I("IdRights");
    // Setting 1 allows the action to everyone, 2 only to a logged-in user holding the operation
    // under this kind's IdRights, and any other value to nobody. IdRights is read through M at the
    // time of the call, so it has to be assigned before the first use.
    auto right = [&](int setting, int operation) {
        return setting == 1 || (setting == 2 && User && User->HasRight(M.IdRights, operation));
    };
    M.UseCena1 = B("UseCena1");
    M.EditCena1 = right(I("EditCena1"), 19);
    M.UseCena2 = B("UseCena2");
    // The second price's fields follow UseCena2: with it off, editing is refused, the name is
    // empty and the type is 0, whatever the row still holds.
    M.EditCena2 = M.UseCena2 && right(I("EditCena2"), 20);
    M.NameCena1 = Trim(S("NameCena1"));
    M.NameCena2 = M.UseCena2 ? Trim(S("NameCena2")) : std::string();
    M.TypeCena1 = static_cast<int16_t>(I("TypeCena1"));
    // A price number has a meaning only for price type 3; for other types it is dropped, so a
    // number left in the row has no effect.
    M.NPriceCena1 = static_cast<int16_t>(M.TypeCena1 == 3 ? I("NPriceCena1") : 0);
    M.TypeCena2 = static_cast<int16_t>(M.UseCena2 ? I("TypeCena2New") : 0);
    M.NPriceCena2 = static_cast<int16_t>(M.UseCena2 && M.TypeCena2 == 3 ? I("NPriceCena2") : 0);
    M.UseBack = B("UseBack");
    M.BackLimitKol = M.UseBack && B("BackLimitKol");
    M.BackOnlyByDoc = M.UseBack && B("BackOnlyByDoc");
    // Discounts need at least one price in use and are off for returns made strictly by document.
    // With UseBack and BackOnlyByDoc set, a UseSkidka of 2 in the row becomes 0; with UseBack off,
    // BackOnlyByDoc is already false and the 2 stays.
    M.UseSkidka = (M.UseCena1 || M.UseCena2) && !M.BackOnlyByDoc ? I("UseSkidka") : 0;
    M.UseNacenka = (M.UseCena1 || M.UseCena2) && B("UseNacenka");
    // The shop's own setting has the last word: without UseInvoice the kind is no invoice, and
    // DoReserveInInvoice below falls with it.
    M.IsInvoice = I("IsInvoice") == 1 && UseInvoice;
    M.DoReserveInInvoice = I("DoReserveInInvoice") == 1 && M.IsInvoice;

    M.KontrAgentName1 = TrimRight(S("KontrAgentName1"));
    M.KontrAgentName2 = TrimRight(S("KontrAgentName2"));
    // The first name belongs to the party of an incoming document and the second to that of any
    // other; the pair below holds the opposite one.
    M.KontrAgentNameByType = incoming ? M.KontrAgentName1 : M.KontrAgentName2;
    M.KontrAgentNameOther = incoming ? M.KontrAgentName2 : M.KontrAgentName1;
    M.AskSkidkaOnExitDoc = B("AskSkidkaOnExitDoc");
    M.AutoDocByCell = I("AutoDocByCell") == 1;
    M.AutoMakeLarge = B("AutoMakeLarge");
    M.CalcNDS = B("CalcNDS");
    M.CashReal = B("CashReal");
    M.CenaInLargeKart = I("CenaInLargeKart");
    M.CenaInLargeKartField = GetCenaFieldName(static_cast<int16_t>(M.CenaInLargeKart));
    M.CenaRound = std::max(0, I("CenaRound"));
    M.CenaRound2 = std::max(0, I("CenaRound2"));
    // Leaves a bare list of codes: ", 12, 15 ," becomes "12,15".
    M.CorrOper = TrimEdgeCommas(RemoveChars(Trim(S("CorrOper")), " "));
    M.CorrOperDefault = I("CorrOperDefault");
    M.DefaultNP = B("DefaultNP");
    M.DefaultStatus = static_cast<int16_t>(I("DefaultStatus"));
    // Zero and negative terms are both stored as -1, so a value above 0 is a real default.
    M.DefaultSrokOpl = static_cast<int16_t>(I("DefaultSrokOpl") > 0 ? I("DefaultSrokOpl") : -1);
    M.IdReestrFields = I("IdReestrFields");
    M.IdReestrFieldsInDoc = I("IdReestrFieldsInDoc");
    // Kept for outgoing kinds only, so checks 11 and 12, which need a scale above 0, cannot fire
    // for others.
    M.IdScaleForAutoSkidkaByDocSum = outgoing ? I("IdScaleForAutoSkidkaByDocSum") : 0;
    M.IdShop = I("IdShop");
    M.IdTypeSection = I("IdTypeSection");
    // Kept in a local because it is used three more times: 4 forbids, 3 brings in the LETREDKOL
    // limit, and 0 leaves the matter to the shop's RedKolAllowed. For an outgoing kind, 0 with
    // RedKolAllowed off forces all three temporary-stock flags on, while 1 leaves them as the row
    // has them.
    const int redKol = I("IgnoreRedKolSetting");
    M.IgnoreRedKol = right(redKol, 21);
    M.RedKolForbidden = redKol == 4;
    M.IsIdLabelUnique = I("IsIdLabelUnique") == 1;
    M.IsKKM = I("IsKKM");
    const int kindCheck = I("KindChekKKM");
    // Values outside 0 to 3 become 0, and check 14 then asks for a kind to be chosen if IsKKM is
    // above 0.
    M.KindChekKKM = M.IsKKM > 0 && kindCheck >= 0 && kindCheck <= 3 ? kindCheck : 0;
    M.LetCellRevision = I("LetCellRevision") == 1 && UseKartByCell;
    M.LetInvoiceOut = I("LetInvoiceOut") == 1;
    M.LetSelectTypeCena = B("LetSelectTypeCena");
    M.MakeLabelIn = B("MakeLabelIn");
    M.MakeN = B("MakeN");
    M.ModelsCalc = TrimRight(S("ModelsCalc"));
    M.NalogFromCena2 = B("NalogFromCena2");
    M.NDocGeneratorFormula = UpperCaseRus(TrimRight(S("NDocGeneratorFormula")));
    M.NDocFormula = UpperCaseRus(TrimRight(S("NDocFormula")));
    M.NPInCena = static_cast<int16_t>(I("NPInCena") == 1 ? 1 : 0);
    M.UseRecalcPrice = B("UseRecalcPrice");
    // Needs UseRecalcPrice from the line above; 0 stands for no price to recalculate.
    M.NPriceToRecalc = static_cast<int16_t>(M.UseRecalcPrice && I("NPriceToRecalc") >= 1 ? I("NPriceToRecalc") : 0);
    M.NPriceVToRecalc = static_cast<int16_t>(incoming && I("NPriceVToRecalc") > 0 ? I("NPriceVToRecalc") : 0);
    M.UsePlat = B("UsePlat");
    M.PlatOper = M.UsePlat ? TrimEdgeCommas(Trim(S("PlatOper"))) : std::string();
    M.PrintForms = Trim(S("PrintForms"));
    M.PrintFormsInDoc = Trim(S("PrintFormsInDoc"));
    M.RememberLastCena_P = I("RememberLastCena_P");
    M.ShowSummaBack = B("ShowSummaBack");
    M.ShowPlatByDoc = I("ShowPlatByDoc");
    M.ShowKolScladIn = I("ShowKolScladIn") == 1;
    M.TypeKart = static_cast<int16_t>(I("TypeKart"));
    // TypeKart has to be assigned first, as closed labels are shown only for type 0.
    M.ShowCloseLabel = I("ShowCloseLabel") == 1 && M.TypeKart == 0;
    M.ShowKoltek = I("ShowKoltek");
    M.ShowCena = B("ShowCena");
    M.TypeCenaInSeb = static_cast<int16_t>(I("TypeCenaInSeb"));
    M.UseCurrency = B("UseCurrency");
    M.UseKonsignCena = B("UseKonsignCena");
    M.UseNP = B("UseNP");
    M.UseSF = B("UseSF");
    M.UseSkidkaFromCenaInDoc = I("UseSkidkaFromCenaInDoc") == 1;
    M.UseSrokOpl = B("UseSrokOpl");
    M.UseZatrat = I("UseZatrat");
    M.UseTempKart = outgoing && B("UseTempKart");
    M.WriteToTempKart = !incoming && B("WriteToTempKart");
    // Depends on WriteToTempKart as just computed: what is not written to the temporary stock
    // cannot be remembered on exit.
    M.RememberTempKartByExit = !incoming && M.WriteToTempKart && B("RememberTempKartByExit");
    // Outgoing documents reserve their stock while they are edited whenever
    // negative stock is not simply allowed.
    if (outgoing && redKol != 1 && (redKol != 0 || !RedKolAllowed))
        M.UseTempKart = M.WriteToTempKart = M.RememberTempKartByExit = true;

    // The options of SettingValues.
    const Keys keys = parseKeys(S("SettingValues"));
    // Read here although it is resolved much later, because the row is gone once the query is
    // closed.
    const int platOperByDefault = I("PlatOperByDefault");
    // The end of the data is tested first, so the id is compared only when there is a row. It has
    // to be worked out before the close.
    const bool found = !q.eof() && I("ID") == IdMove;
    q.close();
    applyKeys(M, keys);
    M.DefaultKol = Currency(static_cast<int64_t>(keyInteger(keys, "DEFAULTKOL").value_or(0)));
    M.DocChainList = ShopDocChain ? key(keys, "DOCCHAINLIST").value_or("") : std::string();
    M.LetRedKol = Currency();
    // The limit counts only for setting 3 and stays zero otherwise. Spaces between digit groups
    // are removed before the conversion, so "1 250" is read as 1250.
    if (redKol == 3)
        M.LetRedKol = RoundMoney4(StrToFloatSafe(RemoveChars(key(keys, "LETREDKOL").value_or(""), " ")));
    // With no print forms listed the system's own receipt is used. KKM_ChekPrintForms is filled by
    // applyKeys, so this cannot move above that call.
    M.KKM_SystemCheckPrint = M.KKM_ChekPrintForms.empty();
    M.KKM_NotDel = M.IsKKM > 0 ? key(keys, "KKM_NOTDEL").value_or("") : std::string();
    M.KKM_DontChangeDoc = M.IsKKM > 0 && key(keys, "KKM_DONTCHANGEDOC").value_or("") == "1";
    // System printing always brings the system payment form; the key matters only when own print
    // forms are listed.
    M.KKM_IsSystemPayForm = M.KKM_SystemCheckPrint || key(keys, "KKM_ISSYSTEMPAYFORM").value_or("") == "1";
    M.KKM_PrintRates = M.IsKKM > 0 ? keyInteger(keys, "KKM_PRINTRATES").value_or(0) : 0;
    // An option takes a single line, so the formula keeps its line breaks as ";;": "A;;B" becomes
    // two lines. Without rates to print it stays empty; with rates and no formula, check 5 sets
    // the rates back to 0.
    M.KKM_RatesFormula = M.KKM_PrintRates >= 1
                             ? ReplaceAllText(key(keys, "KKM_RATESFORMULA").value_or(""), ";;", "\r\n")
                             : std::string();
    std::string types = UpperCaseRus(Trim(key(keys, "LISTTYPECENAFORSELECT").value_or("")));
    if (!types.empty()) {
        // Commas are added only where they are missing: "1,2" and ",1,2," both end as ",1,2,",
        // while an empty list stays empty.
        if (types.front() != ',') types = "," + types;
        if (types.back() != ',') types += ",";
    }
    M.ListTypeCenaForSelect = types;
    M.RestrictZeroCena1 = M.UseCena1 && key(keys, "RESTRICTZEROCENA1").value_or("") == "1";
    M.RestrictZeroCena2 = M.UseCena2 && key(keys, "RESTRICTZEROCENA2").value_or("") == "1";
    std::string sections = Trim(key(keys, "SECTIONLIST").value_or(""));
    // Doubled commas go first, so that a list with nothing in it can be recognised: ",," shrinks
    // to "," and is then cleared, while "3,,7" ends as ",3,7,".
    sections = ReplaceAllText(sections, ",,", ",");
    if (sections == ",") sections.clear();
    if (!sections.empty()) {
        if (sections.front() != ',') sections = "," + sections;
        if (sections.back() != ',') sections += ",";
    }
    M.SectionList = sections;
    M.ShowCell = M.IsInvoice ? 0 : keyInteger(keys, "SHOWCELL").value_or(0);
    // The key has an effect only together with the ShowKoltek column, which has to be 1 or more.
    M.ShowKoltekWithTempKart = key(keys, "SHOWKOLTEKWITHTEMPKART").value_or("") == "1" && M.ShowKoltek >= 1;
    M.SkidkaFromSprFieldName.clear();
    // A field name is needed only for discount mode 3, which falls back to PERCENTDISCOUNT when
    // the key is missing or empty.
    if (M.UseSkidka == 3) {
        M.SkidkaFromSprFieldName = UpperCaseRus(key(keys, "SKIDKAFROMSPRFIELDNAME").value_or(""));
        if (M.SkidkaFromSprFieldName.empty()) M.SkidkaFromSprFieldName = "PERCENTDISCOUNT";
    }
    const std::optional<std::string> currencySpr = key(keys, "SHOWCURRENCYSPR");
    // On unless it is turned off explicitly: a missing key, an empty value and "1" all show it,
    // any other value hides it.
    M.ShowCurrencySpr = !currencySpr || currencySpr->empty() || *currencySpr == "1";
    // The key is worded as a refusal, so its value is turned round: only "1" switches the large
    // editor off.
    M.UseLargeEdit = key(keys, "NOUSELARGEED").value_or("") != "1";
    const int autoSelect = keyInteger(keys, "USEAUTOSELECTBYBARCODE").value_or(0);
    // Modes 1 to 3 are accepted; anything else, such as 4, switches the selection off.
    M.UseAutoSelectByBarCode = autoSelect >= 1 && autoSelect <= 3 ? autoSelect : 0;
    M.ItogWeightKoef = StrToFloatSafe(key(keys, "ITOGWEIGHTKOEF").value_or(""));
    M.ReservatHourTime = TDateTime();
    if (M.ReservatHour) {
        const std::string t = key(keys, "RESERVATHOURTIME").value_or("");
        if (Utf8Length(t) >= 2) {
            // The hour is the first two characters and the minute the last two, so "18:30" and
            // "1830" both give 18 and 30. The separator is not looked at.
            const int hour = StrToIntSafe(StrLeft(t, 2));
            const int minute = StrToIntSafe(StrRight(t, 2));
            // 30 December 1899 is day zero of TDateTime, so the value is a time alone. An
            // impossible time or a half that is not a number leaves the empty time set above.
            if (auto v = TDateTime::tryFromDateTime(1899, 12, 30, hour, minute, 0); v && !IsNotNumberText(StrLeft(t, 2)) &&
                                                                                 !IsNotNumberText(StrRight(t, 2)))
                M.ReservatHourTime = *v;
        }
    }

    M.PlatOperByDefault = 0;
    if (platOperByDefault > 0) {
        TcsViewQuery& t = GetTypeOper(platOperByDefault);
        // The id is taken from the operation's own row rather than copied from the setting;
        // without a configured operation it stays 0.
        M.PlatOperByDefault = asInt(column(t, "Id"));
        t.close();
    }

    // Options that imply or exclude each other are settled silently here, ahead of the checks,
    // which do show messages.
    if (M.UseQuaxelBonus) M.AskChangeInQuickInput = true;
    if (M.BeginNewDocFromPI) M.IsAutoPacketVvod = false;
    if (!M.CalcNDS) M.ItogSummaNDS = false;
    // A missing or zero factor becomes 1, so that multiplying by it leaves the weight unchanged.
    if (M.ItogWeightKoef == 0) M.ItogWeightKoef = 1;

    for (const MovesCheck& c : kChecks) {
        if (!c.Finds(M, *this)) continue;
        // The pair of kind and check is remembered in the shop, so reading the same kind again
        // does not repeat the message. The repair below is outside this condition because each
        // reading starts again from the stored row, which is not corrected.
        if (movesChecksShown_.insert({M.Id, c.No}).second) ShowInfo(M.Name + c.Message);
        if (c.Repair) c.Repair(M);
    }
    if (M.UsePrintQueue) M.KKM_PrintCheckAfterClose = true;
    // Done after the checks on purpose of order: with UseSkidka already 0, check 10 would fire for
    // a kind that has UseSkidkaFromCenaInDoc set.
    if (M.UseQuaxelBonus) M.UseSkidka = 0;

    // Move is written only at this point, so an exception on the way leaves the caller's record as
    // it was.
    Move = std::move(M);
    return found;
}
