// The about box reached from the main window's "À propos..." item, the registry reader and the
// start of the system-information tool, with a registry and a launcher of the test's own.
#include "ShellFixture.h"

#include "platform/Lanceur.h"
#include "shell/basSystem.h"
#include "shell/dlgAbout.h"
#include "support/RegistreMemoire.h"

#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>

namespace {

using orv::RacineRegistre;
using orvtest::RegistreMemoire;

const QString kCleChemin = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kCleDossier = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString kIndisponible = QStringLiteral("Les informations système ne sont pas disponibles actuellement");

// Records the programs started instead of starting them.
struct LanceurEnregistreur {
    LanceurEnregistreur() {
        orv::setLanceur([this](const QString& programme, const QStringList& arguments) {
            lances << programme;
            EXPECT_TRUE(arguments.isEmpty());
            return true;
        });
    }
    ~LanceurEnregistreur() { orv::setLanceur(nullptr); }
    QStringList lances;
};

TEST(dlgAbout, VersionLineWithoutLeadingZeros) {
    const std::pair<const char*, const char*> cas[] = {
        {"1.1.15", "Version 1.1.15"}, {"01.01.015", "Version 1.1.15"}, {"0.1", "Version 0.1.0"},
        {"2", "Version 2.0.0"},       {"1.2.3.4", "Version 1.2.3"},
    };
    for (const auto& [version, ligne] : cas) EXPECT_EQ(orv::LigneVersion(QString::fromUtf8(version)), QString::fromUtf8(ligne)) << version;
}

TEST(basSystem, RegistryValuesReadByTheirType) {
    orvtest::RegistreGuard registre;
    const auto cle = QStringLiteral("SOFTWARE\\Essai");
    const auto ecrire = [&](const char* nom, std::uint32_t type, const QByteArray& octets) {
        registre->Definir(RacineRegistre::LocalMachine, cle, QString::fromUtf8(nom), type, octets);
    };
    ecrire("AvecZero", orv::kRegTexte, QByteArray("C:\\outil\0", 9));
    ecrire("SansZero", orv::kRegTexte, QByteArray("C:\\outil"));
    ecrire("Long1023", orv::kRegTexte, QByteArray(1022, 'a') + QByteArray(1, '\0'));
    ecrire("Long1024", orv::kRegTexte, QByteArray(1023, 'a') + QByteArray(1, '\0'));
    ecrire("Nombre", orv::kRegNombre, QByteArray("\x2a\0\0\0", 4));
    ecrire("Grand", orv::kRegNombre, QByteArray("\xff\xff\xff\xff", 4));
    ecrire("Binaire", 3, QByteArray("\x01\x02", 2));
    registre->Definir(RacineRegistre::LocalMachine, QStringLiteral("SOFTWARE\\Protegee"), QStringLiteral("PATH"), orv::kRegTexte, "x");
    registre->Restreindre(RacineRegistre::LocalMachine, QStringLiteral("SOFTWARE\\Protegee"), 0x20019);

    const struct {
        const char* cle;
        const char* nom;
        bool lu;
        QString resultat;
    } cas[] = {
        {"SOFTWARE\\Essai", "AvecZero", true, QStringLiteral("C:\\outil")},
        {"SOFTWARE\\Essai", "SansZero", true, QStringLiteral("C:\\outil")},
        {"SOFTWARE\\Essai", "Long1023", true, QString(1022, QLatin1Char('a'))},
        {"SOFTWARE\\Essai", "Long1024", false, QString()},
        {"SOFTWARE\\Essai", "Nombre", true, QStringLiteral("42")},
        {"SOFTWARE\\Essai", "Grand", true, QStringLiteral("4294967295")},
        {"SOFTWARE\\Essai", "Binaire", true, QStringLiteral("avant")},  // another type leaves the text as it was
        {"SOFTWARE\\Essai", "Absente", false, QString()},
        {"SOFTWARE\\Absente", "PATH", false, QString()},
        {"SOFTWARE\\Protegee", "PATH", false, QString()},  // does not open with the access asked
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.cle) + " " + c.nom);
        QString resultat = QStringLiteral("avant");
        EXPECT_EQ(orv::RegistreValeurLire(RacineRegistre::LocalMachine, QString::fromUtf8(c.cle), QString::fromUtf8(c.nom), resultat), c.lu);
        EXPECT_EQ(resultat, c.resultat);
        EXPECT_EQ(registre->ClesOuvertes(), 0);
        EXPECT_EQ(registre->accesDemandes.back(), 0x2003Fu);
    }
}

class InfosSysteme : public shelltest::ShellTest {
protected:
    orvtest::RegistreGuard registre;
};

