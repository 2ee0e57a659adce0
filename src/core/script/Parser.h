#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/script/Ast.h"

namespace qx::script {

// The syntaxes a stored script may be written in. Only Pascal has a front end
// today; the others are refused when compiled.
enum class Syntax { Pascal = 0, Basic = 1, Cpp = 2, JScript = 3 };

// "PascalScript", "BasicScript", "C++Script", "JScript" (case ignored); Pascal
// for an empty name, nullopt-like -1 handled by the caller for anything else.
bool syntaxFromName(std::string_view name, Syntax& out);
const char* syntaxName(Syntax s);

// Reads a script (or a used unit) for compiling: the head (program name,
// uses, declarations) into the syntax tree, then the statements of the main
// block one at a time, so that the tree of a long main block never stands
// whole. Raises CompileError with the position of a fault.
class ProgramReader {
public:
    ProgramReader(Syntax syntax, std::string text, int unit);
    ~ProgramReader();
    ProgramReader(const ProgramReader&) = delete;
    ProgramReader& operator=(const ProgramReader&) = delete;

    // The tree of the head (read on the first call); its main block stays
    // empty. It lives as long as the reader.
    ast::Program& head();
    // After head(): whether a main block follows, and where its "begin" is.
    bool hasMain() const;
    Pos mainPos() const;
    // The next statement of the main block, nullptr after its last. The
    // statement given out before is ended first: keep nothing of it.
    ast::StmtPtr nextStatement();
    // Reads what is left of the text without keeping it, raising its first
    // syntax error (again, when it was raised before).
    void checkRest();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Parses one expression; with `bracketedNames` "[any text]" is a name.
ast::ExprPtr parseExpression(std::string_view text, bool bracketedNames, int unit = 0);

// Parses a statement list (the text of "run a statement" while debugging).
ast::StmtPtr parseStatements(std::string_view text, int unit = 0);

// The parts of a declaration text as a host registers it:
//   "function Name(const S: string; var X, Y: Integer = 0): Integer"
//   "procedure Name", "constructor Create(AOwner: TComponent)".
// Tolerates the quirks of hand-written registration texts: a missing result
// type, a result type on a procedure, a trailing ";", "array" without "of".
struct Declaration {
    enum class Kind { Procedure, Function, Constructor };
    Kind kind = Kind::Procedure;
    ast::Name name;
    std::vector<ast::ParamDecl> params;
    std::shared_ptr<ast::TypeSpec> result;  // nullptr: none given
    bool hasResult = false;
};
Declaration parseDeclaration(std::string_view text);

} // namespace qx::script
