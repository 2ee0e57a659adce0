/*
 * Keeps numbered copies of a document, header and rows, in two version tables and shows them in a
 * window. The schema part declares those tables, whose column names decide what gets copied.
 * Saving locks the document, picks the next number and copies header and rows with two INSERT ...
 * SELECT statements inside one transaction, trying again when the number was taken meanwhile. The
 * window lists the versions of one document, and a timer loads the rows of whichever version is
 * selected. Its database name and IdMain have to be set before the versions are opened.
 */
#include "documents/DocVersions.h"

#include "documents/DocumentsSchema.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/csDialog.h"
#include "platform/db/SqlText.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "trade/core/Shop.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/qxDbGrid.h"

#include <algorithm>
#include <set>
#include <stdexcept>

using namespace qx::ui;

namespace schema {

// Copying matches columns by name, so a column added to MAIN or DOC reaches the versions only when
// it is declared here under the same name. IDMAIN, NVERS and DATEVERSION belong to the version
// itself and are not taken from the document.
Unit docVersionsSchema() {
    Unit u;
    u.name = "documents (versions)";
    u.tables.push_back({"MAIN_VERS",
                        {{"ID", "INTEGER NOT NULL"},
                         {"IDMAIN", "N_INTEGER"},
                         {"NVERS", "N_INTEGER"},
                         {"DATEVERSION", "DATE"},
                         {"DATEDOC", "DATE NOT NULL"},
                         {"NDOC", "CHAR10"},
                         {"N_SF", "CHAR10"},
                         {"IDTYPE1", "INTEGER"},
                         {"IDTYPE2", "INTEGER"},
                         {"NAMETYPE1", "CHAR50"},
                         {"NAMETYPE2", "CHAR50"},
                         {"NAMESPR1", "CHAR50"},
                         {"NAMESPR2", "CHAR50"},
                         {"IDSPR1", "INTEGER"},
                         {"IDSPR2", "INTEGER"},
                         {"SUMMA", "NMONEY"},
                         {"SUMMA2", "NMONEY"},
                         {"SUMZ", "NMONEY"},
                         {"PRIM", "CHAR100"},
                         {"IDSHOP", "INTEGER"},
                         {"COUNTROW", "INTEGER"},
                         {"TYPE1", "INTEGER"},
                         {"TYPS", "N_INTEGER"},
                         {"IDMOVES", "N_INTEGER"},
                         {"ISNP", "L_INT"},
                         {"SUMMANP", "NMONEY"},
                         {"SUMMABACK", "NMONEY"},
                         {"SUMMANDS", "NMONEY"},
                         {"TYPEMOVE", "CHAR1"},
                         {"IDINOWNER", "N_INTEGER"},
                         {"IDOWNERDOC", "N_INTEGER"},
                         {"ERRSTATUS", "SMALLINT"},
                         {"STATUS", "N_INTEGER"},
                         {"TYPECENAINDOC", "INTEGER"},
                         {"IDMODELCALC", "INTEGER"},
                         {"CURSV", "NMONEY"},
                         {"SUMMAV", "NMONEY"},
                         {"IDCURRENCY", "INTEGER"},
                         {"SYSTEMPRIM", "VARCHAR(100)"},
                         {"KOLINVOICE", "NKOL"},
                         {"KOLINVOICEOUT", "NKOL"},
                         {"SUMMANDS_Z", "NMONEY"},
                         {"SUMMAOPLV", "NMONEY"},
                         {"ISINVOICE", "INTEGER"},
                         {"DATEINVOICE", "DATE"},
                         {"KOLNOACTUAL", "FLOAT"},
                         {"SUMMAINVOICETOOPL", "NMONEY"},
                         {"SUMMAINVOICEOUT", "NMONEY"},
                         {"SUMMANDS10", "NMONEY"},
                         {"SUMMANDS18", "NMONEY"},
                         {"SUMMANDS20", "NMONEY"},
                         {"SUMMA0", "NMONEY"},
                         {"SUMMA10", "NMONEY"},
                         {"SUMMA18", "NMONEY"},
                         {"SUMMA20", "NMONEY"},
                         {"RECORDCOLOR", "VARCHAR(20)"},
                         {"RECORDFONT", "VARCHAR(20)"},
                         {"SUMMATOOPL1", "NMONEY"},
                         {"SUMMATOOPL2", "NMONEY"},
                         {"IDREESTRFIELDSINDOC", "INTEGER"},
                         {"IDREESTRFIELDS", "INTEGER"},
                         {"BUHSTATE", "INTEGER"},
                         {"BUHSTATE_DATE", "DATE"},
                         {"SUMMABACKBYDOC", "NMONEY"},
                         {"SUMMABACKV", "NMONEY"},
                         {"IDUSERCONNECTION", "N_INTEGER"},
                         {"ISKKM", "INTEGER"},
                         {"KKM_NKKM", "VARCHAR(20)"},
                         {"KKM_KL", "VARCHAR(20)"},
                         {"KKM_POK", "VARCHAR(20)"},
                         {"DATETIME_KKM", "DATE"},
                         {"IDSUBJECT", "N_INTEGER"},
                         {"IDPARENTDOC", "INTEGER"},
                         {"SUMMASEB", "NMONEY"},
                         {"IDMANAGER", "N_INTEGER"}},
                        "ID"});
    // IDDOCROW keeps the id of the copied document row, while ID is new for every copy. The same
    // document row therefore appears once per version under different IDs, and IDDOCROW is what
    // links those copies.
    u.tables.push_back({"DOC_VERS",
                        {{"ID", "INTEGER NOT NULL"},
                         {"IDMAIN", "N_INTEGER"},
                         {"NVERS", "N_INTEGER"},
                         {"IDDOCROW", "N_INTEGER"},
                         {"IDDOC", "N_INTEGER"},
                         {"IDLABEL", "INTEGER"},
                         {"KOL", "NKOL"},
                         {"INPUTKOL", "NKOL"},
                         {"INPUTKOLLARGE", "NKOL"},
                         {"KOEFLARGE", "NKOL"},
                         {"ED", "CHAR5"},
                         {"CENA", "NMONEY"},
                         {"SUMMA", "NMONEY"},
                         {"PROC_NAC", "DOUBLE PRECISION"},
                         {"CENA_NAC", "NMONEY"},
                         {"SUMMA_NAC", "NMONEY"},
                         {"CENA_R", "NMONEY"},
                         {"CENASEB", "NMONEY"},
                         {"SUMMASEB", "NMONEY"},
                         {"CENAPRICE", "NMONEY"},
                         {"SKIDKA", "NMONEY"},
                         {"NPRICE", "SMALLINT"},
                         {"CENAP", "NMONEY"},
                         {"NAKIDKA", "NMONEY"},
                         {"ISNP", "L_INT"},
                         {"NP", "DOUBLE PRECISION"},
                         {"SUMMANP", "NMONEY"},
                         {"SUMMAOUTNP", "NMONEY"},
                         {"NDS", "DOUBLE PRECISION"},
                         {"CENAOUTNDS", "NMONEY"},
                         {"SUMMANDS", "NMONEY"},
                         {"SUMMAOUTNDS", "NMONEY"},
                         {"KOLBACK", "NKOL"},
                         {"IDROWBACK", "INTEGER"},
                         {"IDDOCBACK", "INTEGER"},
                         {"KOLOUTSEB", "NKOL"},
                         {"SUMOUT", "NMONEY"},
                         {"CENAV", "NMONEY"},
                         {"SUMMAV", "NMONEY"},
                         {"KOLINVOICE", "NKOL"},
                         {"KOLINVOICEOUT", "NKOL"},
                         {"KOLBYINVOICE", "NKOL"},
                         {"IDDOCINVOICE", "INTEGER"},
                         {"IDROWINVOICE", "INTEGER"},
                         {"KOLNOACTUAL", "NMONEY"},
                         {"SUMMABYINVOICE", "NMONEY"},
                         {"PRIM", "VARCHAR(200)"},
                         {"NOTDEL", "INTEGER"}},
                        "ID"});
    // The server stamps the time of saving, whatever the insert supplies; that is why the copying
    // leaves DATEVERSION out.
    u.objects.push_back({"trigger", "MAIN_VERS_BI0",
                         "CREATE TRIGGER main_vers_bi0 FOR main_vers\n"
                         "ACTIVE BEFORE INSERT POSITION 0\n"
                         "AS\n"
                         "BEGIN\n"
                         "  new.dateversion = current_timestamp;\n"
                         "END"});
    // The generators carry the names of their tables, and the GEN_ID calls in writeVersion rely on
    // exactly these names.
    u.generators.push_back({"MAIN_VERS", "MAIN_VERS"});
    u.generators.push_back({"DOC_VERS", "DOC_VERS"});
    u.indexes.push_back({"MAIN_VERS_IDMAIN", "MAIN_VERS", "IDMAIN", false});
    // One number per version of a document: two workstations saving at
    // once cannot both write the same number.
    u.indexes.push_back({"MAIN_VERS_NVERS", "MAIN_VERS", "IDMAIN, NVERS", true});
    // Not unique, since all rows of one version share both values; the window reads the rows by
    // this pair.
    u.indexes.push_back({"DOC_VERS_IDMAIN", "DOC_VERS", "IDMAIN, NVERS", false});
    u.seeds.push_back(widerText("DOC_VERS", "PRIM", 200));  // as wide as the rows' remarks
    return u;
}

} // namespace schema

