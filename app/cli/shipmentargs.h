// The shipment that "tarvik waybill" and "tarvik upd" take from their options: the contract and
// recipient, the document's number and date, and what is typed into the rows, loaded and typed
// the way the waybill window does it.
#pragma once

#include "cli/clitool.h"
#include "core/contractreader.h"
#include "core/dbconnection.h"
#include "docs/waybillprint.h"

namespace Cli {

// --db, --contract, --recipient, --number, --date, --ship, --pack, --per-place and --gross;
// --serials too where the document carries serial numbers.
void addShipmentOptions(Args& a, bool withSerials);

struct Shipment {
    int contract = 0;
    int recipient = 0;
    Docs::WaybillInput input; // the type is the caller's
    TContDataList items;
};

// What the options say before the database is opened: the contract, the recipient, the
// document's number (as its field would take it) and date (today when left out). AppError
// naming the option.
Shipment shipmentHeader(const Args& a);

// Makes the contract the register's current row, checks the recipient, loads the values kept
// for printing and the recipient's rows, and types the row options into the rows, each value as
// if typed into its cell (--serials where the options have it). AppError naming the option or
// the row.
void loadShipment(DbConnection& c, const Args& a, Shipment& s, bool withSerials);

} // namespace Cli
