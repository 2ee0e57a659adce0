/*
 * Builds a picture combo on the lookup combo by giving it captions and keys; the choice lives in
 * the base class as an index, which must mean the same entry in imageItems_.
 */
#include "platform/ui/ImageComboBox.h"

#include "platform/ui/Components.h"

namespace qx::ui {

ImageComboBox::ImageComboBox(Component* owner) : LookupComboBox(owner) {
    defineProperty("Value", [this] { return Variant(value()); }, [this](const Variant& v) { setValue(v.asString()); });
}

void ImageComboBox::setImageItems(std::vector<ImageComboItem> items, bool showDescriptions) {
    imageItems_ = std::move(items);
    showDescriptions_ = showDescriptions;
    std::vector<std::string> captions;
    std::vector<Variant> keys;
    for (const auto& i : imageItems_) {
        captions.push_back(showDescriptions_ ? i.description : std::string());
        keys.emplace_back(i.value);
    }
    // Comes last: it reports the change, and by then imageIndexAt() must answer for the new
    // entries.
    setList(std::move(captions), std::move(keys));
}

int ImageComboBox::imageIndexAt(int item) const {
    return item >= 0 && item < int(imageItems_.size()) ? imageItems_[size_t(item)].imageIndex : -1;
}

std::string ImageComboBox::value() const {
    int i = itemIndex();
    return i >= 0 && i < int(imageItems_.size()) ? imageItems_[size_t(i)].value : std::string();
}

void ImageComboBox::setValue(std::string_view value) {
    // Empty text clears the choice, as setKeyValue finds no entry for an empty Variant.
    setKeyValue(value.empty() ? Variant() : Variant(value));
}

} // namespace qx::ui
