#pragma once

// TCompositionCalculator: the composition calculator of manufactured goods
// that the goods service keeps (made by its Init). It grows the cost of an
// item from the components of LabelCalculation; for now it is an empty
// object whose presence tells the price formulas that component prices may
// be used.

class TShop;

class TCompositionCalculator {
public:
    explicit TCompositionCalculator(TShop* Shop) : shop_(Shop) {}
    // Binds the calculator to the business object's connection.
    void Init() {}
    TShop* Shop() const { return shop_; }

private:
    TShop* shop_;
};
