#pragma once
// Shared set-up of the query builder tests: a small database built through the engine in a
// temporary folder and opened shared as gDB, scripted prompts, a client area in which the windows
// open, and a fresh query builder window.

#include "data/basDBDonnees.h"
#include "data/frmDonnees.h"
#include "data/frmDonneesAfficher.h"
#include "engine/Dao.h"
#include "engine/DaoImpl.h"
#include "session/basDB.h"
#include "session/basOrvaneDB.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (const auto& s : l) *os << " \"" << s.toStdString() << '"';
    *os << " }";
}

namespace donneestest {

inline engine::Workspace ws() { return engine::DBEngine::Workspaces(0); }

struct Champ {
    QString name;
    int type;
    int size = 0;
};

inline void AjouterTable(engine::Database& db, const QString& nom, const std::vector<Champ>& champs, const QString& clef = {}) {
    engine::TableDef t = db.CreateTableDef(nom);
    for (const auto& c : champs) t.Fields().Append(t.CreateField(c.name, c.type, c.size));
    if (!clef.isEmpty()) {
        engine::Index x = t.CreateIndex(QStringLiteral("PrimaryKey"));
        x.setFields(QLatin1Char('+') + clef);
        x.setPrimary(true);
        x.setUnique(true);
        t.Indexes().Append(x);
    }
    db.TableDefs().Append(t);
}

// Rows written straight into the file (the fixtures do not depend on the engine's action queries).
inline void Sql(engine::Database& db, const QString& sql) { db.impl()->conn().exec(sql); }

// Every row of a table, in key order, fields joined by "|" (Null as "-").
inline QStringList Lignes(const QString& table) {
    QStringList out;
    engine::detail::Connection& c = orv::gDB.impl()->conn();
    engine::detail::Statement s(c, QStringLiteral("SELECT * FROM ") + engine::detail::quoteName(table) + QStringLiteral(" ORDER BY rowid"));
    while (s.step()) {
        QStringList champs;
        for (int i = 0; i < s.columnCount(); ++i) champs << (s.isNull(i) ? QStringLiteral("-") : s.text(i));
        out << champs.join(QLatin1Char('|'));
    }
    return out;
}

// The whole content of the open database: its tables and saved queries, and every row.
inline QStringList Contenu() {
    QStringList out;
    for (const engine::TableDef t : orv::gDB.TableDefs()) {
        if (t.Attributes() != 0) continue;
        out << QStringLiteral("table ") + t.Name();
        out << Lignes(t.Name());
    }
    for (const engine::QueryDef q : orv::gDB.QueryDefs()) out << QStringLiteral("query ") + q.Name() + QLatin1Char('=') + q.SQL();
    return out;
}

class DonneesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        zone.resize(1100, 800);
        zone.show();
        // Focus moves only in the active window.
        zone.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&zone));
        orv::Form::setMdiArea(&zone);
        orv::Couleurs[0] = 0x869C1B;
        orv::MessageAfficher(QString());
        base = dir.filePath(QStringLiteral("Base.mdb"));
        engine::Database db = ws().CreateDatabase(base, engine::dbLangGeneral, engine::dbVersion40);
        Remplir(db);
        db.Close();
        orv::gBase = base;
        orv::gExclusif = false;
        orv::gDB = ws().OpenDatabase(base, false);
    }
    void TearDown() override {
        orv::setPanneDonnees(nullptr);
        for (orv::Form* f : orv::Form::LoadedForms()) f->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!orv::gDB.isNull() && orv::gDB.IsOpen()) orv::gDB.Close();
        orv::gDB = engine::Database();
        orv::gBase.clear();
        orv::Form::setMdiArea(nullptr);
    }

    // Clients (Id, Nom, Ville, Adresse, Code; key Id) with three rows, "Ligne de commande" with
    // names holding blanks and Zones with one row each, and msysACEs, a table of the user named
    // like a system table.
    virtual void Remplir(engine::Database& db) {
        AjouterTable(db, QStringLiteral("Clients"),
                     {{QStringLiteral("Id"), engine::dbLong},
                      {QStringLiteral("Nom"), engine::dbText, 50},
                      {QStringLiteral("Ville"), engine::dbText, 30},
                      {QStringLiteral("Adresse"), engine::dbText, 50},
                      {QStringLiteral("Code"), engine::dbText, 10}},
                     QStringLiteral("Id"));
        AjouterTable(db, QStringLiteral("Ligne de commande"),
                     {{QStringLiteral("N° commande"), engine::dbLong},
                      {QStringLiteral("Prix unitaire"), engine::dbDouble},
                      {QStringLiteral("Quantité"), engine::dbInteger}});
        AjouterTable(db, QStringLiteral("Zones"), {{QStringLiteral("Code"), engine::dbText, 5}});
        AjouterTable(db, QStringLiteral("msysACEs"), {{QStringLiteral("X"), engine::dbLong}});
        Sql(db, QStringLiteral("INSERT INTO Clients (Id, Nom, Ville) VALUES (1, 'Dupont', 'Paris'), (2, 'Martin', 'Paris'), "
                               "(3, 'Durand', 'Lyon')"));
        Sql(db, QStringLiteral("INSERT INTO \"Ligne de commande\" VALUES (1, 12.5, 3)"));
        Sql(db, QStringLiteral("INSERT INTO Zones VALUES ('Z1')"));
    }

    // A new query builder, as the Données button makes it.
    orv::frmDonnees& Ouvrir() {
        fenetre = orv::Create<orv::frmDonnees>();
        fenetre->Show();
        return *fenetre;
    }
    orv::frmDonnees& f() { return *fenetre; }

    // The record grid windows that are loaded.
    static std::vector<orv::frmDonneesAfficher*> Grilles() {
        std::vector<orv::frmDonneesAfficher*> out;
        for (orv::Form* form : orv::Form::LoadedForms())
            if (auto* g = qobject_cast<orv::frmDonneesAfficher*>(form)) out.push_back(g);
        return out;
    }
    static orv::frmDonneesAfficher& Defaut() { return orv::Default<orv::frmDonneesAfficher>(); }

    static QStringList Textes(const QListWidget* l) {
        QStringList out;
        for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
        return out;
    }
    static QListWidgetItem* Item(QListWidget* l, const QString& texte) {
        const auto trouves = l->findItems(texte, Qt::MatchExactly);
        return trouves.isEmpty() ? nullptr : trouves.first();
    }
    static QPoint Centre(QListWidget* l, const QString& texte) {
        QListWidgetItem* i = Item(l, texte);
        EXPECT_NE(i, nullptr) << texte.toStdString();
        if (!i) return {};
        l->scrollToItem(i);
        return l->visualItemRect(i).center();
    }
    // A click of the user on an item.
    static void Cliquer(QListWidget* l, const QString& texte, Qt::KeyboardModifiers touches = {}) {
        QTest::mouseClick(l->viewport(), Qt::LeftButton, touches, Centre(l, texte));
    }
    // A double-click as the window system delivers it: press, release, press, double-click, release.
    static void DoubleCliquer(QListWidget* l, const QString& texte) {
        const QPoint p = Centre(l, texte);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, p);
        QTest::mousePress(l->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(l->viewport(), Qt::LeftButton, {}, p);
    }
    // Chooses exactly these items of a list; the last one becomes the current item.
    static void Choisir(QListWidget* l, const QStringList& textes) {
        l->clearSelection();
        for (const QString& t : textes) {
            QListWidgetItem* i = Item(l, t);
            ASSERT_NE(i, nullptr) << t.toStdString();
            l->setCurrentItem(i, QItemSelectionModel::Select);
        }
    }
    // A table chosen in the list, with the given fields moved to the selected list in that order.
    void Table(const QString& table, const QStringList& selection = {}) {
        Cliquer(f().lstTables, table);
        for (const QString& champ : selection) {
            Choisir(f().lstChamps[0], {champ});
            f().Transferer(0);
        }
    }
    void SQLOuvrir() {
        if (!f().ModeSQL) QTest::mouseClick(f().cmdSQL, Qt::LeftButton);
    }
    QString Texte() { return f().txtSQL->toPlainText(); }
    // The SQL text with the caret at p and a selection of l characters.
    void Texte(const QString& texte, int p = -1, int l = 0) {
        f().txtSQL->setPlainText(texte);
        QTextCursor c = f().txtSQL->textCursor();
        c.setPosition(p < 0 ? int(texte.size()) : p);
        c.setPosition((p < 0 ? int(texte.size()) : p) + l, QTextCursor::KeepAnchor);
        f().txtSQL->setTextCursor(c);
    }
    int Curseur() { return f().txtSQL->textCursor().position(); }
    void Executer() { QTest::mouseClick(f().cmdExecuter, Qt::LeftButton); }

    QTemporaryDir dir;
    QString base;
    orvtest::PromptGuard prompts;
    QMdiArea zone;
    QPointer<orv::frmDonnees> fenetre;
};

}  // namespace donneestest
