#include "core/script/Parser.h"

#include <iterator>
#include <optional>

#include "core/script/Lexer.h"

namespace qx::script {

using namespace ast;

bool syntaxFromName(std::string_view name, Syntax& out) {
    std::string u = foldName(name);
    if (u.empty() || u == "PASCALSCRIPT") out = Syntax::Pascal;
    else if (u == "BASICSCRIPT") out = Syntax::Basic;
    else if (u == "C++SCRIPT") out = Syntax::Cpp;
    else if (u == "JSCRIPT") out = Syntax::JScript;
    else return false;
    return true;
}

const char* syntaxName(Syntax s) {
    switch (s) {
    case Syntax::Pascal: return "PascalScript";
    case Syntax::Basic: return "BasicScript";
    case Syntax::Cpp: return "C++Script";
    case Syntax::JScript: return "JScript";
    }
    return "PascalScript";
}

namespace {

// The words the language reserves, by length: an identifier is looked up
// among the few of its own length only.
bool reservedWord(std::string_view u) {
    static constexpr std::string_view byLength[][12] = {
        {},
        {},
        {"AS", "DO", "IF", "IN", "IS", "OF", "OR", "TO"},
        {"AND", "DIV", "END", "FOR", "MOD", "NIL", "NOT", "SHL", "SHR", "TRY", "VAR", "XOR"},
        {"CASE", "ELSE", "GOTO", "THEN", "TYPE", "USES", "WITH"},
        {"ARRAY", "BEGIN", "CONST", "LABEL", "RAISE", "UNTIL", "WHILE"},
        {"DOWNTO", "EXCEPT", "REPEAT"},
        {"FINALLY", "PROGRAM"},
        {"FUNCTION"},
        {"PROCEDURE", "INHERITED"},
        {},
        {"CONSTRUCTOR"},
    };
    if (u.size() >= std::size(byLength)) return false;
    for (std::string_view w : byLength[u.size()]) {
        if (w.empty()) break;
        if (w[0] == u[0] && w == u) return true;
    }
    return false;
}

constexpr int kMaxNesting = 200;

class PascalParser {
public:
    PascalParser(std::string_view text, int unit, bool bracketed) : lex_(text, unit, bracketed) {
        lex_.next(cur_);
        prevPos_ = cur_.pos;
    }

    // ---- a program read piece by piece: its head, then the statements of
    // its main block one at a time.

    // Everything before the main block; true when one follows (its "begin"
    // read), else the text has been read to its end.
    bool head(Program& prog) {
        if (cur().isWord("PROGRAM")) {
            next();
            ident("имя программы");
            expect(";");
        }
        if (cur().isWord("USES")) {
            next();
            for (;;) {
                if (cur().kind == Tok::String) {
                    Name n{cur().text, foldName(cur().text), cur().pos};
                    prog.uses.push_back(n);
                    next();
                } else {
                    prog.uses.push_back(ident("имя модуля"));
                }
                if (!accept(",")) break;
            }
            expect(";");
        }
        block(prog.decls, true);
        if (cur().isWord("BEGIN")) {
            mainPos_ = cur().pos;
            next();
            return true;
        }
        if (cur().isWord("END")) {
            // A unit of declarations closed with "end."
            next();
            accept(".");
        }
        if (cur().kind != Tok::End) fail("Ожидается конец текста");
        return false;
    }

    Pos mainPos() const { return mainPos_; }

    // The next statement of the main block; nullptr after the block's "end"
    // (and the end of the text) has been read.
    StmtPtr mainStatement(Program& prog) {
        if (afterStatement_) {
            afterStatement_ = false;
            if (!accept(";")) {
                if (!cur().isWord("END")) fail("Ожидается ';'" + found());
                endMain(prog);
                return nullptr;
            }
        }
        if (cur().kind == Tok::End || cur().isWord("END")) {
            endMain(prog);
            return nullptr;
        }
        StmtPtr s = statement();
        afterStatement_ = true;
        return s;
    }

    ExprPtr expressionOnly() {
        ExprPtr e = expr();
        if (cur().kind != Tok::End) fail("Ожидается конец выражения");
        return e;
    }

    StmtPtr statementsOnly() {
        auto c = std::make_unique<Stmt>(StmtKind::Compound, cur().pos);
        for (;;) {
            if (cur().kind == Tok::End) break;
            c->body.push_back(statement());
            if (!accept(";")) break;
        }
        if (cur().kind != Tok::End) fail("Ожидается ';'");
        return c;
    }

