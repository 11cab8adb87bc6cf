#include "platform/Traductions.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orv {

bool TraductionsQtCharger() {
    static QTranslator* installe = nullptr;
    if (installe) return true;
    if (!QCoreApplication::instance()) return false;
    auto* traducteur = new QTranslator(QCoreApplication::instance());
    // French whatever the locale: the catalogue is chosen by name, not by the user's settings.
    if (!traducteur->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traducteur;
        return false;
    }
    QCoreApplication::installTranslator(traducteur);
    installe = traducteur;
    return true;
}

}  // namespace orv
