#include "shell/MDIMain.h"

#include "archive/basSOS.h"
#include "archive/frmZip.h"
#include "data/basTDBGrid.h"
#include "data/frmDonnees.h"
#include "engine/EngineError.h"
#include "platform/Prompts.h"
#include "session/Fenetre.h"
#include "session/basDB.h"
#include "session/basDBTransfert.h"
#include "session/basOrvaneDB.h"
#include "session/clsMRU.h"
#include "shell/basDBReparation.h"
#include "shell/dlgAbout.h"
#include "shell/dlgWait.h"
#include "structure/basStructureGeneration.h"
#include "structure/frmStructure.h"
#include "structure/frmStructureCorriger.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace orv {

namespace {

// The recent-bases list (made by Main; a default one when the window is used on its own).
clsMRU& MRU() {
    if (!gMRU) {
        gMRU = std::make_unique<clsMRU>();
        gMRU->MRUAppName = QStringLiteral("OrvaneDB");
    }
    return *gMRU;
}

QPushButton* bouton(QWidget* parent, const QString& nom, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(nom);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    b->setMinimumHeight(32);
    return b;
}

QAction* action(QMenu* menu, const QString& nom, const QString& caption) {
    QAction* a = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    a->setObjectName(nom);
    return a;
}

}  // namespace

MDIMain::MDIMain() : Form(QStringLiteral("MDIMain"), Kind::TopLevel) {
    setCaption(QStringLiteral("Utilitaire de bases de données"));
    // The record grid's popup menu hands its items to the grid menu actions.
    GrilleMenuExecuter = &orv::GrilleMenuExecuter;
}

QWidget* MDIMain::CreateWindow() { return new QMainWindow(); }