TEST_F(InfosSysteme, TheToolIsFoundThroughEitherKey) {
    // A folder that holds the tool, one that does not.
    const QString avecOutil = dir.filePath(QStringLiteral("outils"));
    QDir().mkpath(avecOutil);
    QFile(avecOutil + QStringLiteral("/MSINFO32.EXE")).open(QIODevice::WriteOnly);
    const QString sansOutil = dir.path();

    const struct {
        const char* cas;
        const char* chemin;   // value PATH of the first key, nullptr when absent
        bool restreinte;      // the first key does not open with the access asked
        QString dossier;      // value MSINFO of the second key, "" when absent
        QStringList lances;
        bool message;
    } cas[] = {
        {"PATH", "/opt/infos système/msinfo", false, avecOutil, {"/opt/infos système/msinfo"}, false},
        {"folder with the tool", nullptr, false, avecOutil, {avecOutil + "/MSINFO32.EXE"}, false},
        {"folder without the tool", nullptr, false, sansOutil, {}, true},
        {"first key closed to us", "/opt/infos", true, avecOutil, {avecOutil + "/MSINFO32.EXE"}, false},
        {"nothing", nullptr, false, QString(), {}, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        orvtest::RegistreGuard r;
        if (c.chemin) (*r).DefinirTexte(RacineRegistre::LocalMachine, kCleChemin, QStringLiteral("PATH"), QString::fromUtf8(c.chemin));
        if (c.restreinte) (*r).Restreindre(RacineRegistre::LocalMachine, kCleChemin, 0x20019);
        if (!c.dossier.isEmpty()) (*r).DefinirTexte(RacineRegistre::LocalMachine, kCleDossier, QStringLiteral("MSINFO"), c.dossier);
        LanceurEnregistreur lanceur;
        prompts->clear();
        orv::InfosSystemeAfficher();
        EXPECT_EQ(lanceur.lances, c.lances);
        ASSERT_EQ(prompts->messages().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(prompts->messages()[0].text, kIndisponible);
            EXPECT_EQ(prompts->messages()[0].buttons, orv::MsgButtons::OK);
            EXPECT_EQ(prompts->messages()[0].icon, orv::MsgIcon::None);
            EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("OrvaneDB"));
        }
        // The first key's value, once read, settles it: the second key is not looked at.
        if (c.chemin && !c.restreinte) {
            EXPECT_EQ((*r).accesDemandes.size(), 1u);
        }
    }
}

TEST_F(InfosSysteme, AProgramThatCannotStartIsNotAvailable) {
    // The system's own launcher, on a path where no program is: the second key is not tried.
    const QString outils = dir.filePath(QStringLiteral("outils"));
    QDir().mkpath(outils);
    QFile(outils + QStringLiteral("/MSINFO32.EXE")).open(QIODevice::WriteOnly);
    registre->DefinirTexte(RacineRegistre::LocalMachine, kCleChemin, QStringLiteral("PATH"), dir.filePath(QStringLiteral("absent/msinfo32")));
    registre->DefinirTexte(RacineRegistre::LocalMachine, kCleDossier, QStringLiteral("MSINFO"), outils);
    orv::InfosSystemeAfficher();
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->lastMessage(), kIndisponible);
    // The tool found in the folder is not a program either (an empty file).
    prompts->clear();
    registre->Restreindre(RacineRegistre::LocalMachine, kCleChemin, 0);
    orv::InfosSystemeAfficher();
    EXPECT_EQ(prompts->lastMessage(), kIndisponible);
}

TEST_F(InfosSysteme, AboutBoxFromTheMenu) {
    orv::MDIMain& m = Start();
    LanceurEnregistreur lanceur;
    registre->DefinirTexte(RacineRegistre::LocalMachine, kCleChemin, QStringLiteral("PATH"), QStringLiteral("/opt/msinfo"));
    bool vu = false;
    prompts->dialogHandlers.push_back([&](QDialog& d) {
        vu = true;
        orv::dlgAbout& a = orv::Default<orv::dlgAbout>();
        EXPECT_EQ(d.objectName(), QStringLiteral("dlgAbout"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("À propos de OrvaneDB"));
        EXPECT_EQ(a.lblTitle->text(), QStringLiteral("OrvaneDB"));
        EXPECT_EQ(a.lblVersion->text(), orv::LigneVersion(orv::VersionProgramme()));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Version (0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)$"))
                        .match(a.lblVersion->text())
                        .hasMatch())
            << a.lblVersion->text().toStdString();
        EXPECT_EQ(a.lblDescription->text(), QStringLiteral("Gestion de bases ACCESS"));
        EXPECT_EQ(a.lblDisclaimer->text(), QStringLiteral("Avertissement : L'utilisation de ce logiciel peut corrompre l'intégrité des données de la "
                                                          "base. Ne l'utiliser qu'avec l'assistance technique d'Orvane !"));
        EXPECT_EQ(a.cmdOk->text(), QStringLiteral("&Ok"));
        EXPECT_EQ(a.cmdSysInfo->text(), QStringLiteral("&Infos système"));
        EXPECT_FALSE(a.picIcon->pixmap().isNull());
        // The theme: title and description in its colour, the button bar on it.
        const QColor theme(27, 156, 134);
        EXPECT_EQ(a.lblTitle->palette().color(QPalette::WindowText), theme);
        EXPECT_EQ(a.lblDescription->palette().color(QPalette::WindowText), theme);
        EXPECT_EQ(a.pcbPanel->palette().color(QPalette::Window), theme);
        EXPECT_EQ(orv::Tag(a.pcbPanel), QStringLiteral("KB"));

        // Infos système starts the tool; the box stays.
        QTest::mouseClick(a.cmdSysInfo, Qt::LeftButton);
        EXPECT_EQ(lanceur.lances, QStringList{"/opt/msinfo"});
        EXPECT_TRUE(a.IsLoaded());
        QTest::mouseClick(a.cmdOk, Qt::LeftButton);
        EXPECT_FALSE(a.IsLoaded());
    });
    m.mnuAProposAPropos->trigger();
    EXPECT_TRUE(vu);
    EXPECT_TRUE(prompts->messages().empty());
}

}  // namespace
