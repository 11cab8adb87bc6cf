// A second process for the tests. Commands:
//   hold <path> <exclusive|shared> <seconds>   opens the database, prints "ready", holds it for
//                                               that many seconds (or, with "stdin", until its
//                                               standard input ends or gives a line), closes it
//   open <path> <exclusive|shared>              tries to open the database and closes it at once
// It prints "error <number>" and exits with 2 when the open fails, 0 otherwise.
#include "engine/Dao.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool hold = args.size() >= 5 && args[1] == QLatin1String("hold");
    const bool open = args.size() >= 4 && args[1] == QLatin1String("open");
    if (!hold && !open) {
        std::fprintf(stderr, "usage: orv_test_helper hold <path> <exclusive|shared> <seconds|stdin>\n"
                             "       orv_test_helper open <path> <exclusive|shared>\n");
        return 1;
    }
    try {
        auto db = engine::DBEngine::Workspaces(0).OpenDatabase(args[2], args[3] == QLatin1String("exclusive"));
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
