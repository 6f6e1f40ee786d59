// What the УПД needs beyond the waybill's shipment: the organisations as ORGANISATIONS holds
// them, and the values that the user types once and every workstation shares (the EDO
// participant ids of the supplier and of the payer, the person who signs), kept in NSI.
#pragma once

#include "core/contractreader.h"
#include "core/dbconnection.h"

#include <QString>
#include <optional>

namespace UpdValues {

// The values typed once. The payer's EDO id belongs to the payer organisation.
struct Stored {
    QString edoSender;      // the supplier's EDO participant id
    QString edoRecipient;   // the payer's EDO participant id
    QString signerPosition; // the position of the person who signs
    QString signerName;     // "Фамилия Имя Отчество"
};

// The organisations of a shipment of contract `number` to recipient `recip`; nullopt where
// ORGANISATIONS holds none. `payerId` is the contract's PAYER (0 when it names none).
struct Parties {
    int payerId = 0;
    std::optional<TRefItem> supplier;
    std::optional<TRefItem> payer;
    std::optional<TRefItem> recipient;
};
Parties loadParties(FbQuery& qTarvik, int number, int recip);

// The stored values for payer `payerId`; empty texts where nothing is stored yet.
Stored load(FbQuery& qTarvik, int payerId);

// Stores the values, the payer's EDO id under the payer's own key, in one write transaction;
// rows missing are inserted, the four settings are not touched.
void save(DbConnection& c, int payerId, const Stored& values);

} // namespace UpdValues
