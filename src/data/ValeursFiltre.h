#pragma once
// The pieces of the conditions and sorts that the grid's popup menu and the filter dialogs write
// in the engine's syntax: field names, texts, dates and numbers (NombreMoteur, shared with the
// grid). What the user types is read by his regional settings (a French user types 3/2/2008 for
// the 3rd of February and 1,5 for one and a half); what is written is the engine's own form,
// whatever the settings.

#include "platform/NombresRegionaux.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace orv {

// A field name as a condition or a sort names it: one pair of outer brackets given by the caller
// is taken off, then the name is put in brackets with every "]" doubled ("Prix" and "[Prix]" give
// [Prix]; "Code postal" gives [Code postal]).
QString NomEntreCrochets(const QString& nom);

// A text between apostrophes, each apostrophe in it doubled: O'Brien gives 'O''Brien'.
QString TexteEntreApostrophes(const QString& texte);

// Reads a date, with or without a time of day, or a time alone (on 30/12/1899), in the order of
// day, month and year of the regional settings; a year of two digits falls in 1930 to 2029. The
// years 100 to 9999 only. Blanks around the text are ignored.
std::optional<QDateTime> LireDate(const QString& texte, const QLocale& regional = QLocale());

// A date as the engine reads it between #: #mm/dd/yyyy hh:nn:ss#.
QString DateEntreDieses(const QDateTime& date);

}  // namespace orv
