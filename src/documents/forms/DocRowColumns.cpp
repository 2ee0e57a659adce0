/*
 * Turns the kind of movement, the user's rights and the settings into an ordered list of grid
 * columns, and holds the small text helpers that go with that grid. The order of the add calls in
 * DocRowColumns is the order of the columns, and each condition only decides whether a column is
 * appended. User field lines are split by one parser for goods and batch fields alike. The
 * functions share no changing state, so each result depends on the arguments alone.
 */
#include "documents/forms/DocRowColumns.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "platform/os/Pattern.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Caption and width of a user field line "name=caption;width".
void userFieldColumn(const std::string& Line, std::string& Name, std::string& Caption, int& Width) {
    // Without "=" the whole line becomes the name, because substr(0, npos) takes everything; the
    // caption then stays empty and the width 0.
    const size_t eq = Line.find('=');
    Name = Trim(Line.substr(0, eq));
    const std::string rest = eq == std::string::npos ? std::string() : Line.substr(eq + 1);
    const size_t semi = rest.find(';');
    // The caption counts only when a ";" closes it: "Size=Dimension;60" gives the caption
    // "Dimension" and width 60.
    Caption = semi == std::string::npos || semi == 0 ? std::string() : rest.substr(0, semi);
    Width = 0;
    if (semi != std::string::npos) {
        // atoi yields 0 for text that does not start with a number, so such a width, like a
        // negative one, ends as 0.
        const int w = std::atoi(rest.substr(semi + 1).c_str());
        if (w > 0) Width = w;
    }
}

bool containsName(const std::vector<std::string>& List, const std::string& Name) {
    const std::string up = UpperCaseRus(Trim(Name));
    return std::any_of(List.begin(), List.end(), [&](const std::string& s) { return UpperCaseRus(Trim(s)) == up; });
}

// Blanks count as no name, but a name that is present is returned untrimmed.
std::string nameOr(const std::string& Value, const char* Default) {
    return Trim(Value).empty() ? std::string(Default) : Value;
}

// The sign is set aside and put back at the end, so that it is never counted as a digit of a
// group: -1234567.5 with two decimals becomes "-1 234 567.50".
std::string groupedFixed(double Value, int Decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", Decimals, std::fabs(Value));
    std::string digits = buf;
    const size_t dot = digits.find('.');
    std::string whole = digits.substr(0, dot), frac = dot == std::string::npos ? std::string() : digits.substr(dot);
    // Working from the right keeps the positions still to come valid after an insertion: seven
    // digits get a space at 4, then at 1.
    for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(size_t(i), " ");
    return (Value < 0 ? "-" : "") + whole + frac;
}

} // namespace

