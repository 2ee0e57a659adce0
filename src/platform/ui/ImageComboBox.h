#pragma once

#include "platform/ui/Components.h"
#include "platform/ui/StdControls.h"

#include <string>
#include <vector>

namespace qx::ui {


// One entry of a picture combo: the value it stands for, its picture (an
// index into the combo's images) and its text.
struct ImageComboItem {
    std::string value;
    int imageIndex = -1;
    std::string description;
};

// A combo box whose entries show a picture, with or without their text; the
// key of the chosen entry is its value (as text).
class ImageComboBox : public LookupComboBox {
public:
    explicit ImageComboBox(Component* owner = nullptr);
    std::string className() const override { return "TImageComboBox"; }
    QX_ANCESTRY(ImageComboBox, LookupComboBox)

    const std::vector<ImageComboItem>& imageItems() const { return imageItems_; }
    // Without descriptions the entries show their pictures only.
    void setImageItems(std::vector<ImageComboItem> items, bool showDescriptions = true);
    bool showDescriptions() const { return showDescriptions_; }
    ImageList* images() const { return images_.get(); }
    void setImages(ImageList* list) { images_ = list; changed(Change::Items); }
    // The picture of an entry, -1 when none.
    int imageIndexAt(int item) const;
    // The chosen entry's value, empty when none.
    std::string value() const;
    void setValue(std::string_view value);

private:
    std::vector<ImageComboItem> imageItems_;
    bool showDescriptions_ = true;
    Watch<ImageList> images_;
};

} // namespace qx::ui
