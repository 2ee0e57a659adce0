/*
 * Turns a condition text into an expression tree once, then evaluates it against values supplied
 * by a callback, as often as needed. Parse runs tokenize, hands the tokens to a recursive-descent
 * Parser, and keeps the resulting Node tree in root_ while the parser records the referenced names
 * in variables_. Evaluate walks that tree with eval, asking the callback for a value whenever it
 * reaches a name. Inside, errors travel as exceptions; Parse and Evaluate catch those derived from
 * std::exception and report the message through Error. Parse has to succeed before Evaluate can
 * yield a result.
 */
#include "exchange/ImportCondition.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

// Tagged value used during evaluation: k says which of n, s and b is meaningful, and the others
// keep their defaults. Null means no value, which differs from zero and from empty text when
// compared.
struct Val {
    enum class K { Null, Num, Text, Bool } k = K::Null;
    double n = 0;
    std::string s;
    bool b = false;
};

Val num(double N) { return {Val::K::Num, N, {}, false}; }
Val boolean(bool B) { return {Val::K::Bool, 0, {}, B}; }

// Succeeds only if the whole string is one finite decimal number. "12abc" and "1.2.3" fail because
// parsing stops before the end, and fixed format rules out exponents such as "1e5". Surrounding
// spaces and a leading plus fail too, while "-5" passes. The isfinite test rejects "inf" and
// "nan", which from_chars accepts.
bool readNumber(const std::string& S, double& Out) {
    if (S.empty()) return false;
    const char* end = S.data() + S.size();
    const auto r = std::from_chars(S.data(), end, Out, std::chars_format::fixed);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(Out);
}

// Null counts as 0 and booleans as 0 or 1, but text that is not entirely a number throws, empty
// text included, instead of silently becoming 0.
double asNum(const Val& V) {
    switch (V.k) {
    case Val::K::Num: return V.n;
    case Val::K::Bool: return V.b ? 1 : 0;
    case Val::K::Text: {
        double d = 0;
        if (readNumber(V.s, d)) return d;
        throw std::runtime_error("значение '" + V.s + "' не является числом");
    }
    case Val::K::Null: return 0;
    }
    return 0;
}

bool asBool(const Val& V) {
    if (V.k == Val::K::Bool) return V.b;
    if (V.k == Val::K::Null) return false;
    // Text takes the numeric route: '0' is false, '2' is true, and 'abc' throws.
    return asNum(V) != 0;
}

struct Token {
    enum class T { End, Num, Text, Name, Op, LParen, RParen } t = T::End;
    std::string s;
};

// Bytes from 0x80 up count as name characters, so UTF-8 names in any script stay in one piece. The
// dot lets a qualified name form a single token.
bool nameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '.' || c >= 0x80; }

std::vector<Token> tokenize(const std::string& S) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < S.size()) {
        const unsigned char c = static_cast<unsigned char>(S[i]);
        // Skips control characters, tabs and line breaks as well as spaces.
        if (c <= ' ') {
            ++i;
        } else if (c == '(' || c == ')') {
            out.push_back({c == '(' ? Token::T::LParen : Token::T::RParen, std::string(1, char(c))});
            ++i;
        } else if (c == '\'' || c == '"') {
            std::string text;
            size_t j = i + 1;
            for (;; ++j) {
                if (j >= S.size()) throw std::runtime_error("не закрыта строка");
                if (S[j] == char(c)) {
                    // A doubled quote stands for one literal quote, so 'it''s' gives it's. The
                    // other kind of quote needs no doubling.
                    if (j + 1 < S.size() && S[j + 1] == char(c)) {
                        text += char(c);
                        ++j;
                        continue;
                    }
                    break;
                }
                text += S[j];
            }
            out.push_back({Token::T::Text, text});
            i = j + 1;
        } else if (std::isdigit(c)) {
            size_t j = i;
            while (j < S.size() && (std::isdigit(static_cast<unsigned char>(S[j])) || S[j] == '.')) ++j;
            out.push_back({Token::T::Num, S.substr(i, j - i)});
            i = j;
        } else if (nameChar(c)) {
            size_t j = i;
            while (j < S.size() && nameChar(static_cast<unsigned char>(S[j]))) ++j;
            out.push_back({Token::T::Name, S.substr(i, j - i)});
            i = j;
        } else {
            // Two-character operators must come before their one-character prefixes; otherwise
            // "<=" would be split into "<" and "=".
            static const char* const ops[] = {"<>", "<=", ">=", "=", "<", ">", "+", "-", "*", "/"};
            bool found = false;
            for (const char* op : ops) {
                const std::string o = op;
                if (S.compare(i, o.size(), o) == 0) {
                    out.push_back({Token::T::Op, o});
                    i += o.size();
                    found = true;
                    break;
                }
            }
            if (!found) throw std::runtime_error(std::string("недопустимый символ '") + char(c) + "'");
        }
    }
    // The closing End token lets the parser peek without bounds checks: it is never consumed, so
    // p_ cannot move past it.
    out.push_back({});
    return out;
}

} // namespace

