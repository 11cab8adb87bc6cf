// The program's French: the regional settings it takes where the system has none, and Qt's file
// dialog, which formats sizes and dates by the system's settings.
#include "platform/Prompts.h"
#include "platform/Traductions.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <map>

namespace {

using Variables = std::map<QByteArray, QByteArray>;

TEST(Traductions, FrenchSettingsGoWhereTheEnvironmentGivesNone) {
    const QByteArray fr = "fr_FR.UTF-8";
    const struct {
        const char* cas;
        Variables environnement;
        // The categories' values while Qt reads them: LC_NUMERIC, LC_TIME, LC_MONETARY,
        // LC_MESSAGES, LC_MEASUREMENT, LC_COLLATE; none at all when nothing is to change.
        std::vector<QByteArray> categories;
    } cas[] = {
        {"nothing set", {}, {fr, fr, fr, fr, fr, fr}},
        {"LANG=C.UTF-8", {{"LANG", "C.UTF-8"}}, {fr, fr, fr, fr, fr, fr}},
        {"LANG=POSIX", {{"LANG", "POSIX"}}, {fr, fr, fr, fr, fr, fr}},
        {"LC_ALL=C over a German LANG", {{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "C"}}, {fr, fr, fr, fr, fr, fr}},
        {"German settings are kept", {{"LANG", "de_DE.UTF-8"}}, {}},
        {"LC_ALL=en_GB wins over LANG=C", {{"LANG", "C"}, {"LC_ALL", "en_GB.UTF-8"}}, {}},
        {"only the categories without settings change",
         {{"LANG", "C.utf8"}, {"LC_TIME", "de_DE.UTF-8"}, {"LC_NUMERIC", "en_US.UTF-8"}},
         {"en_US.UTF-8", "de_DE.UTF-8", fr, fr, fr, fr}},
        {"a category set to C under French LANG", {{"LANG", "fr_CA.UTF-8"}, {"LC_NUMERIC", "C"}},
         {fr, "fr_CA.UTF-8", "fr_CA.UTF-8", "fr_CA.UTF-8", "fr_CA.UTF-8", "fr_CA.UTF-8"}},
        {"a name merely beginning with C is a setting", {{"LANG", "ca_ES.UTF-8"}}, {}},
    };
    const char* noms[] = {"LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_MESSAGES", "LC_MEASUREMENT", "LC_COLLATE"};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        const auto out = orv::EnvironnementRegional([&](const char* nom) {
            const auto it = c.environnement.find(QByteArray(nom));
            return it == c.environnement.end() ? QByteArray() : it->second;
        });
        if (c.categories.empty()) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 7u);
        // LC_ALL goes first, so that each category counts.
        EXPECT_EQ(out[0], std::make_pair(QByteArray("LC_ALL"), QByteArray()));
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(out[i + 1], std::make_pair(QByteArray(noms[i]), c.categories[i]));
    }
}

// The tests start as the program does on a machine without regional settings (see TestMain).
TEST(Traductions, AMachineWithoutSettingsShowsNumbersDatesAndSizesTheFrenchWay) {
    const QLocale systeme = QLocale::system();
    EXPECT_EQ(systeme.decimalPoint(), QStringLiteral(","));
    EXPECT_EQ(systeme.toString(1250.5, 'g', 6).remove(systeme.groupSeparator()), QStringLiteral("1250,5"));
    EXPECT_EQ(systeme.toString(QDate(2019, 1, 15), QLocale::ShortFormat), QStringLiteral("15/01/2019"));
    EXPECT_EQ(systeme.formattedDataSize(27), QStringLiteral("27 octets"));
    // The environment is as it was: the programs started later see the system's own.
    EXPECT_EQ(qgetenv("LANG"), QByteArray("C.UTF-8"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("LC_NUMERIC"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("LC_TIME"));
}

TEST(Traductions, TheFileDialogShowsSizesAndDatesTheFrenchWay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString chemin = dir.filePath(QStringLiteral("clients.csv"));
    {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ID;Nom\r\n1;\"Dupont\"\r\n1234567");  // 27 bytes
    }
    const QDateTime quand(QDate(2019, 12, 17), QTime(10, 30));
    {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(quand, QFileDevice::FileModificationTime));
    }
    orv::FileRequest demande;
    demande.directory = dir.path();
    demande.filter = QStringLiteral("Fichiers texte (*.txt;*.csv)|*.txt;*.csv");
    QFileDialog dialogue;
    orv::prepareFileDialog(dialogue, demande);
    auto* modele = dialogue.findChild<QFileSystemModel*>();
    ASSERT_NE(modele, nullptr);
    QModelIndex fichier = modele->index(chemin);
    for (int essai = 0; essai < 200 && (!fichier.isValid() || modele->data(fichier.siblingAtColumn(1)).toString().isEmpty()); ++essai) {
        QSignalSpy charge(modele, &QFileSystemModel::directoryLoaded);
        charge.wait(50);
        fichier = modele->index(chemin);
    }
    ASSERT_TRUE(fichier.isValid());
    EXPECT_EQ(modele->data(fichier.siblingAtColumn(1)).toString(), QStringLiteral("27 octets"));
    EXPECT_EQ(modele->data(fichier.siblingAtColumn(3)).toString(), QStringLiteral("17/12/2019 10:30"));
}

}  // namespace
