#include "platform/DossierOuvrir.h"

#include <QDesktopServices>
#include <QUrl>

namespace orv {

namespace {
bool ouvrirParLeBureau(const QString& dossier) { return QDesktopServices::openUrl(QUrl::fromLocalFile(dossier)); }

OuvreurDossier& ouvreur() {
    static OuvreurDossier o = ouvrirParLeBureau;
    return o;
}
}  // namespace

bool DossierOuvrir(const QString& dossier) { return ouvreur()(dossier); }

OuvreurDossier setOuvreurDossier(OuvreurDossier nouveau) {
    if (!nouveau) nouveau = ouvrirParLeBureau;
    std::swap(ouvreur(), nouveau);
    return nouveau;
}

}  // namespace orv
