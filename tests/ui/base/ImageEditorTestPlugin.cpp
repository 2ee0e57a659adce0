// A picture editor plug-in for the viewer's tests: "editing" turns the
// picture into its negative. Built as a shared library of its own.

#include "ui/base/ImageEditorPlugin.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Editor {
    QxImageEditor base;
    std::vector<uint8_t> pixels;
    QxEditorPicture result{0, 0, nullptr};
};

int edit(QxImageEditor* self, const QxEditorPicture* in) {
    auto* e = reinterpret_cast<Editor*>(self);
    if (!in || in->width <= 0 || in->height <= 0 || !in->rgba) {
        e->result = {0, 0, nullptr};
        return 0;
    }
    e->pixels.assign(in->rgba, in->rgba + std::size_t(in->width) * in->height * 4);
    for (std::size_t i = 0; i < e->pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c) e->pixels[i + c] = uint8_t(255 - e->pixels[i + c]);
    e->result = {in->width, in->height, e->pixels.data()};
    return 0;
}

const QxEditorPicture* result(QxImageEditor* self) {
    auto* e = reinterpret_cast<Editor*>(self);
    return e->result.rgba ? &e->result : nullptr;
}

int release(QxImageEditor* self) {
    delete reinterpret_cast<Editor*>(self);
    return 0;
}

const QxImageEditorOps ops = {edit, result, release};

} // namespace

extern "C" __attribute__((visibility("default"))) QxImageEditor* CreateImageEditor(void) {
    auto* e = new Editor;
    e->base.ops = &ops;
    return &e->base;
}
