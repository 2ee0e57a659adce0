#include "prices/ChangeCenaFiltr.h"

#include "core/data/StrProc.h"

#include <filesystem>
#include <fstream>

namespace {

std::string changeCenaDate(TDateTime D) { return FormatDateTime("dd.mm.yyyy", D); }

} // namespace

TSqlCondition ChangeCenaFilterCondition(const TChangeCenaFilter& F, std::string_view Like) {
    TSqlCondition c;
    auto add = [&](const std::string& Text, const std::string& Name, qx::db::Value V) {
        c.Text += (c.Text.empty() ? "" : " AND ") + Text;
        c.Params.push_back({Name, std::move(V)});
    };
    if (F.DateDoc1) add("ChangeCena_H.DateDoc >= :Dat1", "Dat1", qx::db::Value::date(F.DateDoc1->datePart(), DatePart::Date));
    // The whole last day.
    if (F.DateDoc2)
        add("ChangeCena_H.DateDoc < :Dat2", "Dat2", qx::db::Value::date(F.DateDoc2->datePart() + 1, DatePart::Date));
    if (!F.Sections.empty()) {
        std::string list;
        for (int id : F.Sections) list += std::to_string(id) + ",";
        const TSqlCondition s = SQLWhereFromCommaString(list, "ChangeCena_H.IdTypeSection", "Section");
        if (!s.Empty()) {
            c.Text += (c.Text.empty() ? "" : " AND ") + s.Text;
            c.Params.insert(c.Params.end(), s.Params.begin(), s.Params.end());
        }
    }
    if (F.Status == 0 || F.Status == 1) add("ChangeCena_H.Status = :Status", "Status", qx::db::Value(F.Status));
    if (!Trim(F.Prim).empty()) {
        std::string pattern(Like);
        for (char ch : UpperCaseRus(Trim(F.Prim))) {
            if (ch == '%' || ch == '_' || ch == '\\') pattern += '\\';
            pattern += ch;
        }
        add("UPPER(ChangeCena_H.Prim) LIKE :Prim ESCAPE '\\'", "Prim", qx::db::Value(pattern + std::string(Like)));
    }
    return c;
}

std::string ChangeCenaFilterCaption(const TChangeCenaFilter& F) {
    std::vector<std::string> parts;
    if (F.DateDoc1) parts.push_back("(Дата документа>=" + changeCenaDate(*F.DateDoc1) + ")");
    if (F.DateDoc2) parts.push_back("(Дата документа<=" + changeCenaDate(*F.DateDoc2) + ")");
    if (F.Status == 0) parts.push_back("(Статус документа=Черновик)");
    if (F.Status == 1) parts.push_back("(Статус документа=Чистовик)");
    if (!Trim(F.Prim).empty()) parts.push_back("(Примечание=" + Trim(F.Prim) + ")");
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : " И ") + p;
    return out;
}

std::string ChangeCenaFilterFile(const std::string& ProfileDir, int IdShop) {
    return (std::filesystem::path(ProfileDir.empty() ? "." : ProfileDir) /
            ("FiltrParam_ChangeCena_" + std::to_string(IdShop) + ".tmp"))
        .string();
}

void SaveChangeCenaFilter(const std::string& FileName, const TChangeCenaFilter& F) {
    std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
    if (F.DateDoc1) out << "DAT1=" << changeCenaDate(*F.DateDoc1) << "\n";
    if (F.DateDoc2) out << "DAT2=" << changeCenaDate(*F.DateDoc2) << "\n";
    if (!F.Sections.empty()) {
        out << "SECTIONS=";
        for (size_t i = 0; i < F.Sections.size(); ++i) out << (i ? "," : "") << F.Sections[i];
        out << "\n";
    }
    if (F.Status >= 0) out << "STATUS=" << F.Status << "\n";
    if (!Trim(F.Prim).empty()) {
        std::string prim;
        for (char ch : F.Prim)
            if (ch != '\n' && ch != '\r') prim += ch;
        out << "PRIM=" << prim << "\n";
    }
}

bool LoadChangeCenaFilter(const std::string& FileName, TChangeCenaFilter& F) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) return false;
    F = TChangeCenaFilter();
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = UpperCaseRus(Trim(line.substr(0, eq))), value = line.substr(eq + 1);
        auto date = [&]() -> std::optional<TDateTime> {
            const auto d = ParseDateTime(Trim(value));
            return d ? std::optional(d->datePart()) : std::nullopt;
        };
        if (name == "DAT1") F.DateDoc1 = date();
        else if (name == "DAT2") F.DateDoc2 = date();
        else if (name == "STATUS") F.Status = Trim(value) == "0" ? 0 : Trim(value) == "1" ? 1 : -1;
        else if (name == "PRIM") F.Prim = value;
        else if (name == "SECTIONS") {
            F.Sections.clear();
            std::string word;
            for (char ch : value + ",") {
                if (ch != ',') {
                    word += ch;
                    continue;
                }
                const std::string w = Trim(word);
                word.clear();
                bool digits = !w.empty() && w.size() < 10;
                for (char d : w) digits = digits && d >= '0' && d <= '9';
                if (digits) F.Sections.push_back(std::stoi(w));
            }
        }
    }
    return true;
}

bool ChangeCenaStatusAllowed(int Status, bool Right4, bool Right17, bool Right18) {
    if (Right4) return Status == 0 || Status == 1;
    if (Status == 0) return Right18;
    if (Status == 1) return Right17;
    return false;
}
