/*
 * Turns filter text into a tree of nodes and evaluates that tree against one row at a time. Parser
 * builds the tree, bind() then writes the column index of each named field into it, and matches()
 * walks it with eval(). The order matters: eval() indexes the row by those numbers, which are -1
 * until bind() has run. Null stands for "unknown" all the way up, and a row matches only when the
 * whole expression is true, so false and unknown both reject it. The function at the end goes the
 * other way and writes filter text for a fragment search.
 */
#include "platform/db/FilterExpression.h"

#include "platform/value/FieldText.h"
#include "platform/db/TextFold.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace qx::db {

// The operators from Add to Concat also serve as entries of Node::ops, where they tell how an
// Arith node joins its operands.
enum class Op {
    Literal, Field, Not, Neg, And, Or, Eq, Ne, Lt, Gt, Le, Ge, Like, NotLike, In, NotIn, IsNull,
    IsNotNull, Add, Sub, Mul, Div, Concat, Arith, Func
};

// A run of AND, of OR, or of arithmetic on one level ("a + b - c || d") is
// one node with all its operands, evaluated in a loop: a filter generated
// with thousands of conditions does not nest thousands deep.
struct FilterExpression::Node {
    Op op = Op::Literal;
    Value value;             // literal
    std::string name;        // field or function name (upper case for functions)
    // Column position in the row, filled in by bindNode(); -1 means not bound yet.
    int fieldIndex = -1;
    bool partial = false;    // '=' against a literal ending in '*'
    std::vector<std::unique_ptr<Node>> args;
    // One entry shorter than args: "a + b - c" has the args a, b, c and the ops Add, Sub.
    std::vector<Op> ops;     // Arith: the operator before args[k + 1]
};

namespace {

using Node = FilterExpression::Node;

// Brackets, NOT and signs may nest this deep; past it the text is refused
// rather than risking the stack.
constexpr int kMaxNesting = 100;

// Raises a DataSetError, which matchesRow() lets through unchanged. Being noreturn, it lets
// callers such as filterNumberOf() go on without a return of their own.
[[noreturn]] void evalError(const std::string& what) {
    throw DataSetError("Ошибка в выражении фильтра: " + what);
}

// pos is the zero-based byte offset of the token's first character and serves error messages only.
// The text of a String token is already without its quotes, that of a bracketed name without its
// brackets.
struct Token {
    enum Kind { End, Ident, String, Number, Sym } kind = End;
    std::string text;
    size_t pos = 0;
};

// Bytes from 0x80 up count as letters, so UTF-8 names work without being decoded.
bool identStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
// The dot belongs to a name, so "T.Name" is one token and is looked up whole.
bool identChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '.' || c >= 0x80; }

// Recursive descent with one token of lookahead in tok_. A parse method starts with tok_ on its
// first token and leaves it on the first one it did not use. The call chain sets the precedence,
// loosest first: OR, AND, NOT, comparison, additive, multiplicative, sign, single value. The text
// is held as a view and must outlive the parser.
class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) { advance(); }

    std::unique_ptr<Node> parseAll() {
        auto n = parseOr();
        // Without this check "a = 1 b = 2" would quietly be taken as "a = 1".
        if (tok_.kind != Token::End) fail("лишний текст");
        return n;
    }

