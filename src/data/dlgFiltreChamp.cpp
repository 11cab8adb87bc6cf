#include "data/dlgFiltreChamp.h"

#include "data/ValeursFiltre.h"
#include "platform/DataControl.h"
#include "platform/RecordsetGridSource.h"
#include "session/Fenetre.h"
#include "session/basDB.h"
#include "session/basOrvaneDB.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace orv {

namespace {

constexpr int kLargeur = 8310;   // twips, client area
constexpr int kHauteur = 5190;
constexpr std::uint32_t kBleuClair = 0xFFC0C0;  // red 192, green 192, blue 255

const char* const kConditions[] = {" ",
                                   "est égal à",
                                   "est différent de",
                                   "est supérieur à",
                                   "est supérieur ou égal à",
                                   "est inférieur à",
                                   "est inférieur ou égal à",
                                   "commence par",
                                   "finit par",
                                   "contient"};
const char* const kFragments[] = {"", " = ", " <> ", " > ", " >= ", " < ", " <= ", " LIKE '", " LIKE '*", " LIKE '*"};
constexpr int kComparaisons = 7;  // the blank and the six comparisons, offered for every field
constexpr int kCommencePar = 7;
constexpr int kContient = 9;

constexpr int kLignes[] = {1080, 2040, 3120};
constexpr int kCadres[] = {1440, 2400};

void Placer(QWidget* w, int gauche, int haut, int largeur, int hauteur) {
    w->setGeometry(twips(gauche), twips(haut), twips(largeur), twips(hauteur));
}

// A value as the value lists show it.
QString ValeurAffichee(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
        case QMetaType::QDateTime: return engine::storage::dateText(v.toDateTime());
        case QMetaType::Bool: return v.toBool() ? QStringLiteral("Vrai") : QStringLiteral("Faux");
        case QMetaType::Double:
        case QMetaType::Float: {
            QLocale regional;
            regional.setNumberOptions(QLocale::OmitGroupSeparator);
            return regional.toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        }
        default: return v.toString();
    }
}

// A value of the list as the filter writes it (texts are quoted by the caller).
QString ValeurMoteur(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::QDateTime: return DateEntreDieses(v.toDateTime());
        case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::Double:
        case QMetaType::Float: return QLocale::c().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        default: return v.toString();
    }
}

}  // namespace

// The distinct values of the chosen field for the three value combos, read from the data
// control's set a page at a time as the lists are scrolled.
class ValeursChamp : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setSource(std::shared_ptr<GridSource> source) {
        beginResetModel();
        source_ = std::move(source);
        valeurs_.clear();
        colonne_ = 0;
        if (source_)
            for (int c = 0; c < source_->columnCount(); ++c)
                if (source_->columnName(c).compare(QStringLiteral("Champ"), Qt::CaseInsensitive) == 0) colonne_ = c;
        endResetModel();
        // The first page at once; the others as the lists are scrolled down.
        fetchMore({});
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(valeurs_.size()); }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(valeurs_.size())) return {};
        const QVariant& v = valeurs_[std::size_t(index.row())];
        if (role == Qt::DisplayRole || role == Qt::EditRole) return ValeurAffichee(v);
        if (role == Qt::UserRole) return v;
        return {};
    }

    bool canFetchMore(const QModelIndex& parent) const override {
        return !parent.isValid() && source_ && int(valeurs_.size()) < source_->rowCount();
    }

    void fetchMore(const QModelIndex& parent) override {
        if (!canFetchMore(parent)) return;
        const int debut = int(valeurs_.size());
        const std::vector<QVariantList> lignes = source_->fetchRows(debut, kPage);
        if (lignes.empty()) {
            source_.reset();  // a set that cannot be read offers what was read
            return;
        }
        beginInsertRows({}, debut, debut + int(lignes.size()) - 1);
        for (const QVariantList& l : lignes) valeurs_.push_back(l.value(colonne_));
        endInsertRows();
    }

