// The zip component on real files: what it stores, how it reports progress, and what its options do.
#include "platform/ZipComposant.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <zip.h>

namespace {

QString ecrire(const QString& chemin, const QByteArray& contenu) {
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    f.open(QIODevice::WriteOnly);
    f.write(contenu);
    return chemin;
}

QByteArray donnees(int taille) {
    QByteArray d;
    d.reserve(taille);
    for (int i = 0; d.size() < taille; ++i) d += "ligne " + QByteArray::number(i) + " du fichier de test\n";
    d.truncate(taille);
    return d;
}

int unzipTest(const QString& archive) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive});
    p.waitForFinished();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Compression method of each entry, read back with libzip.
std::vector<int> methodes(const QString& archive) {
    std::vector<int> out;
    int ze = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &ze);
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        out.push_back(st.comp_method);
    }
    zip_discard(z);
    return out;
}

}  // namespace

TEST(ZipComposant, StoresTheFileUnderItsPathAndReportsProgressToTheEnd) {
    QTemporaryDir tmp;
    const QString source = ecrire(tmp.path() + QStringLiteral("/Bases été/Base clients.mdb"), donnees(3 << 20));
    const QDateTime modifie = QFileInfo(source).lastModified();
    orv::ZipComposant zip;
    zip.setNomArchive(tmp.path() + QStringLiteral("/Assistance/EnvoiOrvane.zip"));
    // The archive's folder is missing: nothing can be written there.
    EXPECT_EQ(zip.Creer(), orv::ZipComposant::DossierCibleAbsent);
    QDir().mkpath(tmp.path() + QStringLiteral("/Assistance"));

    std::vector<int> pourcentages;
    QStringList elements;
    QObject::connect(&zip, &orv::ZipComposant::Progression, [&] {
        pourcentages.push_back(zip.Pourcentage());
        elements << zip.ElementCourant();
    });
    EXPECT_EQ(zip.Creer(), 0);
    EXPECT_EQ(zip.AjouterFichier(source), 0);
    EXPECT_EQ(zip.Traiter(), 0);

    ASSERT_FALSE(pourcentages.empty());
    EXPECT_EQ(pourcentages.back(), 100);
    EXPECT_TRUE(std::is_sorted(pourcentages.begin(), pourcentages.end()));
    EXPECT_GT(pourcentages.size(), 3u) << "a large file reports progress while it is written";
    EXPECT_EQ(elements.back(), source);

    ASSERT_EQ(zip.NombreEntrees(), 1);
    const orv::ZipEntree& e = zip.Entree(0);
    EXPECT_EQ(e.nom, QStringLiteral("Base clients.mdb"));
    EXPECT_EQ(e.dossier, QString(tmp.path() + QStringLiteral("/Bases été")).mid(1));
    EXPECT_EQ(e.taille, quint64(3 << 20));
    const QDateTime stocke(QDate(e.annee, e.mois, e.jour), QTime(e.heure, e.minute, e.seconde));
    EXPECT_LE(std::llabs(stocke.secsTo(modifie)), 2);  // zip times have a two-second step
    EXPECT_EQ(methodes(zip.NomArchive()), std::vector<int>{ZIP_CM_DEFLATE});
    EXPECT_EQ(unzipTest(zip.NomArchive()), 0);
}

TEST(ZipComposant, AFileAddedAgainReplacesItsEntryUnlessReplacingIsOff) {
    QTemporaryDir tmp;
    const QString source = ecrire(tmp.path() + QStringLiteral("/a.mdb"), donnees(5000));
    const QString autre = ecrire(tmp.path() + QStringLiteral("/b.mdb"), donnees(100));
    orv::ZipComposant zip;
    zip.setNomArchive(tmp.path() + QStringLiteral("/x.zip"));
    ASSERT_EQ(zip.AjouterFichier(source), 0);
    ASSERT_EQ(zip.Traiter(), 0);

    ecrire(source, donnees(9000));
    ASSERT_EQ(zip.AjouterFichier(source), 0);
    ASSERT_EQ(zip.AjouterFichier(autre), 0);
    ASSERT_EQ(zip.Traiter(), 0);
    ASSERT_EQ(zip.NombreEntrees(), 2);
    EXPECT_EQ(zip.Entree(0).nom, QStringLiteral("a.mdb"));
    EXPECT_EQ(zip.Entree(0).taille, 9000u);

    const QByteArray avant = [&] { QFile f(zip.NomArchive()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    zip.RemplacerExistant = false;
    ASSERT_EQ(zip.AjouterFichier(source), 0);
    EXPECT_EQ(zip.Traiter(), orv::ZipComposant::FichierExisteDeja);
    QFile f(zip.NomArchive());
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), avant);
}

TEST(ZipComposant, OptionsChangeHowEntriesAreStored) {
    QTemporaryDir tmp;
    const QString source = ecrire(tmp.path() + QStringLiteral("/dossier/c.mdb"), donnees(20000));
    orv::ZipComposant zip;
    zip.setNomArchive(tmp.path() + QStringLiteral("/y.zip"));
    zip.StockerSansCompression = true;
    zip.VerifierApresEcriture = true;
    zip.UtiliserDossiers = false;
    ASSERT_EQ(zip.AjouterFichier(source), 0);
    ASSERT_EQ(zip.Traiter(), 0);
    EXPECT_EQ(methodes(zip.NomArchive()), std::vector<int>{ZIP_CM_STORE});
    EXPECT_EQ(zip.Entree(0).dossier, QString());
    EXPECT_EQ(unzipTest(zip.NomArchive()), 0);

    // A drive prefix is taken off the stored name like the root.
    zip.UtiliserDossiers = true;
    zip.Lecteur = QStringLiteral("C:");
    EXPECT_EQ(zip.NomStocke(QStringLiteral("C:/Bases/d.mdb")), QStringLiteral("Bases/d.mdb"));
    zip.Lecteur.clear();
    EXPECT_EQ(zip.NomStocke(QStringLiteral("/home/u/Bases/../d.mdb")), QStringLiteral("home/u/d.mdb"));
}

