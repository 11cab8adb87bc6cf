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
// "readonly" opens shared and read-only. "as <uid>" before a command runs it as that user (from
// the superuser). It prints "error <number>" and exits with 2 when the open fails, 0 otherwise.
#include "engine/Dao.h"
#include "engine/DaoImpl.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <string>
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
