#pragma once
// The window kit shared by every window: sizes in twips, placement in the main window's client
// area, labels, the button bar and its buttons, the hourglass. The error traps of their actions
// are in basOrvaneDB.h.

#include "session/Form.h"
#include "session/basOrvaneDB.h"

#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace orv {

// Twips as pixels at 96 dots per inch (15 twips a pixel).
inline int twips(int t) { return (t + 7) / 15; }

// Height of the main window's client area (where the child windows open), in pixels.
int HauteurClientMDI();

// Gives a child window a fixed border without minimise and maximise buttons, the given width (or
// more when its controls need more), the client area's height, and puts it in the top left corner.
void FenetreFixer(Form& form, int largeurTwips);
// Puts the window back in the top left corner with its width (as FenetreFixer gives it); its height
// stays. Nothing while it is minimised.
void FenetreReplacer(Form& form, int largeurTwips);

// A label: objectName `nom`, its text as given.
QLabel* Etiquette(QWidget* parent, const QString& nom, const QString& texte);

// The button bar docked at the bottom of a window (theme back colour, tag "KB").
QWidget* BarreBoutons(QWidget* parent);
// A button of a control array: objectName name_index.
QPushButton* BoutonAction(QWidget* parent, const QString& nom, int index, const QString& caption);
// The picture button that closes a window (picture "Quitter").
QToolButton* BoutonQuitter(QWidget* parent);

// Calls `perte` each time the control loses the focus.
void SurPerteFocus(QWidget* control, std::function<void()> perte);
// Calls `clic` each time a mouse button is pressed on the control.
void SurClic(QWidget* control, std::function<void()> clic);
// Calls `affichage` each time the window is shown, before it is first painted.
void SurAffichage(QWidget* fenetre, std::function<void()> affichage);

// Gives a dialog the icon of the main window (the window that owns it).
void IconeFenetrePrincipale(QWidget* dialogue);
// Places a dialog over the main window, centred across and 550 twips lower than centred down,
// and gives it the main window's icon. Nothing without a main window.
void PlacerSurFenetrePrincipale(QWidget* dialogue);

// The hourglass pointer for the life of the object.
class Sablier {
public:
    Sablier();
    ~Sablier();
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};

}  // namespace orv
