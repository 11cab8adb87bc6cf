#pragma once
// Shared helpers of the session tests: readable texts in failure messages, and the recent-bases
// store read, cleared and filled directly.

#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QStringList>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (const auto& s : l) *os << " \"" << s.toStdString() << '"';
    *os << " }";
}

namespace sessiontest {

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

}  // namespace sessiontest
