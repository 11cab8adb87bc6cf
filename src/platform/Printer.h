#pragma once
// The printer: one program-wide object (printer()) on which a routine lays out pages by
// coordinates. Positions are in the unit of measure chosen (twips or centimetres), measured from
// the top left corner of the page's printable area. The printer keeps a current position and a
// font; printing a text or a value draws it with its top at the current position and moves the
// position to the left edge of the next line, one line of the current font lower. The first
// output begins a document, EndDoc sends it, KillDoc drops it.
//
// Documents go to the system's default printer on A4 portrait paper, or into a PDF file when one
// is given (setPdfOutput, or the environment variable ORVANEDB_PDF for runs without a printer).
// A PDF is written under a temporary name and put in place only when the document is ended.
//
// Fonts are asked for by name; a family the machine lacks is replaced by the font that the
// system's font configuration offers for it (Liberation Sans for Arial, of the same widths).
//
// Failures raise PrinterError, an engine::EngineError, so that the windows show them in their
// error box "Erreur " & number & line break & description. A document that fails is dropped.
//
// The settings (unit, font, copies, output) persist between documents.

#include "engine/EngineError.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace orv {

class PrinterError : public engine::EngineError {
public:
    PrinterError(int number, const QString& description) : EngineError(number, description, QStringLiteral("Printer")) {}
};

// The printer cannot begin, write or send the document.
inline constexpr int kErrImprimante = 482;
// The error of a printer, or a PDF file, that cannot take a document (`pdf`: `cible` names a file).
PrinterError ErreurImprimante(const QString& cible, bool pdf);
// No printer is configured on the system.
inline constexpr int kErrAucuneImprimante = 484;
// A setting out of its range (a font size or a number of copies below what can be printed).
inline constexpr int kErrValeurPropriete = 380;

enum class ScaleMode { Twips, Centimetres };

class Printer {
public:
    Printer();
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // The PDF file that receives the documents; "" for the system's default printer.
    QString PdfOutput() const { return pdf_; }
    void setPdfOutput(const QString& path) { pdf_ = path; }

    ScaleMode scaleMode() const { return unite_; }
    void setScaleMode(ScaleMode mode) { unite_ = mode; }
    // Copies of each document, 1 or more (380 below).
    int Copies() const { return copies_; }
    void setCopies(int copies);

    QString FontName() const { return fontName_; }
    void setFontName(const QString& name) { fontName_ = name; }
    // In points, above 0 (380 otherwise).
    double FontSize() const { return fontSize_; }
    void setFontSize(double points);
    bool FontBold() const { return fontBold_; }
    void setFontBold(bool bold) { fontBold_ = bold; }

    double CurrentX() const { return x_; }
    void setCurrentX(double x) { x_ = x; }
    double CurrentY() const { return y_; }
    void setCurrentY(double y) { y_ = y; }

    // Prints a text or a value (texte()) at the current position, then moves to the left edge of
    // the next line. A text with line breaks takes a line for each of its lines.
    void Print(const QVariant& value);
    // An empty line: the position moves one line of the current font down, to the left edge.
    void Print();
    // A straight line with the default pen (black, one dot wide); the current position becomes
    // its end point.
    void Line(double x1, double y1, double x2, double y2);
    // Ends the page and begins another; the current position goes back to (0, 0).
    void NewPage();
    // Ends the document and sends it (nothing when none was begun); the position goes back to
    // (0, 0). A document that cannot be sent is dropped and raises PrinterError.
    void EndDoc();
    // Drops the document begun, sending nothing.
    void KillDoc();

    // True between the first output and EndDoc or KillDoc.
    bool DocumentBegun() const { return doc_ != nullptr; }

    // How a value is printed: texts as they are, truth values "Vrai" or "Faux", numbers in plain
    // digits with a decimal comma, empty values as nothing.
    static QString texte(const QVariant& value);

private:
    struct Document;
    Document& document();
    double pixelsParUnite() const;

    std::unique_ptr<Document> doc_;
    QString pdf_;
    ScaleMode unite_ = ScaleMode::Twips;
    int copies_ = 1;
    QString fontName_ = QStringLiteral("Arial");
    double fontSize_ = 10;
    bool fontBold_ = false;
    double x_ = 0, y_ = 0;
};

// The program's printer.
Printer& printer();

}  // namespace orv
