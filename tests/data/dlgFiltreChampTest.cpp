// The single-field filter dialog "Filtre sur un champ", driven directly on a table of the open
// database, with French regional settings.
#include "GrilleFixture.h"

#include "data/dlgFiltreChamp.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>

using namespace grilletest;
using orv::dlgFiltreChamp;

namespace {

const QString kTable = QStringLiteral("Fiches clients");

class SingleFieldFilter : public GrilleTest {
protected:
    void SetUp() override {
        localeAvant = QLocale();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        GrilleTest::SetUp();
        Table(orv::gDB, kTable,
              {{QStringLiteral("Nom"), engine::dbText, 50}, {QStringLiteral("Prix"), engine::dbDouble, 0},
               {QStringLiteral("Code postal"), engine::dbText, 5}, {QStringLiteral("Naissance"), engine::dbDate, 0},
               {QStringLiteral("Notes"), engine::dbMemo, 0}});
        for (const char* valeurs : {"'Dupont', 12.5, '75001', #02/03/2008#, 'a'", "'Durand', 20, '69002', #03/02/2008#, Null",
                                    "'O''Brien', 8, '75001', #12/25/1990#, 'b'", "'Dupont', 100, '13001', Null, Null"})
            orv::gDB.Execute(QStringLiteral("INSERT INTO [Fiches clients] VALUES (") + QString::fromUtf8(valeurs) + QLatin1Char(')'));
    }
    void TearDown() override {
        d().Unload();
        GrilleTest::TearDown();
        QLocale::setDefault(localeAvant);
    }

    static dlgFiltreChamp& d() { return orv::Default<dlgFiltreChamp>(); }

    static void Champ(const QString& nom) {
        QListWidget* l = d().lstChamp;
        const auto trouves = l->findItems(nom, Qt::MatchExactly);
        ASSERT_EQ(trouves.size(), 1) << nom.toStdString();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(trouves[0]).center());
    }
    // A row as the user fills it: the condition, a click in the value combo, the value typed.
    static void Ligne(int i, int condition, const QString& valeur) {
        d().cboCondition[i]->setCurrentIndex(condition);
        QTest::mouseClick(d().cboValeur[i]->lineEdit(), Qt::LeftButton);
        d().cboValeur[i]->lineEdit()->setText(valeur);
    }
    static QStringList Textes(const QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    }
    // The records of the table that a filter keeps.
    static qint64 Compte(const QString& filtre) {
        engine::Recordset rs = orv::gDB.OpenRecordset(QStringLiteral("SELECT * FROM [Fiches clients]"));
        rs.setFilter(filtre);
        return rs.OpenRecordset().RecordCount();
    }

    QLocale localeAvant;
};

TEST_F(SingleFieldFilter, FieldsConditionsAndValuesOfTheChosenField) {
    d().NomTable(kTable);
    d().Load();
    QWidget* w = d().widget();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Filtre sur un champ"));
    EXPECT_EQ(d().Label1->text(), QStringLiteral("Liste des Champs"));
    QStringList champs;
    for (int i = 0; i < d().lstChamp->count(); ++i) champs << d().lstChamp->item(i)->text();
    EXPECT_EQ(champs, (QStringList{"Nom", "Prix", "Code postal", "Naissance", "Notes"}));
    EXPECT_TRUE(d().optET[0]->isChecked());
    EXPECT_FALSE(d().optET[1]->isChecked() || d().optOU[1]->isChecked());

    Champ(QStringLiteral("Nom"));
    EXPECT_EQ(d().frachamp->text(), QStringLiteral("Sélection de Nom"));
    EXPECT_EQ(Textes(d().cboCondition[2]), (QStringList{" ", "est égal à", "est différent de", "est supérieur à", "est supérieur ou égal à",
                                                        "est inférieur à", "est inférieur ou égal à", "commence par", "finit par", "contient"}));
    // The distinct values, sorted; only row 0 open.
    EXPECT_EQ(Textes(d().cboValeur[0]), (QStringList{"Dupont", "Durand", "O'Brien"}));
    EXPECT_EQ(d().cboValeur[0]->currentText(), QString());
    EXPECT_TRUE(d().cboCondition[0]->isEnabled());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(d().cboValeur[i]->isEnabled()) << i;
    EXPECT_FALSE(d().cboCondition[1]->isEnabled());
    EXPECT_FALSE(d().fraoperateur[0]->isEnabled());
    // A condition opens its value and its Et/Ou; a click in the value opens the next row.
    d().cboCondition[0]->setCurrentIndex(1);
    EXPECT_TRUE(d().cboValeur[0]->isEnabled());
    EXPECT_TRUE(d().fraoperateur[0]->isEnabled());
    EXPECT_FALSE(d().cboCondition[1]->isEnabled());
    QTest::mouseClick(d().cboValeur[0]->lineEdit(), Qt::LeftButton);
    EXPECT_TRUE(d().cboCondition[1]->isEnabled());
    d().cboCondition[0]->setCurrentIndex(0);
    EXPECT_FALSE(d().cboValeur[0]->isEnabled());

    // A number field: the blank and the six comparisons; its values in the regional form.
    Champ(QStringLiteral("Prix"));
    EXPECT_EQ(Textes(d().cboCondition[0]).size(), 7);
    EXPECT_EQ(Textes(d().cboValeur[0]), (QStringList{"8", "12,5", "20", "100"}));
    EXPECT_FALSE(d().cboCondition[1]->isEnabled());
    EXPECT_TRUE(prompts->messages().empty());
}

