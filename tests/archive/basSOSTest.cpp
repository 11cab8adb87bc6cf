// The support archive's routines: list formats, error messages, compression into the archive.
#include "archive/ZipFixtures.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace ziptest;

TEST(ZipFormats, SizeInKilobytesRoundsHalvesToEvenAndGroupsDigits) {
    const struct {
        quint64 octets;
        const char* attendu;
    } cas[] = {
        {0, "0Ko"},        {512, "0Ko"},       {513, "1Ko"},           {1024, "1Ko"},
        {1536, "2Ko"},     {2560, "2Ko"},      {3584, "4Ko"},          {999 * 1024, "999Ko"},
        {1000 * 1024, "1 000Ko"}, {1234567890, "1 205 633Ko"}, {quint64(5) << 40, "5 368 709 120Ko"},
    };
    for (const auto& c : cas) EXPECT_EQ(orv::TailleFormater(c.octets), QString::fromUtf8(c.attendu)) << c.octets;
}

TEST(ZipFormats, ModificationTimeHasTwoDigitPartsAndTwoBlanks) {
    const struct {
        orv::ZipEntree e;
        const char* attendu;
    } cas[] = {
        {{{}, {}, 0, 2008, 3, 7, 9, 5, 0}, "07/03/2008  09:05:00"},
        {{{}, {}, 0, 2024, 12, 31, 23, 59, 59}, "31/12/2024  23:59:59"},
        {{{}, {}, 0, 1980, 1, 1, 0, 0, 0}, "01/01/1980  00:00:00"},
    };
    for (const auto& c : cas) EXPECT_EQ(orv::DateFormater(c.e), QString::fromUtf8(c.attendu));
}

TEST(ZipErreur, EachCodeShowsItsMessageInTheZipBox) {
    orvtest::PromptGuard prompts;
    QTemporaryDir tmp;
    orv::ZipComposant sansNom, nomme;
    nomme.setNomArchive(tmp.path() + QStringLiteral("/Assistance/EnvoiOrvane.zip"));
    const QString lieu = QStringLiteral("dans le dossier '") + tmp.path() + QStringLiteral("/Assistance' ");
    // The component's own text for its last error: what libzip says of a file that is no archive.
    ecrire(tmp.path() + QStringLiteral("/Assistance/EnvoiOrvane.zip"), 100);
    ASSERT_EQ(nomme.Ouvrir(), 1);

    const struct {
        orv::ZipComposant* zip;
        int code;
        QString texte;
    } cas[] = {
        {&nomme, 1, QStringLiteral("Erreur 1 : La structure du fichier Zip est endommagée !")},
        {&nomme, 5, QStringLiteral("Erreur 5 : Écriture de fichier impossible !")},
        {&nomme, 11, QStringLiteral("Erreur 11 : Le fichier temporaire ") + lieu + QStringLiteral("ne peut être renommé !")},
        {&sansNom, 11, QStringLiteral("Erreur 11 : Le fichier temporaire ne peut être renommé !")},
        {&nomme, 12, QStringLiteral("Erreur 12 : Création du fichier temporaire impossible ") + lieu + QStringLiteral("!")},
        {&sansNom, 12, QStringLiteral("Erreur 12 : Création du fichier temporaire impossible !")},
        {&nomme, 15,
         QStringLiteral("Erreur 15 : Ce volume est le premier du jeu de sauvegarde.\r\nVeuillez insérer le dernier volume !")},
        {&nomme, 16, QStringLiteral("Erreur 16 : Le fichier n'existe pas !")},
        {&nomme, 103, QStringLiteral("Erreur 103 : Un fichier multivolume ne peut être accéder à distance !")},
        {&nomme, 50, QStringLiteral("Erreur 50 : Ce fichier n'est pas une archive Zip")},
    };
    for (const auto& c : cas) {
        orv::gZip = c.zip;
        prompts->clear();
        EXPECT_TRUE(orv::ZipErreur(c.code));
        ASSERT_EQ(prompts->messages().size(), 1u);
        const orv::MessageRequest m = prompts->messages()[0];
        EXPECT_EQ(m.text, c.texte);
        EXPECT_EQ(m.title, QStringLiteral("ZIP"));
        EXPECT_EQ(m.buttons, orv::MsgButtons::OK);
    }
    prompts->clear();
    EXPECT_FALSE(orv::ZipErreur(0));
    EXPECT_TRUE(prompts->messages().empty());
    routinesRemettre();
}

class ZipCompression : public ::testing::Test {
public:
    void SetUp() override {
        dossier = tmp.path() + QStringLiteral("/Assistance");
        QDir().mkpath(dossier);
        archive = dossier + QStringLiteral("/EnvoiOrvane.zip");
        base = ecrire(tmp.path() + QStringLiteral("/Bases/Clients.mdb"), 200000);
        orv::gListeZip = &liste;
        orv::gZip = &zip;
        liste.setColumnCount(4);
    }
    void TearDown() override { routinesRemettre(); }

    bool compresser(const QString& chemin) {
        const int slash = chemin.lastIndexOf(QLatin1Char('/'));
        orv::gDossierBase = chemin.left(slash + 1);
        return orv::ZipCompresser(chemin.mid(slash + 1));
    }

