#include "structure/frmStructureSuite.h"

#include "platform/Prompts.h"
#include "platform/TDBGrid.h"
#include "session/Fenetre.h"
#include "session/basDB.h"
#include "session/basOrvaneDB.h"
#include "structure/basDBStructure.h"
#include "structure/basStructure.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr int kLargeur = 11430;  // twips
constexpr std::uint32_t kRose = 0x8080FF;
constexpr std::uint32_t kVert = 0x00FF00;
constexpr std::uint32_t kBlanc = 0xFFFFFF;
const QString kLongueurInvalide = QStringLiteral("  La longueur du champ n'est pas valide (1-255) !");

// A control whose place stays taken while it is hidden, so that the others do not move.
template <class W>
W* GarderPlace(W* w) {
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
    return w;
}

QLabel* Titre(QWidget* parent, const QString& nom, const QString& texte) {
    QLabel* l = Etiquette(parent, nom, texte);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLineEdit* Saisie(QWidget* parent, const QString& nom) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(nom);
    return t;
}

// The error line of a panel: hidden until a refusal is shown.
QLabel* LigneErreur(QWidget* parent, const QString& nom) {
    QLabel* l = Etiquette(parent, nom, QString());
    BackColorSet(l, kRose);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setVisible(false);
    return l;
}

// A panel of the panel place: a box frame holding its controls.
QVBoxLayout* Panneau(QWidget* place, QWidget*& panneau, QFrame*& cadre, const QString& nom, const QString& nomCadre) {
    panneau = new QWidget(place);
    panneau->setObjectName(nom);
    auto* l = new QVBoxLayout(panneau);
    l->setContentsMargins(0, 0, 0, 0);
    cadre = new QFrame(panneau);
    cadre->setObjectName(nomCadre);
    cadre->setFrameShape(QFrame::Box);
    l->addWidget(cadre);
    auto* contenu = new QVBoxLayout(cadre);
    contenu->setContentsMargins(twips(120), twips(60), twips(120), twips(60));
    contenu->setSpacing(twips(60));
    return contenu;
}

// A read-only grid of five columns over a row set.
TDBGrid* Grille(QWidget* parent, const QString& nom, const QString (&titres)[5], const int (&largeurs)[5], bool coches) {
    auto* g = new TDBGrid(parent);
    g->setObjectName(nom);
    g->setAllowUpdate(false);
    g->setAllowAddNew(false);
    g->setAllowDelete(false);
    g->setAllowColSelect(false);
    g->setFilterBar(false);
    g->setRecordSelectors(true);
    for (int i = 0; i < 5; ++i) {
        Column& c = g->Columns().Add();
        c.setCaption(titres[i]);
        c.setWidth(largeurs[i]);
        if (i == 0) c.setAlignment(Qt::AlignRight);
        if (coches && i >= 3) c.setCheckBox(true);
    }
    return g;
}

// Two buttons of the array, Index and Index + 1, side by side at the left of a row.
QHBoxLayout* DeuxBoutons(QWidget* parent, std::array<QPushButton*, 8>& boutons, int Index, const QString& premier, const QString& second) {
    auto* ligne = new QHBoxLayout();
    boutons[Index] = BoutonAction(parent, QStringLiteral("cmdAction"), Index, premier);
    boutons[Index + 1] = BoutonAction(parent, QStringLiteral("cmdAction"), Index + 1, second);
    ligne->addWidget(boutons[Index]);
    ligne->addWidget(boutons[Index + 1]);
    ligne->addStretch();
    return ligne;
}

}  // namespace

frmStructureSuite::frmStructureSuite() : Form(QStringLiteral("frmStructureSuite"), Kind::MdiChild) {
    setCaption(QStringLiteral("Table : "));
    keyPreview = true;
}

