/*
 * Builds conditions that select documents of the table Main, as SQL text plus a list of
 * "name=value" parameters. One path starts from a period and narrows it by objects of accounting,
 * given directly or found through subjects, and optionally by BuhState. The other splits a filter
 * text into lexemes and parses them by recursive descent, taking column names only from a given
 * list and passing values as parameters. Text and parameters have to grow together, since a
 * placeholder needs its entry.
 */
#include "bookkeeping/GenOperCondition.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/db/FieldReaders.h"
#include "platform/os/TextCase.h"

#include <algorithm>
#include <cctype>

namespace {

// Ids 3, 7 and 12 give "3,7,12"; an empty list gives an empty text.
std::string idsText(const std::vector<int>& Ids) {
    std::string list;
    for (int id : Ids) list += (list.empty() ? "" : ",") + std::to_string(id);
    return list;
}

// Copies the parameters only. The caller places C.Text itself, since two conditions may have to be
// joined by OR inside one bracket.
void addCondition(TGenOperCondition& Into, const TSqlCondition& C) {
    for (const auto& [name, value] : C.Params) Into.Params.push_back(name + "=" + value.asString());
}

// ---- the extra filter --------------------------------------------------------

enum class FilterToken { Name, Number, Date, Compare, And, Or, Open, Close, End };

// Text holds the operator, the upper-cased word, or the value without its quotes; it is empty for
// End.
struct FilterLexeme {
    FilterToken Kind = FilterToken::End;
    std::string Text;
};

// The cast matters because isalnum is undefined for negative char values, which non-ASCII letters
// can be.
bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// The words of the filter; false at a character the grammar does not know.
bool filterLexemes(std::string_view S, std::vector<FilterLexeme>& Out) {
    // i stands at the first unread character; each branch must advance it or return, or the loop
    // would not end.
    size_t i = 0;
    while (i < S.size()) {
        const char c = S[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '(' || c == ')') {
            Out.push_back({c == '(' ? FilterToken::Open : FilterToken::Close, std::string(1, c)});
            ++i;
        } else if (c == '=' || c == '<' || c == '>') {
            std::string op(1, c);
            // The two-character operators are tried first, so "<=" is one lexeme. "=<" becomes
            // two, which the parser refuses because a value must follow the first.
            if (i + 1 < S.size() && ((c == '<' && (S[i + 1] == '>' || S[i + 1] == '=')) || (c == '>' && S[i + 1] == '=')))
                op += S[++i];
            Out.push_back({FilterToken::Compare, op});
            ++i;
        } else if (c == '\'' || c == '"') {
            const size_t end = S.find(c, i + 1);
            if (end == std::string_view::npos) return false;
            const std::string text(S.substr(i + 1, end - i - 1));
            // Only a whole date: "dd.mm.yyyy".
            if (text.size() != 10 || text[2] != '.' || text[5] != '.') return false;
            for (size_t k : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
                if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
            const TDateTime d = StrToDateSafe(text);
            // Formatting the date back catches days the calendar lacks: "31.02.2024" has the right
            // shape but cannot come back as the same text.
            if (d.isEmptyDate() || FormatDateTime("dd.mm.yyyy", d) != text) return false;
            Out.push_back({FilterToken::Date, text});
            i = end + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && i + 1 < S.size() && std::isdigit(static_cast<unsigned char>(S[i + 1])))) {
            size_t end = i + 1;
            bool point = false;
            while (end < S.size() && (std::isdigit(static_cast<unsigned char>(S[end])) || (S[end] == '.' && !point))) {
                point = point || S[end] == '.';
                ++end;
            }
            // Refuses "5." and "12abc" but accepts "-3.5". In "1.2.3" the number ends at 1.2, and
            // the leftover point is refused on the next pass.
            if (S[end - 1] == '.' || (end < S.size() && nameChar(S[end]))) return false;
            Out.push_back({FilterToken::Number, std::string(S.substr(i, end - i))});
            i = end;
        } else if (nameChar(c)) {
            // Points belong to the word, so "Main.Summa" arrives as the single name MAIN.SUMMA.
            // Upper-casing lets keywords and columns be typed in either case.
            size_t end = i;
            while (end < S.size() && (nameChar(S[end]) || S[end] == '.')) ++end;
            std::string word = qx::os::upperLatin(std::string(S.substr(i, end - i)));
            if (word == "AND") Out.push_back({FilterToken::And, word});
            else if (word == "OR") Out.push_back({FilterToken::Or, word});
            else Out.push_back({FilterToken::Name, word});
            i = end;
        } else {
            return false;
        }
    }
    // The parser looks at the current lexeme without a bounds check and relies on this End, which
    // it never steps over.
    Out.push_back({FilterToken::End, {}});
    return true;
}

// expression := term { OR term }; term := factor { AND factor };
// factor := "(" expression ")" | column compare value.
class FilterParser {
public:
    // Both vectors are held by reference and must outlive the parser. Position and parameters are
    // not reset, so one object serves one Parse.
    FilterParser(const std::vector<FilterLexeme>& L, const std::vector<std::string>& Columns)
        : l_(L), columns_(Columns) {}

