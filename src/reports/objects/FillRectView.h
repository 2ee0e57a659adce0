#pragma once

// TfrFillRectView: a text object whose background is a regular pattern in
// a colour of its own, for shaded areas of print forms: dots, vertical or
// horizontal lines or both, filled squares, square outlines, ellipses, or
// diagonals rising or falling to the right or both (Style fsDot 0 ...
// fsDiagonalRL 9). The points lie StepX and StepY apart, StartX and StartY
// in from the edges; squares, outlines and ellipses are InSize wide, lines
// InThick. Its text, font and frame are the memo's; a new one frames all
// four sides. Steps, size and thickness below 1 become 1.
//
//   FillRect1.Style := fsSquare;  FillRect1.StepX := 8;  FillRect1.InColor := $808080;

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/report/ReportObjects.h"

namespace qx::reports {

class TfrFillRectView : public qx::report::TfrMemoView {
public:
    TfrFillRectView();
    std::string ClassName() const override { return "TfrFillRectView"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override { return std::make_unique<TfrFillRectView>(*this); }
    std::string ScriptBase() const override { return "TfrMemoView"; }

    qx::report::FillPattern Pattern;

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;
    void AdjustStyle(qx::report::PreparedStyle& style) const override;
};

// The style names in their order (fsDot ... fsDiagonalRL), scripts'
// constants of the same values.
const std::vector<std::string>& FillStyleNames();

} // namespace qx::reports
