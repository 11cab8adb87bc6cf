#pragma once
// A small database for the translator's tests, built with raw SQLite in the stored form of
// values (booleans -1/0, currency × 10000, dates as day numbers, texts in the JETGEN order),
// and a schema over it. Shared by the dialect tests and the fuzz target.

#include "engine/Collation.h"
#include "engine/Dao.h"
#include "engine/Storage.h"
#include "engine/jet/Errors.h"
#include "engine/jet/Functions.h"
#include "engine/jet/Schema.h"
#include "engine/jet/Translator.h"

#include <sqlite3.h>

#include <QStringList>
#include <map>
#include <stdexcept>

namespace jettest {

using namespace engine;

class FixtureSchema : public jet::Schema {
public:
    std::map<QString, jet::SchemaTable> tables;  // key: lower-case name
    std::map<QString, QString> queries;

    void add(jet::SchemaTable t) { tables[t.name.toLower()] = std::move(t); }

    std::optional<jet::SchemaTable> table(const QString& name) const override {
        auto it = tables.find(name.toLower());
        if (it == tables.end()) return std::nullopt;
        return it->second;
    }
    std::optional<QString> querySql(const QString& name) const override {
        for (const auto& [k, v] : queries)
            if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
        return std::nullopt;
    }
};

inline double day(int y, int m, int d, int h = 0, int mi = 0) {
    return storage::dateToDays(storage::wallClock(QDate(y, m, d), QTime(h, mi)));
}

class Fixture {
public:
    sqlite3* db = nullptr;
    FixtureSchema schema;

