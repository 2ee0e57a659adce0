#pragma once

// The stream of an in-memory table (docs/memtable-stream.md): the field
// definitions of every type, then the rows with their Nulls and BLOBs. The
// bonus server's reports answer with it, and the bonus reports window saves
// the data to files in it and loads them back.
//
//   std::string bytes = SaveMemTableStream(table);
//   LoadMemTableStream(other, bytes);   // EMemTableStream on foreign bytes

#include <stdexcept>
#include <string>
#include <string_view>

namespace qx::db {
class ClientDataSet;
class DataSet;
} // namespace qx::db

// A stream that is not ours, cut or past its bounds: "Данные отчета в
// неизвестном формате".
class EMemTableStream : public std::runtime_error {
public:
    EMemTableStream();
};

// Every field and every row of an open dataset (its current record stays).
std::string SaveMemTableStream(qx::db::DataSet& Table);
// The table made anew from a stream: its fields, then its rows, opened at
// the first row. Foreign or cut bytes raise and leave the table closed.
void LoadMemTableStream(qx::db::ClientDataSet& Table, std::string_view Bytes);

inline constexpr std::size_t kMemTableMaxBytes = 256u << 20;
inline constexpr int kMemTableMaxFields = 4096;
