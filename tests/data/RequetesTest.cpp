// Saved queries: listed at load, loaded by a choice in the combo, saved under the combo's text,
// deleted.
#include "DonneesFixture.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QRegularExpression>

using namespace donneestest;

namespace {

class Requetes : public DonneesTest {
protected:
    // Two saved queries, then the builder with its SQL part open.
    void OuvrirAvecRequetes() {
        orv::gDB.CreateQueryDef("Zéro", "SELECT *\nFROM Zones");
        orv::gDB.CreateQueryDef("Parisiens", "SELECT Nom FROM Clients WHERE Ville = 'Paris'");
        Ouvrir();
        SQLOuvrir();
    }
    QStringList Entrees() {
        QStringList out;
        for (int i = 0; i < f().cboRequetes->count(); ++i) out << f().cboRequetes->itemText(i);
        return out;
    }
    QStringList Enregistrees() {
        QStringList out;
        for (const engine::QueryDef q : orv::gDB.QueryDefs()) out << q.Name();
        return out;
    }
    // The user's choice of an entry in the combo's list.
    void Choisir(int index) {
        QComboBox* c = f().cboRequetes;
        c->showPopup();
        QAbstractItemView* v = c->view();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(index, 0)).center());
    }
    void Titre(const QString& titre) { f().cboRequetes->setEditText(titre); }
    // Typing, accented letters included.
    static void Taper(QWidget* w, const QString& texte) {
        for (const QChar c : texte) QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
    void Enregistrer() { QTest::mouseClick(f().cmdValiderRequete, Qt::LeftButton); }
    void Supprimer() { QTest::mouseClick(f().cmdSupprimerRequete, Qt::LeftButton); }
};

TEST_F(Requetes, ListedAtLoadAndLoadedByAChoice) {
    OuvrirAvecRequetes();
    EXPECT_EQ(Entrees(), (QStringList{"Zéro", "Parisiens"}));
    EXPECT_EQ(f().cboRequetes->currentIndex(), -1);
    EXPECT_EQ(f().cboRequetes->currentText(), "");
    EXPECT_EQ(Texte(), "");
    Choisir(0);
    EXPECT_EQ(Texte(), "SELECT *\nFROM Zones");
    Choisir(1);
    EXPECT_EQ(Texte(), "SELECT Nom FROM Clients WHERE Ville = 'Paris'");
    // Typing in the combo's text loads nothing.
    Texte("abc");
    QTest::keyClicks(f().cboRequetes->lineEdit(), "Parisiens");
    EXPECT_EQ(Texte(), "abc");
    EXPECT_TRUE(prompts->shown.empty());
}

// Only picking an entry loads a query: a name typed in the combo, then Enter or the focus going
// elsewhere, leaves the SQL being typed as it is and adds no entry.
TEST_F(Requetes, TypingANameNeverLoadsTheQuery) {
    OuvrirAvecRequetes();
    const QString enCours = "SELECT Nom FROM Clients WHERE";
    Texte(enCours);
    QLineEdit* saisie = f().cboRequetes->lineEdit();
    for (const QString& nom : {QStringLiteral("Parisiens"), QStringLiteral("Zéro"), QStringLiteral("Par")}) {
        for (const Qt::Key touche : {Qt::Key_Return, Qt::Key_Enter}) {
            Texte(enCours);
            saisie->setFocus();
            saisie->clear();
            Taper(saisie, nom);
            QTest::keyClick(saisie, touche);
            EXPECT_EQ(Texte(), enCours) << nom.toStdString();
            EXPECT_EQ(Entrees(), (QStringList{"Zéro", "Parisiens"})) << nom.toStdString();
            EXPECT_EQ(saisie->text(), nom);
        }
        f().txtSQL->setFocus();
        EXPECT_EQ(Texte(), enCours) << nom.toStdString();
    }
    EXPECT_EQ(f().cboRequetes->currentIndex(), -1);
    EXPECT_TRUE(prompts->shown.empty());

    // A choice by the keyboard in the combo is a pick.
    saisie->setFocus();
    QTest::keyClick(saisie, Qt::Key_Down);
    EXPECT_EQ(f().cboRequetes->currentText(), "Zéro");
    EXPECT_EQ(Texte(), "SELECT *\nFROM Zones");
    // Typing over the chosen entry's name and pressing Enter does not load again.
    Texte(enCours);
    saisie->selectAll();
    Taper(saisie, "Parisiens");
    QTest::keyClick(saisie, Qt::Key_Return);
    f().txtSQL->setFocus();
    EXPECT_EQ(Texte(), enCours);
}

