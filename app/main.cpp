#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvaneDB"));
    QLabel window(QStringLiteral("Utilitaire de bases de données"));
    window.setWindowTitle(QStringLiteral("OrvaneDB"));
    window.resize(640, 400);
    window.show();
    return app.exec();
}
