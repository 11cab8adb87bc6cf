#include "EngineFixture.h"

#include "archive/basSOS.h"
#include "archive/frmZip.h"
#include "platform/Paths.h"
#include "session/Form.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

using namespace shelltest;

namespace {

// A working window of the kind the buttons open, recording what it saw when it was unloaded.
class frmEnfant : public orv::Form {
public:
    frmEnfant() : Form(QStringLiteral("frmEnfant"), Kind::MdiChild) {}
    int unloads = 0;
    QStringList storedAtUnload;
    QString statusAtUnload;

protected:
    void CreateControls(QWidget*) override {}
    void Form_Unload(bool&) override {
        ++unloads;
        storedAtUnload = StoredMru();
        statusAtUnload = orv::MessageDernier();
    }
};

class frmRefus : public orv::Form {
public:
    frmRefus() : Form(QStringLiteral("frmRefus"), Kind::MdiChild) {}
    bool refuse = true;

protected:
    void CreateControls(QWidget*) override {}
    void Form_Unload(bool& cancel) override { cancel = refuse; }
};

// A working window whose closing fails once with an engine error.
class frmPanne : public orv::Form {
public:
    frmPanne() : Form(QStringLiteral("frmPanne"), Kind::MdiChild) {}
    bool panne = true;

protected:
    void CreateControls(QWidget*) override {}
    void Form_Unload(bool&) override {
        if (!panne) return;
        panne = false;
        throw engine::EngineError(3051, "Accès refusé");
    }
};

class frmCache : public orv::Form {
public:
    frmCache() : Form(QStringLiteral("Form1"), Kind::Hidden) {}
    int unloads = 0;

protected:
    void CreateControls(QWidget*) override {}
    void Form_Unload(bool&) override { ++unloads; }
};

const std::vector<QString> kBaseButtons = {"cmdRéparer", "cmdDonnées", "cmdStructure", "cmdZip"};

}  // namespace

class MDIMainTest : public ShellTest {
protected:
    void ExpectBaseButtons(bool enabled) {
        for (const auto& name : kBaseButtons) {
            auto* b = Control<QPushButton>(name);
            ASSERT_NE(b, nullptr) << name.toStdString();
            EXPECT_EQ(b->isEnabled(), enabled) << name.toStdString();
            EXPECT_FALSE(b->isHidden()) << name.toStdString();
        }
        EXPECT_EQ(Control<QPushButton>("cmdSOS")->isEnabled(), enabled);
    }
};

TEST_F(MDIMainTest, FirstStartWithAnEmptyStore) {
    auto& m = Start();
    EXPECT_TRUE(m.IsLoaded());
    EXPECT_TRUE(m.widget()->isVisible());
    EXPECT_EQ(m.cboMRU->count(), 0);
    ExpectBaseButtons(false);
    EXPECT_TRUE(Control<QPushButton>("cmdSélectionBase")->isEnabled());
    EXPECT_EQ(m.TexteStatut(), "");
    EXPECT_TRUE(prompts->shown.empty());
    EXPECT_EQ(orv::gTypesDAO[10], "Texte");
    EXPECT_EQ(orv::gTypesDAO[13], "");
    Quit();
    // Nothing chosen: nothing written.
    EXPECT_EQ(StoredMru(), QStringList(9, QString()));
}

TEST_F(MDIMainTest, StartWithAFilledStore) {
    const QStringList bases = {File("b1.mdb"), File("b2.mdb"), File("b3.mdb")};
    StoreMru(bases);
    auto& m = Start();
    EXPECT_EQ(ComboItems(), bases);
    EXPECT_EQ(m.cboMRU->currentIndex(), 0);
    EXPECT_EQ(orv::gBase, bases[0]);
    EXPECT_EQ(m.cboMRU->toolTip(), bases[0]);
    ExpectBaseButtons(true);
    EXPECT_TRUE(Control<QPushButton>("cmdSOS")->isHidden());
    EXPECT_TRUE(Control<QPushButton>("cmdTest_0")->isHidden());
    EXPECT_TRUE(Control<QPushButton>("cmdTest_1")->isHidden());
    // The program's selection of the first entry closed the (absent) database.
    EXPECT_EQ(m.TexteStatut(), "Vous n'avez aucune base ouverte.");
    EXPECT_TRUE(prompts->shown.empty());
}

