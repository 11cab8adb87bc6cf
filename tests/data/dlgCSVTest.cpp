// The CSV dialog opened by the record grid window's "&CSV" button, driven while it is shown.
#include "GrilleFixture.h"

#include "data/dlgCSV.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace grilletest;
using orv::frmDonneesAfficher;

namespace {

class CsvDialog : public GrilleTest {
protected:
    void SetUp() override {
        GrilleTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }
    void TearDown() override {
        orv::Default<orv::dlgCSV>().Unload();
        QLocale::setDefault(QLocale::system());
        GrilleTest::TearDown();
    }

    static QByteArray Lire(const QString& chemin) {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }
    static void Ecrire(const QString& chemin, const QByteArray& octets) {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(octets);
    }
};

TEST_F(CsvDialog, CsvButtonExportsEveryFieldOfTheDisplayedSetToTheChosenFile) {
    frmDonneesAfficher& w = Ouvrir(QStringLiteral("SELECT [ID], [Nom client], [Remise], [Montant], [Actif] FROM [Clients] "
                                                  "WHERE [Ville] <> 'Lyon' ORDER BY [ID]"));
    // The user stands on the third record and has hidden a column: neither changes the export.
    w.Data1->setPosition(2);
    w.TDBGrid1->Columns(2).setVisible(false);
    const qint64 position = w.JeuAffiche().AbsolutePosition();

    const QString fichier = dir.filePath(QStringLiteral("clients.csv"));
    Ecrire(fichier, "export d'hier\r\n");
    prompts->fileAnswers.push_back(fichier);
    bool vu = false;
    prompts->dialogHandlers.push_back([&](QDialog& d) {
        vu = true;
        EXPECT_EQ(d.objectName(), QStringLiteral("dlgCSV"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Export Format CSV"));
        // Its bar keeps the green it was designed with: the dialog applies no theme.
        EXPECT_EQ(d.findChild<QWidget*>(QStringLiteral("pcbPanel"))->palette().color(QPalette::Window), QColor(0, 128, 0));
        auto* txtFichier = d.findChild<QLineEdit*>(QStringLiteral("txtFichier"));
        ASSERT_NE(txtFichier, nullptr);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdFichier")), Qt::LeftButton);
        EXPECT_EQ(txtFichier->text(), fichier);
        auto* exporter = d.findChild<QPushButton*>(QStringLiteral("cmdValider"));
        EXPECT_EQ(exporter->text(), QStringLiteral("&Exporter"));
        QTest::mouseClick(exporter, Qt::LeftButton);
        // No word on success, and the dialog stays for another export.
        EXPECT_TRUE(prompts->messages().empty());
        EXPECT_TRUE(d.isVisible());
        QTest::mouseClick(d.findChild<QToolButton*>(QStringLiteral("CmdQuitter")), Qt::LeftButton);
    });
    QTest::mouseClick(w.cmdValider[5], Qt::LeftButton);
    ASSERT_TRUE(vu);
    EXPECT_FALSE(orv::Default<orv::dlgCSV>().IsLoaded());

    // The file dialog asked for text files in the program folder, with no title.
    ASSERT_EQ(prompts->shown[1].kind, orvtest::Shown::Kind::File);
    const orv::FileRequest& demande = prompts->shown[1].file;
    EXPECT_EQ(demande.filter, QStringLiteral("Fichiers texte (*.txt;*.csv)|*.txt;*.csv|Tous les fichiers (*.*)|*.*"));
    EXPECT_EQ(demande.directory, orv::programFolder());
    EXPECT_EQ(demande.title, QString());
    EXPECT_TRUE(demande.mustExist);

    EXPECT_EQ(Lire(fichier), QByteArray("\"ID\";\"Nom client\";\"Remise\";\"Montant\";\"Actif\"\r\n"
                                        "1;\"Dupont\";\"50% de remise\";12,5;Vrai\r\n"
                                        "3;\"Martin\";\"\";3;Vrai\r\n"
                                        "4;\"O'Brien\";\"5%\";1200;Faux\r\n"
                                        "6;\"L'Hôte\";\"sans\";45;Vrai\r\n"
                                        "7;\"Dumas\";\"\";7;Faux\r\n"
                                        "8;\"Dubois\";\"\";80;Vrai\r\n"));
    EXPECT_EQ(w.JeuAffiche().AbsolutePosition(), position);
    EXPECT_EQ(w.Data1->Position(), 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CsvDialog, FileButtonCancelledEmptiesThePathAndTheExportSaysWhatFailed) {
    frmDonneesAfficher& w = Ouvrir();
    prompts->dialogHandlers.push_back([&](QDialog& d) {
        auto* txtFichier = d.findChild<QLineEdit*>(QStringLiteral("txtFichier"));
        txtFichier->setText(dir.filePath(QStringLiteral("tapé.csv")));
        // Cancel in the file dialog (no answer scripted): the box is emptied.
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdFichier")), Qt::LeftButton);
        EXPECT_EQ(txtFichier->text(), QString());
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdValider")), Qt::LeftButton);
    });
    QTest::mouseClick(w.cmdValider[5], Qt::LeftButton);
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("Export CSV"));
    EXPECT_TRUE(prompts->messages()[0].text.startsWith(QStringLiteral("Erreur 75\r\n")));
}

TEST_F(CsvDialog, TypedPathOfAWindowWithoutRecordsGetsAnEmptyFile) {
    frmDonneesAfficher& w = Ouvrir(QStringLiteral("SELECT [ID] FROM [Clients] WHERE [ID] = 0"));
    prompts->clear();
    const QString fichier = dir.filePath(QStringLiteral("vide.csv"));
    Ecrire(fichier, "ID\r\n1\r\n");
    prompts->dialogHandlers.push_back([&](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("txtFichier"))->setText(fichier);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdValider")), Qt::LeftButton);
    });
    QTest::mouseClick(w.cmdValider[5], Qt::LeftButton);
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("Pas d'enregistrements dans cette table"));
    EXPECT_EQ(Lire(fichier), QByteArray());
}

}  // namespace
