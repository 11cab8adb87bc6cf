#include "ShellFixture.h"

#include "shell/dlgWait.h"

#include <QApplication>
#include <QDir>
#include <QLabel>

using namespace shelltest;

namespace {

// Every file of a folder with its content.
std::map<QString, QByteArray> Snapshot(const QString& folder) {
    std::map<QString, QByteArray> out;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(info.filePath());
        f.open(QIODevice::ReadOnly);
        out[info.fileName()] = f.readAll();
    }
    return out;
}

}  // namespace

class ReparationTest : public ShellTest {};

TEST_F(ReparationTest, PathsThatAreNotDatabasesTouchNothing) {
    const QString base = File("base.mdb");
    StoreMru({base});
    auto& m = Start();
    const QString texte = File("notes.txt", "du texte");
    File("notes.BAK", "ancienne");

    struct Case {
        const char* name;
        QString selected;
    };
    // The first two as left by a failed opening (gBase emptied, buttons still enabled) or by a
    // selection of another kind of file.
    for (const Case& c : {Case{"empty", ""}, Case{"not .mdb", texte}, Case{".mdb folder", dir.filePath("dossier.mdb/x")}}) {
        const auto before = Snapshot(dir.path());
        orv::gBase = c.selected;
        prompts->clear();
        Click("cmdRéparer");
        EXPECT_EQ(Snapshot(dir.path()), before) << c.name;
        EXPECT_TRUE(prompts->messages().empty()) << c.name;
        EXPECT_EQ(m.TexteStatut(), "Problème de réparation de la base " + c.selected) << c.name;
        EXPECT_FALSE(orv::Default<orv::dlgWait>().IsLoaded()) << c.name;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.name;
    }
}

TEST_F(ReparationTest, WaitBoxTexts) {
    auto& w = orv::Default<orv::dlgWait>();
    w.Load();
    EXPECT_EQ(w.widget()->windowTitle(), "Traitement en cours");
    EXPECT_EQ(w.Label1->text(), "Réparation en cours. Veuillez patienter ...");
    EXPECT_EQ(w.Label1->objectName(), "Label1");
    EXPECT_EQ(w.lblNombase->objectName(), "lblNombase");
    EXPECT_EQ(orv::Tag(w.widget()), "KB");
    w.Unload();
}
