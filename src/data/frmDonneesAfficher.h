#pragma once
// The record grid window "Affichage SQL": the records of one SELECT text in a grid, with a count
// line, a filter bar, a column chooser, deletion of the selected or current records, a print
// preview, the SELECT run again, and the export buttons.
//
// Entry protocol of its callers: take a window (a new one, or the program-wide default one), set
// okSuppression if wanted, set sql, call RecordSetInit, Show, and optionally set the caption.
// RecordSetInit reports its own failures; it may run again on a shown window, whose new result
// then replaces the old one in place.

#include "engine/Dao.h"
#include "platform/XArray.h"
#include "session/Fenetre.h"
#include "session/Form.h"

#include <QString>
#include <array>
#include <optional>

class QGroupBox;
class QKeyEvent;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace orv {

class DataControl;
class TDBGrid;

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

    // The condition of the filter bar: "[DataField] LIKE 'text*'" for each column whose filter
    // text is not blank, joined with " AND "; "" when there is none.
    QString FiltreGrilleConstruire() const;

    // The base set opened on sql (filters and sorts are set on it), and its number of records
    // counted by RecordSetInit.
    const engine::Recordset& rsAffichage() const { return rsAffichage_; }
    qint64 NbTotal() const { return NbTotal_; }
    // The set the data control displays (the base set, or a set re-opened from it); nothing
    // when the window displays none.
    engine::Recordset JeuAffiche() const;
    // The rows of the column chooser: (i, 0) caption and (i, 1) visible flag of grid column i - 1.
    XArray& xaColonnes() { return xaColonnes_; }
    // True while the set of the last change of the filter bar is being counted, before it is
    // displayed.
    bool FiltreEnCours() const;

    // Controls, between Load and Unload.
    TDBGrid* TDBGrid1 = nullptr;
    DataControl* Data1 = nullptr;
    TDBGrid* TDBGrid2 = nullptr;
    QToolButton* cmdColonnes = nullptr;
    QToolButton* cmdClearFilter = nullptr;
    QWidget* pcbPanel = nullptr;
    QGroupBox* XPFrame301 = nullptr;
    std::array<QRadioButton*, 2> optOrientation{};
    std::array<QPushButton*, 6> cmdValider{};

    void cmdColonnes_Click();
    void cmdClearFilter_Click();

protected:
    void CreateControls(QWidget* window) override;
    void ReleaseControls() override;
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_KeyDown(QKeyEvent* event, bool& handled) override;

private:
    void TDBGrid1_Reliaison();
    void TDBGrid1_FiltreModifie();
    // The set of a change of the filter bar, counted: displayed, unless a later change came.
    void FiltreAfficher(quint64 numero);
    // The filter refused (inside a catch block): the error's source and description, then every
    // filter cleared.
    void FiltreRefuse();
    // The change being counted is given up: its count stops and it is never displayed.
    void FiltreAbandonner();
    void TDBGrid1_BoutonSouris(int button, int shift, int x, int y);
    void Apercu();
    void Supprimer();
    void AjoutNouveau();
    // The data control displays a new set opened from the base set (its filter and sort).
    void RouvrirAffichage();
    // The count line "n enregistrements sur NbTotal".
    void LigneCompte(qint64 n);
    // After a deletion: NbTotal and the count line without the records deleted.
    void CompteApresSuppression(int supprimes);
    // The chooser, the clear-filter button and the column button over the grid's top-left corner.
    void PlacerSurGrille();
    void SablierFin();

    engine::Recordset rsAffichage_;
    qint64 NbTotal_ = 0;
    // Records deleted since RecordSetInit through a displayed set other than the base set, whose
    // keys the base set still counts.
    qint64 SupprimesHorsBase_ = 0;
    XArray xaColonnes_;
    // The filter bar's last change: its set being opened, its number (each change and each other
    // display of a set takes the next), the set displayed when it came, the column then current.
    engine::OpeningRecordset filtreEnCours_;
    quint64 filtresDemandes_ = 0;
    const void* affichageAuFiltre_ = nullptr;
    int colonneFiltre_ = -1;
    // The hourglass from the load until the window is first activated.
    std::optional<Sablier> sablier_;
};

}  // namespace orv
