#pragma once
// The common dialog control: its properties are set, then its open dialog is shown through the
// prompt service. The control keeps the file chosen last and proposes it the next time it shows.

#include <QString>

namespace orv {

class CommonDialog {
public:
    // Flags of the open dialog.
    static constexpr int cdlOFNFileMustExist = 0x1000;
    static constexpr int cdlOFNLongNames = 0x200000;
    // The error raised by a cancelled dialog when CancelError is set.
    static constexpr int cdlCancel = 32755;

    int Flags = 0;
    bool CancelError = false;
    QString InitDir;
    QString DialogTitle;
    // "Description|patterns|Description|patterns".
    QString Filter;
    // The entry of Filter selected at first, from 1; 0 takes the first.
    int FilterIndex = 0;
    // The file proposed when the dialog shows, then the file chosen.
    QString FileName;

    // Shows the open dialog; FileName takes the full path of the file chosen. Cancel raises
    // cdlCancel (an EngineError) when CancelError is set, and leaves FileName as it was. With the
    // must-exist flag, a name that is no existing file counts as cancelled.
    void ShowOpen();
};

}  // namespace orv
