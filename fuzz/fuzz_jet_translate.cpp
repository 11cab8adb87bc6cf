// Translates random text against the fixture's schema. The engine's errors are expected; any
// other exception is a finding. With ORV_FUZZ_PREPARE=1 every translation is also prepared on the
// fixture (a failure to prepare, or text after the one statement, is a finding) and run inside a
// transaction that is rolled back (an SQLite error that is not one of the engine's is a finding).
//
//   make fuzz
//   cp -r fuzz/corpus /tmp/jet-corpus        (libFuzzer adds its finds to the corpus folder)
//   ORV_FUZZ_PREPARE=1 build-fuzz/fuzz/fuzz_jet_translate -dict=fuzz/jet.dict -max_total_time=600 -fork=4 /tmp/jet-corpus
//
// An input starting with "F\n" is "F\n<filter>\n<sort>": a record set's filter and sort on top
// of a fixed SELECT. One starting with "I\n" is "I\n<select>": the SELECT made a SELECT ... INTO
// by engine::dialect::selectInto, which must then translate as a copy into the table and file
// given, with the SELECT's columns (a finding otherwise).

#include "JetFixture.h"
#include "engine/Dialect.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

int steps = 0;

int progress(void*) { return ++steps > 2000 ? 1 : 0; }

[[noreturn]] void finding(const char* what, const QString& sql, const char* detail) {
    std::fprintf(stderr, "FINDING: %s\n  sql: %s\n  detail: %s\n", what, sql.toUtf8().constData(), detail);
    std::abort();
}

void check(const jettest::Fixture& f, const jet::Translation& t) {
    const QByteArray text = t.sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(f.db, text.constData(), int(text.size()), &st, &tail) != SQLITE_OK)
        finding("prepare failed", t.sql, sqlite3_errmsg(f.db));
    for (; tail && *tail; ++tail)
        if (*tail != ' ' && *tail != '\n' && *tail != '\t') finding("text after the statement", t.sql, tail);
    if (!st) finding("no statement", t.sql, "");
    sqlite3_exec(f.db, "SAVEPOINT fuzz", nullptr, nullptr, nullptr);
    steps = 0;
    sqlite3_progress_handler(f.db, 100, progress, nullptr);
    int rc;
    int rows = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW && ++rows < 50) {
    }
    const std::string msg = sqlite3_errmsg(f.db);
    const int code = sqlite3_errcode(f.db) & 0xFF;
    sqlite3_finalize(st);
    sqlite3_progress_handler(f.db, 0, nullptr, nullptr);
    sqlite3_exec(f.db, "ROLLBACK TO fuzz; RELEASE fuzz", nullptr, nullptr, nullptr);
    // The engine's errors from the functions, and the constraints of the tables, are expected.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && rc != SQLITE_INTERRUPT && code != SQLITE_CONSTRAINT && code != SQLITE_MISMATCH &&
        !jet::errorFromSqliteMessage(msg.c_str()) &&
        msg != "interrupted" && msg.find("too big") == std::string::npos)
        finding("run failed", t.sql, msg.c_str());
    for (const char* extra : {"keys", "rows"}) {
        const QString s = extra[0] == 'k' ? t.keysSql : t.rowsSql(3);
        if (s.isEmpty()) continue;
        const QByteArray b = s.toUtf8();
        sqlite3_stmt* k = nullptr;
        if (sqlite3_prepare_v2(f.db, b.constData(), int(b.size()), &k, nullptr) != SQLITE_OK) finding("keys/rows form", s, sqlite3_errmsg(f.db));
        sqlite3_finalize(k);
    }
}

void checkSelectInto(const jettest::Fixture& f, const QString& select) {
    const QString table = QStringLiteral("T]x"), path = QStringLiteral("/p'q.mdb");
    std::optional<jet::Translation> plain;
    try {
        plain = jet::translate(select, f.schema);
    } catch (const engine::EngineError&) {
    }
    QString statement;
    try {
        statement = engine::dialect::selectInto(select, table, path);
    } catch (const engine::EngineError&) {
        return;
    }
    try {
        const jet::Translation t = jet::translate(statement, f.schema);
        if (t.kind != jet::Kind::SelectInto || t.intoTable != table || t.intoPath != path) finding("INTO misplaced", statement, "");
        if (plain && plain->columns.size() != t.columns.size()) finding("INTO changed the columns", statement, "");
    } catch (const engine::EngineError& e) {
        if (plain) finding("INTO made a SELECT fail", statement, e.description().toUtf8().constData());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static jettest::Fixture* fixture = new jettest::Fixture;
    static const bool prepare = std::getenv("ORV_FUZZ_PREPARE") && std::getenv("ORV_FUZZ_PREPARE")[0] == '1';
    if (size > 4096) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        jet::Translation t;
        if (text.startsWith(QLatin1String("I\n"))) {
            checkSelectInto(*fixture, text.mid(2));
            return 0;
        }
        if (text.startsWith(QLatin1String("F\n"))) {
            const QStringList parts = text.mid(2).split(QLatin1Char('\n'));
            t = jet::translateFiltered(QStringLiteral("SELECT [ID], [Nom], [Ville], [Montant], [DateCreation], Code * 2 AS Dbl FROM Clients ORDER BY [ID]"),
                                       parts.value(0), parts.value(1), fixture->schema);
        } else {
            t = jet::translate(text, fixture->schema);
        }
        if (prepare) check(*fixture, t);
    } catch (const engine::EngineError&) {
    } catch (const std::exception& e) {
        finding("unexpected exception", text, e.what());
    }
    return 0;
}
