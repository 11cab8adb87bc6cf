#include "session/Fenetre.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace orv {

namespace {

QWidget* Cadre(Form& form) { return form.subWindow() ? static_cast<QWidget*>(form.subWindow()) : form.widget(); }

// Calls its action each time the watched widget receives an event of one type.
class SurEvenement : public QObject {
public:
    SurEvenement(QWidget* control, QEvent::Type type, std::function<void()> action)
        : QObject(control), type_(type), action_(std::move(action)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) action_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> action_;
};

}  // namespace

int HauteurClientMDI() {
    if (QMdiArea* zone = Form::mdiArea()) return zone->viewport()->height();
    return twips(9000);
}

// The frame's width: the given one, or more when the window's controls need more to be shown.
int LargeurCadre(Form& form, int largeurTwips) {
    QWidget* w = form.widget();
    int besoin = w->minimumSizeHint().width();
    if (auto* sub = form.subWindow()) besoin += sub->contentsMargins().left() + sub->contentsMargins().right();
    return std::max(twips(largeurTwips), besoin);
}

void FenetreFixer(Form& form, int largeurTwips) {
    QWidget* cadre = Cadre(form);
    if (auto* sub = form.subWindow())
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint);
    cadre->setFixedSize(LargeurCadre(form, largeurTwips), HauteurClientMDI());
    cadre->move(0, 0);
}

void FenetreReplacer(Form& form, int largeurTwips) {
    QWidget* cadre = Cadre(form);
    if (cadre->isMinimized()) return;
    cadre->setFixedWidth(LargeurCadre(form, largeurTwips));
    cadre->move(0, 0);
}

QLabel* Etiquette(QWidget* parent, const QString& nom, const QString& texte) {
    auto* l = new QLabel(texte, parent);
    l->setObjectName(nom);
    return l;
}

QWidget* BarreBoutons(QWidget* parent) {
    auto* barre = new QWidget(parent);
    barre->setObjectName(QStringLiteral("pcbPanel"));
    setTag(barre, QStringLiteral("KB"));
    BackColorSet(barre, 0x8000);
    barre->setFixedHeight(twips(855));
    auto* ligne = new QHBoxLayout(barre);
    ligne->setContentsMargins(twips(120), 0, twips(120), 0);
    ligne->setSpacing(twips(60));
    return barre;
}

QPushButton* BoutonAction(QWidget* parent, const QString& nom, int index, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(nom + QLatin1Char('_') + QString::number(index));
    b->setAutoDefault(false);
    b->setMinimumHeight(twips(375));
    return b;
}

QToolButton* BoutonQuitter(QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("CmdQuitter"));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(36, 36);
    b->setToolTip(QStringLiteral("Quitter"));
    return b;
}

void SurPerteFocus(QWidget* control, std::function<void()> perte) {
    control->installEventFilter(new SurEvenement(control, QEvent::FocusOut, std::move(perte)));
}

void SurClic(QWidget* control, std::function<void()> clic) {
    control->installEventFilter(new SurEvenement(control, QEvent::MouseButtonPress, std::move(clic)));
}

void SurAffichage(QWidget* fenetre, std::function<void()> affichage) {
    fenetre->installEventFilter(new SurEvenement(fenetre, QEvent::Show, std::move(affichage)));
}

namespace {
QWidget* FenetrePrincipale(QWidget* dialogue) { return dialogue->parentWidget() ? dialogue->parentWidget()->window() : nullptr; }
}  // namespace

void IconeFenetrePrincipale(QWidget* dialogue) {
    if (QWidget* principale = FenetrePrincipale(dialogue)) dialogue->setWindowIcon(principale->windowIcon());
}

void PlacerSurFenetrePrincipale(QWidget* dialogue) {
    QWidget* principale = FenetrePrincipale(dialogue);
    if (!principale) return;
    const QRect p = principale->frameGeometry();
    const QSize d = dialogue->frameGeometry().size();
    dialogue->move(p.left() + (p.width() - d.width()) / 2, p.top() + twips(550) + (p.height() - d.height()) / 2);
    IconeFenetrePrincipale(dialogue);
}

Sablier::Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
Sablier::~Sablier() { QApplication::restoreOverrideCursor(); }

}  // namespace orv
