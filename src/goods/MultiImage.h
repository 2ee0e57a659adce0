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

// The script function ResizeImage(FileSource, FileTarget, NewWidth,
// NewHeight, isChangeName).
void RegisterMediaScriptFunctions();
