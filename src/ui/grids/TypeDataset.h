#pragma once

// What a list window or a code panel reads: a query, a local table or something else.
enum TcsTypeDataset { csUnknownDataset, csQuery, csTable };
