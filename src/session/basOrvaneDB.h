#pragma once
// Shared window routines: theme colours, the status-bar message, the error boxes, the record
// grid's popup menu, the shared button pictures.

#include "platform/Prompts.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPoint;
class QWidget;

namespace orv {

// The two theme colours, colour values with red in the low byte, then green, then blue.
extern std::array<std::uint32_t, 2> Couleurs;

// A colour value written blue-green-red (0x869C1B is red 27, green 156, blue 134) as a QColor.
QColor CouleurVB(std::uint32_t bgr);

// Background and text colours of a control, as colour values.
void BackColorSet(QWidget* control, std::uint32_t bgr);
void ForeColorSet(QWidget* control, std::uint32_t bgr);

// The Tag text of a control (a property of the widget).
QString Tag(const QWidget* control);
void setTag(QWidget* control, const QString& tag);

// Gives every control of a window whose Tag begins with "K" or "k" its back colour ("B" second)
// or fore colour ("F" second) from Couleurs (index 0 for "K", 1 for "k").
void CouleursAppliquer(QWidget* form);

// Writes a text into the main window's status bar.
void MessageAfficher(const QString& msg);
// The last text given to MessageAfficher.
QString MessageDernier();
// The main window registers where the status text goes.
void setMessageSink(std::function<void(const QString&)> sink);

// The record grid's popup menu belongs to the main window, which registers how to show it while
// it has one (nullptr removes it). A record grid window shows it at a point of the screen;
// nothing shows while none is registered.
void setMenuGrille(std::function<void(const QPoint& global)> afficher);
void MenuGrilleAfficher(const QPoint& global);

// The error being handled: number and description of the exception caught last (an engine or
// file error keeps its own; anything else becomes an error of the program's own).
struct ErreurInfo {
    int Number = 0;
    QString Description;
};
// Call only inside a catch block.
ErreurInfo ErreurCourante();

// Raises a file error of the program: its number and text, then the path and the cause between
// brackets ("Permission refusée (/chemin/f.csv : accès refusé)"); without a path, the cause alone;
// without either, the text alone.
[[noreturn]] void ErreurFichier(int numero, const QString& texte, const QString& path, const QString& detail = {});
// The cause of a failed call of the system, from its error number (errno), in French: "accès
// refusé", "plus de place sur le disque"...; empty for a number it does not know, so that no
// text of the system's own language reaches a message.
QString CauseSysteme(int erreurSysteme);

// The message-box shapes with which the program reports failures.
// "Erreur " & number & line break & description; the icon, buttons and title vary by caller.
QString TexteErreur(int numero, const QString& description);
MsgResult MessageErreur(int numero, const QString& description, MsgIcon icon = MsgIcon::None,
                        MsgButtons buttons = MsgButtons::OK, const QString& titre = kTitreProgramme);
MsgResult MessageErreur(const ErreurInfo& erreur, MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::OK,
                        const QString& titre = kTitreProgramme);
// The main window's error report: "Feuille MDIMain - Procédure " & procedure & " - Ligne " & line &
// line break & "Erreur : " & number & line break & description.
void RapportErreurFeuille(const QString& procedure, int ligne, const ErreurInfo& erreur);

// Runs an action of a window: an error is shown in the error box "Erreur " & number & CR LF &
// description (OK, the program's title, the given icon) and the window goes on. True when no
// error came.
template <class F>
bool ActionProtegee(F&& action, MsgIcon icon = MsgIcon::None) {
    try {
        action();
        return true;
    } catch (...) {
        MessageErreur(ErreurCourante(), icon);
        return false;
    }
}

// Runs a step whose failure is passed over without a word.
template <class F>
void SansErreur(F&& step) {
    try {
        step();
    } catch (...) {
    }
}

// The shared list of 24x24 button pictures, looked up by key without regard to case.
class ImageList {
public:
    ImageList();
    int Count() const { return int(entries_.size()); }
    QString Key(int position) const;       // 1-based
    QIcon Picture(int position) const;     // 1-based
    QIcon Picture(const QString& key) const;  // without regard to case; null icon when absent
    bool Contains(const QString& key) const;

private:
    struct Entry {
        QString key;
        QIcon icon;
    };
    std::vector<Entry> entries_;
};

// The image list held by the program (kept alive for the whole run).
ImageList& gImages();

}  // namespace orv
