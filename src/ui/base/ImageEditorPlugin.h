#pragma once

/* The outside picture editor the picture viewer hands pictures to.
 *
 * A plug-in is a shared library named "ImageEditor.dll" in the program's
 * folder (an ordinary ELF shared object; the name is the one the program's
 * messages give). It exports CreateImageEditor, which returns one editor
 * object; the viewer keeps it for the whole program and uses its three
 * operations in this order:
 *   1. Edit: takes a picture to edit; the editing happens during the call
 *      (the plug-in may show its own window). 0 on success.
 *   2. Result: the edited picture, or NULL when there is none. The pixels
 *      belong to the editor and stay valid until its next call.
 *   3. Release: frees the editor. 0 on success; after a failure the viewer
 *      keeps the object and the library.
 * Pictures are 8-bit RGBA, rows from the top, width * height * 4 bytes.
 * The interface is plain C so that a plug-in may be written in any language.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QxEditorPicture {
    int32_t width;
    int32_t height;
    uint8_t* rgba;
} QxEditorPicture;

typedef struct QxImageEditor QxImageEditor;

typedef struct QxImageEditorOps {
    int (*Edit)(QxImageEditor* self, const QxEditorPicture* picture);
    const QxEditorPicture* (*Result)(QxImageEditor* self);
    int (*Release)(QxImageEditor* self);
} QxImageEditorOps;

struct QxImageEditor {
    const QxImageEditorOps* ops;
};

typedef QxImageEditor* (*QxCreateImageEditor)(void);

#define QX_IMAGE_EDITOR_LIBRARY "ImageEditor.dll"
#define QX_IMAGE_EDITOR_ENTRY "CreateImageEditor"

#ifdef __cplusplus
}
#endif
