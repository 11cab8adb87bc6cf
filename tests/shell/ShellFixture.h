#pragma once
// Shared set-up of the shell tests: an empty recent-bases store, no selected or open database,
// scripted prompts, a temporary folder for database files, and the real main window started by
// Main and closed at the end.

#include "session/SessionFixture.h"

#include "platform/Settings.h"
#include "session/basDB.h"
#include "session/basOrvaneDB.h"
#include "session/clsMRU.h"
#include "shell/MDIMain.h"
#include "shell/Main.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

namespace shelltest {

using sessiontest::ClearStoredMru;
using sessiontest::StoredMru;

// The loaded windows of one class, in the order they were loaded.
template <class T>
std::vector<T*> LoadedFormsOf() {
    std::vector<T*> out;
    for (orv::Form* f : orv::Form::LoadedForms())
        if (auto* t = qobject_cast<T*>(f)) out.push_back(t);
    return out;
}
using sessiontest::StoreMru;

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearStoredMru();
        ASSERT_TRUE(dir.isValid());
        orv::gBase.clear();
        orv::gExclusif = false;
        orv::gMRU.reset();
    }
    void TearDown() override {
        // A test may have sent the status texts to its own recorder.
        orv::setMessageSink(nullptr);
        Quit();
        if (!orv::gDB.isNull()) orv::gDB.Close();
        orv::gDB = engine::Database();
        orv::gBase.clear();
        ClearStoredMru();
    }

    // A file in the test folder (its content does not matter to the main window).
    QString File(const QString& name, const QByteArray& content = "x") {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }

    orv::MDIMain& Start() {
        orv::Main();
        return main();
    }
    orv::MDIMain& main() { return orv::Default<orv::MDIMain>(); }
    void Quit() {
        auto& m = main();
        if (m.IsLoaded() && m.fenetre) m.fenetre->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <class T = QWidget>
    T* Control(const QString& name) {
        return main().widget()->findChild<T*>(name);
    }
    void Click(const QString& button) {
        auto* b = Control<QPushButton>(button);
        ASSERT_NE(b, nullptr) << button.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The user's choice of an entry in the combo.
    void Choose(int index) {
        QComboBox* c = main().cboMRU;
        c->showPopup();
        QAbstractItemView* v = c->view();
        const QRect r = v->visualRect(v->model()->index(index, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    }
    QStringList ComboItems() {
        QStringList out;
        for (int i = 0; i < main().cboMRU->count(); ++i) out << main().cboMRU->itemText(i);
        return out;
    }

    QTemporaryDir dir;
    orvtest::PromptGuard prompts;
};

}  // namespace shelltest
