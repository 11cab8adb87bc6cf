// Grid printing: page texts, the pages of a bound grid in a PDF, the preview.
#include "platform/DataControl.h"
#include "platform/GridPrint.h"
#include "platform/GridSource.h"
#include "platform/TDBGrid.h"
#include "support/PdfText.h"
#include "support/ScriptedPrompts.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using orv::GridPrintInfo;
using orv::MemoryGridSource;
using orv::TDBGrid;

namespace {

struct PrintedGrid {
    std::shared_ptr<MemoryGridSource> source;
    orv::DataControl data;
    TDBGrid grid;
    explicit PrintedGrid(int rows, int extraWideColumns = 0) {
        std::vector<MemoryGridSource::ColumnInfo> columns{{"ID", 4}, {"Nom", 10}, {"Ville", 10}, {"Actif", 1}};
        for (int w = 0; w < extraWideColumns; ++w) columns.push_back({QStringLiteral("Large%1").arg(w), 10});
        std::vector<QVariantList> values;
        for (int i = 1; i <= rows; ++i) {
            QVariantList row{i, QStringLiteral("Nom%1").arg(i), QStringLiteral("Ville%1").arg(i), i % 2 == 0};
            for (int w = 0; w < extraWideColumns; ++w) row.append(QStringLiteral("L%1x%2").arg(w).arg(i));
            values.push_back(row);
        }
        source = std::make_shared<MemoryGridSource>(columns, values);
        grid.setDataSource(&data);
        data.setRecordset(source);
        grid.Columns(2).setVisible(false);
        for (int w = 0; w < extraWideColumns; ++w) grid.Columns(4 + w).setWidth(400);
    }
};

int pagesFor(GridPrintInfo& info) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    info.setUp(printer);
    return info.pageCount(printer);
}

}  // namespace

TEST(GridPrint, HeaderAndFooterCodes) {
    struct Case {
        QString text;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("01/02/2024 10:00\\t\\tPage \\p"), {"01/02/2024 10:00", "", "Page 3"}},
        {QStringLiteral("Gauche\\tCentre\\tDroite"), {"Gauche", "Centre", "Droite"}},
        {QStringLiteral("Page \\p sur \\P"), {"Page 3 sur 9", "", ""}},
        {QStringLiteral("a\\tb\\tc\\td"), {"a", "b", "cd"}},
        {QStringLiteral("a\tb"), {"a", "b", ""}},  // a real tab separates too
        {QStringLiteral("C:\\\\dossier \\x"), {"C:\\dossier \\x", "", ""}},
        {QString(), {"", "", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(GridPrintInfo::sections(c.text, 3, 9), c.expected) << c.text.toStdString();
}

TEST(GridPrint, PdfHoldsEveryRowTheVisibleColumnsHeadersAndFooterOnEachPage) {
    PrintedGrid g(150);
    GridPrintInfo& info = g.grid.PrintInfo();
    info.setPageFooter(QStringLiteral("01/02/2024 10:00\\t\\tPage \\p sur \\P"));
    info.setPageHeader(QStringLiteral("\\tClients"));
    info.setRepeatColumnHeaders(true);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grille.pdf"));
    g.source->resetCounters();
    ASSERT_TRUE(info.PrintToPdf(pdf));

    // Rows are read a page at a time, each once.
    EXPECT_EQ(g.source->rowsFetched(), 150);
    EXPECT_LT(g.source->largestFetch(), 150);

    const auto pages = orvtest::pdfPages(pdf);
    if (!pages) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const int n = pagesFor(info);
    ASSERT_GE(n, 3);
    ASSERT_EQ(pages->size(), n);
    int rowsSeen = 0;
    for (int i = 0; i < n; ++i) {
        const QString& page = (*pages)[i];
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 sur %2").arg(i + 1).arg(n)));
        EXPECT_TRUE(page.contains(QStringLiteral("01/02/2024 10:00")));
        EXPECT_TRUE(page.contains(QStringLiteral("Clients")));
        EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("\\bID\\s+Nom\\s+Actif\\b"))));
        EXPECT_FALSE(page.contains(QStringLiteral("Ville")));  // hidden column, header and values
        rowsSeen += int(page.count(QRegularExpression(QStringLiteral("\\bNom\\d+\\b"))));
    }
    EXPECT_EQ(rowsSeen, 150);
    EXPECT_TRUE(pages->first().contains(QRegularExpression(QStringLiteral("\\bNom1\\b"))));
    EXPECT_TRUE(pages->last().contains(QRegularExpression(QStringLiteral("\\bNom150\\b"))));

    // Without RepeatColumnHeaders the headers are on the first page only.
    info.setRepeatColumnHeaders(false);
    ASSERT_TRUE(info.PrintToPdf(pdf));
    const auto once = orvtest::pdfPages(pdf);
    ASSERT_TRUE(once && once->size() >= 2);
    EXPECT_TRUE(once->first().contains(QRegularExpression(QStringLiteral("\\bID\\s+Nom\\s+Actif\\b"))));
    for (int i = 1; i < once->size(); ++i) EXPECT_FALSE((*once)[i].contains(QStringLiteral("Actif"))) << i;
}

