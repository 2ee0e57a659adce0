#include "shell/ReestrWindows.h"
#include "platform/os/NameValue.h"
#include "platform/os/TextCase.h"
#include "trade/core/OptionLines.h"

#include "core/data/AppHooks.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "core/data/ReportVariables.h"
#include "users/Rights.h"
#include "shell/SectionDispatcher.h"
#include "trade/core/Shop.h"
#include "ui/base/WaitMessage.h"

#include <sstream>

namespace {

TSelectedRows read(const std::string& Sql, const std::vector<std::pair<std::string, qx::db::Value>>& Params = {}) {
    TReadQuery q;
    q.SetSQLConnection(MainConnection);
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.OpenRows();
}

int intOf(const TSelectedRows& r, std::string_view Column) {
    return r.Empty() ? 0 : static_cast<int>(r.Field(0, Column).asInt64());
}
std::string textOf(const TSelectedRows& r, std::string_view Column) {
    return r.Empty() ? std::string() : r.Field(0, Column).asString();
}


bool focusOpen(const std::string& Name) {
    if (qx::ui::Form* f = FindFormByName(Name)) {
        f->setFocus();
        return true;
    }
    return false;
}

// Key=value lines of a settings text.
std::string option(const std::string& Text, std::string_view Key) { return TOptionLines(Text).Read(Key); }

void addSumFields(TReestrSetup& s, std::string_view List) {
    std::string item;
    std::istringstream in{std::string(List)};
    while (std::getline(in, item, ';')) {
        const std::string name = Trim(item);
        if (name.empty()) continue;
        bool have = false;
        for (const auto& f : s.SumFields) have = have || f == name;
        if (!have) s.SumFields.push_back(name);
    }
}

// The common end of the openers: the factory builds and shows the window.
void build(TReestrSetup& s, std::string_view Caption) {
    s.LayoutKey = s.MoveId >= 1 ? s.Name + "_" + std::to_string(s.MoveId) : s.Name;
    if (s.Caption.empty()) s.Caption = std::string(Caption);
    const ReestrWindowFactory& factory = CurrentReestrWindowFactory();
    if (!factory) {
        ShowInfo("Раздел <" + std::string(Caption) + "> в этой версии программы не подключен");
        return;
    }
    factory(s);
}

// The wait window is shown while an opener runs and goes on every way out.
struct WaitWindow {
    std::unique_ptr<TWaitMessage> window =
        qx::ui::app().mode() == qx::ui::InteractionMode::Unattended ? nullptr : ShowWaitMessage("Инициализация формы");
};

} // namespace

std::string ReestrWindowCode(std::string_view Text) {
    const std::string upper = UpperCaseRus(Text);
    std::string out;
    for (char32_t c : DecodeUtf8(upper)) {
        const std::string one = EncodeUtf8(std::u32string(1, c));
        if ((c >= U'А' && c <= U'Я') || c == U'Ё') {
            const std::string b = qx::os::utf8ToCp1251(one);
            out += "_" + std::to_string(static_cast<unsigned char>(b[0])) + "_";
        } else {
            out += one;
        }
    }
    return out;
}

std::string EvalReestrFilterText(std::string_view Text) {
    if (Text.find('[') == std::string_view::npos || Text.find(']') == std::string_view::npos)
        return std::string(Text);
    std::string out;
    size_t i = 0;
    while (i < Text.size()) {
        const size_t open = Text.find('[', i);
        const size_t close = open == std::string_view::npos ? open : Text.find(']', open);
        if (close == std::string_view::npos) {
            out += Text.substr(i);
            break;
        }
        out += Text.substr(i, open - i);
        std::string name = Trim(Text.substr(open + 1, close - open - 1));
        if (UpperCaseRus(name).rfind("FR.", 0) == 0) name = name.substr(3);
        out += ReportVariables().Get(name).toString();
        i = close + 1;
    }
    return out;
}

qx::ui::Form* FindFormByName(std::string_view Name) {
    qx::ui::Form* found = nullptr;
    for (qx::ui::Form* f : qx::ui::app().forms())
        if (qx::os::sameTextLatin(f->name(), Name)) found = f;
    return found;
}

TReestrSetup OnReestrClick(const TRights& ReestrItems, std::string_view Name, std::string_view Caption) {
    TReestrSetup s;
    const int code = SectionCodeFromName(Name);
    if (code <= 0) return s;
    WaitWindow wait;
    const std::string line = ReestrItems.Value(std::to_string(code));
    std::string reg = line.empty() ? std::string() : line.substr(line.size() - 1);
    int object = 0;
    if (const size_t semi = line.find(';'); semi != std::string::npos) object = std::atoi(line.substr(0, semi).c_str());
    std::string objectCode;
    if (object < 1) {
        const TSelectedRows r = read("SELECT id, code,IdRights,IdRights1,IdRights2 FROM TYPe_oper WHERE (IdRights = "
                                     ":IdRights) OR (IdRights1 = :IdRights) OR (IdRights2 = :IdRights)",
                                     {{"IdRights", qx::db::Value(code)}});
        object = intOf(r, "id");
        reg = intOf(r, "IdRights") == code ? "0" : intOf(r, "IdRights1") == code ? "1" : "2";
        objectCode = textOf(r, "code");
    } else {
        objectCode = textOf(read("SELECT code FROM Type_oper WHERE Id = :Id", {{"Id", qx::db::Value(object)}}), "code");
    }
    if (object <= 0) return s;
    const std::string w = ReestrWindowCode(objectCode);
    s.Name = "FORM_REESTR_" + w + (reg == "0" ? "_" : reg == "1" ? "_1" : "_2");
    if (focusOpen(s.Name)) return {};
    s.Sign = reg == "0" ? " " : reg == "1" ? "+" : "-";
    ReportVariables().Set("IdMoves", Variant::null());
    if (MainShop) MainShop->ReadOpers(object, s.Oper);
    s.Oper.Id = object;
    s.AskFilter = s.Oper.AskFiltrInReestr;
    build(s, Caption);
    return s;
}