private:
    // The reported position counts bytes from 1, so a two-byte letter before the error moves it by
    // two.
    [[noreturn]] void fail(const std::string& what) const {
        throw DataSetError("Ошибка в выражении фильтра (позиция " + std::to_string(tok_.pos + 1) + "): " + what +
                           ": " + std::string(s_));
    }

    void advance() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
        // The token is reset and its position set before scanning, so an unclosed string is
        // reported at its opening quote. At the end of the text the fresh token stays as End.
        tok_ = Token{};
        tok_.pos = i_;
        if (i_ >= s_.size()) return;
        char c = s_[i_];
        if (c == '\'' || c == '"') {
            tok_.kind = Token::String;
            ++i_;
            for (;;) {
                if (i_ >= s_.size()) fail("незакрытая строка");
                // The quote that opened the string decides: inside it a doubled one stands for
                // itself ('it''s' gives it's), while the other kind of quote is an ordinary
                // character.
                if (s_[i_] == c) {
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == c) { tok_.text += c; i_ += 2; continue; }
                    ++i_;
                    break;
                }
                tok_.text += s_[i_++];
            }
            return;
        }
        // Everything up to the next ']' is the name as written, so names with blanks or operator
        // characters can be used.
        if (c == '[') {
            size_t e = s_.find(']', i_);
            if (e == std::string_view::npos) fail("незакрытая скобка [");
            tok_.kind = Token::Ident;
            tok_.text = std::string(s_.substr(i_ + 1, e - i_ - 1));
            i_ = e + 1;
            return;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + 1])))) {
            tok_.kind = Token::Number;
            // Digits and dots are only collected here; parsePrimary() decides whether they form a
            // number. A sign is a separate token, handled by parseUnary().
            while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.'))
                tok_.text += s_[i_++];
            return;
        }
        if (identStart(static_cast<unsigned char>(c))) {
            tok_.kind = Token::Ident;
            while (i_ < s_.size() && identChar(static_cast<unsigned char>(s_[i_]))) tok_.text += s_[i_++];
            return;
        }
        tok_.kind = Token::Sym;
        // Tried before the single characters, otherwise "<=" would be read as "<" followed by "=".
        static const char* two[] = {"<>", "<=", ">=", "!=", "||"};
        for (const char* t : two)
            if (s_.substr(i_, 2) == t) { tok_.text = t; i_ += 2; return; }
        if (std::string_view("=<>()+-*/,").find(c) == std::string_view::npos) fail("неизвестный символ");
        tok_.text = std::string(1, c);
        ++i_;
    }

    // Keywords match in either case. A quoted 'and' is a String token and so never acts as an
    // operator.
    bool isWord(const char* w) const { return tok_.kind == Token::Ident && equalsNoCase(tok_.text, w); }
    bool isSym(const char* s) const { return tok_.kind == Token::Sym && tok_.text == s; }
    void expectSym(const char* s) {
        if (!isSym(s)) fail(std::string("ожидается ") + s);
        advance();
    }

    // Operands are added in order and empty pointers are skipped, so one helper builds leaves,
    // unary and binary nodes.
    static std::unique_ptr<Node> make(Op op, std::unique_ptr<Node> a = nullptr, std::unique_ptr<Node> b = nullptr) {
        auto n = std::make_unique<Node>();
        n->op = op;
        if (a) n->args.push_back(std::move(a));
        if (b) n->args.push_back(std::move(b));
        return n;
    }

    std::unique_ptr<Node> parseOr() {
        // Brackets and function arguments come back through parseOr(), so counting here bounds
        // their recursion. The outermost expression takes one level itself.
        Nested level(*this);
        auto l = parseAnd();
        // A single operand is returned without a wrapper; "a OR b OR c" becomes one Or node with
        // three args.
        if (!isWord("OR")) return l;
        auto n = make(Op::Or, std::move(l));
        while (isWord("OR")) { advance(); n->args.push_back(parseAnd()); }
        return n;
    }
    std::unique_ptr<Node> parseAnd() {
        auto l = parseNot();
        if (!isWord("AND")) return l;
        auto n = make(Op::And, std::move(l));
        while (isWord("AND")) { advance(); n->args.push_back(parseNot()); }
        return n;
    }
    // NOT binds looser than a comparison and tighter than AND: "NOT a = 1 AND b = 2" means (NOT (a
    // = 1)) AND (b = 2).
    std::unique_ptr<Node> parseNot() {
        if (isWord("NOT")) {
            Nested level(*this);
            advance();
            return make(Op::Not, parseNot());
        }
        return parseCompare();
    }
    // Takes at most one comparison. In "a = b = c" the second "=" is left over, and parseAll()
    // refuses it.
    std::unique_ptr<Node> parseCompare() {
        auto l = parseAdd();
        static const std::pair<const char*, Op> ops[] = {{"=", Op::Eq}, {"<>", Op::Ne}, {"!=", Op::Ne},
                                                         {"<", Op::Lt}, {">", Op::Gt}, {"<=", Op::Le},
                                                         {">=", Op::Ge}};
        for (auto& [s, op] : ops)
            if (isSym(s)) {
                advance();
                auto n = make(op, std::move(l), parseAdd());
                // Only a string literal on the right can ask for a partial match. A '*' at the end
                // of a field's value is compared like any other character.
                if (op == Op::Eq && n->args[1]->op == Op::Literal && n->args[1]->value.is<std::string>()) {
                    const std::string& t = n->args[1]->value.get<std::string>();
                    n->partial = !t.empty() && t.back() == '*';
                }
                return n;
            }
        // A NOT after the operand belongs to LIKE or IN ("a NOT IN (1, 2)"); NOT in front of a
        // condition was already taken by parseNot().
        bool negated = false;
        if (isWord("NOT")) { advance(); negated = true; if (!isWord("LIKE") && !isWord("IN")) fail("ожидается LIKE или IN"); }
        if (isWord("LIKE")) { advance(); return make(negated ? Op::NotLike : Op::Like, std::move(l), parseAdd()); }
        if (isWord("IN")) {
            advance();
            expectSym("(");
            // args[0] is the tested value and the rest is the list. An empty list is refused,
            // since parseAdd() finds no value before ")".
            auto n = make(negated ? Op::NotIn : Op::In, std::move(l));
            for (;;) {
                n->args.push_back(parseAdd());
                if (isSym(",")) { advance(); continue; }
                expectSym(")");
                break;
            }
            return n;
        }
        // The way to test for null: "a = NULL" evaluates to unknown and matches no row.
        if (isWord("IS")) {
            advance();
            bool no = false;
            if (isWord("NOT")) { advance(); no = true; }
            if (!isWord("NULL")) fail("ожидается NULL");
            advance();
            return make(no ? Op::IsNotNull : Op::IsNull, std::move(l));
        }
        return l;
    }
    // Operands joined left to right by the operators of one precedence level.
    template <class Operand>
    std::unique_ptr<Node> parseChain(std::initializer_list<std::pair<const char*, Op>> ops, Operand operand) {
        auto l = operand();
        std::unique_ptr<Node> chain;
        for (;;) {
            // The pointer refers to an element of the caller's initializer list, which lives until
            // the parseChain() call is over.
            const std::pair<const char*, Op>* hit = nullptr;
            for (auto& o : ops)
                if (isSym(o.first)) hit = &o;
            if (!hit) return chain ? std::move(chain) : std::move(l);
            advance();
            // The node is created only when a second operand turns up; a lone operand passes
            // through unchanged.
            if (!chain) chain = make(Op::Arith, std::move(l));
            // Operator and operand are added in step, so ops[k - 1] always stands before args[k],
            // as eval() expects.
            chain->ops.push_back(hit->second);
            chain->args.push_back(operand());
        }
    }
    // "||" shares the level of "+" and "-", so "a + b || c" appends c to the sum.
    std::unique_ptr<Node> parseAdd() {
        return parseChain({{"+", Op::Add}, {"-", Op::Sub}, {"||", Op::Concat}}, [this] { return parseMul(); });
    }
    std::unique_ptr<Node> parseMul() {
        return parseChain({{"*", Op::Mul}, {"/", Op::Div}}, [this] { return parseUnary(); });
    }
    std::unique_ptr<Node> parseUnary() {
        if (isSym("-") || isSym("+")) {
            // Signs recurse without passing parseOr(), so a long run of them has to be counted
            // here.
            Nested level(*this);
            // Has to be read before advance() replaces the token.
            const bool minus = isSym("-");
            advance();
            auto operand = parseUnary();
            return minus ? make(Op::Neg, std::move(operand)) : std::move(operand);
        }
        return parsePrimary();
    }
    std::unique_ptr<Node> parsePrimary() {
        if (isSym("(")) {
            advance();
            // Brackets leave no node behind; they only shape the tree.
            auto n = parseOr();
            expectSym(")");
            return n;
        }
        if (tok_.kind == Token::String) {
            auto n = make(Op::Literal);
            n->value = Value(tok_.text);
            advance();
            return n;
        }
        if (tok_.kind == Token::Number) {
            auto n = make(Op::Literal);
            // Without a dot the literal is an int64_t and stays exact; with one it is a double, so
            // comparing money with 12.5 runs in double.
            if (tok_.text.find('.') == std::string::npos) {
                auto v = parseInteger(tok_.text);
                if (!v) fail("неверное число");
                n->value = Value(static_cast<long long>(*v));
            } else {
                auto v = parseFloat(tok_.text);
                if (!v) fail("неверное число");
                n->value = Value(*v);
            }
            advance();
            return n;
        }
        if (tok_.kind == Token::Ident) {
            // Copied because advance() overwrites tok_, and the next token decides between a
            // function call and a name.
            std::string word = tok_.text;
            advance();
            if (isSym("(")) {
                auto n = make(Op::Func);
                n->name = upperText(word);
                static const char* known[] = {"UPPER", "LOWER", "TRIM", "SUBSTRING", "LEN", "POS"};
                bool ok = false;
                for (const char* k : known) ok = ok || n->name == k;
                // Only the name is checked while parsing. The number of arguments is left to
                // eval(), where a call with none gives null.
                if (!ok) fail("неизвестная функция " + word);
                advance();
                if (!isSym(")"))
                    for (;;) {
                        n->args.push_back(parseOr());
                        if (isSym(",")) { advance(); continue; }
                        break;
                    }
                expectSym(")");
                return n;
            }
            // The literal keeps its default Value, which is null.
            if (equalsNoCase(word, "NULL")) return make(Op::Literal);
            if (equalsNoCase(word, "TRUE") || equalsNoCase(word, "FALSE")) {
                auto n = make(Op::Literal);
                n->value = Value(equalsNoCase(word, "TRUE"));
                return n;
            }
            // The name is not checked here; bindNode() looks it up in the dataset.
            auto n = make(Op::Field);
            n->name = word;
            return n;
        }
        fail("ожидается значение");
    }

    // Counts one level of nesting while it lives.
    struct Nested {
        // When the limit is passed, the constructor throws and the destructor does not run. The
        // count then stays one too high, which does not matter as the exception ends the parse.
        explicit Nested(Parser& p) : p_(p) {
            if (++p_.depth_ > kMaxNesting)
                p_.fail("выражение вложено глубже " + std::to_string(kMaxNesting) + " уровней");
        }
        ~Nested() { --p_.depth_; }
        Parser& p_;
    };

    std::string_view s_;
    size_t i_ = 0;
    Token tok_;
    int depth_ = 0;
};

