// The filter dialog "Sélection d'enregistrements" driven by its keys and buttons while it is shown
// modally, with French regional settings.
#include "data/dlgFiltre.h"
#include "session/Fenetre.h"
#include "session/basOrvaneDB.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using orv::dlgFiltre;

// The operators by their index in the list.
enum Op { Egal = 0, Sup = 1, Inf = 2, Diff = 3, SupEgal = 4, InfEgal = 5, Comme = 6, Entre = 7, Dans = 8, EstNul = 9 };

class FilterDialog : public ::testing::Test {
protected:
    void SetUp() override {
        localeAvant = QLocale();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        orv::Couleurs[0] = 0x869C1B;
        principale.resize(1000, 700);
        principale.move(40, 30);
        principale.show();
        orv::Form::setMdiArea(&principale);
    }
    void TearDown() override {
        d().Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        orv::Form::setMdiArea(nullptr);
        QLocale::setDefault(localeAvant);
    }

    static dlgFiltre& d() { return orv::Default<dlgFiltre>(); }

    // Sets the caller's variables as the popup menu does, shows the dialog and runs `pendant`
    // while it is shown; returns when it has closed.
    void Montrer(const QString& champ, int type, std::function<void(dlgFiltre&)> pendant, const QString& avant = {}) {
        d().nomChamp = champ;
        d().TypeColonne = type;
        d().NomColonne = QStringLiteral("Colonne ") + champ;
        d().Load();
        d().lblFiltreAvant->setText(avant);
        prompts->dialogHandlers.push_back([&](QDialog&) {
            pendant(d());
            // A dialog still shown is left with Esc.
            if (d().IsLoaded() && d().widget()->isVisible()) Touche(Qt::Key_Escape);
        });
        d().ShowModal();
    }

    static void Touche(Qt::Key touche) { QTest::keyClick(d().widget(), touche); }
    static void Choisir(int operateur) { d().cboOperateur->setCurrentIndex(operateur); }
    // Typed key by key; a character no key gives (the narrow no-break space) is put in as an
    // input method would.
    static void Taper(QLineEdit* saisie, const QString& texte) {
        saisie->setFocus();
        for (const QChar c : texte) {
            if (c.unicode() < 128) QTest::keyClick(saisie, c.toLatin1());
            else saisie->insert(QString(c));
        }
    }
    static QString Focus() { return d().widget()->focusWidget() ? d().widget()->focusWidget()->objectName() : QString(); }

    orvtest::PromptGuard prompts;
    QMdiArea principale;
    QLocale localeAvant;
};

// Inputs of one condition → the condition, or the refusal and where the focus went.
struct Cas {
    const char* nom;
    QString champ;
    int type;
    int operateur;  // -1: none chosen
    QString valeur, bas, haut, liste;
    bool non;
    QString filtre;  // expected when accepted
    QString refus;   // expected status text when refused
    QString focus;   // the input that takes the focus on a refusal
};

