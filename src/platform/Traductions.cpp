#include "platform/Traductions.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orv {

namespace {

// The categories of the environment that Qt reads for its system locale.
const char* const kCategories[] = {"LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_MESSAGES", "LC_MEASUREMENT", "LC_COLLATE"};

const QByteArray kFrancais = QByteArrayLiteral("fr_FR.UTF-8");

// A locale name that gives no regional settings: none, or the portable C/POSIX locale in any
// of its spellings (C.UTF-8, C.utf8, POSIX@...).
bool SansReglage(const QByteArray& nom) {
    for (const char* c : {"C", "POSIX"}) {
        const QByteArray base(c);
        if (nom == base || nom.startsWith(base + '.') || nom.startsWith(base + '@')) return true;
    }
    return nom.isEmpty();
}

}  // namespace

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

std::vector<std::pair<QByteArray, QByteArray>> EnvironnementRegional(const std::function<QByteArray(const char*)>& variable) {
    const QByteArray tout = variable("LC_ALL");
    const QByteArray langue = variable("LANG");
    std::vector<std::pair<QByteArray, QByteArray>> out;
    // Each category is given on its own: LC_ALL would win over them.
    out.emplace_back(QByteArrayLiteral("LC_ALL"), QByteArray());
    bool francais = false;
    for (const char* categorie : kCategories) {
        // The precedence of the C library: LC_ALL, then the category, then LANG.
        QByteArray effectif = tout;
        if (effectif.isEmpty()) effectif = variable(categorie);
        if (effectif.isEmpty()) effectif = langue;
        if (SansReglage(effectif)) {
            effectif = kFrancais;
            francais = true;
        }
        out.emplace_back(QByteArray(categorie), effectif);
    }
    if (!francais) out.clear();
    return out;
}

void ReglagesRegionauxPreparer() {
    const auto regional = EnvironnementRegional([](const char* nom) { return qgetenv(nom); });
    if (regional.empty()) return;
    struct Avant {
        QByteArray nom, valeur;
        bool present;
    };
    std::vector<Avant> avant;
    for (const auto& [nom, valeur] : regional) {
        avant.push_back({nom, qgetenv(nom.constData()), qEnvironmentVariableIsSet(nom.constData())});
        if (valeur.isEmpty()) qunsetenv(nom.constData());
        else qputenv(nom.constData(), valeur);
    }
    // Qt reads the system's regional settings once, at their first use: now.
    (void)QLocale::system().name();
    for (const Avant& a : avant) {
        if (a.present) qputenv(a.nom.constData(), a.valeur);
        else qunsetenv(a.nom.constData());
    }
}

}  // namespace orv
