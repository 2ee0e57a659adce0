/*
 * Translates the values a user has chosen into a list of filter conditions for the register, and
 * reads such a list back into values. BuildReestrFilter does the translation for the filter bar
 * and the dialog alike; ReestrFilterValues undoes it for the dialog's plain fields, finding most
 * items by their Param names, so the two must agree on those names. The dialog keeps what Prefill
 * took from the old filter, sets itself up from that state when shown, and on Ok gathers its
 * controls into an input and leaves the built filter in Result. User fields are matched
 * separately, while their controls are filled.
 */
#include "documents/ReestrFiltr.h"

#include "core/data/CommonSql.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/os/TextCase.h"
#include "platform/ui/ListControls.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/base/csPanelFewCodeFromList.h"
#include "platform/os/NameValue.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/csPanelCode.h"
#include "platform/ui/Containers.h"
#include "userfields/csControlsFromBase.h"
#include "core/data/SelectRows.h"
#include "core/data/MainConnectionName.h"

#include <sstream>

using namespace qx::ui;

namespace {

const TDateTime kFiltrDate1901 = TDateTime::fromDate(1901, 1, 1);

// Counts the characters of UTF-8 text by skipping continuation bytes: "АБ" is four bytes but gives
// 2. The document number is measured this way before it is compared with NDocLength.
size_t filtrCharLength(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Parsing is lenient: empty pieces and pieces that are not numbers or do not fit an int are
// skipped, so "5, 7,,x" gives 5 and 7. Duplicates and order are kept.
std::vector<int> filtrIdsOf(const std::string& list) {
    std::vector<int> ids;
    std::stringstream ss(list);
    for (std::string item; std::getline(ss, item, ',');) {
        const std::string t = Trim(item);
        if (t.empty()) continue;
        try {
            ids.push_back(std::stoi(t));
        } catch (const std::exception&) {
        }
    }
    return ids;
}

std::string filtrDateText(TDateTime d) { return DateParam(d).asString().substr(0, 10); }

// The reverse of filtrIdsOf: 5 and 7 give "5,7", and no ids give an empty string.
std::string filtrIdsText(const std::vector<int>& ids) {
    std::string out;
    for (int id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
    return out;
}

// "Field IN (5,7)" of parsed ids: the numbers are the program's own text.
std::string filtrIdsCondition(const std::vector<int>& ids, const char* field) {
    // No ids give no condition at all, since "IN ()" is not valid standard SQL; a caller that puts
    // text before the condition has to test for that first.
    return ids.empty() ? std::string() : std::string(field) + " IN (" + filtrIdsText(ids) + ")";
}

// One bound of a range: no value, no item.
struct TFiltrBound {
    std::optional<qx::db::Value> Value;
    TReestrFilterOp Op;
    std::string Param;
    std::string Caption{};
};

// The bounds of a range (dates, due dates, sums, a user field's numbers or
// dates) as items of one field, each with its own parameter; the captions
// of a user field's bounds go to Words.
void addRange(std::vector<TReestrFilterItem>& Items, const TReestrFilterItem& Base,
              std::initializer_list<TFiltrBound> Bounds, std::string* Words = nullptr) {
    for (const TFiltrBound& b : Bounds) {
        if (!b.Value) continue;
        TReestrFilterItem i = Base;
        i.Op = b.Op;
        i.Value = *b.Value;
        i.Param = b.Param;
        i.Caption = b.Caption;
        if (Words) *Words += b.Caption;
        Items.push_back(std::move(i));
    }
}

// Make is called just for a present value, so the converters need not deal with a missing one.
template <class T, class F>
std::optional<qx::db::Value> boundOf(const std::optional<T>& V, F Make) {
    return V ? std::optional<qx::db::Value>(Make(*V)) : std::nullopt;
}

} // namespace

// Values left empty add no condition, so an input with nothing chosen gives an empty filter apart
// from the lower date guard.
TReestrFilter BuildReestrFilter(const TReestrFilterInput& In, std::string* UserFieldsText) {
    TReestrFilter f;
    auto& items = f.Items;
    const std::string w = In.LikeSymbol.empty() ? std::string("%") : In.LikeSymbol;
    // The lower bound is the later of the entered date and MinDateDocView. With a guard of
    // 01.01.2020 an entered 05.03.2019 becomes 01.01.2020; with no date entered the guard itself
    // is used, provided it is later than 1901.
    if (In.DateFrom || In.MinDateDocView > kFiltrDate1901) {
        TDateTime from = In.DateFrom.value_or(In.MinDateDocView);
        if (from < In.MinDateDocView) from = In.MinDateDocView;
        f.SetDateFrom(from);
    }
    if (In.DateTo)
        items.push_back({.Field = "DateDoc", .Op = TReestrFilterOp::LessEqual, .Value = DateParam(*In.DateTo), .Param = "Dat2"});
    if (!In.NDoc.empty()) {
        // One wildcard typed at either end is taken off, because the patterns below add their own;
        // "%12%" becomes "12".
        std::string t = In.NDoc;
        if (t.rfind(w, 0) == 0) t.erase(0, w.size());
        if (t.size() >= w.size() && t.compare(t.size() - w.size(), w.size(), w) == 0) t.erase(t.size() - w.size());
        const size_t len = filtrCharLength(t);
        // ValueText keeps the bare text, so that ReestrFilterValues can show it again without
        // taking the pattern apart.
        TReestrFilterItem item{.Field = "NDoc", .Op = TReestrFilterOp::Like, .Param = "NDoc", .ValueText = t};
        // With a field length of 10, ten characters are compared for equality, nine such as
        // "123456789" become "123456789%", and a shorter "123" becomes "%123%", found anywhere in
        // the number. A text longer than the field also takes the last form.
        if (len == size_t(In.NDocLength)) {
            item.Op = TReestrFilterOp::Equal;
            item.Value = qx::db::Value(t);
        } else if (len + 1 == size_t(In.NDocLength)) {
            item.Value = qx::db::Value(t + w);
        } else {
            item.Value = qx::db::Value(w + t + w);
        }
        items.push_back(item);
    }
    // The parameter bears the field's name, and ReestrFilterValues later picks the target list by
    // the letters of that name, so a changed name here needs a matching change there.
    const std::pair<const std::vector<int>*, const char*> lists[] = {
        {&In.Type1, "IdType1"}, {&In.Spr1, "IdSpr1"}, {&In.Type2, "IdType2"}, {&In.Spr2, "IdSpr2"}};
    for (const auto& [ids, name] : lists)
        if (!ids->empty()) items.push_back({.Field = name, .Op = TReestrFilterOp::InIds, .Ids = *ids, .Param = name});
    addRange(items, {.Field = "SrokOpl"},
             {{boundOf(In.SrokOpl1, DateTimeParam), TReestrFilterOp::GreaterEqual, "SrokOpl1"},
              {boundOf(In.SrokOpl2, DateTimeParam), TReestrFilterOp::LessEqual, "SrokOpl2"}});
    // Values sends -1 for no choice; that fails this test and adds nothing. Status below works the
    // same way.
    if (In.IsNP == 0 || In.IsNP == 1)
        items.push_back({.Field = "IsNP", .Op = TReestrFilterOp::Equal, .Value = qx::db::Value(In.IsNP), .Param = "IsNP"});
    if (In.Status >= 0 && In.Status <= 3)
        items.push_back({.Field = "Status", .Op = TReestrFilterOp::Equal, .Value = qx::db::Value(In.Status), .Param = "Status"});
    // A state has no field and no parameter: its name travels in Value, and a reader has to find
    // the item by Op.
    if (!In.InvoiceState.empty())
        items.push_back({.Op = TReestrFilterOp::State, .Value = qx::db::Value(In.InvoiceState)});
    // With Today 20.03 and 5 days the bound is 15.03. The parameter has its own name because
    // "Dat2" may bound the same field in the same filter.
    if (In.ReserveDays > 0)
        items.push_back({.Field = "DateDoc", .Op = TReestrFilterOp::LessEqual,
                         .Value = DateParam(In.Today.datePart() - In.ReserveDays), .Param = "ReserveDate"});
    if (!In.PayState.empty()) items.push_back({.Op = TReestrFilterOp::State, .Value = qx::db::Value(In.PayState)});
    // Raw currency units are ten-thousandths, so 100 of them make 0.01.
    const Currency cent = Currency::fromRaw(100);
    // The sums are bounds shifted by a cent, so that the entered amounts
    // themselves are in the range.
    auto sum = [](Currency v, Currency shifted) {
        // The entered amount is tested, not the shifted one, since 0 less a cent is no longer
        // zero. Amounts 100.00 and 200.00 give > 99.99 and < 200.01; a zero amount means no bound.
        return v.isZero() ? std::nullopt : std::optional<qx::db::Value>(MoneyParam(shifted));
    };
    addRange(items, {.Field = "Summa"},
             {{sum(In.SummaFrom, In.SummaFrom - cent), TReestrFilterOp::Greater, "Summa1"},
              {sum(In.SummaTo, In.SummaTo + cent), TReestrFilterOp::Less, "Summa2"}});
    // The pattern is in upper case for the comparison, while ValueText keeps the note in the case
    // it was typed, for showing it again.
    if (!Trim(In.Prim).empty())
        items.push_back({.Field = "Prim", .Op = TReestrFilterOp::UpperLike,
                         .Value = qx::db::Value(w + UpperCaseRus(Trim(In.Prim)) + w), .Param = "Prim",
                         .ValueText = Trim(In.Prim)});

    std::string words;
    for (const TReestrUserFieldValue& u : In.UserFields) {
        // Column may carry a table name and a dot, so it serves for the condition, and the
        // parameter names below are built from FieldName.
        TReestrFilterItem item{.Field = u.Column, .UserField = true};
        auto add = [&](TReestrFilterItem i, const std::string& caption) {
            i.Caption = caption;
            words += caption;
            items.push_back(std::move(i));
        };
        switch (u.FieldType) {
        case 0:
        case 1:
        case 14:
            if (u.V.empty()) break;
            item.Op = TReestrFilterOp::UpperLike;
            item.Value = qx::db::Value(UpperCaseRus(w + u.V + w));
            item.Param = "UF_" + u.FieldName;
            add(item, " И " + u.Note + " = '" + u.V + "'");
            break;
        case 2:
        case 10:
            if (u.V.empty()) break;
            item.Op = TReestrFilterOp::InIds;
            item.Ids = filtrIdsOf(u.V);
            item.Param = "UF_" + u.FieldName;
            add(item, u.FieldType == 2 ? " И " + u.Note + " = '" + u.Names + "'" : " И (" + u.Note + " = '" + u.Names + "') ");
            break;
        case 3: {
            // Zero means no bound here too, as with the sums.
            auto number = [](const std::optional<double>& v) {
                return v && *v != 0 ? std::optional<qx::db::Value>(qx::db::Value(*v)) : std::nullopt;
            };
            auto text = [](const std::optional<double>& v) { return v ? qx::db::Value(*v).asString() : std::string(); };
            addRange(items, item,
                     {{number(u.NumberFrom), TReestrFilterOp::GreaterEqual, "UF_" + u.FieldName + "_1",
                       " И (" + u.Note + " >= " + text(u.NumberFrom) + ") "},
                      {number(u.NumberTo), TReestrFilterOp::LessEqual, "UF_" + u.FieldName + "_2",
                       " И (" + u.Note + " <= " + text(u.NumberTo) + ") "}},
                     &words);
            break;
        }
        case 4:
        case 19: {
            // Type 4 is compared by days, so its bounds go through DateParam and the upper one
            // uses LessThanDay; type 19 goes through DateTimeParam with a plain LessEqual.
            const bool day = u.FieldType == 4;
            auto date = [day](const std::optional<TDateTime>& d) {
                return boundOf(d, [day](TDateTime v) { return day ? DateParam(v) : DateTimeParam(v); });
            };
            auto text = [](const std::optional<TDateTime>& d) { return d ? filtrDateText(*d) : std::string(); };
            addRange(items, item,
                     {{date(u.DateFrom), TReestrFilterOp::GreaterEqual, "UF_" + u.FieldName + "_1",
                       " И (" + u.Note + " >= '" + text(u.DateFrom) + "') "},
                      {date(u.DateTo), day ? TReestrFilterOp::LessThanDay : TReestrFilterOp::LessEqual,
                       "UF_" + u.FieldName + "_2", " И (" + u.Note + " <= '" + text(u.DateTo) + "') "}},
                     &words);
            break;
        }
        case 5: {
            if (u.V.empty()) break;
            item.Op = TReestrFilterOp::UpperIn;
            // V holds places in ListValues, while the condition needs the texts: with the list
            // red, green, blue and V "0,2" the texts are red and blue. Places outside the list are
            // dropped, and if no text remains no item is added.
            for (int pos : filtrIdsOf(u.V))
                if (pos >= 0 && pos < int(u.ListValues.size())) item.Texts.push_back(u.ListValues[size_t(pos)]);
            item.Param = "UF_" + u.FieldName;
            if (!item.Texts.empty()) add(item, " И (" + u.Note + " = '" + u.Names + "') ");
            break;
        }
        case 6:
        case 11:
            if (u.V.empty()) break;
            item.Op = TReestrFilterOp::InCommaList;
            item.Ids = filtrIdsOf(u.V);
            item.Param = "UF_" + u.FieldName;
            add(item, " И " + u.Note + " = '" + u.Names + "'");
            break;
        case 9:
            // "1" and "2" are the places of yes and no in the field's list box; another value adds
            // nothing. These items have no parameter, so prefillUserFields looks for them by field
            // and operation.
            if (u.V == "1") {
                item.Op = TReestrFilterOp::Yes;
                add(item, " И (" + u.Note + "=ДА) ");
            } else if (u.V == "2") {
                item.Op = TReestrFilterOp::NoOrNull;
                add(item, " И (" + u.Note + "=НЕТ) ");
            }
            break;
        default: break;
        }
    }
    // The caller's text is overwritten even when no user field took part, so words of an earlier
    // filter do not linger.
    if (UserFieldsText) *UserFieldsText = words;
    return f;
}

// The bar goes through BuildReestrFilter, so its dates and number follow the same rules as the
// dialog's. Subject and manager are added afterwards as items of their own, an id of 0 meaning no
// choice.
TReestrFilter ReestrFilterBarItems(const TReestrFilterBarInput& In) {
    TReestrFilterInput in;
    // A date not later than 01.01.1901 is no date.
    auto date = [](const std::optional<TDateTime>& d) {
        return d && *d > kFiltrDate1901 ? d : std::optional<TDateTime>();
    };
    in.DateFrom = date(In.DateFrom);
    in.DateTo = date(In.DateTo);
    in.NDoc = Trim(In.NDoc);
    in.NDocLength = In.NDocLength;
    in.Status = In.Status;
    in.MinDateDocView = In.MinDateDocView;
    in.LikeSymbol = In.LikeSymbol;
    TReestrFilter f = BuildReestrFilter(in);
    if (In.IdSubject > 0)
        f.Items.push_back({.Field = "IdSubject", .Op = TReestrFilterOp::Equal, .Value = qx::db::Value(In.IdSubject),
                           .Param = "IdSubject"});
    if (In.IdManager > 0)
        f.Items.push_back({.Field = "IdManager", .Op = TReestrFilterOp::Equal, .Value = qx::db::Value(In.IdManager),
                           .Param = "IdManager"});
    return f;
}

// The result follows the order of the list, not of the texts, and the comparison ignores case and
// outer blanks: list Red, Green, Blue with texts "blue" and "RED" gives 0 and 2. The break keeps a
// place from being added twice when texts repeat.
std::vector<int> ReestrListPositions(const std::vector<std::string>& ListValues, const std::vector<std::string>& Texts) {
    std::vector<int> out;
    for (size_t pos = 0; pos < ListValues.size(); ++pos) {
        const std::string value = UpperCaseRus(Trim(ListValues[pos]));
        for (const std::string& t : Texts)
            if (UpperCaseRus(Trim(t)) == value) {
                out.push_back(int(pos));
                break;
            }
    }
    return out;
}

// A condition that is not in the filter leaves the input's default in place. The order state, the
// reserve days and the user fields are not read back here.
TReestrFilterInput ReestrFilterValues(const TReestrFilter& Filter, const std::string& LikeSymbol) {
    TReestrFilterInput in;
    const std::string w = LikeSymbol.empty() ? std::string("%") : LikeSymbol;
    auto date = [&](const char* p) -> std::optional<TDateTime> {
        const TReestrFilterItem* i = Filter.FindParam(p);
        return i ? FilterDate(i->Value) : std::nullopt;
    };
    in.DateFrom = date("Dat1");
    in.DateTo = date("Dat2");
    in.SrokOpl1 = date("SrokOpl1");
    in.SrokOpl2 = date("SrokOpl2");
    if (const TReestrFilterItem* i = Filter.FindParam("NDoc")) in.NDoc = i->ValueText;
    if (const TReestrFilterItem* i = Filter.FindParam("IsNP")) in.IsNP = int(i->Value.asInt64());
    if (const TReestrFilterItem* i = Filter.FindParam("Status")) in.Status = int(i->Value.asInt64());
    // Takes back the cent by which BuildReestrFilter moved the bounds: a stored 99.99 is shown as
    // 100.00.
    if (const TReestrFilterItem* i = Filter.FindParam("Summa1"))
        in.SummaFrom = Currency::fromRaw(i->Value.asScaled4()) + Currency::fromRaw(100);
    if (const TReestrFilterItem* i = Filter.FindParam("Summa2"))
        in.SummaTo = Currency::fromRaw(i->Value.asScaled4()) - Currency::fromRaw(100);
    if (const TReestrFilterItem* i = Filter.FindParam("Prim")) in.Prim = i->ValueText;
    for (const char* p : {"IdType1", "IdSpr1", "IdType2", "IdSpr2"})
        if (const TReestrFilterItem* i = Filter.FindParam(p)) {
            // The letters of the name select the list: the third tells IdType from IdSpr, and the
            // last digit, at index 6 or 5 by the name's length, tells the side.
            std::vector<int>& target = p[2] == 'T' ? (p[6] == '1' ? in.Type1 : in.Type2) : (p[5] == '1' ? in.Spr1 : in.Spr2);
            target = i->Ids;
        }
    // Order and payment states share one Op, so the name is looked up among the payment states
    // before it is taken as one.
    for (const TReestrFilterItem& i : Filter.Items)
        if (i.Op == TReestrFilterOp::State)
            for (const TReestrStateCondition& s : ReestrPayStates())
                if (s.Name == i.Value.asString()) in.PayState = s.Name;
    return in;
}

// ---------------------------------------------------------------------------
// The dialog

TfrmReestrFiltr::TfrmReestrFiltr(Component* owner) : TFormKart(owner) {
    setCaption("Установка фильтра");
    setClientSize(760, 400);
    // UserFieldsBuilder does not exist until user fields have been drawn, hence the test; false is
    // returned whether or not the builder acted on the key.
    OnShortCut = [this](KeyCode key, ShiftState shift) {
        if (UserFieldsBuilder) UserFieldsBuilder->HandleFormKeyDown(key, shift);
        return false;
    };
    // y is the top of the current row, and label sees it by reference, so it is moved on after the
    // whole row is placed and not between its controls.
    int y = 8;
    auto label = [&](const std::string& name, const std::string& text, int x, int width = 150) {
        auto* l = add<Label>(name);
        l->setCaption(text);
        l->setBounds(x, y + 4, width, 16);
        return l;
    };
    label("lblDateDoc", "Дата документа", 8);
    edtDateDoc1 = add<TEditDate>("edtDateDoc1");
    edtDateDoc1->setBounds(170, y, 100, 24);
    edtDateDoc2 = add<TEditDate>("edtDateDoc2");
    edtDateDoc2->setBounds(280, y, 100, 24);
    y += 30;
    label("lblNDoc", "Номер документа", 8);
    edtNDoc = add<Edit>("edtNDoc");
    edtNDoc->setBounds(170, y, 210, 24);
    y += 30;
    label("lblSumma", "Сумма", 8);
    edtSumma1 = add<NumberEdit>("edtSumma1");
    edtSumma1->setDecimalPlaces(2);
    edtSumma1->setBounds(170, y, 100, 24);
    edtSumma2 = add<NumberEdit>("edtSumma2");
    edtSumma2->setDecimalPlaces(2);
    edtSumma2->setBounds(280, y, 100, 24);
    y += 30;
    label("lblStatusDoc", "Статус документов", 8);
    cmbStatusDoc = add<ComboBox>("cmbStatusDoc");
    cmbStatusDoc->setStyle(ComboBox::Style::DropDownList);
    // The position is the status number itself, 0 to 3, and the empty entry comes last; the bar's
    // list has it first and counts from 1.
    cmbStatusDoc->setItems({"Черновик", "Чистовик", "Закрыт", "(Закрыт)", ""});
    cmbStatusDoc->setBounds(170, y, 210, 24);
    y += 30;
    label("lblIsIOpl", "Оплата документов", 8);
    cmbIsIOpl = add<ComboBox>("cmbIsIOpl");
    cmbIsIOpl->setStyle(ComboBox::Style::DropDownList);
    // The empty first entry shifts the states by one: entry 1 is ReestrPayStates()[0]. Prefill and
    // Values both count on this; the order states further down are shifted alike.
    std::vector<std::string> pay{""};
    for (const TReestrStateCondition& s : ReestrPayStates()) pay.push_back(s.Entry);
    cmbIsIOpl->setItems(pay);
    cmbIsIOpl->setBounds(170, y, 300, 24);
    y += 30;
    label("lblPrim", "Примечание", 8);
    edtPrim = add<Edit>("edtPrim");
    edtPrim->setBounds(170, y, 300, 24);
    y += 30;
    label("lblSrokOpl", "Срок оплаты", 8);
    edtSrokOpl1 = add<TEditDate>("edtSrokOpl1");
    edtSrokOpl1->setBounds(170, y, 100, 24);
    edtSrokOpl2 = add<TEditDate>("edtSrokOpl2");
    edtSrokOpl2->setBounds(280, y, 100, 24);
    y += 30;
    label("lblNP", "Налог с продаж", 8);
    cmbNP = add<ComboBox>("cmbNP");
    cmbNP->setStyle(ComboBox::Style::DropDownList);
    // The positions run against the value: 0 stands for IsNP 1, 1 for IsNP 0, and the blank entry
    // for no condition.
    cmbNP->setItems({"С налогом с продаж", "Без налога с продаж", "  "});
    cmbNP->setBounds(170, y, 210, 24);
    y += 30;
    label("lblInvoice", "Состояние заказа", 8);
    cmbInvoice = add<ComboBox>("cmbInvoice");
    cmbInvoice->setStyle(ComboBox::Style::DropDownList);
    std::vector<std::string> inv{""};
    for (const TReestrStateCondition& s : ReestrInvoiceStates()) inv.push_back(s.Entry);
    cmbInvoice->setItems(inv);
    cmbInvoice->setBounds(170, y, 210, 24);
    cmbInvoice->OnChange = [this](Component*) { cmbInvoiceChange(); };
    lblReserve = label("lblReserve", "Резерв более", 390, 90);
    edtlblReserveMoreDays = add<NumberEdit>("edtlblReserveMoreDays");
    edtlblReserveMoreDays->setDecimalPlaces(0);
    edtlblReserveMoreDays->setBounds(480, y, 60, 24);
    y += 30;
    lbl1 = label("lbl1", "От кого", 8);
    lbl2 = label("lbl2", "Куда/ кому", 390);
    y += 22;
    auto side = [&](const char* name, int x, int width, const char* table, const char* hint) {
        auto* p = add<TcsPanelFewCode>(name);
        p->setBounds(x, y, width, 23);
        p->TableName = table;
        p->SetFieldCode("Code");
        p->SetFieldName("Name");
        p->DoUpperSearch = true;
        p->setHint(hint);
        return p;
    };
    pnlType1 = side("pnlType1", 8, 290, "Type_oper", "Объекты учета по дебету (F2 - выбор)");
    pnlType2 = side("pnlType2", 390, 290, "Type_oper", "Объекты учета по кредиту (F2 - выбор)");
    y += 28;
    pnlSpr1 = side("pnlSpr1", 8, 305, "CommonSpr", "Аналитика по дебету (F2 - выбор)");
    pnlSpr2 = side("pnlSpr2", 390, 305, "CommonSpr", "Аналитика по кредиту (F2 - выбор)");
    pnlType1->AfterUserSetCode = [this](Component*) { pnlTypeAfterUserSetCode(1); };
    pnlType2->AfterUserSetCode = [this](Component*) { pnlTypeAfterUserSetCode(2); };
    y += 34;
    BtnOk1 = add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(560, y, 90, 25);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(660, y, 90, 25);
    BtnCancel1->OnClick = [this](Component*) { setModalResult(mr::Cancel); };
    OkButton = BtnOk1;
    // IdMoves, TypeMove and the other data of the register are read when the dialog is shown, so a
    // caller has to set them before that.
    OnShow = [this](Component*) { showForRegister(); };
    cmbInvoiceChange();
}

// With IdMoves above 0 the names and flags come from Move, otherwise the names come from Oper; the
// order state and the sales tax can appear just in the first case. Visibility is set before
// cmbInvoiceChange, which tests it.
void TfrmReestrFiltr::showForRegister() {
    UserFieldsText.clear();
    const std::string k1 = IdMoves > 0 ? Move.KontrAgentName1 : Oper.KontrAgentName1;
    const std::string k2 = IdMoves > 0 ? Move.KontrAgentName2 : Oper.KontrAgentName2;
    lbl1->setCaption(Trim(k1).empty() ? "Дебет" : k1);
    lbl2->setCaption(Trim(k2).empty() ? "Кредит" : k2);
    const bool invoice = IdMoves > 0 && Move.IsInvoice;
    cmbInvoice->setVisible(invoice);
    cmbNP->setVisible(IdMoves > 0 && Move.UseNP);
    applySides();
    drawUserFields();
    cmbInvoiceChange();
    edtDateDoc1->setFocus();
}

namespace {

constexpr int kUnixEpochDay = 25569;  // 01.01.1970 in days since 30.12.1899

std::optional<TDateTime> filtrMomentDate(const std::optional<DateTimeEdit::Moment>& m) {
    if (!m) return std::nullopt;
    const double seconds = double(m->time_since_epoch().count());
    // TDateTime counts days and the moment is taken in seconds: 43200 seconds, noon of 01.01.1970,
    // gives 25569.5.
    return TDateTime(seconds / 86400.0 + kUnixEpochDay);
}

std::optional<DateTimeEdit::Moment> filtrDateMoment(const std::optional<TDateTime>& d) {
    if (!d) return std::nullopt;
    // Rounding is needed because a fraction of a day seldom holds a whole second exactly, and
    // cutting it off could lose one second.
    return DateTimeEdit::Moment(std::chrono::seconds(std::llround((d->Value - kUnixEpochDay) * 86400.0)));
}

// Takes off one wildcard at either end, so "%ABC%" gives "ABC"; a text without them comes back as
// it is.
std::string filtrUnwild(std::string v, const std::string& w) {
    if (v.rfind(w, 0) == 0) v.erase(0, w.size());
    if (v.size() >= w.size() && v.compare(v.size() - w.size(), w.size(), w) == 0) v.erase(v.size() - w.size());
    return v;
}

// A field the filter offers: shown on cards or in the register, of a kind
// that can be compared.
bool filtrOffered(const TUserFieldDefinition& d) {
    if (d.Status < 0 || d.FieldType == 7 || d.FieldType == 8 || d.FieldType == 12 || d.FieldType == 15) return false;
    return d.IsVisible >= 1 || d.ShowInReestr >= 1;
}

// A field of the main table keeps its bare name; one named Color in a table Extra gives
// "Extra.Color". UserFieldValues and prefillUserFields both use this form, so their names match.
std::string filtrColumn(const TUserFieldDefinition& d) {
    const std::string table = UpperCaseRus(Trim(d.AdditionTableName));
    return table.empty() || table == "MAIN" ? d.FieldName : Trim(d.AdditionTableName) + "." + d.FieldName;
}

} // namespace

void TfrmReestrFiltr::drawUserFields() {
    // The old panel is freed and its pointer cleared first, because the early returns below would
    // otherwise leave it standing; a null sbUserFields tells BtnOk1Click that no fields are drawn.
    if (sbUserFields) {
        sbUserFields->free();
        sbUserFields = nullptr;
    }
    UserFieldDefinitions.clear();
    if (UserFieldSets.empty()) return;
    for (int set : UserFieldSets)
        for (TUserFieldDefinition& d : ReadFieldDefinitions("MAIN", set))
            if (d.Status >= 0) UserFieldDefinitions.push_back(std::move(d));
    // A stable sort keeps fields with equal Nomer in the order in which their sets were read.
    std::stable_sort(UserFieldDefinitions.begin(), UserFieldDefinitions.end(),
                     [](const TUserFieldDefinition& a, const TUserFieldDefinition& b) { return a.Nomer < b.Nomer; });
    if (UserFieldDefinitions.empty()) return;
    if (!UserFieldsBuilder) UserFieldsBuilder = make<TcsControlsFromBase>("UserFieldsBuilder");
    UserFieldsBuilder->FilterMode = true;
    UserFieldsBuilder->HostKind = "MAIN";
    UserFieldsBuilder->HostForm = this;
    sbUserFields = add<ScrollBox>("sbUserFields");
    sbUserFields->setBounds(4, BtnOk1->top() + 34, clientRect().width - 8, 10);
    int height = 0;
    Control* first = nullptr;
    UserFieldsBuilder->DrawForm(UserFieldDefinitions, sbUserFields, height, first);
    UserFieldsBuilder->ReadData(UserFieldDefinitions, nullptr, false, sbUserFields);
    // The box is kept between 40 and 300 high: a needed 520 becomes 300, to be scrolled, and 12
    // becomes 40. The form is then sized to end 6 below the box.
    const int h = std::min(std::max(height, 40), 300);
    sbUserFields->setHeight(h);
    setClientSize(clientRect().width, sbUserFields->top() + h + 6);
    prefillUserFields();
}

void TfrmReestrFiltr::prefillUserFields() {
    if (!sbUserFields || !UserFieldsBuilder) return;
    const std::string w = MainShop ? MainShop->LikeSymbol : std::string("%");
    for (const TUserFieldDefinition& d : UserFieldDefinitions) {
        // Finds the item by the parameter name BuildReestrFilter gave it. The pointer leads into
        // userItems_, which must not change while it is in use.
        auto item = [&](const std::string& suffix) -> const TReestrFilterItem* {
            for (const TReestrFilterItem& i : userItems_)
                if (i.Param == "UF_" + d.FieldName + suffix) return &i;
            return nullptr;
        };
        // A control's name is a prefix for its kind, the field name and, for ranges, _1 or _2;
        // UserFieldValues reads by the same names. A missing control or one of another type gives
        // null in the casts below and is passed over.
        auto find = [&](const std::string& name) { return sbUserFields->findComponent(name); };
        switch (d.FieldType) {
        case 0: case 14:
            if (const TReestrFilterItem* i = item(""))
                if (auto* e = dynamic_cast<Edit*>(find("E_" + d.FieldName))) e->setText(filtrUnwild(i->Value.asString(), w));
            break;
        case 3:
            for (const char* s : {"_1", "_2"})
                if (const TReestrFilterItem* i = item(s))
                    if (auto* n = dynamic_cast<TEditNumber*>(find("N_" + d.FieldName + s))) n->SetValue(i->Value.asNumber());
            break;
        case 4: case 19:
            for (const char* s : {"_1", "_2"})
                if (const TReestrFilterItem* i = item(s))
                    if (auto* e = dynamic_cast<DateTimeEdit*>(find("D_" + d.FieldName + s)))
                        e->setValue(filtrDateMoment(FilterDate(i->Value)));
            break;
        case 9:
            for (const TReestrFilterItem& i : userItems_)
                if (i.Field == filtrColumn(d) && (i.Op == TReestrFilterOp::Yes || i.Op == TReestrFilterOp::NoOrNull))
                    if (auto* b = dynamic_cast<ComboBox*>(find("BB_" + d.FieldName)))
                        b->setItemIndex(i.Op == TReestrFilterOp::Yes ? 1 : 2);
            break;
        case 1:
            if (const TReestrFilterItem* i = item(""))
                if (auto* p = dynamic_cast<TcsPanelCode*>(find("P_" + d.FieldName)))
                    p->SetCodeText(filtrUnwild(i->Value.asString(), w));
            break;
        case 2: case 6:
            if (const TReestrFilterItem* i = item(""))
                if (auto* p = dynamic_cast<TcsPanelFewCode*>(find("P_" + d.FieldName))) p->SetIdList(filtrIdsText(i->Ids));
            break;
        case 5: case 10:
            // The item keeps the chosen texts; the panel wants their places
            // in the field's list as it stands now (a text since removed
            // from the list is not chosen).
            if (const TReestrFilterItem* i = item(""))
                if (auto* p = dynamic_cast<TcsPanelFewCodeFromList*>(find("P_" + d.FieldName)))
                    p->SetSelectedIndexes(filtrIdsText(ReestrListPositions(qx::os::splitLines(d.ListValues), i->Texts)));
            break;
        case 11:
            if (const TReestrFilterItem* i = item(""))
                if (auto* g = dynamic_cast<TcsListIdGrid*>(find("G_" + d.FieldName))) g->SetListId(filtrIdsText(i->Ids));
            break;
        default: break;
        }
    }
}

// A field with nothing entered is still passed on, and BuildReestrFilter drops it. Fields that are
// defined but not offered for filtering are left out.
std::vector<TReestrUserFieldValue> TfrmReestrFiltr::UserFieldValues() const {
    std::vector<TReestrUserFieldValue> out;
    if (!sbUserFields) return out;
    auto find = [&](const std::string& name) { return sbUserFields->findComponent(name); };
    for (const TUserFieldDefinition& d : UserFieldDefinitions) {
        if (!filtrOffered(d)) continue;
        TReestrUserFieldValue u{.Column = filtrColumn(d), .FieldName = d.FieldName, .Note = d.FieldNote,
                                .FieldType = d.FieldType};
        switch (d.FieldType) {
        case 0: case 14:
            if (auto* e = dynamic_cast<Edit*>(find("E_" + d.FieldName))) u.V = Trim(e->text());
            break;
        case 1:
            if (auto* p = dynamic_cast<TcsPanelCode*>(find("P_" + d.FieldName))) u.V = Trim(p->CodeText());
            break;
        case 3:
            if (auto* n = dynamic_cast<TEditNumber*>(find("N_" + d.FieldName + "_1"))) u.NumberFrom = n->GetValue();
            if (auto* n = dynamic_cast<TEditNumber*>(find("N_" + d.FieldName + "_2"))) u.NumberTo = n->GetValue();
            break;
        case 4: case 19:
            if (auto* e = dynamic_cast<DateTimeEdit*>(find("D_" + d.FieldName + "_1"))) u.DateFrom = filtrMomentDate(e->value());
            if (auto* e = dynamic_cast<DateTimeEdit*>(find("D_" + d.FieldName + "_2"))) u.DateTo = filtrMomentDate(e->value());
            break;
        case 5: case 10:
            if (auto* p = dynamic_cast<TcsPanelFewCodeFromList*>(find("P_" + d.FieldName))) {
                u.V = filtrIdsText(filtrIdsOf(p->GetSelectedIndexes()));
                u.Names = p->Edit ? p->Edit->text() : std::string();
                // The panel gives places in a list, not ids, so a type 10 field is passed on as
                // type 5; BuildReestrFilter would otherwise take the places for ids.
                u.FieldType = 5;
                u.ListValues = qx::os::splitLines(d.ListValues);
            }
            break;
        case 2: case 6:
            if (auto* p = dynamic_cast<TcsPanelFewCode*>(find("P_" + d.FieldName))) {
                u.V = filtrIdsText(p->Ids());
                u.Names = p->Edit() ? p->Edit()->text() : std::string();
            }
            break;
        case 11:
            if (auto* g = dynamic_cast<TcsListIdGrid*>(find("G_" + d.FieldName))) u.V = filtrIdsText(filtrIdsOf(g->GetListId()));
            break;
        case 9:
            if (auto* b = dynamic_cast<ComboBox*>(find("BB_" + d.FieldName)))
                u.V = b->itemIndex() == 1 ? "1" : b->itemIndex() == 2 ? "2" : "";
            break;
        default: break;
        }
        out.push_back(std::move(u));
    }
    return out;
}

// Fills the two sides by the direction in TypeMove. With correspondents 5,7 and own object 3, "+"
// fixes the debit panel and limits the credit panel to Id IN (5,7); "-" swaps the sides; otherwise
// both are limited to Id IN (5,7,3).
void TfrmReestrFiltr::applySides() {
    const std::string corr = IdMoves > 0 ? Move.CorrOper : Oper.CorrOper;
    const std::vector<int> corrIds = filtrIdsOf(corr);
    std::vector<int> both = corrIds;
    const int own = IdMoves > 0 ? Move.IdTypeSection : Oper.Id;
    if (own > 0) both.push_back(own);
    // One correspondent object is taken as the choice when none was kept.
    auto chosen = [&](const std::vector<int>& kept) { return !kept.empty() ? kept : corrIds.size() == 1 ? corrIds : kept; };
    auto fixed = [&](TcsPanelFewCode* p) {
        p->SetFilterText("");
        p->SetIdList(Oper.Id > 0 ? std::to_string(Oper.Id) : std::string());
        p->SetEnabled(false);
    };
    auto open = [&](TcsPanelFewCode* p, const std::vector<int>& restrict, const std::vector<int>& kept) {
        p->SetEnabled(true);
        p->SetFilterText(filtrIdsCondition(restrict, "Id"));
        p->SetIdList(filtrIdsText(chosen(kept)));
    };
    if (TypeMove == "+") {
        fixed(pnlType1);
        open(pnlType2, corrIds, type2_);
    } else if (TypeMove == "-") {
        fixed(pnlType2);
        open(pnlType1, corrIds, type1_);
    } else {
        open(pnlType1, both, type1_);
        open(pnlType2, both, type2_);
    }
    // The handler is called by hand for both sides, so that the analytic panels match the objects
    // just set; the kept analytics are put in after that, under the new filter.
    pnlTypeAfterUserSetCode(1);
    pnlTypeAfterUserSetCode(2);
    pnlSpr1->SetIdList(filtrIdsText(spr1_));
    pnlSpr2->SetIdList(filtrIdsText(spr2_));
}

// Looks up the kinds of analytics that the chosen objects use and shows the side's analytic panel
// filtered by them. Without objects, or when none of them has a kind above 0, the panel is hidden,
// and Values then ignores what it holds.
void TfrmReestrFiltr::pnlTypeAfterUserSetCode(int Side) {
    TcsPanelFewCode* types = Side == 1 ? pnlType1 : pnlType2;
    TcsPanelFewCode* spr = Side == 1 ? pnlSpr1 : pnlSpr2;
    if (!types || !spr) return;
    std::vector<int> kinds;
    const std::vector<int> ids = types->Ids();
    // An empty choice skips the query, whose WHERE would otherwise end in a bare AND.
    if (!ids.empty()) {
        const TSelectedRows rows = SelectRows(MainConnectionName,
                                              "SELECT Type_oper.Type_spr FROM Type_oper\nWHERE Type_oper.Type_Spr > 0 AND " +
                                                  filtrIdsCondition(ids, "Type_oper.Id") + "\nGROUP BY Type_oper.Type_Spr",
                                              {});
        for (size_t r = 0; r < rows.Rows.size(); ++r) kinds.push_back(int(rows.Field(r, "Type_spr").asInt64()));
    }
    spr->setVisible(!kinds.empty());
    if (!kinds.empty()) spr->SetFilterText(filtrIdsCondition(kinds, "Id_Type"));
}

void TfrmReestrFiltr::cmbInvoiceChange() {
    const int i = cmbInvoice->itemIndex();
    const bool show = cmbInvoice->visible() && (i == 1 || i == 2);
    lblReserve->setVisible(show);
    edtlblReserveMoreDays->setVisible(show);
}

void TfrmReestrFiltr::Prefill(const TReestrFilter& Filter) {
    const std::string like = MainShop ? MainShop->LikeSymbol : std::string("%");
    const TReestrFilterInput in = ReestrFilterValues(Filter, like);
    auto setDate = [](TEditDate* e, const std::optional<TDateTime>& d) {
        e->SetDate(d ? Variant(d->datePart()) : Variant::null());
    };
    // A lower bound that only the guard put there is not the user's.
    const TDateTime guard = MainShop ? MainShop->MinDateDocView : TDateTime();
    std::optional<TDateTime> from = in.DateFrom;
    // With a guard of 01.01.2020 a stored lower bound of that same day is shown as an empty edit,
    // while 15.02.2020 is shown as it is.
    if (from && (from->datePart() <= guard.datePart() || *from <= TDateTime::fromDate(1901, 1, 1))) from.reset();
    setDate(edtDateDoc1, from);
    setDate(edtDateDoc2, in.DateTo);
    setDate(edtSrokOpl1, in.SrokOpl1);
    setDate(edtSrokOpl2, in.SrokOpl2);
    edtNDoc->setText(in.NDoc);
    edtSumma1->setValue(in.SummaFrom.isZero() ? std::optional<double>() : in.SummaFrom.toDouble());
    edtSumma2->setValue(in.SummaTo.isZero() ? std::optional<double>() : in.SummaTo.toDouble());
    cmbStatusDoc->setItemIndex(in.Status >= 0 ? in.Status : -1);
    cmbNP->setItemIndex(in.IsNP == 1 ? 0 : in.IsNP == 0 ? 1 : -1);
    int pay = 0;
    for (size_t i = 0; i < ReestrPayStates().size(); ++i)
        if (ReestrPayStates()[i].Name == in.PayState) pay = int(i) + 1;
    cmbIsIOpl->setItemIndex(pay);
    edtPrim->setText(in.Prim);
    // The choices are kept apart from the panels because applySides runs again when the dialog is
    // shown and fills the panels from them.
    type1_ = in.Type1;
    spr1_ = in.Spr1;
    type2_ = in.Type2;
    spr2_ = in.Spr2;
    applySides();
    // Kept for two uses: prefillUserFields fills the drawn controls from them, and BtnOk1Click
    // appends them unchanged when no fields are drawn.
    userItems_.clear();
    for (const TReestrFilterItem& i : Filter.Items)
        if (i.UserField) userItems_.push_back(i);
}

TReestrFilterInput TfrmReestrFiltr::Values() const {
    TReestrFilterInput in;
    auto date = [](TEditDate* e) -> std::optional<TDateTime> {
        const Variant v = e->GetDate();
        if (v.isNull() || v.isEmpty()) return std::nullopt;
        const TDateTime* d = v.asDate();
        if (!d || *d <= TDateTime::fromDate(1901, 1, 1)) return std::nullopt;
        return *d;
    };
    in.DateFrom = date(edtDateDoc1);
    in.DateTo = date(edtDateDoc2);
    in.SrokOpl1 = date(edtSrokOpl1);
    in.SrokOpl2 = date(edtSrokOpl2);
    in.NDoc = Trim(edtNDoc->text());
    in.SummaFrom = Currency::fromRaw(edtSumma1->valueScaled4());
    in.SummaTo = Currency::fromRaw(edtSumma2->valueScaled4());
    const int status = cmbStatusDoc->itemIndex();
    in.Status = status >= 0 && status <= 3 ? status : -1;
    const int np = cmbNP->itemIndex();
    in.IsNP = np == 0 ? 1 : np == 1 ? 0 : -1;
    const int pay = cmbIsIOpl->itemIndex();
    if (pay >= 1 && pay <= int(ReestrPayStates().size())) in.PayState = ReestrPayStates()[size_t(pay - 1)].Name;
    const int inv = cmbInvoice->itemIndex();
    // A hidden order list is ignored, so a choice left in it does not act on a register without
    // orders.
    if (cmbInvoice->visible() && inv >= 1 && inv <= int(ReestrInvoiceStates().size()))
        in.InvoiceState = ReestrInvoiceStates()[size_t(inv - 1)].Name;
    in.ReserveDays = static_cast<int>(edtlblReserveMoreDays->valueOr0());
    in.Prim = edtPrim->text();
    // A side fixed to the register's object adds nothing; an analytic panel
    // only while shown.
    if (pnlType1->Enabled()) in.Type1 = pnlType1->Ids();
    if (pnlType2->Enabled()) in.Type2 = pnlType2->Ids();
    if (pnlSpr1->visible()) in.Spr1 = pnlSpr1->Ids();
    if (pnlSpr2->visible()) in.Spr2 = pnlSpr2->Ids();
    int length = 10;
    if (MainShop) MainShop->GetFieldLength("Main", "NDoc", length);
    in.NDocLength = length;
    if (MainShop) {
        in.MinDateDocView = MainShop->MinDateDocView;
        in.LikeSymbol = MainShop->LikeSymbol;
    }
    in.Today = TDateTime::today();
    return in;
}

void TfrmReestrFiltr::BtnOk1Click() {
    TReestrFilterInput in = Values();
    // With the fields drawn their controls say it all; otherwise the user
    // fields' conditions of the previous filter stay.
    in.UserFields = UserFieldValues();
    Result = BuildReestrFilter(in, &UserFieldsText);
    if (!sbUserFields)
        for (const TReestrFilterItem& i : userItems_) Result.Items.push_back(i);
    // Result is complete before the dialog closes with Ok; the cancel button sets just the modal
    // result and leaves Result as it was.
    setModalResult(mr::Ok);
}

// The builder sees the key first; the form's own handling is skipped if the key comes back as 0.
void TfrmReestrFiltr::keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) {
    if (UserFieldsBuilder) UserFieldsBuilder->HandleFormKeyUp(key, shift);
    if (key) TFormKart::keyUp(key, shift);
}
