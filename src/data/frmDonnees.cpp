#include "data/frmDonnees.h"

#include "data/basDBDonnees.h"
#include "data/frmDonneesAfficher.h"
#include "engine/Dao.h"
#include "platform/Prompts.h"
#include "session/Fenetre.h"
#include "session/basDB.h"
#include "session/basOrvaneDB.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr int kLargeur = 11865;     // twips, client area
constexpr int kHauteur = 7455;      // twips, SQL part closed
constexpr int kHauteurSQL = 2205;   // twips the SQL part adds
constexpr int kBarre = 855;         // twips, the button bar

constexpr std::uint32_t kBleuClair = 0xFFE0C0;
constexpr std::uint32_t kCyanClair = 0xFFFFC0;
constexpr std::uint32_t kGrisClair = 0xE0E0E0;

const QString kFormatChamps = QStringLiteral("application/x-orvanedb-champs");

// Blanks are space characters: trimming removes them, and only them, at both ends.
QString Trim(const QString& s) {
    qsizetype debut = 0, fin = s.size();
    while (debut < fin && s[debut] == QLatin1Char(' ')) ++debut;
    while (fin > debut && s[fin - 1] == QLatin1Char(' ')) --fin;
    return s.mid(debut, fin - debut);
}

QString LTrim(const QString& s) {
    qsizetype debut = 0;
    while (debut < s.size() && s[debut] == QLatin1Char(' ')) ++debut;
    return s.mid(debut);
}

// An item of the available list: the list keeps its items in the general sort order (without
// regard to case, accented letters beside their base letter).
class ItemChamp : public QListWidgetItem {
public:
    explicit ItemChamp(const QString& nom) : QListWidgetItem(nom) {}
    bool operator<(const QListWidgetItem& autre) const override { return engine::compareGeneral(text(), autre.text()) < 0; }
};

QStringList Textes(const QListWidget* liste) {
    QStringList out;
    for (int i = 0; i < liste->count(); ++i) out << liste->item(i)->text();
    return out;
}

QListWidget* Liste(QWidget* parent, const QString& nom, std::uint32_t couleur) {
    auto* l = new QListWidget(parent);
    l->setObjectName(nom);
    BackColorSet(l, couleur);
    return l;
}

// The table list. A click on a table chooses it, also when it is the one already chosen; a click
// on no table, or a Ctrl+click, leaves the chosen table as it is. `clic` runs for each click on a
// table and for each change of the chosen table by the keyboard.
class ListeTables : public QListWidget {
public:
    ListeTables(QWidget* parent, std::function<void()> clic) : QListWidget(parent), clic_(std::move(clic)) {
        setSelectionMode(QAbstractItemView::SingleSelection);
        QObject::connect(this, &QListWidget::itemSelectionChanged, this, [this] {
            if (!souris_) clic_();
        });
    }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent*) const override {
        if (!index.isValid()) return QItemSelectionModel::NoUpdate;
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    void mousePressEvent(QMouseEvent* event) override {
        const bool surTable = itemAt(event->position().toPoint()) != nullptr;
        souris_ = true;
        QListWidget::mousePressEvent(event);
        souris_ = false;
        if (surTable && event->button() == Qt::LeftButton) clic_();
    }

private:
    std::function<void()> clic_;
    bool souris_ = false;
};

QToolButton* BoutonImage(QWidget* parent, const QString& nom) {
    auto* b = new QToolButton(parent);
    b->setObjectName(nom);
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(36, 36);
    return b;
}

QRadioButton* Option(QWidget* parent, const QString& nom, const QString& caption) {
    auto* o = new QRadioButton(caption, parent);
    o->setObjectName(nom);
    setTag(o, QStringLiteral("kF"));
    o->setVisible(false);
    return o;
}

std::function<void(EtapeDonnees, frmDonneesAfficher*)>& panne() {
    static std::function<void(EtapeDonnees, frmDonneesAfficher*)> hook;
    return hook;
}

// How a step of Afficher or Exécuter ended.
enum class Suite { Faite, Ignoree, Abandon };

// Runs one step. A failure shows the error box with Abort, Retry and Ignore: Retry runs the step
// again, Ignore goes on with the next one, Abort ends the action.
template <class F>
Suite Etape(EtapeDonnees etape, frmDonneesAfficher* grille, F&& action) {
    for (;;) {
        try {
            if (panne()) panne()(etape, grille);
            action();
            return Suite::Faite;
        } catch (...) {
            switch (MessageErreur(ErreurCourante(), MsgIcon::None, MsgButtons::AbortRetryIgnore)) {
                case MsgResult::Retry: continue;
                case MsgResult::Ignore: return Suite::Ignoree;
                default: return Suite::Abandon;
            }
        }
    }
}