bool isDateValue(const Value& v) { return v.isDate(); }
// A boolean counts as a number, with true as 1.
bool isNumberValue(const Value& v) {
    return v.is<int64_t>() || v.is<double>() || v.is<Currency>() || v.is<bool>();
}
bool isExact(const Value& v) { return v.is<int64_t>() || v.is<Currency>() || v.is<bool>(); }

// The value in ten-thousandths; wide enough that no integer overflows.
__int128 exact4(const Value& v) {
    // Expects a value that passed isExact(); whatever is neither Currency nor bool is read as
    // int64_t. The integer 3 gives 30000, as does the amount 3.
    if (v.is<Currency>()) return v.get<Currency>().raw();
    if (v.is<bool>()) return v.get<bool>() ? 10000 : 0;
    return static_cast<__int128>(v.get<int64_t>()) * 10000;
}

// Raises an error where a plain cast would wrap to a wrong number.
int64_t fitting(__int128 v) {
    if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min())
        evalError("переполнение при вычислении");
    return static_cast<int64_t>(v);
}

// Callers sort out nulls first. Text has to be a number here, otherwise the filter fails with an
// error; a date gives its day count.
double filterNumberOf(const Value& v) {
    if (v.is<Currency>()) return v.get<Currency>().toDouble();
    if (isDateValue(v)) return v.asDateTime().Value;
    if (v.is<std::string>()) {
        auto d = parseFloat(v.get<std::string>());
        if (!d) evalError("'" + v.get<std::string>() + "' не является числом");
        return *d;
    }
    if (v.is<Blob>()) evalError("двоичные данные не являются числом");
    return v.asNumber();
}