void MDIMain::CreateControls(QWidget* window) {
    fenetre = static_cast<QMainWindow*>(window);
    fenetre->resize(1000, 700);
    fenetre->setWindowIcon(gImages().Picture(QStringLiteral("Afficher")));

    auto* centre = new QWidget(fenetre);
    auto* colonne = new QVBoxLayout(centre);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);

    // The button bar along the top.
    pcbPanel = new QWidget(centre);
    pcbPanel->setObjectName(QStringLiteral("pcbPanel"));
    setTag(pcbPanel, QStringLiteral("KB"));
    BackColorSet(pcbPanel, 0x869C1B);
    pcbPanel->setFixedHeight(49);
    auto* barre = new QHBoxLayout(pcbPanel);
    barre->setContentsMargins(8, 6, 8, 6);
    barre->setSpacing(6);

    Label1 = new QLabel(QStringLiteral("Base de données à traiter :"), pcbPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    setTag(Label1, QStringLiteral("kF"));
    BackColorSet(Label1, 0xC0FFC0);
    Label1->setMargin(4);
    barre->addWidget(Label1);

    cboMRU = new QComboBox(pcbPanel);
    cboMRU->setObjectName(QStringLiteral("cboMRU"));
    cboMRU->setEditable(false);
    cboMRU->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboMRU->setMinimumContentsLength(40);
    cboMRU->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    barre->addWidget(cboMRU, 1);

    cmdSelectionBase = bouton(pcbPanel, QStringLiteral("cmdSélectionBase"), QStringLiteral("..."));
    cmdSelectionBase->setFixedSize(24, 24);
    cmdSelectionBase->setMinimumHeight(0);
    barre->addWidget(cmdSelectionBase);
    barre->addSpacing(12);

    cmdReparer = bouton(pcbPanel, QStringLiteral("cmdRéparer"), QStringLiteral("&Réparer"));
    cmdDonnees = bouton(pcbPanel, QStringLiteral("cmdDonnées"), QStringLiteral("&Données"));
    cmdStructure = bouton(pcbPanel, QStringLiteral("cmdStructure"), QStringLiteral("&Structure"));
    cmdZip = bouton(pcbPanel, QStringLiteral("cmdZip"), QStringLiteral("&Zip"));
    cmdSOS = bouton(pcbPanel, QStringLiteral("cmdSOS"), QStringLiteral("S.&O.S."));
    cmdTest[0] = bouton(pcbPanel, QStringLiteral("cmdTest_0"), QStringLiteral("&Créer"));
    cmdTest[1] = bouton(pcbPanel, QStringLiteral("cmdTest_1"), QStringLiteral("Con&trôler"));
    for (QPushButton* b : {cmdReparer, cmdDonnees, cmdStructure, cmdZip, cmdSOS, cmdTest[0], cmdTest[1]}) barre->addWidget(b);
    BoutonsBase(false);
    // Nothing shows these three.
    cmdSOS->setVisible(false);
    cmdTest[0]->setVisible(false);
    cmdTest[1]->setVisible(false);
    barre->addStretch(0);

    colonne->addWidget(pcbPanel);

    MdiArea = new QMdiArea(centre);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    colonne->addWidget(MdiArea, 1);
    fenetre->setCentralWidget(centre);
    Form::setMdiArea(MdiArea);

    // The status bar shows one text, the last one given to MessageAfficher.
    StatusBar1 = new QStatusBar(fenetre);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    lblStatut = new QLabel(StatusBar1);
    lblStatut->setObjectName(QStringLiteral("StatusBar1_Texte"));
    lblStatut->setTextFormat(Qt::PlainText);
    StatusBar1->addWidget(lblStatut, 1);
    fenetre->setStatusBar(StatusBar1);
    setMessageSink([this](const QString& texte) {
        if (lblStatut) lblStatut->setText(texte);
    });

    // Menus: the Fichier menu is hidden, so the bar offers only "&?".
    QMenuBar* menus = fenetre->menuBar();
    mnuFichier = menus->addMenu(QStringLiteral("&Fichier"));
    mnuFichier->setObjectName(QStringLiteral("mnuFichier"));
    mnuFichierOuvrir = action(mnuFichier, QStringLiteral("mnuFichierOuvrir"), QStringLiteral("&Ouvrir"));
    mnuFichierFermer = action(mnuFichier, QStringLiteral("mnuFichierFermer"), QStringLiteral("&Fermer"));
    mnuFichierFermer->setEnabled(false);
    mnuFichier->addSeparator();
    mnuFichierReparer = action(mnuFichier, QStringLiteral("mnuFichierReparer"), QStringLiteral("&Réparer"));
    mnuFichier->addSeparator();
    mnuFichierQuitter = action(mnuFichier, QStringLiteral("mnuFichierQuitter"), QStringLiteral("&Quitter"));
    mnuFichierMRU0 = mnuFichier->addAction(QStringLiteral("-"));
    mnuFichierMRU0->setObjectName(QStringLiteral("mnuFichierMRU_0"));
    mnuFichierMRU0->setVisible(false);
    mnuFichier->menuAction()->setVisible(false);
    mnuFichier->menuAction()->setEnabled(false);

    mnuAPropos = menus->addMenu(QStringLiteral("&?"));
    mnuAPropos->setObjectName(QStringLiteral("mnuAPropos"));
    mnuAProposAPropos = action(mnuAPropos, QStringLiteral("mnuAProposAPropos"), QStringLiteral("À propos..."));

    // The record grid's popup menu: a hidden menu of the menu bar, as "&Fichier" is, so that it
    // never shows in the bar and screen readers reach it and its items as they reach the others.
    mnuTDBG = new QMenu(QStringLiteral("mnuTDBG"), fenetre);
    mnuTDBG->setObjectName(QStringLiteral("mnuTDBG"));
    menus->addMenu(mnuTDBG);
    mnuTDBG->menuAction()->setVisible(false);
    const char* items[] = {"Tri ascendant", "Tri descendant", "-", "Recherche ...", "Filtre ...", "Réinitialiser", "-",
                           "Aperçu portrait", "Imprimer portrait", "Aperçu paysage", "Imprimer  paysage", "-", "Mise en page"};
    for (int i = 0; i < 13; ++i) {
        mnuTDBGItem[i] = action(mnuTDBG, QStringLiteral("mnuTDBGItem_%1").arg(i), QString::fromUtf8(items[i]));
        connect(mnuTDBGItem[i], &QAction::triggered, this, [this, i] { mnuTDBGItem_Click(i); });
    }
    // The record grid windows show it on a right click.
    setMenuGrille([this](const QPoint& global) {
        if (mnuTDBG) mnuTDBG->popup(global);
    });

    connect(cboMRU, &QComboBox::activated, this, [this] { cboMRU_Click(); });
    connect(cmdSelectionBase, &QPushButton::clicked, this, [this] { cmdSelectionBase_Click(); });
    connect(cmdReparer, &QPushButton::clicked, this, [this] { cmdReparer_Click(); });
    connect(cmdDonnees, &QPushButton::clicked, this, [this] { cmdDonnees_Click(); });
    connect(cmdStructure, &QPushButton::clicked, this, [this] { cmdStructure_Click(); });
    connect(cmdZip, &QPushButton::clicked, this, [this] { cmdZip_Click(); });
    connect(cmdSOS, &QPushButton::clicked, this, [this] { cmdSOS_Click(); });
    connect(cmdTest[0], &QPushButton::clicked, this, [this] { cmdTest_Click(0); });
    connect(cmdTest[1], &QPushButton::clicked, this, [this] { cmdTest_Click(1); });
    connect(mnuAProposAPropos, &QAction::triggered, this, [this] { mnuAProposAPropos_Click(); });
    connect(mnuFichierQuitter, &QAction::triggered, this, [this] { mnuFichierQuitter_Click(); });
}