    Declaration declaration() {
        Declaration d;
        if (cur().isWord("FUNCTION")) d.kind = Declaration::Kind::Function;
        else if (cur().isWord("PROCEDURE")) d.kind = Declaration::Kind::Procedure;
        else if (cur().isWord("CONSTRUCTOR")) d.kind = Declaration::Kind::Constructor;
        else fail("Ожидается procedure, function или constructor");
        next();
        d.name = anyIdent("имя");
        if (accept("(")) {
            if (!cur().is(")")) params(d.params, true);
            expect(")");
        }
        if (accept(":")) {
            d.result = typeSpec(true);
            d.hasResult = true;
        }
        while (accept(";")) {
        }
        if (cur().kind != Tok::End) fail("Лишний текст в объявлении");
        return d;
    }

private:
    // The parser looks at most one token ahead: the current one and, when
    // asked, the one after it.
    const Token& cur() const { return cur_; }
    const Token& peekTok() {
        if (!hasAhead_) {
            if (cur_.kind == Tok::End) return cur_;
            lex_.next(ahead_);
            hasAhead_ = true;
        }
        return ahead_;
    }
    void next() {
        if (cur_.kind == Tok::End) return;
        prevPos_ = cur_.pos;
        if (hasAhead_) {
            std::swap(cur_, ahead_);
            hasAhead_ = false;
        } else {
            lex_.next(cur_);
        }
    }
    bool accept(std::string_view sym) {
        if (cur().is(sym)) {
            next();
            return true;
        }
        return false;
    }
    bool acceptWord(std::string_view w) {
        if (cur().isWord(w)) {
            next();
            return true;
        }
        return false;
    }
    [[noreturn]] void fail(const std::string& msg) { throw CompileError(msg, cur().pos); }
    [[noreturn]] void fail(const std::string& msg, Pos p) { throw CompileError(msg, p); }
    void expect(std::string_view sym) {
        if (!accept(sym)) fail("Ожидается '" + std::string(sym) + "'" + found());
    }
    void expectWord(std::string_view w) {
        if (!acceptWord(w)) {
            std::string lower;
            for (char c : w) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            fail("Ожидается '" + lower + "'" + found());
        }
    }
    std::string found() const {
        switch (cur().kind) {
        case Tok::End: return ", найден конец текста";
        case Tok::Ident:
        case Tok::Symbol: return ", найдено '" + cur().text + "'";
        case Tok::String: return ", найдена строка";
        default: return ", найдено число";
        }
    }
    static bool isReserved(const Token& t) { return t.kind == Tok::Ident && reservedWord(t.upper); }
    Name ident(const char* what) {
        if (cur().kind != Tok::Ident || isReserved(cur())) fail(std::string("Ожидается ") + what + found());
        Name n{cur().text, cur().upper, cur().pos};
        next();
        return n;
    }
    // Identifiers in registration texts may be words the language reserves.
    Name anyIdent(const char* what) {
        if (cur().kind != Tok::Ident) fail(std::string("Ожидается ") + what + found());
        Name n{cur().text, cur().upper, cur().pos};
        next();
        return n;
    }

    struct DepthGuard {
        int& d;
        DepthGuard(int& d, PascalParser& p) : d(d) {
            if (++d > kMaxNesting) {
                --d;
                p.fail("Слишком глубокая вложенность");
            }
        }
        ~DepthGuard() { --d; }
    };

    // ---- declarations

    void block(Block& b, bool topLevel) {
        for (;;) {
            if (cur().isWord("VAR")) {
                next();
                do {
                    b.order.push_back({'v', b.vars.size()});
                    b.vars.push_back(varDecl());
                    expect(";");
                } while (cur().kind == Tok::Ident && !isReserved(cur()));
            } else if (cur().isWord("CONST")) {
                next();
                do {
                    b.order.push_back({'c', b.consts.size()});
                    b.consts.push_back(constDecl());
                    expect(";");
                } while (cur().kind == Tok::Ident && !isReserved(cur()));
            } else if (cur().isWord("TYPE")) {
                next();
                do {
                    b.order.push_back({'t', b.types.size()});
                    b.types.push_back(typeDecl());
                    expect(";");
                } while (cur().kind == Tok::Ident && !isReserved(cur()));
            } else if (cur().isWord("PROCEDURE") || cur().isWord("FUNCTION")) {
                b.order.push_back({'f', b.funcs.size()});
                b.funcs.push_back(funcDecl());
            } else if (cur().isWord("LABEL")) {
                fail("Метки не поддерживаются");
            } else {
                (void)topLevel;
                return;
            }
        }
    }