void frmStructureSuite::CreateControls(QWidget* w) {
    auto* colonne = new QVBoxLayout(w);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);
    auto* corps = new QVBoxLayout();
    corps->setContentsMargins(twips(240), 0, twips(240), twips(125));
    corps->setSpacing(twips(105));

    lblNonModifiable = GarderPlace(Etiquette(w, QStringLiteral("lblNonModifiable"), QString()));
    lblNonModifiable->setFont(QFont(QStringLiteral("Arial"), 12));
    lblNonModifiable->setAlignment(Qt::AlignCenter);
    lblNonModifiable->setFixedHeight(twips(375));
    BackColorSet(lblNonModifiable, kRose);
    lblNonModifiable->setVisible(false);
    corps->addWidget(lblNonModifiable);

    // The fields frame: the fields grid and its two buttons.
    fraChamps = new QGroupBox(QStringLiteral("Champs"), w);
    fraChamps->setObjectName(QStringLiteral("fraChamps"));
    auto* champs = new QVBoxLayout(fraChamps);
    champs->setContentsMargins(twips(120), twips(60), twips(120), twips(60));
    const QString titresChamps[5] = {QString(), QStringLiteral("Nom"), QStringLiteral("Type"), QStringLiteral("Lng."), QStringLiteral("Défaut")};
    const int largeursChamps[5] = {30, 260, 110, 50, 200};
    TDBGrid1 = Grille(fraChamps, QStringLiteral("TDBGrid1"), titresChamps, largeursChamps, false);
    champs->addWidget(TDBGrid1, 1);
    champs->addLayout(DeuxBoutons(fraChamps, cmdAction, 0, QStringLiteral("&Ajouter"), QStringLiteral("&Supprimer")));
    corps->addWidget(fraChamps, 1);

    // One place for the three panels; one is shown at a time.
    auto* place = new QWidget(w);
    place->setObjectName(QStringLiteral("pcbPlace"));
    place->setFixedHeight(twips(2900));
    auto* grillePlace = new QGridLayout(place);
    grillePlace->setContentsMargins(0, 0, 0, 0);

    QVBoxLayout* index = Panneau(place, pcbIndex, shpIndex, QStringLiteral("pcbIndex"), QStringLiteral("shpIndex"));
    Label3 = Titre(shpIndex, QStringLiteral("Label3"), QStringLiteral("Index"));
    index->addWidget(Label3);
    const QString titresIndex[5] = {QString(), QStringLiteral("Nom"), QStringLiteral("Champs"), QStringLiteral("PK"), QStringLiteral("Un.")};
    const int largeursIndex[5] = {30, 200, 320, 40, 40};
    TDBGrid2 = Grille(shpIndex, QStringLiteral("TDBGrid2"), titresIndex, largeursIndex, true);
    index->addWidget(TDBGrid2, 1);
    index->addLayout(DeuxBoutons(shpIndex, cmdAction, 2, QStringLiteral("A&jouter"), QStringLiteral("S&upprimer")));

    QVBoxLayout* champ = Panneau(place, pcbNewField, shpNewField, QStringLiteral("pcbNewField"), QStringLiteral("shpNewField"));
    Label4 = Titre(shpNewField, QStringLiteral("Label4"), QStringLiteral("Nouveau champ"));
    champ->addWidget(Label4);
    auto* saisiesChamp = new QGridLayout();
    txtChampNom = Saisie(shpNewField, QStringLiteral("txtChampNom"));
    cboChampType = new QComboBox(shpNewField);
    cboChampType->setObjectName(QStringLiteral("cboChampType"));
    cboChampType->setEditable(false);
    lblChampLongueur = GarderPlace(Etiquette(shpNewField, QStringLiteral("lblChampLongueur"), QStringLiteral("Longueur")));
    txtChampLongueur = GarderPlace(Saisie(shpNewField, QStringLiteral("txtChampLongueur")));
    txtChampDefaultValue = Saisie(shpNewField, QStringLiteral("txtChampDefaultValue"));
    saisiesChamp->addWidget(Etiquette(shpNewField, QStringLiteral("lblChampNom"), QStringLiteral("Nom du champ")), 0, 0);
    saisiesChamp->addWidget(txtChampNom, 0, 1);
    saisiesChamp->addWidget(Etiquette(shpNewField, QStringLiteral("lblChampType"), QStringLiteral("Type")), 0, 2);
    saisiesChamp->addWidget(cboChampType, 0, 3);
    saisiesChamp->addWidget(lblChampLongueur, 1, 0);
    saisiesChamp->addWidget(txtChampLongueur, 1, 1);
    saisiesChamp->addWidget(Etiquette(shpNewField, QStringLiteral("lblChampDefaultValue"), QStringLiteral("Valeur par défaut")), 1, 2);
    saisiesChamp->addWidget(txtChampDefaultValue, 1, 3);
    champ->addLayout(saisiesChamp);
    lblChampErreur = LigneErreur(shpNewField, QStringLiteral("lblChampErreur"));
    champ->addWidget(lblChampErreur);
    champ->addStretch();
    champ->addLayout(DeuxBoutons(shpNewField, cmdAction, 6, QStringLiteral("&Valider"), QStringLiteral("&Annuler")));

    QVBoxLayout* nouvelIndex = Panneau(place, pcbNewIndex, shpNewIndex, QStringLiteral("pcbNewIndex"), QStringLiteral("shpNewIndex"));
    Label5 = Titre(shpNewIndex, QStringLiteral("Label5"), QStringLiteral("Nouvel index"));
    nouvelIndex->addWidget(Label5);
    auto* ligneNom = new QHBoxLayout();
    Label1 = Etiquette(shpNewIndex, QStringLiteral("Label1"), QStringLiteral("Nom :"));
    txtIndexName = Saisie(shpNewIndex, QStringLiteral("txtIndexName"));
    chkPK = new QCheckBox(QStringLiteral("Clé primaire"), shpNewIndex);
    chkPK->setObjectName(QStringLiteral("chkPK"));
    chkUnique = new QCheckBox(QStringLiteral("Unique"), shpNewIndex);
    chkUnique->setObjectName(QStringLiteral("chkUnique"));
    ligneNom->addWidget(Label1);
    ligneNom->addWidget(txtIndexName, 1);
    ligneNom->addWidget(chkPK);
    ligneNom->addWidget(chkUnique);
    nouvelIndex->addLayout(ligneNom);
    Label2 = Etiquette(shpNewIndex, QStringLiteral("Label2"),
                       QStringLiteral("Liste des champs de l'index : pour ajouter un champ, faîtes un double-clic sur son nom dans la "
                                      "grille ci-dessus"));
    Label2->setWordWrap(true);
    nouvelIndex->addWidget(Label2);
    txtIndexChamps = Saisie(shpNewIndex, QStringLiteral("txtIndexChamps"));
    txtIndexChamps->setReadOnly(true);
    nouvelIndex->addWidget(txtIndexChamps);
    lblIndexErreur = LigneErreur(shpNewIndex, QStringLiteral("lblIndexErreur"));
    nouvelIndex->addWidget(lblIndexErreur);
    nouvelIndex->addStretch();
    nouvelIndex->addLayout(DeuxBoutons(shpNewIndex, cmdAction, 4, QStringLiteral("&Valider"), QStringLiteral("Annuler")));

    // The field buttons and the index deletion keep their place while hidden.
    for (int i : {0, 1, 3}) GarderPlace(cmdAction[i]);
    for (QWidget* p : {pcbIndex, pcbNewField, pcbNewIndex}) grillePlace->addWidget(p, 0, 0);
    pcbNewField->setVisible(false);
    pcbNewIndex->setVisible(false);
    corps->addWidget(place);
    colonne->addLayout(corps, 1);

    pcbPanel = BarreBoutons(w);
    auto* barre = static_cast<QHBoxLayout*>(pcbPanel->layout());
    barre->addStretch();
    CmdQuitter = BoutonQuitter(pcbPanel);
    barre->addWidget(CmdQuitter);
    colonne->addWidget(pcbPanel);

    for (int i = 0; i < 8; ++i) QObject::connect(cmdAction[i], &QPushButton::clicked, w, [this, i] { cmdAction_Click(i); });
    QObject::connect(CmdQuitter, &QToolButton::clicked, w, [this] { CmdQuitter_Click(); });
    QObject::connect(cboChampType, &QComboBox::currentIndexChanged, w, [this] { cboChampType_Click(); });
    QObject::connect(TDBGrid1, &TDBGrid::DblClick, w, [this] { TDBGrid1_DblClick(); });
    for (QLineEdit* t : {txtChampNom, txtIndexName}) SurPerteFocus(t, [t] { BackColorSet(t, kBlanc); });
}