void MDIMain::ReleaseControls() {
    setMessageSink(nullptr);
    setMenuGrille(nullptr);
    if (Form::mdiArea() == MdiArea) Form::setMdiArea(nullptr);
    fenetre = nullptr;
    pcbPanel = nullptr;
    Label1 = nullptr;
    cboMRU = nullptr;
    cmdSelectionBase = cmdReparer = cmdDonnees = cmdStructure = cmdZip = cmdSOS = nullptr;
    cmdTest = {};
    StatusBar1 = nullptr;
    lblStatut = nullptr;
    MdiArea = nullptr;
    mnuFichier = mnuAPropos = mnuTDBG = nullptr;
    mnuFichierOuvrir = mnuFichierFermer = mnuFichierReparer = mnuFichierQuitter = mnuFichierMRU0 = nullptr;
    mnuAProposAPropos = nullptr;
    mnuTDBGItem = {};
}

QString MDIMain::TexteStatut() const { return lblStatut ? lblStatut->text() : QString(); }

void MDIMain::Form_Load() {
    ActionProtegee([this] {
        CouleursAppliquer(widget());
        BaseInitialiser();
        // The support archive takes the selected database from here.
        setSourceBase([] { return gBase; });
        ChargerMRU(true);
        // The button pictures are owned by the program and stay usable for the whole run.
        gImages();
    });
}

void MDIMain::Form_Unload(bool& cancel) {
    // Quitting: the other windows first, then the database, then the recent list.
    if (!FormulairesFermer()) {
        cancel = true;
        return;
    }
    ActionProtegee([] { MRU().EcrireMRU(); });
    // The transfer database, kept open since its first use, closes with the program.
    BaseTransfert(QStringLiteral("F"));
    QCoreApplication::quit();
}

void MDIMain::BoutonsBase(bool actifs) {
    for (QPushButton* b : {cmdReparer, cmdDonnees, cmdStructure, cmdZip, cmdSOS})
        if (b) b->setEnabled(actifs);
}

bool MDIMain::FormulairesFermer() {
    bool tousFermes = true;
    for (Form* f : Form::LoadedForms()) {
        if (f == this || f->Name().compare(QStringLiteral("MDIMain"), Qt::CaseInsensitive) == 0) continue;
        if (!f->IsLoaded()) continue;
        if (!f->Unload()) tousFermes = false;
    }
    if (!tousFermes) return false;
    BaseFermer();
    return true;
}

