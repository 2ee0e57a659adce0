/*
 * Imports one exchange text file into the shop's base. ImportFiles clears the state of the run,
 * reads and checks the file, opens one transaction and hands the statements to runFile, which puts
 * each in Line and LineUpper and calls dispatch. The dispatch rows, sorted by step and slot, work
 * on that shared pair and count what they handled in HandledCount. A refusal undoes one statement
 * through a savepoint, and FinishDocuments closes a document when a statement that ends it
 * arrives. Generators, receipts, the summary and the protocol file follow the commit, in that
 * order.
 */
#include "exchange/ImportTextUnit.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/GenId.h"
#include "core/data/IdList.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/DocTotals.h"
#include "core/data/TakenFile.h"
#include "exchange/ExchangeSchema.h"
#include "exchange/ImportSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Firebird.h"
#include "platform/os/CodePage.h"
#include "platform/os/TextCase.h"
#include "platform/value/DateTime.h"
#include "platform/ui/Application.h"
#include "script/library/ExternalPrograms.h"
#include "stock/ShopKartByBatch.h"
#include "script/library/csFunctions.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/ProgressFormU.h"
#include "users/User.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

bool lineBegins(std::string_view S, std::string_view P) { return S.substr(0, P.size()) == P; }
// The length is tested first because S.size() - P.size() would otherwise wrap round and substr
// would throw.
bool lineEnds(std::string_view S, std::string_view P) {
    return S.size() >= P.size() && S.substr(S.size() - P.size()) == P;
}
bool lineHas(std::string_view S, std::string_view P) { return S.find(P) != std::string_view::npos; }
// A table's items: "T." at the start of the statement or ";T." anywhere.
bool hasTable(std::string_view Upper, std::string_view Prefix) {
    // Upper must be upper-cased already. With LABEL. as the prefix, LABEL.NAME=A and
    // DOC.NP=1;LABEL.NAME=A match, while LABELCENA.CENA=5 and OLDLABEL.NAME=A do not, since the
    // dot and the semicolon bound the table's name.
    return lineBegins(Upper, Prefix) || lineHas(Upper, ";" + std::string(Prefix));
}

constexpr int kImportSectionCode = 393;

// A static inside a function is made at the first call, so a module may add rows while the
// program's other statics are still being made. The vector may be unsorted: readers go through
// sortedRows().
std::vector<TcsImportFromTextFile::DispatchRow>& rows() {
    static std::vector<TcsImportFromTextFile::DispatchRow> all;
    return all;
}

// The runner for one line of an SQL block. Until SetSqlBlockRunner replaces it, it calls
// ExecSQLLine, which works from the object's own state, so the text passed is unused. An empty
// runner makes the dispatch refuse the line.
TcsImportFromTextFile::SqlBlockRunner& sqlRunner() {
    static TcsImportFromTextFile::SqlBlockRunner f = [](TcsImportFromTextFile& M, const std::string&) {
        M.ExecSQLLine();
    };
    return f;
}
TcsImportFromTextFile::ScriptBlockRunner& scriptRunner() {
    static TcsImportFromTextFile::ScriptBlockRunner f = [](TcsImportFromTextFile& M,
                                                           const std::vector<std::string>& Lines) {
        M.RunFileScript(Lines);
    };
    return f;
}
std::function<void(TcsImportFromTextFile&, const std::string&, const std::vector<std::string>&,
                   const std::vector<std::string>&)>&
blockImporter() {
    static std::function<void(TcsImportFromTextFile&, const std::string&, const std::vector<std::string>&,
                              const std::vector<std::string>&)>
        f = [](TcsImportFromTextFile& M, const std::string& Tag, const std::vector<std::string>& Lines,
               const std::vector<std::string>& Upper) { M.ImportRestaurantBlock(Tag, Lines, Upper); };
    return f;
}

// Written upper-cased and with the closing bracket, as they are compared with LineUpper. The end
// tag is derived from the entry by putting a slash after its first character, so a new kind of
// block needs one entry here and support in the importer.
const char* const kRestaurantBlocks[] = {"<RESTAURANT_ACCOUNTS>", "<RESTAURANT_DOCS>", "<RESTAURANT_PRICES>",
                                         "<RESTAURANT_CALCS>", "<RESTAURANT_DOCPRICES>"};

std::string blockName(TcsImportFromTextFile::FileBlock Kind) {
    switch (Kind) {
    case TcsImportFromTextFile::FileBlock::Sql: return "SQL-блоки";
    case TcsImportFromTextFile::FileBlock::Script: return "Скрипты";
    case TcsImportFromTextFile::FileBlock::Transport: return "Отправка квитанций";
    }
    return {};
}

using Row = TcsImportFromTextFile::DispatchRow;
using Step = TcsImportFromTextFile::DispatchStep;
using I = TcsImportFromTextFile;