void frmStructureSuite::ReleaseControls() {
    lblNonModifiable = nullptr;
    fraChamps = nullptr;
    TDBGrid1 = TDBGrid2 = nullptr;
    cmdAction = {};
    pcbIndex = pcbNewField = pcbNewIndex = pcbPanel = nullptr;
    Label1 = Label2 = Label3 = Label4 = Label5 = nullptr;
    txtChampNom = txtChampLongueur = txtChampDefaultValue = txtIndexName = txtIndexChamps = nullptr;
    cboChampType = nullptr;
    lblChampLongueur = lblChampErreur = lblIndexErreur = nullptr;
    chkPK = chkUnique = nullptr;
    shpIndex = shpNewField = shpNewIndex = nullptr;
    CmdQuitter = nullptr;
}

void frmStructureSuite::Form_Load() {
    CouleursAppliquer(widget());
    FenetreFixer(*this, kLargeur);
    setCaption(QStringLiteral("Table : ") + sNomTable);
    for (const TypeChamp& t : kTypesChamps) cboChampType->addItem(QString::fromUtf16(t.libelle), t.type);
    CmdQuitter->setIcon(gImages().Picture(QStringLiteral("Quitter")));
    if (tdfTable.isNull()) SansTableAfficher();
}

void frmStructureSuite::Form_Resize() {
    ActionProtegee([this] { FenetreReplacer(*this, kLargeur); });
}

