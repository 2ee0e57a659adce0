#pragma once

// The descriptions of report functions that the function libraries publish
// for the lists where report writers pick a function: the formula editor's
// "Доступные переменные" shows them by category. A description is the
// syntax, "/" and a sentence ("PADL(<Строка>,<Число>,<Символ>)/Дополняет
// строку указанными символами.").
//
//   frAddFunctionDesc("STRLEFT", "Строковые", "STRLEFT(<Строка>,<Число>)/Возвращает подстроку.");
//   for (const auto& d : frFunctionDescriptions()) list(d.Category, d.Name);
//
// A library made again (each report manager makes its own) registers the
// same descriptions again; they are kept once.

#include <string>
#include <string_view>
#include <vector>

struct TfrFunctionDescription {
    std::string Name;
    std::string Category;
    std::string Description;
    // The syntax: the description up to its first "/" (all of it without one).
    std::string Syntax() const;
    // The sentence after the first "/" (empty without one).
    std::string Text() const;
};

// Adds a description; one equal in name, category and text to a registered
// one is not added again.
void frAddFunctionDesc(std::string_view Name, std::string_view Category, std::string_view Description);
// In the order of registration.
const std::vector<TfrFunctionDescription>& frFunctionDescriptions();
