#pragma once

// The client dataset's XML data packet: the field list, then one ROW element
// per record with the values as attributes. Scripts save and load client
// datasets and memory tables in it, and the script export files use it.
//
//   <?xml version="1.0" encoding="UTF-8" standalone="yes"?>
//   <DATAPACKET Version="2.0"><METADATA><FIELDS>
//     <FIELD attrname="ID" fieldtype="i4"/><FIELD attrname="NAME" fieldtype="string" WIDTH="40"/>
//   </FIELDS><PARAMS/></METADATA><ROWDATA><ROW ID="1" NAME="Молоко"/></ROWDATA></DATAPACKET>
//
// Money is written with its four decimals as they are, dates as yyyymmdd,
// times as hh:nn:ssmmm, time stamps as yyyymmddThh:nn:ssmmm, blobs and memos
// ("bin.hex") as Base64; a null value has no attribute. A memo read as Base64
// that is no UTF-8 is code page 1251 text of the single-byte program.

#include "platform/os/ReadBudget.h"

#include <string>
#include <string_view>

namespace qx::db {
class DataSet;
class ClientDataSet;
} // namespace qx::db

// Every record of the dataset (all rows fetched first); the cursor stays.
std::string DataPacketText(qx::db::DataSet& DataSet);
void SaveDataPacketFile(qx::db::DataSet& DataSet, const std::string& FileName);

// Replaces the fields and records of the dataset with those of the packet;
// the dataset is open afterwards on the first record, its change log empty.
// A text that is no data packet, or one that asks for more than the limits
// let be read (a packet comes from anywhere: a few bytes per field and row
// make fields times rows values), raises qx::db::DataSetError.
void LoadDataPacket(qx::db::ClientDataSet& DataSet, std::string_view Text, const qx::os::ReadLimits& Limits = {});
void LoadDataPacketFile(qx::db::ClientDataSet& DataSet, const std::string& FileName,
                        const qx::os::ReadLimits& Limits = {});
