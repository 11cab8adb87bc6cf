#include "data/frmDonneesAfficher.h"

#include "data/basDBDonnees.h"
#include "data/basTDBGrid.h"
#include "data/dlgCSV.h"
#include "platform/DataControl.h"
#include "platform/GridModel.h"
#include "platform/GridPrint.h"
#include "platform/Prompts.h"
#include "platform/RecordsetGridSource.h"
#include "platform/StandardIcons.h"
#include "platform/TDBGrid.h"
#include "session/Fenetre.h"
#include "session/basDB.h"
#include "session/basDBTransfert.h"
#include "session/basOrvaneDB.h"

#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

const QString kTitreGeneration = QStringLiteral("Génération du Jeu d'enregistrements");

}  // namespace

frmDonneesAfficher::frmDonneesAfficher() : Form(QStringLiteral("frmDonnéesAfficher"), Kind::MdiChild) {
    setCaption(QStringLiteral("Affichage SQL"));
    keyPreview = true;
}

frmDonneesAfficher::~frmDonneesAfficher() {
    // A count still running stops before the window goes (it would tell a window that is gone).
    FiltreAbandonner();
    SablierFin();
}

// ---- controls ----------------------------------------------------------------------------------

void frmDonneesAfficher::CreateControls(QWidget* w) {
    auto* colonne = new QVBoxLayout(w);
    colonne->setContentsMargins(twips(50), twips(150), twips(50), 0);
    colonne->setSpacing(twips(50));

    // The records: edits written through the set, no new-row line until Ctrl+Shift+numpad plus,
    // deletion through the delete button only, rows selected one click at a time through the
    // record selectors, whole columns by their headers.
    TDBGrid1 = new TDBGrid(w);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setAllowUpdate(true);
    TDBGrid1->setAllowAddNew(false);
    TDBGrid1->setAllowDelete(false);
    TDBGrid1->setMultiSelect(TDBGrid::MultiSelectSimple);
    TDBGrid1->setAllowColSelect(true);
    TDBGrid1->setRecordSelectors(true);
    TDBGrid1->setFilterBar(false);
    colonne->addWidget(TDBGrid1, 1);

    Data1 = new DataControl(w);
    TDBGrid1->setDataSource(Data1);
    colonne->addWidget(Data1);

    // Over the grid's top-left corner: the column button, the clear-filter button over the filter
    // bar's left end, and the column chooser opening over the grid's left part.
    cmdColonnes = new QToolButton(TDBGrid1);
    cmdColonnes->setObjectName(QStringLiteral("cmdColonnes"));
    cmdColonnes->setToolTip(QStringLiteral("Sélection des colonnes à afficher"));
    cmdColonnes->setIcon(standardIcon(QStyle::SP_FileDialogDetailedView));
    cmdColonnes->setAutoRaise(true);

    cmdClearFilter = new QToolButton(TDBGrid1);
    cmdClearFilter->setObjectName(QStringLiteral("cmdClearFilter"));
    cmdClearFilter->setToolTip(QStringLiteral("Nettoyage du Filtre"));
    cmdClearFilter->setIcon(standardIcon(QStyle::SP_DialogResetButton));
    cmdClearFilter->setAutoRaise(true);
    cmdClearFilter->hide();

    TDBGrid2 = new TDBGrid(TDBGrid1);
    TDBGrid2->setObjectName(QStringLiteral("TDBGrid2"));
    TDBGrid2->setAllowUpdate(true);
    TDBGrid2->setAllowAddNew(false);
    TDBGrid2->setAllowDelete(false);
    TDBGrid2->setAllowColSelect(false);
    {
        // Column 0 of the array: the grid column's caption (read only: only the flag is applied);
        // column 1: its visible flag, a check box.
        Column& titre = TDBGrid2->Columns().Add();
        titre.setCaption(QStringLiteral("Colonne"));
        titre.setLocked(true);
        titre.setWidth(twips(2700));
        Column& visible = TDBGrid2->Columns().Add();
        visible.setCaption(QStringLiteral("Visible"));
        visible.setCheckBox(true);
        visible.setWidth(twips(900));
    }
    TDBGrid2->setArray(&xaColonnes_);
    for (int i = 2; i < TDBGrid2->Columns().Count(); ++i) TDBGrid2->Columns(i).setVisible(false);
    TDBGrid2->resize(twips(4215), twips(4695));
    TDBGrid2->hide();

    // The button bar.
    pcbPanel = BarreBoutons(w);
    auto* barre = static_cast<QHBoxLayout*>(pcbPanel->layout());
    barre->setContentsMargins(twips(60), twips(60), twips(60), twips(60));

    XPFrame301 = new QGroupBox(QStringLiteral("Orientation"), pcbPanel);
    XPFrame301->setObjectName(QStringLiteral("XPFrame301"));
    auto* options = new QHBoxLayout(XPFrame301);
    options->setContentsMargins(twips(60), 0, twips(60), 0);
    options->setSpacing(twips(120));
    const char* orientations[] = {"Portrait", "Paysage"};
    for (int i = 0; i < 2; ++i) {
        optOrientation[i] = new QRadioButton(QString::fromUtf8(orientations[i]), XPFrame301);
        optOrientation[i]->setObjectName(QStringLiteral("optOrientation_%1").arg(i));
        options->addWidget(optOrientation[i]);
    }
    optOrientation[0]->setChecked(true);
    barre->addWidget(XPFrame301);

    const char* captions[] = {"Quitter", "Aperçu", "Supprimer", "Refresh (F5)", "&Exporter", "&CSV"};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), pcbPanel);
        b->setObjectName(QStringLiteral("cmdValider_%1").arg(i));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        b->setMinimumSize(twips(855), twips(615));
        b->setIconSize(QSize(24, 24));
        cmdValider[i] = b;
        QObject::connect(b, &QPushButton::clicked, w, [this, i] { Valider(i); });
    }
    // Aperçu, Supprimer, Refresh, Exporter, CSV from the left; the close button at the right end.
    for (int i = 1; i < 6; ++i) barre->addWidget(cmdValider[i]);
    barre->addStretch();
    barre->addWidget(cmdValider[0]);
    cmdValider[2]->setVisible(okSuppression);
    colonne->addWidget(pcbPanel);

    QObject::connect(TDBGrid1, &TDBGrid::OnReliaison, w, [this] { TDBGrid1_Reliaison(); });
    QObject::connect(TDBGrid1, &TDBGrid::FilterChange, w, [this] { TDBGrid1_FiltreModifie(); });
    QObject::connect(TDBGrid1, &TDBGrid::MouseUp, w,
                     [this](int button, int shift, int x, int y) { TDBGrid1_BoutonSouris(button, shift, x, y); });
    QObject::connect(cmdColonnes, &QToolButton::clicked, w, [this] { ActionProtegee([this] { cmdColonnes_Click(); }); });
    QObject::connect(cmdClearFilter, &QToolButton::clicked, w, [this] { cmdClearFilter_Click(); });
    PlacerSurGrille();
}

