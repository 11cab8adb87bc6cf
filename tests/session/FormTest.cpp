#include "session/Form.h"
#include "session/basOrvaneDB.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace {

class frmEssai : public orv::Form {
public:
    frmEssai() : Form(QStringLiteral("frmEssai"), Kind::MdiChild) { keyPreview = true; }
    int valeur = 0;        // public state kept across unloads
    QLineEdit* txt = nullptr;
    QLabel* lbl = nullptr;
    int loads = 0, unloads = 0, keys = 0;
    bool refuseUnload = false;

protected:
    void CreateControls(QWidget* w) override {
        txt = new QLineEdit(w);
        txt->setObjectName("txtEssai");
        lbl = new QLabel(w);
        lbl->setObjectName("lblEssai");
        orv::setTag(lbl, "KB");
    }
    void ReleaseControls() override { txt = nullptr; lbl = nullptr; }
    void Form_Load() override { ++loads; orv::CouleursAppliquer(widget()); }
    void Form_Unload(bool& cancel) override { ++unloads; cancel = refuseUnload; }
    void Form_KeyDown(QKeyEvent* e, bool& handled) override {
        if (e->key() == Qt::Key_F12) { ++keys; handled = true; }
    }
};

}  // namespace

TEST(Form, LoadUnloadKeepsStateAndRebuildsControls) {
    QMdiArea area;
    orv::Form::setMdiArea(&area);
    orv::Couleurs[0] = 0x869C1B;
    auto& f = orv::Default<frmEssai>();
    f.valeur = 7;
    f.Show();
    ASSERT_TRUE(f.IsLoaded());
    EXPECT_EQ(f.lbl->palette().color(QPalette::Window), QColor(27, 156, 134));
    f.txt->setText("abc");
    // Key preview: F12 typed in the text box reaches the form first.
    QTest::keyClick(f.txt, Qt::Key_F12);
    EXPECT_EQ(f.keys, 1);
    QTest::keyClick(f.txt, Qt::Key_A);
    EXPECT_EQ(f.txt->text(), "abca");

    f.refuseUnload = true;
    EXPECT_FALSE(f.Unload());
    EXPECT_TRUE(f.IsLoaded());
    f.refuseUnload = false;
    // The close box unloads through the form.
    f.subWindow()->close();
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(f.txt, nullptr);
    EXPECT_EQ(f.valeur, 7);
    f.Load();
    EXPECT_EQ(f.txt->text(), "");
    EXPECT_EQ(f.loads, 2);
    EXPECT_EQ(f.unloads, 2);
    f.Unload();
    orv::Form::setMdiArea(nullptr);
}

TEST(Form, CreatedInstancesGoAwayWhenUnloaded) {
    QPointer<frmEssai> f = orv::Create<frmEssai>();
    f->Show();
    EXPECT_EQ(orv::Form::LoadedForms().size(), 1u);
    f->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(orv::Form::LoadedForms().empty());
}
