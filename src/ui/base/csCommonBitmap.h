#pragma once

// The shared pictures of tool bars, navigators, code panels and dialogs:
// three parallel image lists of 18 x 18 glyphs (enabled, disabled, hot),
// a small list of 16 x 14 pictures, and single bitmaps by resource name.
// The glyphs are the program's own, drawn once at start-up.
//
// Indexes are fixed by the order of loading; tool bars read them from
// CommonImageIndex (one variable per resource) or ask a list by name.

#include "platform/ui/Components.h"

#include <string>
#include <string_view>
#include <vector>

extern qx::ui::ImageList* CommonImages;
extern qx::ui::ImageList* CommonImagesDisabled;
extern qx::ui::ImageList* CommonImagesHot;
extern qx::ui::ImageList* SmallImages;

// The index in CommonImages of every resource, -1 before loading.
namespace CommonImageIndex {
inline int DBT_FIRST = -1, DBT_PRIOR = -1, DBT_NEXT = -1, DBT_LAST = -1, DBT_INSERT = -1, DBT_COPY = -1,
           DBT_DELETE = -1, DBT_EDIT = -1, DBT_POST = -1, DBT_CANCEL = -1, DBT_REFRESH = -1, DBT_FILTER = -1,
           DBT_FILTEROFF = -1, DBT_PRINT = -1, DBT_PREVIEW = -1, DBT_FULLWINDOW = -1, DBT_EXIT = -1,
           DBT_DESIGN = -1, DBT_OPENFOLDER = -1, DBT_CLOSEDFOLDER = -1, DBT_EXPORTTOEXCELDATASOURCE = -1,
           DBT_EXPORTTOEXCELDBGRID = -1, DBT_NEXTPAGE = -1, DBT_PRIORPAGE = -1, DBT_SAVE = -1, DBT_OPEN = -1,
           DBT_PASTE = -1, DBT_CUT = -1, DBT_FUNCTION = -1, DBT_VARIABLES = -1, DBT_FIND = -1,
           DBT_REPLACE = -1, PP_FORMATTER = -1, DBT_CLEAR = -1, DBT_WORDWRAP = -1, Scan = -1,
           DBT_ZOOM_IN = -1, DBT_ZOOM_OUT = -1, DBT_ZOOM_NONE = -1, DBT_ZOOM = -1, DBT_RUN = -1,
           DBT_COMPILE = -1, DBT_TREEEXPAND = -1, DBT_TREECOLLAPSE = -1, DBT_CURSOR = -1,
           DBT_SELECTREGION = -1, DBT_TEXT = -1, SIZEBYIMAGE = -1, DBT_SMARTCARD = -1;
// Index of a resource by its name ("DBT_PRINT", "Scan"), -1 when unknown.
int ByName(std::string_view resource);
} // namespace CommonImageIndex

// The resources of CommonImages in the order of their indexes (0 to 48).
const std::vector<std::string>& CommonImageNames();

// Makes the lists and bitmaps; once only (later calls do nothing).
void LoadCommonBitmaps();
void FreeCommonBitmaps();

// A single bitmap by resource name as PNG bytes: the copies of enabled
// glyphs (DBT_COPY, DBT_PRINT, ...), the arrows PP_LEFT, PP_RIGHT, PP_UP,
// PP_DOWN and the two-state button glyphs CSBBOK, CSBBCANCEL, CSBBALL,
// CSBBCLOSE (normal and disabled side by side). Empty when unknown.
const std::string& CommonBitmap(std::string_view name);

// The 32 x 32 pictures of the message boxes, drawn on request (PNG bytes).
enum class BoxIcon { Information, Warning, Error, Question };
std::string BoxIconPicture(BoxIcon kind);

// The 32 x 32 pictures of a printer's note: 0 a printer, 1 a printer
// switched off, 2 a printer with paper, 3 no paper (PNG bytes; empty for
// any other number).
std::string PrinterNotePicture(int Kind);

// A PNG file of RGBA pixels (width * height * 4 bytes, rows from the top).
std::string EncodePng(int width, int height, const std::vector<unsigned char>& rgba);
