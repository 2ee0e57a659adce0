#pragma once

// TShopCalcSum0: the cost-price calculation as the other subsystems call it:
// its settings (group СЕБЕСТОИМОСТЬ), the order of the groups of objects of
// accounting it runs over, and the steps of a calculation for one goods
// item in one group. The FIFO calculation itself belongs to the cost-price
// subsystem; until it is part of the program the steps only say so in the
// protocol (Protocol, when given).

#include "core/data/DateTime.h"

#include <functional>
#include <string>
#include <vector>

class TcsCommonSetting;

class TShopCalcSum0 {
public:
    virtual ~TShopCalcSum0() = default;

    // The Doc column that holds the cost sum of incoming rows (upper case).
    std::string FieldSummaSebIn = "SUMMASEB";
    // Lines for the run's protocol.
    std::function<void(const std::string& Line)> Protocol;

    // A missing setting is created with its default.
    virtual void ReadSettings(TcsCommonSetting& Settings);
    // The groups in calculation order (setting SHOPS), as the setting holds
    // them ("1,2,5").
    std::string GetShopsOrder(TcsCommonSetting& Settings);

    // The steps for one item in one group.
    virtual void DeleteOldResults(int IdLabel, int IdShop, TDateTime DateFrom);
    virtual void PrepareDocQueries(int IdShop, int IdLabel);
    virtual void PrepareRestQueries(int IdShop, int IdLabel);
    virtual void CalcLabel(int IdLabel, TDateTime DateTo, TDateTime DateFrom, int IdShop);
    // The calculation of a period over the groups (",1,2," or "1"); false
    // when it did not run.
    virtual bool Run(const std::string& Groups, TDateTime DateTo, TDateTime DateFrom);
    // The run keeps the other workstations out ("Эксклюзивный режим работы").
    bool Exclusive = true;

private:
    bool told_ = false;
};
