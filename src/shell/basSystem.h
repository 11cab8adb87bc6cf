#pragma once
// The system-information tool, found through two keys of the machine-wide registry, and the
// registry reader it uses.

#include "platform/Registre.h"

#include <QString>

namespace orv {

// Starts the system-information tool whose path the registry gives, or says that it is not
// available.
void InfosSystemeAfficher();

// Reads the value `valeur` of the key `cle` under `racine` into `resultat`: a text as it is, a
// 32-bit number as its decimal text; a value of another type leaves `resultat` as it was. True
// when the value was read; every failure (a key that does not open, a missing value, a value of
// 1,024 bytes or more) gives false and an empty `resultat`.
bool RegistreValeurLire(RacineRegistre racine, const QString& cle, const QString& valeur, QString& resultat);

}  // namespace orv