TEST_F(SingleFieldFilter, FilterBuiltFromTheRows) {
    struct Rang {
        int condition;
        QString valeur;
    };
    struct Cas {
        const char* nom;
        QString champ;
        std::vector<Rang> rangs;  // condition 0 leaves a row without a condition
        std::vector<bool> ou;     // Ou ticked between rows 0-1 and 1-2
        QString filtre;
        qint64 enregistrements;
    };
    const std::vector<Cas> cas = {
        {"equal", "Nom", {{1, "Dupont"}}, {}, "[Nom] = 'Dupont'", 2},
        {"begins with", "Nom", {{7, "Dup"}}, {}, "[Nom] LIKE 'Dup*'", 2},
        {"ends with", "Nom", {{8, "ont"}}, {}, "[Nom] LIKE '*ont'", 2},
        {"contains", "Nom", {{9, "upo"}}, {}, "[Nom] LIKE '*upo*'", 2},
        // Neither option of the second frame is chosen until the user picks one: Ou.
        {"no choice in the second frame is Ou", "Prix", {{3, "1"}, {5, "50"}, {1, "100"}}, {}, "[Prix] > 1 AND [Prix] < 50 OR [Prix] = 100", 4},
        {"between two numbers with Et", "Prix", {{3, "10"}, {5, "20"}}, {}, "[Prix] > 10 AND [Prix] < 20", 1},
        {"Ou", "Prix", {{6, "10"}, {4, "100"}}, {true}, "[Prix] <= 10 OR [Prix] >= 100", 2},
        {"an apostrophe is doubled", "Nom", {{1, "O'Brien"}}, {}, "[Nom] = 'O''Brien'", 1},
        {"a name with a blank", "Code postal", {{1, "75001"}}, {}, "[Code postal] = '75001'", 2},
        {"a date typed day first", "Naissance", {{1, "3/2/2008"}}, {}, "[Naissance] = #02/03/2008 00:00:00#", 1},
        {"a decimal comma", "Prix", {{1, "12,5"}}, {}, "[Prix] = 12.5", 1},
        {"no condition in row 0", "Nom", {{0, "Dupont"}, {1, "Durand"}}, {}, "", 4},
        {"rows 0 and 2 without row 1", "Nom", {{1, "Durand"}, {0, ""}, {1, "Dupont"}}, {}, "[Nom] = 'Durand'", 1},
    };
    d().NomTable(kTable);
    d().Load();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        d().lstChamp->setCurrentRow(-1);  // so that choosing the same field again resets the rows
        Champ(c.champ);
        for (std::size_t i = 0; i < c.rangs.size(); ++i) {
            if (i > 0) d().cboCondition[i]->setEnabled(true);  // a click in the row before opens it
            Ligne(int(i), c.rangs[i].condition, c.rangs[i].valeur);
        }
        for (std::size_t i = 0; i < c.ou.size(); ++i)
            if (c.ou[i]) d().optOU[i]->click();
        QTest::keyClick(d().widget(), Qt::Key_F12);
        EXPECT_EQ(d().Filtre, c.filtre);
        EXPECT_EQ(Compte(d().Filtre), c.enregistrements);
        d().optET[0]->setChecked(true);
    }
    EXPECT_TRUE(prompts->messages().empty());
    EXPECT_TRUE(d().IsLoaded());

    // A value chosen in the list is written from the value itself (a date of the list, a number).
    Champ(QStringLiteral("Naissance"));
    d().cboCondition[0]->setCurrentIndex(1);
    const int noel = d().cboValeur[0]->findText(QStringLiteral("25/12/1990"));
    ASSERT_GE(noel, 0) << Textes(d().cboValeur[0]).join(QLatin1Char('|')).toStdString();
    d().cboValeur[0]->setCurrentIndex(noel);
    d().FiltreConstruire();
    EXPECT_EQ(d().Filtre, QStringLiteral("[Naissance] = #12/25/1990 00:00:00#"));
    EXPECT_EQ(Compte(d().Filtre), 1);
    Champ(QStringLiteral("Prix"));
    d().cboCondition[0]->setCurrentIndex(1);
    d().cboValeur[0]->setCurrentIndex(d().cboValeur[0]->findText(QStringLiteral("12,5")));
    d().FiltreConstruire();
    EXPECT_EQ(d().Filtre, QStringLiteral("[Prix] = 12.5"));
}

