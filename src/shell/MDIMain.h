#pragma once
// The main window "Utilitaire de bases de données": the button bar with the recent-bases combo
// and the action buttons, the menus (only "&?" shows; the record grid's popup menu lives here),
// the status bar, and the area in which the working windows open as child windows.

#include "session/Form.h"

#include <array>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMainWindow;
class QMdiArea;
class QMenu;
class QPushButton;
class QStatusBar;

namespace orv {

class MDIMain : public Form {
    Q_OBJECT
public:
    MDIMain();

    // Lets the user pick a database file in the open dialog and makes it the selected database.
    void SelectionBase();
    // Adds gBase to the recent list and, when the list changed or bForcer is true, refills the
    // combo, selects its first entry and updates the buttons.
    void ChargerMRU(bool bForcer);
    // Unloads every loaded window but the main window (each running its unload handling), then
    // closes the database. Returns false when a window refused to go: the database then stays
    // open for it, and the action that asked stops there.
    bool FormulairesFermer();

    // The record grid's popup menu: the grid window shows mnuTDBG on a right click; the item
    // clicked is handed, by its index (0 to 12), to this hook.
    std::function<void(int Index)> GrilleMenuExecuter;
    void mnuTDBGItem_Click(int Index);

    // The text shown in the status bar.
    QString TexteStatut() const;

    // Controls, between Load and Unload.
    QMainWindow* fenetre = nullptr;
    QWidget* pcbPanel = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cboMRU = nullptr;
    QPushButton* cmdSelectionBase = nullptr;
    QPushButton* cmdReparer = nullptr;
    QPushButton* cmdDonnees = nullptr;
    QPushButton* cmdStructure = nullptr;
    QPushButton* cmdZip = nullptr;
    QPushButton* cmdSOS = nullptr;
    std::array<QPushButton*, 2> cmdTest{};
    QStatusBar* StatusBar1 = nullptr;
    QLabel* lblStatut = nullptr;
    QMdiArea* MdiArea = nullptr;

    QMenu* mnuFichier = nullptr;
    QAction* mnuFichierOuvrir = nullptr;
    QAction* mnuFichierFermer = nullptr;
    QAction* mnuFichierReparer = nullptr;
    QAction* mnuFichierQuitter = nullptr;
    QAction* mnuFichierMRU0 = nullptr;
    QMenu* mnuAPropos = nullptr;
    QAction* mnuAProposAPropos = nullptr;
    QMenu* mnuTDBG = nullptr;
    std::array<QAction*, 13> mnuTDBGItem{};

protected:
    QWidget* CreateWindow() override;
    void CreateControls(QWidget* window) override;
    void ReleaseControls() override;
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void cboMRU_Click();
    void cmdSelectionBase_Click();
    void cmdReparer_Click();
    void cmdDonnees_Click();
    void cmdStructure_Click();
    void cmdZip_Click();
    void cmdSOS_Click();
    void cmdTest_Click(int Index);
    void mnuAProposAPropos_Click();
    void mnuFichierQuitter_Click();

    bool fOuvrirBase(bool bExclusif);
    // The windows and the database closed, the database opened, then the action's window shown;
    // a failure is reported under the handler's name.
    void OuvrirPuisAfficher(const QString& procedure, bool bExclusif, void (MDIMain::*afficher)());
    void Reparer();
    void BoutonsBase(bool actifs);

    // The windows that the buttons and the menu show.
    void AfficherStructure();
    void AfficherDonnees();
    void AfficherZip();
    void AfficherStructureCorriger();
    void LancerBaseGenerer();
    void AfficherAPropos();

    // True while the user's own choice in the combo is being handled.
    bool choixCombo_ = false;
};

}  // namespace orv
