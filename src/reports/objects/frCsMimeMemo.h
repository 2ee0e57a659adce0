#pragma once

// TfrCsMimeMemo: a memo that prints its value as MIME base64 text (RFC 2045,
// 76 characters a line) between the lines "<tag>" and "</tag>", so a report
// writes any bytes (a picture, a file) into a text output. The value is the
// memo's last line as expanded ("[Goods.Picture]" gives the field's bytes,
// unchanged); an empty value, a null field or a memo without lines prints
// the two tag lines alone.
//
// DecodeMimeTextToStream turns such text back into bytes, for readers of
// exchange files.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/report/ReportObjects.h"

namespace qx::reports {

class TfrCsMimeMemo : public qx::report::TfrMemoView {
public:
    std::string ClassName() const override { return "TfrCsMimeMemo"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override { return std::make_unique<TfrCsMimeMemo>(*this); }
    std::string ScriptBase() const override { return "TfrMemoView"; }

    // The tag name of the lines around the text.
    std::string AdditionTag;

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    // LOADFROMFILE(file): the file's bytes become the value printed (a
    // missing file changes nothing).
    bool CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;

    bool MakesOwnText() const override { return true; }
    std::string OwnText(const LineExpander& expand) override;

    // The printed lines for a value: the tag lines around its encoded lines.
    std::vector<std::string> PrintedLines(const std::string& value) const;

private:
    std::optional<std::string> loaded_;
};

// The bytes as MIME base64 lines of 76 characters (57 bytes each), the
// last one shorter; no lines for no bytes.
std::vector<std::string> EncodeMimeLines(std::string_view bytes);

// Decodes MIME base64 text (its lines, every character outside the base64
// alphabet skipped) into the stream, which is then positioned at its start.
// Without a stream nothing happens.
void DecodeMimeTextToStream(std::string_view Text, std::iostream* Stream);

} // namespace qx::reports
