#pragma once
// The folder chooser "Choisir un dossier": a drive list (the mounted volumes), the folder tree of
// the chosen drive and a path box in which the user may also type. The caller sets `chemin` (the
// folder to start from, "" for the program folder), shows the dialog modally and reads `chemin`
// once the dialog has hidden itself: the validate button hands back the text of the path box, the
// close button the starting folder. F12 validates, Esc unloads. No window of the program offers it
// yet.

#include "session/Form.h"

#include <QString>

class QComboBox;
class QFileSystemModel;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeView;

namespace orv {

class dlgFolder : public Form {
    Q_OBJECT
public:
    dlgFolder();
    ~dlgFolder() override;

    // On entry the folder to start from; after the validate button the text of the path box.
    QString chemin;

    // The folder the tree shows as current ("" while the dialog is not loaded).
    QString Dir1Path() const { return dir1Path_; }
    // Makes a folder the tree's current one (the nearest existing folder above it when it does not
    // exist) and runs Dir1_Change.
    void setDir1Path(const QString& path);

    // Controls, between Load and Unload.
    QLabel* lblMessage = nullptr;
    QComboBox* Drive1 = nullptr;
    QTreeView* Dir1 = nullptr;
    QLineEdit* txtChemin = nullptr;
    QWidget* pcbPanel = nullptr;
    QToolButton* cmdValider = nullptr;
    QToolButton* CmdQuitter = nullptr;

    void Drive1_Change();
    void Dir1_Change();
    void cmdValider_Click();
    void CmdQuitter_Click();

protected:
    void CreateControls(QWidget* window) override;
    void ReleaseControls() override;
    void Form_Load() override;
    void Form_KeyDown(QKeyEvent* event, bool& handled) override;

private:
    QFileSystemModel* dossiers_ = nullptr;
    QString dir1Path_;
};

// The mounted volumes that hold folders, by their root path, in order; and the one a path lies
// on (the longest root that contains it).
QStringList Lecteurs();
QString LecteurDe(const QString& path, const QStringList& lecteurs);

}  // namespace orv
