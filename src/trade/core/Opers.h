/*
 * Defines two plain value records without methods. Every member has an initialiser, so a freshly
 * made record reads as zero, false or empty text until something fills it.
 */
#pragma once

// The records of an object of accounting (a row of Type_oper) and of a group
// of objects of accounting (a row of Shops), as TShop::ReadOpers and
// TShop::ReadShops fill them and the subsystems keep them.

#include <cstdint>
#include <string>

// TReestrSetup holds this record by value, so a register set-up carries its own copy and a later
// change to the source record does not reach it. Members of one type stand side by side, so
// inserting or reordering them silently shifts values wherever the record is filled by position.
struct Opers {
    int Id = 0;
    int IdSpr = 0;
    int IdBuhBook = 0;
    std::string Code;
    std::string Name;
    std::string AnalitName;
    bool AskDeletePlatOutDoc = false;
    bool AskFiltrInReestr = false;
    std::string CodeSprDefault;
    std::string CorrOper;
    int CorrOperDefault1 = 0;
    int CorrOperDefault2 = 0;
    // Holds 0 to 65535; a wider integer assigned here loses its high bits.
    uint16_t DefaultStatus = 0;
    std::string PrintForms;
    int IdCurrency = 0;
    int IdReestrFields1 = 0;
    int IdReestrFieldsInDoc1 = 0;
    int IdReestrFields2 = 0;
    int IdReestrFieldsInDoc2 = 0;
    int IdTreeTaskKart = 0;
    int IdRights = 0;
    int IdRights1 = 0;
    int IdRights2 = 0;
    int IdShop = 0;
    int IdShopCena = 0;
    int Has_row = 0;
    bool Has_nacenka = false;
    int KindTypeOperList = 0;
    std::string KontrAgentName;
    std::string KontrAgentName1;
    std::string KontrAgentName2;
    bool MakeN1 = false;
    bool MakeN2 = false;
    bool Make2Reestr = false;
    std::string ModelsCalc;
    std::string SprName;
    std::string NameReestr1;
    std::string NameReestr2;
    std::string NDocGeneratorFormula1;
    std::string NDocFormula1;
    std::string NDocGeneratorFormula2;
    std::string NDocFormula2;
    std::string PayOrderField;
    std::string PlatOper;
    int PlatOperByDefault = 0;
    bool ShowCurrentSaldoSpr = false;
    bool ShowDocByPlat = false;
    bool ShowInReestr = false;
    std::string SprReportForms;
    int TypeKontrAgent = 0;
    int Type_Spr = 0;
    bool UseCurrency = false;
    bool UsePlat = false;
    bool UseSF = false;
    bool UseSrokOpl = false;
};

// Copied by value into TReestrSetup in the same way as Opers.
struct Shops {
    int ID = 0;
    std::string Name;
    std::string FieldCena;
    std::string LabelCategories;
    std::string PrintForms;
    int KindCena = 0;
    std::string FieldCenaInForSeb;
};