    VarDecl varDecl() {
        VarDecl v;
        v.pos = cur().pos;
        v.names.push_back(ident("имя переменной"));
        while (accept(",")) v.names.push_back(ident("имя переменной"));
        if (accept(":")) v.type = typeSpec(false);
        if (accept("=")) v.init = expr();
        return v;
    }

    ConstDecl constDecl() {
        ConstDecl c;
        c.pos = cur().pos;
        c.name = ident("имя константы");
        if (accept(":")) c.type = typeSpec(false);
        expect("=");
        c.value = expr();
        return c;
    }

    TypeDecl typeDecl() {
        TypeDecl t;
        t.name = ident("имя типа");
        expect("=");
        if (accept("(")) {
            t.enumLiterals.push_back(ident("имя значения"));
            while (accept(",")) t.enumLiterals.push_back(ident("имя значения"));
            expect(")");
            return t;
        }
        t.type = typeSpec(false);
        return t;
    }

    std::int64_t constInt() {
        bool neg = accept("-");
        if (cur().kind != Tok::Int) fail("Ожидается целое число" + found());
        std::int64_t v = cur().intValue;
        next();
        return neg ? -v : v;
    }

    std::shared_ptr<TypeSpec> typeSpec(bool lenient) {
        auto t = std::make_shared<TypeSpec>();
        t->pos = cur().pos;
        if (acceptWord("ARRAY")) {
            if (accept("[")) {
                t->form = TypeSpec::Form::StaticArray;
                do {
                    TypeSpec::Range r;
                    r.low = constInt();
                    expect("..");
                    r.high = constInt();
                    if (r.high < r.low || r.high - r.low > 100000000) fail("Неверные границы массива");
                    t->ranges.push_back(r);
                } while (accept(","));
                expect("]");
                expectWord("OF");
                t->element = typeSpec(lenient);
                return t;
            }
            t->form = TypeSpec::Form::DynamicArray;
            if (acceptWord("OF")) {
                if (acceptWord("CONST")) return t;
                t->element = typeSpec(lenient);
            } else if (!lenient) {
                expectWord("OF");
            }
            return t;
        }
        if (cur().isWord("STRING") || cur().isWord("FILE") || cur().kind == Tok::Ident) {
            t->name = anyIdent("тип");
            // string[20] and the like: the length is of no concern here.
            if (t->name.upper == "STRING" && accept("[")) {
                constInt();
                expect("]");
            }
            return t;
        }
        fail("Ожидается тип" + found());
    }

    void params(std::vector<ParamDecl>& out, bool lenient) {
        for (;;) {
            ParamDecl p;
            if (acceptWord("VAR")) p.mode = ParamMode::Var;
            else if (acceptWord("CONST")) p.mode = ParamMode::Const;
            else if (cur().isWord("OUT") && peekTok().kind == Tok::Ident) {
                next();
                p.mode = ParamMode::Out;
            }
            p.names.push_back(lenient ? anyIdent("имя параметра") : ident("имя параметра"));
            while (accept(",")) p.names.push_back(lenient ? anyIdent("имя параметра") : ident("имя параметра"));
            if (accept(":")) {
                p.type = typeSpec(lenient);
                if (p.type->form == TypeSpec::Form::DynamicArray) p.type->form = TypeSpec::Form::OpenArray;
            }
            if (accept("=")) p.defaultValue = expr();
            out.push_back(std::move(p));
            if (!accept(";")) break;
            if (cur().is(")")) break;  // a trailing ";" before ")"
        }
    }

    std::unique_ptr<FuncDecl> funcDecl() {
        auto f = std::make_unique<FuncDecl>();
        f->pos = cur().pos;
        f->isFunction = cur().isWord("FUNCTION");
        next();
        f->name = ident("имя процедуры");
        if (cur().is(".")) fail("Методы классов в скрипте не поддерживаются");
        if (accept("(")) {
            if (!cur().is(")")) params(f->params, false);
            expect(")");
        }
        if (f->isFunction) {
            if (accept(":")) f->result = typeSpec(false);
        } else if (cur().is(":")) {
            fail("У процедуры нет типа результата");
        }
        expect(";");
        if (acceptWord("FORWARD")) {
            f->forward = true;
            expect(";");
            return f;
        }
        block(f->locals, false);
        if (!cur().isWord("BEGIN")) fail("Ожидается 'begin'" + found());
        f->body = compound();
        f->endPos = prevPos_;
        expect(";");
        return f;
    }

