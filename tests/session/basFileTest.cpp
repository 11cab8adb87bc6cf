// The file selection routine on the scripted file dialog: the filters and folders of its keys,
// the message for an unknown key, the file proposed again, and what it returns.
#include "SessionFixture.h"

#include "platform/Paths.h"
#include "session/basFile.h"
#include "support/ScriptedPrompts.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kTous = QStringLiteral("|Tous les fichiers (*.*)|*.*");
const QString kPasTrouve = QStringLiteral("Fonction 'FichierSelection' : Pattern non trouvé");

class FileSelection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        orv::Default<orv::frmFile>().Unload();
        existant = dir.filePath(QStringLiteral("clients.csv"));
        QFile f(existant);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void TearDown() override { orv::Default<orv::frmFile>().Unload(); }

    std::vector<orv::FileRequest> Demandes() {
        std::vector<orv::FileRequest> out;
        for (const auto& s : prompts->shown)
            if (s.kind == orvtest::Shown::Kind::File) out.push_back(s.file);
        return out;
    }

    QTemporaryDir dir;
    QString existant;
    orvtest::PromptGuard prompts;
};

TEST_F(FileSelection, KeysGiveTheirFilterEntriesAndFolder) {
    const QString programme = orv::programFolder();
    const struct {
        QString pattern;
        QString filtre;
        bool message;
        QString dossier;
    } cas[] = {
        {"csv", "Fichiers texte (*.txt;*.csv)|*.txt;*.csv" + kTous, false, programme},
        {"csv|img", "Fichiers texte (*.txt;*.csv)|*.txt;*.csv|Images (*.bmp;*.jpg)|*.bmp;*.jpg" + kTous, false, programme},
        {"lst|xls|wps", "Import Zelmora (*.lst;*.txt)|*.lst;*.txt|Tableaux Excel (*.xls)|*.xls|Documents Works (*.wps)|*.wps" + kTous,
         false, programme},
        {"xls|doc", "Tableaux Excel (*.xls)|*.xls|Documents Word (*.doc)|*.doc" + kTous, false, orv::programPath("Documents")},
        // Keys are compared with their case: the entry is made from the key as written.
        {"CSV", "Fichiers CSV(*.CSV)|*.CSV" + kTous, true, programme},
        {"", "Fichiers (*.)|*." + kTous, true, programme},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pattern.toStdString());
        prompts->clear();
        QString dossier, titre;
        EXPECT_EQ(orv::FichierSelection(c.pattern, dossier, titre), QString());
        EXPECT_EQ(dossier, c.dossier);  // the caller's variable receives the folder
        const auto demandes = Demandes();
        ASSERT_EQ(demandes.size(), 1u);  // the dialog opens, also after the message
        EXPECT_EQ(demandes[0].filter, c.filtre);
        EXPECT_EQ(demandes[0].directory, c.dossier);
        EXPECT_EQ(demandes[0].kind, orv::FileRequest::Kind::Open);
        EXPECT_TRUE(demandes[0].mustExist);
        EXPECT_EQ(demandes[0].title, QString());
        ASSERT_EQ(prompts->messages().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(prompts->messages()[0].text, kPasTrouve);
            EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("OrvaneDB"));
            EXPECT_EQ(prompts->messages()[0].buttons, orv::MsgButtons::OK);
        }
    }
}

TEST_F(FileSelection, GivenFolderAndTitleAreUsed) {
    QString dossier = dir.path(), titre = QStringLiteral("Choisir le fichier");
    orv::FichierSelection(QStringLiteral("doc"), dossier, titre);
    EXPECT_EQ(dossier, dir.path());
    ASSERT_EQ(Demandes().size(), 1u);
    EXPECT_EQ(Demandes()[0].directory, dir.path());
    EXPECT_EQ(Demandes()[0].title, titre);
}

TEST_F(FileSelection, ChosenFileIsProposedAgainUntilTheWindowsAreUnloaded) {
    QString dossier, titre;
    prompts->fileAnswers.push_back(existant);
    EXPECT_EQ(orv::FichierSelection(QStringLiteral("csv"), dossier, titre), existant);
    EXPECT_EQ(Demandes()[0].fileName, QString());
    EXPECT_TRUE(orv::Default<orv::frmFile>().IsLoaded());
    EXPECT_EQ(orv::Default<orv::frmFile>().Caption(), QStringLiteral("Form2"));
    EXPECT_FALSE(orv::Default<orv::frmFile>().widget()->isVisible());

    // Cancel: "" although a file was proposed; the proposal stays.
    EXPECT_EQ(orv::FichierSelection(QStringLiteral("csv"), dossier, titre), QString());
    EXPECT_EQ(Demandes()[1].fileName, existant);
    // A name that is no existing file is never returned.
    prompts->fileAnswers.push_back(dir.filePath(QStringLiteral("absent.csv")));
    EXPECT_EQ(orv::FichierSelection(QStringLiteral("csv"), dossier, titre), QString());
    EXPECT_EQ(Demandes()[2].fileName, existant);

    // The main window's actions unload every window: the next dialog proposes nothing.
    orv::Default<orv::frmFile>().Unload();
    orv::FichierSelection(QStringLiteral("csv"), dossier, titre);
    EXPECT_EQ(Demandes()[3].fileName, QString());
}

}  // namespace