// Numbers and dates get the default text of their type, so text functions and LIKE work on them
// too.
std::string textOf(const Value& v) {
    if (v.is<Blob>()) return v.get<Blob>().bytes;
    if (v.is<std::string>()) return v.get<std::string>();
    return valueText(v);
}

// <0, 0, >0; nullopt when the values do not compare (a null).
std::optional<int> compareValues(const Value& a, const Value& b, bool noCase) {
    if (a.isNull() || b.isNull()) return std::nullopt;
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // Dates come first so that a text on the other side is read as a date, and a number as a day
    // count. If the text is no date, both sides are compared as text at the end.
    if (isDateValue(a) || isDateValue(b)) {
        auto asDate = [](const Value& v) -> std::optional<double> {
            if (isDateValue(v)) return v.asDateTime().Value;
            if (v.is<std::string>()) {
                auto dt = parseDateTime(v.get<std::string>());
                if (!dt) return std::nullopt;
                return dt->Value;
            }
            return filterNumberOf(v);
        };
        auto x = asDate(a), y = asDate(b);
        if (x && y) return cmp(*x, *y);
    } else if (isNumberValue(a) && isNumberValue(b)) {
        // Integers, money and booleans compare in ten-thousandths, so large integers are not
        // rounded to double: 12 against 12.5 is 120000 against 125000.
        if (isExact(a) && isExact(b)) return cmp(exact4(a), exact4(b));
        return cmp(filterNumberOf(a), filterNumberOf(b));
    } else if (isNumberValue(a) != isNumberValue(b)) {
        // A number against a text: compare as numbers when the text is one.
        const Value& t = isNumberValue(a) ? b : a;
        // The number 5 is below the text '10' here, while as text "5" would come after "10".
        if (t.is<std::string>()) {
            if (auto d = parseFloat(t.get<std::string>())) {
                double x = isNumberValue(a) ? filterNumberOf(a) : *d;
                double y = isNumberValue(b) ? filterNumberOf(b) : *d;
                return cmp(x, y);
            }
        }
    }
    // Reached by two texts, by blobs and by pairs that could not be read as one kind. Two texts
    // are never taken as numbers, so '10' sorts before '9'.
    std::string x = textOf(a), y = textOf(b);
    if (noCase) return cmp(upperText(x), upperText(y));
    return cmp(x, y);
}