    // ---- statements

    StmtPtr compound() {
        auto s = std::make_unique<Stmt>(StmtKind::Compound, cur().pos);
        expectWord("BEGIN");
        statementList(s->body, {"END"});
        expectWord("END");
        return s;
    }

    void statementList(std::vector<StmtPtr>& out, std::initializer_list<std::string_view> enders) {
        for (;;) {
            bool atEnd = cur().kind == Tok::End;
            for (auto e : enders)
                if (cur().isWord(e)) atEnd = true;
            if (atEnd) return;
            out.push_back(statement());
            if (!accept(";")) {
                for (auto e : enders)
                    if (cur().isWord(e)) return;
                fail("Ожидается ';'" + found());
            }
        }
    }

    StmtPtr statement() {
        DepthGuard g(depth_, *this);
        const Token& t = cur();
        Pos pos = t.pos;
        if (t.is(";")) return std::make_unique<Stmt>(StmtKind::Empty, pos);
        if (t.kind == Tok::Ident) {
            const std::string_view w = t.upper;
            if (w == "END" || w == "UNTIL" || w == "EXCEPT" || w == "FINALLY" || w == "ELSE")
                return std::make_unique<Stmt>(StmtKind::Empty, pos);
            if (w == "BEGIN") return compound();
            if (w == "IF") {
                // "else if" chains are read in a loop: a long chain is common
                // and is no deeper nesting than one if.
                StmtPtr head = ifThen();
                Stmt* last = head.get();
                while (acceptWord("ELSE")) {
                    if (!cur().isWord("IF")) {
                        last->otherwise = statement();
                        break;
                    }
                    StmtPtr n = ifThen();
                    Stmt* nl = n.get();
                    last->otherwise = std::move(n);
                    last = nl;
                }
                return head;
            }
            if (w == "WHILE") {
                next();
                auto s = std::make_unique<Stmt>(StmtKind::While, pos);
                s->target = expr();
                expectWord("DO");
                s->then = statement();
                return s;
            }
            if (w == "REPEAT") {
                next();
                auto s = std::make_unique<Stmt>(StmtKind::Repeat, pos);
                statementList(s->body, {"UNTIL"});
                expectWord("UNTIL");
                s->target = expr();
                return s;
            }
            if (w == "FOR") {
                next();
                auto s = std::make_unique<Stmt>(StmtKind::For, pos);
                Name v = ident("переменная цикла");
                s->target = std::make_unique<Expr>(ExprKind::Ident, v.pos);
                s->target->name = v;
                expect(":=");
                s->value = expr();
                if (acceptWord("DOWNTO")) s->downto = true;
                else expectWord("TO");
                s->limit = expr();
                expectWord("DO");
                s->then = statement();
                return s;
            }
            if (w == "CASE") return caseStatement();
            if (w == "WITH") {
                next();
                auto s = std::make_unique<Stmt>(StmtKind::With, pos);
                s->withObjects.push_back(expr());
                while (accept(",")) s->withObjects.push_back(expr());
                expectWord("DO");
                s->then = statement();
                return s;
            }
            if (w == "TRY") return tryStatement();
            if (w == "RAISE") {
                next();
                auto s = std::make_unique<Stmt>(StmtKind::Raise, pos);
                if (!cur().is(";") && !cur().isWord("END") && !cur().isWord("ELSE") && !cur().isWord("EXCEPT") &&
                    !cur().isWord("FINALLY") && !cur().isWord("UNTIL") && cur().kind != Tok::End)
                    s->value = expr();
                return s;
            }
            if (w == "GOTO") fail("Переходы по меткам не поддерживаются");
            if (w == "INHERITED") fail("inherited в скрипте не поддерживается");
            if ((w == "EXIT" || w == "BREAK" || w == "CONTINUE") && !peekTok().is(":=") && !peekTok().is(".") &&
                !peekTok().is("[")) {
                const char first = w[0];  // the word is gone with the token once past it
                next();
                if (first == 'B') return std::make_unique<Stmt>(StmtKind::Break, pos);
                if (first == 'C') return std::make_unique<Stmt>(StmtKind::Continue, pos);
                auto s = std::make_unique<Stmt>(StmtKind::Exit, pos);
                if (accept("(")) {
                    if (!cur().is(")")) s->value = expr();
                    expect(")");
                }
                return s;
            }
        }
        ExprPtr target = postfix();
        if (accept(":=")) {
            auto s = std::make_unique<Stmt>(StmtKind::Assign, pos);
            s->target = std::move(target);
            s->value = expr();
            return s;
        }
        auto s = std::make_unique<Stmt>(StmtKind::Call, pos);
        s->target = std::move(target);
        return s;
    }