TEST(GridPrint, OrientationAndColumnsWiderThanThePage) {
    PrintedGrid g(40, 3);  // three columns of 400 pixels: more than a portrait page holds
    GridPrintInfo& info = g.grid.PrintInfo();
    info.setPageFooter(QStringLiteral("\\t\\tPage \\p"));
    info.setRepeatColumnHeaders(true);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("large.pdf"));
    ASSERT_TRUE(info.PrintToPdf(pdf));
    g.source->resetCounters();
    info.setOrientation(2);
    ASSERT_TRUE(info.PrintToPdf(pdf));
    EXPECT_EQ(g.source->rowsFetched(), 40);  // each row read once whatever the number of bands

    const auto pages = orvtest::pdfPages(pdf);
    if (!pages) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // The columns that do not fit go on a second band of pages: each page of rows is printed
    // once per band, each with its headers, in the order rows then bands.
    ASSERT_GE(pages->size(), 4);
    ASSERT_EQ(pages->size() % 2, 0);
    for (int i = 0; i < pages->size(); ++i) {
        const QString& page = (*pages)[i];
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const bool firstBand = i % 2 == 0;
        EXPECT_EQ(page.contains(QRegularExpression(QStringLiteral("\\bID\\s+Nom\\s+Actif\\s+Large0\\s+Large1\\b"))), firstBand);
        EXPECT_EQ(page.contains(QRegularExpression(QStringLiteral("\\bLarge2\\b"))), !firstBand);
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1").arg(i + 1)));
    }
    EXPECT_TRUE((*pages)[pages->size() - 2].contains(QRegularExpression(QStringLiteral("\\bNom40\\s+L0x40\\s+L1x40\\b"))));
    EXPECT_TRUE(pages->last().contains(QRegularExpression(QStringLiteral("\\bL2x40\\b"))));

    // The landscape page is wider than high.
    const QString info_ = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (!info_.isEmpty()) {
        QProcess p;
        p.start(info_, {pdf});
        p.waitForFinished(60000);
        const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
        ASSERT_TRUE(m.hasMatch());
        EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
}

