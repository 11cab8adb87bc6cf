#include "platform/Printer.h"

#include "platform/PdfFichier.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace orv {

namespace {

// Width of the default pen, in millimetres.
constexpr double kTraitMm = 0.1;

}  // namespace

struct Printer::Document {
    QPrinter printer{QPrinter::HighResolution};
    QPainter painter;
    std::unique_ptr<PdfFichier> pdf;  // the PDF being written, when the output is a file
    QString cible;                    // the printer's name or the file's path, for the messages

    // A document neither ended nor sent is dropped (its temporary PDF with it).
    ~Document() {
        if (painter.isActive()) {
            printer.abort();
            painter.end();
        }
    }

    PrinterError erreur() const { return ErreurImprimante(cible, pdf != nullptr); }
};

PrinterError ErreurImprimante(const QString& cible, bool pdf) {
    return PrinterError(kErrImprimante, pdf ? QStringLiteral("Le fichier « ") + cible + QStringLiteral(" » ne peut pas être écrit.")
                                            : QStringLiteral("L'imprimante « ") + cible + QStringLiteral(" » ne peut pas recevoir le document."));
}

Printer::Printer() : pdf_(qEnvironmentVariable("ORVANEDB_PDF")) {}

Printer::~Printer() { KillDoc(); }

void Printer::setCopies(int copies) {
    if (copies < 1) throw PrinterError(kErrValeurPropriete, QStringLiteral("Valeur de propriété non valide."));
    copies_ = copies;
}

void Printer::setFontSize(double points) {
    if (!(points > 0)) throw PrinterError(kErrValeurPropriete, QStringLiteral("Valeur de propriété non valide."));
    fontSize_ = points;
}

Printer::Document& Printer::document() {
    if (doc_) return *doc_;
    auto d = std::make_unique<Document>();
    if (!pdf_.isEmpty()) {
        d->cible = pdf_;
        d->pdf = std::make_unique<PdfFichier>(pdf_);
        d->pdf->preparer(d->printer);
        // A PDF page has no edge that cannot be printed on: the printable area is the page.
        d->printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    } else {
        const QPrinterInfo defaut = QPrinterInfo::defaultPrinter();
        if (defaut.isNull())
            throw PrinterError(kErrAucuneImprimante, QStringLiteral("Aucune imprimante n'est définie par défaut sur ce poste."));
        d->cible = defaut.printerName();
        d->printer.setPrinterName(defaut.printerName());
        d->printer.setPageSize(QPageSize(QPageSize::A4));
        d->printer.setPageOrientation(QPageLayout::Portrait);
    }
    d->printer.setFullPage(false);
    d->printer.setCopyCount(copies_);
    if (!d->painter.begin(&d->printer)) throw d->erreur();
    doc_ = std::move(d);
    return *doc_;
}

double Printer::pixelsParUnite() const {
    const double dpi = doc_->printer.resolution();
    return unite_ == ScaleMode::Centimetres ? dpi / 2.54 : dpi / 1440.0;
}

void Printer::Print(const QVariant& value) {
    Document& d = document();
    QFont police(fontName_);
    police.setPointSizeF(fontSize_);
    police.setBold(fontBold_);
    d.painter.setFont(police);
    d.painter.setPen(Qt::black);
    const QFontMetricsF fm(d.painter.font(), d.painter.device());
    const double k = pixelsParUnite();
    static const QRegularExpression saut(QStringLiteral("\r\n|\r|\n"));
    for (const QString& ligne : texte(value).split(saut)) {
        // The text's top at the current position: its base line one ascent lower.
        if (!ligne.isEmpty()) d.painter.drawText(QPointF(x_ * k, y_ * k + fm.ascent()), ligne);
        x_ = 0;
        y_ += fm.lineSpacing() / k;
    }
}

void Printer::Print() { Print(QVariant()); }

void Printer::Line(double x1, double y1, double x2, double y2) {
    Document& d = document();
    const double k = pixelsParUnite();
    d.painter.setPen(QPen(Qt::black, kTraitMm / 25.4 * d.printer.resolution()));
    d.painter.drawLine(QPointF(x1 * k, y1 * k), QPointF(x2 * k, y2 * k));
    x_ = x2;
    y_ = y2;
}

void Printer::NewPage() {
    Document& d = document();
    if (!d.printer.newPage()) {
        const PrinterError e = d.erreur();
        doc_.reset();
        throw e;
    }
    x_ = 0;
    y_ = 0;
}

void Printer::EndDoc() {
    x_ = 0;
    y_ = 0;
    if (!doc_) return;
    const std::unique_ptr<Document> d = std::move(doc_);
    const bool ok = d->painter.end() && d->printer.printerState() != QPrinter::Error && (!d->pdf || d->pdf->valider());
    if (!ok) throw d->erreur();
}

void Printer::KillDoc() {
    x_ = 0;
    y_ = 0;
    doc_.reset();
}

QString Printer::texte(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
        case QMetaType::Bool: return value.toBool() ? QStringLiteral("Vrai") : QStringLiteral("Faux");
        case QMetaType::Double:
        case QMetaType::Float: {
            QLocale francais(QLocale::French, QLocale::France);
            francais.setNumberOptions(QLocale::OmitGroupSeparator);
            return francais.toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        }
        default: return value.toString();
    }
}

Printer& printer() {
    static Printer instance;
    return instance;
}

}  // namespace orv
