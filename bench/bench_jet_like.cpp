// A Like 'Nom12*' filter over a million rows through the translator and its functions, against
// the same WHERE with SQLite's own LIKE 'Nom12%' in the sqlite3 shell on the same file, in the
// same run. Prints both times and their ratio (target: at most 1.5).
//
//   bench_jet_like [rows]        (default 1,000,000; the table is generated in a temporary folder)

#include "engine/Collation.h"
#include "engine/Dao.h"
#include "engine/Storage.h"
#include "engine/jet/Functions.h"
#include "engine/jet/Schema.h"
#include "engine/jet/Translator.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using namespace engine;

class BenchSchema : public jet::Schema {
public:
    std::optional<jet::SchemaTable> table(const QString& name) const override {
        if (name.compare(QLatin1String("Clients"), Qt::CaseInsensitive) != 0) return std::nullopt;
        return jet::SchemaTable{QStringLiteral("Clients"), QStringLiteral("main"), {}, {
            {QStringLiteral("ID"), dbLong, 0, true, {}},
            {QStringLiteral("Nom"), dbText, 50, false, {}},
            {QStringLiteral("Ville"), dbText, 50, false, {}},
            {QStringLiteral("CP"), dbText, 5, false, {}},
            {QStringLiteral("Montant"), dbCurrency, 0, false, {}},
            {QStringLiteral("DateCreation"), dbDate, 0, false, {}},
            {QStringLiteral("Actif"), dbBoolean, 0, false, {}},
        }};
    }
};

// The million-row table in the stored form: currency × 10000, dates as day numbers, -1/0.
void generate(const QString& path, int rows) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    registerCollation(db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                 "CREATE TABLE Clients (ID INTEGER PRIMARY KEY, Nom TEXT COLLATE JETGEN, Ville TEXT COLLATE JETGEN, "
                 "CP TEXT COLLATE JETGEN, Montant INTEGER, DateCreation REAL, Actif INTEGER); BEGIN",
                 nullptr, nullptr, nullptr);
    static const char* const villes[] = {"Paris", "Lyon", "Marseille", "Toulouse", "Nice", "Nantes", "Strasbourg", "Lille"};
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Clients VALUES (?,?,?,?,?,?,?)", -1, &st, nullptr);
    const double base = storage::dateToDays(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    for (int n = 1; n <= rows; ++n) {
        const QByteArray nom = "Nom" + QByteArray::number(n);
        const QByteArray cp = QByteArray::number(10000 + (n * 7) % 90000);
        sqlite3_bind_int(st, 1, n);
        sqlite3_bind_text(st, 2, nom.constData(), int(nom.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, villes[n % 8], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, cp.constData(), int(cp.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 5, qint64(n % 100000) * 125);
        sqlite3_bind_double(st, 6, base + n % 9000 + (n % 24) / 24.0);
        sqlite3_bind_int(st, 7, n % 3 ? -1 : 0);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Best of three runs of `run`, in milliseconds.
template <class F>
double best(F run) {
    double bestMs = 1e300;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        bestMs = std::min(bestMs, t.nsecsElapsed() / 1e6);
    }
    return bestMs;
}

// Translates a Jet statement and steps through it, reading every column.
qint64 runJet(sqlite3* db, const QString& jetSql, const jet::Schema& schema) {
    const jet::Translation t = jet::translate(jetSql, schema);
    const QByteArray sql = t.sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    qint64 rows = 0, sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(st); ++c) sum += sqlite3_column_bytes(st, c);
    }
    sqlite3_finalize(st);
    return sum > 0 ? rows : rows;
}

double runShell(const QString& shell, const QString& path, const QString& sql, QByteArray* out) {
    return best([&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        if (out) p.setStandardOutputFile(QString());
        p.start(shell, {QStringLiteral("-batch"), path, sql});
        p.waitForFinished(-1);
        if (out) *out = p.readAllStandardOutput().trimmed();
    });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench_like.db"));
    QElapsedTimer gen;
    gen.start();
    generate(path, rows);
    std::printf("table Clients: %d rows generated in %.0f ms\n", rows, gen.elapsed() * 1.0);

    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    registerCollation(db);
    jet::registerFunctions(db);
    BenchSchema schema;

    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    struct Figure {
        const char* what;
        QString jet;
        QString native;
    };
    const Figure figures[] = {
        {"count, Like 'Nom12*'", QStringLiteral("SELECT Count(*) FROM Clients WHERE Nom Like 'Nom12*'"),
         QStringLiteral("SELECT count(*) FROM Clients WHERE Nom LIKE 'Nom12%';")},
        {"rows,  Like 'Nom12*'", QStringLiteral("SELECT * FROM Clients WHERE Nom Like 'Nom12*'"),
         QStringLiteral("SELECT * FROM Clients WHERE Nom LIKE 'Nom12%';")},
        {"count, Like '*12?5'", QStringLiteral("SELECT Count(*) FROM Clients WHERE Nom Like '*12?5'"),
         QStringLiteral("SELECT count(*) FROM Clients WHERE Nom LIKE '%12_5';")},
    };
    for (const auto& f : figures) {
        qint64 matched = 0;
        const double jetMs = best([&] { matched = runJet(db, f.jet, schema); });
        std::printf("%-22s  translated: %8.1f ms (%lld rows)", f.what, jetMs, static_cast<long long>(matched));
        if (shell.isEmpty()) {
            std::printf("   sqlite3 shell not found: no ratio\n");
            continue;
        }
        const double shellMs = runShell(shell, path, f.native, nullptr);
        std::printf("   sqlite3 shell: %8.1f ms   ratio %.2f (target <= 1.5)\n", shellMs, jetMs / shellMs);
    }
    sqlite3_close(db);
    return 0;
}
