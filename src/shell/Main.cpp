#include "shell/Main.h"

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Traductions.h"
#include "session/basOrvaneDB.h"
#include "session/clsMRU.h"
#include "shell/MDIMain.h"

namespace orv {

void Main() {
    // Qt's own dialogs speak French too, whatever the locale.
    TraductionsQtCharger();
    // The program folder (structure files, transfer database, "Assistance") exists from the start.
    programFolder();
    gMRU = std::make_unique<clsMRU>();
    gMRU->MRUAppName = kAppName;
    gMRU->MRUNom = QString();
    gMRU->LireMRU();
    Couleurs[0] = 0x869C1B;
    Default<MDIMain>().Show();
}

}  // namespace orv
