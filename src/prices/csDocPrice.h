#pragma once

// TcsDocPrice: the price-change documents. While they are in use
// (ПРАЙС/UseDocPrice), a price-list price entered for a group listed in
// ПРАЙС/ShopsForDocPrice is not stored at once: it becomes a row (new and old
// price per price column) of the group's current document, a draft of kind
// "Текущее". Applying an approved document, by hand or when its moment of
// entry into force has come, writes its prices into LabelCena for every
// group it names. Goods of a document with blocking on have Label.Status -10
// until it is applied or deleted; the document forms refuse them in the
// kinds of movement of MovesForLock.
//
//   TcsDocPrice& docs = shop.Service<TcsDocPrice>();
//   docs.AddPriceChange(IdShop, IdLabel, "", today, price, "CENAPRICE2");
//   docs.SetIdDoc(id); docs.ApplyDoc();
//   docs.ApplyAllDue();   // the unattended command APPLYALLDOCPRICE

#include "core/data/DateTime.h"
#include "platform/db/Value.h"
#include "platform/value/Currency.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TProgressForm;

class TShop;
class TcsCommonSetting;
class TcsDocPrice;

// The header values of the loaded document.
struct TcsDocPriceHeader {
    std::string NDoc;
    TDateTime DateDoc;
    // 0 "Текущее", 1 "Плановое", 2 "По накладной".
    int VidDoc = 0;
    TDateTime DateApply;
    // The time of entry into force (a day's fraction); none: the day's start.
    bool HasTimeApply = false;
    TDateTime TimeApply;
    // ",3,5," : the groups of objects of accounting (price lists) concerned.
    std::string ListIdShops;
    std::string Prim;
    bool IsAutoLockGoods = false;
    bool IsLockGoods = false;
    // 0 "Черновик", 1 "Утверждено", 2 "Проведено".
    int Status = 0;
    int IdUser = 0;
    TDateTime DateFactApply;
    TDateTime TimeFactApply;
};

// The rows companion of the service; the document form shows the rows query
// RowsSql() gives.
class TcsDocPriceRows {
public:
    explicit TcsDocPriceRows(TcsDocPrice& Owner) : Owner(Owner) {}
    TcsDocPrice& Owner;
};

// The windows of price-change documents, installed by the module that has
// them. Without them the service says that the window is not part of the
// program.
struct TDocPriceWindows {
    // Shows the document form modally in add mode for the new document
    // (the service's loaded one) with its group.
    std::function<void(TcsDocPrice&, int IdShop)> AddDoc{};
    // Shows the loaded document in the form, without waiting.
    std::function<void(TcsDocPrice&, bool Edit, int IdShop)> ShowDoc{};
    // Shows the register of a group (0 or less: all).
    std::function<void(TcsDocPrice&, int IdShop)> ShowReestr{};
    // Reads the register's list again keeping its current row.
    std::function<void(TcsDocPrice&)> RefreshReestr{};
};
TDocPriceWindows& DocPriceWindows();

class TcsDocPrice {
public:
    explicit TcsDocPrice(TShop& Shop);
    ~TcsDocPrice();
    TcsDocPrice(const TcsDocPrice&) = delete;
    TcsDocPrice& operator=(const TcsDocPrice&) = delete;

    // ---- settings (section ПРАЙС) --------------------------------------------
    void ReadSettings(TcsCommonSetting& Settings);
    bool DefaultDocPriceByUsers = false;
    bool IsAlwaysWriteCena = false;
    // 0: block only when the price rises; 1: on any change.
    int KindAutoLock = 1;
    // ",3,5," (empty: no group works by documents).
    std::string ShopsForDocPrice;
    bool IsAutoNdoc = true;
    int BeforeApplyScript = 0;
    int AfterApplyScript = 0;
    std::string NDocGeneratorFormula;
    std::string NDocFormula;
    bool VidDocByDefault = true;
    bool WarningIfDateEq = false;

    // ---- state ------------------------------------------------------------------
    int LoadedIdDoc = -1;
    int IdDoc() const { return idDoc_; }
    void SetIdDoc(int Value) { idDoc_ = Value; }
    int CurrentIdDoc = -1;
    std::string CurrentListIdShops;
    bool CurrentLockGoods = false;
    bool OpenedFromReestr = false;
    int ReestrShopId = 0;
    TcsDocPriceHeader Header;
    TcsDocPriceRows Rows{*this};