void MDIMain::ChargerMRU(bool bForcer) {
    int ligne = 0;
    try {
        ligne = 10;
        const bool modifiee = MRU().AjoutMRU(gBase);
        ligne = 20;
        if (!modifiee && !bForcer) return;
        ligne = 30;
        cboMRU->clear();
        ligne = 40;
        if (MRU().colMRU.isEmpty()) return;
        ligne = 50;
        cboMRU->addItems(MRU().colMRU);
        ligne = 60;
        cboMRU->setCurrentIndex(0);
        // A selection made by the program does what a choice in the combo does, unless it comes
        // from that choice itself, which has already done it.
        if (!choixCombo_) {
            ligne = 70;
            FormulairesFermer();
        }
        ligne = 80;
        gBase = cboMRU->itemText(0);
        cboMRU->setToolTip(gBase);
        ligne = 90;
        if (!FichierExiste(gBase)) {
            ligne = 100;
            MsgBox(QStringLiteral("Le fichier ") + gBase + QStringLiteral(" n'existe pas.") + vbCrLf +
                   QStringLiteral("Veuillez sélectionner une base valide."));
            ligne = 110;
            gBase.clear();
        }
        ligne = 120;
        BoutonsBase(!gBase.isEmpty());
    } catch (...) {
        RapportErreurFeuille(QStringLiteral("ChargerMRU"), ligne, ErreurCourante());
    }
}

void MDIMain::cboMRU_Click() {
    ActionProtegee([this] {
        const QString choix = cboMRU->currentText();
        choixCombo_ = true;
        struct Fin {
            bool& b;
            ~Fin() { b = false; }
        } fin{choixCombo_};
        if (!FormulairesFermer()) {
            // A window that refuses to close keeps the database it works on.
            cboMRU->setCurrentIndex(cboMRU->findText(gBase));
            return;
        }
        gBase = choix;
        cboMRU->setToolTip(gBase);
        ChargerMRU(false);
    });
}

void MDIMain::cmdSelectionBase_Click() {
    ActionProtegee([this] {
        if (!FormulairesFermer()) return;
        SelectionBase();
    });
}

void MDIMain::SelectionBase() {
    try {
        MessageAfficher(QStringLiteral("Sélection d'une base de données"));
        FileRequest demande;
        demande.kind = FileRequest::Kind::Open;
        demande.filter = QStringLiteral("Bases Quen'Lar|QuenlarDb*.mdb;PavluneDB*.mdb|Bases Access (*.mdb)|*.mdb");
        demande.filterIndex = 1;
        demande.mustExist = true;
        const QString chemin = prompts().file(demande);
        // Cancel leaves the selection as it was.
        if (chemin.isEmpty()) return;
        gBase = QFileInfo(chemin).absoluteFilePath();
        cboMRU->setToolTip(gBase);
        ChargerMRU(false);
    } catch (...) {
        // A failure of the dialog ends the selection silently.
    }
}

bool MDIMain::fOuvrirBase(bool bExclusif) {
    int ligne = 0;
    try {
        ligne = 10;
        const QString chemin = gBase;
        MessageAfficher(QStringLiteral("Ouverture de la base de données ") + gBase);
        ligne = 20;
        gExclusif = bExclusif;
        ligne = 30;
        const int resultat = BaseOuvrir();
        ligne = 40;
        if (resultat == kBaseOuverte) {
            ligne = 50;
            MessageAfficher(QStringLiteral("Base de données ") + gBase + QStringLiteral(" ouverte"));
            ligne = 60;
            ChargerMRU(false);
            return true;
        }
        ligne = 70;
        // gBase was emptied by the failed opening; the status line still names the database.
        MessageAfficher(QStringLiteral("Erreur d'ouverture de la base de données ") + chemin);
        return false;
    } catch (...) {
        RapportErreurFeuille(QStringLiteral("fOuvrirBase"), ligne, ErreurCourante());
        return false;
    }
}

void MDIMain::cmdStructure_Click() { OuvrirPuisAfficher(QStringLiteral("cmdStructure_Click"), true, &MDIMain::AfficherStructure); }