// Null stays unknown, a number is true unless zero, and a text is true unless empty, so the text
// '0' is true.
std::optional<bool> truth(const Value& v) {
    if (v.isNull()) return std::nullopt;
    if (v.is<bool>()) return v.get<bool>();
    if (isNumberValue(v)) return filterNumberOf(v) != 0;
    return !textOf(v).empty();
}

Value arithmetic(Op op, const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return Value::null();
    // One text operand turns "+" into joining: '1' + 2 gives '12'. "-" has no such rule and
    // converts the text instead: '5' - 2 gives 3.
    if (op == Op::Concat || (op == Op::Add && (a.is<std::string>() || b.is<std::string>())))
        return Value(textOf(a) + textOf(b));
    // Only a date on the left with a number on the right gives a date. A date minus a date goes on
    // to the double calculation below and gives the days between them.
    if ((op == Op::Add || op == Op::Sub) && isDateValue(a) && isNumberValue(b)) {
        double d = filterNumberOf(a) + (op == Op::Add ? filterNumberOf(b) : -filterNumberOf(b));
        try {
            return Value(dateTimeFromDouble(d));
        } catch (const std::exception&) {
            evalError("дата вне допустимого диапазона");
        }
    }
    if (isExact(a) && isExact(b) && op != Op::Div) {
        if (a.is<int64_t>() && b.is<int64_t>()) {
            int64_t x = a.get<int64_t>(), y = b.get<int64_t>(), r = 0;
            bool over = op == Op::Add   ? __builtin_add_overflow(x, y, &r)
                        : op == Op::Sub ? __builtin_sub_overflow(x, y, &r)
                                        : __builtin_mul_overflow(x, y, &r);
            if (over) evalError("переполнение при вычислении");
            return Value(static_cast<long long>(r));
        }
        // Sums keep the scale: 1.5 + 2 is 15000 + 20000 = 35000, which is 3.5. A product would
        // carry the factor 10,000 twice, so multiplication with money goes on in double.
        if (op != Op::Mul) {
            __int128 x = exact4(a), y = exact4(b);
            return Value(Currency::fromRaw(fitting(op == Op::Add ? x + y : x - y)));
        }
    }
    double x = filterNumberOf(a), y = filterNumberOf(b);
    switch (op) {
        case Op::Add: return Value(x + y);
        case Op::Sub: return Value(x - y);
        case Op::Mul: return Value(x * y);
        // Division always works in double, so 7 / 2 is 3.5. Dividing by zero gives null, not an
        // error that would stop the filter.
        default: return y == 0 ? Value::null() : Value(x / y);
    }
}

