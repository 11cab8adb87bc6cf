#pragma once
// Starting another program: the program's path and its arguments are handed over as a vector,
// never through a shell command line, and the program runs on by itself (it is not waited for).
// Tests replace the launcher so that nothing starts.

#include <QString>
#include <QStringList>
#include <functional>

namespace orv {

using Lanceur = std::function<bool(const QString& programme, const QStringList& arguments)>;

// Starts the program; false when it could not be started (missing, not executable).
bool ProgrammeLancer(const QString& programme, const QStringList& arguments = {});

// Replaces the way programs are started and returns the previous one; an empty function restores
// the system's own.
Lanceur setLanceur(Lanceur lanceur);

}  // namespace orv
