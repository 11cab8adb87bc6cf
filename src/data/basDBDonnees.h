#pragma once
// Database routines of the query builder: the lists of tables and of saved queries of the open
// database, the saved queries themselves, and the SELECT texts the builder makes.

#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QListWidget;

namespace orv {

// A list-like control that the listers fill: a list box or a combo box. Adding a name to a combo
// box never chooses it (the combo keeps no chosen entry after a filling).
class ListeNoms {
public:
    ListeNoms(QListWidget* liste);
    ListeNoms(QComboBox* combo);
    void Clear();
    void AddItem(const QString& nom);

private:
    QListWidget* liste_ = nullptr;
    QComboBox* combo_ = nullptr;
};

// Clears the control, then adds the names of the tables of gDB in the engine's order, leaving out
// the engine's system tables (names beginning with "MSys", without regard to case). A failure is
// shown in the information box; the names added before it stay.
void TablesLister(ListeNoms lst);
// The same for the saved queries of gDB, every one of them.
void RequetesLister(ListeNoms lst);

// Saves a query in gDB under that name. On a refusal of the engine shows its number, a line break
// and its description (OK only) and returns false.
bool RequeteCreer(const QString& nom, const QString& texteSQL);
// Deletes the saved query of that name from gDB. Errors go to the caller.
void RequeteSupprimer(const QString& nom);
// The SQL text of the saved query of that name, as the engine keeps it. Errors go to the caller.
QString RequeteSQL(const QString& nom);

// A name between brackets, a "]" in it doubled: Ligne de commande -> [Ligne de commande].
QString Crochets(const QString& nom);

// The selection of fields of a table: SELECT [F1], [F2] FROM [T].
QString RequeteAffichage(const QString& table, const QStringList& champs);

// The records of a table that share their values in all the given fields with at least one other
// record (a Null in one of the fields never matches), sorted by those fields. The table is read
// again in the sub-query under an alias that differs from its name, so that [T].[F] in the
// HAVING clause refers to the record of the outer query.
QString RequeteDoublons(const QString& table, const QStringList& champs);

}  // namespace orv