// Characters (not bytes) of UTF-8 text.
std::vector<std::string> chars(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        // Starts at one byte and adds the continuation bytes (10xxxxxx) that follow. A stray
        // continuation byte at the start still counts as one character, so the loop always moves
        // on.
        size_t n = 1;
        while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

template <class Row>
Value eval(const Node& n, const Row& row, const FilterOptions& opt) {
    // Returns the node's value, with null for unknown. Being a template on the row type, it serves
    // both matches() overloads.
    switch (n.op) {
        case Op::Literal: return n.value;
        // Needs a bound tree and a row laid out in the column order of the dataset passed to
        // bind().
        case Op::Field: return row[static_cast<size_t>(n.fieldIndex)];
        case Op::Not: {
            auto t = truth(eval(*n.args[0], row, opt));
            // NOT of unknown stays unknown, so negating a condition does not bring in the rows
            // where it met a null.
            return t ? Value(!*t) : Value::null();
        }
        case Op::Neg: {
            Value v = eval(*n.args[0], row, opt);
            if (v.isNull()) return v;
            // Negated in 128 bits because the lowest int64_t has no positive counterpart;
            // fitting() reports that case.
            if (v.is<int64_t>()) return Value(static_cast<long long>(fitting(-static_cast<__int128>(v.get<int64_t>()))));
            if (v.is<Currency>()) return Value(Currency::fromRaw(fitting(-exact4(v))));
            return Value(-filterNumberOf(v));
        }
        case Op::And: case Op::Or: {
            // SQL's three values: one operand decides (false for AND, true
            // for OR); otherwise an unknown operand leaves the whole unknown.
            const bool decisive = n.op == Op::Or;
            bool unknown = false;
            // Operands run left to right and stop at the first deciding one, so an error in a
            // later operand is not raised then. Null AND false is false, while null AND true is
            // null.
            for (auto& arg : n.args) {
                auto t = truth(eval(*arg, row, opt));
                if (!t) unknown = true;
                else if (*t == decisive) return Value(decisive);
            }
            return unknown ? Value::null() : Value(!decisive);
        }
        case Op::Arith: {
            Value v = eval(*n.args[0], row, opt);
            // Folds from the left: 10 - 3 - 2 is 7, then 5.
            for (size_t k = 1; k < n.args.size(); ++k) v = arithmetic(n.ops[k - 1], v, eval(*n.args[k], row, opt));
            return v;
        }
        case Op::Eq: case Op::Ne: case Op::Lt: case Op::Gt: case Op::Le: case Op::Ge: {
            Value a = eval(*n.args[0], row, opt), b = eval(*n.args[1], row, opt);
            // Only "=" has the partial form; "<>" compares the whole text including the '*'. With
            // noPartialCompare set, "=" does so as well.
            if (n.op == Op::Eq && n.partial && !opt.noPartialCompare) {
                if (a.isNull()) return Value::null();
                // The parser sets partial only for a non-empty string literal, so both this get
                // and the pop_back() below have what they need.
                std::string prefix = b.get<std::string>();
                prefix.pop_back();
                std::string t = textOf(a);
                if (opt.caseInsensitive) { prefix = upperText(prefix); t = upperText(t); }
                // A text shorter than the prefix does not match. For the literal '*' the prefix is
                // empty and every non-null value matches.
                return Value(t.compare(0, prefix.size(), prefix) == 0);
            }
            auto c = compareValues(a, b, opt.caseInsensitive);
            if (!c) return Value::null();
            switch (n.op) {
                case Op::Eq: return Value(*c == 0);
                case Op::Ne: return Value(*c != 0);
                case Op::Lt: return Value(*c < 0);
                case Op::Gt: return Value(*c > 0);
                case Op::Le: return Value(*c <= 0);
                default: return Value(*c >= 0);
            }
        }
        case Op::Like: case Op::NotLike: {
            Value a = eval(*n.args[0], row, opt), b = eval(*n.args[1], row, opt);
            // A null on either side is unknown for NOT LIKE too, so such rows match neither form.
            if (a.isNull() || b.isNull()) return Value::null();
            std::string t = textOf(a), p = textOf(b);
            if (opt.caseInsensitive) { t = upperText(t); p = upperText(p); }
            bool m = likeMatch(t, p);
            return Value(n.op == Op::Like ? m : !m);
        }
        case Op::In: case Op::NotIn: {
            Value a = eval(*n.args[0], row, opt);
            if (a.isNull()) return Value::null();
            bool unknown = false;
            for (size_t k = 1; k < n.args.size(); ++k) {
                auto c = compareValues(a, eval(*n.args[k], row, opt), opt.caseInsensitive);
                if (!c) unknown = true;
                else if (*c == 0) return Value(n.op == Op::In);
            }
            // A null in the list matters only when nothing matched: 3 IN (1, NULL) and 3 NOT IN
            // (1, NULL) are both unknown, while 1 IN (1, NULL) is true.
            return unknown ? Value::null() : Value(n.op != Op::In);
        }
        // These two always answer true or false, never unknown.
        case Op::IsNull: return Value(eval(*n.args[0], row, opt).isNull());
        case Op::IsNotNull: return Value(!eval(*n.args[0], row, opt).isNull());
        case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::Concat:
            return arithmetic(n.op, eval(*n.args[0], row, opt), eval(*n.args[1], row, opt));
        case Op::Func: {
            std::vector<Value> a;
            for (auto& x : n.args) a.push_back(eval(*x, row, opt));
            // A null first argument makes the result of every function null; the later arguments
            // have their own rules below.
            if (a.empty() || a[0].isNull()) return Value::null();
            std::string s = textOf(a[0]);
            if (n.name == "POS") {
                // POS(part, s): the 1-based character position of part in s, 0 when absent.
                if (a.size() < 2 || a[1].isNull()) return Value::null();
                std::string in = textOf(a[1]);
                if (opt.caseInsensitive) { s = upperText(s); in = upperText(in); }
                const size_t at = in.find(s);
                if (at == std::string::npos) return Value(0LL);
                // find() gives a byte offset, so the characters before it are counted: 'в' in
                // 'Привет' is at byte 6, after three letters, which gives position 4.
                return Value(static_cast<long long>(chars(in.substr(0, at)).size() + 1));
            }
            if (n.name == "UPPER") return Value(upperText(s));
            if (n.name == "LOWER") return Value(lowerText(s));
            if (n.name == "TRIM") {
                // Trims blanks only, not tabs or line breaks; a text of nothing but blanks becomes
                // empty.
                size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
                return Value(b == std::string::npos ? std::string() : s.substr(b, e - b + 1));
            }
            auto cs = chars(s);
            if (n.name == "LEN") return Value(static_cast<long long>(cs.size()));
            // SUBSTRING(s, from[, count]), from 1-based
            // Positions beyond any text are cut to a range where from + count cannot overflow.
            auto position = [](const Value& v) {
                // Rounds to the nearest whole position, so 2.5 counts as 3. NaN is replaced first,
                // since neither clamp nor the cast could deal with it.
                const double d = filterNumberOf(v);
                return static_cast<int64_t>(std::clamp(std::isnan(d) ? 0.0 : std::round(d), -1e12, 1e12));
            };
            // A missing or null start means 1, a missing or null count means up to the end.
            int64_t from = a.size() > 1 && !a[1].isNull() ? position(a[1]) : 1;
            int64_t count = a.size() > 2 && !a[2].isNull() ? position(a[2]) : static_cast<int64_t>(cs.size());
            std::string r;
            // SUBSTRING('abcdef', 2, 3) runs k from 1 to 3 and gives 'bcd'. Positions before the
            // text use up the count: a start of 0 with count 3 gives 'ab'. A negative count gives
            // an empty text.
            for (int64_t k = std::max<int64_t>(from, 1) - 1; k < static_cast<int64_t>(cs.size()) && k < from - 1 + count; ++k)
                r += cs[static_cast<size_t>(k)];
            return Value(r);
        }
    }
    return Value::null();
}

// Visits the whole tree and overwrites earlier indexes, so a tree can be bound again. If a name is
// unknown it throws, and the fields visited before that keep their new indexes.
void bindNode(Node& n, const DataSet& ds) {
    if (n.op == Op::Field) {
        n.fieldIndex = ds.fieldIndex(n.name);
        if (n.fieldIndex < 0) throw DataSetError("Поле '" + n.name + "' не найдено (фильтр)");
    }
    for (auto& a : n.args) bindNode(*a, ds);
}

} // namespace