// Not and Neg use only child a, Bin uses both a and b, and the remaining kinds are leaves. Each
// node owns its children.
struct TImportCondition::Node {
    enum class K { Num, Text, Name, Not, Neg, Bin } k = K::Num;
    double n = 0;
    std::string s;  // text, name or operator
    std::unique_ptr<Node> a, b;
};

namespace {

using NodeP = std::unique_ptr<TImportCondition::Node>;
using NK = TImportCondition::Node::K;

// Bounded recursion: a file cannot make the parser dig deeper than this.
constexpr int kMaxDepth = 200;

// One method per precedence level, loosest first: OR, AND, NOT, comparison, sum, product, unary
// sign, primary. Each parses its operands through the next tighter level. vars_ refers to the
// caller's vector, which must outlive the parser.
class Parser {
public:
    Parser(std::vector<Token> T, std::vector<std::string>& Vars) : t_(std::move(T)), vars_(Vars) {}
    NodeP parse() {
        NodeP n = orExpr(0);
        // Anything left after a complete expression is an error, as in "a b" or "a = b = c".
        if (peek().t != Token::T::End) throw std::runtime_error("лишний текст '" + peek().s + "'");
        return n;
    }

private:
    const Token& peek() const { return t_[p_]; }
    // Keywords are case-sensitive, and only unquoted words match: 'OR' in quotes is a Text token.
    bool word(const char* W) const { return peek().t == Token::T::Name && peek().s == W; }
    bool op(const char* O) const { return peek().t == Token::T::Op && peek().s == O; }
    static NodeP bin(std::string Op, NodeP A, NodeP B) {
        auto n = std::make_unique<TImportCondition::Node>();
        n->k = NK::Bin;
        n->s = std::move(Op);
        n->a = std::move(A);
        n->b = std::move(B);
        return n;
    }
    // One pair of parentheses costs eight levels, from orExpr down to primary and back. With the
    // limit at 200, 24 nested pairs pass; at the 25th, orExpr gets 200 but notExpr gets 202 and
    // throws. A repeated NOT or sign costs one level each.
    void deeper(int D) const {
        if (D > kMaxDepth) throw std::runtime_error("слишком глубокая вложенность");
    }
    NodeP orExpr(int D) {
        deeper(D);
        NodeP a = andExpr(D + 1);
        while (word("OR")) {
            ++p_;
            a = bin("OR", std::move(a), andExpr(D + 1));
        }
        return a;
    }
    NodeP andExpr(int D) {
        NodeP a = notExpr(D + 1);
        while (word("AND")) {
            ++p_;
            a = bin("AND", std::move(a), notExpr(D + 1));
        }
        return a;
    }
    NodeP notExpr(int D) {
        deeper(D);
        if (word("NOT")) {
            ++p_;
            auto n = std::make_unique<TImportCondition::Node>();
            n->k = NK::Not;
            // NOT binds looser than comparison, so NOT a = b means NOT (a = b).
            n->a = notExpr(D + 1);
            return n;
        }
        return compare(D + 1);
    }
    NodeP compare(int D) {
        NodeP a = sum(D + 1);
        // At most one comparison is taken, so comparisons do not chain without parentheses.
        for (const char* o : {"=", "<>", "<=", ">=", "<", ">"})
            if (op(o)) {
                ++p_;
                return bin(o, std::move(a), sum(D + 1));
            }
        return a;
    }
    NodeP sum(int D) {
        NodeP a = product(D + 1);
        while (op("+") || op("-")) {
            const std::string o = peek().s;
            ++p_;
            // Folding into the left operand makes the operators left-associative: 10 - 4 - 3
            // becomes (10 - 4) - 3, which is 3.
            a = bin(o, std::move(a), product(D + 1));
        }
        return a;
    }
    NodeP product(int D) {
        NodeP a = unary(D + 1);
        while (op("*") || op("/")) {
            const std::string o = peek().s;
            ++p_;
            a = bin(o, std::move(a), unary(D + 1));
        }
        return a;
    }
    NodeP unary(int D) {
        deeper(D);
        if (op("-")) {
            ++p_;
            auto n = std::make_unique<TImportCondition::Node>();
            n->k = NK::Neg;
            n->a = unary(D + 1);
            return n;
        }
        if (op("+")) {
            ++p_;
            return unary(D + 1);
        }
        return primary(D + 1);
    }
    NodeP primary(int D) {
        const Token t = peek();
        auto n = std::make_unique<TImportCondition::Node>();
        switch (t.t) {
        case Token::T::LParen: {
            ++p_;
            NodeP inner = orExpr(D + 1);
            if (peek().t != Token::T::RParen) throw std::runtime_error("ожидалась )");
            ++p_;
            return inner;
        }
        case Token::T::Num:
            if (!readNumber(t.s, n->n)) throw std::runtime_error("неверное число " + t.s);
            ++p_;
            return n;
        case Token::T::Text:
            n->k = NK::Text;
            n->s = t.s;
            ++p_;
            return n;
        case Token::T::Name:
            ++p_;
            // Checked before the word itself is examined, so any name directly followed by a
            // parenthesis is refused here.
            if (peek().t == Token::T::LParen) throw std::runtime_error("вызов функции " + t.s);
            if (t.s == "TRUE" || t.s == "FALSE") {
                // TRUE and FALSE become the numbers 1 and 0, because k keeps its default Num. They
                // still match boolean variables, since a mixed comparison goes through asNum.
                n->n = t.s == "TRUE" ? 1 : 0;
                return n;
            }
            if (t.s == "BEGIN" || t.s == "AND" || t.s == "OR" || t.s == "NOT")
                throw std::runtime_error("неожиданное слово " + t.s);
            n->k = NK::Name;
            n->s = t.s;
            // Records each name once, in order of first appearance.
            if (std::find(vars_.begin(), vars_.end(), t.s) == vars_.end()) vars_.push_back(t.s);
            return n;
        default: throw std::runtime_error(t.t == Token::T::End ? "неожиданный конец условия" : "неожиданное '" + t.s + "'");
        }
    }

