#include "data/frmDonneesAfficher.h"

// Placeholder of the record grid window until its grid and record set come in.

namespace orv {

frmDonneesAfficher::frmDonneesAfficher() : Form(QStringLiteral("frmDonnéesAfficher"), Kind::MdiChild) {
    setCaption(QStringLiteral("Affichage SQL"));
}

frmDonneesAfficher::~frmDonneesAfficher() = default;

void frmDonneesAfficher::Valider(int index) {
    if (index == 0) Unload();
}

void frmDonneesAfficher::RecordSetInit() {}

void frmDonneesAfficher::CreateControls(QWidget*) {}

void frmDonneesAfficher::Form_Unload(bool&) { okSuppression = false; }

}  // namespace orv
