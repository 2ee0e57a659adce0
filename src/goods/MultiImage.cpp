/*
 * Keeps the ordered pictures of one record of a table: rows in memory, files in the media folder,
 * and links in mediafilerelations that point to mediafiles. Edits change only the rows and their
 * flags; SaveData then writes files and database together and removes the files again when it
 * fails. The frame on top holds the current index and passes user actions to the data object,
 * after which refresh brings the controls back in line with the rows. The table name, record id
 * and media folder must be set before loading. The scaling helpers serve both the save and the
 * script function ResizeImage.
 */
#include "goods/MultiImage.h"
#include "goods/MediaSettings.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "platform/image/Picture.h"
#include "platform/image/Resample.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Containers.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

// Captions and masks alternate between bars, and the masks of one entry are parted by semicolons.
// The open and the save dialog share this list.
const char* const kMediaPictureFilter =
    "All (*.tif;*.gif;*.png;*.jpg;*.jpeg;*.bmp;*.ico)|*.tif;*.gif;*.png;*.jpg;*.jpeg;*.bmp;*.ico|"
    "All graphics (*.tif;*.gif;*.png)|*.tif;*.gif;*.png|Portable Network Graphics (*.png)|*.png|"
    "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico";

namespace {

// The result keeps its leading dot, as IsMediaPictureExtension expects. The cast matters because
// tolower is undefined for negative char values, which non-ASCII bytes can give.
std::string lowerExt(const fs::path& p) {
    std::string e = p.extension().string();
    for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

// Gives 32 random hex digits grouped 8-4-4-4-12 without braces, 36 characters in all. The
// generator is static, so it is seeded once and later calls continue its sequence.
std::string newGuid() {
    static std::mt19937_64 gen{std::random_device{}()};
    const char* hex = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < 32; ++i) {
        // The dash goes in before digits 8, 12, 16 and 20, counted from zero.
        if (i == 8 || i == 12 || i == 16 || i == 20) s += '-';
        s += hex[gen() & 15];
    }
    return s;
}

void writeBytes(const fs::path& File, const std::string& Bytes) {
    std::ofstream out(File, std::ios::binary | std::ios::trunc);
    out.write(Bytes.data(), std::streamsize(Bytes.size()));
    // One check covers opening too: writing to a stream that failed to open leaves it failed.
    if (!out) throw std::runtime_error("Не удалось записать файл " + File.string());
}

std::string text(const qx::db::Value& v) { return v.isNull() ? std::string() : Trim(v.asString()); }

} // namespace

// Fits a W by H picture into a Width by Height box, keeping its proportions and never enlarging
// it. For example, 1600x1200 into 800x800 gives factors 0.5 and 0.667; the smaller wins and the
// result is 800x600. A picture without a positive size gives the default TPictureSize.
TPictureSize ResizedPictureSize(int W, int H, int Width, int Height) {
    if (W <= 0 || H <= 0) return {};
    double fx = Width > 0 ? double(Width) / W : 0, fy = Height > 0 ? double(Height) / H : 0;
    if (fx > 1) fx = 1;
    if (fy > 1) fy = 1;
    // A side of zero or less sets no limit, so it takes the other side's factor: 1600x1200 with
    // width 800 and height 0 becomes 800x600. With neither side given, both factors stay 0 and the
    // original size is returned below.
    if (fx == 0) fx = fy;
    if (fy == 0) fy = fx;
    const double f = std::min(fx, fy);
    if (f == 1 || f == 0) return {W, H};
    return {int(std::lround(W * f)), int(std::lround(H * f))};
}

// Only a small copy with ChangeName set is renamed: "a.jpg" at 163 by 163 becomes "a_163x163.jpg".
// The numbers are those of the requested box, not of the scaled picture, so the name can be worked
// out without decoding the image.
std::string ResizedTargetName(const std::string& TargetName, int Width, int Height, bool Small, bool ChangeName) {
    if (!(Small && ChangeName)) return TargetName;
    const fs::path p(TargetName);
    const std::string ext = p.extension().string();
    const std::string stem = TargetName.substr(0, TargetName.size() - ext.size());
    return stem + "_" + std::to_string(Width) + "x" + std::to_string(Height) + ext;
}

