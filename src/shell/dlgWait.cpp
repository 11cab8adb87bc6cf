#include "shell/dlgWait.h"

#include "session/basOrvaneDB.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orv {

dlgWait::dlgWait() : Form(QStringLiteral("dlgWait"), Kind::Dialog) { setCaption(QStringLiteral("Traitement en cours")); }

void dlgWait::CreateControls(QWidget* window) {
    // The window's own tags are never applied: the box keeps the platform's colours.
    setTag(window, QStringLiteral("KB"));
    window->setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(12);
    Label1 = new QLabel(QStringLiteral("Réparation en cours. Veuillez patienter ..."), window);
    Label1->setObjectName(QStringLiteral("Label1"));
    setTag(Label1, QStringLiteral("kF"));
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);
    lblNombase = new QLabel(window);
    lblNombase->setObjectName(QStringLiteral("lblNombase"));
    setTag(lblNombase, QStringLiteral("kF"));
    lblNombase->setTextFormat(Qt::PlainText);
    lblNombase->setWordWrap(true);
    lblNombase->setMinimumWidth(360);
    layout->addWidget(Label1);
    layout->addWidget(lblNombase);
}

void dlgWait::ReleaseControls() {
    Label1 = nullptr;
    lblNombase = nullptr;
}

}  // namespace orv