void frmDonneesAfficher::ReleaseControls() {
    TDBGrid1 = nullptr;
    Data1 = nullptr;
    TDBGrid2 = nullptr;
    cmdColonnes = nullptr;
    cmdClearFilter = nullptr;
    pcbPanel = nullptr;
    XPFrame301 = nullptr;
    optOrientation = {};
    cmdValider = {};
}

void frmDonneesAfficher::PlacerSurGrille() {
    if (!TDBGrid1) return;
    QTableView* vue = TDBGrid1->view();
    const QHeaderView* titres = vue->horizontalHeader();
    const QHeaderView* selecteurs = vue->verticalHeader();
    const QPoint coin = vue->mapTo(TDBGrid1, QPoint(vue->frameWidth(), vue->frameWidth()));
    // The header's own height, the filter bar's editors excluded.
    const int hauteurTitres = std::max(titres->viewport()->height(), twips(285));
    const int largeurCoin = selecteurs->isVisible() ? std::max(selecteurs->width(), twips(300)) : twips(420);
    cmdColonnes->setGeometry(coin.x(), coin.y(), largeurCoin, hauteurTitres);
    TDBGrid2->move(coin);
    int yFiltre = coin.y() + hauteurTitres;
    int hFiltre = twips(285);
    if (const QLineEdit* editeur = TDBGrid1->filterEditor(0)) {
        yFiltre = editeur->mapTo(TDBGrid1, QPoint(0, 0)).y();
        hFiltre = editeur->height();
    }
    cmdClearFilter->setGeometry(coin.x(), yFiltre, largeurCoin, hFiltre);
    // The chooser opens under the column button, which closes it again.
    TDBGrid2->raise();
    cmdColonnes->raise();
    cmdClearFilter->raise();
}

