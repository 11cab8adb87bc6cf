// The adapter from the engine's record sets to the grid: shape, lazy reading, bookmarks as keys,
// writes through the set with the table's rules, and a set whose database went away.
#include "engine/Dao.h"
#include "platform/DataControl.h"
#include "platform/RecordsetGridSource.h"
#include "platform/TDBGrid.h"
#include "support/ScriptedPrompts.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using orv::RecordsetGridSource;

namespace {

// Counts what the grid reads.
class Compteur : public RecordsetGridSource {
public:
    using RecordsetGridSource::RecordsetGridSource;
    std::vector<QVariantList> fetchRows(int first, int count) override {
        ++appels;
        lues += count;
        plusGrand = std::max(plusGrand, count);
        return RecordsetGridSource::fetchRows(first, count);
    }
    int appels = 0;
    qint64 lues = 0;
    int plusGrand = 0;
};

// The primary key of a table being defined.
void ClePrimaire(engine::TableDef& t, const QString& champs) {
    engine::Index pk = t.CreateIndex(QStringLiteral("PrimaryKey"));
    pk.setFields(champs);
    pk.setPrimary(true);
    pk.setUnique(true);
    t.Indexes().Append(pk);
}

class RecordsetSource : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = engine::DBEngine::Workspaces(0).CreateDatabase(dir.filePath(QStringLiteral("Stock.mdb")), engine::dbLangGeneral,
                                                           engine::dbVersion40);
        engine::TableDef t = db.CreateTableDef(QStringLiteral("Articles"));
        engine::Field num = t.CreateField(QStringLiteral("Num"), engine::dbLong);
        num.setAttributes(engine::dbAutoIncrField);
        t.Fields().Append(num);
        engine::Field ref = t.CreateField(QStringLiteral("Ref"), engine::dbText, 10);
        ref.setRequired(true);
        t.Fields().Append(ref);
        t.Fields().Append(t.CreateField(QStringLiteral("Qte"), engine::dbLong));
        t.Fields().Append(t.CreateField(QStringLiteral("Actif"), engine::dbBoolean));
        ClePrimaire(t, QStringLiteral("+Num"));
        db.TableDefs().Append(t);
        for (int i = 1; i <= 300; ++i)
            db.Execute(QStringLiteral("INSERT INTO Articles (Ref, Qte, Actif) VALUES ('R%1', %2, %3)").arg(i).arg(i * 10).arg(i % 2 ? "True" : "False"));

        auto* layout = new QVBoxLayout(&fenetre);
        grille = new orv::TDBGrid(&fenetre);
        data = new orv::DataControl(&fenetre);
        layout->addWidget(grille);
        layout->addWidget(data);
        grille->setDataSource(data);
        fenetre.resize(600, 400);
        fenetre.show();
    }
    void TearDown() override {
        data->setRecordset(nullptr);
        if (db.IsOpen()) db.Close();
    }
    std::shared_ptr<Compteur> Lier(const QString& sql) {
        auto s = std::make_shared<Compteur>(db.OpenRecordset(sql));
        data->setRecordset(s);
        QCoreApplication::processEvents();
        return s;
    }
    // Types a text into a cell of the current row through its editor.
    void Saisir(int col, const QString& texte) {
        grille->setCol(col);
        grille->setEditActive(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* editeur = grille->view()->findChild<QLineEdit*>(QStringLiteral("editeurCellule"));
        ASSERT_NE(editeur, nullptr);
        editeur->setText(texte);
    }
    QList<int> Nums() {
        QList<int> out;
        engine::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Num FROM Articles ORDER BY Num"));
        for (const auto& r : rs.ReadRows(0, int(rs.RecordCount()))) out << r.value(0).toInt();
        return out;
    }

    QTemporaryDir dir;
    engine::Database db;
    orvtest::PromptGuard prompts;
    QWidget fenetre;
    orv::TDBGrid* grille = nullptr;
    orv::DataControl* data = nullptr;
};

