#pragma once
// The record grid window: the records of one SELECT text in a grid.
//
// Entry protocol of its callers: take a window (a new one, or the program-wide default one), set
// okSuppression if wanted, set sql, call RecordSetInit, Show, and optionally set the caption.

#include "shell/Form.h"

#include <QString>

namespace orv {

class frmDonneesAfficher : public Form {
    Q_OBJECT
public:
    frmDonneesAfficher();
    ~frmDonneesAfficher() override;

    // Name of the grid layout applied again whenever the grid is re-bound.
    QString loEnCours;
    // The SELECT text whose records the window shows.
    QString sql;
    // The delete button is offered when true; reset when the window closes.
    bool okSuppression = false;

    // The actions of the button bar: 0 close, 1 preview, 2 delete, 3 run again, 4 export, 5 CSV.
    void Valider(int index);
    // Opens the record set on sql and binds it to the grid.
    void RecordSetInit();

protected:
    void CreateControls(QWidget* window) override;
    void Form_Unload(bool& cancel) override;
};

}  // namespace orv
