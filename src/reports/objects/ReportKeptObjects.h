#pragma once

// Objects of templates that this program keeps without drawing them itself:
// OLE objects (Windows embeddings) print the picture stored with them, if
// any; chart and cross-table objects print nothing for now. Whatever a
// template holds for them is loaded, kept and saved back unchanged, so a
// template passes through the designer without losing them.
//
//   RegisterKeptReportObjects();   // the object module's start
//   report.LoadFromFile("with-chart.frf");

#include <memory>
#include <string>

#include <pugixml.hpp>

#include "core/report/ReportObjects.h"

// Keeps the attributes and child elements of its template record that the
// base class does not write itself.
template <class Base>
class TKeptContentView : public Base {
public:
    explicit TKeptContentView(std::string className) : class_(std::move(className)) {}
    std::string ClassName() const override { return class_; }
    void Load(const pugi::xml_node& node) override {
        Base::Load(node);
        auto copy = std::make_shared<pugi::xml_document>();
        copy->append_copy(node);
        kept_ = std::move(copy);
    }
    void Save(pugi::xml_node& node) const override {
        Base::Save(node);
        if (!kept_) return;
        const pugi::xml_node source = kept_->first_child();
        for (const pugi::xml_attribute a : source.attributes())
            if (!node.attribute(a.name())) node.append_copy(a);
        for (const pugi::xml_node c : source.children())
            if (c.type() == pugi::node_element && !node.child(c.name())) node.append_copy(c);
    }
    std::unique_ptr<qx::report::TfrView> Clone() const override { return std::make_unique<TKeptContentView>(*this); }
    // The template record as it was read (null for an object made here).
    const pugi::xml_document* Kept() const { return kept_.get(); }

private:
    std::string class_;
    std::shared_ptr<const pugi::xml_document> kept_;
};

// TfrOLEView, TfrChartView and their second-layer names (TfrxOLEView,
// TfrxChartView, TfrxCrossView).
void RegisterKeptReportObjects();
