#pragma once

// The picture store of the page menu's buttons: table PicList holds every
// picture in two sizes (16 and 32 pixels; 48-pixel buttons scale the 32-pixel
// ones) and three states (enabled, disabled, hot). TcsCoolBar loads pictures
// by id into three image lists of one size and hands out image indexes; its
// gallery TfrmSetPic ("Галлерея иконок") lets the administrator add, change
// and delete pictures and choose one.

#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

#include <functional>
#include <string>
#include <vector>

enum class csSizeImage { Small, Large, Large48 };

class TcsCoolBar : public qx::ui::Component {
public:
    explicit TcsCoolBar(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsCoolBar"; }

    // Connection of the queries and the picture table ("PicList").
    std::string DataBaseName = "RADerovi";
    std::string TableName;

    csSizeImage SizeImage() const { return size_; }
    // 16, 32 or 48 pixels square for the three lists.
    void SetSizeImage(csSizeImage Size);
    int PixelSize() const;
    bool ShowText = false, ShowCaption = false, ShowHint = false;

    qx::ui::ImageList* Images = nullptr;          // enabled
    qx::ui::ImageList* DisabledImages = nullptr;
    qx::ui::ImageList* HotImages = nullptr;

    // Loads the picture with this id into the three lists; the index of the
    // images added, or -1 when the row is missing or one of its three images
    // of this size is empty.
    int AddPicture(int Id);
    // The id chosen in the gallery, or -1 (cancelled, or no picture table).
    int ChoosePicture();

private:
    csSizeImage size_ = csSizeImage::Small;
};

// The three states of a picture, in the order of the gallery's columns.
enum class TPicState { Enable, Hot, Disable };

// The rows of the picture table for the gallery.
struct TPicRow {
    int Id = 0;
    std::string Enable32, Hot32, Disable32;
};

// Table operations of the gallery (the table name is checked as an
// identifier before it stands in SQL).
std::vector<TPicRow> ReadPicRows(const std::string& DataBaseName, const std::string& TableName);
// A new empty row with the next id of "PICLIST"; its id.
int InsertPicRow(const std::string& DataBaseName, const std::string& TableName);
// A copy of a row with a new id; its id.
int CopyPicRow(const std::string& DataBaseName, const std::string& TableName, int Id);
void DeletePicRow(const std::string& DataBaseName, const std::string& TableName, int Id);
// Stores a picture file's bytes as the 32-pixel image of one state and, so
// that the picture shows in small buttons too, its 16-pixel form derived
// from it. Raises for bytes that are no readable picture.
void SetPicture(const std::string& DataBaseName, const std::string& TableName, int Id, TPicState State,
                const std::string& Bytes);

class TfrmSetPic : public qx::ui::Form {
public:
    explicit TfrmSetPic(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmSetPic"; }

    std::string DataBaseName = "RADerovi";
    std::string TableName = "PicList";

    qx::ui::ToolBar* Navigator = nullptr;
    qx::ui::ListBox* Grid = nullptr;  // "Id" of each row
    qx::ui::Image *imgEnable = nullptr, *imgHot = nullptr, *imgDisable = nullptr;
    qx::ui::Button *btnOk = nullptr, *btnCancel = nullptr;
    qx::ui::StatusBar* StatusBar1 = nullptr;

    std::vector<TPicRow> Rows;
    // The id of the current row, -1 when none.
    int CurrentId() const;
    void Reload(int SelectId = -1);
    void InsertRow();
    void CopyRow();
    void DeleteRow();
    // Loads a file (chosen in the open dialog) as one state of the current row.
    void EditPicture(TPicState State);

protected:
    void doShow() override;

private:
    void showCurrent();
};