TEST_F(Requetes, SaveAddsTheTitleAtTheEndAndShowsTheStoredText) {
    OuvrirAvecRequetes();
    Texte("SELECT Nom\nFROM Clients  ");
    Titre("Au début");
    Enregistrer();
    EXPECT_EQ(Entrees(), (QStringList{"Zéro", "Parisiens", "Au début"}));
    EXPECT_EQ(f().cboRequetes->currentIndex(), 2);
    EXPECT_EQ(Texte(), orv::gDB.QueryDefs().Item("Au début").SQL());
    EXPECT_EQ(orv::gDB.QueryDefs().Item("Au début").SQL(), "SELECT Nom\nFROM Clients  ");
    EXPECT_TRUE(prompts->shown.empty());
}

TEST_F(Requetes, SaveWithoutTextOrTitle) {
    OuvrirAvecRequetes();
    orv::MessageAfficher("avant");
    Texte("   ");
    Titre("Essai");
    Enregistrer();
    EXPECT_EQ(orv::MessageDernier(), "avant");

    Texte("SELECT * FROM Zones");
    Titre("   ");
    f().txtSQL->setFocus();
    Enregistrer();
    EXPECT_EQ(orv::MessageDernier(), "Donnez un titre à votre requête !");
    EXPECT_TRUE(f().cboRequetes->hasFocus() || f().cboRequetes->lineEdit()->hasFocus());
    EXPECT_EQ(Enregistrees(), (QStringList{"Zéro", "Parisiens"}));
    EXPECT_EQ(f().cboRequetes->count(), 2);
    EXPECT_TRUE(prompts->shown.empty());
}

// A name already in use, by a query or a table, is refused by the engine: its number and
// description are shown, and nothing changes.
TEST_F(Requetes, SaveUnderANameInUse) {
    OuvrirAvecRequetes();
    for (const QString& nom : {QStringLiteral("Parisiens"), QStringLiteral("Clients")}) {
        prompts->clear();
        Texte("SELECT * FROM Zones");
        Titre(nom);
        Enregistrer();
        ASSERT_EQ(prompts->messages().size(), 1u) << nom.toStdString();
        const orv::MessageRequest m = prompts->messages()[0];
        EXPECT_FALSE(m.text.startsWith("Erreur")) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QRegularExpression("^\\d+\r\n."))) << m.text.toStdString();
        EXPECT_EQ(m.buttons, orv::MsgButtons::OK);
        EXPECT_EQ(m.title, "OrvaneDB");
        EXPECT_EQ(Entrees(), (QStringList{"Zéro", "Parisiens"}));
        EXPECT_EQ(Texte(), "SELECT * FROM Zones");
        EXPECT_EQ(orv::gDB.QueryDefs().Item("Parisiens").SQL(), "SELECT Nom FROM Clients WHERE Ville = 'Paris'");
    }
}

TEST_F(Requetes, DeleteOnlyTheChosenEntryWhileTheTextNamesIt) {
    OuvrirAvecRequetes();
    // Nothing chosen yet, even with a name typed.
    Titre("Parisiens");
    Supprimer();
    EXPECT_EQ(Enregistrees(), (QStringList{"Zéro", "Parisiens"}));

    // Chosen, then the text edited: nothing goes.
    Choisir(0);
    Titre("Parisiens");
    Supprimer();
    EXPECT_EQ(Enregistrees(), (QStringList{"Zéro", "Parisiens"}));
    EXPECT_EQ(Entrees(), (QStringList{"Zéro", "Parisiens"}));

    Choisir(1);
    Supprimer();
    EXPECT_EQ(Enregistrees(), (QStringList{"Zéro"}));
    EXPECT_EQ(Entrees(), (QStringList{"Zéro"}));
    EXPECT_EQ(f().cboRequetes->currentText(), "");
    EXPECT_EQ(f().cboRequetes->currentIndex(), -1);
    EXPECT_EQ(Texte(), "");
    EXPECT_TRUE(prompts->shown.empty());
}

TEST_F(Requetes, AQueryDeletedByAnotherUserLeavesTheWindowUsable) {
    OuvrirAvecRequetes();
    engine::Database autre = ws().OpenDatabase(base, false);
    autre.QueryDefs().Delete("Zéro");
    autre.Close();
    Texte("abc");
    Choisir(0);
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_TRUE(prompts->lastMessage().startsWith("Erreur 3265\r\n"));
    EXPECT_EQ(Texte(), "abc");
    Supprimer();
    EXPECT_EQ(prompts->messages().size(), 2u);
    Choisir(1);
    EXPECT_EQ(Texte(), "SELECT Nom FROM Clients WHERE Ville = 'Paris'");
}

}  // namespace