    Fixture() {
        sqlite3_open(":memory:", &db);
        registerCollation(db);
        jet::configureConnection(db);
        exec("ATTACH ':memory:' AS src1");
        exec("CREATE TABLE Clients (ID INTEGER PRIMARY KEY, Nom TEXT COLLATE JETGEN, Ville TEXT COLLATE JETGEN, "
             "CP TEXT COLLATE JETGEN, Montant INTEGER, DateCreation REAL, Actif INTEGER, Code INTEGER)");
        struct C {
            int id;
            const char* nom;
            const char* ville;
            const char* cp;
            const char* montant;  // amount as text, or null
            double date;          // 0 = Null
            int actif;
            int code;             // 0 = Null
        };
        const C clients[] = {
            {1, "Dupont", "Paris", "75001", "100.50", day(2000, 12, 25), -1, 10},
            {2, "dupont", "Paris", "75002", "200", day(2001, 1, 1), 0, 20},
            {3, "Durand", "Lyon", "69001", "50.25", day(2000, 12, 25, 10, 30), -1, 30},
            {4, "Martin", "Paris", "75001", nullptr, 0, 0, 0},
            {5, "DUPONT", "Lyon", "69002", "1000", day(1999, 3, 15), -1, 50},
            {6, "Éric", "Nice", "06000", "0", day(2010, 7, 14), 0, 60},
            {7, nullptr, "Paris", "75003", "10", day(2001, 2, 1), -1, 70},
            {8, "O'Brien", "Lyon", "69003", "99.99", day(2001, 2, 1), 0, 80},
            {9, "100%_x", "Nice", "06100", "5", day(2005, 6, 30), -1, 90},
            {10, "DUPONT", "paris", "75001", "300", day(2000, 12, 25), -1, 100},
            {11, "Petit", nullptr, "13000", "1", 0, 0, 110},
            {12, "Petit", nullptr, "13001", "2", 0, 0, 120},
            {13, nullptr, "Lyon", "69004", "7", 0, 0, 130},
        };
        for (const auto& c : clients) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO Clients VALUES (?,?,?,?,?,?,?,?)", -1, &st, nullptr);
            sqlite3_bind_int(st, 1, c.id);
            if (c.nom) sqlite3_bind_text(st, 2, c.nom, -1, SQLITE_TRANSIENT);
            if (c.ville) sqlite3_bind_text(st, 3, c.ville, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, c.cp, -1, SQLITE_TRANSIENT);
            if (c.montant) sqlite3_bind_int64(st, 5, storage::toStorage(QString::fromLatin1(c.montant), dbCurrency).toLongLong());
            if (c.date != 0) sqlite3_bind_double(st, 6, c.date);
            sqlite3_bind_int(st, 7, c.actif);
            if (c.code) sqlite3_bind_int(st, 8, c.code);
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
        exec("CREATE TABLE Commandes (Num INTEGER PRIMARY KEY, ClientID INTEGER, Total INTEGER, DateCmd REAL)");
        exec(QStringLiteral("INSERT INTO Commandes VALUES (1, 1, 100000, %1), (2, 1, 200000, %2), (3, 3, 55000, %3), "
                            "(4, 99, 10000, %4), (5, 5, 1000000, %5)")
                 .arg(day(2001, 1, 5))
                 .arg(day(2001, 2, 5))
                 .arg(day(2001, 3, 5))
                 .arg(day(2001, 4, 5))
                 .arg(day(2001, 5, 5))
                 .toUtf8()
                 .constData());
        exec("CREATE TABLE tmp (ID INTEGER PRIMARY KEY, Nom TEXT COLLATE JETGEN, Ville TEXT COLLATE JETGEN)");
        exec("INSERT INTO tmp VALUES (1, 'a', 'x'), (2, 'A', 'x'), (3, 'a', 'y'), (4, 'b', 'x')");
        exec("CREATE TABLE \"Ma Table\" (ID INTEGER PRIMARY KEY, \"Mon Champ\" TEXT COLLATE JETGEN, \"Autre Champ\" TEXT COLLATE JETGEN)");
        exec("INSERT INTO \"Ma Table\" VALUES (1, 'u', 'v'), (2, 'U', 'v'), (3, 'u', 'w'), (4, 'z', 'v')");
        exec("CREATE TABLE src1.Source (ID INTEGER PRIMARY KEY, Libelle TEXT COLLATE JETGEN)");
        exec("INSERT INTO src1.Source VALUES (1, 'un'), (2, 'deux')");
        exec("CREATE TABLE Types (ID INTEGER PRIMARY KEY, Octet INTEGER, Entier INTEGER, Texte TEXT COLLATE JETGEN, "
             "Jour REAL, Oui INTEGER, Prix INTEGER, Reel REAL, Memo TEXT COLLATE JETGEN)");

        schema.add({QStringLiteral("Clients"), QStringLiteral("main"), {}, {
            {QStringLiteral("ID"), dbLong, 0, true, {}},
            {QStringLiteral("Nom"), dbText, 50, false, {}},
            {QStringLiteral("Ville"), dbText, 50, false, {}},
            {QStringLiteral("CP"), dbText, 5, false, {}},
            {QStringLiteral("Montant"), dbCurrency, 0, false, {}},
            {QStringLiteral("DateCreation"), dbDate, 0, false, {}},
            {QStringLiteral("Actif"), dbBoolean, 0, false, {}},
            {QStringLiteral("Code"), dbLong, 0, false, {}},
        }});
        schema.add({QStringLiteral("Commandes"), QStringLiteral("main"), {}, {
            {QStringLiteral("Num"), dbLong, 0, true, {}},
            {QStringLiteral("ClientID"), dbLong, 0, false, {}},
            {QStringLiteral("Total"), dbCurrency, 0, false, {}},
            {QStringLiteral("DateCmd"), dbDate, 0, false, {}},
        }});
        schema.add({QStringLiteral("tmp"), QStringLiteral("main"), {}, {
            {QStringLiteral("ID"), dbLong, 0, true, {}},
            {QStringLiteral("Nom"), dbText, 50, false, {}},
            {QStringLiteral("Ville"), dbText, 50, false, {}},
        }});
        schema.add({QStringLiteral("Ma Table"), QStringLiteral("main"), {}, {
            {QStringLiteral("ID"), dbLong, 0, true, {}},
            {QStringLiteral("Mon Champ"), dbText, 50, false, {}},
            {QStringLiteral("Autre Champ"), dbText, 50, false, {}},
        }});
        // A linked table: its rows live in another file, under another name.
        schema.add({QStringLiteral("Lien"), QStringLiteral("src1"), QStringLiteral("Source"), {
            {QStringLiteral("ID"), dbLong, 0, true, {}},
            {QStringLiteral("Libelle"), dbText, 50, false, {}},
        }});
        schema.add({QStringLiteral("Types"), QStringLiteral("main"), {}, {
            {QStringLiteral("ID"), dbLong, 0, true, {}},
            {QStringLiteral("Octet"), dbByte, 0, false, QStringLiteral("7")},
            {QStringLiteral("Entier"), dbInteger, 0, false, {}},
            {QStringLiteral("Texte"), dbText, 20, false, QStringLiteral("' '")},
            {QStringLiteral("Jour"), dbDate, 0, false, QStringLiteral("#01/02/2003#")},
            {QStringLiteral("Oui"), dbBoolean, 0, false, QStringLiteral("True")},
            {QStringLiteral("Prix"), dbCurrency, 0, false, {}},
            {QStringLiteral("Reel"), dbDouble, 0, false, {}},
            {QStringLiteral("Memo"), dbMemo, 0, false, {}},
        }});
        schema.queries[QStringLiteral("ClientsParis")] = QStringLiteral("SELECT * FROM Clients WHERE Ville = 'Paris'");
        schema.queries[QStringLiteral("Boucle")] = QStringLiteral("SELECT * FROM Boucle");
    }
    ~Fixture() { sqlite3_close(db); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    void exec(const char* sql) const {
        char* msg = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
            const std::string m = msg ? msg : "?";
            sqlite3_free(msg);
            throw std::runtime_error(m + " in " + sql);
        }
    }

    // Runs SQLite text; each row as its columns joined by "|", Null as "NULL". A failure of a
    // function comes back as the engine's error, any other failure as std::runtime_error.
    QStringList run(const QString& sqliteText) const {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sqliteText.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db) + " in " + text.constData());
        QStringList rows;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList cols;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                if (sqlite3_column_type(st, i) == SQLITE_NULL) cols << QStringLiteral("NULL");
                else cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            }
            rows << cols.join(QLatin1Char('|'));
        }
        const std::string msg = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            if (auto e = jet::errorFromSqliteMessage(msg.c_str())) throw *e;
            throw std::runtime_error("step: " + msg);
        }
        return rows;
    }

    // Translates and runs a Jet statement.
    QStringList query(const QString& jetSql) const { return run(jet::translate(jetSql, schema).sql); }
    // Translates and executes an action query; the number of rows it changed.
    int execute(const QString& jetSql) const {
        const jet::Translation t = jet::translate(jetSql, schema);
        run(t.sql);
        return sqlite3_changes(db);
    }
};

}  // namespace jettest
