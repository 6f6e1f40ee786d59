// Before an import: is the same contract in the register already?
#pragma once

#include "core/contractreader.h"
#include "core/dbconnection.h"

#include <QString>

#include <optional>

// The number of the contract in the register with the contract number and date of `title`
// (the first one, when it was imported several times), as committed now: whatever trTarvik
// holds is rolled back first, as the import's own first step does, and the read's transaction
// ends with it. nullopt when there is none.
std::optional<int> previousImport(DbConnection& c, const TContTitle& title);

// "Контракт № <docno> от <date> уже загружен (номер <number> в реестре)."
QString previousImportText(const TContTitle& title, int number);