// The rows of the dispatch the driver answers itself: document boundaries,
// the tags of blocks and the blocks' collection.
void addDriverRows(std::vector<Row>& R) {
    // A statement is offered to the rows of its step in slot order, and a later row sees the line
    // as the earlier ones left it; a slot + 1 therefore runs after the plain slot. dispatch itself
    // drops rows without a header first, unless the statement also has PLATBYDOC. items, so such a
    // statement is what arrives here with CurrentDocId 0.
    R.push_back({"DOC без заголовка", Step::Step4, I::SlotDoc,
                 [](const I& M) { return hasTable(M.LineUpper, "DOC."); },
                 [](I& M) {
                     // Rows of a header that was not imported are dropped;
                     // rows of a header whose objects take none are left for
                     // the warning.
                     if (M.CurrentDocId == 0) {
                         M.Consume();
                         ++M.HandledCount;
                     } else if (!M.RowsAccepted && M.FoundDocId > 0) {
                         ++M.HandledCount;
                     }
                 }});
    R.push_back({"MAIN", Step::Step4, I::SlotMain, [](const I& M) { return lineHas(M.LineUpper, ";MAIN."); },
                 [](I& M) {
                     // The ids are cleared before ImportMain runs at SlotMain + 1: should it open
                     // no document, the rows that follow find none instead of landing in the
                     // previous one.
                     M.FinishDocuments();
                     M.CurrentDocId = 0;
                     M.FoundDocId = 0;
                 }});
    R.push_back({"LABEL", Step::Step3, I::SlotLabel, [](const I& M) { return hasTable(M.LineUpper, "LABEL."); },
                 [](I& M) {
                     // Step3 rows run before the document rows of the same statement, so goods
                     // carried on a document row are dealt with before that row is written. Zero
                     // or less from ImportLabel is not counted as handled here.
                     if (M.ImportLabel(M.Line) > 0) ++M.HandledCount;
                 }});
    R.push_back({"LABELBYBATCH", Step::Step3, I::SlotLabelByBatch,
                 [](const I& M) {
                     return M.Shop().ShopKartByBatch && M.Shop().ShopKartByBatch->UseKartByBatch &&
                            hasTable(M.LineUpper, "LABELBYBATCH.");
                 },
                 [](I& M) {
                     if (M.ImportLabelByBatch(M.Line) > 0) ++M.HandledCount;
                 }});
    R.push_back({"LABELTAXS", Step::Step3, I::SlotLabelTaxs, [](const I& M) { return hasTable(M.LineUpper, "LABELTAXS."); },
                 [](I& M) { M.ImportLabelTaxs(M.Line); }});
    R.push_back({"LABELCENA", Step::Step3, I::SlotLabelCena, [](const I& M) { return hasTable(M.LineUpper, "LABELCENA."); },
                 [](I& M) { M.ImportLabelCena(M.Line); }});
    // Runs after the row at SlotDoc and takes the case that one leaves alone: an open document
    // that accepts rows.
    R.push_back({"DOC строки", Step::Step4, I::SlotDoc + 1,
                 [](const I& M) { return hasTable(M.LineUpper, "DOC.") && M.CurrentDocId > 0 && M.RowsAccepted; },
                 [](I& M) { M.ImportDoc(M.Line, M.CurrentDocId); }});
    R.push_back({"PLATBYDOC", Step::Step4, I::SlotPlatByDoc, [](const I& M) { return hasTable(M.LineUpper, "PLATBYDOC."); },
                 [](I& M) { M.ImportPlatByDoc(M.Line); }});
    R.push_back({"DOCBYBATCH", Step::Step5, I::SlotDocByBatch,
                 [](const I& M) {
                     return M.Shop().ShopKartByBatch && M.Shop().ShopKartByBatch->UseKartByBatch &&
                            lineHas(M.LineUpper, "DOCBYBATCH.") && M.CurrentDocId > 0 && M.RowsAccepted;
                 },
                 [](I& M) {
                     M.ImportDocByBatch(M.Line, M.CurrentDocId, M.FileIdSpr1, M.FileIdSpr2, M.DocIdSpr1, M.DocIdSpr2);
                 }});
    R.push_back({"DOCBYCELL", Step::Step5, I::SlotDocByCell,
                 [](const I& M) {
                     return M.Shop().UseKartByCell && lineHas(M.LineUpper, "DOCBYCELL.") && M.CurrentDocId > 0 && M.RowsAccepted;
                 },
                 [](I& M) { M.ImportDocByCell(M.Line, M.CurrentDocId, M.FileIdSpr1, M.FileIdSpr2, M.DocIdSpr1, M.DocIdSpr2); }});
    R.push_back({"MODELCALCVALUE", Step::Step5, I::SlotModelCalcValue,
                 [](const I& M) { return hasTable(M.LineUpper, "MODELCALCVALUE.PARAMVALUE"); },
                 [](I& M) {
                     // With a document found but none open for writing, the value is not stored
                     // and the statement still counts as handled, so runFile gives no warning for
                     // it. With neither, it stays uncounted here.
                     if (M.CurrentDocId > 0) M.ImportModelCalcValue(M.Line, M.CurrentDocId);
                     else if (M.FoundDocId > 0) ++M.HandledCount;
                 }});
    R.push_back({"DOCPRICE", Step::Step5, I::SlotDocPrice, [](const I& M) { return hasTable(M.LineUpper, "DOCPRICE."); },
                 [](I& M) { M.ImportDocPrice(M.Line); }});
    R.push_back({"DOCPRICEROW", Step::Step5, I::SlotDocPrice + 1, [](const I& M) { return hasTable(M.LineUpper, "DOCPRICEROW."); },
                 [](I& M) { M.ImportDocPriceRow(M.Line); }});
    R.push_back({"CHANGECENA_H", Step::Step5, I::SlotChangeCena, [](const I& M) { return hasTable(M.LineUpper, "CHANGECENA_H."); },
                 [](I& M) { M.ImportChangeCenaHeader(M.Line); }});
    R.push_back({"CHANGECENA_R", Step::Step5, I::SlotChangeCena + 1, [](const I& M) { return hasTable(M.LineUpper, "CHANGECENA_R."); },
                 [](I& M) { M.ImportChangeCenaRow(M.Line); }});
    R.push_back({"RESORTHEADER", Step::Step5, I::SlotResort, [](const I& M) { return hasTable(M.LineUpper, "RESORTHEADER."); },
                 [](I& M) { M.ImportResortHeader(M.Line); }});
    R.push_back({"RESORTROW", Step::Step5, I::SlotResort + 1, [](const I& M) { return hasTable(M.LineUpper, "RESORTROW."); },
                 [](I& M) { M.ImportResortRow(M.Line); }});
    R.push_back({"REVISION", Step::Step5, I::SlotRevision, [](const I& M) { return hasTable(M.LineUpper, "REVISION."); },
                 [](I& M) { M.ImportRevision(M.Line); }});
    R.push_back({"REVISION_R", Step::Step5, I::SlotRevision + 1, [](const I& M) { return hasTable(M.LineUpper, "REVISION_R."); },
                 [](I& M) { M.ImportRevisionRow(M.Line); }});
    R.push_back({"BUHOPER", Step::Step5, I::SlotBuhOper, [](const I& M) { return hasTable(M.LineUpper, "BUHOPER."); },
                 [](I& M) { M.ImportBuhOper(M.Line); }});
    R.push_back({"MAIN_KKMPAYLIST", Step::Step5, I::SlotKkmPayList,
                 [](const I& M) { return hasTable(M.LineUpper, "MAIN_KKMPAYLIST."); },
                 [](I& M) { M.ImportKkmPayment(M.Line); }});
    R.push_back({"MAIN заголовок", Step::Step4, I::SlotMain + 1,
                 [](const I& M) { return lineHas(M.LineUpper, ";MAIN."); }, [](I& M) { M.ImportMain(M.Line); }});
    R.push_back({"<?FASTSCRIPT>", Step::Step5, I::SlotFastScript,
                 [](const I& M) { return M.LineUpper == "<?FASTSCRIPT>"; },
                 [](I& M) {
                     // The single empty string makes ScriptLines non-empty, and that is how the
                     // next row knows a script is open. A script of two lines a and b reaches the
                     // runner as "", a, b.
                     M.ScriptLines = {""};
                     M.Consume();
                     ++M.HandledCount;
                 }});
    R.push_back({"скрипт", Step::Step5, I::SlotScriptLines, [](const I& M) { return !M.ScriptLines.empty(); },
                 [](I& M) {
                     if (M.LineUpper == "</?>") {
                         // The lines are swapped out before anything can throw, so ScriptLines is
                         // empty again and the statement after the end tag is not collected as
                         // script.
                         std::vector<std::string> lines;
                         lines.swap(M.ScriptLines);
                         std::string why;
                         if (!M.BlockAllowed(I::FileBlock::Script, why)) {
                             M.RefuseStatement("***** Скрипт файла не выполнен: " + why);
                         } else if (!scriptRunner()) {
                             M.RefuseStatement("***** Скрипт файла не выполнен: выполнение скриптов не подключено");
                         } else {
                             M.WriteAction(kImportSectionCode, 0, 0, "Импорт из TXT файла: " + M.FileName + ". Скрипт файла",
                                           "", 1);
                             M.Protocol.push_back("Выполнен скрипт файла (" + M.StatementPlace() + ")");
                             scriptRunner()(M, lines);
                         }
                     } else {
                         M.ScriptLines.push_back(M.Line);
                     }
                     M.Consume();
                     ++M.HandledCount;
                 }});
    // The two IF rows have no Run: dispatch knows them by Name and keeps the stack of conditions
    // itself. Under a changed name a row would match and do nothing, leaving the statement
    // unhandled.
    R.push_back({"</IF>", Step::Step5, I::SlotEndIf, [](const I& M) { return M.LineUpper == "</IF>"; }, nullptr});
    R.push_back({"<IF>", Step::Step5, I::SlotIf, [](const I& M) { return lineBegins(M.LineUpper, "<IF>"); }, nullptr});
    R.push_back({"<UPDATE", Step::Step5, I::SlotUpdate,
                 [](const I& M) { return lineBegins(M.LineUpper, "<UPDATE") && lineEnds(M.LineUpper, ">"); },
                 [](I& M) {
                     // 7 is the length of the bracket and the word, 8 adds the closing bracket. A
                     // tag for LABEL is 14 characters long, substr(7, 6) gives " LABEL" and Trim
                     // leaves LABEL. A tag without a table gives an empty name, which switches the
                     // filter off.
                     M.UpdateTable = Trim(M.LineUpper.substr(7, M.LineUpper.size() - 8));
                     M.Consume();
                     ++M.HandledCount;
                 }});
    R.push_back({"</UPDATE>", Step::Step5, I::SlotEndUpdate, [](const I& M) { return M.LineUpper == "</UPDATE>"; },
                 [](I& M) {
                     M.UpdateTable.clear();
                     M.Consume();
                     ++M.HandledCount;
                 }});
    R.push_back({"</SEND DATEIMPORT>", Step::Step5, I::SlotEndSend,
                 [](const I& M) { return M.LineUpper == "</SEND DATEIMPORT>"; },
                 [](I& M) {
                     M.Receipts.CloseReceipt();
                     M.Consume();
                     ++M.HandledCount;
                 }});
    R.push_back({"<SEND DATEIMPORT", Step::Step5, I::SlotSend,
                 [](const I& M) { return lineBegins(M.LineUpper, "<SEND DATEIMPORT"); },
                 [](I& M) {
                     M.Receipts.OpenReceipt();
                     M.Consume();
                     ++M.HandledCount;
                 }});
    R.push_back({"<TRANSACTION>", Step::Step5, I::SlotTransaction,
                 [](const I& M) { return M.LineUpper == "<TRANSACTION>" || M.LineUpper == "</TRANSACTION>"; },
                 [](I& M) {
                     // The file is one transaction already: a block only
                     // marks the receipt lines that stand once it closes.
                     const bool open = M.LineUpper == "<TRANSACTION>";
                     // AddReceiptLine passes InTransaction along with a line, and the closing tag
                     // confirms the lines of its block. A closing tag without an open block
                     // confirms nothing.
                     if (!open && M.InTransaction) M.Receipts.ConfirmReceiptLines();
                     M.InTransaction = open;
                     M.Consume();
                     ++M.HandledCount;
                 }});
    R.push_back({"<SQL>", Step::Step5, I::SlotSql,
                 [](const I& M) { return M.InSqlBlock || M.LineUpper == "<SQL>" || M.LineUpper == "</SQL>"; },
                 [](I& M) {
                     if (M.LineUpper == "<SQL>" || M.LineUpper == "</SQL>") {
                         M.InSqlBlock = M.LineUpper == "<SQL>";
                     } else {
                         // Each line between the tags is one operator, asked about on its own: a
                         // block of three lines behind a closed gate gives three refused
                         // statements. The tags themselves count as handled whether or not the
                         // gate is open.
                         std::string why;
                         if (!M.BlockAllowed(I::FileBlock::Sql, why)) {
                             M.RefuseStatement("***** SQL-оператор файла не выполнен: " + why);
                         } else if (!sqlRunner()) {
                             M.RefuseStatement("***** SQL-оператор файла не выполнен: выполнение SQL-блоков не подключено");
                         } else {
                             M.WriteAction(kImportSectionCode, 0, 0,
                                           "Импорт из TXT файла: " + M.FileName + ". SQL-оператор: " + M.Line, "", 1);
                             M.Protocol.push_back("Выполнен SQL-оператор файла (" + M.StatementPlace() + ")");
                             sqlRunner()(M, M.Line);
                         }
                     }
                     M.Consume();
                     ++M.HandledCount;
                 }});
    R.push_back({"ресторан", Step::Step5, I::SlotRestaurant,
                 [](const I& M) {
                     if (!M.BlockTag.empty()) return true;
                     for (const char* tag : kRestaurantBlocks)
                         if (lineBegins(M.LineUpper, tag)) return true;
                     return false;
                 },
                 [](I& M) {
                     if (M.BlockTag.empty()) {
                         for (const char* tag : kRestaurantBlocks)
                             if (lineBegins(M.LineUpper, tag)) M.BlockTag = tag;
                     } else if (M.LineUpper == "</" + M.BlockTag.substr(1)) {
                         // The import happens wholly at the end tag, from the lines collected so
                         // far, so undoing this one statement undoes the whole block. The buffers
                         // and BlockTag are emptied first: after a failure the next statement is
                         // read as an ordinary one again.
                         std::vector<std::string> lines, upper;
                         lines.swap(M.BlockLines);
                         upper.swap(M.BlockLinesUpper);
                         const std::string tag = M.BlockTag;
                         M.BlockTag.clear();
                         // A block that fails is taken back whole; the file goes on.
                         try {
                             if (blockImporter()) blockImporter()(M, tag, lines, upper);
                             else M.RefuseStatement("***** Блок " + tag + " не импортирован: импорт блока не подключен");
                         } catch (const std::exception& e) {
                             // Value refusals and database errors both end here. RefuseStatement
                             // sets refusedNow_, and runFile then goes back to the savepoint taken
                             // before the end tag.
                             M.RefuseStatement("***** Ошибка при импорте блока " + tag + ": " + e.what());
                         }
                     } else {
                         M.BlockLines.push_back(M.Line);
                         M.BlockLinesUpper.push_back(M.LineUpper);
                     }
                     M.Consume();
                     ++M.HandledCount;
                 }});
    R.push_back({"IMPORTVALUES[", Step::Step5, I::SlotImportValues,
                 [](const I& M) {
                     // The search starts at 1: a reference at the very start of the line has no
                     // field name before it to be filled.
                     const size_t at = M.LineUpper.find("IMPORTVALUES[", 1);
                     return at != std::string::npos && M.LineUpper.find(']', at) != std::string::npos;
                 },
                 [](I& M) { M.SubstituteImportValues(); }});
    R.push_back({"<UPDATE> фильтр", Step::Step5, I::SlotUpdateFilter, [](const I& M) { return !M.UpdateTable.empty(); },
                 [](I& M) {
                     // The kept items keep the case the file writes them in.
                     M.Line = FilterUpdateBlockItems(M.Line, M.UpdateTable, M.Protocol);
                     // LineUpper is rebuilt because the rows after this one test it while they
                     // hand Line to the importers; the two must describe the same items.
                     M.LineUpper = UpperCaseRus(M.Line);
                 }});
    R.push_back({"<IMPORT_FLAGS>", Step::Step5, I::SlotImportFlags,
                 [](const I& M) {
                     return lineBegins(M.LineUpper, "<IMPORT_FLAGS>") && lineEnds(M.LineUpper, "</IMPORT_FLAGS>");
                 },
                 [](I& M) { M.ReadImportFlags(M.LineUpper); }});
    R.push_back({"<CREATE CACHE OF ", Step::Step5, I::SlotCreateCache,
                 [](const I& M) { return lineBegins(M.LineUpper, "<CREATE CACHE OF ") && lineEnds(M.LineUpper, ">"); },
                 [](I& M) {
                     ++M.HandledCount;
                     M.CreateCacheOf();
                     M.Consume();
                 }});
    // Lets the tests after it rely on a closing semicolon: MAIN.ENDDOC written without one becomes
    // MAIN.ENDDOC; and that is the text the row of that name compares with. Line itself keeps what
    // the file wrote.
    R.push_back({";", Step::Step5, I::SlotSemicolon, [](const I& M) { return !lineEnds(M.LineUpper, ";"); },
                 [](I& M) { M.LineUpper += ";"; }});
    R.push_back({"<TABLENAME=", Step::Step5, I::SlotTableName,
                 [](const I& M) { return lineBegins(M.LineUpper, "<TABLENAME=") && lineHas(M.LineUpper, "UNIQUEKEY="); },
                 [](I& M) {
                     // A record its own importer took is not written a second time.
                     if (M.HandledCount > 0) return M.Consume();
                     M.ImportAnyTableRecord(M.Line);
                 }});
    R.push_back({"DEL_RESORT", Step::Step5, I::SlotDelResort, [](const I& M) { return hasTable(M.LineUpper, "DEL_RESORT."); },
                 [](I& M) { M.DeleteDocs(M.Line, true); }});
    R.push_back({"DEL_MAIN", Step::Step5, I::SlotDelMain, [](const I& M) { return hasTable(M.LineUpper, "DEL_MAIN."); },
                 [](I& M) { M.DeleteDocs(M.Line, false); }});
    R.push_back({"<DELETE", Step::Step5, I::SlotDeletions,
                 [](const I& M) {
                     for (const char* tag : {"<DELETEPLATBYDOC>", "<DELETERECORDSFROMANALIT;", "<DELETERECORDSFROMANYSPR=",
                                             "<DELETERECORDSFROMTABLE=", "<DELETESUPERFLOUSRECORDSFROMANALIT;",
                                             "<DELETESUPERFLOUSRECORDSFROMANYSPR=", "<DELETESUPERFLOUSRECORDSFROMTABLE="})
                         if (lineBegins(M.LineUpper, tag)) return true;
                     return false;
                 },
                 [](I& M) {
                     if (lineBegins(M.LineUpper, "<DELETEPLATBYDOC>")) M.DeletePlatByDoc(M.Line);
                     else M.ImportDeletion(M.Line);
                 }});
    R.push_back({"SPRATTR", Step::Step5, I::SlotSprAttr,
                 [](const I& M) { return lineHas(M.LineUpper, "SPRATTR.") && lineHas(M.LineUpper, "SPRATTR.NAME"); },
                 [](I& M) { M.ImportSprAttr(M.Line); }});
    R.push_back({"COMMONSPR", Step::Step5, I::SlotCommonSpr,
                 [](const I& M) {
                     return lineHas(M.LineUpper, "COMMONSPR.NAME") && lineHas(M.LineUpper, "COMMONSPR.ID_TYPE");
                 },
                 [](I& M) { M.ImportCommonSpr(M.Line); }});
    R.push_back({"справочники пользователя", Step::Step5, I::SlotAnyTables,
                 [](const I& M) { return !M.AnyTables.empty(); },
                 [](I& M) {
                     // Each table open to import whose items the statement carries.
                     const std::map<std::string, std::string> tables = M.AnyTables;
                     // The walk is over a copy, so a change to AnyTables made by
                     // ImportAdditionalSpr cannot upset the iteration. LABEL, COMMONSPR and MAIN
                     // have rows of their own. The leading semicolon in the test means that a
                     // table's item at the very start of the line is not seen here.
                     for (const auto& [table, entry] : tables) {
                         if (table == "LABEL" || table == "COMMONSPR" || table == "MAIN") continue;
                         if (M.LineUpper.empty()) break;
                         if (lineHas(M.LineUpper, ";" + table + ".")) M.ImportAdditionalSpr(M.Line, table);
                     }
                 }});
    R.push_back({"ZATRAT", Step::Step5, I::SlotZatrat, [](const I& M) { return lineHas(M.LineUpper, "ZATRAT."); },
                 [](I& M) {
                     // A line that begins with DOC_Z., or has it after a semicolon while a
                     // document accepts rows, belongs to ImportDocZ. The return keeps ImportZatrat
                     // from getting the same line a second time.
                     const bool costRow = lineBegins(M.LineUpper, "DOC_Z.") ||
                                          (lineHas(M.LineUpper, ";DOC_Z.") && M.CurrentDocId > 0 && M.RowsAccepted);
                     if (costRow) {
                         if (M.CurrentDocId > 0) M.ImportDocZ(M.Line, M.CurrentDocId);
                         return;
                     }
                     M.ImportZatrat(M.Line);
                     if (M.FoundDocId > 0) ++M.HandledCount;
                 }});
    R.push_back({"CONTRACTSMAKEROW", Step::Step5, I::SlotContracts,
                 [](const I& M) {
                     return lineBegins(M.LineUpper, "CONTRACTSMAKEROW(") || lineBegins(M.LineUpper, "CONTRACTSAPPMAKEROW(");
                 },
                 [](I& M) { M.ImportContractRows(M.Line); }});
    R.push_back({"LABELIN", Step::Step5, I::SlotLabelIn, [](const I& M) { return hasTable(M.LineUpper, "LABELIN."); },
                 [](I& M) { M.ImportLabelIn(M.Line); }});
    R.push_back({"MAIN.ENDDOC", Step::Step5, I::SlotEndDoc, [](const I& M) { return M.LineUpper == "MAIN.ENDDOC;"; },
                 [](I& M) {
                     M.Consume();
                     ++M.HandledCount;
                     M.FinishDocuments();
                 }});
}

