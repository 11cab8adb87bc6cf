#include "structure/frmStructureCorriger.h"

#include "platform/Prompts.h"
#include "session/Fenetre.h"
#include "session/basOrvaneDB.h"
#include "structure/basStructureControle.h"
#include "structure/basStructureFichier.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

const QString kTitre = QStringLiteral("Différences à corriger");
// The text shown when the structure file could not be read: the database was not compared.
const QString kNonControle = QStringLiteral("Le fichier de structure n'a pas pu être lu : la base n'a pas été contrôlée.");

// Shows a report or a result in the text box, one report line a line of the box.
void Afficher(QPlainTextEdit* zone, const QString& texte) { zone->setPlainText(QString(texte).replace(vbCrLf, QStringLiteral("\n"))); }

}  // namespace

frmStructureCorriger::frmStructureCorriger() : Form(QStringLiteral("frmStructureCorriger"), Kind::MdiChild) { setCaption(kTitre); }

void frmStructureCorriger::CreateControls(QWidget* w) {
    w->resize(twips(9600), twips(6000));
    auto* colonne = new QVBoxLayout(w);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);

    // The report can be edited; edits change nothing else.
    txtCorrections = new QPlainTextEdit(w);
    txtCorrections->setObjectName(QStringLiteral("txtCorrections"));
    txtCorrections->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtCorrections->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* corps = new QVBoxLayout();
    corps->setContentsMargins(twips(120), twips(120), twips(120), twips(120));
    corps->addWidget(txtCorrections);
    colonne->addLayout(corps, 1);

    pcbPanel = BarreBoutons(w);
    auto* barre = static_cast<QHBoxLayout*>(pcbPanel->layout());
    cmdCorriger = new QPushButton(QStringLiteral("&Corriger"), pcbPanel);
    cmdCorriger->setObjectName(QStringLiteral("cmdCorriger"));
    cmdCorriger->setAutoDefault(false);
    cmdCorriger->setMinimumHeight(twips(375));
    barre->addWidget(cmdCorriger);
    barre->addStretch();
    CmdQuitter = BoutonQuitter(pcbPanel);
    barre->addWidget(CmdQuitter);
    colonne->addWidget(pcbPanel);

    QObject::connect(cmdCorriger, &QPushButton::clicked, w, [this] { cmdCorriger_Click(); });
    QObject::connect(CmdQuitter, &QToolButton::clicked, w, [this] { CmdQuitter_Click(); });
}

void frmStructureCorriger::ReleaseControls() {
    txtCorrections = nullptr;
    pcbPanel = nullptr;
    cmdCorriger = nullptr;
    CmdQuitter = nullptr;
}

void frmStructureCorriger::Form_Load() {
    // The load passes over its failures.
    SansErreur([this] { CouleursAppliquer(widget()); });
    SansErreur([this] { CmdQuitter->setIcon(gImages().Picture(QStringLiteral("Quitter"))); });
    SansErreur([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    SansErreur([this] { Controler(QStringLiteral("Aucune erreur n'a été détectée !"), false); });
    SansErreur([this] { setCaption(kTitre + QStringLiteral(" : ") + gFichierStructure); });
}

void frmStructureCorriger::cmdCorriger_Click() {
    // The steps pass over their failures.
    SansErreur([] { StructureCorriger(); });
    SansErreur([this] { Controler(QStringLiteral("Toutes les erreurs ont été corrigées !"), true); });
}

void frmStructureCorriger::Controler(const QString& rienAFaire, bool apresCorrection) {
    bool lu = false;
    const QString rapport = StructureControler(&lu);
    if (!IsLoaded()) return;
    cmdCorriger->setEnabled(!rapport.isEmpty());
    if (!rapport.isEmpty()) {
        if (apresCorrection) MsgBox(QStringLiteral("Toutes les erreurs n'ont pu être corrigées !"));
        if (IsLoaded()) Afficher(txtCorrections, rapport);
        return;
    }
    // A file that could not be read was not compared: nothing says that nothing is missing. No
    // file chosen at all (the main window's hidden Contrôler) compares nothing either way.
    if (!lu && !gFichierStructure.isEmpty()) {
        Afficher(txtCorrections, kNonControle);
    } else {
        Afficher(txtCorrections, rienAFaire);
    }
    CmdQuitter->setFocus();
}

void frmStructureCorriger::CmdQuitter_Click() { Unload(); }

}  // namespace orv
