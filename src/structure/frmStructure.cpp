#include "structure/frmStructure.h"

#include "platform/Prompts.h"
#include "platform/TDBGrid.h"
#include "session/Fenetre.h"
#include "session/basDB.h"
#include "session/basDBTransfert.h"
#include "session/basOrvaneDB.h"
#include "structure/basDBStructure.h"
#include "structure/basEditBase.h"
#include "structure/basStructureControle.h"
#include "structure/basStructureFichier.h"
#include "structure/frmStructureCorriger.h"
#include "structure/frmStructureSuite.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr int kLargeur = 7200;                    // twips
constexpr std::uint32_t kBandeauExclusif = 0x8080FF;
constexpr std::uint32_t kBandeauPartage = 0x80FF80;
constexpr std::uint32_t kLigneLiee = 0xC0FFFF;
constexpr std::uint32_t kLigneLocale = 0xC0FFC0;

// Grid columns: the columns of gTables.
enum : int { kColNumero = 0, kColNom = 1, kColChamps = 2, kColIndex = 3, kColLiee = 4, kColCoche = 5 };

}  // namespace

frmStructure::frmStructure() : Form(QStringLiteral("frmStructure"), Kind::MdiChild) {
    setCaption(QStringLiteral("Gestion des tables"));
    keyPreview = true;
    // A table the editor appends shows in the list at once.
    QObject::connect(&Default<frmStructureSuite>(), &frmStructureSuite::TableAjoutee, this, [this] {
        if (IsLoaded()) ChargerTables();
    });
}

void frmStructure::CreateControls(QWidget* w) {
    auto* colonne = new QVBoxLayout(w);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);

    auto* corps = new QVBoxLayout();
    corps->setContentsMargins(twips(120), twips(120), twips(120), twips(120));
    corps->setSpacing(twips(105));
    lblEntete = new QLabel(w);
    lblEntete->setObjectName(QStringLiteral("lblEntete"));
    lblEntete->setFont(QFont(QStringLiteral("Arial"), 10));
    lblEntete->setAlignment(Qt::AlignCenter);
    lblEntete->setFixedHeight(twips(375));
    lblEntete->setAutoFillBackground(true);
    corps->addWidget(lblEntete);

    TDBGrid1 = new TDBGrid(w);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setMinimumHeight(0);
    // The print ticks are edited in the grid (they change only gTables); rows are neither added
    // nor deleted there, columns not moved, a header click selects nothing.
    TDBGrid1->setAllowUpdate(true);
    TDBGrid1->setAllowAddNew(false);
    TDBGrid1->setAllowDelete(false);
    TDBGrid1->setAllowColSelect(false);
    TDBGrid1->setFilterBar(false);
    TDBGrid1->setRecordSelectors(true);
    TDBGrid1->setFetchRowStyleEnabled(true);
    const QString titres[] = {QString(), QStringLiteral("Nom des tables"), QStringLiteral("Champs"), QStringLiteral("Index"), QString(),
                              QString()};
    const int largeurs[] = {30, 220, 55, 50, 24, 24};
    for (int i = 0; i < 6; ++i) {
        Column& c = TDBGrid1->Columns().Add();
        c.setCaption(titres[i]);
        c.setWidth(largeurs[i]);
        c.setLocked(i != kColCoche);
        if (i == kColNumero || i == kColChamps || i == kColIndex) c.setAlignment(Qt::AlignRight);
        if (i == kColLiee || i == kColCoche) c.setCheckBox(true);
    }
    corps->addWidget(TDBGrid1, 1);
    colonne->addLayout(corps, 1);

    pcbPanel = BarreBoutons(w);
    auto* barre = static_cast<QHBoxLayout*>(pcbPanel->layout());
    const char* captions[] = {"&Ajouter", "&Supprimer", "&Modifier", "&Editer", "&Lier", "&Contrôler"};
    for (int i = 0; i < 6; ++i) {
        cmdAction[i] = BoutonAction(pcbPanel, QStringLiteral("cmdAction"), i, QString::fromUtf8(captions[i]));
        barre->addWidget(cmdAction[i]);
        QObject::connect(cmdAction[i], &QPushButton::clicked, w, [this, i] { cmdAction_Click(i); });
    }
    barre->addStretch();
    CmdQuitter = BoutonQuitter(pcbPanel);
    barre->addWidget(CmdQuitter);
    colonne->addWidget(pcbPanel);

    QObject::connect(CmdQuitter, &QToolButton::clicked, w, [this] { CmdQuitter_Click(); });
    QObject::connect(TDBGrid1, &TDBGrid::FetchRowStyle, w,
                     [this](const QVariant& bookmark, RowStyle& style) { TDBGrid1_FetchRowStyle(bookmark, style); }, Qt::DirectConnection);
    QObject::connect(TDBGrid1, &TDBGrid::HeadClick, w, [this](int col) { TDBGrid1_HeadClick(col); });
    QObject::connect(TDBGrid1, &TDBGrid::RowColChange, w, [this] { TDBGrid1_RowColChange(); });
}