// Set when a row was added or taken out: the next look sorts again (every
// statement of a file looks, and the rows change only as modules load).
bool& rowsChanged() {
    // Starts true so that the first look sorts the driver's own rows.
    static bool changed = true;
    return changed;
}

// Adds the driver's rows once, at the first look, then sorts when something changed. Rows of equal
// step and slot keep the order they were added in, so a module's row with a slot the driver uses
// runs after the driver's. The reference is to the live vector: dispatch walks it while rows run,
// so a row's Run must not register or remove rows.
const std::vector<Row>& sortedRows() {
    static bool made = false;
    if (!made) {
        made = true;
        std::vector<Row> driver;
        addDriverRows(driver);
        for (Row& r : driver) rows().push_back(std::move(r));
    }
    if (rowsChanged()) {
        std::stable_sort(rows().begin(), rows().end(), [](const Row& a, const Row& b) {
            return std::pair(int(a.Step), a.Slot) < std::pair(int(b.Step), b.Slot);
        });
        rowsChanged() = false;
    }
    return rows();
}

std::string rusTableName(const std::string& Table) {
    try {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT RusTableName FROM TableDescription WHERE TableName = :T",
                                           {{"T", qx::db::Value(UpperCaseRus(Table))}});
        return r.Empty() ? std::string() : Trim(r.Rows[0][0].asString());
    } catch (const std::exception&) {
        return {};
    }
}

