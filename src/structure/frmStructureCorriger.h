#pragma once
// The correction window "Différences à corriger" & " : " & the structure file: the report of the
// check of the open database against the current structure file, made once when the window
// loads, and "&Corriger", which creates what the report lists and checks again.

#include "session/Form.h"

class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orv {

class frmStructureCorriger : public Form {
public:
    frmStructureCorriger();

    // Controls (between load and unload).
    QPlainTextEdit* txtCorrections = nullptr;
    QWidget* pcbPanel = nullptr;
    QPushButton* cmdCorriger = nullptr;
    QToolButton* CmdQuitter = nullptr;

    void cmdCorriger_Click();
    void CmdQuitter_Click();

protected:
    void CreateControls(QWidget* window) override;
    void ReleaseControls() override;
    void Form_Load() override;

private:
    // Checks and shows the report; `rienAFaire` when nothing is missing. After a correction, a
    // report that is not empty is announced first.
    void Controler(const QString& rienAFaire, bool apresCorrection);
};

}  // namespace orv
