#pragma once
// Shared set-up of the shell tests: an empty recent-bases store, no selected or open database,
// scripted prompts, a temporary folder for database files, and the real main window started by
// Main and closed at the end.

#include "platform/Settings.h"
#include "shell/MDIMain.h"
#include "shell/Main.h"
#include "shell/basDB.h"
#include "shell/basOrvaneDB.h"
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

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (const auto& s : l) *os << " \"" << s.toStdString() << '"';
    *os << " }";
}

namespace shelltest {

// The stored recent list, keys "01" to "09" ("" for a missing key).
inline QStringList StoredMru() {
    QStringList out;
    for (int i = 1; i <= 9; ++i)
        out << orv::GetSetting(orv::kAppName, QStringLiteral("MRU"), QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    return out;
}

inline void ClearStoredMru() {
    QSettings s(orv::kAppName, orv::kAppName);
    s.remove(QStringLiteral("MRU"));
    s.sync();
}

inline void StoreMru(const QStringList& entries) {
    for (int i = 0; i < entries.size(); ++i)
        if (!entries[i].isEmpty())
            orv::SaveSetting(orv::kAppName, QStringLiteral("MRU"), QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')), entries[i]);
}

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