// ---- load, activation, layout, unload ------------------------------------------------------------

void frmDonneesAfficher::Form_Load() {
    // Each step reports its failure and the load goes on.
    const auto etape = [](auto&& f) { ActionProtegee(f, MsgIcon::Information); };
    etape([this] { CouleursAppliquer(widget()); });
    etape([this] {
        if (!sablier_) sablier_.emplace();
    });
    etape([this] {
        cmdValider[0]->setIcon(gImages().Picture(QStringLiteral("Quitter")));
        cmdValider[1]->setIcon(gImages().Picture(QStringLiteral("Aperçu")));
        cmdValider[2]->setIcon(gImages().Picture(QStringLiteral("Supprimer")));
    });
    etape([this] {
        // At the top left of the main window's client area, with the design's inner size.
        QWidget* w = widget();
        const QSize interieur(twips(10665), twips(7215));
        w->resize(interieur);
        if (QMdiSubWindow* cadre = subWindow()) {
            const int bord = cadre->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, cadre);
            const int titre = cadre->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, cadre);
            cadre->resize(interieur.width() + 2 * bord, interieur.height() + titre + bord);
            cadre->move(0, twips(560));
        }
    });
}

void frmDonneesAfficher::Form_Activate() {
    if (!IsLoaded()) return;
    // After a filter the line shows the base set's count again.
    SansErreur([this] {
        if (Data1->Recordset()) LigneCompte(rsAffichage_.RecordCount() - SupprimesHorsBase_);
    });
    SablierFin();
    SansErreur([this] { cmdValider[2]->setVisible(okSuppression); });
}

void frmDonneesAfficher::Form_Resize() {
    SansErreur([this] {
        if (!IsLoaded() || (subWindow() && subWindow()->isMinimized())) return;
        PlacerSurGrille();
    });
}

void frmDonneesAfficher::Form_Unload(bool&) {
    FiltreAbandonner();
    okSuppression = false;
    SablierFin();
}

void frmDonneesAfficher::SablierFin() { sablier_.reset(); }

// ---- the record set ------------------------------------------------------------------------------

void frmDonneesAfficher::RecordSetInit() {
    FiltreAbandonner();
    try {
        rsAffichage_ = gDB.OpenRecordset(sql, engine::dbOpenDynaset);
        const bool vide = rsAffichage_.Eof();
        Load();
        if (vide) {
            MsgBox(QStringLiteral("Le jeu d'enregistrements est vide !"), MsgButtons::OK, MsgIcon::Information);
            SablierFin();
            // The empty set is displayed all the same: the window never shows the records of an
            // earlier text under this one.
        }
        // The layout name first, so that the re-binding applies the layout "std" at once.
        loEnCours = QStringLiteral("std") + TDBGrid1->Tag();
        TDBGrid1->setLayoutName(loEnCours);
        // The new set carries no filter: the bar's texts of an earlier set go.
        for (int i = 0; i < TDBGrid1->Columns().Count(); ++i) TDBGrid1->Columns(i).setFilterText(QString());
        Data1->setRecordset(std::make_shared<RecordsetGridSource>(rsAffichage_));
        if (!vide) {
            rsAffichage_.MoveLast();
            rsAffichage_.MoveFirst();
        }
        NbTotal_ = rsAffichage_.RecordCount();
        SupprimesHorsBase_ = 0;
        Data1->setCaption(QStringLiteral("Fichier complet : %1 enregistrements").arg(NbTotal_));

        // The column chooser: one row per grid column, its caption and its visible flag.
        const int colonnes = TDBGrid1->Columns().Count();
        xaColonnes_.ReDim(1, colonnes, 0, 3);
        for (int i = 0; i < colonnes; ++i) {
            const Column& c = TDBGrid1->Columns(i);
            xaColonnes_.Set(i + 1, 0, c.Caption());
            xaColonnes_.Set(i + 1, 1, c.Visible());
        }
        TDBGrid2->ReBind();
        for (int i = 2; i < TDBGrid2->Columns().Count(); ++i) TDBGrid2->Columns(i).setVisible(false);
    } catch (...) {
        MessageErreur(ErreurCourante(), MsgIcon::None, MsgButtons::OK, kTitreGeneration);
    }
}

