// The printed structure listing, written into a PDF and read back: the place of every element
// on the page, page breaks and page numbers across tables and printouts, the messages of the
// table list's "&Editer", and the printouts that send nothing.
#include "StructureFixture.h"

#include "platform/Printer.h"
#include "structure/basEditBase.h"
#include "support/PdfText.h"

#include <QDir>
#include <QPrinterInfo>
#include <functional>
#include <sqlite3.h>

using namespace structuretest;
using orv::gTables;
using orvtest::PdfPage;

namespace {

// One line of Arial (ascent 1854, descent 434, line gap 67 units of 2048), in centimetres.
double ligne(double points) { return points * 2355.0 / 2048.0 * 2.54 / 72.0; }

// Where the header of every page puts its parts, in centimetres from the top left corner.
constexpr double kMarge = 1.5;
constexpr double kTitreY = 1.5;
constexpr double kTraitTitreY = 2.2;
constexpr double kTableY = 2.7;
const double kTraitTableY = kTableY + ligne(12);
const double kRubriqueY = kTraitTableY + 0.3;
const double kTraitRubriqueY = kRubriqueY + ligne(11);
const double kPremiereLigneY = kTraitRubriqueY + 0.3;
constexpr double kPiedY = 27.2;
// Within a millimetre.
constexpr double kTolerance = 0.1;

// The "Index :" heading after a last field row at y: an empty line of the detail font, then
// 0.3 cm.
double rubriqueIndexApres(double y) { return y + 2 * ligne(10) + 0.3; }

std::vector<ChampModele> champsNumerotes(const char* prefixe, int nombre, int type) {
    std::vector<ChampModele> out;
    for (int i = 1; i <= nombre; ++i) out.push_back({QStringLiteral("%1%2").arg(QLatin1String(prefixe)).arg(i, 2, 10, QLatin1Char('0')), type, 10});
    return out;
}

class Listing : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        orv::BaseInitialiser();  // the type names, as the main window's load fills them
        pdf = dir.filePath(QStringLiteral("liste.pdf"));
        sortieAvant = orv::printer().PdfOutput();
        orv::printer().setPdfOutput(pdf);
        base = Base(QStringLiteral("Base.mdb"), [](engine::Database& db) {
            // More fields than a page holds (45 rows), no index.
            AjouterTable(db, QStringLiteral("Articles"), champsNumerotes("C", 50, engine::dbText));
            AjouterTable(db, QStringLiteral("Commandes"),
                         {{QStringLiteral("Numero"), engine::dbLong},
                          {QStringLiteral("Client"), engine::dbText, 40, QStringLiteral("\"Inconnu\"")},
                          {QStringLiteral("Montant"), engine::dbCurrency, 0, QStringLiteral("0")},
                          {QStringLiteral("Livree"), engine::dbBoolean}},
                         {{QStringLiteral("PrimaryKey"), QStringLiteral("+Numero"), true, true},
                          {QStringLiteral("ParClient"), QStringLiteral("+Client;-Montant")}});
            // Fields that fill the first page to its last row.
            AjouterTable(db, QStringLiteral("Bas"), champsNumerotes("B", 45, engine::dbInteger),
                         {{QStringLiteral("I1"), QStringLiteral("+B01"), false, true}, {QStringLiteral("I2"), QStringLiteral("+B02")}});
        });
    }
    void TearDown() override {
        orv::printer().KillDoc();
        orv::printer().setPdfOutput(sortieAvant);
        StructureTest::TearDown();
    }

    // Opens the database and shows the table list, as the Structure button does.
    void Afficher() {
        Ouvrir(base, true);
        liste().Show();
        ASSERT_TRUE(liste().IsLoaded());
        QCoreApplication::processEvents();
    }
    // Ticks the rows of these tables, and no other.
    static void Cocher(const QStringList& tables) {
        for (int r = 1; r <= gTables.UpperBound(1); ++r) gTables.Set(r, 5, tables.contains(gTables.Get(r, 1).toString()));
        if (orv::Default<orv::frmStructure>().IsLoaded()) orv::Default<orv::frmStructure>().TDBGrid1->ReBind();
    }
    void Editer() { Cliquer(liste().cmdAction[3]); }

    std::vector<PdfPage> Pages() {
        auto pages = orvtest::pdfWords(pdf);
        return pages ? *pages : std::vector<PdfPage>{};
    }
    static bool popplerAbsent() { return QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

    // The word is on the page, its top left corner at (x, y) within a millimetre.
    static void Place(const PdfPage& page, const QString& mot, double x, double y, int n = 0) {
        SCOPED_TRACE(mot.toStdString());
        const orvtest::PdfWord* w = page.find(mot, n);
        ASSERT_NE(w, nullptr);
        EXPECT_NEAR(w->x, x, kTolerance);
        EXPECT_NEAR(w->y, y, kTolerance);
    }
    // The header of a page: title, table line and section heading, each where it belongs.
    void Entete(const PdfPage& page, const QString& table, const QString& rubrique) {
        Place(page, QStringLiteral("Base"), kMarge, kTitreY);
        EXPECT_EQ(page.lineAt(kTitreY), QStringLiteral("Base : ") + base);
        Place(page, QStringLiteral("Table"), kMarge, kTableY);
        EXPECT_EQ(page.lineAt(kTableY), QStringLiteral("Table : ") + table);
        Place(page, rubrique, kMarge, kRubriqueY);
        EXPECT_EQ(page.lineAt(kRubriqueY), rubrique + QStringLiteral(" :"));
    }
    // The footer: the date at 1.5 cm and "Page " & n at 18 cm, both at 27.2 cm.
    static void Pied(const PdfPage& page, int numero) {
        SCOPED_TRACE("page " + std::to_string(numero));
        Place(page, QStringLiteral("Le"), kMarge, kPiedY);
        Place(page, QStringLiteral("Page"), 18, kPiedY);
        const QString pied = page.lineAt(kPiedY);
        const QString numeroTexte = QStringLiteral(" Page ") + QString::number(numero);
        EXPECT_TRUE(pied.endsWith(numeroTexte)) << pied.toStdString();
        const QString date = pied.left(pied.size() - numeroTexte.size());
        // Around midnight the date may be the day before.
        EXPECT_TRUE(date == orv::DateEnLettres(QDate::currentDate()) || date == orv::DateEnLettres(QDate::currentDate().addDays(-1)))
            << date.toStdString();
    }
    // The words printed between two heights of a page.
    static QStringList MotsEntre(const PdfPage& page, double haut, double bas) {
        QStringList out;
        for (const auto& w : page.words)
            if (w.y > haut && w.y < bas) out << w.text;
        return out;
    }

    QString pdf, sortieAvant, base;
};