void MDIMain::cmdDonnees_Click() { OuvrirPuisAfficher(QStringLiteral("cmdDonnées_Click"), false, &MDIMain::AfficherDonnees); }

void MDIMain::OuvrirPuisAfficher(const QString& procedure, bool bExclusif, void (MDIMain::*afficher)()) {
    int ligne = 0;
    try {
        ligne = 10;
        if (!FormulairesFermer()) return;
        ligne = 20;
        if (fOuvrirBase(bExclusif)) {
            ligne = 30;
            (this->*afficher)();
        }
    } catch (...) {
        RapportErreurFeuille(procedure, ligne, ErreurCourante());
    }
}

void MDIMain::cmdReparer_Click() {
    ActionProtegee([this] {
        if (!FormulairesFermer()) return;
        Reparer();
    });
}

void MDIMain::Reparer() {
    bool repare = false;
    {
        Sablier sablier;
        dlgWait& attente = Default<dlgWait>();
        struct Dechargement {
            dlgWait& w;
            ~Dechargement() { w.Unload(); }
        } dechargement{attente};
        attente.Load();
        attente.lblNombase->setText(gBase);
        attente.Show();
        MessageAfficher(QStringLiteral("Traitement en cours. Veuillez patienter."));
        // One pass of the pending events, so that the wait box is drawn; the user's input waits.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (attente.IsLoaded()) attente.widget()->repaint();
        repare = BaseCompacter();
    }
    if (repare) {
        MessageAfficher(QStringLiteral("Traitement terminé !"));
        MsgBox(QStringLiteral("Réparation de la base ") + gBase + QStringLiteral(" terminée.") + vbCrLf +
               QStringLiteral("Veuillez exécuter un contrôle de structure (boutons [Structures] + [Contrôler])") + vbCrLf +
               QStringLiteral("Pour la reconstruction des index primaires.") + vbCrLf +
               QStringLiteral("Pour tout problème nous contacter au ") + TelephoneAssistance());
    } else {
        MessageAfficher(QStringLiteral("Problème de réparation de la base ") + gBase);
    }
}

void MDIMain::cmdZip_Click() {
    ActionProtegee([this] {
        if (!FormulairesFermer()) return;
        const QString dossier = DossierAssistance();
        if (!QFileInfo(dossier).isDir() && !QDir().mkpath(dossier))
            throw engine::EngineError(75, QStringLiteral("Erreur d'accès au chemin/fichier (") + QDir::toNativeSeparators(dossier) +
                                              QLatin1Char(')'),
                                      kTitreProgramme);
        AfficherZip();
    });
}

void MDIMain::cmdSOS_Click() {
    ActionProtegee([this] { FormulairesFermer(); });
}

void MDIMain::cmdTest_Click(int Index) {
    ActionProtegee([this, Index] {
        if (!FormulairesFermer()) return;
        if (Index == 1) {
            if (fOuvrirBase(false)) AfficherStructureCorriger();
        } else {
            LancerBaseGenerer();
        }
    });
}

void MDIMain::mnuAProposAPropos_Click() {
    ActionProtegee([this] { AfficherAPropos(); });
}

void MDIMain::mnuFichierQuitter_Click() {
    ActionProtegee([this] {
        if (fenetre) fenetre->close();
    });
}

void MDIMain::mnuTDBGItem_Click(int Index) {
    ActionProtegee([this, Index] {
        if (GrilleMenuExecuter) GrilleMenuExecuter(Index);
    });
}

// The windows of the actions. Each is shown without waiting, except the about box.
void MDIMain::AfficherStructure() { Default<frmStructure>().Show(); }
void MDIMain::AfficherDonnees() { Create<frmDonnees>()->Show(); }
void MDIMain::AfficherZip() { Default<frmZip>().Show(); }
void MDIMain::AfficherStructureCorriger() { Default<frmStructureCorriger>().Show(); }
void MDIMain::LancerBaseGenerer() { BaseGenerer(); }
void MDIMain::AfficherAPropos() { Default<dlgAbout>().ShowModal(); }

}  // namespace orv
