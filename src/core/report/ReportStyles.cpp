#include "core/report/ReportStyles.h"

#include "core/data/StrProc.h"
#include "core/report/Report.h"

#include <pugixml.hpp>

#include <fstream>
#include <sstream>

namespace qx::report {

namespace {
// What a style may set: the look, never the place, the size or the text.
constexpr const char* kLookAttributes[] = {"font", "size",  "bold",       "italic",     "underline", "color",
                                           "fill", "frame", "frameWidth", "frameColor", "align",     "valign"};
} // namespace

void TfrxStyleSheet::LoadFromString(std::string_view text, std::string_view sourceName) {
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size()) || std::string(doc.document_element().name()) != "StyleSheet")
        throw ReportError("Файл " + std::string(sourceName) + " не является библиотекой стилей");
    styles_.clear();
    for (pugi::xml_node n : doc.document_element().children("Style")) {
        const std::string name = UpperCaseRus(n.attribute("name").as_string());
        if (name.empty()) continue;
        auto& look = styles_[name];
        look.clear();
        for (const char* a : kLookAttributes)
            if (pugi::xml_attribute v = n.attribute(a)) look.emplace_back(a, v.as_string());
    }
}

void TfrxStyleSheet::LoadFromFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw ReportError("Не найден файл " + fileName);
    std::ostringstream text;
    text << in.rdbuf();
    LoadFromString(text.str(), fileName);
}

bool TfrxStyleSheet::Has(std::string_view name) const { return styles_.count(UpperCaseRus(name)) > 0; }

int TfrxStyleSheet::Apply(TfrReport& report) const {
    int changed = 0;
    for (int i = 0; i < report.PageCount(); ++i)
        for (const auto& view : report.Page(i).Objects()) {
            if (view->Style.empty()) continue;
            auto it = styles_.find(UpperCaseRus(view->Style));
            if (it == styles_.end()) continue;
            // The view is written as a template writes it, takes the look
            // over its own and is read back.
            pugi::xml_document doc;
            pugi::xml_node node = doc.append_child("View");
            view->Save(node);
            for (const auto& [attribute, value] : it->second) {
                pugi::xml_attribute a = node.attribute(attribute.c_str());
                if (!a) a = node.append_attribute(attribute.c_str());
                a.set_value(value.c_str());
            }
            view->Load(node);
            ++changed;
        }
    return changed;
}

} // namespace qx::report
