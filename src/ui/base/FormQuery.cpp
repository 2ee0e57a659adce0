/*
 * Resolves a quoted or bare "Form.Component" text to a query by splitting it, scanning the open
 * forms and casting the component found.
 */
#include "ui/base/FormQuery.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <string>

TcsQuery* FindFormQuery(std::string_view QueryName) {
    std::string_view text = QueryName;
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') text = text.substr(1, text.size() - 2);
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return nullptr;
    const std::string_view formName = text.substr(0, dot);
    const std::string_view componentName = text.substr(dot + 1, 255);
    qx::ui::Form* form = nullptr;
    // The scan runs on after a match so that the last form wins; forms for which leaving() holds
    // are skipped.
    for (qx::ui::Form* f : qx::ui::app().forms())
        if (f && !f->leaving() && qx::ui::sameName(f->name(), formName)) form = f;
    if (!form) return nullptr;
    auto* c = dynamic_cast<TcsQueryComponent*>(form->findComponent(componentName));
    return c ? &c->Query() : nullptr;
}