std::string timeText(TDateTime T) { return FormatDateTime("dd.mm.yyyy hh:nn:ss", T); }

} // namespace

// ---------------------------------------------------------------------------

TcsImportFromTextFile::TcsImportFromTextFile(TShop& Shop) : shop_(Shop) {
    // Clearing the values here and again at the start of ImportFiles keeps names stored by an
    // earlier file from being substituted into this one.
    ImportValues().Clear();
    LoadAnyTables();
}
TcsImportFromTextFile::~TcsImportFromTextFile() { ReleaseImportStatements(shop_); }

void TcsImportFromTextFile::RegisterDispatchRow(DispatchRow Row) {
    // Brings the driver's rows in first; otherwise a row registered before the first import would
    // sort ahead of a driver row with the same step and slot.
    sortedRows();
    rows().push_back(std::move(Row));
    rowsChanged() = true;
}

bool TcsImportFromTextFile::RemoveDispatchRow(const std::string& Name) {
    // Without this call a driver row might not be there to find yet, and would be added after the
    // removal. Where a name occurs twice, the row that runs first goes.
    sortedRows();
    const auto it = std::find_if(rows().begin(), rows().end(), [&](const DispatchRow& r) { return r.Name == Name; });
    if (it == rows().end()) return false;
    rows().erase(it);
    rowsChanged() = true;
    return true;
}

const std::vector<TcsImportFromTextFile::DispatchRow>& TcsImportFromTextFile::DispatchRows() { return sortedRows(); }

TcsImportFromTextFile::SqlBlockRunner TcsImportFromTextFile::SetSqlBlockRunner(SqlBlockRunner R) {
    std::swap(sqlRunner(), R);
    return R;
}
TcsImportFromTextFile::ScriptBlockRunner TcsImportFromTextFile::SetScriptBlockRunner(ScriptBlockRunner R) {
    std::swap(scriptRunner(), R);
    return R;
}
void TcsImportFromTextFile::SetBlockImporter(
    std::function<void(TcsImportFromTextFile&, const std::string&, const std::vector<std::string>&,
                       const std::vector<std::string>&)>
        F) {
    blockImporter() = std::move(F);
}

// Comments and the caption line become empty strings instead of being dropped, which keeps an
// entry's index in step with its line in the file. A file that cannot be loaded gives an empty
// list.
std::vector<std::string> TcsImportFromTextFile::ReadStatements(const std::string& Bytes) {
    TExchangeFile file;
    file.FileName = FileName;
    std::vector<std::string> out;
    if (!file.Load(Bytes)) return out;
    // Only the statements' text counts here, tags or not. The two words
    // looked for are Latin: a line's start is compared without folding the
    // whole line.
    const auto begins = [](std::string_view S, std::string_view Upper) {
        return S.size() >= Upper.size() && qx::os::sameTextLatin(S.substr(0, Upper.size()), Upper);
    };
    out.reserve(file.Lines.size() + 1);
    for (const std::string& line : file.Lines) {
        std::string s = Trim(line);
        if (begins(s, "REM ")) s.clear();
        else if (begins(s, "PRIMTOBLOB=")) {
            ProtocolCaption = s.substr(11);
            s.clear();
        }
        out.push_back(std::move(s));
    }
    // An empty entry stands in for the marker line: with MarkerLine 3 it goes in at index 2, and
    // the lines after it keep their numbers. The reserve above has room for it.
    if (file.MarkerLine() > 0) out.insert(out.begin() + (file.MarkerLine() - 1), std::string());
    return out;
}

std::string TcsImportFromTextFile::StatementPlace() const {
    return "      строка " + std::to_string(LineNo) + ": ";
}

void TcsImportFromTextFile::RefuseStatement(const std::string& Message) {
    // May be called several times for one statement: each call adds its two protocol lines, but
    // refusedNow_ lets RefusedCount grow once. runFile resets the flag before a statement is
    // dispatched and undoes the statement when it is set.
    Protocol.push_back(Message);
    Protocol.push_back(StatementPlace() + (Line.empty() ? LineUpper : Line));
    if (!refusedNow_) ++RefusedCount;
    refusedNow_ = true;
}

void TcsImportFromTextFile::WarnStatement(const std::string& Message) {
    // Neither RefusedCount nor refusedNow_ is touched, so the statement's changes stand.
    Protocol.push_back("***** Предупреждение: " + Message);
    Protocol.push_back(StatementPlace() + Line);
}

// writeSummary takes these keys apart by position: six letters of the kind, one separator, then
// the table.
void TcsImportFromTextFile::AddCounter(const std::string& Key, int Count) { Counters[UpperCaseRus(Key)] += Count; }

void TcsImportFromTextFile::MarkGenerator(const std::string& Table, int64_t Id) {
    // A new entry starts at 0, so ids of zero or below leave no mark that ImportFiles would act
    // on. Ids 5, 12 and 9 leave 12.
    int64_t& mark = GeneratorMarks[UpperCaseRus(Table)];
    mark = std::max(mark, Id);
}

void TcsImportFromTextFile::WriteAction(int IdReestr, int IdDoc, int IdPlat, const std::string& Prim,
                                        const std::string& TableName, int IdAction) {
    // Without a user nothing is journalled. The user's source base is overwritten for the journal,
    // and ImportFiles puts the earlier value back when it ends.
    if (!shop_.User) return;
    shop_.User->IdOwnerBaseFrom = int(IdOwnerBaseFrom);
    shop_.User->WriteDocAction(IdReestr, IdDoc, IdAction, TableName, Prim, IdPlat);
}

void TcsImportFromTextFile::AddReceiptLine(const std::string& TableName, const std::string& Id,
                                           const std::string& KeyText) {
    Receipts.AddReceiptLine(TableName, Id, KeyText, InTransaction, timeText(TDateTime::now()));
}

// ---------------------------------------------------------------------------
// Conditions

bool TcsImportFromTextFile::RegisterCondition(const std::string& Given, std::string& TableName) {
    // The trimmed upper-case text is the key of conditions_. CheckConditions folds its text the
    // same way, or it would not find the entry. An empty condition is accepted without a table.
    const std::string condition = Trim(qx::os::upperLatin(Given));
    TableName.clear();
    if (condition.empty()) return true;
    // A condition repeated in the file is parsed once. Failures are not stored, so a bad one met
    // twice is reported twice.
    if (auto it = conditions_.find(condition); it != conditions_.end()) {
        TableName = it->second.table;
        return true;
    }
    const std::string head = "Ошибка при вычислении условия [" + condition + "]. ";
    if (lineEnds(condition, ">")) {
        Protocol.push_back(head + "Условие не должно заканчиваться на символ \">\"");
        return false;
    }
    TImportCondition parsed;
    std::string error;
    if (lineBegins(condition, "BEGIN") || !parsed.Parse(condition, error)) {
        Protocol.push_back(head + "Условие может быть только выражением");
        return false;
    }
    const std::vector<std::string>& vars = parsed.Variables();
    // The table comes from variables of the form TABLE.OLD.FIELD or TABLE.NEW.FIELD: in
    // LABEL.NEW.CENA the mark is found at 5 and the table is LABEL. Variables without a mark, or
    // with nothing before it, are passed over. A condition that names LABEL in one variable and
    // MAIN in another is refused, since it is stored under one table.
    for (auto v = vars.rbegin(); v != vars.rend(); ++v) {
        size_t at = v->find(".OLD.");
        if (at == std::string::npos || at == 0) at = v->find(".NEW.");
        if (at == std::string::npos || at == 0) continue;
        const std::string table = v->substr(0, at);
        if (TableName.empty()) TableName = table;
        else if (table != TableName) {
            Protocol.push_back(head + "Не удается однозначно определить название таблицы, к которой относится условие");
            TableName.clear();
            return false;
        }
    }
    if (TableName.empty()) {
        Protocol.push_back(head + "Не удается определить название таблицы, к которой относится условие");
        return false;
    }
    conditions_[condition] = {TableName, std::move(parsed)};
    return true;
}