TReestrSetup onTovar_Click(std::string_view Name, std::string_view Caption) {
    TReestrSetup s;
    const int code = SectionCodeFromName(Name);
    WaitWindow wait;
    const TSelectedRows m =
        code <= 0 ? TSelectedRows{}
                  : read("SELECT * FROM moves WHERE IdRights = :IdRights", {{"IdRights", qx::db::Value(code)}});
    if (m.Empty()) {
        ShowInfo("Не найден реестр <" + std::string(Caption) + ">");
        return s;
    }
    const int idTypeSection = intOf(m, "IdTypeSection");
    if (idTypeSection <= 0 || !MainShop || !MainShop->ReadOpers(idTypeSection, s.Oper)) {
        ShowInfo("Не найден объект учета ТМЦ для текущего вида движения");
        return s;
    }
    s.MoveId = intOf(m, "Id");
    // The object's code goes through the window code, so that codes with
    // Russian letters or blanks open too.
    s.Name = "FORM_REESTR_" + ReestrWindowCode(TrimRight(s.Oper.Code)) + "_" + std::to_string(s.MoveId);
    // A goods register is built anew on every click.
    if (qx::ui::Form* open = FindFormByName(s.Name)) open->free();
    ReportVariables().Set("IdShop", MainShop->CurrentIdShop);
    ReportVariables().Set("IdMoves", s.MoveId);
    s.Sign = textOf(m, "TypeMove") == "+" ? "+" : "-";
    if (intOf(m, "IdShop") >= 1) MainShop->ReadShops(intOf(m, "IdShop"), s.Shop);
    MainShop->ReadMoves(s.MoveId, s.Move);
    addSumFields(s, s.Move.FieldsForSummInReestr);
    s.AskFilter = s.Move.AskFiltrInReestr;
    build(s, Caption);
    return s;
}

TReestrSetup OnDopReestrClick(std::string_view Name, std::string_view Caption, std::string_view MainCaption) {
    TReestrSetup s;
    const int code = SectionCodeFromName(Name);
    WaitWindow wait;
    const TSelectedRows r = read("SELECT AdditionReestrdoc.* \nFROM AdditionReestrdoc \nWHERE AdditionReestrdoc.IdRights = :IdRights",
                                 {{"IdRights", qx::db::Value(code)}});
    if (r.Empty()) {
        ShowWarning("Не найден реестр (IdRights=" + std::to_string(code));
        return s;
    }
    auto column = [&](std::string_view c) { return r.IndexOf(c) < 0 ? std::string() : textOf(r, c); };
    auto number = [&](std::string_view c) { return r.IndexOf(c) < 0 ? 0 : intOf(r, c); };
    const std::string options = column("SettingValues");
    const int idTypeOper = number("IdTypeOper");
    const int idMoves = number("IdMoves");
    std::string objectCode;
    if (idTypeOper > 0)
        objectCode = textOf(read("SELECT code FROM Type_oper WHERE Id = :Id", {{"Id", qx::db::Value(idTypeOper)}}),
                            "code");
    s.Name = "FORM_REESTR_" + ReestrWindowCode(objectCode) + (column("TypeMove") == "+" ? "_1_" : "_2_") +
             std::to_string(number("Id"));
    if (focusOpen(s.Name)) return {};
    s.IdReestr = code;
    s.RestrictChanges = number("IsRestrictChangeDoc") == 1;
    const std::string filter = Trim(column("FilterText"));
    s.ExtraFilter = filter.empty() ? std::string() : "(" + EvalReestrFilterText(filter) + ")";
    s.DefaultValues = column("DefaultValues");
    s.AskFilter = option(options, "ASKFILTRINREESTR") == "1";
    if (idMoves < 1) {
        ReportVariables().Set("IdMoves", Variant::null());
        if (MainShop && idTypeOper > 0) MainShop->ReadOpers(idTypeOper, s.Oper);
        s.Sign = idTypeOper < 1 ? std::string() : column("TypeMove");
        s.Caption = column("Name") + " (" + std::string(MainCaption) + ")";
        s.PrintForms = option(options, "PRINTFORMS");
        s.OnlyThesePrintForms = option(options, "USEONLYTHISPRINTFORMS") == "1";
        addSumFields(s, option(options, "FIELDSFORSUMMINREESTR"));
    } else {
        const TSelectedRows m = read("SELECT * FROM Moves WHERE Id = :Id", {{"Id", qx::db::Value(idMoves)}});
        s.MoveId = intOf(m, "Id");
        if (MainShop) {
            ReportVariables().Set("IdShop", MainShop->CurrentIdShop);
            MainShop->ReadOpers(intOf(m, "IdTypeSection"), s.Oper);
            if (intOf(m, "IdShop") >= 1) MainShop->ReadShops(intOf(m, "IdShop"), s.Shop);
            MainShop->ReadMoves(s.MoveId, s.Move);
        }
        ReportVariables().Set("IdMoves", idMoves);
        s.Sign = textOf(m, "TypeMove") == "+" ? "+" : "-";
        addSumFields(s, s.Move.FieldsForSummInReestr);
        const std::string printForms = Trim(option(options, "PRINTFORMS"));
        s.Move.PrintForms = printForms.empty() ? Trim(s.Move.PrintForms) : printForms;
        s.Move.Name = column("Name");
    }
    build(s, Caption);
    return s;
}
