#pragma once
// A small database for the tests of queries and record sets, built through the public API:
//
//   Clients   ID Long (primary key), Nom Text 50, Ville Text 30, Montant Currency,
//             DateCreation Date, Actif Boolean — 8 records, names differing by case, Nulls
//   Commandes Num Long (primary key), ClientID Long, Total Currency — 5 records
//   Fiches    N° counter, Code Text 5 required (unique index), Libelle Text 10,
//             Qte Integer, Notes Memo (zero-length allowed) — 2 records
//   tmp       ID Long, Nom Text 10, Ville Text 10 — a table named like the duplicates query's alias
//   Ma Table  [Mon Champ] Text 10, [Autre Champ] Text 10 — names with blanks

#include "EngineTestSupport.h"

#include <QStringList>

namespace enginetest {

// Each record of a set as its fields' texts joined by "|" (Null as "NULL", dates dd/mm/yyyy,
// booleans 1/0), from the first record on; the set is left at its end.
inline QStringList rowsOf(Recordset rs) {
    QStringList rows;
    if (rs.RecordCount() == 0) return rows;
    const int n = rs.Fields().Count();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        QStringList cols;
        for (int i = 0; i < n; ++i) {
            const QVariant v = rs.Fields().Item(i).Value();
            if (v.isNull()) cols << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::QDateTime) cols << v.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
            else if (v.typeId() == QMetaType::Bool) cols << (v.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
            else cols << v.toString();
        }
        rows << cols.join(QLatin1Char('|'));
    }
    return rows;
}

// The first field of each record of a SELECT.
inline QStringList column(const Database& db, const QString& sql) {
    QStringList out;
    for (const QString& r : rowsOf(db.OpenRecordset(sql))) out << r.section(QLatin1Char('|'), 0, 0);
    return out;
}

// A table Grand of `rows` records for sets of many pages: ID Long (primary key) 1 to rows, Nom
// Text 20 "Nom" & ID (which sorts them in another order: Nom1, Nom10, Nom100, ...), Montant
// Currency ID × 1.5.
inline void addGrand(Database& db, int rows) {
    TableDef t = db.CreateTableDef(QStringLiteral("Grand"));
    addField(t, QStringLiteral("ID"), dbLong);
    addField(t, QStringLiteral("Nom"), dbText, 20);
    addField(t, QStringLiteral("Montant"), dbCurrency);
    addIndex(t, QStringLiteral("PrimaryKey"), QStringLiteral("+ID"), true, true);
    db.TableDefs().Append(t);
    // Montant in its stored form.
    exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO \"Grand\" (\"ID\", \"Nom\", \"Montant\") SELECT i, 'Nom' || i, i * 15000 FROM n")
                 .arg(rows));
}

class QueryFixture : public TempFolder {
protected:
    QString file;
    Database db;

