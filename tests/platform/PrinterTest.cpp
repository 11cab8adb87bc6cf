// The printer: positions in centimetres or twips from the printable area's top left corner, the
// line advance of the font, rules, pages, the document put in place only when it is ended, and
// its failures. Read back from the PDF it writes.
#include "platform/Printer.h"
#include "support/PdfText.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QTemporaryDir>

using orv::Printer;
using orv::PrinterError;
using orv::ScaleMode;

namespace {

// One line of Arial (and of Liberation Sans, of the same metrics) is 2355/2048 of its size:
// ascent 1854, descent 434 and line gap 67 units of 2048.
double ligneArial(double points) { return points * 2355.0 / 2048.0 * 2.54 / 72.0; }

// The program's printer pointed at a PDF of the test's folder, its settings given back after.
class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath(QStringLiteral("sortie.pdf"));
        sortieAvant = p.PdfOutput();
        p.setPdfOutput(pdf);
        p.setScaleMode(ScaleMode::Centimetres);
        p.setFontName(QStringLiteral("Arial"));
        p.setFontSize(10);
        p.setFontBold(false);
    }
    void TearDown() override {
        p.KillDoc();
        p.setPdfOutput(sortieAvant);
    }
    static QByteArray lire(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void ecrire(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    Printer& p = orv::printer();
    QTemporaryDir dir;
    QString pdf;
    QString sortieAvant;
};

TEST_F(PrinterTest, TextsAndRulesLandWhereAskedInArialMetrics) {
    p.setFontSize(14);
    p.setFontBold(true);
    p.setCurrentX(1.5);
    p.setCurrentY(1.5);
    p.Print(QStringLiteral("Titre"));
    // The next line, at the left edge.
    EXPECT_DOUBLE_EQ(p.CurrentX(), 0);
    EXPECT_NEAR(p.CurrentY(), 1.5 + ligneArial(14), 0.005);
    p.Line(1.5, 2.2, 16, 2.2);
    EXPECT_DOUBLE_EQ(p.CurrentX(), 16);
    EXPECT_DOUBLE_EQ(p.CurrentY(), 2.2);

    p.setFontSize(10);
    p.setFontBold(false);
    p.setCurrentX(12.5);
    p.setCurrentY(20);
    p.Print(QStringLiteral("un\r\ndeux"));  // a line each, the second at the left edge
    EXPECT_NEAR(p.CurrentY(), 20 + 2 * ligneArial(10), 0.005);
    p.Print();
    EXPECT_NEAR(p.CurrentY(), 20 + 3 * ligneArial(10), 0.005);
    p.setCurrentX(3);
    p.Print(true);

    p.setScaleMode(ScaleMode::Twips);
    p.setCurrentX(1440 * 5);  // 5 inches: 12.7 cm
    p.setCurrentY(1440 * 10);
    p.Print(42);
    p.Line(1440, 1440 * 11, 1440 * 7, 1440 * 11);
    p.EndDoc();
    EXPECT_FALSE(p.DocumentBegun());

    const auto pages = orvtest::pdfWords(pdf);
    if (!pages) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_EQ(pages->size(), 1u);
    const orvtest::PdfPage& page = pages->front();
    // A4 portrait; the printable area of a PDF is the whole page.
    EXPECT_NEAR(page.width, 21.0, 0.01);
    EXPECT_NEAR(page.height, 29.7, 0.01);
    struct Attendu {
        const char* mot;
        double x, y;
    };
    const double l10 = ligneArial(10);
    const Attendu attendus[] = {
        {"Titre", 1.5, 1.5}, {"un", 12.5, 20}, {"deux", 0, 20 + l10}, {"Vrai", 3, 20 + 3 * l10}, {"42", 12.7, 25.4},
    };
    for (const auto& a : attendus) {
        SCOPED_TRACE(a.mot);
        const orvtest::PdfWord* w = page.find(QString::fromUtf8(a.mot));
        ASSERT_NE(w, nullptr);
        EXPECT_NEAR(w->x, a.x, 0.02);
        EXPECT_NEAR(w->y, a.y, 0.02);
    }
    // Arial's widths: "Titre" in Arial bold is 4401/2048 of its size wide, kerned (a sans-serif
    // of other widths, as DejaVu Sans, is a quarter wider).
    const orvtest::PdfWord* titre = page.find(QStringLiteral("Titre"));
    EXPECT_NEAR(titre->right - titre->x, 4401.0 / 2048 * 14 * 2.54 / 72, 0.02);

    const auto rules = orvtest::pdfRules(pdf, 1);
    ASSERT_TRUE(rules);
    ASSERT_EQ(rules->size(), 2u);
    EXPECT_NEAR((*rules)[0].y, 2.2, 0.02);
    EXPECT_NEAR((*rules)[0].x1, 1.5, 0.02);
    EXPECT_NEAR((*rules)[0].x2, 16, 0.02);
    EXPECT_NEAR((*rules)[1].y, 2.54 * 11, 0.02);
    EXPECT_NEAR((*rules)[1].x1, 2.54, 0.02);
    EXPECT_NEAR((*rules)[1].x2, 2.54 * 7, 0.02);

    const auto fonts = orvtest::pdfFonts(pdf);
    ASSERT_TRUE(fonts);
    ASSERT_FALSE(fonts->isEmpty());
    for (const QString& font : *fonts)
        EXPECT_TRUE(font.contains(QStringLiteral("Arial")) || font.contains(QStringLiteral("LiberationSans"))) << font.toStdString();
}

TEST_F(PrinterTest, DocumentTakesThePlaceOfTheFileOnlyWhenEnded) {
    ecrire(pdf, "ancien");
    // Ending with nothing printed writes nothing.
    p.EndDoc();
    EXPECT_EQ(lire(pdf), QByteArray("ancien"));

    p.setCurrentX(2);
    p.setCurrentY(3);
    p.Print(QStringLiteral("abandon"));
    EXPECT_TRUE(p.DocumentBegun());
    EXPECT_EQ(lire(pdf), QByteArray("ancien"));
    p.KillDoc();
    EXPECT_FALSE(p.DocumentBegun());
    EXPECT_DOUBLE_EQ(p.CurrentY(), 0);
    EXPECT_EQ(lire(pdf), QByteArray("ancien"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("sortie.pdf")});

    p.setCurrentY(5);
    p.Print(QStringLiteral("premiere"));
    p.NewPage();
    EXPECT_DOUBLE_EQ(p.CurrentX(), 0);
    EXPECT_DOUBLE_EQ(p.CurrentY(), 0);
    p.Print(QStringLiteral("seconde"));
    EXPECT_EQ(lire(pdf), QByteArray("ancien"));
    p.EndDoc();
    EXPECT_TRUE(lire(pdf).startsWith("%PDF"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("sortie.pdf")});

    const auto pages = orvtest::pdfWords(pdf);
    if (!pages) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_EQ(pages->size(), 2u);
    EXPECT_NE((*pages)[0].find(QStringLiteral("premiere")), nullptr);
    EXPECT_EQ((*pages)[0].find(QStringLiteral("abandon")), nullptr);
    const orvtest::PdfWord* seconde = (*pages)[1].find(QStringLiteral("seconde"));
    ASSERT_NE(seconde, nullptr);
    EXPECT_NEAR(seconde->y, 0, 0.02);
}

TEST_F(PrinterTest, FailuresRaiseTheirNumberAndDropTheDocument) {
    const auto erreur = [](auto&& action) {
        try {
            action();
        } catch (const PrinterError& e) {
            return e.number();
        }
        return 0;
    };
    // A file that cannot be written: the first output fails, nothing stays begun.
    p.setPdfOutput(dir.filePath(QStringLiteral("absent/sortie.pdf")));
    EXPECT_EQ(erreur([&] { p.Print(QStringLiteral("x")); }), orv::kErrImprimante);
    EXPECT_FALSE(p.DocumentBegun());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("absent"))));
    // The printer serves again once the output can be written.
    p.setPdfOutput(pdf);
    p.Print(QStringLiteral("x"));
    p.EndDoc();
    EXPECT_TRUE(QFile::exists(pdf));

    // Settings out of range keep the value they had.
    p.setCopies(1);
    EXPECT_EQ(erreur([&] { p.setCopies(0); }), orv::kErrValeurPropriete);
    EXPECT_EQ(p.Copies(), 1);
    EXPECT_EQ(erreur([&] { p.setFontSize(0); }), orv::kErrValeurPropriete);
    EXPECT_DOUBLE_EQ(p.FontSize(), 10);

    // Without a PDF the system's default printer is asked for.
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a default printer";
    p.setPdfOutput(QString());
    EXPECT_EQ(erreur([&] { p.Print(QStringLiteral("x")); }), orv::kErrAucuneImprimante);
    EXPECT_FALSE(p.DocumentBegun());
}

TEST(PrinterValues, TextFormOfPrintedValues) {
    struct Cas {
        QVariant valeur;
        QString texte;
    };
    const Cas cas[] = {
        {QStringLiteral("Nom"), QStringLiteral("Nom")},
        {true, QStringLiteral("Vrai")},
        {false, QStringLiteral("Faux")},
        {255, QStringLiteral("255")},
        {-12, QStringLiteral("-12")},
        {12345.5, QStringLiteral("12345,5")},
        {0.1, QStringLiteral("0,1")},
        {QVariant(), QString()},
        {QString(), QString()},
    };
    for (const auto& c : cas) EXPECT_EQ(Printer::texte(c.valeur), c.texte) << c.valeur.toString().toStdString();
}

}  // namespace
