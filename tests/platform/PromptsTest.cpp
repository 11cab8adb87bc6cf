#include "platform/Prompts.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>

TEST(Prompts, FilterDescriptionsShowOnceAsWrittenWhateverTheirPatterns) {
    // The descriptions the dialog lists, and the patterns it filters with, for each filter text.
    const struct {
        QString filtre;
        QStringList libelles;
        QStringList motifs;
    } cas[] = {
        {"Bases Quen'Lar|QuenlarDb*.mdb;PavluneDB*.mdb|Bases Access (*.mdb)|*.mdb",
         {"Bases Quen'Lar", "Bases Access (*.mdb)"},
         {"QuenlarDb*.mdb PavluneDB*.mdb", "*.mdb"}},
        {"Fichiers texte (*.txt;*.csv)|*.txt;*.csv|Tous les fichiers (*.*)|*.*",
         {"Fichiers texte (*.txt;*.csv)", "Tous les fichiers (*.*)"},
         {"*.txt *.csv", "*"}},
        {"Fichiers (*.)|*.|Tous|*.a; *.b;", {"Fichiers (*.)", "Tous"}, {"*.", "*.a *.b"}},
        // A description left without patterns is dropped.
        {"Images|*.bmp|Seule", {"Images"}, {"*.bmp"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.filtre.toStdString());
        orv::FileRequest demande;
        demande.filter = c.filtre;
        QFileDialog dialogue;
        orv::prepareFileDialog(dialogue, demande);
        auto* types = dialogue.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        QStringList libelles;
        for (int i = 0; i < types->count(); ++i) libelles << types->itemText(i);
        EXPECT_EQ(libelles, c.libelles);
        const QStringList filtres = orv::qtFilters(c.filtre);
        ASSERT_EQ(filtres.size(), c.motifs.size());
        for (int i = 0; i < filtres.size(); ++i) EXPECT_TRUE(filtres[i].endsWith(" (" + c.motifs[i] + ")")) << filtres[i].toStdString();
        // The first entry filters the files shown.
        auto* fichiers = dialogue.findChild<QFileSystemModel*>();
        ASSERT_NE(fichiers, nullptr);
        EXPECT_EQ(fichiers->nameFilters(), c.motifs[0].split(' '));
    }
}

TEST(Prompts, FileDialogOpensOnTheProposedFileInItsFolder) {
    QTemporaryDir dir;
    const QString fichier = dir.filePath("clients.csv");
    QFile(fichier).open(QIODevice::WriteOnly);
    orv::FileRequest demande;
    demande.directory = QDir::homePath();
    demande.fileName = fichier;
    demande.title = "Choisir";
    demande.filter = "Fichiers texte (*.txt;*.csv)|*.txt;*.csv|Tous les fichiers (*.*)|*.*";
    QFileDialog dialogue;
    orv::prepareFileDialog(dialogue, demande);
    EXPECT_EQ(dialogue.windowTitle(), "Choisir");
    EXPECT_EQ(dialogue.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(QDir(dialogue.directory()).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_TRUE(dialogue.testOption(QFileDialog::DontUseNativeDialog));
}

TEST(Prompts, ScriptedServiceRecordsAndAnswers) {
    orvtest::PromptGuard guard;
    guard->messageAnswers.push_back(orv::MsgResult::No);
    EXPECT_EQ(orv::MsgBox(QStringLiteral("Question ?"), orv::MsgButtons::YesNo), orv::MsgResult::No);
    // With the script empty the default button answers.
    EXPECT_EQ(orv::MsgBox(QStringLiteral("Encore ?"), orv::MsgButtons::YesNo, orv::MsgIcon::None, {}, 1),
              orv::MsgResult::No);
    ASSERT_EQ(guard->messages().size(), 2u);
    EXPECT_EQ(guard->messages()[0].title, QStringLiteral("OrvaneDB"));
    EXPECT_EQ(guard->lastMessage(), QStringLiteral("Encore ?"));
}