// A memo of several lines prints on its own row: its lines one after the other on that row,
// nothing above the rule over it nor below the rule under it.
TEST(GridPrint, AMemoOfSeveralLinesStaysInItsRow) {
    std::vector<QVariantList> values{{1, QStringLiteral("Avant")},
                                     {2, QStringLiteral("Haut\nBas")},
                                     {3, QStringLiteral("Premier\r\nSecond\r\nTroisieme")},
                                     {4, QStringLiteral("Apres")}};
    auto source = std::make_shared<MemoryGridSource>(std::vector<MemoryGridSource::ColumnInfo>{{"ID", 4}, {"Notes", 12}}, values);
    orv::DataControl data;
    TDBGrid grid;
    grid.setDataSource(&data);
    data.setRecordset(source);
    grid.Columns(1).setWidth(300);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("memo.pdf"));
    ASSERT_TRUE(grid.PrintInfo().PrintToPdf(pdf));
    const auto pages = orvtest::pdfWords(pdf);
    const auto rules = orvtest::pdfRules(pdf, 1);
    if (!pages || !rules) GTEST_SKIP() << "poppler-utils is not installed";
    ASSERT_EQ(pages->size(), 1u);
    // The rules: above the headers, then under the headers and under each row.
    ASSERT_EQ(rules->size(), 6u);
    const orvtest::PdfPage& page = pages->front();
    const struct {
        int ligne;  // 1 the first row
        QStringList mots;
    } cas[] = {{1, {"Avant"}}, {2, {"Haut", "Bas"}}, {3, {"Premier", "Second", "Troisieme"}}, {4, {"Apres"}}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.ligne);
        const double haut = (*rules)[std::size_t(c.ligne)].y, bas = (*rules)[std::size_t(c.ligne) + 1].y;
        const orvtest::PdfWord* id = page.find(QString::number(c.ligne));
        ASSERT_NE(id, nullptr);
        for (const QString& mot : c.mots) {
            const orvtest::PdfWord* w = page.find(mot);
            ASSERT_NE(w, nullptr) << mot.toStdString();
            EXPECT_GT(w->y, haut) << mot.toStdString();
            EXPECT_LT(w->bottom, bas) << mot.toStdString();
            EXPECT_NEAR(w->y, id->y, 0.05) << mot.toStdString();  // on the row's one line
        }
    }
}

TEST(GridPrint, PreviewShowsThePagesOfTheSameRenderer) {
    orvtest::PromptGuard prompts;
    PrintedGrid g(200);
    GridPrintInfo& info = g.grid.PrintInfo();
    info.setPageFooter(QStringLiteral("\\t\\tPage \\p"));
    info.setRepeatColumnHeaders(true);
    info.setOrientation(2);
    int shownPages = -1, expectedPages = -2;
    bool landscape = false;
    prompts->dialogHandlers.push_back([&](QDialog& d) {
        auto& preview = dynamic_cast<QPrintPreviewDialog&>(d);
        auto* widget = preview.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(widget, nullptr);
        widget->updatePreview();
        shownPages = widget->pageCount();
        expectedPages = info.pageCount(*preview.printer());
        landscape = preview.printer()->pageLayout().orientation() == QPageLayout::Landscape;
    });
    info.PrintPreview();
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0].dialogName, QStringLiteral("dlgApercu"));
    EXPECT_TRUE(landscape);
    EXPECT_GT(shownPages, 1);
    EXPECT_EQ(shownPages, expectedPages);

    // Printing asks for a printer first; cancelled, nothing is printed.
    g.source->resetCounters();
    EXPECT_FALSE(info.PrintData());
    EXPECT_EQ(prompts->shown.back().dialogName, QStringLiteral("dlgImprimer"));
    EXPECT_EQ(g.source->rowsFetched(), 0);
}

TEST(GridPrint, PreviewOfManyPagesAsksFirst) {
    orvtest::PromptGuard prompts;
    PrintedGrid g(30000);
    GridPrintInfo& info = g.grid.PrintInfo();
    ASSERT_GT(pagesFor(info), orv::kApercuPagesSansQuestion);
    g.source->resetCounters();
    // No (the default): nothing is drawn, no preview opens.
    info.PrintPreview();
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0].kind, orvtest::Shown::Kind::Message);
    EXPECT_EQ(prompts->shown[0].message.buttons, orv::MsgButtons::YesNo);
    EXPECT_EQ(prompts->shown[0].message.defaultButton, 1);
    EXPECT_TRUE(prompts->shown[0].message.text.contains(QStringLiteral("pages")));
    EXPECT_EQ(g.source->rowsFetched(), 0);
    // Yes: the preview opens.
    prompts->messageAnswers.push_back(orv::MsgResult::Yes);
    prompts->dialogHandlers.push_back([](QDialog&) {});
    info.PrintPreview();
    ASSERT_EQ(prompts->shown.size(), 3u);
    EXPECT_EQ(prompts->shown[2].dialogName, QStringLiteral("dlgApercu"));
}