// Writes a scaled copy of an encoded picture and tells whether it did. Empty bytes or an empty
// decoded picture give false silently, while an exception is shown to the user and also becomes
// false. Callers therefore go on without the copy instead of failing.
bool ResizeImageStream(const std::string& Bytes, const std::string& SourceName, const std::string& TargetName,
                       int Width, int Height, bool Small, bool ChangeName) {
    (void)SourceName;
    try {
        if (Bytes.empty()) return false;
        const qx::image::Picture picture = qx::image::decodePicture(Bytes);
        if (picture.empty()) return false;
        const TPictureSize size = ResizedPictureSize(picture.width, picture.height, Width, Height);
        const std::string target = ResizedTargetName(TargetName, Width, Height, Small, ChangeName);
        // A picture that already fits skips the resampling but is still encoded anew, so the copy
        // need not match the source bytes.
        const qx::image::Picture scaled = size.Width == picture.width && size.Height == picture.height
                                              ? picture
                                              : qx::image::resample(picture, size.Width, size.Height);
        // The target's extension picks the format. When that format cannot be written, JPEG data
        // goes into the file under the unchanged name.
        qx::image::ImageFormat format = qx::image::formatByExtension(target);
        if (!qx::image::canWrite(format)) format = qx::image::ImageFormat::Jpeg;
        const std::string out = qx::image::encodePicture(scaled, format, 90);
        std::error_code ec;
        // The error code overload keeps a target that cannot be removed from throwing here; the
        // write that follows reports its own failure.
        fs::remove(target, ec);
        writeBytes(target, out);
        return true;
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при изменении размера изображения: ") + e.what());
        return false;
    }
}

// Expects the extension with its dot, in either case: ".JPG" passes and "jpg" does not.
bool IsMediaPictureExtension(const std::string& Extension) {
    std::string e = Extension;
    for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* ok : {".bmp", ".gif", ".jpg", ".jpeg", ".png", ".tif", ".tiff", ".ico"})
        if (e == ok) return true;
    return false;
}

// Turns a stored URL into a path strictly inside MediaFolder, or into nothing. Backslashes count
// as separators, and a relative name is taken from the media folder.
std::optional<fs::path> TMultiImageData::StoredFile(const std::string& FileUrl) const {
    std::string name = Trim(FileUrl);
    if (name.empty()) return std::nullopt;
    for (char& c : name)
        if (c == '\\') c = '/';
    const fs::path folder = fs::weakly_canonical(MediaFolder);
    fs::path p(name);
    if (p.is_relative()) p = folder / p;
    // Resolving ".." and links before the comparison makes the prefix test speak of the real
    // location; the weak form also accepts a file that does not exist.
    p = fs::weakly_canonical(p);
    const std::string f = folder.string(), s = p.string();
    // A matching prefix alone is not enough: with the folder "/media", the path "/media2/a.jpg"
    // starts the same but has no slash at the folder's end. The test of f.back() covers a folder
    // that itself ends in a slash, such as the root. The folder itself is refused by the length
    // check.
    if (s.size() <= f.size() || s.compare(0, f.size(), f) != 0 || (s[f.size()] != '/' && f.back() != '/'))
        return std::nullopt;
    return p;
}

void TMultiImageData::LoadData() {
    Clear();
    const std::string db = DatabaseName.empty() ? MainConnectionName : DatabaseName;
    // The left join keeps a link whose mediafiles record is gone, so it still appears as a row and
    // can be deleted. The aliases keep the link's id apart from the id that s.* brings along.
    const TSelectedRows r = SelectRows(db,
                                       "select r.nOrder, r.id AS RelId, r.IdMediaFile AS RelFile, s.* from mediafilerelations r\n"
                                       "  left outer join mediafiles s on s.id = r.IdMediaFile\n"
                                       "  where r.idrecord = :idrecord and tablename = :Tablename\n"
                                       "  order by r.nOrder, r.id",
                                       {{"idrecord", qx::db::Value(IdRecord)}, {"Tablename", qx::db::Value(TableName)}});
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        TMediaRow row;
        row.Id = int(r.Field(i, "RELID").asInt64());
        row.IdMediaFile = r.Field(i, "RELFILE").isNull() ? 0 : int(r.Field(i, "RELFILE").asInt64());
        row.Name = text(r.Field(i, "NAME"));
        row.FileName = text(r.Field(i, "FILENAME"));
        row.FileExt = text(r.Field(i, "FILEEXT"));
        row.Guid = text(r.Field(i, "GUID"));
        row.FileUrl = text(r.Field(i, "FILEURL"));
        // A file that is missing or lies outside the media folder leaves Image empty, but the row
        // stays in the list.
        if (const auto file = StoredFile(row.FileUrl); file && fs::exists(*file))
            row.Image = qx::image::readFileBytes(*file);
        Rows.push_back(std::move(row));
    }
}

