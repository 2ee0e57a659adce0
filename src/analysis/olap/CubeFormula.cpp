/*
 * Turns the text of a calculated total into a tree of constant nodes and works that tree out for
 * one cell at a time. Parse checks the length and runs a recursive-descent parser, whose levels
 * expr, term and factor make * and / bind tighter than + and -. Evaluate walks the tree with a
 * resolver given by the caller, so nothing here knows about cells, and a missing value passes up
 * to the root. References collects the Ref leaves of the same tree.
 */
#include "analysis/olap/CubeFormula.h"

#include "analysis/olap/CubeTypes.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace qx::olap {

// The kind decides which fields count: number for Number, ref for Ref, left alone for Neg, both
// children for the four operations.
struct CubeFormula::Node {
    enum class Kind { Number, Ref, Neg, Add, Sub, Mul, Div } kind = Kind::Number;
    double number = 0;
    Reference ref;
    std::shared_ptr<const Node> left, right;
};

namespace {

using Node = CubeFormula::Node;
using NodePtr = std::shared_ptr<const Node>;

// A formula nests no deeper than this (brackets and signs), so that a text
// of ten thousand "(" cannot exhaust the stack.
constexpr int kMaxDepth = 200;
// Nor longer than this: a chain of "+" is as deep as it is long when worked out.
constexpr size_t kMaxLength = 10000;

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    NodePtr parse() {
        NodePtr n = expr(0);
        skipBlanks();
        // The whole text has to be used up, so "1 2" is refused at position 3 instead of passing
        // as 1.
        if (pos_ != text_.size()) fail("лишний знак");
        return n;
    }

private:
    [[noreturn]] void fail(const char* what) const {
        // Positions count from 1 and in bytes, so a Cyrillic letter in UTF-8 moves them by two.
        throw CubeError("Ошибка в формуле итога \"" + std::string(text_) + "\": " + what + " в позиции " +
                        std::to_string(pos_ + 1));
    }
    void skipBlanks() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    bool take(char c) {
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    static NodePtr binary(Node::Kind k, NodePtr l, NodePtr r) {
        auto n = std::make_shared<Node>();
        n->kind = k;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }
    // Each new operator takes the tree so far as its left side, which makes 10 - 4 - 3 equal (10 -
    // 4) - 3 = 3. The chain does not raise depth, yet its tree gains one level per operator.
    NodePtr expr(int depth) {
        NodePtr n = term(depth);
        for (;;) {
            if (take('+')) n = binary(Node::Kind::Add, n, term(depth));
            else if (take('-')) n = binary(Node::Kind::Sub, n, term(depth));
            else return n;
        }
    }
    NodePtr term(int depth) {
        NodePtr n = factor(depth);
        for (;;) {
            if (take('*')) n = binary(Node::Kind::Mul, n, factor(depth));
            else if (take('/')) n = binary(Node::Kind::Div, n, factor(depth));
            else return n;
        }
    }
    std::string quoted() {
        // pos_ stands on the opening quote.
        ++pos_;
        // The name runs to the next quote; there is no escape, so a name cannot contain one.
        const size_t end = text_.find('"', pos_);
        if (end == std::string_view::npos) fail("нет закрывающей кавычки");
        std::string s(text_.substr(pos_, end - pos_));
        pos_ = end + 1;
        return s;
    }
    NodePtr factor(int depth) {
        if (depth > kMaxDepth) fail("слишком глубокая вложенность");
        skipBlanks();
        if (pos_ >= text_.size()) fail("формула обрывается");
        const char c = text_[pos_];
        if (c == '(') {
            ++pos_;
            NodePtr n = expr(depth + 1);
            if (!take(')')) fail("нет закрывающей скобки");
            return n;
        }
        if (c == '-' || c == '+') {
            ++pos_;
            // The sign takes a single factor, so -2 * 3 is (-2) * 3. Signs may be repeated, and
            // each one counts towards the depth limit.
            NodePtr inner = factor(depth + 1);
            if (c == '+') return inner;
            auto n = std::make_shared<Node>();
            n->kind = Node::Kind::Neg;
            n->left = std::move(inner);
            return n;
        }
        if (c == '"') {
            auto n = std::make_shared<Node>();
            n->kind = Node::Kind::Ref;
            n->ref.Total = quoted();
            // Blanks may stand on both sides of the dot. When no dot follows, the position goes
            // back to just after the name.
            const size_t save = pos_;
            skipBlanks();
            if (pos_ < text_.size() && text_[pos_] == '.') {
                ++pos_;
                skipBlanks();
                if (pos_ >= text_.size() || text_[pos_] != '"') fail("после точки ожидается имя функции");
                n->ref.Function = quoted();
            } else {
                pos_ = save;
            }
            return n;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == ',') {
            const size_t start = pos_;
            while (pos_ < text_.size() &&
                   (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.' || text_[pos_] == ','))
                ++pos_;
            std::string digits(text_.substr(start, pos_ - start));
            // A comma serves as a decimal point, so "1,5" is read as 1.5. In "1.2.3" strtod stops
            // after 1.2, and the check of end refuses the text.
            for (char& d : digits)
                if (d == ',') d = '.';
            char* end = nullptr;
            const double v = std::strtod(digits.c_str(), &end);
            if (end != digits.c_str() + digits.size()) fail("неверное число");
            auto n = std::make_shared<Node>();
            n->number = v;
            return n;
        }
        fail("неизвестный знак");
    }

    std::string_view text_;
    size_t pos_ = 0;
};

std::optional<double> eval(const Node& n, const CubeFormula::Resolver& resolve) {
    switch (n.kind) {
    case Node::Kind::Number:
        return n.number;
    case Node::Kind::Ref:
        return resolve ? resolve(n.ref) : std::nullopt;
    case Node::Kind::Neg: {
        const auto v = eval(*n.left, resolve);
        if (!v) return std::nullopt;
        return -*v;
    }
    default:
        break;
    }
    const auto a = eval(*n.left, resolve);
    const auto b = eval(*n.right, resolve);
    if (!a || !b) return std::nullopt;
    switch (n.kind) {
    case Node::Kind::Add:
        return *a + *b;
    case Node::Kind::Sub:
        return *a - *b;
    case Node::Kind::Mul:
        return *a * *b;
    default:
        // The test comes before the division, so 0 / 0 and 5 / 0 both give no value.
        if (*b == 0) return std::nullopt;
        return *a / *b;
    }
}

void collect(const Node& n, std::vector<CubeFormula::Reference>& out) {
    if (n.kind == Node::Kind::Ref) out.push_back(n.ref);
    if (n.left) collect(*n.left, out);
    if (n.right) collect(*n.right, out);
}

} // namespace

CubeFormula CubeFormula::Parse(std::string_view text) {
    if (text.size() > kMaxLength) throw CubeError("Формула итога длиннее " + std::to_string(kMaxLength) + " знаков");
    CubeFormula f;
    f.root_ = Parser(text).parse();
    return f;
}

std::optional<double> CubeFormula::Evaluate(const Resolver& resolve) const {
    if (!root_) return std::nullopt;
    const auto v = eval(*root_, resolve);
    // Large operands can still overflow to infinity; such a result counts as no value too.
    if (v && !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::vector<CubeFormula::Reference> CubeFormula::References() const {
    std::vector<Reference> out;
    if (root_) collect(*root_, out);
    return out;
}

} // namespace qx::olap