TEST(ListingDate, FooterDateInFrenchWords) {
    struct Cas {
        QDate date;
        const char* texte;
    };
    const Cas cas[] = {
        {QDate(2024, 1, 1), "Le lundi 1 janvier 2024"},
        {QDate(2023, 8, 15), "Le mardi 15 août 2023"},
        {QDate(1999, 12, 31), "Le vendredi 31 décembre 1999"},
        {QDate(2025, 2, 9), "Le dimanche 9 février 2025"},
    };
    for (const auto& c : cas) EXPECT_EQ(orv::DateEnLettres(c.date), QString::fromUtf8(c.texte));
}

TEST_F(Listing, OneTableLaidOutAsDrawn) {
    Ouvrir(base, true);
    orv::TablesCharger();
    Cocher({QStringLiteral("Commandes")});
    EXPECT_TRUE(orv::StructureImprimer());
    EXPECT_TRUE(prompts->shown.empty());
    if (popplerAbsent()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    const PdfPage& page = pages[0];
    Entete(page, QStringLiteral("Commandes"), QStringLiteral("Champs"));

    // Field rows: name, type name, size, default value, 0.5 cm apart.
    struct Champ {
        const char* valeurs[4];
    };
    const Champ champs[] = {
        {{"Numero", "Long", "4", nullptr}},
        {{"Client", "Texte", "40", "\"Inconnu\""}},
        {{"Montant", "Monétaire", "8", "0"}},
        {{"Livree", "Booléen", "1", nullptr}},
    };
    const double colonnesChamps[] = {2.5, 7.5, 10.5, 12.5};
    double y = kPremiereLigneY;
    for (const auto& c : champs) {
        QStringList attendu;
        for (int k = 0; k < 4 && c.valeurs[k]; ++k) {
            attendu << QString::fromUtf8(c.valeurs[k]);
            Place(page, attendu.last(), colonnesChamps[k], y);
        }
        EXPECT_EQ(page.lineAt(y), attendu.join(QLatin1Char(' ')));
        y += 0.5;
    }
    const double derniereLigne = y - 0.5;

    // The indexes: name, field list, unique flag; a primary key prints as any unique index.
    const double rubriqueIndex = rubriqueIndexApres(derniereLigne);
    Place(page, QStringLiteral("Index"), kMarge, rubriqueIndex);
    const double traitIndex = rubriqueIndex + ligne(11);
    const double premierIndex = traitIndex + 0.3;
    Place(page, QStringLiteral("PrimaryKey"), 2.5, premierIndex);
    Place(page, QStringLiteral("+Numero"), 6.0, premierIndex);
    Place(page, QStringLiteral("Vrai"), 15.5, premierIndex);
    EXPECT_EQ(page.lineAt(premierIndex), QStringLiteral("PrimaryKey +Numero Vrai"));
    Place(page, QStringLiteral("ParClient"), 2.5, premierIndex + 0.5);
    Place(page, QStringLiteral("+Client;-Montant"), 6.0, premierIndex + 0.5);
    Place(page, QStringLiteral("Faux"), 15.5, premierIndex + 0.5);
    EXPECT_EQ(page.lineAt(premierIndex + 0.5), QStringLiteral("ParClient +Client;-Montant Faux"));
    Pied(page, 1);
    // Nothing else: title 3 words, table line 3, heading 2, field rows 14, heading 2, index rows
    // 6, footer 7 ("Le", weekday, day, month, year, "Page", number).
    EXPECT_EQ(page.words.size(), 37u);

    // The rules: under the title, the table line, each heading; from 1.5 to 16 cm.
    const auto traits = orvtest::pdfRules(pdf, 1);
    ASSERT_TRUE(traits);
    const double attendus[] = {kTraitTitreY, kTraitTableY, kTraitRubriqueY, traitIndex};
    ASSERT_EQ(traits->size(), std::size(attendus));
    for (std::size_t i = 0; i < traits->size(); ++i) {
        SCOPED_TRACE("rule " + std::to_string(i));
        EXPECT_NEAR((*traits)[i].y, attendus[i], kTolerance);
        EXPECT_NEAR((*traits)[i].x1, kMarge, kTolerance);
        EXPECT_NEAR((*traits)[i].x2, 16, kTolerance);
    }
}

TEST_F(Listing, TablesRunOnAcrossPagesAndEachPrintoutStartsAtPageOne) {
    Afficher();
    Cocher({QStringLiteral("Articles"), QStringLiteral("Commandes")});
    Editer();
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("Impression terminée"));
    EXPECT_EQ(prompts->messages()[0].buttons, orv::MsgButtons::OK);
    EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("OrvaneDB"));
    EXPECT_FALSE(gTables.Get(1, 5).toBool());  // the list was reloaded

    if (popplerAbsent()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    auto pages = Pages();
    ASSERT_EQ(pages.size(), 3u);
    // Articles: 45 rows on its first page, the last five under a repeated header.
    Entete(pages[0], QStringLiteral("Articles"), QStringLiteral("Champs"));
    Place(pages[0], QStringLiteral("C01"), 2.5, kPremiereLigneY);
    Place(pages[0], QStringLiteral("C45"), 2.5, kPremiereLigneY + 44 * 0.5);
    EXPECT_EQ(pages[0].find(QStringLiteral("C46")), nullptr);
    EXPECT_EQ(pages[0].find(QStringLiteral("Index")), nullptr);
    Pied(pages[0], 1);

    Entete(pages[1], QStringLiteral("Articles"), QStringLiteral("Champs"));
    Place(pages[1], QStringLiteral("C46"), 2.5, kPremiereLigneY);
    Place(pages[1], QStringLiteral("C50"), 2.5, kPremiereLigneY + 4 * 0.5);
    // No index: the heading and its rule, nothing under them but the footer.
    const double rubriqueIndex = rubriqueIndexApres(kPremiereLigneY + 4 * 0.5);
    Place(pages[1], QStringLiteral("Index"), kMarge, rubriqueIndex);
    EXPECT_TRUE(MotsEntre(pages[1], rubriqueIndex + 0.05, kPiedY - 0.05).isEmpty()) << MotsEntre(pages[1], rubriqueIndex + 0.05, kPiedY - 0.05).join(' ').toStdString();
    Pied(pages[1], 2);
    const auto traits = orvtest::pdfRules(pdf, 2);
    ASSERT_TRUE(traits);
    ASSERT_EQ(traits->size(), 4u);
    EXPECT_NEAR(traits->back().y, rubriqueIndex + ligne(11), kTolerance);

    // The next table on a fresh page, the numbers running on.
    Entete(pages[2], QStringLiteral("Commandes"), QStringLiteral("Champs"));
    Place(pages[2], QStringLiteral("Numero"), 2.5, kPremiereLigneY);
    EXPECT_EQ(pages[2].find(QStringLiteral("C50")), nullptr);
    Pied(pages[2], 3);

    // A second printout starts again at page 1.
    prompts->clear();
    Cocher({QStringLiteral("Commandes")});
    Editer();
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->messages()[0].text, QStringLiteral("Impression terminée"));
    pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    Entete(pages[0], QStringLiteral("Commandes"), QStringLiteral("Champs"));
    Pied(pages[0], 1);
}