// Only drops the row in memory; a saved link is noted for SaveData to delete. A row not yet saved
// has no link, so nothing is noted for it.
void TMultiImageData::DeleteRow(size_t Index) {
    if (Index >= Rows.size()) return;
    if (Rows[Index].Id > 0) DeletedRelations.push_back(Rows[Index].Id);
    Rows.erase(Rows.begin() + std::ptrdiff_t(Index));
}

// Puts a new picture before the row at Index, or at the end when Index is beyond it. The extension
// is tested before a row is added, so a refused file leaves the rows as they were.
bool TMultiImageData::InsertFromFile(size_t Index, const fs::path& File, std::string& Error) {
    if (!IsMediaPictureExtension(lowerExt(File))) {
        Error = "Формат файла " + lowerExt(File) + " не поддерживается";
        return false;
    }
    Index = std::min(Index, Rows.size());
    TMediaRow row;
    // Set before LoadFromFile runs, which would otherwise mark the row as an edit of a saved link.
    row.IsInserted = true;
    Rows.insert(Rows.begin() + std::ptrdiff_t(Index), std::move(row));
    if (LoadFromFile(Index, File, Error)) return true;
    Rows.erase(Rows.begin() + std::ptrdiff_t(Index));
    return false;
}

// Replaces the picture of an existing row, or appends a new row when Index is past the end.
// Nothing is written to the media folder or the database yet.
bool TMultiImageData::LoadFromFile(size_t Index, const fs::path& File, std::string& Error) {
    const std::string ext = lowerExt(File);
    if (!IsMediaPictureExtension(ext)) {
        Error = "Формат файла " + ext + " не поддерживается";
        return false;
    }
    if (Index >= Rows.size()) {
        Rows.push_back({});
        Rows.back().IsInserted = true;
        Index = Rows.size() - 1;
    } else if (!Rows[Index].IsInserted) {
        Rows[Index].IsEdited = true;
    }
    TMediaRow& row = Rows[Index];
    row.Image = qx::image::readFileBytes(File);
    row.Name = File.filename().string();
    row.FileExt = ext;
    // The file name and URL are provisional: when SaveData stores the picture as a new file,
    // newFile replaces both.
    row.FileName = row.Guid.empty() ? row.Name : row.Guid + ext;
    row.FileUrl = (MediaFolder / row.FileName).string();
    return true;
}

// Stores the row's picture under a fresh GUID name, with its two scaled copies in subfolders of
// the media folder. A new GUID is taken even for a row that had one, so the earlier file is not
// overwritten. Paths go into Written so that SaveData can remove them on failure.
std::string TMultiImageData::newFile(TMediaRow& Row, std::vector<fs::path>& Written) {
    Row.Guid = newGuid();
    Row.FileName = Row.Guid + Row.FileExt;
    const fs::path url = MediaFolder / Row.FileName;
    fs::create_directories(MediaFolder);
    fs::create_directories(MediaFolder / "SmallSize");
    fs::create_directories(MediaFolder / "NormalSize");
    writeBytes(url, Row.Image);
    Written.push_back(url);
    const std::string small = (MediaFolder / "SmallSize" / Row.FileName).string();
    const std::string normal = (MediaFolder / "NormalSize" / Row.FileName).string();
    if (ResizeImageStream(Row.Image, url.string(), small, SmallWidth, SmallHeight, true, SmallChangeName))
        Written.push_back(ResizedTargetName(small, SmallWidth, SmallHeight, true, SmallChangeName));
    if (ResizeImageStream(Row.Image, url.string(), normal, NormalWidth, NormalHeight, false, false))
        Written.push_back(normal);
    Row.FileUrl = url.string();
    return Row.FileUrl;
}

