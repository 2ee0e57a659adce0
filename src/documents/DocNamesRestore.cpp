#include "documents/DocNamesRestore.h"

#include "core/data/CommonSql.h"
#include "core/data/FileUtils.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Firebird.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopScreen.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

constexpr const char* kNamesTypeBox = "chbNameType";
constexpr const char* kNamesSprBox = "chbNameSpr";
constexpr const char* kNamesTypeCaption = "Восстановление наименований объектов учета в докуметах";
constexpr const char* kNamesSprCaption = "Восстановление наименований аналитики в докуметах";

// A protocol file whose name ends in Ending before ".prt".
std::string namesProtocolFile(const TShop& Shop, const char* Prefix, const char* Ending) {
    std::string file = DiagnosticProtocolFileName(Shop, Prefix, false);
    file.insert(file.size() - 4, Ending);
    return file;
}

std::string namesText(const qx::db::Value& V) { return V.isNull() ? std::string() : V.asString(); }

// How many characters a name column of Main keeps (0: no limit known).
int namesColumnLength(TqxSqlConnection& Connection, const char* Column) {
    for (const TCatalogueField& f : CatalogueFields(Connection, "MAIN"))
        if (f.Name == Column) return f.CharLength;
    return 0;
}

// The source's name as the header can keep it: a longer name is kept cut
// to the column, as a saved document keeps it, so the pass neither fails on
// it nor finds it changed every time.
std::string namesAsKept(const std::string& Name, int Length) {
    return Length > 0 && Utf8Length(Name) > Length ? StrLeft(Name, Length) : Name;
}

bool namesTicked(const TDiagnosticOptions& Options, const char* Box) {
    return std::any_of(Options.Ticked.begin(), Options.Ticked.end(),
                       [&](const std::string& b) { return UpperCaseRus(b) == UpperCaseRus(Box); });
}

} // namespace

TDocNamesResult Type_SprName(TShop& Shop, bool NameType, bool NameSpr, const TDiagnosticOptions& Options) {
    TDocNamesResult result;
    if (!NameType && !NameSpr) return result;
    result.TypeFile = namesProtocolFile(Shop, "SprName_", "Type");
    result.SprFile = namesProtocolFile(Shop, "TypeOperName_", "Spr");
    auto toFiles = [&](const std::string& Line) {
        if (NameSpr) AppendToLog(result.SprFile, Line);
        if (NameType) AppendToLog(result.TypeFile, Line);
    };
    toFiles("Началась обработка документов " + NowToStr());

    std::unique_ptr<TShopProgress> progress =
        ShopScreen().Progress({.Caption = "Восстановление наименований в документах",
                               .Msg = "%D из %D ",
                               .ShowTime = true,
                               .StepTimeRefresh = 3,
                               .StepPositionRefresh = 100});
    struct CloseProgress {
        TShopProgress& p;
        ~CloseProgress() {
            p.SetLines({});
            p.Close();
        }
    } closeProgress{*progress};

    TqxSqlConnection& conn = Shop.Connection();
    if (!conn.Connected()) conn.Open();
    try {
        const int typeLength = namesColumnLength(conn, "NAMETYPE1");
        const int sprLength = namesColumnLength(conn, "NAMESPR1");
        progress->SetMaxValue(
            static_cast<int>(SelectOneValue(Shop.DatabaseName(), "SELECT COUNT(*) FROM Main").asIntOr(0)));
        progress->SetPosition(0);

        // All or nothing: the headers are read outside the transaction that
        // writes them, so the pass walks what was there when it began.
        OwnGlobalTransaction unit(conn);
        qx::db::Transaction& write = conn.Transaction(conn.GlobalTransDesc.TransactionID);
        qx::db::Statement types(conn.Attachment(),
                                "UPDATE Main SET NameType1 = :NameType1, NameType2 = :NameType2 WHERE Id = :IdDoc");
        qx::db::Statement sprs(conn.Attachment(),
                               "UPDATE Main SET NameSpr1 = :NameSpr1, NameSpr2 = :NameSpr2 WHERE Id = :IdDoc");
        qx::db::Statement read(conn.Attachment(),
                               "SELECT Main.Id, Main.NDoc, Main.DateDoc, Main.NameType1, Main.NameType2,\n"
                               "  Main.NameSpr1, Main.NameSpr2, T1.Name AS NameT1, T2.Name AS NameT2,\n"
                               "  Spr1.Name AS Name1, Spr2.Name AS Name2\n"
                               "FROM Main\n"
                               "LEFT OUTER JOIN Type_oper T1 ON Main.IdType1 = T1.Id\n"
                               "LEFT OUTER JOIN Type_oper T2 ON Main.IdType2 = T2.Id\n"
                               "LEFT OUTER JOIN CommonSpr Spr1 ON Main.IdSpr1 = Spr1.Id\n"
                               "LEFT OUTER JOIN CommonSpr Spr2 ON Main.IdSpr2 = Spr2.Id");
        qx::db::Cursor c = read.open(conn.Transaction(conn.ReadOnlyTransDesc.TransactionID));
        int position = 0;
        std::vector<std::string> typeLines, sprLines;
        while (c.next()) {
            const std::vector<qx::db::Value>& r = c.row();
            progress->SetPosition(position++);
            const qx::db::Value id = r[0];
            const std::string head = "Док. № " + namesText(r[1]) + " от " +
                                     (r[2].isNull() ? std::string() : FormatDateTime("dd.mm.yyyy", r[2].asDateTime())) +
                                     " " + " (Id=" + std::to_string(id.asInt64()) + ") ";
            // Stored and source names of the debit and the credit side.
            auto side = [&](bool Asked, size_t Stored, size_t Source, int Length, const char* What,
                            std::vector<std::string>& Lines, qx::db::Statement& Update, const char* Param1,
                            const char* Param2) -> int {
                if (!Asked) return 0;
                const std::string old1 = namesText(r[Stored]), old2 = namesText(r[Stored + 1]);
                const std::string new1 = namesAsKept(namesText(r[Source]), Length),
                                  new2 = namesAsKept(namesText(r[Source + 1]), Length);
                if (old1 == new1 && old2 == new2) return 0;
                if (old1 != new1)
                    Lines.push_back(head + " Наименование " + What + " по дебету: " + old1 + " После обновления: " + new1);
                if (old2 != new2)
                    Lines.push_back(head + " Наименование " + What + " по кредиту: " + old2 + " После обновления: " +
                                    new2);
                Update.set(Param1, qx::db::Value(new1));
                Update.set(Param2, qx::db::Value(new2));
                Update.set("IdDoc", id);
                Update.execute(write);
                return 1;
            };
            result.ChangedType += side(NameType, 3, 7, typeLength, "объекта учета", typeLines, types, "NameType1",
                                       "NameType2");
            result.ChangedSpr += side(NameSpr, 5, 9, sprLength, "аналитики", sprLines, sprs, "NameSpr1", "NameSpr2");
            // The lines go to the files as the pass goes, in blocks, so a
            // long pass shows its progress there too.
            if (typeLines.size() >= 200) AppendBlockToLog(result.TypeFile, typeLines), typeLines.clear();
            if (sprLines.size() >= 200) AppendBlockToLog(result.SprFile, sprLines), sprLines.clear();
        }
        if (!typeLines.empty()) AppendBlockToLog(result.TypeFile, typeLines);
        if (!sprLines.empty()) AppendBlockToLog(result.SprFile, sprLines);
        unit.commit();
    } catch (const std::exception& e) {
        // One line in the protocols, however many the server's text has.
        result.Error = Trim(ReplaceAllText(ReplaceAllText(e.what(), "\r", ""), "\n", " "));
        result.ChangedType = result.ChangedSpr = 0;
    }

    toFiles("Закончилась обработка документов " + NowToStr());
    if (!result.Error.empty()) {
        // The lines above name changes that were taken back.
        toFiles("Изменения не сохранены: " + result.Error);
        const std::string text = "Восстановление наименований в документах: изменения не сохранены\r" + result.Error;
        if (!Options.Unattended) ShowError(text);
    }
    const TDateTime now = TDateTime::now();
    if (NameSpr) Shop.WriteProtocolFileToBase(kDiagnosticsAction, kNamesSprCaption, now, now, result.SprFile, 0);
    if (NameType) Shop.WriteProtocolFileToBase(kDiagnosticsAction, kNamesTypeCaption, now, now, result.TypeFile, 0);
    return result;
}