// ---------------------------------------------------------------------------
// Saving a version

namespace {

// The columns of the version table that the source table also has, apart
// from those the version sets itself. Names come from the catalogue.
std::vector<std::string> versionCopiedColumns(TqxSqlConnection& Conn, std::string_view Target, std::string_view Source,
                                       const std::set<std::string>& Own) {
    // Taking only the columns both tables have keeps the copy working when the two differ. With
    // ID, KOL and PRIM in the target, ID and KOL in the source and ID among the version's own
    // columns, only KOL is copied. Names in Own have to be spelled as the catalogue gives them,
    // because the comparison is exact.
    std::set<std::string> source;
    for (const TCatalogueField& f : CatalogueFields(Conn, Source)) source.insert(f.Name);
    std::vector<std::string> out;
    const int dialect = Conn.Attachment().dialect();
    // The target's catalogue sets the order, and one list serves both halves of the INSERT ...
    // SELECT, so each value lands in the column of its own name.
    for (const TCatalogueField& f : CatalogueFields(Conn, Target))
        if (!Own.count(f.Name) && source.count(f.Name)) out.push_back(qx::db::sqlIdentifier(f.Name, dialect));
    return out;
}

// Every name gets a leading comma, because the list always follows fixed columns: KOL and CENA
// with the prefix "d." give ", d.KOL, d.CENA". An empty list gives an empty text and the statement
// stays valid.
std::string versionColumnList(const std::vector<std::string>& Names, std::string_view Prefix = {}) {
    std::string r;
    for (const std::string& n : Names) r += ", " + std::string(Prefix) + n;
    return r;
}

// Recognises a uniqueness violation by the wording of the server's message, with case significant.
// A message worded otherwise is not retried and reaches the user as an error.
bool isVersionKeyConflict(const std::string& Text) {
    return Text.find("duplicate value") != std::string::npos || Text.find("UNIQUE KEY") != std::string::npos ||
           Text.find("unique index") != std::string::npos;
}

} // namespace

