// The machine-wide registry read from its settings file, and the launcher of other programs.
#include "platform/Lanceur.h"
#include "platform/Registre.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

using orv::RacineRegistre;

// A text as the system stores it, with its closing zero byte.
QByteArray Texte(const char* t) { return QByteArray(t) + QByteArray(1, '\0'); }

TEST(Registre, SettingsFileGivesKeysAndTypedValues) {
    QTemporaryDir dir;
    const QString fichier = dir.filePath(QStringLiteral("Registre.ini"));
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("; the system-information tool\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
            "PATH=/opt/outils/infos système\n"
            "Blancs=\"  a, b  \"\n"
            "Nombre=dword:0000012c\n"
            "Faux=dword:12\n"
            "\n"
            "[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
            "PATH=/ailleurs\n"
            "[HKEY_LOCAL_MACHINE\\\\software\\microsoft\\Shared Tools Location\\]\n"
            "MSINFO=/opt/outils\n");
    f.close();
    orv::RegistreFichier r(fichier);

    const struct {
        RacineRegistre racine;
        const char* cle;
        const char* nom;
        long code;
        std::uint32_t type;
        QByteArray octets;
    } cas[] = {
        {RacineRegistre::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", orv::kRegSucces, orv::kRegTexte,
         Texte("/opt/outils/infos syst\xc3\xa8me")},
        {RacineRegistre::LocalMachine, "software\\MICROSOFT\\shared tools\\msinfo", "path", orv::kRegSucces, orv::kRegTexte,
         Texte("/opt/outils/infos syst\xc3\xa8me")},
        {RacineRegistre::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "Blancs", orv::kRegSucces, orv::kRegTexte,
         Texte("  a, b  ")},
        {RacineRegistre::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "Nombre", orv::kRegSucces, orv::kRegNombre,
         QByteArray("\x2c\x01\0\0", 4)},
        {RacineRegistre::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "Faux", orv::kRegSucces, orv::kRegTexte,
         Texte("dword:12")},
        {RacineRegistre::CurrentUser, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", orv::kRegSucces, orv::kRegTexte,
         Texte("/ailleurs")},
        {RacineRegistre::LocalMachine, "\\SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", orv::kRegSucces, orv::kRegTexte,
         Texte("/opt/outils")},
        {RacineRegistre::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "Absent", orv::kRegIntrouvable, 0, {}},
        {RacineRegistre::Users, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", orv::kRegIntrouvable, 0, {}},
        {RacineRegistre::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools", "PATH", orv::kRegIntrouvable, 0, {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.cle) + " " + c.nom);
        orv::CleRegistre h = 0;
        const long ouverture = r.OuvrirCle(c.racine, QString::fromUtf8(c.cle), 0x2003F, h);
        std::uint32_t type = 0;
        QByteArray octets;
        const long lecture = ouverture == orv::kRegSucces ? r.LireValeur(h, QString::fromUtf8(c.nom), type, octets) : ouverture;
        EXPECT_EQ(lecture, c.code);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(octets, c.octets);
        if (ouverture == orv::kRegSucces) {
            EXPECT_EQ(r.FermerCle(h), orv::kRegSucces);
        }
        EXPECT_EQ(r.ClesOuvertes(), 0);
    }
    // A closed handle reads nothing; a missing file holds no key.
    orv::CleRegistre h = 0;
    ASSERT_EQ(r.OuvrirCle(RacineRegistre::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), 0x20019, h), orv::kRegSucces);
    r.FermerCle(h);
    std::uint32_t type = 0;
    QByteArray octets;
    EXPECT_EQ(r.LireValeur(h, QStringLiteral("PATH"), type, octets), orv::kRegCleInvalide);
    EXPECT_EQ(r.FermerCle(h), orv::kRegCleInvalide);
    orv::RegistreFichier vide(dir.filePath(QStringLiteral("absent.ini")));
    EXPECT_EQ(vide.OuvrirCle(RacineRegistre::LocalMachine, QStringLiteral("SOFTWARE"), 0x20019, h), orv::kRegIntrouvable);
    // The machine's own file lives with the system-wide settings.
    EXPECT_TRUE(orv::RegistreFichier().Fichier().endsWith(QStringLiteral("/OrvaneDB/Registre.ini")));
}

// Waits for a file written by a program started without waiting.
QByteArray Attendre(const QString& fichier) {
    QDeadlineTimer limite(10000);
    while (!limite.hasExpired()) {
        QFile f(fichier);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray contenu = f.readAll();
            if (contenu.endsWith('\n')) return contenu;
        }
        QThread::msleep(20);
    }
    return {};
}

TEST(Lanceur, StartsAProgramWithItsArgumentsAsGiven) {
    QTemporaryDir dir;
    const QString sortie = dir.filePath(QStringLiteral("sortie"));
    // Each argument reaches the program whole: nothing in it is read by a shell.
    const QStringList arguments{QStringLiteral("-c"), QStringLiteral("printf '%s|%s\\n' \"$1\" \"$2\" > \"$3\""), QStringLiteral("sh"),
                                QStringLiteral("a b; rm -rf x"), QStringLiteral("$(echo non) 'c' \"d\""), sortie};
    ASSERT_TRUE(orv::ProgrammeLancer(QStringLiteral("/bin/sh"), arguments));
    EXPECT_EQ(Attendre(sortie), QByteArray("a b; rm -rf x|$(echo non) 'c' \"d\"\n"));

    for (const QString& absent : {dir.filePath(QStringLiteral("absent")), dir.path(), QString()})
        EXPECT_FALSE(orv::ProgrammeLancer(absent)) << absent.toStdString();

    // A test's launcher takes the place of the system's, and goes.
    QStringList vus;
    orv::setLanceur([&](const QString& p, const QStringList& a) {
        vus << p << a;
        return true;
    });
    EXPECT_TRUE(orv::ProgrammeLancer(QStringLiteral("/absent"), {QStringLiteral("x")}));
    EXPECT_EQ(vus, (QStringList{"/absent", "x"}));
    orv::setLanceur(nullptr);
    EXPECT_FALSE(orv::ProgrammeLancer(QStringLiteral("/absent")));
}

}  // namespace
