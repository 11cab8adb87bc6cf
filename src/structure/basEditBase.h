#pragma once
// The printed structure listing of the tables ticked in the table list: for each table, on pages
// of its own, its fields (name, type, size, default value) and its indexes (name, field list,
// unique flag), under a header naming the database, the table and the section, with the date and
// the page number in the footer. It goes to the program's printer without a dialog.

#include <QDate>
#include <QString>

namespace orv {

// Prints the fields and indexes of the tables whose print tick (column 5 of gTables) is set, in
// the order of the rows, each looked up again in gDB. Pages are numbered from 1 in each
// printout. With no row ticked it prints nothing and says "Vous n'avez sélectionné aucune
// table !". True when a document was sent to the printer. An engine or printer error (a ticked
// table that no longer exists, no printer) drops the document begun and goes to the caller.
bool StructureImprimer();

// The page routines, each working on the printer's current position and font (in centimetres).
// The title "Base : …" at (1.5, 1.5) in Arial 14 bold, and its rule at 2.2 cm.
void TitreImprimer(const QString& texte);
// The table line in Arial 12 bold, 0.5 cm below the current position, ruled under its bottom.
void SousTitreImprimer(const QString& texte);
// A section heading ("Champs :", "Index :") in Arial 11 bold, 0.3 cm below the current position.
void RubriqueImprimer(const QString& texte);
// The rule under a section heading; the detail font (Arial 10) follows.
void TraitImprimer();
// The footer at 27.2 cm: the date at 1.5 cm and "Page " & number at 18 cm, in the font in use.
// It counts the page it ends.
void PiedPageImprimer();

// The footer's date, "Le " & full weekday & day & full month & year: "Le lundi 3 juin 2024".
QString DateEnLettres(const QDate& date);

}  // namespace orv