    orvtest::PromptGuard prompts;
    QTemporaryDir tmp;
    QString dossier, archive, base;
    QTreeWidget liste;
    ZipDefaillant zip;
};

TEST_F(ZipCompression, FirstUseCreatesTheArchiveWithOneEntryAndAgainKeepsOne) {
    liste.addTopLevelItem(new QTreeWidgetItem(QStringList{"reste"}));
    orv::FichierZipDefinir(archive);
    EXPECT_EQ(orv::FichierZipLire(), archive);
    EXPECT_EQ(liste.topLevelItemCount(), 1) << "naming a missing archive leaves the list as it was";
    EXPECT_FALSE(QFile::exists(archive));

    ASSERT_TRUE(compresser(base));
    EXPECT_TRUE(prompts->messages().empty());
    const QString dossierStocke = QString(tmp.path() + QStringLiteral("/Bases")).mid(1);
    const QStringList rangees = lignes(&liste);
    ASSERT_EQ(rangees.size(), 1);
    EXPECT_TRUE(rangees[0].startsWith(QStringLiteral("Clients.mdb | 195Ko | "))) << rangees[0].toStdString();
    EXPECT_TRUE(rangees[0].endsWith(QStringLiteral(" | ") + dossierStocke));
    EXPECT_EQ(unzipTest(archive), 0);

    // The same file again, changed meanwhile: still one entry, now with the new contents.
    ecrire(base, 300000, 'b');
    ASSERT_TRUE(compresser(base));
    ASSERT_EQ(liste.topLevelItemCount(), 1);
    EXPECT_EQ(liste.topLevelItem(0)->text(1), QStringLiteral("293Ko"));
    EXPECT_EQ(contenuDossier(dossier), QStringList{"EnvoiOrvane.zip"});

    // Closing empties the list; naming the archive again lists it.
    orv::ZipFermer();
    EXPECT_EQ(liste.topLevelItemCount(), 0);
    orv::FichierZipDefinir(archive);
    EXPECT_EQ(liste.topLevelItemCount(), 1);
}

TEST_F(ZipCompression, NoArchiveNamedIsRefused) {
    EXPECT_FALSE(compresser(base));
    EXPECT_EQ(prompts->lastMessage(), QStringLiteral("Le nom du fichier de sauvegarde n'est pas renseigné !"));
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("OrvaneDB"));
}

// Every failure reports itself, returns false and leaves the previous archive byte for byte, with
// no temporary file beside it.
TEST_F(ZipCompression, AFailedCompressionLeavesThePreviousArchiveAsItWas) {
    const struct {
        const char* nom;
        std::function<QString(ZipCompression&)> preparer;  // returns the file to add
        QString message;
    } cas[] = {
        {"base absente", [](ZipCompression& t) { return t.tmp.path() + QStringLiteral("/Bases/Absente.mdb"); },
         QStringLiteral("Erreur 16 : Le fichier n'existe pas !")},
        {"lecture en panne à mi-chemin",
         [](ZipCompression& t) {
             t.zip.limite = 64 * 1024;
             return t.base;
         },
         QStringLiteral("Erreur 3 : Lecture de fichier impossible !")},
        {"mémoire épuisée, hors de la table des codes",
         [](ZipCompression& t) {
             t.zip.erreurSource = ZIP_ER_MEMORY;
             return t.base;
         },
         QStringLiteral("Erreur 1014 : Mémoire insuffisante")},
        {"base disparue avant l'écriture",
         [](ZipCompression& t) {
             t.zip.avantLecture = [](const QString& chemin) { QFile::remove(chemin); };
             return t.base;
         },
         QString()},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        QDir().mkpath(dossier);
        orv::FichierZipDefinir(archive);
        ecrire(base, 200000);
        zip.limite = -1;
        zip.erreurSource = ZIP_ER_OK;
        zip.avantLecture = nullptr;
        ASSERT_TRUE(compresser(base));
        const QByteArray avant = octets(archive);
        const QStringList listeAvant = lignes(&liste);
        prompts->clear();

        const QString fichier = c.preparer(*this);
        EXPECT_FALSE(compresser(fichier));
        ASSERT_FALSE(prompts->messages().empty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(prompts->messages()[0].text, c.message);
        }
        EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("ZIP"));
        EXPECT_EQ(octets(archive), avant);
        EXPECT_EQ(contenuDossier(dossier), QStringList{"EnvoiOrvane.zip"});
        EXPECT_EQ(lignes(&liste), listeAvant);
        zip.avantLecture = nullptr;
    }
}

TEST_F(ZipCompression, AFailedFirstCompressionLeavesNoArchive) {
    orv::FichierZipDefinir(archive);
    zip.limite = 1000;
    EXPECT_FALSE(compresser(base));
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->lastMessage(), QStringLiteral("Erreur 3 : Lecture de fichier impossible !"));
    EXPECT_TRUE(contenuDossier(dossier).isEmpty());
    EXPECT_EQ(liste.topLevelItemCount(), 0);
}