// A number or a date typed that the regional settings cannot read is refused, not guessed: the
// message, the focus on the value, the filter as it was and the dialog open.
TEST_F(SingleFieldFilter, ANumberOrADateTheSettingsCannotReadIsRefused) {
    const QString numerique = QStringLiteral("Ce champ doit être numérique");
    const QString date = QStringLiteral("Ce champ doit correspondre à une date valide");
    const struct {
        const char* nom;
        QString champ;
        int ligne;  // the row of the value refused (the rows before it are sound)
        QString valeur;
        QString message;
    } cas[] = {
        {"1 2", "Prix", 0, "1 2", numerique},
        {"a group of two", "Prix", 0, "12 34", numerique},
        {"a word", "Prix", 0, "douze", numerique},
        {"in the second row", "Prix", 1, "1 2", numerique},
        {"no such day", "Naissance", 0, "31/02/2008", date},
        {"no date", "Naissance", 0, "demain", date},
    };
    d().NomTable(kTable);
    prompts->dialogHandlers.push_back([&](QDialog&) {
        for (const auto& c : cas) {
            SCOPED_TRACE(c.nom);
            prompts->clear();
            d().lstChamp->setCurrentRow(-1);
            Champ(c.champ);
            if (c.ligne == 1) {
                Ligne(0, 3, QStringLiteral("10"));
                d().cboCondition[1]->setEnabled(true);
            }
            Ligne(c.ligne, 1, c.valeur);
            d().Filtre = QStringLiteral("[Prix] = 1");
            QTest::mouseClick(d().CmdQuitter, Qt::LeftButton);
            ASSERT_TRUE(d().IsLoaded());
            ASSERT_EQ(prompts->messages().size(), 1u);
            EXPECT_EQ(prompts->messages()[0].text, c.message);
            EXPECT_EQ(d().Filtre, QStringLiteral("[Prix] = 1"));
            EXPECT_EQ(d().widget()->focusWidget(), d().cboValeur[c.ligne]);
            // F12 refuses it the same way.
            QTest::keyClick(d().widget(), Qt::Key_F12);
            EXPECT_EQ(prompts->messages().size(), 2u);
            EXPECT_EQ(d().Filtre, QStringLiteral("[Prix] = 1"));
        }
        // A value the settings read, with their own group separator: the filter, and the dialog goes.
        Champ(QStringLiteral("Prix"));
        Ligne(0, 4, QStringLiteral("1\u202F000,5"));
        QTest::mouseClick(d().CmdQuitter, Qt::LeftButton);
    });
    d().ShowModal();
    EXPECT_FALSE(d().IsLoaded());
    EXPECT_EQ(d().Filtre, QStringLiteral("[Prix] >= 1000.5"));
}

TEST_F(SingleFieldFilter, AMemoFieldIsRefusedAndTheRowsKeepTheOtherField) {
    d().NomTable(kTable);
    d().Load();
    Champ(QStringLiteral("Nom"));
    Ligne(0, 7, QStringLiteral("Du"));
    Champ(QStringLiteral("Notes"));
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("Ce champ ne peut être filtré"));
    EXPECT_EQ(prompts->messages()[0].buttons, orv::MsgButtons::OK);
    EXPECT_EQ(prompts->messages()[0].icon, orv::MsgIcon::None);
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("OrvaneDB"));
    EXPECT_EQ(d().frachamp->text(), QStringLiteral("Sélection de Nom"));
    EXPECT_EQ(d().cboCondition[0]->currentIndex(), 7);
    EXPECT_EQ(d().cboValeur[0]->currentText(), QStringLiteral("Du"));
    EXPECT_EQ(d().lstChamp->currentItem()->text(), QStringLiteral("Nom"));
    d().FiltreConstruire();
    EXPECT_EQ(d().Filtre, QStringLiteral("[Nom] LIKE 'Du*'"));
}

TEST_F(SingleFieldFilter, EscapeAfterF12KeepsTheFilterAndTheCloseButtonBuildsIt) {
    d().NomTable(kTable);
    prompts->dialogHandlers.push_back([](QDialog&) {
        Champ(QStringLiteral("Prix"));
        Ligne(0, 3, QStringLiteral("10"));
        QTest::keyClick(d().widget(), Qt::Key_F12);
        EXPECT_TRUE(d().IsLoaded());
        Ligne(0, 5, QStringLiteral("99"));
        QTest::keyClick(d().widget(), Qt::Key_Escape);
    });
    d().ShowModal();
    EXPECT_FALSE(d().IsLoaded());
    EXPECT_EQ(d().Filtre, QStringLiteral("[Prix] > 10"));

    d().NomTable(kTable);
    prompts->dialogHandlers.push_back([](QDialog&) {
        Champ(QStringLiteral("Nom"));
        Ligne(0, 2, QStringLiteral("Durand"));
        QTest::mouseClick(d().CmdQuitter, Qt::LeftButton);
    });
    d().ShowModal();
    EXPECT_FALSE(d().IsLoaded());
    EXPECT_EQ(d().Filtre, QStringLiteral("[Nom] <> 'Durand'"));
}

}  // namespace