// The record grid window in front of the other child windows and active; once more after the
// events already waiting have run: a click on the builder or its activation that a busy window
// system delivers late would otherwise leave the grid behind the builder.
void GrilleAuPremierPlan(frmDonneesAfficher& grille) {
    const QPointer<QMdiSubWindow> cadre = grille.subWindow();
    if (!cadre) return;
    const auto devant = [cadre] {
        if (!cadre || !cadre->isVisible() || !cadre->mdiArea()) return;
        cadre->raise();
        if (cadre->mdiArea()->activeSubWindow() != cadre) cadre->mdiArea()->setActiveSubWindow(cadre);
    };
    devant();
    QTimer::singleShot(0, cadre, devant);
}

// Hands a SELECT to a record grid window: okSuppression (when asked), sql, RecordSetInit, then
// shows it. A window that an Abort leaves unshown is unloaded, unless it was open before.
// Returns false on an Abort.
bool GrilleAfficher(frmDonneesAfficher& grille, const QString& sql, bool suppression) {
    const bool ouverteAvant = grille.IsLoaded();
    const bool suppressionAvant = grille.okSuppression;
    QPointer<frmDonneesAfficher> g(&grille);
    const auto abandon = [&] {
        if (g && !ouverteAvant) {
            g->Unload();
            // Never shown: the window keeps nothing of this run.
            g->okSuppression = suppressionAvant;
        }
        return false;
    };
    if (suppression && Etape(EtapeDonnees::Suppression, g, [&] { g->okSuppression = true; }) == Suite::Abandon) return abandon();
    if (Etape(EtapeDonnees::Sql, g, [&] { g->sql = sql; }) == Suite::Abandon) return abandon();
    if (Etape(EtapeDonnees::RecordSetInit, g, [&] { g->RecordSetInit(); }) == Suite::Abandon) return abandon();
    if (Etape(EtapeDonnees::Affichage, g, [&] { g->Show(); }) == Suite::Abandon) return abandon();
    if (g) GrilleAuPremierPlan(*g);
    return true;
}

}  // namespace

void setPanneDonnees(std::function<void(EtapeDonnees, frmDonneesAfficher*)> hook) { panne() = std::move(hook); }

// --- The field lists ---------------------------------------------------------------------------

ListeChamps::ListeChamps(QWidget* parent, bool source) : QListWidget(parent), source_(source) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (source_) {
        setSortingEnabled(true);
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
        setDefaultDropAction(Qt::CopyAction);
    } else {
        setDragDropMode(QAbstractItemView::DropOnly);
        setAcceptDrops(true);
        setDropIndicatorShown(false);
    }
}

QStringList ListeChamps::mimeTypes() const { return {kFormatChamps}; }

// The drag names the window it comes from: a drop is taken only from the same window.
QMimeData* ListeChamps::mimeData(const QList<QListWidgetItem*>& items) const {
    auto* donnees = new QMimeData();
    QStringList noms;
    for (const QListWidgetItem* i : items) noms << i->text();
    donnees->setText(noms.join(QLatin1Char('\n')));
    donnees->setData(kFormatChamps, QByteArray::number(quintptr(window())));
    return donnees;
}

QMimeData* ListeChamps::DonneesGlisser() const { return mimeData(selectedItems()); }

bool ListeChamps::accepte(const QMimeData* donnees) const {
    return !source_ && donnees && donnees->hasFormat(kFormatChamps) &&
           donnees->data(kFormatChamps) == QByteArray::number(quintptr(window()));
}

