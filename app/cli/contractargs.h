// The contract and recipient a command names, looked up the way the windows find them.
#pragma once

#include "core/catalogue.h"
#include "core/dbconnection.h"

namespace Cli {

// Opens the register and makes contract `number` its current row, as a selection in the
// register grid does. AppError when there is no such contract.
void selectContract(DbConnection& c, int number);

// The recipient `recip` of the selected contract, as the waybill window lists it; AppError when
// the contract has no such recipient.
Catalogue::Recipient checkRecipient(DbConnection& c, int recip);

} // namespace Cli
