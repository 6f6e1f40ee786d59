// The check every УПД file passes before it is written: the official schema of the format
// (bundled with the program, unmodified) and the rules that the schema embeds as Schematron,
// which a schema validator does not apply (the file name equals ИдФайл, СвПродПер and
// НаимДокОпр present for the functions that need them, addresses present for "СЧФДОП", ...).
#pragma once

#include <QByteArray>
#include <QString>

namespace Docs {

// The bundled schema, byte for byte as published (windows-1251).
QByteArray updSchemaBytes();
// Its file name, which names the format's version and revision.
QString updSchemaName();

// Parses `xml` as the file `fileName` would hold it, validates it against the schema and
// checks the embedded rules. AppError when it fails: in Russian, naming the element (its path,
// and the party or row it belongs to) and the reason; when several things fail, the first one
// and how many more.
void checkUpd(const QByteArray& xml, const QString& fileName);

// How many embedded rules the check applies (read from the schema itself).
int updRuleCount();

} // namespace Docs
