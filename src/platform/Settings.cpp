#include "platform/Settings.h"

#include <QSettings>

namespace orv {

namespace {
QString path(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }
}  // namespace

QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& defaultValue) {
    QSettings s(appName, appName);
    return s.value(path(section, key), defaultValue).toString();
}

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value) {
    QSettings s(appName, appName);
    s.setValue(path(section, key), value);
    s.sync();
}

void DeleteSetting(const QString& appName, const QString& section, const QString& key) {
    QSettings s(appName, appName);
    s.remove(path(section, key));
    s.sync();
}

}  // namespace orv