void ListeChamps::dragEnterEvent(QDragEnterEvent* event) {
    if (!accepte(event->mimeData())) return event->ignore();
    // A copy: the source list is emptied by the move, not by the drag.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ListeChamps::dragMoveEvent(QDragMoveEvent* event) {
    if (!accepte(event->mimeData())) return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ListeChamps::dropEvent(QDropEvent* event) {
    if (!accepte(event->mimeData())) return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit champsDeposes();
}

// --- The window --------------------------------------------------------------------------------

frmDonnees::frmDonnees() : Form(QStringLiteral("frmDonnées"), Kind::MdiChild) {
    setCaption(QStringLiteral("Sélection des champs à afficher"));
    keyPreview = true;
}

void frmDonnees::CreateControls(QWidget* w) {
    auto* colonne = new QVBoxLayout(w);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);

    // Upper area: tables, available fields, the move buttons, selected fields.
    auto* haut = new QHBoxLayout();
    haut->setContentsMargins(twips(120), twips(120), twips(120), twips(120));
    haut->setSpacing(twips(120));

    auto* tables = new QVBoxLayout();
    tables->addWidget(Etiquette(w, QStringLiteral("lblTables"), QStringLiteral("Tables")));
    lstTables = new ListeTables(w, [this] { lstTables_Click(); });
    lstTables->setObjectName(QStringLiteral("lstTables"));
    BackColorSet(lstTables, kBleuClair);
    tables->addWidget(lstTables, 1);
    haut->addLayout(tables, 3);

    auto* disponibles = new QVBoxLayout();
    auto* entete = new QHBoxLayout();
    entete->addWidget(Etiquette(w, QStringLiteral("lblTableTitre"), QStringLiteral("TABLE :")));
    lblTable = Etiquette(w, QStringLiteral("lblTable"), QString());
    lblTable->setTextFormat(Qt::PlainText);
    entete->addWidget(lblTable, 1);
    disponibles->addLayout(entete);
    disponibles->addWidget(Etiquette(w, QStringLiteral("lblChampsDisponibles"), QStringLiteral("Champs disponibles")));
    lstChamps[0] = new ListeChamps(w, true);
    disponibles->addWidget(lstChamps[0], 1);
    haut->addLayout(disponibles, 3);

    auto* boutons = new QVBoxLayout();
    boutons->addStretch(1);
    for (int i = 0; i < 4; ++i) {
        cmdTransfert[i] = BoutonImage(w, QStringLiteral("cmdTransfert_%1").arg(i));
        if (i == 2) boutons->addSpacing(twips(600));
        boutons->addWidget(cmdTransfert[i]);
        QObject::connect(cmdTransfert[i], &QToolButton::clicked, w, [this, i] { Transferer(i); });
    }
    boutons->addStretch(1);
    haut->addLayout(boutons);

    auto* selectionnes = new QVBoxLayout();
    selectionnes->addWidget(Etiquette(w, QStringLiteral("lblChampsSelectionnes"), QStringLiteral("Champs sélectionnés")));
    lstChamps[1] = new ListeChamps(w, false);
    selectionnes->addWidget(lstChamps[1], 1);
    haut->addLayout(selectionnes, 3);
    lstChamps[0]->setObjectName(QStringLiteral("lstChamps_0"));
    lstChamps[1]->setObjectName(QStringLiteral("lstChamps_1"));
    BackColorSet(lstChamps[0], kBleuClair);
    BackColorSet(lstChamps[1], kCyanClair);
    colonne->addLayout(haut, 1);

    // The SQL band, seen while the window has its taller height.
    fraSQL = new QWidget(w);
    fraSQL->setObjectName(QStringLiteral("fraSQL"));
    fraSQL->setFixedHeight(twips(kHauteurSQL));
    auto* bande = new QHBoxLayout(fraSQL);
    bande->setContentsMargins(twips(120), 0, twips(120), twips(120));
    bande->setSpacing(twips(120));
    auto* motsClefs = new QVBoxLayout();
    motsClefs->addWidget(Etiquette(fraSQL, QStringLiteral("lblMotsClefs"), QStringLiteral("Mots clefs")));
    lstOrdreSQL = Liste(fraSQL, QStringLiteral("lstOrdreSQL"), kGrisClair);
    lstOrdreSQL->setFixedWidth(twips(1700));
    motsClefs->addWidget(lstOrdreSQL, 1);
    bande->addLayout(motsClefs);
    auto* operateurs = new QVBoxLayout();
    operateurs->addWidget(Etiquette(fraSQL, QStringLiteral("lblCompare"), QString()));
    lstCompare = Liste(fraSQL, QStringLiteral("lstCompare"), kGrisClair);
    lstCompare->setFixedWidth(twips(1200));
    lstCompare->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    operateurs->addWidget(lstCompare, 1);
    bande->addLayout(operateurs);
    auto* requete = new QVBoxLayout();
    requete->addWidget(Etiquette(fraSQL, QStringLiteral("lblRequete"), QStringLiteral("Requête")));
    txtSQL = new QPlainTextEdit(fraSQL);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    txtSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtSQL->setTabChangesFocus(true);
    requete->addWidget(txtSQL, 1);
    bande->addLayout(requete, 1);
    auto* enregistrees = new QVBoxLayout();
    enregistrees->addWidget(Etiquette(fraSQL, QStringLiteral("lblRequetes"), QStringLiteral("Requêtes enregistrées dans la base")));
    cboRequetes = new QComboBox(fraSQL);
    cboRequetes->setObjectName(QStringLiteral("cboRequetes"));
    cboRequetes->setEditable(true);
    cboRequetes->setInsertPolicy(QComboBox::NoInsert);
    cboRequetes->setCompleter(nullptr);
    // Typing in the combo's text chooses nothing, only picking an entry loads a query: Enter in the
    // text is passed over, and the combo does not look the text up among its entries when the
    // editing ends (its own handling would choose the entry of that name).
    cboRequetes->lineEdit()->installEventFilter(this);
    QObject::disconnect(cboRequetes->lineEdit(), &QLineEdit::editingFinished, cboRequetes, nullptr);
    cboRequetes->setFixedWidth(twips(3200));
    enregistrees->addWidget(cboRequetes);
    auto* boutonsRequete = new QHBoxLayout();
    cmdValiderRequete = BoutonImage(fraSQL, QStringLiteral("cmdValiderRequete"));
    cmdValiderRequete->setToolTip(QStringLiteral("Enregistrer"));
    cmdSupprimerRequete = BoutonImage(fraSQL, QStringLiteral("cmdSupprimerRequete"));
    cmdSupprimerRequete->setToolTip(QStringLiteral("Supprimer"));
    boutonsRequete->addWidget(cmdValiderRequete);
    boutonsRequete->addWidget(cmdSupprimerRequete);
    boutonsRequete->addStretch(1);
    enregistrees->addLayout(boutonsRequete);
    enregistrees->addStretch(1);
    bande->addLayout(enregistrees);
    fraSQL->setVisible(false);
    colonne->addWidget(fraSQL);

    // The button bar along the bottom edge.
    pcbPanel = BarreBoutons(w);
    pcbPanel->setFixedHeight(twips(kBarre));
    auto* barre = static_cast<QHBoxLayout*>(pcbPanel->layout());
    cmdSQL = new QPushButton(QStringLiteral("Requête SQL"), pcbPanel);
    cmdSQL->setObjectName(QStringLiteral("cmdSQL"));
    cmdSQL->setAutoDefault(false);
    barre->addWidget(cmdSQL);
    barre->addSpacing(twips(240));
    optSelection = Option(pcbPanel, QStringLiteral("optSelection"), QStringLiteral("Sélection"));
    optDoublons = Option(pcbPanel, QStringLiteral("optDoublons"), QStringLiteral("Doublons"));
    optModification = Option(pcbPanel, QStringLiteral("optModification"), QStringLiteral("Modification"));
    optSuppression = Option(pcbPanel, QStringLiteral("optSuppression"), QStringLiteral("Suppression"));
    auto* groupe = new QButtonGroup(pcbPanel);
    for (QRadioButton* o : {optSelection, optDoublons, optModification, optSuppression}) {
        groupe->addButton(o);
        barre->addWidget(o);
        QObject::connect(o, &QRadioButton::toggled, w, [this, o](bool choisie) {
            if (choisie) OptionChoisie(o);
        });
    }
    barre->addStretch(1);
    cmdEffacer = BoutonImage(pcbPanel, QStringLiteral("cmdEffacer"));
    cmdEffacer->setToolTip(QStringLiteral("Effacer"));
    cmdEffacer->setVisible(false);
    barre->addWidget(cmdEffacer);
    cmdAfficher = new QPushButton(QStringLiteral("Afficher"), pcbPanel);
    cmdAfficher->setObjectName(QStringLiteral("cmdAfficher"));
    cmdAfficher->setIconSize(QSize(24, 24));
    cmdAfficher->setAutoDefault(false);
    cmdExecuter = new QPushButton(QStringLiteral("&Exécuter"), pcbPanel);
    cmdExecuter->setObjectName(QStringLiteral("cmdExecuter"));
    cmdExecuter->setAutoDefault(false);
    // Exécuter lies beneath Afficher: it is seen while Afficher is hidden.
    cmdExecuter->setVisible(false);
    for (QPushButton* b : {cmdAfficher, cmdExecuter}) {
        b->setMinimumSize(twips(1500), twips(615));
        barre->addWidget(b);
    }
    CmdQuitter = BoutonQuitter(pcbPanel);
    barre->addWidget(CmdQuitter);
    colonne->addWidget(pcbPanel);

    // Lies outside the visible area of the window: nothing reads it.
    cboDelimiteurDeDate = new QComboBox(w);
    cboDelimiteurDeDate->setObjectName(QStringLiteral("cboDelimiteurDeDate"));
    cboDelimiteurDeDate->setVisible(false);

    QObject::connect(cmdSQL, &QPushButton::clicked, w, [this] { cmdSQL_Click(); });
    QObject::connect(cmdAfficher, &QPushButton::clicked, w, [this] { cmdAfficher_Click(); });
    QObject::connect(cmdExecuter, &QPushButton::clicked, w, [this] { cmdExecuter_Click(); });
    QObject::connect(cmdEffacer, &QToolButton::clicked, w, [this] { TexteRemplacer(QString(), 0); });
    QObject::connect(CmdQuitter, &QToolButton::clicked, w, [this] { Unload(); });
    QObject::connect(cmdValiderRequete, &QToolButton::clicked, w, [this] { cmdValiderRequete_Click(); });
    QObject::connect(cmdSupprimerRequete, &QToolButton::clicked, w, [this] { cmdSupprimerRequete_Click(); });
    // A choice of the user, by the mouse or the keyboard (the program's own choice calls it).
    QObject::connect(cboRequetes, &QComboBox::activated, w, [this] { cboRequetes_Click(); });
    QObject::connect(lstOrdreSQL, &QListWidget::itemClicked, w, [this](QListWidgetItem* i) { lstOrdreSQL_Click(i); });
    QObject::connect(lstCompare, &QListWidget::itemClicked, w, [this](QListWidgetItem* i) { lstCompare_Click(i); });
    for (int i = 0; i < 2; ++i) {
        ListeChamps* l = lstChamps[i];
        QObject::connect(l, &QListWidget::itemClicked, w, [this, i](QListWidgetItem* item) { lstChamps_Click(i, item); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, w, [this, i] { lstChamps_DblClick(i); });
        l->installEventFilter(this);
        l->viewport()->installEventFilter(this);
    }
    QObject::connect(lstChamps[1], &ListeChamps::champsDeposes, w, [this] { Transferer(0); });
}

void frmDonnees::ReleaseControls() {
    lstTables = nullptr;
    lblTable = nullptr;
    lstChamps = {};
    cmdTransfert = {};
    lstOrdreSQL = lstCompare = nullptr;
    txtSQL = nullptr;
    cboRequetes = nullptr;
    cmdValiderRequete = cmdSupprimerRequete = nullptr;
    fraSQL = pcbPanel = nullptr;
    cmdSQL = nullptr;
    optSelection = optDoublons = optModification = optSuppression = nullptr;
    cmdEffacer = nullptr;
    cmdAfficher = cmdExecuter = nullptr;
    CmdQuitter = nullptr;
    cboDelimiteurDeDate = nullptr;
}

void frmDonnees::Form_Load() {
    CouleursAppliquer(widget());
    // From here on a failing step is skipped and the load goes on.
    const auto pas = [](auto&& f) { SansErreur(f); };
    pas([this] {
        if (QMdiSubWindow* sub = subWindow())
            sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowCloseButtonHint);
    });
    pas([this] {
        const ImageList& images = gImages();
        CmdQuitter->setIcon(images.Picture(QStringLiteral("Quitter")));
        const char* fleches[] = {"SelUn", "SelTout", "DeSelTout", "DeSelUn"};
        for (int i = 0; i < 4; ++i) cmdTransfert[i]->setIcon(images.Picture(QLatin1String(fleches[i])));
        cmdAfficher->setIcon(images.Picture(QStringLiteral("Valider")));
        cmdEffacer->setIcon(images.Picture(QStringLiteral("Effacer")));
        cmdValiderRequete->setIcon(images.Picture(QStringLiteral("Valider")));
        cmdSupprimerRequete->setIcon(images.Picture(QStringLiteral("Supprimer")));
    });
    pas([this] {
        lstOrdreSQL->addItems({QStringLiteral("SELECT"), QStringLiteral("*"), QStringLiteral("FROM"), QStringLiteral("WHERE"),
                               QStringLiteral("AND"), QStringLiteral("OR")});
    });
    pas([this] {
        lstCompare->addItems({QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">="), QStringLiteral("<="), QStringLiteral(">"),
                              QStringLiteral("<"), QStringLiteral("LIKE"), QStringLiteral("IN"), QStringLiteral("Between")});
    });
    ModeSQL = false;
    pas([this] { TablesLister(lstTables); });
    pas([this] { RequetesLister(cboRequetes); });
    pas([this] { cboDelimiteurDeDate->addItems({QStringLiteral("(Aucun)"), QStringLiteral("#"), QStringLiteral("\"")}); });
    pas([this] { HauteurFixer(true); });
}

