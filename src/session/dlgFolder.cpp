#include "session/dlgFolder.h"

#include "platform/Paths.h"
#include "session/Fenetre.h"
#include "session/basOrvaneDB.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStorageInfo>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace orv {

QStringList Lecteurs() {
    QStringList out;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady()) continue;
        const QString racine = v.rootPath();
        // A file mounted on its own (as containers do for a few files) holds no folder.
        if (!QFileInfo(racine).isDir() || out.contains(racine)) continue;
        out << racine;
    }
    std::sort(out.begin(), out.end());
    return out;
}

QString LecteurDe(const QString& path, const QStringList& lecteurs) {
    const QString chemin = QDir::cleanPath(QDir(path).absolutePath());
    QString meilleur;
    for (const QString& racine : lecteurs) {
        const bool dedans = racine == QLatin1String("/") || chemin == racine || chemin.startsWith(racine + QLatin1Char('/'));
        if (dedans && racine.size() > meilleur.size()) meilleur = racine;
    }
    return meilleur;
}

dlgFolder::dlgFolder() : Form(QStringLiteral("dlgFolder"), Kind::Dialog) {
    setCaption(QStringLiteral("Choisir un dossier"));
    keyPreview = true;
}

dlgFolder::~dlgFolder() = default;

void dlgFolder::CreateControls(QWidget* w) {
    w->resize(twips(4800), twips(5400));
    auto* colonne = new QVBoxLayout(w);
    colonne->setContentsMargins(0, twips(120), 0, 0);
    auto* corps = new QVBoxLayout();
    corps->setContentsMargins(twips(120), 0, twips(120), twips(120));
    corps->setSpacing(twips(60));
    lblMessage = Etiquette(w, QStringLiteral("lblMessage"), QStringLiteral("Veuillez sélectionner un dossier :"));
    corps->addWidget(lblMessage);

    Drive1 = new QComboBox(w);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    for (const QString& racine : Lecteurs()) Drive1->addItem(QDir::toNativeSeparators(racine), racine);
    corps->addWidget(Drive1);

    dossiers_ = new QFileSystemModel(w);
    dossiers_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    Dir1 = new QTreeView(w);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setModel(dossiers_);
    for (int c = 1; c < dossiers_->columnCount(); ++c) Dir1->hideColumn(c);
    Dir1->header()->hide();
    corps->addWidget(Dir1, 1);

    txtChemin = new QLineEdit(w);
    txtChemin->setObjectName(QStringLiteral("txtChemin"));
    corps->addWidget(txtChemin);
    colonne->addLayout(corps, 1);

    pcbPanel = BarreBoutons(w);
    auto* barre = static_cast<QHBoxLayout*>(pcbPanel->layout());
    cmdValider = new QToolButton(pcbPanel);
    cmdValider->setObjectName(QStringLiteral("cmdValider"));
    cmdValider->setIconSize(QSize(24, 24));
    cmdValider->setFixedSize(36, 36);
    cmdValider->setIcon(gImages().Picture(QStringLiteral("Valider")));
    CmdQuitter = BoutonQuitter(pcbPanel);
    CmdQuitter->setIcon(gImages().Picture(QStringLiteral("Quitter")));
    barre->addWidget(cmdValider);
    barre->addStretch(1);
    barre->addWidget(CmdQuitter);
    colonne->addWidget(pcbPanel);

    QObject::connect(Drive1, &QComboBox::currentIndexChanged, w, [this] { Drive1_Change(); });
    QObject::connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, w, [this](const QModelIndex& courant) {
        if (courant.isValid() && dossiers_) setDir1Path(dossiers_->filePath(courant));
    });
    QObject::connect(cmdValider, &QToolButton::clicked, w, [this] { cmdValider_Click(); });
    QObject::connect(CmdQuitter, &QToolButton::clicked, w, [this] { CmdQuitter_Click(); });
}

void dlgFolder::ReleaseControls() {
    lblMessage = nullptr;
    Drive1 = nullptr;
    Dir1 = nullptr;
    txtChemin = nullptr;
    pcbPanel = nullptr;
    cmdValider = nullptr;
    CmdQuitter = nullptr;
    dossiers_ = nullptr;
    dir1Path_.clear();
}

void dlgFolder::Form_Load() {
    CouleursAppliquer(widget());
    if (chemin.isEmpty()) chemin = programFolder();
    const int lecteur = Drive1->findData(LecteurDe(chemin, Lecteurs()));
    if (lecteur >= 0 && lecteur != Drive1->currentIndex()) Drive1->setCurrentIndex(lecteur);
    else Drive1_Change();
    setDir1Path(chemin);
}

void dlgFolder::Drive1_Change() {
    if (!Drive1 || !dossiers_) return;
    const QString racine = Drive1->currentData().toString();
    if (racine.isEmpty()) return;
    dossiers_->setRootPath(racine);
    Dir1->setRootIndex(dossiers_->index(racine));
    setDir1Path(racine);
}

void dlgFolder::setDir1Path(const QString& path) {
    if (!Dir1 || !dossiers_) return;
    QString dossier = QDir::cleanPath(QDir(path).absolutePath());
    while (!QFileInfo(dossier).isDir() && dossier != QLatin1String("/")) dossier = QFileInfo(dossier).absolutePath();
    if (dossier == dir1Path_) return;
    dir1Path_ = dossier;
    const QModelIndex i = dossiers_->index(dossier);
    if (i.isValid() && i != Dir1->rootIndex()) {
        Dir1->scrollTo(i);
        Dir1->setCurrentIndex(i);
    }
    Dir1_Change();
}

void dlgFolder::Dir1_Change() {
    if (txtChemin) txtChemin->setText(QDir::toNativeSeparators(dir1Path_));
}

void dlgFolder::cmdValider_Click() {
    if (txtChemin) chemin = txtChemin->text();
    Hide();
}

void dlgFolder::CmdQuitter_Click() { Hide(); }

void dlgFolder::Form_KeyDown(QKeyEvent* event, bool& handled) {
    switch (event->key()) {
        case Qt::Key_F12:
            handled = true;
            cmdValider_Click();
            break;
        case Qt::Key_Escape:
            handled = true;
            Unload();
            break;
        default:
            break;
    }
}

}  // namespace orv