// Writes deletions first and then the rows in list order, all in one transaction. The log calls
// below use action 1 for a link given another file, 2 for an insertion and 3 for a deletion.
// Exceptions reach the caller after the written files have been removed.
void TMultiImageData::SaveData() {
    const std::string db = DatabaseName.empty() ? MainConnectionName : DatabaseName;
    TqxSqlConnection& conn = ConnectionByName(db);
    std::vector<fs::path> written;
    try {
        // Declared inside the try block, so on an exception the transaction object is destroyed
        // before the handler removes the files.
        OwnGlobalTransaction tx(conn);
        auto relationLog = [&](int IdRelation, int Action) {
            ExecStatement(db,
                          "insert into mediafilerelationlogs (id,idmediafilerelation, idaction, dateaction) values "
                          "(gen_id(mediafilerelationlogs,1),:idmediafilerelation,:idaction,current_timestamp)",
                          {{"idmediafilerelation", qx::db::Value(IdRelation)}, {"idaction", qx::db::Value(Action)}});
        };
        auto fileLog = [&](int IdFile, int Action) {
            ExecStatement(db,
                          "insert into mediafilelogs (id,idmediafile, idaction, dateaction) values "
                          "(gen_id(mediafilelogs,1),:idmediafile,:idaction,current_timestamp)",
                          {{"idmediafile", qx::db::Value(IdFile)}, {"idaction", qx::db::Value(Action)}});
        };
        // The file goes to disk before its record is inserted, because newFile sets the GUID, file
        // name and URL that the statement stores.
        auto insertFile = [&](TMediaRow& row) {
            newFile(row, written);
            TGenId gen;
            gen.DataBaseName = db;
            const int id = gen.NextId("mediafiles");
            ExecStatement(db,
                          "insert into mediafiles (id,GUID,Name,FileName,FileURL,FileExt,FILETYPE,DATECHANGE) values "
                          "(:id,:GUID,:Name,:FileName,:FileURL,:FileExt,0,current_timestamp)",
                          {{"id", qx::db::Value(id)},
                           {"GUID", qx::db::Value(row.Guid)},
                           {"Name", qx::db::Value(row.Name)},
                           {"FileName", qx::db::Value(row.FileName)},
                           {"FileURL", qx::db::Value(row.FileUrl)},
                           {"FileExt", qx::db::Value(row.FileExt)}});
            fileLog(id, 2);
            return id;
        };
        for (int id : DeletedRelations) {
            if (id <= 0) continue;
            // Only the link goes; the mediafiles record and the file stay, as another record may
            // be linked to them.
            ExecStatement(db, "delete from mediafilerelations where id = :Id", {{"Id", qx::db::Value(id)}});
            relationLog(id, 3);
        }
        int position = 0;
        for (TMediaRow& row : Rows) {
            // Positions are numbered anew from 1 on each save, which closes the gaps left by
            // deletions and makes room for insertions.
            ++position;
            if (row.IsInserted) {
                int file = row.IdMediaFile;
                if (file < 1 && !Trim(row.FileUrl).empty()) {
                    // A row naming a stored file binds to it.
                    const qx::db::Value v = SelectOneValue(db, "select id from mediafiles where fileurl = :fileurl",
                                                           {{"fileurl", qx::db::Value(row.FileUrl)}});
                    file = v.isNull() ? 0 : int(v.asInt64());
                }
                // Reached with no id when neither the row nor the lookup by URL names a stored
                // file; only then is a new one written.
                if (file < 1) file = insertFile(row);
                TGenId gen;
                gen.DataBaseName = db;
                row.Id = gen.NextId("mediafilerelations");
                ExecStatement(db,
                              "insert into mediafilerelations (id,TableName,IdRecord,NOrder,IDMEDIAFILE,DATECHANGE) values "
                              "(:id,:TableName,:IdRecord,:NOrder,:IDMEDIAFILE,current_timestamp)",
                              {{"id", qx::db::Value(row.Id)},
                               {"TableName", qx::db::Value(TableName)},
                               {"IdRecord", qx::db::Value(IdRecord)},
                               {"NOrder", qx::db::Value(position)},
                               {"IDMEDIAFILE", qx::db::Value(file)}});
                row.IdMediaFile = file;
                relationLog(row.Id, 2);
            } else if (row.IsEdited) {
                // A changed picture is a new file: another record may use the old one.
                const int file = insertFile(row);
                ExecStatement(db,
                              "update mediafilerelations set NOrder = :NOrder,IDMEDIAFILE = :IDMEDIAFILE,"
                              "DATECHANGE = current_timestamp where id = :Id",
                              {{"NOrder", qx::db::Value(position)}, {"IDMEDIAFILE", qx::db::Value(file)},
                               {"Id", qx::db::Value(row.Id)}});
                row.IdMediaFile = file;
                relationLog(row.Id, 1);
            } else {
                // IS DISTINCT FROM also treats a null order as different, where a plain inequality
                // would skip it. Rows already in place are not updated, and a mere move changes
                // neither DATECHANGE nor the log.
                ExecStatement(db, "update mediafilerelations set NOrder = :NOrder where id = :Id and NOrder IS DISTINCT FROM :NOrder",
                              {{"NOrder", qx::db::Value(position)}, {"Id", qx::db::Value(row.Id)}});
            }
        }
        tx.commit();
    } catch (...) {
        // The files of a save that did not happen go again.
        std::error_code ec;
        for (const fs::path& p : written) fs::remove(p, ec);
        throw;
    }
    // The flags and the deletion list are cleared only after the commit, so the next save treats
    // these rows as unchanged.
    for (TMediaRow& row : Rows) row.IsEdited = row.IsInserted = false;
    DeletedRelations.clear();
}