TEST_F(RecordsetSource, ColumnsFollowTheSetsFieldsAndWhatItCanWrite) {
    auto s = Lier(QStringLiteral("SELECT Num, Ref, Qte * 2 AS Double, Actif FROM Articles WHERE Qte > 2900 ORDER BY Qte DESC"));
    ASSERT_EQ(s->columnCount(), 4);
    EXPECT_EQ(s->columnName(1), QStringLiteral("Ref"));
    EXPECT_EQ(s->columnType(3), int(engine::dbBoolean));
    // A counter and an expression cannot be written, the table's fields can.
    EXPECT_FALSE(s->columnUpdatable(0));
    EXPECT_TRUE(s->columnUpdatable(1));
    EXPECT_FALSE(s->columnUpdatable(2));
    EXPECT_TRUE(s->canUpdate() && s->canAddNew() && s->canDelete());
    EXPECT_EQ(s->rowCount(), 10);
    EXPECT_EQ(grille->Columns(1).Text(), QStringLiteral("R300"));
    EXPECT_EQ(grille->Columns(2).Text(), QStringLiteral("6000"));
    EXPECT_TRUE(grille->Columns(3).CheckBox());

    // A grouped set is read-only: no new-record line, nothing written.
    auto groupes = Lier(QStringLiteral("SELECT Actif, Count(*) AS N FROM Articles GROUP BY Actif"));
    EXPECT_FALSE(groupes->canUpdate() || groupes->canAddNew() || groupes->canDelete());
    grille->setAllowAddNew(true);
    EXPECT_EQ(grille->view()->model()->rowCount(), 2);
    EXPECT_THROW(groupes->deleteRow(0), engine::EngineError);
    EXPECT_EQ(Nums().size(), 300);
}

TEST_F(RecordsetSource, ReadsPagesAsDrawnAndKeepsRowsByKey) {
    auto s = Lier(QStringLiteral("SELECT Num, Ref FROM Articles ORDER BY Ref DESC"));
    grille->view()->viewport()->grab();
    EXPECT_LE(s->lues, 128) << "opening read more than the first screen";
    EXPECT_LE(s->plusGrand, 64);
    s->lues = 0;
    data->MoveLast();
    grille->view()->viewport()->grab();
    EXPECT_LE(s->lues, 128);
    EXPECT_EQ(grille->Columns(1).Text(), QStringLiteral("R1"));
    // The data control's row is the set's current record.
    EXPECT_EQ(s->recordset().AbsolutePosition(), 299);
    EXPECT_EQ(s->recordset().Fields().Item(QStringLiteral("Ref")).Value(), QVariant(QStringLiteral("R1")));

    // Bookmarks are the records' keys: a deletion moves the later rows up, keys stay.
    const QVariant r98 = s->bookmark(1);  // R99, R98, ... in descending text order
    const QString avant = grille->Columns(1).CellText(r98);
    s->deleteRow(0);
    EXPECT_EQ(s->rowCount(), 299);
    EXPECT_EQ(grille->RowCount(), 299);
    EXPECT_EQ(s->rowOfBookmark(r98), 0);
    EXPECT_EQ(grille->Columns(1).CellText(r98), avant);
    EXPECT_EQ(s->rowOfBookmark(QVariant(qint64(100000))), -1);
    EXPECT_EQ(Nums().size(), 299);
}

TEST_F(RecordsetSource, EditsAndNewRecordsGoThroughTheSetWithItsRules) {
    auto s = Lier(QStringLiteral("SELECT Num, Ref, Qte FROM Articles WHERE Num <= 3 ORDER BY Num"));
    // A value typed in a cell is written to the table.
    grille->setRow(1);
    Saisir(2, QStringLiteral("77"));
    EXPECT_TRUE(grille->Update());
    EXPECT_EQ(db.OpenRecordset(QStringLiteral("SELECT Qte FROM Articles WHERE Num = 2")).Fields().Item(0).Value().toInt(), 77);
    EXPECT_EQ(grille->Columns(2).Text(), QStringLiteral("77"));

    // Refusals: a text in a number field, an empty required field. The error box, the record
    // unchanged, the set left without a pending edit.
    const struct {
        int col;
        const char* texte;
        int erreur;
    } refus[] = {{2, "abc", 3464}, {1, "", 3314}};
    for (const auto& r : refus) {
        SCOPED_TRACE(r.texte);
        prompts->clear();
        Saisir(r.col, QString::fromUtf8(r.texte));
        EXPECT_FALSE(grille->Update());
        ASSERT_EQ(prompts->messages().size(), 1u);
        EXPECT_TRUE(prompts->lastMessage().startsWith(QStringLiteral("Erreur %1\r\n").arg(r.erreur))) << prompts->lastMessage().toStdString();
        EXPECT_EQ(s->recordset().EditMode(), int(engine::dbEditNone));
    }
    engine::Recordset deux = db.OpenRecordset(QStringLiteral("SELECT Ref, Qte FROM Articles WHERE Num = 2"));
    EXPECT_EQ(deux.Fields().Item(0).Value(), QVariant(QStringLiteral("R2")));
    EXPECT_EQ(deux.Fields().Item(1).Value().toInt(), 77);

    // The new-record line adds a record at the end of the set, its counter given by the table.
    prompts->clear();
    grille->setAllowAddNew(true);
    grille->AddNew();
    Saisir(1, QStringLiteral("Nouveau"));
    EXPECT_TRUE(grille->Update());
    EXPECT_TRUE(prompts->messages().empty());
    EXPECT_EQ(s->rowCount(), 4);
    EXPECT_EQ(grille->RowCount(), 4);
    const QVariantList ajoute = s->fetchRows(3, 1).at(0);
    EXPECT_EQ(ajoute.at(1), QVariant(QStringLiteral("Nouveau")));
    EXPECT_EQ(ajoute.at(0).toInt(), 301);
    EXPECT_EQ(Nums().size(), 301);
    // A record the table refuses (no Ref) is not added and the line keeps what was typed.
    grille->AddNew();
    Saisir(2, QStringLiteral("5"));
    EXPECT_FALSE(grille->Update());
    EXPECT_TRUE(prompts->lastMessage().startsWith(QStringLiteral("Erreur 3314"))) << prompts->lastMessage().toStdString();
    EXPECT_EQ(s->rowCount(), 4);
    EXPECT_EQ(s->recordset().EditMode(), int(engine::dbEditNone));
}