engine::Recordset frmDonneesAfficher::JeuAffiche() const {
    if (!Data1) return {};
    const auto* source = dynamic_cast<const RecordsetGridSource*>(Data1->Recordset().get());
    return source ? source->recordset() : engine::Recordset();
}

void frmDonneesAfficher::RouvrirAffichage() {
    Data1->setRecordset(std::make_shared<RecordsetGridSource>(rsAffichage_.OpenRecordset()));
}

void frmDonneesAfficher::LigneCompte(qint64 n) {
    Data1->setCaption(QStringLiteral("%1 enregistrements sur %2").arg(n).arg(NbTotal_));
}

void frmDonneesAfficher::TDBGrid1_Reliaison() {
    // Each step that fails is passed over.
    SansErreur([this] {
        TDBGrid1->setLayoutName(loEnCours);
        TDBGrid1->LoadLayout();
    });
    SansErreur([this] {
        if (Data1->Recordset()) LigneCompte(JeuAffiche().RecordCount());
    });
}

// ---- filter bar ----------------------------------------------------------------------------------

QString frmDonneesAfficher::FiltreGrilleConstruire() const {
    QString condition;
    if (!TDBGrid1) return condition;
    const GridColumns& colonnes = TDBGrid1->Columns();
    for (int i = 0; i < colonnes.Count(); ++i) {
        const Column& c = colonnes.Item(i);
        if (c.FilterText().trimmed().isEmpty()) continue;
        // The field between brackets (a blank or a reserved word in its name filters as the
        // name); the text as typed, its apostrophes doubled, followed by the wildcard.
        QString texte = c.FilterText();
        texte.replace(QLatin1Char('\''), QLatin1String("''"));
        if (!condition.isEmpty()) condition += QStringLiteral(" AND ");
        condition += Crochets(c.DataField()) + QStringLiteral(" LIKE '") + texte + QStringLiteral("*'");
    }
    return condition;
}

void frmDonneesAfficher::TDBGrid1_FiltreModifie() {
    colonneFiltre_ = TDBGrid1->Col();
    // A change supersedes the one still being counted: that count stops, and is never shown.
    FiltreAbandonner();
    try {
        const QString condition = FiltreGrilleConstruire();
        rsAffichage_.setFilter(condition);
        // The new set is counted in the background: the keys typed meanwhile are not held up, and
        // it is displayed once counted (FiltreAfficher), if no later change came. The reader tells
        // from its own thread; the window is there until it stops the reader (FiltreAbandonner),
        // and a call posted to a window that went is dropped with it.
        const quint64 numero = filtresDemandes_;
        affichageAuFiltre_ = Data1->Recordset().get();
        filtreEnCours_ = rsAffichage_.OpenRecordsetInBackground(
            [this, numero] { QMetaObject::invokeMethod(this, [this, numero] { FiltreAfficher(numero); }, Qt::QueuedConnection); });
    } catch (...) {
        FiltreRefuse();
    }
}