void frmStructure::ReleaseControls() {
    lblEntete = nullptr;
    TDBGrid1 = nullptr;
    pcbPanel = nullptr;
    cmdAction = {};
    CmdQuitter = nullptr;
}

void frmStructure::Form_Load() {
    bRecharger = false;
    CouleursAppliquer(widget());
    // From here on the load ignores its errors.
    SansErreur([this] { CmdQuitter->setIcon(gImages().Picture(QStringLiteral("Quitter"))); });
    SansErreur([this] {
        if (gExclusif) {
            BackColorSet(lblEntete, kBandeauExclusif);
            lblEntete->setText(QStringLiteral("Base ouverte en Mode Exclusif (Structure modifiable)"));
        } else {
            BackColorSet(lblEntete, kBandeauPartage);
            lblEntete->setText(QStringLiteral("Base ouverte en Mode Partagé (Structure non modifiable)"));
        }
    });
    SansErreur([this] { FenetreFixer(*this, kLargeur); });
    SansErreur([this] { cmdAction[4]->setEnabled(BaseTransfert(QStringLiteral("E"))); });
    ChargerTables();
}

void frmStructure::Form_Resize() {
    SansErreur([this] { FenetreReplacer(*this, kLargeur); });
}

void frmStructure::Form_Activate() {
    ActionProtegee([this] {
        if (!IsLoaded()) return;
        cmdAction[4]->setEnabled(BaseTransfert(QStringLiteral("E")));
        if (bRecharger) {
            bRecharger = false;
            ChargerTables();
        }
    });
}

void frmStructure::Form_KeyDown(QKeyEvent* event, bool& handled) {
    // The shift state must be exactly Ctrl: Ctrl+Shift+C or Ctrl+Alt+S do nothing here.
    const Qt::KeyboardModifiers etat = event->modifiers() & ~Qt::KeypadModifier;
    if (etat != Qt::ControlModifier) return;
    if (event->key() == Qt::Key_C) {
        handled = true;
        ActionProtegee([] { StructureEcrire(); });
    } else if (event->key() == Qt::Key_S) {
        handled = true;
        ActionProtegee([] { StructureChoisir(); });
    }
}

void frmStructure::ChargerTables() {
    const auto etape = [](auto&& f) { ActionProtegee(f, MsgIcon::Information); };
    etape([] { TablesCharger(); });
    if (!TDBGrid1) return;
    etape([this] { TDBGrid1->setArray(&gTables); });
    etape([this] { TDBGrid1->ReBind(); });
    etape([this] { TDBGrid1_RowColChange(); });
}

int frmStructure::LigneCourante() const {
    if (!TDBGrid1) return 0;
    const QVariant signet = TDBGrid1->Bookmark();
    if (!signet.isValid()) return 0;
    const int ligne = signet.toInt();
    return gTables.Contains(ligne, kColLiee) ? ligne : 0;
}

void frmStructure::TDBGrid1_FetchRowStyle(const QVariant& bookmark, RowStyle& style) {
    const int ligne = bookmark.toInt();
    const bool liee = gTables.Contains(ligne, kColLiee) && gTables.Get(ligne, kColLiee).toBool();
    style.BackColor = CouleurVB(liee ? kLigneLiee : kLigneLocale);
}

