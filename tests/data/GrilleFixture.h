#pragma once
// Shared set-up of the record grid window's tests: a database built through the engine in a
// temporary folder and opened shared into gDB (as the Données button does), scripted prompts, a
// client area in which the windows open, and helpers that drive a window's grid.

#include "data/frmDonneesAfficher.h"
#include "engine/Dao.h"
#include "platform/DataControl.h"
#include "platform/GridLayouts.h"
#include "platform/TDBGrid.h"
#include "session/basDB.h"
#include "session/basOrvaneDB.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace grilletest {

inline engine::Workspace ws() { return engine::DBEngine::Workspaces(0); }

// The records of Clients: ID, "Nom client", Ville, Remise, Montant, Actif.
inline const char* const kClients[] = {
    "1, 'Dupont', 'Paris', '50% de remise', 12.5, True",
    "2, 'Durand', 'Lyon', '500 euros', 120, False",
    "3, 'Martin', 'Paris', Null, 3, True",
    "4, 'O''Brien', 'Nice', '5%', 1200, False",
    "5, 'Dupuis', 'Lyon', Null, 12, True",
    "6, 'L''Hôte', 'Paris', 'sans', 45, True",
    "7, 'Dumas', 'Nice', Null, 7, False",
    "8, ' Dubois', 'Paris', Null, 80, True",
};
inline const QString kSelectClients =
    QStringLiteral("SELECT [ID], [Nom client], [Ville], [Remise], [Montant], [Actif] FROM [Clients] ORDER BY [ID]");

struct Champ {
    QString nom;
    int type;
    int taille;
};

// Adds a table to an open database, with a primary key when `cle` names its fields.
inline void Table(engine::Database& db, const QString& nom, const std::vector<Champ>& champs, const QString& cle = {}) {
    engine::TableDef t = db.CreateTableDef(nom);
    for (const Champ& c : champs) t.Fields().Append(t.CreateField(c.nom, c.type, c.taille));
    if (!cle.isEmpty()) {
        engine::Index i = t.CreateIndex(QStringLiteral("PrimaryKey"));
        i.setFields(cle);
        i.setPrimary(true);
        i.setUnique(true);
        t.Indexes().Append(i);
    }
    db.TableDefs().Append(t);
}

class GrilleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        zone.resize(1200, 800);
        zone.show();
        orv::Form::setMdiArea(&zone);
        orv::Couleurs[0] = 0x869C1B;
        chemin = dir.filePath(QStringLiteral("Clients.mdb"));
        engine::Database db = ws().CreateDatabase(chemin, engine::dbLangGeneral, engine::dbVersion40);
        Table(db, QStringLiteral("Clients"),
              {{QStringLiteral("ID"), engine::dbLong, 0}, {QStringLiteral("Nom client"), engine::dbText, 50}, {QStringLiteral("Ville"), engine::dbText, 30},
               {QStringLiteral("Remise"), engine::dbText, 30}, {QStringLiteral("Montant"), engine::dbDouble, 0}, {QStringLiteral("Actif"), engine::dbBoolean, 0}},
              QStringLiteral("+ID"));
        for (const char* valeurs : kClients)
            db.Execute(QStringLiteral("INSERT INTO [Clients] VALUES (%1)").arg(QString::fromUtf8(valeurs)));
        Table(db, QStringLiteral("Vide"), {{QStringLiteral("Code"), engine::dbText, 10}, {QStringLiteral("Libellé"), engine::dbText, 50}});
        db.Close();
        orv::gBase = chemin;
        orv::gExclusif = false;
        orv::gDB = ws().OpenDatabase(chemin, false);
        orv::LayoutStore::Remove(QStringLiteral("std"));
    }
    void TearDown() override {
        for (const auto& w : crees)
            if (w && w->IsLoaded()) w->Unload();
        orv::Default<orv::frmDonneesAfficher>().Unload();
        orv::Default<orv::frmDonneesAfficher>().okSuppression = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        orv::LayoutStore::Remove(QStringLiteral("std"));
        if (!orv::gDB.isNull() && orv::gDB.IsOpen()) orv::gDB.Close();
        orv::gDB = engine::Database();
        orv::gBase.clear();
        orv::Form::setMdiArea(nullptr);
    }

    // A new window on a SELECT, as Afficher opens it.
    orv::frmDonneesAfficher& Ouvrir(const QString& sql = kSelectClients, bool suppression = true) {
        auto* w = orv::Create<orv::frmDonneesAfficher>();
        crees.push_back(w);
        w->okSuppression = suppression;
        w->sql = sql;
        w->RecordSetInit();
        w->Show();
        w->setCaption(QStringLiteral("TABLE : Clients"));
        QCoreApplication::processEvents();
        return *w;
    }

    // Makes another child window active, then the window again.
    void Activer(orv::frmDonneesAfficher& w) {
        if (!autre) {
            autre = zone.addSubWindow(new QWidget());
            autre->show();
        }
        zone.setActiveSubWindow(autre);
        zone.setActiveSubWindow(w.subWindow());
        QCoreApplication::processEvents();
    }

    // Lets a window display the set of its filter bar's last change, which it counts in the
    // background.
    static void AttendreFiltre(const orv::frmDonneesAfficher& w) {
        for (int i = 0; i < 10000 && w.FiltreEnCours(); ++i) QTest::qWait(1);
        QCoreApplication::processEvents();
        ASSERT_FALSE(w.FiltreEnCours()) << "the filter's set is still being counted";
    }

    // The IDs of the records a window displays, in order.
    static QList<int> Ids(const orv::frmDonneesAfficher& w) {
        QList<int> ids;
        const engine::Recordset rs = w.JeuAffiche();
        if (rs.isNull()) return ids;
        for (const QVariantList& ligne : rs.ReadRows(0, int(rs.RecordCount()))) ids << ligne.value(0).toInt();
        return ids;
    }
    // The IDs of the table's records, read on the open database.
    static QList<int> IdsDeLaTable() {
        QList<int> ids;
        engine::Recordset rs = orv::gDB.OpenRecordset(QStringLiteral("SELECT [ID] FROM [Clients] ORDER BY [ID]"));
        for (const QVariantList& ligne : rs.ReadRows(0, int(rs.RecordCount()))) ids << ligne.value(0).toInt();
        return ids;
    }
    static void CliquerSelecteur(orv::TDBGrid* grille, int ligne) {
        QHeaderView* v = grille->view()->verticalHeader();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(v->width() / 2, v->sectionViewportPosition(ligne) + v->sectionSize(ligne) / 2));
    }
    static QPoint Cellule(orv::TDBGrid* grille, int ligne, int col) {
        QTableView* vue = grille->view();
        return vue->visualRect(vue->model()->index(ligne, col)).center();
    }

    QTemporaryDir dir;
    QString chemin;
    orvtest::PromptGuard prompts;
    QMdiArea zone;
    QMdiSubWindow* autre = nullptr;
    std::vector<QPointer<orv::frmDonneesAfficher>> crees;
};

}  // namespace grilletest
