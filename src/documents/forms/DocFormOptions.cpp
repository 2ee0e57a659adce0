// The options of the document form that scripts and report functions read
// and set by name (the additional fields' scripts, SETFLAGINCURRENTOPENDOC).

#include "documents/forms/FrmDoc.h"
#include "ui/base/ComboBoxCenaList.h"

#include "core/data/CommonUtilDataSet.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "documents/csDocument.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/ListControls.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Containers.h"
#include "trade/core/Shop.h"

#include <cstdlib>

namespace {

// An integer read leniently: what is not one counts as 0.
int lenientInt(const std::string& Text) {
    const std::string t = Trim(Text);
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    // A leading number is enough: "12abc" gives 12 and "3.7" gives 3. When strtol finds no digits
    // it leaves end at the start of the text, and that is the case answered with 0.
    return end && end != t.c_str() ? static_cast<int>(v) : 0;
}

// Reads a number the same lenient way, with a comma accepted as the decimal sign: "12,5" becomes
// "12.5" and gives 12.5, while text that does not start with a number gives 0.
double lenientFloat(const std::string& Text) {
    std::string t = Trim(Text);
    for (char& c : t)
        if (c == ',') c = '.';
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    return end && end != t.c_str() ? v : 0;
}

// Value is written only on success. An empty row set or an unknown field name returns false and
// leaves it as it was, so callers can pass the result straight on.
bool fieldOf(qx::db::DataSet& Row, const std::string& Name, Variant& Value) {
    if (Row.isEmpty()) return false;
    const qx::db::Field* f = Row.findField(Name);
    if (!f) return false;
    FieldToVariant(*f, Value);
    return true;
}

} // namespace

// Names are matched trimmed and in upper case, in a fixed order: page switches, fields of the
// directory rows the header points to, the form's own options, then the header's columns. An
// option therefore hides a header column of the same name. False means the name gave no value
// here.
bool TfrmDoc::GetAnyFieldInterprValue(const std::string& Name, Variant& Value) {
    const std::string name = UpperCaseRus(Trim(Name));
    // "FORMDOCROW.PAGE" takes 15 characters, so name[15] is the page digit.
    if (name == "FORMDOCROW.PAGE1.SETFOCUS" || name == "FORMDOCROW.PAGE2.SETFOCUS" || name == "FORMDOCROW.PAGE3.SETFOCUS") {
        // A script brings the header, rows or costs page to the front.
        ShowPage(name[15] == '1' ? dpHeader : name[15] == '2' ? dpRows : dpCosts);
        // The answer says that the name was recognised, not that the page changed: the result of
        // ShowPage is not looked at.
        Value = Variant(true);
        return true;
    }
    if (name.rfind("MAIN.", 0) != 0) return false;
    const std::string rest = Trim(name.substr(5));
    qx::db::DataSet* h = datMain.dataSet();
    TShop* shop = Document ? &Document->Shop() : MainShop;
    // Follows a header id to its directory row. For "IDSPR1.NAME" the id comes from the header's
    // IdSpr1, GetCommonSpr gives the row, and NAME is the field asked of it. Without an active
    // header or a shop the name stays unresolved.
    auto side = [&](const char* Prefix, const char* Column, bool Spr) {
        const std::string prefix = Prefix;
        if (rest.rfind(prefix, 0) != 0 || !h || !h->active() || !shop) return false;
        const int id = qx::db::intOf(*h, Column);
        qx::db::DataSet& row = Spr ? static_cast<qx::db::DataSet&>(shop->GetCommonSpr(id))
                                   : static_cast<qx::db::DataSet&>(shop->GetTypeOper(id));
        return fieldOf(row, rest.substr(prefix.size()), Value);
    };
    // Each prefix returns at once, so a missing row or field behind it ends in false and is never
    // looked up among the header's columns.
    if (rest.rfind("IDTYPE1.", 0) == 0) return side("IDTYPE1.", "IdType1", false);
    if (rest.rfind("IDTYPE2.", 0) == 0) return side("IDTYPE2.", "IdType2", false);
    if (rest.rfind("IDSPR1.", 0) == 0) return side("IDSPR1.", "IdSpr1", true);
    if (rest.rfind("IDSPR2.", 0) == 0) return side("IDSPR2.", "IdSpr2", true);
    // Flags are given out as 1 or 0, the form boxReestrFieldsOnSetValue takes them back in.
    if (rest == "ISKOLEDITEDBYROW") Value = Variant(State.IsKolEditedByRow ? 1 : 0);
    else if (rest == "ISSUMMAEDITEDBYROW") Value = Variant(State.IsSummaEditedByRow ? 1 : 0);
    else if (rest == "PERCENTDISCOUNT") Value = Variant(Move.PercentDiscount);
    else if (rest == "LABELFILTERTEXTFORMULA") Value = Variant(Move.LabelFilterText);
    else if (rest == "IDSECTIONIN") Value = Variant(State.IdSectionIn);
    else if (rest == "SECTIONLISTFORLIMIT_KOLTEK") Value = Variant(Move.SectionListForLimitKoltek);
    else if (rest == "SECTIONLISTFORLIMIT_INVOICE") Value = Variant(Move.SectionListForLimitInvoice);
    else if (rest == "SECTIONLISTFORLIMIT_TEMPKART") Value = Variant(Move.SectionListForLimitTempKart);
    else if (rest == "PI_ISCENAFROMCONTRACT") Value = Variant(State.IsCenaFromContract ? 1 : 0);
    else if (rest == "PI_ISLABELFROMCONTRACT") Value = Variant(State.IsLabelFromContract ? 1 : 0);
    else if (rest == "PI_IDCONTRACT") Value = Variant(State.IdContract);
    else if (rest == "IDSHOPCENA") Value = Variant(Move.IdShop);
    else if (h && h->active()) return fieldOf(*h, rest, Value);
    else return false;
    return true;
}