void frmDonneesAfficher::FiltreAfficher(quint64 numero) {
    // A change superseded, or the display changed by other means meanwhile (a filter of the popup
    // menu, the text run again): nothing to show.
    if (numero != filtresDemandes_ || filtreEnCours_.isNull() || !filtreEnCours_.Ready()) return;
    engine::OpeningRecordset ouverture = std::move(filtreEnCours_);
    filtreEnCours_ = {};
    if (!IsLoaded() || Data1->Recordset().get() != affichageAuFiltre_) return;
    try {
        const engine::Recordset jeu = ouverture.Take();
        TDBGrid1->HoldFields();
        Data1->setRecordset(std::make_shared<RecordsetGridSource>(jeu));
        // The user's typing in the filter cell goes on.
        TDBGrid1->setCol(colonneFiltre_);
        TDBGrid1->setEditActive(true);
    } catch (...) {
        FiltreRefuse();
    }
}

void frmDonneesAfficher::FiltreRefuse() {
    try {
        throw;
    } catch (const engine::EngineError& e) {
        MsgBox(e.source() + QLatin1Char(':') + vbCrLf + e.description());
    } catch (...) {
        MessageErreur(ErreurCourante());
    }
    cmdClearFilter_Click();
}

void frmDonneesAfficher::FiltreAbandonner() {
    ++filtresDemandes_;
    filtreEnCours_ = {};  // its count stops
}

bool frmDonneesAfficher::FiltreEnCours() const { return !filtreEnCours_.isNull(); }

void frmDonneesAfficher::cmdClearFilter_Click() {
    FiltreAbandonner();
    for (int i = 0; i < TDBGrid1->Columns().Count(); ++i) TDBGrid1->Columns(i).setFilterText(QString());
    // A window that displays no set has nothing to show again.
    if (rsAffichage_.isNull() || !rsAffichage_.IsOpen()) return;
    ActionProtegee([this] {
        rsAffichage_.setFilter(QString());
        RouvrirAffichage();
    });
}

// ---- column chooser ------------------------------------------------------------------------------

void frmDonneesAfficher::cmdColonnes_Click() {
    const bool montrer = TDBGrid2->isHidden();
    TDBGrid2->setVisible(montrer);
    if (montrer) {
        TDBGrid2->raise();
        cmdColonnes->raise();
        return;
    }
    // Closed: the ticks become the columns' visibility.
    TDBGrid2->Update();
    for (int i = 0; i < TDBGrid1->Columns().Count(); ++i)
        if (xaColonnes_.Contains(i + 1, 1)) TDBGrid1->Columns(i).setVisible(gridTruthy(xaColonnes_.Get(i + 1, 1)));
    TDBGrid1->Refresh();
}

// ---- mouse ---------------------------------------------------------------------------------------

void frmDonneesAfficher::TDBGrid1_BoutonSouris(int button, int, int x, int y) {
    // A layout applied meanwhile is the one applied again at the next re-binding.
    loEnCours = TDBGrid1->LayoutName();
    if (button != 2) return;
    gRsGrille = rsAffichage_;
    gDataGrille = Data1;
    gGrille = TDBGrid1;
    MenuGrilleAfficher(TDBGrid1->mapToGlobal(QPoint(x, y)));
}

// ---- keys ----------------------------------------------------------------------------------------

void frmDonneesAfficher::Form_KeyDown(QKeyEvent* event, bool& handled) {
    const int touche = event->key();
    // Shift states compared exactly: Ctrl alone, or Ctrl and Shift together.
    const Qt::KeyboardModifiers etat = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (touche == Qt::Key_F4 || touche == Qt::Key_Escape) {
        handled = true;  // the window goes
        Valider(0);
    } else if (touche == Qt::Key_F12 || touche == Qt::Key_F5) {
        Valider(1);
    } else if (etat == Qt::ControlModifier && touche == Qt::Key_Home) {
        ActionProtegee([this] { Data1->MoveFirst(); });
    } else if (etat == Qt::ControlModifier && touche == Qt::Key_End) {
        ActionProtegee([this] { Data1->MoveLast(); });
    } else if (etat == Qt::ControlModifier && touche == Qt::Key_F) {
        ActionProtegee([this] {
            TDBGrid1->setFilterBar(!TDBGrid1->FilterBar());
            cmdClearFilter->setVisible(TDBGrid1->FilterBar());
            PlacerSurGrille();
        });
    } else if (etat == (Qt::ControlModifier | Qt::ShiftModifier) && touche == Qt::Key_Plus &&
               (event->modifiers() & Qt::KeypadModifier)) {
        handled = true;  // the new record starts empty, without the "+"
        ActionProtegee([this] { AjoutNouveau(); });
    }
}

