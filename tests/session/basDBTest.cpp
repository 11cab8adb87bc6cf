#include "session/basDB.h"

#include "session/SessionFixture.h"
#include "session/basOrvaneDB.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

TEST(basDB, LockFileOfAPath) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"/d/base.mdb", "/d/base.ldb"},
        {"/d/BASE.MDB", "/d/BASE.ldb"},
        {"/d/base.Mdb", "/d/base.ldb"},
        {"/d/dossier.mdb/base.mdb", "/d/dossier.mdb/base.ldb"},  // only the final extension changes
        {"/d/dossier.mdb/base", ""},
        {"/d/base.accdb", ""},
        {"/d/base.mdbx", ""},
        {"", ""},
    };
    for (const auto& [path, lock] : cases) EXPECT_EQ(orv::FichierVerrou(path), lock) << path.toStdString();
}

TEST(basDB, TypeNames) {
    orv::BaseInitialiser();
    const std::map<int, QString> names = {{0, ""},          {1, "Booléen"},   {2, "Octet"},      {3, "Entier"},
                                          {4, "Long"},      {5, "Monétaire"}, {6, "Single"},     {7, "Double"},
                                          {8, "Date"},      {9, "Binaire"},   {10, "Texte"},     {11, "Long Binary"},
                                          {12, "Memo"},     {13, ""},         {14, ""},          {15, "GUID"},
                                          {16, "Big integer"}, {17, "Var Binary"}, {18, "Caractère"}, {19, "Numéric"},
                                          {20, "Décimal"},  {21, "Float"},    {22, "Time"},      {23, "TimeStamp"}};
    for (const auto& [i, name] : names) EXPECT_EQ(orv::gTypesDAO[i], name) << i;
}

TEST(basDB, ExistenceTestWantsAnOrdinaryFile) {
    QTemporaryDir dir;
    QFile(dir.filePath("base.mdb")).open(QIODevice::WriteOnly);
    QFile(dir.filePath(".cachee.mdb")).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir("dossier.mdb");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("tube.mdb")).constData(), 0600), 0);
    QFile::link(dir.filePath("base.mdb"), dir.filePath("lien.mdb"));
    QFile::link(dir.filePath("absent.mdb"), dir.filePath("lien-mort.mdb"));
    const std::vector<std::pair<QString, bool>> cases = {
        {"base.mdb", true},
        {".cachee.mdb", true},  // a name that begins with "." is no reason to call a file missing
        {"lien.mdb", true},     // a link to an ordinary file
        {"dossier.mdb", false},
        {"tube.mdb", false},
        {"lien-mort.mdb", false},
        {"absent.mdb", false},
    };
    for (const auto& [name, exists] : cases) EXPECT_EQ(orv::FichierExiste(dir.filePath(name)), exists) << name.toStdString();
    EXPECT_FALSE(orv::FichierExiste(""));
}

TEST(basDB, ClosingWithNothingOpen) {
    orv::gDB = engine::Database();
    orv::MessageAfficher("avant");
    orv::BaseFermer();
    EXPECT_EQ(orv::MessageDernier(), "Vous n'avez aucune base ouverte.");
}
