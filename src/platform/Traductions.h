#pragma once
// Qt's own texts (file dialogs, input boxes, standard buttons, the print preview) in French,
// whatever the user's locale: the program speaks French everywhere.

namespace orv {

// Installs Qt's French translations in the application, once. False when they cannot be found
// (Qt's dialogs then keep their English texts).
bool TraductionsQtCharger();

}  // namespace orv
