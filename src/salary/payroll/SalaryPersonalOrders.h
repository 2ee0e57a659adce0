#pragma once

// The personnel orders of the salary section: the service (its settings,
// the kinds of order, the next free personnel number, the check before an
// order row goes) and the order object the registers and the scripts work
// through. An order is a header in sl_PersonalOrderList (sl_POtherOrderList
// for the other orders) with its rows in the table of the same name without
// "List".
//
//   auto* orders = salary.Service<TSalaryPersonalOrders>(TSalaryServiceKind::PersonalOrders);
//   TSalaryPersonalOrder& order = orders->Order();
//   order.IsOtherOrder(false);
//   order.SetIdDocument(12);
//   if (!order.ChangeStatus1()) report(order.ErrorMessage);
//
// Every status change and the deletion run in one frame (TSalaryDocument):
// the starting status is checked, the connection's global transaction is
// opened, the stored script of the step runs (it may refuse by setting
// ErrorMessage), the status is written only while it still is the starting
// one, the action is logged and everything is committed together; a failure
// takes all of it back and, when asked, logs the attempt with "ERR! ".

#include "salary/payroll/ShopSalary.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TcsQuery;
class TSalaryPersonalOrders;

// One step in the life of a salary document.
struct TSalaryDocStep {
    int From = 0;
    // The status written; below 0 the document goes (the body deletes it).
    int To = 0;
    int IdScript = 0;
    // The IdAction of DocAction.
    int IdAction = 0;
    // Log a failed attempt (after the rollback, so it stays).
    bool LogFailure = true;
    // Put in front of the reason of a failure.
    std::string Prefix{};
    // The reason when the document is not in From.
    std::string WrongStatus{};
    // A failed script of the step says at least this (empty: only its own
    // text, which may be empty).
    bool NameFailedScript = false;
};

// A salary document with a header table, its rows, a status and the step
// frame. The staff orders and the personnel orders derive from it.
class TSalaryDocument {
public:
    explicit TSalaryDocument(TShopSalary& Salary) : salary_(Salary) {}
    virtual ~TSalaryDocument() = default;
    TSalaryDocument(const TSalaryDocument&) = delete;
    TSalaryDocument& operator=(const TSalaryDocument&) = delete;

    std::string ErrorMessage;
    bool DoShowWarning = true;

    int IdDocument() const { return idDocument_; }
    // The note of the action log; the class name when none is set.
    std::string Note() const;
    void SetNote(std::string Value) { note_ = std::move(Value); }

    virtual std::string HeaderTableName() const = 0;
    virtual std::string RowsTableName() const = 0;
    virtual int IdRights() const = 0;
    // The definition of the header table (its card).
    virtual int IdTypeSpr() const = 0;
    // The name in the warning box.
    virtual std::string ClassName() const = 0;
    // Whether the object is loaded on its document.
    bool Prepared() const;
    // 1 while the header is edited, 2 while a new one is inserted, else 0.
    int DocumentState() const;
    // Closes the document (pending edits cancelled) and loads Id (0: empty).
    virtual void SetIdDocument(int Id);
    // Kind, number and date of the document, as failure lists name it.
    virtual std::string GetDocumentInfo();
    virtual std::string GetOrderTypeName(int OrderType) = 0;

    // Made on first use, owned by the document.
    TcsQuery& Q_Header();
    TcsQuery& Q_Rows();
    // Expires with the document (the scripts' references to its queries).
    std::weak_ptr<void> LifeToken() const { return life_; }

    Variant GetHeaderValue(std::string_view FieldName);
    void SetHeaderValue(std::string_view FieldName, const Variant& FieldValue);

    bool InteractiveViewDocument();
    bool InteractiveEditDocument();
    bool InteractiveNewDocument();
    bool InteractiveCopyDocument(int IdDocSource);