// Defined here, where Node is a complete type, as deleting the tree needs.
FilterExpression::~FilterExpression() = default;

std::shared_ptr<FilterExpression> FilterExpression::parse(std::string_view text) {
    std::shared_ptr<FilterExpression> e(new FilterExpression());
    // The nodes keep copies of names and literals, so the text need not outlive this call. The
    // result still has to be bound before use.
    e->root_ = Parser(text).parseAll();
    return e;
}

// The indexes fit this dataset's column order only. Bind again when the fields change or the
// expression moves to another dataset.
void FilterExpression::bind(const DataSet& dataSet) { bindNode(*root_, dataSet); }

template <class Row>
bool FilterExpression::matchesRow(const Row& row, const FilterOptions& options) const {
    try {
        auto t = truth(eval(*root_, row, options));
        // Unknown counts as no match.
        return t && *t;
    } catch (const DataSetError&) {
        // These already carry a full message; the handler below would put the filter prefix in
        // front a second time.
        throw;
    } catch (const std::exception& e) {
        // A conversion of a value the expression did not expect.
        evalError(e.what());
    }
}

bool FilterExpression::matches(const std::vector<Value>& row, const FilterOptions& options) const {
    return matchesRow(row, options);
}

bool FilterExpression::matches(const RowView& row, const FilterOptions& options) const {
    return matchesRow(row, options);
}

