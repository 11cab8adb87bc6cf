#pragma once
// The structure description file (*.str): the local tables of a database with their fields and
// indexes, one line each, in Windows-1252 with CR LF line ends.
//
//   <BASE>Exemple.mdb                       the database's file name
//   <TABLE>Clients                          a table, then its fields and its indexes
//   <FIELD>Code;4;4;;Faux;Faux;17           name;type;size;default;required;zero length;attributes
//   <INDEX>Nom;+Nom¤+Code;Faux;Faux         name;field list (";" written "¤");primary;unique
//   <\BASE>                                 the end line
//
// There is no quoting: a reader cuts a value at every ";". The writer therefore leaves out, rather
// than write a line that would read back otherwise, a table, field or index holding a character
// that the code page lacks, a line break, a ";" inside a value that readers cut (a field or index
// name, a default value), or a "¤" inside an index's field list; it writes all the rest.

#include "engine/Dao.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace orv {

class Windows1252;

// The tags, compared exactly.
inline const QString kBaliseBase = QStringLiteral("<BASE>");
inline const QString kBaliseTable = QStringLiteral("<TABLE>");
inline const QString kBaliseChamp = QStringLiteral("<FIELD>");
inline const QString kBaliseIndex = QStringLiteral("<INDEX>");
inline const QString kBaliseFin = QStringLiteral("<\\BASE>");

// The message of a file refused because it is not a structure file.
inline const QString kPasUnFichierStructure = QStringLiteral("Ce fichier n'est pas un fichier de structure correct");

// Kinds of the lines that follow the base line, by their first seven characters.
enum class GenreLigne { Table, Champ, Index, Fin, Autre };
GenreLigne GenreDe(const QString& ligne);
// The payload of a table, field or index line: the text from its eighth character on.
QString ContenuDe(const QString& ligne);

// The values of a field or index line: its payload cut at every ";", numbered from 0. A value
// that the line lacks raises error 9 (subscript out of range).
class Valeurs {
public:
    explicit Valeurs(const QString& ligne);
    const QString& operator[](int i) const;
    int Count() const { return int(valeurs_.size()); }

private:
    QStringList valeurs_;
};

// Value 0 of a field or index line (its name), without cutting the others; raises 9 as Valeurs
// does for a line without values.
QString PremiereValeur(const QString& ligne);

// An index's field list as a file holds it (every ";" written "¤") and as the engine takes it.
QString ChampsIndexLus(const QString& valeur);

// A field line read: name, type (a 16-bit integer), size (as written), default value (as
// written). A missing value raises 9, a type that is not a number 13 or 6.
struct ChampLu {
    explicit ChampLu(const QString& ligne);
    QString nom;
    int type = 0;
    QString taille;
    QString defaut;
};

// An index line read: name, field list (with ";" again), primary and unique. A missing value
// raises 9, a flag that is not a Boolean word or a number 13.
struct IndexLu {
    explicit IndexLu(const QString& ligne);
    // IndexAjouter of this index to a table.
    bool Ajouter(engine::TableDef& td) const;
    QString nom;
    QString champs;
    bool primaire = false;
    bool unique = false;
};

// The table of that name among `tables`; a null handle when there is none (the engine's 3265).
engine::TableDef TableNommee(const engine::Collection<engine::TableDef>& tables, const QString& nom);

// The table that the lines read last describe, for the readers that create what they read: the
// table of a table line is the database's table of that name, or a new table that is appended
// at the next table line or at the end.
class TableEnCours {
public:
    explicit TableEnCours(engine::Database db) : db_(std::move(db)) {}
    // A table line's name: the pending new table is appended, then the table of that name is
    // taken up, or a new one made.
    void Table(const QString& nom);
    // Appends the pending new table, if any.
    void Terminer();
    engine::TableDef& Courante() { return courante_; }
    // True when the current table was in the database before this reading.
    bool Existait() const { return nouvelle_.isNull() && !courante_.isNull(); }

private:
    engine::Database db_;
    engine::TableDef courante_;
    engine::TableDef nouvelle_;
};

// The field lines of the current table, kept until a table or index line (or the end), so that a
// table of the database gets them in one change, not one rebuild per field.
class ChampsEnAttente {
public:
    // `ajoute` runs for each field appended, `refuse` for each field the engine refused (or that
    // could not be made; its failure in gErreurStructure), in the file's order; `refuse` returns
    // false to stop: the fields after it are then dropped.
    using Ajoute = std::function<void(const ChampLu&)>;
    using Refuse = std::function<bool(const ChampLu&)>;
    ChampsEnAttente(TableEnCours& table, Ajoute ajoute, Refuse refuse);

    // A field line, its size given to the field as `taille` makes it of the value read: kept. A
    // line whose values cannot be read appends the fields kept before it, then raises its error
    // (unless that append was stopped: then the result is false).
    bool Lire(const QString& ligne, const std::function<QVariant(const ChampLu&)>& taille);
    // Appends the fields kept to the current table, in order; false when `refuse` stopped it.
    bool Appliquer();

private:
    TableEnCours& table_;
    Ajoute ajoute_;
    Refuse refuse_;
    std::vector<ChampLu> lus_;
    std::vector<QVariant> tailles_;
};

// Reads a structure file line by line. Opening reads the first line; a file that cannot be
// opened or read, or an empty one, raises the error of that failure (53 no such file, 75 access
// refused, 62 nothing to read). Reading on after the last line without the end line raises 62.
class LecteurStructure {
public:
    explicit LecteurStructure(const QString& chemin);
    ~LecteurStructure();

    // True when the first line begins with "<BASE>" and ends at a line end of the format: a file
    // whose lines end with CR alone reads as one line, which is no structure file either.
    bool EstStructure() const { return premiere_.startsWith(kBaliseBase) && !premiere_.contains(QLatin1Char('\r')); }
    // The base line's payload: the database file name that the file records.
    QString NomBase() const { return premiere_.mid(kBaliseBase.size()); }

    // Reads the next line (without its line end) and returns its kind.
    GenreLigne Suivante();
    const QString& Ligne() const { return ligne_; }
    void Fermer();

private:
    bool Lire(QString& ligne);

    QFile fichier_;
    std::unique_ptr<Windows1252> codage_;
    QString premiere_;
    QString ligne_;
};

// Writes the structure of `db`, the local tables (attributes 0) in collection order, into
// `chemin`: a complete file or none. The lines go to a temporary file beside it, which replaces
// `chemin` only once the end line is written; on any failure a file already at `chemin` is left
// as it was. What the format cannot hold is left out (a table with its fields and indexes, a field,
// an index; the base line without its name) and everything else written; the result lists what
// was left out, one line each ("Table : Notes - Champ : N - La valeur par défaut contient le
// caractère « ; »"). Raises the engine's or the file's error: 75 when the file cannot be made or
// take its name, 61 when the disk takes not all of it.
QStringList FichierStructureEcrire(const engine::Database& db, const QString& chemin);

}  // namespace orv
