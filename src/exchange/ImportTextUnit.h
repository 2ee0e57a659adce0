#pragma once

// TcsImportFromTextFile: the import of one exchange text file into the
// enterprise database. The file (code page 1251, or 866 when one of its
// first eleven lines is the marker "866") is read into statements; each is
// handed to the importer of its table inside the file's one transaction,
// and what no importer takes is listed in the protocol. The protocol is
// written to the temporary folder as "TxtI_<stamp>.prt" and shown.
//
//   TcsImportFromTextFile import(shop);
//   import.ImportFiles("", true);      // the person chooses the file
//
// The importers of the tables register with the driver as they are built;
// a statement of a table without one is reported, never guessed at.

#include "exchange/SelectImportTextFile.h"

#include <functional>
#include <string>
#include <vector>

class TShop;
namespace qx::db {
class LocalDatabase;
}

class TcsImportFromTextFile {
public:
    explicit TcsImportFromTextFile(TShop& Shop);

    // An importer of statements: true when it took the statement (it may
    // add protocol lines through the driver).
    using StatementImporter = std::function<bool(TcsImportFromTextFile& Import, const std::string& Line,
                                                 const std::string& LineUpper)>;
    // The importers known to every driver, tried in order.
    static std::vector<StatementImporter>& Importers();

    // Imports one file; an empty name lets the person choose it. Show gives
    // the message boxes and the protocol window; without it the messages go
    // to the protocol only.
    void ImportFiles(const std::string& FileName, bool Show);

    // The statements of a file's text as the structure check leaves them:
    // trimmed lines, comments ("REM ") and the code-page marker removed;
    // "PRIMTOBLOB=" sets ProtocolCaption.
    std::vector<std::string> ReadStatements(const std::string& Bytes);

    std::string FileName;
    std::string ProtocolCaption;
    std::vector<std::string> Lines;
    std::vector<std::string> Protocol;
    // The protocol file of the last run; empty when none was written.
    std::string ProtocolFile;
    // The last file was not imported (missing, or rolled back on an error).
    bool Failed = false;
    // A "<TRANSACTION>" block is open.
    bool InTransaction = false;

    // "Загрузка накладной из текстового файла": every line of an invoice
    // exchange file ("DOC.KOL=2; DOC.CENA=10; LABELCENA.CENA_R=12") becomes
    // a new row of the local rows table Table (IsEdit 2, IdRow from the
    // generator of Doc, Kol rounded to 4 decimals, InputKol as Kol unless
    // the line gives it, the goods' code and name read when the line names
    // the goods item only). DOC.* and LABELCENA.* names are columns of the
    // table (an unknown one is listed, never used), values converted by the
    // column's type. A line without DOC.KOL is listed and skipped. The
    // file's rows go in one local transaction. An empty FileName lets the
    // person choose the file (empty again when cancelled). The rows added;
    // the list (ImportErrors) is shown with Show in the memo
    // "Загрузка накладной из текстового файла: " + the file name.
    int ImportDocRows(std::string& FileName, qx::db::LocalDatabase& Local, const std::string& Table, bool Show);
    std::vector<std::string> ImportErrors;

private:
    bool dispatch(const std::string& Line);
    TShop& shop_;
};
