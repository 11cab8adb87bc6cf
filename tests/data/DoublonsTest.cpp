// The duplicates query run on data: differences of case, Nulls, tables named tmp or with a blank.
#include "DonneesFixture.h"

using namespace donneestest;

namespace {

// --- The duplicates query on data ----------------------------------------------------------------

struct CasDoublons {
    const char* nom;
    QString table;
    QStringList champs;
    QList<int> ids;  // sorted
};
void PrintTo(const CasDoublons& c, std::ostream* os) { *os << c.nom; }

class Doublons : public DonneesTest, public ::testing::WithParamInterface<CasDoublons> {
protected:
    // The same rows, with differences of case and Nulls, in tables of several names.
    void Remplir(engine::Database& db) override {
        DonneesTest::Remplir(db);
        for (const QString& nom : {QStringLiteral("Personnes"), QStringLiteral("tmp"), QStringLiteral("Mes contacts")}) {
            AjouterTable(db, nom,
                         {{QStringLiteral("Id"), engine::dbLong},
                          {QStringLiteral("Nom"), engine::dbText, 30},
                          {QStringLiteral("Prénom"), engine::dbText, 30},
                          {QStringLiteral("Ville"), engine::dbText, 30}});
            Sql(db, QStringLiteral("INSERT INTO ") + engine::detail::quoteName(nom) +
                        QStringLiteral(" VALUES (1, 'Dupont', 'Jean', 'Paris'), (2, 'DUPONT', 'jean', 'Paris'), "
                                       "(3, 'Dupont', 'Paul', 'Lyon'), (4, 'Martin', NULL, 'Paris'), (5, 'Martin', NULL, 'Paris'), "
                                       "(6, NULL, 'Jean', 'Paris'), (7, NULL, 'Jean', 'Paris'), (8, 'Durand', 'Luc', 'Nice'), "
                                       "(9, 'dupont', 'Jean', 'Lyon')"));
        }
    }
};

TEST_P(Doublons, FindsTheRecordsSharingAllTheFields) {
    const CasDoublons& c = GetParam();
    engine::Recordset rs = orv::gDB.OpenRecordset(orv::RequeteDoublons(c.table, c.champs));
    QList<int> ids;
    QString precedent;
    while (!rs.Eof()) {
        ids << rs.Fields().Item("Id").Value().toInt();
        // Sorted by the first field, without regard to case.
        const QString nom = rs.Fields().Item(c.champs[0]).Value().toString();
        EXPECT_LE(engine::compareGeneral(precedent, nom), 0);
        precedent = nom;
        rs.MoveNext();
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.ids);
}

INSTANTIATE_TEST_SUITE_P(Execution, Doublons,
                         ::testing::Values(CasDoublons{"OneField", "Personnes", {"Nom"}, {1, 2, 3, 4, 5, 9}},
                                           CasDoublons{"TwoFields", "Personnes", {"Nom", "Prénom"}, {1, 2, 9}},
                                           CasDoublons{"ThreeFields", "Personnes", {"Nom", "Prénom", "Ville"}, {1, 2}},
                                           CasDoublons{"TableNamedTmp", "tmp", {"Nom", "Prénom"}, {1, 2, 9}},
                                           CasDoublons{"TableNamedTmpInCapitals", "TMP", {"Nom", "Prénom", "Ville"}, {1, 2}},
                                           CasDoublons{"TableWithABlank", "Mes contacts", {"Ville", "Prénom"}, {1, 2, 6, 7}}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