// Numbers show as the regional settings write them and are typed the same way; the stored values
// stay what they were (a French user reads and types 1250,5 for the 1250.5 stored).
TEST_F(RecordsetSource, NumbersShownAndTypedAsTheRegionalSettingsWriteThem) {
    const QLocale avant;
    struct Retour {
        QLocale locale;
        ~Retour() { QLocale::setDefault(locale); }
    } retour{avant};
    engine::TableDef t = db.CreateTableDef(QStringLiteral("Prix"));
    t.Fields().Append(t.CreateField(QStringLiteral("Id"), engine::dbLong));
    t.Fields().Append(t.CreateField(QStringLiteral("Montant"), engine::dbDouble));
    t.Fields().Append(t.CreateField(QStringLiteral("Taux"), engine::dbSingle));
    t.Fields().Append(t.CreateField(QStringLiteral("Solde"), engine::dbCurrency));
    ClePrimaire(t, QStringLiteral("+Id"));
    db.TableDefs().Append(t);
    db.Execute(QStringLiteral("INSERT INTO Prix VALUES (1, 1250.5, 5.75, 12.3456)"));
    db.Execute(QStringLiteral("INSERT INTO Prix VALUES (2, 0.1, 0.5, 1250)"));
    const auto stockes = [&] {
        engine::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Montant, Taux, Solde FROM Prix ORDER BY Id"));
        return rs.ReadRows(0, 2);
    };
    const auto textes = [&](int ligne) {
        grille->setRow(ligne);
        return QStringList{grille->Columns(1).Text(), grille->Columns(2).Text(), grille->Columns(3).Text()};
    };

    const struct {
        const char* nom;
        QLocale regional;
        QStringList ligne0, ligne1;
    } vues[] = {
        {"French", QLocale(QLocale::French, QLocale::France), {"1250,5", "5,75", "12,3456"}, {"0,1", "0,5", "1250"}},
        {"American", QLocale(QLocale::English, QLocale::UnitedStates), {"1250.5", "5.75", "12.3456"}, {"0.1", "0.5", "1250"}},
    };
    for (const auto& v : vues) {
        SCOPED_TRACE(v.nom);
        QLocale::setDefault(v.regional);
        Lier(QStringLiteral("SELECT Id, Montant, Taux, Solde FROM Prix ORDER BY Id"));
        EXPECT_EQ(textes(0), v.ligne0);
        EXPECT_EQ(textes(1), v.ligne1);
        // The text shown, typed again, changes nothing.
        const auto avantSaisie = stockes();
        grille->setRow(1);
        Saisir(1, v.ligne1[0]);
        EXPECT_TRUE(grille->Update());
        EXPECT_EQ(stockes(), avantSaisie);
    }

    // Typed under French settings: read as they write numbers; what they cannot read is refused.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto s = Lier(QStringLiteral("SELECT Id, Montant, Taux, Solde FROM Prix ORDER BY Id"));
    const struct {
        const char* texte;
        int col;
        double stocke;  // the value stored afterwards
        bool refus;
    } saisies[] = {
        {"2500,25", 1, 2500.25, false},  {"1 000,5", 1, 1000.5, false}, {"1\u202F250", 1, 1250, false}, {"-3,5", 2, -3.5, false},
        {"7,1234", 3, 7.1234, false},    {"1.5", 1, 1.5, false},        {"1 2", 1, 1.5, true},           {"12 34,5", 3, 7.1234, true},
        {"1,2,3", 2, -3.5, true},
    };
    for (const auto& c : saisies) {
        SCOPED_TRACE(c.texte);
        prompts->clear();
        grille->setRow(0);
        Saisir(c.col, QString::fromUtf8(c.texte));
        EXPECT_EQ(grille->Update(), !c.refus);
        if (c.refus) {
            ASSERT_EQ(prompts->messages().size(), 1u);
            EXPECT_TRUE(prompts->lastMessage().startsWith(QStringLiteral("Erreur 3464\r\n"))) << prompts->lastMessage().toStdString();
            EXPECT_EQ(s->recordset().EditMode(), int(engine::dbEditNone));
        } else {
            EXPECT_TRUE(prompts->messages().empty()) << prompts->lastMessage().toStdString();
        }
        EXPECT_DOUBLE_EQ(stockes().at(0).at(c.col - 1).toDouble(), c.stocke);
    }
}