    bool ChangeStatus0();
    bool ChangeStatus1();
    bool ChangeStatus1_2();
    bool ChangeStatus2_1();
    virtual bool DeleteDoc() = 0;
    // MarkedIdList: ids each followed by ",". The absorbed documents go as
    // by their deletion: drafts only, the deletion script run for each.
    bool MergeDocuments(std::string_view MarkedIdList);

    // Runs a step: Body (may be empty) does what the step does besides
    // writing the status (the deletion does everything itself and To is
    // below 0); it raises to refuse. False with ErrorMessage.
    bool RunStep(const TSalaryDocStep& Step, const std::function<void()>& Body = {});

    // Writes a DocAction row of the document; a failure is only logged.
    void LogAction(int IdAction, std::string_view Prim, int IdDoc = -1);

    TShopSalary& Salary() const { return salary_; }

protected:
    // The stored script and the failure log of a step (To below 0: the deletion).
    virtual void StepSettings(int From, int To, int& IdScript, bool& LogFailure) const = 0;
    // The step of a status change or of the deletion, with its texts.
    TSalaryDocStep Step(int From, int To) const;
    // Around a step (the service points its current document here).
    virtual void StepBegins() {}
    virtual void StepEnds() {}
    // After a committed or rolled back step: the queries read again.
    virtual void Reload();
    // A document of the same kind for another id (the merge's absorbed ones).
    virtual std::unique_ptr<TSalaryDocument> Sibling() = 0;
    // The warning box of a failure.
    void warn() const;
    void closeQueries(bool ForgetSql);
    void openQueries();
    // The end of a split or merge: the reason prefixed, the rollback, the warning.
    bool finishBatch(bool Ok, int IdWorked, bool TransactionOpen);
    // The progress window of a split or merge, captioned with its note, and
    // its step: Done of Total rows or orders.
    std::unique_ptr<TSalaryProgress> startBatchProgress() const;
    static void batchStep(TSalaryProgress* Progress, int Done, int Total);
    // A DocAction row of a record of another table (a card, a staff unit).
    void logRecord(std::string_view Table, int IdDoc, int IdAction, std::string_view Prim);

    TShopSalary& salary_;
    int idDocument_ = 0;
    std::string note_;
    std::unique_ptr<TcsQuery> header_, rows_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

class TSalaryPersonalOrder : public TSalaryDocument {
public:
    TSalaryPersonalOrder(TSalaryPersonalOrders& Orders, std::string Note = {});
    ~TSalaryPersonalOrder() override;

    bool IsOtherOrder() const { return isOther_; }
    // A change closes both queries and forgets their statements.
    void SetIsOtherOrder(bool Value);
    // The rows table; the header table is it followed by "List".
    std::string RowsTableName() const override { return isOther_ ? "sl_POtherOrder" : "sl_PersonalOrder"; }
    std::string HeaderTableName() const override { return RowsTableName() + "List"; }
    int IdRights() const override { return isOther_ ? 4505 : 4504; }
    int IdTypeSpr() const override;
    std::string ClassName() const override { return "TSalaryPersonalOrder"; }

    std::string GetOrderTypeName(int OrderType) override;
    std::string FindNextNumberTNum(std::string_view TNum);

    bool DeleteDoc() override;
    bool SplitByRows(bool MoveDates);

    // The card index after the order (they commit nothing: inside a status
    // change a false result takes every row back). A hire or transfer makes
    // or reopens the rows' cards with their standing accruals, a hire's
    // privileges and the income data of a previous employer; its take-back
    // deletes the cards, or closes those other records refer to.
    bool CreateEmployeeKartByDoc();
    bool DeleteEmployeeKartByDoc();
    // The fields of ChangedFieldList: the rows' into the cards (the cards'
    // kept in the rows' "Old" columns) and back.
    bool UpdateEmployeeKartByDoc();
    bool UnUpdateEmployeeKartByDoc();
    // The names of the name-change rows (Suffix "OLD": the names before).
    bool UpdateFIOByDoc(std::string_view Suffix);
    // A dismissal ends the open privileges of the employees whose status
    // says so on the order's date (Apply false: takes that end back).
    bool UpdatePrivilegeDateEndByDoc(bool Apply);
    bool SaveTaxDataByDoc();
    bool DeleteTaxDataByDoc();
    // The privileges input for the order's employees.
    void InputPrivilegesByDoc();