void frmStructureSuite::Form_Unload(bool& cancel) {
    // The unload is never refused: a new table that the engine refuses is lost with its fields.
    NouvelleTableAjouter();
    tdfTable = {};
    bTableNouvelle = false;
}

void frmStructureSuite::Form_KeyDown(QKeyEvent* event, bool& handled) {
    if (event->key() != Qt::Key_F12) return;
    handled = true;
    if (!pcbNewIndex->isHidden()) Action(4);
    else if (!pcbNewField->isHidden()) Action(6);
}

void frmStructureSuite::CmdQuitter_Click() { Unload(); }

void frmStructureSuite::setNomTable(const QString& s) {
    // The user's fields of a new table still pending are not dropped: it is appended first.
    NouvelleTableAjouter();
    tdfTable = {};
    bTableNouvelle = false;
    iEtatCreation = 0;
    if (s.startsWith(QChar(0x00A4))) {
        iEtatCreation = 3;
        sNomTable = s.mid(1);
    } else {
        sNomTable = s;
    }
    engine::TableDef trouvee;
    SansErreur([&] { trouvee = gDB.TableDefs().Item(sNomTable); });
    if (!trouvee.isNull()) {
        if (iEtatCreation == 3) {
            MsgBox(QStringLiteral("La table ") + sNomTable + QStringLiteral(" existe déjà"));
            iEtatCreation = 4;
        }
        tdfTable = trouvee;
    } else if (iEtatCreation == 3) {
        // Built in memory; nothing is written to the database before the window unloads.
        tdfTable = gDB.CreateTableDef(sNomTable);
        bTableNouvelle = true;
    } else {
        SansTableAfficher();
        return;
    }
    setCaption(QStringLiteral("Table : ") + sNomTable);
    Load();
    TableAfficher();
}

void frmStructureSuite::TableAfficher() {
    if (!IsLoaded()) return;
    TDBGrid1->setArray(&gChamps);
    TDBGrid2->setArray(&gIndex);
    ListesRafraichir(0);
    cmdAction[2]->setVisible(true);
    if (gChamps.UpperBound(1) >= 1) {
        cmdAction[0]->setVisible(true);
        cmdAction[1]->setVisible(true);
        cmdAction[3]->setVisible(gIndex.UpperBound(1) >= 1);
        PanneauAfficher(0);
    } else {
        Action(0);
    }
    bool modifiable = false;
    SansErreur([&] { modifiable = tdfTable.Updatable(); });
    if (modifiable && !bTableNouvelle) {
        lblNonModifiable->setVisible(false);
    } else {
        lblNonModifiable->setText(bTableNouvelle ? QStringLiteral("La table ne sera effectivement créée qu'en quittant le formulaire.")
                                                 : QStringLiteral("Structure non modifiable : ") + sNomTable +
                                                       QStringLiteral(" est une table liée."));
        lblNonModifiable->setVisible(true);
    }
}

void frmStructureSuite::SansTableAfficher() {
    if (!IsLoaded()) return;
    setCaption(QStringLiteral("Table : ") + sNomTable);
    TDBGrid1->setArray(&gChamps);
    TDBGrid2->setArray(&gIndex);
    ListesRafraichir(0);
    for (int i = 0; i < 4; ++i) cmdAction[i]->setVisible(false);
    PanneauAfficher(0);
    lblNonModifiable->setVisible(false);
}

void frmStructureSuite::NouvelleTableAjouter() {
    if (!bTableNouvelle) return;
    const QString nom = sNomTable;
    engine::TableDef table = tdfTable;
    tdfTable = {};
    bTableNouvelle = false;
    try {
        gDB.TableDefs().Append(table);
    } catch (...) {
        const ErreurInfo e = ErreurCourante();
        if (e.Number == 3264)
            MsgBox(QStringLiteral("La table ") + nom + QStringLiteral(" n'a pas été créée.") + vbCrLf + e.Description);
        else
            MessageErreur(e, MsgIcon::Critical, MsgButtons::OK, QStringLiteral("Création de la table ") + nom);
        return;
    }
    emit TableAjoutee();
}

