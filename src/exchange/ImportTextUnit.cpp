#include "exchange/ImportTextUnit.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/FileUtils.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "exchange/ExchangeFile.h"
#include "core/data/csDialog.h"
#include "platform/os/CodePage.h"
#include "platform/ui/FileDialog.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/ProgressFormU.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> splitLines(const std::string& Text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(Text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

} // namespace

TcsImportFromTextFile::TcsImportFromTextFile(TShop& Shop) : shop_(Shop) {}

std::vector<TcsImportFromTextFile::StatementImporter>& TcsImportFromTextFile::Importers() {
    static std::vector<StatementImporter> importers;
    return importers;
}

std::vector<std::string> TcsImportFromTextFile::ReadStatements(const std::string& Bytes) {
    std::vector<std::string> raw = splitLines(Bytes);
    bool dos = false;
    for (size_t i = 0; i < raw.size() && i < 11; ++i) {
        const std::string t = Trim(raw[i]);
        if (t == "866" || t == "866;") {
            dos = true;
            raw[i].clear();
        }
    }
    std::vector<std::string> out;
    for (const std::string& r : raw) {
        std::string line = Trim(dos ? qx::os::cp866ToUtf8(r) : qx::os::cp1251ToUtf8(r));
        const std::string upper = UpperCaseRus(line);
        if (upper.rfind("REM ", 0) == 0) line.clear();
        else if (upper.rfind("PRIMTOBLOB=", 0) == 0) {
            ProtocolCaption = line.substr(11);
            line.clear();
        }
        out.push_back(line);
    }
    return out;
}

bool TcsImportFromTextFile::dispatch(const std::string& Line) {
    const std::string upper = UpperCaseRus(Line);
    if (upper == "<TRANSACTION>" || upper == "</TRANSACTION>") {
        // Every statement of a file is in the file's one transaction, so a
        // block changes nothing but is kept for files that mark one.
        InTransaction = upper == "<TRANSACTION>";
        return true;
    }
    for (const StatementImporter& importer : Importers())
        if (importer(*this, Line, upper)) return true;
    return false;
}

void TcsImportFromTextFile::ImportFiles(const std::string& Name, bool Show) {
    Protocol.clear();
    Lines.clear();
    ProtocolFile.clear();
    InTransaction = false;
    Failed = false;
    FileName = Trim(Name);
    if (FileName.empty()) FileName = ChooseImportTextFile(shop_);
    if (FileName.empty()) return;
    if (!fs::exists(FileName)) {
        Failed = true;
        if (Show) ShowInfo("Файл <" + FileName + "> не найден");
        else Protocol.push_back("Файл <" + FileName + "> не найден");
        return;
    }
    ReadImportSettings(shop_);
    std::string bytes;
    {
        std::ifstream in(FileName, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        bytes = s.str();
    }
    TProgressForm progress;
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        TExchangeFile file;
        file.FileName = FileName;
        TExchangeFile::CheckOptions options;
        options.LocalBase = shop_.IdOwnerBase;
        const bool checked = file.Load(bytes) && file.CheckStructure(options);
        for (const std::string& l : file.Protocol) Protocol.push_back(l);
        ProtocolCaption = file.ProtocolCaption;
        if (!checked) {
            // Nothing of a file whose structure is broken is applied.
            Failed = true;
            Protocol.push_back("*****  Найдены ошибки в структуре операторов файла - файл обрабатываться не будет");
        } else {
            Lines.clear();
            for (const TExchangeStatement& s : file.Statements) Lines.push_back(s.Text);
            if (Show) {
                progress.Caption = "Импорт документов из файла " + FileName;
                progress.Msg = "Обработка файла. %D из %D";
                progress.SetLines({"Обработка файла", ""});
                progress.StepTimeRefresh = 5;
                progress.SetStepPositionRefresh(50);
                progress.SetMaxValue(int(Lines.size()));
                progress.Show();
            }
            for (size_t i = 0; i < Lines.size(); ++i) {
                if (Show) progress.SetPosition(int(i) + 1);
                const std::string& line = Lines[i];
                if (line.empty()) continue;
                if (!dispatch(line)) Protocol.push_back("***** Предупреждение: \"Строка не обрабатывалась\": " + line);
            }
            tx.commit();
        }
    } catch (const std::exception& e) {
        // Nothing of a file that failed stays.
        Failed = true;
        const std::string text = "Ошибка при импорте файла <" + FileName + ">. Текст ошибки: " + e.what();
        if (Show) ShowInfo(text);
        else Protocol.push_back(text);
    }
    progress.Close();
    const std::string title = "Импорт из TXT файла: " + FileName + ". ";
    std::vector<std::string> file = Protocol;
    file.insert(file.begin(), title);
    std::string folder = shop_.TempDir.empty() ? fs::temp_directory_path().string() : shop_.TempDir;
    const fs::path path = fs::path(folder) / ("TxtI_" + NowFileStamp() + ".prt");
    std::error_code ec;
    fs::remove(path, ec);
    if (fs::exists(path)) {
        ShowError("Ошибка при удалении временного файла: <" + path.string() + ">");
    } else {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& l : file) out << qx::os::utf8ToCp1251(l) << "\r\n";
        ProtocolFile = path.string();
    }
    if (ProtocolCaption.empty()) ProtocolCaption = title;
    if (Show && !Protocol.empty()) ShowInfoMemoLines(Protocol, title);
}