    TSalaryPersonalOrders& Orders() const { return orders_; }

protected:
    void StepSettings(int From, int To, int& IdScript, bool& LogFailure) const override;
    void StepBegins() override;
    void StepEnds() override;
    std::unique_ptr<TSalaryDocument> Sibling() override;

private:
    bool updateKarts(bool Apply);

    TSalaryPersonalOrders& orders_;
    bool isOther_ = false;
    TSalaryPersonalOrder* previous_ = nullptr;
};

// The order cards, put in by the salary windows (none in unattended runs):
// the generic card of the header table's definition.
struct TSalaryOrderCards {
    // Opens the card of an existing order.
    std::function<void(std::string_view Table, int IdTypeSpr, int Id, bool ViewOnly)> Edit;
    // A new order's card (filled from IdSource when above 0); the new id, 0 when cancelled.
    std::function<int(std::string_view Table, int IdTypeSpr, int IdSource)> Insert;
};
TSalaryOrderCards& SalaryOrderCards();

class TSalaryPersonalOrders : public TSalaryOrdersService {
public:
    explicit TSalaryPersonalOrders(TShopSalary& Salary);
    ~TSalaryPersonalOrders() override;

    bool POInputTaxData = true;
    int UseStaffValue = 1;
    int poIdScriptChangeStatus0 = 0, poIdScriptChangeStatus1 = 0, poIdScriptChangeStatus1_2 = 0,
        poIdScriptChangeStatus2_1 = 0, poIdScriptDeleteDoc = 0, poIdScriptDeleteRowDoc = 0;
    bool poDocActionWrongDelete = true, poDocActionWrongStatus0 = true, poDocActionWrongStatus1 = true,
         poDocActionWrongStatus1_2 = true, poDocActionWrongStatus2_1 = true;
    int IdTypeSprOrders = 0, IdTypeSprOtherOrders = 0, IdTypeSprKart = 0;
    // Upper-case field names of the card index joined by ",".
    std::string ChangedFieldList;

    int UseStaff() const override { return UseStaffValue; }
    bool CanDeleteRecord(const std::string& TableName, int Id) override;
    // The object "SalaryPersonalOrder": always the order a step runs on,
    // else the service's own.
    Variant ScriptObject() override;

    std::string GetOrderTypeName(int OrderType, bool IsOtherOrder);
    // The next free personnel number of the prefix of TNum ("125" or "125.004"):
    // the prefix, "." and one more than the largest number after "prefix."
    // among the cards, in three digits at least.
    std::string FindNextNumberTNum(std::string_view TNum);
    TSalaryPersonalOrder& GetCurrentOrder() { return current_ ? *current_ : *own_; }
    TSalaryPersonalOrder& Order() { return *own_; }
    void SetCurrentOrder(TSalaryPersonalOrder* Order) { current_ = Order; }
    TSalaryPersonalOrder* CurrentOrderRef() const { return current_; }

    TShopSalary& Salary() const { return salary_; }
    std::weak_ptr<void> LifeToken() const { return life_; }

private:
    std::vector<std::string>& typeList(bool IsOtherOrder);

    TShopSalary& salary_;
    std::unique_ptr<TSalaryPersonalOrder> own_;
    TSalaryPersonalOrder* current_ = nullptr;
    std::vector<std::string> types_[2];
    bool typesRead_[2] = {false, false};
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// The next personnel number after Existing (the numbers of the cards that
// begin with the prefix): the rule of FindNextNumberTNum without the database.
std::string NextNumberTNum(std::string_view TNum, const std::vector<std::string>& Existing);
// The prefix FindNextNumberTNum takes of a personnel number.
std::string TNumPrefix(std::string_view TNum);

// Fills the script class TSalaryPersonalOrder of the salary script library.
void RegisterPersonalOrderScriptClass();
