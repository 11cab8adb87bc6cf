#include "platform/GridPrint.h"

#include "platform/PdfFichier.h"
#include "platform/Printer.h"
#include "platform/Prompts.h"
#include "platform/TDBGrid.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <cmath>

namespace orv {

namespace {

// A cell's text on one line: every line break becomes a blank.
QString UneLigne(QString texte) {
    texte.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : texte)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = QLatin1Char(' ');
    return texte;
}

}  // namespace

struct GridPrintInfo::Plan {
    QFont font;
    QFont bold;
    qreal width = 0, height = 0;   // printable area, device pixels
    qreal line = 0;                // height of a row, of the column headers, of a header line
    qreal headerH = 0, footerH = 0;
    std::vector<int> cols;         // visible grid columns, display order
    std::vector<qreal> widths;     // their widths in device pixels
    std::vector<std::vector<int>> bands;  // positions in cols, each band as wide as a page at most
    int rows = 0;
    int firstRows = 1, nextRows = 1;      // rows on the first page and on the others
    int chunks = 1;

    int chunkStart(int c) const { return c == 0 ? 0 : firstRows + (c - 1) * nextRows; }
    int chunkSize(int c) const { return c == 0 ? firstRows : nextRows; }
    int pages() const { return chunks * int(bands.size()); }
};

QStringList GridPrintInfo::sections(const QString& text, int page, int pages) {
    QStringList parts{QString()};
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == QLatin1Char('\t')) {
            parts.append(QString());
        } else if (ch == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar code = text[i + 1];
            if (code == QLatin1Char('t')) parts.append(QString());
            else if (code == QLatin1Char('p')) parts.last() += QString::number(page);
            else if (code == QLatin1Char('P')) parts.last() += QString::number(pages);
            else if (code == QLatin1Char('\\')) parts.last() += QLatin1Char('\\');
            else parts.last() += QString(ch) + code;
            ++i;
        } else {
            parts.last() += ch;
        }
    }
    while (parts.size() > 3) {
        const QString extra = parts.takeLast();
        parts.last() += extra;
    }
    while (parts.size() < 3) parts.append(QString());
    return parts;
}

