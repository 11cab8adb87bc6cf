#include "data/basDBDonnees.h"

#include "platform/Prompts.h"
#include "session/basDB.h"
#include "session/basOrvaneDB.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

namespace orv {

ListeNoms::ListeNoms(QListWidget* liste) : liste_(liste) {}
ListeNoms::ListeNoms(QComboBox* combo) : combo_(combo) {}

void ListeNoms::Clear() {
    if (liste_) liste_->clear();
    if (combo_) {
        combo_->clear();
        combo_->clearEditText();
    }
}

void ListeNoms::AddItem(const QString& nom) {
    if (liste_) liste_->addItem(nom);
    if (combo_) {
        // Qt chooses the first item added to an empty combo; a list-like control does not.
        const int avant = combo_->currentIndex();
        const QSignalBlocker silence(combo_);
        combo_->addItem(nom);
        if (combo_->currentIndex() != avant) combo_->setCurrentIndex(avant);
    }
}

namespace {

// Clears the control and adds the names one by one; a failure stops the listing in the
// information box, keeping the names added before it.
void Lister(ListeNoms& lst, const std::function<void(const std::function<void(const QString&)>&)>& parcourir) {
    try {
        lst.Clear();
        parcourir([&lst](const QString& nom) { lst.AddItem(nom); });
    } catch (...) {
        MessageErreur(ErreurCourante(), MsgIcon::Information);
    }
}

}  // namespace

void TablesLister(ListeNoms lst) {
    Lister(lst, [](const auto& ajouter) {
        for (const engine::TableDef td : gDB.TableDefs()) {
            const QString nom = td.Name();
            if (!EstTableSysteme(nom)) ajouter(nom);
        }
    });
}

void RequetesLister(ListeNoms lst) {
    Lister(lst, [](const auto& ajouter) {
        for (const engine::QueryDef qd : gDB.QueryDefs()) ajouter(qd.Name());
    });
}

bool RequeteCreer(const QString& nom, const QString& texteSQL) {
    try {
        gDB.CreateQueryDef(nom, texteSQL);
        return true;
    } catch (...) {
        const ErreurInfo e = ErreurCourante();
        MsgBox(QString::number(e.Number) + vbCrLf + e.Description, MsgButtons::OK);
        return false;
    }
}

void RequeteSupprimer(const QString& nom) { gDB.QueryDefs().Delete(nom); }

QString RequeteSQL(const QString& nom) { return gDB.QueryDefs().Item(nom).SQL(); }

QString Crochets(const QString& nom) {
    QString echappe = nom;
    echappe.replace(QLatin1Char(']'), QLatin1String("]]"));
    return QLatin1Char('[') + echappe + QLatin1Char(']');
}

namespace {

QStringList EntreCrochets(const QStringList& champs) {
    QStringList out;
    for (const QString& c : champs) out << Crochets(c);
    return out;
}

}  // namespace

QString RequeteAffichage(const QString& table, const QStringList& champs) {
    return QStringLiteral("SELECT ") + EntreCrochets(champs).join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + Crochets(table);
}

QString RequeteDoublons(const QString& table, const QStringList& champs) {
    if (champs.isEmpty()) return {};
    // The inner alias must not be the table's own name, or [T].[F] would name the inner table.
    QString alias = QStringLiteral("tmp");
    for (int n = 1; alias.compare(table, Qt::CaseInsensitive) == 0; ++n) alias = QStringLiteral("tmp") + QString::number(n);

    const QString t = Crochets(table);
    const QStringList f = EntreCrochets(champs);
    QString sql = QStringLiteral("SELECT * FROM ") + t + QStringLiteral(" WHERE ") + f[0] + QStringLiteral(" IN (SELECT ") + f[0] +
                  QStringLiteral(" FROM ") + t + QStringLiteral(" AS ") + alias + QStringLiteral(" GROUP BY ") + f.join(QLatin1Char(',')) +
                  QStringLiteral(" HAVING COUNT(*) > 1");
    for (int i = 1; i < f.size(); ++i) sql += QStringLiteral(" AND ") + f[i] + QStringLiteral(" = ") + t + QLatin1Char('.') + f[i];
    sql += QStringLiteral(") ORDER BY ") + f.join(QStringLiteral(", ")) + QLatin1Char(';');
    return sql;
}

}  // namespace orv
