#pragma once

// Media files of a record: the pictures of a record of any table (a goods
// item, a reference record, a document), kept as files in the media folder
// (МЕДИАБИБЛИОТЕКА/MediaFilesPath) with two scaled copies each in its
// sub-folders "SmallSize" and "NormalSize", described by MEDIAFILES, bound
// in order to records by MEDIAFILERELATIONS, every change logged.
//
//   TMultiImageData media;
//   media.TableName = "LABEL"; media.IdRecord = "12"; media.MediaFolder = folder;
//   media.LoadData();                  // rows by their stored order
//   media.Rows.push_back(newPicture);  // IsInserted
//   media.SaveData();                  // one transaction; marks cleared after it
//
// The frame of a card (a strip of the pictures) works on this model.

#include "platform/ui/Containers.h"
#include "userfields/UserFieldFrames.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The size a picture gets: never enlarged, proportions kept; a bound of 0
// is left free.
struct TPictureSize {
    int Width = 0, Height = 0;
    friend bool operator==(const TPictureSize&, const TPictureSize&) = default;
};
TPictureSize ResizedPictureSize(int PictureWidth, int PictureHeight, int Width, int Height);
// The name of a scaled copy: with ChangeName and Small, "_" + Width + "x" +
// Height before the extension.
std::string ResizedTargetName(const std::string& TargetName, int Width, int Height, bool Small, bool ChangeName);
// Scales the picture in Bytes and saves it (quality 90, in the target's
// format by its extension) under the target name; false with a message box
// when it cannot.
bool ResizeImageStream(const std::string& Bytes, const std::string& SourceName, const std::string& TargetName,
                       int Width, int Height, bool Small, bool ChangeName);

// The picture formats a record may hold (by extension, with the dot, any
// case): bmp, gif, jpg, jpeg, png, tif, tiff and ico.
bool IsMediaPictureExtension(const std::string& Extension);
// The filter of the picture dialog.
extern const char* const kMediaPictureFilter;

struct TMediaRow {
    int Id = 0;           // the relation
    int IdMediaFile = 0;  // the file row
    std::string Name, FileName, FileUrl, FileExt, Guid;
    std::string Image;    // the picture's bytes
    bool IsEdited = false, IsInserted = false;
};

class TMultiImageData {
public:
    std::string DatabaseName;  // the main connection when empty
    std::string TableName;
    std::string IdRecord;
    std::filesystem::path MediaFolder;
    int SmallWidth = 163, SmallHeight = 163, NormalWidth = 800, NormalHeight = 800;
    bool SmallChangeName = false;

    std::vector<TMediaRow> Rows;
    std::vector<int> DeletedRelations;

    void Clear() {
        Rows.clear();
        DeletedRelations.clear();
    }
    // The record's pictures by their stored order; a file that is missing
    // or lies outside the media folder leaves its row without picture.
    void LoadData();
    // Removes a row; a stored relation is deleted at the next save.
    void DeleteRow(size_t Index);
    // A new picture from a file put at Index (the rows from there move one
    // place on); false with Error, and no row added, for a format the
    // program does not read.
    bool InsertFromFile(size_t Index, const std::filesystem::path& File, std::string& Error);
    // A picture file the user chose for row Index (a new row when Index is
    // Rows.size()); false with Error for a format the program does not read.
    bool LoadFromFile(size_t Index, const std::filesystem::path& File, std::string& Error);
    // Writes every change in one transaction (relations, logs, file rows):
    // positions 1..n for all rows, new pictures and changed ones as new
    // files, removed relations deleted. Files written for a save that fails
    // are removed again. Marks and the deletion list are cleared after it.
    void SaveData();
    // The full name of a stored file inside the media folder; nothing for
    // a name that leads outside it.
    std::optional<std::filesystem::path> StoredFile(const std::string& FileUrl) const;

private:
    std::string newFile(TMediaRow& Row, std::vector<std::filesystem::path>& Written);
};

namespace qx::ui {
class Button;
class Image;
class ListBox;
class MenuItem;
class PopupMenu;
class ScrollBox;
class ToolBar;
class ToolButton;
} // namespace qx::ui

// The frame of a user field of kind 20 on a card: the strip of the record's
// pictures (grdThumb, in their stored order), the chosen one large
// (grdImage), a bar to load a picture from a file or save it to one and a
// navigator (first, prior, next, last, insert, delete). The card builder
// places it as "P_" + the field name and loads and saves it with the card.
class TfrmMultiImage : public qx::ui::Panel, public TcsUserFieldFrame {
public:
    explicit TfrmMultiImage(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmMultiImage"; }
    QX_ANCESTRY(TfrmMultiImage, Panel)

    TMultiImageData Data;
    qx::ui::Panel* pnlTop = nullptr;
    qx::ui::ToolBar* tbImage = nullptr;
    qx::ui::ListBox* grdThumb = nullptr;
    qx::ui::Image* grdImage = nullptr;
    qx::ui::Button *miLoadFromFile = nullptr, *miSaveToFile = nullptr;
    qx::ui::ToolButton *nvFirst = nullptr, *nvPrior = nullptr, *nvNext = nullptr, *nvLast = nullptr,
                       *nvInsert = nullptr, *nvDelete = nullptr;
    // The small pictures of the rows side by side ("imgThumb1", ...); a
    // click chooses the row, the current one stands out.
    qx::ui::ScrollBox* sbThumbs = nullptr;
    std::vector<qx::ui::Image*> Thumbs;
    // The frame's popup menu: the bar's and the navigator's commands.
    qx::ui::PopupMenu* ppmImage = nullptr;
    qx::ui::MenuItem *itemLoadFromFile = nullptr, *itemInsertFromFile = nullptr, *itemSaveToFile = nullptr,
                     *itemDelete = nullptr;

    // Takes the media folder and the sizes of the copies from the settings.
    void ApplySettings();
    void SetRecordId(int Id) override { Data.IdRecord = std::to_string(Id); }
    void ClearValues() override;
    void LoadValues() override;
    // A card opened as a copy of a record starts with no pictures.
    void CopyValuesFrom(int SourceId) override { (void)SourceId; }
    void SaveValues() override;
    void SetEditable(bool Editable) override;
    // MEDIAFILESPATH: the media folder of this card; setting it reloads
    // the pictures of a stored record.
    bool SetScriptProperty(std::string_view Name, const qx::ui::Variant& Value) override;
    bool GetScriptProperty(std::string_view Name, qx::ui::Variant& Value) const override;

    int Current() const { return current_; }
    void SetCurrent(int Index);
    // The picture dialog's choice into the current row (a new row when
    // there is none); Insert puts it before the current row.
    void miLoadFromFileClick();
    void InsertFromFileClick();
    void miSaveToFileClick();
    void DeleteCurrent();

private:
    void refresh();
    void refreshThumbs();
    bool choosePicture(std::string& File);
    int current_ = -1;
    bool editable_ = true;
};

// Registers the frame for user fields of kind 20 with the card builder.
void RegisterMultiImageFrame();

// The script function ResizeImage(FileSource, FileTarget, NewWidth,
// NewHeight, isChangeName).
void RegisterMediaScriptFunctions();