std::vector<TDocRowColumn> DocRowColumns(const TDocRowColumnsInput& In) {
    const Moves& m = In.Move;
    // Without a kind the columns that depend on it are left out, while the general ones (number,
    // code, name, quantity, unit) remain.
    const bool kind = m.Id > 0;
    std::vector<TDocRowColumn> out;
    // The reference returned points into the vector and lasts only until the next add, so a caller
    // must set its extra flags at once.
    auto add = [&out](std::string Field, std::string Caption, int Width, std::string Footer = {}) -> TDocRowColumn& {
        TDocRowColumn c;
        c.Field = std::move(Field);
        c.Caption = std::move(Caption);
        c.Width = Width;
        c.FooterFormat = std::move(Footer);
        out.push_back(std::move(c));
        return out.back();
    };
    const bool price1 = kind && m.UseCena1 && In.ShowSumma;
    const bool price2 = kind && m.UseCena2 && In.ShowSumma;
    add("nRow", "N п/п", 34);
    add("Code", "Код", 75);
    if (In.UseBarCode) add("BarCode", nameOr(In.BarCodeName, "Штрих код"), 100);
    add("Name", "Наименование", 320);
    add("kol", "Кол-во", 55, ",0.###");
    add("Ed", "Ед.изм.", 45);
    if (price1) {
        add("Cena", nameOr(m.NameCena1, "Цена"), 65);
        add("CenaSeb", "Себестоимость", 65).Hidden = true;
        add("Summa", nameOr(m.SummaName, "Сумма"), 75, ",0.00");
        if (m.UseCurrency) {
            add("CenaV", "Цена в валюте", 65);
            add("SummaV", "Сумма в валюте", 75, ",0.00");
        }
    }
    if (price2 && !m.NotShowNac) add("proc_nac", nameOr(m.NacenkaName, "% нац"), 50);
    if (price2) {
        add("Cena_R", nameOr(m.NameCena2, "Цена розничная"), 65);
        add("Summa_nac", nameOr(m.SummaNacName, "Сумма нац"), 75, ",0.00");
        add("Summa_All", nameOr(m.SummaAllName, "Сумма итого"), 75, ",0.00");
    }
    if (kind && m.UseNP) {
        add("NP", "% НП", 30);
        if (In.ShowSumma) {
            add("SummaNP", "Сумма НП", 65, ",0.00");
            if (In.HasSummaOutNP) add("SummaOutNP", "Сумма без НП", 75, ",0.00");
        }
    }
    if (kind && m.IsInvoice) {
        add("KolInvoiceOut", "Отгружено", 60);
        add("KolNoActual", "Отказ от заказа", 60);
        add("KolForShip", "К отгрузке", 60);
    }
    if (kind && m.CalcNDS) {
        add("NDS", "% НДС", 30);
        if (In.ShowSumma) add("SummaNDS", "Сумма НДС", 30, ",0.00##");
    }
    if (In.UseLargeEd) {
        add("InputKolLarge", "Кол-во/ пачек", 30, ",0");
        add("InputKol", "Кол-во/ штук", 30, ",0.###");
        add("KoefLarge", nameOr(In.LargeKoefName, "Стандарт"), 30);
    }
    if (kind && (m.UseSkidka > 0 || m.ShowColumnSkidkaByRow)) add("Skidka", "Скидка", 65).DisplayFormat = ",0.00%;-,0.00%";
    if (kind && m.UseCena1 && m.TypeCena1 == 3) add("CenaPrice", "Цена прайса", 65);
    if (kind && m.UseNacenka) add("Nakidka", "Наценка", 65);
    if (In.UseDocRowPrim) add("Prim", "Примечание", 300);
    if (kind && m.ShowKoltek > 0) add("Kart_koltek", "Остаток", 65);
    for (const std::string& line : In.LabelFields) {
        std::string name, caption;
        int width = 0;
        userFieldColumn(line, name, caption, width);
        if (name.empty()) continue;
        std::string field;
        // The reference test comes first. A reference field "Brand" becomes "Label_Brand_N" in an
        // editable document and stays "Brand" in a viewed one; an ordinary "Size" becomes
        // "Label_Size", and a dotted "A.B" becomes "A_B".
        if (containsName(In.LookupFields, name)) field = In.Viewing ? name : "Label_" + name + "_N";
        else if (name.find('.') == std::string::npos) field = "Label_" + name;
        else field = ReplaceAllText(name, ".", "_");
        TDocRowColumn& c = add(field, caption, width);
        // The check-box list is matched against the finished column name, so it must hold
        // "Label_Size" and not "Size".
        c.CheckBox = containsName(In.CheckBoxFields, field);
    }
    if (In.Viewing)
        for (const auto& [id, caption] : In.Chains) add("K_CHAIN_" + std::to_string(id), caption, 80);
    if (In.UseKartByBatch && kind && m.TypeKart > 1)
        for (const std::string& line : In.BatchFields) {
            std::string name, caption;
            int width = 0;
            userFieldColumn(line, name, caption, width);
            if (!name.empty()) add("LabelByBatch_" + name, caption, width);
        }
    if (In.UsePriceGroups) add("IDPRICEGROUP", "Ценовая группа", 50).CaptionCentred = true;
    add("Ins", " ", 0).Hidden = true;
    return out;
}

// The suffix keeps the two arrangements apart, since viewing can add columns that editing lacks:
// code "12" gives "DOC_12" and "DOC_12_Q".
std::string DocRowsLayoutKey(const std::string& Code, bool Viewing) {
    return "DOC_" + Trim(Code) + (Viewing ? "_Q" : "");
}

std::string DocPriceText(double Value, int Decimals) {
    // Rounding comes before the zero test, so 0.004 with two decimals gives an empty text and not
    // "0.00".
    const double v = RoundToDigits(Decimals, Value);
    if (v == 0) return {};
    return groupedFixed(v, Decimals >= 3 && Decimals <= 7 ? Decimals : 2);
}

std::string DocSummaAllText(Currency Summa, Currency SummaNac) {
    const Currency all = Summa + SummaNac;
    // Sums that cancel out, such as 5 and -5, also give an empty text.
    if (all == Currency()) return {};
    return groupedFixed(all.toDouble(), 2);
}

std::string DocViewSortSql(const std::string& Sql) {
    // Trailing line breaks go first; otherwise the last line would be empty and no name would be
    // replaced.
    std::string text = Sql;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const size_t nl = text.find_last_of('\n');
    const std::string head = nl == std::string::npos ? std::string() : text.substr(0, nl + 1);
    std::string last = nl == std::string::npos ? text : text.substr(nl + 1);
    // The word boundaries leave FULLNAME alone, and the text put in for NROW contains no NAME, so
    // the second replacement cannot touch the result of the first.
    static const qx::os::Pattern nrow("\\bNROW\\b", {.IgnoreCase = true}), name("\\bNAME\\b", {.IgnoreCase = true});
    last = nrow.ReplaceAll(last, "DOC.ID");
    last = name.ReplaceAll(last, "L.FULLNAME");
    return head + last;
}
