#pragma once

// Scanners through SANE. The scanner library is started with the first
// Scanner object and stopped with the last one; each scan opens its device,
// reads one page and closes it again, so a device another program holds is
// only busy for that time.

#include "platform/image/Picture.h"

#include <string>
#include <utility>
#include <vector>

namespace qx::image {

class ScanError : public ImageError {
public:
    using ImageError::ImageError;
};

struct ScanSource {
    std::string name;    // what scan() takes ("test:0", "genesys:libusb:001:004")
    std::string vendor, model, type;
    // "vendor model" for lists shown to a person.
    std::string title() const;
};

class Scanner {
public:
    Scanner();
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // The devices SANE finds now (it asks every configured backend).
    std::vector<ScanSource> sources() const;

    // The device scan() uses when it is given none; empty: the first one found.
    const std::string& selectedSource() const { return selected_; }
    void selectSource(std::string name) { selected_ = std::move(name); }

    // Options by their SANE names, set before the scan in order ("mode" =
    // "Color", "resolution" = "150"). Numbers, switches ("yes"/"no") and words
    // are converted by the option's type; an option the device lacks or
    // refuses raises ScanError.
    using Options = std::vector<std::pair<std::string, std::string>>;

    // One page from the device (or the selected one). Gray, colour and
    // three-pass colour at 1, 8 or 16 bits become an RGBA picture within the
    // limits; ScanError when the device fails or is not there.
    Picture scan(const std::string& source = {}, const Options& options = {},
                 const DecodeLimits& limits = {}) const;

private:
    std::string selected_;
};

} // namespace qx::image