// An empty name selects the main connection.
TDocVersions::TDocVersions(std::string Name) : DatabaseName(Name.empty() ? std::string(MainConnectionName) : Name) {}

// Copies on the server, without fetching the rows. It opens no transaction of its own: SaveVersion
// calls it between opening and committing one, so that a header is not left without its rows when
// the second insert fails. For an unknown document both SELECTs find nothing and no error arises,
// which is why the caller checks for the document first.
void TDocVersions::writeVersion(int IdMain, int NVers) {
    TqxSqlConnection& conn = ConnectionByName(DatabaseName);
    const std::vector<std::string> head = versionCopiedColumns(conn, "MAIN_VERS", "MAIN", {"ID", "IDMAIN", "NVERS", "DATEVERSION"});
    ExecStatement(DatabaseName,
                  "INSERT INTO MAIN_VERS (ID, IDMAIN, NVERS" + versionColumnList(head) + ")\n" +
                      "SELECT GEN_ID(MAIN_VERS, 1), m.Id, :NVers" + versionColumnList(head, "m.") + "\n" +
                      "FROM Main m WHERE m.Id = :IdMain",
                  {{"NVers", qx::db::Value(NVers)}, {"IdMain", qx::db::Value(IdMain)}});
    // Every row of the document, whatever the header's CountRow says, each
    // with an id of its own.
    const std::vector<std::string> rows = versionCopiedColumns(conn, "DOC_VERS", "DOC", {"ID", "IDMAIN", "NVERS", "IDDOCROW"});
    // IDMAIN is filled from the row's IdDoc and IDDOCROW from its Id. Both are left out of the
    // copied list, since naming a column twice in an INSERT is an error.
    ExecStatement(DatabaseName,
                  "INSERT INTO DOC_VERS (ID, IDMAIN, NVERS, IDDOCROW" + versionColumnList(rows) + ")\n" +
                      "SELECT GEN_ID(DOC_VERS, 1), d.IdDoc, :NVers, d.Id" + versionColumnList(rows, "d.") + "\n" +
                      "FROM Doc d WHERE d.IdDoc = :IdMain ORDER BY d.Id",
                  {{"NVers", qx::db::Value(NVers)}, {"IdMain", qx::db::Value(IdMain)}});
}