    // "if <condition> then <statement>" without the else part.
    StmtPtr ifThen() {
        auto s = std::make_unique<Stmt>(StmtKind::If, cur().pos);
        next();
        s->target = expr();
        expectWord("THEN");
        s->then = statement();
        return s;
    }

    StmtPtr caseStatement() {
        auto s = std::make_unique<Stmt>(StmtKind::Case, cur().pos);
        next();
        s->target = expr();
        expectWord("OF");
        while (!cur().isWord("END") && !cur().isWord("ELSE")) {
            if (cur().kind == Tok::End) fail("Ожидается 'end'");
            CaseBranch br;
            for (;;) {
                ExprPtr lo = expr();
                if (cur().is("..")) {
                    Pos p = cur().pos;
                    next();
                    auto r = std::make_unique<Expr>(ExprKind::Binary, p);
                    r->op = "..";
                    r->left = std::move(lo);
                    r->right = expr();
                    lo = std::move(r);
                }
                br.labels.push_back(std::move(lo));
                if (!accept(",")) break;
            }
            expect(":");
            br.body = statement();
            s->branches.push_back(std::move(br));
            if (!accept(";")) break;
        }
        if (acceptWord("ELSE")) {
            auto c = std::make_unique<Stmt>(StmtKind::Compound, cur().pos);
            statementList(c->body, {"END"});
            s->otherwise = std::move(c);
        }
        expectWord("END");
        return s;
    }

    StmtPtr tryStatement() {
        Pos pos = cur().pos;
        next();
        std::vector<StmtPtr> body;
        statementList(body, {"EXCEPT", "FINALLY"});
        if (acceptWord("FINALLY")) {
            auto s = std::make_unique<Stmt>(StmtKind::TryFinally, pos);
            s->body = std::move(body);
            statementList(s->handlerBody, {"END"});
            expectWord("END");
            return s;
        }
        expectWord("EXCEPT");
        auto s = std::make_unique<Stmt>(StmtKind::TryExcept, pos);
        s->body = std::move(body);
        if (cur().isWord("ON")) {
            while (acceptWord("ON")) {
                ExceptHandler h;
                Name first = ident("имя");
                if (accept(":")) {
                    h.var = first;
                    h.className = ident("класс исключения");
                } else {
                    h.className = first;
                }
                expectWord("DO");
                h.body = statement();
                s->handlers.push_back(std::move(h));
                if (!accept(";")) break;
            }
            if (acceptWord("ELSE")) {
                s->hasHandlerElse = true;
                statementList(s->handlerBody, {"END"});
            }
        } else {
            statementList(s->handlerBody, {"END"});
        }
        expectWord("END");
        return s;
    }

    // ---- expressions

    static bool isRelational(const Token& t) {
        if (t.kind == Tok::Symbol) return t.is("=") || t.is("<>") || t.is("<") || t.is(">") || t.is("<=") || t.is(">=");
        return t.isWord("IN") || t.isWord("IS");
    }
    static bool isAdditive(const Token& t) {
        return t.is("+") || t.is("-") || t.isWord("OR") || t.isWord("XOR");
    }
    static bool isMultiplicative(const Token& t) {
        return t.is("*") || t.is("/") || t.isWord("DIV") || t.isWord("MOD") || t.isWord("AND") ||
               t.isWord("SHL") || t.isWord("SHR") || t.isWord("AS");
    }
    // The operator of a token as the tree keeps it: one of a fixed set of
    // spellings, so nodes point at them instead of holding copies.
    static std::string_view opOf(const Token& t) {
        static constexpr std::string_view ops[] = {"=", "<>", "<", ">", "<=", ">=", "IN", "IS", "+", "-", "OR", "XOR",
                                                   "*", "/", "DIV", "MOD", "AND", "SHL", "SHR", "AS", "NOT", ".."};
        const std::string_view written = t.kind == Tok::Symbol ? std::string_view(t.text) : std::string_view(t.upper);
        for (std::string_view op : ops)
            if (op.size() == written.size() && op[0] == written[0] && op == written) return op;
        throw CompileError("Неизвестная операция " + std::string(written), t.pos);
    }

