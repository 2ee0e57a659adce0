#pragma once

// Versions of a document: snapshots of its header (MAIN_VERS) and rows
// (DOC_VERS), numbered per document from 0. A corrective invoice shows a
// document before and after its change, so the register keeps them.
//
//   TDocVersions versions;                     // on the main connection
//   int n = 0; std::string error;
//   if (!versions.SaveVersion(IdDoc, n, error)) ShowError(error);
//
// The versions window TfrmReestrCorrCF lists the versions of one document
// and the rows of the selected one.

#include "core/data/Schema.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Components.h"
#include "platform/ui/StdControls.h"
#include "ui/base/FormKart.h"

#include <functional>
#include <string>
#include <string_view>

class TqxDBGrid;
class TFormLayout;

namespace schema {
// MAIN_VERS and DOC_VERS with their generators, indexes, the unique key of
// a version number per document and the trigger that stamps the time.
Unit docVersionsSchema();
} // namespace schema

class TDocVersions {
public:
    explicit TDocVersions(std::string DatabaseName = {});
    std::string DatabaseName;

    // Saves the document's header and rows as its next version. Takes the
    // document's lock (kept when this workstation already holds it), copies
    // in one transaction, gives every row its own id; two workstations that
    // pick the same number meet at the unique key and the one that loses
    // tries the next number. False with the reason in ErrorText.
    bool SaveVersion(int IdMain, int& NVers, std::string& ErrorText);

    // Called inside the transaction after the new number is chosen and
    // before it is written. Empty in the program; tests use it to let
    // another attachment save at the same moment.
    std::function<void(int IdMain, int NVers)> BeforeWrite;

private:
    void writeVersion(int IdMain, int NVers);
};

// The versions window ("Версии документа").
class TfrmReestrCorrCF : public TFormKart {
public:
    explicit TfrmReestrCorrCF(qx::ui::Component* owner = nullptr);
    ~TfrmReestrCorrCF() override;
    std::string className() const override { return "TfrmReestrCorrCF"; }

    std::string DataBaseName;
    int IdMain = 0;
    // The version whose rows the lower grid shows.
    int ShownId = 0;

    TcsQuery QueryMain, QueryDoc;
    qx::db::DataSource dsMain, dsDoc;
    TqxDBGrid* grdMain = nullptr;
    TqxDBGrid* grdDoc = nullptr;
    qx::ui::Button* cxButton1 = nullptr;
    qx::ui::Timer* Timer1 = nullptr;
    TFormLayout* FormLayout1 = nullptr;

    // The tables belong to the program's schema; the window only checks
    // that they are there.
    bool CreateVersionTables();
    void OpenVersions();
    bool SaveVersion();
    void cxButton1Click();
    void Timer1Timer();
    void FormShow();
    void FormClose();

private:
    void reopenVersions();
};
