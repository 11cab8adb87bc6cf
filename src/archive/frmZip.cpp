#include "archive/frmZip.h"

#include "archive/basSOS.h"
#include "platform/DossierOuvrir.h"
#include "platform/Prompts.h"
#include "platform/StandardIcons.h"
#include "platform/ZipComposant.h"
#include "session/basOrvaneDB.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orv {

namespace {
constexpr std::uint32_t kVertClair = 0xC0FFC0;  // light green
constexpr std::uint32_t kRougeClair = 0xC0C0FF;  // light red (blue-green-red)

QToolButton* boutonImage(QWidget* parent, const QString& nom) {
    auto* b = new QToolButton(parent);
    b->setObjectName(nom);
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(36, 36);
    b->setAutoRaise(false);
    return b;
}
}  // namespace

frmZip::frmZip() : Form(QStringLiteral("frmZip"), Kind::MdiChild) { setCaption(QStringLiteral("Compression de fichier")); }

void frmZip::CreateControls(QWidget* w) {
    w->resize(640, 420);
    bszSOS = new ZipComposant(w);
    bszSOS->setObjectName(QStringLiteral("bszSOS"));
    // Stored settings of the component on this window.
    bszSOS->RemplacerExistant = true;
    bszSOS->UtiliserDossiers = true;
    QObject::connect(bszSOS, &ZipComposant::Progression, w, [this] { bszSOS_Progression(); });

    auto* colonne = new QVBoxLayout(w);
    colonne->setContentsMargins(0, 0, 0, 6);

    pcbPanel = new QWidget(w);
    pcbPanel->setObjectName(QStringLiteral("pcbPanel"));
    setTag(pcbPanel, QStringLiteral("KB"));
    BackColorSet(pcbPanel, 0x8000);
    auto* barre = new QHBoxLayout(pcbPanel);
    barre->setContentsMargins(6, 4, 6, 4);
    CmdQuitter = boutonImage(pcbPanel, QStringLiteral("CmdQuitter"));
    cmdValider = boutonImage(pcbPanel, QStringLiteral("cmdValider"));
    cmdEffacer = boutonImage(pcbPanel, QStringLiteral("cmdEffacer"));
    cmdEffacer->setToolTip(QStringLiteral("effacer"));
    cmdExplorer = boutonImage(pcbPanel, QStringLiteral("cmdExplorer"));
    cmdExplorer->setToolTip(QStringLiteral("Ouvrir le dossier de sauvegarde"));
    cmdExplorer->setIcon(standardIcon(QStyle::SP_DirOpenIcon));
    barre->addWidget(CmdQuitter);
    barre->addWidget(cmdValider);
    barre->addWidget(cmdEffacer);
    barre->addWidget(cmdExplorer);
    barre->addStretch();
    colonne->addWidget(pcbPanel);

    auto* corps = new QVBoxLayout();
    corps->setContentsMargins(6, 0, 6, 0);
    lblNombase = new QLabel(w);
    lblNombase->setObjectName(QStringLiteral("lblNombase"));
    lblNombase->setTextInteractionFlags(Qt::TextSelectableByMouse);
    corps->addWidget(lblNombase);

    lvwZipFiles = new QTreeWidget(w);
    lvwZipFiles->setObjectName(QStringLiteral("lvwZipFiles"));
    lvwZipFiles->setColumnCount(4);
    lvwZipFiles->setHeaderLabels({QStringLiteral("Nom"), QStringLiteral("Taille"), QStringLiteral("Modifié le"),
                                  QStringLiteral("Dossier")});
    lvwZipFiles->setRootIsDecorated(false);
    lvwZipFiles->setUniformRowHeights(true);
    lvwZipFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwZipFiles->header()->resizeSection(0, 180);
    lvwZipFiles->header()->resizeSection(1, 90);
    lvwZipFiles->header()->resizeSection(2, 140);
    corps->addWidget(lvwZipFiles, 1);

    ProgressBar1 = new QProgressBar(w);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    corps->addWidget(ProgressBar1);

    lblPourCent = new QLabel(w);
    lblPourCent->setObjectName(QStringLiteral("lblPourCent"));
    corps->addWidget(lblPourCent);

    lblFin = new QLabel(w);
    lblFin->setObjectName(QStringLiteral("lblFin"));
    QFont gras = lblFin->font();
    gras.setBold(true);
    lblFin->setFont(gras);
    lblFin->setAlignment(Qt::AlignCenter);
    lblFin->setMinimumHeight(28);
    lblFin->setVisible(false);
    corps->addWidget(lblFin);
    colonne->addLayout(corps, 1);

    QObject::connect(CmdQuitter, &QToolButton::clicked, w, [this] { CmdQuitter_Click(); });
    QObject::connect(cmdValider, &QToolButton::clicked, w, [this] { cmdValider_Click(); });
    QObject::connect(cmdEffacer, &QToolButton::clicked, w, [this] { cmdEffacer_Click(); });
    QObject::connect(cmdExplorer, &QToolButton::clicked, w, [this] { cmdExplorer_Click(); });
}

