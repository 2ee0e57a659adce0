/*
 * Compiles one expression into a program held by a private Script, then evaluates that program as
 * often as asked. A compile has to succeed first, otherwise evaluate raises RuntimeError. Each
 * evaluation gets its own execution context and an empty frame.
 */
#include "core/script/Expression.h"

#include "core/script/Engine.h"
#include "core/script/RuntimeNodes.h"
#include "core/script/Script.h"

namespace qx::script {

Expression::Expression() : script_(std::make_unique<Script>()) {}
Expression::Expression(Unit* parent) : script_(std::make_unique<Script>(parent ? parent : &globalUnit())) {}
Expression::~Expression() = default;

bool Expression::compile(std::string_view text, Resolver resolver, bool bracketedNames) {
    error_.clear();
    // The name lives inside a node of the old program, so the pointer is dropped before that
    // program can go.
    resolverName_ = nullptr;
    if (evaluating_ > 0 && script_->program_) retired_.push_back(script_->program_);
    script_->clear();
    try {
        script_->program_ = rt::compileExpression(*script_, text, std::make_shared<const Resolver>(std::move(resolver)),
                                                  bracketedNames);
        script_->globals_.clear();
        script_->text_ = std::string(text);
        if (const auto* node = dynamic_cast<const rt::ResolverNode*>(script_->program_->expression.get()))
            resolverName_ = &node->name;
        return true;
    } catch (const CompileError& e) {
        error_ = e.what();
        // A known position is appended as line and column, such as " (1:5)".
        if (e.pos.valid()) error_ += " (" + std::to_string(e.pos.line) + ":" + std::to_string(e.pos.col) + ")";
        return false;
    }
}

Variant Expression::evaluate() {
    rt::Program* program = script_->program_.get();
    if (!program || !program->expression) throw RuntimeError("Выражение не откомпилировано");
    ++evaluating_;
    struct Done {
        Expression& e;
        ~Done() {
            // Only the outermost evaluation frees the replaced programs, since outer ones may
            // still be walking their nodes.
            if (--e.evaluating_ == 0) e.retired_.clear();
        }
    } done{*this};
    rt::Exec x;
    x.script = script_.get();
    x.program = program;
    rt::Frame globals;
    x.frame = x.globals = &globals;
    char probe;
    x.stackBase = &probe;
    x.pos = program->expressionPos;
    rt::Exec* previous = rt::currentExec();
    rt::setCurrentExec(&x);
    // Declared after done, so it is destroyed first: the previous context is back in place before
    // retired programs are freed, also when eval throws.
    struct Restore {
        rt::Exec* p;
        ~Restore() { rt::setCurrentExec(p); }
    } restore{previous};
    try {
        return program->expression->eval(x);
    } catch (...) {
        rt::rethrowLocated(x);
    }
}

Variant Expression::calculate(std::string_view text, Resolver resolver, Unit* parent) {
    Expression e(parent);
    // The message already carries the position as text, hence the empty Pos.
    if (!e.compile(text, std::move(resolver))) throw CompileError(e.errorMessage(), Pos{});
    return e.evaluate();
}

} // namespace qx::script
