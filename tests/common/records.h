// Item records in failure messages: QCOMPARE and QVERIFY print a TContData with this.
#pragma once

#include "core/contractreader.h"

#include <QString>

// The record's item and recipient, the contract's figures and everything entered for it.
QString recordText(const TContData& d);

// For QtTest's failure messages (found by argument-dependent lookup).
char* toString(const TContData& d);