private:
    static constexpr int kPage = 200;
    std::shared_ptr<GridSource> source_;
    std::vector<QVariant> valeurs_;
    int colonne_ = 0;
};

dlgFiltreChamp::dlgFiltreChamp() : Form(QStringLiteral("dlgFiltreChamp"), Kind::Dialog) {
    setCaption(QStringLiteral("Filtre sur un champ"));
    keyPreview = true;
}

// ---- controls ----------------------------------------------------------------------------------

void dlgFiltreChamp::CreateControls(QWidget* w) {
    w->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    w->setFixedSize(twips(kLargeur), twips(kHauteur));

    // The heading of the condition area lies under the rows.
    frachamp = Etiquette(w, QStringLiteral("frachamp"), QStringLiteral("Label2"));
    frachamp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Placer(frachamp, 2880, 480, 5175, 3135);
    Label1 = Etiquette(w, QStringLiteral("Label1"), QStringLiteral("Liste des Champs"));
    Placer(Label1, 360, 240, 2415, 240);
    lstChamp = new QListWidget(w);
    lstChamp->setObjectName(QStringLiteral("lstChamp"));
    BackColorSet(lstChamp, kBleuClair);
    Placer(lstChamp, 240, 480, 2535, 3765);

    valeurs_ = new ValeursChamp(w);
    for (int i = 0; i < 3; ++i) {
        cboCondition[i] = new QComboBox(w);
        cboCondition[i]->setObjectName(QStringLiteral("cboCondition_%1").arg(i));
        Placer(cboCondition[i], 3120, kLignes[i], 2415, 315);
        cboValeur[i] = new QComboBox(w);
        cboValeur[i]->setObjectName(QStringLiteral("cboValeur_%1").arg(i));
        cboValeur[i]->setEditable(true);
        cboValeur[i]->setInsertPolicy(QComboBox::NoInsert);
        cboValeur[i]->setCompleter(nullptr);
        cboValeur[i]->setModel(valeurs_);
        cboValeur[i]->setCurrentIndex(-1);
        Placer(cboValeur[i], 5640, kLignes[i], 2295, 315);
    }
    for (int i = 0; i < 2; ++i) {
        fraoperateur[i] = new QGroupBox(w);
        fraoperateur[i]->setObjectName(QStringLiteral("fraoperateur_%1").arg(i));
        Placer(fraoperateur[i], 4680, kCadres[i], 1815, 495);
        auto* options = new QHBoxLayout(fraoperateur[i]);
        options->setContentsMargins(twips(90), 0, twips(90), 0);
        optET[i] = new QRadioButton(QStringLiteral("Et"), fraoperateur[i]);
        optET[i]->setObjectName(QStringLiteral("optET_%1").arg(i));
        optOU[i] = new QRadioButton(QStringLiteral("Ou"), fraoperateur[i]);
        optOU[i]->setObjectName(QStringLiteral("optOU_%1").arg(i));
        options->addWidget(optET[i]);
        options->addStretch();
        options->addWidget(optOU[i]);
    }
    optET[0]->setChecked(true);

    // The set of the distinct values; the lists show it, the control itself is not seen.
    Data1 = new DataControl(w);
    Data1->setCaption(QStringLiteral("Data1"));
    Data1->hide();
    // Below the client area, never seen.
    txtSQLWhere = new QLineEdit(w);
    txtSQLWhere->setObjectName(QStringLiteral("txtSQLWhere"));
    Placer(txtSQLWhere, 960, 5880, 1215, 285);

    pcbPanel = BarreBoutons(w);
    pcbPanel->setGeometry(0, twips(4335), twips(kLargeur), twips(855));
    auto* barre = static_cast<QHBoxLayout*>(pcbPanel->layout());
    barre->addStretch();
    CmdQuitter = BoutonQuitter(pcbPanel);
    barre->addWidget(CmdQuitter);
    SurAffichage(w, [w] { PlacerSurFenetrePrincipale(w); });

    // What fails (a table or a field that the database no longer holds, values that cannot be
    // read) is shown in the error box, and the dialog stays usable.
    QObject::connect(lstChamp, &QListWidget::currentRowChanged, w, [this] { ActionProtegee([this] { lstChamp_Click(); }); });
    for (int i = 0; i < 3; ++i) {
        QObject::connect(cboCondition[i], &QComboBox::currentIndexChanged, w, [this, i] { cboCondition_Click(i); });
        // A click anywhere in the value combo: its button, its text or its list.
        QObject::connect(cboValeur[i], &QComboBox::activated, w, [this, i] { cboValeur_Click(i); });
        for (QWidget* zone : {static_cast<QWidget*>(cboValeur[i]), static_cast<QWidget*>(cboValeur[i]->lineEdit())})
            SurClic(zone, [this, i] { cboValeur_Click(i); });
    }
    QObject::connect(CmdQuitter, &QToolButton::clicked, w, [this] { ActionProtegee([this] { CmdQuitter_Click(); }); });
}

