#pragma once
// The support archive window "Compression de fichier": packs the selected database into the
// support archive of the program folder, lists the archive's entries, erases the archive and
// opens its folder.

#include "session/Form.h"

class QLabel;
class QProgressBar;
class QToolButton;
class QTreeWidget;

namespace orv {

class ZipComposant;

class frmZip : public Form {
public:
    frmZip();

    // Controls (between load and unload).
    ZipComposant* bszSOS = nullptr;
    QWidget* pcbPanel = nullptr;
    QToolButton* CmdQuitter = nullptr;
    QToolButton* cmdValider = nullptr;
    QToolButton* cmdEffacer = nullptr;
    QToolButton* cmdExplorer = nullptr;
    QLabel* lblNombase = nullptr;
    QTreeWidget* lvwZipFiles = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lblPourCent = nullptr;
    QLabel* lblFin = nullptr;

    void CmdQuitter_Click();
    void cmdValider_Click();
    void cmdEffacer_Click();
    void cmdExplorer_Click();
    void bszSOS_Progression();

protected:
    void CreateControls(QWidget* window) override;
    void ReleaseControls() override;
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
};

}  // namespace orv
