#pragma once

// `TfrmReestrDocShow`: the documents (rows of Main) that a condition with
// bound parameters gives, read-only, newest first, with marking; OK returns
// the marked ids (or the current one when nothing is marked).
//
//   TfrmReestrDocShow w;
//   w.Filter = DocSearchCondition(in);
//   if (w.showModal() == mr::Ok) use(w.MarkedIds());

#include "core/data/CommonSql.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <string>
#include <vector>

class TcsInsBDBGrid;

class TfrmReestrDocShow : public TFormKart {
public:
    explicit TfrmReestrDocShow(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmReestrDocShow"; }

    TcsQuery qReestr;
    qx::db::DataSource dsReestr;
    TcsInsBDBGrid* grdReestr = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    // A condition on Main without "WHERE".
    TSqlCondition Filter;

    void RefreshList();
    // The marked documents, or the current one when none is marked.
    std::vector<int> MarkedIds() const;
};

// Installs the choice of documents: the search card, then this list.
void InstallSelectDocumentWindows();
