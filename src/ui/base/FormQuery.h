#pragma once

// A query that a form shows under a component name, so that scripts reach it
// by "FormName.QueryName" (read and change its SQL and parameters, refresh
// it). The form either lets the component hold the query or hands it one of
// its own queries, which must outlive the component.
//
//   auto* q = form.make<TcsQueryComponent>("qGoods");
//   q->Query().SetSqlText("select * from Label");
//   form.make<TcsQueryComponent>("qList", &list.Query());

#include "core/data/csDBQuery.h"
#include "platform/ui/Component.h"

#include <string_view>

class TcsQueryComponent : public qx::ui::Component {
public:
    explicit TcsQueryComponent(qx::ui::Component* owner = nullptr, TcsQuery* Shown = nullptr)
        : Component(owner), shown_(Shown) {}
    std::string className() const override { return "TcsQuery"; }
    QX_ANCESTRY(TcsQueryComponent, Component)

    TcsQuery& Query() { return shown_ ? *shown_ : own_; }

private:
    TcsQuery* shown_;
    TcsQuery own_;
};

// The query that the text "FormName.QueryName" names: the part before the
// first "." is the form's name (case ignored; of several open forms of that
// name the last in the screen's list), the rest (at most 255 characters) the
// component's name on it; single quotes around the whole text are dropped.
// Only a query component counts; nullptr otherwise.
TcsQuery* FindFormQuery(std::string_view QueryName);
