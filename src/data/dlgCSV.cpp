#include "data/dlgCSV.h"

#include "data/clsExport.h"
#include "session/Fenetre.h"
#include "session/basFile.h"
#include "session/basOrvaneDB.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

dlgCSV::dlgCSV() : Form(QStringLiteral("dlgCSV"), Kind::Dialog) { setCaption(QStringLiteral("Export Format CSV")); }

dlgCSV::~dlgCSV() = default;

void dlgCSV::CreateControls(QWidget* w) {
    w->resize(twips(6600), twips(1900));
    auto* colonne = new QVBoxLayout(w);
    colonne->setContentsMargins(0, twips(240), 0, 0);
    colonne->setSpacing(twips(240));

    auto* ligne = new QHBoxLayout();
    ligne->setContentsMargins(twips(120), 0, twips(120), 0);
    txtFichier = new QLineEdit(w);
    txtFichier->setObjectName(QStringLiteral("txtFichier"));
    cmdFichier = new QPushButton(QStringLiteral("..."), w);
    cmdFichier->setObjectName(QStringLiteral("cmdFichier"));
    cmdFichier->setAutoDefault(false);
    cmdFichier->setFixedWidth(twips(495));
    ligne->addWidget(txtFichier, 1);
    ligne->addWidget(cmdFichier);
    colonne->addLayout(ligne);
    colonne->addStretch(1);

    // The bar keeps its designed green: this dialog applies no theme.
    pcbPanel = BarreBoutons(w);
    auto* barre = static_cast<QHBoxLayout*>(pcbPanel->layout());
    cmdValider = new QPushButton(QStringLiteral("&Exporter"), pcbPanel);
    cmdValider->setObjectName(QStringLiteral("cmdValider"));
    cmdValider->setAutoDefault(false);
    cmdValider->setMinimumHeight(twips(375));
    CmdQuitter = BoutonQuitter(pcbPanel);
    CmdQuitter->setIcon(gImages().Picture(QStringLiteral("Quitter")));
    barre->addWidget(cmdValider);
    barre->addStretch(1);
    barre->addWidget(CmdQuitter);
    colonne->addWidget(pcbPanel);

    QObject::connect(cmdFichier, &QPushButton::clicked, w, [this] { cmdFichier_Click(); });
    QObject::connect(cmdValider, &QPushButton::clicked, w, [this] { cmdValider_Click(); });
    QObject::connect(CmdQuitter, &QToolButton::clicked, w, [this] { CmdQuitter_Click(); });
}

void dlgCSV::ReleaseControls() {
    txtFichier = nullptr;
    cmdFichier = nullptr;
    pcbPanel = nullptr;
    cmdValider = nullptr;
    CmdQuitter = nullptr;
}

void dlgCSV::cmdFichier_Click() {
    QString dossier, titre;
    const QString fichier = FichierSelection(QStringLiteral("csv"), dossier, titre);
    if (txtFichier) txtFichier->setText(fichier);
}

void dlgCSV::cmdValider_Click() {
    const QString csv = txtFichier ? txtFichier->text() : QString();
    ActionProtegee([this, &csv] { CSVExporter(jeu_, csv); });
}

bool CSVExporter(const engine::Recordset& jeu, const QString& csv) {
    // A second set over the displayed records: the grid's own stays on its record.
    engine::Recordset clone = jeu.isNull() ? engine::Recordset() : jeu.Clone();
    clsExport exportation;
    if (!clone.isNull())
        for (const engine::Field& f : clone.Fields()) exportation.Champs << f.Name();
    exportation.csv = csv;
    exportation.separateur = QStringLiteral(";");
    exportation.Delimit_Texte = QStringLiteral("\"");
    exportation.LigneEntete = true;
    return exportation.ExportCSV(clone);
}

void dlgCSV::CmdQuitter_Click() { Unload(); }

void dlgCSVAfficher(const engine::Recordset& rs) {
    dlgCSV& dialogue = Default<dlgCSV>();
    dialogue.jeu_ = rs;
    dialogue.ShowModal();
    dialogue.jeu_ = engine::Recordset();
}

}  // namespace orv