    ExprPtr binary(ExprPtr l, std::string_view op, ExprPtr r) {
        auto e = std::make_unique<Expr>(ExprKind::Binary, l->pos);
        e->op = op;
        e->left = std::move(l);
        e->right = std::move(r);
        return e;
    }

public:
    ExprPtr expr() {
        DepthGuard g(depth_, *this);
        ExprPtr l = simple();
        while (isRelational(cur())) {
            const std::string_view op = opOf(cur());
            next();
            l = binary(std::move(l), op, simple());
        }
        return l;
    }

private:
    ExprPtr simple() {
        ExprPtr l = term();
        while (isAdditive(cur())) {
            const std::string_view op = opOf(cur());
            next();
            l = binary(std::move(l), op, term());
        }
        return l;
    }

    ExprPtr term() {
        ExprPtr l = factor();
        while (isMultiplicative(cur())) {
            const std::string_view op = opOf(cur());
            next();
            l = binary(std::move(l), op, factor());
        }
        return l;
    }

    ExprPtr factor() {
        DepthGuard g(depth_, *this);
        const Token& t = cur();
        if (t.isWord("NOT") || t.is("-") || t.is("+")) {
            auto e = std::make_unique<Expr>(ExprKind::Unary, t.pos);
            e->op = opOf(t);
            next();
            e->left = factor();
            return e;
        }
        if (t.is("@")) {
            auto e = std::make_unique<Expr>(ExprKind::AddressOf, t.pos);
            next();
            e->left = postfix();
            return e;
        }
        return postfix();
    }

    ExprPtr primary() {
        const Token& t = cur();
        Pos pos = t.pos;
        switch (t.kind) {
        case Tok::Int: {
            auto e = std::make_unique<Expr>(ExprKind::Literal, pos);
            e->value = Variant(t.intValue);
            next();
            return e;
        }
        case Tok::Float: {
            auto e = std::make_unique<Expr>(ExprKind::Literal, pos);
            e->value = Variant(t.floatValue);
            next();
            return e;
        }
        case Tok::String: {
            auto e = std::make_unique<Expr>(ExprKind::Literal, pos);
            e->value = Variant(t.text);
            next();
            return e;
        }
        case Tok::Bracketed: {
            auto e = std::make_unique<Expr>(ExprKind::Bracketed, pos);
            e->name = Name{t.text, t.upper, pos};
            next();
            return e;
        }
        case Tok::Ident: {
            if (t.isWord("NIL")) {
                auto e = std::make_unique<Expr>(ExprKind::Literal, pos);
                e->value = Variant::nil();
                next();
                return e;
            }
            if (t.isWord("INHERITED")) fail("inherited в скрипте не поддерживается");
            if (isReserved(t)) fail("Ожидается выражение" + found());
            auto e = std::make_unique<Expr>(ExprKind::Ident, pos);
            // The token is read over next: its strings go to the node.
            e->name.text.swap(cur_.text);
            e->name.upper.swap(cur_.upper);
            e->name.pos = pos;
            next();
            return e;
        }
        case Tok::Symbol:
            if (t.is("(")) {
                next();
                ExprPtr e = expr();
                expect(")");
                return e;
            }
            if (t.is("[")) {
                auto e = std::make_unique<Expr>(ExprKind::SetCtor, pos);
                next();
                if (!cur().is("]")) {
                    for (;;) {
                        ExprPtr item = expr();
                        if (cur().is("..")) {
                            Token op = cur();
                            next();
                            item = binary(std::move(item), opOf(op), expr());
                        }
                        e->args.push_back(std::move(item));
                        if (!accept(",")) break;
                    }
                }
                expect("]");
                return e;
            }
            break;
        default:
            break;
        }
        fail("Ожидается выражение" + found());
    }

