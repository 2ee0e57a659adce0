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

#include <functional>
#include <string>
#include <vector>

class TShop;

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
    // A "<TRANSACTION>" block is open.
    bool InTransaction = false;

private:
    bool dispatch(const std::string& Line);
    TShop& shop_;
};

// The file the person chooses for an import: empty on Cancel. Starts in the
// folder of the last file chosen, else in ИМПОРТ/DEFAULT_DIRECTORY.
std::string ChooseImportTextFile(TShop& Shop);
// The same dialog for windows that read a text file of their own (the
// counting sheet of a revision): a file name, or empty.
std::string SelectImportFileName(TShop& Shop);