using namespace qx::ui;

namespace {
const int kThumbWidth = 96, kThumbHeight = 72, kThumbGap = 4;
}

// Builds the controls and connects them to the frame's methods. The order matters at the end:
// refresh touches the buttons, list, image, menu items and thumbnails, so they must all exist
// before it is called.
TfrmMultiImage::TfrmMultiImage(Component* owner) : Panel(owner) {
    setCaption("");
    setBevelOuter(Bevel::None);
    pnlTop = make<Panel>("pnlTop");
    pnlTop->setParent(this);
    pnlTop->setAlign(Align::Top);
    pnlTop->setHeight(30);
    pnlTop->setCaption("");
    pnlTop->setBevelOuter(Bevel::None);
    miLoadFromFile = make<Button>("miLoadFromFile");
    miLoadFromFile->setParent(pnlTop);
    miLoadFromFile->setCaption("Загрузить из файла");
    miLoadFromFile->setBounds(2, 2, 140, 26);
    miSaveToFile = make<Button>("miSaveToFile");
    miSaveToFile->setParent(pnlTop);
    miSaveToFile->setCaption("Сохранить в файл");
    miSaveToFile->setBounds(146, 2, 130, 26);
    tbImage = make<ToolBar>("tbImage");
    tbImage->setParent(pnlTop);
    tbImage->setAlign(Align::None);
    tbImage->setBounds(282, 2, 160, 26);
    tbImage->setShowCaptions(true);
    tbImage->setButtonSize(24, 22);
    nvFirst = tbImage->addButton("nvFirst", "|<");
    nvPrior = tbImage->addButton("nvPrior", "<");
    nvNext = tbImage->addButton("nvNext", ">");
    nvLast = tbImage->addButton("nvLast", ">|");
    nvInsert = tbImage->addButton("nvInsert", "+");
    nvDelete = tbImage->addButton("nvDelete", "-");
    miLoadFromFile->OnClick = [this](Component*) { miLoadFromFileClick(); };
    miSaveToFile->OnClick = [this](Component*) { miSaveToFileClick(); };
    nvFirst->OnClick = [this](Component*) { SetCurrent(0); };
    // No range check is needed here: SetCurrent ignores -1 and an index past the last row, and
    // likewise the -1 that the last button gives for an empty list.
    nvPrior->OnClick = [this](Component*) { SetCurrent(current_ - 1); };
    nvNext->OnClick = [this](Component*) { SetCurrent(current_ + 1); };
    nvLast->OnClick = [this](Component*) { SetCurrent(int(Data.Rows.size()) - 1); };
    nvInsert->OnClick = [this](Component*) { InsertFromFileClick(); };
    nvDelete->OnClick = [this](Component*) { DeleteCurrent(); };
    nvFirst->setHint("Первая");
    nvPrior->setHint("Предыдущая");
    nvNext->setHint("Следующая");
    nvLast->setHint("Последняя");
    nvInsert->setHint("Добавить");
    nvDelete->setHint("Удалить");
    tbImage->arrange();

    grdThumb = make<ListBox>("grdThumb");
    grdThumb->setParent(this);
    grdThumb->setAlign(Align::Left);
    grdThumb->setWidth(200);
    // Click and change lead to the same call; when both arrive for one selection, the second finds
    // the row already current and returns.
    grdThumb->OnClick = [this](Component*) { SetCurrent(grdThumb->itemIndex()); };
    grdThumb->OnChange = [this](Component*) { SetCurrent(grdThumb->itemIndex()); };

    sbThumbs = make<ScrollBox>("sbThumbs");
    sbThumbs->setParent(this);
    sbThumbs->setAlign(Align::Bottom);
    sbThumbs->setHeight(kThumbHeight + 2 * kThumbGap + 18);

    grdImage = make<Image>("grdImage");
    grdImage->setParent(this);
    grdImage->setAlign(Align::Client);
    grdImage->setCaption("Фото");
    grdImage->setCenter(true);
    grdImage->setProportional(true);
    grdImage->setStretch(true);
    ppmImage = make<PopupMenu>("ppmImage");
    itemLoadFromFile = ppmImage->add("Загрузить из файла", 0, [this](Component*) { miLoadFromFileClick(); });
    itemInsertFromFile = ppmImage->add("Добавить из файла", 0, [this](Component*) { InsertFromFileClick(); });
    itemSaveToFile = ppmImage->add("Сохранить в файл", 0, [this](Component*) { miSaveToFileClick(); });
    ppmImage->add("-");
    itemDelete = ppmImage->add("Удалить", 0, [this](Component*) { DeleteCurrent(); });
    // The three areas share one menu, and its commands act on the current row.
    for (Control* c : std::initializer_list<Control*>{grdImage, grdThumb, sbThumbs}) c->setPopupMenu(ppmImage);
    ApplySettings();
    refresh();
}