bool TcsImportFromTextFile::CheckConditions(const std::string& TableName, const qx::db::DataSet* DataSet,
                                            const std::vector<std::string>& Values) {
    // The active conditions are joined by AND, and those written for another table do not count.
    // False means either that one does not hold or that one could not be computed; the second
    // leaves a line in the protocol.
    if (ActiveConditions.empty()) return true;
    const std::string T = UpperCaseRus(TableName);
    for (const std::string& active : ActiveConditions) {
        const auto it = conditions_.find(Trim(qx::os::upperLatin(active)));
        if (it == conditions_.end() || it->second.table != T) continue;
        const std::string condition = it->first;
        const std::string head = "Ошибка при вычислении условия [" + condition + "]";
        std::string failure;
        auto value = [&](const std::string& Name) -> Variant {
            // Once a variable could not be read the rest are answered with null. That keeps the
            // first reason for the protocol, and the result of Evaluate is then not used.
            if (!failure.empty()) return Variant::null();
            const bool old = lineBegins(Name, T + ".OLD."), fresh = lineBegins(Name, T + ".NEW.");
            if (!old && !fresh) return Variant::null();
            // The mark .OLD. or .NEW. is 5 characters long: with T = LABEL, substr(10) of
            // LABEL.OLD.CENA is CENA.
            const std::string field = Name.substr(T.size() + 5);
            const std::string cannot = head + ". Не удается вычислить параметр " + Name;
            if (old && (!DataSet || !DataSet->active())) {
                failure = cannot + " для таблицы " + T;
                return Variant::null();
            }
            const qx::db::Field* f = DataSet && DataSet->active() ? DataSet->findField(field) : nullptr;
            std::string given;
            bool found = false;
            if (fresh) {
                // An item reads TABLE.FIELD=value, its name compared without case or outer spaces.
                // The loop does not stop at a match, so the last of several items for one field is
                // used.
                for (const std::string& item : Values) {
                    const size_t eq = item.find('=');
                    if (eq != std::string::npos && UpperCaseRus(Trim(item.substr(0, eq))) == T + "." + field) {
                        given = item.substr(eq + 1);
                        found = true;
                    }
                }
                if (!found) {
                    failure = cannot + ". В передаваемой строке не найден параметр. \nСтрока " + Line;
                    return Variant::null();
                }
            }
            // Without a query on the stored record the value is taken as text.
            if (fresh && !DataSet) return Variant(given);
            if (!f) {
                failure = cannot + (old ? " для таблицы " + T : std::string()) + " (не найдено поле)";
                return Variant::null();
            }
            if (old) return f->isNull() ? Variant::null() : f->value();
            // The new value takes the type of its column, for as text 10 would compare as less
            // than 9. An old value comes typed from the field.
            if (qx::db::isNumericType(f->type())) return Variant(StrToFloatSafe(given));
            if (f->type() == qx::db::FieldType::Date || f->type() == qx::db::FieldType::DateTime)
                return Variant(StrToDateTimeSafe(given));
            return Variant(given);
        };
        std::string error;
        const Variant result = it->second.condition.Evaluate(value, error);
        if (!failure.empty()) {
            Protocol.push_back(failure);
            return false;
        }
        if (!error.empty()) {
            Protocol.push_back(head + ": " + error);
            return false;
        }
        // A true boolean holds. A value that is no boolean holds when it is the number 1, so a
        // result of 2 does not; text and empty results are not tried as numbers.
        const bool holds = (result.asBool() && *result.asBool()) || (!result.isEmpty() && !result.isText() &&
                                                                      !result.asBool() && result.asDouble() == 1);
        if (!holds) return false;
    }
    return true;
}

void TcsImportFromTextFile::SubstituteImportValues() {
    std::string rebuilt;
    size_t at = 0;
    // Works item by item and writes a semicolon after each, the last included. With X stored as
    // 17, LABEL.ID=ImportValues[X] becomes LABEL.ID=17; and substr(13, 15 - 14) is what cuts X out
    // of the 15-character reference.
    while (at < Line.size()) {
        size_t end = Line.find(';', at);
        if (end == std::string::npos) end = Line.size();
        std::string item = Line.substr(at, end - at);
        at = end + 1;
        const std::string upper = UpperCaseRus(item);
        const size_t eq = item.find('=');
        // eq was found in item and is used in upper, so the upper-casing has to keep byte
        // positions.
        const std::string value = eq == std::string::npos ? std::string() : TrimRight(upper.substr(eq + 1));
        if (eq != std::string::npos && lineBegins(value, "IMPORTVALUES[") && lineEnds(value, "]")) {
            const std::string name = UpperCaseRus(value.substr(13, value.size() - 14));
            if (ImportValues().Exists(name)) {
                item = item.substr(0, eq) + "=" + ImportValues().Get(name).toString();
            } else {
                // A name not stored is reported and its reference stays in the line as written.
                // The statement is not refused here and goes on to the rows that follow.
                Protocol.push_back("***** В массиве ImportValues не найдено значение для " + name);
                Protocol.push_back(StatementPlace() + LineUpper);
            }
        }
        rebuilt += item + ";";
    }
    Line = rebuilt;
    LineUpper = UpperCaseRus(Line);
}

// ---------------------------------------------------------------------------
// Gates

