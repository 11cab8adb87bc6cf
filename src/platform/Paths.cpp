#include "platform/Paths.h"

#include "platform/Settings.h"

#include <QDir>
#include <QStandardPaths>

namespace orv {

QString programFolder() {
    QString folder = qEnvironmentVariable("ORVANEDB_HOME");
    if (folder.isEmpty()) folder = GetSetting(kAppName, QStringLiteral("Programme"), QStringLiteral("Dossier"));
    if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/.local/share/OrvaneDB");
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

QString programPath(const QString& relative) { return programFolder() + QLatin1Char('/') + relative; }

}  // namespace orv