void frmDonneesAfficher::AjoutNouveau() {
    TDBGrid1->setAllowAddNew(true);
    // An empty set has no last record to move to: the new record starts at once.
    if (Data1->Recordset() && Data1->Recordset()->rowCount() > 0) Data1->MoveLast();
    TDBGrid1->AddNew();
    TDBGrid1->setFocus();
}

// ---- the bar's actions ---------------------------------------------------------------------------

void frmDonneesAfficher::Valider(int index) {
    ActionProtegee([this, index] {
        switch (index) {
            case 0: Unload(); break;
            case 1: Apercu(); break;
            case 2: Supprimer(); break;
            case 3: RecordSetInit(); break;
            case 4: {
                // The text as the caller gave it: filters and sorts of the window are not part of it.
                Sablier sablier;
                TransfertExporter(sql);
                break;
            }
            case 5: dlgCSVAfficher(JeuAffiche()); break;
            default: break;
        }
    });
}

void frmDonneesAfficher::Apercu() {
    GridPrintInfo& impression = TDBGrid1->PrintInfo();
    impression.setOrientation(optOrientation[0]->isChecked() ? 1 : 2);
    // The date and time, then the page number at the right.
    impression.setPageFooter(QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) +
                             QStringLiteral("\\t\\tPage \\p"));
    impression.setRepeatColumnHeaders(true);
    impression.PrintPreview();
}

void frmDonneesAfficher::Supprimer() {
    const std::shared_ptr<GridSource> source = Data1->Recordset();
    if (!source) return;
    const QList<QVariant> signets = TDBGrid1->SelBookmarks().items();
    if (!signets.isEmpty()) {
        const MsgResult reponse = MsgBox(QStringLiteral("Attention, vous allez supprimer %1 enregistrements.").arg(signets.size()) + vbCrLf +
                                             QStringLiteral("Voulez-vous continuer ?"),
                                         MsgButtons::YesNo, MsgIcon::None, kTitreProgramme, 1);
        if (reponse == MsgResult::Yes) {
            // The records by their keys, all together: one transaction, one disk sync, and every
            // selected record deleted or, when one is refused, none.
            try {
                const int supprimes = source->deleteRows(signets);
                TDBGrid1->SelBookmarks().Clear();
                CompteApresSuppression(supprimes);
            } catch (...) {
                // Nothing went: the selection stays, and the set is shown as it now is.
                const ErreurInfo erreur = ErreurCourante();
                MessageErreur(erreur.Number, erreur.Description + vbCrLf +
                                                 QStringLiteral("Aucun des %1 enregistrements sélectionnés n'a été supprimé.").arg(signets.size()));
                TDBGrid1->Refresh();
            }
        }
        // Every record deleted: nothing to move to.
        if (source->rowCount() > 0) Data1->MoveFirst();
        return;
    }
    // No current record (an empty set): nothing to delete, nothing to ask.
    const int ligne = Data1->Position();
    if (ligne < 0) return;
    const MsgResult reponse = MsgBox(QStringLiteral("Attention, vous allez supprimer l'enregistrement courant.") + vbCrLf +
                                         QStringLiteral("Voulez-vous continuer ?"),
                                     MsgButtons::YesNo, MsgIcon::None, kTitreProgramme, 1);
    // The record after it becomes current (the last one when it was the last).
    if (reponse == MsgResult::Yes) {
        source->deleteRow(ligne);
        CompteApresSuppression(1);
    }
}

void frmDonneesAfficher::CompteApresSuppression(int supprimes) {
    // The records deleted leave the base set's count, and the displayed set's; deleted through a
    // set opened from the base set, they are still among the keys the base set counts.
    NbTotal_ -= supprimes;
    if (JeuAffiche().impl() != rsAffichage_.impl()) SupprimesHorsBase_ += supprimes;
    LigneCompte(JeuAffiche().RecordCount());
}

}  // namespace orv
