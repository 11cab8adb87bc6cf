// A second process for the tests. Commands:
//   hold <path> <exclusive|shared> <seconds> [<sql>]
//                                               opens the database (and a record set on the SQL
//                                               or table given), prints "ready", holds it for
//                                               that many seconds (or, with "stdin", until its
//                                               standard input ends or gives a line), closes it
//   open <path> <exclusive|shared>              tries to open the database and closes it at once
//   compact-killed <source> <destination>       compacts, and stops (exit 3) once the copy is
//                                               written, before it is checked and named
//   crash <path> <table>                        opens the database, deletes every record of the
//                                               table and adds many more in one transaction, then
//                                               stops in the middle of it without closing
//   removelock <path>                           removes the database's lock file when nobody holds
//                                               it: prints "removed" (exit 0) or "kept" (exit 4)
//   increment <path> <table> <field> <times>    opens the database shared and a record set on the
//                                               table, then that many times adds 1 to the field of
//                                               its first record through Edit and Update; prints
//                                               "done <updates> <3197 refusals> <lock waits given
//                                               up (3218, 3262)> <other errors>"
//   export-killed <source> <table> <select> <target>
//                                               copies the SELECT on the source into a new table
//                                               of the target file (SELECT ... INTO ... IN), and
//                                               stops (exit 3) once the records are copied, before
//                                               they are committed
//   move <path> <table> <field> <stdin>         opens the database shared and, until its standard
//                                               input gives a line, moves 1 to 9 of the field from
//                                               one record to another (ID 1 to 2 x the count), each
//                                               move one transaction, so that the field's total
//                                               never changes; prints "ready" once started and
//                                               "done <moves> <refused>" at the end
// "readonly" opens shared and read-only. "as <uid>" before a command runs it as that user (from
// the superuser). It prints "error <number>" and exits with 2 when the open fails, 0 otherwise.
#include "engine/Dao.h"
#include "engine/DaoImpl.h"
#include "engine/Dialect.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <grp.h>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("as")) {
        // Runs the command as another user (the caller is the superuser).
        const uid_t uid = args[2].toUInt();
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) {
            std::printf("error setuid\n");
            return 1;
        }
        args.remove(1, 2);
    }
    if (args.size() >= 3 && args[1] == QLatin1String("removelock")) {
        const bool removed = engine::DBEngine::RemoveLockFile(args[2]);
        std::printf(removed ? "removed\n" : "kept\n");
        return removed ? 0 : 4;
    }
    if (args.size() >= 6 && args[1] == QLatin1String("increment")) {
        int updates = 0, conflicts = 0, locked = 0, others = 0;
        try {
            auto db = engine::DBEngine::Workspaces(0).OpenDatabase(args[2], false);
            engine::Recordset rs = db.OpenRecordset(args[3]);
            engine::Field field = rs.Fields().Item(args[4]);
            const int times = args[5].toInt();
            for (int i = 0; i < times; ++i) {
                try {
                    rs.MoveFirst();
                    rs.Edit();
                    field.setValue(field.Value().toLongLong() + 1);
                    rs.Update();
                    ++updates;
                } catch (const engine::EngineError& e) {
                    if (rs.EditMode() != engine::dbEditNone) rs.CancelUpdate();
                    const bool lockedOut = e.number() == 3218 || e.number() == 3262;
                    ++(e.number() == 3197 ? conflicts : lockedOut ? locked : others);
                    if (e.number() != 3197) std::fprintf(stderr, "error %d %s\n", e.number(), qPrintable(e.description()));
                }
            }
            db.Close();
        } catch (const engine::EngineError& e) {
            std::printf("error %d\n", e.number());
            return 2;
        }
        std::printf("done %d %d %d %d\n", updates, conflicts, locked, others);
        return 0;
    }
    const bool hold = args.size() >= 5 && args[1] == QLatin1String("hold");
    const bool open = args.size() >= 4 && args[1] == QLatin1String("open");
    if (args.size() >= 4 && args[1] == QLatin1String("crash")) {
        auto db = engine::DBEngine::Workspaces(0).OpenDatabase(args[2], true);
        auto& c = db.impl()->conn();
        const QString table = engine::detail::quoteName(args[3]);
        c.exec(QStringLiteral("BEGIN"));
        c.exec(QStringLiteral("DELETE FROM %1").arg(table));
        // Enough to overflow the page cache, so that changed pages reach the file.
        c.exec(QStringLiteral("CREATE TABLE Remplissage AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                              "SELECT i, printf('%.200c', 'x') AS t FROM n"));
        std::printf("crashing\n");
        std::fflush(stdout);
        ::_exit(3);
    }
    if (args.size() >= 4 && args[1] == QLatin1String("compact-killed")) {
        engine::detail::setCompactFault([] { ::_exit(3); });
        engine::DBEngine::CompactDatabase(args[2], args[3], {}, engine::dbDecrypt);
        return 0;
    }
    if (args.size() >= 6 && args[1] == QLatin1String("export-killed")) {
        engine::detail::setSelectIntoFault([] { ::_exit(3); });
        auto db = engine::DBEngine::Workspaces(0).OpenDatabase(args[2], false);
        db.Execute(engine::dialect::selectInto(args[4], args[3], args[5]));
        return 0;
    }
    if (args.size() >= 5 && args[1] == QLatin1String("move")) {
        int moves = 0, refused = 0;
        try {
            auto db = engine::DBEngine::Workspaces(0).OpenDatabase(args[2], false);
            const QString table = QLatin1Char('[') + args[3] + QLatin1Char(']');
            const QString field = QLatin1Char('[') + args[4] + QLatin1Char(']');
            const qint64 count = db.OpenRecordset(QStringLiteral("SELECT Count(*) FROM ") + table).Fields().Item(0).Value().toLongLong();
            std::atomic<bool> stop{false};
            std::thread reader([&stop] {
                std::string line;
                std::getline(std::cin, line);
                stop = true;
            });
            std::printf("ready\n");
            std::fflush(stdout);
            quint32 seed = 12345;
            auto next = [&seed](qint64 n) {
                seed = seed * 1103515245u + 12345u;
                return qint64((seed >> 8) % quint32(n));
            };
            while (!stop) {
                // One record of the first half gives to one of the second: they lie on different
                // pages of a set that reads them in order.
                const qint64 from = 1 + next(count / 2), to = count / 2 + 1 + next(count - count / 2), amount = 1 + next(9);
                try {
                    db.Execute(QStringLiteral("UPDATE %1 SET %2 = %2 + IIf(ID = %3, -%5, %5) WHERE ID IN (%3, %4)")
                                   .arg(table, field, QString::number(from), QString::number(to), QString::number(amount)));
                    ++moves;
                } catch (const engine::EngineError&) {
                    ++refused;
                }
            }
            reader.join();
            db.Close();
        } catch (const engine::EngineError& e) {
            std::printf("error %d\n", e.number());
            return 2;
        }
        std::printf("done %d %d\n", moves, refused);
        return 0;
    }
    if (!hold && !open) {
        std::fprintf(stderr, "usage: orv_test_helper hold <path> <exclusive|shared> <seconds|stdin>\n"
                             "       orv_test_helper open <path> <exclusive|shared>\n");
        return 1;
    }
    try {
        auto db = engine::DBEngine::Workspaces(0).OpenDatabase(args[2], args[3] == QLatin1String("exclusive"),
                                                                  args[3] == QLatin1String("readonly"));
        engine::Recordset rs;
        if (hold && args.size() >= 6) rs = db.OpenRecordset(args[5]);
        std::printf("ready\n");
        std::fflush(stdout);
        if (hold) {
            if (args[4] == QLatin1String("stdin")) {
                std::string line;
                std::getline(std::cin, line);
            } else {
                QThread::sleep(args[4].toULong());
            }
        }
        db.Close();
        std::printf("closed\n");
        std::fflush(stdout);
        return 0;
    } catch (const engine::EngineError& e) {
        std::printf("error %d\n", e.number());
        std::fflush(stdout);
        return 2;
    }
}