bool TcsImportFromTextFile::BlockAllowed(FileBlock Kind, std::string& Why) const {
    // Answers for SQL blocks, scripts and the sending of receipts. Why gets the first test that
    // fails, so with several gates closed the user learns of one at a time. Why is left untouched
    // when the answer is true, and sendReceipts relies on that.
    const TImportSettings& s = shop_.Service<TImportSettings>();
    const int op = Kind == FileBlock::Sql ? kImportSqlOperation
                   : Kind == FileBlock::Script ? kImportScriptOperation
                                               : kImportReceiptOperation;
    // Outranks settings and rights: while GatesClosed is set, none of the three kinds runs,
    // whatever the settings allow.
    if (GatesClosed) {
        Why = "импорт вызван из отчета или скрипта, где " + blockName(Kind) + " файлов не выполняются";
        return false;
    }
    if (Kind == FileBlock::Sql && !s.ImportAllowSQL) {
        Why = "запрещено настройкой ИМПОРТ/ImportAllowSQL";
        return false;
    }
    if (Kind == FileBlock::Script && !s.ImportAllowScripts) {
        Why = "запрещено настройкой ИМПОРТ/ImportAllowScripts";
        return false;
    }
    if (Kind == FileBlock::Transport && Trim(s.ImportTransportProgram).empty()) {
        Why = "не задана программа отправки (ИМПОРТ/ImportTransportProgram)";
        return false;
    }
    if (!shop_.User || !shop_.User->HasRight(kImportSectionCode, op)) {
        Why = "нет права на операцию \"" + blockName(Kind) + "\" раздела " + std::to_string(kImportSectionCode);
        return false;
    }
    // A source base of 0 or below is refused before the list is looked at. With "1,7" in the
    // settings base 7 passes and base 3 does not. Receipts are exempt from this test: the program
    // named in the settings bounds them instead.
    if (Kind != FileBlock::Transport && (IdOwnerBaseFrom <= 0 || !IdInCommaList(IdOwnerBaseFrom, s.ImportTrustedBases))) {
        Why = "источник файла (<FROM IDOWNERBASE=" + std::to_string(IdOwnerBaseFrom) +
              ">) не входит в доверенные филиалы (ИМПОРТ/ImportTrustedBases)";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The run

void TcsImportFromTextFile::savepoint(const char* Sql) {
    // Runs inside the transaction that ImportFiles opened through OwnGlobalTransaction. The same
    // few commands run for statement after statement of a file, so they are prepared once and kept
    // by their text.
    TqxSqlConnection& c = shop_.Connection();
    qx::db::Transaction& tx = c.Transaction(c.GlobalTransDesc.TransactionID);
    const std::string_view sql(Sql);
    // Going back to a savepoint is rare, and may undo a change of the schema
    // the transaction keeps count of: it runs as it is.
    if (sql.rfind("ROLLBACK", 0) == 0) {
        c.Attachment().executeImmediate(tx, sql);
        return;
    }
    // Prepared statements belong to the attachment they were made on, so a different attachment
    // empties the cache before the lookup.
    if (savepointsOf_ != &c.Attachment()) {
        savepoints_.clear();
        savepointsOf_ = &c.Attachment();
    }
    auto it = savepoints_.find(sql);
    if (it == savepoints_.end())
        it = savepoints_.emplace(std::string(sql), std::make_unique<qx::db::Statement>(c.Attachment(), sql)).first;
    it->second->execute(tx);
}

void TcsImportFromTextFile::FinishDocuments() {
    // docFailure_ is taken and cleared at once, so a later call does not meet it again. A failure
    // to write the cached rows replaces it.
    std::string failure = docFailure_;
    docFailure_.clear();
    try {
        if (ApplyCachedRows) ApplyCachedRows(*this);
    } catch (const std::exception& e) {
        failure = "Ошибка при записи строк документа: " + std::string(e.what());
    }
    while (!PendingDocs.empty()) {
        // The pair is a copy and leaves the list before it is worked on, so an entry is not
        // finished twice: when runFile has called this and the MAIN row calls it again, the list
        // is empty.
        const auto [id, wanted] = PendingDocs.front();
        PendingDocs.erase(PendingDocs.begin());
        if (failure.empty() && id > 0) {
            try {
                finishDocument(id, wanted);
            } catch (const std::exception& e) {
                failure = e.what();
            }
        }
        if (!failure.empty() && id > 0) {
            // Nothing of a document that cannot stand whole stays.
            if (docSavepoint_) savepoint("ROLLBACK TO SAVEPOINT QX_IMPORT_DOC");
            // The protocol gets the header's line, docLine_, as the current statement is usually
            // another one by now. The refusal is counted directly, since refusedNow_ belongs to
            // that other statement.
            Protocol.push_back("***** " + failure);
            Protocol.push_back("      строка " + std::to_string(docLine_) + ": MAIN (ID = " + std::to_string(id) + ")");
            docError(id);
            ++RefusedCount;
            failure.clear();
        }
        DocRecalc.erase(id);
    }
    // Firebird keeps a savepoint after a rollback to it, so it is released on both paths. ONLY
    // spares savepoints taken later, such as that of the statement being dispatched.
    if (docSavepoint_) savepoint("RELEASE SAVEPOINT QX_IMPORT_DOC ONLY");
    docSavepoint_ = false;
    docTotals_.reset();
    docTotalsDoc_ = 0;
    for (int id : lockedDocs_) shop_.UnLockDoc("Main", id);
    lockedDocs_.clear();
    OldRowIds.clear();
    OldShippedQty.clear();
    RowIdMap.clear();
}

void TcsImportFromTextFile::dispatch() {
    const std::vector<DispatchRow>& all = DispatchRows();
    // The lines of an open restaurant block are the block's, whatever table
    // they name: no goods or document row takes them first.
    const bool inBlock = !BlockTag.empty();
    bool step4 = false;
    if (!inBlock) {
        // Payment links and deletions of documents come after the document.
        if (lineHas(LineUpper, "PLATBYDOC.")) FinishDocuments();
        const bool link = hasTable(LineUpper, "PLATBYDOC.");
        if (CurrentDocId == 0 && !link &&
            (hasTable(LineUpper, "DOC.") || hasTable(LineUpper, "DOC_Z.") || hasTable(LineUpper, "DOCBYBATCH.") ||
             lineBegins(LineUpper, "DOCBYCELL") || lineHas(LineUpper, ";DOCBYCELL."))) {
            // Document rows with no document open are dropped in silence: counted as handled,
            // neither warned about nor refused. A statement with payment items is let through to
            // the rows below.
            Consume();
            ++HandledCount;
            return;
        }
        for (const DispatchRow& r : all)
            if (r.Step == DispatchStep::Step3 && !LineUpper.empty() && r.Test(*this) && r.Run) r.Run(*this);
        if (LineUpper.empty()) return;
        // A statement goes to Step4 rows or to Step5 rows, not to both. The choice is made after
        // the goods rows have run, so items they took away no longer count, while link was settled
        // before them.
        step4 = link || hasTable(LineUpper, "DOC.") || lineHas(LineUpper, ";MAIN.");
    }
    for (const DispatchRow& r : all) {
        if (LineUpper.empty()) return;
        // Test is asked just before Run, so it sees the line as changed by the rows ahead, for
        // example with its import values filled in.
        if (r.Step != (step4 ? DispatchStep::Step4 : DispatchStep::Step5) || !r.Test(*this)) continue;
        if (r.Name == "</IF>") {
            // The innermost block ends; the blocks around it hold again.
            if (!conditionStack_.empty()) conditionStack_.pop_back();
            // Each stack entry holds the full set in force at its depth: after IF A and IF B the
            // entries are {A} and {A, B}, and the first end tag brings back {A}. An end tag too
            // many leaves no conditions.
            ActiveConditions = conditionStack_.empty() ? std::vector<std::string>() : conditionStack_.back().second;
            Consume();
            ++HandledCount;
        } else if (r.Name == "<IF>") {
            const std::string condition = Trim(LineUpper.substr(4));
            ActiveConditions.push_back(condition);
            conditionStack_.push_back({condition, ActiveConditions});
            Consume();
            ++HandledCount;
        } else if (r.Run) {
            r.Run(*this);
        }
    }
}

void TcsImportFromTextFile::runFile(TExchangeFile& File) {
    Lines.clear();
    for (const TExchangeStatement& s : File.Statements) Lines.push_back(s.Text);
    if (Progress) {
        Progress->SetLines({"Обработка файла", ""});
        Progress->Msg = "Обработка файла. %D из %D";
        Progress->SetPosition(0);
        Progress->SetMaxValue(int(Lines.size()));
        Progress->UpdateText();
    }
    // A block left open by an earlier file must not take statements of this one. The restaurant
    // block's state is cleared in ImportFiles.
    UpdateTable.clear();
    CurrentDocId = FoundDocId = 0;
    RowsAccepted = false;
    InSqlBlock = false;
    ScriptLines.clear();
    for (size_t i = 0; i < File.Statements.size(); ++i) {
        // The throw leaves runFile before tx.commit(), so a cancelled file leaves nothing behind.
        if (Cancelled && Cancelled()) throw std::runtime_error("импорт прерван пользователем");
        if (Progress) Progress->SetPosition(int(i) + 1);
        const TExchangeStatement& s = File.Statements[i];
        // Empty statements are not counted, which matters to ImportFiles: it compares
        // StatementCount with RefusedCount to tell a file that failed altogether.
        if (s.Text.empty()) continue;
        ++StatementCount;
        LineNo = s.LineNo;
        HandledCount = 0;
        refusedNow_ = false;
        Line = s.Text;
        LineUpper = UpperCaseRus(Line);
        statementIndex_ = i;
        if (!hasTable(LineUpper, "DOC.")) npDoc_ = 0;
        // A document ends before the statement that follows it.
        if (BlockTag.empty() && (lineHas(LineUpper, ";MAIN.") || lineHas(LineUpper, "PLATBYDOC.") || lineHas(LineUpper, "DEL_MAIN.") ||
            LineUpper == "MAIN.ENDDOC" || LineUpper == "MAIN.ENDDOC;"))
            FinishDocuments();
        // Taken after FinishDocuments, so the lines about the document just ended are not measured
        // or cut together with this statement's.
        const size_t protocolBefore = Protocol.size();
        // Each statement is undone alone when it is refused.
        savepoint("SAVEPOINT QX_IMPORT_STATEMENT");
        const int computedRows = docCalcRows_;
        // TImportValueRefused stays with its statement. Other exceptions that a row lets out reach
        // ImportFiles and undo the whole file.
        try {
            dispatch();
        } catch (const TImportValueRefused& e) {
            // A value its column would not keep as written: the statement
            // goes back whole, the file goes on.
            RefuseStatement("***** Строка не импортирована: " + std::string(e.what()));
        }
        // A statement refused with its reason needs no second line.
        if (HandledCount == 0 && !Line.empty() && !refusedNow_) {
            Protocol.push_back("***** Предупреждение: \"Строка не обрабатывалась\": " + Line);
            if (!refusedNow_) ++RefusedCount;
            refusedNow_ = true;
        }
        if (refusedNow_) {
            // Undoes what the statement wrote before it was refused, a document savepoint taken
            // inside it included. docSavepoint_ must follow, or FinishDocuments would name a
            // savepoint that the base no longer has.
            savepoint("ROLLBACK TO SAVEPOINT QX_IMPORT_STATEMENT");
            // A document's savepoint taken in this statement went with it.
            if (docSavepoint_ && docLine_ == LineNo) docSavepoint_ = false;
        }
        // Anything but a computed row of the document since its first row:
        // its rows are read back to be summed.
        if (docTotalsDoc_ != 0 && (refusedNow_ || docCalcRows_ == computedRows)) docTotalsExact_ = false;
        // A document's savepoint taken during the statement is younger than this one. Without
        // ONLY, Firebird would release it as well, and the document could not be undone whole
        // later.
        savepoint("RELEASE SAVEPOINT QX_IMPORT_STATEMENT ONLY");
        boundProtocol(protocolBefore);
    }
    // The last document may have no statement after it to end it.
    FinishDocuments();
}

void TcsImportFromTextFile::boundProtocol(size_t Before) {
    size_t added = 0;
    for (size_t i = Before; i < Protocol.size(); ++i) added += Protocol[i].size();
    // The first refused statements are kept whole; those after them, and
    // anything past the protocol's size, are only counted: a file of
    // nothing but bad lines gives a protocol of a few pages, not a copy of
    // itself.
    const bool over = (refusedNow_ && RefusedCount > kRefusedStatementsShown) || protocolBytes_ + added > kProtocolBytes;
    // One statement's lines are kept whole or dropped whole. With a limit of N the N-th refusal is
    // still shown, as RefusedCount includes the present one. Dropped bytes are not added to
    // protocolBytes_, so a shorter statement later may still fit.
    if (!over) {
        protocolBytes_ += added;
        return;
    }
    protocolLinesOmitted_ += int64_t(Protocol.size() - Before);
    // With Before 10 and 13 lines now, three are cut and three added to the omitted count; the
    // next statement starts from 10 again.
    Protocol.resize(Before);
    if (refusedNow_) ++refusedOmitted_;
}

void TcsImportFromTextFile::noteOmittedProtocol() {
    if (protocolLinesOmitted_ == 0) return;
    Protocol.push_back("***** Не принято операторов файла: " + std::to_string(RefusedCount) + ". В протоколе показаны " +
                       std::to_string(RefusedCount - refusedOmitted_) + " из них, остальные только посчитаны (строк протокола не показано: " +
                       std::to_string(protocolLinesOmitted_) + ")");
}

void TcsImportFromTextFile::ImportFiles(const std::string& Name, bool ShowWindows) {
    const TDateTime start = TDateTime::now();
    // The object can be used for file after file, so what a run collects is emptied here, before
    // the first return. TakenFile matters to the caller, who decides by it whether the file may be
    // removed: an early return must not leave an earlier file's record in it.
    ImportValues().Clear();
    Protocol.clear();
    Lines.clear();
    Counters.clear();
    GeneratorMarks.clear();
    ProtocolFile.clear();
    Receipts = {};
    PendingDocs.clear();
    DocRecalc.clear();
    rowIdsLeft_ = 0;
    npDoc_ = 0;
    labelRates_.clear();
    calcColumnsOf_ = nullptr;
    docTotals_.reset();
    docTotalsDoc_ = 0;
    DocRowErrors.clear();
    DocRowCounts.clear();
    ActiveConditions.clear();
    conditionStack_.clear();
    InTransaction = false;
    TakenFile = {};
    Failed = false;
    StatementCount = RefusedCount = 0;
    protocolBytes_ = 0;
    protocolLinesOmitted_ = 0;
    refusedOmitted_ = 0;
    IdOwnerBaseFrom = 0;
    RestaurantRun = {};
    BlockTag.clear();
    BlockLines.clear();
    BlockLinesUpper.clear();
    Show = ShowWindows;
    FileName = Trim(Name);
    // An empty name opens the chooser. No choice ends the run with Failed false, an empty protocol
    // and no statements counted.
    if (FileName.empty()) FileName = ChooseImportTextFile(shop_);
    if (FileName.empty()) return;
    std::error_code ec;
    if (!fs::is_regular_file(FileName, ec)) {
        Failed = true;
        if (Show) ShowInfo("Файл <" + FileName + "> не найден");
        else Protocol.push_back("Файл <" + FileName + "> не найден");
        return;
    }

    // A silent run shows nothing: its boxes go to the protocol.
    MessageHandler boxes;
    if (!Show)
        boxes = SetMessageHandler([this](const MessageRequest& R) {
            Protocol.push_back(BoxTextWithLineFeeds(R.text));
            return DefaultAnswer(R);
        });
    // Errors that reach the program while the file runs belong to its protocol.
    std::vector<std::string>* errorList = ImportErrorList;
    ImportErrorList = &Protocol;
    auto& app = qx::ui::Application::instance();
    auto onException = app.OnException;
    app.OnException = [](std::exception_ptr E) { ImportExceptionHandler("TcsImportFromTextFile", E); };
    const int userBase = shop_.User ? shop_.User->IdOwnerBaseFrom : 0;
    // The destructor runs on every way out from here, a throw included, and restores the message
    // handler, the error list, the program's exception handler and the user's base. The locals it
    // refers to are declared above it and so outlive it.
    struct PutBack {
        std::function<void()> fn;
        ~PutBack() { fn(); }
    } putBack{[&, boxes] {
        if (!Show) SetMessageHandler(boxes);
        ImportErrorList = errorList;
        app.OnException = onException;
        if (shop_.User) shop_.User->IdOwnerBaseFrom = userBase;
    }};

    try {
        const TSelectedRows current =
            SelectRows(MainConnectionName, "SELECT Name FROM FilialList WHERE ISCURRENT = 1");
        if (!current.Empty()) FilialName = Trim(current.Rows[0][0].asString());
    } catch (const std::exception&) {
        // A base without branches has no name to put into receipt headers.
    }
    // Refreshes the service that settings refers to below and that BlockAllowed and sendReceipts
    // ask later, so this comes before the first use of either.
    ReadImportSettings(shop_);
    ReadSettings();
    const TImportSettings& settings = shop_.Service<TImportSettings>();

    TProgressForm progress;
    Progress = Show ? &progress : nullptr;
    if (Progress) {
        progress.Caption = "Импорт документов из файла " + FileName;
        progress.Msg = " ";
        progress.SetLines({"Открытие файла"});
        progress.ShowTime = true;
        progress.StepTimeRefresh = 5;
        progress.SetStepPositionRefresh(50);
        progress.Show();
    }
    TExchangeFile file;
    file.FileName = FileName;
    file.Progress = [this](const std::string& Text, const std::string& Message, size_t Position, size_t Count) {
        if (!Progress) return;
        Progress->SetLines({Text, ""});
        Progress->Msg = Message;
        Progress->SetMaxValue(int(Count));
        Progress->SetPosition(int(Position));
        Progress->UpdateText();
    };
    TExchangeFile::CheckOptions options;
    options.LocalBase = shop_.IdOwnerBase;
    options.ReceiptDirectory = settings.ReceiptDirectory.empty()
                                   ? (shop_.TempDir.empty() ? fs::temp_directory_path().string() : shop_.TempDir)
                                   : settings.ReceiptDirectory;
    options.FilialName = FilialName;
    options.RegisterCondition = [this](const std::string& Condition) {
        std::string table;
        return RegisterCondition(Condition, table);
    };
    bool checked = false;
    try {
        // The file is read under its lock, so no block another program
        // appends is half in it; what it was when read decides later whether
        // it may be deleted or moved.
        std::string bytes, why;
        if (!ReadTakenFile(FileName, bytes, TakenFile, why, FileLockWaitMs)) throw std::runtime_error(why);
        checked = file.Load(bytes) && file.CheckStructure(options);
        bytes = std::string();
        for (const std::string& l : file.Protocol) Protocol.push_back(l);
        if (!file.ProtocolCaption.empty()) ProtocolCaption = file.ProtocolCaption;
        IdOwnerBaseFrom = file.IdOwnerBaseFrom;
        if (!checked) {
            Failed = true;
            Protocol.push_back("*****  Найдены ошибки в структуре операторов файла - файл обрабатываться не будет");
        } else {
            if (shop_.User) shop_.User->IdOwnerBaseFrom = int(IdOwnerBaseFrom);
            Receipts.Receipts = file.Receipts;
            // Runs before tx is opened, as it works in transactions of its own.
            ensureRestaurantKeys(file);
            OwnGlobalTransaction tx(shop_.Connection());
            LoadSprNames();
            LoadSprAttrNames();
            // A large file that may bring goods reads the attributes at once.
            if (file.Statements.size() > 1000 && (settings.DoInsertLabel || settings.DoUpdateLabel)) CacheSprAttr("");
            runFile(file);
            tx.commit();
            // The imported ids stay above their generators.
            if (!GeneratorMarks.empty() && shop_.GenId) {
                if (Progress) {
                    Progress->SetLines({"Обработка файла", "Восстановление значение генераторов"});
                    Progress->UpdateText();
                }
                // Comes after the commit because Firebird generators stand outside transactions
                // and a rollback would not lower them again. A generator is only raised: a mark of
                // 120 lifts 100 to 120, a mark of 80 leaves it at 100.
                for (const auto& [table, mark] : GeneratorMarks)
                    if (mark > 0 && mark > shop_.GenId->CurrentId(table)) shop_.GenId->SetGenerator(table, int(mark));
            }
        }
    } catch (const std::exception& e) {
        // Nothing of a file that failed stays, so nothing of it is acknowledged.
        Failed = true;
        Receipts = {};
        const std::string text = "Ошибка при импорте файла <" + FileName + ">. Текст ошибки: " + e.what();
        if (Show) ShowInfo(text);
        Protocol.push_back(text);
        Protocol.push_back("Файл не импортирован, его изменения отменены");
    }
    // FinishDocuments releases the locks in a run that went through; this is for one that threw
    // half way.
    for (int id : lockedDocs_) shop_.UnLockDoc("Main", id);
    lockedDocs_.clear();
    docSavepoint_ = false;
    savepoints_.clear();
    savepointsOf_ = nullptr;
    // A file of which nothing could be imported failed.
    if (StatementCount > 0 && RefusedCount == StatementCount) Failed = true;
    // Sending waits for the commit, so no receipt goes out for changes that were taken back. A
    // file whose statements were all refused sends none either, though its transaction was
    // committed.
    if (checked && !Failed) sendReceipts();
    progress.Close();
    Progress = nullptr;
    // The note and the summary are added to Protocol first because writeProtocolFile writes
    // Protocol as it stands. Only then is there a file for WriteProtocolFileToBase to store.
    noteOmittedProtocol();
    writeSummary();
    const std::string title = "Импорт из TXT файла: " + FileName + ". ";
    writeProtocolFile(title);
    if (ProtocolCaption.empty()) ProtocolCaption = title;
    // The import itself is settled by now, so a failure to store the protocol is only noted, too
    // late for the protocol file but in time for the window.
    try {
        shop_.WriteProtocolFileToBase(kImportSectionCode, ProtocolCaption, start, TDateTime::now(), ProtocolFile,
                                      int(IdOwnerBaseFrom));
    } catch (const std::exception& e) {
        Protocol.push_back("Возникла ошибка: " + std::string(e.what()));
    }
    if (!Show) return;
    // The window shows what the file holds: its title line first, so a file
    // of nothing but comments still tells the user it was read.
    std::vector<std::string> shown;
    if (!ProtocolFile.empty()) shown.push_back(title);
    shown.insert(shown.end(), Protocol.begin(), Protocol.end());
    if (!shown.empty()) ShowInfoMemoLines(shown, title);
}

void TcsImportFromTextFile::ensureRestaurantKeys(const TExchangeFile& File) {
    const bool restaurant = std::any_of(File.Statements.begin(), File.Statements.end(), [](const TExchangeStatement& S) {
        return !S.Text.empty() && S.Text[0] == '<' && lineBegins(UpperCaseRus(S.Text), "<RESTAURANT_");
    });
    if (!restaurant) return;
    // The restaurant's tables may have been made since the program started:
    // their origin keys come first, each in a transaction of its own.
    try {
        // Continue lets the remaining keys be tried after one fails. Doubled records, failures and
        // exceptions turn into warnings, and the import goes ahead without the keys.
        const schema::Report report = schema::ensureSchema(shop_.Connection().Attachment(), {schema::restaurantOriginKeysSchema()},
                                                           schema::OnFailure::Continue);
        for (const schema::Doubled& d : report.doubled) Protocol.push_back("***** Предупреждение: " + d.message());
        for (const schema::Failure& f : report.failures)
            Protocol.push_back("***** Предупреждение: не создан " + f.object + ": " + f.message);
    } catch (const std::exception& e) {
        Protocol.push_back("***** Предупреждение: ключи гостевых счетов не проверены: " + std::string(e.what()));
    }
}

void TcsImportFromTextFile::writeSummary() {
    for (const auto& [key, count] : Counters) {
        const std::string n = std::to_string(count);
        // DELETE MAIN with a count of 3 splits into the kind DELETE, so k is 2, and the table MAIN
        // from position 7. It prints the third text of the last list, the table's Russian name,
        // MAIN in brackets and 3.
        const std::string kind = key.substr(0, 6);
        const int k = kind == "UPDATE" ? 0 : kind == "INSERT" ? 1 : kind == "DELETE" ? 2 : -1;
        // Tested before k, as this key has no kind in front and would otherwise give the blank
        // line meant for unknown keys.
        if (key == "LABELCENA") {
            Protocol.push_back("Изменено цен в прайсе: " + n);
        } else if (k < 0) {
            Protocol.push_back("");
        } else if (lineEnds(key, "LABEL")) {
            static const char* const t[] = {"Обновлено записей в номенклатурном справочнике: ",
                                            "Добавлено записей в номенклатурный справочник: ",
                                            "Удалено записей из номенклатурного справочника: "};
            Protocol.push_back(t[k] + n);
        } else if (lineEnds(key, "COMMONSPR")) {
            static const char* const t[] = {"Обновлено записей в аналитическом справочнике: ",
                                            "Добавлено записей в аналитический справочник: ",
                                            "Удалено записей из аналитического справочника: "};
            Protocol.push_back(t[k] + n);
        } else {
            static const char* const t[] = {"Обновлено записей в таблице ", "Добавлено записей в таблицу ",
                                            "Удалено записей из таблицы "};
            const std::string table = key.size() > 7 ? key.substr(7) : std::string();
            Protocol.push_back(t[k] + rusTableName(table) + " (" + table + "): " + n);
        }
    }
}

void TcsImportFromTextFile::writeProtocolFile(const std::string& Title) {
    const std::string folder = shop_.TempDir.empty() ? fs::temp_directory_path().string() : shop_.TempDir;
    // Two imports within one moment each keep their own protocol.
    const fs::path path = UnusedFileName((fs::path(folder) / ("TxtI_" + NowFileStamp() + ".prt")).string());
    std::error_code ec;
    fs::remove(path, ec);
    if (fs::exists(path, ec)) {
        const std::string text = "Ошибка при удалении временного файла: <" + path.string() + ">";
        if (Show) ShowError(text);
        else Protocol.push_back(text);
        return;
    }
    // Binary mode keeps the line ends as written here, on Windows too, where text mode would add
    // another carriage return.
    std::ofstream out(path, std::ios::binary);
    out << qx::os::utf8ToCp1251(Title) << "\r\n";
    for (const std::string& l : Protocol) out << qx::os::utf8ToCp1251(l) << "\r\n";
    // ProtocolFile stays empty when the stream has failed, and ImportFiles then leaves the title
    // out of the window.
    if (out) ProtocolFile = path.string();
}

void TcsImportFromTextFile::sendReceipts() {
    // Has to come before the loop, which writes the receipts as this call leaves them after
    // weighing the run's row errors and counts.
    Receipts.FilterForSending(DocRowErrors, DocRowCounts);
    const TImportSettings& s = shop_.Service<TImportSettings>();
    for (const TExchangeReceipt& r : Receipts.Receipts) {
        std::error_code ec;
        fs::create_directories(fs::path(r.FileName).parent_path(), ec);
        fs::remove(r.FileName, ec);
        // An older file that cannot be removed stops this receipt, so its stale text is not sent
        // as new. The other receipts go on.
        if (fs::exists(r.FileName, ec)) {
            Protocol.push_back("Не удается удалить файл <" + r.FileName + ">");
            continue;
        }
        {
            std::ofstream out(r.FileName, std::ios::binary);
            for (const std::string& l : FormatReceipt(r.Lines)) out << qx::os::utf8ToCp1251(l) << "\r\n";
            // Closed before the test, so an error in the last flush is seen, and so the program
            // started below finds a complete file.
            out.close();
            if (!out) {
                Protocol.push_back("***** Квитанция <" + r.FileName + "> не записана");
                continue;
            }
        }
        // The receipt goes only through the program the administrator named,
        // with the file's arguments only when the file names that program.
        std::string why;
        // words is the command the file asks for, program the one in the settings. They are
        // compared as text, so the same program spelt with another path is turned down. The first
        // branch below is empty because BlockAllowed has filled why already.
        std::vector<std::string> words = SplitCommandWords(r.Transport);
        const std::string program = Trim(s.ImportTransportProgram);
        if (!BlockAllowed(FileBlock::Transport, why)) {
        } else if (!fs::path(program).is_absolute()) {
            why = "программа отправки " + program + " задана без полного пути";
        } else if (words.empty() || words[0] != program) {
            why = "файл называет программу отправки " + (words.empty() ? std::string() : words[0]) +
                  ", а не заданную настройкой ИМПОРТ/ImportTransportProgram";
        }
        if (!why.empty()) {
            Protocol.push_back("Квитанция <" + r.FileName + "> записана и не отправлена: " + why);
            continue;
        }
        const std::string folder = shop_.TempDir.empty() ? fs::temp_directory_path().string() : shop_.TempDir;
        // A true answer says that the program was started, not that the receipt arrived; the
        // journal entry is made in that case alone.
        if (StartProgram(words, folder)) {
            Protocol.push_back("Квитанция <" + r.FileName + "> передана программе " + program);
            WriteAction(kImportSectionCode, 0, 0, "Импорт из TXT файла: " + FileName + ". Отправка квитанции " + r.FileName,
                        "", 1);
        } else {
            Protocol.push_back("Квитанция <" + r.FileName + "> записана и не отправлена: программа " + program +
                               " не запущена");
        }
    }
}