TEST_F(MDIMainTest, StartWhenTheNewestFileIsGone) {
    const QString gone = dir.filePath("parti.mdb");
    const QString other = File("autre.mdb");
    StoreMru({gone, other});
    auto& m = Start();
    ASSERT_EQ(prompts->messages().size(), 1u);
    const auto box = prompts->messages()[0];
    EXPECT_EQ(box.text, "Le fichier " + gone + " n'existe pas.\r\nVeuillez sélectionner une base valide.");
    EXPECT_EQ(box.title, "OrvaneDB");
    EXPECT_EQ(box.buttons, orv::MsgButtons::OK);
    EXPECT_EQ(box.icon, orv::MsgIcon::None);
    EXPECT_EQ(orv::gBase, "");
    ExpectBaseButtons(false);
    EXPECT_EQ(ComboItems(), QStringList({gone, other}));
    // Choosing it again while it is first does not test it again.
    prompts->clear();
    Choose(0);
    EXPECT_EQ(orv::gBase, gone);
    EXPECT_TRUE(prompts->shown.empty());
    EXPECT_EQ(m.cboMRU->toolTip(), gone);
}

TEST_F(MDIMainTest, ChoosingAnEntryThatIsNotFirst) {
    QStringList bases;
    for (int i = 1; i <= 5; ++i) bases << File(QStringLiteral("base%1.mdb").arg(i));
    StoreMru(bases);
    auto& m = Start();
    auto child = orv::Create<frmEnfant>();
    child->Show();

    QStringList status;
    orv::setMessageSink([&](const QString& t) { status << t; });
    Choose(2);
    const QStringList expected = {bases[2], bases[0], bases[1], bases[3], bases[4]};
    EXPECT_EQ(ComboItems(), expected);
    EXPECT_EQ(m.cboMRU->currentIndex(), 0);
    EXPECT_EQ(orv::gBase, bases[2]);
    EXPECT_EQ(m.cboMRU->toolTip(), bases[2]);
    EXPECT_EQ(orv::gMRU->colMRU, expected);
    ExpectBaseButtons(true);
    // One user choice closes the windows and the database once, and the status ends on that.
    EXPECT_EQ(status, QStringList({"Vous n'avez aucune base ouverte."}));
    EXPECT_EQ(orv::Form::LoadedForms().size(), 1u);
    EXPECT_TRUE(prompts->shown.empty());

    // The new order is what the next start reads.
    Quit();
    EXPECT_EQ(StoredMru().mid(0, 5), expected);
    Start();
    EXPECT_EQ(ComboItems(), expected);
}