void frmStructure::TDBGrid1_HeadClick(int ColIndex) {
    if (ColIndex != kColCoche || gTables.UpperBound(1) < 1) return;
    ActionProtegee([this] {
        // Pending tick clicks are in the row set first.
        TDBGrid1->Update();
        const bool coche = !gTables.Get(1, kColCoche).toBool();
        for (int ligne = 1; ligne <= gTables.UpperBound(1); ++ligne) gTables.Set(ligne, kColCoche, coche);
        TDBGrid1->ReBind();
    });
}

void frmStructure::TDBGrid1_RowColChange() {
    if (!cmdAction[1]) return;
    // In shared mode only linked tables can be deleted; with no row there is nothing to delete.
    const int ligne = LigneCourante();
    cmdAction[1]->setEnabled(ligne > 0 && (gExclusif || gTables.Get(ligne, kColLiee).toBool()));
}

void frmStructure::CmdQuitter_Click() { Unload(); }

void frmStructure::cmdAction_Click(int Index) {
    if (!ActionProtegee([this, Index] { Action(Index); })) ChargerTables();
}

void frmStructure::Action(int Index) {
    switch (Index) {
        case 0: {
            const QString reponse = InputBox(QStringLiteral("Nom de la table"), kTitreProgramme, QString());
            if (!reponse.trimmed().isEmpty()) {
                frmStructureSuite& editeur = Default<frmStructureSuite>();
                // "¤" asks the editor for a new table; the name goes as typed.
                editeur.setNomTable(QChar(0x00A4) + reponse);
                editeur.Show();
                bRecharger = true;
            }
            break;
        }
        case 1: {
            const int ligne = LigneCourante();
            if (ligne == 0) break;
            const QString nom = TDBGrid1->Columns(kColNom).Text();
            const bool liee = gTables.Get(ligne, kColLiee).toBool();
            const QString question = QStringLiteral("Êtes-vous certain de vouloir supprimer la table ") + nom + QStringLiteral(" ?") + vbCrLf;
            MsgResult reponse;
            if (liee) {
                // The connect string of a link is ";DATABASE=" followed by the file's path.
                const QString chemin = gDB.TableDefs().Item(nom).Connect().mid(10);
                reponse = MsgBox(question + QStringLiteral("Les données existeront toujours dans la base : ") + vbCrLf + chemin,
                                 MsgButtons::YesNo, MsgIcon::None, QStringLiteral("Suppression de table"), 0);
            } else {
                reponse = MsgBox(question + vbCrLf + QStringLiteral("Les données seront définitivement perdues."), MsgButtons::YesNo,
                                 MsgIcon::None, QStringLiteral("Suppression de table"), 1);
            }
            // For a linked table only the link goes.
            if (reponse == MsgResult::Yes) gDB.TableDefs().Delete(nom);
            TDBGrid1->setBookmark(1);
            break;
        }
        case 2: {
            frmStructureSuite& editeur = Default<frmStructureSuite>();
            editeur.setNomTable(TDBGrid1->Columns(kColNom).Text());
            editeur.Show();
            break;
        }
        case 3: {
            bool envoye = false;
            {
                Sablier sablier;
                // A tick just clicked counts.
                TDBGrid1->Update();
                envoye = StructureImprimer();
            }
            // Only a listing that went to the printer is reported done.
            if (envoye) MsgBox(QStringLiteral("Impression terminée"));
            break;
        }
        case 4: {
            // The transfer file may have gone since the window was activated: say so, rather
            // than attach nothing without a word.
            if (!BaseTransfert(QStringLiteral("E"))) {
                cmdAction[4]->setEnabled(false);
                MsgBox(QStringLiteral("La base de transfert est introuvable :") + vbCrLf + gCheminTransfert + vbCrLf + vbCrLf +
                       QStringLiteral("Aucune table n'a été attachée."));
                break;
            }
            Sablier sablier;
            TablesAttacher();
            break;
        }
        case 5:
            if (gFichierStructure.isEmpty()) StructureChoisir();
            // No file chosen: nothing more, the list stays as it is.
            if (gFichierStructure.isEmpty()) return;
            Default<frmStructureCorriger>().Show();
            break;
        default: return;
    }
    ChargerTables();
}

}  // namespace orv
