#pragma once

// The picture store of the page menu's buttons: table PicList holds every
// picture in two sizes (16 and 32 pixels; 48-pixel buttons scale the 32-pixel
// ones) and three states (enabled, disabled, hot). TcsCoolBar loads pictures
// by id into three image lists of one size and hands out image indexes; its
// gallery TfrmSetPic ("Галлерея иконок") lets the administrator add, change
// and delete pictures and choose one.

#include "platform/db/ClientDataSet.h"
#include "core/data/MainConnectionName.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class csSizeImage { Small, Large, Large48 };

class TcsCoolBar : public qx::ui::Component {
public:
    explicit TcsCoolBar(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsCoolBar"; }

    // Connection of the queries and the picture table ("PicList").
    std::string DataBaseName = MainConnectionName;
    std::string TableName;

    csSizeImage SizeImage() const { return size_; }
    // 16, 32 or 48 pixels square for the three lists.
    void SetSizeImage(csSizeImage Size);
    int PixelSize() const;
    bool ShowText = false, ShowCaption = false, ShowHint = false;
    // The page menu reads the three values itself; no tool bar is attached
    // to the store, so setting them only keeps them.
    void SetShowText(bool Value) { ShowText = Value; }
    void SetShowCaption(bool Value) { ShowCaption = Value; }
    void SetShowHint(bool Value) { ShowHint = Value; }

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
// Stores a picture file's bytes as the 32-pixel image of one state and, in
// the same update, so that the picture shows in small buttons too, its
// 16-pixel form derived from it when the state has none (a 16-pixel image
// made by hand stays). Raises for bytes that are no readable picture.
void SetPicture(const std::string& DataBaseName, const std::string& TableName, int Id, TPicState State,
                const std::string& Bytes);
// Clears the 32-pixel image of one state.
void ClearPicture(const std::string& DataBaseName, const std::string& TableName, int Id, TPicState State);

// The gallery: a grid over the pictures whose picture columns ("Активна",
// "В фокусе", "Неактивна": the 32-pixel images) show the images and edit
// them in place; a picture loaded or cleared there is stored at once.
class TfrmSetPic : public qx::ui::Form {
public:
    explicit TfrmSetPic(qx::ui::Component* owner = nullptr);
    ~TfrmSetPic() override;
    std::string className() const override { return "TfrmSetPic"; }

    std::string DataBaseName = MainConnectionName;
    std::string TableName = "PicList";

    qx::ui::ToolBar* Navigator = nullptr;
    qx::ui::DataGrid* Grid = nullptr;
    qx::ui::Button *btnOk = nullptr, *btnCancel = nullptr;
    qx::ui::StatusBar* StatusBar1 = nullptr;
    // The rows the grid shows (ID, PICENABLE32, PICHOT32, PICDISABLE32).
    std::unique_ptr<qx::db::ClientDataSet> Pics;
    std::unique_ptr<qx::db::DataSource> PicsSource;

    // The rows as stored.
    std::vector<TPicRow> Rows;
    // The id of the current row, -1 when none.
    int CurrentId() const;
    void Reload(int SelectId = -1);
    void InsertRow();
    void CopyRow();
    void DeleteRow();
    // Loads a file (chosen in the open dialog) as one state of the current
    // row, through the in-place editor of its column.
    void EditPicture(TPicState State);
    // The grid column of a state.
    qx::ui::GridColumn* StateColumn(TPicState State) const;

protected:
    void doShow() override;

private:
    // A picture cell was written: stored at once, or put back on an error.
    void pictureChanged(qx::db::Field& Field, TPicState State);
    bool loading_ = false;
};