void frmZip::ReleaseControls() {
    bszSOS = nullptr;
    pcbPanel = nullptr;
    CmdQuitter = cmdValider = cmdEffacer = cmdExplorer = nullptr;
    lblNombase = lblPourCent = lblFin = nullptr;
    lvwZipFiles = nullptr;
    ProgressBar1 = nullptr;
}

void frmZip::Form_Load() {
    CouleursAppliquer(widget());
    CmdQuitter->setIcon(gImages().Picture(QStringLiteral("Quitter")));
    cmdValider->setIcon(gImages().Picture(QStringLiteral("Valider")));
    cmdEffacer->setIcon(gImages().Picture(QStringLiteral("Effacer")));
    gZip = bszSOS;
    gListeZip = lvwZipFiles;
    FichierZipDefinir(CheminArchiveSOS());
    lblNombase->setText(FichierZipLire());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmZip::Form_Unload(bool& cancel) {
    // The archive is being written or listed: the window stays until that is over.
    if (ZipOccupe()) {
        cancel = true;
        return;
    }
    ZipFermer();
}

void frmZip::cmdValider_Click() {
    if (ZipOccupe()) return;
    const QString base = BaseSelectionnee();
    const int slash = base.lastIndexOf(QLatin1Char('/'));
    gDossierBase = base.left(slash + 1);
    const QString fichier = base.mid(slash + 1);
    const bool reussi = ZipCompresser(fichier);
    if (!lblFin) return;
    if (reussi) {
        BackColorSet(lblFin, kVertClair);
        lblFin->setText(QStringLiteral("La compression est terminée !"));
        CompressionTerminee();
    } else {
        BackColorSet(lblFin, kRougeClair);
        lblFin->setText(QStringLiteral("La compression a échoué !"));
    }
    lblFin->setVisible(true);
}

void frmZip::cmdEffacer_Click() {
    if (ZipOccupe()) return;
    lblFin->setVisible(false);
    const QString archive = FichierZipLire();
    ZipFermer();
    if (!archive.isEmpty() && QFile::exists(archive) && !QFile::remove(archive)) ZipErreur(10);
    FichierZipDefinir(archive);
}

void frmZip::cmdExplorer_Click() {
    if (ZipOccupe()) return;
    lblFin->setVisible(false);
    const QString dossier = DossierAssistance();
    QDir().mkpath(dossier);
    if (!DossierOuvrir(dossier))
        MsgBox(QStringLiteral("Le dossier ") + dossier + QStringLiteral(" ne peut être ouvert."), MsgButtons::OK,
               MsgIcon::Information);
}

void frmZip::CmdQuitter_Click() {
    if (ZipOccupe()) return;
    lblFin->setVisible(false);
    Unload();
}

void frmZip::bszSOS_Progression() {
    if (!bszSOS || !ProgressBar1) return;
    const int pourcentage = bszSOS->Pourcentage();
    if (pourcentage < 0 || pourcentage > 100) return;
    ProgressBar1->setValue(pourcentage);
    lblPourCent->setText(bszSOS->ElementCourant() + QStringLiteral("..."));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace orv
