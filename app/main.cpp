#include "shell/Main.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvaneDB"));
    orv::Main();
    return app.exec();
}
