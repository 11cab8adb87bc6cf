// Test entry: a QApplication on the offscreen platform, with a private settings store, a private
// program folder and a PDF file in place of the printer, so that no test touches the user's own
// files or prints on paper.
//
// The tests run as on a machine without regional settings (the C locale), where the program takes
// the French conventions, whatever the machine that runs them: a test that needs others sets the
// default locale itself.
//
// ORV_TEST_KEYS=background makes record sets read at their opening only the first two keys, so
// that every set of the suite gets the rest of its keys from a reader in the background (or here
// on demand), as the sets of large tables do.
#include "engine/RecordsetImpl.h"
#include "platform/Traductions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    home.setAutoRemove(true);
    QDir(home.path()).mkpath(QStringLiteral("config"));
    QDir(home.path()).mkpath(QStringLiteral("program"));
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("ORVANEDB_HOME", (home.path() + QStringLiteral("/program")).toLocal8Bit());
    qputenv("ORVANEDB_PDF", (home.path() + QStringLiteral("/impression.pdf")).toLocal8Bit());
    if (qgetenv("ORV_TEST_KEYS") == "background") engine::detail::RecordsetImpl::headKeys = 2;
    for (const char* categorie : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_MESSAGES", "LC_MEASUREMENT", "LC_COLLATE", "LANGUAGE"})
        qunsetenv(categorie);
    qputenv("LANG", "C.UTF-8");
    orv::ReglagesRegionauxPreparer();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
