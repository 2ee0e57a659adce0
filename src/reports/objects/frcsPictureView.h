#pragma once

// TfrcsPictureView: a picture of a report page that shows a picture field
// whatever it holds: a picture file of any format the program reads, or the
// old engine's own layout (a kind byte 1 bitmap, 2 metafile, 3 icon, 4 JPEG,
// a 32-bit length, the picture's bytes), so pictures stored that way in
// existing databases still show. A null or unreadable field shows none. A
// report script may load the picture from a file:
//
//   Picture1.LoadFromFile('logo.png');   // relative to the report's folder

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/report/ReportObjects.h"

namespace qx::reports {

class TfrcsPictureView : public qx::report::TfrPictureView {
public:
    std::string ClassName() const override { return "TfrcsPictureView"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override { return std::make_unique<TfrcsPictureView>(*this); }
    std::string PrintedPicture(const std::string& memoValue) const override;
    // LOADFROMFILE(file): a missing file (or no name) changes nothing and
    // leaves the result unassigned; else the picture is the file's (none
    // when it holds an empty one) and the result is 1.
    bool CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) override;
};

// The bytes of a picture field as a picture file the renderer draws: the
// bytes themselves when they are a picture file, the picture inside the old
// engine's layout, or nothing (null, empty, unreadable, a metafile).
std::string ReadablePictureBytes(std::string_view bytes);

} // namespace qx::reports
