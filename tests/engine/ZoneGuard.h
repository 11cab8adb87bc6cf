#pragma once
// Runs a test in another time zone of the process (the TZ variable), and puts the previous one
// back afterwards.

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace enginetest {

class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneGuard() {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

private:
    bool had_;
    QByteArray old_;
};

}  // namespace enginetest
