/*
 * Turns the register's filter values into a WHERE condition with bound parameters, a readable
 * caption and a small name=value file, and reads that file back. The dialog works on the same
 * struct: Prepare fills the controls from it and Values builds a new one from them. Prepare has to
 * run first, because it also stores the register's group that Values copies into its result. Dates
 * are kept as whole days, and an upper bound stays the last included day until the condition turns
 * it into "before the next day". -1 stands for "any" both in the struct and as a combo box index,
 * so the two are copied without translation.
 */
#include "prices/DocPriceReestrFiltr.h"

#include "core/data/StrProc.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/StdControls.h"
#include "prices/csDocPrice.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/base/DateEditDays.h"

#include <chrono>
#include <filesystem>
#include <fstream>

using namespace qx::ui;

namespace {

// Typed text as a LIKE pattern that matches only itself, between the
// program's like symbols ("\" escapes).
std::string likeOfTyped(const std::string& Text, std::string_view Like) {
    std::string out(Like);
    for (char c : Text) {
        // The backslash goes before the wildcard and before a typed backslash, to match the ESCAPE
        // clause of the condition. With Like "%" the text "5%_a" becomes "%5\%\_a%", which finds
        // the literal "5%_a".
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out + std::string(Like);
}

std::string dateText(TDateTime D) { return FormatDateTime("dd.mm.yyyy", D); }

// The time of day is cut off and the parameter is typed as a date, so a bound starts at midnight
// whatever time the filter value carried.
qx::db::Value dateValue(TDateTime D) { return qx::db::Value::date(D.datePart(), DatePart::Date); }

} // namespace

bool TDocPriceFilter::Filled() const {
    // The group list counts by the ids parsed from it and the note by its trimmed text, so a note
    // of blanks fills nothing. Kind and status compare with >= 0 because 0 is a real choice in
    // both.
    return DateDoc1 || DateDoc2 || DateApply1 || DateApply2 || !TcsDocPrice::ShopIdsOfList(ListIdShops).empty() ||
           VidDoc >= 0 || Status >= 0 || !Trim(Prim).empty();
}

TSqlCondition DocPriceFilterCondition(const TDocPriceFilter& F, std::string_view Like) {
    TSqlCondition c;
    // Appends one condition and its parameter together, so text and parameters cannot drift apart.
    // The name passed here has to equal the placeholder written in the text.
    auto add = [&](const std::string& Text, const char* Name, qx::db::Value V) {
        c.Text += (c.Text.empty() ? "" : " AND ") + Text;
        c.Params.push_back({Name, std::move(V)});
    };
    if (F.DateDoc1) add("DOCPRICE.DateDoc >= :Dat1", "Dat1", dateValue(*F.DateDoc1));
    // The whole last day: a document dated with a time of day counts too.
    if (F.DateDoc2) add("DOCPRICE.DateDoc < :Dat2", "Dat2", dateValue(*F.DateDoc2 + 1));
    if (const std::vector<int> ids = TcsDocPrice::ShopIdsOfList(F.ListIdShops); !ids.empty()) {
        // A document matches when its list holds that exact run of ids.
        std::string run = ",";
        // Ids 3 and 5 give the run ",3,5,". It is found in ",1,3,5,9," but not in ",3,4,5,", and
        // the commas at both ends keep 3 from matching inside 13.
        for (int id : ids) run += std::to_string(id) + ",";
        add("(DOCPRICE.ListIdShops LIKE :ListIdShops)", "ListIdShops",
            qx::db::Value(std::string(Like) + run + std::string(Like)));
    }
    if (F.DateApply1) add("DOCPRICE.DateApply >= :DateApply1", "DateApply1", dateValue(*F.DateApply1));
    // The bound moves one day on, as for the document date: a last day of 31.01 becomes "< 01.02",
    // so an application at any hour of the 31st is included.
    if (F.DateApply2) add("DOCPRICE.DateApply < :DateApply2", "DateApply2", dateValue(*F.DateApply2 + 1));
    if (F.VidDoc >= 0) add("DOCPRICE.VidDoc = :VIDDOC", "VIDDOC", qx::db::Value(F.VidDoc));
    if (F.Status >= 0) add("DOCPRICE.Status = :STATUS", "STATUS", qx::db::Value(F.Status));
    // Column and typed text are both upper-cased, so letter case does not matter. Outer blanks of
    // the typed text are dropped before the pattern is made.
    if (!Trim(F.Prim).empty())
        add("UPPER(DOCPRICE.Prim) LIKE :PRIM ESCAPE '\\'", "PRIM",
            qx::db::Value(likeOfTyped(UpperCaseRus(Trim(F.Prim)), Like)));
    // A separate parameter from the chosen groups above, so both conditions can stand in one
    // statement and a document then has to meet both.
    if (F.ReestrGroup > 0)
        add("(DOCPRICE.ListIdShops LIKE :ReestrGroup)", "ReestrGroup",
            qx::db::Value("%," + std::to_string(F.ReestrGroup) + ",%"));
    return c;
}

std::string DocPriceFilterCaption(const TDocPriceFilter& F, const std::string& GroupName) {
    std::vector<std::string> parts;
    if (F.ReestrGroup > 0 && !GroupName.empty()) parts.push_back(GroupName);
    // Two equal days read as one "=" part instead of a ">=" and "<=" pair. The comparison is by
    // day, so a differing time of day does not matter.
    if (F.DateDoc1 && F.DateDoc2 && F.DateDoc1->datePart() == F.DateDoc2->datePart()) {
        parts.push_back("(Дата = '" + dateText(*F.DateDoc1) + "') ");
    } else {
        if (F.DateDoc1) parts.push_back("(Дата >= '" + dateText(*F.DateDoc1) + "') ");
        if (F.DateDoc2) parts.push_back("(Дата <= '" + dateText(*F.DateDoc2) + "') ");
    }
    if (F.DateApply1) parts.push_back("(Дата применения >= '" + dateText(*F.DateApply1) + "') ");
    if (F.DateApply2) parts.push_back("(Дата применения <= '" + dateText(*F.DateApply2) + "') ");
    static const char* const statuses[] = {"(Черновик)", "(Утверждено)", "(Проведено)"};
    // The status is the index into the array above, so the range check has to cover both ends: -1
    // means any and adds no part.
    if (F.Status >= 0 && F.Status <= 2) parts.push_back(statuses[F.Status]);
    if (F.VidDoc == 0) parts.push_back("(Текушее)");
    if (F.VidDoc == 1) parts.push_back("(Плановое)");
    if (!Trim(F.Prim).empty()) parts.push_back("(Примечание = " + Trim(F.Prim) + ") ");
    std::string caption;
    for (const std::string& p : parts) caption += (caption.empty() ? "" : " И ") + p;
    return caption;
}

std::string DocPriceFilterFile(const std::string& ProfileDir) {
    // Without a profile folder the file is kept in the current directory.
    return (std::filesystem::path(ProfileDir.empty() ? "." : ProfileDir) / "FiltrParam_DocPriceReestr.tmp").string();
}

void SaveDocPriceFilter(const std::string& FileName, const TDocPriceFilter& F) {
    std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
    auto date = [&](const char* Name, const std::optional<TDateTime>& D) {
        if (D) out << Name << "=" << dateText(*D) << "\n";
    };
    // Unset values write no line, and the loader gives them their defaults. The register's own
    // group is not written either, since it belongs to the window and not to the user's choice.
    date("DAT1", F.DateDoc1);
    date("DAT2", F.DateDoc2);
    date("DATEAPPLY1", F.DateApply1);
    date("DATEAPPLY2", F.DateApply2);
    if (!F.ListIdShops.empty()) out << "LISTIDSHOPS=" << F.ListIdShops << "\n";
    if (F.VidDoc >= 0) out << "VIDDOC=" << F.VidDoc << "\n";
    if (F.Status >= 0) out << "STATUS=" << F.Status << "\n";
    if (!Trim(F.Prim).empty()) {
        std::string prim;
        // A value takes exactly one line of the file. A line break left in the note would cut it
        // short and let the rest be read as another entry.
        for (char ch : F.Prim)
            if (ch != '\n' && ch != '\r') prim += ch;
        out << "PRIM=" << prim << "\n";
    }
}

bool LoadDocPriceFilter(const std::string& FileName, TDocPriceFilter& F) {
    std::ifstream in(FileName, std::ios::binary);
    // A file that cannot be opened leaves F as it was. Once it is open, F is reset to defaults
    // first, so nothing from the earlier filter survives except the register's group.
    if (!in) return false;
    const int group = F.ReestrGroup;
    F = TDocPriceFilter();
    F.ReestrGroup = group;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The split is at the first "=", so a note may contain the sign itself: "PRIM=a=b" gives
        // the note "a=b".
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = UpperCaseRus(Trim(line.substr(0, eq))), value = line.substr(eq + 1);
        auto date = [&]() -> std::optional<TDateTime> {
            const auto d = ParseDateTime(Trim(value));
            return d ? std::optional(d->datePart()) : std::nullopt;
        };
        // Accepts exactly one digit from 0 to Max, and anything else becomes -1, "any". For the
        // kind (Max 1) "1" gives 1, while "2", "12" and an empty value give -1.
        auto number = [&](int Max) {
            const std::string v = Trim(value);
            if (v.size() != 1 || v[0] < '0' || v[0] - '0' > Max) return -1;
            return v[0] - '0';
        };
        if (name == "DAT1") F.DateDoc1 = date();
        else if (name == "DAT2") F.DateDoc2 = date();
        else if (name == "DATEAPPLY1") F.DateApply1 = date();
        else if (name == "DATEAPPLY2") F.DateApply2 = date();
        else if (name == "LISTIDSHOPS") {
            std::string ids;
            // The list is rebuilt from the parsed ids into the form with outer commas: ids 3 and 5
            // give ",3,5,". A value without ids leaves it empty.
            for (int id : TcsDocPrice::ShopIdsOfList(value)) ids += (ids.empty() ? "," : "") + std::to_string(id) + ",";
            F.ListIdShops = ids;
        } else if (name == "VIDDOC") F.VidDoc = number(1);
        else if (name == "STATUS") F.Status = number(2);
        else if (name == "PRIM") F.Prim = value;
    }
    return true;
}