    bool Parse(TGenOperCondition& Out) {
        std::string text;
        // Everything must be used up: "A = 1 B = 2" stops at B and is refused. Out is written only
        // on success.
        if (!expression(text) || l_[at_].Kind != FilterToken::End) return false;
        // The outer brackets keep an OR inside the filter together when a caller joins the text to
        // other conditions with AND.
        Out.Text = "(" + text + ")";
        Out.Params = std::move(params_);
        return true;
    }

private:
    // OR binds weakest, because term gathers the AND chain first. SQL ranks them the same way, so
    // the text can be rebuilt without extra brackets.
    bool expression(std::string& Out) {
        if (!term(Out)) return false;
        while (l_[at_].Kind == FilterToken::Or) {
            ++at_;
            std::string next;
            if (!term(next)) return false;
            Out += " OR " + next;
        }
        return true;
    }
    bool term(std::string& Out) {
        if (!factor(Out)) return false;
        while (l_[at_].Kind == FilterToken::And) {
            ++at_;
            std::string next;
            if (!factor(next)) return false;
            Out += " AND " + next;
        }
        return true;
    }
    bool factor(std::string& Out) {
        // Limits the recursion by counting the factors open at once, not their total: 31 brackets
        // around a comparison pass, 32 do not. This return leaves the counter raised, which is
        // harmless as a failure ends the whole parse.
        if (++depth_ > 32) return false;
        bool ok = false;
        if (l_[at_].Kind == FilterToken::Open) {
            ++at_;
            std::string inner;
            ok = expression(inner) && l_[at_].Kind == FilterToken::Close;
            if (ok) {
                ++at_;
                Out = "(" + inner + ")";
            }
        } else {
            ok = comparison(Out);
        }
        --depth_;
        return ok;
    }
    bool comparison(std::string& Out) {
        if (l_[at_].Kind != FilterToken::Name) return false;
        std::string column = l_[at_].Text;
        // One leading "MAIN." is dropped and a point that remains is refused, so MAIN.SUMMA
        // becomes SUMMA while T.SUMMA fails. The match is exact, so the column list has to be in
        // upper case.
        if (column.rfind("MAIN.", 0) == 0) column = column.substr(5);
        if (column.empty() || column.find('.') != std::string::npos ||
            std::find(columns_.begin(), columns_.end(), column) == columns_.end())
            return false;
        // Looking two places ahead stays inside the vector: neither a Name nor a Compare can be
        // the last lexeme, which is End.
        if (l_[at_ + 1].Kind != FilterToken::Compare) return false;
        const std::string op = l_[at_ + 1].Text;
        const FilterLexeme& value = l_[at_ + 2];
        if (value.Kind != FilterToken::Number && value.Kind != FilterToken::Date) return false;
        at_ += 3;
        // Numbering by the parameters so far keeps the names unique. A first comparison SUMMA >=
        // 100 gives "Main.SUMMA >= :FLT1" and "FLT1=100".
        const std::string name = "FLT" + std::to_string(params_.size() + 1);
        params_.push_back(name + "=" + value.Text);
        Out = "Main." + column + " " + op + " :" + name;
        return true;
    }

