#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/script/Ast.h"

namespace qx::script {

// The syntaxes a stored script may be written in. Only Pascal has a front end
// today; the others are refused when compiled.
enum class Syntax { Pascal = 0, Basic = 1, Cpp = 2, JScript = 3 };

// "PascalScript", "BasicScript", "C++Script", "JScript" (case ignored); Pascal
// for an empty name, nullopt-like -1 handled by the caller for anything else.
bool syntaxFromName(std::string_view name, Syntax& out);
const char* syntaxName(Syntax s);

// Parses a whole script (or a used unit) into the syntax tree. Raises
// CompileError with the position of the first fault.
std::unique_ptr<ast::Program> parseProgram(Syntax syntax, std::string_view text, int unit);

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
