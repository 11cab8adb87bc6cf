#pragma once
// The dialog "Filtre sur un champ": a filter of up to three conditions on one field of one table.
// The user picks the field in the list (the table's fields), then for each row a condition
// ("est égal à", "commence par", ...) and a value (the field's distinct values are offered, and
// any value can be typed), with Et or Ou between two rows. The close button and F12 build the
// filter into Filtre, in the engine's syntax without parentheses:
//
//   [Nom] = 'Dupont'   [Nom] LIKE 'Dup*'   [Prix] > 10 AND [Prix] < 20
//
// A caller gives the table through NomTable, shows the dialog modally and reads Filtre after it.

#include "engine/Dao.h"
#include "session/Form.h"

#include <QString>
#include <array>
#include <optional>

class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QToolButton;

namespace orv {

class DataControl;
class ValeursChamp;

class dlgFiltreChamp : public Form {
    Q_OBJECT
public:
    dlgFiltreChamp();

    // The filter built by FiltreConstruire; "" until then. It stays after the dialog has gone.
    QString Filtre;

    // The table whose fields the list shows (a table of gDB).
    void NomTable(const QString& nom);
    // Builds Filtre from the rows, from row 0 to the first one without a condition. A date or a
    // number that the regional settings cannot read is refused in a message box, the focus goes
    // to its value and Filtre stays as it was: false.
    bool FiltreConstruire();

    // Controls, between Load and Unload.
    QLabel* Label1 = nullptr;
    QListWidget* lstChamp = nullptr;
    QLabel* frachamp = nullptr;
    std::array<QComboBox*, 3> cboCondition{};
    std::array<QComboBox*, 3> cboValeur{};
    std::array<QGroupBox*, 2> fraoperateur{};
    std::array<QRadioButton*, 2> optET{};
    std::array<QRadioButton*, 2> optOU{};
    DataControl* Data1 = nullptr;
    QLineEdit* txtSQLWhere = nullptr;
    QWidget* pcbPanel = nullptr;
    QToolButton* CmdQuitter = nullptr;

    void lstChamp_Click();
    void cboCondition_Click(int Index);
    void cboValeur_Click(int Index);
    void CmdQuitter_Click();

protected:
    void CreateControls(QWidget* window) override;
    void ReleaseControls() override;
    void Form_Load() override;
    void Form_KeyDown(QKeyEvent* event, bool& handled) override;

private:
    bool ChampTexte() const;
    // The value of a row as the filter writes it; nothing when a date or a number typed cannot
    // be read.
    std::optional<QString> ValeurEcrite(int ligne) const;

    QString sNomTable;
    engine::TableDef tdfTable;
    engine::Field fldChamp;
    // The list row of the field chosen last (a refused field puts the list back on it).
    int ligneChamp_ = -1;
    std::array<QString, 10> Operateurs;
    ValeursChamp* valeurs_ = nullptr;
};

}  // namespace orv
