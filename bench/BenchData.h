#pragma once
// Shared pieces of the benchmarks:
//   - generateClients(path, rows): a new database of ours holding a table Clients of `rows`
//     records (1,000,000 by default), written in one transaction through a prepared statement,
//     in the engine's stored forms, with its catalogue rows, primary key and record checks:
//       ID            Long, primary key PrimaryKey, 1 to rows
//       Nom           Text(50)  "Nom" & ID
//       Ville         Text(50)  one of 20 towns
//       CP            Text(5)   a postcode
//       Montant       Currency  0 to 9999.99 (stored × 10000)
//       DateCreation  Date      from 2000 on, with a time of day (days since 30/12/1899)
//       Actif         Boolean   -1 / 0
//   - Anchor: the same file opened through SQLite's C API in this process, with the texts' sort
//     order registered, so that SQLite's side of a figure is timed without any program start.
//   - seconds(work), median(samples): the elapsed seconds of a piece of work, and the median of
//     several runs (every figure the benchmarks print is a median).
//   - residentMiB(): the resident memory of the process.
//   - runShell(path, sql): runs the sqlite3 shell on a file (with the collation of our texts
//     loaded), reading all its output, and returns the elapsed seconds; shellStartup() is the time
//     of an empty run, which the benchmarks that use the shell subtract from its figures.
//   - attachAndCopy(source, target, columns): the in-process anchor of a copy into another file,
//     ATTACH of the target and CREATE TABLE TableTemp AS SELECT of the columns of Clients.

#include "engine/Collation.h"
#include "engine/Dao.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace bench {

template <class Work>
double seconds(Work&& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

inline double median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

// SQL text of a file path: between single quotes, inner quotes doubled.
inline QString sqlText(const QString& text) {
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Resident memory of the process, in MiB.
inline double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The line every benchmark prints about what its SQLite figures include.
inline void printAnchor() {
    std::printf("anchor: SQLite's C API in this process (sqlite %s), no program start in any figure; medians\n", sqlite3_libversion());
}

// A database file opened through SQLite's C API alone, read-write, with the JETGEN collation, in
// the threading mode the engine opens its files in (one thread per connection).
class Anchor {
public:
    explicit Anchor(const QString& path) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path.toStdString());
        engine::registerCollation(db_);
    }
    ~Anchor() { sqlite3_close(db_); }
    Anchor(const Anchor&) = delete;
    Anchor& operator=(const Anchor&) = delete;

    sqlite3* handle() const { return db_; }

    // Prepares and steps a statement to its end, `row` called at each row; returns the rows.
    template <class Row>
    qint64 each(const char* sql, Row&& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
        qint64 rows = 0;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            row(st);
            ++rows;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
        return rows;
    }
    qint64 run(const char* sql) {
        return each(sql, [](sqlite3_stmt*) {});
    }
    // The integer in the first column of the first row.
    qint64 integer(const char* sql) {
        qint64 value = 0;
        bool first = true;
        each(sql, [&](sqlite3_stmt* st) {
            if (first) value = sqlite3_column_int64(st, 0);
            first = false;
        });
        return value;
    }
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    }

private:
    sqlite3* db_ = nullptr;
};

