#include "platform/Registre.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace orv {

namespace {

std::unique_ptr<Registre>& courant() {
    static std::unique_ptr<Registre> store = std::make_unique<RegistreFichier>();
    return store;
}

// A key's path with its names separated by one "\": separators doubled or at either end do not
// count.
QString Chemin(const QString& texte) { return texte.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\')); }

// A key's full name as the file writes it: the root's name, then the path.
QString NomComplet(RacineRegistre racine, const QString& chemin) {
    const QString c = Chemin(chemin);
    return c.isEmpty() ? NomRacine(racine) : NomRacine(racine) + QLatin1Char('\\') + c;
}

struct Entree {
    std::uint32_t type;
    QByteArray octets;
};

// A value as the file writes it: "dword:" and eight hexadecimal digits for a number, a text
// otherwise (between double quotes to keep blanks at its ends).
Entree Decoder(const QString& brut) {
    const QString texte = brut.trimmed();
    if (texte.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive) && texte.size() == 14) {
        bool ok = false;
        const std::uint32_t n = texte.mid(6).toUInt(&ok, 16);
        if (ok) {
            QByteArray octets(4, '\0');
            for (int i = 0; i < 4; ++i) octets[i] = char((n >> (8 * i)) & 0xFF);
            return {kRegNombre, octets};
        }
    }
    QString valeur = texte;
    if (valeur.size() >= 2 && valeur.startsWith(QLatin1Char('"')) && valeur.endsWith(QLatin1Char('"'))) valeur = valeur.mid(1, valeur.size() - 2);
    QByteArray octets = valeur.toLocal8Bit();
    octets.append('\0');
    return {kRegTexte, octets};
}

// Reads the file once: finds the section of `cle` and, when `nom` is given, its entry.
// Nothing when the section is not there; a section without the entry gives an empty optional
// in `entree`.
bool Chercher(const QString& fichier, const QString& cle, const QString* nom, std::optional<Entree>* entree) {
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    bool trouvee = false;
    bool dedans = false;
    while (!in.atEnd()) {
        const QString ligne = in.readLine().trimmed();
        if (ligne.isEmpty() || ligne.startsWith(QLatin1Char(';')) || ligne.startsWith(QLatin1Char('#'))) continue;
        if (ligne.startsWith(QLatin1Char('[')) && ligne.endsWith(QLatin1Char(']'))) {
            const QString section = Chemin(ligne.mid(1, ligne.size() - 2));
            dedans = section.compare(cle, Qt::CaseInsensitive) == 0;
            trouvee = trouvee || dedans;
            continue;
        }
        if (!dedans || !nom) continue;
        const int egal = ligne.indexOf(QLatin1Char('='));
        if (egal <= 0) continue;
        QString n = ligne.left(egal).trimmed();
        if (n.size() >= 2 && n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"'))) n = n.mid(1, n.size() - 2);
        if (n.compare(*nom, Qt::CaseInsensitive) == 0) *entree = Decoder(ligne.mid(egal + 1));
    }
    return trouvee;
}

}  // namespace

QString NomRacine(RacineRegistre racine) {
    switch (racine) {
        case RacineRegistre::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
        case RacineRegistre::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
        case RacineRegistre::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
        case RacineRegistre::Users: return QStringLiteral("HKEY_USERS");
    }
    return {};
}

long Registre::OuvrirCle(RacineRegistre racine, const QString& chemin, std::uint32_t acces, CleRegistre& cle) {
    if (NomRacine(racine).isEmpty()) return kRegCleInvalide;
    const long code = Ouvrable(racine, chemin, acces);
    if (code != kRegSucces) return code;
    cle = prochaine_++;
    ouvertes_[cle] = {racine, chemin};
    return kRegSucces;
}

long Registre::LireValeur(CleRegistre cle, const QString& nom, std::uint32_t& type, QByteArray& octets) const {
    const auto it = ouvertes_.find(cle);
    if (it == ouvertes_.end()) return kRegCleInvalide;
    if (!Valeur(it->second.racine, it->second.chemin, nom, type, octets)) return kRegIntrouvable;
    return kRegSucces;
}

long Registre::FermerCle(CleRegistre cle) { return ouvertes_.erase(cle) ? kRegSucces : kRegCleInvalide; }

RegistreFichier::RegistreFichier()
    : fichier_(QSettings(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("OrvaneDB"), QStringLiteral("Registre")).fileName()) {}

RegistreFichier::RegistreFichier(const QString& fichier) : fichier_(fichier) {}

long RegistreFichier::Ouvrable(RacineRegistre racine, const QString& chemin, std::uint32_t) const {
    return Chercher(fichier_, NomComplet(racine, chemin), nullptr, nullptr) ? kRegSucces : kRegIntrouvable;
}

bool RegistreFichier::Valeur(RacineRegistre racine, const QString& chemin, const QString& nom, std::uint32_t& type,
                             QByteArray& octets) const {
    std::optional<Entree> entree;
    if (!Chercher(fichier_, NomComplet(racine, chemin), &nom, &entree) || !entree) return false;
    type = entree->type;
    octets = entree->octets;
    return true;
}

Registre& registre() { return *courant(); }

std::unique_ptr<Registre> setRegistre(std::unique_ptr<Registre> store) {
    if (!store) store = std::make_unique<RegistreFichier>();
    std::swap(courant(), store);
    return store;
}

}  // namespace orv