TEST_F(RecordsetSource, AnEditOverAnotherUsersChangeIsRefusedAndShowsTheRecordAnew) {
    auto s = Lier(QStringLiteral("SELECT Num, Ref, Qte FROM Articles WHERE Num <= 3 ORDER BY Num"));
    grille->view()->viewport()->grab();
    EXPECT_EQ(grille->Columns(1).CellText(s->bookmark(1)), QStringLiteral("R2"));
    // Another user changes the second record while the grid shows it.
    engine::Database autre = engine::DBEngine::Workspaces(0).OpenDatabase(db.Name(), false);
    autre.Execute(QStringLiteral("UPDATE Articles SET Ref = 'Autre', Qte = 5 WHERE Num = 2"));
    prompts->clear();
    grille->setRow(1);
    Saisir(2, QStringLiteral("77"));
    EXPECT_FALSE(grille->Update());
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_TRUE(prompts->lastMessage().startsWith(QStringLiteral("Erreur 3197\r\n"))) << prompts->lastMessage().toStdString();
    EXPECT_EQ(s->recordset().EditMode(), int(engine::dbEditNone));
    // Nothing of the edit written; the grid shows the other user's values, and the same edit typed
    // again goes through.
    EXPECT_EQ(autre.OpenRecordset(QStringLiteral("SELECT Qte FROM Articles WHERE Num = 2")).Fields().Item(0).Value().toInt(), 5);
    grille->view()->viewport()->grab();
    EXPECT_EQ(grille->Columns(1).CellText(s->bookmark(1)), QStringLiteral("Autre"));
    EXPECT_EQ(grille->Columns(2).CellText(s->bookmark(1)), QStringLiteral("5"));
    prompts->clear();
    Saisir(2, QStringLiteral("77"));
    EXPECT_TRUE(grille->Update());
    EXPECT_TRUE(prompts->messages().empty());
    EXPECT_EQ(autre.OpenRecordset(QStringLiteral("SELECT Ref, Qte FROM Articles WHERE Num = 2")).Fields().Item(1).Value().toInt(), 77);
    autre.Close();
}

TEST_F(RecordsetSource, ASetWhoseDatabaseClosedShowsNothingAndNeverThrows) {
    auto s = Lier(QStringLiteral("SELECT Num, Ref FROM Articles"));
    db.Close();
    EXPECT_EQ(s->rowCount(), 0);
    EXPECT_TRUE(s->fetchRows(0, 64).empty());
    EXPECT_FALSE(s->bookmark(0).isValid());
    EXPECT_EQ(s->rowOfBookmark(QVariant(qint64(1))), -1);
    EXPECT_FALSE(s->canUpdate());
    s->setCurrentRow(3);
    EXPECT_THROW(s->deleteRow(0), engine::EngineError);
    // The grid re-reads it as an empty set.
    grille->ReBind();
    EXPECT_EQ(grille->RowCount(), 0);
    EXPECT_EQ(grille->Columns().Count(), 2);
}

TEST_F(RecordsetSource, RowsThatCannotBeReadShowTheEnginesErrorOnce) {
    auto s = Lier(QStringLiteral("SELECT Num, Ref FROM Articles ORDER BY Num"));
    grille->view()->viewport()->grab();
    prompts->clear();
    // The database goes away under a grid that still counts its 300 rows: the pages not read yet
    // cannot be read any more.
    db.Close();
    QString attendu;
    try {
        s->recordset().ReadRows(200, 1);
    } catch (const engine::EngineError& e) {
        attendu = QStringLiteral("Erreur %1\r\n").arg(e.number()) + e.description();
    }
    ASSERT_FALSE(attendu.isEmpty());

    grille->view()->scrollToBottom();
    grille->view()->viewport()->grab();
    // Not inside the paint that asked for the rows.
    EXPECT_TRUE(prompts->messages().empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->lastMessage(), attendu);
    // The rows stay, empty: the window shows the last ones.
    const QAbstractItemModel* modele = grille->view()->model();
    EXPECT_EQ(grille->RowCount(), 300);
    EXPECT_EQ(modele->index(modele->rowCount() - 1, 1).data().toString(), QString());

    // Further pages that fail say nothing more.
    grille->setRow(150);
    grille->view()->viewport()->grab();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts->messages().size(), 1u);
}

}  // namespace