namespace {

// Makes the main window up to `manque` pixels taller, within the screen's work area: where its
// bottom would then pass the work area's, it moves up first. Returns the pixels it grew by.
int FenetrePrincipaleAgrandir(QWidget* principale, int manque) {
    if (!principale || manque <= 0 || principale->isMaximized() || principale->isFullScreen() || principale->isMinimized()) return 0;
    QScreen* ecran = principale->screen();
    if (!ecran) return 0;
    const QRect travail = ecran->availableGeometry();
    const QRect cadre = principale->frameGeometry();
    const int gain = std::min({manque, travail.height() - cadre.height(), principale->maximumHeight() - principale->height()});
    if (gain <= 0) return 0;
    const int depassement = cadre.bottom() + gain - travail.bottom();
    if (depassement > 0) principale->move(cadre.x(), std::max(travail.top(), cadre.y() - depassement));
    principale->resize(principale->width(), principale->height() + gain);
    return gain;
}

}  // namespace

// The window's size: its width, and its height as the SQL part is closed or open, each time in
// full. Where the taller window would pass the bottom of the main window's client area, it moves
// up; where the client area is lower than the window, the main window grows to hold it (moving
// up on the screen where it must). Only when the screen's work area cannot hold that either is
// the window made lower: the lists give up what is missing, and every control stays in sight.
void frmDonnees::HauteurFixer(bool enHaut) {
    QWidget* w = widget();
    QMdiSubWindow* sub = subWindow();
    int hauteur = twips(ModeSQL ? kHauteur + kHauteurSQL : kHauteur);
    if (!sub || !sub->mdiArea() || sub->isMinimized() || sub->isMaximized()) {
        w->setFixedSize(twips(kLargeur), hauteur);
        return;
    }
    const QMargins cadre = sub->contentsMargins();
    const int bords = cadre.top() + cadre.bottom();
    const int place = sub->mdiArea()->viewport()->height();
    const int y = std::max(0, std::min(enHaut ? 0 : sub->y(), place - hauteur - bords));
    const int manque = hauteur + bords - place;
    if (manque > 0) {
        const int gain = FenetrePrincipaleAgrandir(sub->mdiArea()->window(), manque);
        if (gain < manque) hauteur = std::max(hauteur - (manque - gain), w->minimumSizeHint().height());
    }
    w->setFixedSize(twips(kLargeur), hauteur);
    // A fixed border: the frame holds the client area exactly and cannot be resized.
    sub->setFixedSize(w->width() + cadre.left() + cadre.right(), hauteur + bords);
    sub->move(enHaut ? 0 : sub->x(), y);
}