// Copies the media settings into the data object and turns backslashes in the folder into slashes.
// Without a shop the data object keeps the values it has. Loaded rows are not read again.
void TfrmMultiImage::ApplySettings() {
    if (!MainShop) return;
    const TMediaSettings& media = MainShop->Service<TMediaSettings>();
    std::string folder = media.MediaFilesPath;
    for (char& c : folder)
        if (c == '\\') c = '/';
    Data.MediaFolder = folder;
    Data.SmallWidth = media.ThumbSmallSizeWidth;
    Data.SmallHeight = media.ThumbSmallSizeHeight;
    Data.NormalWidth = media.ThumbNormalSizeWidth;
    Data.NormalHeight = media.ThumbNormalSizeHeight;
    Data.SmallChangeName = media.ThumbSmallSizeChangeName;
}

// Brings the controls in line with the rows, the current index and the editable state. Methods
// that change one of these call it last.
void TfrmMultiImage::refresh() {
    std::vector<std::string> names;
    for (size_t i = 0; i < Data.Rows.size(); ++i)
        names.push_back(std::to_string(i + 1) + ". " + Data.Rows[i].Name);
    grdThumb->setItems(std::move(names));
    if (Data.Rows.empty()) current_ = -1;
    else current_ = std::clamp(current_, 0, int(Data.Rows.size()) - 1);
    grdThumb->setItemIndex(current_);
    grdImage->setPictureData(current_ >= 0 ? Data.Rows[size_t(current_)].Image : std::string());
    const bool any = current_ >= 0;
    miLoadFromFile->setEnabled(editable_);
    nvInsert->setEnabled(editable_);
    nvDelete->setEnabled(editable_ && any);
    miSaveToFile->setEnabled(any && !Data.Rows[size_t(current_)].Image.empty());
    nvFirst->setEnabled(current_ > 0);
    nvPrior->setEnabled(current_ > 0);
    nvNext->setEnabled(any && current_ + 1 < int(Data.Rows.size()));
    nvLast->setEnabled(any && current_ + 1 < int(Data.Rows.size()));
    // The menu items copy the state of their buttons, so the conditions are kept in one place
    // above.
    itemLoadFromFile->setEnabled(miLoadFromFile->enabled());
    itemInsertFromFile->setEnabled(nvInsert->enabled());
    itemSaveToFile->setEnabled(miSaveToFile->enabled());
    itemDelete->setEnabled(nvDelete->enabled());
    refreshThumbs();
}