inline void generateClients(const QString& path, qint64 rows = 1000000) {
    using namespace engine;
    {
        Database db = DBEngine::Workspaces(0).CreateDatabase(path, dbLangGeneral, dbVersion40);
        TableDef t = db.CreateTableDef(QStringLiteral("Clients"));
        const std::pair<const char*, int> fields[] = {{"ID", dbLong},       {"Nom", dbText},          {"Ville", dbText}, {"CP", dbText},
                                                      {"Montant", dbCurrency}, {"DateCreation", dbDate}, {"Actif", dbBoolean}};
        for (const auto& [name, type] : fields) {
            Field f = t.CreateField(QString::fromLatin1(name), type, type == dbText ? (QByteArray(name) == "CP" ? 5 : 50) : 0);
            t.Fields().Append(f);
        }
        Index pk = t.CreateIndex(QStringLiteral("PrimaryKey"));
        pk.setFields(QStringLiteral("+ID"));
        pk.setPrimary(true);
        pk.setUnique(true);
        t.Indexes().Append(pk);
        db.TableDefs().Append(t);
        db.Close();
    }
    Anchor anchor(path);
    sqlite3* db = anchor.handle();
    // Speed over safety for a file made from scratch; the file stays in the rollback-journal mode.
    anchor.exec("PRAGMA synchronous=OFF");
    anchor.exec("PRAGMA journal_mode=MEMORY");
    anchor.exec("BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Clients (ID, Nom, Ville, CP, Montant, DateCreation, Actif) VALUES (?,?,?,?,?,?,?)", -1, &insert, nullptr);
    static const char* towns[] = {"Paris",     "Lyon",   "Marseille", "Toulouse", "Nice",        "Nantes",   "Strasbourg",
                                  "Montpellier", "Bordeaux", "Lille",   "Rennes",   "Reims",       "Le Havre", "Saint-Étienne",
                                  "Toulon",    "Grenoble", "Dijon",    "Angers",   "Nîmes",       "Villeurbanne"};
    quint64 seed = 42;
    char nom[32], cp[8];
    for (qint64 id = 1; id <= rows; ++id) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const quint64 r = seed >> 16;
        const int nomLength = std::snprintf(nom, sizeof nom, "Nom%lld", static_cast<long long>(id));
        std::snprintf(cp, sizeof cp, "%05u", unsigned(1000 + r % 94000));
        sqlite3_bind_int64(insert, 1, id);
        sqlite3_bind_text(insert, 2, nom, nomLength, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, towns[r % 20], -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, cp, 5, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 5, qint64(r % 1000000) * 100);           // 0 to 9999.99, × 10000
        sqlite3_bind_double(insert, 6, 36526.0 + double(r % 9000) + double(r % 86400) / 86400.0);
        sqlite3_bind_int64(insert, 7, (r % 3) ? -1 : 0);
        if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    anchor.exec("COMMIT");
}

// ATTACH of `target` (a database of ours) and CREATE TABLE TableTemp AS SELECT `columns` of
// Clients through SQLite's C API; returns their seconds (the file's opening and the count of the
// rows copied, put in `copied`, are not timed).
inline double attachAndCopy(const QString& source, const QString& target, const char* columns, qint64* copied) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the source");
    engine::registerCollation(db);
    auto run = [&](const QString& sql) {
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    };
    const double elapsed = seconds([&] {
        run(QStringLiteral("ATTACH ") + sqlText(target) + QStringLiteral(" AS t"));
        run(QStringLiteral("CREATE TABLE t.TableTemp AS SELECT ") + QLatin1String(columns) + QStringLiteral(" FROM main.Clients"));
    });
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM t.TableTemp", -1, &count, nullptr);
    if (sqlite3_step(count) == SQLITE_ROW) *copied = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    run(QStringLiteral("DETACH t"));
    sqlite3_close(db);
    return elapsed;
}

// Runs the sqlite3 shell on a file with one SQL text; returns the elapsed seconds, shell start
// included. Throws when the shell fails.
// `options` come before the file (e.g. "-csv").
inline double runShell(const QString& path, const QString& sql, QString* output = nullptr, const QStringList& options = {}) {
    QProcess shell;
    QStringList args = options;
    args << QStringLiteral("-cmd") << QStringLiteral(".load %1 sqlite3_jetgen_init").arg(QStringLiteral(ORV_JETGEN_EXTENSION)) << path << sql;
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), args);
    if (!shell.waitForFinished(-1) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        throw std::runtime_error(("sqlite3 failed: " + shell.readAllStandardError()).toStdString());
    const double elapsed = timer.nsecsElapsed() / 1e9;
    if (output) *output = QString::fromUtf8(shell.readAllStandardOutput());
    return elapsed;
}

// The time the shell takes to start, load the collation and open a file, doing nothing else.
inline double shellStartup(const QString& path) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) best = std::min(best, runShell(path, QStringLiteral("SELECT 1")));
    return best;
}

}  // namespace bench
