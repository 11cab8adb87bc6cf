#pragma once
// The program speaks French everywhere: Qt's own texts (file dialogs, input boxes, standard
// buttons, the print preview) in French whatever the user's locale, and the French conventions
// for numbers and dates (decimal comma, dd/mm/yyyy, sizes in "octets") wherever the system gives
// no regional settings of its own (a C or POSIX locale, or none at all). A machine with real
// regional settings keeps them.

#include <QByteArray>
#include <functional>
#include <utility>
#include <vector>

namespace orv {

// Installs Qt's French translations in the application, once. False when they cannot be found
// (Qt's dialogs then keep their English texts).
bool TraductionsQtCharger();

// The regional settings Qt reads from the environment for the system's locale (QLocale::system(),
// which the default locale, the file dialogs' sizes and dates and the program's own formatting
// follow), given the environment's variables: LC_ALL taken away, and each category
// (LC_NUMERIC, LC_TIME, LC_MONETARY, LC_MESSAGES, LC_MEASUREMENT, LC_COLLATE) set to what it is in
// effect, or to "fr_FR.UTF-8" when that is no regional setting (empty, "C", "POSIX", "C.UTF-8"...).
// Nothing (an empty list) when every category has settings of its own.
std::vector<std::pair<QByteArray, QByteArray>> EnvironnementRegional(const std::function<QByteArray(const char*)>& variable);

// Makes Qt take the system's regional settings now, with the French conventions where the system
// has none (EnvironnementRegional), then gives the environment back as it was (so that the C
// library and the programs started later see it unchanged). To be called first thing in main,
// before the application object and any use of QLocale.
void ReglagesRegionauxPreparer();

}  // namespace orv