    std::vector<Token> t_;
    size_t p_ = 0;
    std::vector<std::string>& vars_;
};

Val fromVariant(const Variant& V) {
    if (V.isEmpty()) return {};
    if (const bool* b = V.asBool()) return boolean(*b);
    if (const std::string* s = V.asText()) return {Val::K::Text, 0, *s, false};
    return num(V.asDouble());
}

Val eval(const TImportCondition::Node& N, const std::function<Variant(const std::string&)>& Value) {
    switch (N.k) {
    case NK::Num: return num(N.n);
    case NK::Text: return {Val::K::Text, 0, N.s, false};
    case NK::Name: return fromVariant(Value(N.s));
    case NK::Not: return boolean(!asBool(eval(*N.a, Value)));
    case NK::Neg: return num(-asNum(eval(*N.a, Value)));
    case NK::Bin: break;
    }
    const std::string& o = N.s;
    // AND and OR stop as soon as the left side decides, so names on the right are not looked up
    // and its errors do not arise. With a = 0, "a <> 0 AND 10 / a > 1" is false instead of a
    // division error.
    if (o == "AND") return boolean(asBool(eval(*N.a, Value)) && asBool(eval(*N.b, Value)));
    if (o == "OR") return boolean(asBool(eval(*N.a, Value)) || asBool(eval(*N.b, Value)));
    const Val a = eval(*N.a, Value), b = eval(*N.b, Value);
    // Only two texts are concatenated: '2' + '3' gives '23', but '2' + 3 gives 5.
    if (o == "+" && a.k == Val::K::Text && b.k == Val::K::Text) return {Val::K::Text, 0, a.s + b.s, false};
    if (o == "+") return num(asNum(a) + asNum(b));
    if (o == "-") return num(asNum(a) - asNum(b));
    if (o == "*") return num(asNum(a) * asNum(b));
    if (o == "/") {
        if (asNum(b) == 0) throw std::runtime_error("деление на ноль");
        return num(asNum(a) / asNum(b));
    }
    int c = 0;
    // Null equals only Null, and every ordering test with it is false, even Null <= Null.
    // Arithmetic differs: there Null counts as 0, although Null = 0 is false.
    if (a.k == Val::K::Null || b.k == Val::K::Null) {
        if (o == "=") return boolean(a.k == b.k);
        if (o == "<>") return boolean(a.k != b.k);
        return boolean(false);
    }
    // Two texts compare character by character, so '10' < '9' is true, whereas '10' < 9 compares
    // numbers and is false.
    if (a.k == Val::K::Text && b.k == Val::K::Text) c = a.s.compare(b.s);
    else {
        const double x = asNum(a), y = asNum(b);
        c = x < y ? -1 : x > y ? 1 : 0;
    }
    if (o == "=") return boolean(c == 0);
    if (o == "<>") return boolean(c != 0);
    if (o == "<") return boolean(c < 0);
    if (o == ">") return boolean(c > 0);
    if (o == "<=") return boolean(c <= 0);
    return boolean(c >= 0);
}

} // namespace