    const std::vector<FilterLexeme>& l_;
    const std::vector<std::string>& columns_;
    std::vector<std::string> params_;
    size_t at_ = 0;
    int depth_ = 0;
};

} // namespace

// This piece carries no leading AND, so it has to come first; the later ones start with AND and
// are appended.
TGenOperCondition GenOperPeriodCondition(TDateTime Dat1, TDateTime Dat2) {
    return {"Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 ",
            {"DAT1=" + FormatDateTime("dd.mm.yyyy", Dat1), "DAT2=" + FormatDateTime("dd.mm.yyyy", Dat2)}};
}

// An empty list adds no restriction, so a caller that means "no documents" must say so itself. A
// document qualifies when either of its sides names one of the objects. The two prefixes differ
// because the parameters of both conditions end up in one list.
void AddGenOperObjects(TGenOperCondition& C, const std::vector<int>& Objects) {
    if (Objects.empty()) return;
    const std::string list = idsText(Objects);
    const TSqlCondition one = SQLWhereFromCommaString(list, "Main.IdType1", "T1_");
    const TSqlCondition two = SQLWhereFromCommaString(list, "Main.IdType2", "T2_");
    C.Text += " AND (" + one.Text + " OR " + two.Text + ") ";
    addCondition(C, one);
    addCondition(C, two);
}

// Objects given directly take precedence: with objects {5} and subjects {2}, the subjects are not
// looked at.
TGenOperCondition GenOperChoiceCondition(const TGenOperChoice& Choice, const TObjectsOfSubjects& ObjectsOfSubjects) {
    TGenOperCondition c = GenOperPeriodCondition(Choice.Dat1, Choice.Dat2);
    std::vector<int> objects = Choice.Objects;
    if (objects.empty() && !Choice.Subjects.empty()) {
        // Without a callback the list stays empty, and the condition then matches no document.
        if (ObjectsOfSubjects) objects = ObjectsOfSubjects(Choice.Subjects);
        // Subjects whose objects are all closed have no document to give:
        // the run must not fall back to every document of the period.
        if (objects.empty()) c.Text += " AND 1 = 0 ";
    }
    AddGenOperObjects(c, objects);
    if (Choice.OnlyChanged) c.Text += " AND Main.BuhState = 0";
    return c;
}

// Returns the ids in ascending order. Records with a null Status are left out too, since the
// comparison with 0 is not true for them.
std::vector<int> GenOperObjectsOfSubjects(const std::vector<int>& Subjects) {
    std::vector<int> out;
    if (Subjects.empty()) return out;
    const TSqlCondition c = SQLWhereFromCommaString(idsText(Subjects), "IdSpr", "Subject");
    const TSelectedRows rows =
        SelectRows(MainConnectionName, "select Id from Type_Oper where Status >= 0 and " + c.Text + " order by Id", c.Params);
    for (size_t i = 0; i < rows.Rows.size(); ++i) out.push_back(int(rows.Rows[i][0].asInt64()));
    return out;
}

std::optional<TGenOperCondition> ParseGenOperFilter(std::string_view Text, const std::vector<std::string>& Columns) {
    std::vector<FilterLexeme> lexemes;
    // Blank text yields End alone and gives nullopt just as a syntax error does, so a caller that
    // allows an empty filter has to test for it first.
    if (!filterLexemes(Text, lexemes) || lexemes.size() < 2) return std::nullopt;
    TGenOperCondition out;
    if (!FilterParser(lexemes, Columns).Parse(out)) return std::nullopt;
    return out;
}

// Supplies names suitable for the filter's column list; blanks left around a name would defeat the
// exact match there.
std::vector<std::string> GenOperMainColumns() {
    std::vector<std::string> out;
    for (const TCatalogueField& f : CatalogueFields(ConnectionByName(MainConnectionName), "MAIN"))
        out.push_back(Trim(f.Name));
    return out;
}
