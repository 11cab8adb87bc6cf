#include "shell/dlgAbout.h"

#include "session/Fenetre.h"
#include "session/basOrvaneDB.h"
#include "shell/basSystem.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#ifndef ORV_VERSION
#error "ORV_VERSION, the project's version, is defined by the build"
#endif

namespace orv {

namespace {

QToolButton* boutonImage(QWidget* parent, const QString& nom, const QString& caption, const QString& image) {
    auto* b = new QToolButton(parent);
    b->setObjectName(nom);
    b->setText(caption);
    b->setIcon(gImages().Picture(image));
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setMinimumHeight(twips(615));
    return b;
}

}  // namespace

QString LigneVersion(const QString& version) {
    const QStringList parties = version.split(QLatin1Char('.'));
    QStringList nombres;
    for (int i = 0; i < 3; ++i) nombres << QString::number(i < parties.size() ? parties[i].trimmed().toUInt() : 0u);
    return QStringLiteral("Version ") + nombres.join(QLatin1Char('.'));
}

QString VersionProgramme() { return QStringLiteral(ORV_VERSION); }

dlgAbout::dlgAbout() : Form(QStringLiteral("dlgAbout"), Kind::Dialog) {}

void dlgAbout::CreateControls(QWidget* window) {
    auto* colonne = new QVBoxLayout(window);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);

    auto* haut = new QGridLayout();
    haut->setContentsMargins(twips(240), twips(240), twips(240), twips(240));
    haut->setHorizontalSpacing(twips(240));
    haut->setVerticalSpacing(twips(60));

    // The program's icon, and a larger picture of it under the texts' left side.
    picIcon = new QLabel(window);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(gImages().Picture(QStringLiteral("Afficher")).pixmap(32, 32));
    picIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    Image1 = new QLabel(window);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(gImages().Picture(QStringLiteral("Afficher")).pixmap(64, 64));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    lblTitle = Etiquette(window, QStringLiteral("lblTitle"), QString());
    setTag(lblTitle, QStringLiteral("KF"));
    QFont titre = lblTitle->font();
    titre.setPointSizeF(titre.pointSizeF() * 1.6);
    titre.setBold(true);
    lblTitle->setFont(titre);
    lblVersion = Etiquette(window, QStringLiteral("lblVersion"), QString());
    lblDescription = Etiquette(window, QStringLiteral("lblDescription"), QString());
    setTag(lblDescription, QStringLiteral("KF"));
    lblDisclaimer = Etiquette(window, QStringLiteral("lblDisclaimer"),
                              QStringLiteral("Avertissement : L'utilisation de ce logiciel peut corrompre l'intégrité des données de la "
                                             "base. Ne l'utiliser qu'avec l'assistance technique d'Orvane !"));
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setMinimumWidth(twips(5400));
    for (QLabel* l : {lblTitle, lblVersion, lblDescription, lblDisclaimer}) l->setTextFormat(Qt::PlainText);

    haut->addWidget(picIcon, 0, 0);
    haut->addWidget(lblTitle, 0, 1);
    haut->addWidget(Image1, 1, 0, 3, 1);
    haut->addWidget(lblVersion, 1, 1);
    haut->addWidget(lblDescription, 2, 1);
    haut->addWidget(lblDisclaimer, 3, 1);
    colonne->addLayout(haut, 1);

    pcbPanel = BarreBoutons(window);
    cmdSysInfo = boutonImage(pcbPanel, QStringLiteral("cmdSysInfo"), QStringLiteral("&Infos système"), QStringLiteral("Afficher"));
    cmdOk = boutonImage(pcbPanel, QStringLiteral("cmdOk"), QStringLiteral("&Ok"), QStringLiteral("Valider"));
    auto* barre = static_cast<QHBoxLayout*>(pcbPanel->layout());
    barre->addStretch(1);
    barre->addWidget(cmdSysInfo);
    barre->addWidget(cmdOk);
    colonne->addWidget(pcbPanel);

    QObject::connect(cmdOk, &QToolButton::clicked, window, [this] { cmdOk_Click(); });
    QObject::connect(cmdSysInfo, &QToolButton::clicked, window, [this] { cmdSysInfo_Click(); });
}

void dlgAbout::ReleaseControls() {
    pcbPanel = nullptr;
    picIcon = Image1 = nullptr;
    lblTitle = lblVersion = lblDescription = lblDisclaimer = nullptr;
    cmdOk = cmdSysInfo = nullptr;
}

void dlgAbout::Form_Load() {
    // The title and the description in the theme colour, the button bar on it.
    CouleursAppliquer(widget());
    setCaption(QStringLiteral("À propos de ") + kTitreProgramme);
    lblVersion->setText(LigneVersion(VersionProgramme()));
    lblTitle->setText(kTitreProgramme);
    lblDescription->setText(QStringLiteral("Gestion de bases ACCESS"));
}

void dlgAbout::cmdOk_Click() { Unload(); }

void dlgAbout::cmdSysInfo_Click() {
    ActionProtegee([] { InfosSystemeAfficher(); });
}

}  // namespace orv
