#pragma once
// The about box "À propos de OrvaneDB": the program's title, version and description, a fixed
// warning, and a button that starts the system-information tool. Shown modally by the main
// window's "À propos..." menu item.

#include "session/Form.h"

class QLabel;
class QToolButton;

namespace orv {

// "Version " & major & "." & minor & "." & revision, each a plain whole number (a missing part
// counts as 0, leading zeros go), from a version text "1.1.15".
QString LigneVersion(const QString& version);
// The program's version, as the project declares it.
QString VersionProgramme();

class dlgAbout : public Form {
    Q_OBJECT
public:
    dlgAbout();

    QWidget* pcbPanel = nullptr;
    QLabel* picIcon = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QToolButton* cmdOk = nullptr;
    QToolButton* cmdSysInfo = nullptr;

protected:
    void CreateControls(QWidget* window) override;
    void ReleaseControls() override;
    void Form_Load() override;

private:
    void cmdOk_Click();
    void cmdSysInfo_Click();
};

}  // namespace orv