void TfrmMultiImage::refreshThumbs() {
    // One small picture a row; a picture is handed over again only when it
    // changed, so moving through the rows does not decode them all anew.
    while (Thumbs.size() > Data.Rows.size()) {
        Thumbs.back()->free();
        Thumbs.pop_back();
    }
    while (Thumbs.size() < Data.Rows.size()) {
        const int index = int(Thumbs.size());
        auto* thumb = make<Image>("imgThumb" + std::to_string(index + 1));
        thumb->setParent(sbThumbs);
        // Each thumbnail takes 96 pixels plus a gap of 4, so the third, with index 2, starts at 4
        // + 2 * 100 = 204.
        thumb->setBounds(kThumbGap + index * (kThumbWidth + kThumbGap), kThumbGap, kThumbWidth, kThumbHeight);
        thumb->setCenter(true);
        thumb->setProportional(true);
        thumb->setStretch(true);
        thumb->setPopupMenu(ppmImage);
        // The index is captured by value and stays right because the thumbnail never changes its
        // position.
        thumb->OnClick = [this, index](Component*) { SetCurrent(index); };
        Thumbs.push_back(thumb);
    }
    for (size_t i = 0; i < Thumbs.size(); ++i) {
        Image* thumb = Thumbs[i];
        if (thumb->pictureData() != Data.Rows[i].Image) thumb->setPictureData(Data.Rows[i].Image);
        thumb->setHint(Data.Rows[i].Name);
        thumb->setColor(int(i) == current_ ? color::Highlight : color::BtnFace);
    }
}

void TfrmMultiImage::SetCurrent(int Index) {
    if (Data.Rows.empty() || Index < 0 || Index >= int(Data.Rows.size())) return;
    // The list's own index is compared too: if it shows another row while the current one is
    // unchanged, refresh sets it back. The return also stops a repeated call for a row that is
    // already shown.
    if (Index == current_ && grdThumb->itemIndex() == Index) return;
    current_ = Index;
    refresh();
}

void TfrmMultiImage::ClearValues() {
    Data.Clear();
    current_ = -1;
    refresh();
}

// Reads the pictures of the record and selects the first. Without a table name, or with a record
// id that is empty or "0", there is nothing to query and the frame is emptied.
void TfrmMultiImage::LoadValues() {
    if (Data.TableName.empty() || Data.IdRecord.empty() || Data.IdRecord == "0") {
        ClearValues();
        return;
    }
    Data.LoadData();
    current_ = Data.Rows.empty() ? -1 : 0;
    refresh();
}

// An exception from SaveData passes through to the caller, and the refresh is then skipped.
void TfrmMultiImage::SaveValues() {
    Data.SaveData();
    refresh();
}

void TfrmMultiImage::SetEditable(bool Editable) {
    editable_ = Editable;
    refresh();
}

bool TfrmMultiImage::SetScriptProperty(std::string_view Name, const qx::ui::Variant& Value) {
    if (Name != "MEDIAFILESPATH") return false;
    std::string folder = Value.asString();
    for (char& c : folder)
        if (c == '\\') c = '/';
    Data.MediaFolder = folder;
    // With a record set, its pictures are read again, because StoredFile accepts and resolves
    // files against the folder just changed. Without one, the folder simply waits for the next
    // load.
    if (!Data.IdRecord.empty() && Data.IdRecord != "0") LoadValues();
    return true;
}

