#include "session/basOrvaneDB.h"

#include "engine/EngineError.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

namespace {

struct TagCase {
    QString tag;
    bool back;         // the back colour changed
    bool fore;         // the fore colour changed
    QColor expected;   // the colour given
};

}  // namespace

TEST(CouleursAppliquer, TagRule) {
    orv::Couleurs = {0x869C1B, 0};
    const QColor theme(27, 156, 134), black(0, 0, 0);
    const std::vector<TagCase> cases = {
        {"KB", true, false, theme},
        {"Kb", true, false, theme},
        {"KF", false, true, theme},
        {"KFxyz", false, true, theme},
        {"kF", false, true, black},
        {"kb", true, false, black},
        {"K", false, false, {}},
        {"KX", false, false, {}},
        {"k ", false, false, {}},
        {"BK", false, false, {}},
        {"", false, false, {}},
        {"xKB", false, false, {}},
    };
    // A start colour that no case gives, so that any change shows.
    const QColor start(1, 2, 3);
    QWidget form;
    std::vector<QLabel*> labels;
    for (const auto& c : cases) {
        auto* l = new QLabel(&form);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, start);
        p.setColor(QPalette::WindowText, start);
        l->setPalette(p);
        orv::setTag(l, c.tag);
        labels.push_back(l);
    }
    // A control nested in a panel is themed as well.
    auto* panel = new QWidget(&form);
    auto* nested = new QLabel(panel);
    orv::setTag(nested, "KB");
    orv::setTag(&form, "KB");  // the window's own tag is not the rule's business
    const QColor formBack = form.palette().color(QPalette::Window);

    orv::CouleursAppliquer(&form);

    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const QPalette p = labels[i]->palette();
        EXPECT_EQ(p.color(QPalette::Window), c.back ? c.expected : start) << "Tag \"" << c.tag.toStdString() << "\"";
        EXPECT_EQ(p.color(QPalette::WindowText), c.fore ? c.expected : start) << "Tag \"" << c.tag.toStdString() << "\"";
    }
    EXPECT_EQ(nested->palette().color(QPalette::Window), theme);
    EXPECT_EQ(form.palette().color(QPalette::Window), formBack);
}

TEST(CouleurVB, BlueGreenRedOrder) {
    EXPECT_EQ(orv::CouleurVB(0x869C1B), QColor(27, 156, 134));
    EXPECT_EQ(orv::CouleurVB(0xC0FFC0), QColor(192, 255, 192));
    EXPECT_EQ(orv::CouleurVB(0x8000), QColor(0, 128, 0));
}

TEST(MessageShapes, ErrorBoxes) {
    orvtest::PromptGuard prompts;
    orv::MessageErreur(3024, "Fichier introuvable");
    orv::MessageErreur({3049, "Base endommagée"}, orv::MsgIcon::Information, orv::MsgButtons::AbortRetryIgnore, "Export CSV");
    orv::RapportErreurFeuille("fOuvrirBase", 30, {3051, "Accès refusé"});
    const auto m = prompts->messages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].text, "Erreur 3024\r\nFichier introuvable");
    EXPECT_EQ(m[0].title, "OrvaneDB");
    EXPECT_EQ(m[0].buttons, orv::MsgButtons::OK);
    EXPECT_EQ(m[0].icon, orv::MsgIcon::None);
    EXPECT_EQ(m[1].title, "Export CSV");
    EXPECT_EQ(m[1].icon, orv::MsgIcon::Information);
    EXPECT_EQ(m[1].buttons, orv::MsgButtons::AbortRetryIgnore);
    EXPECT_EQ(m[2].text, "Feuille MDIMain - Procédure fOuvrirBase - Ligne 30\r\nErreur : 3051\r\nAccès refusé");
    EXPECT_EQ(m[2].title, "OrvaneDB");
}

TEST(MessageShapes, CurrentErrorKeepsEngineNumbers) {
    auto caught = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            return orv::ErreurCourante();
        }
        return orv::ErreurInfo{};
    };
    const auto e = caught([] { throw engine::EngineError(3265, "Élément non trouvé dans cette collection."); });
    EXPECT_EQ(e.Number, 3265);
    EXPECT_EQ(e.Description, "Élément non trouvé dans cette collection.");
    const auto other = caught([] { throw std::runtime_error("boom"); });
    EXPECT_NE(other.Number, 0);
    EXPECT_EQ(other.Description, "boom");
}

TEST(gImages, KeysWithoutRegardToCase) {
    auto& images = orv::gImages();
    EXPECT_EQ(images.Count(), 18);
    for (const char* key : {"DeSelUn", "deselun", "QUITTER", "Aperçu", "SelTout", "DeSelTout", "Valider", "Effacer", "Supprimer"})
        EXPECT_FALSE(images.Picture(QString::fromUtf8(key)).isNull()) << key;
    EXPECT_TRUE(images.Picture("Inconnu").isNull());
    EXPECT_EQ(images.Key(8), "DeselUn");
}
