#pragma once
// Opening a folder in the desktop's file manager. The folder is handed over as a file URL, never
// through a shell command line. Tests replace the opener so that no file manager starts.

#include <QString>
#include <functional>

namespace orv {

using OuvreurDossier = std::function<bool(const QString& dossier)>;

// Opens the folder in the desktop's file manager; false when nothing could open it.
bool DossierOuvrir(const QString& dossier);

// Replaces the way folders are opened and returns the previous one; an empty function restores
// the desktop's own.
OuvreurDossier setOuvreurDossier(OuvreurDossier ouvreur);

}  // namespace orv