void frmDonnees::Form_KeyDown(QKeyEvent* event, bool& handled) {
    SansErreur([&] {
        if (event->key() == Qt::Key_Escape) {
            handled = true;
            Unload();
        } else if (event->key() == Qt::Key_F12) {
            handled = true;
            cmdAfficher_Click();
        }
    });
}

bool frmDonnees::eventFilter(QObject* watched, QEvent* event) {
    if (cboRequetes && watched == cboRequetes->lineEdit() && event->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(event)->key();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) return true;
    }
    for (ListeChamps* l : lstChamps) {
        if (!l) break;
        const auto type = event->type();
        // The Delete key, whatever the shift keys, sends the chosen selected fields back.
        if (watched == l && type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            Transferer(3);
            return true;
        }
        // The right button adds a comma to the SQL text when released; it changes no selection.
        if (watched == l->viewport() &&
            (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            if (type == QEvent::MouseButtonRelease) Virgule();
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void frmDonnees::cmdSQL_Click() {
    ModeSQL = !ModeSQL;
    cmdSQL->setText(ModeSQL ? QStringLiteral("Fermer SQL") : QStringLiteral("Requête SQL"));
    cmdAfficher->setVisible(!ModeSQL);
    cmdExecuter->setVisible(ModeSQL);
    cmdEffacer->setVisible(ModeSQL);
    fraSQL->setVisible(ModeSQL);
    for (QRadioButton* o : {optSelection, optSuppression, optModification, optDoublons}) o->setVisible(ModeSQL);
    HauteurFixer();
}

// --- The SQL text --------------------------------------------------------------------------------

void frmDonnees::TexteRemplacer(const QString& texte, int curseur) {
    // Replaced through a cursor, so that the user can undo it.
    QTextCursor c(txtSQL->document());
    c.select(QTextCursor::Document);
    c.insertText(texte);
    const int fin = int(txtSQL->toPlainText().size());
    c.setPosition(std::clamp(curseur, 0, fin));
    txtSQL->setTextCursor(c);
}

// The text becomes the text before the caret trimmed of blanks, one blank, the name, one blank,
// then the whole text that followed the selection (the selection is replaced).
void frmDonnees::NomInserer(const QString& nom, int decalage) {
    const QTextCursor c = txtSQL->textCursor();
    const int p = c.selectionStart();
    const int l = c.selectionEnd() - p;
    const QString texte = txtSQL->toPlainText();
    const QString nouveau = Trim(texte.left(p)) + QLatin1Char(' ') + nom + QLatin1Char(' ') + texte.mid(p + l);
    TexteRemplacer(nouveau, int(Trim(nouveau).size()) + decalage);
    txtSQL->setFocus();
}

void frmDonnees::lstOrdreSQL_Click(QListWidgetItem* item) {
    SansErreur([&] {
        const QString texte = LTrim(Trim(txtSQL->toPlainText()) + QLatin1Char(' ') + item->text() + QLatin1Char(' '));
        TexteRemplacer(texte, int(texte.size()));
        txtSQL->setFocus();
    });
}

void frmDonnees::lstCompare_Click(QListWidgetItem* item) {
    SansErreur([&] {
        const QString texte = LTrim(Trim(txtSQL->toPlainText()) + item->text());
        TexteRemplacer(texte, int(texte.size()));
        txtSQL->setFocus();
    });
}

void frmDonnees::Virgule() {
    const QString texte = Trim(txtSQL->toPlainText());
    if (texte.isEmpty()) return;
    TexteRemplacer(texte + QLatin1Char(','), int(texte.size()) + 1);
}

// --- Tables and fields ---------------------------------------------------------------------------

void frmDonnees::lstTables_Click() {
    const QList<QListWidgetItem*> choix = lstTables->selectedItems();
    if (choix.isEmpty()) return;
    const QString t = choix.first()->text();
    lstChamps[0]->clear();
    lstChamps[1]->clear();
    try {
        for (const engine::Field f : gDB.TableDefs().Item(t).Fields()) lstChamps[0]->addItem(new ItemChamp(f.Name()));
    } catch (...) {
        // An attached table whose file is gone, a table deleted meanwhile: the lists stay empty.
        lstChamps[0]->clear();
        MessageErreur(ErreurCourante(), MsgIcon::Information);
    }
    lblTable->setText(t);
    if (!ModeSQL) return;
    const QString texte = Trim(txtSQL->toPlainText());
    if (texte.isEmpty() || texte == QLatin1String("SELECT")) return;
    NomInserer(t, 2);
}

void frmDonnees::lstChamps_Click(int Index, QListWidgetItem* item) {
    if (!item || !ModeSQL) return;
    if (Trim(txtSQL->toPlainText()).isEmpty()) return;
    // The field clicked, in whichever list.
    NomInserer(item->text(), 1);
}

void frmDonnees::lstChamps_DblClick(int Index) {
    Transferer(Index == 0 ? 0 : 3);
}

void frmDonnees::Transferer(int Index) {
    if (Index < 0 || Index > 3) return;
    QListWidget* source = lstChamps[Index < 2 ? 0 : 1];
    QListWidget* cible = lstChamps[Index < 2 ? 1 : 0];
    const auto ajouter = [&](const QString& nom) {
        if (Index < 2) cible->addItem(nom);
        else cible->addItem(new ItemChamp(nom));
    };
    if (Index == 1 || Index == 2) {
        for (const QString& nom : Textes(source)) ajouter(nom);
        source->clear();
        return;
    }
    // The chosen items, from the last to the first.
    for (int i = source->count() - 1; i >= 0; --i) {
        if (!source->item(i)->isSelected()) continue;
        ajouter(source->item(i)->text());
        delete source->takeItem(i);
    }
}

void frmDonnees::OptionChoisie(QRadioButton* option) {
    lstOrdreSQL->clear();
    if (option == optSelection)
        lstOrdreSQL->addItems({QStringLiteral("SELECT"), QStringLiteral("*"), QStringLiteral("FROM"), QStringLiteral("WHERE"),
                               QStringLiteral("AND"), QStringLiteral("OR")});
    else if (option == optSuppression)
        lstOrdreSQL->addItems({QStringLiteral("DELETE FROM"), QStringLiteral("WHERE"), QStringLiteral("AND"), QStringLiteral("OR")});
    else if (option == optModification)
        lstOrdreSQL->addItems(
            {QStringLiteral("UPDATE"), QStringLiteral("SET"), QStringLiteral("WHERE"), QStringLiteral("AND"), QStringLiteral("OR")});
    else if (option == optDoublons) {
        TexteRemplacer(QString(), 0);
        MsgBox(QStringLiteral("La requête se fera sur les champs sélectionnés dans la liste en haut à droite !"));
    }
}

// --- Afficher and Exécuter -----------------------------------------------------------------------

void frmDonnees::cmdAfficher_Click() {
    if (lstChamps[1]->count() == 0) {
        MessageAfficher(QStringLiteral("Vous devez sélectionner au moins un champ"));
        return;
    }
    // The table whose fields are listed, as the window shows it.
    const QString sql = RequeteAffichage(lblTable->text(), Textes(lstChamps[1]));
    const QString titre = QStringLiteral("TABLE : ") + lblTable->text();

    // A new record grid window on every click; it stays open when the builder closes.
    frmDonneesAfficher* grille = nullptr;
    if (Etape(EtapeDonnees::Creation, nullptr, [&] { grille = Create<frmDonneesAfficher>(); }) == Suite::Abandon || !grille) return;
    QPointer<frmDonneesAfficher> g(grille);
    if (!GrilleAfficher(*grille, sql, true) || !g) return;
    Etape(EtapeDonnees::Titre, g, [&] { g->setCaption(titre); });
}

void frmDonnees::cmdExecuter_Click() {
    // The text as one line: the line breaks become blanks, then the blanks at both ends go.
    QString texte = txtSQL->toPlainText();
    texte.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    texte.replace(QLatin1Char('\n'), QLatin1Char(' '));
    texte = Trim(texte);

    frmDonneesAfficher& grille = Default<frmDonneesAfficher>();
    if (optDoublons->isChecked()) {
        if (lstChamps[1]->count() == 0) {
            MsgBox(QStringLiteral("Vous n'avez sélectionné aucun champ de recherche !"));
            return;
        }
        GrilleAfficher(grille, RequeteDoublons(lblTable->text(), Textes(lstChamps[1])), true);
        return;
    }
    const QString debut = texte.left(6).toUpper();
    if (debut == QLatin1String("SELECT")) {
        GrilleAfficher(grille, texte, false);
        return;
    }
    if (debut == QLatin1String("UPDATE") || debut == QLatin1String("DELETE") || debut == QLatin1String("INSERT")) {
        // The engine runs the statement whole or not at all: after a refusal nothing is reported
        // as done, whichever button the user chose.
        if (Etape(EtapeDonnees::Execution, nullptr, [&] { gDB.Execute(texte); }) != Suite::Faite) return;
        qint64 nombre = 0;
        if (Etape(EtapeDonnees::Nombre, nullptr, [&] { nombre = gDB.RecordsAffected(); }) != Suite::Faite) return;
        Etape(EtapeDonnees::Statut, nullptr, [&] {
            MessageAfficher(QStringLiteral("Exécution OK !\t") + QString::number(nombre) + QStringLiteral(" enregistrements concernés."));
        });
        return;
    }
    MessageAfficher(QStringLiteral("Erreur dans votre requête !"));
}

// --- Saved queries -------------------------------------------------------------------------------

void frmDonnees::cboRequetes_Click() {
    const int i = cboRequetes->currentIndex();
    if (i < 0) return;
    try {
        TexteRemplacer(RequeteSQL(cboRequetes->itemText(i)), 0);
    } catch (...) {
        // A query that another user of the database deleted meanwhile.
        MessageErreur(ErreurCourante());
    }
}

void frmDonnees::cmdValiderRequete_Click() {
    const QString texte = txtSQL->toPlainText();
    if (Trim(texte).isEmpty()) return;
    const QString titre = cboRequetes->currentText();
    if (Trim(titre).isEmpty()) {
        MessageAfficher(QStringLiteral("Donnez un titre à votre requête !"));
        cboRequetes->setFocus();
        return;
    }
    if (!RequeteCreer(titre, texte)) return;
    cboRequetes->addItem(titre);
    cboRequetes->setCurrentIndex(cboRequetes->count() - 1);
    cboRequetes_Click();
}

void frmDonnees::cmdSupprimerRequete_Click() {
    const int i = cboRequetes->currentIndex();
    if (i < 0) return;
    // Only the entry chosen in the list, and only while the combo's text still names it.
    const QString nom = cboRequetes->itemText(i);
    if (cboRequetes->currentText() != nom) return;
    try {
        RequeteSupprimer(nom);
    } catch (...) {
        MessageErreur(ErreurCourante());
        return;
    }
    {
        const QSignalBlocker silence(cboRequetes);
        cboRequetes->removeItem(i);
        cboRequetes->setCurrentIndex(-1);
    }
    cboRequetes->clearEditText();
    TexteRemplacer(QString(), 0);
}

}  // namespace orv