void dlgFiltreChamp::ReleaseControls() {
    Label1 = nullptr;
    lstChamp = nullptr;
    frachamp = nullptr;
    cboCondition = {};
    cboValeur = {};
    fraoperateur = {};
    optET = {};
    optOU = {};
    Data1 = nullptr;
    txtSQLWhere = nullptr;
    pcbPanel = nullptr;
    CmdQuitter = nullptr;
    valeurs_ = nullptr;
    ligneChamp_ = -1;
}

void dlgFiltreChamp::Form_Load() {
    CouleursAppliquer(widget());
    for (int i = 1; i < 10; ++i) Operateurs[std::size_t(i)] = QString::fromLatin1(kFragments[i]);
    // The list shows the fields of a table given before the load.
    if (!tdfTable.isNull()) NomTable(sNomTable);
}

void dlgFiltreChamp::Form_KeyDown(QKeyEvent* event, bool& handled) {
    if (event->key() == Qt::Key_Escape) {
        handled = true;
        Unload();
    } else if (event->key() == Qt::Key_F12) {
        handled = true;
        ActionProtegee([this] { FiltreConstruire(); });
    }
}

// ---- the table and its fields --------------------------------------------------------------------

void dlgFiltreChamp::NomTable(const QString& nom) {
    sNomTable = nom;
    tdfTable = gDB.TableDefs().Item(nom);
    if (!IsLoaded()) return;  // the load lists them
    const QSignalBlocker bloque(lstChamp);
    lstChamp->clear();
    ligneChamp_ = -1;
    const engine::Collection<engine::Field> champs = tdfTable.Fields();
    for (int i = 0; i < champs.Count(); ++i) lstChamp->addItem(champs.Item(i).Name());
    lstChamp->setCurrentRow(-1);
}

bool dlgFiltreChamp::ChampTexte() const { return !fldChamp.isNull() && fldChamp.Type() == engine::dbText; }

void dlgFiltreChamp::lstChamp_Click() {
    QListWidgetItem* item = lstChamp->currentItem();
    if (!item) return;
    const engine::Field champ = tdfTable.Fields().Item(item->text());
    if (champ.Type() == engine::dbMemo) {
        MsgBox(QStringLiteral("Ce champ ne peut être filtré"));
        // The rows keep the field chosen before, and so does the list.
        const QSignalBlocker bloque(lstChamp);
        lstChamp->setCurrentRow(ligneChamp_);
        return;
    }
    fldChamp = champ;
    ligneChamp_ = lstChamp->currentRow();
    const QString nom = champ.Name();
    frachamp->setText(QStringLiteral("Sélection de ") + nom);

    // The field's distinct values, the names in brackets.
    const QString n = NomEntreCrochets(nom.trimmed());
    const QString sql = QStringLiteral("SELECT DISTINCT ") + n + QStringLiteral(" AS Champ FROM ") + NomEntreCrochets(sNomTable) +
                        QStringLiteral(" ORDER BY ") + n;
    Data1->setRecordset(std::make_shared<RecordsetGridSource>(gDB.OpenRecordset(sql)));
    Data1->Refresh();
    valeurs_->setSource(Data1->Recordset());

    const int conditions = fldChamp.Type() == engine::dbText ? 10 : kComparaisons;
    for (int i = 0; i < 3; ++i) {
        cboCondition[i]->clear();
        for (int c = 0; c < conditions; ++c) cboCondition[i]->addItem(QString::fromUtf8(kConditions[c]));
        cboCondition[i]->setCurrentIndex(0);
        cboCondition[i]->setEnabled(false);
        cboValeur[i]->setEnabled(false);
        cboValeur[i]->setCurrentIndex(-1);
        cboValeur[i]->clearEditText();
        if (i < 2) fraoperateur[i]->setEnabled(false);
    }
    cboCondition[0]->setEnabled(true);
}

