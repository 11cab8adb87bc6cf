#include "platform/Traductions.h"
#include "shell/Main.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Numbers and dates as the system's regional settings write them, the French ones where the
    // system has none; taken before anything reads them.
    orv::ReglagesRegionauxPreparer();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvaneDB"));
    orv::Main();
    return app.exec();
}
