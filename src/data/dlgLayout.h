#pragma once
// The dialog "Présentations de grilles": the named layouts of a grid. It stores the grid's present
// layout under a name, removes a stored one, and applies one to the grid.
//
// Each stored name is the grid's Tag followed by the name the user types: the dialog lists only
// the names that begin with its grid's Tag, without it (the record grid's Tag is empty, so it
// lists every name). The record grid window applies the layout "std" by default.
//
// The caller sets tdbGrid, shows the dialog modally and unloads it when it returns. The listing
// reads tdbGrid; the buttons act on the grid of the popup menu's context, gGrille.

#include "session/Form.h"

#include <QPointer>
#include <QString>
#include <array>

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace orv {

class TDBGrid;

// A combo box whose list stays open under its edit line. Typing in the line leaves no entry
// chosen; a click on an entry chooses it and puts it in the line.
class ComboSimple : public QWidget {
    Q_OBJECT
public:
    explicit ComboSimple(QWidget* parent = nullptr);

    QString Text() const;
    void setText(const QString& text);
    // The chosen entry, -1 when none.
    int ListIndex() const;
    void setListIndex(int index);
    int ListCount() const;
    QString List(int index) const;
    void AddItem(const QString& item);
    void RemoveItem(int index);
    void Clear();

    QLineEdit* edition() const { return edit_; }
    QListWidget* liste() const { return list_; }

private:
    QLineEdit* edit_;
    QListWidget* list_;
};

class dlgLayout : public Form {
    Q_OBJECT
public:
    dlgLayout();

    // The grid whose layouts are listed; set by the caller before the dialog is shown.
    QPointer<TDBGrid> tdbGrid;

    // Controls, between Load and Unload.
    ComboSimple* cboLayout = nullptr;
    QWidget* pcbPanel = nullptr;
    std::array<QPushButton*, 3> cmd{};
    QToolButton* CmdQuitter = nullptr;

    // 0 "&Ajouter", 1 "&Supprimer", 2 "&Valider".
    void cmd_Click(int Index);
    void CmdQuitter_Click();

protected:
    void CreateControls(QWidget* window) override;
    void ReleaseControls() override;
    void Form_Load() override;

private:
    QString sPrefixe;
    int iLongPrefixe = 0;
};

}  // namespace orv
