#pragma once
// The table editor "Table : " & name: the fields and indexes of one table of the open database,
// with panels to add a field or an index, and the creation of new tables. Changes to an existing
// table reach the database at once; a new table is built in memory and appended to the database
// when the window unloads (or when another table is assigned).

#include "engine/Dao.h"
#include "session/Form.h"

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orv {

class TDBGrid;

class frmStructureSuite : public Form {
    Q_OBJECT
public:
    frmStructureSuite();

    // Refills the row sets from the edited table and redraws the grids: Mode 0 both, 1 the fields
    // only, 2 the indexes only.
    void ListesRafraichir(int Mode);
    // The action of button cmdAction(Index): 0 new field, 1 delete the selected field, 2 new index,
    // 3 delete the selected index, 4 create the index, 5 and 7 cancel the panel, 6 create the
    // field. An error is shown in the error box and leaves everything as it was. Without a table,
    // nothing is done.
    void Action(int Index);

    // The edited table's name, without the "¤" prefix.
    QString NomTable() const { return sNomTable; }
    // Takes up a table: a name of the database, or "¤" followed by the name of a table to create.
    // A new table still pending is appended to the database first.
    void setNomTable(const QString& s);

    // The state an assignment left: the edited table (null when none), whether it is a new table
    // not yet appended, and the creation state (3 new table asked, 4 asked but the name existed,
    // 0 none asked).
    const engine::TableDef& Table() const { return tdfTable; }
    bool TableNouvelle() const { return bTableNouvelle; }
    int EtatCreation() const { return iEtatCreation; }

    // Controls (between load and unload).
    QLabel* lblNonModifiable = nullptr;
    QGroupBox* fraChamps = nullptr;
    TDBGrid* TDBGrid1 = nullptr;
    std::array<QPushButton*, 8> cmdAction{};
    QWidget* pcbIndex = nullptr;
    QLabel* Label3 = nullptr;
    TDBGrid* TDBGrid2 = nullptr;
    QWidget* pcbNewField = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtChampNom = nullptr;
    QComboBox* cboChampType = nullptr;
    QLabel* lblChampLongueur = nullptr;
    QLineEdit* txtChampLongueur = nullptr;
    QLineEdit* txtChampDefaultValue = nullptr;
    QLabel* lblChampErreur = nullptr;
    QWidget* pcbNewIndex = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtIndexName = nullptr;
    QCheckBox* chkPK = nullptr;
    QCheckBox* chkUnique = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtIndexChamps = nullptr;
    QLabel* lblIndexErreur = nullptr;
    QFrame* shpIndex = nullptr;
    QFrame* shpNewField = nullptr;
    QFrame* shpNewIndex = nullptr;
    QWidget* pcbPanel = nullptr;
    QToolButton* CmdQuitter = nullptr;

    void cmdAction_Click(int Index) { Action(Index); }
    void CmdQuitter_Click();

signals:
    // A new table was appended to the database (the table list shows it at once).
    void TableAjoutee();

protected:
    void CreateControls(QWidget* window) override;
    void ReleaseControls() override;
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void Form_Resize() override;
    void Form_KeyDown(QKeyEvent* event, bool& handled) override;

private:
    void PanneauAfficher(int Mode);
    // Appends a pending new table to the database, with the messages of a refusal; the table
    // list then shows it. Afterwards no new table is pending.
    void NouvelleTableAjouter();
    // Steps of an assignment that found or made a table: grids, panel, buttons, banner.
    void TableAfficher();
    // The window without a table: empty grids, no editing button, no banner.
    void SansTableAfficher();
    void cboChampType_Click();
    void TDBGrid1_DblClick();
    void ActionExecuter(int Index);

    QString sNomTable;
    engine::TableDef tdfTable;
    int iEtatCreation = 0;
    bool bTableNouvelle = false;
};

}  // namespace orv