// Builds one Pos() test per field. For the fields Name and City, the text O'B and Anywhere false
// it gives: Pos('O''B', Name) = 1 or Pos('O''B', City) = 1. An empty text or an empty field list
// gives an empty expression.
std::string FragmentFilterExpression(const std::vector<std::string>& Fields, std::string_view Text, bool Anywhere) {
    if (Text.empty()) return {};
    // The text is only ever a quoted literal: a quote is doubled, and "%",
    // "_" and "*" mean themselves since neither LIKE nor "=" (whose literal
    // may end in a partial-compare "*") is used.
    std::string literal = "'";
    for (char c : Text) {
        if (c == '\'') literal += '\'';
        literal += c;
    }
    literal += '\'';
    std::string expression;
    for (const std::string& field : Fields) {
        // Names go into the expression without brackets, so a blank or an operator character in
        // one would be parsed as filter syntax.
        const bool plain = !field.empty() && std::all_of(field.begin(), field.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '_';
        });
        if (!plain) throw DataSetError("Недопустимое имя поля в фильтре: " + field);
        if (!expression.empty()) expression += " or ";
        // "> 0" accepts the fragment at any position, "= 1" only at the start of the value. A null
        // field makes its test unknown, and another field can still match.
        expression += "Pos(" + literal + ", " + field + (Anywhere ? ") > 0" : ") = 1");
    }
    return expression;
}

} // namespace qx::db
