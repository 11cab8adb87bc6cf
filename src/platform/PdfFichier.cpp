#include "platform/PdfFichier.h"

#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>

namespace orv {

PdfFichier::PdfFichier(const QString& cible) : cible_(cible), partiel_(cible + QStringLiteral(".part")) {}

PdfFichier::~PdfFichier() {
    if (!fini_) abandonner();
}

void PdfFichier::preparer(QPrinter& printer) const {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(partiel_);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

bool PdfFichier::valider() {
    fini_ = true;
    if (QFileInfo(partiel_).size() <= 0) {
        QFile::remove(partiel_);
        return false;
    }
    QFile::remove(cible_);
    if (QFile::rename(partiel_, cible_)) return true;
    QFile::remove(partiel_);
    return false;
}

void PdfFichier::abandonner() {
    fini_ = true;
    QFile::remove(partiel_);
}

}  // namespace orv
