#include "structure/basEditBase.h"

#include "engine/Dao.h"
#include "platform/Printer.h"
#include "platform/Prompts.h"
#include "session/basDB.h"
#include "structure/basDBStructure.h"

#include <QLocale>
#include <limits>

namespace orv {

namespace {

// gTables columns read here.
constexpr int kColNom = 1;
constexpr int kColCoche = 5;

// Geometry of a page, in centimetres from the printable area's top left corner.
constexpr double kMarge = 1.5;        // left of the title, headings, rules and footer date
constexpr double kFinTrait = 16;      // right end of the rules
constexpr double kTitreY = 1.5;
constexpr double kTraitTitreY = 2.2;
constexpr double kSousTitreEcart = 0.5;
constexpr double kRubriqueEcart = 0.3;
constexpr double kPremiereLigneEcart = 0.3;
constexpr double kInterligne = 0.5;
constexpr float kSeuilPage = 26.5f;   // a row lower than this begins a new page
constexpr float kAvantPremierePage = 30;
constexpr double kPiedY = 27.2;
constexpr double kPiedPageX = 18;
// Columns of the rows.
constexpr double kColChampNom = 2.5, kColChampType = 7.5, kColChampTaille = 10.5, kColChampDefaut = 12.5;
constexpr double kColIndexNom = 2.5, kColIndexChamps = 6.0, kColIndexUnique = 15.5;

const QString kPolice = QStringLiteral("Arial");

// What is being printed, and the number of the page being finished.
engine::TableDef gImpressionTable;
engine::Field gImpressionChamp;
engine::Index gImpressionIndexCourant;
qint16 gPage = 0;

void Police(bool gras, double taille) {
    Printer& p = printer();
    p.setFontBold(gras);
    p.setFontName(kPolice);
    p.setFontSize(taille);
}

// Prints a value at a position.
void ImprimerEn(double x, double y, const QVariant& valeur) {
    Printer& p = printer();
    p.setCurrentX(x);
    p.setCurrentY(y);
    p.Print(valeur);
}

// The type column: the type's name, or its number when the type has none.
QVariant TypeImprime(int type) {
    if (type >= 0 && type < int(gTypesDAO.size()) && !gTypesDAO[std::size_t(type)].isEmpty()) return gTypesDAO[std::size_t(type)];
    return type;
}

// The header of a page of a table: title, table line, section heading and its rule. The rows
// begin 0.3 cm under the rule.
float EnteteImprimer(const QString& rubrique) {
    TitreImprimer(QStringLiteral("Base : ") + gBase);
    SousTitreImprimer(QStringLiteral("Table : ") + gImpressionTable.Name());
    RubriqueImprimer(rubrique);
    TraitImprimer();
    return float(printer().CurrentY() + kPremiereLigneEcart);
}

}  // namespace

QString DateEnLettres(const QDate& date) {
    return QLocale(QLocale::French, QLocale::France).toString(date, QStringLiteral("'Le' dddd d MMMM yyyy"));
}

void TitreImprimer(const QString& texte) {
    Police(true, 14);
    ImprimerEn(kMarge, kTitreY, texte);
    printer().Line(kMarge, kTraitTitreY, kFinTrait, kTraitTitreY);
}

void SousTitreImprimer(const QString& texte) {
    Printer& p = printer();
    Police(true, 12);
    ImprimerEn(kMarge, p.CurrentY() + kSousTitreEcart, texte);
    const double y = p.CurrentY();
    p.Line(kMarge, y, kFinTrait, y);
}

void RubriqueImprimer(const QString& texte) {
    Police(true, 11);
    ImprimerEn(kMarge, printer().CurrentY() + kRubriqueEcart, texte);
}

void TraitImprimer() {
    Printer& p = printer();
    Police(false, 10);
    p.setCurrentX(kMarge);
    const double y = p.CurrentY();
    p.Line(kMarge, y, kFinTrait, y);
}

void PiedPageImprimer() {
    if (gPage == std::numeric_limits<qint16>::max()) throw engine::EngineError(6, QStringLiteral("Dépassement de capacité"));
    ++gPage;
    ImprimerEn(kMarge, kPiedY, DateEnLettres(QDate::currentDate()));
    ImprimerEn(kPiedPageX, kPiedY, QStringLiteral("Page ") + QString::number(gPage));
}

bool StructureImprimer() {
    Printer& p = printer();
    p.setScaleMode(ScaleMode::Centimetres);
    p.setCopies(1);
    bool pageCommencee = false;
    gPage = 0;
    try {
        for (int ligne = 1; ligne <= gTables.UpperBound(1); ++ligne) {
            if (!gTables.Get(ligne, kColCoche).toBool()) continue;
            gImpressionTable = gDB.TableDefs().Item(gTables.Get(ligne, kColNom).toString());
            // Beyond the threshold: the table's first row begins a new page.
            float y = kAvantPremierePage;

            const engine::Collection<engine::Field> champs = gImpressionTable.Fields();
            const int nChamps = champs.Count();
            for (int c = 0; c < nChamps; ++c) {
                gImpressionChamp = champs.Item(c);
                if (y > kSeuilPage) {
                    // The printout's first page needs no page break before it.
                    if (pageCommencee) {
                        PiedPageImprimer();
                        p.NewPage();
                    } else {
                        pageCommencee = true;
                    }
                    y = EnteteImprimer(QStringLiteral("Champs :"));
                }
                ImprimerEn(kColChampNom, y, gImpressionChamp.Name());
                ImprimerEn(kColChampType, y, TypeImprime(gImpressionChamp.Type()));
                ImprimerEn(kColChampTaille, y, gImpressionChamp.Size());
                ImprimerEn(kColChampDefaut, y, gImpressionChamp.DefaultValue());
                y += float(kInterligne);
            }

            // The indexes follow on the same page, whatever room is left there.
            p.Print();
            RubriqueImprimer(QStringLiteral("Index :"));
            TraitImprimer();
            y = float(p.CurrentY() + kPremiereLigneEcart);

            const engine::Collection<engine::Index> index = gImpressionTable.Indexes();
            const int nIndex = index.Count();
            for (int i = 0; i < nIndex; ++i) {
                gImpressionIndexCourant = index.Item(i);
                if (y > kSeuilPage) {
                    PiedPageImprimer();
                    p.NewPage();
                    y = EnteteImprimer(QStringLiteral("Index :"));
                }
                ImprimerEn(kColIndexNom, y, gImpressionIndexCourant.Name());
                ImprimerEn(kColIndexChamps, y, gImpressionIndexCourant.Fields());
                ImprimerEn(kColIndexUnique, y, gImpressionIndexCourant.Unique());
                y += float(kInterligne);
            }
        }

        if (!pageCommencee) {
            MsgBox(QStringLiteral("Vous n'avez sélectionné aucune table !"));
            return false;
        }
        PiedPageImprimer();
        p.EndDoc();
    } catch (...) {
        // Nothing of a listing that failed is sent.
        p.KillDoc();
        throw;
    }
    return true;
}

}  // namespace orv