TEST_F(MDIMainTest, ChoosingTheFirstEntryAgainDoesNotRefill) {
    const QStringList bases = {File("a.mdb"), File("b.mdb")};
    StoreMru(bases);
    auto& m = Start();
    int resets = 0;
    QObject::connect(m.cboMRU->model(), &QAbstractItemModel::rowsRemoved, [&] { ++resets; });
    QObject::connect(m.cboMRU->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    orv::MessageAfficher("avant");
    Choose(0);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(orv::gBase, bases[0]);
    EXPECT_EQ(m.TexteStatut(), "Vous n'avez aucune base ouverte.");
    EXPECT_EQ(orv::gMRU->colMRU, bases);
}

TEST_F(MDIMainTest, OpenDialog) {
    const QString first = File("premiere.mdb");
    StoreMru({first});
    auto& m = Start();

    // Cancel: nothing changes beyond the closing the button did.
    prompts->clear();
    Click("cmdSélectionBase");
    ASSERT_EQ(prompts->shown.size(), 1u);
    const auto request = prompts->shown[0].file;
    EXPECT_EQ(request.kind, orv::FileRequest::Kind::Open);
    EXPECT_EQ(request.filter, "Bases Quen'Lar|QuenlarDb*.mdb;PavluneDB*.mdb|Bases Access (*.mdb)|*.mdb");
    EXPECT_EQ(request.filterIndex, 1);
    EXPECT_TRUE(request.mustExist);
    EXPECT_EQ(orv::gBase, first);
    EXPECT_EQ(m.TexteStatut(), "Sélection d'une base de données");

    // The file already first: the combo is not refilled and the buttons keep their state.
    int resets = 0;
    QObject::connect(m.cboMRU->model(), &QAbstractItemModel::rowsRemoved, [&] { ++resets; });
    prompts->fileAnswers.push_back(first);
    Click("cmdSélectionBase");
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(m.TexteStatut(), "Sélection d'une base de données");
    ExpectBaseButtons(true);

    // A new file becomes first.
    const QString chosen = File("QuenlarDbClient.MDB");
    prompts->fileAnswers.push_back(chosen);
    Click("cmdSélectionBase");
    EXPECT_EQ(m.TexteStatut(), "Vous n'avez aucune base ouverte.");
    EXPECT_EQ(ComboItems(), QStringList({chosen, first}));
    EXPECT_EQ(orv::gBase, chosen);
    EXPECT_EQ(m.cboMRU->toolTip(), chosen);
    ExpectBaseButtons(true);
}

TEST_F(MDIMainTest, CaptionsMenusAndStatusTexts) {
    auto& m = Start();
    EXPECT_EQ(m.widget()->objectName(), "MDIMain");
    EXPECT_EQ(m.widget()->windowTitle(), "Utilitaire de bases de données");
    const std::vector<std::pair<QString, QString>> controls = {
        {"Label1", "Base de données à traiter :"}, {"cmdSélectionBase", "..."}, {"cmdRéparer", "&Réparer"},
        {"cmdDonnées", "&Données"},              {"cmdStructure", "&Structure"}, {"cmdZip", "&Zip"},
        {"cmdSOS", "S.&O.S."},                    {"cmdTest_0", "&Créer"},       {"cmdTest_1", "Con&trôler"},
    };
    for (const auto& [name, text] : controls) {
        QWidget* w = Control(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        const QString shown = qobject_cast<QLabel*>(w) ? static_cast<QLabel*>(w)->text() : static_cast<QPushButton*>(w)->text();
        EXPECT_EQ(shown, text) << name.toStdString();
    }
    ASSERT_NE(Control("cboMRU"), nullptr);
    ASSERT_NE(Control("pcbPanel"), nullptr);
    ASSERT_NE(Control<QStatusBar>("StatusBar1"), nullptr);
    EXPECT_EQ(orv::Tag(Control("pcbPanel")), "KB");
    EXPECT_EQ(Control("pcbPanel")->palette().color(QPalette::Window), QColor(27, 156, 134));
    EXPECT_EQ(Control("Label1")->palette().color(QPalette::Window), QColor(192, 255, 192));
    EXPECT_EQ(Control("Label1")->palette().color(QPalette::WindowText), QColor(0, 0, 0));

    // The menu bar offers only "&?".
    QStringList visible;
    for (QAction* a : m.fenetre->menuBar()->actions())
        if (a->isVisible()) visible << a->text();
    EXPECT_EQ(visible, QStringList({"&?"}));
    EXPECT_EQ(m.mnuAProposAPropos->text(), "À propos...");
    QStringList fichier;
    for (QAction* a : m.mnuFichier->actions()) fichier << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(fichier, QStringList({"&Ouvrir", "&Fermer", "-", "&Réparer", "-", "&Quitter", "-"}));
    EXPECT_FALSE(m.mnuFichierFermer->isEnabled());
    EXPECT_FALSE(m.mnuFichier->menuAction()->isVisible());

    // The record grid's popup menu and its 13 items, each handing its index to the hook.
    auto* popup = m.widget()->findChild<QMenu*>("mnuTDBG");
    ASSERT_NE(popup, nullptr);
    QStringList items;
    for (int i = 0; i < 13; ++i) {
        auto* a = m.widget()->findChild<QAction*>(QStringLiteral("mnuTDBGItem_%1").arg(i));
        ASSERT_NE(a, nullptr) << i;
        items << (a->isSeparator() ? "-" : a->text());
    }
    EXPECT_EQ(items, QStringList({"Tri ascendant", "Tri descendant", "-", "Recherche ...", "Filtre ...", "Réinitialiser", "-",
                                  "Aperçu portrait", "Imprimer portrait", "Aperçu paysage", "Imprimer  paysage", "-",
                                  "Mise en page"}));
    std::vector<int> received;
    m.GrilleMenuExecuter = [&](int i) { received.push_back(i); };
    m.mnuTDBGItem[4]->trigger();
    m.mnuTDBGItem[12]->trigger();
    EXPECT_EQ(received, std::vector<int>({4, 12}));
    // An error in the popup's action is reported and the program goes on.
    m.GrilleMenuExecuter = [](int) { throw engine::EngineError(3021, "Aucun enregistrement en cours."); };
    m.mnuTDBGItem[0]->trigger();
    EXPECT_EQ(prompts->lastMessage(), "Erreur 3021\r\nAucun enregistrement en cours.");
    m.GrilleMenuExecuter = nullptr;
}

namespace {

// The accessible object of `cible` as a screen reader reaches it: walking down from the main
// window's accessible object through the children each object lists.
QAccessibleInterface* Atteindre(QAccessibleInterface* depuis, QObject* cible, int profondeur = 0) {
    if (!depuis || profondeur > 12) return nullptr;
    if (depuis->object() == cible) return depuis;
    for (int i = 0; i < depuis->childCount(); ++i)
        if (QAccessibleInterface* trouve = Atteindre(depuis->child(i), cible, profondeur + 1)) return trouve;
    return nullptr;
}

}  // namespace

// The record grid's popup menu is on the accessibility tree as the other menus are: reached from
// the main window, a menu whose items read their captions, the separators as separators.
TEST_F(MDIMainTest, TheGridPopupMenuIsAnAccessibleMenuLikeTheOthers) {
    auto& m = Start();
    QAccessibleInterface* fenetre = QAccessible::queryAccessibleInterface(m.fenetre);
    ASSERT_NE(fenetre, nullptr);
    struct Cas {
        QMenu* menu;
        QStringList items;  // "-" a separator
    };
    const std::vector<Cas> menus = {
        {m.mnuAPropos, {"À propos..."}},
        {m.mnuTDBG, {"Tri ascendant", "Tri descendant", "-", "Recherche ...", "Filtre ...", "Réinitialiser", "-", "Aperçu portrait",
                     "Imprimer portrait", "Aperçu paysage", "Imprimer  paysage", "-", "Mise en page"}},
    };
    for (const Cas& c : menus) {
        SCOPED_TRACE(c.menu->objectName().toStdString());
        QAccessibleInterface* menu = Atteindre(fenetre, c.menu);
        ASSERT_NE(menu, nullptr) << "not reachable from the main window";
        EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
        // Its parent leads back to the main window.
        QAccessibleInterface* haut = menu;
        while (haut && haut->object() != m.fenetre) haut = haut->parent();
        EXPECT_NE(haut, nullptr);
        ASSERT_EQ(menu->childCount(), c.items.size());
        for (int i = 0; i < menu->childCount(); ++i) {
            QAccessibleInterface* item = menu->child(i);
            ASSERT_NE(item, nullptr);
            if (c.items[i] == "-") {
                EXPECT_EQ(item->role(), QAccessible::Separator) << i;
            } else {
                EXPECT_EQ(item->role(), QAccessible::MenuItem) << i;
                EXPECT_EQ(item->text(QAccessible::Name), c.items[i]) << i;
            }
        }
    }
    // Shown on a right click of the grid, the menu is the same accessible menu, its items enabled.
    m.mnuTDBG->popup(QPoint(50, 50));
    QCoreApplication::processEvents();
    QAccessibleInterface* ouvert = QAccessible::queryAccessibleInterface(m.mnuTDBG);
    ASSERT_NE(ouvert, nullptr);
    EXPECT_FALSE(ouvert->state().invisible);
    EXPECT_FALSE(ouvert->child(0)->state().disabled);
    m.mnuTDBG->hide();
}

TEST_F(MDIMainTest, ButtonsCloseEveryOtherWindowFirst) {
    StoreMru({File("a.mdb")});
    auto& m = Start();
    auto& cache = orv::Default<frmCache>();
    cache.Load();
    for (const QString button : {"cmdZip", "cmdRéparer", "cmdSélectionBase"}) {
        auto* child = orv::Create<frmEnfant>();
        child->Show();
        ASSERT_EQ(orv::Form::mdiArea(), m.MdiArea);
        EXPECT_TRUE(m.MdiArea->subWindowList().contains(child->subWindow()));
        const int hiddenUnloads = cache.unloads;
        const int childUnloads = child->unloads;
        Click(button);
        EXPECT_EQ(child->unloads, childUnloads + 1) << button.toStdString();
        for (orv::Form* f : orv::Form::LoadedForms())
            EXPECT_TRUE(f == &m || f->Name() == "frmZip") << button.toStdString() << " left " << f->Name().toStdString();
        EXPECT_EQ(cache.unloads, hiddenUnloads + 1) << button.toStdString();
        EXPECT_TRUE(m.IsLoaded());
        cache.Load();
        prompts->clear();
    }
    cache.Unload();
}

TEST_F(MDIMainTest, ZipCreatesTheAssistanceFolder) {
    StoreMru({File("a.mdb")});
    Start();
    const QString folder = orv::programPath("Assistance");
    QDir(folder).removeRecursively();
    Click("cmdZip");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(prompts->shown.empty());
    // The support archive window opens in the main window.
    auto& zip = orv::Default<orv::frmZip>();
    ASSERT_TRUE(zip.IsLoaded());
    EXPECT_EQ(zip.subWindow()->mdiArea(), main().MdiArea);
    EXPECT_EQ(orv::BaseSelectionnee(), orv::gBase);

    // When the folder cannot be made, the box says so and the program goes on.
    const QByteArray saved = qgetenv("ORVANEDB_HOME");
    const QString blocker = File("bloque");
    qputenv("ORVANEDB_HOME", (blocker + "/programme").toLocal8Bit());
    Click("cmdZip");
    qputenv("ORVANEDB_HOME", saved);
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_TRUE(prompts->lastMessage().startsWith("Erreur 75\r\n"));
    EXPECT_TRUE(main().IsLoaded());
}

// The close box and Fichier/Quitter (reached through its menu item, the menu being hidden) end
// the program alike.
TEST_F(MDIMainTest, QuittingOrder) {
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"close box", [this] { main().fenetre->close(); }},
        {"Fichier/Quitter", [this] { main().mnuFichierQuitter->trigger(); }},
    };
    for (const auto& [way, quit] : ways) {
        SCOPED_TRACE(way);
        const QString base = File("a.mdb");
        StoreMru({base});
        Start();
        auto* child = orv::Create<frmEnfant>();
        child->Show();
        QStringList storedAtClose;
        QStringList status;
        orv::setMessageSink([&](const QString& t) {
            status << t;
            storedAtClose = StoredMru();
        });
        ClearStoredMru();
        QStringList storedAtChildUnload;
        QObject::connect(child, &orv::Form::unloaded, [&] { storedAtChildUnload = child->storedAtUnload; });
        quit();
        EXPECT_FALSE(main().IsLoaded());
        // The child went first, then the database was closed, then the list was written.
        EXPECT_EQ(storedAtChildUnload, QStringList(9, QString()));
        EXPECT_EQ(status, QStringList({"Vous n'avez aucune base ouverte."}));
        EXPECT_EQ(storedAtClose, QStringList(9, QString()));
        EXPECT_EQ(StoredMru()[0], base);
        EXPECT_EQ(orv::Form::mdiArea(), nullptr);
        orv::setMessageSink(nullptr);
    }
}

