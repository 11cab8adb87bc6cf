#pragma once
// File selection: the open-file dialog for one or more kinds of file named by short keys, shown
// from the file dialog of the hidden form frmFile.

#include "platform/CommonDialog.h"
#include "session/Form.h"

#include <QString>
#include <memory>

namespace orv {

// The holder of the file dialog: never shown, caption "Form2". Its dialog exists while the form
// is loaded and keeps the file chosen last, which it proposes at the next call, until the main
// window's actions unload every window.
class frmFile : public Form {
    Q_OBJECT
public:
    frmFile();
    ~frmFile() override;

    // Between Load and Unload.
    CommonDialog* CommonDialog1 = nullptr;

protected:
    void CreateControls(QWidget* window) override;
    void ReleaseControls() override;

private:
    std::unique_ptr<CommonDialog> dialogue_;
};

// The open dialog for the kinds of file that `Pattern` names, keys separated by "|" in the order
// of their entries (exact comparison, case included):
//   "doc"         "Documents Word (*.doc)|*.doc", in the program folder's "Documents"
//   "xls"         "Tableaux Excel (*.xls)|*.xls"
//   "wps"         "Documents Works (*.wps)|*.wps"
//   "csv", "txt"  "Fichiers texte (*.txt;*.csv)|*.txt;*.csv"
//   "lst"         "Import Zelmora (*.lst;*.txt)|*.lst;*.txt"
//   "img"         "Images (*.bmp;*.jpg)|*.bmp;*.jpg"
//   any other k   "Fichiers " & k & "(*." & k & ")|*." & k, after the message
//                 "Fonction 'FichierSelection' : Pattern non trouvé"
// then "Tous les fichiers (*.*)|*.*". An empty `Dossier` becomes the folder of the keys (the
// program folder, or its "Documents" for "doc") and the caller's variable receives it; `Titre` is
// the dialog's title. The file must exist. Returns its full path, or "" when the user cancels or
// anything fails (without a message).
QString FichierSelection(const QString& Pattern, QString& Dossier, QString& Titre);

}  // namespace orv