// Returns true only after the commit. On failure the reason is in ErrorText and NVers stays -1, so
// a caller can use the number only after a true result.
bool TDocVersions::SaveVersion(int IdMain, int& NVers, std::string& ErrorText) {
    ErrorText.clear();
    NVers = -1;
    if (IdMain <= 0) {
        ErrorText = "Документ не выбран";
        return false;
    }
    // The document stays as it is while it is copied: another workstation
    // editing it would give a version of half a save.
    bool ownLock = false;
    // Without a MainShop no lock is taken. A lock this shop already holds is used as it is and not
    // released at the end, because whoever took it still needs it.
    if (MainShop) {
        if (!MainShop->HoldsLock("Main", IdMain)) {
            if (!MainShop->LockDoc("Main", IdMain, false, 0)) {
                ErrorText = "Документ заблокирован";
                return false;
            }
            ownLock = true;
        }
    }
    // Releases the lock on every way out, including an exception from ConnectionByName. It is
    // declared outside the loop, so the transaction inside is finished before the document becomes
    // free for others.
    struct Unlock {
        bool own;
        int id;
        ~Unlock() {
            if (own && MainShop) MainShop->UnLockDoc("Main", id);
        }
    } unlock{ownLock, IdMain};

    TqxSqlConnection& conn = ConnectionByName(DatabaseName);
    // The loop has no end condition of its own; every pass returns or, after a number conflict,
    // starts again. Attempts 0 to 9 may be repeated, which makes eleven tries at most, and the
    // conflict of the last one is reported as an error.
    for (int attempt = 0;; ++attempt) {
        try {
            // Each try needs a fresh transaction. The failed one is destroyed while the exception
            // unwinds, before the catch block decides to go on.
            OwnGlobalTransaction tx(conn);
            // Leaves before anything is written, so the missing commit loses nothing.
            if (SelectOneValue(DatabaseName, "SELECT COUNT(*) FROM Main WHERE Id = :IdMain",
                               {{"IdMain", qx::db::Value(IdMain)}})
                    .asInt64() == 0) {
                ErrorText = "Документ не найден (Id=" + std::to_string(IdMain) + ")";
                return false;
            }
            const qx::db::Value last = SelectOneValue(
                DatabaseName, "SELECT MAX(NVERS) FROM MAIN_VERS WHERE IDMAIN = :IdMain", {{"IdMain", qx::db::Value(IdMain)}});
            // The first version gets number 0 because MAX over no rows is null; after versions 0,
            // 1 and 2 the next is 3.
            const int n = last.isNull() ? 0 : static_cast<int>(last.asInt64()) + 1;
            // The hook runs inside the transaction, before the copy. After a number conflict it
            // runs again with the new number, so it must tolerate repeated calls for one save. An
            // exception from it ends the save.
            if (BeforeWrite) BeforeWrite(IdMain, n);
            writeVersion(IdMain, n);
            tx.commit();
            // Set only after the commit, so a failed commit leaves -1 behind.
            NVers = n;
            return true;
        } catch (const std::exception& e) {
            // Another workstation took the number meanwhile: the next one.
            if (isVersionKeyConflict(e.what()) && attempt < 10) continue;
            ErrorText = e.what();
            return false;
        }
    }
}

// ---------------------------------------------------------------------------
// The versions window

