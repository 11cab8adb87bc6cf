#include "structure/dlgStructure.h"

#include "platform/Paths.h"
#include "session/Fenetre.h"
#include "session/basOrvaneDB.h"
#include "structure/basStructureFichier.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QToolButton>

namespace orv {

dlgStructure::dlgStructure() : Form(QStringLiteral("dlgStructure"), Kind::Dialog) {
    setCaption(QStringLiteral("Sélection du fichier de structure"));
}

void dlgStructure::CreateControls(QWidget* w) {
    auto* ligne = new QHBoxLayout(w);
    ligne->setContentsMargins(twips(120), twips(120), twips(120), twips(120));
    ligne->setSpacing(twips(120));
    cboStructure = new QComboBox(w);
    cboStructure->setObjectName(QStringLiteral("cboStructure"));
    cboStructure->setEditable(false);
    cboStructure->setMinimumWidth(twips(3600));
    ligne->addWidget(cboStructure, 1);
    CmdQuitter = BoutonQuitter(w);
    ligne->addWidget(CmdQuitter);
    QObject::connect(CmdQuitter, &QToolButton::clicked, w, [this] { CmdQuitter_Click(); });
    // A fixed single border.
    w->setFixedSize(w->sizeHint());
}

void dlgStructure::ReleaseControls() {
    cboStructure = nullptr;
    CmdQuitter = nullptr;
}

void dlgStructure::Form_Load() {
    SansErreur([this] { CmdQuitter->setIcon(gImages().Picture(QStringLiteral("Quitter"))); });
    // The list starts empty at each showing (the dialog is unloaded after each use).
    // The pattern matches without regard to case, as the folder listings of the program's files do.
    const QStringList fichiers = QDir(programFolder()).entryList({QStringLiteral("*.str")}, QDir::Files, QDir::Name);
    cboStructure->addItems(fichiers);
    // The current file is selected when the list holds it; otherwise nothing is.
    cboStructure->setCurrentIndex(gFichierStructure.isEmpty() ? -1 : int(fichiers.indexOf(gFichierStructure)));
}

void dlgStructure::CmdQuitter_Click() {
    gFichierStructure = cboStructure ? cboStructure->currentText() : QString();
    Unload();
}

}  // namespace orv
