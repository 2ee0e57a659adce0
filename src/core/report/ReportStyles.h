#pragma once

// A style library of the second object layer: named looks (font, fill,
// frame, alignment) that views take by their Style name, so that a firm's
// reports share one look kept in one file. The file is XML with the
// attributes templates use for the same things:
//
//   <StyleSheet>
//     <Style name="Заголовок" font="Arial" size="14" bold="true" fill="#E0E0E0" frame="ltrb"/>
//   </StyleSheet>
//
//   TfrxStyleSheet sheet;
//   sheet.LoadFromFile(folder + "/" + kStyleLibraryFile);
//   sheet.Apply(report);      // after every load of a second-layer template

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qx::report {

class TfrReport;

inline constexpr const char* kStyleLibraryFile = "Библиотека стилей.fs3";

class TfrxStyleSheet {
public:
    // Raises ReportError for a text that is not a style sheet.
    void LoadFromString(std::string_view text, std::string_view sourceName = {});
    void LoadFromFile(const std::string& fileName);
    void Clear() { styles_.clear(); }
    bool Empty() const { return styles_.empty(); }
    size_t Count() const { return styles_.size(); }
    bool Has(std::string_view name) const;
    // Every view whose Style names a style of the sheet (case ignored)
    // takes that style's look; its place, size and text stay. The number of
    // views that took a style.
    int Apply(TfrReport& report) const;

private:
    // Upper-cased name → the look's attributes, in the template's terms.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> styles_;
};

} // namespace qx::report
