#pragma once
// Making a new field or index and adding it to a table definition, of the open database (changed
// at once) or a new one not yet appended (kept in memory). The routines show nothing: a failure
// comes back as a false result with its text in gErreurStructure, for the caller to show.

#include "engine/Dao.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <span>

namespace orv {

// The text of the last failure of ChampAjouter or IndexAjouter: two blanks, the description,
// " (", the error number, ")". Never cleared: after a success it still holds the last failure.
extern QString gErreurStructure;

// An optional argument: std::nullopt when the caller gives none.
using Optionnel = std::optional<QVariant>;

// Appends to td a field made by ChampCreer. Taille (read for a Text field only) and Defaut are
// passed on as they come. True when the field was appended; false, with gErreurStructure set,
// on any failure, td then being unchanged.
bool ChampAjouter(engine::TableDef& td, const QString& Nom, int Type, const Optionnel& Taille = std::nullopt,
                  const Optionnel& Defaut = std::nullopt);

// A field to make, as ChampAjouter takes it.
struct ChampDemande {
    QString nom;
    int type = 0;
    Optionnel taille;
    Optionnel defaut;
};

// Appends to td the fields ChampCreer makes of `champs`, in order, as ChampAjouter one by one
// would, but a table of the database changes once for all of them. Stops before the first field
// that cannot be made or that the engine refuses; returns how many were appended before it. When
// that is 0, the first field's failure is in gErreurStructure (call again from the next field to
// learn a later field's failure).
int ChampsAjouter(engine::TableDef& td, std::span<const ChampDemande> champs);

// A new field, appended to nothing: Name, Type, then the default value (Defaut as given, even
// empty; without one, by type: the one-blank text expression for Text, AllowZeroLength for Memo,
// 0 for any other type), then for a Text field the size, Taille converted to a 32-bit integer
// (halves rounded to even; a text read as a number first). Raises the engine's or the
// conversion's error.
engine::Field ChampCreer(const QString& Nom, int Type, const Optionnel& Defaut = std::nullopt, const Optionnel& Taille = std::nullopt);

// Appends to td an index made by IndexCreer. True when appended; false, with gErreurStructure
// set, on any failure.
bool IndexAjouter(engine::TableDef& td, const QString& Nom, const QString& ChampsIndex, bool Primaire,
                  const Optionnel& Unique = std::nullopt);

// A new index, appended to nothing: Name, Fields (the text form +Nom;-Date), Primary, and Unique
// read as a Boolean (not zero is true), or Primaire when Unique is not given.
engine::Index IndexCreer(const QString& Nom, const QString& ChampsIndex, bool Primaire, const Optionnel& Unique = std::nullopt);

// Conversions of the values that the callers pass (typed texts, values read from a file), as the
// program's conversion functions make them. Each raises error 13 (type mismatch) for a value that
// is not one, 6 (overflow) for a number out of range.
// A number: Booleans are -1 and 0, texts are read by NombreLire, an empty variant is 0.
double VersNombre(const QVariant& v);
// A 32-bit, a 16-bit signed integer, halves rounded to the even neighbour.
int VersEntierLong(const QVariant& v);
qint16 VersEntier(const QVariant& v);
// A Boolean: not zero is true; the texts True, Vrai, False and Faux are read in any case.
bool VersBooleen(const QVariant& v);

// Reads a number typed by the user: blanks around it are ignored, the decimal separator is a
// comma or a point, no thousands separators, no exponent. std::nullopt when the text is not one.
std::optional<double> NombreLire(const QString& texte);

}  // namespace orv
