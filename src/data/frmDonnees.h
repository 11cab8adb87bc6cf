#pragma once
// The query builder "Sélection des champs à afficher": the tables of the open database, the fields
// of one table to move between the available and the selected list, Afficher (the selected fields
// in a new record grid window), and the SQL part: keywords, operators and a free SQL text run by
// Exécuter, with the queries saved in the database. A new window is made on each Données click.

#include "session/Form.h"

#include <QListWidget>
#include <array>
#include <functional>

class QComboBox;
class QKeyEvent;
class QLabel;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace orv {

// A field list of the builder. The available list starts drags of its selected items; the
// selected list takes the drops that come from the available list of the same window.
class ListeChamps : public QListWidget {
    Q_OBJECT
public:
    ListeChamps(QWidget* parent, bool source);
    // The data a drag of the selected items carries.
    QMimeData* DonneesGlisser() const;

signals:
    // Fields of the available list of the same window were dropped here.
    void champsDeposes();

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool accepte(const QMimeData* donnees) const;
    bool source_;
};

// The steps of Afficher and Exécuter, for the tests that make one of them fail.
enum class EtapeDonnees { Creation, Suppression, Sql, RecordSetInit, Affichage, Titre, Execution, Nombre, Statut };
class frmDonneesAfficher;
// Called before each step with the record grid window it works on (nullptr for the steps of an
// action query); a test makes a step fail by throwing from it. nullptr removes it.
void setPanneDonnees(std::function<void(EtapeDonnees, frmDonneesAfficher*)> hook);

class frmDonnees : public Form {
    Q_OBJECT
public:
    frmDonnees();

    // True while the SQL part is open.
    bool ModeSQL = false;

    // Moves fields between the two field lists: 0 the selected available fields to the selected
    // list, 1 all of them, 2 all the selected fields back, 3 the chosen selected fields back.
    // Any other value does nothing.
    void Transferer(int Index);

    // Controls, between Load and Unload.
    QListWidget* lstTables = nullptr;
    QLabel* lblTable = nullptr;
    std::array<ListeChamps*, 2> lstChamps{};
    std::array<QToolButton*, 4> cmdTransfert{};
    QListWidget* lstOrdreSQL = nullptr;
    QListWidget* lstCompare = nullptr;
    QPlainTextEdit* txtSQL = nullptr;
    QComboBox* cboRequetes = nullptr;
    QToolButton* cmdValiderRequete = nullptr;
    QToolButton* cmdSupprimerRequete = nullptr;
    QWidget* fraSQL = nullptr;  // the SQL band
    QWidget* pcbPanel = nullptr;
    QPushButton* cmdSQL = nullptr;
    QRadioButton* optSelection = nullptr;
    QRadioButton* optDoublons = nullptr;
    QRadioButton* optModification = nullptr;
    QRadioButton* optSuppression = nullptr;
    QToolButton* cmdEffacer = nullptr;
    QPushButton* cmdAfficher = nullptr;
    QPushButton* cmdExecuter = nullptr;
    QToolButton* CmdQuitter = nullptr;
    QComboBox* cboDelimiteurDeDate = nullptr;

protected:
    void CreateControls(QWidget* window) override;
    void ReleaseControls() override;
    void Form_Load() override;
    void Form_KeyDown(QKeyEvent* event, bool& handled) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdSQL_Click();
    void lstTables_Click();
    void lstChamps_Click(int Index, QListWidgetItem* item);
    void lstChamps_DblClick(int Index);
    void lstOrdreSQL_Click(QListWidgetItem* item);
    void lstCompare_Click(QListWidgetItem* item);
    void OptionChoisie(QRadioButton* option);
    void cmdAfficher_Click();
    void cmdExecuter_Click();
    void cboRequetes_Click();
    void cmdValiderRequete_Click();
    void cmdSupprimerRequete_Click();
    void Virgule();

    // Puts a name in the SQL text in place of its selection (see the .cpp); the caret then stands
    // at the trimmed new text's length plus `decalage`.
    void NomInserer(const QString& nom, int decalage);
    void TexteRemplacer(const QString& texte, int curseur);
    // The window's height for ModeSQL; `enHaut` puts it in the top left corner of the client area.
    void HauteurFixer(bool enHaut = false);
};

}  // namespace orv
