#pragma once
// The CSV export dialog "Export Format CSV", shown modally by the record grid window's "&CSV"
// button for the record set that window displays: a path box, "..." to choose the file, "&Exporter"
// to write every field of the set to it (";" between values, Text and Memo values between double
// quotes, a header line of the field names), and the close button. The dialog stays open after an
// export. It keeps the colours it was designed with and handles no keys.

#include "engine/Dao.h"
#include "session/Form.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace orv {

class dlgCSV : public Form {
    Q_OBJECT
public:
    dlgCSV();
    ~dlgCSV() override;

    // Controls, between Load and Unload.
    QLineEdit* txtFichier = nullptr;
    QPushButton* cmdFichier = nullptr;
    QWidget* pcbPanel = nullptr;
    QPushButton* cmdValider = nullptr;
    QToolButton* CmdQuitter = nullptr;

    void cmdFichier_Click();
    void cmdValider_Click();
    void CmdQuitter_Click();

protected:
    void CreateControls(QWidget* window) override;
    void ReleaseControls() override;

private:
    friend void dlgCSVAfficher(const engine::Recordset& rs);
    // The set shown by the window that opened the dialog, while the dialog is shown.
    engine::Recordset jeu_;
};

// Shows the dialog modally for the record set a record grid window displays.
void dlgCSVAfficher(const engine::Recordset& rs);

// What "&Exporter" does: every field of the set, in field order, written to `csv` with ";"
// between values, Text and Memo values between double quotes and a header line, read from a
// clone of the set so that the set itself stays on its record. The writer's result.
bool CSVExporter(const engine::Recordset& jeu, const QString& csv);

}  // namespace orv