// ----------------------------------------------------------------- dialog

TfrmDocPriceReestrFiltr::TfrmDocPriceReestrFiltr(Component* owner) : TFormKart(owner) {
    setName("frmDocPriceReestrFiltr");
    setCaption("Установка фильтра");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(520, 270);
    auto label = [this](const char* caption, int top) {
        auto* l = add<Label>("");
        l->setCaption(caption);
        l->setBounds(10, top + 3, 150, 18);
    };
    auto dateEdit = [this](const char* name, int left, int top) {
        auto* e = add<DateTimeEdit>(name);
        e->setBounds(left, top, 110, 22);
        return e;
    };
    label("Дата документа", 10);
    edtDateDoc1 = dateEdit("edtDateDoc1", 170, 10);
    edtDateDoc2 = dateEdit("edtDateDoc2", 290, 10);
    label("Дата ввода", 40);
    edtDateApply1 = dateEdit("edtDateApply1", 170, 40);
    edtDateApply2 = dateEdit("edtDateApply2", 290, 40);
    label("Прайс-листы", 70);
    pfcShops = add<TcsPanelFewCode>("pfcShops");
    pfcShops->TableName = "Shops";
    pfcShops->SetFieldName("Name");
    pfcShops->setBounds(170, 70, 330, 24);
    label("Вид документов", 100);
    cmbVidDoc = add<ComboBox>("cmbVidDoc");
    cmbVidDoc->setStyle(ComboBox::Style::DropDownList);
    // The order of the lines is the stored code, 0 and 1, because the item index is copied
    // straight into VidDoc. The status list below depends on its order in the same way, with 0 to
    // 2.
    cmbVidDoc->setItems({"Текущее", "Плановое"});
    cmbVidDoc->setBounds(170, 100, 150, 22);
    label("Статус документов", 130);
    cmbStatus = add<ComboBox>("cmbStatus");
    cmbStatus->setStyle(ComboBox::Style::DropDownList);
    cmbStatus->setItems({"Черновик", "Утверждено", "Проведено"});
    cmbStatus->setBounds(170, 130, 150, 22);
    label("Примечание", 160);
    edtPrim = add<Edit>("edtPrim");
    edtPrim->setBounds(170, 160, 330, 22);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(300, 225, 95, 28);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(405, 225, 95, 28);
    OkButton = BtnOk1;
}

