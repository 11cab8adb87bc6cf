#pragma once
// The table list "Gestion des tables": the user tables of the open database with their field and
// index counts, the open mode in a banner, and the actions add, delete, modify, print, attach and
// check. Ctrl+C writes a structure file, Ctrl+S chooses one.

#include "session/Form.h"

#include <QVariant>
#include <array>

class QKeyEvent;
class QLabel;
class QPushButton;
class QToolButton;

namespace orv {

class TDBGrid;
struct RowStyle;

class frmStructure : public Form {
public:
    frmStructure();

    // Refills gTables from the database and shows it again. Each step's error is shown in an
    // information box and the next step runs.
    void ChargerTables();

    // Reload the list at the next activation of the window (set by "&Ajouter").
    bool bRecharger = false;

    // Controls (between load and unload).
    QLabel* lblEntete = nullptr;
    TDBGrid* TDBGrid1 = nullptr;
    QWidget* pcbPanel = nullptr;
    std::array<QPushButton*, 6> cmdAction{};
    QToolButton* CmdQuitter = nullptr;

    void cmdAction_Click(int Index);
    void CmdQuitter_Click();

protected:
    void CreateControls(QWidget* window) override;
    void ReleaseControls() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_KeyDown(QKeyEvent* event, bool& handled) override;

private:
    void TDBGrid1_FetchRowStyle(const QVariant& bookmark, RowStyle& style);
    void TDBGrid1_HeadClick(int ColIndex);
    void TDBGrid1_RowColChange();
    void Action(int Index);
    // The row of gTables under the grid's current row; 0 when there is none.
    int LigneCourante() const;
};

}  // namespace orv
