#pragma once
// The per-user settings store: values kept by application, section and key between runs
// (QSettings, in the user's configuration folder).
#include <QString>

namespace orv {

inline const QString kAppName = QStringLiteral("OrvaneDB");

QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& defaultValue = {});
void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value);
void DeleteSetting(const QString& appName, const QString& section, const QString& key);

}  // namespace orv