void TfrmDocPriceReestrFiltr::Prepare(const TDocPriceFilter& F, const std::string& ShopsForDocPrice) {
    group_ = F.ReestrGroup;
    SetDayOfEdit(edtDateDoc1, F.DateDoc1);
    SetDayOfEdit(edtDateDoc2, F.DateDoc2);
    SetDayOfEdit(edtDateApply1, F.DateApply1);
    SetDayOfEdit(edtDateApply2, F.DateApply2);
    // Only groups with a price list of their own are offered.
    std::string offered;
    // A register opened for one group offers just that group, otherwise the groups passed by the
    // caller. The ids are parsed and joined again, so the text put into the SQL filter below holds
    // numbers and commas.
    for (int id : TcsDocPrice::ShopIdsOfList(group_ > 0 ? std::to_string(group_) : ShopsForDocPrice))
        offered += (offered.empty() ? "" : ",") + std::to_string(id);
    // With no group to offer the condition is "1 = 0", which finds nothing; "Id IN ()" with an
    // empty list would not be valid SQL.
    pfcShops->SetFilterText(offered.empty() ? "1 = 0" : "Id IN (" + offered + ") and KindCena<>0");
    pfcShops->SetIdList(group_ > 0 ? "," + std::to_string(group_) + "," : std::string());
    // -1 selects no line, and Values reads the same -1 back as "any".
    cmbVidDoc->setItemIndex(F.VidDoc);
    cmbStatus->setItemIndex(F.Status);
    edtPrim->setText(F.Prim);
    setActiveControl(edtDateDoc1);
}

TDocPriceFilter TfrmDocPriceReestrFiltr::Values() const {
    TDocPriceFilter f;
    f.ReestrGroup = group_;
    f.DateDoc1 = DayOfEdit(edtDateDoc1);
    f.DateDoc2 = DayOfEdit(edtDateDoc2);
    f.DateApply1 = DayOfEdit(edtDateApply1);
    f.DateApply2 = DayOfEdit(edtDateApply2);
    // The register's own group is in its condition already.
    if (group_ <= 0) f.ListIdShops = pfcShops->GetIdList();
    f.VidDoc = cmbVidDoc->itemIndex();
    f.Status = cmbStatus->itemIndex();
    f.Prim = Trim(edtPrim->text());
    return f;
}