TEST_F(Listing, IndexHeadingStaysOnThePageWhereTheFieldsEnd) {
    Ouvrir(base, true);
    orv::TablesCharger();
    Cocher({QStringLiteral("Bas")});
    ASSERT_TRUE(orv::StructureImprimer());
    if (popplerAbsent()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    // The last field row at 26.2 cm, the next row's place beyond the threshold: the heading
    // follows all the same, below the footer's top.
    const double derniereLigne = kPremiereLigneY + 44 * 0.5;
    Place(pages[0], QStringLiteral("B45"), 2.5, derniereLigne);
    const double rubriqueIndex = rubriqueIndexApres(derniereLigne);
    ASSERT_GT(rubriqueIndex, kPiedY);
    Place(pages[0], QStringLiteral("Index"), kMarge, rubriqueIndex);
    EXPECT_EQ(pages[0].find(QStringLiteral("I1")), nullptr);
    Pied(pages[0], 1);
    const auto traits = orvtest::pdfRules(pdf, 1);
    ASSERT_TRUE(traits);
    ASSERT_EQ(traits->size(), 4u);
    EXPECT_NEAR(traits->back().y, rubriqueIndex + ligne(11), kTolerance);

    // The index rows on the next page, under a header that repeats "Index :".
    Entete(pages[1], QStringLiteral("Bas"), QStringLiteral("Index"));
    EXPECT_EQ(pages[1].find(QStringLiteral("Champs")), nullptr);
    EXPECT_EQ(pages[1].lineAt(kPremiereLigneY), QStringLiteral("I1 +B01 Vrai"));
    Place(pages[1], QStringLiteral("I1"), 2.5, kPremiereLigneY);
    EXPECT_EQ(pages[1].lineAt(kPremiereLigneY + 0.5), QStringLiteral("I2 +B02 Faux"));
    Pied(pages[1], 2);
}

TEST_F(Listing, TypeWithoutANamePrintsItsNumber) {
    // A file whose catalogue holds field types that have no name (13 and 0), as another program
    // may have written them.
    const QString rare = Base(QStringLiteral("Rare.mdb"), [](engine::Database& db) {
        AjouterTable(db, QStringLiteral("Rare"),
                     {{QStringLiteral("Treize"), engine::dbLong}, {QStringLiteral("Zero"), engine::dbLong}, {QStringLiteral("Texte"), engine::dbText, 20}});
    });
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(rare.toUtf8().constData(), &handle), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(handle,
                           "UPDATE MSysColumns SET Type = 13 WHERE Name = 'Treize';"
                           "UPDATE MSysColumns SET Type = 0 WHERE Name = 'Zero';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(handle);
    base = rare;
    Ouvrir(rare, true);
    orv::TablesCharger();
    Cocher({QStringLiteral("Rare")});
    ASSERT_TRUE(orv::StructureImprimer());
    if (popplerAbsent()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].lineAt(kPremiereLigneY), QStringLiteral("Treize 13 4"));
    Place(pages[0], QStringLiteral("13"), 7.5, kPremiereLigneY);
    EXPECT_EQ(pages[0].lineAt(kPremiereLigneY + 0.5), QStringLiteral("Zero 0 4"));
    Place(pages[0], QStringLiteral("0"), 7.5, kPremiereLigneY + 0.5);
    EXPECT_EQ(pages[0].lineAt(kPremiereLigneY + 1), QStringLiteral("Texte Texte 20"));
}

TEST_F(Listing, NothingIsSentWithoutTicksOrWhenAStepFails) {
    const bool sansImprimante = QPrinterInfo::defaultPrinter().isNull();
    struct Cas {
        const char* nom;
        QStringList cochees;
        std::function<void()> avant;  // what goes wrong
        QString message;                      // the start of the only message
    };
    const std::vector<Cas> cas = {
        {"nothing ticked", {}, nullptr, QStringLiteral("Vous n'avez sélectionné aucune table !")},
        {"the printer fails", {QStringLiteral("Commandes")},
         [this] { orv::printer().setPdfOutput(dir.filePath(QStringLiteral("absent/liste.pdf"))); },
         QStringLiteral("Erreur 482\r\n")},
        {"no printer configured", {QStringLiteral("Commandes")}, [] { orv::printer().setPdfOutput(QString()); },
         QStringLiteral("Erreur 484\r\n")},
        // The second table went after the list was filled: the first one's pages are dropped.
        {"a ticked table no longer exists", {QStringLiteral("Articles"), QStringLiteral("Commandes")},
         [] { orv::gDB.TableDefs().Delete(QStringLiteral("Commandes")); }, QStringLiteral("Erreur 3265\r\n")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        if (QString::fromUtf8(c.nom) == QStringLiteral("no printer configured") && !sansImprimante) continue;
        // A listing of an earlier printout stays as it was.
        QFile::remove(pdf);
        {
            QFile ancien(pdf);
            ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
            ancien.write("ancien");
        }
        orv::printer().setPdfOutput(pdf);
        Afficher();
        Cocher(c.cochees);
        if (c.avant) c.avant();
        prompts->clear();
        Editer();
        ASSERT_EQ(prompts->messages().size(), 1u);
        EXPECT_TRUE(prompts->messages()[0].text.startsWith(c.message)) << prompts->messages()[0].text.toStdString();
        EXPECT_EQ(prompts->messages()[0].buttons, orv::MsgButtons::OK);
        EXPECT_EQ(prompts->messages()[0].icon, orv::MsgIcon::None);
        EXPECT_EQ(prompts->messages()[0].title, QStringLiteral("OrvaneDB"));
        EXPECT_FALSE(orv::printer().DocumentBegun());
        QFile ancien(pdf);
        ASSERT_TRUE(ancien.open(QIODevice::ReadOnly));
        EXPECT_EQ(ancien.readAll(), QByteArray("ancien"));
        EXPECT_FALSE(QFile::exists(pdf + QStringLiteral(".part")));
        liste().Unload();
        Fermer();
    }
}

}  // namespace