TfrmReestrCorrCF::TfrmReestrCorrCF(Component* owner) : TFormKart(owner) {
    // Builds the whole window in code but opens no query: the connection name may still be changed
    // and IdMain is not known yet. OpenVersions does the reading.
    setName("frmReestrCorrCF");
    setCaption("Версии документа");
    setClientSize(800, 560);
    DataBaseName = MainConnectionName;
    QueryMain.setReadOnly(true);
    QueryDoc.setReadOnly(true);
    dsMain.setDataSet(&QueryMain);
    dsDoc.setDataSet(&QueryDoc);
    // Ascending by number, which the save button relies on: the last row is the newest version.
    QueryMain.SetSqlText("select * from main_vers where idmain = :IdMain\norder by nvers");
    // The outer join keeps version rows whose goods item no longer exists; they show with an empty
    // code and name.
    QueryDoc.SetSqlText(
        "select d.*, \nl.code, l.barcode, l.fullname from doc_vers d\nleft outer join label l on l.id = d.idlabel\n"
        "where d.idmain = :IdMain and d.nvers= :nvers\norder by d.nvers, d.iddocrow");

    auto* pnlButtons = add<Panel>("pnlButtons");
    pnlButtons->setAlign(Align::Bottom);
    pnlButtons->setBounds(0, 520, 800, 40);
    cxButton1 = pnlButtons->add<Button>("cxButton1");
    cxButton1->setCaption("Сохранить последнюю версию документа");
    cxButton1->setBounds(8, 8, 300, 26);
    cxButton1->OnClick = [this](Component*) { cxButton1Click(); };

    grdMain = add<TqxDBGrid>("grdMain");
    grdMain->setAlign(Align::Top);
    grdMain->setBounds(0, 0, 800, 220);
    grdMain->SetReadOnly(true);
    grdMain->FieldIDName = "ID";
    grdMain->setDataSource(&dsMain);
    auto* splitter = add<Splitter>("Splitter1");
    splitter->setAlign(Align::Top);
    // A bar to drag, not a band of the window's height.
    splitter->setHeight(4);
    grdDoc = add<TqxDBGrid>("grdDoc");
    grdDoc->setAlign(Align::Client);
    grdDoc->SetReadOnly(true);
    grdDoc->FieldIDName = "ID";
    grdDoc->setDataSource(&dsDoc);

    // An empty title leaves the column's own title alone, as for CENA and SUMMA below.
    auto column = [](TqxDBGrid* g, const char* field, const char* title, int width) {
        TcsColumn* c = g->CreateColumn();
        c->SetFieldName(field);
        if (*title) c->setTitle(title);
        c->setWidth(width);
    };
    column(grdMain, "DATEVERSION", "Сохранено", 120);
    column(grdMain, "NVERS", "№ версии", 60);
    column(grdMain, "DATEDOC", "Дата документа", 90);
    column(grdMain, "NDOC", "Номер", 80);
    column(grdMain, "N_SF", "Hомер СФ", 80);
    column(grdMain, "SUMMA", "Сумма", 90);
    column(grdMain, "SUMMANDS", "Сумма НДС", 90);
    column(grdMain, "COUNTROW", "Строк", 50);
    column(grdDoc, "CODE", "Код", 80);
    column(grdDoc, "FULLNAME", "Товар", 260);
    column(grdDoc, "KOL", "Количество", 80);
    column(grdDoc, "CENA", "", 80);
    column(grdDoc, "SUMMA", "", 90);
    column(grdDoc, "SUMMANDS", "Сумма НДС", 90);
    column(grdDoc, "NDS", "НДС", 50);

    // The rows follow the selected version by polling four times a second instead of on every
    // cursor move, so scrolling quickly through the list does not run a query for each version
    // passed. It stays off until the window is shown.
    Timer1 = make<Timer>("Timer1");
    Timer1->setInterval(250);
    Timer1->setEnabled(false);
    Timer1->OnTimer = [this](Component*) { Timer1Timer(); };
    FormLayout1 = make<TFormLayout>("FormLayout1");

    OnShow = [this](Component*) { FormShow(); };
    OnClose = [this](Component*, CloseAction&) { FormClose(); };
}

TfrmReestrCorrCF::~TfrmReestrCorrCF() {
    QueryDoc.close();
    QueryMain.close();
}

