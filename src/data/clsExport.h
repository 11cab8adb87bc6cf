#pragma once
// Writing a record set to a CSV file.
//
// The file: an optional header line of the field names, then one line per record, in the set's
// order, lines ended by CR LF, in UTF-8. The header's names stand between the text delimiter and
// are cleaned as Text values are, so that a name holding the separator still makes one cell over
// its column. In a line each field's value, cleaned, stands between its
// delimiter (Delimit_Texte for Text and Memo fields, nothing for the others) and is followed by
// the separator, the last one cut off; every CR LF inside the line becomes "[ENTREE]". The fields
// named "compte" and "compte1", when they first stand next to each other, are written with no
// separator between them, in the header as in the lines.
//
// A cleaned value is empty for Null, for a text of blanks only, for a text whose first character
// has code 0 and for a value that cannot be read or has no text form (a binary); otherwise it is
// the value as the user's regional settings write it (decimal separator, short date with a
// four-digit year, hh:mm:ss times, "Vrai" and "Faux"), with each delimiter inside turned into
// Replace_Texte, blanks cut at both ends, then each separator inside turned into Replace_Separ.
//
// The file is written beside its place under a temporary name and takes the place of the earlier
// file only once the export has ended: a failed export leaves the earlier file as it was. The
// records are read inside one read transaction of their database, so that the file holds them as
// they all stood at one moment while other programs write meanwhile (their writes wait for the
// export's end). Error texts are French throughout, the system's own words left out.

#include "engine/Dao.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace orv {

class clsExport {
public:
    // Kept for callers; the export does not read it.
    bool entete = false;
    // Written between values and between the header's names.
    QString separateur;
    // What a separator inside a value becomes: ";" when the separator is ",", else "," (set by
    // ExportCSV).
    QString Replace_Separ;
    // Written before and after the values of Text and Memo fields.
    QString Delimit_Texte;
    // What a delimiter inside such a value becomes: "'" when the delimiter is a double quote,
    // else a double quote (set by ExportCSV).
    QString Replace_Texte;
    // Kept for callers; the export does not read it.
    QString Delimit_Date;
    // A header line of the field names comes first.
    bool LigneEntete = false;
    // The names of the fields to export, in order.
    QStringList Champs;
    // The file to write.
    QString csv;

    // Writes the records of `i_rs` from its first to its end into `csv`, under the hourglass. True
    // when every record was written. False, after a message, when Champs is empty (nothing
    // written), when the set holds no record (the file is then empty) or when an error ended the
    // export (the box "Erreur " & number & CR LF & description titled "Export CSV"; the earlier
    // file stays). On return the set stands after its last record, or where the error left it.
    bool ExportCSV(engine::Recordset& i_rs);
};

// Called for each record before it is read, with its number from 1; a test makes the export fail
// there by throwing from it. Pass nullptr to remove.
void setPanneExport(std::function<void(qint64 ligne)> hook);

}  // namespace orv
