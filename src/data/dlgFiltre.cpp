#include "data/dlgFiltre.h"

#include "data/ValeursFiltre.h"
#include "engine/Dao.h"
#include "session/Fenetre.h"
#include "session/basOrvaneDB.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orv {

namespace {

constexpr int kLargeur = 6990;                // twips, client area
constexpr int kHauteurAvecAvant = 6600;       // twips, with the previous filter shown
constexpr int kHauteurSansAvant = 4845;       // twips, without it
constexpr int kBarre = 855;                   // twips, the button bar
constexpr std::uint32_t kBleuClair = 0xFFC0C0;  // red 192, green 192, blue 255

// The operators in list order; BETWEEN, IN and IS NULL take their own inputs.
const char* const kOperateurs[] = {"=", ">", "<", "<>", ">=", "<=", "LIKE", "BETWEEN", "IN", "IS NULL"};
constexpr int kEntre = 7;
constexpr int kDans = 8;
constexpr int kEstNul = 9;

void Placer(QWidget* w, int gauche, int haut, int largeur, int hauteur) {
    w->setGeometry(twips(gauche), twips(haut), twips(largeur), twips(hauteur));
}

QLabel* EtiquetteGrasse(QWidget* parent, const QString& nom) {
    QLabel* l = Etiquette(parent, nom, QString());
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

}  // namespace

dlgFiltre::dlgFiltre() : Form(QStringLiteral("dlgFiltre"), Kind::Dialog) {
    setCaption(QStringLiteral("Sélection d'enregistrements"));
    keyPreview = true;
}

// ---- controls ----------------------------------------------------------------------------------

void dlgFiltre::CreateControls(QWidget* w) {
    w->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    w->setFixedSize(twips(kLargeur), twips(kHauteurAvecAvant));

    lblFiltre[0] = EtiquetteGrasse(w, QStringLiteral("lblFiltre_0"));
    Placer(lblFiltre[0], 120, 180, 6750, 855);

    // The operator row.
    chkNot = new QCheckBox(QStringLiteral("NOT"), w);
    chkNot->setObjectName(QStringLiteral("chkNot"));
    Placer(chkNot, 120, 1320, 975, 315);
    cboOperateur = new QComboBox(w);
    cboOperateur->setObjectName(QStringLiteral("cboOpérateur"));
    Placer(cboOperateur, 1200, 1290, 2055, 375);

    // The value row: one value in the middle, the two bounds of BETWEEN with "et" between them,
    // the list of IN across both; "OU ..." at the right end.
    for (int i = 0; i < 3; ++i) {
        txtFiltre[i] = new QLineEdit(w);
        txtFiltre[i]->setObjectName(QStringLiteral("txtFiltre_%1").arg(i));
    }
    Placer(txtFiltre[0], 1200, 1920, 4095, 345);
    Placer(txtFiltre[1], 120, 1920, 2400, 345);
    lblAnd = Etiquette(w, QStringLiteral("lblAnd"), QStringLiteral("et"));
    lblAnd->setAlignment(Qt::AlignCenter);
    Placer(lblAnd, 2520, 1920, 375, 345);
    Placer(txtFiltre[2], 2895, 1920, 2400, 345);
    txtIN = new QLineEdit(w);
    txtIN->setObjectName(QStringLiteral("txtIN"));
    txtIN->setToolTip(QStringLiteral("Saisissez des valeurs séparées par des virgules (,) "));
    Placer(txtIN, 120, 1920, 5175, 345);
    cmdOu = new QPushButton(QStringLiteral("OU ..."), w);
    cmdOu->setObjectName(QStringLiteral("cmdOu"));
    cmdOu->setAutoDefault(false);
    Placer(cmdOu, 5520, 1860, 1350, 435);

    lblFiltreEnCours = EtiquetteGrasse(w, QStringLiteral("lblFiltreEnCours"));
    BackColorSet(lblFiltreEnCours, kBleuClair);
    Placer(lblFiltreEnCours, 120, 2400, 6750, 1095);

    // The previous filter, seen only when the window is made high enough for it.
    XPFrame302 = new QFrame(w);
    XPFrame302->setObjectName(QStringLiteral("XPFrame302"));
    XPFrame302->setFrameShape(QFrame::NoFrame);
    Placer(XPFrame302, 120, 3555, 6750, 495);
    chkAnd = new QCheckBox(XPFrame302);
    chkAnd->setObjectName(QStringLiteral("chkAnd"));
    chkAnd->setGeometry(twips(120), twips(90), twips(495), twips(315));
    lblFiltreAvant = EtiquetteGrasse(w, QStringLiteral("lblFiltreAvant"));
    BackColorSet(lblFiltreAvant, kBleuClair);
    Placer(lblFiltreAvant, 120, 4080, 6750, 1095);

    // The button bar along the bottom: validate, close without a filter, reset.
    pcbPanel = BarreBoutons(w);
    auto* barre = static_cast<QHBoxLayout*>(pcbPanel->layout());
    cmdValider[1] = BoutonAction(pcbPanel, QStringLiteral("cmdValider"), 1, QString());
    cmdValider[1]->setIconSize(QSize(24, 24));
    cmdValider[1]->setToolTip(QStringLiteral("Valider"));
    cmdValider[0] = BoutonAction(pcbPanel, QStringLiteral("cmdValider"), 0, QStringLiteral("Echap"));
    cmdInit = new QPushButton(QStringLiteral("Réinitialiser"), pcbPanel);
    cmdInit->setObjectName(QStringLiteral("cmdInit"));
    cmdInit->setAutoDefault(false);
    for (QPushButton* b : {cmdValider[1], cmdValider[0], cmdInit}) {
        b->setMinimumSize(twips(1095), twips(615));
        barre->addWidget(b);
    }
    barre->addStretch();
    PlacerBarre();
    SurAffichage(w, [this] { Activation(); });

    // A choice in the list, by the user or by the dialog itself, shows the operator's inputs.
    QObject::connect(cboOperateur, &QComboBox::currentIndexChanged, w, [this] { AfficherSaisie(); });
    QObject::connect(cmdOu, &QPushButton::clicked, w, [this] { cmdOu_Click(); });
    QObject::connect(cmdValider[0], &QPushButton::clicked, w, [this] { cmdValider_Click(0); });
    QObject::connect(cmdValider[1], &QPushButton::clicked, w, [this] { cmdValider_Click(1); });
    QObject::connect(cmdInit, &QPushButton::clicked, w, [this] { cmdInit_Click(); });
}

void dlgFiltre::PlacerBarre() {
    // Along the bottom: at the lower height it covers the previous filter's section.
    QWidget* w = widget();
    pcbPanel->setGeometry(0, w->height() - twips(kBarre), w->width(), twips(kBarre));
    pcbPanel->raise();
}

void dlgFiltre::ReleaseControls() {
    lblFiltre = {};
    chkNot = nullptr;
    cboOperateur = nullptr;
    txtFiltre = {};
    lblAnd = nullptr;
    txtIN = nullptr;
    cmdOu = nullptr;
    lblFiltreEnCours = nullptr;
    XPFrame302 = nullptr;
    chkAnd = nullptr;
    lblFiltreAvant = nullptr;
    pcbPanel = nullptr;
    cmdValider = {};
    cmdInit = nullptr;
}

// ---- load, showing, keys -------------------------------------------------------------------------

void dlgFiltre::Form_Load() {
    CouleursAppliquer(widget());
    cmdValider[1]->setIcon(gImages().Picture(QStringLiteral("Valider")));
    cboOperateur->clear();
    for (const char* o : kOperateurs) cboOperateur->addItem(QString::fromLatin1(o));
    cboOperateur->setCurrentIndex(-1);
}

void dlgFiltre::Activation() {
    QWidget* w = widget();
    // Placed with the size it has before the previous filter decides its height.
    PlacerSurFenetrePrincipale(w);
    lblFiltre[0]->setText(QStringLiteral("Critère à appliquer à la colonne ") + vbCrLf + NomColonne);
    const bool avant = !lblFiltreAvant->text().isEmpty();
    chkAnd->setVisible(avant);
    w->setFixedHeight(twips(avant ? kHauteurAvecAvant : kHauteurSansAvant));
    PlacerBarre();
    lblFiltreEnCours->setText(QString());
    cboOperateur->setCurrentIndex(-1);
    AfficherSaisie();
    // A showing starts with no condition collected, however the last one ended.
    ClausesVider();
    OK = false;
}

void dlgFiltre::ClausesVider() {
    tabClauses.clear();
    nbClauses = 0;
}

void dlgFiltre::Form_Unload(bool&) {
    // The close box and the caller's unload end a showing as "Echap" does: the conditions
    // collected with "OU ..." go with it.
    ClausesVider();
}

void dlgFiltre::Form_KeyDown(QKeyEvent* event, bool& handled) {
    switch (event->key()) {
        case Qt::Key_F5:
            handled = true;
            cboOperateur->setFocus();
            break;
        case Qt::Key_Escape:
            handled = true;
            FiltreFermer(0);
            break;
        case Qt::Key_F12:
            handled = true;
            FiltreFermer(1);
            break;
        default: break;
    }
}

// ---- the inputs ----------------------------------------------------------------------------------

void dlgFiltre::AfficherSaisie() {
    for (QLineEdit* t : txtFiltre) t->clear();
    txtIN->clear();
    const int operateur = cboOperateur->currentIndex();
    if (operateur < 0) chkNot->setChecked(false);
    txtFiltre[0]->setVisible(operateur >= 0 && operateur < kEntre);
    txtFiltre[1]->setVisible(operateur == kEntre);
    lblAnd->setVisible(operateur == kEntre);
    txtFiltre[2]->setVisible(operateur == kEntre);
    txtIN->setVisible(operateur == kDans);
}

bool dlgFiltre::ControleValeur(QString& Valeur) {
    switch (TypeColonne) {
        case engine::dbDate: {
            const auto date = LireDate(Valeur);
            if (!date) {
                MessageAfficher(QStringLiteral("Ce champ doit correspondre à une date valide"));
                return false;
            }
            Valeur = DateEntreDieses(*date);
            return true;
        }
        case engine::dbText:
        case engine::dbMemo:
            Valeur = TexteEntreApostrophes(Valeur);
            // An empty text is written as one blank.
            if (Valeur == QLatin1String("''")) Valeur = QStringLiteral("' '");
            return true;
        default: {
            const auto nombre = NombreMoteur(Valeur);
            if (!nombre) {
                MessageAfficher(QStringLiteral("Ce champ doit être numérique"));
                return false;
            }
            Valeur = *nombre;
            return true;
        }
    }
}

bool dlgFiltre::ValiderFiltre() {
    const int operateur = cboOperateur->currentIndex();
    if (operateur < 0) {
        MessageAfficher(QStringLiteral("Vous n'avez pas sélectionné d'opérateurs."));
        cboOperateur->setFocus();
        return false;
    }
    // The field reference: its name in brackets, whether the caller gave them or not.
    Filtre = QLatin1Char('(') + NomEntreCrochets(nomChamp) + QLatin1Char(' ');
    const auto refuse = [](QLineEdit* saisie) {
        saisie->setFocus();
        return false;
    };
    if (operateur < kEntre) {
        QString valeur = txtFiltre[0]->text();
        if (!ControleValeur(valeur)) return refuse(txtFiltre[0]);
        Filtre += QString::fromLatin1(kOperateurs[operateur]) + QLatin1Char(' ') + valeur + QLatin1Char(')');
    } else if (operateur == kEntre) {
        QString bas = txtFiltre[1]->text();
        if (!ControleValeur(bas)) return refuse(txtFiltre[1]);
        Filtre += QStringLiteral("BETWEEN ") + bas + QStringLiteral(" AND ");
        QString haut = txtFiltre[2]->text();
        if (!ControleValeur(haut)) return refuse(txtFiltre[2]);
        Filtre += haut + QLatin1Char(')');
    } else if (operateur == kDans) {
        // Split at every comma first (an empty text gives no value), then each value checked.
        tabValeursIN = txtIN->text().isEmpty() ? QStringList() : txtIN->text().split(QLatin1Char(','));
        for (QString& valeur : tabValeursIN)
            if (!ControleValeur(valeur)) return refuse(txtIN);
        Filtre += QStringLiteral("IN (") + tabValeursIN.join(QStringLiteral(", ")) + QStringLiteral("))");
    } else {
        Filtre += QStringLiteral("IS NULL)");
    }
    tabClauses.append(Filtre);
    ++nbClauses;
    if (nbClauses > 1) Filtre = QLatin1Char('(') + tabClauses.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    if (chkNot->isChecked()) Filtre = QStringLiteral(" NOT ") + Filtre;
    lblFiltreEnCours->setText(Filtre);
    return true;
}

// ---- buttons ------------------------------------------------------------------------------------

void dlgFiltre::cmdOu_Click() {
    if (!ValiderFiltre()) return;
    cboOperateur->setCurrentIndex(-1);
    AfficherSaisie();
    chkNot->setFocus();
}

void dlgFiltre::cmdValider_Click(int Index) { FiltreFermer(Index); }

void dlgFiltre::cmdInit_Click() {
    ClausesVider();
    lblFiltreAvant->setText(QString());
}

void dlgFiltre::FiltreFermer(int Index) {
    if (Index != 0) {
        if (!ValiderFiltre()) return;
        OK = true;
    }
    ClausesVider();
    Hide();
}

}  // namespace orv
