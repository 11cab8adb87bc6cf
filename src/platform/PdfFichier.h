#pragma once
// A PDF file written by a printer: the printer writes under a temporary name beside the target,
// and the file is renamed over the target only when the document is complete, so that a failed
// or abandoned document leaves an older file at the target untouched.

#include <QString>

class QPrinter;

namespace orv {

class PdfFichier {
public:
    explicit PdfFichier(const QString& cible);
    // An uncommitted file is removed.
    ~PdfFichier();
    PdfFichier(const PdfFichier&) = delete;
    PdfFichier& operator=(const PdfFichier&) = delete;

    const QString& cible() const { return cible_; }

    // Points a printer at the temporary file, on A4 paper.
    void preparer(QPrinter& printer) const;
    // Puts the complete file in the target's place (the printer's painting must be ended); false,
    // and the temporary file removed, when it is missing, empty or cannot be renamed.
    bool valider();
    // Drops the temporary file.
    void abandonner();

private:
    QString cible_;
    QString partiel_;
    bool fini_ = false;
};

}  // namespace orv