void GridPrintInfo::setUp(QPrinter& printer) const {
    printer.setPageOrientation(orientation_ == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

GridPrintInfo::Plan GridPrintInfo::plan(QPrinter& printer) const {
    Plan p;
    p.font = grid_->font();
    p.bold = p.font;
    p.bold.setBold(true);
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    p.width = area.width();
    p.height = area.height();
    const QFontMetricsF fm(p.font, &printer);
    p.line = std::ceil(fm.height() * 1.4);
    p.headerH = pageHeader_.isEmpty() ? 0 : p.line * 1.5;
    p.footerH = pageFooter_.isEmpty() ? 0 : p.line * 1.5;

    const qreal scale = qreal(printer.resolution()) / std::max(1, grid_->logicalDpiX());
    qreal bandWidth = 0;
    for (int c = 0; c < grid_->Columns().Count(); ++c) {
        const Column& col = grid_->Columns(c);
        if (!col.Visible() || col.Width() <= 0) continue;
        const qreal w = std::min(p.width, col.Width() * scale);
        if (p.bands.empty() || bandWidth + w > p.width + 0.5) {
            p.bands.emplace_back();
            bandWidth = 0;
        }
        p.bands.back().push_back(int(p.cols.size()));
        p.cols.push_back(c);
        p.widths.push_back(w);
        bandWidth += w;
    }
    if (p.bands.empty()) p.bands.emplace_back();
    // Columns narrower than the page together are widened a little (half as wide again at most),
    // so that values a little longer than those on screen are not cut.
    if (p.bands.size() == 1 && bandWidth > 0 && bandWidth < p.width) {
        const qreal stretch = std::min<qreal>(1.5, p.width / bandWidth);
        for (qreal& w : p.widths) w *= stretch;
    }

    p.rows = grid_->RowCount();
    const qreal body = p.height - p.headerH - p.footerH;
    p.firstRows = std::max(1, int((body - p.line) / p.line));
    p.nextRows = std::max(1, int((body - (repeatHeaders_ ? p.line : 0)) / p.line));
    p.chunks = p.rows <= p.firstRows ? 1 : 1 + (p.rows - p.firstRows + p.nextRows - 1) / p.nextRows;
    return p;
}

int GridPrintInfo::pageCount(QPrinter& printer) { return plan(printer).pages(); }

bool GridPrintInfo::render(QPrinter& printer) {
    const Plan p = plan(printer);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const int pages = p.pages();
    const qreal pad = p.line * 0.2;
    const QPen gridPen(QColor(0x80, 0x80, 0x80), 0);

    auto drawSections = [&](const QString& text, qreal top, int page) {
        const QStringList s = sections(text, page, pages);
        const QRectF r(0, top, p.width, p.line);
        painter.setFont(p.font);
        painter.setPen(Qt::black);
        painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, s[0]);
        painter.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, s[1]);
        painter.drawText(r, Qt::AlignRight | Qt::AlignVCenter, s[2]);
    };

    int page = 0;
    for (int chunk = 0; chunk < p.chunks; ++chunk) {
        // One page of rows is read at a time and drawn on each band of columns.
        const int first = p.chunkStart(chunk);
        const int count = std::max(0, std::min(p.chunkSize(chunk), p.rows - first));
        const std::vector<QVariantList> rows = count > 0 ? grid_->printRows(p.cols, first, count) : std::vector<QVariantList>{};
        for (const auto& band : p.bands) {
            if (page > 0) printer.newPage();
            ++page;
            qreal y = 0;
            if (!pageHeader_.isEmpty()) {
                drawSections(pageHeader_, 0, page);
                y += p.headerH;
            }
            const bool headers = chunk == 0 || repeatHeaders_;
            const int lines = int(rows.size()) + (headers ? 1 : 0);
            qreal x = 0;
            for (int pos : band) {
                const qreal w = p.widths[std::size_t(pos)];
                const Column& col = grid_->Columns(p.cols[std::size_t(pos)]);
                qreal cy = y;
                if (headers) {
                    const QRectF cell(x, cy, w, p.line);
                    painter.fillRect(cell, QColor(0xE0, 0xE0, 0xE0));
                    painter.setFont(p.bold);
                    painter.setPen(Qt::black);
                    painter.drawText(cell.adjusted(pad, 0, -pad, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                     QFontMetricsF(p.bold, &printer).elidedText(col.Caption(), Qt::ElideRight, w - 2 * pad));
                    cy += p.line;
                }
                painter.setFont(p.font);
                const QFontMetricsF fm(p.font, &printer);
                for (const QVariantList& values : rows) {
                    const QRectF cell(x, cy, w, p.line);
                    const QVariant v = values.value(pos);
                    if (col.CheckBox()) {
                        const qreal s = p.line * 0.55;
                        const QRectF box(cell.center().x() - s / 2, cell.center().y() - s / 2, s, s);
                        painter.setPen(QPen(Qt::black, 0));
                        painter.drawRect(box);
                        if (v.toBool()) {
                            painter.drawLine(box.topLeft(), box.bottomRight());
                            painter.drawLine(box.topRight(), box.bottomLeft());
                        }
                    } else {
                        // One line in its row, whatever the value holds (a memo of several lines
                        // shows its line breaks as blanks); nothing is drawn outside the cell.
                        painter.setPen(Qt::black);
                        const Qt::Alignment align = Qt::Alignment(col.Alignment()) | Qt::AlignVCenter;
                        const QString texte = fm.elidedText(UneLigne(v.toString()), Qt::ElideRight, w - 2 * pad);
                        painter.save();
                        painter.setClipRect(cell, Qt::IntersectClip);
                        painter.drawText(cell.adjusted(pad, 0, -pad, 0), int(align) | Qt::TextSingleLine, texte);
                        painter.restore();
                    }
                    cy += p.line;
                }
                painter.setPen(gridPen);
                painter.drawLine(QPointF(x, y), QPointF(x, y + lines * p.line));
                x += w;
            }
            painter.setPen(gridPen);
            painter.drawLine(QPointF(x, y), QPointF(x, y + lines * p.line));
            for (int l = 0; l <= lines; ++l) painter.drawLine(QPointF(0, y + l * p.line), QPointF(x, y + l * p.line));
            if (!pageFooter_.isEmpty()) drawSections(pageFooter_, p.height - p.line, page);
        }
    }
    return painter.end();
}

void GridPrintInfo::PrintPreview() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    setUp(printer);
    // The preview draws every page before it shows the first one: on a big set the user is told
    // what it will cost and may give up (printing itself streams the pages).
    const int pages = pageCount(printer);
    if (pages > kApercuPagesSansQuestion) {
        const QString question = QStringLiteral("L'aperçu compte %1 pages : sa préparation peut être longue et demander "
                                                "beaucoup de mémoire.")
                                     .arg(pages) +
                                 vbCrLf + QStringLiteral("Voulez-vous continuer ?");
        if (MsgBox(question, MsgButtons::YesNo, MsgIcon::Question, kTitreProgramme, 1) != MsgResult::Yes) return;
    }
    QPrintPreviewDialog dialog(&printer, grid_->window());
    dialog.setObjectName(QStringLiteral("dlgApercu"));
    dialog.setWindowTitle(QStringLiteral("Aperçu avant impression"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter* target) { render(*target); });
    prompts().exec(dialog);
}

bool GridPrintInfo::PrintData() {
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer);
    QPrintDialog dialog(&printer, grid_->window());
    dialog.setObjectName(QStringLiteral("dlgImprimer"));
    if (prompts().exec(dialog) != QDialog::Accepted) return false;
    if (!render(printer)) {
        const bool pdf = !printer.outputFileName().isEmpty();
        throw ErreurImprimante(pdf ? printer.outputFileName() : printer.printerName(), pdf);
    }
    return true;
}

bool GridPrintInfo::PrintToPdf(const QString& path) {
    // A failure leaves an older file at the path untouched.
    PdfFichier pdf(path);
    bool ok = false;
    {
        QPrinter printer(QPrinter::HighResolution);
        pdf.preparer(printer);
        setUp(printer);
        ok = render(printer);
    }
    return ok && pdf.valider();
}

}  // namespace orv
