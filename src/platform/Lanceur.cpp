#include "platform/Lanceur.h"

#include <QProcess>

namespace orv {

namespace {
bool lancerDetache(const QString& programme, const QStringList& arguments) {
    if (programme.isEmpty()) return false;
    return QProcess::startDetached(programme, arguments);
}

Lanceur& lanceur() {
    static Lanceur l = lancerDetache;
    return l;
}
}  // namespace

bool ProgrammeLancer(const QString& programme, const QStringList& arguments) { return lanceur()(programme, arguments); }

Lanceur setLanceur(Lanceur nouveau) {
    if (!nouveau) nouveau = lancerDetache;
    std::swap(lanceur(), nouveau);
    return nouveau;
}

}  // namespace orv
