#pragma once
// Pieces shared by the two structure windows: sizes in twips, placement in the main window's
// client area, the button bar and its buttons, the hourglass, and the error trap of their actions.

#include "shell/Form.h"
#include "shell/basOrvaneDB.h"

#include <QString>
#include <functional>

class QPushButton;
class QToolButton;

namespace orv {

// Twips as pixels at 96 dots per inch (15 twips a pixel).
inline int twips(int t) { return (t + 7) / 15; }

// Height of the main window's client area (where the child windows open), in pixels.
int HauteurClientMDI();

// Gives a child window a fixed border without minimise and maximise buttons, the given width,
// the client area's height, and puts it in the top left corner.
void FenetreFixer(Form& form, int largeurTwips);
// Puts the window back in the top left corner with its width; its height stays. Nothing while it
// is minimised.
void FenetreReplacer(Form& form, int largeurTwips);

// The button bar docked at the bottom of a window (theme back colour, tag "KB").
QWidget* BarreBoutons(QWidget* parent);
// A button of a control array: objectName name_index.
QPushButton* BoutonAction(QWidget* parent, const QString& nom, int index, const QString& caption);
// The picture button that closes a window (picture "Quitter").
QToolButton* BoutonQuitter(QWidget* parent);

// Calls `perte` each time the control loses the focus.
void SurPerteFocus(QWidget* control, std::function<void()> perte);

// The hourglass pointer for the life of the object.
class Sablier {
public:
    Sablier();
    ~Sablier();
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};

// Runs an action of a window: an error is shown in the error box "Erreur " & number & CR LF &
// description (OK, the program's title) and the window goes on. True when no error came.
template <class F>
bool ActionProtegee(F&& action) {
    try {
        action();
        return true;
    } catch (...) {
        MessageErreur(ErreurCourante());
        return false;
    }
}

}  // namespace orv