TEST(ZipComposant, ReadingAnArchiveReportsDamageAndMissingArchivesReadEmpty) {
    QTemporaryDir tmp;
    orv::ZipComposant zip;
    zip.setNomArchive(tmp.path() + QStringLiteral("/absent.zip"));
    EXPECT_EQ(zip.Ouvrir(), 0);
    EXPECT_EQ(zip.NombreEntrees(), 0);
    EXPECT_FALSE(QFile::exists(zip.NomArchive()));

    zip.setNomArchive(ecrire(tmp.path() + QStringLiteral("/abime.zip"), donnees(3000)));
    EXPECT_EQ(zip.Ouvrir(), orv::ZipComposant::ArchiveEndommagee);
    EXPECT_FALSE(zip.DerniereErreur().isEmpty());
    EXPECT_EQ(zip.DossierTemporaire(), tmp.path());
    zip.setNomArchive({});
    EXPECT_EQ(zip.DossierTemporaire(), QString());
    EXPECT_EQ(zip.AjouterFichier(QStringLiteral("/x")), orv::ZipComposant::OperationImpossible);
}

namespace {

// A component whose reading of the queued file fails at once with the libzip error given.
class ZipEnPanne : public orv::ZipComposant {
public:
    int erreurZip = ZIP_ER_OK;
    int erreurSysteme = 0;

protected:
    zip_source* SourceFichier(zip*, const QString&, zip_error* erreur) override {
        zip_error_set(erreur, erreurZip, erreurSysteme);
        return nullptr;
    }
};

}  // namespace

// Every libzip failure comes back with a French text: the code's own, then the system's reason.
TEST(ZipComposant, LibzipFailuresAreReportedInFrench) {
    QTemporaryDir tmp;
    const QString fichier = ecrire(tmp.path() + QStringLiteral("/Clients.mdb"), donnees(500));
    ZipEnPanne zip;
    zip.setNomArchive(tmp.path() + QStringLiteral("/EnvoiOrvane.zip"));
    const auto echouer = [&](int ze, int systeme) {
        zip.erreurZip = ze;
        zip.erreurSysteme = systeme;
        EXPECT_EQ(zip.AjouterFichier(fichier), 0);
        return zip.Traiter();
    };

    const struct {
        int ze, systeme, code;
        QString texte;
    } cas[] = {
        {ZIP_ER_MEMORY, 0, orv::ZipComposant::AutreErreurBase + ZIP_ER_MEMORY, QStringLiteral("Mémoire insuffisante")},
        {ZIP_ER_INTERNAL, 0, orv::ZipComposant::AutreErreurBase + ZIP_ER_INTERNAL, QStringLiteral("Erreur interne de la bibliothèque Zip")},
        {ZIP_ER_READ, EIO, orv::ZipComposant::LectureImpossible, QStringLiteral("Erreur de lecture : erreur d'entrée-sortie")},
        {ZIP_ER_OPEN, EACCES, orv::ZipComposant::OuvertureImpossible, QStringLiteral("Ouverture du fichier impossible : accès refusé")},
        {ZIP_ER_WRITE, ENOSPC, orv::ZipComposant::EcritureImpossible, QStringLiteral("Erreur d'écriture : espace disque insuffisant")},
        {ZIP_ER_TMPOPEN, 4242, orv::ZipComposant::TemporaireImpossible,
         QStringLiteral("Création du fichier temporaire impossible : erreur système n° 4242")},
        {ZIP_ER_ZLIB, -3, orv::ZipComposant::AutreErreurBase + ZIP_ER_ZLIB, QStringLiteral("Erreur de compression (zlib) n° -3")},
        {99, 0, orv::ZipComposant::AutreErreurBase + 99, QStringLiteral("Erreur de la bibliothèque Zip n° 99")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte.toStdString());
        EXPECT_EQ(echouer(c.ze, c.systeme), c.code);
        EXPECT_EQ(zip.DerniereErreur(), c.texte);
    }
    EXPECT_FALSE(QFile::exists(zip.NomArchive()));

    // No number of libzip keeps its English text.
    for (int ze = ZIP_ER_MULTIDISK; ze <= ZIP_ER_CANCELLED; ++ze) {
        echouer(ze, 0);
        zip_error_t e;
        zip_error_init_with_code(&e, ze);
        const QString anglais = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        EXPECT_FALSE(zip.DerniereErreur().isEmpty()) << ze;
        EXPECT_FALSE(zip.DerniereErreur().startsWith(anglais.section(QLatin1Char(':'), 0, 0))) << ze << " " << anglais.toStdString();
    }

    // The component's own refusals too.
    orv::ZipComposant sansNom;
    EXPECT_EQ(sansNom.Ouvrir(), orv::ZipComposant::OperationImpossible);
    EXPECT_EQ(sansNom.DerniereErreur(), QStringLiteral("Aucune archive n'est nommée"));
}