    ExprPtr postfix() {
        ExprPtr e = primary();
        for (;;) {
            const Token& t = cur();
            if (t.is(".")) {
                Pos pos = t.pos;
                next();
                auto m = std::make_unique<Expr>(ExprKind::Member, pos);
                m->name = anyIdent("имя члена");
                m->pos = m->name.pos;
                m->left = std::move(e);
                e = std::move(m);
            } else if (t.is("(")) {
                Pos pos = t.pos;
                next();
                auto c = std::make_unique<Expr>(ExprKind::Call, pos);
                c->parens = true;
                c->pos = e->pos;
                c->left = std::move(e);
                if (!cur().is(")")) {
                    c->args.push_back(expr());
                    while (accept(",")) c->args.push_back(expr());
                }
                expect(")");
                e = std::move(c);
            } else if (t.is("[")) {
                Pos pos = t.pos;
                next();
                auto c = std::make_unique<Expr>(ExprKind::Index, pos);
                c->left = std::move(e);
                c->args.push_back(expr());
                while (accept(",")) c->args.push_back(expr());
                expect("]");
                e = std::move(c);
            } else if (t.is("^")) {
                next();  // dereference: objects are references already
            } else {
                return e;
            }
        }
    }

    void endMain(Program& prog) {
        expectWord("END");
        prog.endPos = cur().pos;
        accept(".");
        if (cur().kind != Tok::End) fail("Ожидается конец текста");
    }

    Lexer lex_;
    Token cur_, ahead_;
    Pos mainPos_;                  // of the main block's "begin"
    bool afterStatement_ = false;  // a statement of the main block was read: ";" or "end" follows
    bool hasAhead_ = false;
    Pos prevPos_;  // of the token before the current one
    int depth_ = 0;
};

} // namespace

struct ProgramReader::State {
    Syntax syntax;
    std::string text;
    int unit;
    std::unique_ptr<Program> program;
    std::optional<PascalParser> parser;
    bool headRead = false;
    bool hasMain = false;
    bool done = false;
    bool statementOut = false;  // a statement was given out; its nodes go when the next is asked for
    NodeArena::Mark mark;
    std::optional<CompileError> error;  // the syntax error met, raised again when asked

    template <class F>
    auto guarded(F body) {
        if (error) throw *error;
        try {
            return body();
        } catch (const CompileError& e) {
            error = e;
            throw;
        }
    }
};

ProgramReader::ProgramReader(Syntax syntax, std::string text, int unit) : s_(std::make_unique<State>()) {
    s_->syntax = syntax;
    s_->text = std::move(text);
    s_->unit = unit;
    s_->program = std::make_unique<Program>();
    s_->program->arena = std::make_unique<NodeArena>();
}

ProgramReader::~ProgramReader() = default;

ast::Program& ProgramReader::head() {
    State& st = *s_;
    if (st.headRead) return *st.program;
    st.guarded([&] {
        if (st.syntax != Syntax::Pascal)
            throw CompileError(std::string("Синтаксис ") + syntaxName(st.syntax) +
                                   " не поддерживается: скрипт должен быть написан на PascalScript",
                               Pos{1, 1, st.unit});
        ArenaScope scope(st.program->arena.get());
        st.parser.emplace(st.text, st.unit, false);
        st.hasMain = st.parser->head(*st.program);
        st.done = !st.hasMain;
        st.headRead = true;
        st.mark = st.program->arena->mark();
    });
    return *st.program;
}

bool ProgramReader::hasMain() const { return s_->hasMain; }

Pos ProgramReader::mainPos() const { return s_->parser ? s_->parser->mainPos() : Pos{}; }

StmtPtr ProgramReader::nextStatement() {
    State& st = *s_;
    head();
    if (st.statementOut) {
        st.program->arena->release(st.mark);
        st.statementOut = false;
    }
    if (st.done) return nullptr;
    return st.guarded([&] {
        ArenaScope scope(st.program->arena.get());
        StmtPtr s = st.parser->mainStatement(*st.program);
        if (s) st.statementOut = true;
        else st.done = true;
        return s;
    });
}

void ProgramReader::checkRest() {
    if (s_->error) throw *s_->error;
    while (nextStatement()) {
    }
}

ExprPtr parseExpression(std::string_view text, bool bracketedNames, int unit) {
    return PascalParser(text, unit, bracketedNames).expressionOnly();
}

StmtPtr parseStatements(std::string_view text, int unit) {
    return PascalParser(text, unit, false).statementsOnly();
}

Declaration parseDeclaration(std::string_view text) {
    return PascalParser(text, 0, false).declaration();
}

} // namespace qx::script