// The main window's error box, raised in its own handlers: it names the procedure and the last
// statement reached, and the program goes on.
TEST_F(MDIMainTest, ErrorBoxOfTheHandlers) {
    enum class Panne { Fermeture, Statut };
    struct Cas {
        const char* nom;
        Panne panne;
        QString statut;  // Statut: the status text whose showing fails
        int occurrence;  // ... at its n-th showing
        std::function<void()> geste;
        QString procedure;
        int ligne;
    };
    const auto clic = [this](const char* bouton) { return [this, bouton] { Click(QString::fromUtf8(bouton)); }; };
    const std::vector<Cas> cas = {
        {"Structure, a window fails to close", Panne::Fermeture, {}, 0, clic("cmdStructure"), "cmdStructure_Click", 10},
        {"Données, a window fails to close", Panne::Fermeture, {}, 0, clic("cmdDonnées"), "cmdDonnées_Click", 10},
        {"opening announced", Panne::Statut, "Ouverture de la base de données ", 1, clic("cmdStructure"), "fOuvrirBase", 10},
        {"opening reported", Panne::Statut, "Base de données ", 1, clic("cmdDonnées"), "fOuvrirBase", 50},
        // A new file chosen in the open dialog: the refilled combo closes the windows again.
        {"recent list refilled", Panne::Statut, "Vous n'avez aucune base ouverte.", 2,
         [this] {
             prompts->fileAnswers.push_back(File("autre.mdb"));
             Click("cmdSélectionBase");
         },
         "ChargerMRU", 70},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString base = dir.filePath("base.mdb");
        MakeDatabase(base, {{"Clients", {}}});
        StoreMru({base});
        Start();
        prompts->clear();
        if (c.panne == Panne::Fermeture) {
            orv::Default<frmPanne>().panne = true;
            orv::Default<frmPanne>().Show();
        }
        int vus = 0;
        orv::setMessageSink([&](const QString& t) {
            if (c.panne == Panne::Statut && t.startsWith(c.statut) && ++vus == c.occurrence)
                throw engine::EngineError(3051, "Accès refusé");
        });
        c.geste();
        orv::setMessageSink(nullptr);
        ASSERT_EQ(prompts->messages().size(), 1u);
        const orv::MessageRequest box = prompts->messages()[0];
        EXPECT_EQ(box.text, QStringLiteral("Feuille MDIMain - Procédure %1 - Ligne %2\r\nErreur : 3051\r\nAccès refusé")
                                .arg(c.procedure)
                                .arg(c.ligne));
        EXPECT_EQ(box.title, "OrvaneDB");
        EXPECT_EQ(box.buttons, orv::MsgButtons::OK);
        EXPECT_EQ(box.icon, orv::MsgIcon::None);
        // No working window opened, and the main window goes on.
        for (orv::Form* f : orv::Form::LoadedForms())
            EXPECT_TRUE(f == &main() || f->Name() == "frmPanne") << f->Name().toStdString();
        EXPECT_TRUE(main().IsLoaded());
        orv::Default<frmPanne>().Unload();
        Quit();
        QFile::remove(base);
    }
}

