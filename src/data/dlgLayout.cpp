#include "data/dlgLayout.h"

#include "data/basTDBGrid.h"
#include "platform/GridError.h"
#include "platform/TDBGrid.h"
#include "session/Fenetre.h"
#include "session/basOrvaneDB.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

// The grid the buttons act on; an error (passed over by the buttons) when there is none.
TDBGrid& GrilleContexte() {
    if (!gGrille) throw GridError(kErrIndice, texteErrIndice());
    return *gGrille;
}

}  // namespace

// ---- ComboSimple ---------------------------------------------------------------------------------

ComboSimple::ComboSimple(QWidget* parent) : QWidget(parent) {
    auto* colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("edition"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("liste"));
    colonne->addWidget(edit_);
    colonne->addWidget(list_, 1);
    connect(edit_, &QLineEdit::textEdited, this, [this] { setListIndex(-1); });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        list_->setCurrentItem(item);
        edit_->setText(item->text());
    });
}

QString ComboSimple::Text() const { return edit_->text(); }
void ComboSimple::setText(const QString& text) { edit_->setText(text); }

int ComboSimple::ListIndex() const {
    QListWidgetItem* item = list_->currentItem();
    return item && item->isSelected() ? list_->row(item) : -1;
}

void ComboSimple::setListIndex(int index) {
    if (index < 0 || index >= list_->count()) {
        list_->clearSelection();
        list_->setCurrentRow(-1);
        return;
    }
    list_->setCurrentRow(index);
    edit_->setText(list_->item(index)->text());
}

int ComboSimple::ListCount() const { return list_->count(); }
QString ComboSimple::List(int index) const { return index >= 0 && index < list_->count() ? list_->item(index)->text() : QString(); }
void ComboSimple::AddItem(const QString& item) { list_->addItem(item); }

void ComboSimple::RemoveItem(int index) {
    if (index < 0 || index >= list_->count()) throw GridError(kErrIndice, texteErrIndice(), QStringLiteral("ComboBox"));
    delete list_->takeItem(index);
    list_->clearSelection();
    list_->setCurrentRow(-1);
}

void ComboSimple::Clear() { list_->clear(); }

// ---- dlgLayout -----------------------------------------------------------------------------------

dlgLayout::dlgLayout() : Form(QStringLiteral("dlgLayout"), Kind::Dialog) { setCaption(QStringLiteral("Présentations de grilles")); }

void dlgLayout::CreateControls(QWidget* w) {
    w->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    w->setFixedSize(twips(4800), twips(4335));
    auto* colonne = new QVBoxLayout(w);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);
    auto* haut = new QVBoxLayout();
    haut->setContentsMargins(twips(120), twips(120), twips(120), twips(120));
    colonne->addLayout(haut, 1);

    cboLayout = new ComboSimple(w);
    cboLayout->setObjectName(QStringLiteral("cboLayout"));
    const QString aide = QStringLiteral("Utilisez 'std' pour la mise en page par défaut ");
    cboLayout->setToolTip(aide);
    cboLayout->edition()->setToolTip(aide);
    cboLayout->liste()->setToolTip(aide);
    haut->addWidget(cboLayout);

    pcbPanel = BarreBoutons(w);
    auto* barre = static_cast<QHBoxLayout*>(pcbPanel->layout());
    const char* captions[] = {"&Ajouter", "&Supprimer", "&Valider"};
    for (int i = 0; i < 3; ++i) {
        cmd[i] = BoutonAction(pcbPanel, QStringLiteral("cmd"), i, QString::fromUtf8(captions[i]));
        barre->addWidget(cmd[i]);
        QObject::connect(cmd[i], &QPushButton::clicked, w, [this, i] { cmd_Click(i); });
    }
    barre->addStretch();
    CmdQuitter = BoutonQuitter(pcbPanel);
    barre->addWidget(CmdQuitter);
    QObject::connect(CmdQuitter, &QToolButton::clicked, w, [this] { CmdQuitter_Click(); });
    colonne->addWidget(pcbPanel);
}

void dlgLayout::ReleaseControls() {
    cboLayout = nullptr;
    pcbPanel = nullptr;
    cmd = {};
    CmdQuitter = nullptr;
}

void dlgLayout::Form_Load() {
    CouleursAppliquer(widget());
    CmdQuitter->setIcon(gImages().Picture(QStringLiteral("Quitter")));
    IconeFenetrePrincipale(widget());
    cboLayout->Clear();
    sPrefixe.clear();
    iLongPrefixe = 0;
    if (!tdbGrid) {
        MsgBox(QStringLiteral("Référence de tableau non trouvée"), MsgButtons::OK, MsgIcon::Information);
        return;
    }
    sPrefixe = tdbGrid->Tag();
    iLongPrefixe = int(sPrefixe.size());
    // The names of this grid's layouts, without their prefix, in the store's order.
    const GridLayoutsView presentations = tdbGrid->Layouts();
    for (int i = 0; i < presentations.Count(); ++i) {
        const QString nom = presentations.Item(i);
        if (nom.left(iLongPrefixe) == sPrefixe) cboLayout->AddItem(nom.mid(iLongPrefixe));
    }
}

void dlgLayout::cmd_Click(int Index) {
    const QString nom = cboLayout->Text();
    if (nom.trimmed().isEmpty()) {
        MsgBox(QStringLiteral("Vous devez renseigner le nom de la mise en forme"), MsgButtons::OK, MsgIcon::Information);
        return;
    }
    // The name as typed, blanks included, after the grid's prefix.
    const QString NomPresentation = sPrefixe + nom;
    // Each step that fails is passed over and the next one runs.
    switch (Index) {
        case 0:
            SansErreur([&] { GrilleContexte().Layouts().Add(NomPresentation); });
            SansErreur([&] { cboLayout->AddItem(nom); });
            break;
        case 1:
            SansErreur([&] { GrilleContexte().Layouts().Remove(NomPresentation); });
            SansErreur([&] { cboLayout->RemoveItem(cboLayout->ListIndex()); });
            break;
        case 2:
            SansErreur([&] { GrilleContexte().setLayoutName(NomPresentation); });
            SansErreur([&] { GrilleContexte().LoadLayout(); });
            Unload();
            break;
        default: break;
    }
}

void dlgLayout::CmdQuitter_Click() { Unload(); }

}  // namespace orv
