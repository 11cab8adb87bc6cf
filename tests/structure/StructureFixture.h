#pragma once
// Shared set-up of the structure tests: databases built through the engine in a temporary
// folder, the open database gDB in the mode asked, scripted prompts, and a client area in which
// the structure windows open.

#include "engine/Dao.h"
#include "engine/DaoImpl.h"
#include "platform/TDBGrid.h"
#include "platform/XArray.h"
#include "session/basDB.h"
#include "session/basOrvaneDB.h"
#include "structure/basDBStructure.h"
#include "structure/basStructure.h"
#include "structure/basStructureFichier.h"
#include "structure/dlgStructure.h"
#include "structure/frmStructure.h"
#include "structure/frmStructureCorriger.h"
#include "structure/frmStructureSuite.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace structuretest {

struct ChampModele {
    QString name;
    int type;
    int size = 0;
    QString defaultValue = {};
};
struct IndexModele {
    QString name;
    QString fields;
    bool primary = false;
    bool unique = false;
};

inline engine::Workspace ws() { return engine::DBEngine::Workspaces(0); }

// Adds a table to an open database.
inline void AjouterTable(engine::Database& db, const QString& nom, const std::vector<ChampModele>& champs,
                         const std::vector<IndexModele>& index = {}) {
    engine::TableDef t = db.CreateTableDef(nom);
    for (const auto& c : champs) {
        engine::Field f = t.CreateField(c.name, c.type, c.size);
        if (!c.defaultValue.isEmpty()) f.setDefaultValue(c.defaultValue);
        t.Fields().Append(f);
    }
    for (const auto& i : index) {
        engine::Index x = t.CreateIndex(i.name);
        x.setFields(i.fields);
        x.setPrimary(i.primary);
        x.setUnique(i.unique);
        t.Indexes().Append(x);
    }
    db.TableDefs().Append(t);
}

// Adds a link to the table `source` of the database `autre`.
inline void Lier(engine::Database& db, const QString& nom, const QString& autre, const QString& source) {
    engine::TableDef t = db.CreateTableDef(nom);
    t.setConnect(QStringLiteral(";DATABASE=") + autre);
    t.setSourceTableName(source);
    db.TableDefs().Append(t);
}

// Clients(Id Long, Nom Text 50, Ville Text 30), primary key on Id, index Noms on Nom.
inline void AjouterClients(engine::Database& db) {
    AjouterTable(db, QStringLiteral("Clients"),
                 {{QStringLiteral("Id"), engine::dbLong}, {QStringLiteral("Nom"), engine::dbText, 50}, {QStringLiteral("Ville"), engine::dbText, 30}},
                 {{QStringLiteral("PrimaryKey"), QStringLiteral("+Id"), true, true}, {QStringLiteral("Noms"), QStringLiteral("+Nom")}});
}

// Names of the rows of a row set, column 1.
inline QStringList Noms(const orv::XArray& a) {
    QStringList out;
    for (int r = 1; r <= a.UpperBound(1); ++r) out << a.Get(r, 1).toString();
    return out;
}

class StructureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        zone.resize(1100, 760);
        zone.show();
        orv::Form::setMdiArea(&zone);
        orv::Couleurs[0] = 0x869C1B;
        orv::gFichierStructure.clear();
    }
    void TearDown() override {
        orv::Default<orv::frmStructureCorriger>().Unload();
        orv::Default<orv::dlgStructure>().Unload();
        editeur().Unload();
        liste().Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Fermer();
        orv::Form::setMdiArea(nullptr);
        orv::gFichierStructure.clear();
    }

    // A new database in the test folder, built by `remplir`, closed.
    template <class F>
    QString Base(const QString& nom, F&& remplir) {
        const QString chemin = dir.filePath(nom);
        engine::Database db = ws().CreateDatabase(chemin, engine::dbLangGeneral, engine::dbVersion40);
        remplir(db);
        db.Close();
        return chemin;
    }
    // Source.mdb with the table Stock (Ref Text 10), the source of the links of the tests.
    QString Source() {
        return Base(QStringLiteral("Source.mdb"), [](engine::Database& db) {
            AjouterTable(db, QStringLiteral("Stock"), {{QStringLiteral("Ref"), engine::dbText, 10}});
        });
    }
    // Base.mdb: Clients (local, 3 fields, 2 indexes), Lien (a link to Stock of Source.mdb) and
    // Zones (local, one field, no index).
    QString BaseClients(const QString& source) {
        return Base(QStringLiteral("Base.mdb"), [&](engine::Database& db) {
            AjouterClients(db);
            Lier(db, QStringLiteral("Lien"), source, QStringLiteral("Stock"));
            AjouterTable(db, QStringLiteral("Zones"), {{QStringLiteral("Code"), engine::dbText, 5}});
        });
    }
    // Opens gDB on a database as the main window's Structure button does.
    void Ouvrir(const QString& chemin, bool exclusif) {
        orv::gBase = chemin;
        orv::gExclusif = exclusif;
        orv::gDB = ws().OpenDatabase(chemin, exclusif);
    }
    void Fermer() {
        if (!orv::gDB.isNull() && orv::gDB.IsOpen()) orv::gDB.Close();
        orv::gDB = engine::Database();
    }
    // The user tables of a database file, read on its own connection.
    QStringList TablesDe(const QString& chemin) {
        engine::Database db = ws().OpenDatabase(chemin, false);
        QStringList out;
        for (const engine::TableDef t : db.TableDefs())
            if (t.Attributes() == 0 || !orv::EstTableSysteme(t.Name())) out << t.Name();
        db.Close();
        return out;
    }

    orv::frmStructure& liste() { return orv::Default<orv::frmStructure>(); }
    orv::frmStructureSuite& editeur() { return orv::Default<orv::frmStructureSuite>(); }

    static void Cliquer(QWidget* bouton) {
        ASSERT_NE(bouton, nullptr);
        ASSERT_TRUE(bouton->isEnabled());
        QTest::mouseClick(bouton, Qt::LeftButton);
    }
    // Moves a grid to a row (its array row number).
    static void Ligne(orv::TDBGrid* grille, int ligne) { grille->setBookmark(ligne); }

    QTemporaryDir dir;
    orvtest::PromptGuard prompts;
    QMdiArea zone;
};

}  // namespace structuretest
