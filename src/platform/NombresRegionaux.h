#pragma once
// Numbers as the user's regional settings write and read them (a French user sees and types
// 1250,5 and 1 250,5), and as the engine reads them (1250.5).
//
// A number is read only when it is well formed in the regional form: an optional sign, digits
// grouped by the settings' group separator in groups of three or not grouped at all, the
// settings' decimal mark and decimals, an optional exponent (E or e, a sign, digits). Where the
// settings group by a blank, any of the blanks a keyboard gives (space, no-break space, narrow
// no-break space) stands for it, one at each place. The engine's own form (a decimal point, no
// grouping) is read too, unless the point is the settings' group separator. Blanks around the
// number are allowed; nothing is guessed: "1 2", "1,2,3" or "12 €" are no numbers.

#include <QLocale>
#include <QString>
#include <optional>

namespace orv {

// The number of a text; nothing when the text is not a well-formed number.
std::optional<double> LireNombre(const QString& texte, const QLocale& regional = QLocale());

// The same number in the engine's form, digits kept as typed (decimal point, no grouping, sign
// and exponent in ASCII); the blanks typed around it stay where they are. Nothing when the text
// is not a well-formed number.
std::optional<QString> NombreMoteur(const QString& texte, const QLocale& regional = QLocale());

// A number as the regional settings write it, without grouping: whole numbers without decimals
// or exponent (below 10^15), others with 15 significant digits (7 for a single-precision field).
QString TexteNombre(double valeur, bool simple = false, const QLocale& regional = QLocale());

}  // namespace orv
