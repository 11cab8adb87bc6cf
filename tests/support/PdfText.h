#pragma once
// What a PDF written by a test holds, read back with poppler-utils: the text of each page
// (pdftotext), the position of each word (pdftotext -bbox) and the horizontal rules drawn on a
// page (pdftoppm renders it, the rules are the long dark rows of pixels).

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace orvtest {

// The output of a poppler tool; nothing when the tool is missing.
inline std::optional<QByteArray> popplerRun(const QString& name, const QStringList& arguments) {
    const QString tool = QStandardPaths::findExecutable(name);
    if (tool.isEmpty()) return std::nullopt;
    QProcess p;
    p.start(tool, arguments);
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// The text of each page, laid out as printed; nothing when pdftotext is missing.
inline std::optional<QStringList> pdfPages(const QString& pdf) {
    const auto out = popplerRun(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!out) return std::nullopt;
    QStringList pages = QString::fromUtf8(*out).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

inline double pointsEnCm(double points) { return points * 2.54 / 72.0; }

// A word of a page and its box, in centimetres from the page's top left corner.
struct PdfWord {
    QString text;
    double x = 0, y = 0, right = 0, bottom = 0;
};

struct PdfPage {
    double width = 0, height = 0;  // cm
    std::vector<PdfWord> words;    // in reading order

    // The n-th word (0 first) that reads `text`; nullptr when there is none.
    const PdfWord* find(const QString& text, int n = 0) const {
        for (const PdfWord& w : words)
            if (w.text == text && n-- == 0) return &w;
        return nullptr;
    }
    int count(const QString& text) const {
        return int(std::count_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; }));
    }
    // The words whose top lies within 0.05 cm of y, left to right, joined by single spaces.
    QString lineAt(double y) const {
        std::vector<const PdfWord*> line;
        for (const PdfWord& w : words)
            if (std::abs(w.y - y) < 0.05) line.push_back(&w);
        std::sort(line.begin(), line.end(), [](const PdfWord* a, const PdfWord* b) { return a->x < b->x; });
        QStringList texts;
        for (const PdfWord* w : line) texts << w->text;
        return texts.join(QLatin1Char(' '));
    }
};

// The words of every page (pdftotext -bbox); nothing when pdftotext is missing.
inline std::optional<std::vector<PdfPage>> pdfWords(const QString& pdf) {
    const auto out = popplerRun(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!out) return std::nullopt;
    std::vector<PdfPage> pages;
    QXmlStreamReader xml(*out);
    const auto attr = [&](const char* name) { return xml.attributes().value(QLatin1String(name)).toDouble(); };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("page")) {
            pages.push_back({pointsEnCm(attr("width")), pointsEnCm(attr("height")), {}});
        } else if (xml.name() == QLatin1String("word") && !pages.empty()) {
            PdfWord w;
            w.x = pointsEnCm(attr("xMin"));
            w.y = pointsEnCm(attr("yMin"));
            w.right = pointsEnCm(attr("xMax"));
            w.bottom = pointsEnCm(attr("yMax"));
            w.text = xml.readElementText();
            pages.back().words.push_back(w);
        }
    }
    return pages;
}

// A horizontal rule of a page, in centimetres from its top left corner.
struct PdfRule {
    double y = 0, x1 = 0, x2 = 0;
};

// The horizontal rules at least 1 cm long drawn on one page (1 the first), top to bottom;
// nothing when pdftoppm is missing. The page is rendered at 254 dots per inch (a dot is 0.1 mm).
inline std::optional<std::vector<PdfRule>> pdfRules(const QString& pdf, int page) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    const QString n = QString::number(page);
    if (!popplerRun(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-f"), n,
                                                 QStringLiteral("-l"), n, QStringLiteral("-singlefile"), pdf, base}))
        return std::nullopt;
    const QImage image(base + QStringLiteral(".pgm"));
    if (image.isNull()) return std::vector<PdfRule>{};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    constexpr double kCmParPoint = 2.54 / 254.0;
    constexpr int kLongueurMin = 100;  // dots: 1 cm
    std::vector<PdfRule> rules;
    int previousRow = -10;
    for (int row = 0; row < grey.height(); ++row) {
        const uchar* line = grey.constScanLine(row);
        int start = -1;
        for (int col = 0; col <= grey.width(); ++col) {
            const bool dark = col < grey.width() && line[col] < 192;
            if (dark && start < 0) start = col;
            if (!dark && start >= 0) {
                if (col - start >= kLongueurMin) {
                    // Rows next to each other are one rule drawn across a row boundary.
                    if (row == previousRow + 1 && !rules.empty()) {
                        rules.back().y = (rules.back().y + (row + 0.5) * kCmParPoint) / 2;
                    } else {
                        rules.push_back({(row + 0.5) * kCmParPoint, start * kCmParPoint, col * kCmParPoint});
                    }
                    previousRow = row;
                }
                start = -1;
            }
        }
    }
    return rules;
}

// The names of the fonts a PDF uses (pdffonts); nothing when pdffonts is missing.
inline std::optional<QStringList> pdfFonts(const QString& pdf) {
    const auto out = popplerRun(QStringLiteral("pdffonts"), {pdf});
    if (!out) return std::nullopt;
    QStringList names;
    const QStringList lines = QString::fromUtf8(*out).split(QLatin1Char('\n'));
    for (int i = 2; i < lines.size(); ++i) {
        const QString name = lines[i].section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        if (!name.isEmpty()) names << name;
    }
    return names;
}

}  // namespace orvtest