// ---- the rows -------------------------------------------------------------------------------------

void dlgFiltreChamp::cboCondition_Click(int Index) {
    const bool condition = cboCondition[Index]->currentIndex() >= 1;
    cboValeur[Index]->setEnabled(condition);
    if (Index < 2) fraoperateur[Index]->setEnabled(condition);
}

void dlgFiltreChamp::cboValeur_Click(int Index) {
    if (Index < 2) cboCondition[Index + 1]->setEnabled(true);
}

std::optional<QString> dlgFiltreChamp::ValeurEcrite(int ligne) const {
    const QComboBox* c = cboValeur[ligne];
    const QString texte = c->currentText();
    // A value chosen in the list is written from the value itself, not from the text shown.
    QVariant brut;
    if (c->currentIndex() >= 0 && c->itemText(c->currentIndex()) == texte) brut = c->itemData(c->currentIndex(), Qt::UserRole);
    if (ChampTexte()) {
        QString v = brut.isValid() && !brut.isNull() ? brut.toString() : texte;
        return v.replace(QLatin1Char('\''), QLatin1String("''"));
    }
    if (brut.isValid() && !brut.isNull()) return ValeurMoteur(brut);
    // A date or a number typed is read by the regional settings, or refused: never guessed.
    const int type = fldChamp.isNull() ? -1 : fldChamp.Type();
    if (engine::storage::isDate(type)) {
        if (const auto date = LireDate(texte)) return DateEntreDieses(*date);
        return std::nullopt;
    }
    if (engine::storage::isNumeric(type)) return NombreMoteur(texte);
    return NombreMoteur(texte).value_or(texte);
}

bool dlgFiltreChamp::FiltreConstruire() {
    QString filtre;
    const QString champ = lstChamp->currentItem() ? lstChamp->currentItem()->text() : QString();
    for (int i = 0; i < 3; ++i) {
        const int condition = cboCondition[i]->currentIndex();
        if (condition < 1) break;
        const std::optional<QString> valeur = ValeurEcrite(i);
        if (!valeur) {
            // The filter stays as it was; the user corrects the value.
            MsgBox(engine::storage::isDate(fldChamp.Type()) ? QStringLiteral("Ce champ doit correspondre à une date valide")
                                                           : QStringLiteral("Ce champ doit être numérique"));
            cboValeur[i]->setFocus();
            return false;
        }
        if (i > 0) filtre += optET[i - 1]->isChecked() ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        filtre += NomEntreCrochets(champ) + Operateurs[std::size_t(condition)];
        if (ChampTexte() && condition < kComparaisons) filtre += QLatin1Char('\'');
        filtre += *valeur;
        if (condition == kCommencePar || condition == kContient) filtre += QLatin1Char('*');
        if (ChampTexte()) filtre += QLatin1Char('\'');
    }
    Filtre = filtre;
    return true;
}

void dlgFiltreChamp::CmdQuitter_Click() {
    // A value that cannot be read keeps the dialog open.
    if (FiltreConstruire()) Unload();
}

}  // namespace orv