void frmStructureSuite::ListesRafraichir(int Mode) {
    const auto remplir = [this](XArray& lignes, void (*charger)(const engine::TableDef&), TDBGrid* grille) {
        if (tdfTable.isNull()) {
            lignes.Clear();
            lignes.ReDim(1, 0, 0, 4);
        } else {
            charger(tdfTable);
        }
        if (grille) {
            grille->ReBind();
            grille->Refresh();
        }
    };
    if (Mode != 2) remplir(gChamps, &ChampsCharger, TDBGrid1);
    if (Mode != 1) remplir(gIndex, &IndexCharger, TDBGrid2);
}

void frmStructureSuite::PanneauAfficher(int Mode) {
    pcbIndex->setVisible(Mode == 0);
    pcbNewField->setVisible(Mode == 1 || Mode == -1);
    pcbNewIndex->setVisible(Mode == 2);
}

void frmStructureSuite::Action(int Index) {
    // Without a table there is nothing to edit.
    if (!IsLoaded() || tdfTable.isNull()) return;
    ActionProtegee([this, Index] { ActionExecuter(Index); });
}

void frmStructureSuite::ActionExecuter(int Index) {
    switch (Index) {
        case 0:
            lblChampErreur->setVisible(false);
            txtChampNom->clear();
            txtChampLongueur->clear();
            txtChampDefaultValue->clear();
            cboChampType->setCurrentIndex(0);
            cboChampType_Click();
            BackColorSet(txtChampNom, kVert);
            PanneauAfficher(1);
            txtChampNom->setFocus();
            break;
        case 1:
        case 3: {
            TDBGrid* grille = Index == 1 ? TDBGrid1 : TDBGrid2;
            if (!grille->Bookmark().isValid()) return;
            const QString nom = grille->Columns(1).Text();
            if (Index == 1) tdfTable.Fields().Delete(nom);
            else tdfTable.Indexes().Delete(nom);
            grille->setBookmark(1);
            ListesRafraichir(Index == 1 ? 1 : 2);
            break;
        }
        case 2:
            lblIndexErreur->setVisible(false);
            txtIndexName->clear();
            chkPK->setChecked(false);
            chkUnique->setChecked(false);
            txtIndexChamps->clear();
            BackColorSet(txtIndexName, kVert);
            PanneauAfficher(2);
            txtIndexName->setFocus();
            break;
        case 4:
            if (IndexAjouter(tdfTable, txtIndexName->text(), txtIndexChamps->text(), chkPK->isChecked(), QVariant(chkUnique->isChecked()))) {
                PanneauAfficher(0);
                ListesRafraichir(2);
            } else {
                lblIndexErreur->setText(gErreurStructure);
                lblIndexErreur->setVisible(true);
            }
            break;
        case 5:
        case 7: PanneauAfficher(0); break;
        case 6: {
            // An empty box gives no default value: the type's own applies.
            Optionnel defaut;
            if (!txtChampDefaultValue->text().isEmpty()) defaut = txtChampDefaultValue->text();
            Optionnel taille;
            if (cboChampType->currentIndex() == 0) {
                const auto longueur = NombreLire(txtChampLongueur->text());
                if (!longueur || *longueur < 1 || *longueur > 255) {
                    lblChampErreur->setText(kLongueurInvalide);
                    lblChampErreur->setVisible(true);
                    return;
                }
                taille = txtChampLongueur->text();
            }
            const int type = cboChampType->currentData().toInt();
            if (ChampAjouter(tdfTable, txtChampNom->text(), type, taille, defaut)) {
                ListesRafraichir(1);
                PanneauAfficher(0);
            } else {
                lblChampErreur->setText(gErreurStructure);
                lblChampErreur->setVisible(true);
            }
            break;
        }
        default: break;
    }
    // The buttons follow the action; a failure here changes nothing more.
    SansErreur([&] {
        cmdAction[0]->setVisible(Index != 0);
        cmdAction[1]->setVisible(Index != 0 && gChamps.UpperBound(1) >= 1);
        cmdAction[3]->setVisible(gIndex.UpperBound(1) >= 1);
    });
}

void frmStructureSuite::cboChampType_Click() {
    const bool texte = cboChampType->currentIndex() == 0;
    txtChampLongueur->setVisible(texte);
    lblChampLongueur->setVisible(texte);
}

void frmStructureSuite::TDBGrid1_DblClick() {
    ActionProtegee([this] {
        // Only while the new-index panel is open, and on a row.
        if (pcbNewIndex->isHidden() || !TDBGrid1->Bookmark().isValid()) return;
        QString liste = txtIndexChamps->text();
        if (!liste.isEmpty()) liste += QLatin1Char(';');
        txtIndexChamps->setText(liste + QLatin1Char('+') + TDBGrid1->Columns(1).Text());
    });
}

}  // namespace orv
