#pragma once

// The condition of an "<IF>" block of an exchange file: one expression over
// the record's stored values (TABLE.OLD.FIELD) and the values the statement
// brings (TABLE.NEW.FIELD). It is an expression only: numbers, texts in
// quotes, names, + - * /, comparisons (= <> < > <= >=), AND, OR, NOT and
// parentheses. A file can carry no function call and no script, so a
// condition can neither reach the database nor change anything.
//
//   TImportCondition c;
//   if (!c.Parse("LABEL.NEW.CENA > LABEL.OLD.CENA", error)) ...
//   Variant v = c.Evaluate([](const std::string& name) { return ...; }, error);

#include "core/data/Variant.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TImportCondition {
public:
    TImportCondition();
    ~TImportCondition();
    TImportCondition(TImportCondition&&) noexcept;
    TImportCondition& operator=(TImportCondition&&) noexcept;

    // False with the reason when the text is no such expression.
    bool Parse(const std::string& Text, std::string& Error);
    // The names the expression uses, in the order they first appear.
    const std::vector<std::string>& Variables() const { return variables_; }
    // The value with the names' values; Null and the reason on a failure
    // (a text compared with a number, a division by zero).
    Variant Evaluate(const std::function<Variant(const std::string& Name)>& Value, std::string& Error) const;

    struct Node;

private:
    std::unique_ptr<Node> root_;
    std::vector<std::string> variables_;
};