// A name that begins with "." is no reason to call a file missing; what is not an ordinary file
// still is.
TEST_F(MDIMainTest, ANameBeginningWithADotIsAnOrdinaryFile) {
    const QString cachee = File(".cachee.mdb");
    StoreMru({cachee});
    Start();
    EXPECT_TRUE(prompts->messages().empty());
    EXPECT_EQ(orv::gBase, cachee);
    ExpectBaseButtons(true);

    const QString autre = File(".autre.mdb");
    prompts->fileAnswers.push_back(autre);
    Click("cmdSélectionBase");
    EXPECT_TRUE(prompts->messages().empty());
    EXPECT_EQ(orv::gBase, autre);
    EXPECT_EQ(ComboItems(), QStringList({autre, cachee}));
    ExpectBaseButtons(true);

    const QString dossier = dir.filePath(".dossier.mdb");
    QDir(dir.path()).mkdir(".dossier.mdb");
    prompts->fileAnswers.push_back(dossier);
    Click("cmdSélectionBase");
    ASSERT_EQ(prompts->messages().size(), 1u);
    EXPECT_EQ(prompts->lastMessage(), "Le fichier " + dossier + " n'existe pas.\r\nVeuillez sélectionner une base valide.");
    EXPECT_EQ(orv::gBase, "");
    ExpectBaseButtons(false);
}

TEST_F(MDIMainTest, AWindowThatRefusesToCloseStopsTheAction) {
    const QStringList bases = {File("a.mdb"), File("b.mdb")};
    StoreMru(bases);
    auto& m = Start();
    auto& refus = orv::Default<frmRefus>();
    refus.refuse = true;
    refus.Show();
    orv::MessageAfficher("avant");
    Click("cmdSélectionBase");
    EXPECT_TRUE(prompts->shown.empty());
    Choose(1);
    EXPECT_EQ(orv::gBase, bases[0]);
    EXPECT_EQ(m.cboMRU->currentIndex(), 0);
    EXPECT_EQ(m.TexteStatut(), "avant");
    // Quitting is refused as well, and nothing is written.
    ClearStoredMru();
    m.fenetre->close();
    EXPECT_TRUE(m.IsLoaded());
    EXPECT_EQ(StoredMru()[0], "");
    refus.refuse = false;
    m.fenetre->close();
    EXPECT_FALSE(m.IsLoaded());
    EXPECT_FALSE(refus.IsLoaded());
    EXPECT_EQ(StoredMru().mid(0, 2), bases);
}
