#pragma once
#include <QString>

namespace orv {

// The program folder: where the structure files, the transfer database and the "Assistance"
// folder live. It is ORVANEDB_HOME when that variable is set, else the "Dossier" setting of the
// program, else ~/.local/share/OrvaneDB. The folder is created when missing.
QString programFolder();

// Joins the program folder and a relative name with the platform separator.
QString programPath(const QString& relative);

}  // namespace orv