TEST_F(FilterDialog, OneConditionByOperatorAndType) {
    const QString numerique = QStringLiteral("Ce champ doit être numérique");
    const QString date = QStringLiteral("Ce champ doit correspondre à une date valide");
    const std::vector<Cas> cas = {
        {"apostrophe doubled", "Nom", 10, Egal, "O'Brien", {}, {}, {}, false, "([Nom] = 'O''Brien')", {}, {}},
        {"empty text is one blank", "Nom", 10, Egal, "", {}, {}, {}, false, "([Nom] = ' ')", {}, {}},
        {"text kept untrimmed", "Nom", 10, Diff, " a ", {}, {}, {}, false, "([Nom] <> ' a ')", {}, {}},
        {"like with its own wildcard", "Nom", 10, Comme, "Dup*", {}, {}, {}, false, "([Nom] LIKE 'Dup*')", {}, {}},
        {"memo is text", "Notes", 12, Egal, "l'a", {}, {}, {}, false, "([Notes] = 'l''a')", {}, {}},
        {"date day first", "D", 8, Egal, "3/2/2008", {}, {}, {}, false, "([D] = #02/03/2008 00:00:00#)", {}, {}},
        {"date and time", "D", 8, SupEgal, "03/02/2008 14:05", {}, {}, {}, false, "([D] >= #02/03/2008 14:05:00#)", {}, {}},
        {"date of two-digit year", "D", 8, Inf, "3/2/08", {}, {}, {}, false, "([D] < #02/03/2008 00:00:00#)", {}, {}},
        {"date year first", "D", 8, Egal, "2008-02-03", {}, {}, {}, false, "([D] = #02/03/2008 00:00:00#)", {}, {}},
        {"no such day", "D", 8, Egal, "31/02/2008", {}, {}, {}, false, {}, date, "txtFiltre_0"},
        {"no date", "D", 8, Egal, "demain", {}, {}, {}, false, {}, date, "txtFiltre_0"},
        {"integer", "Prix", 7, SupEgal, "10", {}, {}, {}, false, "([Prix] >= 10)", {}, {}},
        {"decimal comma", "Prix", 7, Egal, "1,5", {}, {}, {}, false, "([Prix] = 1.5)", {}, {}},
        {"decimal point", "Prix", 7, Egal, "1.5", {}, {}, {}, false, "([Prix] = 1.5)", {}, {}},
        {"grouped by a blank", "Prix", 5, Sup, "1 000,25", {}, {}, {}, false, "([Prix] > 1000.25)", {}, {}},
        {"negative", "Prix", 4, InfEgal, "-3", {}, {}, {}, false, "([Prix] <= -3)", {}, {}},
        {"grouped by the settings' own blank", "Prix", 7, Egal, QStringLiteral("1\u202F250,5"), {}, {}, {}, false, "([Prix] = 1250.5)", {}, {}},
        {"not a number", "Prix", 7, Egal, "abc", {}, {}, {}, false, {}, numerique, "txtFiltre_0"},
        {"1 2 is no number", "Prix", 7, Egal, "1 2", {}, {}, {}, false, {}, numerique, "txtFiltre_0"},
        {"a group of two", "Prix", 7, Sup, "12 34,5", {}, {}, {}, false, {}, numerique, "txtFiltre_0"},
        {"between, a bound badly grouped", "Prix", 7, Entre, {}, "1", "2 0", {}, false, {}, numerique, "txtFiltre_2"},
        {"in, a value badly grouped", "N", 3, Dans, {}, {}, {}, "1,2 3", false, {}, numerique, "txtIN"},
        {"yes/no reads as a number", "Actif", 1, Egal, "-1", {}, {}, {}, false, "([Actif] = -1)", {}, {}},
        {"between", "Prix", 7, Entre, {}, "1,5", "5", {}, false, "([Prix] BETWEEN 1.5 AND 5)", {}, {}},
        {"between, upper bound refused", "Prix", 7, Entre, {}, "1", "x", {}, false, {}, numerique, "txtFiltre_2"},
        {"between, lower bound refused", "Prix", 7, Entre, {}, "x", "5", {}, false, {}, numerique, "txtFiltre_1"},
        {"between dates", "D", 8, Entre, {}, "1/1/2008", "31/12/2008", {}, false,
         "([D] BETWEEN #01/01/2008 00:00:00# AND #12/31/2008 00:00:00#)", {}, {}},
        {"in keeps the typed blank", "N", 3, Dans, {}, {}, {}, "1, 2", false, "([N] IN (1,  2))", {}, {}},
        {"in, an empty piece is a blank text", "Nom", 10, Dans, {}, {}, {}, "a,,b", false, "([Nom] IN ('a', ' ', 'b'))", {}, {}},
        {"in, empty", "N", 3, Dans, {}, {}, {}, "", false, "([N] IN ())", {}, {}},
        {"in, split at the commas first", "Prix", 7, Dans, {}, {}, {}, "1,5", false, "([Prix] IN (1, 5))", {}, {}},
        {"in, one refused", "N", 3, Dans, {}, {}, {}, "1,x", false, {}, numerique, "txtIN"},
        {"is null negated", "Nom", 10, EstNul, {}, {}, {}, {}, true, " NOT ([Nom] IS NULL)", {}, {}},
        {"negated once", "Nom", 10, Egal, "Dupont", {}, {}, {}, true, " NOT ([Nom] = 'Dupont')", {}, {}},
        {"name given in brackets", "[Prix]", 7, SupEgal, "10", {}, {}, {}, false, "([Prix] >= 10)", {}, {}},
        {"name with a blank", "[Code postal]", 10, Egal, "75001", {}, {}, {}, false, "([Code postal] = '75001')", {}, {}},
        {"name with a closing bracket", "[a]b]", 3, Egal, "1", {}, {}, {}, false, "([a]]b] = 1)", {}, {}},
        {"no operator", "Nom", 10, -1, {}, {}, {}, {}, false, {}, "Vous n'avez pas sélectionné d'opérateurs.", "cboOpérateur"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        orv::MessageAfficher(QString());
        bool ouvertApresRefus = false;
        QString enCours;
        Montrer(c.champ, c.type, [&](dlgFiltre& f) {
            Choisir(c.operateur);
            if (c.non) f.chkNot->setChecked(true);
            if (c.operateur >= 0 && c.operateur < Entre) Taper(f.txtFiltre[0], c.valeur);
            if (c.operateur == Entre) {
                Taper(f.txtFiltre[1], c.bas);
                Taper(f.txtFiltre[2], c.haut);
            }
            if (c.operateur == Dans) Taper(f.txtIN, c.liste);
            Touche(Qt::Key_F12);
            ouvertApresRefus = f.widget()->isVisible();
            if (ouvertApresRefus) {
                EXPECT_EQ(Focus(), c.focus);
                enCours = f.lblFiltreEnCours->text();
            }
        });
        if (c.refus.isEmpty()) {
            EXPECT_FALSE(ouvertApresRefus);
            EXPECT_TRUE(d().OK);
            EXPECT_EQ(d().Filtre, c.filtre);
            EXPECT_EQ(d().lblFiltreEnCours->text(), c.filtre);
            EXPECT_EQ(orv::MessageDernier(), QString());
        } else {
            EXPECT_TRUE(ouvertApresRefus);
            EXPECT_EQ(orv::MessageDernier(), c.refus);
            EXPECT_EQ(enCours, QString());  // nothing collected
            EXPECT_FALSE(d().OK);
        }
        d().Unload();
    }
}

TEST_F(FilterDialog, ConditionsCollectedWithOrAndNegatedAtValidation) {
    // The tick of NOT before "OU ..." is dropped; ticked again at validation it negates the whole.
    Montrer(QStringLiteral("[Prix]"), 7, [&](dlgFiltre& f) {
        Choisir(Inf);
        f.chkNot->setChecked(true);
        Taper(f.txtFiltre[0], QStringLiteral("2"));
        QTest::mouseClick(f.cmdOu, Qt::LeftButton);
        EXPECT_EQ(f.cboOperateur->currentIndex(), -1);
        EXPECT_FALSE(f.chkNot->isChecked());
        EXPECT_TRUE(f.txtFiltre[0]->isHidden());
        EXPECT_EQ(f.txtFiltre[0]->text(), QString());
        EXPECT_EQ(Focus(), QStringLiteral("chkNot"));
        EXPECT_EQ(f.lblFiltreEnCours->text(), QStringLiteral(" NOT ([Prix] < 2)"));
        Choisir(Sup);
        Taper(f.txtFiltre[0], QStringLiteral("10"));
        f.chkNot->setChecked(true);
        QTest::mouseClick(f.cmdValider[1], Qt::LeftButton);
    });
    EXPECT_TRUE(d().OK);
    EXPECT_EQ(d().Filtre, QStringLiteral(" NOT (([Prix] < 2) OR ([Prix] > 10))"));
    d().Unload();

    // Not ticked again: no NOT at all.
    Montrer(QStringLiteral("Prix"), 7, [&](dlgFiltre& f) {
        Choisir(Inf);
        f.chkNot->setChecked(true);
        Taper(f.txtFiltre[0], QStringLiteral("2"));
        QTest::mouseClick(f.cmdOu, Qt::LeftButton);
        Choisir(Sup);
        Taper(f.txtFiltre[0], QStringLiteral("10"));
        Touche(Qt::Key_F12);
    });
    EXPECT_EQ(d().Filtre, QStringLiteral("(([Prix] < 2) OR ([Prix] > 10))"));
    d().Unload();

    // A refused value collects nothing: the next condition stands alone.
    Montrer(QStringLiteral("Prix"), 7, [&](dlgFiltre& f) {
        Choisir(Egal);
        Taper(f.txtFiltre[0], QStringLiteral("x"));
        QTest::mouseClick(f.cmdOu, Qt::LeftButton);
        EXPECT_EQ(orv::MessageDernier(), QStringLiteral("Ce champ doit être numérique"));
        EXPECT_EQ(f.cboOperateur->currentIndex(), Egal);
        f.txtFiltre[0]->setText(QStringLiteral("3"));
        Touche(Qt::Key_F12);
    });
    EXPECT_EQ(d().Filtre, QStringLiteral("([Prix] = 3)"));
}

// A condition collected with "OU ..." goes with the showing, however it ends: the next showing
// collects 3 then 7 and validates, and finds only those two.
TEST_F(FilterDialog, EveryClosingDropsTheConditionsCollectedWithOr) {
    struct Fermeture {
        const char* nom;
        std::function<void(dlgFiltre&)> fermer;
    };
    const std::vector<Fermeture> fermetures = {
        {"close box", [](dlgFiltre& f) { f.widget()->close(); }},
        {"Esc", [](dlgFiltre&) { Touche(Qt::Key_Escape); }},
        {"Echap", [](dlgFiltre& f) { QTest::mouseClick(f.cmdValider[0], Qt::LeftButton); }},
        {"unloaded while shown", [](dlgFiltre& f) { f.Unload(); }},
    };
    for (const Fermeture& c : fermetures) {
        SCOPED_TRACE(c.nom);
        Montrer(QStringLiteral("Montant"), 7, [&](dlgFiltre& f) {
            Choisir(Egal);
            Taper(f.txtFiltre[0], QStringLiteral("12"));
            QTest::mouseClick(f.cmdOu, Qt::LeftButton);
            ASSERT_EQ(f.lblFiltreEnCours->text(), QStringLiteral("([Montant] = 12)"));
            c.fermer(f);
        });
        EXPECT_FALSE(d().OK);
        Montrer(QStringLiteral("Montant"), 7, [&](dlgFiltre& f) {
            Choisir(Egal);
            Taper(f.txtFiltre[0], QStringLiteral("3"));
            QTest::mouseClick(f.cmdOu, Qt::LeftButton);
            EXPECT_EQ(f.lblFiltreEnCours->text(), QStringLiteral("([Montant] = 3)"));
            Choisir(Egal);
            Taper(f.txtFiltre[0], QStringLiteral("7"));
            Touche(Qt::Key_F12);
        });
        EXPECT_TRUE(d().OK);
        EXPECT_EQ(d().Filtre, QStringLiteral("(([Montant] = 3) OR ([Montant] = 7))"));
        d().Unload();
    }
}

TEST_F(FilterDialog, ValidationAfterOrNeedsALastConditionAndEscapeCancels) {
    Montrer(QStringLiteral("Prix"), 7, [&](dlgFiltre& f) {
        Choisir(Egal);
        Taper(f.txtFiltre[0], QStringLiteral("1"));
        QTest::mouseClick(f.cmdOu, Qt::LeftButton);
        orv::MessageAfficher(QString());
        Touche(Qt::Key_F12);
        EXPECT_TRUE(f.widget()->isVisible());
        EXPECT_EQ(orv::MessageDernier(), QStringLiteral("Vous n'avez pas sélectionné d'opérateurs."));
        EXPECT_EQ(Focus(), QStringLiteral("cboOpérateur"));
        Touche(Qt::Key_Escape);
        EXPECT_FALSE(f.widget()->isVisible());
    });
    EXPECT_FALSE(d().OK);
    d().Unload();

    // A showing ended by validation, the next one by "Echap": not validated.
    Montrer(QStringLiteral("Prix"), 7, [&](dlgFiltre&) {
        Choisir(EstNul);
        Touche(Qt::Key_F12);
    });
    EXPECT_TRUE(d().OK);
    d().Unload();
    Montrer(QStringLiteral("Prix"), 7, [&](dlgFiltre& f) {
        Choisir(EstNul);
        QTest::mouseClick(f.cmdValider[0], Qt::LeftButton);
    });
    EXPECT_FALSE(d().OK);
}

TEST_F(FilterDialog, TheWindowAndItsInputs) {
    Montrer(QStringLiteral("[Prix]"), 7, [&](dlgFiltre& f) {
        QWidget* w = f.widget();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Sélection d'enregistrements"));
        EXPECT_EQ(f.lblFiltre[0]->text(), QStringLiteral("Critère à appliquer à la colonne \r\nColonne [Prix]"));
        EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("cboOpérateur")), f.cboOperateur);
        QStringList operateurs;
        for (int i = 0; i < f.cboOperateur->count(); ++i) operateurs << f.cboOperateur->itemText(i);
        EXPECT_EQ(operateurs, (QStringList{"=", ">", "<", "<>", ">=", "<=", "LIKE", "BETWEEN", "IN", "IS NULL"}));
        EXPECT_EQ(f.txtIN->toolTip(), QStringLiteral("Saisissez des valeurs séparées par des virgules (,) "));
        EXPECT_EQ(f.cmdValider[0]->text(), QStringLiteral("Echap"));
        EXPECT_EQ(f.cmdInit->text(), QStringLiteral("Réinitialiser"));
        EXPECT_EQ(f.cmdOu->text(), QStringLiteral("OU ..."));
        EXPECT_FALSE(f.cmdValider[1]->icon().isNull());
        EXPECT_EQ(f.pcbPanel->palette().color(QPalette::Window), QColor(27, 156, 134));

        // Placed over the main window: centred across, 550 twips lower than centred down.
        const QRect p = principale.frameGeometry();
        EXPECT_EQ(w->frameGeometry().left(), p.left() + (p.width() - w->frameGeometry().width()) / 2);
        // No previous filter: the lower window, without the AND box.
        EXPECT_EQ(w->height(), orv::twips(4845));
        EXPECT_TRUE(f.chkAnd->isHidden());

        // The inputs each operator shows; F5 goes back to the list.
        struct Vues {
            int operateur;
            bool valeur, bornes, liste;
        };
        for (const Vues& v : std::vector<Vues>{{-1, false, false, false}, {Egal, true, false, false}, {Comme, true, false, false},
                                               {Entre, false, true, false}, {Dans, false, false, true}, {EstNul, false, false, false}}) {
            SCOPED_TRACE(v.operateur);
            f.txtFiltre[0]->setText(QStringLiteral("reste"));
            Choisir(v.operateur);
            EXPECT_EQ(f.txtFiltre[0]->isVisible(), v.valeur);
            EXPECT_EQ(f.txtFiltre[0]->text(), QString());
            EXPECT_EQ(f.txtFiltre[1]->isVisible(), v.bornes);
            EXPECT_EQ(f.lblAnd->isVisible(), v.bornes);
            EXPECT_EQ(f.txtFiltre[2]->isVisible(), v.bornes);
            EXPECT_EQ(f.txtIN->isVisible(), v.liste);
        }
        f.txtIN->setFocus();
        Touche(Qt::Key_F5);
        EXPECT_EQ(Focus(), QStringLiteral("cboOpérateur"));
    });

    // A previous filter: the higher window with the AND box, unticked.
    Montrer(QStringLiteral("Prix"), 7, [&](dlgFiltre& f) {
        EXPECT_EQ(f.widget()->height(), orv::twips(6600));
        EXPECT_TRUE(f.chkAnd->isVisible());
        EXPECT_FALSE(f.chkAnd->isChecked());
        EXPECT_EQ(f.lblFiltreAvant->text(), QStringLiteral("([Prix] > 1)"));
        // "Réinitialiser" blanks the previous filter and drops the collected conditions; the box
        // keeps its tick and stays shown.
        f.chkAnd->setChecked(true);
        Choisir(Egal);
        Taper(f.txtFiltre[0], QStringLiteral("1"));
        QTest::mouseClick(f.cmdOu, Qt::LeftButton);
        QTest::mouseClick(f.cmdInit, Qt::LeftButton);
        EXPECT_EQ(f.lblFiltreAvant->text(), QString());
        EXPECT_TRUE(f.chkAnd->isVisible());
        EXPECT_TRUE(f.chkAnd->isChecked());
        EXPECT_EQ(f.lblFiltreEnCours->text(), QStringLiteral("([Prix] = 1)"));
        Choisir(Egal);
        Taper(f.txtFiltre[0], QStringLiteral("2"));
        Touche(Qt::Key_F12);
    }, QStringLiteral("([Prix] > 1)"));
    EXPECT_EQ(d().Filtre, QStringLiteral("([Prix] = 2)"));
    EXPECT_TRUE(d().chkAnd->isChecked());
}

}  // namespace
