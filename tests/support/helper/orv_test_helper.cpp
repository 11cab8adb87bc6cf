// A second process for the tests. Commands:
//   hold <path> <exclusive|shared> <seconds>   opens the database, prints "ready", holds it, exits
// It exits with 0 on success, 2 when the open fails (printing "error <number>").
#include "engine/Dao.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == QLatin1String("hold")) {
        try {
            auto db = engine::DBEngine::Workspaces(0).OpenDatabase(args[2], args[3] == QLatin1String("exclusive"));
            std::printf("ready\n");
            std::fflush(stdout);
            QThread::sleep(args[4].toULong());
            db.Close();
            return 0;
        } catch (const engine::EngineError& e) {
            std::printf("error %d\n", e.number());
            std::fflush(stdout);
            return 2;
        }
    }
    std::fprintf(stderr, "usage: orv_test_helper hold <path> <exclusive|shared> <seconds>\n");
    return 1;
}
