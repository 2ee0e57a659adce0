#pragma once

// Goods lists uploaded to label-printing scales. A script (or a report
// formula) opens a dataset of the goods to send, with the fields Plu,
// Fullname, Price, Tara, Code and optionally Life, and calls the upload of
// its scale model; nothing here reads settings of its own.
//
//   ScaleSendPLUToMASSA(3, 1, &goods, true);            // Massa-K on COM3, scale 1
//   ScaleSendPLUToCASLPTCP("Весы1", "10.0.0.7:20304", &goods, true);
//
// Logs go to the program's log folder, PLU files to its private temporary
// folder, never to the working folder.

#include "platform/devices/SerialPort.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::db {
class DataSet;
}

// "IP:Port" or "IP:Port:N"; N is 1 unless given as a number.
struct TScaleAddress {
    std::string Ip;
    std::string Port;
    int Number = 1;
};
TScaleAddress ParseScaleAddress(std::string_view Address);

// One goods item of the dataset.
struct TScaleGoods {
    std::string Plu;
    std::string Fullname;
    std::string Code;
    int64_t Price = 0;  // money scaled by 10,000
    int64_t Tara = 0;   // kilograms scaled by 10,000
    std::optional<int64_t> Life;
    // The first two characters of Code, and Code from its third character
    // (at most 7).
    std::string CodePrefix() const;
    std::string ItemCode() const;
    // "Товар: ... Plu: ... Код: ... Цена: 0.00 Тара: 0.000"
    std::string LogLine() const;
};
// The current record of the dataset; a missing required field raises.
TScaleGoods ScaleGoodsOf(qx::db::DataSet& Goods);

// The value scaled by 10,000 times 100 (or 1000 with Digits 3) as a whole
// number: kopecks of a price, grams of a tare.
int64_t ScaleWholeUnits(int64_t Scaled4, int Digits, bool HalfToEven);

// The eleven lines of an item in the CAS LP PLU file (UTF-8 text here).
std::vector<std::string> CasLpFileLines(const TScaleGoods& Goods);
// The PLU line of a CAS CL-5000JR item.
std::string CasClPluLine(const TScaleGoods& Goods);
// The 61-byte goods record of Massa-K scales.
std::string MassaGoodsRecord(const TScaleGoods& Goods);

// Where the uploads write: the program's log folder and its private
// temporary folder (the business object's, else the system's temporary
// folder). Tests point them elsewhere.
struct TScaleUploadFolders {
    std::string LogDir;
    std::string TempDir;
};
TScaleUploadFolders& ScaleUploadFolders();
// The scale name with only safe file-name characters left.
std::string ScaleSafeFileName(std::string_view Name);

// The pauses of the ForCas wait (tests make them instant).
extern std::function<void(int Ms)> ScaleUploadPause;
// Opens a port for the Massa-K upload ("COM3"); tests hand a line of their own.
extern std::function<std::unique_ptr<qx::devices::SerialLine>(const std::string& PortName,
                                                               const qx::devices::SerialSettings& Settings)>
    MassaScaleLineOpener;

// The uploads; each returns the number of goods the scales took (the CAS LP
// file send: the items handled, -1 when it could not start).
int ScaleSendPLUToCAS(const std::string& Model, const std::string& Address, const std::string& FileName);
int ScaleSendPLUToCASLPTCP(const std::string& Name, const std::string& Address, qx::db::DataSet* Goods,
                           bool WriteLog);
int ScaleSendPLUToCASCLTCP(const std::string& Name, const std::string& Address, qx::db::DataSet* Goods,
                           bool WriteLog);
int ScaleSendPLUToMASSA(int Port, int Nomer, qx::db::DataSet* Goods, bool WriteLog);

// Massa-K VPM scales through the WIP library: the record of the dataset's
// current item built into the builder's current slot (three name lines, the
// composition and information sections), the library's error texts, and
// the upload (each item as a packet, or all of them as one PLU file).
class TWIPParser;
void BuildWipRecord(TWIPParser& Parser, qx::db::DataSet& Goods);
std::string WipErrorText(int Code);
int ScaleSendPLUToMassaVPM(const std::string& Name, const std::string& Address, qx::db::DataSet* Goods,
                           bool WriteLog, bool SendByOnePLU);
// Scales behind the Atol driver ("AddIn.LP45") and the Shtrih-M driver
// ("AddIn.DrvLP"): the number of goods the driver took when the upload got
// to its end, else 0.
int ScaleSendPLUToAtol(int Model, int Port, int BaudRate, int PortIP, qx::db::DataSet* Goods, bool WriteLog,
                       int FontSize);
int ScaleSendPLUToShtrih(const std::string& Name, const std::string& Address, qx::db::DataSet* Goods, bool WriteLog);
// The Atol driver's code of a speed: 2400 4, 4800 5, 9600 7, 19200 10, else 7.
int AtolBaudRateCode(int BaudRate);

// The script functions (category "Торговое оборудование") and the report
// function SENDPLU.
void RegisterScaleUploadScriptFunctions();
void RegisterScaleUploadReportFunctions();