bool TfrmMultiImage::GetScriptProperty(std::string_view Name, qx::ui::Variant& Value) const {
    // Scripts read the folder as MEDIAFILESPARH (so the name has always been spelled).
    if (Name != "MEDIAFILESPARH" && Name != "MEDIAFILESPATH") return false;
    Value = qx::ui::Variant(Data.MediaFolder.string());
    return true;
}

// False when the dialog is cancelled or names a file that does not exist; in the second case File
// has already been filled.
bool TfrmMultiImage::choosePicture(std::string& File) {
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Open;
    r.filter = kMediaPictureFilter;
    if (!runFileDialog(r) || r.fileName.empty()) return false;
    File = r.fileName;
    return fs::exists(File);
}

void TfrmMultiImage::miLoadFromFileClick() {
    if (!editable_) return;
    std::string file, error;
    if (!choosePicture(file)) return;
    // Replaces the current picture. With no rows the index equals their count, 0, and LoadFromFile
    // then appends the first one.
    const size_t index = current_ >= 0 ? size_t(current_) : Data.Rows.size();
    if (!Data.LoadFromFile(index, file, error)) {
        ShowError(error);
        return;
    }
    current_ = int(index);
    refresh();
}

void TfrmMultiImage::InsertFromFileClick() {
    if (!editable_) return;
    std::string file, error;
    if (!choosePicture(file)) return;
    // The new picture takes the current place and moves the old one down: with index 1 of three
    // rows, the new row gets 1 and the former one 2.
    const size_t index = current_ >= 0 ? size_t(current_) : Data.Rows.size();
    if (!Data.InsertFromFile(index, file, error)) {
        ShowError(error);
        return;
    }
    current_ = int(index);
    refresh();
}

void TfrmMultiImage::miSaveToFileClick() {
    if (current_ < 0) return;
    const TMediaRow& row = Data.Rows[size_t(current_)];
    if (row.Image.empty()) return;
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Save;
    r.filter = kMediaPictureFilter;
    // Suggests the file name from the row's URL, which for a file stored by newFile is its GUID
    // name; the display name serves only when there is no URL.
    r.fileName = fs::path(row.FileUrl.empty() ? row.Name : row.FileUrl).filename().string();
    if (!runFileDialog(r) || r.fileName.empty()) return;
    try {
        // Writes the held bytes as they are; choosing another extension in the dialog does not
        // convert the picture.
        writeBytes(r.fileName, row.Image);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TfrmMultiImage::DeleteCurrent() {
    if (!editable_ || current_ < 0) return;
    // The current index is left alone, so the following picture moves into its place; refresh
    // steps back when the last one was deleted.
    Data.DeleteRow(size_t(current_));
    refresh();
}

void RegisterMultiImageFrame() {
    RegisterUserFieldFrame(20, [](Component* Owner, const std::string& ControlName, const TUserFieldDefinition&,
                                  const std::string& DataTableName) -> Control* {
        auto* f = Owner->make<TfrmMultiImage>(ControlName);
        // Only the table is known here. Until IdRecord is set as well, LoadValues just empties the
        // frame.
        f->Data.TableName = DataTableName;
        return f;
    });
}

void RegisterMediaScriptFunctions() {
    struct Functions : qx::script::Module {
        explicit Functions(qx::script::Unit& u) {
            u.setOwnerMark(this);
            u.addFunction(
                "function ResizeImage(FileSource,FileTarget: String; NewWidth, NewHeight: Integer; isChangeName : boolean) : Boolean",
                [](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                    const std::string source = qx::script::toText(a.at(0));
                    const bool change = a.at(4).asBoolOr(false);
                    // The flag renames the target as the small copies are named.
                    ResizeImageStream(qx::image::readFileBytes(source), source, qx::script::toText(a.at(1)),
                                      int(qx::script::toInt(a.at(2))), int(qx::script::toInt(a.at(3))), change, change);
                    return Variant(true);
                },
                "Работа с файлами", "Создает уменьшенную копию изображения");
        }
    };
    qx::script::registerModuleClass("TMediaFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<Functions>(u); });
}
