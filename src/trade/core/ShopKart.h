#pragma once

// TShopKart: the questions about the stock card index Kart (one row per
// goods item and warehouse section): the current quantity, the quantity
// still free for a document row once orders and drafts are counted, sums
// over a group, the quantity recomputed from posted documents, adding to the
// current quantity, and the check and repair of the card index against the
// documents. A service of the business object:
//
//   TShopKart& kart = shop.Service<TShopKart>();   // also shop.ShopKart
//   double free = kart.GetFreeKol(moves, IdLabel, IdSection, 2, 0, 0, true, tek, temp, inv, service);
//   kart.AddKolTek(IdSection, IdLabel, -2);

#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/data/DateTime.h"

class TShop;
class TShopProgress;
class TcsCommonSetting;
class TcsViewQuery;
struct Moves;

class TShopKart {
public:
    explicit TShopKart(TShop& Shop);
    ~TShopKart();
    TShopKart(const TShopKart&) = delete;
    TShopKart& operator=(const TShopKart&) = delete;

    // Binds the service to the business object (its ShopKart).
    void SetShop(TShop& Shop);
    void ReadSettings(TcsCommonSetting& Settings);
    // КАРТОТЕКА/UseOrderByCena: lists may sort by price.
    bool UseOrderByCena = true;

    // The quantity of the item free for one document row of kind Moves: Kol
    // the row's quantity, IdRow its Doc.Id, IdRowInvoice the order row it
    // ships against (0 or less: none), WithTempKart whether drafts count.
    double GetFreeKol(const Moves& Move, int IdLabel, int IdSection, double Kol, int IdRow, int IdRowInvoice,
                      bool WithTempKart, double& KolTek, double& KolTempKart, double& KolInvoice, int& IsService);
    double GetKolTek(int IdLabel, int IdSection);
    double GetKartField(int IdLabel, int IdSection, const std::string& FieldName);
    // The card row, open for the caller.
    TcsViewQuery& OpenKart(int IdLabel, int IdSection);
    double GetKolTekByShop(int IdLabel, int IdShop);
    double GetKol0ByShop(int IdLabel, int IdShop);
    // GetKol0ByShop of every goods item with an opening quantity in the
    // group, read at once (the items without one are not in it).
    std::unordered_map<int, double> GetKol0ByShopOfEveryLabel(int IdShop);
    double GetKolTekFromDocs(int IdLabel, int IdSection);
    double GetKolTekOnDate(int IdLabel, int IdSection, int IdTypeSection, TDateTime DateDoc);
    // Adds Delta to the current quantity, making the card row when missing
    // (services get none).
    bool AddKolTek(int IdSection, int IdLabel, double Delta);
    // Makes the card row of a goods item in a section that has none yet,
    // with KolTek as its current quantity, the section's group and the
    // copies of the goods card (code, names, unit, pack factor, bar code,
    // category). A service gets no card, nor does an item that is not in
    // the goods reference (true both). Should another workstation make the
    // row meanwhile, KolTek is added to that row instead. Runs on the
    // business object's connection, inside its open transaction if any;
    // a database error propagates.
    bool MakeKart(int IdSection, int IdLabel, double KolTek);

    // Checks (and on the user's word repairs) the stock of the listed goods
    // in one section (IdSection > 0) or in every section.
    void CheckKolTekByList(const std::vector<std::string>& Goods, int IdDoc, int IdSection, int& ErrorCount);
    // Checks the whole card index of a section (or of all), writes the
    // protocol file and stores it in the action log.
    void CheckKolTek(bool Interactive, int IdSection, std::string& ProtocolFile, bool IsExclusive);

    // The sections of a list ("1, 2,3") as trimmed ids.
    static std::vector<std::string> SectionList(const std::string& List);

    // A new protocol file of this workstation's checks:
    // "<LogDir><workstation><ddmmyyyy_hhnnss>.prt".
    std::string ProtocolFileName() const { return protocolFileName(); }

    // Called with the name of a step of a repair ("card held"); empty in the
    // program, the tests use it to meet the repair half-way.
    std::function<void(std::string_view Step)> StepProbe;

private:
    struct Error {
        int IdLabel = 0, IdSection = 0;
        double Calculated = 0, Current = 0;
        std::string Line;
    };
    // Adds Delta to the card row's current quantity: the rows touched.
    int64_t addToKart(int IdSection, int IdLabel, double Delta);
    // Brings the card's stock in line with its documents in a transaction
    // of its own, the card held before they are counted; false when the
    // write failed.
    bool repairKolTek(int IdSection, int IdLabel);
    bool sectionKeepsRows(int IdSection);
    std::vector<int> sections(int IdSection);
    std::string protocolFileName() const;
    // One pass over a section: the card rows and the incoming and outgoing
    // sums of the goods (all when Goods is empty) read once, compared per
    // item; errors are appended. The number of goods walked.
    // Say, when given, is told each step (the opening of the queries, the
    // goods walked) for the wait window of the list check; Progress, when
    // given, shows the whole check's lines and advances by one per item.
    int checkSection(int IdSection, const std::vector<int>& Goods, int CodeWidth, std::vector<Error>& Errors,
                     const std::function<void(const std::string&)>& Say = {}, TShopProgress* Progress = nullptr);

    TShop* shop_ = nullptr;
    std::unique_ptr<TcsViewQuery> kart_;
};

// The id of the quick-input rights node of a kind of movement with rights id
// IdRights (101..199, 1001..1999, 10001..19999); 0 for any other. The ids lie
// apart from the kinds' own rights ids, so no two nodes share one.
int QuickInputRightsId(int IdRights);
