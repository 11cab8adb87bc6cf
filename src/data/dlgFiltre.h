#pragma once
// The dialog "Sélection d'enregistrements": a condition on one column of the record grid, in the
// engine's filter syntax, for the popup menu's find and filter.
//
// The caller sets nomChamp, TypeColonne, NomColonne and the text of lblFiltreAvant (the filter
// already applied, "" when none), shows the dialog modally, then reads OK and, when it is true,
// Filtre and chkAnd, and unloads the dialog. The dialog touches no database: it checks what the
// user types by the column's type and writes the condition:
//
//   ([Prix] >= 10)   ([Nom] LIKE 'Dup*')   ([Prix] BETWEEN 1 AND 5)   ([Nom] IN ('a', 'b'))
//   ([Nom] IS NULL)  (([Prix] < 2) OR ([Prix] > 10))   " NOT " in front of the whole when ticked
//
// Several conditions collected with "OU ..." are joined by OR. A value the column's type refuses
// is reported in the main window's status bar and the focus goes to its input.

#include "session/Form.h"

#include <QString>
#include <QStringList>
#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

class dlgFiltre : public Form {
    Q_OBJECT
public:
    dlgFiltre();

    // Held for callers; nothing reads it.
    QString NomTable;
    // Caption of the grid column, shown in the dialog's first line.
    QString NomColonne;
    // The column's field name, in brackets or not.
    QString nomChamp;
    // The field's type: 8 date, 10 and 12 text, any other a number.
    int TypeColonne = 0;
    // The condition built (read it only when OK is true).
    QString Filtre;
    // True when the present showing ended with a validated condition.
    bool OK = false;

    // Checks one value by TypeColonne and rewrites it in its written form; a refused value stays
    // as it was and the reason goes to the status bar.
    bool ControleValeur(QString& Valeur);
    // Empties the inputs and shows those of the chosen operator (none without one, and then NOT is
    // unticked).
    void AfficherSaisie();
    // Adds the condition of the inputs to the collected ones and rebuilds Filtre; false when no
    // operator is chosen or a value is refused.
    bool ValiderFiltre();

    // Controls, between Load and Unload.
    std::array<QLabel*, 1> lblFiltre{};
    QCheckBox* chkNot = nullptr;
    QComboBox* cboOperateur = nullptr;
    std::array<QLineEdit*, 3> txtFiltre{};
    QLabel* lblAnd = nullptr;
    QLineEdit* txtIN = nullptr;
    QPushButton* cmdOu = nullptr;
    QLabel* lblFiltreEnCours = nullptr;
    QFrame* XPFrame302 = nullptr;
    QCheckBox* chkAnd = nullptr;
    QLabel* lblFiltreAvant = nullptr;
    QWidget* pcbPanel = nullptr;
    std::array<QPushButton*, 2> cmdValider{};
    QPushButton* cmdInit = nullptr;

    void cmdOu_Click();
    void cmdValider_Click(int Index);
    void cmdInit_Click();

protected:
    void CreateControls(QWidget* window) override;
    void ReleaseControls() override;
    void Form_Load() override;
    void Form_KeyDown(QKeyEvent* event, bool& handled) override;
    void Form_Unload(bool& cancel) override;

private:
    // Once per showing: placed over the main window, inputs and collection reset.
    void Activation();
    void PlacerBarre();
    void FiltreFermer(int Index);
    // Every closing, and every new showing, drops the collected conditions.
    void ClausesVider();

    QStringList tabValeursIN;
    QStringList tabClauses;
    int nbClauses = 0;
};

}  // namespace orv