// Defined here, where Node is a complete type, since destroying a tree requires its full
// definition.
TImportCondition::TImportCondition() = default;
TImportCondition::~TImportCondition() = default;
TImportCondition::TImportCondition(TImportCondition&&) noexcept = default;
TImportCondition& TImportCondition::operator=(TImportCondition&&) noexcept = default;

// Discards the previous condition first, so a failed parse leaves no tree and no names behind.
// Error is written only on failure.
bool TImportCondition::Parse(const std::string& Text, std::string& Error) {
    variables_.clear();
    root_.reset();
    try {
        Parser p(tokenize(Text), variables_);
        root_ = p.parse();
        return true;
    } catch (const std::exception& e) {
        Error = e.what();
        // The parser may already have added names before it threw.
        variables_.clear();
        return false;
    }
}

// Null is both a possible result, for instance from a lone name without a value, and the failure
// return. Error is not cleared on success, so a caller telling the two apart must pass it in
// empty. Exceptions from Value that derive from std::exception are reported the same way.
Variant TImportCondition::Evaluate(const std::function<Variant(const std::string&)>& Value, std::string& Error) const {
    if (!root_) {
        Error = "условие не разобрано";
        return Variant::null();
    }
    try {
        const Val v = eval(*root_, Value);
        switch (v.k) {
        case Val::K::Bool: return Variant(v.b);
        case Val::K::Num: return Variant(v.n);
        case Val::K::Text: return Variant(v.s);
        case Val::K::Null: return Variant::null();
        }
    } catch (const std::exception& e) {
        Error = e.what();
    }
    return Variant::null();
}