void RegisterDocNamesDiagnosticSteps() {
    // Ticked together, the two boxes make one pass: the first box's step
    // does both sides and hands the second box its file.
    auto run = [](TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol, bool SprBox) {
        const bool nameType = !SprBox || namesTicked(Options, kNamesTypeBox);
        const bool nameSpr = SprBox || namesTicked(Options, kNamesSprBox);
        if (SprBox && nameType) return true;
        const TDocNamesResult r = Type_SprName(Shop, nameType, nameSpr, Options);
        Protocol.File = SprBox ? r.SprFile : r.TypeFile;
        Protocol.BoxFiles.push_back({SprBox ? kNamesTypeBox : kNamesSprBox, SprBox ? r.TypeFile : r.SprFile});
        if (nameType) Protocol.Lines.push_back("Изменено наименований объектов учета: " + std::to_string(r.ChangedType));
        if (nameSpr) Protocol.Lines.push_back("Изменено наименований аналитики: " + std::to_string(r.ChangedSpr));
        if (!r.Error.empty()) Protocol.Lines.push_back("Изменения не сохранены: " + r.Error);
        return r.Error.empty();
    };
    RegisterDiagnosticStep({.Name = "NAMETYPEINDOC",
                            .Page = TDiagnosticPage::Docs,
                            .CheckBox = kNamesTypeBox,
                            .Caption = kNamesTypeCaption,
                            .TabOrder = 1,
                            .RunOrder = 1,
                            .ListOrder = 1,
                            // The pass stores both files itself, the
                            // analytic one first.
                            .StoresProtocol = false,
                            .Run = [run](TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol) {
                                return run(Shop, Options, Protocol, false);
                            }});
    RegisterDiagnosticStep({.Name = "NAMESPRINDOC",
                            .Page = TDiagnosticPage::Docs,
                            .CheckBox = kNamesSprBox,
                            .Caption = kNamesSprCaption,
                            .TabOrder = 2,
                            .RunOrder = 1,
                            .ListOrder = 2,
                            .StoresProtocol = false,
                            .Run = [run](TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol) {
                                return run(Shop, Options, Protocol, true);
                            }});
}
