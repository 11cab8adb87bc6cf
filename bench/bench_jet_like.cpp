// A Like 'Nom12*' filter over a million rows through the translator and its functions, against
// the same WHERE with SQLite's own LIKE 'Nom12%' through the C API on the same file, in the same
// process (medians of five runs each, in turns). Prints both times and their ratio (target: at
// most 1.5). The record sets' own figures are in bench_recordset.
//
//   bench_jet_like [rows]        (default 1,000,000; the table is generated in a temporary folder)

#include "BenchData.h"

#include "engine/jet/Functions.h"
#include "engine/jet/Schema.h"
#include "engine/jet/Translator.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <vector>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using namespace engine;

// The table of bench::generateClients as the translator sees it.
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench_like.db"));
    const double generated = bench::seconds([&] { bench::generateClients(path, rows); });
    std::printf("table Clients: %d rows generated in %.0f ms\n", rows, generated * 1000);

    bench::Anchor translated(path), native(path);
    sqlite3* db = translated.handle();
    jet::registerFunctions(db);
    BenchSchema schema;
    bench::printAnchor();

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
        qint64 matched = 0, nativeRows = 0;
        std::vector<double> jet, sqlite;
        const QByteArray nativeSql = f.native.toUtf8();
        for (int run = 0; run < 5; ++run) {
            jet.push_back(bench::seconds([&] { matched = runJet(db, f.jet, schema); }));
            sqlite.push_back(bench::seconds([&] {
                nativeRows = native.each(nativeSql.constData(), [](sqlite3_stmt* st) {
                    for (int c = 0; c < sqlite3_column_count(st); ++c) sqlite3_column_bytes(st, c);
                });
            }));
        }
        const double jetMs = bench::median(jet) * 1000, nativeMs = bench::median(sqlite) * 1000;
        std::printf("%-22s  translated: %8.2f ms (%lld rows)   C API LIKE: %8.2f ms (%lld rows)   ratio %.2f (target <= 1.5)%s\n", f.what, jetMs,
                    static_cast<long long>(matched), nativeMs, static_cast<long long>(nativeRows), jetMs / nativeMs,
                    jetMs / nativeMs <= 1.5 ? "" : "  ** over **");
    }
    return 0;
}
