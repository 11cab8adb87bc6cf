// The catalogue at scale: a database of 5,000 tables of 10 fields each, opened through the engine
// and through SQLite's C API in this process; then one table of the same kind added through the
// engine (TableDefs.Append) and created through the C API (CREATE TABLE of the same statement).
//
// The anchor file is a copy of the engine's file without the engine's record checks (no trigger
// at all), opened by sqlite3_open_v2 and a first statement, which reads the whole schema. Medians
// of several runs; the files live in a temporary folder.
#include "engine/Catalogue.h"
#include "engine/Collation.h"
#include "engine/Connection.h"
#include "engine/Dao.h"
#include "engine/Ddl.h"

#include "BenchData.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace engine;

namespace {

constexpr int kTables = 5000;
constexpr int kRuns = 7;

using bench::median;

// The ten fields of every generated table: a counter key, required and optional texts, numbers,
// a date, a flag, a memo.
detail::TableData tableDefinition(const QString& name) {
    detail::TableData t;
    t.name = name;
    const struct {
        const char* name;
        int type;
        int size;
        bool required;
    } fields[] = {{"ID", dbLong, 0, true},          {"Nom", dbText, 50, true},     {"Ville", dbText, 40, false}, {"CP", dbText, 5, false},
                  {"Montant", dbCurrency, 0, false}, {"Le", dbDate, 0, false},     {"Actif", dbBoolean, 0, false},
                  {"Quantite", dbInteger, 0, false}, {"Taux", dbDouble, 0, false}, {"Notes", dbMemo, 0, false}};
    int ordinal = 0;
    for (const auto& f : fields) {
        detail::FieldData d;
        d.name = QString::fromLatin1(f.name);
        d.type = f.type;
        d.size = f.size;
        d.required = f.required;
        detail::normaliseField(d);
        d.ordinal = ordinal++;
        t.fields.push_back(d);
    }
    detail::IndexData pk;
    pk.name = QStringLiteral("PrimaryKey");
    pk.fields = QStringLiteral("+ID");
    pk.primary = pk.unique = true;
    t.indexes.push_back(pk);
    return t;
}

// The database of `kTables` tables, written as the engine writes a table it appends, in one
// transaction.
void generate(const QString& path) {
    DBEngine::Workspaces(0).CreateDatabase(path, dbLangGeneral, dbVersion40).Close();
    auto c = detail::Connection::open(path, {true, false});
    c->exec(QStringLiteral("PRAGMA synchronous=OFF"));
    detail::Transaction work(*c);
    detail::Catalogue catalogue(*c);
    for (int n = 1; n <= kTables; ++n) {
        detail::TableData t = tableDefinition(QStringLiteral("Table%1").arg(n));
        catalogue.insertTable(t);
        c->exec(detail::createTableSql(t, t.name));
        for (auto& i : t.indexes) {
            i.sqliteName = detail::sqliteIndexName(i.id);
            catalogue.updateIndex(i);
            c->exec(detail::createIndexSql(t.name, i, detail::parseIndexFields(i.fields)));
        }
    }
    work.commit();
}

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) throw std::runtime_error(db ? sqlite3_errmsg(db) : "sqlite3");
}

void execC(sqlite3* db, const QString& sql) { check(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), db); }

// The C API's open: the handle, then a first statement that reads the schema.
double openC(const QString& path) {
    return bench::seconds([&] {
        sqlite3* db = nullptr;
        check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
        registerCollation(db);
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &s, nullptr), db);
        check(sqlite3_step(s), db);
        sqlite3_finalize(s);
        sqlite3_close(db);
    });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tables.mdb"));
    const QString anchor = dir.filePath(QStringLiteral("Ancre.mdb"));
    std::printf("bench_catalogue: %d tables x 10 fields (anchor: SQLite C API in this process, same tables without the "
                "engine's checks)\n",
                kTables);
    const double made = bench::seconds([&] { generate(file); });
    std::printf("  generated in %.1f s, %lld KB\n", made, static_cast<long long>(QFile(file).size() / 1024));
    QFile::copy(file, anchor);
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(anchor).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        registerCollation(db);
        QStringList drops;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'trigger'", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) drops << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        execC(db, QStringLiteral("BEGIN"));
        for (const QString& t : drops) execC(db, QStringLiteral("DROP TRIGGER ") + detail::quoteName(t));
        execC(db, QStringLiteral("COMMIT"));
        execC(db, QStringLiteral("VACUUM"));
        sqlite3_close(db);
        std::printf("  engine's checks in the file: %lld triggers\n", static_cast<long long>(drops.size()));
    }

    // Opening.
    std::vector<double> ours, theirs;
    for (int run = 0; run < kRuns; ++run) {
        theirs.push_back(openC(anchor));
        ours.push_back(bench::seconds([&] { DBEngine::Workspaces(0).OpenDatabase(file, false).Close(); }));
    }
    const double openOurs = median(ours), openTheirs = median(theirs);
    std::printf("  open:      engine %8.2f ms   C API %8.2f ms   ratio %.2f (target <= 2)\n", openOurs * 1e3, openTheirs * 1e3,
                openOurs / openTheirs);

    // Adding one table.
    ours.clear();
    theirs.clear();
    {
        Database db = DBEngine::Workspaces(0).OpenDatabase(file, false);
        sqlite3* c = nullptr;
        sqlite3_open_v2(QFile::encodeName(anchor).constData(), &c, SQLITE_OPEN_READWRITE, nullptr);
        registerCollation(c);
        for (int run = 0; run < kRuns; ++run) {
            const QString name = QStringLiteral("Ajout%1").arg(run);
            TableDef t = db.CreateTableDef(name);
            for (const auto& f : tableDefinition(name).fields) {
                Field field = t.CreateField(f.name, f.type, f.size);
                field.setRequired(f.required);
                t.Fields().Append(field);
            }
            Index pk = t.CreateIndex(QStringLiteral("PrimaryKey"));
            pk.setFields(QStringLiteral("+ID"));
            pk.setPrimary(true);
            pk.setUnique(true);
            t.Indexes().Append(pk);
            ours.push_back(bench::seconds([&] { db.TableDefs().Append(t); }));
            const QString sql = detail::createTableSql(tableDefinition(name), name);
            theirs.push_back(bench::seconds([&] { execC(c, sql); }));
        }
        sqlite3_close(c);
        db.Close();
    }
    const double addOurs = median(ours), addTheirs = median(theirs);
    std::printf("  add table: engine %8.2f ms   C API %8.2f ms   ratio %.2f (target <= 3)\n", addOurs * 1e3, addTheirs * 1e3,
                addOurs / addTheirs);
    return 0;
}
