/*
 * Gathers what the УПД needs: the shipment's organisations from the catalogue, and the typed-once
 * values kept as three NSI rows. load and save use the same keys, the payer's key built from
 * payerId, so an EDO id saved for one payer reads back only for it.
 */
#include "core/updvalues.h"

#include "core/catalogue.h"

namespace UpdValues {

Parties loadParties(FbQuery& q, int number, int recip) {
    Parties p;
    // A contract naming no payer gives payerId 0.
    p.payerId = Catalogue::contractPayer(q, number).value_or(0);
    p.supplier = Catalogue::supplierRequisites(q, number);
    p.payer = Catalogue::payerRequisites(q, number);
    p.recipient = Catalogue::recipientRequisites(q, recip);
    return p;
}

Stored load(FbQuery& q, int payerId) {
    Stored s;
    // A row not found leaves its texts empty.
    if (const auto sender = Catalogue::readNsiRow(q, Catalogue::updSenderKey()))
        s.edoSender = sender->value1;
    if (const auto recipient = Catalogue::readNsiRow(q, Catalogue::updPayerKey(payerId)))
        s.edoRecipient = recipient->value1;
    if (const auto signer = Catalogue::readNsiRow(q, Catalogue::updSignerKey())) {
        s.signerPosition = signer->value1;
        s.signerName = signer->value2;
    }
    return s;
}

void save(DbConnection& c, int payerId, const Stored& v) {
    // All three rows are written inside one write call; the EDO ids leave value2 empty.
    c.write([&] {
        Catalogue::writeNsiRow(c.qTarvik, Catalogue::updSenderKey(), {v.edoSender, QString()});
        Catalogue::writeNsiRow(c.qTarvik, Catalogue::updPayerKey(payerId),
                               {v.edoRecipient, QString()});
        Catalogue::writeNsiRow(c.qTarvik, Catalogue::updSignerKey(),
                               {v.signerPosition, v.signerName});
    });
}

} // namespace UpdValues
