#include "platform/NombresRegionaux.h"

#include <cmath>
#include <utility>

namespace orv {

namespace {

// The blanks a keyboard types between groups of digits.
bool BlancDeGroupe(QChar c) { return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F); }

bool Blanc(QChar c) { return c.isSpace() || BlancDeGroupe(c); }

bool Chiffre(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// One way of writing numbers: its decimal mark, its group separator (empty: no grouping), signs.
struct Forme {
    QString virgule;
    QString groupe;
    QString moins;
    QString plus;
};

// Reads a text trimmed of its blanks in one form; gives it in the engine's form, or nothing.
std::optional<QString> Analyser(QStringView t, const Forme& f) {
    qsizetype i = 0;
    const auto suit = [&](const QString& s) { return !s.isEmpty() && t.mid(i).startsWith(s); };
    const bool groupeBlanc = f.groupe.size() == 1 && BlancDeGroupe(f.groupe[0]);
    // The length of the group separator at i, 0 when there is none.
    const auto separateur = [&]() -> qsizetype {
        if (f.groupe.isEmpty() || i >= t.size()) return 0;
        if (groupeBlanc) return BlancDeGroupe(t[i]) ? 1 : 0;
        return suit(f.groupe) ? f.groupe.size() : 0;
    };
    const auto signe = [&](QString& sortie) {
        if (suit(f.moins)) {
            sortie += QLatin1Char('-');
            i += f.moins.size();
        } else if (i < t.size() && t[i] == QLatin1Char('-')) {
            sortie += QLatin1Char('-');
            ++i;
        } else if (suit(f.plus)) {
            sortie += QLatin1Char('+');
            i += f.plus.size();
        } else if (i < t.size() && t[i] == QLatin1Char('+')) {
            sortie += QLatin1Char('+');
            ++i;
        }
    };

    QString sortie;
    signe(sortie);

    // The whole part: plain digits, or a first group of one to three digits and then groups of
    // exactly three, each after one separator.
    int groupes = 0, courant = 0, chiffres = 0;
    while (i < t.size()) {
        if (Chiffre(t[i])) {
            sortie += t[i];
            ++courant;
            ++chiffres;
            ++i;
            continue;
        }
        const qsizetype s = separateur();
        if (s == 0 || courant == 0 || i + s >= t.size() || !Chiffre(t[i + s])) break;
        if (groupes == 0 ? courant > 3 : courant != 3) return std::nullopt;
        ++groupes;
        courant = 0;
        i += s;
    }
    if (groupes > 0 && courant != 3) return std::nullopt;

    if (suit(f.virgule)) {
        i += f.virgule.size();
        sortie += QLatin1Char('.');
        while (i < t.size() && Chiffre(t[i])) {
            sortie += t[i++];
            ++chiffres;
        }
    }
    if (chiffres == 0) return std::nullopt;

    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        sortie += QLatin1Char('E');
        signe(sortie);
        int exposant = 0;
        while (i < t.size() && Chiffre(t[i])) {
            sortie += t[i++];
            ++exposant;
        }
        if (exposant == 0) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    return sortie;
}

// The number in the engine's form and its value, from a text trimmed of its blanks.
std::optional<QString> Lire(QStringView t, const QLocale& regional, double* valeur) {
    if (t.isEmpty()) return std::nullopt;
    std::optional<QString> forme = Analyser(t, {regional.decimalPoint(), regional.groupSeparator(), regional.negativeSign(), regional.positiveSign()});
    // The engine's own form, where its point cannot be read as a group separator.
    if (!forme && regional.groupSeparator() != QLatin1String("."))
        forme = Analyser(t, {QStringLiteral("."), QString(), QStringLiteral("-"), QStringLiteral("+")});
    if (!forme) return std::nullopt;
    bool ok = false;
    const double d = QLocale::c().toDouble(*forme, &ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    if (valeur) *valeur = d;
    return forme;
}

}  // namespace

// The text without the blanks around it (the no-break ones included): its first and last + 1.
static std::pair<qsizetype, qsizetype> SansBlancs(const QString& texte) {
    qsizetype debut = 0, fin = texte.size();
    while (debut < fin && Blanc(texte[debut])) ++debut;
    while (fin > debut && Blanc(texte[fin - 1])) --fin;
    return {debut, fin};
}

std::optional<double> LireNombre(const QString& texte, const QLocale& regional) {
    const auto [debut, fin] = SansBlancs(texte);
    double d = 0;
    if (!Lire(QStringView(texte).mid(debut, fin - debut), regional, &d)) return std::nullopt;
    return d;
}

std::optional<QString> NombreMoteur(const QString& texte, const QLocale& regional) {
    const auto [debut, fin] = SansBlancs(texte);
    const std::optional<QString> forme = Lire(QStringView(texte).mid(debut, fin - debut), regional, nullptr);
    if (!forme) return std::nullopt;
    return texte.left(debut) + *forme + texte.mid(fin);
}

QString TexteNombre(double valeur, bool simple, const QLocale& regional) {
    // The settings without grouping, made once for as long as the settings stay the same (a grid
    // writes every number it shows through here).
    thread_local bool pret = false;
    thread_local QLocale reglages = QLocale::c();
    thread_local QLocale l = QLocale::c();
    if (!pret || reglages != regional) {
        pret = true;
        reglages = regional;
        l = regional;
        l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    }
    if (std::isfinite(valeur) && std::fabs(valeur) < 1e15 && valeur == std::trunc(valeur)) return l.toString(qint64(valeur));
    return l.toString(valeur, 'g', simple ? 7 : 15);
}

}  // namespace orv