    // Whether the group's price-list changes go into documents.
    bool WorksByPriceDocuments(int IdShop) const;

    // ---- current document and recorded changes -------------------------------------
    // The group's current document (a draft of kind 0), -1 when there is
    // none or, after the box, when there are several.
    int FindCurrentDoc(int IdShop);
    // Records one price change in the target document (the draft open for
    // editing, else the group's current one, made after the question when
    // missing). False when no document takes it ("Отмена") or the column is
    // not one of the group's price-list columns; a statement failure raises
    // and stores nothing.
    bool AddPriceChange(int IdShop, int IdLabel, const std::string& Remark, TDateTime Date, Currency NewPrice,
                        const std::string& FieldName);
    void AskCreateCurrentDoc(int IdShop);
    // Makes the row columns of the group's price columns (before a caller's
    // transaction records changes).
    void PrepareRows(int IdShop) { ensureRowColumns(groupPriceColumns(IdShop)); }
    // Lines "CENAPRICE<n>=<price>" of the item's row in the group's current
    // document; empty without a row.
    void GetPendingPrices(int IdShop, int IdLabel, std::vector<std::string>& List);

    // ---- the loaded document ----------------------------------------------------------
    bool NewDoc();
    void OpenDoc(int Id) { LoadDoc(Id); }
    void LoadDoc(int Id);
    bool Clear();
    // The refusal of the header's groups ("Укажите пречень ..." without a
    // group; "Для выбранного прайса уже есть распоряжение" when a group of
    // a current draft has another current document); empty when it may be
    // saved.
    std::string CheckHeader();
    // Writes the header row and, in the same transaction, blocks the goods
    // when blocking was switched on or releases them (those no other
    // blocking document holds) when it was switched off; false after the
    // error box, with nothing changed.
    bool SaveHeader();
    // Deletes a row; its item is released unless another blocking document
    // holds it (one transaction).
    bool DeleteRow(int IdRow);
    // Draft -> approved and back, guarded by the old status in the statement;
    // false when the document's status was changed elsewhere.
    bool SetStatusApproved();
    bool SetStatusDraft();
    bool LockGoods();
    bool UnlockGoods();
    bool LockGoodsItem(int IdLabel);
    bool UnlockGoodsItem(int IdLabel);

    // ---- windows ------------------------------------------------------------------------
    void AddDoc(int IdShop);
    void EditDoc();
    void ViewDoc();
    void ShowReestr(int IdShop);

    // ---- applying -------------------------------------------------------------------------
    // Applies the document IdDoc() in one transaction; true when it reached
    // status 2.
    bool ApplyDoc();
    // Applies every approved document whose moment of entry into force is not
    // later than Now, the earliest first; true when every one was applied.
    bool ApplyAllDue();
    bool ApplyAllDue(TDateTime Now);

    // ---- helpers ------------------------------------------------------------------------------
    // The rows query of the document form.
    std::string RowsSql() const;
    // The text of a price column of a row: "12.50 (11.90)", empty for NULL.
    static std::string CenaPriceGetText(const qx::db::Value& NewPrice, const qx::db::Value& OldPrice);
    // The groups of a ListIdShops text (blanks and empty items dropped).
    static std::vector<int> ShopIdsOfList(std::string_view ListIdShops);
    // A price as "0.00###" shows it.
    static std::string FormatPrice(Currency Value);
    // The message of the last failed operation.
    std::string LastError;

private:
    int groupPriceColumns(int IdShop);
    void ensureRowColumns(int Count);
    void readHeaderRow(int Id);
    bool setStatus(int From, int To, const std::string& Prim);
    bool blockItem(int IdLabel, bool Block);
    // The goods of the loaded document that no other blocking document holds.
    std::vector<int> goodsToRelease();
    bool runApplyScript(int IdScript, bool Before);
    void applyRows(const std::vector<int>& Shops, TProgressForm& Progress);
    void refreshReestr();

    TShop& shop_;
    int idDoc_ = -1;
    bool hasArtikul_ = false;
};

// Lets the goods service hand price-list changes to the price documents.
void InstallDocPrice();
