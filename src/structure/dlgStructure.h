#pragma once
// The dialog "Sélection du fichier de structure": a drop-down list of the ".str" files of the
// program folder; its Quitter button stores the choice in gFichierStructure. Shown modally by
// StructureChoisir and unloaded after each use.

#include "session/Form.h"

class QComboBox;
class QToolButton;

namespace orv {

class dlgStructure : public Form {
public:
    dlgStructure();

    // Controls (between load and unload).
    QComboBox* cboStructure = nullptr;
    QToolButton* CmdQuitter = nullptr;

    // Stores the list's text (the selected file name, or "" when nothing is selected) in
    // gFichierStructure and unloads the dialog.
    void CmdQuitter_Click();

protected:
    void CreateControls(QWidget* window) override;
    void ReleaseControls() override;
    void Form_Load() override;
};

}  // namespace orv