// Takes the names without the "MAIN." prefix that reading needs. False means either an unknown
// name or a refused value; only the refusal shows a warning.
bool TfrmDoc::boxReestrFieldsOnSetValue(const std::string& Name, const std::string& Value) {
    const std::string name = UpperCaseRus(Trim(Name));
    // Only a value that reads as 1 raises a flag; 0, 2 or plain words lower it.
    if (name == "ISKOLEDITEDBYROW") State.IsKolEditedByRow = lenientInt(Value) == 1;
    else if (name == "ISSUMMAEDITEDBYROW") State.IsSummaEditedByRow = lenientInt(Value) == 1;
    else if (name == "SECTIONLISTFORLIMIT_KOLTEK" || name == "SECTIONLISTFORLIMIT") Move.SectionListForLimitKoltek = Value;
    else if (name == "SECTIONLISTFORLIMIT_INVOICE") Move.SectionListForLimitInvoice = Value;
    else if (name == "SECTIONLISTFORLIMIT_TEMPKART") Move.SectionListForLimitTempKart = Value;
    else if (name == "PI_ISCENAFROMCONTRACT") State.IsCenaFromContract = Move.IsCenaFromContract = lenientInt(Value) == 1;
    else if (name == "PI_ISLABELFROMCONTRACT") State.IsLabelFromContract = Move.IsLabelFromContract = lenientInt(Value) == 1;
    else if (name == "PI_IDCONTRACT") State.IdContract = lenientInt(Value);
    else if (name == "IDSHOPCENA") Move.IdShop = lenientInt(Value);
    else if (name == "IDSECTIONIN") SetIdSectionIn(lenientInt(Value));
    else if (name == "LABELFILTERTEXTFORMULA") Move.LabelFilterText = Value;
    else if (name == "PERCENTDISCOUNT") {
        Move.PercentDiscount = lenientFloat(Value);
        // The rows are priced again unless the kind keeps their prices; the
        // totals are recounted either way, without the wait window.
        struct Quiet {
            // The destructor lowers the flag at the end of this branch, also when the pricing
            // throws, so the header texts are still refreshed under it. It sets false rather than
            // an earlier value.
            bool& flag;
            explicit Quiet(bool& F) : flag(F) { flag = true; }
            ~Quiet() { flag = false; }
        } quiet(IsQuietRefresh);
        if (!Move.PDiscountNotRecalcRow) CalcDiscountByPercent(Move.PercentDiscount);
        RefreshRows(true);
        showHeaderTexts();
    } else if (name == "USESKIDKA") {
        // Text that is not a number reads as 0 and so passes as mode 0.
        const int mode = lenientInt(Value);
        if (mode < 0 || mode > 3) {
            ShowWarning("Переменная <USESKIDKA> не может иметь значение \"" + Value + "\".\rДопустимый диапазон: 0 - 3");
            return false;
        }
        Move.UseSkidka = mode;
    } else if (name == "NPRICECOLUMNINDOC") {
        if (!Move.LetSelectTypeCena) {
            ShowWarning("Переменная <NPRICECOLUMNINDOC>\r не работает, так как в настройке запрещено выбирать колонку прайса.");
            return false;
        }
        TShop* shop = Document ? &Document->Shop() : MainShop;
        // Without a shop there are 0 columns, so the range check below refuses every number. With
        // 5 columns, 1 to 5 pass and 0 or 6 are refused.
        const int columns = shop ? shop->NPrice : 0;
        const int column = lenientInt(Value);
        if (column < 1 || column > columns) {
            ShowWarning("Переменная <NPRICECOLUMNINDOC> не может иметь значение \"" + Trim(Value) +
                        "\".\rДопустимый диапазон: 1 - " + std::to_string(columns));
            return false;
        }
        // With no visible list to keep in step, the price field is set directly: column 3 becomes
        // "CENAPRICE3".
        if (!cmbTypeCena || !cmbTypeCena->visible()) {
            SetFieldCenaInDoc("CENAPRICE" + std::to_string(column));
            return true;
        }
        const std::string code = "CENAPRICE" + std::to_string(column);
        // Stays -1 when the list does not offer the column, which can happen even for a number
        // within the shop's range.
        int index = -1;
        for (size_t i = 0; i < cmbTypeCena->Codes.size(); ++i)
            if (UpperCaseRus(cmbTypeCena->Codes[i]) == code) index = static_cast<int>(i);
        if (index < 0) {
            ShowWarning("Переменная <NPRICECOLUMNINDOC> не может иметь значение \"" + Trim(Value) +
                        "\".\rУказанная цена не является допустимой для списка");
            return false;
        }
        // Choosing the column already selected succeeds without pricing the rows again.
        if (index != cmbTypeCena->itemIndex()) {
            // The list's own change re-prices the rows.
            const qx::ui::NotifyEvent change = cmbTypeCena->OnChange;
            // Detached while the index moves, so that the list cannot raise the handler itself;
            // the direct call below then does the work once, with the handler already back in
            // place.
            cmbTypeCena->OnChange = nullptr;
            cmbTypeCena->setItemIndex(index);
            cmbTypeCena->OnChange = change;
            cmbTypeCenaChange(cmbTypeCena);
        }
    } else {
        return false;
    }
    return true;
}

// Keeps the section's id and name in step. Zero or a negative id clears both.
void TfrmDoc::SetIdSectionIn(int Id) {
    if (Id <= 0) {
        State.IdSectionIn = 0;
        State.NameSectionIn.clear();
        return;
    }
    // The same id again skips the lookup, so the name already held is kept.
    if (Id == State.IdSectionIn) return;
    State.IdSectionIn = Id;
    // Cleared before the lookup: if there is no shop, no row or a null Name, the new id is left
    // with an empty name instead of the previous section's.
    State.NameSectionIn.clear();
    if (TShop* shop = Document ? &Document->Shop() : MainShop) {
        TcsViewQuery& spr = shop->GetCommonSpr(Id);
        if (!spr.isEmpty())
            if (const qx::db::Field* f = spr.findField("Name"); f && !f->isNull()) State.NameSectionIn = Trim(f->asString());
    }
}