    void SetUp() override {
        file = path(QStringLiteral("Requetes.mdb"));
        db = ws().CreateDatabase(file, dbLangGeneral, dbVersion40);
        {
            TableDef t = db.CreateTableDef(QStringLiteral("Clients"));
            addField(t, QStringLiteral("ID"), dbLong);
            addField(t, QStringLiteral("Nom"), dbText, 50);
            addField(t, QStringLiteral("Ville"), dbText, 30);
            addField(t, QStringLiteral("Montant"), dbCurrency);
            addField(t, QStringLiteral("DateCreation"), dbDate);
            addField(t, QStringLiteral("Actif"), dbBoolean);
            addIndex(t, QStringLiteral("PrimaryKey"), QStringLiteral("+ID"), true, true);
            db.TableDefs().Append(t);
        }
        {
            TableDef t = db.CreateTableDef(QStringLiteral("Commandes"));
            addField(t, QStringLiteral("Num"), dbLong);
            addField(t, QStringLiteral("ClientID"), dbLong);
            addField(t, QStringLiteral("Total"), dbCurrency);
            addIndex(t, QStringLiteral("PrimaryKey"), QStringLiteral("+Num"), true, true);
            db.TableDefs().Append(t);
        }
        {
            TableDef t = db.CreateTableDef(QStringLiteral("Fiches"));
            Field id = t.CreateField(QStringLiteral("N°"), dbLong);
            id.setAttributes(dbAutoIncrField);
            t.Fields().Append(id);
            Field code = t.CreateField(QStringLiteral("Code"), dbText, 5);
            code.setRequired(true);
            t.Fields().Append(code);
            addField(t, QStringLiteral("Libelle"), dbText, 10);
            addField(t, QStringLiteral("Qte"), dbInteger);
            Field notes = t.CreateField(QStringLiteral("Notes"), dbMemo);
            notes.setAllowZeroLength(true);
            t.Fields().Append(notes);
            addIndex(t, QStringLiteral("Codes"), QStringLiteral("+Code"), false, true);
            db.TableDefs().Append(t);
        }
        {
            TableDef t = db.CreateTableDef(QStringLiteral("tmp"));
            addField(t, QStringLiteral("ID"), dbLong);
            addField(t, QStringLiteral("Nom"), dbText, 10);
            addField(t, QStringLiteral("Ville"), dbText, 10);
            db.TableDefs().Append(t);
        }
        {
            TableDef t = db.CreateTableDef(QStringLiteral("Ma Table"));
            addField(t, QStringLiteral("Mon Champ"), dbText, 10);
            addField(t, QStringLiteral("Autre Champ"), dbText, 10);
            db.TableDefs().Append(t);
        }
        const char* rows[] = {
            "INSERT INTO Clients VALUES (1, 'Dupont', 'Paris', 100.5, #12/25/2000#, True)",
            "INSERT INTO Clients VALUES (2, 'dupont', 'Paris', 200, #01/01/2001#, False)",
            "INSERT INTO Clients VALUES (3, 'Durand', 'Lyon', 50.25, #12/25/2000 10:30:00#, True)",
            "INSERT INTO Clients VALUES (4, 'Martin', 'Paris', Null, Null, False)",
            "INSERT INTO Clients VALUES (5, 'DUPONT', 'Lyon', 1000, #03/15/1999#, True)",
            "INSERT INTO Clients VALUES (6, 'Éric', 'Nice', 0, #07/14/2010#, False)",
            "INSERT INTO Clients VALUES (7, Null, 'Paris', 10, #02/01/2001#, True)",
            "INSERT INTO Clients VALUES (8, 'O''Brien', Null, 99.99, #02/01/2001#, False)",
            "INSERT INTO Commandes VALUES (1, 1, 100)",
            "INSERT INTO Commandes VALUES (2, 1, 200)",
            "INSERT INTO Commandes VALUES (3, 3, 5.5)",
            "INSERT INTO Commandes VALUES (4, 99, 1)",
            "INSERT INTO Commandes VALUES (5, 5, 1000)",
            "INSERT INTO Fiches (Code, Libelle, Qte) VALUES ('A1', 'Un', 1)",
            "INSERT INTO Fiches (Code, Libelle, Qte) VALUES ('B2', 'Deux', 2)",
            "INSERT INTO tmp VALUES (1, 'a', 'x')",
            "INSERT INTO tmp VALUES (2, 'A', 'x')",
            "INSERT INTO tmp VALUES (3, 'a', 'y')",
            "INSERT INTO tmp VALUES (4, 'b', 'x')",
            "INSERT INTO tmp VALUES (5, Null, 'x')",
            "INSERT INTO tmp VALUES (6, Null, 'x')",
            "INSERT INTO [Ma Table] VALUES ('u', 'v')",
            "INSERT INTO [Ma Table] VALUES ('U', 'v')",
            "INSERT INTO [Ma Table] VALUES ('u', 'w')",
        };
        for (const char* sql : rows) db.Execute(QString::fromUtf8(sql));
    }
    void TearDown() override {
        if (db.IsOpen()) db.Close();
    }
};

}  // namespace enginetest
