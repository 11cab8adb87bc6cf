#include "data/ValeursFiltre.h"

#include "data/basDBDonnees.h"

#include <QRegularExpression>

namespace orv {

namespace {

// The day a time alone falls on.
const QDate kJourZero(1899, 12, 30);

// The order of day, month and year in the settings' short date form: "dMy", "Mdy" or "yMd".
QString OrdreDate(const QLocale& regional) {
    QString ordre;
    for (const QChar c : regional.dateFormat(QLocale::ShortFormat)) {
        const QChar p = c == QLatin1Char('M') ? c : c.toLower();
        if ((p == QLatin1Char('d') || p == QLatin1Char('M') || p == QLatin1Char('y')) && !ordre.contains(p)) ordre += p;
    }
    return ordre.size() == 3 ? ordre : QStringLiteral("dMy");
}

int AnneeComplete(const QString& chiffres) {
    const int a = chiffres.toInt();
    if (chiffres.size() > 2) return a;
    return a < 30 ? 2000 + a : 1900 + a;
}

// hh:mm or hh:mm:ss, hours 0 to 23.
std::optional<QTime> LireHeure(const QString& texte) {
    static const QRegularExpression heure(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const auto m = heure.match(texte);
    if (!m.hasMatch()) return std::nullopt;
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    if (!t.isValid()) return std::nullopt;
    return t;
}

bool DansLaPlage(const QDate& d) { return d.isValid() && d.year() >= 100 && d.year() <= 9999; }

}  // namespace

QString NomEntreCrochets(const QString& nom) {
    QString n = nom;
    if (n.size() >= 2 && n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']'))) n = n.mid(1, n.size() - 2);
    return Crochets(n);
}

QString TexteEntreApostrophes(const QString& texte) {
    QString t = texte;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

std::optional<QDateTime> LireDate(const QString& texte, const QLocale& regional) {
    const QString t = texte.trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (const auto heure = LireHeure(t)) return QDateTime(kJourZero, *heure);

    // Three numbers parted by / . - or a blank, then a time of day or nothing.
    static const QRegularExpression date(QStringLiteral("^(\\d{1,4})([/.\\- ])(\\d{1,2})\\2(\\d{1,4})(?:[ T]+(.+))?$"));
    const auto m = date.match(t);
    if (m.hasMatch()) {
        const QString a = m.captured(1), b = m.captured(3), c = m.captured(4);
        QDate jour;
        if (a.size() > 2) {
            jour = QDate(a.toInt(), b.toInt(), c.toInt());  // year first: 2008-02-03
        } else {
            const QString ordre = OrdreDate(regional);
            const QString parts[3] = {a, b, c};
            int j = 0, mois = 0, annee = 0;
            for (int i = 0; i < 3; ++i) {
                if (ordre[i] == QLatin1Char('d')) j = parts[i].toInt();
                else if (ordre[i] == QLatin1Char('M')) mois = parts[i].toInt();
                else annee = AnneeComplete(parts[i]);
            }
            jour = QDate(annee, mois, j);
        }
        if (!DansLaPlage(jour)) return std::nullopt;
        QTime heure(0, 0);
        if (!m.captured(5).isEmpty()) {
            const auto h = LireHeure(m.captured(5).trimmed());
            if (!h) return std::nullopt;
            heure = *h;
        }
        return QDateTime(jour, heure);
    }

    // The settings' own written forms (3 février 2008, ...).
    for (const auto format : {QLocale::LongFormat, QLocale::ShortFormat}) {
        const QDateTime dt = regional.toDateTime(t, format);
        if (dt.isValid() && DansLaPlage(dt.date())) return dt;
        const QDate d = regional.toDate(t, format);
        if (DansLaPlage(d)) return QDateTime(d, QTime(0, 0));
    }
    return std::nullopt;
}

QString DateEntreDieses(const QDateTime& date) {
    const QDate d = date.date();
    const QTime t = date.time();
    return QString::asprintf("#%02d/%02d/%04d %02d:%02d:%02d#", d.month(), d.day(), d.year(), t.hour(), t.minute(), t.second());
}

}  // namespace orv