// Creates nothing: it reports whether both tables are in the database. A table without catalogue
// fields counts as absent.
bool TfrmReestrCorrCF::CreateVersionTables() {
    TqxSqlConnection& conn = ConnectionByName(DataBaseName);
    return !CatalogueFields(conn, "MAIN_VERS").empty() && !CatalogueFields(conn, "DOC_VERS").empty();
}

// IdMain and DataBaseName must be set before this call. It throws when the version tables are
// absent, so the caller has to be ready for an exception.
void TfrmReestrCorrCF::OpenVersions() {
    if (!CreateVersionTables()) throw std::runtime_error("В базе данных нет таблиц версий документов");
    QueryMain.SetDatabaseName(DataBaseName);
    QueryDoc.SetDatabaseName(DataBaseName);
    QueryMain.close();
    // The parameter is set while the query is closed, so that the following open reads the
    // versions of the right document.
    if (qx::db::Param* p = QueryMain.ParamByName("IdMain")) p->set(qx::db::Value(IdMain));
    QueryMain.open();
    // 0 stands for no version, so a selected version with a positive ID differs from it and has
    // its rows read at once instead of at the next tick.
    ShownId = 0;
    Timer1Timer();
}

// Closing and opening runs the query again, which is how a version saved meanwhile appears. The
// selected version is remembered by ID and found again; with an empty or closed list there is
// nothing to return to.
void TfrmReestrCorrCF::reopenVersions() {
    const int current = QueryMain.active() && !QueryMain.isEmpty() ? QueryMain["ID"].asInteger() : 0;
    QueryMain.close();
    QueryMain.open();
    if (current > 0) QueryMain.locate("ID", qx::db::Value(current));
    Timer1Timer();
}

// Works on the document of the window and shows the reason of a failure itself, so callers need no
// message of their own. The new number is not passed on.
bool TfrmReestrCorrCF::SaveVersion() {
    TDocVersions versions(DataBaseName);
    int n = 0;
    std::string error;
    if (!versions.SaveVersion(IdMain, n, error)) {
        ShowError(error);
        return false;
    }
    return true;
}

// The list is read again even when saving failed, since another workstation may have added
// versions. reopenVersions first returns to the old selection; moving to the last row then selects
// the newest version, and the final call loads its rows without waiting for the timer.
void TfrmReestrCorrCF::cxButton1Click() {
    SaveVersion();
    reopenVersions();
    if (QueryMain.active()) QueryMain.last();
    Timer1Timer();
}

// Serves both the timer and direct calls, so it has to be cheap when nothing changed.
void TfrmReestrCorrCF::Timer1Timer() {
    if (!QueryMain.active()) return;
    const int id = QueryMain.isEmpty() ? 0 : QueryMain["ID"].asInteger();
    // The same version with its rows already open needs no query; without this test the rows would
    // be read again at every tick and the lower grid would lose its position.
    if (id == ShownId && QueryDoc.active()) return;
    QueryDoc.disableControls();
    QueryDoc.close();
    if (qx::db::Param* p = QueryDoc.ParamByName("IdMain")) p->set(qx::db::Value(IdMain));
    // With no versions the number -1 is used. Numbers start at 0, so the query opens but finds no
    // rows, and the lower grid shows as empty.
    if (qx::db::Param* p = QueryDoc.ParamByName("nvers"))
        p->set(qx::db::Value(QueryMain.isEmpty() ? -1 : QueryMain["NVERS"].asInteger()));
    QueryDoc.open();
    QueryDoc.enableControls();
    // Remembered only once the rows are open, so a failed open does not count as shown.
    ShownId = id;
}

// Only the upper grid's bounds are restored; the lower one fills the remaining space. The timer
// starts even when the layout could not be loaded.
void TfrmReestrCorrCF::FormShow() {
    try {
        FormLayout1->LoadControlBounds(grdMain);
    } catch (const std::exception&) {
        // A damaged layout file leaves the grid as designed.
    }
    Timer1->setEnabled(true);
}

void TfrmReestrCorrCF::FormClose() {
    // The timer stops first, so no tick queries the database for a closed window. A layout that
    // cannot be saved is ignored and does not keep the window from closing.
    Timer1->setEnabled(false);
    try {
        FormLayout1->SaveControlBounds(grdMain);
    } catch (const std::exception&) {
    }
}
